#include "fbcommandline.h"
#include "fbtestsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QXmlStreamReader>
#include <QtTest>

#include <vector>

namespace {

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
    explicit Arguments(const QStringList &args)
    {
        m_storage.append("quillfold");
        for (const QString &arg : args)
            m_storage.append(arg.toLocal8Bit());
        for (QByteArray &arg : m_storage)
            m_argv.push_back(arg.data());
    }
    int argc() const { return int(m_argv.size()); }
    char **argv() { return m_argv.data(); }

private:
    QList<QByteArray> m_storage;
    std::vector<char *> m_argv;
};

// Runs the command line as main() does, with the program name first.
int runCommandLine(const QStringList &args)
{
    Arguments arguments(args);
    FbCommandLine commandLine(arguments.argc(), arguments.argv());
    if (!commandLine.headless())
        return -1;
    return commandLine.run();
}

// The text of every element called `name`, in order.
QStringList texts(const QByteArray &xml, const QString &name)
{
    QStringList result;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == name)
            result.append(reader.readElementText(QXmlStreamReader::IncludeChildElements));
    }
    return reader.hasError() ? QStringList{"parse error: " + reader.errorString()} : result;
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

} // namespace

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
    void program_data();
    void program();

private:
    QTemporaryDir m_dir;
};

void tst_FbCommandLine::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(writeFile(m_dir.filePath("book.fb2"), book));
    QVERIFY(writeFile(m_dir.filePath("broken.fb2"),
                      "<FictionBook><body><p>x</body></FictionBook>"));
    QVERIFY(writeFile(m_dir.filePath("other.xml"), "<html><body/></html>"));
}

void tst_FbCommandLine::parse_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("headless");
    QTest::addColumn<QStringList>("files");

    QTest::newRow("no arguments: one window, no files") << QStringList() << false << QStringList();
    QTest::newRow("books open in windows")
            << QStringList{"a.fb2", "b.fb2"} << false << QStringList{"a.fb2", "b.fb2"};
    QTest::newRow("an empty name is a new book") << QStringList{""} << false << QStringList{""};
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

void tst_FbCommandLine::parse()
{
    QFETCH(QStringList, args);
    QFETCH(bool, headless);
    QFETCH(QStringList, files);

    Arguments arguments(args);
    FbCommandLine commandLine(arguments.argc(), arguments.argv());
    QCOMPARE(commandLine.headless(), headless);
    if (!headless || args.first() == "--resave")
        QCOMPARE(commandLine.files(), files);
}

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
    const QString out = m_dir.filePath("out-" + encoding + ".fb2");
    QStringList args{"--resave", m_dir.filePath("book.fb2"), out};
    if (!encoding.isEmpty())
        args << "--encoding" << encoding;
    QCOMPARE(runCommandLine(args), 0);

    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    const QString name = encoding.isEmpty() ? QStringLiteral("UTF-8") : encoding;
    QVERIFY2(
            saved.startsWith(
                    QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>").arg(name).toLatin1()),
            saved.left(60).constData());
    // The same words, the no-break space included, in the same elements.
    QCOMPARE(texts(saved, "p"), texts(book, "p"));
    QCOMPARE(texts(saved, "book-title"), texts(book, "book-title"));
    QVERIFY(saved.contains("l:href=\"#n1\""));
}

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
    QTest::newRow("output folder missing")
            << QStringList{"--resave", "book.fb2", "no/such/folder/x.fb2"}
            << "no/such/folder/x.fb2";
    QTest::newRow("one file only") << QStringList{"--resave", "book.fb2"} << out;
    QTest::newRow("unknown option") << QStringList{"--bogus"} << out;
}

void tst_FbCommandLine::resaveFailures()
{
    QFETCH(QStringList, args);
    QFETCH(QString, output);
    for (QString &arg : args) {
        if (arg.endsWith(".fb2") || arg.endsWith(".xml"))
            arg = m_dir.filePath(arg);
    }
    QCOMPARE(runCommandLine(args), 1);
    QVERIFY(!QFile::exists(m_dir.filePath(output)));

    // A file already there is left as it was.
    if (args.size() >= 3 && args.at(0) == "--resave" && QFileInfo(args.at(2)).dir().exists()) {
        QVERIFY(writeFile(args.at(2), "previous"));
        QCOMPARE(runCommandLine(args), 1);
        QCOMPARE(FbTest::readFile(args.at(2)), QByteArray("previous"));
        QFile::remove(args.at(2));
    }
}

void tst_FbCommandLine::program_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("output");

    QTest::newRow("version") << QStringList{"--version"} << 0 << "Quillfold 0.0.8";
    QTest::newRow("resave writes the copy silently")
            << QStringList{"--resave", "book.fb2", "program-copy.fb2", "--encoding", "KOI8-R"} << 0
            << QString();
    QTest::newRow("help names the batch command") << QStringList{"--help"} << 0 << "--resave";
    QTest::newRow("parse error gives line and column")
            << QStringList{"--resave", "broken.fb2", "x.fb2"} << 1 << "line 1, column";
    QTest::newRow("unknown encoding is named")
            << QStringList{"--resave", "book.fb2", "x.fb2", "--encoding", "no-such"} << 1
            << "no-such";
}

void tst_FbCommandLine::program()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, output);

    const QString program = FbTest::programPath();
    if (!QFile::exists(program))
        QSKIP("The quillfold program has not been built.");
    for (QString &arg : args) {
        if (arg.endsWith(".fb2"))
            arg = m_dir.filePath(arg);
    }
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A batch run needs no display.
    env.remove("DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    process.setProcessEnvironment(env);
    process.start(program, args);
    QVERIFY(process.waitForFinished(30000));
    const QString text = QString::fromLocal8Bit(process.readAllStandardOutput()
                                                + process.readAllStandardError());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), status);
    QVERIFY2(text.contains(output), qPrintable(text));
    if (output.isEmpty()) {
        // Nothing but what the toolkit may say about the environment.
        const QStringList lines = text.split('\n', Qt::SkipEmptyParts);
        for (const QString &line : lines)
            QVERIFY2(line.startsWith("QStandardPaths:"), qPrintable(line));
    }
    if (status == 0 && args.first() == "--resave")
        QCOMPARE(texts(FbTest::readFile(args.at(2)), "p"), texts(book, "p"));
}

QTEST_MAIN(tst_FbCommandLine)
#include "tst_fbcommandline.moc"
