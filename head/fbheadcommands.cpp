/*
 * Keeps the former state of a description element beside the new one, so that redo() and undo()
 * can swap them in the page. The value, markup and remove commands read that state in their
 * constructors, before QUndoStack::push() runs the first redo(). The insert and remove commands
 * share FbHeadPlace to put an element back where it stood.
 */
#include "fbheadcommands.h"

FbHeadValueCmd::FbHeadValueCmd(const QWebElement &element, const QString &attribute,
                               const QString &value, bool removeEmpty, QUndoCommand *parent)
    : QUndoCommand(parent)
    , m_element(element)
    , m_attribute(attribute)
    , m_value(value)
    , m_had(false)
    , m_removeEmpty(removeEmpty)
{
    if (m_attribute.isEmpty()) {
        m_old = m_element.toInnerXml();
    } else {
        // An absent attribute and an empty one both read as an empty string; m_had tells undo()
        // whether to write the old value or remove the attribute.
        m_had = m_element.hasAttribute(m_attribute);
        m_old = m_element.attribute(m_attribute);
    }
}

void FbHeadValueCmd::redo()
{
    if (m_attribute.isEmpty())
        m_element.setPlainText(m_value);
    else if (m_removeEmpty && m_value.isEmpty())
        m_element.removeAttribute(m_attribute);
    else
        m_element.setAttribute(m_attribute, m_value);
}

void FbHeadValueCmd::undo()
{
    if (m_attribute.isEmpty())
        m_element.setInnerXml(m_old);
    else if (m_had)
        m_element.setAttribute(m_attribute, m_old);
    else
        m_element.removeAttribute(m_attribute);
}

FbHeadMarkupCmd::FbHeadMarkupCmd(const QWebElement &element, const QString &markup,
                                 QUndoCommand *parent)
    : QUndoCommand(parent)
    , m_element(element)
    , m_markup(markup)
    , m_old(element.toInnerXml())
{ }

void FbHeadMarkupCmd::redo()
{
    m_element.setInnerXml(m_markup);
}

void FbHeadMarkupCmd::undo()
{
    m_element.setInnerXml(m_old);
}

FbHeadPlace::FbHeadPlace(const QWebElement &element)
    : m_parent(element.parent())
    , m_next(element.nextSibling())
{ }

void FbHeadPlace::insert(QWebElement &element) const
{
    // Handles are shared references: the copies change the same page elements.
    QWebElement next = m_next;
    QWebElement parent = m_parent;
    // The remembered sibling may have been taken out or moved under another parent since; the
    // element then goes to the end of its own parent.
    if (!next.isNull() && next.parent() == parent)
        next.prependOutside(element);
    else
        parent.appendInside(element);
}

FbHeadInsertCmd::FbHeadInsertCmd(const QWebElement &element, QUndoCommand *parent)
    : QUndoCommand(parent)
    , m_element(element)
    , m_place(element)
    , m_first(true)
{ }

void FbHeadInsertCmd::redo()
{
    if (m_first)
        m_first = false;
    else
        m_place.insert(m_element);
}

void FbHeadInsertCmd::undo()
{
    m_element.takeFromDocument();
}

// The element must still be in the document here: once detached it has no parent or sibling from
// which to record a place.
FbHeadRemoveCmd::FbHeadRemoveCmd(const QWebElement &element, QUndoCommand *parent)
    : QUndoCommand(parent)
    , m_element(element)
    , m_place(element)
{ }

void FbHeadRemoveCmd::redo()
{
    m_element.takeFromDocument();
}

void FbHeadRemoveCmd::undo()
{
    m_place.insert(m_element);
}
