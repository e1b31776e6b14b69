/*
 * Tests a program that resaves, checks, imports, exports and reports on FB2 books. Some tests
 * drive FbCommandLine inside this process through runCommandLine() and look at the returned status
 * and the files written; others start the built program, directly or from a shell, and are skipped
 * when it is not there. Test rows come from the slot with the suffix _data, which Qt Test calls
 * before the slot they belong to. The tests share the folder m_dir, which initTestCase() fills
 * first, and this process's environment, where QUILLFOLD_RESAVE_PAGE sends a resave through a
 * page. A test that sets that variable has to clear it before its first comparison.
 */
#include "fbcommandline.h"
#include "fbtestserver.h"
#include "fbtestsupport.h"
#include "fbzip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QXmlStreamReader>
#include <QtTest>

#include <vector>

namespace {

// The reference for the resave tests: texts() finds three paragraphs in it, the first with nested
// elements and a no-break space (bytes C2 A0), the second with a link to the note. It has no genre
// and no document-info, so the schema refuses it and invalid.fb2.zip is made from it; validBook
// serves where a valid book is needed.
const QByteArray book = QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\" "
        "xmlns:l=\"http://www.w3.org/1999/xlink\">\n"
        "<description><title-info><book-title>Тест</book-title></title-info></description>\n"
        "<body><section><p>Привет, <strong>мир</strong> <emphasis>и\xc2\xa0все</emphasis></p>"
        "<p><a l:href=\"#n1\" type=\"note\">1</a></p></section></body>\n"
        "<body name=\"notes\"><section id=\"n1\"><p>note</p></section></body>\n"
        "</FictionBook>\n");

// The arguments as main() gets them, with the program name first.
class Arguments
{
public:
    // Works in two passes: first the bytes of the arguments are stored, then a pointer to each is
    // collected. The pointers lead into m_storage, so they hold only as long as this object lives
    // and its list is left alone.
    explicit Arguments(const QStringList &args)
    {
        // Takes the place of argv[0], so three arguments such as --resave, IN and OUT give an
        // argc() of 4.
        m_storage.append("quillfold");
        for (const QString &arg : args)
            m_storage.append(arg.toLocal8Bit());
        // The reference matters: data() on a copy would detach it and leave a pointer to bytes
        // that are freed at the end of the pass.
        for (QByteArray &arg : m_storage)
            m_argv.push_back(arg.data());
    }
    int argc() const { return int(m_argv.size()); }
    char **argv() { return m_argv.data(); }

private:
    // Owns the bytes that m_argv points to.
    QList<QByteArray> m_storage;
    std::vector<char *> m_argv;
};

// Runs the command line as main() does, with the program name first.
int runCommandLine(const QStringList &args)
{
    // Declared before the command line, and so destroyed after it, which keeps the argv pointers
    // good for the whole run.
    Arguments arguments(args);
    FbCommandLine commandLine(arguments.argc(), arguments.argv());
    // A command line meant for windows gives -1, which is neither of the statuses 0 and 1 that the
    // tests expect, so a batch command that is not recognised fails its comparison.
    if (!commandLine.headless())
        return -1;
    return commandLine.run();
}

// The text of every element called `name`, in order.
QStringList texts(const QByteArray &xml, const QString &name)
{
    // Reads the XML as a stream and decodes it by its own declaration, so books in KOI8-R and
    // UTF-8 can be compared by their words.
    QStringList result;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        // The text of child elements is joined into one string, so 'a <emphasis>b</emphasis>'
        // gives 'a b'. Reading it moves the reader past the end tag, so an element of the same
        // name nested inside gets no entry of its own.
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == name)
            result.append(reader.readElementText(QXmlStreamReader::IncludeChildElements));
    }
    // An error replaces whatever was gathered so far: a comparison then fails and shows the
    // reader's message instead of a list that is merely too short.
    return reader.hasError() ? QStringList{"parse error: " + reader.errorString()} : result;
}

// Replaces a file that is already there. The result is true only if the file opens and takes the
// full number of bytes; the file is closed when the function returns.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// A book the FB2 schema accepts.
const QByteArray validBook = QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\">\n"
        "<description><title-info><genre>prose_classic</genre><author><first-name>A</first-name>"
        "<last-name>B</last-name></author><book-title>T</book-title><lang>en</lang></title-info>"
        "<document-info><author><nickname>n</nickname></author><date>2026</date><id>z1</id>"
        "<version>1.0</version></document-info></description>\n"
        "<body><section><p>Text</p></section></body>\n"
        "</FictionBook>\n");

// Packs the data as the one entry of a new archive, or gives an empty array if packing fails. The
// default entry name is the one resaveZip() expects to find again after a zip is saved into a zip.
QByteArray zipped(const QByteArray &data, const QString &entry = QStringLiteral("book.fb2"))
{
    QByteArray zip;
    QString error;
    return FbZip::packBook(entry, data, &zip, &error) ? zip : QByteArray();
}

// The name of the first entry, from the local header at the start of the archive.
QString firstEntryName(const QByteArray &zip)
{
    // A local file header has 30 fixed bytes before the name, so shorter data cannot hold one. A
    // plain FB2 file fails the signature test and gives an empty name, which callers use to tell
    // that no zip was written.
    if (zip.size() < 30 || !zip.startsWith(QByteArray("PK\x03\x04", 4)))
        return QString();
    // The length of the name is stored in two bytes, the low one first. The casts to quint8 stop a
    // byte from 0x80 up from turning negative; for 'mimetype' the bytes 8 and 0 give 8, and the
    // name is bytes 30 to 37.
    const int length = quint8(zip.at(26)) | (quint8(zip.at(27)) << 8);
    return QString::fromUtf8(zip.mid(30, length));
}

// `text` in UTF-32, each character in four bytes and nothing before it.
QByteArray utf32(const QString &text, bool bigEndian)
{
    // Goes by whole code points, so a character that takes a surrogate pair in QString becomes one
    // unit of four bytes.
    QByteArray bytes;
    for (const uint code : text.toUcs4()) {
        // The shift picks the byte to write: for big-endian it runs 24, 16, 8, 0 and for
        // little-endian the other way. '<' (U+003C) becomes 00 00 00 3C or 3C 00 00 00.
        for (int i = 0; i < 4; ++i)
            bytes += char((code >> (8 * (bigEndian ? 3 - i : i))) & 0xff);
    }
    return bytes;
}

// The book of a zip, or the file itself.
QByteArray bookOf(const QString &path)
{
    // Hides the book at file level within this function.
    QByteArray book;
    QString error;
    // The signature decides and not the file name, so a zip called misnamed.fb2 is unpacked too. A
    // zip that cannot be read gives an empty book.
    if (FbZip::hasZipSignature(path))
        return FbZip::readBook(path, &book, &error) ? book : QByteArray();
    return FbTest::readFile(path);
}

} // namespace

// Qt Test finds the tests as the private slots and runs them in the order of their declaration,
// initTestCase() before them. A slot may reuse file names of another one, so a test that needs a
// file to be absent has to remove it itself.
class tst_FbCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void parse_data();
    void parse();
    void resave_data();
    void resave();
    void resaveFailures_data();
    void resaveFailures();
    void resaveRoutes_data();
    void resaveRoutes();
    void resaveRouteMessages_data();
    void resaveRouteMessages();
    void remotePictures_data();
    void remotePictures();
    void resaveKeepsData_data();
    void resaveKeepsData();
    void resaveKeepsZipEntries();
    void program_data();
    void program();
    void resaveZip_data();
    void resaveZip();
    void resaveZipFailures_data();
    void resaveZipFailures();
    void checkZip_data();
    void checkZip();
    void zipRoundTrip_data();
    void zipRoundTrip();
    void extremeBooks_data();
    void extremeBooks();
    void import_data();
    void import();
    void leanCommands_data();
    void leanCommands();
    void withoutFullProgram();

private:
    // Holds the fixtures and the results of the tests, and is the $D of the shell commands in
    // extremeBooks_data(). It is deleted with its contents when the test object goes.
    QTemporaryDir m_dir;
};

// Writes the files that the rows name later; if one cannot be written, Qt Test runs none of the
// tests. Keep the names in step with the rows: a failure row such as 'malformed input' expects
// status 1, which a file that is missing altogether gives as well.
void tst_FbCommandLine::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(writeFile(m_dir.filePath("book.fb2"), book));
    QVERIFY(writeFile(m_dir.filePath("broken.fb2"),
                      "<FictionBook><body><p>x</body></FictionBook>"));
    // Well-formed, but with another root element, so it has to be refused for what it is and not
    // for its syntax.
    QVERIFY(writeFile(m_dir.filePath("other.xml"), "<html><body/></html>"));
    QVERIFY(writeFile(m_dir.filePath("book.fb2.zip"), zipped(book)));
    // A zip under the name of a plain book: it can be read only if the content is looked at.
    QVERIFY(writeFile(m_dir.filePath("misnamed.fb2"), zipped(book)));
    // A sound archive whose one entry does not have the name of an FB2 book.
    QVERIFY(writeFile(m_dir.filePath("nobook.zip"), zipped(book, "book.txt")));
    // The signature alone makes this pass for a zip; the directory that an archive needs is not
    // there.
    QVERIFY(writeFile(m_dir.filePath("damaged.zip"), QByteArray("PK\x03\x04 no archive")));
    QVERIFY(writeFile(m_dir.filePath("valid.fb2"), validBook));
    QVERIFY(writeFile(m_dir.filePath("valid.fb2.zip"), zipped(validBook)));
    // An entity the book does not declare, which a DTD outside it might.
    QVERIFY(writeFile(m_dir.filePath("outside-dtd.fb2"),
                      QByteArray(validBook)
                              .replace("?>\n", "?>\n<!DOCTYPE FictionBook SYSTEM \"fb.dtd\">\n")
                              .replace("<p>Text</p>", "<p id=\"a&nbsp;\">Text&nbsp;</p>")));
    QVERIFY(writeFile(
            m_dir.filePath("remote-picture.fb2"),
            QByteArray(validBook)
                    .replace("fictionbook/2.0\"",
                             "fictionbook/2.0\" "
                             "xmlns:l=\"http://www.w3.org/1999/xlink\"")
                    .replace("<p>Text</p>",
                             "<p>Text</p><image l:href=\"https://example.com/a.png\"/>")));
    // The valid book in UTF-32, with a byte-order mark and without.
    const QString valid32 = QString::fromUtf8(validBook).replace("UTF-8", "UTF-32");
    // U+FEFF written little-endian is FF FE 00 00, the mark by which the encoding can be told. The
    // declaration inside the text has been changed to UTF-32 as well.
    QVERIFY(writeFile(m_dir.filePath("valid-utf32.fb2"), utf32(QChar(0xFEFF) + valid32, false)));
    // Without a mark the book begins with 00 00 00 3C, the '<' of its declaration, and the byte
    // order has to be told from that.
    QVERIFY(writeFile(m_dir.filePath("valid-utf32be.fb2"), utf32(valid32, true)));
    QVERIFY(writeFile(m_dir.filePath("invalid.fb2.zip"), zipped(book)));
    // Text that reading would lose without a word.
    const QByteArray start = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<FictionBook><body><p>";
    const QByteArray end = "</p></body></FictionBook>\n";
    // The byte C1 cannot occur in UTF-8, and it is the first of the text, so it is reported at
    // column 23.
    QVERIFY(writeFile(m_dir.filePath("undecodable.fb2"), start + "\xC1\xF3\xEA\xE2\xE0" + end));
    // The NUL is added as a char, since a string literal would end at it. It follows the 'a' and
    // so stands at column 24.
    QVERIFY(writeFile(m_dir.filePath("nul.fb2"), start + "a" + '\0' + "b" + end));
    // The bytes are plain ASCII and decode well; it is the character they refer to that XML does
    // not allow.
    QVERIFY(writeFile(m_dir.filePath("surrogate.fb2"), start + "a&#xD800;b" + end));
}

// For a headless row other than --resave the files column is not compared, so its empty list says
// nothing about what files() returns there.
void tst_FbCommandLine::parse_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("headless");
    QTest::addColumn<QStringList>("files");

    QTest::newRow("no arguments: one window, no files") << QStringList() << false << QStringList();
    QTest::newRow("books open in windows")
            << QStringList{"a.fb2", "b.fb2"} << false << QStringList{"a.fb2", "b.fb2"};
    // The empty name has to stay in the list: with no names at all the meaning is a window without
    // files, as in the first row.
    QTest::newRow("an empty name is a new book") << QStringList{""} << false << QStringList{""};
    // '-platform' takes the next argument as its value, '-reverse' takes none. Both options and
    // 'offscreen' have to go, which leaves one book.
    QTest::newRow("toolkit options are not books")
            << QStringList{"-platform", "offscreen", "-reverse", "a.fb2"} << false
            << QStringList{"a.fb2"};
    QTest::newRow("resave is a batch command") << QStringList{"--resave", "in.fb2", "out.fb2"}
                                               << true << QStringList{"in.fb2", "out.fb2"};
    QTest::newRow("help") << QStringList{"--help"} << true << QStringList();
    QTest::newRow("short help") << QStringList{"-h"} << true << QStringList();
    QTest::newRow("version") << QStringList{"--version"} << true << QStringList();
    QTest::newRow("unknown option is reported headless")
            << QStringList{"--bogus"} << true << QStringList();
}

// Only the parsing is tried and run() is not called, so the files named in the rows need not
// exist.
void tst_FbCommandLine::parse()
{
    QFETCH(QStringList, args);
    QFETCH(bool, headless);
    QFETCH(QStringList, files);

    Arguments arguments(args);
    FbCommandLine commandLine(arguments.argc(), arguments.argv());
    QCOMPARE(commandLine.headless(), headless);
    // first() needs a list that is not empty. The row without arguments is not headless, so the
    // condition is settled before first() is reached.
    if (!headless || args.first() == "--resave")
        QCOMPARE(commandLine.files(), files);
}

// The empty value leaves the --encoding option out; the copy must then declare itself as UTF-8.
void tst_FbCommandLine::resave_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::newRow("default UTF-8") << QString();
    QTest::newRow("windows-1251") << "windows-1251";
    QTest::newRow("KOI8-R") << "KOI8-R";
}

void tst_FbCommandLine::resave()
{
    QFETCH(QString, encoding);
    // The encoding is part of the name, so each row writes a file of its own, such as
    // out-KOI8-R.fb2.
    const QString out = m_dir.filePath("out-" + encoding + ".fb2");
    QStringList args{"--resave", m_dir.filePath("book.fb2"), out};
    if (!encoding.isEmpty())
        args << "--encoding" << encoding;
    QCOMPARE(runCommandLine(args), 0);

    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    // The declaration has to carry the encoding under the same name as it was given on the command
    // line.
    const QString name = encoding.isEmpty() ? QStringLiteral("UTF-8") : encoding;
    QVERIFY2(
            saved.startsWith(
                    QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>").arg(name).toLatin1()),
            saved.left(60).constData());
    // The same words, the no-break space included, in the same elements.
    QCOMPARE(texts(saved, "p"), texts(book, "p"));
    // Both sides are decoded by their own declarations, so this also shows that the bytes agree
    // with the encoding the copy claims.
    QCOMPARE(texts(saved, "book-title"), texts(book, "book-title"));
    // texts() sees no attributes, so the target of the link is looked for in the bytes.
    QVERIFY(saved.contains("l:href=\"#n1\""));
}

void tst_FbCommandLine::resaveRoutes_data()
{
    // Books the resave writes from the reader's markup, and books whose markup the page's
    // HTML parser rebuilds, which go through a page (as QUILLFOLD_RESAVE_PAGE makes
    // every book do): either way the same bytes, which the window's save writes too.
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("plain book") << QByteArray("<p>a <emphasis>b</emphasis></p>"
                                              "<table><tr><td>c</td></tr></table>");
    // An HTML parser moves loose text out of the table and puts it before the table, so the page's
    // tree differs from the markup it was given.
    QTest::newRow("text directly in a table")
            << QByteArray("<table>loose<tr><td>c</td></tr></table><p>after</p>");
    // In HTML a second link ends the one that is open, so links inside links do not survive
    // parsing as they stand.
    QTest::newRow("link in a link")
            << QByteArray("<p><a l:href=\"#a\">x<a l:href=\"#b\">y</a></a> z</p>");
    // An HTML parser ignores the tag of a cell outside a table and keeps just its text.
    QTest::newRow("cell outside a table") << QByteArray("<p>a</p><td>cell</td><p>b</p>");
}

// Resaves one book twice, first as the program chooses and then by way of a page, and wants the
// same bytes from both.
void tst_FbCommandLine::resaveRoutes()
{
    QFETCH(QByteArray, content);
    const QString in = m_dir.filePath("routes.fb2");
    // The content of the row becomes the inside of the only section. The prefix l is declared on
    // the root for the rows that have links.
    QVERIFY(writeFile(in,
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\" "
                      "xmlns:l=\"http://www.w3.org/1999/xlink\"><description><title-info>"
                      "<book-title>T</book-title></title-info></description><body><section>"
                              + content + "</section></body></FictionBook>\n"));
    const QString direct = m_dir.filePath("routes-direct.fb2");
    const QString page = m_dir.filePath("routes-page.fb2");
    QCOMPARE(runCommandLine({"--resave", in, direct}), 0);
    qputenv("QUILLFOLD_RESAVE_PAGE", "1");
    // The status is kept and compared only after the variable is cleared: a failed QCOMPARE
    // returns from the method at once, and the variable would stay set for the tests that follow.
    const int status = runCommandLine({"--resave", in, page});
    qunsetenv("QUILLFOLD_RESAVE_PAGE");
    QCOMPARE(status, 0);
    const QByteArray written = bookOf(direct);
    // Makes sure that there is a book at all, since two empty results would compare as equal.
    QVERIFY(written.contains("<section>"));
    QCOMPARE(written, bookOf(page));
}

// The messages of the writer of the resave's markup: said once whichever way the book
// goes, also when the markup turns out to be the page's after its writing began.
QStringList s_messages;

// The three rows place the message before, after or without the markup that sends the book to the
// page, because a writer that starts over could say the message twice.
void tst_FbCommandLine::resaveRouteMessages_data()
{
    QTest::addColumn<QByteArray>("content");
    // F0 9F 98 80 is U+1F600 in UTF-8, a character that windows-1251 does not have.
    const QByteArray comment = "<!-- " + QString::fromUtf8("\xF0\x9F\x98\x80").toUtf8() + " -->";
    QTest::newRow("plain book") << "<p>a</p>" + comment + "<p>b</p>";
    // A cell outside a table is markup the page's parser rebuilds.
    QTest::newRow("the page's, after the message")
            << "<p>a</p>" + comment + "<p>b</p><td>cell</td>";
    QTest::newRow("the page's, before the message")
            << "<p>a</p><td>cell</td>" + comment + "<p>b</p>";
}

// Saves each book by both routes, collects what is logged meanwhile, and wants one 'cannot encode'
// message per run and the same book from both.
void tst_FbCommandLine::resaveRouteMessages()
{
    QFETCH(QByteArray, content);
    const QString in = m_dir.filePath("messages.fb2");
    QVERIFY(writeFile(in,
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\">"
                      "<description><title-info><book-title>T</book-title></title-info>"
                      "</description><body><section>"
                              + content + "</section></body></FictionBook>\n"));
    QByteArray outputs[2];
    // The flag is also the index into outputs: 0 is the direct route, 1 the one through the page.
    for (const bool page : {false, true}) {
        const QString out = m_dir.filePath(page ? "messages-page.fb2" : "messages-direct.fb2");
        if (page)
            qputenv("QUILLFOLD_RESAVE_PAGE", "1");
        // Emptied for each route, so that the count below is of one run and not of both.
        s_messages.clear();
        // A message handler is a plain function pointer, so the lambda cannot capture anything;
        // that is why the list stands at file level. While it is installed, messages go to the
        // list and are not printed.
        const QtMessageHandler previous = qInstallMessageHandler(
                [](QtMsgType, const QMessageLogContext &, const QString &text) {
                    s_messages.append(text);
                });
        // Without --force a comment that the encoding cannot hold is refused with status 1, as a
        // row of extremeBooks_data() shows.
        const int status = runCommandLine(
                {"--resave", in, out, "--encoding", "windows-1251", "--force"});
        // The handler and the environment are put back before the first comparison, which may
        // leave the method.
        qInstallMessageHandler(previous);
        qunsetenv("QUILLFOLD_RESAVE_PAGE");
        QCOMPARE(status, 0);
        // Other messages may be logged as well; only those with these words are counted.
        QCOMPARE(s_messages.filter("cannot encode").size(), 1);
        outputs[page] = bookOf(out);
    }
    // Shows that the comment was written and in what form, before the two outputs are compared
    // with each other.
    QVERIFY(outputs[0].contains("&#x1F600;"));
    QCOMPARE(outputs[0], outputs[1]);
}

// Makes six rows: three places for a picture, each by both routes.
void tst_FbCommandLine::remotePictures_data()
{
    // Where a picture pointing at the network stands; %1 is the server's address.
    QTest::addColumn<QByteArray>("description");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("throughPage");

    const QByteArray noCover;
    const QByteArray cover = "<coverpage><image l:href=\"%1/cover.png\"/></coverpage>";
    const QByteArray block = "<p>a</p><image l:href=\"%1/block.png\"/>";
    // The first picture is not on the test server, so the connection count says nothing of it; it
    // counts through the comparison of links. The query in the second address has to survive as
    // well.
    const QByteArray inlined = "<p>a <image l:href=\"https://localhost:1/inline.png\"/>"
                               "<image l:href=\"%1/inline.png?x=1\"/></p>";
    for (bool page : {false, true}) {
        const char *route = page ? "through the page" : "direct";
        QTest::addRow("%s: picture in a section", route) << noCover << block << page;
        QTest::addRow("%s: pictures in a paragraph", route) << noCover << inlined << page;
        QTest::addRow("%s: cover picture", route) << cover << QByteArray("<p>a</p>") << page;
    }
}

// Points the pictures at a server run by the test itself and resaves the book. A picture must
// neither be fetched nor be embedded, and its link must come out unchanged.
void tst_FbCommandLine::remotePictures()
{
    QFETCH(QByteArray, description);
    QFETCH(QByteArray, content);
    QFETCH(bool, throughPage);

    FbTestServer server;
    // Needed for the zeros below to mean something: a server that does not listen would count no
    // connections whatever the program did.
    QVERIFY(server.isListening());
    const QByteArray base = server.base().toLatin1();
    // The address is known only once the server runs, so it is put into the rows' text here.
    description.replace("%1", base);
    content.replace("%1", base);
    const QString in = m_dir.filePath("remote.fb2");
    QVERIFY(writeFile(in,
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\" "
                      "xmlns:l=\"http://www.w3.org/1999/xlink\"><description><title-info>"
                      "<book-title>T</book-title>"
                              + description + "</title-info></description><body><section>" + content
                              + "</section></body></FictionBook>\n"));
    const QString out = m_dir.filePath("remote-out.fb2");
    if (throughPage)
        qputenv("QUILLFOLD_RESAVE_PAGE", "1");
    const int status = runCommandLine({"--resave", in, out});
    // Cleared before the comparisons, and also in the direct rows, where it was not set and this
    // does nothing.
    qunsetenv("QUILLFOLD_RESAVE_PAGE");
    QCOMPARE(status, 0);
    QCOMPARE(server.connections(), 0);
    // The export to EPUB reads the book as --resave does: it fetches nothing either.
    if (!throughPage) {
        // Tried only in the direct rows, so once for each place of a picture. The count goes on
        // from the resave, so zero covers both commands.
        QCOMPARE(runCommandLine({"--export", in, m_dir.filePath("remote.epub")}), 0);
        QCOMPARE(server.connections(), 0);
    }
    // Every link as it stood, and nothing embedded.
    const QByteArray written = FbTest::readFile(out);
    // Takes each link that begins with http, up to its closing quote. The quote in the pattern
    // ends the address, so a query such as ?x=1 is captured with it.
    QRegularExpression href("l:href=\"(http[^\"]*)\"");
    QStringList before, after;
    // hasNext() only asks; it is next() in the body that moves the loop on, so it must be called
    // once per pass.
    for (auto it = href.globalMatch(QString::fromUtf8(FbTest::readFile(in))); it.hasNext();)
        before << it.next().captured(1);
    for (auto it = href.globalMatch(QString::fromUtf8(written)); it.hasNext();)
        after << it.next().captured(1);
    // Without this, a pattern that matches nothing would leave two empty lists, and they would be
    // equal.
    QVERIFY(!before.isEmpty());
    // Compares the order as well as the addresses.
    QCOMPARE(after, before);
    QVERIFY2(!written.contains("<binary"), written.constData());
}

// The books come from the shared test support; each brings the pieces of text that have to be
// found word for word in its copy.
void tst_FbCommandLine::resaveKeepsData_data()
{
    QTest::addColumn<QByteArray>("fb2");
    QTest::addColumn<QStringList>("pieces");
    for (const FbTest::KeptBook &book : FbTest::keptBooks())
        QTest::newRow(book.row) << book.fb2 << book.pieces;
}

// Either way of resaving keeps what the book had.
void tst_FbCommandLine::resaveKeepsData()
{
    QFETCH(QByteArray, fb2);
    QFETCH(QStringList, pieces);
    const QString in = m_dir.filePath("kept.fb2");
    QVERIFY(writeFile(in, fb2));
    const QString direct = m_dir.filePath("kept-direct.fb2");
    const QString page = m_dir.filePath("kept-page.fb2");
    QCOMPARE(runCommandLine({"--resave", in, direct}), 0);
    qputenv("QUILLFOLD_RESAVE_PAGE", "1");
    const int status = runCommandLine({"--resave", in, page});
    // Cleared ahead of the comparison, for the reason given in resaveRoutes().
    qunsetenv("QUILLFOLD_RESAVE_PAGE");
    QCOMPARE(status, 0);
    const QString written = QString::fromUtf8(FbTest::readFile(direct));
    for (const QString &piece : pieces)
        QVERIFY2(written.contains(piece), qPrintable(piece + "\nnot in\n" + written));
    // The direct copy has been decoded and is encoded again here, so bytes in it that are not
    // valid UTF-8 would show up as a difference too.
    QCOMPARE(FbTest::readFile(page), written.toUtf8());
}

// The other entries of a zip are copied as they are packed, and the book keeps its
// entry's name; a new zip names its entry after itself.
void tst_FbCommandLine::resaveKeepsZipEntries()
{
    // One entry packed by a method the zip library cannot unpack: copied all the same.
    const QByteArray zip = FbTest::zipWithEntries({{"readme.txt", "read me\n", false},
                                                   {"Inner Name.fb2", book, true},
                                                   {"pics/cover.jpg", QByteArray(300, 'x'), true},
                                                   {"notes.txt", "LZMA bytes", false, 14}});
    QVERIFY(!zip.isEmpty());
    const QString in = m_dir.filePath("several.fb2.zip");
    QVERIFY(writeFile(in, zip));
    // The name of the output differs from that of the book's entry, so the list of names below
    // shows that the entry kept its own.
    const QString out = m_dir.filePath("copy.zip");
    QCOMPARE(runCommandLine({"--resave", in, out}), 0);
    const QByteArray saved = FbTest::readFile(out);
    QCOMPARE(FbTest::zipEntryNames(saved),
             QStringList({"readme.txt", "Inner Name.fb2", "pics/cover.jpg", "notes.txt"}));
    for (const QString &other : {"readme.txt", "pics/cover.jpg", "notes.txt"}) {
        // Guards the comparison after it: an entry found in neither archive could otherwise pass
        // as equal.
        QVERIFY(!FbTest::rawZipEntry(zip, other).isEmpty());
        // The packed bytes are compared and not the contents, since notes.txt cannot be unpacked
        // here.
        QCOMPARE(FbTest::rawZipEntry(saved, other), FbTest::rawZipEntry(zip, other));
    }
    // The book's entry is written anew, so it is compared by its words and not byte for byte.
    QCOMPARE(texts(bookOf(out), "p"), texts(book, "p"));

    // A plain book has no entry name to keep; the new one is the output's name without .zip, so
    // Fresh.fb2.zip holds Fresh.fb2.
    const QString fresh = m_dir.filePath("Fresh.fb2.zip");
    QCOMPARE(runCommandLine({"--resave", m_dir.filePath("book.fb2"), fresh}), 0);
    QCOMPARE(FbTest::zipEntryNames(FbTest::readFile(fresh)), QStringList{"Fresh.fb2"});
}

// Names are given without a folder, and the test puts them into m_dir. The second column is the
// file that must not exist after the run.
void tst_FbCommandLine::resaveFailures_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("output");

    const QString out = "failed.fb2";
    QTest::newRow("missing input") << QStringList{"--resave", "missing.fb2", out} << out;
    QTest::newRow("malformed input") << QStringList{"--resave", "broken.fb2", out} << out;
    QTest::newRow("not an FB2 file") << QStringList{"--resave", "other.xml", out} << out;
    QTest::newRow("unknown encoding")
            << QStringList{"--resave", "book.fb2", out, "--encoding", "no-such"} << out;
    // The only resave row with two names that skips the second half of the test, because a file
    // cannot be put into a folder that is not there.
    QTest::newRow("output folder missing")
            << QStringList{"--resave", "book.fb2", "no/such/folder/x.fb2"}
            << "no/such/folder/x.fb2";
    // No output is named here, so the status is what this row is about; the file in the second
    // column is simply expected to be absent.
    QTest::newRow("one file only") << QStringList{"--resave", "book.fb2"} << out;
    QTest::newRow("unknown option") << QStringList{"--bogus"} << out;
}

// Runs each command twice where it can: once with no output file there, once with an older one
// that has to keep its content.
void tst_FbCommandLine::resaveFailures()
{
    QFETCH(QStringList, args);
    QFETCH(QString, output);
    for (QString &arg : args) {
        // Only names with these endings are files; options and the encoding 'no-such' must reach
        // the command line unchanged.
        if (arg.endsWith(".fb2") || arg.endsWith(".xml"))
            arg = m_dir.filePath(arg);
    }
    QCOMPARE(runCommandLine(args), 1);
    QVERIFY(!QFile::exists(m_dir.filePath(output)));

    // A file already there is left as it was.
    if (args.size() >= 3 && args.at(0) == "--resave" && QFileInfo(args.at(2)).dir().exists()) {
        // Reached only when the folder of the output exists; elsewhere this write itself would
        // fail.
        QVERIFY(writeFile(args.at(2), "previous"));
        QCOMPARE(runCommandLine(args), 1);
        QCOMPARE(FbTest::readFile(args.at(2)), QByteArray("previous"));
        // The rows share failed.fb2, and each begins by checking that a failed run left none
        // behind.
        QFile::remove(args.at(2));
    }
}

void tst_FbCommandLine::program_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("language"); // LANG of the run; empty: the test's own

    // The text holds the version number, so this row has to change along with the program's
    // version.
    QTest::newRow("version") << QStringList{"--version"} << 0 << "Quillfold 0.0.8" << QString();
    // An empty output column means silence, which program() checks line by line, since any text
    // contains the empty string.
    QTest::newRow("resave writes the copy silently")
            << QStringList{"--resave", "book.fb2", "program-copy.fb2", "--encoding", "KOI8-R"} << 0
            << QString() << QString();
    QTest::newRow("help names the batch command")
            << QStringList{"--help"} << 0 << "--resave" << QString();
    QTest::newRow("help in the user's language")
            << QStringList{"--help"} << 0 << QString::fromUtf8("Показать эту справку и выйти.")
            << "ru_RU.UTF-8";
    QTest::newRow("parse error gives line and column")
            << QStringList{"--resave", "broken.fb2", "x.fb2"} << 1 << "line 1, column" << QString();
    QTest::newRow("bytes not valid in the declared encoding")
            << QStringList{"--resave", "undecodable.fb2", "x.fb2"} << 1
            << "line 2, column 23: Byte 0xC1 is not valid in UTF-8" << QString();
    QTest::newRow("NUL character") << QStringList{"--resave", "nul.fb2", "x.fb2"} << 1
                                   << "line 2, column 24: The character U+0000" << QString();
    QTest::newRow("reference to a lone surrogate")
            << QStringList{"--resave", "surrogate.fb2", "x.fb2"} << 1
            << "line 2, column 24: The character reference &#xD800;" << QString();
    QTest::newRow("check tells of a remote picture, which stays a link")
            << QStringList{"--check", "remote-picture.fb2"} << 0
            << "remote-picture.fb2:4:27: warning: The picture 'https://example.com/a.png' is a "
               "remote one: it is not part of the book, is not shown and stays a link."
            << QString();
    QTest::newRow("check reads a UTF-32 book as the reader does")
            << QStringList{"--check", "valid-utf32.fb2"} << 0 << "valid-utf32.fb2: valid"
            << QString();
    QTest::newRow("check reads a UTF-32 book without a byte-order mark")
            << QStringList{"--check", "valid-utf32be.fb2"} << 0 << "valid-utf32be.fb2: valid"
            << QString();
    QTest::newRow("resave reads a UTF-32 book")
            << QStringList{"--resave", "valid-utf32.fb2", "from-utf32.fb2"} << 0 << QString()
            << QString();
    QTest::newRow("check names an entity a DTD outside the book would declare")
            << QStringList{"--check", "outside-dtd.fb2"} << 1
            << ": The entity 'nbsp' is not declared in the book; the DTD 'fb.dtd' outside it, "
               "which may declare it, is not read."
            << QString();
    QTest::newRow("check of bytes not valid in the declared encoding")
            << QStringList{"--check", "undecodable.fb2"} << 1 << "undecodable.fb2:" << QString();
    QTest::newRow("export writes an EPUB silently")
            << QStringList{"--export", "book.fb2", "book.epub"} << 0 << QString() << QString();
    QTest::newRow("export of a zipped book")
            << QStringList{"--export", "book.fb2.zip", "zipped.epub"} << 0 << QString()
            << QString();
    QTest::newRow("export of a broken book fails with the place")
            << QStringList{"--export", "broken.fb2", "broken.epub"} << 1 << "line 1, column"
            << QString();
    QTest::newRow("export needs IN and OUT") << QStringList{"--export", "book.fb2"} << 1
                                             << "--export needs two file names" << QString();
    QTest::newRow("unknown encoding is named")
            << QStringList{"--resave", "book.fb2", "x.fb2", "--encoding", "no-such"} << 1
            << "no-such" << QString();
}

// Starts the real program as a user would, with no display, and checks its exit code, what it
// prints and, for a resave or an export, the file it writes.
void tst_FbCommandLine::program()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, output);
    QFETCH(QString, language);

    const QString program = FbTest::programPath();
    if (!QFile::exists(program))
        QSKIP("The quillfold program has not been built.");
    for (QString &arg : args) {
        // Gives the fixtures and outputs their full paths; the encodings and the options have none
        // of these endings and stay as they are.
        if (arg.endsWith(".fb2") || arg.endsWith(".zip") || arg.endsWith(".epub"))
            arg = m_dir.filePath(arg);
    }
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A batch run needs no display.
    env.remove("DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    // LC_ALL and LC_MESSAGES outrank LANG, so they have to go before LANG can choose the language
    // of the messages.
    if (!language.isEmpty()) {
        env.remove("LC_ALL");
        env.remove("LC_MESSAGES");
        env.insert("LANG", language);
    }
    process.setProcessEnvironment(env);
    process.start(program, args);
    QVERIFY(process.waitForFinished(30000));
    // Both streams are joined, so a row does not say on which of the two its text is expected.
    const QString text
            = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    // The exit code means something only after a normal exit, so this is compared first.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), status);
    QVERIFY2(text.contains(output), qPrintable(text));
    // Nothing of the libraries' own workings reaches the user.
    QVERIFY2(!text.contains("xmlschemas") && !text.contains("Unimplemented"), qPrintable(text));
    if (output.isEmpty()) {
        // Nothing but what the toolkit may say about the environment.
        const QStringList lines = text.split('\n', Qt::SkipEmptyParts);
        for (const QString &line : lines)
            QVERIFY2(line.startsWith("QStandardPaths:"), qPrintable(line));
    }
    if (status == 0 && args.first() == "--resave") {
        // The rows with utf32 in the name of the input are made from validBook, the others from
        // book.
        const QByteArray original = args.at(1).contains("utf32") ? validBook : book;
        QCOMPARE(texts(FbTest::readFile(args.at(2)), "p"), texts(original, "p"));
    }
    // The row with a single file name has no output to look at, hence the test of the size.
    if (args.first() == "--export" && args.size() == 3) {
        // An EPUB starts with its stored media type; a failed export writes nothing.
        const QByteArray epub = FbTest::readFile(args.at(2));
        // A failed export has to leave nothing to read, from which firstEntryName() makes an empty
        // name.
        QCOMPARE(firstEntryName(epub), status == 0 ? QStringLiteral("mimetype") : QString());
        // The content begins at byte 38: 30 bytes of header and the 8 letters of 'mimetype', with
        // no extra field between. 'application/epub+zip' is 20 bytes long and can be read here
        // only because it is stored without compression.
        if (status == 0)
            QVERIFY(epub.mid(30 + 8, 20) == "application/epub+zip");
    }
}

// A book whose one paragraph holds `content`.
QByteArray paragraphBook(const QByteArray &content, const QByteArray &attributes = QByteArray())
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<FictionBook><description><title-info>"
           "<book-title>T</book-title></title-info></description><body><section><p"
            + attributes + ">" + content + "</p></section></body></FictionBook>\n";
}

// Qt Test calls this once, before the first of its rows runs, so the large files are written a
// single time. The status of a row is that of the last command its shell runs.
void tst_FbCommandLine::extremeBooks_data()
{
    // A shell command ($Q the program, $D the test folder), its exit status, and a
    // pattern that its output must hold exactly once.
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("pattern");

    // Makes a0 to a99999, each name different, because a repeated attribute would be an error of
    // another kind. The limit that the messages speak of is 1000.
    QByteArray attributes;
    for (int i = 0; i < 100000; ++i)
        attributes += " a" + QByteArray::number(i) + "=\"1\"";
    QVERIFY(writeFile(m_dir.filePath("attributes.fb2"), paragraphBook("x", attributes)));
    QVERIFY(writeFile(m_dir.filePath("attributes.fb2.zip"),
                      zipped(paragraphBook("x", attributes))));
    // One attribute whose name alone is 16,777,216 bytes long, against a limit of 1000 characters.
    QVERIFY(writeFile(m_dir.filePath("name.fb2"),
                      paragraphBook("x", " " + QByteArray(16 * 1024 * 1024, 'n') + "=\"1\"")));
    QVERIFY(writeFile(
            m_dir.filePath("inline.fb2.zip"),
            zipped(paragraphBook(QByteArray("<emphasis>a</emphasis> ").repeated(50000)))));
    QVERIFY(writeFile(m_dir.filePath("word.fb2"), paragraphBook(QByteArray(8000000, 'x'))));
    // Each pair is two characters once it is read, so this is a run of 400,000 without white
    // space. It passes the limit of 100,000 only if the count goes on across the references.
    QVERIFY(writeFile(m_dir.filePath("entities.fb2"),
                      paragraphBook(QByteArray("&amp;&lt;").repeated(200000))));
    QVERIFY(writeFile(m_dir.filePath("inline.fb2"),
                      paragraphBook(QByteArray("<emphasis>a</emphasis> ").repeated(50000))));
    // One character fewer than the limit of 100,000, so this word has to be kept.
    QVERIFY(writeFile(m_dir.filePath("longword.fb2"), paragraphBook(QByteArray(99999, 'x'))));
    // Only the declaration is changed; the text stays in UTF-8, so the book is wrong about its own
    // encoding.
    QVERIFY(writeFile(m_dir.filePath("utf8as1251.fb2"),
                      paragraphBook(QString::fromUtf8("Съешь же ещё этих мягких булок").toUtf8())
                              .replace("UTF-8", "windows-1251")));
    // Two million characters, yet the spaces keep each run at four, so no limit on unbroken text
    // applies.
    QVERIFY(writeFile(m_dir.filePath("words.fb2"),
                      paragraphBook(QByteArray("word ").repeated(400000))));
    // Sparse: the size is there without the bytes.
    QFile huge(m_dir.filePath("huge.fb2"));
    QVERIFY(huge.open(QIODevice::WriteOnly) && huge.write(book) == book.size());
    // One megabyte above the limit of 200, which the message then gives as 201.0 MB.
    QVERIFY(huge.resize(201 * 1024 * 1024));
    huge.close();

    QVERIFY(writeFile(m_dir.filePath("table.fb2"),
                      paragraphBook("x").replace("<p>x</p>",
                                                 "<table>loose<tr><td>c</td></tr>\n"
                                                 "<p>para</p><tr><td>d</td></tr>"
                                                 "</table>")));

    QVERIFY(writeFile(m_dir.filePath("comment.fb2"),
                      paragraphBook("x").replace(
                              "<p>x</p>", "<p>x</p><!-- note \xF0\x9F\x98\x80 ok --><p>y</p>")));

    // The shell expands $Q, so the program's path does not have to be written into the command.
    // The trailing space lets a row append its file names directly.
    const QString resave = QStringLiteral("\"$Q\" --resave ");
    // A comment cannot hold a character reference: a narrower encoding is refused,
    // unless asked for.
    QTest::newRow("comment beyond the encoding is refused")
            << resave
                    + "$D/comment.fb2 $D/narrow.fb2 --encoding windows-1251; s=$?; "
                      "test ! -e $D/narrow.fb2 && exit $s"
            << 1
            << QString::fromUtf8("^The comment \"note 😀 ok\" holds the character 😀 "
                                 "\\(U\\+1f600\\), which windows-1251 cannot encode");
    // grep -c prints the number of matching lines, so '^1$' says that the comment is there on one
    // line. It runs only if the resave succeeded.
    QTest::newRow("comment beyond the encoding, with --force") << resave
                    + "$D/comment.fb2 $D/forced.fb2 --encoding windows-1251 --force && "
                      "grep -c -e '<!-- note &#x1F600; ok -->' $D/forced.fb2"
                                                               << 0 << "^1$";
    // Each repair of a table is told once, where it is, as the repair it is.
    QTest::newRow("text straight in a table: one warning")
            << resave
                    + "$D/table.fb2 $D/out.fb2 2>&1 | grep -v -e 'Parse error' -e "
                      "'^QStandardPaths'"
            << 0
            << "^[^ ]*table.fb2: Warning at line 2, column \\d+: Text stands straight in a "
               "table, outside its cells; it is put into a cell of its own\\.$";
    // The same book gives the warning about loose text too, so grep takes that one out. The
    // warnings are sent into the pipe by 2>&1, and the status is that of grep, 0 when a line is
    // left.
    QTest::newRow("paragraph straight in a table: one warning")
            << resave
                    + "$D/table.fb2 $D/out.fb2 2>&1 | grep -v -e 'Parse error' -e 'Text st' "
                      "-e '^QStandardPaths'"
            << 0
            << "^[^ ]*table.fb2: Warning at line 3, column \\d+: The element <p> stands "
               "straight in a table, outside its cells; it is put into a cell of its own\\.$";
    QTest::newRow("100,000 attributes on one paragraph")
            << resave + "$D/attributes.fb2 $D/out.fb2" << 1
            << "attributes.fb2: Parse error at line 2, column \\d+: An element has more than "
               "1000 attributes\\.";
    QTest::newRow("a 16 MB attribute name")
            << resave + "$D/name.fb2 $D/out.fb2" << 1
            << "Parse error at line 2, column \\d+: A name is longer than 1000 characters\\.";
    QTest::newRow("8,000,000 characters without a space")
            << resave + "$D/word.fb2 $D/out.fb2" << 1
            << "line 2, column \\d+: The text runs on for more than 100000 characters";
    QTest::newRow("200,000 &amp;&lt; pairs") << resave + "$D/entities.fb2 $D/out.fb2" << 1
                                             << "more than 100000 characters without white space";
    QTest::newRow("50,000 emphasis elements in one paragraph")
            << resave + "$D/inline.fb2 $D/out.fb2" << 1
            << "A paragraph holds more than 5000 elements";
    // The word alone is 99,999 bytes and the markup takes the file above 100,000, so a count of
    // six digits shows that the text was not cut.
    QTest::newRow("a word just under the limit is kept")
            << resave + "$D/longword.fb2 $D/out.fb2 && wc -c < $D/out.fb2" << 0 << "^\\d{6}$";
    // The count is of lines and not of words: the long paragraph has to stay on a single line.
    QTest::newRow("2 MB paragraph of words is kept")
            << resave + "$D/words.fb2 $D/out.fb2 && grep -c 'word word' $D/out.fb2" << 0 << "^1$";
    QTest::newRow("a book over the size limit")
            << resave + "$D/huge.fb2 $D/out.fb2" << 1
            << "The book .*huge.fb2 is 201.0 MB, more than the limit of 200.0 MB; it is not "
               "opened\\.";
    // Opening a FIFO for writing waits for a reader, so the resave runs in the background while
    // cat reads. The status of the resave comes back through wait, and without success grep is not
    // run. The last command is rm, so it is the pattern that shows a failure here.
    QTest::newRow("output into a FIFO, which is never read") << "mkfifo $D/fifo && (" + resave
                    + "$D/book.fb2 $D/fifo & cat $D/fifo > $D/got; wait $!) && grep -c "
                      "'<strong>' $D/got; rm -f $D/fifo" << 0 << "^1$";
    // A pipe cannot be wound back, so whatever is read to tell the kind of the file has to be kept
    // for the parser.
    QTest::newRow("input from a pipe") << "cat $D/book.fb2 | " + resave
                    + "/dev/stdin $D/piped.fb2 && grep -c '<strong>' $D/piped.fb2"
                                       << 0 << "^1$";
    // /dev/stdin has no ending that would tell a zip, so its bytes have to.
    QTest::newRow("zipped input from a pipe") << "cat $D/book.fb2.zip | " + resave
                    + "/dev/stdin $D/unzipped.fb2 && grep -c '<strong>' $D/unzipped.fb2"
                                              << 0 << "^1$";
    // On Linux each write to /dev/full fails for lack of space. As the pattern must match exactly
    // once, a message repeated at a later step would fail the row.
    QTest::newRow("full disk: the device's own error, once")
            << resave + "$D/book.fb2 /dev/full" << 1
            << "Cannot write file /dev/full: No space left on device\\.";
    // The book is written through one name and looked for through the other, so replacing the file
    // under name2 with a new one would leave the old text in name1.
    QTest::newRow("a file of two names keeps both, each with the book")
            << "printf old > $D/name1.fb2 && ln -f $D/name1.fb2 $D/name2.fb2 && " + resave
                    + "$D/book.fb2 $D/name2.fb2 && grep -c '<strong>' $D/name1.fb2"
            << 0 << "^1$";
    // The status is kept in s, because the test that the folder is still there would overwrite it.
    QTest::newRow("a folder is not replaced")
            << "mkdir -p $D/folder && " + resave
                    + "$D/book.fb2 $D/folder; s=$?; test -d $D/folder && exit $s"
            << 1 << "folder is not a regular file; it is not replaced";
    QTest::newRow("check refuses 100,000 attributes at once")
            << "\"$Q\" --check $D/attributes.fb2" << 1
            << "attributes.fb2:2:\\d+: An element has more than 1000 attributes\\.";
    // The shape limits hold for every way a book comes in, zipped or through a pipe.
    QTest::newRow("check refuses 100,000 attributes in a zip")
            << "\"$Q\" --check $D/attributes.fb2.zip" << 1
            << "attributes.fb2.zip:2:\\d+: An element has more than 1000 attributes\\.";
    QTest::newRow("check refuses a 16 MB name from a pipe")
            << "cat $D/name.fb2 | \"$Q\" --check /dev/stdin" << 1
            << "^/dev/stdin:2:\\d+: A name is longer than 1000 characters\\.";
    QTest::newRow("check refuses a zipped book from a pipe")
            << "cat $D/inline.fb2.zip | \"$Q\" --check /dev/stdin" << 1
            << "^/dev/stdin:2:\\d+: A paragraph holds more than 5000 elements";
    QTest::newRow("resave refuses 100,000 attributes in a zip")
            << resave + "$D/attributes.fb2.zip $D/out.fb2" << 1
            << "Parse error at line 2, column \\d+: An element has more than 1000 attributes\\.";
    QTest::newRow("resave refuses a zipped book from a pipe") << "cat $D/inline.fb2.zip | " + resave
                    + "/dev/stdin $D/out.fb2" << 1 << "A paragraph holds more than 5000 elements";
    // Read as declared, with a warning.
    QTest::newRow("resave of UTF-8 Cyrillic declared windows-1251 warns and goes on")
            << resave + "$D/utf8as1251.fb2 $D/out.fb2" << 0
            << "utf8as1251.fb2: .*line 2, column \\d+: The book says it is in windows-1251, but "
               "its bytes read as Cyrillic text in UTF-8";
    QTest::newRow("check of UTF-8 Cyrillic declared windows-1251 warns")
            << "\"$Q\" --check $D/utf8as1251.fb2" << 1
            << "^[^ ]*utf8as1251.fb2:2:\\d+: warning: The book says it is in windows-1251";
    // What has been taken from a pipe is gone, so a second reading would find it empty and the
    // book could not come out as valid.
    QTest::newRow("check reads a pipe once")
            << "cat $D/valid.fb2 | \"$Q\" --check /dev/stdin" << 0 << "/dev/stdin: valid";
}

// Gives each command to sh and checks the status and the joined output. No row may leave its
// message out or say it twice.
void tst_FbCommandLine::extremeBooks()
{
    QFETCH(QString, command);
    QFETCH(int, status);
    QFETCH(QString, pattern);

    const QString program = FbTest::programPath();
    if (!QFile::exists(program))
        QSKIP("The quillfold program has not been built.");
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // The shell gets the program and the folder as variables, which the commands name as $Q and
    // $D.
    env.insert("Q", program);
    env.insert("D", m_dir.path());
    process.setProcessEnvironment(env);
    process.start("sh", {"-c", command});
    // A watchdog against a hang, far above what any of these needs.
    QVERIFY2(process.waitForFinished(120000), qPrintable(command));
    const QString text
            = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QVERIFY2(process.exitCode() == status, qPrintable(text));
    // With this option ^ and $ stand for the ends of each line, so a pattern can describe one
    // whole line of a longer output.
    const QRegularExpression re(pattern, QRegularExpression::MultilineOption);
    int count = 0;
    // next() in the loop's head moves on to the following match; the body only counts.
    for (auto it = re.globalMatch(text); it.hasNext(); it.next())
        ++count;
    QVERIFY2(count == 1, qPrintable(text));
    // Many rows write to this one name, so it is removed for the next row's grep or wc not to read
    // an older result.
    QFile::remove(m_dir.filePath("out.fb2"));
}

void tst_FbCommandLine::resaveZip_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("entry"); // empty: OUT is a plain FB2 file

    QTest::newRow("zip in, plain out") << "book.fb2.zip"
                                       << "zip-plain.fb2" << QString() << QString();
    // The entry of a new zip is named after the output, so plain-zip.fb2.zip has to hold
    // plain-zip.fb2.
    QTest::newRow("plain in, zip out") << "book.fb2"
                                       << "plain-zip.fb2.zip" << QString() << "plain-zip.fb2";
    // A zip made from a zip keeps the name of the book's entry.
    QTest::newRow("zip in, zip out") << "book.fb2.zip"
                                     << "zip-zip.zip" << QString() << "book.fb2";
    QTest::newRow("misnamed zip in, plain out") << "misnamed.fb2"
                                                << "misnamed-plain.fb2" << QString() << QString();
    QTest::newRow("zip in, zip out in KOI8-R") << "book.fb2.zip"
                                               << "koi8.FB2.ZIP"
                                               << "KOI8-R"
                                               << "book.fb2";
    // The ending is recognised in capitals too, and only .ZIP is taken off: the entry keeps its
    // .FB2 as written.
    QTest::newRow("plain in, zip out in KOI8-R") << "book.fb2"
                                                 << "koi8-new.FB2.ZIP"
                                                 << "KOI8-R"
                                                 << "koi8-new.FB2";
}

void tst_FbCommandLine::resaveZip()
{
    QFETCH(QString, input);
    QFETCH(QString, output);
    QFETCH(QString, encoding);
    QFETCH(QString, entry);

    const QString out = m_dir.filePath(output);
    QStringList args{"--resave", m_dir.filePath(input), out};
    if (!encoding.isEmpty())
        args << "--encoding" << encoding;
    QCOMPARE(runCommandLine(args), 0);

    const QByteArray written = FbTest::readFile(out);
    // For a plain output the expected name is empty, which is what firstEntryName() gives for a
    // file without the zip signature; this shows that no zip was written under a plain name.
    QCOMPARE(firstEntryName(written), entry);
    const QByteArray saved = bookOf(out);
    const QString name = encoding.isEmpty() ? QStringLiteral("UTF-8") : encoding;
    QVERIFY2(
            saved.startsWith(
                    QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>").arg(name).toLatin1()),
            saved.left(60).constData());
    QCOMPARE(texts(saved, "p"), texts(book, "p"));
    QCOMPARE(texts(saved, "book-title"), texts(book, "book-title"));
}

void tst_FbCommandLine::resaveZipFailures_data()
{
    QTest::addColumn<QStringList>("args");

    QTest::newRow("archive without a book") << QStringList{"--resave", "nobook.zip", "out.fb2"};
    QTest::newRow("damaged archive") << QStringList{"--resave", "damaged.zip", "out.fb2.zip"};
    QTest::newRow("zip out with an unknown encoding")
            << QStringList{"--resave", "book.fb2", "out.fb2.zip", "--encoding", "no-such"};
    QTest::newRow("zip out of a book that does not parse")
            << QStringList{"--resave", "broken.fb2", "out.fb2.zip"};
}

// Like resaveFailures(), but with archives on one side or the other, and with a real zip as the
// older file that has to survive.
void tst_FbCommandLine::resaveZipFailures()
{
    QFETCH(QStringList, args);
    for (QString &arg : args) {
        // In these rows a dot marks a file name; the options and 'no-such' have none.
        if (arg.contains('.'))
            arg = m_dir.filePath(arg);
    }
    const QString out = args.at(2);
    // Rows share their output names, and a file left by an earlier run would make the check for
    // absence fail.
    QFile::remove(out);
    QCOMPARE(runCommandLine(args), 1);
    QVERIFY(!QFile::exists(out));

    // A zip already there is left as it was.
    const QByteArray previous = zipped("previous");
    QVERIFY(writeFile(out, previous));
    QCOMPARE(runCommandLine(args), 1);
    // The bytes are compared, so an archive that was rewritten with the same content would count
    // as changed if it came out differently.
    QCOMPARE(FbTest::readFile(out), previous);
    QFile::remove(out);
}

void tst_FbCommandLine::checkZip_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("lines"); // patterns, FILE standing for each file's path

    QTest::newRow("valid zipped book")
            << QStringList{"valid.fb2.zip"} << 0 << QStringList{"^FILE: valid$"};
    // The book's third line begins with '<description><title-info>', 25 characters, so the title
    // starts at column 26. The description can be found incomplete only at its end, so its error
    // at 3:1 comes second.
    QTest::newRow("invalid zipped book gives every error with line and column")
            << QStringList{"invalid.fb2.zip"} << 1
            << QStringList{"^FILE:3:26: Element 'book-title' is not expected here; expected: "
                           "'genre'$",
                           "^FILE:3:1: Element 'description' is incomplete; expected: "
                           "'src-title-info', 'document-info'$"};
    // The path occurs twice in this message, and both places are filled in by checkZip().
    QTest::newRow("archive without a book")
            << QStringList{"nobook.zip"} << 1
            << QStringList{"^FILE: The archive FILE holds no FB2 book\\.$"};
    // One damaged archive makes the status 1 but does not stop the check: the book after it still
    // gets its line. The third pattern has no end mark, because a reason follows that is not fixed
    // here.
    QTest::newRow("plain and zipped books in order")
            << QStringList{"valid.fb2", "valid.fb2.zip", "damaged.zip", "valid.fb2"} << 1
            << QStringList{"^FILE: valid$", "^FILE: valid$",
                           "^FILE: The archive FILE cannot be read: ", "^FILE: valid$"};
}

void tst_FbCommandLine::checkZip()
{
    QFETCH(QStringList, files);
    QFETCH(int, status);
    QFETCH(QStringList, lines);

    const QString program = FbTest::programPath();
    if (!QFile::exists(program))
        QSKIP("The quillfold program has not been built.");
    for (QString &file : files)
        file = m_dir.filePath(file);
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    process.setProcessEnvironment(env);
    process.start(program, QStringList{"--check"} + files);
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    // Only standard output is read, so that is where the results have to appear. The empty part
    // after the last line break is dropped.
    const QStringList out = QString::fromLocal8Bit(process.readAllStandardOutput())
                                    .split('\n', Qt::SkipEmptyParts);
    // Comes before the loop, which takes a line from out for each pattern and relies on both
    // having the same length.
    QCOMPARE(out.size(), lines.size());
    for (int i = 0; i < lines.size(); ++i) {
        // The path goes in escaped, since its dots would otherwise match any character. With one
        // file and two patterns the second takes index min(1, 0) = 0, the same file again.
        QString pattern = lines.at(i);
        // Lines past the last file's first line are the last file's.
        pattern.replace("FILE", QRegularExpression::escape(files.at(qMin(i, files.size() - 1))));
        QVERIFY2(QRegularExpression(pattern).match(out.at(i)).hasMatch(), qPrintable(out.at(i)));
    }
    QCOMPARE(process.exitCode(), status);
}

void tst_FbCommandLine::zipRoundTrip_data()
{
    QTest::addColumn<QString>("path");
    // The small books the schema accepts: they keep everything through a save.
    for (const FbCorpusBook &corpusBook : FbTest::corpus()) {
        if (corpusBook.schemaValid && QFileInfo(corpusBook.path).size() < 100000)
            QTest::newRow(qPrintable(corpusBook.name)) << corpusBook.path;
    }
}

void tst_FbCommandLine::zipRoundTrip()
{
    // Stands before QFETCH because a corpus without books gives no row to fetch from.
    FB_REQUIRE_CORPUS();
    QFETCH(QString, path);
    const QString python = QStandardPaths::findExecutable("python3");
    // The comparison is made by a script outside this program, so without Python there is nothing
    // to decide the result.
    if (python.isEmpty())
        QSKIP("python3, which runs the comparison tool, is not installed.");
    const QString compareTool = QFINDTESTDATA("../../tools/fb2-compare.py");
    QVERIFY(!compareTool.isEmpty());

    // Zipped as books are shipped, opened and saved into a zip, then out of the zip
    // into a plain file: the book means the same as the original.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString shipped = dir.filePath("shipped.fb2.zip");
    // The entry is named after the corpus file while the archive is called shipped.fb2.zip, so a
    // name made up from an archive's own cannot be mistaken for the kept one.
    QVERIFY(writeFile(shipped, zipped(FbTest::readFile(path), QFileInfo(path).fileName())));
    const QString resaved = dir.filePath("resaved.fb2.zip");
    QCOMPARE(runCommandLine({"--resave", shipped, resaved}), 0);
    // The book keeps the name of its entry.
    QCOMPARE(firstEntryName(FbTest::readFile(resaved)), QFileInfo(path).fileName());
    const QString plain = dir.filePath("plain.fb2");
    // Reads the zip that the program has just written itself, so a fault in either the packing or
    // the reading reaches the comparison.
    QCOMPARE(runCommandLine({"--resave", resaved, plain}), 0);
    // The output has to be plain FB2 although its input was a zip.
    QVERIFY(!FbTest::readFile(plain).startsWith("PK"));

    QProcess compare;
    compare.start(python, {compareTool, path, plain});
    QVERIFY(compare.waitForFinished(60000));
    // The script's exit code 0 stands for books that mean the same; its output is shown when they
    // do not.
    QVERIFY2(compare.exitStatus() == QProcess::NormalExit && compare.exitCode() == 0,
             qPrintable(QString::fromUtf8(compare.readAllStandardOutput()
                                          + compare.readAllStandardError())));
}


void tst_FbCommandLine::import_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("log"); // a line of standard error
    QTest::addColumn<QString>("text"); // in the book written; empty when none is
    // Pictures made beside IN (picture.png, picture.bmp, and picture.svg, which has
    // text and so takes fonts to draw), and how many pictures the book must hold.
    QTest::addColumn<QStringList>("pictures");
    QTest::addColumn<int>("binaries");
    // Two chapters, each with one paragraph, from which the log counts two sections.
    const QByteArray story("Chapter 1\n\nIt was a dark night.\n\nChapter 2\n\nDawn came.\n");
    QTest::newRow("text to a book") << QStringList{"--import", "in.txt", "out.fb2"} << story << 0
                                    << "2 section(s), 0 note(s), 0 picture(s), 0 table(s)."
                                    << "It was a dark night." << QStringList() << 0;
    QTest::newRow("text to a zipped book")
            << QStringList{"--import", "in.txt", "out.fb2.zip"} << story << 0 << "Heading rule:"
            << "Dawn came." << QStringList() << 0;
    // Here --encoding says how the input is to be read, whereas for --resave it names the encoding
    // of the output. The book itself is read back as UTF-8.
    QTest::newRow("encoding given")
            << QStringList{"--import", "in.txt", "out.fb2", "--encoding", "KOI8-R"}
            << QTextCodec::codecForName("KOI8-R")->fromUnicode(QStringLiteral("Тёмная ночь.\n"))
            << 0 << "Encoding: KOI8-R." << QStringLiteral("Тёмная ночь.") << QStringList() << 0;
    QTest::newRow("heading rule given")
            << QStringList{"--import", "in.txt", "out.fb2", "--headings", "none"} << story << 0
            << "Heading rule: no headings."
            << "<p>Chapter 2</p>" << QStringList() << 0;
    QTest::newRow("damaged document")
            << QStringList{"--import", "in.docx", "out.fb2"} << QByteArray("PK\x03\x04 broken") << 1
            << "cannot be imported" << QString() << QStringList() << 0;
    // What follows 're:' is the pattern, here two brackets that are never closed.
    QTest::newRow("bad heading pattern")
            << QStringList{"--import", "in.txt", "out.fb2", "--headings", "re:(("} << story << 1
            << "not a valid regular expression" << QString() << QStringList() << 0;
    // An empty input column means that the test writes no input file, so the name leads nowhere.
    QTest::newRow("missing input") << QStringList{"--import", "none.txt", "out.fb2"} << QByteArray()
                                   << 1 << "Cannot read file" << QString() << QStringList() << 0;
    QTest::newRow("one name only")
            << QStringList{"--import", "in.txt"} << story << 1 << "--import needs two file names"
            << QString() << QStringList() << 0;
    const QByteArray page("<html><head><title>Pictures</title></head><body><h1>One</h1>"
                          "<p>A page.</p><p><img src=\"picture.png\"></p>"
                          "<p><img src=\"picture.bmp\"></p></body></html>");
    QTest::newRow("pictures kept and converted")
            << QStringList{"--import", "in.html", "out.fb2"} << page << 0
            << "The picture picture.bmp (bmp) was converted to PNG."
            << "A page." << QStringList{"picture.png", "picture.bmp"} << 2;
    QTest::newRow("an SVG picture with text is drawn")
            << QStringList{"--import", "in.html", "out.fb2"}
            << QByteArray(page).replace("picture.bmp", "picture.svg") << 0
            << "The picture picture.svg (svg) was converted to PNG."
            << "A page." << QStringList{"picture.png", "picture.svg"} << 2;
}

// Works in a folder of its own for each row, so no book of an earlier import can be taken for the
// result of this one.
void tst_FbCommandLine::import()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(int, status);
    QFETCH(QString, log);
    QFETCH(QString, text);
    QFETCH(QStringList, pictures);
    QFETCH(int, binaries);
    const QString program = FbTest::programPath();
    if (!QFile::exists(program))
        QSKIP("The quillfold program has not been built.");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(Qt::yellow);
    for (const QString &name : pictures) {
        QByteArray bytes;
        if (name.endsWith(".svg"))
            bytes = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"120\" height=\"40\">"
                    "<rect width=\"120\" height=\"40\" fill=\"yellow\"/>"
                    "<text x=\"5\" y=\"25\" font-size=\"20\">Hello</text></svg>";
        else
            bytes = FbTest::imageBytes(image, name.endsWith(".bmp") ? "BMP" : "PNG");
        QVERIFY(!bytes.isEmpty());
        QVERIFY(writeFile(dir.filePath(name), bytes));
    }
    for (QString &arg : args) {
        // A pattern after 're:' may contain a dot without being a file name.
        if (arg.contains('.') && !arg.startsWith("re:"))
            arg = dir.filePath(arg);
    }
    // Comes after the loop, because args.at(1) has to be the full path by now.
    if (!input.isEmpty())
        QVERIFY(writeFile(args.at(1), input));
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    process.setProcessEnvironment(env);
    process.start(program, args);
    QVERIFY(process.waitForFinished(30000));
    // The report of an import goes to standard error, so that is the only stream read.
    const QString error = QString::fromUtf8(process.readAllStandardError());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), status);
    QVERIFY2(error.contains(log), qPrintable(error));
    const QString out = args.size() > 2 ? args.at(2) : QString();
    // An empty text column marks the rows that must fail. They end here, after the check that no
    // output exists.
    if (text.isEmpty()) {
        // Nothing is written when the import fails.
        QVERIFY(out.isEmpty() || !QFile::exists(out));
        return;
    }
    QByteArray book;
    // The name decides here and not the content, so an output called .zip that is not an archive
    // fails in readBook().
    if (FbZip::hasZipName(out)) {
        QString reason;
        QVERIFY2(FbZip::readBook(out, &book, &reason), qPrintable(reason));
    } else {
        book = FbTest::readFile(out);
    }
    QVERIFY2(QString::fromUtf8(book).contains(text), book.constData());
    QVERIFY(book.contains("<FictionBook"));
    // Every binary holds a picture that reads back as one.
    int pictureCount = 0;
    QXmlStreamReader xml(book);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement
            && xml.name() == QLatin1String("binary")) {
            // A binary holds its picture as base64; reading the text also moves the reader on to
            // the end tag.
            const QByteArray data = QByteArray::fromBase64(xml.readElementText().toLatin1());
            QVERIFY2(!QImage::fromData(data).isNull(),
                     qPrintable(xml.attributes().value("id").toString()));
            ++pictureCount;
        }
    }
    // An error ends the loop early with too few pictures, so it is reported before the count is
    // compared.
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(pictureCount, binaries);
}

// Which shared libraries the program loads for a command, as the dynamic loader lists
// them: the batch commands without a page load neither the web engine nor the widgets
// (nor, but for the report's pictures, a platform plug-in with its fonts); the page
// commands get them from the full program.
void tst_FbCommandLine::leanCommands_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("absent");
    QTest::addColumn<QStringList>("present");
    // Parts of names or paths to look for. The last is the folder of Qt's platform plug-ins, so
    // any of them is covered whatever its name.
    const QStringList heavy = {"libQt5WebKit", "libQt5Widgets", "/platforms/"};
    QTest::newRow("version") << QStringList{"--version"} << heavy << QStringList();
    // The option is refused in the end, but saying so must not cost the loading of the heavy
    // libraries either.
    QTest::newRow("a batch command with a bad option")
            << QStringList{"--check", "--bogus"} << heavy << QStringList();
    QTest::newRow("check") << QStringList{"--check", "valid.fb2"} << heavy << QStringList();
    QTest::newRow("import") << QStringList{"--import", "story.txt", "story.fb2"} << heavy
                            << QStringList();
    // Drawing needs a platform plug-in, so here it moves from the forbidden names to the required
    // ones.
    QTest::newRow("report draws pictures without widgets")
            << QStringList{"--report", "valid.fb2"} << QStringList{"libQt5WebKit", "libQt5Widgets"}
            << QStringList{"/platforms/"};
    QTest::newRow("resave reads the book into a page")
            << QStringList{"--resave", "book.fb2", "lean-copy.fb2"} << QStringList()
            << QStringList{"libQt5WebKit"};
}

void tst_FbCommandLine::leanCommands()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, absent);
    QFETCH(QStringList, present);
    const QString program = FbTest::programPath();
    if (!QFile::exists(program))
        QSKIP("The quillfold program has not been built.");
    // The input of the import row; the other rows ignore it.
    QVERIFY(writeFile(m_dir.filePath("story.txt"), "Chapter 1\n\nA night.\n"));
    for (QString &arg : args) {
        if (arg.contains('.'))
            arg = m_dir.filePath(arg);
    }
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    // Makes the loader of glibc list on standard error each library it loads. A program started by
    // this one inherits the variable, so its libraries can be listed too.
    env.insert("LD_DEBUG", "files");
    process.setProcessEnvironment(env);
    process.start(program, args);
    QVERIFY(process.waitForFinished(30000));
    // Only a normal exit is asked for, not status 0, since one row passes a bad option on purpose.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    const QString loads = QString::fromLocal8Bit(process.readAllStandardError());
    // Without such a list the checks for absence would pass for no reason, so the test is skipped.
    // Asking for libQt5Core makes sure that the list covers the program's own libraries.
    if (!loads.contains("file=") || !loads.contains("libQt5Core"))
        QSKIP("The dynamic loader does not list what it loads (LD_DEBUG=files).");
    // The loader's lines: "file=NAME [0];  needed by FILE [0]" or "... dynamically
    // loaded by FILE [0]"; NAME is what it loads.
    QStringList loaded;
    QStringList lines;
    for (const QString &line : loads.split('\n')) {
        const int at = line.indexOf("file=");
        if (at < 0)
            continue;
        // From 'file=libQt5Core.so.5 [0];  needed by ...' this takes what follows the five
        // characters of 'file=' up to the first space: libQt5Core.so.5.
        loaded << line.mid(at + 5).section(' ', 0, 0);
        lines << line.mid(at);
    }
    // Only the loaded names are searched, not the part of the line that says who asked for them.
    for (const QString &name : absent) {
        for (const QString &file : qAsConst(loaded))
            QVERIFY2(!file.contains(name), qPrintable(file));
    }
    // Here the whole line counts, so a library is also found where it is named with its full path
    // as the one that loads another.
    for (const QString &name : present) {
        bool found = false;
        for (const QString &line : qAsConst(lines))
            found = found || line.contains(name);
        QVERIFY2(found, qPrintable(name + " is not loaded: " + loaded.join(' ')));
    }
}

// The program and the batch program without the full one beside them still run the
// batch commands, and say what is missing for the others; the program alone says that
// it finds neither.
void tst_FbCommandLine::withoutFullProgram()
{
    const QString program = FbTest::programPath();
    if (!QFile::exists(program))
        QSKIP("The quillfold program has not been built.");
    // An empty folder: a copy of the program started there finds beside it only what this test has
    // put there.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QFile::copy(program, dir.filePath("quillfold")));
    QVERIFY(QFile::setPermissions(dir.filePath("quillfold"), QFile::permissions(program)));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    // Gives the exit code, or -1 if the program does not start or does not end within 30 seconds.
    // In that case the error text stays as the run before left it.
    auto run = [&](const QStringList &args, QString *error, const QString &name = "quillfold") {
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(dir.filePath(name), args);
        if (!process.waitForFinished(30000))
            return -1;
        *error = QString::fromLocal8Bit(process.readAllStandardError());
        return process.exitCode();
    };
    const QStringList resave = {"--resave", m_dir.filePath("book.fb2"), dir.filePath("copy.fb2")};
    QString error;
    // 127 is the status by which a shell says that a command was not found.
    QCOMPARE(run({"--version"}, &error), 127);
    QVERIFY2(error.contains("quillfold-batch"), qPrintable(error));

    // The batch program is expected in the folder of the built program.
    const QString batch = QFileInfo(program).dir().filePath("quillfold-batch");
    QVERIFY(QFile::copy(batch, dir.filePath("quillfold-batch")));
    QVERIFY(QFile::setPermissions(dir.filePath("quillfold-batch"), QFile::permissions(batch)));
    // The same command as before succeeds now, which shows that only the batch program was missing
    // for it.
    QCOMPARE(run({"--version"}, &error), 0);
    QCOMPARE(run({"--check", m_dir.filePath("valid.fb2")}, &error), 0);
    // The program starts the full program for a resave at once, the batch program hands
    // it on; both say what they do not find.
    QCOMPARE(run(resave, &error), 127);
    QVERIFY2(error.contains(dir.filePath("quillfold-gui")), qPrintable(error));
    QCOMPARE(run(resave, &error, "quillfold-batch"), 127);
    QVERIFY2(error.contains("Cannot start " + dir.filePath("quillfold-gui")), qPrintable(error));
    // Neither of the two failed runs may have left a copy behind.
    QVERIFY(!QFile::exists(dir.filePath("copy.fb2")));
}

// Creates an application object before the tests, so the command lines run inside this process
// find one already there, whereas a started program makes its own. The .moc file is included
// because the test class is declared in a source file and not in a header.
QTEST_MAIN(tst_FbCommandLine)
#include "tst_fbcommandline.moc"
