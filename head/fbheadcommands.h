#ifndef FBHEADCOMMANDS_H
#define FBHEADCOMMANDS_H

#include <QUndoCommand>
#include <QWebElement>

// Undoable edits of the book description in the page. They hold element handles, which
// keep an element alive while it is out of the document, and never move the caret: the
// description is not shown in the text view.

// Sets an element's content (as plain text) or one of its attributes.
class FbHeadValueCmd : public QUndoCommand
{
public:
    // An empty `attribute` stands for the content. With `removeEmpty`, an empty value
    // removes the attribute instead of writing it empty.
    FbHeadValueCmd(const QWebElement &element, const QString &attribute, const QString &value,
                   bool removeEmpty = false, QUndoCommand *parent = nullptr);
    void redo() override;
    void undo() override;

private:
    QWebElement m_element;
    QString m_attribute;
    QString m_value;
    QString m_old; // the former inner markup, or the former attribute value
    bool m_had; // whether the attribute was there
    bool m_removeEmpty;
};

// Replaces an element's content by markup, as the small rich-text editor gives it.
class FbHeadMarkupCmd : public QUndoCommand
{
public:
    FbHeadMarkupCmd(const QWebElement &element, const QString &markup,
                    QUndoCommand *parent = nullptr);
    void redo() override;
    void undo() override;

private:
    QWebElement m_element;
    QString m_markup;
    QString m_old;
};

// Where an element stands: its parent and the element sibling after it.
class FbHeadPlace
{
public:
    explicit FbHeadPlace(const QWebElement &element);
    void insert(QWebElement &element) const;

private:
    QWebElement m_parent;
    QWebElement m_next;
};

// An element the caller has already inserted: the first redo does nothing, undo takes
// it out, a later redo puts it back at the same place.
class FbHeadInsertCmd : public QUndoCommand
{
public:
    explicit FbHeadInsertCmd(const QWebElement &element, QUndoCommand *parent = nullptr);
    void redo() override;
    void undo() override;

private:
    QWebElement m_element;
    FbHeadPlace m_place;
    bool m_first; // the caller inserted it, so the first redo has nothing to do
};

// An element still in the document that is to be taken out.
class FbHeadRemoveCmd : public QUndoCommand
{
public:
    explicit FbHeadRemoveCmd(const QWebElement &element, QUndoCommand *parent = nullptr);
    void redo() override;
    void undo() override;

private:
    QWebElement m_element;
    FbHeadPlace m_place;
};

#endif // FBHEADCOMMANDS_H
