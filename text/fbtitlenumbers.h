#ifndef FBTITLENUMBERS_H
#define FBTITLENUMBERS_H

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QWebElement>

class FbTextPage;

// Numbered titles for a run of sections: a pattern such as "Chapter {n}" or "{ROMAN}."
// gives each section, in order, the text of its title's first paragraph.
class FbTitleNumbers
{
    Q_DECLARE_TR_FUNCTIONS(FbTitleNumbers)

public:
    // The pattern with {n} replaced by the number, {roman} and {ROMAN} by the number in
    // lower-case and capital Roman numerals (in digits from 4000 on, which have none).
    static QString format(const QString &pattern, int number);
    static QString roman(int number);

    // The plain text of the section's first title paragraph; empty without a title.
    static QString titleText(const QWebElement &section);
    // Whether a title can be given to the section: one that holds nothing would be
    // left with a title alone, which FB2 does not allow.
    static bool canTitle(const QWebElement &section);

    // The section of the caret and the sections beside it, in order; empty when the
    // caret is in no section.
    static QList<QWebElement> caretSiblings(FbTextPage *page);
    // The sections of the element that holds `section`, in order.
    static QList<QWebElement> siblings(const QWebElement &section);

    // Gives the sections, in order, the titles `pattern` makes from `start` on: the
    // first paragraph of a title takes the new text, a section without a title gets
    // one. One undo step; false, changing nothing, when there is nothing to number.
    static bool apply(FbTextPage *page, const QList<QWebElement> &sections, const QString &pattern,
                      int start, QString *reason = nullptr);
};

#endif // FBTITLENUMBERS_H
