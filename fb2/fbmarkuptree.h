#ifndef FBMARKUPTREE_H
#define FBMARKUPTREE_H

#include "fbmarkupwalk.h"

#include <QPair>
#include <QString>
#include <QVector>

#include <memory>

class FbHtmlHandler;

// The page the web engine would build from the reader's markup, as a plain tree of
// elements, texts and comments: for changing a book that is in no page (a batch
// clean-up) with the few DOM operations the page scripts use, and then saving it as the
// page walk (export.js) would report the page.
//
// Nodes are numbers; 0 is the document. Element names are the DOM's node names (ASCII
// capitals, "FB:SECTION"), attributes keep their order, and a node taken out of the tree
// stays valid and can be put back elsewhere.
class FbMarkupTree
{
public:
    enum Type { Document, Element, Text, Comment };
    static const int None = -1;

    // The page of a plain markup walk; false (and an empty tree) for one that is not.
    bool read(const FbMarkupWalk &walk);
    // A sink that makes the tree of what a walk reports (the tree emptied first), for a
    // walk that builds while it checks: FbMarkupWalk walk(html, tree.builder().get()).
    std::unique_ptr<FbMarkupWalk::Sink> builder();
    // Reports every node to `handler` in document order, as the page walk does.
    void write(FbHtmlHandler *handler) const;
    int size() const { return m_nodes.size(); }

    Type type(int node) const { return m_nodes.at(node).type; }
    bool isElement(int node) const { return node >= 0 && m_nodes.at(node).type == Element; }
    // The node name of an element, "#text" or "#comment".
    const QString &name(int node) const { return m_nodes.at(node).name; }
    // The data of a text or comment.
    const QString &data(int node) const { return m_nodes.at(node).data; }
    void setData(int node, const QString &data) { m_nodes[node].data = data; }

    int parent(int node) const { return m_nodes.at(node).parent; }
    int firstChild(int node) const { return m_nodes.at(node).first; }
    int lastChild(int node) const { return m_nodes.at(node).last; }
    int nextSibling(int node) const { return m_nodes.at(node).next; }
    int previousSibling(int node) const { return m_nodes.at(node).previous; }
    int firstElementChild(int node) const;
    int nextElementSibling(int node) const;
    int previousElementSibling(int node) const;
    // The first element child of that name, or None.
    int child(int node, const QString &name) const;
    // The element after `node` in document order inside `root` (a preorder walk).
    int following(int node, int root) const;
    bool contains(int ancestor, int node) const;

    bool hasAttributes(int node) const { return !m_nodes.at(node).attributes.isEmpty(); }
    bool hasAttribute(int element, const QString &name) const;
    // The value of an attribute, null when it has none of that name.
    QString attribute(int element, const QString &name) const;
    // Changes an attribute in its place, or adds it after the others.
    void setAttribute(int element, const QString &name, const QString &value);

    // New nodes, outside the tree until inserted.
    int createElement(const QString &name);
    int createText(const QString &data);
    // Puts `node` (taken out of where it was) before `before`, a child of `parent`, or
    // after its last child when `before` is None.
    void insertBefore(int parent, int node, int before);
    void appendChild(int parent, int node) { insertBefore(parent, node, None); }
    // Takes a node out of the tree.
    void remove(int node);
    // Cuts a text at `offset`: the node keeps the text before it, the new node after it
    // (the next sibling) holds the rest. The new node.
    int splitText(int node, int offset);
    // The texts of an element's descendants, in order.
    QString textContent(int node) const;
    // Replaces an element's children with one text (none when `text` is empty).
    void setTextContent(int element, const QString &text);

private:
    struct Node
    {
        Type type = Element;
        QString name;
        QString data;
        QVector<QPair<QString, QString>> attributes;
        int parent = None;
        int first = None;
        int last = None;
        int previous = None;
        int next = None;
    };
    class Builder;
    friend class QTypeInfo<Node>;

    int create(Type type, const QString &name);

    QVector<Node> m_nodes;
};

// Nodes move in memory as they are (QString and QVector do), so the tree grows fast.
Q_DECLARE_TYPEINFO(FbMarkupTree::Node, Q_MOVABLE_TYPE);

#endif // FBMARKUPTREE_H
