#ifndef FBREPORTDOCUMENT_H
#define FBREPORTDOCUMENT_H

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVector>
#include <QXmlStreamAttributes>

// A book as the report's rules look at it: a light tree of its elements and texts with
// their places in the source, read from the book's bytes without a page. Pictures are
// kept decoded, apart from the tree. Read-only once built; one per thread of work.
class FbReportDocument
{
public:
    using Node = int;
    static constexpr Node none = -1;

    struct Picture
    {
        QString id;
        QString contentType;
        QByteArray bytes;
        int line = 0;
        int column = 0;
        // Whether the base64 text decoded without fault.
        bool wellFormed = true;
    };

    // Reads the book's bytes (their declaration or byte-order mark names the encoding).
    // Returns false with a message for a book that is not well-formed XML, and for one
    // the editor's reader refuses for its shape (see FbReadLimits; elements nested
    // deeper than FbReadHandler::maxDepth); the tree then holds what was read before
    // the fault, nothing for a refused shape.
    bool read(const QByteArray &book);
    // Whether the last read refused the book for its shape rather than its XML.
    bool refused() const { return m_refused; }
    QString errorString() const { return m_error; }
    int errorLine() const { return m_errorLine; }
    int errorColumn() const { return m_errorColumn; }
    // The text the book was read from.
    const QString &text() const { return m_text; }

    Node root() const { return m_nodes.isEmpty() ? none : 0; }
    int size() const { return m_nodes.size(); }

    // An element's local name; an empty string for a text.
    const QString &name(Node node) const { return m_nodes.at(node).name; }
    bool isText(Node node) const { return m_nodes.at(node).name.isEmpty(); }
    // Whether the element is in the FictionBook namespace (or in none).
    bool isFb2(Node node) const { return m_nodes.at(node).fb2; }
    bool is(Node node, const char *localName) const
    {
        return node >= 0 && m_nodes.at(node).fb2
                && m_nodes.at(node).name == QLatin1String(localName);
    }
    Node parent(Node node) const { return m_nodes.at(node).parent; }
    const QVector<Node> &children(Node node) const { return m_nodes.at(node).children; }
    int line(Node node) const { return m_nodes.at(node).line; }
    int column(Node node) const { return m_nodes.at(node).column; }
    // A text node's characters as the book has them.
    const QString &textOf(Node node) const { return m_nodes.at(node).text; }

    // An attribute without a namespace, or the xlink attribute `name` (href, type).
    QString attribute(Node node, const QString &name) const;
    QString link(Node node, const QString &name) const;
    // The element's id attribute, trimmed.
    QString id(Node node) const { return attribute(node, QStringLiteral("id")).trimmed(); }

    // The element's text with its descendants', white space runs made one space and the
    // ends trimmed (kept from the read for the elements that hold a paragraph).
    QString plainText(Node node) const;
    // Whether the element's text has anything but white space, and whether it holds an
    // image, itself included.
    bool hasText(Node node) const { return m_nodes.at(node).hasText; }
    bool hasImage(Node node) const { return m_nodes.at(node).hasImage; }
    // The end of the element's subtree: its descendants are the nodes after it, up to
    // this one (excluded).
    Node end(Node node) const { return m_nodes.at(node).end; }
    // Whether the element holds a paragraph's text: p, v, subtitle, text-author, td, th.
    bool isParagraph(Node node) const { return m_nodes.at(node).paragraph; }
    // The first FB2 child element named `name`, or none.
    template<int N>
    Node child(Node node, const char (&name)[N]) const
    {
        return child(node, QLatin1String(name, N - 1));
    }
    Node child(Node node, QLatin1String name) const;
    // The nearest enclosing FB2 element named `name` (the node itself included), or none.
    template<int N>
    Node ancestor(Node node, const char (&name)[N]) const
    {
        for (; node != none; node = m_nodes.at(node).parent) {
            if (is(node, name))
                return node;
        }
        return none;
    }
    // The element by an XPath-like path of FB2 names from the root: "description/title-info".
    Node find(const QString &path) const;

    // The bodies (the root's body children), and the pictures by id, in book order.
    const QVector<Node> &bodies() const { return m_bodies; }
    const QVector<Picture> &pictures() const { return m_pictures; }
    // Elements by trimmed id; the first of those sharing one.
    Node byId(const QString &id) const { return m_ids.value(id, none); }
    // Every element that has an id, in book order.
    const QVector<Node> &identified() const { return m_identified; }
    // Whether a body holds notes or comments (its name says so).
    bool isNotesBody(Node body) const;

    // Where the element stands: "/FictionBook/body[1]/section[3]/p[2]", counting
    // same-named siblings from 1. Stable for an unchanged book; the views find the
    // element by it.
    QString path(Node node) const;
    // The element's index path (see FbReportFinding::indexPath).
    QString indexPath(Node node) const;
    // The title of the section around the node, or an empty string.
    QString sectionTitle(Node node) const;

private:
    struct Element
    {
        QString name;
        QString text;
        QXmlStreamAttributes attributes;
        QVector<Node> children;
        Node parent = none;
        Node end = none;
        // The place among the parent's element children (the root's stylesheet and
        // binaries not counted), and how many element children it has so far.
        int index = 0;
        int elements = 0;
        // The place among the parent's children of the same name, from 1.
        int named = 1;
        int line = 0;
        int column = 0;
        bool fb2 = false;
        bool paragraph = false;
        bool hasText = false;
        bool hasImage = false;
    };
    void close(Node node);
    void appendText(Node node, QString &out, bool kept) const;

    QVector<Element> m_nodes;
    QVector<Node> m_bodies;
    QVector<Picture> m_pictures;
    QHash<QString, Node> m_ids;
    QVector<Node> m_identified;
    QString m_text;
    QString m_error;
    bool m_refused = false;
    int m_errorLine = 0;
    int m_errorColumn = 0;
};

#endif // FBREPORTDOCUMENT_H
