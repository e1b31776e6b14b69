/*
 * Splits the caret's section in two after the caret's block, or joins it with the section that
 * follows, each as one undo step. Both operations first check the structure and give a reason when
 * they refuse, before anything is changed. They then build an altered copy of the section, put it
 * in the original's place and hand both elements to a replace command. The original is never
 * edited, so the command receives it whole.
 */
#include "fbsectionedit.h"

#include "fbtextcommands.h"
#include "fbtextelement.h"
#include "fbtextpage.h"

#include <QUndoStack>

namespace {

const QString sectionTag = QStringLiteral("FB:SECTION");

// Climbs from the current element to the innermost section. `child` trails one step behind, so
// `block` becomes the section's direct child that holds the caret, however deep the caret is. It
// is null when the current element is the section itself, and is left untouched when no section is
// found.
FbTextElement currentSection(FbTextPage *page, FbTextElement *block)
{
    FbTextElement child;
    for (FbTextElement e = page->current(); !e.isNull(); e = e.parent()) {
        if (e.tagName() == sectionTag) {
            if (block)
                *block = child;
            return e;
        }
        child = e;
    }
    return FbTextElement();
}

// The elements of a section's head: what stands before its text or subsections.
bool isHead(const FbTextElement &e)
{
    const QString tag = e.tagName();
    return tag == QLatin1String("FB:TITLE") || tag == QLatin1String("FB:EPIGRAPH")
            || tag == QLatin1String("FB:ANNOTATION");
}

bool holdsSections(const FbTextElement &section)
{
    for (FbTextElement c = section.firstChild(); !c.isNull(); c = c.nextSibling()) {
        if (c.tagName() == sectionTag)
            return true;
    }
    return false;
}

// Anything that is not a head element, a section or a picture counts as text, so a section with
// only a title and a picture holds none.
bool holdsText(const FbTextElement &section)
{
    for (FbTextElement c = section.firstChild(); !c.isNull(); c = c.nextSibling()) {
        if (!isHead(c) && c.tagName() != sectionTag && c.tagName() != QLatin1String("IMG"))
            return true;
    }
    return false;
}

// The paragraphs of a title as subtitles, which may stand among the text.
QString subtitles(const FbTextElement &title)
{
    QString markup;
    for (FbTextElement p = title.firstChild(); !p.isNull(); p = p.nextSibling()) {
        if (p.tagName() == QLatin1String("P") && !p.toPlainText().trimmed().isEmpty())
            markup += FbTextPage::div(QStringLiteral("subtitle"), p.toInnerXml());
    }
    return markup;
}

} // namespace

bool FbSectionEdit::canSplit(FbTextPage *page, QString *reason)
{
    FbTextElement block;
    const FbTextElement section = page ? currentSection(page, &block) : FbTextElement();
    QString why;
    // A null block means there is no point to cut at. The last test keeps split() from making a
    // section with nothing moved into it.
    if (section.isNull() || block.isNull())
        why = tr("Put the caret into the text of a section to split it.");
    else if (holdsSections(section) || isHead(block))
        why = tr("A section is split in its text, after its title and epigraphs.");
    else if (block.nextSibling().isNull())
        why = tr("Nothing follows the caret's paragraph in this section.");
    // Written on success too, as an empty text, so that a caller's earlier reason does not linger.
    if (reason)
        *reason = why;
    return why.isEmpty();
}

bool FbSectionEdit::split(FbTextPage *page, const QString &title, QString *reason)
{
    if (!canSplit(page, reason))
        return false;
    FbTextElement block;
    FbTextElement original = currentSection(page, &block);
    QString moved;
    // Counts the children up to and including the caret's block. With five children and the caret
    // in the third, `keep` is 3, and the fourth and fifth go into `moved`.
    int keep = 0;
    for (FbTextElement c = original.firstChild(); !c.isNull(); c = c.nextSibling()) {
        ++keep;
        if (c == block)
            break;
    }
    for (FbTextElement c = block.nextSibling(); !c.isNull(); c = c.nextSibling())
        moved += c.toOuterXml();
    QString head;
    if (!title.trimmed().isEmpty()) {
        // The title is plain text about to be placed in markup, so a "<" in it must be escaped to
        // stay a character.
        const QString text = title.trimmed().toHtmlEscaped();
        head = FbTextPage::div(QStringLiteral("title"), FbTextPage::p(text));
    }
    // The section is replaced by a copy that ends with the caret's block, and the rest
    // follows in a section of its own.
    FbTextElement copy = original.clone();
    // `block` belongs to the original and cannot be found in the clone, so the children to drop
    // are told by position: those after the first `keep`.
    int index = 0;
    for (FbTextElement c = copy.firstChild(); !c.isNull();) {
        // Fetched before the removal, because an element taken out of the document has no next
        // sibling to go on from.
        FbTextElement next = c.nextSibling();
        if (++index > keep)
            c.takeFromDocument();
        c = next;
    }
    // The original marks the place for the copy and so leaves only after the copy stands beside
    // it. The copy in turn must be in the document before the new section can be put after it and
    // found as its next sibling.
    original.appendOutside(copy);
    original.takeFromDocument();
    copy.appendOutside(FbTextPage::div(QStringLiteral("section"), head + moved));
    const FbTextElement created = copy.nextSibling();
    QUndoStack *stack = page->undoStack();
    stack->beginMacro(tr("Split section"));
    stack->push(new FbReplaceCmd(original, copy));
    stack->push(new FbInsertCmd(created));
    stack->endMacro();
    return true;
}

bool FbSectionEdit::mergeWithNext(FbTextPage *page, QString *reason)
{
    FbTextElement original = page ? currentSection(page, nullptr) : FbTextElement();
    FbTextElement next = original.isNull() ? FbTextElement() : original.nextSibling();
    QString why;
    // The third test refuses text beside subsections, and also a section that has loose text among
    // its own subsections when the next one holds sections. The fourth lets a blank title through,
    // since subtitles() drops blank paragraphs and nothing of it is left to place.
    if (original.isNull())
        why = tr("Put the caret into a section to merge it with the next one.");
    else if (next.isNull() || next.tagName() != sectionTag)
        why = tr("No section follows this one at its level.");
    else if (holdsSections(original) != holdsSections(next)
             || (holdsText(original) && holdsSections(next)))
        why = tr("A section of text and a section of sections cannot be merged.");
    else if (holdsSections(next) && !next.firstChild().isNull() && next.firstChild().isTitle()
             && !next.firstChild().toPlainText().trimmed().isEmpty())
        why = tr("The next section's title would have no place among the sections.");
    if (reason)
        *reason = why;
    if (!why.isEmpty())
        return false;

    // The next section's head takes the forms the text allows.
    QString markup;
    // Title paragraphs become subtitles, an epigraph or annotation becomes a cite, and the rest is
    // copied as it is. A title with one filled and one blank paragraph yields a single subtitle.
    for (FbTextElement c = next.firstChild(); !c.isNull(); c = c.nextSibling()) {
        const QString tag = c.tagName();
        if (tag == QLatin1String("FB:TITLE"))
            markup += subtitles(c);
        else if (tag == QLatin1String("FB:EPIGRAPH") || tag == QLatin1String("FB:ANNOTATION"))
            markup += FbTextPage::div(QStringLiteral("cite"), c.toInnerXml());
        else
            markup += c.toOuterXml();
    }
    FbTextElement copy = original.clone();
    copy.appendInside(markup);
    original.appendOutside(copy);
    original.takeFromDocument();
    QUndoStack *stack = page->undoStack();
    stack->beginMacro(tr("Merge sections"));
    stack->push(new FbReplaceCmd(original, copy));
    // Unlike the original, which was swapped for the copy above, the next section is still in the
    // document here and is left for this command to take out.
    stack->push(new FbDeleteCmd(next));
    stack->endMacro();
    return true;
}
