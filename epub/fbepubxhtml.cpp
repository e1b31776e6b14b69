/*
 * Renders the book's tree as XHTML pages, with the plan supplying ids, link targets and pictures.
 * chunk() sets the current index and calls page(), which writes the frame and runs a callback for
 * the body; from there blockRange() sorts nodes into blocks and inline runs, block() and
 * inlineNode() pick the markup, and both recurse. All of them write to the shared m_xml, so each
 * method must close what it opens. m_linkDepth tells link() whether it already stands inside a
 * link, and m_messages gathers what had to be dropped.
 */
#include "fbepubxhtml.h"

#include "fbepubplan.h"
#include "fbepubtree.h"

#include <QBuffer>
#include <QSet>
#include <QUrl>

namespace {

const QString xhtmlNs = QStringLiteral("http://www.w3.org/1999/xhtml");
const QString opsNs = QStringLiteral("http://www.idpf.org/2007/ops");

// False for text, whose name is empty; `node` itself must not be null.
bool is(const FbEpubNode *node, const char *name)
{
    return !node->isText() && node->name == QLatin1String(name);
}

// A class name made of the letters and digits of an FB2 style name.
QString className(const QString &name)
{
    QString result;
    // Each other character becomes one underscore, so "my style.1" gives "my_style_1" and a space
    // cannot split the name into two classes. Letters of any script pass.
    for (const QChar c : name)
        result += c.isLetterOrNumber() || c == QLatin1Char('-') ? c : QLatin1Char('_');
    return result;
}

// Schemes a reader may open from a book; anything else (javascript:, file:) stays text.
bool isOutsideLink(const QString &href)
{
    // A link without a scheme, such as "chapter2.html", gives an empty scheme here and so does not
    // count as an outside link.
    const QString scheme = QUrl(href).scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https")
            || scheme == QLatin1String("mailto") || scheme == QLatin1String("ftp");
}

} // namespace

FbEpubXhtml::FbEpubXhtml(const FbEpubPlan &plan) : m_plan(plan) { }

// `content` runs while the body element is open and must leave it as the innermost open element:
// the two end tags written after it are meant for body and html.
QByteArray FbEpubXhtml::page(const QString &bodyClass,
                             const std::function<void(QXmlStreamWriter &)> &content)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    m_xml.setDevice(&buffer);
    m_xml.setCodec("UTF-8");
    m_xml.writeStartDocument();
    m_xml.writeDTD(QStringLiteral("<!DOCTYPE html>"));
    // Both namespaces are declared before the root element is started, so QXmlStreamWriter puts
    // them on html. Attributes written with opsNs then get the prefix "epub", as in epub:type.
    m_xml.writeDefaultNamespace(xhtmlNs);
    m_xml.writeNamespace(opsNs, QStringLiteral("epub"));
    m_xml.writeStartElement(xhtmlNs, QStringLiteral("html"));
    m_xml.writeAttribute(QStringLiteral("xml:lang"), m_plan.language());
    m_xml.writeAttribute(QStringLiteral("lang"), m_plan.language());
    m_xml.writeStartElement(QStringLiteral("head"));
    m_xml.writeTextElement(QStringLiteral("title"), m_plan.bookTitle());
    // writeEmptyElement() needs no end call: the attributes that follow belong to link, and the
    // next writeEndElement() closes head.
    m_xml.writeEmptyElement(QStringLiteral("link"));
    m_xml.writeAttribute(QStringLiteral("rel"), QStringLiteral("stylesheet"));
    m_xml.writeAttribute(QStringLiteral("type"), QStringLiteral("text/css"));
    m_xml.writeAttribute(QStringLiteral("href"), QStringLiteral("style.css"));
    m_xml.writeEndElement();
    m_xml.writeStartElement(QStringLiteral("body"));
    if (!bodyClass.isEmpty())
        m_xml.writeAttribute(QStringLiteral("class"), bodyClass);
    content(m_xml);
    m_xml.writeEndElement();
    m_xml.writeEndElement();
    m_xml.writeEndDocument();
    // The buffer is local, so the writer has to let go of it before the return. The next page sets
    // a device of its own.
    m_xml.setDevice(nullptr);
    return data;
}

QByteArray FbEpubXhtml::chunk(int index)
{
    // link() needs the index to tell which targets lie in the file being written.
    m_chunk = index;
    const FbEpubPlan::Chunk &chunk = m_plan.chunks().at(index);
    return page(chunk.notes ? QStringLiteral("notes") : QString(), [&](QXmlStreamWriter &) {
        // A chunk without a parent has no nodes to render; its page shows the title of the book
        // alone.
        if (!chunk.parent) {
            m_xml.writeTextElement(QStringLiteral("h1"), m_plan.bookTitle());
            return;
        }
        // Each file has to be well-formed by itself, so the sections around the range are opened
        // here and closed after it. The id is written only in the first file a section opens in,
        // which keeps it from appearing in several files.
        for (const FbEpubNode *section : chunk.open) {
            m_xml.writeStartElement(QStringLiteral("div"));
            m_xml.writeAttribute(QStringLiteral("class"), QStringLiteral("section"));
            if (m_plan.opensIn(section, index))
                writeId(section);
        }
        // Sections are notes only when they stand directly in the notes body. With sections open,
        // the range lies inside one of them, and a section found there is an ordinary block.
        blockRange(chunk.parent, chunk.from, chunk.to, chunk.notes && chunk.open.isEmpty());
        for (int i = 0; i < chunk.open.size(); ++i)
            m_xml.writeEndElement();
    });
}

// Must be called before any content of the element is written, while its start tag can still take
// attributes.
void FbEpubXhtml::writeId(const FbEpubNode *node)
{
    const QString id = m_plan.idOf(node);
    if (!id.isEmpty())
        m_xml.writeAttribute(QStringLiteral("id"), id);
}

// Leaves the element open, so that the caller can add attributes and must write the end tag.
// Callers write an empty string before that end tag: without it QXmlStreamWriter shortens an
// element with no content to a self-closing tag, which an HTML parser takes for an opening one.
void FbEpubXhtml::start(const char *tag, const QString &cls, const FbEpubNode *node)
{
    m_xml.writeStartElement(QLatin1String(tag));
    if (!cls.isEmpty())
        m_xml.writeAttribute(QStringLiteral("class"), cls);
    if (node)
        writeId(node);
}

void FbEpubXhtml::blocks(const FbEpubNode *node)
{
    // Notes are turned off for everything nested, so only a direct child of the notes body can
    // become a footnote.
    blockRange(node, 0, int(node->children.size()), false);
}

// Whether a node takes its place inside a paragraph: text, FB2's inline markup, and an
// element FB2 does not know (HTML's <b>, say) that holds nothing else.
static bool isInline(const FbEpubNode *node)
{
    static const QSet<QString> inlines { QStringLiteral("strong"), QStringLiteral("emphasis"),
                                         QStringLiteral("a"), QStringLiteral("style"),
                                         QStringLiteral("strikethrough"), QStringLiteral("sub"),
                                         QStringLiteral("sup"), QStringLiteral("code") };
    static const QSet<QString> blocks {
        QStringLiteral("p"),       QStringLiteral("v"),         QStringLiteral("subtitle"),
        QStringLiteral("title"),   QStringLiteral("section"),   QStringLiteral("poem"),
        QStringLiteral("stanza"),  QStringLiteral("epigraph"),  QStringLiteral("cite"),
        QStringLiteral("annotation"), QStringLiteral("text-author"), QStringLiteral("date"),
        QStringLiteral("empty-line"), QStringLiteral("image"),  QStringLiteral("table"),
        QStringLiteral("tr"),      QStringLiteral("td"),        QStringLiteral("th"),
        QStringLiteral("body")
    };
    if (node->isText() || inlines.contains(node->name))
        return true;
    if (blocks.contains(node->name))
        return false;
    // An unknown element is judged by its content: a "b" holding only text is inline, a "div"
    // holding a "p" is a block, and one with no children counts as inline.
    for (const auto &child : node->children) {
        if (!isInline(child.get()))
            return false;
    }
    return true;
}

// Renders the children [from, to) of `parent`, which may be a part of its children when a section
// is split over files. Block nodes are written one at a time; neighbouring inline nodes are
// gathered into one run first.
void FbEpubXhtml::blockRange(const FbEpubNode *parent, int from, int to, bool notes)
{
    for (int i = from; i < to;) {
        const FbEpubNode *child = parent->children.at(i).get();
        if (!isInline(child)) {
            if (notes && is(child, "section"))
                note(child);
            else
                block(child);
            ++i;
            continue;
        }
        // Text and inline markup standing among blocks (a damaged or hand-made book) are
        // one paragraph together, so that no word is cut in two.
        int end = i;
        bool blank = true;
        // The child at `i` is known to be inline, so the run holds at least one node and the outer
        // loop moves forward.
        for (; end < to && isInline(parent->children.at(end).get()); ++end) {
            const FbEpubNode *node = parent->children.at(end).get();
            // Only a run made of nothing but white space is blank, such as the line break between
            // two paragraphs, and is dropped. An inline element makes the run count even when it
            // is empty, so its id is not lost.
            blank = blank && node->isText() && node->text.trimmed().isEmpty();
        }
        if (!blank) {
            m_xml.writeStartElement(QStringLiteral("p"));
            for (int k = i; k < end; ++k)
                inlineNode(parent->children.at(k).get());
            m_xml.writeEndElement();
        }
        i = end;
    }
}

// For elements whose content is inline: blocks found inside are turned into spans by inlineNode(),
// since a paragraph cannot hold them.
void FbEpubXhtml::paragraph(const FbEpubNode *node, const char *tag, const QString &cls)
{
    start(tag, cls, node);
    inlines(node);
    // An empty paragraph is still written as a pair of tags, which every reader takes.
    m_xml.writeCharacters(QString());
    m_xml.writeEndElement();
}

// blockRange() passes only nodes that are not inline. Bare text and inline markup arrive here from
// title(), for the title of a poem or stanza.
void FbEpubXhtml::block(const FbEpubNode *node)
{
    if (node->isText()) {
        // Text standing straight among blocks gets a paragraph of its own.
        if (!node->text.trimmed().isEmpty()) {
            m_xml.writeStartElement(QStringLiteral("p"));
            m_xml.writeCharacters(node->text);
            m_xml.writeEndElement();
        }
        return;
    }
    const QString &name = node->name;
    if (name == QLatin1String("p")) {
        paragraph(node, "p", QString());
    } else if (name == QLatin1String("v") || name == QLatin1String("subtitle")
               || name == QLatin1String("text-author") || name == QLatin1String("date")) {
        // The FB2 name is kept as the class, so a verse line "v" becomes a p of class "v" that the
        // style sheet can tell from plain text.
        paragraph(node, "p", name);
    } else if (name == QLatin1String("title")) {
        title(node);
    } else if (name == QLatin1String("section") || name == QLatin1String("poem")
               || name == QLatin1String("stanza") || name == QLatin1String("annotation")
               || name == QLatin1String("body")) {
        start("div", name, node);
        blocks(node);
        m_xml.writeCharacters(QString());
        m_xml.writeEndElement();
    } else if (name == QLatin1String("epigraph") || name == QLatin1String("cite")) {
        start("blockquote", name, node);
        blocks(node);
        m_xml.writeCharacters(QString());
        m_xml.writeEndElement();
    } else if (name == QLatin1String("empty-line")) {
        start("div", name, node);
        m_xml.writeCharacters(QString());
        m_xml.writeEndElement();
    } else if (name == QLatin1String("image")) {
        image(node, false);
    } else if (name == QLatin1String("table")) {
        start("table", name, node);
        // elements() skips text, so the white space between rows and cells does not get into the
        // table, where XHTML allows none.
        for (const FbEpubNode *row : node->elements()) {
            start("tr", QString(), row);
            for (const FbEpubNode *cell : row->elements())
                tableCell(cell);
            m_xml.writeEndElement();
        }
        m_xml.writeEndElement();
    } else if (name == QLatin1String("strong") || name == QLatin1String("emphasis")
               || name == QLatin1String("a") || name == QLatin1String("style")
               || name == QLatin1String("strikethrough") || name == QLatin1String("sub")
               || name == QLatin1String("sup") || name == QLatin1String("code")) {
        // Inline markup among blocks: a paragraph holds it.
        m_xml.writeStartElement(QStringLiteral("p"));
        inlineNode(node);
        m_xml.writeEndElement();
    } else {
        // An element FB2 does not know keeps its text in a block of its own.
        start("div", className(name), node);
        blocks(node);
        m_xml.writeCharacters(QString());
        m_xml.writeEndElement();
    }
}

void FbEpubXhtml::tableCell(const FbEpubNode *cell)
{
    const bool header = cell->name == QLatin1String("th");
    QStringList classes;
    for (const char *attribute : { "align", "valign" }) {
        const QString value = cell->attribute(QLatin1String(attribute)).toLower();
        // The attribute name goes in front of its value: align "center" and valign "top" give the
        // classes "align-center valign-top". A value that does not begin with a letter is ignored.
        if (!value.isEmpty() && value.at(0).isLetter())
            classes.append(QLatin1String(attribute) + QLatin1Char('-') + className(value));
    }
    start(header ? "th" : "td", classes.join(QLatin1Char(' ')), cell);
    for (const char *attribute : { "colspan", "rowspan" }) {
        bool ok = false;
        const int span = cell->attribute(QLatin1String(attribute)).toInt(&ok);
        // A span of 1 is the default and is not written. Zero, negative numbers, 1000 and above,
        // and text that is not a number are left out as well, so the cell takes a single column or
        // row.
        if (ok && span > 1 && span < 1000)
            m_xml.writeAttribute(QLatin1String(attribute), QString::number(span));
    }
    if (cell->name == QLatin1String("td") || header)
        inlines(cell);
    else
        inlineNode(cell);
    m_xml.writeCharacters(QString());
    m_xml.writeEndElement();
}

void FbEpubXhtml::title(const FbEpubNode *node)
{
    const FbEpubNode *parent = node->parent;
    // A poem or stanza title is not a heading: it becomes a div with ordinary paragraphs and so
    // stays out of the heading levels of the sections.
    if (is(parent, "poem") || is(parent, "stanza")) {
        start("div", QStringLiteral("title"), node);
        for (const auto &child : node->children) {
            if (is(child.get(), "p"))
                paragraph(child.get(), "p", QString());
            else
                block(child.get());
        }
        m_xml.writeEndElement();
        return;
    }
    // A title is one heading whose paragraphs are lines of it.
    const int level = qBound(1, m_plan.depth(node) + 1, 6);
    // A named variable, because start() gets a pointer into this array.
    const QByteArray tag = "h" + QByteArray::number(level);
    start(tag.constData(), QStringLiteral("title"), node);
    bool first = true;
    for (const auto &child : node->children) {
        if (child->isText()) {
            if (!child->text.trimmed().isEmpty())
                m_xml.writeCharacters(child->text);
            continue;
        }
        // A break goes before each line but the first, and an empty line writes nothing more than
        // its break. Paragraph, empty line, paragraph therefore gives two breaks between the
        // spans, which shows as one blank line.
        if (!first)
            m_xml.writeEmptyElement(QStringLiteral("br"));
        first = false;
        if (is(child.get(), "empty-line"))
            continue;
        // A heading cannot hold paragraphs, so a span stands in for each and carries its id.
        start("span", QString(), child.get());
        inlines(child.get());
        m_xml.writeCharacters(QString());
        m_xml.writeEndElement();
    }
    m_xml.writeCharacters(QString());
    m_xml.writeEndElement();
}

// Writes one note as a footnote aside, going through its children in order: titles become lines
// that link back, and everything between two titles is rendered as blocks.
void FbEpubXhtml::note(const FbEpubNode *section)
{
    m_xml.writeStartElement(QStringLiteral("aside"));
    m_xml.writeAttribute(opsNs, QStringLiteral("type"), QStringLiteral("footnote"));
    m_xml.writeAttribute(QStringLiteral("class"), QStringLiteral("note"));
    writeId(section);
    const QString back = m_plan.backLink(section);
    const int count = int(section->children.size());
    for (int i = 0; i < count; ++i) {
        const FbEpubNode *child = section->children.at(i).get();
        if (!is(child, "title")) {
            // The whole stretch up to the next title goes to blockRange() at once, so that inline
            // neighbours still share a paragraph. With title, p, p, title, `i` is 1 and `end`
            // becomes 3; `i` is then set to 2 and the loop's own step takes it to the second
            // title.
            int end = i + 1;
            while (end < count && !is(section->children.at(end).get(), "title"))
                ++end;
            blockRange(section, i, end, false);
            i = end - 1;
            continue;
        }
        // The note's number leads back to where the note is referenced.
        start("p", QStringLiteral("note-title"), child);
        // Without a back link the title is written as plain text.
        if (!back.isEmpty()) {
            m_xml.writeStartElement(QStringLiteral("a"));
            m_xml.writeAttribute(QStringLiteral("href"), back);
            // A link inside the title would now be nested, so link() writes it as a span until the
            // count goes down again.
            ++m_linkDepth;
        }
        bool first = true;
        for (const FbEpubNode *line : child->elements()) {
            // The paragraphs of a title are joined on one line, so "1" and "Author" read "1
            // Author".
            if (!first)
                m_xml.writeCharacters(QStringLiteral(" "));
            first = false;
            inlines(line);
        }
        if (!back.isEmpty()) {
            --m_linkDepth;
            m_xml.writeEndElement();
        }
        m_xml.writeCharacters(QString());
        m_xml.writeEndElement();
    }
    m_xml.writeCharacters(QString());
    m_xml.writeEndElement();
}

void FbEpubXhtml::inlines(const FbEpubNode *node)
{
    for (const auto &child : node->children)
        inlineNode(child.get());
}

// Writes a node where only inline content may stand. Unknown elements and blocks fall through to a
// span, so their text is kept whatever the nesting.
void FbEpubXhtml::inlineNode(const FbEpubNode *node)
{
    if (node->isText()) {
        m_xml.writeCharacters(node->text);
        return;
    }
    const QString &name = node->name;
    const char *tag = nullptr;
    QString cls;
    if (name == QLatin1String("strong"))
        tag = "strong";
    else if (name == QLatin1String("emphasis"))
        tag = "em";
    else if (name == QLatin1String("sub"))
        tag = "sub";
    else if (name == QLatin1String("sup"))
        tag = "sup";
    else if (name == QLatin1String("code"))
        tag = "code";
    if (tag) {
        start(tag, cls, node);
        inlines(node);
        m_xml.writeCharacters(QString());
        m_xml.writeEndElement();
        return;
    }
    if (name == QLatin1String("a")) {
        link(node);
        return;
    }
    if (name == QLatin1String("image")) {
        image(node, true);
        return;
    }
    if (name == QLatin1String("empty-line")) {
        // A break has no place for an id or content, so nothing else of the empty line is written.
        m_xml.writeEmptyElement(QStringLiteral("br"));
        return;
    }
    if (name == QLatin1String("style")) {
        cls = QStringLiteral("style");
        // The name is added to the common class: a style called "my style" gets "style
        // style-my_style", and one without a name only "style".
        const QString styleName = className(node->attribute(QStringLiteral("name")));
        if (!styleName.isEmpty())
            cls += QStringLiteral(" style-") + styleName;
    } else {
        // strikethrough, and blocks standing inside a paragraph where XHTML allows only
        // text: a span named after the element keeps the text in place.
        cls = className(name);
    }
    start("span", cls, node);
    inlines(node);
    m_xml.writeCharacters(QString());
    m_xml.writeEndElement();
}

// An empty `target` means that the link cannot be written as one. Links into the book are resolved
// by the plan, outside links are taken as they are, and what is left becomes a span. A link
// without an href takes that path too, but with no message.
void FbEpubXhtml::link(const FbEpubNode *node)
{
    const QString href = node->attribute(QStringLiteral("href"));
    QString target;
    bool noteRef = false;
    if (href.startsWith(QLatin1Char('#'))) {
        target = m_plan.target(href);
        noteRef = !target.isEmpty() && m_plan.isNote(href);
        if (target.isEmpty())
            m_messages.append(tr("The link to \"%1\" leads nowhere in the book; its text is "
                                 "kept without the link.")
                                      .arg(href));
    } else if (isOutsideLink(href)) {
        target = href;
    } else if (!href.isEmpty()) {
        m_messages.append(tr("The link \"%1\" cannot be followed in an EPUB; its text is kept "
                             "without the link.")
                                  .arg(href));
    }
    // XHTML does not allow a link inside a link: the inner one keeps only its text.
    if (target.isEmpty() || m_linkDepth > 0) {
        start("span", QStringLiteral("link"), node);
        inlines(node);
        m_xml.writeCharacters(QString());
        m_xml.writeEndElement();
        return;
    }
    m_xml.writeStartElement(QStringLiteral("a"));
    // A reference to a note takes its id from referenceId() and not from idOf(), because the back
    // link of the note leads to a reference id.
    if (noteRef) {
        m_xml.writeAttribute(opsNs, QStringLiteral("type"), QStringLiteral("noteref"));
        m_xml.writeAttribute(QStringLiteral("class"), QStringLiteral("noteref"));
        m_xml.writeAttribute(QStringLiteral("id"), m_plan.referenceId(node));
    } else {
        writeId(node);
    }
    const QString file = m_plan.chunks().at(m_chunk).fileName;
    // A target in the current file loses its file name: inside "a.xhtml", "a.xhtml#n1" becomes
    // "#n1". The "#" is part of the comparison, so a longer name that merely begins alike does not
    // match.
    m_xml.writeAttribute(QStringLiteral("href"),
                         target.startsWith(file + QLatin1Char('#')) ? target.mid(file.size())
                                                                    : target);
    // Raised only around the content, so links nested in this one are written as spans while the
    // next link beside it is a link again.
    ++m_linkDepth;
    inlines(node);
    --m_linkDepth;
    m_xml.writeCharacters(QString());
    m_xml.writeEndElement();
}

// A block image is wrapped in a div that carries the id, and an inline one has the id on the img
// itself, so the id is written once either way.
void FbEpubXhtml::image(const FbEpubNode *node, bool inlineImage)
{
    const QString href = node->attribute(QStringLiteral("href"));
    const FbEpubPlan::Picture *picture = m_plan.picture(href);
    if (!picture && href.startsWith(QLatin1Char('#')))
        m_messages.append(tr("The picture \"%1\" is missing from the book; it is left out.")
                                  .arg(href));
    else if (!picture)
        m_messages.append(tr("The picture \"%1\" is outside the book and is not fetched; it "
                             "is left out.")
                                  .arg(href));
    const QString alt = node->attribute(QStringLiteral("alt"));
    const QString caption = node->attribute(QStringLiteral("title"));
    // The div is written even when the picture is missing, so links to the id of the image still
    // have a place to lead to.
    if (!inlineImage)
        start("div", QStringLiteral("image"), node);
    if (picture) {
        // The attributes that follow belong to img, and no end tag is written for it.
        m_xml.writeEmptyElement(QStringLiteral("img"));
        if (inlineImage) {
            m_xml.writeAttribute(QStringLiteral("class"), QStringLiteral("inline"));
            writeId(node);
        }
        m_xml.writeAttribute(QStringLiteral("src"), picture->href);
        // The caption stands in for a missing alternative text. The attribute is written even when
        // both are empty, since XHTML expects alt on an img.
        m_xml.writeAttribute(QStringLiteral("alt"), alt.isEmpty() ? caption : alt);
        if (!caption.isEmpty())
            m_xml.writeAttribute(QStringLiteral("title"), caption);
    }
    if (!inlineImage) {
        m_xml.writeCharacters(QString());
        m_xml.writeEndElement();
    }
}
