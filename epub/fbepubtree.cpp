/*
 * Parses an FB2 document into a tree of elements and text runs and answers lookups on that tree.
 * The public read() overloads wrap their input in a QXmlStreamReader; the private one builds the
 * tree aside and hands it to m_root only at the end, so after a failure root() is null and
 * errorString() gives the reason. Nodes own their children, so a pointer returned by a lookup
 * lasts only as long as the tree.
 */
#include "fbepubtree.h"

#include <QXmlStreamReader>

QString FbEpubNode::attribute(const QString &local) const
{
    for (const auto &attribute : attributes) {
        if (attribute.first == local)
            return attribute.second;
    }
    return QString();
}

// Text runs have an empty name, so a non-empty childName can match only elements.
const FbEpubNode *FbEpubNode::child(const QString &childName) const
{
    for (const auto &node : children) {
        if (node->name == childName)
            return node.get();
    }
    return nullptr;
}

QVector<const FbEpubNode *> FbEpubNode::elements(const QString &childName) const
{
    QVector<const FbEpubNode *> result;
    for (const auto &node : children) {
        if (!node->isText() && (childName.isEmpty() || node->name == childName))
            result.append(node.get());
    }
    return result;
}

static void collectText(const FbEpubNode *node, QString &out)
{
    if (node->isText()) {
        out += node->text;
        return;
    }
    // Paragraph-like elements stand apart from their neighbours.
    const bool block = node->name != QLatin1String("strong")
            && node->name != QLatin1String("emphasis") && node->name != QLatin1String("style")
            && node->name != QLatin1String("a") && node->name != QLatin1String("strikethrough")
            && node->name != QLatin1String("sub") && node->name != QLatin1String("sup")
            && node->name != QLatin1String("code");
    // Spaces go on both sides and plainText() folds the surplus later: two neighbouring paragraphs
    // "One" and "Two" read "One Two", while a strong "a" followed by the text "b" stays "ab".
    if (block)
        out += QLatin1Char(' ');
    for (const auto &child : node->children)
        collectText(child.get(), out);
    if (block)
        out += QLatin1Char(' ');
}

QString FbEpubNode::plainText() const
{
    QString text;
    collectText(this, text);
    return text.simplified();
}

// Each step takes the first child of that name and does not go back: "a/b" gives null when only
// the second "a" holds a "b".
const FbEpubNode *FbEpubNode::find(const QString &path) const
{
    const FbEpubNode *node = this;
    for (const QStringRef &step : path.splitRef(QLatin1Char('/'))) {
        node = node->child(step.toString());
        if (!node)
            return nullptr;
    }
    return node;
}

QString FbEpubNode::plainText(const QString &path) const
{
    const FbEpubNode *node = find(path);
    return node ? node->plainText() : QString();
}

bool FbEpubTree::read(const QByteArray &fb2)
{
    QXmlStreamReader reader(fb2);
    return read(reader);
}

bool FbEpubTree::read(const QString &fb2)
{
    QXmlStreamReader reader(fb2);
    return read(reader);
}

namespace {

// Element names shared between nodes: a book has a few dozen names and a million
// elements, so each name is allocated once.
class Names
{
public:
    // The returned QString shares its data with the entry in the list, so a repeated name costs a
    // reference count and not a new allocation.
    QString take(const QStringRef &name)
    {
        for (const QString &known : qAsConst(m_names)) {
            if (name == known)
                return known;
        }
        m_names.append(name.toString());
        return m_names.last();
    }

private:
    QVector<QString> m_names;
};

} // namespace

bool FbEpubTree::read(QXmlStreamReader &reader)
{
    m_root.reset();
    m_error.clear();
    Names names;
    std::unique_ptr<FbEpubNode> root;
    FbEpubNode *current = nullptr;
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            // The root counts as depth 1, so with a limit of 2000 the 2001st nested element is
            // refused, before a node is made for it.
            if (++depth > maxDepth) {
                m_error = tr("Elements are nested more than %1 deep.").arg(maxDepth);
                return false;
            }
            auto node = std::make_unique<FbEpubNode>();
            node->name = names.take(reader.name());
            node->line = reader.lineNumber();
            const QXmlStreamAttributes attributes = reader.attributes();
            node->attributes.reserve(attributes.size());
            for (const QXmlStreamAttribute &attribute : attributes)
                node->attributes.append({ attribute.name().toString(), attribute.value().toString() });
            // Taken before the move below, which leaves `node` empty.
            FbEpubNode *raw = node.get();
            if (!current) {
                if (node->name != QLatin1String("FictionBook")) {
                    m_error = tr("The document is not an FB2 book.");
                    return false;
                }
                root = std::move(node);
            } else {
                raw->parent = current;
                current->children.push_back(std::move(node));
            }
            current = raw;
            break;
        }
        // The root has no parent, so `current` is null again after its end tag and white space
        // that follows the root gets no node.
        case QXmlStreamReader::EndElement:
            --depth;
            current = current->parent;
            break;
        case QXmlStreamReader::Characters:
            // White space is kept: it matters between inline elements
            // ("<strong>a</strong> <emphasis>b</emphasis>") and inside code; between
            // blocks it is dropped when the XHTML is written.
            if (current) {
                auto node = std::make_unique<FbEpubNode>();
                node->text = reader.text().toString();
                node->parent = current;
                current->children.push_back(std::move(node));
            }
            break;
        default:
            break;
        }
    }
    // A parse error also makes atEnd() true and ends the loop. The half-built tree is still in the
    // local `root` and is freed on return.
    if (reader.hasError()) {
        m_error = tr("Line %1, column %2: %3")
                          .arg(reader.lineNumber())
                          .arg(reader.columnNumber())
                          .arg(reader.errorString());
        return false;
    }
    if (!root) {
        m_error = tr("The document is empty.");
        return false;
    }
    m_root = std::move(root);
    return true;
}
