#ifndef FBNBSPRULE_H
#define FBNBSPRULE_H

#include "fbcleanuprule.h"

#include <QRegularExpression>
#include <QSet>

// No-break spaces where a line must not break: after the language's short words
// (в, на, не), before a dash, between initials and before a surname (А. С. Пушкин),
// between a number and its unit (5 кг, 20 %) and after № and §; long numbers are
// grouped by threes with narrow no-break spaces (10 000) where the language does so.
class FbNbspRule : public FbCleanupRule
{
    Q_DECLARE_TR_FUNCTIONS(FbNbspRule)

public:
    QString id() const override { return QStringLiteral("nbsp"); }
    QString group() const override { return QStringLiteral("nbsp"); }
    QString title() const override { return tr("No-break spaces"); }
    QString example() const override;
    bool supports(const QString &language) const override;
    void setLanguage(const QString &language) override;
    void findText(const QString &text, QVector<Edit> *edits) const override;

private:
    QRegularExpression m_short;
    // The short words case-folded, when all are letters only (m_short's job then done
    // by a plain scan), and the longest one's length.
    QSet<QString> m_shortWords;
    int m_shortLength = 0;
    QRegularExpression m_beforeDash;
    QRegularExpression m_initials;
    QRegularExpression m_units;
    QRegularExpression m_prefixes;
    QRegularExpression m_groups;
    QRegularExpression m_long;
    bool m_numberGroups = false;
};

#endif // FBNBSPRULE_H
