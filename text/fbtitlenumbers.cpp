/*
 * Numbers the titles of a run of sections from a pattern and builds the text for each number. The
 * sections come from the caret's surroundings through caretSiblings() and siblings(), or from the
 * caller. apply() works in two passes: it first lists the sections whose titles would change, then
 * edits the page inside one undo macro. Because the first pass only reads, a call that finds
 * nothing to do leaves the page and the undo stack untouched.
 */
#include "fbtitlenumbers.h"

#include "fbtextcommands.h"
#include "fbtextelement.h"
#include "fbtextpage.h"

#include <QPair>
#include <QUndoStack>

namespace {

const QString sectionTag = QStringLiteral("FB:SECTION");

// Looks at direct children alone, so the title of a nested section is not taken for that of the
// outer one.
FbTextElement firstTitle(const QWebElement &section)
{
    for (FbTextElement c = FbTextElement(section).firstChild(); !c.isNull(); c = c.nextSibling()) {
        if (c.isTitle())
            return c;
    }
    return FbTextElement();
}

FbTextElement firstParagraph(const FbTextElement &title)
{
    for (FbTextElement c = title.firstChild(); !c.isNull(); c = c.nextSibling()) {
        if (c.tagName() == QLatin1String("P"))
            return c;
    }
    return FbTextElement();
}

} // namespace

QString FbTitleNumbers::roman(int number)
{
    if (number <= 0 || number >= 4000)
        return QString::number(number);
    // Greedy from the largest value down, with the subtractive pairs as steps of their own: 1994
    // takes M, CM, XC and IV. The descending order matters, as with V before IX the number 9 would
    // come out as VIV.
    static const struct
    {
        int value;
        const char *digits;
    } table[]
            = {{1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
               {40, "XL"},  {10, "X"},   {9, "IX"},  {5, "V"},    {4, "IV"},  {1, "I"}};
    QString result;
    for (const auto &step : table) {
        for (; number >= step.value; number -= step.value)
            result += QLatin1String(step.digits);
    }
    return result;
}

QString FbTitleNumbers::format(const QString &pattern, int number)
{
    const QString upper = roman(number);
    QString result = pattern;
    result.replace(QLatin1String("{n}"), QString::number(number));
    result.replace(QLatin1String("{ROMAN}"), upper);
    result.replace(QLatin1String("{roman}"), upper.toLower());
    return result;
}

QString FbTitleNumbers::titleText(const QWebElement &section)
{
    const FbTextElement title = firstTitle(section);
    if (title.isNull())
        return QString();
    const FbTextElement p = firstParagraph(title);
    return (p.isNull() ? title : p).toPlainText().simplified();
}

bool FbTitleNumbers::canTitle(const QWebElement &section)
{
    // A section that already has a title passes even when the title is all it holds.
    return !firstTitle(section).isNull() || !section.firstChild().isNull();
}

QList<QWebElement> FbTitleNumbers::siblings(const QWebElement &section)
{
    QList<QWebElement> result;
    for (QWebElement c = section.parent().firstChild(); !c.isNull(); c = c.nextSibling()) {
        if (c.tagName() == sectionTag)
            result << c;
    }
    return result;
}

QList<QWebElement> FbTitleNumbers::caretSiblings(FbTextPage *page)
{
    // Climbs from the caret's element to the nearest section, so among nested sections the
    // innermost run is returned.
    for (FbTextElement e = page ? page->current() : FbTextElement(); !e.isNull(); e = e.parent()) {
        if (e.tagName() == sectionTag)
            return siblings(e);
    }
    return {};
}

bool FbTitleNumbers::apply(FbTextPage *page, const QList<QWebElement> &sections,
                           const QString &pattern, int start, QString *reason)
{
    QList<QWebElement> targets;
    for (const QWebElement &section : sections) {
        // Elements that are no sections, or have no parent any more, drop out before the numbering
        // and use up no number.
        if (section.tagName() == sectionTag && !section.parent().isNull())
            targets << section;
    }
    QString why;
    if (!page || targets.isEmpty())
        why = tr("Select the sections to number in the Contents panel, or put the caret "
                 "into one of them.");
    else if (pattern.trimmed().isEmpty())
        why = tr("The pattern of the titles is empty.");
    if (reason)
        *reason = why;
    if (!why.isEmpty())
        return false;

    // The sections whose titles change, each with its new text. An empty section keeps
    // its number but gets no title, which it could not hold alone.
    QList<QPair<QWebElement, QString>> changes;
    int number = start;
    for (const QWebElement &section : qAsConst(targets)) {
        const QString text = format(pattern, number++);
        const FbTextElement title = firstTitle(section);
        // A title without a paragraph counts as a change even if its text matches, since
        // titleText() then reads the whole title.
        if (title.isNull() ? canTitle(section)
                           : firstParagraph(title).isNull() || titleText(section) != text)
            changes << qMakePair(section, text);
    }
    if (changes.isEmpty()) {
        if (reason)
            *reason = tr("The titles already read so.");
        return false;
    }

    QUndoStack *stack = page->undoStack();
    stack->beginMacro(tr("Renumber titles"));
    for (const auto &change : qAsConst(changes)) {
        const QString &text = change.second;
        FbTextElement section = change.first;
        FbTextElement title = firstTitle(section);
        if (title.isNull()) {
            // The title is built as HTML, so the text is escaped: a "<" or "&" in the pattern
            // would otherwise be read as markup.
            const FbTextElement created = section.insertChild(
                    QStringLiteral("FB:TITLE"),
                    FbTextPage::div(QStringLiteral("title"), FbTextPage::p(text.toHtmlEscaped())));
            stack->push(new FbInsertCmd(created));
            continue;
        }
        // A copy of the title with the new text stands where the title stood.
        FbTextElement copy = title.clone();
        FbTextElement p = firstParagraph(copy);
        if (p.isNull())
            copy.prependInside(FbTextPage::p(text.toHtmlEscaped()));
        else
            p.setPlainText(text);
        // The copy goes in while the title is still in the page, because the title marks the
        // place. The command then gets both, the element taken out and the one standing there.
        title.appendOutside(copy);
        title.takeFromDocument();
        stack->push(new FbReplaceCmd(title, copy));
    }
    stack->endMacro();
    return true;
}
