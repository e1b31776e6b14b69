#ifndef FBCLEANUPRULE_H
#define FBCLEANUPRULE_H

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

struct FbCleanupBlock;
struct FbCleanupBlockEdit;

// One rule of the clean-up: a repair of typography, spaces, scanning faults or
// structure. A text rule looks at the text of one paragraph at a time and proposes
// edits of it; a block rule looks at the paragraphs of the book together (joining,
// removing or turning them into titles). Rules know the book's language and take their
// language lists from the resources; the engine that runs them knows none of them by
// name.
//
// Text handed to a rule has the characters no rule may change (code, web addresses,
// file names) replaced by U+FFFC, so that a rule sees something there without reading
// it.
class FbCleanupRule
{
    Q_DECLARE_TR_FUNCTIONS(FbCleanupRule)

public:
    // A change of [start, end) of a paragraph's text to `text`; a finding when
    // `finding` is set (nothing is changed, the stretch is shown for review).
    struct Edit
    {
        int start = 0;
        int end = 0;
        QString text;
        bool review = false; // made, but worth a look
        bool finding = false;
        QString note;
        bool emphasis = false; // the new text goes into an emphasis of its own
    };

    using Dictionary = std::function<bool(const QString &word)>;

    virtual ~FbCleanupRule();

    // The name --rules knows it by ("quotes").
    virtual QString id() const = 0;
    // The group --rules knows it by: typography, nbsp, spaces, ocr or structure.
    virtual QString group() const = 0;
    // What the dialog lists.
    virtual QString title() const = 0;
    // "before → after" in the rule's language.
    virtual QString example() const = 0;

    // Whether the rule has anything to do in the language (its tables have entries).
    virtual bool supports(const QString &language) const;
    // Whether the rule needs a dictionary to run at all.
    virtual bool needsDictionary() const { return false; }

    // Sets the book's language (a code such as "ru" or "en-GB") and reads the tables.
    virtual void setLanguage(const QString &language);
    QString language() const { return m_language; }
    void setDictionary(Dictionary dictionary) { m_dictionary = std::move(dictionary); }
    bool hasDictionary() const { return bool(m_dictionary); }

    // A setting of the rule's own (the headings' "pattern"); false, with the reason,
    // for a value it cannot take. Rules without settings take none.
    virtual bool setOption(const QString &name, const QString &value, QString *error)
    {
        Q_UNUSED(name)
        Q_UNUSED(value)
        Q_UNUSED(error)
        return true;
    }

    // Book-wide statistics a rule may want before it runs: the texts of all paragraphs.
    virtual void prepare(const QStringList &texts) { Q_UNUSED(texts) }

    // Text rules: the edits of one paragraph, in order and not overlapping.
    virtual void findText(const QString &text, QVector<Edit> *edits) const;
    // Block rules: the edits of the book's paragraphs.
    virtual void findBlocks(const QVector<FbCleanupBlock> &blocks,
                            QVector<FbCleanupBlockEdit> *edits) const;
    virtual bool isBlockRule() const { return false; }

    // The language part of a code: "ru-RU" and "RU" give "ru".
    static QString baseLanguage(const QString &code);
    // A value of the language table (:/cleanup/languages.txt) for `language`, or the
    // default's.
    static QStringList table(const QString &language, const QString &key);
    static bool tableFlag(const QString &language, const QString &key);

    // The character a protected stretch of text is shown to the rules as.
    static QChar protectedChar() { return QChar(0xFFFC); }

protected:
    bool known(const QString &word) const { return m_dictionary && m_dictionary(word); }

    QString m_language;

private:
    Dictionary m_dictionary;
};

#endif // FBCLEANUPRULE_H
