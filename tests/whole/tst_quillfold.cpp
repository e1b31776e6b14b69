#include "fbtestsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

// Starts the real program on copies of real books and looks at it from outside, as a
// user would: its windows by their titles, its files on disk, its standard error.
class TestQuillfold : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void twoBooksSaveOne();
    void startsWithoutBook_data();
    void startsWithoutBook();
    void unreadableFile_data();
    void unreadableFile();
    void missingFileIsANewBook();
    void menusByKeyboard();
    void recoveryAfterKill();
    void importsDocument_data();
    void importsDocument();
    void dragSectionInContents();

private:
    void start(const QStringList &arguments);
    QStringList windows(const QString &namePattern) const;
    // The message boxes of the program: its windows titled with the program's name.
    QStringList messageBoxes() const;
    QString windowName(const QString &id) const;
    void clickText(const QString &id) const;
    bool waitForWindow(const QString &namePattern, int timeout = 30000) const;
    QString copyBook(const QString &corpusName, const QString &name);
    QStringList canonicalForm(const QString &path) const;
    // Checks that the saved book's version is one above the original's 1.0 and that its
    // history names that version and the day, as saves do unless the settings say no.
    static void checkUpkeep(const QString &path);
    QStringList recoveryCopies() const;

    QString m_binary;
    QString m_compare;
    QScopedPointer<QTemporaryDir> m_dir;
    QScopedPointer<QProcess> m_process;
};

namespace {

QString xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForFinished(10000))
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The window as it is on the screen, or a null image.
QImage windowImage(const QString &id)
{
    QProcess process;
    process.start(QStringLiteral("import"),
                  {QStringLiteral("-window"), id, QStringLiteral("png:-")});
    if (!process.waitForFinished(20000) || process.exitCode() != 0)
        return QImage();
    return QImage::fromData(process.readAllStandardOutput(), "PNG");
}

// The top and the height of the first selected row of the contents panel (the one
// strip in the window's left quarter painted in the selection's blue), or -1.
QPair<int, int> selectedRow(const QImage &image, int x)
{
    int top = -1;
    for (int y = 0; y < image.height(); ++y) {
        const QColor c = image.pixelColor(x, y);
        const bool blue = c.blue() > 150 && c.blue() - c.red() > 80;
        if (blue && top < 0)
            top = y;
        else if (!blue && top >= 0)
            return qMakePair(top, y - top);
    }
    return qMakePair(-1, 0);
}

// "id(child,child...)" for each section of the book's bodies, nested as they are.
QString sectionTree(const QByteArray &fb2)
{
    QXmlStreamReader xml(fb2);
    QString result;
    QList<bool> opened; // whether each open section has children written yet
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("section")) {
            if (!opened.isEmpty()) {
                result += opened.last() ? QStringLiteral(",") : QStringLiteral("(");
                opened.last() = true;
            } else if (!result.isEmpty()) {
                result += QLatin1Char(' ');
            }
            result += xml.attributes().value(QLatin1String("id")).toString();
            opened << false;
        } else if (xml.isEndElement() && xml.name() == QLatin1String("section")) {
            if (opened.takeLast())
                result += QLatin1Char(')');
        }
    }
    return xml.hasError() ? xml.errorString() : result;
}

const char spears[] = "coolreader/FB2 The Golden Spears - Edmund Leamy.fb2";
const char structured[] = "crengine-ng/structured-doc.fb2";
const char sections[] = "fictionbook-java/test.fb2";

} // namespace

void TestQuillfold::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("No X display (DISPLAY is not set); the whole-program tests need one, "
              "tools/test.sh runs them under xvfb-run.");
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is not installed.");
    m_binary = FbTest::programPath();
    QVERIFY2(QFileInfo(m_binary).isExecutable(), qPrintable(m_binary));
    m_compare = QDir(QFINDTESTDATA("../../tools")).filePath(QStringLiteral("fb2-compare.py"));
}

void TestQuillfold::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

void TestQuillfold::cleanup()
{
    if (m_process) {
        m_process->kill();
        m_process->waitForFinished(5000);
        m_process.reset();
    }
}

void TestQuillfold::start(const QStringList &arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // Window settings of this run only.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir->filePath(QStringLiteral("config")));
    // Recovery copies of this run only.
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir->filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    // The toolkit's own look and button order, whatever desktop the tests run on.
    env.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
    env.remove(QStringLiteral("DESKTOP_SESSION"));
    env.remove(QStringLiteral("KDE_FULL_SESSION"));
    env.remove(QStringLiteral("GNOME_DESKTOP_SESSION_ID"));
    // On a busy machine the virtual X server now and then refuses a new client, and the
    // program ends at once, before it has a window; such a start is tried again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_process.reset(new QProcess);
        m_process->setProcessEnvironment(env);
        m_process->setWorkingDirectory(m_dir->path());
        m_process->start(m_binary, arguments);
        QVERIFY(m_process->waitForStarted(10000));
        if (!m_process->waitForFinished(1500))
            return;
        const QByteArray errors = m_process->readAllStandardError();
        if (!errors.contains("could not connect to display")) {
            qWarning("The program ended at once: %s", errors.constData());
            return;
        }
    }
}

QStringList TestQuillfold::windows(const QString &namePattern) const
{
    QStringList ids;
    // A search by process id 0 would find windows of any program.
    if (m_process->state() != QProcess::Running)
        return ids;
    const QString pid = QString::number(m_process->processId());
    const QStringList found = xdotool({QStringLiteral("search"), QStringLiteral("--pid"), pid,
                                       QStringLiteral("--name"), namePattern})
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &id : found)
        ids << id.trimmed();
    return ids;
}

QStringList TestQuillfold::messageBoxes() const
{
    // Shown windows only (the toolkit keeps a hidden one with the program's name), and
    // only by their title (the search also matches other names of a window).
    QStringList boxes;
    if (m_process->state() != QProcess::Running)
        return boxes;
    const QString pid = QString::number(m_process->processId());
    const QStringList found = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                       QStringLiteral("--pid"), pid, QStringLiteral("--name"),
                                       QStringLiteral("^Quillfold$")})
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &id : found) {
        if (windowName(id.trimmed()) == QLatin1String("Quillfold"))
            boxes << id.trimmed();
    }
    return boxes;
}

QString TestQuillfold::windowName(const QString &id) const
{
    return xdotool({QStringLiteral("getwindowname"), id}).trimmed();
}

// Clicks into the text of a window: right of the contents panel, below the toolbars.
void TestQuillfold::clickText(const QString &id) const
{
    const QString geometry = xdotool({QStringLiteral("getwindowgeometry"), id});
    const QRegularExpressionMatch size
            = QRegularExpression(QStringLiteral("Geometry: (\\d+)x(\\d+)")).match(geometry);
    const int width = size.hasMatch() ? size.captured(1).toInt() : 400;
    const int height = size.hasMatch() ? size.captured(2).toInt() : 400;
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), id,
             QString::number(width * 4 / 5), QString::number(height * 3 / 5),
             QStringLiteral("click"), QStringLiteral("1")});
}

bool TestQuillfold::waitForWindow(const QString &namePattern, int timeout) const
{
    return QTest::qWaitFor([&] { return !windows(namePattern).isEmpty(); }, timeout);
}

QString TestQuillfold::copyBook(const QString &corpusName, const QString &name)
{
    const QString source = FbTest::sharedDir() + QStringLiteral("/corpus/") + corpusName;
    const QString target = m_dir->filePath(name);
    if (!QFile::copy(source, target))
        return QString();
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

// The comparison tool's canonical form, without the program-used and date entries of
// the document information: saving a changed book records the editor and the day there.
void TestQuillfold::checkUpkeep(const QString &path)
{
    const QString text = QString::fromUtf8(FbTest::readFile(path));
    const QString info = text.section(QLatin1String("<document-info>"), 1)
                                 .section(QLatin1String("</document-info>"), 0, 0);
    QVERIFY2(info.contains(QLatin1String("<version>1.1</version>")), qPrintable(info));
    const QString history = info.section(QLatin1String("<history>"), 1)
                                    .section(QLatin1String("</history>"), 0, 0);
    QCOMPARE(history.trimmed(),
             QStringLiteral("<p>1.1 — edited in Quillfold, %1</p>")
                     .arg(QDate::currentDate().toString(Qt::ISODate)));
}

QStringList TestQuillfold::canonicalForm(const QString &path) const
{
    QProcess process;
    process.start(QStringLiteral("python3"), {m_compare, QStringLiteral("--dump"), path});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {QStringLiteral("cannot dump %1").arg(path)};
    const QStringList lines
            = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'));
    QStringList kept;
    bool inDocumentInfo = false;
    QString skipUntil;
    for (const QString &line : lines) {
        const QString item = line.trimmed();
        if (!skipUntil.isEmpty()) {
            if (item == skipUntil)
                skipUntil.clear();
            continue;
        }
        if (item.startsWith(QLatin1String("<document-info")))
            inDocumentInfo = true;
        else if (item == QLatin1String("</document-info>"))
            inDocumentInfo = false;
        // What a save keeps up to date itself (checkUpkeep() looks at version and history).
        static const QStringList upkeep{QStringLiteral("program-used"), QStringLiteral("date"),
                                        QStringLiteral("version"), QStringLiteral("history")};
        const QString tag = item.mid(1).section(QLatin1Char('>'), 0, 0).section(QLatin1Char(' '), 0, 0);
        if (inDocumentInfo && item.startsWith(QLatin1Char('<')) && upkeep.contains(tag)) {
            skipUntil = QStringLiteral("</%1>").arg(tag);
            continue;
        }
        kept << line;
    }
    return kept;
}

void TestQuillfold::twoBooksSaveOne()
{
    FB_REQUIRE_CORPUS();
    const QString first = copyBook(QLatin1String(spears), QStringLiteral("spears.fb2"));
    const QString second = copyBook(QLatin1String(structured), QStringLiteral("structured.fb2"));
    QVERIFY(!first.isEmpty() && !second.isEmpty());
    const QString original = m_dir->filePath(QStringLiteral("original.fb2"));
    QVERIFY(QFile::copy(first, original));
    start({first, second});

    QVERIFY2(waitForWindow(QStringLiteral("^spears\\.fb2 - Quillfold 0\\.0\\.8$")),
             "no window for the first book");
    QVERIFY2(waitForWindow(QStringLiteral("^structured\\.fb2 - Quillfold 0\\.0\\.8$")),
             "no window for the second book");
    // Searching while the toolkit maps its helper windows may miss one; ask again, for
    // as long as a start beside other test programs may take.
    QTRY_COMPARE_WITH_TIMEOUT(windows(QStringLiteral(" - Quillfold ")).size(), 2, 30000);

    const QString id = windows(QStringLiteral("^spears\\.fb2 - ")).value(0);
    // Type into the text and take the character back: the document is changed, its
    // content the same. Keys that reach the page before the book has loaded are lost
    // with the page it replaces, so a slow start is answered by typing again.
    // Both windows open at the same place; the book's window is brought to the top.
    bool modified = false;
    for (int attempt = 0; attempt < 6 && !modified; ++attempt) {
        QTest::qWait(2000);
        xdotool({QStringLiteral("windowraise"), id});
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), id});
        clickText(id);
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("100"),
                 QStringLiteral("Z")});
        xdotool({QStringLiteral("key"), QStringLiteral("BackSpace")});
        modified = QTest::qWaitFor(
                [&] { return windowName(id).startsWith(QLatin1String("spears.fb2*")); }, 3000);
    }
    QVERIFY2(modified, qPrintable(QStringLiteral("not marked modified: ") + windowName(id)));

    // The last key is handled before the shortcut is sent.
    QTest::qWait(1000);
    xdotool({QStringLiteral("key"), QStringLiteral("--window"), id, QStringLiteral("ctrl+s")});
    const QByteArray untouched = FbTest::readFile(original);
    QVERIFY2(QTest::qWaitFor([&] { return FbTest::readFile(first) != untouched; }, 20000),
             "the book was not written");
    QVERIFY2(
            QTest::qWaitFor(
                    [&] { return windowName(id) == QLatin1String("spears.fb2 - Quillfold 0.0.8"); },
                    20000),
            qPrintable(QStringLiteral("still marked modified: ") + windowName(id)));
    QCOMPARE(m_process->state(), QProcess::Running);
    QCOMPARE(windows(QStringLiteral(" - Quillfold ")).size(), 2);
    checkUpkeep(first);
    if (QTest::currentTestFailed())
        return;

    if (!QFileInfo(m_compare).isFile())
        QSKIP("The comparison tool tools/fb2-compare.py is not there.");
    const QStringList expected = canonicalForm(original);
    const QStringList saved = canonicalForm(first);
    QVERIFY(expected.size() > 100);
    QCOMPARE(saved, expected);
}

QStringList TestQuillfold::recoveryCopies() const
{
    QDir dir(m_dir->filePath(QStringLiteral("data/Tarnwell/Quillfold/recovery")));
    QStringList paths;
    for (const QString &name : dir.entryList({QStringLiteral("*.fb2")}, QDir::Files))
        paths << dir.filePath(name);
    return paths;
}

void TestQuillfold::recoveryAfterKill()
{
    FB_REQUIRE_CORPUS();
    if (!QFileInfo(m_compare).isFile())
        QSKIP("The comparison tool tools/fb2-compare.py is not there.");
    const QString book = copyBook(QLatin1String(spears), QStringLiteral("spears.fb2"));
    QVERIFY(!book.isEmpty());
    const QString original = m_dir->filePath(QStringLiteral("original.fb2"));
    QVERIFY(QFile::copy(book, original));
    const QString sentence = QStringLiteral("Kept through the crash.");
    start({book});
    QVERIFY2(waitForWindow(QStringLiteral("^spears\\.fb2 - Quillfold 0\\.0\\.8$")),
             "no window for the book");
    const QString id = windows(QStringLiteral("^spears\\.fb2 - ")).value(0);
    // Keys that reach the page before the book has loaded are lost with the page it
    // replaces: typed again after a slow start, once the window shows no change.
    bool modified = false;
    for (int attempt = 0; attempt < 6 && !modified; ++attempt) {
        QTest::qWait(2000);
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), id});
        clickText(id);
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"),
                 sentence});
        modified = QTest::qWaitFor(
                [&] { return windowName(id).startsWith(QLatin1String("spears.fb2*")); }, 3000);
    }
    QVERIFY2(modified, qPrintable(QStringLiteral("not marked modified: ") + windowName(id)));
    // The copy comes once the typing has paused.
    QVERIFY2(QTest::qWaitFor(
                     [&] {
                         const QStringList copies = recoveryCopies();
                         return copies.size() == 1
                                 && FbTest::readFile(copies.first()).contains(sentence.toUtf8());
                     },
                     60000),
             "no recovery copy with the sentence was written");
    // The program dies without closing anything.
    m_process->kill();
    QVERIFY(m_process->waitForFinished(10000));
    QCOMPARE(recoveryCopies().size(), 1);
    QCOMPARE(FbTest::readFile(book), FbTest::readFile(original));

    start({});
    QVERIFY2(QTest::qWaitFor([&] { return !messageBoxes().isEmpty(); }, 30000),
             "the recovery copy was not offered");
    QVERIFY2(waitForWindow(QStringLiteral(" - Quillfold ")), "no window");
    const QString window = windows(QStringLiteral(" - Quillfold ")).value(0);
    // Recover is the prompt's default button.
    bool recovered = false;
    for (int attempt = 0; attempt < 5 && !recovered; ++attempt) {
        const QStringList prompts = messageBoxes();
        for (const QString &prompt : prompts) {
            xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), prompt});
            xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        }
        recovered = QTest::qWaitFor(
                [&] { return windowName(window).startsWith(QLatin1String("spears.fb2* - ")); },
                5000);
    }
    QVERIFY2(recovered,
             qPrintable(QStringLiteral("the recovered book is not shown as a changed "
                                       "spears.fb2: ")
                        + windowName(window)));
    {
        // A second instance started meanwhile is not offered the copy the first one holds.
        QScopedPointer<QProcess> first(m_process.take());
        start({});
        QVERIFY2(waitForWindow(QStringLiteral(" - Quillfold ")),
                 "no window of the second instance");
        QTest::qWait(3000);
        QVERIFY2(messageBoxes().isEmpty(),
                 "the second instance offered a copy that the first one holds");
        m_process->kill();
        m_process->waitForFinished(10000);
        m_process.reset(first.take());
    }
    QCOMPARE(recoveryCopies().size(), 1);
    QTest::qWait(1000);
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    clickText(window);
    QTest::qWait(500);
    xdotool({QStringLiteral("key"), QStringLiteral("--window"), window, QStringLiteral("ctrl+s")});
    QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return windowName(window) == QLatin1String("spears.fb2 - Quillfold 0.0.8");
                     },
                     30000),
             qPrintable(QStringLiteral("still marked modified: ") + windowName(window)));
    // Saved: the copy is gone, the book holds the sentence.
    QVERIFY(recoveryCopies().isEmpty());

    // The original plus the sentence: typed into a paragraph, or into an empty line that
    // became a paragraph; everything before and after it the same.
    const QStringList expected = canonicalForm(original);
    const QStringList saved = canonicalForm(book);
    QVERIFY(expected.size() > 100);
    int at = 0;
    while (at < saved.size() && at < expected.size() && saved.at(at) == expected.at(at))
        ++at;
    const QString typedLine = QStringLiteral("text '%1'").arg(sentence);
    const bool intoEmptyLine = expected.value(at).trimmed() == QLatin1String("<empty-line>")
            && saved.value(at).trimmed() == QLatin1String("<p>")
            && saved.value(at + 1).trimmed() == typedLine
            && saved.value(at + 2).trimmed() == QLatin1String("</p>")
            && saved.mid(at + 3) == expected.mid(at + 1);
    const bool intoParagraph = saved.value(at).contains(sentence)
            && QString(saved.value(at)).remove(sentence) == expected.value(at)
            && saved.mid(at + 1) == expected.mid(at + 1);
    QVERIFY2(intoEmptyLine || intoParagraph,
             qPrintable(QStringLiteral("saved: %1\noriginal: %2")
                                .arg(saved.mid(at, 4).join(QLatin1Char('\n')),
                                     expected.mid(at, 4).join(QLatin1Char('\n')))));
}

void TestQuillfold::startsWithoutBook_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no argument") << QStringList();
    QTest::newRow("an empty argument is a new book") << QStringList{QString()};
}

void TestQuillfold::startsWithoutBook()
{
    QFETCH(QStringList, arguments);
    start(arguments);
    QVERIFY2(waitForWindow(QStringLiteral("^book1\\.fb2 - Quillfold 0\\.0\\.8$")),
             "no window for the new book");
    QTest::qWait(2000);
    QCOMPARE(m_process->state(), QProcess::Running);
    QCOMPARE(windows(QStringLiteral(" - Quillfold ")).size(), 1);
}

void TestQuillfold::unreadableFile_data()
{
    QTest::addColumn<bool>("directory");
    QTest::newRow("a folder named like a book") << true;
}

// A book named that is not there opens as a new book under its name, without a word
// of complaint.
void TestQuillfold::missingFileIsANewBook()
{
    const QString path = m_dir->filePath(QStringLiteral("new-one.fb2"));
    start({path});
    QVERIFY2(waitForWindow(QStringLiteral("^new-one\\.fb2 - Quillfold 0\\.0\\.8$")),
             "no window for the new book under its name");
    QTest::qWait(1000);
    QCOMPARE(m_process->state(), QProcess::Running);
    QVERIFY(messageBoxes().isEmpty());
    QVERIFY(!QFileInfo::exists(path));
}

void TestQuillfold::unreadableFile()
{
    QFETCH(bool, directory);
    const QString path = m_dir->filePath(QStringLiteral("unreadable.fb2"));
    if (directory)
        QVERIFY(QDir().mkdir(path));
    start({path});
    // The window stays up with a new book of its own.
    QVERIFY2(waitForWindow(QStringLiteral("^book1\\.fb2 - Quillfold 0\\.0\\.8$")),
             "no window came up");
    // A message box over it says why, besides the message log.
    QVERIFY2(waitForWindow(QStringLiteral("^Quillfold$")), "no message box came up");
    QTest::qWait(2000);
    QCOMPARE(m_process->state(), QProcess::Running);
    const QString errors = QString::fromUtf8(m_process->readAllStandardError());
    QVERIFY2(errors.contains(QStringLiteral("Cannot read file %1: ").arg(path)),
             qPrintable(errors));
}

void TestQuillfold::importsDocument_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("messageBox");
    QTest::newRow("a plain text becomes a new, changed book named after it")
            << "story.txt" << QByteArray("Chapter 1\n\nIt was night.\n")
            << "^story\\.fb2\\* - Quillfold 0\\.0\\.8$" << false;
    QTest::newRow("a damaged document leaves a new book and says why")
            << "broken.docx" << QByteArray("PK\x03\x04 broken")
            << "^book1\\.fb2 - Quillfold 0\\.0\\.8$" << true;
}

void TestQuillfold::importsDocument()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, window);
    QFETCH(bool, messageBox);
    const QString path = m_dir->filePath(name);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    start({path});
    QVERIFY2(waitForWindow(window), "no window for the document");
    if (messageBox)
        QVERIFY2(waitForWindow(QStringLiteral("^Quillfold$")), "no message box came up");
    QTest::qWait(1000);
    QCOMPARE(m_process->state(), QProcess::Running);
    // Nothing is written until the user saves.
    QCOMPARE(QDir(m_dir->path()).entryList({QStringLiteral("*.fb2")}, QDir::Files), QStringList());
}

// Every entry of every menu, reached by keyboard as a user without a mouse would: the
// menu by its Alt mnemonic, the entry by arrow keys, Return to choose it and Escape for
// whatever dialog it opens. The program stays up with its window, and leaving it without
// saving leaves the book as it was. Save is the one entry left out: writing the book is
// what this test must not do. The changed document keeps Close and Exit at their
// question, which Escape answers with Cancel.
void TestQuillfold::menusByKeyboard()
{
    FB_REQUIRE_CORPUS();
    const QString path = copyBook(QLatin1String(sections), QStringLiteral("walk.fb2"));
    QVERIFY(!path.isEmpty());
    const QByteArray original = FbTest::readFile(path);
    start({path});
    QVERIFY2(waitForWindow(QStringLiteral("^walk\\.fb2 - Quillfold")), "no window for the book");
    const QString id = windows(QStringLiteral("^walk\\.fb2 - ")).value(0);
    const auto focus = [&] {
        xdotool({QStringLiteral("windowraise"), id});
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), id});
    };
    bool modified = false;
    for (int attempt = 0; attempt < 6 && !modified; ++attempt) {
        QTest::qWait(1500);
        focus();
        clickText(id);
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("100"),
                 QStringLiteral("Z")});
        modified = QTest::qWaitFor(
                [&] { return windowName(id).startsWith(QLatin1String("walk.fb2*")); }, 3000);
    }
    QVERIFY2(modified, qPrintable(QStringLiteral("not marked modified: ") + windowName(id)));

    // Mnemonic and number of entries of each menu, and the one left out; the view modes
    // come last, as they disable the Insert and Format menus. Every File entry is
    // enabled, so its third one is always Save.
    const struct
    {
        const char *key;
        int entries;
        int skipped;
    } menus[] = {{"alt+h", 2, -1},  {"alt+e", 10, -1}, {"alt+i", 16, -1},
                 {"alt+r", 10, -1}, {"alt+f", 7, 2},   {"alt+v", 10, -1}};
    const QString pid = QString::number(m_process->processId());
    // Whether a window of the program other than the book's (a dialog) is shown.
    auto dialogShown = [&] {
        const QStringList shown = xdotool({QStringLiteral("search"),
                                           QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                           pid, QStringLiteral("--name"), QStringLiteral(".")})
                                          .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString &window : shown) {
            if (!windowName(window.trimmed()).contains(QLatin1String(" - Quillfold ")))
                return true;
        }
        return false;
    };
    for (const auto &menu : menus) {
        for (int entry = 0; entry < menu.entries; ++entry) {
            if (entry == menu.skipped)
                continue;
            focus();
            QStringList keys{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60"),
                             QLatin1String(menu.key)};
            for (int down = 0; down < entry; ++down)
                keys << QStringLiteral("Down");
            keys << QStringLiteral("Return");
            xdotool(keys);
            QTest::qWait(500);
            // Escape closes the dialog the entry opened (a submenu, a message box) and
            // then whatever is still open; a dialog that comes up late gets more.
            for (int round = 0; round < 4; ++round) {
                xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60"),
                         QStringLiteral("Escape"), QStringLiteral("Escape")});
                if (!dialogShown())
                    break;
                QTest::qWait(300);
            }
            QVERIFY2(m_process->state() == QProcess::Running,
                     qPrintable(QStringLiteral("the program ended at %1, entry %2")
                                        .arg(QLatin1String(menu.key))
                                        .arg(entry + 1)));
            QVERIFY2(!windowName(id).isEmpty(),
                     qPrintable(QStringLiteral("the book's window is gone after %1, entry %2")
                                        .arg(QLatin1String(menu.key))
                                        .arg(entry + 1)));
        }
    }
    QCOMPARE(FbTest::readFile(path), original);

    // Leave without saving. The question about the changed book has no default button;
    // its first button (Save, in the button order of a desktop without a theme of its
    // own, which start() sets) has the focus, and Discard comes next. Should Cancel be
    // hit instead, the question is asked again with one Tab more.
    for (int tabs = 1; tabs < 3 && m_process->state() == QProcess::Running; ++tabs) {
        focus();
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+q")});
        // The question may come late from a slow (a sanitized) program.
        static_cast<void>(QTest::qWaitFor(dialogShown, 5000));
        QTest::qWait(300);
        QStringList keys{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("80")};
        for (int i = 0; i < tabs; ++i)
            keys << QStringLiteral("Tab");
        keys << QStringLiteral("space");
        xdotool(keys);
        m_process->waitForFinished(3000);
        if (m_process->state() == QProcess::Running) {
            xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60"),
                     QStringLiteral("Escape"), QStringLiteral("Escape")});
        }
    }
    QCOMPARE(m_process->state(), QProcess::NotRunning);
    QCOMPARE(m_process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(FbTest::readFile(path), original);
}

// A section dragged with the mouse onto another one in the Contents panel becomes its
// last subsection; the saved book shows it, and Undo gives the old order back.
void TestQuillfold::dragSectionInContents()
{
    if (QStandardPaths::findExecutable(QStringLiteral("import")).isEmpty())
        QSKIP("ImageMagick's import is not installed; the rows are found on a screenshot.");
    const QByteArray original
            = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\""
              " xmlns:l=\"http://www.w3.org/1999/xlink\">\n"
              "<description><title-info><genre>prose_classic</genre><author><first-name>Ann"
              "</first-name><last-name>Lee</last-name></author><book-title>Drag</book-title>"
              "<lang>en</lang></title-info><document-info><author><nickname>ann</nickname>"
              "</author><date>2020</date><id>quillfold-drag-test</id><version>1.0</version>"
              "</document-info></description>\n"
              "<body><section id=\"b\"><p>Bee</p></section><section id=\"c\"><p>Sea</p>"
              "</section><section id=\"a\"><section id=\"a1\"><p>Inner</p></section>"
              "</section></body>\n</FictionBook>\n";
    const QString path = m_dir->filePath(QStringLiteral("drag.fb2"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(original);
    }
    QCOMPARE(sectionTree(original), QStringLiteral("b c a(a1)"));
    start({path});
    QVERIFY2(waitForWindow(QStringLiteral("^drag\\.fb2 - Quillfold")), "no window for the book");
    const QString id = windows(QStringLiteral("^drag\\.fb2 - ")).value(0);

    // The panel opens on the left with the caret's section selected: the first one.
    // Its rows, below the body's: b, c, then a (whose subsection follows it).
    QPair<int, int> row(-1, 0);
    const int x = 15;
    QVERIFY2(QTest::qWaitFor(
                     [&] {
                         const QImage image = windowImage(id);
                         if (image.width() <= x)
                             return false;
                         row = selectedRow(image, x);
                         return row.first >= 0 && row.second >= 8;
                     },
                     30000),
             "no selected row in the contents panel");
    const int height = row.second;
    const int from = row.first + height / 2;
    const int to = from + 2 * height;
    xdotool({QStringLiteral("windowraise"), id});
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), id});
    // Pressed, then moved in small steps past the drag distance and onto the row of a
    // (its middle, which means into it).
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), id, QStringLiteral("80"),
             QString::number(from), QStringLiteral("mousedown"), QStringLiteral("1")});
    for (int y = from + 4; y <= to; y += 4) {
        QTest::qWait(100);
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), id, QStringLiteral("80"),
                 QString::number(qMin(y, to))});
    }
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), id, QStringLiteral("80"),
             QString::number(to)});
    QTest::qWait(300);
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    QVERIFY2(QTest::qWaitFor([&] { return windowName(id).startsWith(QLatin1String("drag.fb2*")); },
                             10000),
             qPrintable(QStringLiteral("the drop changed nothing: ") + windowName(id)));

    xdotool({QStringLiteral("key"), QStringLiteral("--window"), id, QStringLiteral("ctrl+s")});
    QVERIFY2(QTest::qWaitFor([&] { return FbTest::readFile(path) != original; }, 20000),
             "the book was not written");
    QCOMPARE(sectionTree(FbTest::readFile(path)), QStringLiteral("c a(a1,b)"));

    const QByteArray moved = FbTest::readFile(path);
    xdotool({QStringLiteral("key"), QStringLiteral("--window"), id, QStringLiteral("ctrl+z")});
    QVERIFY2(QTest::qWaitFor([&] { return windowName(id).startsWith(QLatin1String("drag.fb2*")); },
                             10000),
             "Undo changed nothing");
    xdotool({QStringLiteral("key"), QStringLiteral("--window"), id, QStringLiteral("ctrl+s")});
    QVERIFY2(QTest::qWaitFor([&] { return FbTest::readFile(path) != moved; }, 20000),
             "the book was not written again");
    QCOMPARE(sectionTree(FbTest::readFile(path)), QStringLiteral("b c a(a1)"));
    QCOMPARE(m_process->state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(TestQuillfold)
#include "tst_quillfold.moc"
