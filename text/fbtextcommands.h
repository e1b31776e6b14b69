#ifndef FBTEXTCOMMANDS_H
#define FBTEXTCOMMANDS_H

#include "fbtextelement.h"

#include <QUndoCommand>

// Structural edits of the editing page that can be undone. Each command holds element
// handles, which keep an element alive while it is out of the document. The commands
// carry no text; the page's push wraps each in a macro that names the edit.

// An element the caller has already inserted. Redo puts it back (and places the
// caret in it), undo takes it out.
class FbInsertCmd : public QUndoCommand
{
public:
    explicit FbInsertCmd(const QWebElement &element);
    void redo() override;
    void undo() override;

private:
    FbTextElement m_element;
    FbTextElement m_parent; // previous sibling, or the parent when m_inner is set
    bool m_inner;
};

// An element still in the document that is to be deleted.
class FbDeleteCmd : public QUndoCommand
{
public:
    explicit FbDeleteCmd(const QWebElement &element);
    void redo() override;
    void undo() override;

private:
    FbTextElement m_element;
    FbTextElement m_parent; // previous sibling, or the parent when m_inner is set
    bool m_inner;
};

// A replacement the caller has already carried out: `element` stands where `old`
// stood and `old` is out of the document. The first redo therefore does nothing.
class FbReplaceCmd : public QUndoCommand
{
public:
    FbReplaceCmd(const QWebElement &old, const QWebElement &element);
    void redo() override;
    void undo() override;

private:
    FbTextElement m_old;
    FbTextElement m_element;
    bool m_update;
};

// Swaps an element with its previous element sibling. The element must have one.
class FbMoveUpCmd : public QUndoCommand
{
public:
    explicit FbMoveUpCmd(const QWebElement &element);
    void redo() override;
    void undo() override;

private:
    FbTextElement m_element;
};

// Moves an element one level out, right after its parent; its following siblings stay
// in the former parent. The parent must itself be inside the document's body.
class FbMoveLeftCmd : public QUndoCommand
{
public:
    explicit FbMoveLeftCmd(const QWebElement &element);
    void redo() override;
    void undo() override;

private:
    FbTextElement m_element;
    FbTextElement m_sibling;
    FbTextElement m_parent;
};

// Moves an element one level in, as the last child of its previous element sibling,
// which it must have.
class FbMoveRightCmd : public QUndoCommand
{
public:
    explicit FbMoveRightCmd(const QWebElement &element);
    void redo() override;
    void undo() override;

private:
    FbTextElement m_element;
    FbTextElement m_sibling;
};

#endif // FBTEXTCOMMANDS_H
