/*
 * Runs the built program through sh on small libraries made in a temporary folder and checks its
 * exit status and its output. initTestCase writes three folders: lib for checking, books for
 * resaving and docs for importing. Each row of check_data is a shell command with the status and
 * the patterns it must give, and check runs one row. The rows share the one folder, so a command
 * must leave the three source folders as they were and remove outputs that a later row would trip
 * over.
 */
#include "fbtestlibrary.h"
#include "fbtestsupport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace FbTestLibrary;

// --check over a library, through the real program.
class tst_FbLibraryCommand : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void check_data();
    void check();

private:
    // The working folder of the commands, removed with its contents when the test object is
    // destroyed.
    QTemporaryDir m_dir;
};

void tst_FbLibraryCommand::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString lib = m_dir.filePath("lib");
    QVERIFY(writeFile(lib + "/a.fb2", validBook()));
    QVERIFY(writeFile(lib + "/bad.zip", "PK\x03\x04 not an archive"));
    // x.fb2 is stored before n.zip, yet the rows expect the books of n.zip first, so the order of
    // the output does not come from the order in the archive. With a.fb2 and bad.zip this makes
    // the five results that the rows on lib count: a, x and y valid, z invalid, bad.zip
    // unreadable.
    QVERIFY(writeZip(lib + "/sub/m.zip",
                     {{"x.fb2", validBook("x")},
                      {"n.zip", zipBytes({{"y.fb2", validBook("y")}, {"z.fb2", invalidBook()}})}}));

    // Books to resave, some of which need a page (a link inside a link), in a folder
    // and in an archive of many with one nested.
    const QString books = m_dir.filePath("books");
    QVERIFY(writeFile(books + "/a.fb2", validBook("a")));
    QVERIFY(writeFile(books + "/p.fb2", pageBook("p")));
    QVERIFY(writeFile(books + "/broken.fb2", brokenBook()));
    // n.zip holds three books and z.zip only one. That matters for the names in the output: a book
    // of n.zip is reported as m.zip!n.zip!e.fb2, while the lone h.fb2 goes by the name of its
    // archive, m.zip!z.zip.
    QVERIFY(writeZip(books + "/m.zip",
                     {{"b.fb2", validBook("b")},
                      {"c.fb2", pageBook("c")},
                      {"d.fb2", validBook("d")},
                      {"n.zip",
                       zipBytes({{"e.fb2", pageBook("e")},
                                 {"f.fb2", validBook("f")},
                                 {"g.fb2", invalidBook()}})},
                      {"z.zip", zipBytes({{"h.fb2", pageBook("h")}})}}));

    // Documents to import: two of one name, an archive with names that lead out of it
    // and one nested, a broken document, and files that are no documents.
    const QString docs = m_dir.filePath("docs");
    // a.txt and a.html would both become a.fb2, so one of them has to take another name.
    QVERIFY(writeFile(docs + "/a.txt", "Chapter 1\n\nThe first text.\n"));
    QVERIFY(writeFile(docs + "/a.html", "<html><body><p>A page.</p></body></html>"));
    QVERIFY(writeFile(docs + "/sub/b.htm", "<html><body><p>Below.</p></body></html>"));
    QVERIFY(writeFile(docs + "/broken.docx", "PK\x03\x04 not a document"));
    // A book already in FB2 is not a document to import: the import row expects no line and no
    // output for it.
    QVERIFY(writeFile(docs + "/book.fb2", validBook()));
    QVERIFY(writeZip(docs + "/arch.zip",
                     {{"../evil.txt", "Out of the archive.\n"},
                      {"/abs/x.txt", "An absolute name.\n"},
                      {"ok/y.html", "<html><body><p>Y.</p></body></html>"},
                      {"inner.zip", zipBytes({{"z.txt", "One level down.\n"}})}}));
}

void tst_FbLibraryCommand::check_data()
{
    // A shell command run in the test folder ($Q the program), its exit status, and
    // patterns that its output (standard output, then standard error) must each hold
    // exactly once; `tool` is a program the command needs.
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("patterns");
    QTest::addColumn<QString>("tool");

    QTest::newRow("every book once, in order, the summary on standard error")
            << "\"$Q\" --check -j 3 lib 2>err; s=$?; sed 's/^/err: /' err; exit $s" << 1
            << QStringList{"^lib/a.fb2: valid\nlib/bad.zip: The archive lib/bad.zip cannot be "
                           "read: .*\nlib/sub/m.zip!n.zip!y.fb2: valid\n"
                           "lib/sub/m.zip!n.zip!z.fb2:3:26: Element 'book-title' is not expected "
                           "here; expected: 'genre'\n"
                           "lib/sub/m.zip!n.zip!z.fb2:3:1: .*\n"
                           "lib/sub/m.zip!x.fb2: valid\n",
                           "^err: 5 books: 3 valid, 1 invalid, 1 unreadable\\.$",
                           "^err: \\s+1  Element 'book-title' is not expected here$",
                           "^err: [0-9.]+ s, [0-9.]+ books per second\\.$"}
            << QString();
    // The row's status is that of the last command, a check of one valid book. The second command
    // gives 1 because m.zip holds the invalid z.fb2. The first shows that a book inside an archive
    // cannot be named as an argument: it is reported as one that cannot be read.
    QTest::newRow("all valid gives status 0")
            << "\"$Q\" --check lib/a.fb2 lib/sub/m.zip!x.fb2 lib/a.fb2 2>/dev/null; "
               "\"$Q\" --check lib/sub/m.zip 2>/dev/null >/dev/null; echo \"second $?\"; "
               "\"$Q\" --check lib/a.fb2 2>/dev/null >/dev/null"
            << 0 << QStringList{"^second 1$", "^lib/a.fb2: valid\nlib/sub/m.zip!x.fb2: Cannot read"}
            << QString();
    // tr deletes all but carriage returns and escape characters, which a progress line would need
    // to redraw itself, so the count left must be 0. The status is that of wc, not of the check.
    QTest::newRow("no progress line when standard error is a file")
            << "\"$Q\" --check lib >/dev/null 2>err; tr -d -c '\\r\\033' <err | wc -c" << 0
            << QStringList{"^0$"} << QString();
    // script gives the command a terminal. Standard output is thrown away, so what grep sees there
    // comes from standard error. The shell that script starts finds $Q in its environment.
    QTest::newRow("a progress line on a terminal")
            << "script -qc '\"$Q\" --check lib >/dev/null' /dev/null | grep -cE 'books( done)?, "
               "[0-9.]+ per "
               "second'"
            << 0 << QStringList{"^[1-9][0-9]*$"} << "script";
    QTest::newRow("one JSON object a line") << "\"$Q\" --check --format jsonl -j 2 lib 2>/dev/null "
                                               "| grep -c '^{\"path\":\"lib/.*}$'"
                                            << 0 << QStringList{"^5$"} << QString();
    // The first run does one shard of two and the second goes over the whole library with the same
    // r.jsonl. Five lines show that no book was written twice, and five different paths that none
    // was lost.
    QTest::newRow("resumed after a stop, every book once")
            << "\"$Q\" --check --shard 1/2 --resume r.jsonl lib 2>/dev/null; "
               "\"$Q\" --check --resume r.jsonl lib 2>/dev/null; echo \"status $?\"; "
               "echo \"lines $(wc -l <r.jsonl)\"; echo \"books $(cut -d, -f1 r.jsonl | sort -u | "
               "wc -l)\"; rm r.jsonl"
            << 0 << QStringList{"^status 1$", "^lines 5$", "^books 5$"} << QString();
    // uniq -c puts the number of repeats before each path, and grep counts the paths seen once. A
    // book in two shards would show as 2 and one in no shard would be absent; either way the count
    // would fall below 5.
    QTest::newRow("shards from the program cover the library once")
            << "for k in 1 2 3; do \"$Q\" --check --format jsonl --shard $k/3 lib 2>/dev/null; "
               "done | cut -d, -f1 | sort | uniq -c | grep -c '^ *1 '"
            << 0 << QStringList{"^5$"} << QString();
    // bad.zip leaves no file behind, but the invalid z.fb2 is written all the same and is still
    // invalid when checked. Its line and column are left open in the pattern, as resaving may move
    // the element.
    QTest::newRow("resave of a library into another folder, archives into archives")
            << "\"$Q\" --resave --out out lib 2>err; echo \"status $?\"; find out -type f | sort; "
               "\"$Q\" --check out 2>/dev/null; rm -r out"
            << 0
            << QStringList{"^status 1$",
                           "^out/a.fb2\nout/sub/m.zip$",
                           "^out/a.fb2: valid$",
                           "^out/sub/m.zip!n.zip!y.fb2: valid$",
                           "^out/sub/m.zip!n.zip!z.fb2:\\d+:\\d+: Element 'book-title'",
                           "^out/sub/m.zip!x.fb2: valid$"}
            << QString();
    // Only a.fb2 is converted. Books in an archive of many are reported and passed over, so m.zip
    // has no counterpart in the output folder.
    QTest::newRow("clean of a library into another folder")
            << "\"$Q\" --clean --out cleaned lib; echo \"status $?\"; find cleaned -type f | sort; "
               "\"$Q\" --check cleaned/a.fb2 2>/dev/null; rm -r cleaned"
            << 0
            << QStringList{"^status 1$", "^cleaned/a.fb2$", "^cleaned/a.fb2: valid$",
                           "lib/sub/m.zip!x.fb2: a book inside an archive of many is not converted"}
            << QString();
    // The mimetype entry of an EPUB ends without a line break, so the bare echo ends that line;
    // otherwise the first line of err would join it and the $ of the pattern would not match.
    QTest::newRow("export of a library into another folder")
            << "\"$Q\" --export --out epubs lib 2>err; echo \"status $?\"; find epubs -type f | sort; "
               "unzip -p epubs/a.epub mimetype; echo; cat err; rm -r epubs"
            << 0
            << QStringList{"^status 1$", "^epubs/a.epub$", "^application/epub\\+zip$",
                           "lib/sub/m.zip!x.fb2: a book inside an archive of many is not converted"}
            << "unzip";
    // Later rows read lib again, so a copy left inside it would change their counts too.
    QTest::newRow("resave never writes into the library it reads")
            << "\"$Q\" --resave --out lib/sub/copy lib; echo \"status $?\"; test -e lib/sub/copy "
               "|| echo untouched"
            << 0 << QStringList{"^status 1$", "^untouched$", "is inside lib, which is read"}
            << QString();
    QTest::newRow("resave never writes a book over itself")
            << "cp lib/a.fb2 solo.fb2; \"$Q\" --resave --out . solo.fb2; echo \"status $?\"; "
               "cmp solo.fb2 lib/a.fb2 && echo same; rm solo.fb2"
            << 0
            << QStringList{"^status 1$", "^same$",
                           "^solo.fb2: It would be written over itself; it is left as it is\\.$"}
            << QString();
    // Both runs write to a folder named r, so that their lines can be compared byte for byte, and
    // only then is it renamed to r1 or r4. In "status 4 1" the 4 is the number of workers and the
    // 1 the exit status, which broken.fb2 causes. Page books must each have at least one warning,
    // and p.fb2 must come out the same when resaved alone. unzip -Z1 lists the entries as stored,
    // which shows that the archive keeps its order.
    QTest::newRow("resave on four workers writes the same lines and books as on one")
            << "for j in 1 4; do \"$Q\" --resave --out r -j $j books >lines$j 2>/dev/null; "
               "echo \"status $j $?\"; mv r r$j; done; diff -r r1 r4 && echo same-books; "
               "cmp lines1 lines4 && echo same-lines; cat lines1; \"$Q\" --resave books/p.fb2 "
               "p.fb2 2>/dev/null; cmp p.fb2 r4/p.fb2 && echo page-book-same; "
               "unzip -Z1 r4/m.zip | tr '\\n' ' '; echo; rm -r r1 r4 lines1 lines4 p.fb2"
            << 0
            << QStringList{"^status 1 1$",
                           "^status 4 1$",
                           "^same-books$",
                           "^same-lines$",
                           "^page-book-same$",
                           "^books/a.fb2: written as r/a.fb2\n"
                           "books/broken.fb2: Parse error at line \\d+, column \\d+: .*\n"
                           "books/m.zip!b.fb2: written as r/m.zip!b.fb2\n"
                           "books/m.zip!c.fb2: written as r/m.zip!c.fb2\n"
                           "(books/m.zip!c.fb2: warning: .*\n)+"
                           "books/m.zip!d.fb2: written as r/m.zip!d.fb2\n"
                           "books/m.zip!n.zip!e.fb2: written as r/m.zip!n.zip!e.fb2\n"
                           "(books/m.zip!n.zip!e.fb2: warning: .*\n)+"
                           "books/m.zip!n.zip!f.fb2: written as r/m.zip!n.zip!f.fb2\n"
                           "books/m.zip!n.zip!g.fb2: written as r/m.zip!n.zip!g.fb2\n"
                           "books/m.zip!z.zip: written as r/m.zip!z.zip\n"
                           "(books/m.zip!z.zip: warning: .*\n)+"
                           "books/p.fb2: written as r/p.fb2\n"
                           "(books/p.fb2: warning: .*\n)*books/p.fb2: warning: .*$",
                           "^b.fb2 c.fb2 d.fb2 n.zip z.zip $"}
            << "unzip";
    // The ten results are a, broken and p, then b, c, d, e, f and g, and z.zip for its one book.
    // Nine have an output, all but broken.fb2; g.fb2 is among them although its title-info has no
    // genre.
    QTest::newRow("resave as JSON lines, each book written with its output")
            << "\"$Q\" --resave --out r --format jsonl -j 3 books 2>/dev/null >lines; "
               "echo \"status $?\"; echo \"lines $(wc -l <lines)\"; "
               "grep -c '^{\"path\":\"books/[^\"]*\",\"output\":\"r/[^\"]*\",.*\"valid\":true' lines; "
               "rm -r r lines"
            << 0 << QStringList{"^status 1$", "^lines 10$", "^9$"} << QString();
    // lines and err are created before the first listing, so that the second differs only if the
    // import leaves a file outside conv. Names that lead out of the archive are brought back under
    // conv/arch: "../evil.txt" becomes evil.fb2 and "/abs/x.txt" becomes abs/x.fb2. a.html comes
    // before a.txt and takes a.fb2. In the last check 2>&1 stands before >/dev/null, so the
    // summary on standard error reaches grep while the results are dropped.
    QTest::newRow("import of a library of documents")
            << ": >lines; : >err; find . -type f ! -path ./before | sort >before; "
               "\"$Q\" --import --out conv -j 3 docs >lines 2>err; echo \"status $?\"; "
               "find . -type f ! -path './conv/*' ! -path ./before | sort | diff before - && "
               "echo nothing-else; "
               "find conv -type f | sort; grep -v ': warning: ' lines; grep 'a.fb2 is made' lines; "
               "sed 's/^/err: /' err; \"$Q\" --check conv 2>&1 >/dev/null | grep books:; "
               "rm -r conv lines err before"
            << 0
            << QStringList{"^status 1$",
                           "^nothing-else$",
                           "^conv/a.fb2\nconv/a.txt.fb2\nconv/arch/abs/x.fb2\nconv/arch/evil.fb2\n"
                           "conv/arch/inner/z.fb2\nconv/arch/ok/y.fb2\nconv/sub/b.fb2$",
                           "^docs/a.html: written as conv/a.fb2\n"
                           "docs/a.txt: written as conv/a.txt.fb2\n"
                           "docs/arch.zip!../evil.txt: written as conv/arch/evil.fb2\n"
                           "docs/arch.zip!/abs/x.txt: written as conv/arch/abs/x.fb2\n"
                           "docs/arch.zip!inner.zip!z.txt: written as conv/arch/inner/z.fb2\n"
                           "docs/arch.zip!ok/y.html: written as conv/arch/ok/y.fb2\n"
                           "docs/broken.docx: The file broken.docx cannot be imported: .*\n"
                           "docs/sub/b.htm: written as conv/sub/b.fb2$",
                           "^docs/a.txt: warning: a.fb2 is made from an earlier source; this one "
                           "is written as a.txt.fb2\\.$",
                           "^err: 8 books: 7 written, 0 not valid and not written, 1 failed\\.$",
                           "^7 books: 7 valid, 0 invalid, 0 unreadable\\.$"}
            << QString();
    // The counterpart of the row above: without broken.docx and the archive nothing fails, and the
    // status is 0. The two lines are for a.txt and sub/b.htm.
    QTest::newRow("import as JSON lines, status 0 when every document is imported")
            << "\"$Q\" --import --out conv --format jsonl docs/a.txt docs/sub 2>/dev/null "
               ">lines; echo \"status $?\"; grep -c '^{\"path\":\"docs/[^\"]*\",\"output\":\"conv/"
               "[^\"]*.fb2\",.*\"valid\":true.*}$' lines; rm -r conv lines"
            << 0 << QStringList{"^status 0$", "^2$"} << QString();
    QTest::newRow("import never writes into the library it reads")
            << "\"$Q\" --import --out docs/sub/conv docs; echo \"status $?\"; "
               "test -e docs/sub/conv || echo untouched"
            << 0 << QStringList{"^status 1$", "^untouched$", "is inside docs, which is read"}
            << QString();
    // Each write to /dev/full fails as on a full disk. The program has to notice this, say so on
    // standard error and end with 1, with no book counted.
    QTest::newRow("results that cannot be written stop the run")
            << "\"$Q\" --check lib/a.fb2 >/dev/full" << 1
            << QStringList{"^The results cannot be written: .*; the run is stopped\\.$",
                           "^0 books: "}
            << QString();
    QTest::newRow("-j needs a number") << "\"$Q\" --check -j none lib" << 1
                                       << QStringList{"-j needs a number of workers"} << QString();
    QTest::newRow("unknown format") << "\"$Q\" --check --format xml lib" << 1
                                    << QStringList{"--format is text, json or jsonl"} << QString();
    // The test for conv relies on the import rows above having removed theirs. The status is that
    // of the echo, so the refusal itself is checked by its message.
    QTest::newRow("a conversion takes no shard")
            << "\"$Q\" --import --out conv --shard 1/2 docs; test -e conv || echo nothing-made" << 0
            << QStringList{"^--shard is for --check and --report, not for --import --out\\.$",
                           "^nothing-made$"}
            << QString();
    // K may not be greater than N: there is no fourth shard of three.
    QTest::newRow("shard out of range") << "\"$Q\" --check --shard 4/3 lib" << 1
                                        << QStringList{"--shard needs K/N"} << QString();
}

void tst_FbLibraryCommand::check()
{
    QFETCH(QString, command);
    QFETCH(int, status);
    QFETCH(QStringList, patterns);
    QFETCH(QString, tool);

    // A program or tool that is not there skips the row, so that only a wrong result counts as a
    // failure.
    const QString program = FbTest::programPath();
    if (!QFile::exists(program))
        QSKIP("The quillfold program has not been built.");
    if (!tool.isEmpty() && QStandardPaths::findExecutable(tool).isEmpty())
        QSKIP(qPrintable(tool + " is not installed."));
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without DISPLAY the program is given no X display, so the commands, also those that need a
    // page, have to work without one.
    env.remove("DISPLAY");
    // The commands write "$Q" in quotes, so a path with spaces stays one word.
    env.insert("Q", program);
    process.setProcessEnvironment(env);
    // The commands and patterns use relative paths such as lib/a.fb2, which hold only from this
    // folder.
    process.setWorkingDirectory(m_dir.path());
    process.start("sh", {"-c", command});
    // Gives up after 60 seconds, and also fails here if sh could not be started.
    QVERIFY2(process.waitForFinished(60000), qPrintable(command));
    // This is about sh itself. If the program crashes in the middle of a command, sh still ends
    // normally and only the status or the output shows it.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    // The two streams are joined one after the other, not as they were written, so a pattern
    // cannot tell which of two lines on different streams came first.
    const QString text
            = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    QVERIFY2(process.exitCode() == status, qPrintable(text));
    for (const QString &pattern : patterns) {
        // With this option ^ and $ match at each line. The dot still does not match a line break,
        // so .* stays within its line and a pattern over several lines has to spell out each \n.
        const QRegularExpression re(pattern, QRegularExpression::MultilineOption);
        int count = 0;
        for (auto it = re.globalMatch(text); it.hasNext(); it.next())
            ++count;
        // Counting the matches, instead of looking for one, also catches a result that is reported
        // twice.
        QVERIFY2(count == 1, qPrintable(pattern + "\n" + text));
    }
}

QTEST_GUILESS_MAIN(tst_FbLibraryCommand)
#include "tst_fblibrarycommand.moc"
