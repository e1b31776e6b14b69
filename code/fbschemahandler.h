#ifndef FBSCHEMAHANDLER_H
#define FBSCHEMAHANDLER_H

#include <QList>
#include <QString>
#include <QUrl>

class QByteArray;
class QStringList;
class QTextStream;

// One finding of a schema check: what is wrong, in plain words, and where (1-based
// line and column; 0 when the finding has no place in the document).
struct FbSchemaMessage
{
    // What the finding is about: the schema, or the ids and links the check looks at
    // beside it.
    enum Kind { Schema, DuplicateId, BrokenLink };

    QtMsgType type = QtCriticalMsg;
    int line = 0;
    int column = 0;
    QString text;
    Kind kind = Schema;
};

// Checks a document against an XML Schema and collects what the check finds, with
// libxml2's validator. The schema and everything it includes or imports come from the
// application resources only (a "qrc:" URL). A document is read without fetching
// anything it names (external entities, DTDs, schema hints), within libxml2's limits
// on size, and refused, like the reader refuses it, when its elements nest too deep.
class FbSchemaHandler
{
public:
    enum Result { SchemaInvalid, DocumentInvalid, Valid };

    // How many errors the window lists; the rest are only counted.
    static constexpr int listLimit = 200;

    FbSchemaHandler();

    // The first error: its text, its place and its type (the type of the last finding
    // when there is no error).
    QString statusMessage() const;
    int line() const;
    int column() const;
    QtMsgType type() const;

    // The findings of the last check in document order: at most limit() errors (all of
    // them with a limit of 0), then any warnings. errorCount() counts every error.
    const QList<FbSchemaMessage> &messages() const { return m_messages; }
    int errorCount() const { return m_errorCount; }
    int limit() const { return m_limit; }
    void setLimit(int limit) { m_limit = limit; }

    // "The document is valid.", or the count of errors and the first one.
    QString summary() const;

    // The FictionBook 2.1 schema of the application resources.
    static QUrl defaultSchema();

    // Initializes libxml2 and compiles the default schema, before checks run on several
    // threads at once; call on one thread before any other thread checks. False, with
    // the reason, when the schema cannot be loaded.
    static bool prepareThreads(QString *error);

    // Checks the document against the schema. The bytes are parsed as XML, so their
    // own declaration or byte-order mark names the encoding.
    Result validate(const QByteArray &xml, const QUrl &schema = defaultSchema());

    // Checks each file (a zipped one: the book inside) against the schema and writes,
    // for each, "FILE: valid" or one line "FILE:LINE:COLUMN: message" per error to
    // `out`. Returns 0 when every file is valid, 1 when some file fails or cannot be
    // read, 2 when the schema itself cannot be loaded.
    static int checkFiles(const QStringList &files, QTextStream &out,
                          const QUrl &schema = defaultSchema());
    // The same for one book already read, `fileName` naming it in the lines written.
    static int checkBook(const QString &fileName, const QByteArray &book, QTextStream &out,
                         const QUrl &schema = defaultSchema());

    // The text as UTF-8 bytes for the validator. An encoding named in the XML
    // declaration is changed to UTF-8, since the parser would decode the bytes by it.
    static QByteArray utf8Document(const QString &text);

    // A libxml2 message in plain words: namespace braces left out, the usual faults
    // said in the interface language with what the schema expects there.
    static QString plainWords(const QString &message);

private:
    friend struct FbSchemaRun;
    void add(QtMsgType type, int line, int column, const QString &text,
             FbSchemaMessage::Kind kind = FbSchemaMessage::Schema);

    QList<FbSchemaMessage> m_messages;
    int m_errorCount;
    int m_limit;
    QtMsgType m_lastType;
};

#endif // FBSCHEMAHANDLER_H
