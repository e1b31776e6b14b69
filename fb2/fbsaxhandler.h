#ifndef FBSAXHANDLER_H
#define FBSAXHANDLER_H

#include <QString>
#include <QVector>

// The attributes of one start tag, in document order, each with its qualified name,
// namespace URI, local name and value. Copies share the list until one is changed.
class FbXmlAttributes
{
public:
    int count() const { return m_items.size(); }

    const QString &qName(int index) const { return m_items.at(index).qName; }
    const QString &uri(int index) const { return m_items.at(index).uri; }
    const QString &localName(int index) const { return m_items.at(index).localName; }
    const QString &value(int index) const { return m_items.at(index).value; }

    void append(const QString &qName, const QString &uri, const QString &localName,
                const QString &value)
    {
        m_items.append({qName, uri, localName, value});
    }
    // Empties the list; its room stays for the next start tag.
    void clear() { m_items.clear(); }

private:
    struct Item
    {
        QString qName;
        QString uri;
        QString localName;
        QString value;
    };
    QVector<Item> m_items;
};

// Where in the document the parser is, for a handler that reports a place.
class FbXmlLocator
{
public:
    virtual ~FbXmlLocator();
    virtual int lineNumber() const = 0;
    virtual int columnNumber() const = 0;
};

// A problem the parser met, with its place.
class FbXmlParseError
{
public:
    FbXmlParseError(const QString &message, int column, int line)
        : m_message(message)
        , m_column(column)
        , m_line(line)
    { }

    const QString &message() const { return m_message; }
    int columnNumber() const { return m_column; }
    int lineNumber() const { return m_line; }

private:
    QString m_message;
    int m_column;
    int m_line;
};

// The events of a SAX parse (FbSaxReader): content, lexical events (comments, CDATA,
// entity uses), declarations of the document type, and problems. Every callback
// accepts and ignores its event by default; one that returns false stops the parse
// with errorString() as its message.
class FbSaxHandler
{
public:
    virtual ~FbSaxHandler();

    virtual void setDocumentLocator(FbXmlLocator *locator);
    virtual bool startDocument();
    virtual bool endDocument();
    virtual bool startPrefixMapping(const QString &prefix, const QString &uri);
    virtual bool endPrefixMapping(const QString &prefix);
    virtual bool startElement(const QString &namespaceURI, const QString &localName,
                              const QString &qName, const FbXmlAttributes &attributes);
    virtual bool endElement(const QString &namespaceURI, const QString &localName,
                            const QString &qName);
    virtual bool characters(const QString &text);
    virtual bool processingInstruction(const QString &target, const QString &data);
    virtual bool skippedEntity(const QString &name);

    virtual bool comment(const QString &text);
    virtual bool startCDATA();
    virtual bool endCDATA();
    virtual bool startDTD(const QString &name, const QString &publicId, const QString &systemId);
    virtual bool endDTD();
    virtual bool startEntity(const QString &name);
    virtual bool internalEntityDecl(const QString &name, const QString &value);
    virtual bool externalEntityDecl(const QString &name, const QString &publicId,
                                    const QString &systemId);

    virtual bool warning(const FbXmlParseError &exception);
    virtual bool error(const FbXmlParseError &exception);
    virtual bool fatalError(const FbXmlParseError &exception);
    virtual QString errorString() const;
};

#endif // FBSAXHANDLER_H
