/*
 * Carries out the undoable structural edits by moving live elements about the page's document. A
 * place is kept as an anchor, the previous element sibling or else the parent, plus the number of
 * non-element nodes between anchor and element. Both must be read while the element is still in
 * its old place, because a detached element has no neighbours. Going back means inserting right
 * next to the anchor, then stepping over the counted nodes.
 */
#include "fbtextcommands.h"

#include "fbresources.h"

namespace {

// The number of non-element nodes (white space, as a rule) right before the element.
int gapBefore(FbTextElement &element)
{
    static const QString script = readScript(QStringLiteral("gap.js"));
    if (element.isNull())
        return 0;
    // A script that yields no number converts to 0, so the element then stays right beside its
    // anchor.
    return element.evaluateJavaScript(script + QStringLiteral(";gapBefore(this)")).toInt();
}

// Moves the element forward over `gap` non-element siblings.
void skipGap(FbTextElement &element, int gap)
{
    static const QString script = readScript(QStringLiteral("gap.js"));
    if (gap > 0)
        element.evaluateJavaScript(script + QStringLiteral(";skipGap(this,%1)").arg(gap));
}

// Where an element stands: after its previous element sibling, or first in its parent.
void recordPlace(const FbTextElement &element, FbTextElement &reference, bool &inner)
{
    reference = element.previousSibling();
    inner = reference.isNull();
    if (inner)
        reference = element.parent();
}

// Works for first children as well as later ones. With A, two text nodes and X, the gap is 2: X
// lands directly after A, and skipGap() then carries it past both nodes.
void restorePlace(FbTextElement &element, FbTextElement &reference, bool inner, int gap)
{
    if (inner)
        reference.prependInside(element);
    else
        reference.appendOutside(element);
    skipGap(element, gap);
}

} // namespace

FbInsertCmd::FbInsertCmd(const QWebElement &element)
    : m_element(element)
    , m_inner(false)
    , m_gap(gapBefore(m_element))
{
    recordPlace(m_element, m_parent, m_inner);
}

void FbInsertCmd::redo()
{
    // On the push the element is already in place; inserting it again merely moves it to the same
    // spot.
    restorePlace(m_element, m_parent, m_inner, m_gap);
    m_element.select();
}

void FbInsertCmd::undo()
{
    m_element.takeFromDocument();
}

FbDeleteCmd::FbDeleteCmd(const QWebElement &element)
    : m_element(element)
    , m_inner(false)
    , m_gap(gapBefore(m_element))
{
    recordPlace(m_element, m_parent, m_inner);
}

void FbDeleteCmd::redo()
{
    m_element.takeFromDocument();
}

void FbDeleteCmd::undo()
{
    restorePlace(m_element, m_parent, m_inner, m_gap);
    m_element.select();
}

FbReplaceCmd::FbReplaceCmd(const QWebElement &old, const QWebElement &element)
    : m_old(old)
    , m_element(element)
    , m_update(false)
{ }

void FbReplaceCmd::redo()
{
    // At push time the caller has already swapped the elements.
    if (!m_update) {
        m_update = true;
        return;
    }
    // The replaced element is the only record of the position, so the other one goes in beside it
    // before it is taken out.
    m_old.prependOutside(m_element);
    m_old.takeFromDocument();
    m_element.select();
}

void FbReplaceCmd::undo()
{
    m_element.prependOutside(m_old);
    m_element.takeFromDocument();
    m_old.select();
}

FbMoveUpCmd::FbMoveUpCmd(const QWebElement &element)
    : m_element(element)
    , m_gap(0)
{ }

void FbMoveUpCmd::redo()
{
    // The sibling must be fetched before the element is detached.
    FbTextElement sibling = m_element.previousSibling();
    m_gap = gapBefore(m_element);
    m_element.takeFromDocument();
    sibling.prependOutside(m_element);
}

void FbMoveUpCmd::undo()
{
    // After redo the former previous sibling is the next one. From A, space, B, redo gives B, A,
    // space; undo puts B after A and skips one node.
    FbTextElement sibling = m_element.nextSibling();
    m_element.takeFromDocument();
    sibling.appendOutside(m_element);
    skipGap(m_element, m_gap);
}

FbMoveLeftCmd::FbMoveLeftCmd(const QWebElement &element)
    : m_element(element)
    , m_sibling(m_element.previousSibling())
    , m_parent(m_element.parent())
    , m_gap(0)
{ }

void FbMoveLeftCmd::redo()
{
    m_gap = gapBefore(m_element);
    m_element.takeFromDocument();
    m_parent.appendOutside(m_element);
}

void FbMoveLeftCmd::undo()
{
    m_element.takeFromDocument();
    // A null sibling means the element was the first child element of its parent.
    if (m_sibling.isNull())
        m_parent.prependInside(m_element);
    else
        m_sibling.appendOutside(m_element);
    skipGap(m_element, m_gap);
}

FbMoveRightCmd::FbMoveRightCmd(const QWebElement &element)
    : m_element(element)
    , m_sibling(m_element.previousSibling())
    , m_gap(0)
{ }

void FbMoveRightCmd::redo()
{
    m_gap = gapBefore(m_element);
    m_element.takeFromDocument();
    // The sibling itself stays put, so it serves as container here and as anchor in undo().
    m_sibling.appendInside(m_element);
}

void FbMoveRightCmd::undo()
{
    m_element.takeFromDocument();
    m_sibling.appendOutside(m_element);
    skipGap(m_element, m_gap);
}

FbMoveToCmd::FbMoveToCmd(const QWebElement &element, const QWebElement &target,
                         const QWebElement &before)
    : m_element(element)
    , m_target(target)
    , m_before(before)
    , m_inner(false)
    , m_gap(0)
{ }

void FbMoveToCmd::redo()
{
    // Earlier moves in the same macro may have taken away the neighbour, so a place recorded in
    // the constructor could be stale by now.
    recordPlace(m_element, m_place, m_inner);
    m_gap = gapBefore(m_element);
    m_element.takeFromDocument();
    if (m_before.isNull())
        m_target.appendInside(m_element);
    else
        m_before.prependOutside(m_element);
}

void FbMoveToCmd::undo()
{
    m_element.takeFromDocument();
    restorePlace(m_element, m_place, m_inner, m_gap);
}
