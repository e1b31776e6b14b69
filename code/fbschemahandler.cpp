#include "fbschemahandler.h"

#include "fbcontentmodel.h"
#include "fbreadhandler.h"
#include "fbschemaresolver.h"
#include "fbxmldecoder.h"
#include "fbzip.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTextStream>
#include <QVector>

#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

#include <cstring>
#include <mutex>

namespace {

const char xlinkNamespace[] = "http://www.w3.org/1999/xlink";

QString tr(const char *text)
{
    return QCoreApplication::translate("FbSchemaHandler", text);
}

QString fromXml(const xmlChar *begin, const xmlChar *end)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(begin), int(end - begin));
}

// A compiled schema is read-only while documents are checked against it, and
// compiling the FictionBook schema costs more than checking a small book: each is
// compiled once, on first use, and kept for the life of the process.
QHash<QString, xmlSchemaPtr> &compiledSchemas()
{
    static QHash<QString, xmlSchemaPtr> schemas;
    return schemas;
}

// "'a', 'b'" for the "( a, b )" list of a libxml2 message.
QString quoteList(const QString &list)
{
    QStringList names = list.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QString &name : names)
        name = QLatin1Char('\'') + name.trimmed() + QLatin1Char('\'');
    return names.join(QLatin1String(", "));
}

} // namespace

// The state of one check, reached from libxml2's callbacks.
struct FbSchemaRun
{
    struct Link
    {
        QString target;
        int line;
        int column;
    };
    // An element still open, with the children read so far. The names are libxml2's,
    // kept in the parser's dictionary for the whole parse.
    struct Child
    {
        const xmlChar *uri;
        const xmlChar *name;
        int line;
        int column;
    };
    struct Open
    {
        const xmlChar *uri = nullptr;
        const xmlChar *name = nullptr;
        QVector<Child> children;
        // The child at which the validator found the content out of order, after which
        // it looks at no further child: -1 while it has found nothing.
        int contentError = -1;
    };

    FbSchemaHandler *handler = nullptr;
    xmlParserCtxtPtr parser = nullptr;
    // Entities the document declares in its internal subset; they live in a document
    // of their own, since nothing else of the book is kept.
    xmlDocPtr entities = nullptr;
    int depth = 0;
    bool tooDeep = false;
    // Where the open elements begin, and where the element of the parser's current
    // event begins (line 0 between elements): the validator's findings about an
    // element point at its start tag, also those it makes at the end tag.
    QVector<QPair<int, int>> starts;
    QPair<int, int> element = {0, 0};
    // Values of the FB2 elements' id attributes, and the internal links ("#id").
    QSet<QString> ids;
    QList<Link> links;
    // The DTD outside the document that its DOCTYPE names; it is never read.
    QString externalDtd;
    QVector<Open> open;
    // The schema's content models, for the children the validator passes over: read
    // from `modelPath` when the validator first gives up on an element, since a valid
    // book (the common case) never needs them.
    QString modelPath;
    FbContentModel model;
    bool modelRead = false;

    static QString name(const xmlChar *text)
    {
        return text ? QString::fromUtf8(reinterpret_cast<const char *>(text)) : QString();
    }

    // Every further child of a closing element whose content the validator gave up on
    // that the content does not allow where it stands, with what it allows there.
    void checkRemaining(const Open &element)
    {
        if (!modelRead) {
            model = FbContentModel::forResource(modelPath);
            modelRead = true;
        }
        if (model.isNull())
            return;
        // The declaration follows from the names of the ancestors, from the root down.
        QVector<const Open *> chain;
        for (const Open &ancestor : qAsConst(open))
            chain.append(&ancestor);
        chain.append(&element);
        FbContentModel::Declaration declaration
                = model.root(name(chain.first()->uri), name(chain.first()->name));
        for (int i = 1; i < chain.size() && declaration >= 0; ++i)
            declaration = model.child(declaration, name(chain.at(i)->uri), name(chain.at(i)->name));
        if (declaration < 0)
            return;
        QVector<FbContentModel::Child> children;
        children.reserve(element.children.size());
        for (const Child &child : element.children)
            children.append({name(child.uri), name(child.name)});
        for (const FbContentModel::Misplaced &misplaced : model.check(declaration, children)) {
            if (misplaced.index <= element.contentError)
                continue;
            const Child &child = element.children.at(misplaced.index);
            QStringList quoted;
            for (const QString &expected : misplaced.expected)
                quoted.append(QLatin1Char('\'') + expected + QLatin1Char('\''));
            handler->add(
                    QtCriticalMsg, child.line, child.column,
                    quoted.isEmpty()
                            ? tr("Element '%1' is not expected here.").arg(name(child.name))
                            : tr("Element '%1' is not expected here; expected: %2")
                                      .arg(name(child.name), quoted.join(QLatin1String(", "))));
        }
    }

    // Where the tag the parser is in, or has just read, begins: libxml2 reports its
    // events at the end of a tag, the user looks for its start. No '<' can occur inside
    // a tag, so the nearest one before the parser's place is that start.
    void position(int *line, int *column) const
    {
        *line = 0;
        *column = 0;
        if (!parser || !parser->input)
            return;
        const xmlParserInputPtr input = parser->input;
        *line = input->line;
        *column = input->col;
        if (!input->base || !input->cur)
            return;
        const xmlChar *tag = input->cur;
        int newlines = 0;
        while (tag > input->base && *tag != '<') {
            --tag;
            if (*tag == '\n')
                ++newlines;
        }
        if (*tag != '<')
            return;
        // Columns count characters; UTF-8 continuation bytes are not counted.
        auto characters = [](const xmlChar *begin, const xmlChar *end) {
            int count = 0;
            for (const xmlChar *p = begin; p < end; ++p)
                count += (*p & 0xC0) != 0x80;
            return count;
        };
        if (newlines == 0) {
            *column = qMax(1, input->col - characters(tag, input->cur));
            return;
        }
        const xmlChar *lineStart = tag;
        while (lineStart > input->base && lineStart[-1] != '\n')
            --lineStart;
        *line = input->line - newlines;
        *column = characters(lineStart, tag) + 1;
    }

    static void structuredError(void *context, xmlErrorPtr error)
    {
        auto run = static_cast<FbSchemaRun *>(context);
        if (!error || error->level == XML_ERR_NONE)
            return;
        // A stop the depth check asked for is not a fault of its own.
        if (error->code == XML_ERR_USER_STOP
            || (run->tooDeep && error->domain != XML_FROM_SCHEMASV))
            return;
        int line = error->line;
        int column = error->int2;
        // The validator follows the parser's events and knows no place of its own.
        if (error->domain == XML_FROM_SCHEMASV && run->element.first > 0) {
            line = run->element.first;
            column = run->element.second;
        } else if (error->domain == XML_FROM_SCHEMASV || error->code == XML_ERR_TAG_NAME_MISMATCH) {
            run->position(&line, &column);
        }
        QtMsgType type = error->level == XML_ERR_WARNING ? QtWarningMsg : QtCriticalMsg;
        // A child out of place: the validator skips the rest of its parent's children,
        // which are checked when the parent ends. The child is the innermost open element.
        if (error->domain == XML_FROM_SCHEMASV && error->code == XML_SCHEMAV_ELEMENT_CONTENT
            && run->open.size() > 1 && error->message
            && std::strstr(error->message, "This element is not expected")) {
            Open &parent = run->open[run->open.size() - 2];
            if (parent.contentError < 0)
                parent.contentError = parent.children.size() - 1;
        }
        QString text = FbSchemaHandler::plainWords(QString::fromUtf8(error->message));
        // With a DTD outside the book an unknown entity is only a warning to libxml2,
        // which cannot tell; the reader refuses it, as the book does not declare it.
        if ((error->code == XML_WAR_UNDECLARED_ENTITY || error->code == XML_ERR_UNDECLARED_ENTITY)
            && !run->externalDtd.isEmpty() && error->str1) {
            type = QtCriticalMsg;
            text = tr("The entity '%1' is not declared in the book; the DTD '%2' outside it, "
                      "which may declare it, is not read.")
                           .arg(QString::fromUtf8(error->str1), run->externalDtd);
        }
        run->handler->add(type, line, column, text);
    }

    // libxml2's messages that bypass the structured handler are about the library
    // itself ("Unimplemented block at xmlschemas.c..."), not about the book: dropped.
    static void genericError(void *, const char *, ...) { }

    static void externalSubset(void *context, const xmlChar *, const xmlChar *externalId,
                               const xmlChar *systemId)
    {
        auto run = static_cast<FbSchemaRun *>(context);
        const xmlChar *id = systemId ? systemId : externalId;
        if (id)
            run->externalDtd = QString::fromUtf8(reinterpret_cast<const char *>(id));
    }

    static void startElement(void *context, const xmlChar *localName, const xmlChar *prefix,
                             const xmlChar *uri, int namespaceCount, const xmlChar **namespaces,
                             int attributeCount, int defaultedCount, const xmlChar **attributes)
    {
        Q_UNUSED(prefix)
        Q_UNUSED(namespaceCount)
        Q_UNUSED(namespaces)
        Q_UNUSED(defaultedCount)
        auto run = static_cast<FbSchemaRun *>(context);
        int line, column;
        run->position(&line, &column);
        run->element = {line, column};
        // The reader refuses a document this deep before it builds anything of it; the
        // check stops at the same element with the same words.
        if (++run->depth > FbReadHandler::maxDepth) {
            if (!run->tooDeep) {
                run->tooDeep = true;
                run->handler->add(QtCriticalMsg, line, column, FbReadHandler::depthMessage());
                xmlStopParser(run->parser);
            }
            return;
        }
        run->starts.append(run->element);
        if (!run->open.isEmpty())
            run->open.last().children.append({uri, localName, line, column});
        Open element;
        element.uri = uri;
        element.name = localName;
        run->open.append(element);
        const bool fb2 = uri
                && std::strncmp(reinterpret_cast<const char *>(uri),
                                "http://www.gribuser.ru/xml/fictionbook/", 39)
                        == 0;
        // Five pointers per attribute: local name, prefix, namespace, value, value end.
        for (int i = 0; i < attributeCount; ++i) {
            const xmlChar **attribute = attributes + 5 * i;
            const char *ns = reinterpret_cast<const char *>(attribute[2]);
            const char *name = reinterpret_cast<const char *>(attribute[0]);
            if (fb2 && !ns && std::strcmp(name, "id") == 0) {
                // Every id of the FB2 schema is an xs:ID, unique in the document. libxml2
                // checks uniqueness only on a tree, which the check does not build.
                const QString id = fromXml(attribute[3], attribute[4]).trimmed();
                if (run->ids.contains(id)) {
                    run->handler->add(QtCriticalMsg, line, column,
                                      tr("The id '%1' is already used by an earlier element; "
                                         "each id must be unique.")
                                              .arg(id),
                                      FbSchemaMessage::DuplicateId);
                } else {
                    run->ids.insert(id);
                }
            } else if (ns && std::strcmp(ns, xlinkNamespace) == 0
                       && std::strcmp(name, "href") == 0) {
                const QString href = fromXml(attribute[3], attribute[4]).trimmed();
                if (href.startsWith(QLatin1Char('#'))) {
                    run->links.append({href.mid(1), line, column});
                } else if (fb2 && localName
                           && std::strcmp(reinterpret_cast<const char *>(localName), "image") == 0
                           && (href.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
                               || href.startsWith(QLatin1String("https://"),
                                                  Qt::CaseInsensitive))) {
                    // Never fetched, neither shown nor saved into the book.
                    run->handler->add(QtWarningMsg, line, column,
                                      tr("The picture '%1' is a remote one: it is not part of "
                                         "the book, is not shown and stays a link.")
                                              .arg(href));
                }
            }
        }
    }

    static void endElement(void *context, const xmlChar *, const xmlChar *, const xmlChar *)
    {
        auto run = static_cast<FbSchemaRun *>(context);
        if (run->depth-- <= FbReadHandler::maxDepth && !run->open.isEmpty()) {
            const Open element = run->open.takeLast();
            if (element.contentError >= 0)
                run->checkRemaining(element);
        }
        run->element = run->starts.isEmpty() ? qMakePair(0, 0) : run->starts.takeLast();
    }

    static void characters(void *context, const xmlChar *, int)
    {
        static_cast<FbSchemaRun *>(context)->element = {0, 0};
    }

    static void entityDecl(void *context, const xmlChar *name, int type, const xmlChar *publicId,
                           const xmlChar *systemId, xmlChar *content)
    {
        auto run = static_cast<FbSchemaRun *>(context);
        if (!run->entities) {
            run->entities = xmlNewDoc(reinterpret_cast<const xmlChar *>("1.0"));
            if (!run->entities)
                return;
            xmlCreateIntSubset(run->entities, reinterpret_cast<const xmlChar *>("x"), nullptr,
                               nullptr);
        }
        xmlAddDocEntity(run->entities, name, type, publicId, systemId, content);
    }

    static xmlEntityPtr getEntity(void *context, const xmlChar *name)
    {
        auto run = static_cast<FbSchemaRun *>(context);
        if (xmlEntityPtr predefined = xmlGetPredefinedEntity(name))
            return predefined;
        return run->entities ? xmlGetDocEntity(run->entities, name) : nullptr;
    }

    static void schemaError(void *context, xmlErrorPtr error)
    {
        // A place in a schema file is no place in the document: the text alone is kept.
        auto handler = static_cast<FbSchemaHandler *>(context);
        if (error && error->level != XML_ERR_NONE && error->level != XML_ERR_WARNING)
            handler->add(QtCriticalMsg, 0, 0,
                         FbSchemaHandler::plainWords(QString::fromUtf8(error->message)));
    }
};

FbSchemaHandler::FbSchemaHandler()
    : m_errorCount(0)
    , m_limit(listLimit)
    , m_lastType(QtDebugMsg)
{ }

QString FbSchemaHandler::statusMessage() const
{
    for (const FbSchemaMessage &message : m_messages) {
        if (message.type != QtWarningMsg)
            return message.text;
    }
    return m_messages.isEmpty() ? QString() : m_messages.first().text;
}

int FbSchemaHandler::line() const
{
    for (const FbSchemaMessage &message : m_messages) {
        if (message.type != QtWarningMsg)
            return message.line;
    }
    return 0;
}

int FbSchemaHandler::column() const
{
    for (const FbSchemaMessage &message : m_messages) {
        if (message.type != QtWarningMsg)
            return message.column;
    }
    return 0;
}

QtMsgType FbSchemaHandler::type() const
{
    for (const FbSchemaMessage &message : m_messages) {
        if (message.type != QtWarningMsg)
            return message.type;
    }
    return m_lastType;
}

QString FbSchemaHandler::summary() const
{
    if (m_errorCount == 0)
        return tr("The document is valid.");
    if (m_errorCount == 1)
        return tr("1 error: %1").arg(statusMessage());
    return tr("%1 errors; first: %2").arg(m_errorCount).arg(statusMessage());
}

QUrl FbSchemaHandler::defaultSchema()
{
    return QUrl(QStringLiteral("qrc:/fb2/FictionBook2.1.xsd"));
}

void FbSchemaHandler::add(QtMsgType type, int line, int column, const QString &text,
                          FbSchemaMessage::Kind kind)
{
    m_lastType = type;
    if (type != QtWarningMsg) {
        ++m_errorCount;
        if (m_limit > 0 && m_errorCount > m_limit)
            return;
        // Errors stay in front of the warnings, which are found at the end of a check.
        int at = m_messages.size();
        while (at > 0 && m_messages.at(at - 1).type == QtWarningMsg)
            --at;
        m_messages.insert(at, {type, qMax(0, line), qMax(0, column), text, kind});
        return;
    }
    m_messages.append({type, qMax(0, line), qMax(0, column), text, kind});
}

FbSchemaHandler::Result FbSchemaHandler::validate(const QByteArray &bytes, const QUrl &schemaUrl)
{
    // libxml2 reads no UTF-32: such a book is decoded as the reader decodes it and checked
    // as UTF-8, whoever asks for the check.
    QByteArray xml = bytes;
    if (bytes.startsWith(QByteArray("\x00\x00\xFE\xFF", 4))
        || bytes.startsWith(QByteArray("\xFF\xFE\x00\x00", 4))
        || bytes.startsWith(QByteArray("<\x00\x00\x00", 4))
        || bytes.startsWith(QByteArray("\x00\x00\x00<", 4))) {
        FbXmlDecoder decoder;
        if (decoder.decode(bytes))
            xml = utf8Document(decoder.text());
    }
    m_messages.clear();
    m_errorCount = 0;
    m_lastType = QtDebugMsg;

    // libxml2 sets up its globals once, before checks on several threads may begin.
    static std::once_flag initialized;
    std::call_once(initialized, [] { xmlInitParser(); });
    FbSchemaResolver resolver;
    const QString url = schemaUrl.toString();
    // Checks may run on several threads at once; each schema is compiled by one of them.
    static QMutex compiling;
    QMutexLocker compileLock(&compiling);
    xmlSchemaPtr schema = compiledSchemas().value(url);
    if (!schema) {
        if (FbSchemaResolver::resourcePath(url).isEmpty()) {
            add(QtCriticalMsg, 0, 0,
                tr("The schema '%1' is not among the program's resources.").arg(url));
            return SchemaInvalid;
        }
        const QByteArray location = url.toUtf8();
        xmlSchemaParserCtxtPtr context = xmlSchemaNewParserCtxt(location.constData());
        if (context) {
            xmlSchemaSetParserStructuredErrors(context, &FbSchemaRun::schemaError, this);
            schema = xmlSchemaParse(context);
            xmlSchemaFreeParserCtxt(context);
        }
        const QStringList refused = resolver.refused();
        if (!schema || !refused.isEmpty()) {
            // Whatever libxml2 said about a refused file, the reason comes first.
            for (int i = refused.size() - 1; i >= 0; --i) {
                m_messages.prepend({QtCriticalMsg, 0, 0,
                                    tr("The schema refers to '%1', which is not among the "
                                       "program's resources; it is not read.")
                                            .arg(refused.at(i))});
                ++m_errorCount;
            }
            if (m_messages.isEmpty())
                add(QtCriticalMsg, 0, 0, tr("The schema '%1' cannot be loaded.").arg(url));
            if (schema)
                xmlSchemaFree(schema);
            return SchemaInvalid;
        }
        compiledSchemas().insert(url, schema);
    }
    compileLock.unlock();

    // libxml2 makes no parser for no bytes at all.
    if (xml.isEmpty()) {
        add(QtCriticalMsg, 1, 1, tr("The document is empty."));
        return DocumentInvalid;
    }
    xmlSchemaValidCtxtPtr validator = xmlSchemaNewValidCtxt(schema);
    xmlParserCtxtPtr parser
            = validator ? xmlCreateMemoryParserCtxt(xml.constData(), xml.size()) : nullptr;
    if (!parser) {
        if (validator)
            xmlSchemaFreeValidCtxt(validator);
        add(QtCriticalMsg, 0, 0, tr("Out of memory."));
        return DocumentInvalid;
    }
    // Entities the document declares are expanded, so that the validator sees their
    // text; external ones are refused by the resolver. Nothing is fetched, and
    // libxml2's limits on sizes and on entity expansion stay on (no XML_PARSE_HUGE).
    resolver.setResourcesAllowed(false);
    xmlCtxtUseOptions(parser, XML_PARSE_NONET | XML_PARSE_NOENT);

    FbSchemaRun run;
    run.handler = this;
    run.parser = parser;
    run.modelPath = FbSchemaResolver::resourcePath(url);
    xmlSchemaSetValidStructuredErrors(validator, &FbSchemaRun::structuredError, &run);

    // Only what the checks need: no tree is built, the validator sees every event.
    xmlSAXHandler events;
    std::memset(&events, 0, sizeof events);
    events.initialized = XML_SAX2_MAGIC;
    events.startElementNs = &FbSchemaRun::startElement;
    events.endElementNs = &FbSchemaRun::endElement;
    events.entityDecl = &FbSchemaRun::entityDecl;
    events.externalSubset = &FbSchemaRun::externalSubset;
    events.getEntity = &FbSchemaRun::getEntity;
    events.characters = &FbSchemaRun::characters;
    events.ignorableWhitespace = &FbSchemaRun::characters;
    xmlSAXHandlerPtr ownEvents = parser->sax;
    void *ownData = parser->userData;
    parser->sax = &events;
    parser->userData = &run;
    xmlSchemaSAXPlugPtr plug = xmlSchemaSAXPlug(validator, &parser->sax, &parser->userData);

    // The parser's errors reach the same list; the handler of this thread is put back.
    void *oldErrorContext = xmlStructuredErrorContext;
    xmlStructuredErrorFunc oldError = xmlStructuredError;
    xmlSetStructuredErrorFunc(&run, &FbSchemaRun::structuredError);
    void *oldGenericContext = xmlGenericErrorContext;
    xmlGenericErrorFunc oldGeneric = xmlGenericError;
    xmlSetGenericErrorFunc(&run, &FbSchemaRun::genericError);
    // libxml2 has a depth limit of its own, lower than the reader's; ours decides. The
    // limit is one for the process: it is raised once and left so, since checks on other
    // threads would otherwise put back the lower one in the middle of this one.
    static std::once_flag depthRaised;
    std::call_once(depthRaised, [] { xmlParserMaxDepth = FbReadHandler::maxDepth + 1; });

    if (plug)
        xmlParseDocument(parser);
    else
        add(QtCriticalMsg, 0, 0, tr("Out of memory."));

    xmlSetStructuredErrorFunc(oldErrorContext, oldError);
    xmlSetGenericErrorFunc(oldGenericContext, oldGeneric);
    if (plug)
        xmlSchemaSAXUnplug(plug);
    const bool wellFormed = parser->wellFormed;
    parser->sax = ownEvents;
    parser->userData = ownData;
    xmlFreeParserCtxt(parser);
    xmlSchemaFreeValidCtxt(validator);
    if (run.entities)
        xmlFreeDoc(run.entities);

    if (!run.tooDeep && wellFormed) {
        for (const FbSchemaRun::Link &link : qAsConst(run.links)) {
            if (!run.ids.contains(link.target))
                add(QtWarningMsg, link.line, link.column,
                    tr("The link '#%1' leads to no element of the document.").arg(link.target),
                    FbSchemaMessage::BrokenLink);
        }
    }
    return m_errorCount == 0 && wellFormed ? Valid : DocumentInvalid;
}

bool FbSchemaHandler::prepareThreads(QString *error)
{
    xmlInitParser();
    FbSchemaHandler handler;
    // A document of a single element compiles the schema and keeps it.
    if (handler.validate(QByteArrayLiteral("<x/>")) == SchemaInvalid) {
        *error = handler.statusMessage();
        return false;
    }
    return true;
}

int FbSchemaHandler::checkFiles(const QStringList &files, QTextStream &out, const QUrl &schemaUrl)
{
    int result = 0;
    for (const QString &fileName : files) {
        QByteArray book;
        QString reason;
        if (!FbZip::isZip(fileName)) {
            QFile file(fileName);
            if (file.open(QIODevice::ReadOnly))
                book = file.readAll();
            else
                reason = file.errorString();
        } else if (!FbZip::readBook(fileName, &book, &reason) && reason.isEmpty()) {
            reason = tr("The archive holds no FB2 book.");
        }
        if (!reason.isEmpty()) {
            out << fileName << ": " << reason << '\n';
            result = 1;
            continue;
        }
        const int status = checkBook(fileName, book, out, schemaUrl);
        if (status == 2)
            return 2;
        result = qMax(result, status);
    }
    out.flush();
    return result;
}

int FbSchemaHandler::checkBook(const QString &fileName, const QByteArray &book, QTextStream &out,
                               const QUrl &schemaUrl)
{
    FbSchemaHandler handler;
    handler.setLimit(0);
    // libxml2 reads no UTF-32: such a book is decoded as the reader decodes it and
    // checked as UTF-8, so that --check and --resave read it the same way.
    QByteArray xml = book;
    if (book.startsWith(QByteArray("\x00\x00\xFE\xFF", 4))
        || book.startsWith(QByteArray("\xFF\xFE\x00\x00", 4))
        || book.startsWith(QByteArray("<\x00\x00\x00", 4))
        || book.startsWith(QByteArray("\x00\x00\x00<", 4))) {
        FbXmlDecoder decoder;
        if (!decoder.decode(book)) {
            out << fileName << ':' << decoder.row() << ':' << qMax(1, decoder.column()) << ": "
                << decoder.message() << '\n';
            out.flush();
            return 1;
        }
        xml = utf8Document(decoder.text());
    }
    const Result status = handler.validate(xml, schemaUrl);
    if (status == SchemaInvalid) {
        out << tr("Schema is not valid: ") << handler.statusMessage() << '\n';
        out.flush();
        return 2;
    }
    if (status == Valid)
        out << fileName << ": valid\n";
    for (const FbSchemaMessage &message : handler.messages()) {
        out << fileName;
        if (message.line > 0)
            out << ':' << message.line << ':' << qMax(1, message.column);
        out << ": ";
        if (message.type == QtWarningMsg)
            out << tr("warning: ");
        out << message.text << '\n';
    }
    // An invalid file always has a line of its own, even when no message came.
    if (status == DocumentInvalid && handler.messages().isEmpty())
        out << fileName << ": " << tr("The document is not valid.") << '\n';
    out.flush();
    return status == Valid ? 0 : 1;
}

QByteArray FbSchemaHandler::utf8Document(const QString &text)
{
    static const QRegularExpression declaration(
            QStringLiteral("^(\\s*<\\?xml\\s[^>]*encoding\\s*=\\s*)(\"[^\"]*\"|'[^']*')"));
    const QRegularExpressionMatch match = declaration.match(text);
    if (!match.hasMatch())
        return text.toUtf8();
    QString fixed = text;
    fixed.replace(match.capturedStart(2), match.capturedLength(2), QStringLiteral("\"UTF-8\""));
    return fixed.toUtf8();
}

QString FbSchemaHandler::plainWords(const QString &message)
{
    QString text = message.simplified();

    // The root in a namespace the schema does not declare: the namespace is the point.
    static const QRegularExpression root(QStringLiteral(
            "^Element '(?:\\{([^{}]*)\\})?([^']*)': No matching global declaration available "
            "for the validation root\\.$"));
    QRegularExpressionMatch match = root.match(text);
    if (match.hasMatch()) {
        if (match.captured(1).isEmpty())
            return tr("The root element '%1' has no namespace; the schema declares no such root.")
                    .arg(match.captured(2));
        return tr("The root element '%1' in the namespace '%2' is not declared by the schema; "
                  "the namespace may be wrong.")
                .arg(match.captured(2), match.captured(1));
    }

    // "{namespace}name" is shown as the name alone.
    static const QRegularExpression braces(QStringLiteral("\\{[^{}\\s'\"]*\\}(?=[^\\s{}'\",)])"));
    text.remove(braces);

    static const QRegularExpression unexpected(QStringLiteral(
            "^Element '([^']*)': This element is not expected\\.(?: Expected is (?:one of )?\\( "
            "(.*) \\)\\.)?$"));
    match = unexpected.match(text);
    if (match.hasMatch()) {
        if (match.captured(2).isEmpty())
            return tr("Element '%1' is not expected here.").arg(match.captured(1));
        return tr("Element '%1' is not expected here; expected: %2")
                .arg(match.captured(1), quoteList(match.captured(2)));
    }
    static const QRegularExpression missing(QStringLiteral(
            "^Element '([^']*)': Missing child element\\(s\\)\\. Expected is (?:one of )?\\( "
            "(.*) \\)\\.$"));
    match = missing.match(text);
    if (match.hasMatch())
        return tr("Element '%1' is incomplete; expected: %2")
                .arg(match.captured(1), quoteList(match.captured(2)));
    // An enumeration as long as the genre list is cut short.
    static const QRegularExpression enumeration(QStringLiteral(
            "^Element '([^']*)'(?:, attribute '([^']*)')?: \\[facet 'enumeration'\\] The value "
            "'([^']*)' is not an element of the set \\{(.*)\\}\\.$"));
    match = enumeration.match(text);
    if (match.hasMatch()) {
        const int shown = 8;
        QStringList values = match.captured(4).split(QLatin1String(", "));
        if (values.size() > shown + 1) {
            const int more = values.size() - shown;
            values = values.mid(0, shown);
            values.append(tr("and %1 more").arg(more));
        }
        if (match.captured(2).isEmpty())
            return tr("The value '%1' of element '%2' is not one the schema allows: %3")
                    .arg(match.captured(3), match.captured(1), values.join(QLatin1String(", ")));
        return tr("The value '%1' of the attribute '%2' of element '%3' is not one the schema "
                  "allows: %4")
                .arg(match.captured(3), match.captured(2), match.captured(1),
                     values.join(QLatin1String(", ")));
    }
    static const QRegularExpression notAllowed(QStringLiteral(
            "^Element '([^']*)', attribute '([^']*)': The attribute '[^']*' is not allowed\\.$"));
    match = notAllowed.match(text);
    if (match.hasMatch())
        return tr("Element '%1' may not have the attribute '%2'.")
                .arg(match.captured(1), match.captured(2));
    static const QRegularExpression required(QStringLiteral(
            "^Element '([^']*)': The attribute '([^']*)' is required but missing\\.$"));
    match = required.match(text);
    if (match.hasMatch())
        return tr("Element '%1' lacks the required attribute '%2'.")
                .arg(match.captured(1), match.captured(2));
    static const QRegularExpression attributeValue(
            QStringLiteral("^Element '([^']*)', attribute '([^']*)': (.*)$"));
    match = attributeValue.match(text);
    if (match.hasMatch())
        return tr("The value of the attribute '%2' of element '%1' is not allowed: %3")
                .arg(match.captured(1), match.captured(2), match.captured(3));
    static const QRegularExpression elementValue(QStringLiteral(
            "^Element '([^']*)': (.*(?:is not a valid value|facet|is not allowed|is not "
            "accepted).*)$"));
    match = elementValue.match(text);
    if (match.hasMatch())
        return tr("The content of element '%1' is not allowed: %2")
                .arg(match.captured(1), match.captured(2));
    return text;
}
