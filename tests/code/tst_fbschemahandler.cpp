/*
 * Runs the schema check on small hand-made documents, a deliberately damaged sample book and a
 * corpus of real books, and compares verdicts, message texts and positions with expected ones.
 * Most tests are pairs: a function ending in _data fills a table, and its partner runs once per
 * row. The small documents are checked against a tiny test schema, while the sample book and the
 * corpus use the validator's default schema. Other tests cover the helpers around the check:
 * rewording of raw messages, mapping of schema URLs to resources, correction of a declared
 * encoding, and reports on lists of files. Two tests also run a local web server to show that no
 * schema is fetched over the network.
 */
#include "fbschemahandler.h"

#include "fbreadhandler.h"
#include "fbschemaresolver.h"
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

// Gives a qrc: URL because the check takes schemas from the program's resources alone; the "file
// of the disk" row in schemas_data() shows a disk file being refused. The name need not exist:
// "none.xsd" is passed on purpose.
QUrl testSchema(const QString &name)
{
    return QUrl(QStringLiteral("qrc:/test/") + name);
}

// The rules of this schema that the tests rely on: a shelf holds books, a book needs a title, an
// optional kind comes after the title and must be one of a fixed list ('роман' and 'повесть' are
// in it, 'сказка' is not), and an optional pages attribute rejects 0, -3 and x.
QUrl tinySchema()
{
    return testSchema(QStringLiteral("tiny.xsd"));
}

const char *const tinyHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// The document without its '@' marker, and the 1-based line and column the marker had.
QByteArray unmark(const QString &marked, int *line, int *column)
{
    const int at = marked.indexOf(QLatin1Char('@'));
    *line = marked.leftRef(at).count(QLatin1Char('\n')) + 1;
    *column = at - marked.lastIndexOf(QLatin1Char('\n'), at);
    // The position is taken from the QString before the conversion, so a Cyrillic letter counts as
    // one column although it takes two bytes in the returned UTF-8.
    QString text = marked;
    text.remove(at, 1);
    return text.toUtf8();
}

} // namespace

// QTest runs the private slots in the order of declaration and calls a slot's _data partner first
// to get its rows. The tests create their own handler, so no result passes from one test or row to
// another.
class TestFbSchemaHandler : public QObject
{
    Q_OBJECT

private slots:
    void brokenBooks_data();
    void brokenBooks();
    void everyErrorListed();
    void listLimit();
    void plainWords_data();
    void plainWords();
    void validate_data();
    void validate();
    void secondCheckForgetsFirst();
    void schemas_data();
    void schemas();
    void resourcePath_data();
    void resourcePath();
    void utf8Document_data();
    void utf8Document();
    void declaredEncodingOfEditedText();
    void checkFiles();
    void schemaHintsIgnored_data();
    void schemaHintsIgnored();
    void corpusAgreesWithReference_data();
    void corpusAgreesWithReference();
};

// Each row is an edit of valid-book.fb2 and the message that must come first after it. The
// stretches carry neighbouring text such as indentation or the following tag, because
// brokenBooks() replaces every match and a stretch is meant to hit one place.
void TestFbSchemaHandler::brokenBooks_data()
{
    QTest::addColumn<QString>("from"); // a stretch of the small valid book...
    QTest::addColumn<QString>("to"); // ...and what it becomes; '@' marks the fault
    QTest::addColumn<bool>("valid"); // a warning only
    QTest::addColumn<QString>("phrase");

    QTest::newRow("missing genre") << "      <genre>prose_classic</genre>\n      <author>"
                                   << "      @<author>" << false
                                   << "Element 'author' is not expected here; expected: 'genre'";
    // The list names 'author' before 'book-title' because at that point another author would still
    // be accepted; the message offers all that may follow, not just the next required element.
    QTest::newRow("element out of order")
            << "<book-title>A Small Book</book-title>\n      <lang>en</lang>"
            << "@<lang>en</lang>\n      <book-title>A Small Book</book-title>" << false
            << "Element 'lang' is not expected here; expected: 'author', 'book-title'";
    QTest::newRow("unknown element") << "      <p>Some"
                                     << "      @<note>1</note>\n      <p>Some" << false
                                     << "Element 'note' is not expected here";
    QTest::newRow("bad attribute value")
            << "  <body>\n    <section>"
            << "  <body>\n    @<section id=\"1st\">" << false
            << "The value of the attribute 'id' of element 'section' is not allowed";
    QTest::newRow("attribute not allowed") << "      <p>Some"
                                           << "      @<p align=\"left\">Some" << false
                                           << "Element 'p' may not have the attribute 'align'.";
    QTest::newRow("wrong namespace")
            << "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\""
            << "@<FictionBook xmlns=\"urn:quillfold:wrong\"" << false
            << "The root element 'FictionBook' in the namespace 'urn:quillfold:wrong' is not "
               "declared by the schema";
    // This row works in two steps. Its edit gives the first paragraph the id and has no marker;
    // the empty phrase tells brokenBooks() to add the second, marked id and to fill in the
    // expected words.
    QTest::newRow("duplicate id") << "<p>One</p>\n      </title>\n      <p>Some"
                                  << "<p id=\"d1\">One</p>\n      </title>\n      <p>Some" << false
                                  << "";
    // A link without a target breaks no schema rule, so the verdict stays Valid and the finding is
    // listed as a warning.
    QTest::newRow("unresolved link") << "<a l:href=\"#n1\">"
                                     << "@<a l:href=\"#nowhere\">" << true
                                     << "The link '#nowhere' leads to no element of the document.";
    // That something is missing shows only when </poem> is reached, yet the marker stands before
    // <poem>: the position expected is that of the element's start tag.
    QTest::newRow("missing child at the end tag")
            << "      <title>\n        <p>One</p>\n      </title>"
            << "      <title>\n        <p>One</p>\n      </title>\n      @<poem></poem>" << false
            << "Element 'poem' is incomplete; expected: 'title', 'epigraph', 'stanza'";
    // For a parser error the position expected is the '<' of the end tag that does not match, not
    // the start of the paragraph it was meant to close.
    QTest::newRow("not well-formed")
            << "<p>One</p>"
            << "<p>One@</emphasis>" << false << "Opening and ending tag mismatch";

    // The reader refuses the element one level deeper than its limit; the check stops
    // there with the reader's words, whatever follows.
    const int open = FbReadHandler::maxDepth - 4; // FictionBook, body, section, p
    // Four elements already surround the replaced text, so open = maxDepth - 4 strongs fill the
    // limit exactly and the next one, right after the marker, is one too deep. With depth =
    // maxDepth + 1 a single strong follows the marker; with 100000 there are 100000 - maxDepth of
    // them. Both rows expect the same message at the same place, so the extra depth must change
    // nothing.
    for (int depth : {FbReadHandler::maxDepth + 1, 100000}) {
        const QString strongs = QStringLiteral("<strong>").repeated(open) + QLatin1Char('@')
                + QStringLiteral("<strong>").repeated(depth - 4 - open) + QLatin1Char('x')
                + QStringLiteral("</strong>").repeated(depth - 4);
        QTest::addRow("%d levels deep", depth)
                << "<emphasis>text</emphasis>" << strongs << false << FbReadHandler::depthMessage();
    }
}

// Applies the row's edit, turns the marker into the expected line and column, and checks the first
// message against them. Later messages are not looked at, since one fault may lead to others.
void TestFbSchemaHandler::brokenBooks()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, valid);
    QFETCH(QString, phrase);

    QString book = QString::fromUtf8(FbTest::readFile(dataPath("valid-book.fb2")));
    // replace() does nothing when it finds no match, so without this check a changed sample book
    // would be tested undamaged and the failure would point to the wrong cause.
    QVERIFY(book.contains(from));
    book.replace(from, to);
    // The first edit left "<p>Some" in place, so this second one still finds it. The marker goes
    // before the later of the two paragraphs, because an id is a duplicate only where it appears
    // again.
    if (phrase.isEmpty()) {
        // The second of two equal ids is the fault.
        book.replace(QLatin1String("<p>Some"), QLatin1String("@<p id=\"d1\">Some"));
        phrase = QStringLiteral("The id 'd1' is already used by an earlier element");
    }
    int line = 0;
    int column = 0;
    const QByteArray xml = unmark(book, &line, &column);

    FbSchemaHandler handler;
    const FbSchemaHandler::Result result = handler.validate(xml);
    // Valid does not mean an empty list: the row with the unresolved link expects this verdict
    // together with a message.
    QCOMPARE(result, valid ? FbSchemaHandler::Valid : FbSchemaHandler::DocumentInvalid);
    QVERIFY(!handler.messages().isEmpty());
    const FbSchemaMessage &first = handler.messages().first();
    QVERIFY2(first.text.contains(phrase), qPrintable(first.text));
    // Raw validator messages write names as {namespace}name; a brace left in the text means it was
    // not reworded by plainWords().
    QVERIFY2(!first.text.contains(QLatin1Char('{')), qPrintable(first.text));
    QCOMPARE(first.type, valid ? QtWarningMsg : QtCriticalMsg);
    QCOMPARE(first.line, line);
    QCOMPARE(first.column, column);
    // For an invalid document the handler's own line, column and status message repeat the first
    // entry of the list. The row that yields just a warning is left out here.
    if (!valid) {
        QCOMPARE(handler.line(), line);
        QCOMPARE(handler.column(), column);
        QCOMPARE(handler.statusMessage(), first.text);
    }
}

void TestFbSchemaHandler::everyErrorListed()
{
    const QByteArray doc = QByteArray(tinyHeader)
            + "<shelf xmlns=\"urn:quillfold:tiny\">\n"
              "<book pages=\"0\"><title>A</title></book>\n"
              "<book><title>B</title><kind>сказка</kind></book>\n"
              "<book><title>C</title></book>\n"
              "<book><kind>роман</kind></book>\n"
              "</shelf>\n";
    FbSchemaHandler handler;
    QCOMPARE(handler.validate(doc, tinySchema()), FbSchemaHandler::DocumentInvalid);
    QCOMPARE(handler.errorCount(), 3);
    const QList<FbSchemaMessage> messages = handler.messages();
    QCOMPARE(messages.size(), 3);
    QCOMPARE(messages.at(0).line, 3);
    QCOMPARE(messages.at(0).column, 1);
    QVERIFY2(messages.at(0).text.contains(QLatin1String("'pages'")),
             qPrintable(messages.at(0).text));
    QCOMPARE(messages.at(1).line, 4);
    QVERIFY2(messages.at(1).text.contains(QLatin1String("'kind'")),
             qPrintable(messages.at(1).text));
    QCOMPARE(messages.at(2).line, 6);
    // The fault is reported at <kind>, which stands where a title should be: <book> takes columns
    // 1 to 6, so <kind> starts at 7.
    QCOMPARE(messages.at(2).column, 7);
    QVERIFY2(messages.at(2).text.contains(QLatin1String("expected: 'title'")),
             qPrintable(messages.at(2).text));
    // The summary gives the number of errors and the first message, and line() also stays with the
    // first error rather than moving on to the last.
    QCOMPARE(handler.line(), 3);
    QCOMPARE(handler.summary(), QStringLiteral("3 errors; first: ") + messages.at(0).text);
}

void TestFbSchemaHandler::listLimit()
{
    // Fifty more faults than the list keeps, so that the count and the list length must differ.
    const int faults = FbSchemaHandler::listLimit + 50;
    QByteArray doc = QByteArray(tinyHeader) + "<shelf xmlns=\"urn:quillfold:tiny\">\n";
    for (int i = 0; i < faults; ++i)
        doc += "<book pages=\"0\"><title>A</title></book>\n";
    doc += "</shelf>\n";

    FbSchemaHandler handler;
    QCOMPARE(handler.validate(doc, tinySchema()), FbSchemaHandler::DocumentInvalid);
    // errorCount() goes on counting after the list is full; just the storing of messages stops.
    QCOMPARE(handler.errorCount(), faults);
    QCOMPARE(handler.messages().size(), FbSchemaHandler::listLimit);
    QCOMPARE(handler.messages().last().line, FbSchemaHandler::listLimit + 2);

    // A limit of 0 means no limit: the same document now gives a message for each fault, the last
    // on line faults + 2.
    handler.setLimit(0);
    QCOMPARE(handler.validate(doc, tinySchema()), FbSchemaHandler::DocumentInvalid);
    QCOMPARE(handler.messages().size(), faults);
    QCOMPARE(handler.messages().last().line, faults + 2);
}

// Pairs a raw validator message with the exact wording shown to the user. Some raw texts end in a
// newline and some do not, since both must give the same kind of result.
void TestFbSchemaHandler::plainWords_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("plain");

    const QString ns = QStringLiteral("{http://www.gribuser.ru/xml/fictionbook/2.0}");
    QTest::newRow("unexpected, one expected")
            << "Element '" + ns + "author': This element is not expected. Expected is ( " + ns
                    + "genre ).\n"
            << "Element 'author' is not expected here; expected: 'genre'";
    QTest::newRow("unexpected, several expected")
            << "Element '" + ns + "b': This element is not expected. Expected is one of ( " + ns
                    + "strong, " + ns + "emphasis ).\n"
            << "Element 'b' is not expected here; expected: 'strong', 'emphasis'";
    QTest::newRow("unexpected, nothing expected")
            << "Element '" + ns + "p': This element is not expected."
            << "Element 'p' is not expected here.";
    QTest::newRow("missing child")
            << "Element '" + ns + "epigraph': Missing child element(s). Expected is one of ( " + ns
                    + "p, " + ns + "poem )."
            << "Element 'epigraph' is incomplete; expected: 'p', 'poem'";
    QTest::newRow("attribute not allowed") << "Element '" + ns
                    + "p', attribute '{http://www.w3.org/1999/xlink}href': The "
                      "attribute '{http://www.w3.org/1999/xlink}href' is not allowed."
                                           << "Element 'p' may not have the attribute 'href'.";
    QTest::newRow("attribute required")
            << "Element '" + ns + "binary': The attribute 'id' is required but missing."
            << "Element 'binary' lacks the required attribute 'id'.";
    QTest::newRow("attribute value outside an enumeration")
            << "Element '" + ns
                    + "book', attribute 'kind': [facet 'enumeration'] The value 'x' "
                      "is not an element of the set {'a', 'b'}."
            << "The value 'x' of the attribute 'kind' of element 'book' is not one the schema "
               "allows: 'a', 'b'";
    // A long set is cut after eight values: of the ten here, 'a' to 'h' are shown and the other
    // two become "and 2 more". The short set in the row above is listed in full.
    QTest::newRow("element value outside a long enumeration")
            << "Element '" + ns
                    + "genre': [facet 'enumeration'] The value 'prose' is not an "
                      "element of the set {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j'}."
            << "The value 'prose' of element 'genre' is not one the schema allows: 'a', 'b', "
               "'c', 'd', 'e', 'f', 'g', 'h', and 2 more";
    // Facets other than an enumeration have no wording of their own: the element and attribute are
    // named in plain words and the raw reason is appended after a colon.
    QTest::newRow("attribute value, other facet")
            << "Element '" + ns
                    + "book', attribute 'pages': [facet 'minInclusive'] The value "
                      "'0' is less than the minimum value allowed ('1')."
            << "The value of the attribute 'pages' of element 'book' is not allowed: [facet "
               "'minInclusive'] The value '0' is less than the minimum value allowed ('1').";
    QTest::newRow("element value")
            << "Element '" + ns
                    + "lang': 'x y' is not a valid value of the atomic type 'xs:language'."
            << "The content of element 'lang' is not allowed: 'x y' is not a valid value of the "
               "atomic type 'xs:language'.";
    // The namespace is kept in this one case because it is what is wrong; elsewhere it is dropped
    // from the names.
    QTest::newRow("root in a wrong namespace")
            << "Element '{urn:x}FictionBook': No matching global declaration available for the "
               "validation root."
            << "The root element 'FictionBook' in the namespace 'urn:x' is not declared by the "
               "schema; the namespace may be wrong.";
    QTest::newRow("root without namespace")
            << "Element 'FictionBook': No matching global declaration available for the "
               "validation root."
            << "The root element 'FictionBook' has no namespace; the schema declares no such root.";
    QTest::newRow("other message, braces dropped, white space simplified")
            << "Element '" + ns + "p': Character content other than whitespace is not\n allowed."
            << "The content of element 'p' is not allowed: Character content other than "
               "whitespace is not allowed.";
    // Text that does not start with the "Element '...'" pattern passes through unchanged, apart
    // from its final newline.
    QTest::newRow("parser message as it is") << "Opening and ending tag mismatch: p line 2 and b\n"
                                             << "Opening and ending tag mismatch: p line 2 and b";
}

void TestFbSchemaHandler::plainWords()
{
    QFETCH(QString, message);
    QFETCH(QString, plain);
    QCOMPARE(FbSchemaHandler::plainWords(message), plain);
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
            << int(FbSchemaHandler::DocumentInvalid) << 4 << 3 << "kind";
    // Column 23 is where <kind> starts: <book> takes 6 characters, <title> 7, A 1 and </title> 8,
    // 22 in all.
    QTest::newRow("value outside enumeration")
            << open + "<book><title>A</title><kind>сказка</kind></book>\n</shelf>\n"
            << int(FbSchemaHandler::DocumentInvalid) << 3 << 23 << "kind";
    QTest::newRow("bad attribute value")
            << open + "<book pages=\"-3\"><title>A</title></book>\n</shelf>\n"
            << int(FbSchemaHandler::DocumentInvalid) << 3 << 1 << "pages";
    QTest::newRow("not well-formed")
            << open + "<book><title>A</book>\n</shelf>\n"
            << int(FbSchemaHandler::DocumentInvalid) << 3 << 0 << QString();
    QTest::newRow("not XML at all") << QByteArray("\x01\x02 plain words\n")
                                    << int(FbSchemaHandler::DocumentInvalid) << 2 << 1 << "";
    // XML itself predefines just lt, gt, amp, apos and quot, so nbsp is an error without a
    // declaration, familiar as it is from HTML.
    QTest::newRow("undeclared entity") << open + "<book><title>A&nbsp;</title></book>\n</shelf>\n"
                                       << int(FbSchemaHandler::DocumentInvalid) << 3 << 0 << "nbsp";
    QTest::newRow("entity the document declares")
            << "<!DOCTYPE shelf [<!ENTITY t \"Title\">]>\n" + open
                    + "<book><title>&t;</title></book>\n</shelf>\n"
            << int(FbSchemaHandler::Valid) << 0 << 0 << QString();
    QTest::newRow("external entity not read")
            << "<!DOCTYPE shelf [<!ENTITY t SYSTEM \"file:///etc/passwd\">]>\n" + open
                    + "<book><title>&t;</title><kind>&t;</kind></book>\n</shelf>\n"
            << int(FbSchemaHandler::DocumentInvalid) << 4 << 0 << "Entity 't'";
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
    // A valid document has no position or message to compare, so the row ends here.
    if (result == FbSchemaHandler::Valid) {
        QCOMPARE(handler.errorCount(), 0);
        QCOMPARE(handler.summary(), QStringLiteral("The document is valid."));
        return;
    }
    QCOMPARE(handler.line(), line);
    // Even when the row leaves the column open, a failure must carry a real, 1-based one.
    if (column > 0)
        QCOMPARE(handler.column(), column);
    else
        QVERIFY(handler.column() > 0);
    const QString message = handler.statusMessage();
    QVERIFY2(!message.isEmpty(), "a failure has a message");
    QVERIFY2(!message.contains(QLatin1String("{urn:")), qPrintable(message));
    // "root:" is how the password file usually begins, so finding it in the message would mean
    // that the external entity was loaded.
    QVERIFY2(!message.contains(QLatin1String("root:")), qPrintable("file read: " + message));
    if (!word.isEmpty())
        QVERIFY2(message.contains(word), qPrintable(message));
    QCOMPARE(handler.type(), QtCriticalMsg);
}

// Uses one handler three times, with an invalid, another invalid and a valid document, since a
// check must start from an empty state.
void TestFbSchemaHandler::secondCheckForgetsFirst()
{
    FbSchemaHandler handler;
    const QByteArray first = QByteArray(tinyHeader)
            + "<shelf xmlns=\"urn:quillfold:tiny\">\n<book pages=\"0\"><title>A</title></book>\n"
              "</shelf>\n";
    QCOMPARE(handler.validate(first, tinySchema()), FbSchemaHandler::DocumentInvalid);
    QCOMPARE(handler.line(), 3);

    const QByteArray second = QByteArray(tinyHeader)
            + "<shelf xmlns=\"urn:quillfold:tiny\">\n<book><title>A</title></book>\n"
              "\n\n<shelf/>\n</shelf>\n";
    QCOMPARE(handler.validate(second, tinySchema()), FbSchemaHandler::DocumentInvalid);
    QCOMPARE(handler.errorCount(), 1);
    QCOMPARE(handler.messages().size(), 1);
    QCOMPARE(handler.line(), 6);

    const QByteArray valid = QByteArray(tinyHeader)
            + "<shelf xmlns=\"urn:quillfold:tiny\"><book><title>A</title></book></shelf>\n";
    // A valid result must also clear what the failure before it left behind: the list is empty and
    // the line is back to 0.
    QCOMPARE(handler.validate(valid, tinySchema()), FbSchemaHandler::Valid);
    QVERIFY(handler.messages().isEmpty());
    QCOMPARE(handler.line(), 0);
}

// Covers where a schema, and whatever it includes or imports, may come from. An include of another
// resource works, while a file: or http: reference inside a resource makes the whole schema
// invalid, with the refused URL in the message.
void TestFbSchemaHandler::schemas_data()
{
    QTest::addColumn<QUrl>("schema");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("phrase"); // of the first message

    QTest::newRow("resource") << tinySchema() << int(FbSchemaHandler::Valid) << QString();
    QTest::newRow("resource including a resource")
            << testSchema("include-resource.xsd") << int(FbSchemaHandler::Valid) << QString();
    QTest::newRow("broken resource")
            << testSchema("broken.xsd") << int(FbSchemaHandler::SchemaInvalid) << "noSuchType";
    QTest::newRow("resource that does not exist")
            << testSchema("none.xsd") << int(FbSchemaHandler::SchemaInvalid)
            << "'qrc:/test/none.xsd', which is not among the program's resources";
    QTest::newRow("file of the disk")
            << QUrl::fromLocalFile(dataPath("tiny.xsd")) << int(FbSchemaHandler::SchemaInvalid)
            << "is not among the program's resources";
    QTest::newRow("resource including a file: URL")
            << testSchema("include-file.xsd") << int(FbSchemaHandler::SchemaInvalid)
            << "'file://" + dataPath("part.xsd") + "', which is not among the program's resources";
    QTest::newRow("resource importing an http: URL")
            << testSchema("import-http.xsd") << int(FbSchemaHandler::SchemaInvalid)
            << QStringLiteral("'http://127.0.0.1:%1/part.xsd', which is not among the program's "
                              "resources")
                       .arg(FB_HTTP_PORT);
}

void TestFbSchemaHandler::schemas()
{
    QFETCH(QUrl, schema);
    QFETCH(int, result);
    QFETCH(QString, phrase);

    // The web server the http: import names; it must not be asked.
    QTcpServer server;
    // The port cannot be chosen freely, because import-http.xsd names it and the expected message
    // quotes it. If another program holds the port, listen() fails and the check for a connection
    // is left out, but the verdict and the message are still tested.
    const bool listening = server.listen(QHostAddress::LocalHost, FB_HTTP_PORT);

    // The two schemas expected to work accept different content: the tiny one wants books, the
    // including one takes plain text in the shelf. For the other rows the content does not matter,
    // as the schema fails first.
    const QByteArray doc = QByteArray(tinyHeader) + "<shelf xmlns=\"urn:quillfold:tiny\">"
            + (schema == tinySchema() ? "<book><title>A</title></book>" : "text") + "</shelf>\n";
    FbSchemaHandler handler;
    QCOMPARE(int(handler.validate(doc, schema)), result);
    if (!phrase.isEmpty())
        QVERIFY2(handler.statusMessage().contains(phrase), qPrintable(handler.statusMessage()));
    // A connection attempt would wait in the server's queue, so asking after the validation is
    // enough. The 100 ms wait is spent in full whenever the test passes.
    if (listening)
        QVERIFY2(!server.waitForNewConnection(100), "the web server was asked for the schema");
}

// An empty path means the URL is refused. Only qrc: URLs without a host give a path, and ".." is
// resolved within the resources, so qrc:/fb2/../x.xsd becomes :/x.xsd and cannot lead to the disk.
void TestFbSchemaHandler::resourcePath_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("path");

    QTest::newRow("resource") << "qrc:/fb2/FictionBookGenres.xsd"
                              << ":/fb2/FictionBookGenres.xsd";
    QTest::newRow("resource, up and out") << "qrc:/fb2/../x.xsd"
                                          << ":/x.xsd";
    QTest::newRow("file") << "file:///etc/passwd" << QString();
    QTest::newRow("plain path") << "/etc/passwd" << QString();
    QTest::newRow("relative path") << "FictionBookGenres.xsd" << QString();
    QTest::newRow("http") << "http://example.org/FictionBook.xsd" << QString();
    QTest::newRow("resource with a host") << "qrc://example.org/fb2/x.xsd" << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestFbSchemaHandler::resourcePath()
{
    QFETCH(QString, url);
    QFETCH(QString, path);
    QCOMPARE(FbSchemaResolver::resourcePath(url), path);
}

// Only the encoding named in the XML declaration may change. The value becomes "UTF-8" in double
// quotes while spacing and other attributes stay as written, and the word encoding in an attribute
// or in text is left alone.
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
    // Read as windows-1251, the UTF-8 bytes of 'повесть' would turn its 7 letters into 14
    // characters, which match no value of the enumeration.
    QCOMPARE(handler.validate(FbSchemaHandler::utf8Document(text), tinySchema()),
             FbSchemaHandler::Valid);
}

// Tests the check of a list of files: the lines it prints and the status it returns, which is 0 if
// all files are valid, 1 if a file is invalid or cannot be read, and 2 if the schema itself is
// unusable.
void TestFbSchemaHandler::checkFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The QFile closes when the lambda returns, which flushes the data, so each file is complete
    // on disk before the check reads it.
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
                    "\n<book pages=\"x\"><title>A</title></book></shelf>\n");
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

    // Returns the status and passes the output back as separate lines; empty parts are skipped, so
    // the final newline adds no entry.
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
    // One line for the good file, two for the two errors of the bad one and one for the missing
    // one: a failure does not stop the files after it from being checked.
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.at(0), good + ": valid");
    QVERIFY2(lines.at(1).startsWith(bad
                                    + ":4:1: Element 'kind' is not expected here; expected: "
                                      "'title'"),
             qPrintable(lines.at(1)));
    QVERIFY2(lines.at(2).startsWith(bad + ":5:1: The value of the attribute 'pages'"),
             qPrintable(lines.at(2)));
    QVERIFY2(lines.at(3).startsWith(missing + ": "), qPrintable(lines.at(3)));
    // The 2 stands for the ": " after the name, so the line must also give a reason.
    QVERIFY(lines.at(3).size() > missing.size() + 2);

    QCOMPARE(run({missing}, tinySchema(), &lines), 1);
    QCOMPARE(run({good}, testSchema("broken.xsd"), &lines), 2);
    // With a broken schema the file gets no line of its own, as nothing can be said about it.
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.at(0).startsWith(QLatin1String("Schema is not valid: ")),
             qPrintable(lines.at(0)));
}

// The ways a document can point to a schema or DTD of its own. @DIR@ and @PORT@ are filled in by
// the test, since the folder and the port are known only at run time; a leading @DOCTYPE marks
// text that belongs before the root element instead of in its attributes.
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
    QTest::newRow("DTD on the web")
            << "@DOCTYPE"
               "<!DOCTYPE shelf SYSTEM \"http://127.0.0.1:@PORT@/shelf.dtd\">\n";
}

void TestFbSchemaHandler::schemaHintsIgnored()
{
    QFETCH(QString, attribute);

    // The book names a schema of its own that would reject it; only ours counts.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile other(dir.filePath("other.xsd"));
    QVERIFY(other.open(QIODevice::WriteOnly));
    // This schema describes the same shelf element but types it as an integer, so a shelf with a
    // book in it would be rejected if the hint were followed.
    other.write("<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
                "targetNamespace=\"urn:quillfold:tiny\"><xs:element name=\"shelf\" "
                "type=\"xs:int\"/></xs:schema>");
    other.close();

    // A local web server that would hand out the same schema; it must not be asked.
    QTcpServer server;
    // With no port given, the system picks a free one, so listening can be required here, unlike
    // in schemas().
    QVERIFY(server.listen(QHostAddress::LocalHost));

    // The placeholders are filled in before the DOCTYPE row is split off, because that row
    // contains @PORT@ too.
    attribute.replace(QLatin1String("@DIR@"), dir.path());
    attribute.replace(QLatin1String("@PORT@"), QString::number(server.serverPort()));
    QByteArray doctype;
    if (attribute.startsWith(QLatin1String("@DOCTYPE"))) {
        // Skips the 8 characters of "@DOCTYPE"; the rest is the real declaration, and the root
        // element then gets no hint attribute.
        doctype = attribute.mid(8).toUtf8();
        attribute.clear();
    }
    const QByteArray doc = QByteArray(tinyHeader) + doctype
            + "<shelf xmlns=\"urn:quillfold:tiny\" "
              "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
            + attribute.toUtf8() + "><book><title>A</title></book></shelf>\n";
    FbSchemaHandler handler;
    QCOMPARE(handler.validate(doc, tinySchema()), FbSchemaHandler::Valid);

    // The same document is checked again as a file next to other.xsd, because validate() gets
    // bytes without a location, and a relative hint such as other.xsd can lead to that schema only
    // when the book has a folder.
    const QString book = dir.filePath("book.xml");
    QFile f(book);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(doc);
    f.close();
    QString out;
    QTextStream stream(&out);
    QCOMPARE(FbSchemaHandler::checkFiles({book}, stream, tinySchema()), 0);
    QCOMPARE(out, book + ": valid\n");
    QVERIFY2(!server.waitForNewConnection(100), "the web server was asked");
}

// One row for each book of the corpus, with the verdict recorded for it, so a failure names the
// book.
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

    // A real book is checked as the file it is, in its own encoding.
    FbSchemaHandler handler;
    const FbSchemaHandler::Result result = handler.validate(FbTest::readFile(path));
    // Tested on its own because the comparison below knows only valid and not valid: with an
    // unusable schema, each book recorded as invalid would seem to agree.
    QVERIFY2(result != FbSchemaHandler::SchemaInvalid, qPrintable(handler.statusMessage()));
    QVERIFY2((result == FbSchemaHandler::Valid) == valid,
             qPrintable(QStringLiteral("line %1: %2")
                                .arg(handler.line())
                                .arg(handler.statusMessage())));
}

// Runs the tests on a QCoreApplication, so no display is needed. The .moc file has to be included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestFbSchemaHandler)
#include "tst_fbschemahandler.moc"
