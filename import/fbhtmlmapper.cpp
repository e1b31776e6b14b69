#include "fbhtmlmapper.h"

#include "fbbookbuilder.h"
#include "fbencodingguess.h"
#include "fbimportdepth.h"
#include "fbinlinebuilder.h"
#include "fblistnumber.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <QRegularExpression>
#include <QScopedPointer>
#include <QSet>
#include <QUrl>

namespace {

QString name(xmlNode *node)
{
    return node && node->name
            ? QString::fromUtf8(reinterpret_cast<const char *>(node->name)).toLower()
            : QString();
}

QString attr(xmlNode *node, const char *attribute)
{
    for (xmlAttr *a = node->properties; a; a = a->next) {
        if (qstricmp(reinterpret_cast<const char *>(a->name), attribute) == 0) {
            xmlChar *value = xmlNodeGetContent(reinterpret_cast<xmlNode *>(a));
            const QString text = QString::fromUtf8(reinterpret_cast<const char *>(value));
            xmlFree(value);
            return text;
        }
    }
    return QString();
}

QString textOf(xmlNode *node)
{
    xmlChar *value = xmlNodeGetContent(node);
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(value));
    xmlFree(value);
    return text;
}

// The words of class, epub:type and role, in lower case.
QStringList kinds(xmlNode *node)
{
    // Asked of nearly every element: split on ASCII white space, as HTML does, without a
    // pattern to compile.
    QString words = (attr(node, "class") + QLatin1Char(' ') + attr(node, "epub:type")
                     + QLatin1Char(' ') + attr(node, "role"))
                            .toLower();
    for (QChar &c : words) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\f')
            || c == QLatin1Char('\r') || c == QLatin1Char('\v'))
            c = QLatin1Char(' ');
    }
    return words.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

bool hasKind(const QStringList &kinds, const QStringList &wanted)
{
    for (const QString &kind : kinds) {
        for (const QString &w : wanted) {
            if (kind == w || kind.startsWith(w + QLatin1Char('-'))
                || kind.endsWith(QLatin1Char('-') + w))
                return true;
        }
    }
    return false;
}

const QStringList verseKinds
        = {QStringLiteral("poem"),   QStringLiteral("poetry"),   QStringLiteral("verse"),
           QStringLiteral("stanza"), QStringLiteral("стих"),     QStringLiteral("стихи"),
           QStringLiteral("lg"),     QStringLiteral("linegroup")};
const QStringList epigraphKinds = {QStringLiteral("epigraph"), QStringLiteral("эпиграф")};
const QStringList noteKinds
        = {QStringLiteral("footnote"), QStringLiteral("endnote"), QStringLiteral("rearnote"),
           QStringLiteral("doc-footnote"), QStringLiteral("doc-endnote")};

const QSet<QString> skipped
        = {QStringLiteral("head"),     QStringLiteral("script"),   QStringLiteral("style"),
           QStringLiteral("noscript"), QStringLiteral("template"), QStringLiteral("iframe"),
           QStringLiteral("object"),   QStringLiteral("embed"),    QStringLiteral("button"),
           QStringLiteral("select"),   QStringLiteral("input"),    QStringLiteral("textarea")};

const QSet<QString> blockTags
        = {QStringLiteral("p"),          QStringLiteral("div"),     QStringLiteral("section"),
           QStringLiteral("article"),    QStringLiteral("main"),    QStringLiteral("header"),
           QStringLiteral("footer"),     QStringLiteral("nav"),     QStringLiteral("aside"),
           QStringLiteral("blockquote"), QStringLiteral("pre"),     QStringLiteral("table"),
           QStringLiteral("ul"),         QStringLiteral("ol"),      QStringLiteral("li"),
           QStringLiteral("dl"),         QStringLiteral("dt"),      QStringLiteral("dd"),
           QStringLiteral("h1"),         QStringLiteral("h2"),      QStringLiteral("h3"),
           QStringLiteral("h4"),         QStringLiteral("h5"),      QStringLiteral("h6"),
           QStringLiteral("hr"),         QStringLiteral("figure"),  QStringLiteral("figcaption"),
           QStringLiteral("address"),    QStringLiteral("center"),  QStringLiteral("body"),
           QStringLiteral("html"),       QStringLiteral("caption"), QStringLiteral("hgroup"),
           QStringLiteral("details"),    QStringLiteral("summary"), QStringLiteral("form"),
           QStringLiteral("fieldset"),   QStringLiteral("legend"),  QStringLiteral("tr"),
           QStringLiteral("td"),         QStringLiteral("th"),      QStringLiteral("tbody"),
           QStringLiteral("thead"),      QStringLiteral("tfoot")};

int styleOf(xmlNode *node, const QString &tag)
{
    int styles = 0;
    if (tag == QLatin1String("b") || tag == QLatin1String("strong"))
        styles |= FbInlineBuilder::Strong;
    else if (tag == QLatin1String("i") || tag == QLatin1String("em") || tag == QLatin1String("cite")
             || tag == QLatin1String("dfn") || tag == QLatin1String("var")
             || tag == QLatin1String("u") || tag == QLatin1String("ins"))
        styles |= FbInlineBuilder::Emphasis;
    else if (tag == QLatin1String("s") || tag == QLatin1String("strike")
             || tag == QLatin1String("del"))
        styles |= FbInlineBuilder::Strike;
    else if (tag == QLatin1String("sub"))
        styles |= FbInlineBuilder::Sub;
    else if (tag == QLatin1String("sup"))
        styles |= FbInlineBuilder::Sup;
    else if (tag == QLatin1String("code") || tag == QLatin1String("tt")
             || tag == QLatin1String("kbd") || tag == QLatin1String("samp"))
        styles |= FbInlineBuilder::Code;
    const QString css = attr(node, "style").toLower().remove(QLatin1Char(' '));
    if (!css.isEmpty()) {
        static const QRegularExpression heavy(QStringLiteral("font-weight:[6-9]00"));
        if (css.contains(QLatin1String("font-weight:bold")) || css.contains(heavy))
            styles |= FbInlineBuilder::Strong;
        if (css.contains(QLatin1String("font-style:italic"))
            || css.contains(QLatin1String("font-style:oblique")))
            styles |= FbInlineBuilder::Emphasis;
        if (css.contains(QLatin1String("line-through")))
            styles |= FbInlineBuilder::Strike;
        if (css.contains(QLatin1String("vertical-align:super")))
            styles |= FbInlineBuilder::Sup;
        if (css.contains(QLatin1String("vertical-align:sub")))
            styles |= FbInlineBuilder::Sub;
        if (css.contains(QLatin1String("font-family:monospace")))
            styles |= FbInlineBuilder::Code;
    }
    return styles;
}

// A list marker: 1., a), A), i., •.
QString marker(const QString &type, int number, bool ordered, int depth)
{
    if (!ordered) {
        static const QString bullets[]
                = {QStringLiteral("•"), QStringLiteral("◦"), QStringLiteral("▪")};
        return bullets[depth % 3];
    }
    if (number <= 0)
        return QString::number(number) + QLatin1Char('.');
    if (type == QLatin1String("a"))
        return FbListNumber::text(number, FbListNumber::LowerLetter) + QLatin1Char(')');
    if (type == QLatin1String("A"))
        return FbListNumber::text(number, FbListNumber::UpperLetter) + QLatin1Char(')');
    if (type == QLatin1String("i"))
        return FbListNumber::text(number, FbListNumber::LowerRoman) + QLatin1Char('.');
    if (type == QLatin1String("I"))
        return FbListNumber::text(number, FbListNumber::UpperRoman) + QLatin1Char('.');
    return QString::number(number) + QLatin1Char('.');
}

bool isBlock(xmlNode *node)
{
    return node->type == XML_ELEMENT_NODE && blockTags.contains(name(node));
}

bool hasBlockChild(xmlNode *node)
{
    for (xmlNode *c = node->children; c; c = c->next) {
        if (isBlock(c) || (c->type == XML_ELEMENT_NODE && hasBlockChild(c)))
            return true;
    }
    return false;
}

xmlNode *findElement(xmlNode *node, const char *tag)
{
    for (; node; node = node->next) {
        if (node->type == XML_ELEMENT_NODE) {
            if (name(node) == QLatin1String(tag))
                return node;
            if (xmlNode *found = findElement(node->children, tag))
                return found;
        }
    }
    return nullptr;
}

} // namespace

QString FbHtmlMapper::placeOf(xmlNode *node) const
{
    const long line = node ? xmlGetLineNo(node) : -1;
    const QString at = line > 0 ? tr("line %1").arg(line) : QString();
    if (m_docKey.isEmpty())
        return at;
    return at.isEmpty() ? m_docKey : m_docKey + QLatin1String(", ") + at;
}

struct FbHtmlMapper::Context
{
    QDomElement container; // null: the body
    QScopedPointer<FbInlineBuilder> paragraph;
    QDomElement stanza; // inside verse
    bool inVerse = false;
    int styles = 0;
    bool pre = false;
    QString pendingMarker;
    int listDepth = 0;
};

FbHtmlMapper::FbHtmlMapper(FbBookBuilder &book)
    : m_book(book)
{ }

FbHtmlMapper::~FbHtmlMapper() = default;

_xmlDoc *FbHtmlMapper::parse(const QByteArray &data, QString *problem)
{
    const QByteArray head = data.left(2048).toLower();
    const char *encoding = nullptr;
    if (!head.contains("charset") && !head.contains("encoding=") && !data.startsWith("\xEF\xBB\xBF")
        && !data.startsWith("\xFF\xFE") && !data.startsWith("\xFE\xFF"))
        encoding = FbEncodingGuess::isUtf8(data.left(1 << 20)) ? "UTF-8" : "windows-1252";
    const int options = HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR
            | HTML_PARSE_NOWARNING | HTML_PARSE_NOIMPLIED | HTML_PARSE_COMPACT;
    htmlParserCtxtPtr context = htmlNewParserCtxt();
    if (!context)
        return nullptr;
    xmlDocPtr doc = htmlCtxtReadMemory(context, data.constData(), data.size(), nullptr, encoding,
                                       options);
    // The parser gives up at a fatal fault, such as elements nested past its limit; what
    // follows that place is lost, and the user is told where.
    const xmlError *error = xmlCtxtGetLastError(context);
    if (problem && error && error->level == XML_ERR_FATAL) {
        *problem = tr("The page cannot be read past line %1 (%2); the rest of it is left out.")
                           .arg(error->line)
                           .arg(QString::fromUtf8(error->message).trimmed());
    }
    htmlFreeParserCtxt(context);
    return doc;
}

void FbHtmlMapper::freeDocument(_xmlDoc *doc)
{
    if (doc)
        xmlFreeDoc(doc);
}

namespace {

// Appends the text under `node` to `line`, ending the line at each block.
void collectLines(xmlNode *node, QString *line, QStringList *lines, int depth)
{
    static const QSet<QString> blocks
            = {"address", "article", "blockquote", "br", "center", "dd", "div", "dl", "dt",
               "footer", "h1", "h2", "h3", "h4", "h5", "h6", "header", "hr", "li", "ol", "p",
               "pre", "section", "table", "td", "th", "tr", "ul"};
    auto endLine = [&] {
        // White space as HTML collapses it: ASCII white space only, a no-break space stays.
        QString text;
        bool space = false;
        for (const QChar c : qAsConst(*line)) {
            if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')
                || c == QLatin1Char('\r') || c == QLatin1Char('\f')) {
                space = !text.isEmpty();
                continue;
            }
            if (space)
                text += QLatin1Char(' ');
            space = false;
            text += c;
        }
        if (!text.isEmpty())
            lines->append(text);
        line->clear();
    };
    for (xmlNode *n = node; n; n = n->next) {
        if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
            *line += QString::fromUtf8(reinterpret_cast<const char *>(n->content));
        } else if (n->type == XML_ELEMENT_NODE) {
            const QString tag = name(n);
            if (tag == QLatin1String("script") || tag == QLatin1String("style")
                || tag == QLatin1String("title"))
                continue;
            const bool block = blocks.contains(tag);
            if (block)
                endLine();
            if (depth < FbImportDepth::limit)
                collectLines(n->children, line, lines, depth + 1);
            if (block)
                endLine();
        }
    }
    if (depth == 0)
        endLine();
}

} // namespace

QStringList FbHtmlMapper::textLines(const QString &html)
{
    QStringList lines;
    xmlDocPtr doc = parse(html.toUtf8());
    if (!doc)
        return lines;
    QString line;
    collectLines(doc->children, &line, &lines, 0);
    xmlFreeDoc(doc);
    return lines;
}

QString FbHtmlMapper::title(_xmlDoc *doc)
{
    xmlNode *title = findElement(xmlDocGetRootElement(doc), "title");
    return title ? textOf(title).simplified() : QString();
}

QString FbHtmlMapper::meta(_xmlDoc *doc, const char *wanted)
{
    xmlNode *head = findElement(xmlDocGetRootElement(doc), "head");
    for (xmlNode *c = head ? head->children : nullptr; c; c = c->next) {
        if (c->type == XML_ELEMENT_NODE && name(c) == QLatin1String("meta")
            && attr(c, "name").compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0)
            return attr(c, "content").simplified();
    }
    return QString();
}

bool FbHtmlMapper::hasHeading(_xmlDoc *doc)
{
    xmlNode *root = xmlDocGetRootElement(doc);
    for (const char *tag : {"h1", "h2", "h3", "h4", "h5", "h6"}) {
        if (findElement(root, tag))
            return true;
    }
    return false;
}

QString FbHtmlMapper::language(_xmlDoc *doc)
{
    xmlNode *root = xmlDocGetRootElement(doc);
    for (xmlNode *n = root; n; n = n->next) {
        if (n->type == XML_ELEMENT_NODE && name(n) == QLatin1String("html")) {
            const QString lang = attr(n, "lang");
            return lang.isEmpty() ? attr(n, "xml:lang") : lang;
        }
    }
    return QString();
}

QString FbHtmlMapper::keyOf(const QString &href) const
{
    if (linkKey)
        return linkKey(m_docKey, href);
    if (href.startsWith(QLatin1Char('#')) && href.size() > 1)
        return QUrl::fromPercentEncoding(href.mid(1).toUtf8());
    return QString();
}

void FbHtmlMapper::scan(_xmlDoc *doc, const QString &docKey)
{
    m_docKey = docKey;
    QVector<xmlNode *> stack{xmlDocGetRootElement(doc)};
    QHash<QString, xmlNode *> &ids = m_ids;
    QVector<QPair<xmlNode *, QString>> &refs = m_refs;
    while (!stack.isEmpty()) {
        xmlNode *node = stack.takeLast();
        if (!node)
            continue;
        for (xmlNode *n = node; n; n = n->next) {
            if (n->type != XML_ELEMENT_NODE)
                continue;
            const QString tag = name(n);
            if (skipped.contains(tag))
                continue;
            QString id = attr(n, "id");
            if (id.isEmpty() && tag == QLatin1String("a"))
                id = attr(n, "name");
            if (!id.isEmpty())
                ids.insert(linkKey ? linkKey(docKey, QLatin1Char('#') + id) : id, n);
            const QStringList k = kinds(n);
            if (tag == QLatin1String("a")) {
                const QString href = attr(n, "href");
                const QString key = href.isEmpty() ? QString() : keyOf(href);
                if (!key.isEmpty()) {
                    const QString text = textOf(n).simplified();
                    bool superscript = findElement(n->children, "sup") != nullptr;
                    for (xmlNode *p = n->parent; p && !superscript && p->type == XML_ELEMENT_NODE;
                         p = p->parent)
                        superscript = name(p) == QLatin1String("sup")
                                || styleOf(p, name(p)) & FbInlineBuilder::Sup;
                    static const QRegularExpression shortMark(
                            QStringLiteral("^[\\[(]?[\\w*†‡§]{1,4}[\\])]?$"),
                            QRegularExpression::UseUnicodePropertiesOption);
                    const bool isRef
                            = hasKind(k,
                                      {QStringLiteral("noteref"), QStringLiteral("footnote-ref"),
                                       QStringLiteral("footnoteref"), QStringLiteral("fnref"),
                                       QStringLiteral("doc-noteref")})
                            || (superscript && shortMark.match(text).hasMatch());
                    if (isRef)
                        refs.append({n, key});
                }
            }
            if (n->children)
                stack.append(n->children);
        }
    }
}

void FbHtmlMapper::finishScan()
{
    const QHash<QString, xmlNode *> &ids = m_ids;
    // The note is the element with the id, or the block around an anchor.
    for (const auto &ref : qAsConst(m_refs)) {
        QString number = textOf(ref.first).simplified();
        static const QRegularExpression brackets(QStringLiteral("[\\[\\]()]"));
        number.remove(brackets);
        m_refNodes.insert(ref.first, ref.second);
        if (!m_noteNumbers.contains(ref.second))
            m_noteNumbers.insert(ref.second, number);
        xmlNode *target = ids.value(ref.second);
        while (target && !isBlock(target))
            target = target->parent;
        if (target && name(target) != QLatin1String("body") && name(target) != QLatin1String("html")
            && !m_targetNodes.contains(target))
            m_targetNodes.insert(target, ref.second);
    }
    // Notes marked as such are notes though nothing points at them.
    for (auto it = ids.constBegin(); it != ids.constEnd(); ++it) {
        xmlNode *n = it.value();
        bool marked = false;
        for (const QString &kind : kinds(n))
            marked = marked || noteKinds.contains(kind);
        if (marked && !m_targetNodes.contains(n)) {
            bool inside = false;
            for (xmlNode *p = n->parent; p && !inside; p = p->parent)
                inside = m_targetNodes.contains(p);
            if (!inside) {
                m_targetNodes.insert(n, it.key());
                if (!m_noteNumbers.contains(it.key()))
                    m_noteNumbers.insert(it.key(), QString());
            }
        }
    }
    m_refs.clear();
    m_ids.clear();
}

void FbHtmlMapper::map(_xmlDoc *doc, const QString &docKey)
{
    m_docKey = docKey;
    Context ctx;
    xmlNode *root = xmlDocGetRootElement(doc);
    xmlNode *body = findElement(root, "body");
    if (!m_docKey.isEmpty())
        m_pendingAnchors << m_docKey;
    walk(body ? body->children : root, ctx);
    closeParagraph(ctx);
}

void FbHtmlMapper::reportMissingNotes()
{
    for (auto it = m_noteNumbers.constBegin(); it != m_noteNumbers.constEnd(); ++it) {
        if (!m_notesFound.contains(it.key()) && m_book.hasNote(it.key()))
            m_book.log().warning(
                    tr("The note %1 that the text refers to is not in the source.").arg(it.key()));
    }
}

void FbHtmlMapper::emitBlock(Context &ctx, const QDomElement &block)
{
    for (const QString &key : qAsConst(m_pendingAnchors))
        m_book.anchor(key, block);
    m_pendingAnchors.clear();
    if (ctx.container.isNull())
        m_book.addBlock(block);
    else
        ctx.container.appendChild(block);
}

void FbHtmlMapper::openParagraph(Context &ctx, const char *tag)
{
    if (ctx.paragraph)
        return;
    QString element = QLatin1String(tag);
    if (ctx.inVerse)
        element = QStringLiteral("v");
    ctx.paragraph.reset(new FbInlineBuilder(m_book.element(element)));
    if (!ctx.pendingMarker.isEmpty()) {
        ctx.paragraph->addText(ctx.pendingMarker + QLatin1Char(' '));
        ctx.pendingMarker.clear();
    }
}

void FbHtmlMapper::closeParagraph(Context &ctx)
{
    if (!ctx.paragraph)
        return;
    ctx.paragraph->finish();
    QDomElement p = ctx.paragraph->paragraph();
    const bool empty = ctx.paragraph->isEmpty();
    ctx.paragraph.reset();
    if (empty)
        return;
    // A picture alone in its paragraph is a block picture.
    const QDomElement only = p.firstChildElement();
    if (!only.isNull() && only.tagName() == QLatin1String("image") && only.nextSibling().isNull()
        && only.previousSibling().isNull() && !ctx.inVerse) {
        QDomElement image = m_book.element(QStringLiteral("image"));
        image.setAttribute(QStringLiteral("l:href"), only.attribute(QStringLiteral("l:href")));
        emitBlock(ctx, image);
        return;
    }
    if (ctx.inVerse) {
        if (ctx.stanza.isNull())
            return;
        for (const QString &key : qAsConst(m_pendingAnchors))
            m_book.anchor(key, ctx.stanza.parentNode().toElement());
        m_pendingAnchors.clear();
        ctx.stanza.appendChild(p);
        return;
    }
    emitBlock(ctx, p);
}

void FbHtmlMapper::addAnchor(xmlNode *node, Context &ctx)
{
    QString id = attr(node, "id");
    if (id.isEmpty() && name(node) == QLatin1String("a"))
        id = attr(node, "name");
    if (id.isEmpty())
        return;
    const QString key = linkKey ? linkKey(m_docKey, QLatin1Char('#') + id) : id;
    if (ctx.paragraph && !ctx.paragraph->isEmpty())
        m_book.anchor(key, ctx.paragraph->paragraph());
    else
        m_pendingAnchors << key;
}

void FbHtmlMapper::walk(xmlNode *node, Context &ctx)
{
    for (; node; node = node->next) {
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
            const QString text = QString::fromUtf8(reinterpret_cast<const char *>(node->content));
            if (ctx.pre) {
                const QStringList lines = text.split(QLatin1Char('\n'));
                for (int i = 0; i < lines.size(); ++i) {
                    if (i > 0)
                        closeParagraph(ctx);
                    if (!lines.at(i).isEmpty()) {
                        openParagraph(ctx);
                        ctx.paragraph->addText(lines.at(i), ctx.styles | FbInlineBuilder::Code);
                    }
                }
                continue;
            }
            if (!ctx.paragraph && text.trimmed().isEmpty())
                continue;
            openParagraph(ctx);
            ctx.paragraph->addText(text, ctx.styles);
        } else if (node->type == XML_ELEMENT_NODE) {
            element(node, ctx);
        }
    }
}

void FbHtmlMapper::blockChildren(xmlNode *node, Context &ctx)
{
    closeParagraph(ctx);
    walk(node->children, ctx);
    closeParagraph(ctx);
}

void FbHtmlMapper::element(xmlNode *node, Context &ctx)
{
    const QString tag = name(node);
    if (skipped.contains(tag)) {
        // Embedded programs and forms carry no text of the book; their being left out
        // is said once per kind.
        if (tag != QLatin1String("head") && tag != QLatin1String("style")
            && !m_reportedSkips.contains(tag)) {
            m_reportedSkips.insert(tag);
            m_book.log().info(tr("The %1 elements are left out (not run, not fetched).").arg(tag),
                              placeOf(node));
        }
        return;
    }
    auto target = m_targetNodes.constFind(node);
    if (target != m_targetNodes.constEnd()) {
        note(node, target.value(), ctx);
        return;
    }
    const QStringList k = kinds(node);
    if (tag == QLatin1String("a")) {
        auto ref = m_refNodes.constFind(node);
        if (ref != m_refNodes.constEnd()) {
            openParagraph(ctx);
            const QString key = ref.value();
            const QString id = m_book.noteId(key, m_noteNumbers.value(key));
            QString number = m_book.noteSection(key).firstChildElement().text();
            ctx.paragraph->addNoteRef(id, QStringLiteral("[%1]").arg(number));
            return;
        }
        // The way back from a note to its reference.
        static const QRegularExpression twoLetters(QStringLiteral("\\w{2}"),
                                                   QRegularExpression::UseUnicodePropertiesOption);
        if (hasKind(k,
                    {QStringLiteral("footnote-back"), QStringLiteral("doc-backlink"),
                     QStringLiteral("backlink")})
            && !textOf(node).contains(twoLetters))
            return;
    }
    addAnchor(node, ctx);
    if (tag == QLatin1String("br")) {
        if (ctx.pre || ctx.paragraph)
            closeParagraph(ctx);
        return;
    }
    if (tag == QLatin1String("img") || (tag == QLatin1String("image"))) {
        QString src = attr(node, tag == QLatin1String("img") ? "src" : "xlink:href");
        if (src.isEmpty())
            src = attr(node, "href");
        picture(node, src, ctx);
        return;
    }
    if (tag.size() == 2 && tag.at(0) == QLatin1Char('h') && tag.at(1) >= QLatin1Char('1')
        && tag.at(1) <= QLatin1Char('6')) {
        heading(node, tag.at(1).digitValue(), ctx);
        return;
    }
    if (tag == QLatin1String("table")) {
        closeParagraph(ctx);
        table(node, ctx);
        return;
    }
    if (tag == QLatin1String("hr")) {
        closeParagraph(ctx);
        if (ctx.container.isNull())
            m_book.addSceneBreak();
        else
            emitBlock(ctx, m_book.element(QStringLiteral("empty-line")));
        return;
    }
    if (!ctx.inVerse && hasKind(k, verseKinds) && (isBlock(node) || hasBlockChild(node))) {
        closeParagraph(ctx);
        verse(node, ctx);
        return;
    }
    if (!ctx.inVerse && (tag == QLatin1String("blockquote") || hasKind(k, epigraphKinds))) {
        closeParagraph(ctx);
        const bool epigraph = hasKind(k, epigraphKinds) && ctx.container.isNull();
        QDomElement container
                = m_book.element(epigraph ? QStringLiteral("epigraph") : QStringLiteral("cite"));
        if (!ctx.container.isNull() && ctx.container.tagName() != QLatin1String("section")) {
            // Quotes in quotes stay in the outer one.
            blockChildren(node, ctx);
            return;
        }
        emitBlock(ctx, container);
        Context inner;
        inner.container = container;
        inner.styles = ctx.styles;
        walk(node->children, inner);
        closeParagraph(inner);
        return;
    }
    if (tag == QLatin1String("pre")) {
        closeParagraph(ctx);
        const bool wasPre = ctx.pre;
        ctx.pre = true;
        walk(node->children, ctx);
        closeParagraph(ctx);
        ctx.pre = wasPre;
        return;
    }
    if (tag == QLatin1String("ul") || tag == QLatin1String("ol")) {
        closeParagraph(ctx);
        const bool ordered = tag == QLatin1String("ol");
        const QString type = attr(node, "type");
        bool ok = false;
        int number = attr(node, "start").toInt(&ok);
        if (!ok)
            number = 1;
        ++ctx.listDepth;
        for (xmlNode *c = node->children; c; c = c->next) {
            if (c->type == XML_ELEMENT_NODE && name(c) == QLatin1String("li")) {
                const int value = attr(c, "value").toInt(&ok);
                if (ok)
                    number = value;
                if (m_targetNodes.contains(c)) {
                    element(c, ctx);
                    continue;
                }
                closeParagraph(ctx);
                ctx.pendingMarker = marker(type, number++, ordered, ctx.listDepth - 1);
                addAnchor(c, ctx);
                walk(c->children, ctx);
                closeParagraph(ctx);
                ctx.pendingMarker.clear();
            } else if (c->type == XML_ELEMENT_NODE) {
                element(c, ctx);
            } else if (c->type == XML_TEXT_NODE) {
                xmlNode *next = c->next;
                c->next = nullptr;
                walk(c, ctx);
                c->next = next;
            }
        }
        --ctx.listDepth;
        closeParagraph(ctx);
        return;
    }
    if (tag == QLatin1String("svg")) {
        // Its pictures and its text, no drawing.
        walk(node->children, ctx);
        return;
    }
    if (isBlock(node)) {
        blockChildren(node, ctx);
        return;
    }
    // Inline: its styles for what it holds.
    const int styles = ctx.styles;
    ctx.styles |= styleOf(node, tag);
    const bool link = tag == QLatin1String("a") && !attr(node, "href").isEmpty();
    if (link) {
        const QString href = attr(node, "href");
        const QString key = keyOf(href);
        const QString scheme = QUrl(href).scheme().toLower();
        openParagraph(ctx);
        if (!key.isEmpty())
            ctx.paragraph->beginLink(FbBookBuilder::internalHref(key));
        else if (scheme == QLatin1String("http") || scheme == QLatin1String("https")
                 || scheme == QLatin1String("mailto") || scheme == QLatin1String("ftp"))
            ctx.paragraph->beginLink(href);
    }
    walk(node->children, ctx);
    if (link && ctx.paragraph)
        ctx.paragraph->endLink();
    ctx.styles = styles;
}

void FbHtmlMapper::heading(xmlNode *node, int level, Context &ctx)
{
    closeParagraph(ctx);
    if (!ctx.container.isNull() || ctx.inVerse) {
        // Headings inside notes and quotes are subtitles there.
        openParagraph(ctx, ctx.inVerse ? "v" : "subtitle");
        walk(node->children, ctx);
        closeParagraph(ctx);
        return;
    }
    QDomElement title = m_book.element(QStringLiteral("title"));
    FbInlineBuilder p(m_book.element(QStringLiteral("p")));
    // A title holds paragraphs of text: line breaks part them, pictures go after it.
    QVector<xmlNode *> pictures;
    std::function<void(xmlNode *, int)> fill = [&](xmlNode *n, int styles) {
        for (; n; n = n->next) {
            if (n->type == XML_TEXT_NODE) {
                p.addText(QString::fromUtf8(reinterpret_cast<const char *>(n->content)), styles);
            } else if (n->type == XML_ELEMENT_NODE) {
                const QString tag = name(n);
                if (skipped.contains(tag))
                    continue;
                if (m_refNodes.contains(n)) {
                    const QString key = m_refNodes.value(n);
                    const QString id = m_book.noteId(key, m_noteNumbers.value(key));
                    p.addNoteRef(id,
                                 QStringLiteral("[%1]").arg(
                                         m_book.noteSection(key).firstChildElement().text()));
                    continue;
                }
                if (tag == QLatin1String("img") || tag == QLatin1String("image")) {
                    pictures << n;
                    continue;
                }
                if (tag == QLatin1String("br")) {
                    p.finish();
                    if (!p.isEmpty())
                        title.appendChild(p.paragraph());
                    p = FbInlineBuilder(m_book.element(QStringLiteral("p")));
                    continue;
                }
                QString id = attr(n, "id");
                if (!id.isEmpty())
                    m_pendingAnchors << (linkKey ? linkKey(m_docKey, QLatin1Char('#') + id) : id);
                fill(n->children, styles | styleOf(n, tag));
            }
        }
    };
    fill(node->children, 0);
    p.finish();
    if (!p.isEmpty())
        title.appendChild(p.paragraph());
    for (const QString &key : qAsConst(m_pendingAnchors))
        m_book.anchor(key, title);
    m_pendingAnchors.clear();
    if (title.hasChildNodes())
        m_book.addHeading(level + m_headingOffset, title);
    for (xmlNode *picture : qAsConst(pictures))
        element(picture, ctx);
    closeParagraph(ctx);
}

void FbHtmlMapper::inlineOnly(xmlNode *node, FbInlineBuilder &builder, int styles)
{
    for (; node; node = node->next) {
        if (node->type == XML_TEXT_NODE) {
            builder.addText(QString::fromUtf8(reinterpret_cast<const char *>(node->content)),
                            styles);
        } else if (node->type == XML_ELEMENT_NODE) {
            const QString tag = name(node);
            if (skipped.contains(tag))
                continue;
            if (m_refNodes.contains(node)) {
                const QString key = m_refNodes.value(node);
                const QString id = m_book.noteId(key, m_noteNumbers.value(key));
                builder.addNoteRef(id,
                                   QStringLiteral("[%1]").arg(
                                           m_book.noteSection(key).firstChildElement().text()));
                continue;
            }
            if (tag == QLatin1String("img") || tag == QLatin1String("image")) {
                QString src = attr(node, tag == QLatin1String("img") ? "src" : "xlink:href");
                QByteArray bytes;
                QString key;
                if (pictureSource && pictureSource(m_docKey, src, &bytes, &key)) {
                    const QString id = m_book.picture(key, bytes, placeOf(node));
                    if (!id.isEmpty())
                        builder.addImage(id, styles);
                } else {
                    m_book.log().warning(tr("The picture %1 is not in the source and is left "
                                            "out.")
                                                 .arg(src),
                                         placeOf(node));
                }
                continue;
            }
            const QString href = tag == QLatin1String("a") ? attr(node, "href") : QString();
            if (!href.isEmpty()) {
                // A link in a table cell or a caption: the contents of a book are often a
                // table of links.
                const QString key = keyOf(href);
                const QString scheme = QUrl(href).scheme().toLower();
                bool linked = true;
                if (!key.isEmpty())
                    builder.beginLink(FbBookBuilder::internalHref(key));
                else if (scheme == QLatin1String("http") || scheme == QLatin1String("https")
                         || scheme == QLatin1String("mailto") || scheme == QLatin1String("ftp"))
                    builder.beginLink(href);
                else
                    linked = false;
                inlineOnly(node->children, builder, styles | styleOf(node, tag));
                if (linked)
                    builder.endLink();
                continue;
            }
            if (isBlock(node) || tag == QLatin1String("br"))
                builder.addText(QStringLiteral(" "), styles);
            inlineOnly(node->children, builder, styles | styleOf(node, tag));
            if (isBlock(node))
                builder.addText(QStringLiteral(" "), styles);
        }
    }
}

void FbHtmlMapper::table(xmlNode *node, Context &ctx)
{
    QDomElement table = m_book.element(QStringLiteral("table"));
    QVector<xmlNode *> rows;
    std::function<void(xmlNode *)> collect = [&](xmlNode *n) {
        for (; n; n = n->next) {
            if (n->type != XML_ELEMENT_NODE)
                continue;
            const QString tag = name(n);
            if (tag == QLatin1String("tr"))
                rows << n;
            else if (tag == QLatin1String("thead") || tag == QLatin1String("tbody")
                     || tag == QLatin1String("tfoot"))
                collect(n->children);
            else if (tag == QLatin1String("caption")) {
                FbInlineBuilder caption(m_book.element(QStringLiteral("p")));
                inlineOnly(n->children, caption, FbInlineBuilder::Strong);
                caption.finish();
                if (!caption.isEmpty())
                    emitBlock(ctx, caption.paragraph());
            }
        }
    };
    collect(node->children);
    for (xmlNode *row : qAsConst(rows)) {
        QDomElement tr = m_book.element(QStringLiteral("tr"));
        for (xmlNode *c = row->children; c; c = c->next) {
            if (c->type != XML_ELEMENT_NODE)
                continue;
            const QString tag = name(c);
            if (tag != QLatin1String("td") && tag != QLatin1String("th"))
                continue;
            FbInlineBuilder cell(m_book.element(tag));
            inlineOnly(c->children, cell, 0);
            cell.finish();
            QDomElement e = cell.paragraph();
            for (const char *span : {"colspan", "rowspan"}) {
                bool ok = false;
                const int value = attr(c, span).toInt(&ok);
                if (ok && value > 1)
                    e.setAttribute(QLatin1String(span), value);
            }
            QString align = attr(c, "align").toLower();
            if (align.isEmpty()) {
                const QString css = attr(c, "style").toLower().remove(QLatin1Char(' '));
                const int at = css.indexOf(QLatin1String("text-align:"));
                if (at >= 0)
                    align = css.mid(at + 11).section(QLatin1Char(';'), 0, 0);
            }
            if (align == QLatin1String("left") || align == QLatin1String("right")
                || align == QLatin1String("center"))
                e.setAttribute(QStringLiteral("align"), align);
            tr.appendChild(e);
        }
        if (tr.hasChildNodes())
            table.appendChild(tr);
    }
    // In an epigraph, a table makes the epigraph a cite when the book is put together.
    if (table.hasChildNodes())
        emitBlock(ctx, table);
}

void FbHtmlMapper::picture(xmlNode *node, const QString &src, Context &ctx)
{
    const QString scheme = QUrl(src).scheme().toLower();
    QByteArray bytes;
    QString key = src;
    bool found = false;
    if (scheme == QLatin1String("data")) {
        const int comma = src.indexOf(QLatin1Char(','));
        if (comma > 0 && src.left(comma).contains(QLatin1String(";base64"))) {
            bytes = QByteArray::fromBase64(src.mid(comma + 1).toLatin1());
            key = QStringLiteral("data:%1").arg(qHash(bytes));
            found = !bytes.isEmpty();
        }
    } else if (scheme == QLatin1String("http") || scheme == QLatin1String("https")
               || scheme == QLatin1String("ftp")) {
        m_book.log().warning(tr("The picture %1 is on the network and is not fetched.").arg(src),
                             placeOf(node));
        return;
    } else if (pictureSource) {
        found = pictureSource(m_docKey, src, &bytes, &key);
    }
    if (!found) {
        m_book.log().warning(tr("The picture %1 is not in the source and is left out.").arg(src),
                             placeOf(node));
        return;
    }
    const QString id = m_book.picture(key, bytes, placeOf(node));
    if (id.isEmpty())
        return;
    // Inline for now; alone in its paragraph it becomes a block picture when the
    // paragraph closes.
    openParagraph(ctx);
    ctx.paragraph->addImage(id, ctx.styles);
}

void FbHtmlMapper::note(xmlNode *node, const QString &key, Context &ctx)
{
    // The note's text goes into its section, wherever the note stands.
    m_notesFound.insert(key);
    m_book.noteId(key, m_noteNumbers.value(key));
    QDomElement section = m_book.noteSection(key);
    Context inner;
    inner.container = section;
    const QStringList saved = m_pendingAnchors;
    m_pendingAnchors.clear();
    // The element itself: its children are the note (a list item, an aside, a div),
    // or, for a paragraph, the paragraph.
    if (name(node) == QLatin1String("p") || !hasBlockChild(node)) {
        openParagraph(inner);
        walk(node->children, inner);
    } else {
        walk(node->children, inner);
    }
    closeParagraph(inner);
    m_pendingAnchors = saved;
    Q_UNUSED(ctx)
}

void FbHtmlMapper::verse(xmlNode *node, Context &ctx)
{
    QDomElement poem = m_book.element(QStringLiteral("poem"));
    emitBlock(ctx, poem);
    Context inner;
    inner.container = poem;
    inner.inVerse = true;
    inner.styles = ctx.styles;
    inner.stanza = m_book.element(QStringLiteral("stanza"));
    poem.appendChild(inner.stanza);
    // Stanza elements part stanzas; any other block ends a line.
    std::function<void(xmlNode *)> lines = [&](xmlNode *n) {
        for (; n; n = n->next) {
            if (n->type == XML_ELEMENT_NODE) {
                const QString tag = name(n);
                if (skipped.contains(tag))
                    continue;
                const QStringList k = kinds(n);
                if (hasKind(k, {QStringLiteral("stanza"), QStringLiteral("linegroup")})
                    || tag == QLatin1String("lg")) {
                    closeParagraph(inner);
                    if (inner.stanza.hasChildNodes()) {
                        inner.stanza = m_book.element(QStringLiteral("stanza"));
                        poem.appendChild(inner.stanza);
                    }
                    lines(n->children);
                    closeParagraph(inner);
                    continue;
                }
                if (tag.size() == 2 && tag.at(0) == QLatin1Char('h') && tag.at(1).isDigit()) {
                    // A heading inside verse is a line of it.
                    closeParagraph(inner);
                    openParagraph(inner);
                    walk(n->children, inner);
                    closeParagraph(inner);
                    continue;
                }
                if (isBlock(n) && !m_targetNodes.contains(n) && name(n) != QLatin1String("table")) {
                    closeParagraph(inner);
                    lines(n->children);
                    closeParagraph(inner);
                    continue;
                }
                xmlNode *next = n->next;
                n->next = nullptr;
                walk(n, inner);
                n->next = next;
            } else {
                xmlNode *next = n->next;
                n->next = nullptr;
                walk(n, inner);
                n->next = next;
            }
        }
    };
    lines(node->children);
    closeParagraph(inner);
}
