#ifndef FBSPELLWORDS_H
#define FBSPELLWORDS_H

#include <QString>
#include <QVector>

// A word of a text: where it starts, how long it is, and the form in which it is looked
// up (stress marks and soft hyphens taken out).
struct FbSpellWord
{
    int start = 0;
    int length = 0;
    QString word;
};

// Finds the words of a text that a dictionary is asked about. Words are found with the
// Unicode word boundaries; an apostrophe inside a word belongs to it by those rules, and
// an inner hyphen ("well-known", "кто-нибудь") is joined here. Segments without a letter
// and words holding a digit ("2nd", "B12") are no words to check.
class FbSpellWords
{
public:
    static QVector<FbSpellWord> find(const QString &text);
    // The word as the dictionary sees it: without combining acute accents (stress marks
    // of Russian texts) and soft hyphens.
    static QString lookupForm(const QString &word);
    // Whether the character joins two words into one: a hyphen between letters.
    static bool isInnerHyphen(QChar c);
};

#endif // FBSPELLWORDS_H
