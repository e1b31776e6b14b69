/*
 * Turns a book's bytes into a flat vector of nodes in document order and answers questions about
 * it. A node's number is its index in that vector, so a parent comes before its descendants and a
 * subtree is one unbroken run that stops at the node's end. The read method decodes the bytes,
 * checks the shape of the text, then adds a node for each start tag and each piece of kept text.
 * When an element ends, close() completes it from its children, which are complete by then. The
 * lookups after it only read the vector, and node numbers hold until the next read.
 */
#include "fbreportdocument.h"

#include "fbreadhandler.h"
#include "fbreadlimits.h"
#include "fbxmldecoder.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

// Only the start of the namespace is compared, so whatever follows it, such as a version number,
// is accepted.
const char fb2Prefix[] = "http://www.gribuser.ru/xml/fictionbook/";
const char xlinkNamespace[] = "http://www.w3.org/1999/xlink";

// Elements whose white space between children is text of the book (a space between
// two words in different styles), not the layout of the source.
bool keepsSpace(const QString &name)
{
    // Between two styled words in a p, a lone space is a text node of its own, and dropping it
    // would run the words together. Line breaks between the paragraphs of a section are left out
    // of the tree.
    static const QStringList inlineNames
            = {QStringLiteral("p"),        QStringLiteral("v"),
               QStringLiteral("subtitle"), QStringLiteral("td"),
               QStringLiteral("th"),       QStringLiteral("text-author"),
               QStringLiteral("strong"),   QStringLiteral("emphasis"),
               QStringLiteral("style"),    QStringLiteral("a"),
               QStringLiteral("sub"),      QStringLiteral("sup"),
               QStringLiteral("code"),     QStringLiteral("strikethrough")};
    return inlineNames.contains(name);
}

// Each of these names must also be in the list of keepsSpace(), or a paragraph would lose the
// spaces between its styled words.
bool isParagraphName(const QString &name)
{
    return name == QLatin1String("p") || name == QLatin1String("v")
            || name == QLatin1String("subtitle") || name == QLatin1String("text-author")
            || name == QLatin1String("td") || name == QLatin1String("th");
}

// An empty string counts as space too. QChar::isSpace() also accepts a no-break space, so a
// paragraph holding nothing else is treated as having no text.
bool isSpace(const QString &text)
{
    for (const QChar c : text) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

} // namespace

bool FbReportDocument::read(const QByteArray &book)
{
    // Node numbers start again from 0 with each read, so the id table and the lists of nodes have
    // to go together with the nodes they point into.
    m_nodes.clear();
    m_bodies.clear();
    m_pictures.clear();
    m_ids.clear();
    m_identified.clear();
    m_error.clear();

    FbXmlDecoder decoder;
    // Only an unknown encoding stops the read here; after any other problem it goes on with the
    // text the decoder gives.
    if (!decoder.decode(book) && decoder.problem() == FbXmlDecoder::UnknownEncoding) {
        m_error = decoder.message();
        m_errorLine = decoder.row();
        m_errorColumn = decoder.column();
        return false;
    }
    // The text is taken before the shape check, so text() matches the reported line and column
    // even when the book is refused.
    m_text = decoder.takeText();
    m_refused = false;
    // Shapes no real book has would take the parser and the checks minutes: they are
    // refused at their place, as the reader refuses them.
    if (!FbReadLimits::check(m_text, &m_errorLine, &m_errorColumn, &m_error)) {
        m_refused = true;
        return false;
    }

    // The parser works on the decoded text, so its offsets are positions in m_text and not in the
    // bytes of the book.
    QXmlStreamReader reader(m_text);
    // No entity of the book is looked up anywhere but in the book itself.
    reader.setEntityResolver(nullptr);
    Node current = none;
    // The place of a tag is where its '<' stands (the parser reports the end of a
    // token); lines are counted as the parse moves on.
    int line = 1;
    int column = 1;
    int counted = 0;
    int lineStart = 0;
    auto placeOf = [&](int offset) {
        offset = qBound(0, offset, m_text.size());
        for (; counted < offset; ++counted) {
            if (m_text.at(counted) == QLatin1Char('\n')) {
                ++line;
                lineStart = counted + 1;
            }
        }
        column = offset - lineStart + 1;
    };
    // The offset where the previous token ended, which is where the next one begins. It gives
    // texts their place.
    int tokenStart = 0;
    // Element names are kept once each: a book has a few dozen of them, in every node.
    QVector<QString> names;
    auto nameOf = [&names](const QStringRef &name) {
        for (const QString &known : qAsConst(names)) {
            if (name == known)
                return known;
        }
        const QString fresh = name.toString();
        if (names.size() < 256)
            names.append(fresh);
        return fresh;
    };
    int depth = 0;
    // For each open element, how many children of each name it has so far.
    QVector<QVector<QPair<const QChar *, int>>> namedCounts;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        const int tokenEnd = int(reader.characterOffset());
        if (token == QXmlStreamReader::StartElement) {
            // A raw '<' cannot stand inside an attribute value in XML, so the last one before the
            // end of the token opens this tag.
            placeOf(m_text.lastIndexOf(QLatin1Char('<'), qMax(0, tokenEnd - 1)));
            // The rules walk subtrees recursively; the reader's depth is the limit.
            if (++depth > FbReadHandler::maxDepth) {
                m_refused = true;
                m_error = FbReadHandler::depthMessage();
                m_errorLine = line;
                m_errorColumn = column;
                // Unlike an XML error, which leaves the part already read, this empties the tree:
                // root() then gives none and loops over the nodes do nothing.
                m_nodes.clear();
                m_bodies.clear();
                m_pictures.clear();
                m_ids.clear();
                m_identified.clear();
                return false;
            }
        } else {
            if (token == QXmlStreamReader::EndElement)
                --depth;
            placeOf(tokenStart);
        }
        if (token == QXmlStreamReader::StartElement) {
            Element element;
            element.name = nameOf(reader.name());
            // Books without a namespace are FB2 books all the same.
            element.fb2 = reader.namespaceUri().isEmpty()
                    || reader.namespaceUri().startsWith(QLatin1String(fb2Prefix));
            element.attributes = reader.attributes();
            element.parent = current;
            element.line = line;
            element.column = column;
            element.paragraph = element.fb2 && isParagraphName(element.name);
            element.hasImage = element.fb2 && element.name == QLatin1String("image");
            // The number is fixed before the element is stored, so exactly one append must follow
            // in either branch below.
            const Node node = m_nodes.size();
            if (current != none) {
                // This reference into m_nodes must not be used after the next append, which may
                // move the vector's storage.
                Element &parent = m_nodes[current];
                parent.children.append(node);
                const bool counted = current != 0
                        || (element.name != QLatin1String("stylesheet")
                            && element.name != QLatin1String("binary"));
                // An uncounted child gets an index but does not advance the counter. With
                // stylesheet, description and body under the root, the indexes are 0, 0 and 1.
                element.index = parent.elements;
                if (counted)
                    ++parent.elements;
                // Names are shared: one name, one pointer.
                auto &counts = namedCounts.last();
                auto known = std::find_if(counts.begin(), counts.end(), [&element](const auto &c) {
                    return c.first == element.name.constData();
                });
                // Each name has its own count: the siblings p, image, p are numbered 1, 1 and 2.
                if (known == counts.end()) {
                    counts.append({element.name.constData(), 1});
                    element.named = 1;
                } else {
                    element.named = ++known->second;
                }
            }
            // A binary's base64 text is decoded here and kept apart from the tree.
            if (element.fb2 && element.name == QLatin1String("binary") && current == 0) {
                Picture picture;
                picture.id = element.attributes.value(QStringLiteral("id")).toString().trimmed();
                picture.contentType
                        = element.attributes.value(QStringLiteral("content-type")).toString();
                picture.line = element.line;
                picture.column = element.column;
                // This call also consumes the binary's end tag, so no EndElement follows for it.
                // That is why the depth is lowered by hand below, current stays at the root and no
                // entry is added to namedCounts.
                QString base64 = reader.readElementText(QXmlStreamReader::SkipChildElements);
                // The strict decoding below stops at any character outside the base64 alphabet,
                // line breaks included, so white space has to go first.
                base64.remove(QRegularExpression(QStringLiteral("\\s+")));
                const QByteArray latin = base64.toLatin1();
                auto decoded = QByteArray::fromBase64Encoding(
                        latin,
                        QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
                picture.wellFormed = bool(decoded);
                // When strict decoding fails, the lenient one skips the bad characters, so the
                // rules still get whatever bytes it yields.
                picture.bytes = decoded ? decoded.decoded : QByteArray::fromBase64(latin);
                m_pictures.append(picture);
                element.end = node + 1;
                m_nodes.append(element);
                --depth;
            } else {
                m_nodes.append(element);
                current = node;
                namedCounts.append(QVector<QPair<const QChar *, int>>());
            }
            // Binaries pass through here as well, so byId() finds a picture's element as it finds
            // a section. A repeated id keeps its first node in m_ids, while m_identified gets each
            // holder.
            const QString id
                    = m_nodes.at(node).attributes.value(QStringLiteral("id")).toString().trimmed();
            if (!id.isEmpty()) {
                m_identified.append(node);
                if (!m_ids.contains(id))
                    m_ids.insert(id, node);
            }
            if (element.fb2 && element.name == QLatin1String("body") && element.parent == 0)
                m_bodies.append(node);
        } else if (token == QXmlStreamReader::EndElement) {
            if (current != none) {
                // The element has to be closed while its last descendant is still the last node,
                // because its end is taken from the size of the vector.
                close(current);
                current = m_nodes.at(current).parent;
                namedCounts.removeLast();
            }
        } else if (token == QXmlStreamReader::Characters && current != none) {
            const QString text = reader.text().toString();
            const bool space = isSpace(text);
            // White space is dropped only where it is layout; a text with any other character is
            // kept whole, its outer spaces included.
            if (keepsSpace(m_nodes.at(current).name) || !space) {
                Element element;
                element.text = text;
                element.hasText = !space;
                element.end = m_nodes.size() + 1;
                element.parent = current;
                element.line = line;
                element.column = column;
                m_nodes[current].children.append(m_nodes.size());
                m_nodes.append(element);
            }
        }
        tokenStart = int(reader.characterOffset());
    }
    // What a broken book leaves open ends with the book.
    for (; current != none; current = m_nodes.at(current).parent)
        close(current);
    if (reader.hasError()) {
        m_error = reader.errorString();
        m_errorLine = int(reader.lineNumber());
        // The parser counts lines from 1 but columns from 0.
        m_errorColumn = int(reader.columnNumber()) + 1;
        return false;
    }
    return true;
}

void FbReportDocument::close(Node node)
{
    // The reference stays valid because nothing is appended to m_nodes in this method.
    Element &e = m_nodes[node];
    e.end = m_nodes.size();
    // Direct children are enough: their own flags already cover everything below them.
    for (Node child : e.children) {
        e.hasText = e.hasText || m_nodes.at(child).hasText;
        e.hasImage = e.hasImage || m_nodes.at(child).hasImage;
    }
    // A paragraph's text is asked for by most rules and the statistics: it is kept.
    if (e.paragraph) {
        QString text;
        // The kept text cannot be used yet: with true, the call would stop at this very paragraph
        // and add its still empty text.
        appendText(node, text, false);
        e.text = text.simplified();
    }
}

// Given both type="note" and xlink:type="simple", this returns "note" and link() returns "simple".
// A missing attribute and an empty one both give an empty string.
QString FbReportDocument::attribute(Node node, const QString &name) const
{
    for (const QXmlStreamAttribute &a : m_nodes.at(node).attributes) {
        if (a.namespaceUri().isEmpty() && a.name() == name)
            return a.value().toString();
    }
    return QString();
}

// Matched by namespace, so the prefix the book binds to xlink does not matter.
QString FbReportDocument::link(Node node, const QString &name) const
{
    return m_nodes.at(node).attributes.value(QLatin1String(xlinkNamespace), name).toString();
}

void FbReportDocument::appendText(Node node, QString &out, bool kept) const
{
    const Element &e = m_nodes.at(node);
    if (e.name.isEmpty()) {
        out += e.text;
        return;
    }
    // The text kept for a paragraph, set apart from its neighbours.
    if (kept && e.paragraph) {
        // The spaces keep neighbours apart: a title with the paragraphs "Part" and "One" reads
        // "Part One", not "PartOne". The caller's simplified() removes the surplus.
        out += QLatin1Char(' ') + e.text + QLatin1Char(' ');
        return;
    }
    for (Node child : e.children)
        appendText(child, out, kept);
}

QString FbReportDocument::plainText(Node node) const
{
    const Element &e = m_nodes.at(node);
    if (e.paragraph || e.name.isEmpty())
        return e.paragraph ? e.text : e.text.simplified();
    // Saves walking a subtree that has only white space or images.
    if (!e.hasText)
        return QString();
    QString text;
    appendText(node, text, true);
    return text.simplified();
}

// Accepts none and returns it, so lookups can be chained without a test at each step.
FbReportDocument::Node FbReportDocument::child(Node node, QLatin1String name) const
{
    if (node == none)
        return none;
    for (Node c : m_nodes.at(node).children) {
        if (m_nodes.at(c).fb2 && m_nodes.at(c).name == name)
            return c;
    }
    return none;
}

// The root itself is not named in the path, and an empty path gives the root. Each step takes the
// first match and does not go back to try a later sibling.
FbReportDocument::Node FbReportDocument::find(const QString &path) const
{
    Node node = root();
    for (const QString &step : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // The Latin-1 bytes need a variable of their own, since QLatin1String only points at them.
        const QByteArray name = step.toLatin1();
        node = child(node, QLatin1String(name));
        if (node == none)
            break;
    }
    return node;
}

bool FbReportDocument::isNotesBody(Node body) const
{
    const QString name = attribute(body, QStringLiteral("name")).trimmed().toLower();
    return name == QLatin1String("notes") || name == QLatin1String("comments")
            || name == QLatin1String("footnotes");
}

QString FbReportDocument::path(Node node) const
{
    QStringList steps;
    for (; node != none; node = m_nodes.at(node).parent) {
        const Element &e = m_nodes.at(node);
        // A text has no step of its own, so its path is that of the element around it.
        if (e.name.isEmpty())
            continue;
        if (e.parent == none) {
            steps.prepend(e.name);
            continue;
        }
        steps.prepend(e.name + QLatin1Char('[') + QString::number(e.named) + QLatin1Char(']'));
    }
    return QLatin1Char('/') + steps.join(QLatin1Char('/'));
}

QString FbReportDocument::indexPath(Node node) const
{
    QStringList steps;
    // Stops below the root, so the root's own index path is empty; a text again gets the path of
    // its element.
    for (; node != none && m_nodes.at(node).parent != none; node = m_nodes.at(node).parent) {
        if (!m_nodes.at(node).name.isEmpty())
            steps.prepend(QString::number(m_nodes.at(node).index));
    }
    return steps.join(QLatin1Char('/'));
}

QString FbReportDocument::sectionTitle(Node node) const
{
    // Starts with the innermost section and moves outwards past sections whose title is missing or
    // blank.
    for (Node section = ancestor(node, "section"); section != none;
         section = ancestor(parent(section), "section")) {
        const Node title = child(section, "title");
        if (title != none) {
            const QString text = plainText(title);
            // A cut title is 59 characters plus the ellipsis, so the result never exceeds 60.
            if (!text.isEmpty())
                return text.length() > 60 ? text.left(59) + QChar(0x2026) : text;
        }
    }
    return QString();
}
