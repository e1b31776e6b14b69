/*
 * Runs the library import in process on folders, archives and links built in temporary
 * directories, then checks its exit status, its JSON lines, its summary and the files left on
 * disk. The tests that import go through one helper, which works from a given base folder and
 * turns the captured output into a result to compare. The mapping from a source's name to its
 * book's name is also tested alone, as a table. One directory of sources is made before the tests
 * and shared by the rows of the large library test; the other importing tests build their own.
 */
#include "fbimportlibrary.h"
#include "fblibrarycheck.h"
#include "fbtestlibrary.h"

#include <QBuffer>
#include <QDirIterator>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace FbTestLibrary;

namespace {

// The body goes in as it stands, with no escaping, so callers can pass markup such as an img tag.
QByteArray webPage(const QByteArray &body)
{
    return "<html><head><title>Page</title></head><body>" + body + "</body></html>";
}

// A document pandoc makes of a short Markdown text, or nothing when pandoc is missing.
QByteArray pandocDocument(const QString &format, const QString &folder)
{
    const QString pandoc = QStandardPaths::findExecutable(QStringLiteral("pandoc"));
    if (pandoc.isEmpty())
        return QByteArray();
    // No output format is passed: pandoc takes it from the extension of the file named after -o,
    // so `format` has to be an extension it knows, such as docx.
    const QString out = folder + QStringLiteral("/made.") + format;
    QProcess process;
    process.start(pandoc,
                  {QStringLiteral("-f"), QStringLiteral("markdown"), QStringLiteral("-o"), out});
    process.write("---\ntitle: Made\nauthor: Some Body\n---\n\n# Chapter\n\nA paragraph.\n");
    // pandoc reads its standard input to the end before it converts. Left open, the channel would
    // keep it waiting until the timeout below.
    process.closeWriteChannel();
    // A process that never started, one still running after 60 seconds and one with a non-zero
    // exit code all give an empty array, which the caller takes as a reason to skip.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QByteArray();
    return readFileBytes(out);
}

// Every file below `folder`, as paths relative to it, sorted.
QStringList filesBelow(const QString &folder)
{
    QStringList files;
    // Hidden and System bring in names with a leading dot and dangling links, so a stray file of
    // either kind shows up in a comparison. Links to folders are not followed, empty folders leave
    // no trace, and a folder that does not exist gives an empty list.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    // The iterator promises no order, and callers compare whole lists.
    files.sort();
    return files;
}

// What one import gave back. The status starts at -1, which matches neither the 0 nor the 1 the
// tests expect, so a Run that was never filled in cannot pass for a finished one.
struct Run
{
    int status = -1;
    QList<QJsonObject> results;
    QString summary;
};

// Runs one import with `base` as the working folder. `inputs` and `out` are meant to be relative
// to it, which keeps the reported paths short and free of the temporary directory's name, as in
// docs/a.html.
Run importLibrary(const QString &base, const QStringList &inputs, const QString &out, int jobs)
{
    FbLibraryOptions options;
    options.inputs = inputs;
    options.jobs = jobs;
    options.json = true;
    const QString current = QDir::currentPath();
    // The working folder belongs to the whole process. It is changed before the importer is built,
    // so that constructor and run see the same one, and put back right after the run.
    QDir::setCurrent(base);
    FbImportLibrary library(options, out, FbImportOptions());
    QByteArray lines;
    QByteArray summary;
    QBuffer outBuffer(&lines);
    QBuffer errBuffer(&summary);
    outBuffer.open(QIODevice::WriteOnly);
    errBuffer.open(QIODevice::WriteOnly);
    Run run;
    run.status = library.run(&outBuffer, &errBuffer);
    QDir::setCurrent(current);
    run.summary = QString::fromLocal8Bit(summary);
    for (const QByteArray &line : lines.split('\n')) {
        // Output that ends in a line break leaves an empty piece after the last split; it is not a
        // result.
        if (line.isEmpty())
            continue;
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        // A line that is not a JSON object is kept under the key "unparsed" instead of being
        // dropped, so the count of results still shows it and library() can print its text.
        if (error.error != QJsonParseError::NoError || !document.isObject())
            run.results << QJsonObject{{QStringLiteral("unparsed"), QString::fromUtf8(line)}};
        else
            run.results << document.object();
    }
    return run;
}

} // namespace

// --import --out over folders and archives of documents, in process.
class tst_FbImportLibrary : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot once before the tests, and calls each _data slot ahead of the test
    // of the same name, which then runs once per row. The pairing is by name alone, so a test and
    // its _data slot must be renamed together.
    void initTestCase();
    void targetName_data();
    void targetName();
    void library_data();
    void library();
    void formats_data();
    void formats();
    void picturesBesideAPage_data();
    void picturesBesideAPage();
    void neverOutsideTheFolder();

private:
    // Holds the sources under docs and one output folder for each row of library(). It is removed
    // along with the test object.
    QTemporaryDir m_dir;
    // The paths library() expects in the results, in order, including the one source that cannot
    // be read.
    QStringList m_expected;
};

void tst_FbImportLibrary::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString lib = m_dir.filePath(QStringLiteral("docs"));
    QVERIFY(writeFile(lib + "/a.txt", "Chapter 1\n\nThe first text.\n"));
    QVERIFY(writeFile(lib + "/a.html", webPage("<h1>One</h1><p>The page.</p>")));
    QVERIFY(writeFile(lib + "/sub/b.htm", webPage("<p>Below.</p>")));
    // The bytes begin with a zip signature but no archive follows, so this source is found by its
    // extension and then fails to be read. The space after \x04 also ends the hex escape.
    QVERIFY(writeFile(lib + "/broken.docx", "PK\x03\x04 not a document"));
    // Books and other files are not sources.
    QVERIFY(writeFile(lib + "/book.fb2", validBook()));
    QVERIFY(writeZip(lib + "/zipped.fb2.zip", {{"zipped.fb2", validBook()}}));
    QVERIFY(writeFile(lib + "/notes.pdf", "%PDF-1.4"));
    // ok/y.html is stored ahead of inner.zip but expected after it, which tells sorted order from
    // stored order. The names ../evil.txt and /abs/x.txt are reported unaltered in the results;
    // only the names of their books are cleaned.
    QVERIFY(writeZip(lib + "/arch.zip",
                     {{"../evil.txt", "Out of the archive, it says.\n"},
                      {"/abs/x.txt", "An absolute name.\n"},
                      {"ok/y.html", webPage("<p>In a folder of the archive.</p>")},
                      {"inner.zip", zipBytes({{"z.txt", "One level down.\n"}})},
                      {"skip.fb2", validBook()}}));
    // In the walk's order: names sorted by their characters, entries too.
    m_expected = QStringList{"docs/a.html",
                             "docs/a.txt",
                             "docs/arch.zip!../evil.txt",
                             "docs/arch.zip!/abs/x.txt",
                             "docs/arch.zip!inner.zip!z.txt",
                             "docs/arch.zip!ok/y.html",
                             "docs/broken.docx",
                             "docs/sub/b.htm"};
}

void tst_FbImportLibrary::targetName_data()
{
    QTest::addColumn<QString>("libraryPath");
    QTest::addColumn<QString>("archive");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("changed");

    // An empty archive and an empty entry list stand for a plain file, whose target comes from
    // libraryPath alone.
    QTest::newRow("a file of a folder") << "sub/a.txt"
                                        << "" << QStringList() << "sub/a.fb2" << false;
    QTest::newRow("only the last extension goes") << "a.b.html"
                                                  << "" << QStringList() << "a.b.fb2" << false;
    // Taking the extension off would leave no name here, so .txt is kept whole and .fb2 is added
    // to it.
    QTest::newRow("a name that is all extension") << ".txt"
                                                  << "" << QStringList() << ".txt.fb2" << false;
    QTest::newRow("an entry in a folder named after its archive")
            << "sub/m.zip!d/e.docx"
            << "sub/m.zip" << QStringList{"d/e.docx"} << "sub/m/d/e.fb2" << false;
    // Each archive on the way turns into a folder without its extension: m.zip, then in.zip, then
    // x.txt give m/in/x.fb2.
    QTest::newRow("an entry one level down")
            << "m.zip!in.zip!x.txt"
            << "m.zip" << QStringList{"in.zip", "x.txt"} << "m/in/x.fb2" << false;
    QTest::newRow("parent folders are dropped")
            << "m.zip!../../x.txt"
            << "m.zip" << QStringList{"../../x.txt"} << "m/x.fb2" << true;
    // The dot parts are dropped, not resolved. In a/../../b/./c.txt the folder a therefore stays,
    // giving m/a/b/c.fb2, where resolving the path would have climbed out of m.
    QTest::newRow("parents inside the name too")
            << "m.zip!a/../../b/./c.txt"
            << "m.zip" << QStringList{"a/../../b/./c.txt"} << "m/a/b/c.fb2" << true;
    QTest::newRow("an absolute name")
            << "m.zip!/etc/x.txt"
            << "m.zip" << QStringList{"/etc/x.txt"} << "m/etc/x.fb2" << true;
    QTest::newRow("backslashes and a drive")
            << "m.zip!C:\\d\\x.txt"
            << "m.zip" << QStringList{"C:\\d\\x.txt"} << "m/d/x.fb2" << true;
    QTest::newRow("parents in a nested archive's name")
            << "m.zip!../in.zip!x.txt"
            << "m.zip" << QStringList{"../in.zip", "x.txt"} << "m/in/x.fb2" << true;
    QTest::newRow("a line break in a name")
            << "m.zip!a\nb.txt"
            << "m.zip" << QStringList{"a\nb.txt"} << "m/a_b.fb2" << true;
    // Nothing is left once the parents are dropped, so an underscore stands in for the name.
    QTest::newRow("a name of parents alone")
            << "m.zip!../.."
            << "m.zip" << QStringList{"../.."} << "m/_.fb2" << true;
}

void tst_FbImportLibrary::targetName()
{
    QFETCH(QString, libraryPath);
    QFETCH(QString, archive);
    QFETCH(QStringList, entries);
    QFETCH(QString, target);
    QFETCH(bool, changed);

    FbLibraryBook book;
    book.libraryPath = libraryPath;
    book.archive = archive;
    book.entries = entries;
    // Starts as the opposite of the expected value, so a targetName that leaves the flag untouched
    // fails in both kinds of row.
    bool wasChanged = !changed;
    QCOMPARE(FbImportLibrary::targetName(book, &wasChanged), target);
    QCOMPARE(wasChanged, changed);
    // The comparison above has already made `target` equal to the returned name, so this holds for
    // both. It also guards the table against a new row that expects a parent folder.
    QVERIFY(!target.split('/').contains(".."));
}

void tst_FbImportLibrary::library_data()
{
    QTest::addColumn<int>("jobs");
    QTest::newRow("one worker") << 1;
    QTest::newRow("four workers") << 4;
}

void tst_FbImportLibrary::library()
{
    QFETCH(int, jobs);
    // Each row writes to its own folder, out1 or out4, because both share m_dir and the second
    // would otherwise meet the books of the first.
    const QString out = QStringLiteral("out%1").arg(jobs);
    const QStringList before = filesBelow(m_dir.path());
    const Run run = importLibrary(m_dir.path(), {QStringLiteral("docs")}, out, jobs);
    // One unreadable source is enough for status 1, even though the other seven books are written.
    QCOMPARE(run.status, 1);

    // Every source once, in the walk's order, each line a JSON object.
    QStringList paths;
    for (const QJsonObject &result : run.results) {
        QVERIFY2(!result.contains("unparsed"), qPrintable(result.value("unparsed").toString()));
        paths << result.value("path").toString();
    }
    QCOMPARE(paths, m_expected);
    QVERIFY2(run.summary.contains("8 books: 7 written, 0 not valid and not written, 1 failed."),
             qPrintable(run.summary));

    // The leading docs/ is not carried into the output. Both a.html and a.txt would give a.fb2;
    // a.html comes first and takes it, so a.txt keeps its extension and becomes a.txt.fb2.
    const QMap<QString, QString> outputs{{"docs/a.html", "a.fb2"},
                                         {"docs/a.txt", "a.txt.fb2"},
                                         {"docs/arch.zip!../evil.txt", "arch/evil.fb2"},
                                         {"docs/arch.zip!/abs/x.txt", "arch/abs/x.fb2"},
                                         {"docs/arch.zip!inner.zip!z.txt", "arch/inner/z.fb2"},
                                         {"docs/arch.zip!ok/y.html", "arch/ok/y.fb2"},
                                         {"docs/sub/b.htm", "sub/b.fb2"}};
    for (const QJsonObject &result : run.results) {
        const QString path = result.value("path").toString();
        if (path == "docs/broken.docx") {
            QCOMPARE(result.value("status").toString(), QString("unreadable"));
            QCOMPARE(result.value("valid").toBool(), false);
            QVERIFY(!result.value("errors").toArray().isEmpty());
            QVERIFY(!result.contains("output"));
            continue;
        }
        QCOMPARE(result.value("valid").toBool(), true);
        // A path missing from the map yields an empty string, so an unexpected source fails here
        // too.
        QCOMPARE(result.value("output").toString(), out + "/" + outputs.value(path));
    }
    // The later of two sources of one name is told where it went.
    QVERIFY(QJsonDocument(run.results.at(1).value("warnings").toArray())
                    .toJson()
                    .contains("a.fb2 is made from an earlier source"));

    // The books written and nothing else, inside the folder given; each passes the check.
    QStringList written = outputs.values();
    // The map is ordered by source path, not by book: arch/evil.fb2 comes out ahead of
    // arch/abs/x.fb2. filesBelow sorts by the names themselves.
    written.sort();
    QCOMPARE(filesBelow(m_dir.filePath(out)), written);
    QStringList after = filesBelow(m_dir.path());
    // Only this row's folder is taken out. The books of an earlier row were already there when
    // `before` was listed, so they must still be there now.
    after.erase(std::remove_if(after.begin(), after.end(),
                               [&](const QString &file) { return file.startsWith(out + "/"); }),
                after.end());
    QCOMPARE(after, before);
    QString error;
    // Done ahead of the loop, so that a failure to prepare ends the test with its own message and
    // is not taken for an invalid book.
    QVERIFY2(FbLibraryCheck::prepare(&error), qPrintable(error));
    for (const QString &file : qAsConst(written)) {
        FbLibraryBook book;
        book.path = book.fileName = m_dir.filePath(out + "/" + file);
        const FbLibraryResult checked = FbLibraryCheck::check(std::move(book));
        QVERIFY2(checked.status == FbLibraryResult::Valid,
                 qPrintable(file + ": "
                            + (checked.messages.isEmpty() ? QString()
                                                          : checked.messages.first().text)));
    }
}

void tst_FbImportLibrary::formats_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("pandocFormat");

    QTest::newRow("text") << "t.txt" << QByteArray("Title\n\nText of it.\n") << QString();
    QTest::newRow("web page") << "p.xhtml" << webPage("<p>x</p>") << QString();
    QTest::newRow("word document") << "w.docx" << QByteArray() << "docx";
    QTest::newRow("opendocument text") << "o.odt" << QByteArray() << "odt";
    QTest::newRow("epub") << "e.epub" << QByteArray() << "epub";
}

// Each format as a file of a folder and as an entry of an archive; a document that is a
// zip itself is read as a document, never opened as an archive of sources.
void tst_FbImportLibrary::formats()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, pandocFormat);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    if (!pandocFormat.isEmpty()) {
        // The document is made beside the folder "in", not inside it, so it does not become a
        // third source.
        bytes = pandocDocument(pandocFormat, dir.path());
        if (bytes.isEmpty())
            QSKIP("pandoc is not installed (tools/install-deps.sh installs it).");
    }
    QVERIFY(writeFile(dir.filePath("in/" + name), bytes));
    // Named z.zip to sort after every file name in the table, which fixes the loose file as result
    // 0 and the archive's entry as result 1.
    QVERIFY(writeZip(dir.filePath("in/z.zip"), {{name, bytes}}));
    const Run run = importLibrary(dir.path(), {QStringLiteral("in")}, QStringLiteral("out"), 2);
    QVERIFY2(run.status == 0, qPrintable(run.summary));
    // An epub holds web pages of its own. Were it opened as an archive of sources, they would add
    // results beyond these two.
    QCOMPARE(run.results.size(), 2);
    const QString book = QFileInfo(name).completeBaseName() + ".fb2";
    QCOMPARE(run.results.at(0).value("path").toString(), QString("in/" + name));
    QCOMPARE(run.results.at(1).value("path").toString(), QString("in/z.zip!" + name));
    QCOMPARE(filesBelow(dir.filePath("out")), (QStringList{book, "z/" + book}));
}

void tst_FbImportLibrary::picturesBesideAPage_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("src");
    QTest::addColumn<bool>("found");

    QTest::newRow("beside the page") << "site/page.html" << "pic.png" << true;
    QTest::newRow("in a folder below") << "site/page.html" << "img/pic.png" << true;
    // As for a page in a folder, only the page's own folder and those below it.
    QTest::newRow("in the folder above") << "site/sub/page.html" << "../pic.png" << false;
    QTest::newRow("percent-encoded") << "site/page.html" << "my%20pic.png" << true;
    QTest::newRow("out of the archive") << "page.html" << "../pic.png" << false;
    QTest::newRow("an absolute path") << "site/page.html" << "/site/pic.png" << false;
    // none.png exists only in the working folder, so a lookup that fell back to the disk would
    // find it and fail this row.
    QTest::newRow("not in the archive") << "site/page.html" << "none.png" << false;
}

// A web page inside an archive takes its pictures from the entries beside it, never from
// outside the archive nor from the folder the program runs in.
void tst_FbImportLibrary::picturesBesideAPage()
{
    QFETCH(QString, page);
    QFETCH(QString, src);
    QFETCH(bool, found);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    QVERIFY(buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG"));
    // The same picture in the working folder, where a relative name would be looked up.
    QVERIFY(writeFile(dir.filePath("pic.png"), png));
    QVERIFY(writeFile(dir.filePath("none.png"), png));
    QVERIFY(writeZip(dir.filePath("in/a.zip"),
                     {{page, webPage("<p>A picture: <img src=\"" + src.toUtf8() + "\"/></p>")},
                      {"site/pic.png", png},
                      {"site/img/pic.png", png},
                      {"site/my pic.png", png}}));
    const Run run = importLibrary(dir.path(), {QStringLiteral("in")}, QStringLiteral("out"), 1);
    QVERIFY2(!run.results.isEmpty(), qPrintable(run.summary));
    const QJsonObject result = run.results.first();
    QCOMPARE(result.value("path").toString(), "in/a.zip!" + page);
    // A picture that is not found does not spoil the book: it is still written and valid, only
    // without the image.
    QCOMPARE(result.value("valid").toBool(), true);
    const QByteArray book = readFileBytes(dir.filePath(result.value("output").toString()));
    // FB2 keeps embedded pictures in binary elements, so the presence of one tells whether the
    // picture was taken. All the copies have the same bytes, so this does not tell which one was.
    QCOMPARE(book.contains("<binary"), found);
}

// A link inside the output folder that leads out of it is not written through, a source
// is never written over, and a folder inside the one read is refused before anything is
// made.
void tst_FbImportLibrary::neverOutsideTheFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeFile(dir.filePath("in/sub/x.txt"), "Text.\n"));
    QVERIFY(writeFile(dir.filePath("in/y.txt"), "Text.\n"));
    QVERIFY(QDir(dir.path()).mkpath("elsewhere"));
    QVERIFY(QDir(dir.path()).mkpath("out"));
    // The link's target is relative to the folder out, so out/sub leads to elsewhere beside it.
    // The book of in/sub/x.txt would be out/sub/x.fb2 and so land in elsewhere.
    QVERIFY(QFile::link("../elsewhere", dir.filePath("out/sub")));
    Run run = importLibrary(dir.path(), {QStringLiteral("in")}, QStringLiteral("out"), 2);
    QCOMPARE(run.status, 1);
    QCOMPARE(run.results.size(), 2);
    QCOMPARE(run.results.at(0).value("path").toString(), QString("in/sub/x.txt"));
    QVERIFY(QJsonDocument(run.results.at(0).value("errors").toArray())
                    .toJson()
                    .contains("would be written outside out"));
    // The refusal concerns one source only; y.txt, whose target does not pass through the link, is
    // still written.
    QCOMPARE(run.results.at(1).value("valid").toBool(), true);
    QCOMPARE(filesBelow(dir.filePath("elsewhere")), QStringList());

    // A source named like the book it gives is not written over.
    QVERIFY(writeFile(dir.filePath("same/t.fb2"), "A text named like a book.\n"));
    // A file named directly is read even with the extension fb2, while library() shows such files
    // being passed over in a folder. With same as the output folder, its target is same/t.fb2, the
    // source itself.
    run = importLibrary(dir.path(), {QStringLiteral("same/t.fb2")}, QStringLiteral("same"), 1);
    QCOMPARE(run.status, 1);
    QCOMPARE(run.results.size(), 1);
    QVERIFY(QJsonDocument(run.results.at(0).value("errors").toArray())
                    .toJson()
                    .contains("written over itself"));
    QCOMPARE(readFileBytes(dir.filePath("same/t.fb2")), QByteArray("A text named like a book.\n"));

    // Here the whole run is refused, not single sources: there are no results, only a message in
    // the summary, and the output folder is not created.
    run = importLibrary(dir.path(), {QStringLiteral("in")}, QStringLiteral("in/sub/out"), 2);
    QCOMPARE(run.status, 1);
    QVERIFY(run.results.isEmpty());
    QVERIFY2(run.summary.contains("is inside in, which is read"), qPrintable(run.summary));
    QVERIFY(!QFileInfo::exists(dir.filePath("in/sub/out")));
}

// The class is defined in a source file, not a header, so the code moc generates for it has to be
// included at the end, after the definition.
QTEST_MAIN(tst_FbImportLibrary)
#include "tst_fbimportlibrary.moc"
