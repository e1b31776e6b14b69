#include "fbsaxreader.h"

#include "fbreadlimits.h"

#include "fbsaxhandler.h"
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QVector>

#include <libxml/SAX2.h>
#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <algorithm>
#include <cstring>

namespace {

const char fb2Namespace[] = "http://www.gribuser.ru/xml/fictionbook/2.0";
const char xlinkNamespace[] = "http://www.w3.org/1999/xlink";

const char *chars(const xmlChar *s)
{
    return reinterpret_cast<const char *>(s);
}

QString toQString(const xmlChar *s)
{
    return s ? QString::fromUtf8(chars(s)) : QString();
}

bool same(const xmlChar *s, const char *literal)
{
    return s && std::strcmp(chars(s), literal) == 0;
}

// A line end written as CR alone, which XML reads as LF: libxml2 reads it so but counts
// no line there, so such line ends are made LF before it reads them (CR LF it counts).
template<typename Char>
int loneCr(const Char *text, int size, int from = 0)
{
    for (int i = from; i < size; ++i) {
        if (text[i] == '\r' && (i + 1 == size || text[i + 1] != '\n'))
            return i;
    }
    return -1;
}

// `text` with LF for each CR alone, the first of them at `at`.
template<typename Char>
void lfForLoneCr(Char *text, int size, int at)
{
    for (; at >= 0; at = loneCr(text, size, at + 1))
        text[at] = '\n';
}

// Elements inside running text: a word goes on across their tags (as FbReadLimits
// counts them).
bool isInline(const QString &localName)
{
    static const QSet<QString> names
            = {QStringLiteral("strong"), QStringLiteral("emphasis"),      QStringLiteral("style"),
               QStringLiteral("a"),      QStringLiteral("strikethrough"), QStringLiteral("sub"),
               QStringLiteral("sup"),    QStringLiteral("code"),          QStringLiteral("image")};
    return names.contains(localName);
}

// The name an element or attribute is reported by (see the class comment).
QString reportedName(const xmlChar *localName, const xmlChar *prefix, const xmlChar *uri,
                     bool attribute)
{
    if (!prefix || same(uri, fb2Namespace))
        return toQString(localName);
    if (attribute && same(uri, xlinkNamespace))
        return QLatin1String("l:") + toQString(localName);
    return toQString(prefix) + QLatin1Char(':') + toQString(localName);
}

// The reader's words (those Qt's SAX parser had, which FbXmlError explains and Qt's
// translations carry) for the kinds of error libxml2 reports: `code` is an
// xmlParserErrors value, `what` libxml2's own message, `atEnd` whether the error came up
// at the end of the text and `blank` whether the text is white space alone.
QString errorMessage(int code, const char *what, bool atEnd, bool blank)
{
    const char *message = QT_TRANSLATE_NOOP("QXml", "error occurred while parsing element");
    switch (code) {
    case XML_ERR_DOCUMENT_EMPTY:
    case XML_ERR_DOCUMENT_START:
        if (blank && atEnd)
            message = QT_TRANSLATE_NOOP("QXml", "unexpected end of file");
        break;
    case XML_ERR_DOCUMENT_END:
        message = atEnd ? QT_TRANSLATE_NOOP("QXml", "unexpected end of file")
                        : QT_TRANSLATE_NOOP("QXml", "unexpected character");
        break;
    case XML_ERR_TAG_NOT_FINISHED:
    case XML_ERR_NOT_WELL_BALANCED:
    case XML_ERR_GT_REQUIRED:
    case XML_ERR_LTSLASH_REQUIRED:
    case XML_ERR_ATTRIBUTE_NOT_FINISHED:
        if (atEnd)
            message = QT_TRANSLATE_NOOP("QXml", "unexpected end of file");
        break;
    case XML_ERR_TAG_NAME_MISMATCH:
        message = QT_TRANSLATE_NOOP("QXml", "tag mismatch");
        break;
    case XML_ERR_NAME_REQUIRED:
        // The same code for "&" without a name and "<" without one.
        if (what && std::strstr(what, "EntityRef"))
            message = QT_TRANSLATE_NOOP("QXml", "error occurred while parsing reference");
        else
            message = QT_TRANSLATE_NOOP("QXml", "letter is expected");
        break;
    case XML_ERR_ENTITYREF_NO_NAME:
    case XML_ERR_ENTITYREF_SEMICOL_MISSING:
    case XML_ERR_INVALID_DEC_CHARREF:
    case XML_ERR_INVALID_HEX_CHARREF:
    case XML_ERR_INVALID_CHARREF:
        message = QT_TRANSLATE_NOOP("QXml", "error occurred while parsing reference");
        break;
    case XML_ERR_ENTITY_LOOP:
    case XML_ERR_ENTITY_BOUNDARY:
        return FbSaxReader::tr("The entities of the document expand to a text too large to "
                               "read.");
    case XML_ERR_COMMENT_NOT_FINISHED:
        message = atEnd ? QT_TRANSLATE_NOOP("QXml", "unexpected end of file")
                        : QT_TRANSLATE_NOOP("QXml", "error occurred while parsing comment");
        break;
    case XML_ERR_PI_NOT_STARTED:
    case XML_ERR_PI_NOT_FINISHED:
    case XML_ERR_RESERVED_XML_NAME:
        message = QT_TRANSLATE_NOOP("QXml", "invalid name for processing instruction");
        break;
    case XML_ERR_XMLDECL_NOT_STARTED:
    case XML_ERR_XMLDECL_NOT_FINISHED:
    case XML_ERR_VERSION_MISSING:
    case XML_ERR_STANDALONE_VALUE:
        message = QT_TRANSLATE_NOOP("QXml", "version expected while reading the XML declaration");
        break;
    case XML_ERR_DOCTYPE_NOT_FINISHED:
    case XML_ERR_EXT_SUBSET_NOT_FINISHED:
    case XML_ERR_ENTITY_NOT_STARTED:
    case XML_ERR_ENTITY_NOT_FINISHED:
    case XML_ERR_ENTITY_PE_INTERNAL:
    case XML_ERR_PEREF_SEMICOL_MISSING:
    case XML_ERR_PEREF_NO_NAME:
    case XML_ERR_ELEMCONTENT_NOT_STARTED:
    case XML_ERR_ELEMCONTENT_NOT_FINISHED:
    case XML_ERR_ATTLIST_NOT_STARTED:
    case XML_ERR_ATTLIST_NOT_FINISHED:
    case XML_ERR_NOTATION_NOT_STARTED:
    case XML_ERR_NOTATION_NOT_FINISHED:
    case XML_ERR_MIXED_NOT_STARTED:
    case XML_ERR_MIXED_NOT_FINISHED:
        message = atEnd ? QT_TRANSLATE_NOOP("QXml", "unexpected end of file")
                        : QT_TRANSLATE_NOOP("QXml",
                                            "error occurred while parsing document type "
                                            "definition");
        break;
    case XML_ERR_CDATA_NOT_FINISHED:
    case XML_ERR_MISPLACED_CDATA_END:
        message = atEnd ? QT_TRANSLATE_NOOP("QXml", "unexpected end of file")
                        : QT_TRANSLATE_NOOP("QXml", "error occurred while parsing content");
        break;
    case XML_ERR_INVALID_CHAR:
        message = QT_TRANSLATE_NOOP("QXml", "unexpected character");
        break;
    default:
        break;
    }
    return QLatin1String(message);
}

// libxml2 stops at elements nested deeper than this global limit (256 by default);
// the handler has a limit of its own, with its own message, well below this.
constexpr unsigned int parserDepth = 4096;

} // namespace

// The parser's place, for the handler.
class FbSaxLocator : public FbXmlLocator
{
public:
    xmlParserCtxtPtr ctxt = nullptr;
    int columnNumber() const override { return ctxt ? xmlSAX2GetColumnNumber(ctxt) : 0; }
    int lineNumber() const override { return ctxt ? xmlSAX2GetLineNumber(ctxt) : 0; }
};

// An element or attribute name as the handler gets it, made once per name: libxml2 keeps
// each name once in its dictionary, so the same pointers come back for the same name.
struct FbSaxName
{
    QString local;
    QString uri;
    QString reported;
    enum Kind { Other, Inline, Binary } kind = Other;
};

struct FbSaxNameKey
{
    const xmlChar *local;
    const xmlChar *prefix;
    const xmlChar *uri;
    bool attribute;
    bool operator==(const FbSaxNameKey &o) const
    {
        return local == o.local && prefix == o.prefix && uri == o.uri && attribute == o.attribute;
    }
};

uint qHash(const FbSaxNameKey &key, uint salt = 0)
{
    return ::qHash(quintptr(key.local), salt) ^ ::qHash(quintptr(key.prefix), salt >> 1)
            ^ ::qHash(quintptr(key.uri), salt >> 2) ^ uint(key.attribute);
}

class FbSaxReader::Private
{
public:
    explicit Private(FbSaxHandler *h)
        : handler(h)
    { }

    // Hands on the character data collected since the last other event: the parser
    // gives it in pieces, the handler expects it whole.
    bool flush();
    // Ends the parse with a fatal error at the parser's place.
    void fail(const QString &message, int columnShift = 0);
    // Ends the parse because the handler refused an event.
    void refused(int columnShift = 0) { fail(handler->errorString(), columnShift); }
    const FbSaxName &name(const xmlChar *local, const xmlChar *prefix, const xmlChar *uri,
                          bool attribute);
    bool tag(const FbSaxName &name, bool start);
    void countText(const char *data, int size);

    static Private *self(void *ctx) { return static_cast<Private *>(ctx); }
    static void startDocument(void *ctx);
    static void endDocument(void *ctx);
    static void internalSubset(void *ctx, const xmlChar *name, const xmlChar *publicId,
                               const xmlChar *systemId);
    static void externalSubset(void *ctx, const xmlChar *name, const xmlChar *publicId,
                               const xmlChar *systemId);
    static void entityDecl(void *ctx, const xmlChar *name, int type, const xmlChar *publicId,
                           const xmlChar *systemId, xmlChar *content);
    static xmlEntityPtr getEntity(void *ctx, const xmlChar *name);
    static xmlEntityPtr getParameterEntity(void *ctx, const xmlChar *name);
    static xmlParserInputPtr resolveEntity(void *ctx, const xmlChar *publicId,
                                           const xmlChar *systemId);
    static void startElement(void *ctx, const xmlChar *localName, const xmlChar *prefix,
                             const xmlChar *uri, int nbNamespaces, const xmlChar **namespaces,
                             int nbAttributes, int nbDefaulted, const xmlChar **attributes);
    static void endElement(void *ctx, const xmlChar *localName, const xmlChar *prefix,
                           const xmlChar *uri);
    static void characters(void *ctx, const xmlChar *ch, int len);
    static void cdataBlock(void *ctx, const xmlChar *ch, int len);
    static void comment(void *ctx, const xmlChar *value);
    static void processingInstruction(void *ctx, const xmlChar *target, const xmlChar *data);
    static void structuredError(void *ctx, xmlErrorPtr error);

    FbSaxHandler *handler;
    xmlParserCtxtPtr ctxt = nullptr;
    QHash<FbSaxNameKey, FbSaxName> names;
    FbXmlAttributes attributes;
    FbSaxLocator locator;
    QByteArray text;
    QByteArray cdata;
    // An error has been reported: nothing more is.
    bool failed = false;
    // All of the text has been handed to the parser.
    bool atEnd = false;
    bool warnedPrefix = false;
    // The prefixes each open element declared, innermost last.
    QVector<QStringList> prefixes;
    // The shape limits: the current run of text without white space, the inline
    // elements of the current paragraph, and whether a binary is open.
    int run = 0;
    int inlines = 0;
    bool inBinary = false;
    // Where in the document the last reference to a declared entity ended: text the
    // parser reports there is the entity's, which counts as the reference is written.
    qint64 entityAt = -1;
    // The text being parsed (null when only its UTF-8 is given), its UTF-8 with the
    // length of a byte-order mark in front, and whether it is white space alone.
    const QString *document = nullptr;
    const QByteArray *bytes = nullptr;
    int bom = 0;
    bool blank = false;

    // Replaces an error libxml2 found with a broken limit anywhere in the text: the
    // limits were always looked at before the parse (and libxml2 stops at some of those
    // shapes itself, a name of megabytes, say).
    void limitFirst(int *line, int *column, QString *message) const
    {
        int row = 0;
        int col = 0;
        QString refused;
        // Read from bytes alone, the text is made for this look only.
        const QString decoded = document && document->isNull() && bytes
                ? QString::fromUtf8(bytes->constData() + bom, bytes->size() - bom)
                : QString();
        const QString *text = decoded.isNull() ? document : &decoded;
        if (text && !FbReadLimits::check(*text, &row, &col, &refused)) {
            *line = row;
            *column = col;
            *message = refused;
        }
    }

    qint64 offset() const
    {
        const xmlParserInputPtr input = ctxt ? ctxt->input : nullptr;
        return input ? input->consumed + (input->cur - input->base) : -1;
    }
};

bool FbSaxReader::Private::flush()
{
    if (!cdata.isEmpty()) {
        const QString t = QString::fromUtf8(cdata.constData(), cdata.size());
        cdata.resize(0);
        if (!handler->startCDATA() || !handler->characters(t) || !handler->endCDATA()) {
            refused();
            return false;
        }
    }
    if (!text.isEmpty()) {
        // With the size given: QString::fromUtf8(QByteArray) first looks for a NUL byte,
        // one byte at a time.
        const QString t = QString::fromUtf8(text.constData(), text.size());
        // The buffer keeps its room (it was reserved) for the next piece.
        text.resize(0);
        if (!handler->characters(t)) {
            refused();
            return false;
        }
    }
    return true;
}

// xmlStopParser() lets go of the parser's input at once: a callback that called this
// must not touch the text it was given any more.
void FbSaxReader::Private::fail(const QString &message, int columnShift)
{
    if (failed)
        return;
    failed = true;
    handler->fatalError(
            FbXmlParseError(message, locator.columnNumber() + columnShift, locator.lineNumber()));
    xmlStopParser(ctxt);
}

const FbSaxName &FbSaxReader::Private::name(const xmlChar *local, const xmlChar *prefix,
                                            const xmlChar *uri, bool attribute)
{
    const FbSaxNameKey key{local, prefix, uri, attribute};
    auto it = names.find(key);
    if (it != names.end())
        return *it;
    FbSaxName n;
    n.local = toQString(local);
    n.uri = toQString(uri);
    n.reported = reportedName(local, prefix, uri, attribute);
    const QString lower = n.local.toLower();
    if (lower == QLatin1String("binary"))
        n.kind = FbSaxName::Binary;
    else if (isInline(lower))
        n.kind = FbSaxName::Inline;
    return *names.insert(key, n);
}

bool FbSaxReader::Private::tag(const FbSaxName &name, bool start)
{
    if (name.kind == FbSaxName::Binary)
        inBinary = start;
    if (name.kind != FbSaxName::Inline) {
        run = 0;
        inlines = 0;
    } else if (start && ++inlines > FbReadLimits::maxInlineElements) {
        fail(FbReadLimits::tr("A paragraph holds more than %1 elements; such a book cannot be "
                              "edited.")
                     .arg(FbReadLimits::maxInlineElements));
        return false;
    }
    return true;
}

void FbSaxReader::Private::countText(const char *data, int size)
{
    if (inBinary || offset() == entityAt)
        return;
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    // A character starts with any byte but a UTF-8 continuation byte.
    const auto characters = [](const char *from, const char *to) {
        int n = 0;
        for (; from != to; ++from)
            n += (*from & 0xc0) != 0x80;
        return n;
    };
    // Most pieces hold white space near their end, and no run longer than the limit
    // before it: only the run after the last white space is counted.
    const char *end = data + size;
    const char *last = end;
    while (last != data && !isSpace(last[-1]))
        --last;
    const int tail = characters(last, end);
    if (last == data) {
        run += tail;
    } else if (run + int(last - data) <= FbReadLimits::maxWordLength) {
        run = tail;
    } else {
        for (const char *p = data; p != last; ++p) {
            if (isSpace(*p))
                run = 0;
            else if ((*p & 0xc0) != 0x80 && ++run > FbReadLimits::maxWordLength)
                break;
        }
        if (run <= FbReadLimits::maxWordLength)
            run = tail;
    }
    if (run > FbReadLimits::maxWordLength)
        fail(FbReadLimits::tr("The text runs on for more than %1 characters without white "
                              "space; such a book cannot be edited.")
                     .arg(FbReadLimits::maxWordLength));
}

void FbSaxReader::Private::startDocument(void *ctx)
{
    Private *d = self(ctx);
    // The document the parser keeps holds the type declaration's entities, nothing else.
    xmlSAX2StartDocument(d->ctxt);
    d->handler->setDocumentLocator(&d->locator);
    if (!d->handler->startDocument())
        d->refused();
}

void FbSaxReader::Private::endDocument(void *ctx)
{
    Private *d = self(ctx);
    if (d->failed || !d->flush())
        return;
    if (!d->handler->endDocument())
        d->refused();
}

void FbSaxReader::Private::internalSubset(void *ctx, const xmlChar *name, const xmlChar *publicId,
                                          const xmlChar *systemId)
{
    Private *d = self(ctx);
    if (d->failed)
        return;
    xmlSAX2InternalSubset(d->ctxt, name, publicId, systemId);
    if (!d->handler->startDTD(toQString(name), toQString(publicId), toQString(systemId)))
        d->refused();
}

void FbSaxReader::Private::externalSubset(void *ctx, const xmlChar *, const xmlChar *,
                                          const xmlChar *)
{
    // Called where the type declaration ends; the external subset is never loaded.
    Private *d = self(ctx);
    if (!d->failed && !d->handler->endDTD())
        d->refused();
}

void FbSaxReader::Private::entityDecl(void *ctx, const xmlChar *name, int type,
                                      const xmlChar *publicId, const xmlChar *systemId,
                                      xmlChar *content)
{
    Private *d = self(ctx);
    if (d->failed)
        return;
    xmlSAX2EntityDecl(d->ctxt, name, type, publicId, systemId, content);
    bool ok = true;
    if (type == XML_INTERNAL_GENERAL_ENTITY)
        ok = d->handler->internalEntityDecl(toQString(name), toQString(content));
    else if (type == XML_EXTERNAL_GENERAL_PARSED_ENTITY)
        ok = d->handler->externalEntityDecl(toQString(name), toQString(publicId),
                                            toQString(systemId));
    if (!ok)
        d->refused();
}

xmlEntityPtr FbSaxReader::Private::getEntity(void *ctx, const xmlChar *name)
{
    Private *d = self(ctx);
    if (d->failed)
        return nullptr;
    // A plain look-up: libxml2's own would load an external entity.
    xmlEntityPtr entity = xmlGetDocEntity(d->ctxt->myDoc, name);
    if (d->ctxt->inSubset)
        return entity;
    if (entity && entity->etype == XML_INTERNAL_PREDEFINED_ENTITY)
        return entity;
    // Reported at the reference's ";", where the messages have always placed it.
    if (!entity || entity->etype != XML_INTERNAL_GENERAL_ENTITY) {
        if (d->flush() && !d->handler->skippedEntity(toQString(name)))
            d->refused(-1);
        d->fail(FbSaxReader::tr("The entity \"%1\" is not declared or is external; it is not read.")
                        .arg(toQString(name)),
                -1);
        return nullptr;
    }
    if (!d->handler->startEntity(toQString(name))) {
        d->refused(-1);
        return nullptr;
    }
    if (!d->inBinary) {
        d->entityAt = d->offset();
        d->run += int(std::strlen(chars(name))) + 2;
    }
    return entity;
}

xmlEntityPtr FbSaxReader::Private::getParameterEntity(void *ctx, const xmlChar *name)
{
    Private *d = self(ctx);
    if (d->failed)
        return nullptr;
    xmlEntityPtr entity = xmlGetParameterEntity(d->ctxt->myDoc, name);
    if (entity && entity->etype == XML_EXTERNAL_PARAMETER_ENTITY) {
        const QString reference = QLatin1Char('%') + toQString(name);
        if (!d->handler->skippedEntity(reference))
            d->refused(-1);
        d->fail(FbSaxReader::tr("The entity \"%1\" is not declared or is external; it is not read.")
                        .arg(reference),
                -1);
        return nullptr;
    }
    return entity;
}

xmlParserInputPtr FbSaxReader::Private::resolveEntity(void *, const xmlChar *, const xmlChar *)
{
    // Nothing outside the document is ever read.
    return nullptr;
}

void FbSaxReader::Private::startElement(void *ctx, const xmlChar *localName, const xmlChar *prefix,
                                        const xmlChar *uri, int nbNamespaces,
                                        const xmlChar **namespaces, int nbAttributes, int,
                                        const xmlChar **attributes)
{
    Private *d = self(ctx);
    if (d->failed || !d->flush())
        return;
    // The cache's entries stay where they are while names are added to it (QHash keeps
    // each entry in a node of its own; the cache is never shared).
    const FbSaxName &element = d->name(localName, prefix, uri, false);
    if (element.reported.size() > FbReadLimits::maxNameLength) {
        d->fail(FbReadLimits::tr("A name is longer than %1 characters.")
                        .arg(FbReadLimits::maxNameLength));
        return;
    }
    if (nbAttributes > FbReadLimits::maxAttributes) {
        d->fail(FbReadLimits::tr("An element has more than %1 attributes.")
                        .arg(FbReadLimits::maxAttributes));
        return;
    }
    if (!d->tag(element, true))
        return;
    if (prefix && same(uri, fb2Namespace) && !d->warnedPrefix) {
        d->warnedPrefix = true;
        d->handler->warning(FbXmlParseError(
                FbSaxReader::tr("The FB2 elements of the book carry the prefix \"%1\"; the "
                                "book is saved with FB2 as its default namespace, without it.")
                        .arg(toQString(prefix)),
                d->locator.columnNumber(), d->locator.lineNumber()));
    }
    // One list for every start tag: its room is reused unless the handler kept it.
    FbXmlAttributes &atts = d->attributes;
    atts.clear();
    for (int i = 0; i < nbAttributes; ++i) {
        const xmlChar **a = attributes + 5 * i;
        const FbSaxName &attribute = d->name(a[0], a[1], a[2], true);
        if (attribute.reported.size() > FbReadLimits::maxNameLength) {
            d->fail(FbReadLimits::tr("A name is longer than %1 characters.")
                            .arg(FbReadLimits::maxNameLength));
            return;
        }
        atts.append(attribute.reported, attribute.uri, attribute.local,
                    QString::fromUtf8(chars(a[3]), int(a[4] - a[3])));
    }
    QStringList declared;
    for (int i = 0; i < nbNamespaces; ++i) {
        const QString p = toQString(namespaces[2 * i]);
        if (!d->handler->startPrefixMapping(p, toQString(namespaces[2 * i + 1]))) {
            d->refused();
            return;
        }
        declared.append(p);
    }
    d->prefixes.append(declared);
    if (!d->handler->startElement(element.uri, element.local, element.reported, atts))
        d->refused();
}

void FbSaxReader::Private::endElement(void *ctx, const xmlChar *localName, const xmlChar *prefix,
                                      const xmlChar *uri)
{
    Private *d = self(ctx);
    if (d->failed || !d->flush())
        return;
    const FbSaxName &element = d->name(localName, prefix, uri, false);
    if (!d->tag(element, false))
        return;
    if (!d->handler->endElement(element.uri, element.local, element.reported)) {
        d->refused();
        return;
    }
    if (d->prefixes.isEmpty())
        return;
    const QStringList declared = d->prefixes.takeLast();
    for (auto it = declared.crbegin(); it != declared.crend(); ++it) {
        if (!d->handler->endPrefixMapping(*it)) {
            d->refused();
            return;
        }
    }
}

void FbSaxReader::Private::characters(void *ctx, const xmlChar *ch, int len)
{
    Private *d = self(ctx);
    if (d->failed)
        return;
    if (!d->cdata.isEmpty() && !d->flush())
        return;
    d->countText(chars(ch), len);
    // A parse stopped for a limit has let go of its input, `ch` with it.
    if (d->failed)
        return;
    d->text.append(chars(ch), len);
}

void FbSaxReader::Private::cdataBlock(void *ctx, const xmlChar *ch, int len)
{
    Private *d = self(ctx);
    if (d->failed)
        return;
    if (!d->text.isEmpty() && !d->flush())
        return;
    d->countText(chars(ch), len);
    if (d->failed)
        return;
    d->cdata.append(chars(ch), len);
}

void FbSaxReader::Private::comment(void *ctx, const xmlChar *value)
{
    Private *d = self(ctx);
    if (d->failed || !d->flush())
        return;
    if (!d->handler->comment(toQString(value)))
        d->refused();
}

void FbSaxReader::Private::processingInstruction(void *ctx, const xmlChar *target,
                                                 const xmlChar *data)
{
    Private *d = self(ctx);
    if (d->failed || !d->flush())
        return;
    if (!d->handler->processingInstruction(toQString(target), toQString(data)))
        d->refused();
}

void FbSaxReader::Private::structuredError(void *ctx, xmlErrorPtr error)
{
    Private *d = self(ctx);
    // Warnings and namespace errors (an undeclared prefix) leave the document readable.
    if (d->failed || !error || error->level != XML_ERR_FATAL)
        return;
    d->failed = true;
    // libxml2 places an error after the character it read last, the messages have always
    // been placed on it; the two differ where a tag has ended.
    int column = error->code == XML_ERR_TAG_NAME_MISMATCH ? error->int2 - 1 : error->int2;
    int line = error->line;
    QString message = errorMessage(error->code, error->message, d->atEnd, d->blank);
    d->limitFirst(&line, &column, &message);
    d->handler->fatalError(FbXmlParseError(message, column, line));
    xmlStopParser(d->ctxt);
}

FbSaxReader::FbSaxReader(FbSaxHandler *handler)
    : d(new Private(handler))
{ }

FbSaxReader::~FbSaxReader()
{
    delete d;
}

bool FbSaxReader::parse(const QString &document, const QByteArray &utf8)
{
    // Once for the process, before the first parse (libxml2 sets up its tables there).
    static const bool initialized = [] {
        xmlInitParser();
        if (xmlParserMaxDepth < parserDepth)
            xmlParserMaxDepth = parserDepth;
        return true;
    }();
    Q_UNUSED(initialized)
    xmlSAXHandler sax;
    std::memset(&sax, 0, sizeof sax);
    sax.initialized = XML_SAX2_MAGIC;
    sax.startDocument = &Private::startDocument;
    sax.endDocument = &Private::endDocument;
    sax.internalSubset = &Private::internalSubset;
    sax.externalSubset = &Private::externalSubset;
    sax.entityDecl = &Private::entityDecl;
    sax.getEntity = &Private::getEntity;
    sax.getParameterEntity = &Private::getParameterEntity;
    sax.resolveEntity = &Private::resolveEntity;
    sax.startElementNs = &Private::startElement;
    sax.endElementNs = &Private::endElement;
    sax.characters = &Private::characters;
    sax.ignorableWhitespace = &Private::characters;
    sax.cdataBlock = &Private::cdataBlock;
    sax.comment = &Private::comment;
    sax.processingInstruction = &Private::processingInstruction;
    sax.serror = &Private::structuredError;

    xmlParserCtxtPtr ctxt = xmlCreatePushParserCtxt(&sax, d, nullptr, 0, nullptr);
    if (!ctxt) {
        d->handler->fatalError(FbXmlParseError(tr("The parser could not be started."), 0, 0));
        return false;
    }
    d->ctxt = ctxt;
    d->locator.ctxt = ctxt;
    // The text is UTF-8 whatever the declaration says: the bytes were decoded already.
    // Entities are expanded (in attribute values too, as in text), within libxml2's limits.
    xmlCtxtUseOptions(ctxt, XML_PARSE_NONET | XML_PARSE_NOENT | XML_PARSE_IGNORE_ENC);
    xmlSwitchEncoding(ctxt, XML_CHAR_ENCODING_UTF8);

    // The same text with LF for each CR alone, when it has one.
    QByteArray lfBytes;
    QString lfText;
    const QByteArray *bytes = &utf8;
    const QString *text = &document;
    if (const void *cr = std::memchr(utf8.constData(), '\r', size_t(utf8.size()))) {
        const int at = loneCr(utf8.constData(), utf8.size(),
                              int(static_cast<const char *>(cr) - utf8.constData()));
        if (at >= 0) {
            lfBytes = utf8;
            lfForLoneCr(lfBytes.data(), lfBytes.size(), at);
            bytes = &lfBytes;
        }
    }
    if (utf8.isEmpty()) {
        const int at = loneCr(document.utf16(), document.size());
        if (at >= 0) {
            lfText = document;
            lfForLoneCr(reinterpret_cast<ushort *>(lfText.data()), lfText.size(), at);
            text = &lfText;
        }
    }
    d->document = text;
    // The names of another parse were those of another dictionary.
    d->names.clear();
    d->text.reserve(4096);
    d->cdata.reserve(1024);
    d->bytes = bytes;
    // The byte-order mark is no text of the document (the parser, told the encoding,
    // would take it for some).
    d->bom = bytes->startsWith("\xEF\xBB\xBF") ? 3 : 0;
    const auto xmlSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    d->blank = text->isNull()
            ? std::all_of(bytes->cbegin() + d->bom, bytes->cend(), xmlSpace)
            : std::all_of(text->cbegin(), text->cend(), [](QChar c) { return c.isSpace(); });
    if (!bytes->isEmpty()) {
        const char *data = bytes->constData();
        const int size = bytes->size();
        int pos = d->bom;
        while (pos < size && !d->failed) {
            int n = qMin(chunkSize, size - pos);
            // A character's bytes go to the parser in one chunk.
            while (pos + n < size && n > 1 && (data[pos + n] & 0xc0) == 0x80)
                --n;
            xmlParseChunk(ctxt, data + pos, n, 0);
            pos += n;
        }
    }
    const int size = bytes->isEmpty() ? text->size() : 0;
    int pos = 0;
    while (pos < size && !d->failed) {
        int n = qMin(chunkSize, size - pos);
        // A pair of UTF-16 halves goes to the parser in one chunk.
        if (pos + n < size && text->at(pos + n - 1).isHighSurrogate())
            --n;
        const QByteArray chunk = QStringView(*text).mid(pos, n).toUtf8();
        pos += n;
        xmlParseChunk(ctxt, chunk.constData(), chunk.size(), 0);
    }
    if (!d->failed) {
        d->atEnd = true;
        xmlParseChunk(ctxt, nullptr, 0, 1);
    }
    if (!d->failed && !ctxt->wellFormed) {
        d->failed = true;
        const xmlError *error = xmlCtxtGetLastError(ctxt);
        int line = error ? error->line : 0;
        int column = error ? error->int2 : 0;
        QString message = errorMessage(error ? error->code : XML_ERR_INTERNAL_ERROR,
                                       error ? error->message : nullptr, true, d->blank);
        d->limitFirst(&line, &column, &message);
        d->handler->fatalError(FbXmlParseError(message, column, line));
    }
    if (ctxt->myDoc)
        xmlFreeDoc(ctxt->myDoc);
    ctxt->myDoc = nullptr;
    d->locator.ctxt = nullptr;
    d->ctxt = nullptr;
    d->document = nullptr;
    d->bytes = nullptr;
    xmlFreeParserCtxt(ctxt);
    return !d->failed;
}
