/*
 * Serves libxml2's process-wide external entity loader from a per-thread stack of scopes. Building
 * a scope puts the loader in place and makes that scope current on its thread; destroying it
 * brings back the enclosing one. A load is answered from the Qt resources or refused and noted by
 * the current scope, and goes to the earlier loader when the thread has none. Scopes on one thread
 * must therefore end in reverse order.
 */
#include "fbschemaresolver.h"

#include <QByteArray>
#include <QFile>
#include <QUrl>

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlIO.h>

struct FbSchemaResolverAccess
{
    static thread_local FbSchemaResolver *current;
    static xmlExternalEntityLoader previous;

    static xmlParserInputPtr load(const char *url, const char *id, xmlParserCtxtPtr context)
    {
        FbSchemaResolver *scope = current;
        if (!scope)
            return previous ? previous(url, id, context) : nullptr;
        const QString name = QString::fromUtf8(url ? url : "");
        // With resources switched off the path stays empty, so even a "qrc:" name ends in the
        // refusal below.
        const QString path
                = scope->m_resourcesAllowed ? FbSchemaResolver::resourcePath(name) : QString();
        QFile file(path);
        if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
            scope->m_refused.append(name);
            return nullptr;
        }
        const QByteArray data = file.readAll();
        // The buffer keeps a copy of the bytes.
        xmlParserInputBufferPtr buffer = xmlParserInputBufferCreateMem(
                data.constData(), data.size(), XML_CHAR_ENCODING_NONE);
        if (!buffer)
            return nullptr;
        xmlParserInputPtr input = xmlNewIOInputStream(context, buffer, XML_CHAR_ENCODING_NONE);
        if (!input) {
            xmlFreeParserInputBuffer(buffer);
            return nullptr;
        }
        // The schema's own relative locations are resolved against this name.
        input->filename
                = reinterpret_cast<char *>(xmlStrdup(reinterpret_cast<const xmlChar *>(url)));
        return input;
    }
};

thread_local FbSchemaResolver *FbSchemaResolverAccess::current = nullptr;
xmlExternalEntityLoader FbSchemaResolverAccess::previous = nullptr;

FbSchemaResolver::FbSchemaResolver()
    : m_outer(FbSchemaResolverAccess::current)
{
    // Installed again whenever another part of the process has put its own loader in.
    const xmlExternalEntityLoader installed = xmlGetExternalEntityLoader();
    // Storing our own loader as the previous one would make load() call itself without end on a
    // thread that has no scope.
    if (installed != &FbSchemaResolverAccess::load) {
        FbSchemaResolverAccess::previous = installed;
        xmlSetExternalEntityLoader(&FbSchemaResolverAccess::load);
    }
    FbSchemaResolverAccess::current = this;
}

FbSchemaResolver::~FbSchemaResolver()
{
    FbSchemaResolverAccess::current = m_outer;
}

QString FbSchemaResolver::resourcePath(const QString &url)
{
    const QUrl parsed(url);
    if (!parsed.isValid() || parsed.scheme() != QLatin1String("qrc") || !parsed.host().isEmpty())
        return QString();
    const QString path = parsed.adjusted(QUrl::NormalizePathSegments).path();
    if (!path.startsWith(QLatin1Char('/')))
        return QString();
    return QLatin1Char(':') + path;
}
