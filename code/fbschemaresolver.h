#ifndef FBSCHEMARESOLVER_H
#define FBSCHEMARESOLVER_H

#include <QString>
#include <QStringList>

// While an instance lives on a thread, every file that libxml2 asks to load on that
// thread (a schema, the schemas it includes or imports, an external entity or DTD of a
// document) is served from the application resources or refused: nothing is read from
// the disk or the network, whatever a schema or a book names. libxml2 keeps one loader
// for the process; outside such a scope the loader that was there before serves.
class FbSchemaResolver
{
public:
    FbSchemaResolver();
    ~FbSchemaResolver();
    FbSchemaResolver(const FbSchemaResolver &) = delete;
    FbSchemaResolver &operator=(const FbSchemaResolver &) = delete;

    // The resource a "qrc:" URL names (":/fb2/x.xsd" for "qrc:/fb2/x.xsd"), or an empty
    // string for any other URL.
    static QString resourcePath(const QString &url);

    // Whether resources are served (for a schema) or everything is refused (for what a
    // document names). Resources are served at first.
    void setResourcesAllowed(bool allowed) { m_resourcesAllowed = allowed; }

    // The URLs refused in this scope so far, in order.
    QStringList refused() const { return m_refused; }

private:
    friend struct FbSchemaResolverAccess;
    FbSchemaResolver *m_outer;
    bool m_resourcesAllowed = true;
    QStringList m_refused;
};

#endif // FBSCHEMARESOLVER_H
