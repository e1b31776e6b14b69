/*
 * Checks how the results of a library run are summed up and written out. FbLibrarySummary reduces
 * each error message to its kind by taking out what differs from book to book, then counts books
 * by status and by kind; the tests feed it made-up results and read back counts and text.
 * FbLibraryOutput turns one result into plain lines or into a single line of JSON, and the tests
 * compare exact bytes or parse the line again. No book is read here: results are built by hand.
 */
#include "fblibraryoutput.h"
#include "fblibrarysummary.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

// Declaring the element type is enough: Qt then knows QList<FbLibraryMessage> too, which is the
// type of a column in textLines_data().
Q_DECLARE_METATYPE(FbLibraryMessage)

namespace {

FbLibraryResult result(const QString &path, FbLibraryResult::Status status,
                       const QList<FbLibraryMessage> &messages = {})
{
    FbLibraryResult r;
    r.path = path;
    // The source is what stands before the first "!": "b.zip!c.fb2" gives "b.zip", and a path
    // without "!" is its own source.
    r.source = path.section('!', 0, 0);
    r.status = status;
    r.messages = messages;
    return r;
}

} // namespace

class tst_FbLibrarySummary : public QObject
{
    Q_OBJECT

private slots:
    void kind_data();
    void kind();
    void counts();
    void textLines_data();
    void textLines();
    void jsonLine();
};

// The names column holds the paths that belong to the book and may turn up in a message. They are
// replaced by "…", so that the same trouble in two books gives one kind.
void tst_FbLibrarySummary::kind_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("kind");

    // The list of expected elements depends on where in the book the error is, so it would split
    // one kind into many.
    QTest::newRow("what is expected is left out")
            << "Element 'book-title' is not expected here; expected: 'genre'" << QStringList()
            << "Element 'book-title' is not expected here";
    // The value goes but the element's name stays, because a maintainer of a library wants 'genre'
    // and 'lang' counted apart. The list of allowed values after the colon is cut.
    QTest::newRow("the value differs from book to book")
            << "The value 'sf_fantasy_city' of element 'genre' is not one the schema allows: "
               "a, b, and 300 more"
            << QStringList() << "The value '…' of element 'genre' is not one the schema allows";
    // The detail after the colon holds a line number and is cut. The next row has a detail without
    // one, which stays.
    QTest::newRow("line numbers in a parser's message")
            << "Opening and ending tag mismatch: p line 3 and section" << QStringList()
            << "Opening and ending tag mismatch";
    QTest::newRow("a plain detail after a colon stays")
            << "xmlParseEntityRef: no name" << QStringList() << "xmlParseEntityRef: no name";
    QTest::newRow("duplicate ids")
            << "The id 'n1' is already used by an earlier element; each id must be unique."
            << QStringList() << "The id '…' is already used by an earlier element";
    // The reason after the colon is kept, and the closing full stop is dropped.
    QTest::newRow("the book's own path is left out")
            << "Cannot read file /srv/lib/a.fb2: Permission denied."
            << QStringList{"/srv/lib/a.fb2"} << "Cannot read file …: Permission denied";
    // "/srv/lib/x" is the beginning of "/srv/lib/x.zip". Replaced in the order given, the shorter
    // one would leave "….zip" behind, so the longer has to go first.
    QTest::newRow("the archive's path, the longer name first")
            << "The archive /srv/lib/x.zip cannot be read: it is not a zip archive, or a damaged "
               "one (QuaZip error -103)."
            << QStringList{"/srv/lib/x", "/srv/lib/x.zip"} << "The archive … cannot be read";
    // Just the quoted name is replaced; the type in brackets stays and keeps kinds for different
    // formats apart.
    QTest::newRow("a picture's name")
            << "The picture 'cover.gif' (image/gif) cannot be decoded." << QStringList()
            << "The picture '…' (image/gif) cannot be decoded";
    // The line break and the two spaces after it become one space, so a kind stays on one line of
    // the summary.
    QTest::newRow("line breaks and runs of spaces")
            << "Input is not proper UTF-8,\n  indicate encoding !" << QStringList()
            << "Input is not proper UTF-8, indicate encoding !";
}

void tst_FbLibrarySummary::kind()
{
    QFETCH(QString, message);
    QFETCH(QStringList, names);
    QFETCH(QString, kind);
    QCOMPARE(FbLibrarySummary::kind(message, names), kind);
}

void tst_FbLibrarySummary::counts()
{
    FbLibrarySummary summary;
    // The values are, in order: whether it is a warning, the line, the column and the text.
    const FbLibraryMessage notExpected{false, 3, 1,
                                       "Element 'x' is not expected here; expected: 'a'"};
    // Differs from the one before in its place and in what was expected, both of which a kind
    // leaves out, so the two are one kind.
    const FbLibraryMessage notExpectedElsewhere{false, 9, 1,
                                                "Element 'x' is not expected here; expected: 'b'"};
    const FbLibraryMessage entity{false, 2, 5, "Entity 'nbsp' not defined"};
    const FbLibraryMessage warning{true, 2, 5,
                                   "The link '#a' leads to no element of the document."};
    // This book has the same kind twice and adds 1 to it; b.zip!c.fb2 adds the other 1, which
    // makes the 2 expected below.
    summary.add(
            result("a.fb2", FbLibraryResult::Invalid, {notExpected, notExpectedElsewhere, entity}));
    summary.add(result("b.zip!c.fb2", FbLibraryResult::Invalid, {notExpected}));
    summary.add(result("d.fb2", FbLibraryResult::Valid, {warning}));
    // The message repeats the result's own path, so add() has to take the names from the result
    // for the kind to read "The archive … holds no FB2 book".
    summary.add(result("e.zip", FbLibraryResult::Unreadable,
                       {{false, 0, 0, "The archive e.zip holds no FB2 book."}}));
    QCOMPARE(summary.books(), 4);
    QCOMPARE(summary.valid(), 1);
    QCOMPARE(summary.invalid(), 2);
    QCOMPARE(summary.unreadable(), 1);
    QVERIFY(!summary.allValid());
    // Counted once a book however often it has the kind; warnings are no errors.
    using Kinds = QList<QPair<QString, qint64>>;
    // The kind found in most books comes first. The warning about '#a' is in none of them.
    QCOMPARE(summary.kinds(),
             (Kinds{{"Element 'x' is not expected here", 2},
                    {"Entity 'nbsp' not defined", 1},
                    {"The archive … holds no FB2 book", 1}}));
    // Four books in 2.0 seconds make the 2.0 books per second at the end of the text.
    const QString text = summary.text(2.0);
    QVERIFY2(text.startsWith("4 books: 1 valid, 2 invalid, 1 unreadable.\n"), qPrintable(text));
    QVERIFY2(text.contains("\n  2  Element 'x' is not expected here\n  1  Entity"),
             qPrintable(text));
    QVERIFY2(text.endsWith("2.0 s, 2.0 books per second.\n"), qPrintable(text));

    // Messages that name a book by its file name alone are one kind for all of them.
    FbLibrarySummary converted;
    // Changes the words of the text, not the counting: valid books are called written, invalid
    // ones not valid and not written, unreadable ones failed.
    converted.setConverts(true);
    converted.add(result("lib/a.docx", FbLibraryResult::Unreadable,
                         {{false, 0, 0, "The file a.docx cannot be imported: it is not a zip."}}));
    // The message says b.docx while the path is lib/m.zip!d/b.docx, so the part after the last '/'
    // has to count as a name of the book too.
    converted.add(result("lib/m.zip!d/b.docx", FbLibraryResult::Unreadable,
                         {{false, 0, 0, "The file b.docx cannot be imported: it is not a zip."}}));
    converted.add(result("lib/c.txt", FbLibraryResult::Valid));
    QCOMPARE(converted.kinds(), (Kinds{{"The file … cannot be imported: it is not a zip", 2}}));
    QVERIFY2(converted.text(1).startsWith(
                     "3 books: 1 written, 0 not valid and not written, 2 failed.\n"),
             qPrintable(converted.text(1)));

    FbLibrarySummary good;
    good.add(result("a.fb2", FbLibraryResult::Valid));
    QVERIFY(good.allValid());
    // Skipped books weigh on the outcome: after ten of them, one set apart by the second argument,
    // allValid() is false although the one book added is valid.
    good.addSkipped(10, 1);
    QVERIFY(!good.allValid());
    QVERIFY(good.text(1).contains("10 books already in the report were skipped; 1 of them"));
}

void tst_FbLibrarySummary::textLines_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QList<FbLibraryMessage>>("messages");
    QTest::addColumn<QByteArray>("lines");

    QTest::newRow("valid with a warning")
            << "a.zip!b.fb2" << int(FbLibraryResult::Valid)
            << QList<FbLibraryMessage>{{true, 4, 0, "The link '#x' leads nowhere."}}
            << QByteArray("a.zip!b.fb2: valid\na.zip!b.fb2:4:1: warning: The link '#x' leads "
                          "nowhere.\n");
    QTest::newRow("errors with and without a place")
            << "b.fb2" << int(FbLibraryResult::Invalid)
            << QList<FbLibraryMessage>{{false, 2, 7, "First."}, {false, 0, 0, "Second."}}
            << QByteArray("b.fb2:2:7: First.\nb.fb2: Second.\n");
    QTest::newRow("unreadable") << "c.zip" << int(FbLibraryResult::Unreadable)
                                << QList<FbLibraryMessage>{{false, 0, 0,
                                                            "The archive c.zip holds no FB2 book."}}
                                << QByteArray("c.zip: The archive c.zip holds no FB2 book.\n");
    // Each line break, in the path as in the message, becomes the bytes EF BF BD, which are U+FFFD
    // in UTF-8. The expected literal is split after the first of them because a hex escape takes
    // in all hex digits that follow, and "d.zip" starts with one.
    QTest::newRow("a line break in an entry's name cannot forge a line")
            << "d.zip!x.fb2\nd.zip!y.fb2: valid" << int(FbLibraryResult::Invalid)
            << QList<FbLibraryMessage>{{false, 1, 1, "Bad\nworse."}}
            << QByteArray("d.zip!x.fb2\xef\xbf\xbd"
                          "d.zip!y.fb2: valid:1:1: Bad\xef\xbf\xbdworse.\n");
}

void tst_FbLibrarySummary::textLines()
{
    QFETCH(QString, path);
    // The status travels through the table as an int, a type Qt Test knows without a declaration,
    // and is turned back for the call.
    QFETCH(int, status);
    QFETCH(QList<FbLibraryMessage>, messages);
    QFETCH(QByteArray, lines);
    QCOMPARE(FbLibraryOutput::textLines(result(path, FbLibraryResult::Status(status), messages)),
             lines);
}

void tst_FbLibrarySummary::jsonLine()
{
    // The quotes and the line break in the name must be escaped for the line to stay one line and
    // parse back to the same path.
    FbLibraryResult r = result("a.zip!\"odd\"\nname.fb2", FbLibraryResult::Invalid,
                               {{false, 3, 4, "Bad."}, {true, 5, 6, "Odd."}});
    r.size = 1234;
    r.encoding = "windows-1251";
    r.seconds = 0.25;
    const QByteArray line = FbLibraryOutput::jsonLine(r);
    QVERIFY(line.endsWith('\n'));
    // One break, the one at the end: a reader may then take the output line by line.
    QCOMPARE(line.count('\n'), 1);
    QJsonParseError error;
    const QJsonObject object = QJsonDocument::fromJson(line, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    // Looked for in the raw bytes, because a parsed QJsonObject keeps its keys sorted and no
    // longer tells which was written first.
    QVERIFY(line.startsWith("{\"path\":"));
    QCOMPARE(object.value("path").toString(), r.path);
    QCOMPARE(object.value("size").toInt(), 1234);
    QCOMPARE(object.value("encoding").toString(), QString("windows-1251"));
    QCOMPARE(object.value("status").toString(), QString("invalid"));
    // The default is true, so a key that is missing or not a boolean fails the check instead of
    // passing as false.
    QCOMPARE(object.value("valid").toBool(true), false);
    QCOMPARE(object.value("seconds").toDouble(), 0.25);
    // QJsonObject sorts its keys, so column, line and message come in this order however they were
    // written. The warning must not be among the errors.
    QCOMPARE(QJsonDocument(object.value("errors").toArray()).toJson(QJsonDocument::Compact),
             QByteArray("[{\"column\":4,\"line\":3,\"message\":\"Bad.\"}]"));
    QCOMPARE(object.value("warnings").toArray().size(), 1);
    QVERIFY(!object.contains("findings"));
    // With the flag set, the keys of the report appear at the top level of the line, beside path
    // and status.
    r.reported = true;
    r.report = QJsonObject{{"findings", QJsonArray{}}};
    QVERIFY(QJsonDocument::fromJson(FbLibraryOutput::jsonLine(r)).object().contains("findings"));
}

QTEST_GUILESS_MAIN(tst_FbLibrarySummary)
#include "tst_fblibrarysummary.moc"
