#ifndef FBPARAGRAPHJOINER_H
#define FBPARAGRAPHJOINER_H

#include <QSet>
#include <QStringList>
#include <QVector>

#include <functional>

// Joins paragraphs that are really the printed lines of one paragraph, as text from a
// scan, a copy out of a PDF or a hard-wrapped text file has them, in a plain list of
// paragraphs (no markup; the caller leaves out verse, titles and code).
//
// Two paragraphs are joined when
// - the first ends without sentence punctuation and the second starts in lower case;
// - the first ends in a word split by a hyphen and the second goes on in lower case;
// - the list is hard-wrapped (most paragraphs are of nearly the same length, the line
//   width) and the first is a full line: the second's first word would not have fit
//   on it. A full line ending a sentence before a line starting a dialogue ("— ")
//   or a quotation is taken for a paragraph's end.
// Empty paragraphs and scene breaks are never joined.
//
// A word split by a hyphen at a join is made one word when the dictionary or the book
// knows the joined word; the hyphen stays when the book or the dictionary knows the
// hyphenated word (кто-то), and stays but is marked for review when neither is known.
// Soft hyphens at a join are removed.
class FbParagraphJoiner
{
public:
    // Whether a word is spelt correctly in the book's language.
    using Dictionary = std::function<bool(const QString &word)>;

    // How the text on either side of one join is put together.
    enum Kind {
        Space, // the two joined by one space
        Dehyphenated, // the first's end hyphen removed, the word made one
        HyphenKept, // the hyphen kept, no space: a hyphenated word
        SoftHyphen // the first's end soft hyphen removed, the word made one
    };

    struct Break
    {
        int paragraph = -1; // index of the paragraph joined to the one before it
        Kind kind = Space;
        QString word; // for the hyphen kinds, the word as joined
        bool review = false; // hyphen kept because no one knows either form
    };

    // Paragraphs first .. first + count - 1 made one.
    struct Join
    {
        int first = -1;
        int count = 0;
        QVector<Break> breaks; // count - 1, in order
        QString text; // the joined paragraph
    };

    // Whether the book writes its dialogue in quotation marks (English, German) rather
    // than after dashes: then a full line ending a sentence inside quotation marks
    // before a capital ends a paragraph too. Off by default.
    void setQuotedDialogue(bool quoted) { m_quotedDialogue = quoted; }

    // Without a dictionary only the book's own words decide de-hyphenation.
    void setDictionary(Dictionary dictionary) { m_dictionary = std::move(dictionary); }
    // The book's words, in lower case. Without them they are taken from the paragraphs
    // given to join().
    void setBookWords(const QSet<QString> &words) { m_bookWords = words; }

    // The groups of paragraphs to make one, in order; paragraphs left alone are in none.
    QVector<Join> join(const QStringList &paragraphs) const;

    // The words of a text, in lower case, as the book's word set takes them.
    static void collectWords(const QString &text, QSet<QString> *words);

    // Joins two texts as a break of `kind` says.
    static QString joined(const QString &first, const QString &second, Kind kind);

    // The line width of a hard-wrapped list, or 0 when the list does not look wrapped.
    static int wrapWidth(const QStringList &paragraphs);

private:
    bool joins(const QString &first, const QString &second, int width,
               const std::function<const QSet<QString> &()> &words, Break *result) const;
    bool known(const QString &word, const QSet<QString> &words) const;

    Dictionary m_dictionary;
    QSet<QString> m_bookWords;
    bool m_quotedDialogue = false;
};

#endif // FBPARAGRAPHJOINER_H
