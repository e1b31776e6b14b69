#ifndef FBREPORTTEXTRULES_H
#define FBREPORTTEXTRULES_H

#include "fbreportrule.h"

#include <QVector>

// The rules that read the text of the bodies.

// Sections with nothing in them but a title, titles without text, and runs of empty
// lines (two or more in a row).
class FbEmptyStructureRule : public FbReportRule
{
public:
    QStringList keys() const override
    {
        return {QStringLiteral("empty-section"), QStringLiteral("empty-title"),
                QStringLiteral("empty-lines")};
    }
    void check(FbReportContext &context) const override;
};

// Faults of recognised or retyped text, paragraph by paragraph: words that mix Cyrillic
// and Latin letters (a Latin "о" or "с" inside a Russian word looks the same and breaks
// search and hyphenation), unbalanced quotes and brackets, a paragraph that starts in
// lower case after one that ends without punctuation (a line broken in two), double
// spaces, and paragraphs in a script other than the one of the book's language.
class FbTextFaultRule : public FbReportRule
{
public:
    QStringList keys() const override
    {
        return {QStringLiteral("mixed-script"), QStringLiteral("unbalanced"),
                QStringLiteral("broken-line"), QStringLiteral("double-space"),
                QStringLiteral("foreign-script")};
    }
    void check(FbReportContext &context) const override;

    // The faults of one paragraph on its own (all but the broken line, which looks at
    // the paragraph before): its text with white space made single, whether the book's
    // text of it holds a double space, and the script of the book's language.
    struct Fault
    {
        QString rule;
        QString detail;
    };
    static QVector<Fault> paragraphFaults(const QString &text, bool doubleSpace,
                                          QChar::Script script);
    // Whether a text holds two or more spaces in a row (not counting the white space of
    // the source's layout: runs with a line break or a tab, and runs at the ends).
    static bool hasDoubleSpace(const QString &text);
    // The script of a language ("ru": Cyrillic), or QChar::Script_Unknown.
    static QChar::Script scriptOfLanguage(const QString &lang);

    // The words of the text that mix Cyrillic and Latin letters.
    static QStringList mixedWords(const QString &text);
    // Whether every bracket and quote of the text is closed, in order.
    static bool balanced(const QString &text);
};

#endif // FBREPORTTEXTRULES_H
