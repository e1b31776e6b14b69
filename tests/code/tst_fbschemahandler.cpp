#include "fbschemahandler.h"

#include "fbtestcode.h"
#include "fbtestsupport.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>
#include <QTextStream>

using FbTestCode::dataPath;

namespace {

QUrl tinySchema()
{
    return QUrl::fromLocalFile(dataPath(QStringLiteral("tiny.xsd")));
}

const char *const tinyHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

} // namespace

class TestFbSchemaHandler : public QObject
{
    Q_OBJECT

private slots:
    void plainText_data();
    void plainText();
    void validate_data();
    void validate();
    void lastMessageCounts();
    void brokenSchema();
    void utf8Document_data();
    void utf8Document();
    void declaredEncodingOfEditedText();
    void fictionBookSchema_data();
    void fictionBookSchema();
    void checkFiles();
    void schemaHintsIgnored_data();
    void schemaHintsIgnored();
    void corpusAgreesWithReference_data();
    void corpusAgreesWithReference();
};

void TestFbSchemaHandler::plainText_data()
{
    QTest::addColumn<QString>("rich");
    QTest::addColumn<QString>("plain");

    QTest::newRow("toolkit message")
            << "<html xmlns='http://www.w3.org/1999/xhtml/'><body><p>Element "
               "<span class='XQuery-keyword'>lang</span> is not allowed.</p></body></html>"
            << "Element lang is not allowed.";
    QTest::newRow("entities resolved") << "<p>Value &lt;b&gt; &amp; &quot;c&quot; is wrong</p>"
                                       << "Value <b> & \"c\" is wrong";
    QTest::newRow("line breaks simplified") << "<p>first\n  second</p>"
                                            << "first second";
    QTest::newRow("already plain") << "Just a message."
                                   << "Just a message.";
    QTest::newRow("broken markup stripped") << "<p>Unclosed <b>tag and &amp; more"
                                            << "Unclosed tag and & more";
    QTest::newRow("empty") << QString() << QString();
}

void TestFbSchemaHandler::plainText()
{
    QFETCH(QString, rich);
    QFETCH(QString, plain);
    QCOMPARE(FbSchemaHandler::plainText(rich), plain);
}

void TestFbSchemaHandler::validate_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("word"); // a word the message must contain

    const QByteArray open = "<shelf xmlns=\"urn:quillfold:tiny\">\n";
    QTest::newRow("valid") << open + "<book><title>A</title></book>\n</shelf>\n"
                           << int(FbSchemaHandler::Valid) << 0 << 0 << QString();
    QTest::newRow("missing required child")
            << open + "<book>\n  <kind>роман</kind>\n</book>\n</shelf>\n"
            << int(FbSchemaHandler::DocumentInvalid) << 4 << 0 << "kind";
    QTest::newRow("value outside enumeration")
            << open + "<book><title>A</title><kind>сказка</kind></book>\n</shelf>\n"
            << int(FbSchemaHandler::DocumentInvalid) << 3 << 0 << "kind";
    QTest::newRow("bad attribute value")
            << open + "<book pages=\"-3\"><title>A</title></book>\n</shelf>\n"
            << int(FbSchemaHandler::DocumentInvalid) << 3 << 0 << "pages";
    QTest::newRow("not well-formed")
            << open + "<book><title>A</book>\n</shelf>\n"
            << int(FbSchemaHandler::DocumentInvalid) << 3 << 0 << QString();
}

void TestFbSchemaHandler::validate()
{
    QFETCH(QByteArray, body);
    QFETCH(int, result);
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(QString, word);

    FbSchemaHandler handler;
    QCOMPARE(int(handler.validate(tinyHeader + body, tinySchema())), result);
    if (result == FbSchemaHandler::Valid)
        return;
    QCOMPARE(handler.line(), line);
    if (column > 0)
        QCOMPARE(handler.column(), column);
    else
        QVERIFY(handler.column() > 0);
    const QString message = handler.statusMessage();
    QVERIFY2(!message.isEmpty(), "a failure has a message");
    QVERIFY2(!message.contains(QLatin1Char('<')) || !message.contains(QLatin1Char('>')),
             qPrintable("markup left in: " + message));
    QVERIFY2(!message.contains(QLatin1String("&lt;")), qPrintable(message));
    if (!word.isEmpty())
        QVERIFY2(message.contains(word), qPrintable(message));
}

void TestFbSchemaHandler::lastMessageCounts()
{
    // Two faults: only the position of the last reported one is kept, and a second check
    // with the same handler reports its own fault, not the first one's.
    FbSchemaHandler handler;
    const QByteArray first = QByteArray(tinyHeader)
            + "<shelf xmlns=\"urn:quillfold:tiny\">\n<book pages=\"0\"><title>A</title></book>\n"
              "</shelf>\n";
    QCOMPARE(handler.validate(first, tinySchema()), FbSchemaHandler::DocumentInvalid);
    QCOMPARE(handler.line(), 3);
    QCOMPARE(handler.type(), QtFatalMsg);

    const QByteArray second = QByteArray(tinyHeader)
            + "<shelf xmlns=\"urn:quillfold:tiny\">\n<book><title>A</title></book>\n"
              "\n\n<shelf/>\n</shelf>\n";
    QCOMPARE(handler.validate(second, tinySchema()), FbSchemaHandler::DocumentInvalid);
    QCOMPARE(handler.line(), 6);
}

void TestFbSchemaHandler::brokenSchema()
{
    FbSchemaHandler handler;
    const QByteArray doc = QByteArray(tinyHeader) + "<shelf/>";
    QCOMPARE(handler.validate(doc, QUrl::fromLocalFile(dataPath("broken.xsd"))),
             FbSchemaHandler::SchemaInvalid);
    QVERIFY2(handler.statusMessage().contains(QLatin1String("noSuchType")),
             qPrintable(handler.statusMessage()));

    QCOMPARE(handler.validate(doc, QUrl::fromLocalFile(dataPath("no-such-file.xsd"))),
             FbSchemaHandler::SchemaInvalid);
}

void TestFbSchemaHandler::utf8Document_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("declared windows-1251")
            << "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<a>ж</a>"
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>ж</a>";
    QTest::newRow("single quotes and spaces")
            << "<?xml version='1.0' encoding = 'koi8-r' standalone='yes'?><a/>"
            << "<?xml version='1.0' encoding = \"UTF-8\" standalone='yes'?><a/>";
    QTest::newRow("no encoding named") << "<?xml version=\"1.0\"?><a/>"
                                       << "<?xml version=\"1.0\"?><a/>";
    QTest::newRow("no declaration") << "<a encoding=\"x\"/>"
                                    << "<a encoding=\"x\"/>";
    QTest::newRow("encoding word later in the text")
            << "<?xml version=\"1.0\"?>\n<a>encoding=\"koi8-r\"</a>"
            << "<?xml version=\"1.0\"?>\n<a>encoding=\"koi8-r\"</a>";
}

void TestFbSchemaHandler::utf8Document()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(FbSchemaHandler::utf8Document(text), expected.toUtf8());
}

void TestFbSchemaHandler::declaredEncodingOfEditedText()
{
    // The XML view holds decoded text that still names its file's encoding; the check
    // must read the Cyrillic value as it is shown, or the enumeration rejects it.
    const QString text = QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
            "<shelf xmlns=\"urn:quillfold:tiny\"><book><title>A</title><kind>повесть</kind>"
            "</book></shelf>\n");
    FbSchemaHandler handler;
    QCOMPARE(handler.validate(FbSchemaHandler::utf8Document(text), tinySchema()),
             FbSchemaHandler::Valid);
}

void TestFbSchemaHandler::fictionBookSchema_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("line");

    QTest::newRow("small valid book") << "valid-book.fb2" << true << 0;
    QTest::newRow("book-title missing") << "missing-title.fb2" << false << 10;
}

void TestFbSchemaHandler::fictionBookSchema()
{
    QFETCH(QString, file);
    QFETCH(bool, valid);
    QFETCH(int, line);

    if (!QFile::exists(QStringLiteral(":/fb2/FictionBook2.1.xsd")))
        QSKIP("The FictionBook schema is not among the compiled resources.");
    QFile f(dataPath(file));
    QVERIFY(f.open(QIODevice::ReadOnly));
    FbSchemaHandler handler;
    const FbSchemaHandler::Result result = handler.validate(f.readAll());
    QVERIFY2(result != FbSchemaHandler::SchemaInvalid, qPrintable(handler.statusMessage()));
    QCOMPARE(result == FbSchemaHandler::Valid, valid);
    if (!valid) {
        QCOMPARE(handler.line(), line);
        QVERIFY2(handler.statusMessage().contains(QLatin1String("lang")),
                 qPrintable(handler.statusMessage()));
    }
}

void TestFbSchemaHandler::checkFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    auto write = [&](const QString &name, const QByteArray &data) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(data);
    };
    write("good.xml",
          QByteArray(tinyHeader)
                  + "<shelf xmlns=\"urn:quillfold:tiny\"><book><title>A</title>"
                    "</book></shelf>\n");
    write("bad.xml",
          QByteArray(tinyHeader)
                  + "<shelf xmlns=\"urn:quillfold:tiny\">\n<book>\n<kind>роман</kind></book>"
                    "</shelf>\n");
    // A file in its own encoding: the declaration is honoured.
    QTextCodec *cp1251 = QTextCodec::codecForName("windows-1251");
    QVERIFY(cp1251);
    write("cp1251.xml",
          cp1251->fromUnicode(QStringLiteral(
                  "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<shelf "
                  "xmlns=\"urn:quillfold:tiny\"><book><title>Б</title><kind>роман</kind></book>"
                  "</shelf>\n")));

    const QString good = dir.filePath("good.xml");
    const QString bad = dir.filePath("bad.xml");
    const QString cp = dir.filePath("cp1251.xml");
    const QString missing = dir.filePath("missing.xml");

    auto run = [](const QStringList &files, const QUrl &schema, QStringList *lines) {
        QString out;
        QTextStream stream(&out);
        const int status = FbSchemaHandler::checkFiles(files, stream, schema);
        *lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return status;
    };

    QStringList lines;
    QCOMPARE(run({good, cp}, tinySchema(), &lines), 0);
    QCOMPARE(lines, QStringList({good + ": valid", cp + ": valid"}));

    QCOMPARE(run({good, bad, missing}, tinySchema(), &lines), 1);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(0), good + ": valid");
    QVERIFY2(lines.at(1).startsWith(bad + ":4:"), qPrintable(lines.at(1)));
    QVERIFY2(!lines.at(1).contains(QLatin1String("<span")), qPrintable(lines.at(1)));
    QVERIFY2(lines.at(2).startsWith(missing + ": "), qPrintable(lines.at(2)));
    QVERIFY(lines.at(2).size() > missing.size() + 2);

    QCOMPARE(run({missing}, tinySchema(), &lines), 1);
    QCOMPARE(run({good}, QUrl::fromLocalFile(dataPath("broken.xsd")), &lines), 2);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.at(0).startsWith(QLatin1String("Schema is not valid: ")),
             qPrintable(lines.at(0)));
}

void TestFbSchemaHandler::schemaHintsIgnored_data()
{
    QTest::addColumn<QString>("attribute");

    QTest::newRow("schema beside the book")
            << "xsi:schemaLocation=\"urn:quillfold:tiny other.xsd\"";
    QTest::newRow("schema by absolute file URL")
            << "xsi:schemaLocation=\"urn:quillfold:tiny file:@DIR@/other.xsd\"";
    QTest::newRow("schema that does not exist")
            << "xsi:schemaLocation=\"urn:quillfold:tiny H:\\Work\\FictionBook.xsd\"";
    QTest::newRow("schema on the web")
            << "xsi:schemaLocation=\"urn:quillfold:tiny http://127.0.0.1:@PORT@/other.xsd\"";
    QTest::newRow("schema for no namespace") << "xsi:noNamespaceSchemaLocation=\"other.xsd\"";
}

void TestFbSchemaHandler::schemaHintsIgnored()
{
    QFETCH(QString, attribute);

    // The book names a schema of its own that would reject it; only ours counts.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile other(dir.filePath("other.xsd"));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write("<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
                "targetNamespace=\"urn:quillfold:tiny\"><xs:element name=\"shelf\" "
                "type=\"xs:int\"/></xs:schema>");
    other.close();

    // A local web server that would hand out the same schema; it must not be asked.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    int requests = 0;
    connect(&server, &QTcpServer::newConnection, this, [&] {
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            ++requests;
            socket->write("HTTP/1.0 200 OK\r\nContent-Type: application/xml\r\n\r\n");
            QFile copy(other.fileName());
            if (copy.open(QIODevice::ReadOnly))
                socket->write(copy.readAll());
            socket->disconnectFromHost();
        }
    });

    attribute.replace(QLatin1String("@DIR@"), dir.path());
    attribute.replace(QLatin1String("@PORT@"), QString::number(server.serverPort()));
    const QByteArray doc = QByteArray(tinyHeader)
            + "<shelf xmlns=\"urn:quillfold:tiny\" "
              "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
            + attribute.toUtf8() + "><book><title>A</title></book></shelf>\n";
    FbSchemaHandler handler;
    QCOMPARE(handler.validate(doc, tinySchema()), FbSchemaHandler::Valid);

    const QString book = dir.filePath("book.xml");
    QFile f(book);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(doc);
    f.close();
    QString out;
    QTextStream stream(&out);
    QCOMPARE(FbSchemaHandler::checkFiles({book}, stream, tinySchema()), 0);
    QCOMPARE(out, book + ": valid\n");
    QCOMPARE(requests, 0);
}

void TestFbSchemaHandler::corpusAgreesWithReference_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("valid");

    FB_REQUIRE_CORPUS();
    for (const FbCorpusBook &book : FbTest::corpus())
        QTest::newRow(qPrintable(book.name)) << book.path << book.schemaValid;
}

void TestFbSchemaHandler::corpusAgreesWithReference()
{
    QFETCH(QString, path);
    QFETCH(bool, valid);

    if (!QFile::exists(QStringLiteral(":/fb2/FictionBook2.1.xsd")))
        QSKIP("The FictionBook schema is not among the compiled resources.");
    // A real book is checked as the file it is, in its own encoding.
    FbSchemaHandler handler;
    const FbSchemaHandler::Result result = handler.validate(FbTest::readFile(path));
    QVERIFY2(result != FbSchemaHandler::SchemaInvalid, qPrintable(handler.statusMessage()));
    QVERIFY2((result == FbSchemaHandler::Valid) == valid,
             qPrintable(QStringLiteral("line %1: %2")
                                .arg(handler.line())
                                .arg(handler.statusMessage())));
}

QTEST_GUILESS_MAIN(TestFbSchemaHandler)
#include "tst_fbschemahandler.moc"
