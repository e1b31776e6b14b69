#include "fbschemahandler.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QStringList>
#include <QTextStream>
#include <QXmlSchema>
#include <QXmlSchemaValidator>
#include <QXmlStreamReader>

namespace {

// A book may name schemas of its own in xsi:schemaLocation, and the validator would
// fetch them from wherever they point, the network or the local disk. A book is
// checked against our schema only, so every such request is answered with an empty
// schema, which adds nothing.
class FbHintBlocker : public QNetworkAccessManager
{
protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request,
                                 QIODevice *data) override
    {
        Q_UNUSED(request)
        static const QUrl empty(
                QStringLiteral("data:application/xml,%3Cxs:schema%20"
                               "xmlns:xs=%22http://www.w3.org/2001/XMLSchema%22/%3E"));
        return QNetworkAccessManager::createRequest(op, QNetworkRequest(empty), data);
    }
};

} // namespace

FbSchemaHandler::FbSchemaHandler()
    : m_type(QtDebugMsg)
{ }

QString FbSchemaHandler::statusMessage() const
{
    return plainText(m_description);
}

int FbSchemaHandler::line() const
{
    return int(m_sourceLocation.line());
}

int FbSchemaHandler::column() const
{
    return int(m_sourceLocation.column());
}

QtMsgType FbSchemaHandler::type() const
{
    return m_type;
}

QUrl FbSchemaHandler::defaultSchema()
{
    return QUrl(QStringLiteral("qrc:/fb2/FictionBook2.1.xsd"));
}

void FbSchemaHandler::handleMessage(QtMsgType type, const QString &description,
                                    const QUrl &identifier, const QSourceLocation &sourceLocation)
{
    Q_UNUSED(identifier)
    m_type = type;
    m_description = description;
    m_sourceLocation = sourceLocation;
}

FbSchemaHandler::Result FbSchemaHandler::validate(const QByteArray &xml, const QUrl &schemaUrl)
{
    QXmlSchema schema;
    schema.setMessageHandler(this);
    schema.load(schemaUrl);
    if (!schema.isValid())
        return SchemaInvalid;

    FbHintBlocker blocker;
    schema.setNetworkAccessManager(&blocker);
    QXmlSchemaValidator validator(schema);
    validator.setNetworkAccessManager(&blocker);
    return validator.validate(xml, QUrl()) ? Valid : DocumentInvalid;
}

int FbSchemaHandler::checkFiles(const QStringList &files, QTextStream &out, const QUrl &schemaUrl)
{
    // One schema for all the files: loading it costs more than checking a small book.
    FbSchemaHandler handler;
    QXmlSchema schema;
    schema.setMessageHandler(&handler);
    schema.load(schemaUrl);
    if (!schema.isValid()) {
        out << "Schema is not valid: " << handler.statusMessage() << '\n';
        out.flush();
        return 2;
    }

    FbHintBlocker blocker;
    schema.setNetworkAccessManager(&blocker);

    int result = 0;
    for (const QString &fileName : files) {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly)) {
            out << fileName << ": " << file.errorString() << '\n';
            result = 1;
            continue;
        }
        FbSchemaHandler fileHandler;
        QXmlSchemaValidator validator(schema);
        validator.setMessageHandler(&fileHandler);
        validator.setNetworkAccessManager(&blocker);
        // The file's own URL, so that the messages point into it.
        if (validator.validate(&file, QUrl::fromLocalFile(file.fileName()))) {
            out << fileName << ": valid\n";
        } else {
            out << fileName;
            if (fileHandler.line() > 0)
                out << ':' << fileHandler.line() << ':' << qMax(1, fileHandler.column());
            out << ": " << fileHandler.statusMessage() << '\n';
            result = 1;
        }
    }
    out.flush();
    return result;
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

QString FbSchemaHandler::plainText(const QString &richText)
{
    QString text;
    QXmlStreamReader reader(richText);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::Characters)
            text += reader.text();
    }
    if (reader.hasError()) {
        // Not well-formed markup (or no markup at all): drop anything that looks like a
        // tag and resolve the few entities the toolkit uses.
        text = richText;
        text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
        text.replace(QLatin1String("&lt;"), QLatin1String("<"));
        text.replace(QLatin1String("&gt;"), QLatin1String(">"));
        text.replace(QLatin1String("&quot;"), QLatin1String("\""));
        text.replace(QLatin1String("&apos;"), QLatin1String("'"));
        text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    }
    return text.simplified();
}
