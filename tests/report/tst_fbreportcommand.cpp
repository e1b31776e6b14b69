// The program's --report command, run as a user runs it.
#include "fbtestreport.h"
#include "fbtestsupport.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Starts the built program as a separate process and judges it by its exit status and standard
// output. The books come from a data file or are written into a temporary directory.
class TestFbReportCommand : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void text_data();
    void text();
    void json();

private:
    int run(const QStringList &arguments, QStringList *out);
    QString write(const QString &name, const QByteArray &data);

    // Lives as long as the test object, so files written while the rows are set up are still there
    // when the rows run.
    QTemporaryDir m_dir;
};

void TestFbReportCommand::initTestCase()
{
    // A skip in initTestCase() skips the remaining tests too, so without the program nothing
    // fails.
    if (!QFileInfo(FbTest::programPath()).isExecutable())
        QSKIP("The quillfold program is not built.");
    QVERIFY(m_dir.isValid());
}

// Returns the exit status, or -1 after a crash or a minute without an end; no row expects -1.
// Empty lines are dropped, so no output gives an empty list. Standard error is not collected.
int TestFbReportCommand::run(const QStringList &arguments, QStringList *out)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The report has to work without a display, and without a platform plugin chosen by the
    // environment the tests run in.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(env);
    process.start(FbTest::programPath(), arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    *out = QString::fromUtf8(process.readAllStandardOutput())
                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return process.exitCode();
}

// Gives the path, or an empty string if the data could not be written. The file is closed on
// return, before the program reads it.
QString TestFbReportCommand::write(const QString &name, const QByteArray &data)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        return QString();
    return path;
}

void TestFbReportCommand::text_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("lines"); // the output lines, as they begin

    const QString three = QStringLiteral(FB_REPORT_TEST_DATA "/three-faults.fb2");
    const QString clean = write(QStringLiteral("clean.fb2"), FbTestReport::cleanBook().toUtf8());
    const QString warned
            = write(QStringLiteral("warned.fb2"),
                    FbTestReport::edited({{"<annotation><p>О книге.</p></annotation>\n", ""},
                                          {"<p>Второй абзац", "<p>Второй  абзац"}})
                            .toUtf8());
    const QString missing = m_dir.filePath(QStringLiteral("no-such.fb2"));

    QTest::newRow("every schema error, then the other rules")
            << QStringList{"--report", three} << 1
            << QStringList{three + ":5:1: error: schema: The value 'no_such_genre'",
                           three + ":20:1: error: schema: Element 'title' is not expected",
                           three + ":22:1: error: schema: Element 'blink' is not expected",
                           three + ":4:1: hint: missing-cover: ",
                           three + ":4:1: warning: missing-annotation: "};
    QTest::newRow("clean book") << QStringList{"--report", clean} << 0 << QStringList();
    // The status stays 0 although there are findings, because none of them is an error.
    QTest::newRow("warnings and hints alone pass")
            << QStringList{"--report", warned} << 0
            << QStringList{warned + ":4:1: warning: missing-annotation: ",
                           warned + ":22:1: hint: double-space: "};
    // The clean books on both sides add no lines, so the one line is about the file that does not
    // exist.
    QTest::newRow("one bad book fails the run") << QStringList{"--report", clean, missing, clean}
                                                << 1 << QStringList{missing + ": error: file: "};
    QTest::newRow("unknown format")
            << QStringList{"--report", "--format", "xml", clean} << 1 << QStringList();
    QTest::newRow("no file") << QStringList{"--report"} << 1 << QStringList();
}

void TestFbReportCommand::text()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QStringList, lines);

    QStringList out;
    QCOMPARE(run(arguments, &out), status);
    // Compared first, so that an extra line fails and the loop stays inside the list.
    QCOMPARE(out.size(), lines.size());
    for (int i = 0; i < lines.size(); ++i)
        QVERIFY2(out.at(i).startsWith(lines.at(i)), qPrintable(out.at(i)));
}

// Checks that each file gives one line with one JSON object, in the order of the arguments.
void TestFbReportCommand::json()
{
    const QString three = QStringLiteral(FB_REPORT_TEST_DATA "/three-faults.fb2");
    const QString clean = write(QStringLiteral("clean.fb2"), FbTestReport::cleanBook().toUtf8());
    QStringList out;
    QCOMPARE(run({"--report", "--format", "json", three, clean}, &out), 1);
    // The clean book has its line as well, with an empty list of findings.
    QCOMPARE(out.size(), 2);

    const QJsonObject first = QJsonDocument::fromJson(out.at(0).toUtf8()).object();
    QCOMPARE(first.value("file").toString(), three);
    const QJsonArray findings = first.value("findings").toArray();
    QCOMPARE(findings.size(), 5);
    QCOMPARE(findings.at(2).toObject().value("line").toInt(), 22);
    QCOMPARE(findings.at(2).toObject().value("severity").toString(), QStringLiteral("error"));
    QCOMPARE(findings.at(2).toObject().value("rule").toString(), QStringLiteral("schema"));

    const QJsonObject second = QJsonDocument::fromJson(out.at(1).toUtf8()).object();
    QCOMPARE(second.value("findings").toArray().size(), 0);
    // The section gives 3 paragraphs, counting its title, and the note gives 2, its title and its
    // text: 5 in all. The paragraph of the annotation is not among them.
    const QJsonObject statistics = second.value("statistics").toObject();
    // "Глава первая", the two paragraphs of the section, and the note.
    QCOMPARE(statistics.value("paragraphs").toInt(), 5);
    QCOMPARE(statistics.value("notes").toInt(), 1);
    QCOMPARE(statistics.value("pictures").toInt(), 1);
    QVERIFY(statistics.value("words").toInt() > 10);
}

// Starting a process needs no GUI application, so this test itself runs without a display.
QTEST_GUILESS_MAIN(TestFbReportCommand)
#include "tst_fbreportcommand.moc"
