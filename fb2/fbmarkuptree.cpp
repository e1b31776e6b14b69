/*
 * Keeps a page as one growing array of nodes that refer to each other by index, so a node's number
 * outlives every move and every growth of the array. A walk's reports fill the array through the
 * builder, which tracks the open element. Edits then only relink parent, sibling and child
 * indexes, and writing follows those links from node 0 to report the page again. Removed nodes
 * stay in the array until the next read or builder empties it.
 */
#include "fbmarkuptree.h"

#include "fbhtmlhandler.h"
#include "fbmarkupwalk.h"

// Makes the nodes of a walk's reports, each under the element open at the time.
class FbMarkupTree::Builder : public FbMarkupWalk::Sink
{
public:
    explicit Builder(FbMarkupTree *tree)
        : m_tree(tree)
    { }

    void attribute(const QString &name, const QString &value) override
    {
        // Attributes come before the start of their element, so they wait here until it has a
        // node.
        m_attributes.append(qMakePair(name, value));
    }
    void start(const QString &node) override
    {
        int element;
        // With nothing open this is the outermost start, which becomes the document; on an emptied
        // tree it gets number 0, where writing begins.
        if (m_open == None) {
            element = m_tree->create(Document, node);
        } else {
            element = m_tree->create(Element, node);
            m_tree->insertBefore(m_open, element, None);
        }
        // The new node's list is empty, so the swap hands over the attributes without copying
        // them.
        m_tree->m_nodes[element].attributes.swap(m_attributes);
        m_attributes.clear();
        m_open = element;
    }
    void end(const QString &) override
    {
        // The document has no parent, so its end sets this back to None.
        if (m_open != None)
            m_open = m_tree->parent(m_open);
    }
    void text(const QString &text) override { add(Text, QStringLiteral("#text"), text); }
    void comment(const QString &text) override { add(Comment, QStringLiteral("#comment"), text); }

private:
    void add(Type type, const QString &name, const QString &data)
    {
        // Text and comments outside the document have no place in the tree and are dropped.
        if (m_open == None)
            return;
        const int node = m_tree->create(type, name);
        m_tree->m_nodes[node].data = data;
        m_tree->insertBefore(m_open, node, None);
    }

    FbMarkupTree *m_tree;
    int m_open = None;
    QVector<QPair<QString, QString>> m_attributes;
};

// The sink keeps a plain pointer to this tree, so the tree must outlive it and stay where it is.
std::unique_ptr<FbMarkupWalk::Sink> FbMarkupTree::builder()
{
    m_nodes.clear();
    return std::make_unique<Builder>(this);
}

bool FbMarkupTree::read(const FbMarkupWalk &walk)
{
    m_nodes.clear();
    // About one node for every 25 characters of markup.
    m_nodes.reserve(walk.size() / 25 + 16);
    Builder builder(this);
    if (walk.walk(&builder) && !m_nodes.isEmpty())
        return true;
    // A walk that stops halfway has already made nodes; they are dropped so that no partial page
    // is left.
    m_nodes.clear();
    return false;
}

// Walks by the links instead of by recursion, so deep nesting costs no stack. A node is either
// being entered or, when the walk has climbed back to it, already closed.
void FbMarkupTree::write(FbHtmlHandler *handler) const
{
    if (m_nodes.isEmpty())
        return;
    int node = 0;
    bool entering = true;
    for (;;) {
        if (entering) {
            const Node &n = m_nodes.at(node);
            if (n.type == Text) {
                handler->onTxt(n.data);
            } else if (n.type == Comment) {
                handler->onCom(n.data);
            } else {
                for (const auto &attribute : n.attributes)
                    handler->onAttr(attribute.first, attribute.second);
                handler->onNew(n.name);
                if (n.first != None) {
                    node = n.first;
                    continue;
                }
                // An element without children is closed at once; one with children is closed when
                // the climb from its last child reaches it.
                handler->onEnd(n.name);
            }
        }
        // The node is complete: on to its next sibling, or close its parent.
        if (node == 0)
            return;
        const Node &n = m_nodes.at(node);
        if (n.next != None) {
            node = n.next;
            entering = true;
        } else {
            node = n.parent;
            entering = false;
            handler->onEnd(m_nodes.at(node).name);
        }
    }
}

// Appending may move the array, so a reference to a node must not be held across this call; the
// number it returns stays good.
int FbMarkupTree::create(Type type, const QString &name)
{
    Node node;
    node.type = type;
    node.name = name;
    m_nodes.append(node);
    return m_nodes.size() - 1;
}

int FbMarkupTree::createElement(const QString &name)
{
    return create(Element, name);
}

int FbMarkupTree::createText(const QString &data)
{
    const int node = create(Text, QStringLiteral("#text"));
    m_nodes[node].data = data;
    return node;
}

int FbMarkupTree::firstElementChild(int node) const
{
    int c = firstChild(node);
    while (c != None && m_nodes.at(c).type != Element)
        c = m_nodes.at(c).next;
    return c;
}

int FbMarkupTree::nextElementSibling(int node) const
{
    int c = nextSibling(node);
    while (c != None && m_nodes.at(c).type != Element)
        c = m_nodes.at(c).next;
    return c;
}

int FbMarkupTree::previousElementSibling(int node) const
{
    int c = previousSibling(node);
    while (c != None && m_nodes.at(c).type != Element)
        c = m_nodes.at(c).previous;
    return c;
}

int FbMarkupTree::child(int node, const QString &name) const
{
    for (int c = firstElementChild(node); c != None; c = nextElementSibling(c)) {
        if (m_nodes.at(c).name == name)
            return c;
    }
    return None;
}

int FbMarkupTree::following(int node, int root) const
{
    // Down into the first child element, else on to the next element, climbing up as
    // far as `root`.
    int c = firstElementChild(node);
    if (c != None)
        return c;
    // In a root holding A (with child B) and C, B has no next sibling, so the climb goes to A and
    // finds C. Stopping at the root keeps its own siblings out.
    for (int n = node; n != None && n != root; n = parent(n)) {
        c = nextElementSibling(n);
        if (c != None)
            return c;
    }
    return None;
}

bool FbMarkupTree::contains(int ancestor, int node) const
{
    // The search starts at the node itself, so a node contains itself.
    for (int n = node; n != None; n = parent(n)) {
        if (n == ancestor)
            return true;
    }
    return false;
}

bool FbMarkupTree::hasAttribute(int element, const QString &name) const
{
    for (const auto &attribute : m_nodes.at(element).attributes) {
        if (attribute.first == name)
            return true;
    }
    return false;
}

QString FbMarkupTree::attribute(int element, const QString &name) const
{
    for (const auto &attribute : m_nodes.at(element).attributes) {
        if (attribute.first == name)
            return attribute.second;
    }
    return QString();
}

void FbMarkupTree::setAttribute(int element, const QString &name, const QString &value)
{
    auto &attributes = m_nodes[element].attributes;
    for (auto &attribute : attributes) {
        if (attribute.first == name) {
            attribute.second = value;
            return;
        }
    }
    attributes.append(qMakePair(name, value));
}

void FbMarkupTree::remove(int node)
{
    Node &n = m_nodes[node];
    // The document and nodes already outside the tree have nothing to unlink.
    if (n.parent == None)
        return;
    Node &p = m_nodes[n.parent];
    // Where a neighbour is missing, the node was the first or last child, so the parent's end of
    // the list moves instead.
    if (n.previous != None)
        m_nodes[n.previous].next = n.next;
    else
        p.first = n.next;
    if (n.next != None)
        m_nodes[n.next].previous = n.previous;
    else
        p.last = n.previous;
    // The node's own child links are kept, so its whole subtree leaves and returns with it.
    n.parent = n.previous = n.next = None;
}

void FbMarkupTree::insertBefore(int parent, int node, int before)
{
    // Unlinking first lets one call both move a node and insert a new one; the links read below
    // are then already without it.
    remove(node);
    Node &n = m_nodes[node];
    n.parent = parent;
    if (before == None) {
        n.previous = m_nodes.at(parent).last;
        if (n.previous != None)
            m_nodes[n.previous].next = node;
        else
            m_nodes[parent].first = node;
        m_nodes[parent].last = node;
        return;
    }
    n.next = before;
    n.previous = m_nodes.at(before).previous;
    m_nodes[before].previous = node;
    if (n.previous != None)
        m_nodes[n.previous].next = node;
    else
        m_nodes[parent].first = node;
}

int FbMarkupTree::splitText(int node, int offset)
{
    // A copy, since creating the second node may move the array. Splitting "abcd" at 1 leaves "a"
    // here and puts "bcd" in the new node.
    const QString data = m_nodes.at(node).data;
    const int rest = createText(data.mid(offset));
    m_nodes[node].data = data.left(offset);
    const int parent = m_nodes.at(node).parent;
    // A text outside the tree is split too, but its rest then stays outside as well. With no next
    // sibling the rest becomes the last child.
    if (parent != None)
        insertBefore(parent, rest, m_nodes.at(node).next);
    return rest;
}

QString FbMarkupTree::textContent(int node) const
{
    // A text or comment gives its own data, while comments below an element are left out.
    if (m_nodes.at(node).type != Element && m_nodes.at(node).type != Document)
        return m_nodes.at(node).data;
    QString text;
    for (int n = firstChild(node); n != None;) {
        const Node &c = m_nodes.at(n);
        if (c.type == Text)
            text += c.data;
        if (c.type == Element && c.first != None) {
            n = c.first;
            continue;
        }
        // On to the next node, climbing back no higher than `node`.
        int up = n;
        n = None;
        // When the climb reaches the starting node, n is still None and the loop ends.
        while (up != node) {
            if (m_nodes.at(up).next != None) {
                n = m_nodes.at(up).next;
                break;
            }
            up = m_nodes.at(up).parent;
        }
    }
    return text;
}

void FbMarkupTree::setTextContent(int element, const QString &text)
{
    // The old children are only unlinked, so numbers held for them stay valid.
    while (firstChild(element) != None)
        remove(firstChild(element));
    if (!text.isEmpty())
        appendChild(element, createText(text));
}
