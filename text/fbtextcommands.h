#ifndef FBTEXTCOMMANDS_H
#define FBTEXTCOMMANDS_H

#include "fbtextelement.h"

#include <QUndoCommand>

// Structural edits of the editing page that can be undone. Each command holds element
// handles, which keep an element alive while it is out of the document. The commands
// carry no text; the page's push wraps each in a macro that names the edit.
//
// White space between blocks lives in text nodes, which element handles do not see.
// A command that puts an element back next to another element also steps over as many
// text nodes as stood between the two before (m_gap), so that undo and redo give back
// the markup exactly, white space included.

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
    int m_gap;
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
    int m_gap;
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
    int m_gap;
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
    int m_gap;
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
    int m_gap;
};

// Moves an element into `target`, right before `before` (at the end of `target` when
// `before` is null). Its place is taken at each redo, so several of these in one
// macro undo in reverse order to exactly the markup before, white space included.
class FbMoveToCmd : public QUndoCommand
{
public:
    FbMoveToCmd(const QWebElement &element, const QWebElement &target, const QWebElement &before);
    void redo() override;
    void undo() override;

private:
    FbTextElement m_element;
    FbTextElement m_target;
    FbTextElement m_before;
    FbTextElement m_place; // previous sibling, or the parent when m_inner is set
    bool m_inner;
    int m_gap;
};

#endif // FBTEXTCOMMANDS_H
