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
    QTemporaryDir m_dir;
};

void tst_FbLibraryCommand::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString lib = m_dir.filePath("lib");
    QVERIFY(writeFile(lib + "/a.fb2", validBook()));
    QVERIFY(writeFile(lib + "/bad.zip", "PK\x03\x04 not an archive"));
    QVERIFY(writeZip(lib + "/sub/m.zip",
                     {{"x.fb2", validBook("x")},
                      {"n.zip", zipBytes({{"y.fb2", validBook("y")}, {"z.fb2", invalidBook()}})}}));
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
    QTest::newRow("all valid gives status 0")
            << "\"$Q\" --check lib/a.fb2 lib/sub/m.zip!x.fb2 lib/a.fb2 2>/dev/null; "
               "\"$Q\" --check lib/sub/m.zip 2>/dev/null >/dev/null; echo \"second $?\"; "
               "\"$Q\" --check lib/a.fb2 2>/dev/null >/dev/null"
            << 0 << QStringList{"^second 1$", "^lib/a.fb2: valid\nlib/sub/m.zip!x.fb2: Cannot read"}
            << QString();
    QTest::newRow("no progress line when standard error is a file")
            << "\"$Q\" --check lib >/dev/null 2>err; tr -d -c '\\r\\033' <err | wc -c" << 0
            << QStringList{"^0$"} << QString();
    QTest::newRow("a progress line on a terminal")
            << "script -qc '\"$Q\" --check lib >/dev/null' /dev/null | grep -cE 'books( done)?, "
               "[0-9.]+ per "
               "second'"
            << 0 << QStringList{"^[1-9][0-9]*$"} << "script";
    QTest::newRow("one JSON object a line") << "\"$Q\" --check --format jsonl -j 2 lib 2>/dev/null "
                                               "| grep -c '^{\"path\":\"lib/.*}$'"
                                            << 0 << QStringList{"^5$"} << QString();
    QTest::newRow("resumed after a stop, every book once")
            << "\"$Q\" --check --shard 1/2 --resume r.jsonl lib 2>/dev/null; "
               "\"$Q\" --check --resume r.jsonl lib 2>/dev/null; echo \"status $?\"; "
               "echo \"lines $(wc -l <r.jsonl)\"; echo \"books $(cut -d, -f1 r.jsonl | sort -u | "
               "wc -l)\"; rm r.jsonl"
            << 0 << QStringList{"^status 1$", "^lines 5$", "^books 5$"} << QString();
    QTest::newRow("shards from the program cover the library once")
            << "for k in 1 2 3; do \"$Q\" --check --format jsonl --shard $k/3 lib 2>/dev/null; "
               "done | cut -d, -f1 | sort | uniq -c | grep -c '^ *1 '"
            << 0 << QStringList{"^5$"} << QString();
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
    QTest::newRow("clean of a library into another folder")
            << "\"$Q\" --clean --out cleaned lib; echo \"status $?\"; find cleaned -type f | sort; "
               "\"$Q\" --check cleaned/a.fb2 2>/dev/null; rm -r cleaned"
            << 0
            << QStringList{"^status 1$", "^cleaned/a.fb2$", "^cleaned/a.fb2: valid$",
                           "lib/sub/m.zip!x.fb2: a book inside an archive of many is not converted"}
            << QString();
    QTest::newRow("export of a library into another folder")
            << "\"$Q\" --export --out epubs lib 2>err; echo \"status $?\"; find epubs -type f | sort; "
               "unzip -p epubs/a.epub mimetype; echo; cat err; rm -r epubs"
            << 0
            << QStringList{"^status 1$", "^epubs/a.epub$", "^application/epub\\+zip$",
                           "lib/sub/m.zip!x.fb2: a book inside an archive of many is not converted"}
            << "unzip";
    QTest::newRow("resave never writes into the library it reads")
            << "\"$Q\" --resave --out lib/sub/copy lib; echo \"status $?\"; test -e lib/sub/copy "
               "|| echo untouched"
            << 0 << QStringList{"^status 1$", "^untouched$", "is inside lib, which is read"}
            << QString();
    QTest::newRow("resave never writes a book over itself")
            << "cp lib/a.fb2 solo.fb2; \"$Q\" --resave --out . solo.fb2; echo \"status $?\"; "
               "cmp solo.fb2 lib/a.fb2 && echo same; rm solo.fb2"
            << 0
            << QStringList{"^status 1$", "^same$", "^solo.fb2: It would be written over itself; it is left as it is\\.$"}
            << QString();
    QTest::newRow("results that cannot be written stop the run")
            << "\"$Q\" --check lib/a.fb2 >/dev/full" << 1
            << QStringList{"^The results cannot be written: .*; the run is stopped\\.$",
                           "^0 books: "}
            << QString();
    QTest::newRow("-j needs a number") << "\"$Q\" --check -j none lib" << 1
                                       << QStringList{"-j needs a number of workers"} << QString();
    QTest::newRow("unknown format") << "\"$Q\" --check --format xml lib" << 1
                                    << QStringList{"--format is text, json or jsonl"} << QString();
    QTest::newRow("shard out of range") << "\"$Q\" --check --shard 4/3 lib" << 1
                                        << QStringList{"--shard needs K/N"} << QString();
}

void tst_FbLibraryCommand::check()
{
    QFETCH(QString, command);
    QFETCH(int, status);
    QFETCH(QStringList, patterns);
    QFETCH(QString, tool);

    const QString program = FbTest::programPath();
    if (!QFile::exists(program))
        QSKIP("The quillfold program has not been built.");
    if (!tool.isEmpty() && QStandardPaths::findExecutable(tool).isEmpty())
        QSKIP(qPrintable(tool + " is not installed."));
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.insert("Q", program);
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(m_dir.path());
    process.start("sh", {"-c", command});
    QVERIFY2(process.waitForFinished(60000), qPrintable(command));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    const QString text
            = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    QVERIFY2(process.exitCode() == status, qPrintable(text));
    for (const QString &pattern : patterns) {
        const QRegularExpression re(pattern, QRegularExpression::MultilineOption);
        int count = 0;
        for (auto it = re.globalMatch(text); it.hasNext(); it.next())
            ++count;
        QVERIFY2(count == 1, qPrintable(pattern + "\n" + text));
    }
}

QTEST_GUILESS_MAIN(tst_FbLibraryCommand)
#include "tst_fblibrarycommand.moc"
