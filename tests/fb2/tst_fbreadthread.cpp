/*
 * Runs whole books through the threaded FB2 reader and checks what reaches the page: the HTML, the
 * store of pictures, and the warnings or errors with their row, column and message. A test builds
 * a page, attaches signal spies to it, starts the reader and lets the event loop run until the
 * reader object is gone, since the results are delivered through that loop. Expected content comes
 * from fixed strings or from a second, independent XML parser. Other tests delete the page in the
 * middle of a read, or watch that the main thread stays responsive. Corpus tests do the same with
 * book files on disk, guided by a manifest that is loaded before they run.
 */
#include "fbreadthread.h"
#include "fbstore.h"
#include "fbtestreader.h"
#include "fbtestsupport.h"

#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTextCodec>
#include <QTimer>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// Records the problem signals of one page. A spy holds only what is emitted after it was made, so
// a test builds this before it starts the reader.
struct Diagnostics
{
    explicit Diagnostics(FbTestReaderPage *page)
        : warnings(page, &FbTestReaderPage::warning)
        , errors(page, &FbTestReaderPage::error)
        , fatals(page, &FbTestReaderPage::fatal)
    { }
    // Warnings are left out on purpose: a book read with a warning still counts as read, and
    // readToEnd() relies on that.
    int problems() const { return errors.count() + fatals.count(); }
    // The first error or fatal error: row, column, message.
    QList<QVariant> first() const
    {
        // A fatal error goes before an ordinary one, whatever their order in time. With neither
        // the list is empty, so callers look at problems() before they take a row or column from
        // it.
        return !fatals.isEmpty()    ? fatals.first()
                : !errors.isEmpty() ? errors.first()
                                    : QList<QVariant>();
    }
    QSignalSpy warnings;
    QSignalSpy errors;
    QSignalSpy fatals;
};

// Starts a reader and returns it with its store, so a test can watch them go.
FbReadThread *start(FbTestReaderPage *page, QIODevice *input, QPointer<FbStore> *store = nullptr)
{
    // The device is handed over here; no test reads, closes or deletes it afterwards.
    FbReadThread::execute(page, QString(), input);
    const auto threads = page->findChildren<FbReadThread *>();
    // Children are listed in the order they were added, so the last reader is the one just
    // started, even if an earlier one still hangs on the page.
    FbReadThread *thread = threads.isEmpty() ? nullptr : threads.last();
    // The store is looked up at once, while it is still a child of the reader. The QPointer turns
    // null when the store is deleted, which is how tests see it go.
    if (thread && store)
        *store = thread->findChild<FbStore *>();
    return thread;
}

// Runs one read to its end: the html signal or a parse problem, and the reader gone.
bool readToEnd(FbTestReaderPage &page, Diagnostics &diagnostics, QIODevice *input,
               QPointer<FbStore> *store = nullptr)
{
    // A guarded pointer, because the reader is deleted while this function waits; a plain pointer
    // would dangle and could not tell that the reader has gone.
    QPointer<FbReadThread> thread = start(&page, input, store);
    // Checked before the wait: a reader that was never there looks the same to the guarded pointer
    // as one that has finished.
    if (!thread)
        return false;
    // The wait runs the event loop, which the reader needs to deliver its signals to the page and
    // to be deleted. After 20 seconds the read counts as failed.
    if (!QTest::qWaitFor([&]() { return thread.isNull(); }, 20000))
        return false;
    // Delivers whatever is still queued for the page once the reader has gone, so that the counts
    // below are final.
    QCoreApplication::processEvents();
    // Exactly one html signal: none means a failed read, and a second one would be a fault too.
    return page.htmlCount == 1 && diagnostics.problems() == 0;
}

// Makes a well-formed book of any size: numbered paragraphs in one section, then pictures named
// b0, b1 and so on, each of binarySize bytes before base64 adds a third.
QByteArray bigBook(int paragraphs, int binaries, int binarySize)
{
    QByteArray xml = "<FictionBook><body><section>";
    for (int i = 0; i < paragraphs; ++i)
        xml += "<p>Paragraph <strong>" + QByteArray::number(i) + "</strong> of the book.</p>\n";
    xml += "</section></body>";
    QByteArray bytes(binarySize, 'x');
    for (int i = 0; i < binaries; ++i) {
        // The first byte carries the number of the picture, so up to 256 pictures differ from each
        // other and a mixed-up one shows.
        bytes[0] = char(i);
        xml += "<binary id=\"b" + QByteArray::number(i) + "\">" + bytes.toBase64() + "</binary>\n";
    }
    return xml + "</FictionBook>";
}

// What an independent parser finds in a book: the decoded binaries by id (a later
// one replacing an earlier one) and all text of the description and bodies, with
// XML white space removed.
struct Oracle
{
    // Only children of the root that have an id get in here, also when their data is empty.
    QHash<QString, QByteArray> binaries;
    QString text;
    // Stays false for a book the parser could not read to its end. Tests check it first, so that a
    // bad test book is not taken for a fault of the reader.
    bool ok = false;
};

// Walks the book once and sorts its characters by depth: the root is 1, and its children, such as
// a body or a binary, are 2. What a depth 2 element is decides where the text below it goes.
Oracle oracle(const QByteArray &data)
{
    Oracle result;
    QXmlStreamReader reader(data);
    // Names are then compared as written, prefix included, and a prefix that was not declared is
    // no error.
    reader.setNamespaceProcessing(false);
    int depth = 0;
    QString binaryId;
    QString base64;
    bool inBinary = false;
    bool inStyle = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            // A binary deeper down sets no flag. In FictionBook, body, section, binary it stands
            // at depth 4, so its base64 counts as text of the body.
            if (depth == 2) {
                // Lower case makes BINARY and binary the same, as the reader is expected to treat
                // them.
                const QString name = reader.qualifiedName().toString().toLower();
                inBinary = name == QLatin1String("binary");
                inStyle = name == QLatin1String("stylesheet");
                binaryId = reader.attributes().value(QLatin1String("id")).toString();
                // Without this the text of one binary would run into the next.
                base64.clear();
            }
            break;
        case QXmlStreamReader::EndElement:
            // The end tag is handled before the depth goes down, so it is seen at the same depth
            // as its start tag. A binary without an id is dropped.
            if (depth == 2 && inBinary && !binaryId.isEmpty())
                result.binaries.insert(binaryId, QByteArray::fromBase64(base64.toLatin1()));
            // Cleared only when the depth 2 element itself ends; an element inside a stylesheet
            // must not turn the text after it into book text.
            if (depth == 2)
                inBinary = inStyle = false;
            --depth;
            break;
        case QXmlStreamReader::Characters:
            // Character data may come in pieces, split by a comment for instance, so it is added
            // up and decoded at the end tag. Text between the children of the root, at depth 1, is
            // taken by neither branch.
            if (depth == 2 && inBinary)
                base64 += reader.text();
            else if (depth >= 2 && !inBinary && !inStyle)
                result.text += reader.text();
            break;
        default:
            break;
        }
    }
    // The loop also ends at an error, so the end alone does not tell that the book was read in
    // full.
    result.ok = !reader.hasError();
    // Just the four XML white space characters go. A no-break space stays and is compared, as it
    // belongs to the text.
    result.text.remove(QRegularExpression(QStringLiteral("[ \t\r\n]")));
    return result;
}

// The text of the page body with XML white space removed.
QString pageText(const QString &html)
{
    // The page is read with an XML parser, so this also demands that the HTML the reader makes is
    // well-formed.
    QXmlStreamReader reader(html);
    reader.setNamespaceProcessing(false);
    QString text;
    bool inBody = false;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        // Text before the body, such as a title in the head, is skipped. The flag is not taken
        // back, because nothing but white space is expected after the body.
        if (token == QXmlStreamReader::StartElement
            && reader.qualifiedName() == QLatin1String("body"))
            inBody = true;
        else if (token == QXmlStreamReader::Characters && inBody)
            text += reader.text();
    }
    // The message takes the place of the text, so the caller's comparison fails and shows the
    // reason.
    if (reader.hasError())
        return QStringLiteral("(page text is not well-formed: %1)").arg(reader.errorString());
    return text.remove(QRegularExpression(QStringLiteral("[ \t\r\n]")));
}

} // namespace

// Each test makes its own page and reader; the one thing they share is the table of corpus rows.
class TestFbReadThread : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void blankBook();
    void binariesArriveBeforeHtml();
    void encodings_data();
    void encodings();
    void readWithWarning_data();
    void readWithWarning();
    void wideReferencesOutsideText();
    void sourceTextIsUsedUnchanged();
    void badInput_data();
    void badInput();
    void picturesText_data();
    void picturesText();
    void placesAfterPicturesText_data();
    void placesAfterPicturesText();
    void deepButReasonableNesting();
    void declaredEntitiesAreExpanded();
    void externalEntityIsNotFetched();
    void pageGoesWhileReading_data();
    void pageGoesWhileReading();
    void pageGoesWithResultPending();
    void largeBookLeavesTheEventLoopRunning();
    void corpusWellFormed_data();
    void corpusWellFormed();
    void corpusMalformed_data();
    void corpusMalformed();

private:
    // Book name to the line where its problem is expected. Filled by initTestCase(), which Qt Test
    // runs before the data functions that read it. A name not listed gives 0, which means that the
    // line is not checked.
    QHash<QString, int> m_corpusRows;
};

void TestFbReadThread::initTestCase()
{
    // Expected problem lines of the malformed books, as the corpus manifest gives them.
    const QString shared = FbTest::sharedDir();
    // Without the corpus or its manifest the table stays empty and the tests on built-in books run
    // all the same.
    if (shared.isEmpty())
        return;
    QFile manifest(shared + QLatin1String("/corpus/MANIFEST.tsv"));
    if (!manifest.open(QIODevice::ReadOnly))
        return;
    // From a verdict such as "no: 12: some reason" this takes the 12.
    const QRegularExpression re(QStringLiteral("^no: (\\d+):"));
    while (!manifest.atEnd()) {
        const QStringList cols = QString::fromUtf8(manifest.readLine()).split(QLatin1Char('\t'));
        // The verdict is the seventh column, so shorter lines are passed over. The first column is
        // the name of the book.
        if (cols.size() > 6) {
            const QRegularExpressionMatch m = re.match(cols.at(6));
            if (m.hasMatch())
                m_corpusRows.insert(cols.at(0), m.captured(1).toInt());
        }
    }
}

void TestFbReadThread::blankBook()
{
    FbTestReaderPage page;
    Diagnostics diagnostics(&page);
    auto file = new QFile(QStringLiteral(":blank.fb2"));
    QVERIFY(file->open(QIODevice::ReadOnly));
    QVERIFY(readToEnd(page, diagnostics, file));
    // The reader has been deleted by now, so a store still alive here shows that a successful read
    // leaves it to the page.
    QVERIFY(page.store);
    QCOMPARE(page.store->count(), 0);
    const QString body = page.text.mid(page.text.indexOf(QLatin1String("<body>")));
    // The description, the titled body and the section must follow each other with only white
    // space between them, up to the end of the page. The dot has to match line breaks, as each
    // part may run over several lines.
    const QRegularExpression shape(
            QStringLiteral("^<body>\\s*<fb:description>.*</"
                           "fb:description>\\s*<fb:body>\\s*<fb:title>\\s*<p>.*"
                           "</p>\\s*</fb:title>\\s*<fb:section>\\s*<p>.*</p>\\s*</fb:section>\\s*</"
                           "fb:body>\\s*"
                           "</body>\\s*</html>\\s*$"),
            QRegularExpression::DotMatchesEverythingOption);
    QVERIFY2(shape.match(body).hasMatch(), qPrintable(body));
    QVERIFY(page.text.contains(
            QString::fromUtf8("<fb:book-title>Заголовок книги</fb:book-title>")));
}

void TestFbReadThread::binariesArriveBeforeHtml()
{
    FbTestReaderPage page;
    Diagnostics diagnostics(&page);
    QVERIFY(readToEnd(page, diagnostics, FbTest::readBuffer(bigBook(3, 3, 5000))));
    // The count the page took when the html signal came, not the one at the end, proves the order:
    // the page can ask for its pictures as soon as it has the HTML.
    QCOMPARE(page.binariesAtHtml, 3);
    // Pictures keep their order in the book, so index 2 is the third one.
    QCOMPARE(page.store->at(2)->name(), QStringLiteral("b2"));
    QByteArray expected(5000, 'x');
    expected[0] = char(2);
    QCOMPARE(page.store->data(QStringLiteral("b2")), expected);
}

void TestFbReadThread::encodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    const QString russian = QString::fromUtf8("Ёлка и ёж");
    // The first name is the label written in the declaration and the second the codec that makes
    // the bytes. They differ for the "utf8" label, which must be understood as UTF-8.
    auto declared = [&](const char *name, const char *codec) {
        return QByteArray("<?xml version=\"1.0\" encoding=\"") + name
                + "\"?>\n<FictionBook><body><p>"
                + QTextCodec::codecForName(codec)->fromUnicode(russian)
                + "</p></body></FictionBook>";
    };
    QTest::newRow("windows-1251") << declared("windows-1251", "windows-1251") << russian;
    QTest::newRow("KOI8-R") << declared("KOI8-R", "KOI8-R") << russian;
    QTest::newRow("upper-case UTF-8") << declared("UTF-8", "UTF-8") << russian;
    QTest::newRow("utf8 label") << declared("utf8", "UTF-8") << russian;
    QTest::newRow("ISO-8859-1") << QByteArray(
            "<?xml version='1.0' encoding='ISO-8859-1'?><FictionBook><body><p>caf\xe9"
            "</p></body></FictionBook>")
                                << QString::fromUtf8("café");
    QTest::newRow("byte-order mark without declaration")
            << QByteArray("\xEF\xBB\xBF<FictionBook><body><p>") + russian.toUtf8()
                    + "</p></body></FictionBook>"
            << russian;
    {
        const QString xml
                = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><FictionBook>"
                                 "<body><p>")
                + russian + QStringLiteral("</p></body></FictionBook>");
        QByteArray utf16("\xFF\xFE");
        // The units are copied as they lie in memory, two bytes each, which agrees with the FF FE
        // mark on a little-endian machine.
        utf16.append(reinterpret_cast<const char *>(xml.utf16()), xml.size() * 2);
        QTest::newRow("UTF-16 with byte-order mark") << utf16 << russian;
    }
    // A book saved in a single-byte encoding holds its emoji as character references.
    const QString emoji = QString::fromUtf8("Ёж \U0001F600");
    // Takes the windows-1251 book and swaps its Russian bytes for others that end in a reference,
    // since the encoding itself has no emoji.
    QTest::newRow("hexadecimal reference above U+FFFF")
            << declared("windows-1251", "windows-1251")
                       .replace(QTextCodec::codecForName("windows-1251")->fromUnicode(russian),
                                QTextCodec::codecForName("windows-1251")
                                                ->fromUnicode(QString::fromUtf8("Ёж "))
                                        + "&#x1F600;")
            << emoji;
    // 128512 is 0x1F600, so the result must be the same as for the hexadecimal form.
    QTest::newRow("decimal reference above U+FFFF") << QByteArray("<FictionBook><body><p>")
                    + QString::fromUtf8("Ёж ").toUtf8() + "&#128512;</p></body></FictionBook>"
                                                    << emoji;
    // D83D and DE00 are the two UTF-16 units of U+1F600. Next to each other they are joined into
    // one character; badInput_data() has the rows where a half stands alone and is refused.
    QTest::newRow("references to the two halves of a pair")
            << QByteArray("<FictionBook><body><p>") + QString::fromUtf8("Ёж ").toUtf8()
                    + "&#xD83D;&#xDE00;</p></body></FictionBook>"
            << emoji;
    QTest::newRow("UTF-8 byte-order mark wins over a declared single-byte encoding")
            << QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"windows-1251\"?>"
                          "<FictionBook><body><p>")
                    + russian.toUtf8() + "</p></body></FictionBook>"
            << russian;
    QTest::newRow("no declaration means UTF-8")
            << QByteArray("<FictionBook><body><p>") + russian.toUtf8() + "</p></body></FictionBook>"
            << russian;
}

void TestFbReadThread::encodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);

    FbTestReaderPage page;
    Diagnostics diagnostics(&page);
    QVERIFY(readToEnd(page, diagnostics, FbTest::readBuffer(bytes)));
    // The tags on both sides make sure that the paragraph holds this text and nothing more, such
    // as a leftover byte-order mark or a replacement character.
    QVERIFY2(page.text.contains(QLatin1String("<p>") + text + QLatin1String("</p>")),
             qPrintable(page.text));
}

// What the reader tells about the text as it reads it, and the text it gives.
void TestFbReadThread::readWithWarning_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("piece");
    // "row:column: start of the message", or empty for no warning
    QTest::addColumn<QString>("warning");

    const QString russian = QString::fromUtf8("Съешь же ещё этих мягких булок");
    const QByteArray cp1251 = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n";
    // The declaration wins even when it looks wrong, so the expected text is the UTF-8 bytes
    // decoded as windows-1251. The declaration takes row 1, and the 22 characters of the three
    // tags on row 2 put the first Cyrillic byte in column 23.
    QTest::newRow("Cyrillic UTF-8 declared windows-1251 is read as declared, with a warning")
            << cp1251 + "<FictionBook><body><p>" + russian.toUtf8() + "</p></body></FictionBook>"
            << QTextCodec::codecForName("windows-1251")->toUnicode(russian.toUtf8())
            << "2:23: The book says it is in windows-1251, but its bytes read as Cyrillic text";
    // The counterpart of the row above: real windows-1251 Cyrillic must not set off the warning.
    QTest::newRow("windows-1251 as declared, no warning") << cp1251 + "<FictionBook><body><p>"
                    + QTextCodec::codecForName("windows-1251")->fromUnicode(russian)
                    + "</p></body></FictionBook>" << russian
                                                          << QString();
    // XML reads a tab or a line break written in an attribute value as a space.
    QTest::newRow("line breaks and tabs in an attribute value are spaces")
            << QByteArray("<FictionBook><body><p id=\"a\nb\r\nc\td\" title='e\rf'>x</p>"
                          "</body></FictionBook>")
            << "<p id=\"a b c d\" title=\"e f\">" << QString();
    // The references stay references in the page, or the next parser would read them as spaces.
    // The plain line break in the paragraph's text does come out as a space.
    QTest::newRow("written as references they stay what they are")
            << QByteArray("<FictionBook><body><p id=\"a&#10;b&#9;c\">x\ny</p></body></FictionBook>")
            << "<p id=\"a&#10;b&#9;c\">x y</p>" << QString();
}

void TestFbReadThread::readWithWarning()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, piece);
    QFETCH(QString, warning);

    FbTestReaderPage page;
    Diagnostics diagnostics(&page);
    QVERIFY(readToEnd(page, diagnostics, FbTest::readBuffer(bytes)));
    QVERIFY2(page.text.contains(piece), qPrintable(page.text));
    QCOMPARE(diagnostics.problems(), 0);
    // The number is checked as well as the text, so neither a second warning nor an unexpected one
    // goes unnoticed.
    QCOMPARE(diagnostics.warnings.count(), warning.isEmpty() ? 0 : 1);
    if (!warning.isEmpty()) {
        const QList<QVariant> got = diagnostics.warnings.first();
        // Joins row, column and message into one string, so that a single table column can give
        // the place and the start of the message.
        const QString text = QStringLiteral("%1:%2: %3")
                                     .arg(got.at(0).toInt())
                                     .arg(got.at(1).toInt())
                                     .arg(got.at(2).toString());
        QVERIFY2(text.startsWith(warning), qPrintable(text));
    }
}

void TestFbReadThread::wideReferencesOutsideText()
{
    // In an attribute the reference is a character too; in a comment or a CDATA section
    // it is plain text and must stay as it was written.
    FbTestReaderPage page;
    Diagnostics diagnostics(&page);
    // Three different characters in three places, so that each check below can be met only by its
    // own reference.
    const QByteArray bytes("<FictionBook><!--&#x1F600;--><body><p id=\"a&#x1F600;\">"
                           "<![CDATA[&#x1F601;]]>&#x1F602;</p></body></FictionBook>");
    QVERIFY(readToEnd(page, diagnostics, FbTest::readBuffer(bytes)));
    QVERIFY2(page.text.contains(QLatin1String("<!--&#x1F600;-->")), qPrintable(page.text));
    QVERIFY2(page.text.contains(QString::fromUtf8("id=\"a\U0001F600\"")), qPrintable(page.text));
    // The CDATA section comes out as ordinary text, so its ampersand has to be escaped to stay
    // plain text, while the reference right after it is a character.
    QVERIFY2(page.text.contains(QString::fromUtf8("&amp;#x1F601;\U0001F602")),
             qPrintable(page.text));
}

void TestFbReadThread::sourceTextIsUsedUnchanged()
{
    FbTestReaderPage page;
    Diagnostics diagnostics(&page);
    // The text is decoded already, so the encoding it declares must have no effect. Decoding it
    // once more would spoil the Cyrillic letters.
    const QString source(QString::fromUtf8("<?xml version=\"1.0\" encoding=\"windows-1251\"?>"
                                      "<FictionBook><body><p>Ёж</p></body></FictionBook>"));
    // The text takes the place of the device here; the other tests pass an empty string and a
    // device.
    FbReadThread::execute(&page, source, nullptr);
    QTRY_COMPARE(page.htmlCount, 1);
    QVERIFY(page.text.contains(QString::fromUtf8("<p>Ёж</p>")));
    QCOMPARE(diagnostics.problems(), 0);
}

void TestFbReadThread::badInput_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("row");
    // Counted from 1 in characters. 0 in the table stands for a column that is not fixed and just
    // has to be positive.
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("message");

    // The place is the ">" that ends the start tag of the root: "<html>" has 6 characters, and the
    // prefixed root in the next row has 39.
    QTest::newRow("root other than FictionBook")
            << QByteArray("<?xml version=\"1.0\"?>\n<html><body/></html>") << 2 << 6
            << "The file is not an FB2 file.";
    QTest::newRow("prefixed root of another namespace")
            << QByteArray("<fb:FictionBook xmlns:fb=\"urn:not-fb2\"><fb:body/></fb:FictionBook>")
            << 1 << 39 << "The file is not an FB2 file.";
    // The 17 characters of "<p>text</section>" end with the wrong end tag, and the place is its
    // last character.
    QTest::newRow("mismatched tags")
            << QByteArray("<FictionBook>\n<body>\n<p>text</section>\n</body></FictionBook>") << 3
            << 17 << "tag mismatch";
    // The last line has 17 characters, so the place is one past the end.
    QTest::newRow("truncated file") << QByteArray("<FictionBook>\n<body>\n<p>the end is mis") << 3
                                    << 18 << "unexpected end of file";
    // Column 11 is the semicolon, where the name of the entity is complete.
    QTest::newRow("undeclared entity")
            << QByteArray("<FictionBook><body>\n<p>a &nbsp; b</p></body></FictionBook>") << 2 << 11
            << "\"nbsp\"";
    // The ampersand is in column 27 and the space after it, which cannot begin a name, in 28. An
    // empty message leaves the wording open; badInput() still demands that there is one.
    QTest::newRow("raw ampersand")
            << QByteArray("<FictionBook><body><p>Tom & Jerry</p></body></FictionBook>") << 1 << 28
            << "";
    // The place is the first letter of the encoding name, after the quote in column 30.
    QTest::newRow("unknown encoding name")
            << QByteArray("<?xml version=\"1.0\" encoding=\"win-1251x\"?>\n<FictionBook/>") << 1
            << 31 << "\"win-1251x\"";
    QTest::newRow("unknown encoding on the second line")
            << QByteArray("<?xml version=\"1.0\"\n   encoding='bogus'?>\n<FictionBook/>") << 2 << 14
            << "\"bogus\"";
    // Each entity from b to e holds the one before it 16 times, so a single &e; stands for 65536
    // copies of a. The problem is placed on row 1, with the declarations, and not on row 2 where
    // the entity is used.
    QTest::newRow("entity expansion bomb") << QByteArray(
            "<!DOCTYPE f [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">"
            "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
            "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
            "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
            "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">]>\n"
            "<FictionBook><body><p>&e;</p></body></FictionBook>")
                                           << 1 << 0 << "too large";
    // The first two tags take 19 characters and each section 9. The place, column 9010, is the end
    // of section 999, which is open element 1001 with the root and the body counted.
    QTest::newRow("elements nested past the limit")
            << QByteArray("<FictionBook><body>") + QByteArray("<section>").repeated(100000) + "x"
                    + QByteArray("</section>").repeated(100000) + "</body></FictionBook>"
            << 1 << 19 + 9 * 999 << "nested";
    // No entity is nested here: 20000 uses of 4000 characters would make 80 million from a file of
    // about 64 thousand. The sum of all expansions has to be limited, not just the size of one.
    QTest::newRow("one entity used over and over")
            << QByteArray("<!DOCTYPE FictionBook [<!ENTITY e \"") + QByteArray(4000, 'e')
                    + "\">]>\n<FictionBook><body><p>" + QByteArray("&e;").repeated(20000)
                    + "</p></body></FictionBook>"
            << 2 << 0 << "expand";
    // The DOCTYPE in the comment is not the real one, which follows on row 3 after the processing
    // instruction. The uses are on row 4, so the rows before them must be counted too.
    QTest::newRow("entity bomb behind a comment and a processing instruction")
            << QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- <a> <!DOCTYPE -->\n<?pi x?>"
                          "<!DOCTYPE FictionBook [<!ENTITY e \"")
                    + QByteArray(4000, 'e') + "\">]>\n<FictionBook><body><p>"
                    + QByteArray("&e;").repeated(20000) + "</p></body></FictionBook>"
            << 4 << 0 << "expand";
    // Entities in an attribute value come under the same limit as those in text.
    QTest::newRow("entity used over and over in an attribute")
            << QByteArray("<!DOCTYPE FictionBook [<!ENTITY e \"") + QByteArray(4000, 'e')
                    + "\">]>\n<FictionBook><body><p id=\"" + QByteArray("&e;").repeated(20000)
                    + "\">x</p></body></FictionBook>"
            << 2 << 0 << "expand";
    // Bytes a decoder would turn into U+FFFD, and characters a parser would drop: the
    // first one is reported where it stands, with the encoding.
    const QByteArray cp1251
            = QTextCodec::codecForName("windows-1251")->fromUnicode(QString::fromUtf8("Ёлка"));
    // 0xA8 is the first letter of the word in windows-1251. In UTF-8 such a byte can only continue
    // a sequence, so the decoder cannot start with it.
    QTest::newRow("windows-1251 bytes in a book declared UTF-8")
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<FictionBook><body><p>")
                    + cp1251 + "</p></body></FictionBook>"
            << 2 << 23 << "Byte 0xA8 is not valid in UTF-8";
    // The column counts decoded characters: three of the tag and three of the text come before the
    // bad byte, though those take 8 bytes.
    QTest::newRow("windows-1251 bytes without a declaration, after Cyrillic in UTF-8")
            << QByteArray("<FictionBook>\n<body>\n<p>") + QString::fromUtf8("Ёж ").toUtf8()
                    + "\xFF</p></body></FictionBook>"
            << 3 << 7 << "0xFF";
    // 0xD0 opens a sequence of two bytes, and the second one never comes. The opening byte is
    // reported.
    QTest::newRow("UTF-8 sequence cut short by the end of the file")
            << QByteArray("<FictionBook><body><p>ab\xD0") << 1 << 25 << "0xD0";
    // The three bytes would decode to U+D800, which UTF-8 does not allow.
    QTest::newRow("surrogate written in UTF-8")
            << QByteArray("<FictionBook><body><p>\xED\xA0\x80</p></body></FictionBook>") << 1 << 23
            << "0xED";
    // The two bytes would give 0x3C, the "<" sign, in a longer form than needed. Taken for a real
    // "<", it would be markup that a search of the bytes does not find.
    QTest::newRow("overlong UTF-8 form of <")
            << QByteArray("<FictionBook><body><p>\xC0\xBC</p></body></FictionBook>") << 1 << 23
            << "0xC0";
    QTest::newRow("byte that means nothing in Shift_JIS")
            << QByteArray("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n"
                          "<FictionBook><body><p>a\xFF</p></body></FictionBook>")
            << 2 << 24 << "Shift_JIS";
    // The NUL is added as a single character, since a string literal taken as a C string would end
    // there.
    QTest::newRow("raw NUL in a paragraph")
            << QByteArray("<FictionBook><body>\n<p>a") + '\0' + "b</p></body></FictionBook>" << 2
            << 5 << "U+0000";
    QTest::newRow("control character in an attribute")
            << QByteArray("<FictionBook><body><p id=\"a\x01\">x</p></body></FictionBook>") << 1
            << 28 << "U+0001";
    QTest::newRow("control character in a comment")
            << QByteArray("<FictionBook><!-- \x1B --><body/></FictionBook>") << 1 << 19 << "U+001B";
    {
        // A half of a surrogate pair standing alone in UTF-16.
        QByteArray utf16("\xFF\xFE");
        const QString text = QStringLiteral("<FictionBook>\na") + QChar(0xd800) + QLatin1Char('b');
        // Writes the low byte of each unit first, as the FF FE mark says, whatever the byte order
        // of the machine.
        for (const QChar c : text)
            utf16 += QByteArray(1, char(c.unicode() & 0xff)) + char(c.unicode() >> 8);
        QTest::newRow("lone surrogate in UTF-16") << utf16 << 2 << 2 << "U+D800";
    }
    QTest::newRow("reference to NUL")
            << QByteArray("<FictionBook><body><p>a&#0;b</p></body></FictionBook>") << 1 << 24
            << "&#0;";
    QTest::newRow("reference to a lone high surrogate")
            << QByteArray("<FictionBook><body><p>&#xD800;x</p></body></FictionBook>") << 1 << 23
            << "&#xD800;";
    // 56320 is 0xDC00, the first of the low halves. The reference is reported at its ampersand,
    // after the 10 characters of the tag before it.
    QTest::newRow("reference to a lone low surrogate")
            << QByteArray("<FictionBook><body>\n<p title=\"&#56320;\">x</p></body></FictionBook>")
            << 2 << 11 << "&#56320;";
    // A high half is joined only with a low half right after it; 0x41 is the letter A, so the
    // first reference stands alone and is the one reported.
    QTest::newRow("high surrogate reference followed by a character")
            << QByteArray("<FictionBook><body><p>&#xD83D;&#x41;</p></body></FictionBook>") << 1
            << 23 << "&#xD83D;";
    QTest::newRow("reference to U+FFFE")
            << QByteArray("<FictionBook><body><p>&#xFFFE;</p></body></FictionBook>") << 1 << 23
            << "&#xFFFE;";
    QTest::newRow("reference beyond Unicode")
            << QByteArray("<FictionBook><body><p>&#x110000;</p></body></FictionBook>") << 1 << 23
            << "&#x110000;";
    QTest::newRow("plain text") << QByteArray("Just some words.\n") << 1 << 1 << "";
    QTest::newRow("empty file") << QByteArray() << 1 << 1 << "";
}

void TestFbReadThread::badInput()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(QString, message);

    FbTestReaderPage page;
    Diagnostics diagnostics(&page);
    QPointer<FbStore> store;
    // The read must end by itself within the time readToEnd() allows, and without a page; the
    // store is watched for the check at the end.
    QVERIFY(!readToEnd(page, diagnostics, FbTest::readBuffer(bytes), &store));
    QCOMPARE(page.htmlCount, 0);
    // One fault gives one report: an error followed by a fatal error for the same cause would
    // count as 2.
    QCOMPARE(diagnostics.problems(), 1);
    const QList<QVariant> problem = diagnostics.first();
    QCOMPARE(problem.at(0).toInt(), row);
    if (col > 0)
        QCOMPARE(problem.at(1).toInt(), col);
    else
        QVERIFY(problem.at(1).toInt() > 0);
    QVERIFY2(problem.at(2).toString().contains(message), qPrintable(problem.at(2).toString()));
    // Needed for the rows with an empty expected message, which the check above accepts with any
    // text.
    QVERIFY(!problem.at(2).toString().isEmpty());
    // The store of a failed read goes with the reader.
    QVERIFY(store.isNull());
}

// The pictures' text is taken out of the document before it is parsed wherever it is
// plain base64; every other shape stays with the parser. Either way the store holds
// what the book's binaries hold and the page the book's text.
void TestFbReadThread::picturesText_data()
{
    QTest::addColumn<QByteArray>("book");
    // Pictures that make most of the book, as in an illustrated one.
    const QByteArray a = QByteArray("picture one ").repeated(80).toBase64();
    const QByteArray b = QByteArray("the second picture, longer ").repeated(40).toBase64();
    const QByteArray body = "<body><section><p>Text</p></section></body>";
    // Puts the given pictures after a body with text, so that each row also shows the text is
    // untouched by the way its pictures are read.
    auto book = [&](const QByteArray &inner) {
        return "<FictionBook xmlns:l=\"http://www.w3.org/1999/xlink\" "
               "xmlns:fb=\"urn:other\">"
                + body + inner + "</FictionBook>";
    };
    QTest::newRow("one line") << book("<binary id=\"a\">" + a + "</binary>");
    // The line breaks and the indentation fall inside the base64, and must not reach the decoded
    // data.
    QTest::newRow("lines and indentation")
            << book("\n  <binary id=\"a\" content-type=\"image/png\">\n    " + a.left(8) + "\n    "
                    + a.mid(8) + "\n  </binary>\n");
    QTest::newRow("CR LF and tabs")
            << book("<binary id=\"a\">\r\n\t" + a.left(4) + "\r\n\t" + a.mid(4) + "\r\n</binary>");
    QTest::newRow("two on one line")
            << book("<binary id=\"a\">" + a + "</binary><binary id=\"b\">" + b + "</binary>");
    QTest::newRow("comment inside")
            << book("<binary id=\"a\">" + a.left(4) + "<!-- c -->" + a.mid(4) + "</binary>");
    // The first base64 character is written as its number, "&#99;" for the c. Decoded as it
    // stands, without the parser, the picture would be wrong.
    QTest::newRow("reference inside")
            << book("<binary id=\"a\">&#" + QByteArray::number(int(a.at(0))) + ";" + a.mid(1)
                    + "</binary>");
    QTest::newRow("upper-case name") << book("<BINARY id=\"a\">" + a + "</BINARY>");
    // The ">" in the id does not end the start tag. Cutting there would make the rest of the tag
    // part of the picture.
    QTest::newRow("quoted > in an attribute")
            << book("<binary id=\"a>b\" content-type='x/y'>" + a + "</binary>");
    // The two empty binaries have an id, so the parser used for comparison counts them, and the
    // store has to hold 3 entries.
    QTest::newRow("empty binary before one with text")
            << book("<binary id=\"e\"/><binary id=\"f\"></binary><binary id=\"a\">" + a
                    + "</binary>");
    // Without an id there is no name to store the picture under, so just the second one is
    // expected.
    QTest::newRow("binary without id")
            << book("<binary content-type=\"image/png\">" + b + "</binary><binary id=\"a\">" + a
                    + "</binary>");
    // Only a child of the root is a picture; this one's base64 has to appear in the page as text.
    QTest::newRow("in a section")
            << "<FictionBook><body><section><p>x</p><binary id=\"n\">" + a
                    + "</binary></section></body><binary id=\"a\">" + b + "</binary></FictionBook>";
    QTest::newRow("in a comment")
            << book("<!-- <binary id=\"c\">" + b + "</binary> --><binary id=\"a\">" + a
                    + "</binary>");
    // Markup in a CDATA section is text of the paragraph. Taking a picture out of it would lose
    // characters from the book.
    QTest::newRow("in CDATA")
            << "<FictionBook><body><section><p><![CDATA[<binary id=\"c\">" + b
                    + "</binary>]]></p></section></body><binary id=\"a\">" + a
                    + "</binary></FictionBook>";
    QTest::newRow("type declaration")
            << "<!DOCTYPE FictionBook [<!ENTITY e \"x\">]><FictionBook><body><section><p>&e;</p>"
               "</section></body><binary id=\"a\">"
                    + a + "</binary></FictionBook>";
}

void TestFbReadThread::picturesText()
{
    QFETCH(QByteArray, book);
    const Oracle expected = oracle(book);
    // Makes sure that the row itself is a well-formed book before the reader is judged by it.
    QVERIFY(expected.ok);
    FbTestReaderPage page;
    Diagnostics diagnostics(&page);
    QVERIFY(readToEnd(page, diagnostics, FbTest::readBuffer(book)));
    // With equal counts, finding each expected picture below also means that the store holds no
    // other.
    QCOMPARE(page.store->count(), expected.binaries.size());
    for (auto it = expected.binaries.cbegin(); it != expected.binaries.cend(); ++it) {
        QVERIFY2(page.store->exists(it.key()), qPrintable(it.key()));
        QCOMPARE(page.store->data(it.key()), it.value());
    }
    QCOMPARE(pageText(page.text), expected.text);
}

// Places the parser reports after a picture's text are those of the document, as for
// the same book whose picture text (one character made other than base64, so that it
// stays with the parser) is read as it stands.
void TestFbReadThread::placesAfterPicturesText_data()
{
    QTest::addColumn<QByteArray>("book");
    const QByteArray a = QByteArray("a picture of some length ").repeated(40).toBase64();
    const QByteArray start = "<FictionBook><body><section><p>x</p></section></body>";
    // The end tag has another name than the start tag, so the search for the end of the picture's
    // text meets a tag that does not fit.
    QTest::newRow("wrong end tag") << start + "<binary id=\"a\">" + a + "</binarx></FictionBook>";
    // The value without quotes is an error that stands on the same row as the picture, so its
    // column depends on the length of the text taken out.
    QTest::newRow("same row, further on")
            << start + "<binary id=\"a\">" + a + "</binary><p a=b/></FictionBook>";
    QTest::newRow("two on the row")
            << start + "<binary id=\"a\">" + a + "</binary><binary id=\"b\">" + a
                    + "</binary><p a=b/></FictionBook>";
    QTest::newRow("last row of a text of lines")
            << start + "<binary id=\"a\">\n" + a + "\n" + a + "</binary>  <p a=b/></FictionBook>";
    // CR LF is one row break and a CR alone is one as well, so the column counts from after the
    // last CR.
    QTest::newRow("last row after CR LF")
            << start + "<binary id=\"a\">\r\n" + a + "\r\n" + a + "\r" + a
                    + "</binary><p a=b/></FictionBook>";
    QTest::newRow("a later row")
            << start + "<binary id=\"a\">" + a + "</binary>\n  <p a=b/></FictionBook>";
    // This row is about a report on the second picture itself, which comes with a place even
    // though the book is well-formed.
    QTest::newRow("duplicate id on the row")
            << start + "<binary id=\"a\">" + a + "</binary><binary id=\"a\">" + a
                    + "</binary></FictionBook>";
}

void TestFbReadThread::placesAfterPicturesText()
{
    QFETCH(QByteArray, book);
    // Reads a book and gives the reports it made, each with row, column and message, warnings
    // first. The result of the read is ignored, as a book that fails is what most rows are about.
    auto places = [](const QByteArray &bytes) {
        FbTestReaderPage page;
        Diagnostics diagnostics(&page);
        readToEnd(page, diagnostics, FbTest::readBuffer(bytes));
        QList<QVariant> all;
        for (const QSignalSpy *spy : {&diagnostics.warnings, &diagnostics.errors,
                                      &diagnostics.fatals}) {
            for (const QList<QVariant> &signal : *spy) {
                // Less the warning a picture gets for text that is not base64 (the one
                // made so, and a text of several pictures' lines).
                if (!signal.value(2).toString().contains(QLatin1String("not valid base64")))
                    all << signal;
            }
        }
        return all;
    };
    // The first base64 character of every picture made one the parser must read.
    QByteArray kept = book;
    // One character is replaced by one other, so the places in the rest of the book do not move.
    // Where the text opens with a line break the character after it is taken; with CR LF the CR is
    // replaced, and the LF still ends the row.
    for (int at = kept.indexOf("<binary id="); at >= 0; at = kept.indexOf("<binary id=", at + 1)) {
        const int text = kept.indexOf('>', at) + 1;
        kept[text + (kept.at(text) == '\n' ? 1 : 0)] = '*';
    }
    const QList<QVariant> expected = places(kept);
    // Two empty lists would be equal and show nothing, so at least one report is required.
    QVERIFY(!expected.isEmpty());
    QCOMPARE(places(book), expected);
}

void TestFbReadThread::deepButReasonableNesting()
{
    // With the root and the body this makes 902 open elements, under the limit that the nesting
    // row of badInput_data() goes past.
    const int depth = 900;
    FbTestReaderPage page;
    Diagnostics diagnostics(&page);
    const QByteArray xml = "<FictionBook><body>" + QByteArray("<section>").repeated(depth) + "x"
            + QByteArray("</section>").repeated(depth) + "</body></FictionBook>";
    QVERIFY(readToEnd(page, diagnostics, FbTest::readBuffer(xml)));
    QCOMPARE(page.text.count(QLatin1String("<fb:section>")), depth);
}

void TestFbReadThread::declaredEntitiesAreExpanded()
{
    FbTestReaderPage page;
    Diagnostics diagnostics(&page);
    // The second entity uses the first, so expansion has to go down a level, both in the attribute
    // and in the text. The 5000 paragraphs show that frequent use of a short entity is no reason
    // to refuse a book.
    const QByteArray xml = "<!DOCTYPE FictionBook [<!ENTITY nbsp \"&#160;\">"
                           "<!ENTITY name \"Quill&nbsp;fold\">]>\n"
                           "<FictionBook><body><p id=\"&name;\">a&nbsp;b &amp; &name;</p>"
            + QByteArray("<p>&nbsp;</p>").repeated(5000) + "</body></FictionBook>";
    QVERIFY(readToEnd(page, diagnostics, FbTest::readBuffer(xml)));
    QVERIFY2(page.text.contains(QString::fromUtf8("<p id=\"Quill\u00a0fold\">a\u00a0b &amp; "
                                                  "Quill\u00a0fold</p>")),
             qPrintable(page.text.left(400)));
    QCOMPARE(page.text.count(QString::fromUtf8("<p>\u00a0</p>")), 5000);
}

void TestFbReadThread::externalEntityIsNotFetched()
{
    // A listening server makes an attempt to fetch the entity visible: the connection would wait
    // here.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    const QByteArray url = "http://127.0.0.1:" + QByteArray::number(server.serverPort()) + "/x";
    FbTestReaderPage page;
    Diagnostics diagnostics(&page);
    const QByteArray xml = "<!DOCTYPE FictionBook [<!ENTITY ext SYSTEM \"" + url
            + "\">]>\n<FictionBook><body><p>&ext;</p></body></FictionBook>";
    QVERIFY(!readToEnd(page, diagnostics, FbTest::readBuffer(xml)));
    QCOMPARE(diagnostics.problems(), 1);
    // Row 2 is where the entity is used; declaring it on row 1 is not yet an error.
    QCOMPARE(diagnostics.first().at(0).toInt(), 2);
    QVERIFY(diagnostics.first().at(2).toString().contains(QLatin1String("\"ext\"")));
    // Checked after readToEnd() has run the event loop, which gave a connection time to arrive.
    QVERIFY(!server.hasPendingConnections());
}

void TestFbReadThread::pageGoesWhileReading_data()
{
    QTest::addColumn<bool>("abandon");
    QTest::newRow("page abandons its reader") << true;
    QTest::newRow("page forgets to abandon its reader") << false;
}

void TestFbReadThread::pageGoesWhileReading()
{
    QFETCH(bool, abandon);

    // On the heap, since the test deletes it in the middle of the read.
    auto page = new FbTestReaderPage;
    QPointer<FbStore> store;
    // Large enough that the reader is still at work when the page is deleted a few lines below.
    QPointer<FbReadThread> thread
            = start(page, FbTest::readBuffer(bigBook(60000, 4, 200000)), &store);
    QVERIFY(thread);
    QVERIFY(store);
    if (abandon)
        FbReadThread::abandon(page);
    delete page;
    // The reader outlives the page, ends on its own and takes its store along.
    QVERIFY(thread);
    // Only the reader itself can end this wait, as there is no page left to take a result or to
    // stop it.
    QTRY_VERIFY_WITH_TIMEOUT(thread.isNull(), 20000);
    QTRY_VERIFY(store.isNull());
}

void TestFbReadThread::pageGoesWithResultPending()
{
    auto page = new FbTestReaderPage;
    QPointer<FbStore> store;
    QPointer<FbReadThread> thread = start(page, FbTest::readBuffer(bigBook(10, 1, 100)), &store);
    QVERIFY(thread);
    // The result and the binary are queued for the page but not delivered yet.
    QVERIFY(thread->wait(20000));
    delete page;
    // The page is gone, so the queued result has no receiver. The event loop runs here for the
    // first time since the start and lets the reader be deleted, and the store with it.
    QTRY_VERIFY(thread.isNull());
    QVERIFY(store.isNull());
}

void TestFbReadThread::largeBookLeavesTheEventLoopRunning()
{
    // About 30 MB, most of it base64 pictures.
    const QByteArray book = bigBook(20000, 20, 1100000);
    // Each picture becomes 1466668 characters of base64, 20 of them some 29.3 million, and the
    // paragraphs add about one million.
    QVERIFY(book.size() > 30000000);
    FbTestReaderPage page;
    Diagnostics diagnostics(&page);
    int ticks = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, this, [&]() { ++ticks; });
    // The timer fires on the main thread, so it can tick only while that thread is free to handle
    // events.
    timer.start(1);
    QPointer<FbReadThread> thread = start(&page, FbTest::readBuffer(book));
    // A problem ends the wait too, so a failed read shows at once and not after the full minute.
    QTRY_VERIFY_WITH_TIMEOUT(page.htmlCount == 1 || diagnostics.problems() > 0, 60000);
    // Taken right after the wait, so that ticks from the later wait for the reader's end do not
    // count.
    const int ticksAtHtml = ticks;
    QCOMPARE(diagnostics.problems(), 0);
    QCOMPARE(page.binariesAtHtml, 20);
    // The main thread kept handling events while the book was read.
    QVERIFY(ticksAtHtml > 0);
    // The page and the spies are local, so the reader has to be gone before they are destroyed.
    QTRY_VERIFY_WITH_TIMEOUT(thread.isNull(), 20000);
}

void TestFbReadThread::corpusWellFormed_data()
{
    QTest::addColumn<QString>("path");
    const auto books = FbTest::corpus();
    for (const FbCorpusBook &book : books) {
        if (book.xmlWellFormed)
            QTest::newRow(qPrintable(book.name)) << book.path;
    }
    // The row has an empty path, so the test function must ask for the corpus before it fetches or
    // opens anything.
    if (books.isEmpty())
        QTest::newRow("no corpus") << QString();
}

void TestFbReadThread::corpusWellFormed()
{
    FB_REQUIRE_CORPUS();
    QFETCH(QString, path);

    // Read separately from the device that goes to the reader, so that the comparison rests on the
    // bytes of the file itself.
    const QByteArray data = FbTest::readFile(path);
    QVERIFY(!data.isEmpty());
    FbTestReaderPage page;
    Diagnostics diagnostics(&page);
    QFile *file = new QFile(path);
    QVERIFY(file->open(QIODevice::ReadOnly));
    const bool ok = readToEnd(page, diagnostics, file);
    // Fails with the place and message of the problem. A read that merely ran out of time has none
    // and is caught by the plain check below.
    if (!ok && diagnostics.problems()) {
        const QList<QVariant> p = diagnostics.first();
        QFAIL(qPrintable(QStringLiteral("%1:%2: %3")
                                 .arg(p.at(0).toInt())
                                 .arg(p.at(1).toInt())
                                 .arg(p.at(2).toString())));
    }
    QVERIFY(ok);

    const Oracle expected = oracle(data);
    QVERIFY(expected.ok);
    QCOMPARE(page.store->count(), expected.binaries.size());
    for (auto it = expected.binaries.cbegin(); it != expected.binaries.cend(); ++it) {
        QVERIFY2(page.store->exists(it.key()), qPrintable(it.key()));
        // Compared inside the condition, so that a failure names the picture and does not print
        // its bytes.
        QVERIFY2(page.store->data(it.key()) == it.value(), qPrintable(it.key()));
    }
    // Every character of the book's text reaches the page.
    QCOMPARE(pageText(page.text), expected.text);
}

void TestFbReadThread::corpusMalformed_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("row");
    const auto books = FbTest::corpus();
    for (const FbCorpusBook &book : books) {
        // Books without a line in the manifest get 0 here, and corpusMalformed() then leaves the
        // line open.
        if (!book.xmlWellFormed)
            QTest::newRow(qPrintable(book.name)) << book.path << m_corpusRows.value(book.name);
    }
    if (books.isEmpty())
        QTest::newRow("no corpus") << QString() << 0;
}

void TestFbReadThread::corpusMalformed()
{
    FB_REQUIRE_CORPUS();
    QFETCH(QString, path);
    QFETCH(int, row);

    FbTestReaderPage page;
    Diagnostics diagnostics(&page);
    QFile *file = new QFile(path);
    QVERIFY(file->open(QIODevice::ReadOnly));
    QVERIFY(!readToEnd(page, diagnostics, file));
    QCOMPARE(page.htmlCount, 0);
    QCOMPARE(diagnostics.problems(), 1);
    const QList<QVariant> problem = diagnostics.first();
    // A place is demanded for each malformed book, even where the manifest does not say which.
    QVERIFY(problem.at(0).toInt() > 0);
    QVERIFY(problem.at(1).toInt() > 0);
    QVERIFY(!problem.at(2).toString().isEmpty());
    if (row > 0)
        QCOMPARE(problem.at(0).toInt(), row);
}

// Sets up an application object, which the queued signals, timers and deferred deletions in these
// tests depend on.
QTEST_MAIN(TestFbReadThread)
#include "tst_fbreadthread.moc"
