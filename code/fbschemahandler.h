#ifndef FBSCHEMAHANDLER_H
#define FBSCHEMAHANDLER_H

#include <QAbstractMessageHandler>
#include <QSourceLocation>
#include <QString>
#include <QUrl>

class QByteArray;
class QStringList;
class QTextStream;

// Keeps the last message of a schema check: its type, its text and where it points.
// Also runs the check itself, for the XML view and for the command line.
class FbSchemaHandler : public QAbstractMessageHandler
{
public:
    enum Result { SchemaInvalid, DocumentInvalid, Valid };

    FbSchemaHandler();

    // The last message as plain text (the toolkit words its messages as rich text).
    QString statusMessage() const;
    int line() const;
    int column() const;
    QtMsgType type() const;

    // The FictionBook 2.1 schema of the application resources.
    static QUrl defaultSchema();

    // Checks the document against the schema, with this handler taking the messages.
    // The bytes are parsed as XML, so their own declaration names the encoding.
    Result validate(const QByteArray &xml, const QUrl &schema = defaultSchema());

    // Checks each file against the schema and writes "FILE: valid", or
    // "FILE:LINE:COLUMN: message" for a file that fails, one line per file, to `out`.
    // Returns 0 when every file is valid, 1 when some file fails or cannot be read,
    // 2 when the schema itself cannot be loaded.
    static int checkFiles(const QStringList &files, QTextStream &out,
                          const QUrl &schema = defaultSchema());

    // The text as UTF-8 bytes for the validator. An encoding named in the XML
    // declaration is changed to UTF-8, since the parser would decode the bytes by it.
    static QByteArray utf8Document(const QString &text);

    // Rich text as plain text: markup dropped, entities resolved, white space simplified.
    static QString plainText(const QString &richText);

protected:
    void handleMessage(QtMsgType type, const QString &description, const QUrl &identifier,
                       const QSourceLocation &sourceLocation) override;

private:
    QtMsgType m_type;
    QString m_description;
    QSourceLocation m_sourceLocation;
};

#endif // FBSCHEMAHANDLER_H
