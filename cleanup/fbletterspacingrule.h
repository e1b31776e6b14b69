#ifndef FBLETTERSPACINGRULE_H
#define FBLETTERSPACINGRULE_H

#include "fbcleanuprule.h"

#include <QRegularExpression>

// A word printed letter-spaced for emphasis (с л о в о) becomes the word when four or
// more single letters make a word the dictionary knows.
class FbLetterSpacingRule : public FbCleanupRule
{
    Q_DECLARE_TR_FUNCTIONS(FbLetterSpacingRule)

public:
    FbLetterSpacingRule();

    QString id() const override { return QStringLiteral("letter-spacing"); }
    QString group() const override { return QStringLiteral("ocr"); }
    QString title() const override { return tr("Letter-spaced words"); }
    QString example() const override { return QStringLiteral("с л о в о → слово"); }
    bool needsDictionary() const override { return true; }
    // "emphasis" set to "yes" puts each word made into an emphasis, as the spacing meant.
    bool setOption(const QString &name, const QString &value, QString *error) override
    {
        Q_UNUSED(error)
        if (name == QLatin1String("emphasis"))
            m_emphasis = value == QLatin1String("yes");
        return true;
    }
    void findText(const QString &text, QVector<Edit> *edits) const override;

private:
    QRegularExpression m_spaced;
    bool m_emphasis = false;
};

#endif // FBLETTERSPACINGRULE_H
