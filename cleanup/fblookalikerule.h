#ifndef FBLOOKALIKERULE_H
#define FBLOOKALIKERULE_H

#include "fbcleanuprule.h"

#include <QHash>

// Latin letters that look like Cyrillic ones inside Cyrillic words (and the other way
// round) are replaced when the rest of the word is of one script. A word of look-alike
// letters only takes the script of the book's language; a word with other letters of
// both scripts is left alone.
class FbLookAlikeRule : public FbCleanupRule
{
    Q_DECLARE_TR_FUNCTIONS(FbLookAlikeRule)

public:
    FbLookAlikeRule();

    QString id() const override { return QStringLiteral("look-alikes"); }
    QString group() const override { return QStringLiteral("ocr"); }
    QString title() const override { return tr("Latin look-alikes in Cyrillic words"); }
    QString example() const override { return QStringLiteral("Mocквa → Москва"); }
    void setLanguage(const QString &language) override;
    void findText(const QString &text, QVector<Edit> *edits) const override;

private:
    QHash<QChar, QChar> m_toCyrillic;
    QHash<QChar, QChar> m_toLatin;
    QStringList m_cyrillicLanguages;
    bool m_cyrillicBook = false;
};

#endif // FBLOOKALIKERULE_H
