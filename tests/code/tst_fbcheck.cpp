// The program's --check command, run as a user runs it.
#include "fbtestcode.h"
#include "fbtestsupport.h"

#include <QFileInfo>
#include <QProcess>
#include <QTest>

using FbTest::programPath;
using FbTestCode::dataPath;

class TestFbCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void check_data();
    void check();
};

void TestFbCheck::initTestCase()
{
    if (!QFileInfo(programPath()).isExecutable())
        QSKIP("The quillfold program is not built.");
}

void TestFbCheck::check_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("lines"); // expected beginnings of the output lines

    const QString valid = dataPath("valid-book.fb2");
    const QString invalid = dataPath("missing-title.fb2");
    const QString missing = dataPath("no-such-book.fb2");

    QTest::newRow("valid book") << QStringList{valid} << 0 << QStringList{valid + ": valid"};
    QTest::newRow("invalid book") << QStringList{invalid} << 1 << QStringList{invalid + ":10:"};
    QTest::newRow("unreadable file") << QStringList{missing} << 1 << QStringList{missing + ": "};
    QTest::newRow("one bad file fails the run")
            << QStringList{valid, missing, valid} << 1
            << QStringList{valid + ": valid", missing + ": ", valid + ": valid"};
    QTest::newRow("no file named") << QStringList() << 1 << QStringList();
}

void TestFbCheck::check()
{
    QFETCH(QStringList, files);
    QFETCH(int, status);
    QFETCH(QStringList, lines);

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Headless by itself: no display is needed.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(env);
    process.start(programPath(), QStringList{QStringLiteral("--check")} + files);
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), status);

    const QStringList out = QString::fromLocal8Bit(process.readAllStandardOutput())
                                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(out.size(), lines.size());
    for (int i = 0; i < lines.size(); ++i) {
        QVERIFY2(out.at(i).startsWith(lines.at(i)), qPrintable(out.at(i)));
        QVERIFY2(!out.at(i).contains(QLatin1String("<p>")), qPrintable(out.at(i)));
    }
    if (files.isEmpty())
        QVERIFY(!process.readAllStandardError().isEmpty());
}

QTEST_GUILESS_MAIN(TestFbCheck)
#include "tst_fbcheck.moc"
