#ifndef FBELLIPSISRULE_H
#define FBELLIPSISRULE_H

#include "fbcleanuprule.h"

#include <QRegularExpression>

// Three dots, spaced or not, become an ellipsis; ?.. and !.. stay, as do four dots.
class FbEllipsisRule : public FbCleanupRule
{
    Q_DECLARE_TR_FUNCTIONS(FbEllipsisRule)

public:
    FbEllipsisRule();

    QString id() const override { return QStringLiteral("ellipsis"); }
    QString group() const override { return QStringLiteral("typography"); }
    QString title() const override { return tr("Ellipsis"); }
    QString example() const override { return QStringLiteral("Wait... → Wait…"); }
    void findText(const QString &text, QVector<Edit> *edits) const override;

private:
    QRegularExpression m_dots;
};

#endif // FBELLIPSISRULE_H
