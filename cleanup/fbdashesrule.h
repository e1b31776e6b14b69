#ifndef FBDASHESRULE_H
#define FBDASHESRULE_H

#include "fbcleanuprule.h"

#include <QRegularExpression>

// Hyphens and en dashes between spaces become the language's dash; a line of dialogue
// starting with a hyphen gets an em dash and a no-break space; number ranges (1941-1945)
// get an en dash; a double hyphen becomes an em dash, as do hyphens that end a paragraph
// after a word (a speech broken off). Minus signs (-5), compound words
// (кто-то, well-known), ordinals (1-й), web addresses and file names stay.
class FbDashesRule : public FbCleanupRule
{
    Q_DECLARE_TR_FUNCTIONS(FbDashesRule)

public:
    FbDashesRule();

    QString id() const override { return QStringLiteral("dashes"); }
    QString group() const override { return QStringLiteral("typography"); }
    QString title() const override { return tr("Dashes"); }
    QString example() const override;
    bool supports(const QString &language) const override;
    void setLanguage(const QString &language) override;
    // An English book already using spaced en dashes keeps that style.
    void prepare(const QStringList &texts) override;
    void findText(const QString &text, QVector<Edit> *edits) const override;

    // The dash between two words, with its spaces.
    QString wordDash() const;

private:
    QString m_style; // nbsp-em, em, spaced-en
    bool m_spacedEnBook = false;
    QRegularExpression m_spaced;
    QRegularExpression m_double;
    QRegularExpression m_trailing;
    QRegularExpression m_range;
    QRegularExpression m_dialogue;
};

#endif // FBDASHESRULE_H
