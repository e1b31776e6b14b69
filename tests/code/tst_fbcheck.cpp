// The program's --check command, run as a user runs it.
#include "fbtestcode.h"
#include "fbtestsupport.h"
#include "fbzip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using FbTest::programPath;
using FbTestCode::dataPath;

// Starts the built program as a separate process and checks its exit code and output lines. The
// table in check_data() writes the books it needs into m_dir and names the files, the expected
// status and how each output line begins; check() passes the files to run() and compares. The
// other pair takes each corpus book and holds the program's verdict against that of xmllint with
// the reference schema. initTestCase() comes first, since the rows need the temporary directory
// and the program itself.
class TestFbCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void check_data();
    void check();
    void agreesWithXmllint_data();
    void agreesWithXmllint();

private:
    // Runs --check on the files; the exit code, or -1 when it did not end normally.
    int run(const QStringList &files, QStringList *out, QByteArray *err = nullptr);
    QString write(const QString &name, const QByteArray &data);

    QTemporaryDir m_dir;
};

void TestFbCheck::initTestCase()
{
    // A skip in initTestCase() skips the whole test class, so a build without the program does not
    // fail here.
    if (!QFileInfo(programPath()).isExecutable())
        QSKIP("The quillfold program is not built.");
    QVERIFY(m_dir.isValid());
}

// On a failed start, a crash or a run of more than 60 seconds it returns -1 and leaves out and err
// untouched. Empty lines are dropped from the output.
int TestFbCheck::run(const QStringList &files, QStringList *out, QByteArray *err)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Headless by itself: no display is needed.
    env.remove(QStringLiteral("DISPLAY"));
    // A platform set for the tests, such as offscreen, would be inherited and hide that the
    // program needs a display.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(env);
    process.start(programPath(), QStringList{QStringLiteral("--check")} + files);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    *out = QString::fromLocal8Bit(process.readAllStandardOutput())
                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (err)
        *err = process.readAllStandardError();
    return process.exitCode();
}

// Gives the full path of the new file, or an empty string when it could not be opened or written
// whole. A second call with the same name replaces the file.
QString TestFbCheck::write(const QString &name, const QByteArray &data)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        return QString();
    return path;
}

void TestFbCheck::check_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("lines"); // the output lines, as they begin

    const QString valid = dataPath("valid-book.fb2");
    const QString invalid = dataPath("missing-title.fb2");
    const QString missing = dataPath("no-such-book.fb2");
    const QByteArray validBook = FbTest::readFile(valid);
    const QByteArray invalidBook = FbTest::readFile(invalid);
    // One buffer serves both packed books, so each archive is written to disk before the next is
    // packed.
    QByteArray zip;
    QString reason;
    QVERIFY(FbZip::packBook(QStringLiteral("book.fb2"), validBook, &zip, &reason));
    const QString validZip = write(QStringLiteral("valid.fb2.zip"), zip);
    QVERIFY(FbZip::packBook(QStringLiteral("book.fb2"), invalidBook, &zip, &reason));
    const QString invalidZip = write(QStringLiteral("invalid.fb2.zip"), zip);
    const QString notZip = write(QStringLiteral("broken.fb2.zip"), "PK\x03\x04 not really");
    // Valid for the schema, nested far deeper than the reader takes.
    QByteArray deep = validBook;
    // The row rests on this exact text being in the valid book; without it nothing would be
    // replaced and the book would stay shallow.
    deep.replace("<emphasis>text</emphasis>",
                 QByteArray("<strong>").repeated(100000) + "x"
                         + QByteArray("</strong>").repeated(100000));
    const QString deepBook = write(QStringLiteral("deep.fb2"), deep);
    const QString lang = QStringLiteral(
            ":10:7: Element 'lang' is not expected here; expected: 'author', 'book-title'");
    const QString link = QStringLiteral(
            ":26:47: warning: The link '#n1' leads to no element of the document.");

    QTest::newRow("valid book") << QStringList{valid} << 0 << QStringList{valid + ": valid"};
    QTest::newRow("invalid book: every finding")
            << QStringList{invalid} << 1 << QStringList{invalid + lang, invalid + link};
    // libxml2 stops at the misplaced title; the unknown element after it is found too.
    const QString three = dataPath("three-faults.fb2");
    QTest::newRow("every error of an element")
            << QStringList{three} << 1
            << QStringList{three + ":5:1: The value 'no_such_genre' of element 'genre'",
                           three + ":20:1: Element 'title' is not expected here",
                           three + ":22:1: Element 'blink' is not expected here; expected: 'p'"};
    // Only the path and the colon are compared, which leaves the wording of the reason open.
    QTest::newRow("unreadable file") << QStringList{missing} << 1 << QStringList{missing + ": "};
    // The valid book after the missing one must still be reported: one failure sets the exit code
    // but does not end the run.
    QTest::newRow("one bad file fails the run")
            << QStringList{valid, missing, valid} << 1
            << QStringList{valid + ": valid", missing + ": ", valid + ": valid"};
    QTest::newRow("zipped valid book")
            << QStringList{validZip} << 0 << QStringList{validZip + ": valid"};
    QTest::newRow("zipped invalid book")
            << QStringList{validZip, invalidZip} << 1
            << QStringList{validZip + ": valid", invalidZip + lang, invalidZip + link};
    QTest::newRow("broken zip") << QStringList{notZip, valid} << 1
                                << QStringList{notZip + ": ", valid + ": valid"};
    // Each strong tag is 8 characters long and 996 of them stand before the 997th, so the column
    // is 15 + 7968 = 7983.
    QTest::newRow("nested 100000 deep")
            << QStringList{deepBook} << 1
            << QStringList{deepBook + ":27:" + QString::number(15 + 8 * 996) // the 997th strong
                           + ": The elements are nested more than 1000 levels deep."};
    const QString empty = write(QStringLiteral("empty.fb2"), QByteArray());
    QTest::newRow("empty file") << QStringList{empty, valid} << 1
                                << QStringList{empty + ":1:1: The document is empty.",
                                               valid + ": valid"};
    // Nothing goes to standard output here; check() asks for a message on standard error instead.
    QTest::newRow("no file named") << QStringList() << 1 << QStringList();
}

void TestFbCheck::check()
{
    QFETCH(QStringList, files);
    QFETCH(int, status);
    QFETCH(QStringList, lines);

    QStringList out;
    QByteArray err;
    QCOMPARE(run(files, &out, &err), status);
    // Compared before the loop, so that out.at(i) stays in range and surplus lines fail as well.
    QCOMPARE(out.size(), lines.size());
    for (int i = 0; i < lines.size(); ++i)
        QVERIFY2(out.at(i).startsWith(lines.at(i)), qPrintable(out.at(i)));
    if (files.isEmpty())
        QVERIFY(!err.isEmpty());
}

void TestFbCheck::agreesWithXmllint_data()
{
    QTest::addColumn<QString>("path");

    FB_REQUIRE_CORPUS();
    FB_REQUIRE_REFERENCE_SCHEMA();
    if (QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty())
        QSKIP("xmllint is not installed.");
    for (const FbCorpusBook &book : FbTest::corpus())
        QTest::newRow(qPrintable(book.name)) << book.path;
}

void TestFbCheck::agreesWithXmllint()
{
    QFETCH(QString, path);

    QProcess xmllint;
    // With --noout xmllint does not print the document; its exit code is 0 only when the book
    // parses and fits the schema.
    xmllint.start(QStringLiteral("xmllint"),
                  {QStringLiteral("--noout"), QStringLiteral("--schema"),
                   FbTest::referenceSchemaDir() + QStringLiteral("/FictionBook2.1.xsd"), path});
    QVERIFY(xmllint.waitForFinished(60000));
    const bool reference = xmllint.exitStatus() == QProcess::NormalExit && xmllint.exitCode() == 0;

    QStringList out;
    const int status = run({path}, &out);
    // Rules out -1 first: a crash of the program would otherwise pass for "invalid" and agree with
    // a rejection by xmllint.
    QVERIFY(status == 0 || status == 1);
    // value(0) gives an empty string when there was no output, so the failure message can be built
    // before out is known to have a line.
    QVERIFY2((status == 0) == reference,
             qPrintable(QStringLiteral("ours: %1; xmllint: %2")
                                .arg(out.value(0),
                                     QString::fromLocal8Bit(xmllint.readAllStandardError()))));
    QVERIFY(!out.isEmpty());
    QCOMPARE(out.first() == path + QStringLiteral(": valid"), reference);
}

// The tests need no window system of their own, as the program runs in its own process.
QTEST_GUILESS_MAIN(TestFbCheck)
#include "tst_fbcheck.moc"
