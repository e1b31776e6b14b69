/*
 * Drives real main windows against book files in a temporary folder and checks what ends up on
 * disk after Save, after another program touches the file, and when a recovery copy is waiting. A
 * test writes a book, opens it and waits for its text, marks the page changed, triggers the File
 * menu's own action and then reads the file back. Modal dialogs block the caller in their own
 * event loop, so their answers are timers that must be armed before the step that opens the
 * dialog. Tests share the settings, the recovery folder and the list of top-level windows, which
 * are emptied around each row so that no row sees what another left.
 */
#include "fbapplication.h"
#include "fbautosaver.h"
#include "fbencoding.h"
#include "fbmaindock.h"
#include "fbmainwindow.h"
#include "fbrecoverystore.h"
#include "fbsavedialog.h"
#include "fbtestserver.h"
#include "fbtestsupport.h"
#include "fbtestwindow.h"
#include "fbtextedit.h"
#include "fbtextpage.h"
#include "fbzip.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLockFile>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QTimer>
#include <QUndoStack>
#include <QWebFrame>
#include <QtTest>

#include <functional>

#include <unistd.h>

namespace {

// A small book in Russian, so that every encoding row has characters beyond ASCII.
const char book[] = "<?xml version=\"1.0\" encoding=\"%1\"?>\n"
                    "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\" "
                    "xmlns:l=\"http://www.w3.org/1999/xlink\">\n"
                    "<description><title-info><genre>prose</genre><author><first-name>Анна</"
                    "first-name><last-name>Проба</last-name></author><book-title>Книга</"
                    "book-title><lang>ru</lang></title-info></description>\n"
                    "<body><section><p>Первый абзац со словом-меткой.</p><p>Второй, "
                    "«ёлочки» и тире — здесь.</p></section></body>\n"
                    "</FictionBook>\n";

// Builds the fixture as bytes in the named encoding, with the same name in the XML declaration.
// The codec must be one Qt knows, because the lookup result is used unchecked. A character the
// encoding lacks becomes a question mark: KOI8-R has no « » or long dash, so its book carries "?"
// there from the start. A marker replaces only the first two words, so "Чужая правка" gives "Чужая
// правка со словом-меткой."
QByteArray encodedBook(const QString &codec, const QString &marker = QString())
{
    QString text = QString::fromUtf8(book).arg(codec);
    if (!marker.isEmpty())
        text.replace(QStringLiteral("Первый абзац"), marker);
    return QTextCodec::codecForName(codec.toLatin1())->fromUnicode(text);
}

// Answers the next modal dialog, once it is up, by calling `answer` with it. The timer
// lives in the test's context and goes with it.
void answerNextModal(QObject *context, std::function<void(QWidget *)> answer)
{
    // Polling works because a dialog's exec() runs an event loop of its own, in which this timer
    // still fires while the code that opened the dialog is blocked.
    auto *timer = new QTimer(context);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        // Stopped before answering: the answer may itself run an event loop or bring up another
        // dialog, and a timer still running would answer that one too. Deletion is deferred
        // because the lambda being run belongs to a connection of this timer.
        timer->stop();
        timer->deleteLater();
        answer(modal);
    });
    timer->start();
}

// Clicks the button of the next message box that has this object name or standard
// button, and keeps the box's text.
void answerBox(QObject *context, const QString &button, QString *text = nullptr)
{
    answerNextModal(context, [button, text](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        // A dialog of another kind is closed, so the blocked caller gets control back; `text` then
        // stays as it was, which a test can notice.
        if (!box) {
            modal->close();
            return;
        }
        // Taken before the click, which may finish the box.
        if (text)
            *text = box->text();
        // The comparison is exact and case sensitive, with mnemonics removed from the label: "Yes"
        // matches a button labelled "&Yes", and "recover" matches an object name spelled that way.
        // With no match the box is rejected, so a wrong name cannot leave the test hanging in the
        // dialog.
        for (QAbstractButton *b : box->buttons()) {
            if (b->objectName() == button || b->text().remove(QLatin1Char('&')) == button) {
                b->click();
                return;
            }
        }
        box->reject();
    });
}

// Makes the document count as changed without altering its text: a plain QUndoCommand does nothing
// when pushed, yet it moves the undo stack off its clean state. Content checks after a save
// therefore compare against the book as it was loaded. The stack owns the command.
void touch(FbMainWindow *window)
{
    dockOf(window)->textEdit()->page()->undoStack()->push(new QUndoCommand(QStringLiteral("x")));
}

// Looks an action up by its label with the mnemonic included, as in "&Save" or "Save &As...". It
// returns null when nothing matches, and the tests trigger the result directly, so a label changed
// in the window has to be changed here as well.
QAction *fileAction(FbMainWindow *window, const QString &text)
{
    for (QAction *menu : window->menuBar()->actions()) {
        if (menu->text() != QLatin1String("&File"))
            continue;
        for (QAction *action : menu->menu()->actions()) {
            if (action->text() == text)
                return action;
        }
    }
    return nullptr;
}

} // namespace

// The window and its book's file: Save in the book's own encoding, files changed by
// other programs, recovery copies offered when a book is opened.
class TestFbMainWindowFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void saveKeepsEncoding_data();
    void saveKeepsEncoding();
    void saveAsOffersEncoding();
    void saveFetchesNothing();
    void saveKeepsData_data();
    void saveKeepsData();
    void saveKeepsZipEntries();
    void changedOnDisk_data();
    void changedOnDisk();
    void ownSaveIsNoChange_data();
    void ownSaveIsNoChange();
    void recoveryOnOpen_data();
    void recoveryOnOpen();
    void recoveryCopyHeldByAnotherProgram();

private:
    QString write(const QString &name, const QByteArray &content);
    FbMainWindow *openWindow(const QString &fileName, const QString &expectedText);
    bool sameText(const QString &a, const QString &b);

    // Replaced for each test row; replacing it deletes the earlier folder with its books.
    QScopedPointer<QTemporaryDir> m_dir;
};

// Runs before each row of each test. The recovery folder goes too, because a copy left there could
// be offered when a book is opened and would upset the tests that count copies or expect no
// dialog.
void TestFbMainWindowFiles::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    QSettings().clear();
    QDir(FbRecoveryStore::folder()).removeRecursively();
}

// Runs after each row, also after a failed one, so windows that a test left open are closed here
// and tests need not delete them.
void TestFbMainWindowFiles::cleanup()
{
    // Guarded pointers, because deleting one window might take another with it; a pointer that has
    // become null is then deleted harmlessly.
    QList<QPointer<FbMainWindow>> windows;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<FbMainWindow *>(widget))
            windows.append(window);
    }
    for (const QPointer<FbMainWindow> &window : qAsConst(windows))
        delete window.data();
    // No event loop is running at this point, so objects waiting on deleteLater() have to be
    // flushed by hand before the recovery folder is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Windows that went took their copies with them.
    QVERIFY(QDir(FbRecoveryStore::folder()).entryList({QStringLiteral("*.fb2")}).isEmpty());
}

// Puts a file into the row's folder, replacing one of that name, and returns its full path, or an
// empty string if it could not be opened or written whole. The file is closed on return, so the
// window opened next finds all the bytes.
QString TestFbMainWindowFiles::write(const QString &name, const QByteArray &content)
{
    const QString path = m_dir->filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return QString();
    return path;
}

// Opens a window and runs the event loop until the page shows the expected text, for at most 10
// seconds. A timeout only warns and the window is still returned, so it is the caller's own checks
// that fail. Dialogs that come up during loading appear inside this wait, so their answers must be
// armed earlier. The window is left to cleanup() to delete.
FbMainWindow *TestFbMainWindowFiles::openWindow(const QString &fileName,
                                                const QString &expectedText)
{
    auto *window = new FbMainWindow(fileName);
    window->show();
    if (!QTest::qWaitFor([&] { return pageText(window).contains(expectedText); }, 10000))
        qWarning("the document did not load");
    return window;
}

// The comparison tool's verdict on the text, attributes and comments of two books.
bool TestFbMainWindowFiles::sameText(const QString &a, const QString &b)
{
    const QString tool
            = QDir(QFINDTESTDATA("../../tools")).filePath(QStringLiteral("fb2-compare.py"));
    // Only exit code 0 counts as equal. A tool that cannot start or needs more than 60 seconds
    // counts as a difference, and what it printed goes to the test log.
    QProcess process;
    process.start(QStringLiteral("python3"), {tool, QStringLiteral("--text"), a, b});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        qWarning("%s", process.readAllStandardOutput().constData());
        return false;
    }
    return true;
}

// The codec name does triple duty: it goes into the XML declaration, encodes the fixture and is
// the value expected from the window and from the saved file.
void TestFbMainWindowFiles::saveKeepsEncoding_data()
{
    QTest::addColumn<QString>("codec");
    QTest::addColumn<bool>("zipped");
    QTest::newRow("windows-1251") << "windows-1251" << false;
    QTest::newRow("KOI8-R") << "KOI8-R" << false;
    QTest::newRow("UTF-8") << "UTF-8" << false;
    QTest::newRow("zipped windows-1251") << "windows-1251" << true;
    QTest::newRow("zipped UTF-8") << "UTF-8" << true;
}

// Keeps an unpacked original beside the book that is opened, so the zipped rows have something
// plain to compare with at the end.
void TestFbMainWindowFiles::saveKeepsEncoding()
{
    QFETCH(QString, codec);
    QFETCH(bool, zipped);
    if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
        QSKIP("python3 is needed for the comparison tool.");
    const QByteArray bytes = encodedBook(codec);
    const QString original = write(QStringLiteral("original.fb2"), bytes);
    QString path;
    if (zipped) {
        QByteArray zip;
        QString error;
        QVERIFY2(FbZip::packBook(QStringLiteral("book.fb2"), bytes, &zip, &error),
                 qPrintable(error));
        path = write(QStringLiteral("book.fb2.zip"), zip);
    } else {
        path = write(QStringLiteral("book.fb2"), bytes);
    }
    // The marker word appears only if the bytes were decoded with the right encoding, so waiting
    // for it also tests the reading side.
    FbMainWindow *window = openWindow(path, QStringLiteral("словом-меткой"));
    QCOMPARE(window->codec(), codec);
    touch(window);
    fileAction(window, QStringLiteral("&Save"))->trigger();
    QVERIFY(!window->isWindowModified());

    // For a zipped book this is replaced by the unpacked entry, so that the checks below serve
    // both kinds of row.
    QByteArray saved = FbTest::readFile(path);
    if (zipped) {
        QVERIFY2(FbZip::hasZipSignature(path), "a zipped book is saved as a zip again");
        QString error;
        QByteArray inner;
        QVERIFY2(FbZip::readBook(path, &inner, &error), qPrintable(error));
        saved = inner;
    }
    QCOMPARE(FbEncoding::ofBook(saved), codec);
    QVERIFY2(saved.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>")
                                      .arg(codec)
                                      .toLatin1()),
             saved.left(60).constData());
    // The Russian text is in that encoding, not in character references.
    QVERIFY(saved.contains(QTextCodec::codecForName(codec.toLatin1())
                                   ->fromUnicode(QStringLiteral("словом-меткой"))));
    // Saving a changed book records the program and the day in a document information
    // of its own, which the original did not have; the rest is the original.
    QTextCodec *textCodec = QTextCodec::codecForName(codec.toLatin1());
    // Decoded so that the added element can be cut out as text. The pattern's dot has to match
    // line breaks too, because the element may span several lines.
    QString savedText = textCodec->toUnicode(saved);
    QVERIFY(savedText.contains(QStringLiteral("<document-info>")));
    savedText.remove(QRegularExpression(QStringLiteral("<document-info>.*</document-info>"),
                                        QRegularExpression::DotMatchesEverythingOption));
    // Encoded again with the same codec, so that the bytes still agree with the declaration the
    // comparison tool reads.
    const QString plain = write(QStringLiteral("saved.fb2"), textCodec->fromUnicode(savedText));
    QVERIFY(sameText(original, plain));
    QCOMPARE(window->codec(), codec);
}

void TestFbMainWindowFiles::saveFetchesNothing()
{
    // Pictures that point at a server which would answer with a picture: the page shows
    // none of them, and Save keeps each a link without asking for it.
    FbTestServer server;
    QVERIFY(server.isListening());
    const QString base = server.base();
    // The fixture is taken in UTF-8 so that it can be turned into text, edited and written back
    // without loss.
    QString text = QString::fromUtf8(encodedBook(QStringLiteral("UTF-8")));
    // Three places where a picture can stand: on the cover, as a block between paragraphs and
    // inside a paragraph. Each has its own name, so a failed check tells which one was lost.
    text.replace(QStringLiteral("</book-title>"),
                 QStringLiteral("</book-title><coverpage><image l:href=\"%1/cover.png\"/>"
                                "</coverpage>")
                         .arg(base));
    text.replace(QStringLiteral("<p>Второй"),
                 QStringLiteral("<image l:href=\"%1/block.png\"/><p><image "
                                "l:href=\"%1/inline.png\"/>Второй")
                         .arg(base));
    const QString path = write(QStringLiteral("remote.fb2"), text.toUtf8());
    FbMainWindow *window = openWindow(path, QStringLiteral("словом-меткой"));
    // The pictures the page may not fetch do not keep the book from coming in whole.
    QVERIFY(QTest::qWaitFor([&] { return !dockOf(window)->isLoading(); }, 10000));
    touch(window);
    fileAction(window, QStringLiteral("&Save"))->trigger();
    QVERIFY(!window->isWindowModified());
    // Counted after the save, so one check covers both loading and saving.
    QCOMPARE(server.connections(), 0);
    const QByteArray saved = FbTest::readFile(path);
    for (const char *name : {"cover", "block", "inline"})
        QVERIFY2(saved.contains(QStringLiteral("<image l:href=\"%1/%2.png\"/>")
                                        .arg(base, QLatin1String(name))
                                        .toUtf8()),
                 saved.constData());
    // A picture that had been fetched and embedded would be stored in a binary element.
    QVERIFY(!saved.contains("<binary"));
}

// One row for each book in the shared collection; the pieces are the fragments that must survive
// in the saved file.
void TestFbMainWindowFiles::saveKeepsData_data()
{
    QTest::addColumn<QByteArray>("fb2");
    QTest::addColumn<QStringList>("pieces");
    for (const FbTest::KeptBook &book : FbTest::keptBooks())
        QTest::newRow(book.row) << book.fb2 << book.pieces;
}

// Opened in the window, changed and saved, the book keeps what it had.
void TestFbMainWindowFiles::saveKeepsData()
{
    QFETCH(QByteArray, fb2);
    QFETCH(QStringList, pieces);
    const QString path = write(QStringLiteral("kept.fb2"), fb2);
    // The books of the collection differ, so the wait is only for the letter "T" in the page's
    // text.
    FbMainWindow *window = openWindow(path, QStringLiteral("T"));
    touch(window);
    fileAction(window, QStringLiteral("&Save"))->trigger();
    QTRY_VERIFY(!window->isWindowModified());
    // Pieces are searched as literal text in the file read as UTF-8, so a change of quotes,
    // spacing or attribute order inside a piece fails the row.
    const QString saved = QString::fromUtf8(FbTest::readFile(path));
    for (const QString &piece : pieces)
        QVERIFY2(saved.contains(piece), qPrintable(piece + "\nnot in\n" + saved));
}

// A zip holding the book beside other files is saved with every other entry packed as
// it was and the book under its own name.
void TestFbMainWindowFiles::saveKeepsZipEntries()
{
    const QByteArray fb2 = FbTest::keptBooks().first().fb2;
    const QByteArray zip = FbTest::zipWithEntries({{"readme.txt", "read me\n", false},
                                                   {"Inner Name.fb2", fb2, true},
                                                   {"pics/cover.jpg", QByteArray(300, 'x'), true},
                                                   {"notes.txt", "LZMA bytes", false, 14}});
    QVERIFY(!zip.isEmpty());
    const QString path = write(QStringLiteral("outer.fb2.zip"), zip);
    FbMainWindow *window = openWindow(path, QStringLiteral("T"));
    touch(window);
    fileAction(window, QStringLiteral("&Save"))->trigger();
    QTRY_VERIFY(!window->isWindowModified());
    const QByteArray saved = FbTest::readFile(path);
    // Compares the order of the entries as well as their names, so an entry moved to the end is a
    // failure too.
    QCOMPARE(FbTest::zipEntryNames(saved),
             QStringList({"readme.txt", "Inner Name.fb2", "pics/cover.jpg", "notes.txt"}));
    for (const QString &other : {"readme.txt", "pics/cover.jpg", "notes.txt"}) {
        // Checked first, because two entries that were both not found would compare as equal.
        QVERIFY(!FbTest::rawZipEntry(zip, other).isEmpty());
        // The packed bytes are compared, not the unpacked content, so an entry that was unpacked
        // and compressed again would be noticed.
        QCOMPARE(FbTest::rawZipEntry(saved, other), FbTest::rawZipEntry(zip, other));
    }
    // The book's own entry has to differ, which shows that the save reached it and did not just
    // copy the archive.
    QVERIFY(FbTest::rawZipEntry(saved, "Inner Name.fb2")
            != FbTest::rawZipEntry(zip, "Inner Name.fb2"));
}

// Uses KOI8-R because with UTF-8 a dialog that offered a fixed default could pass.
void TestFbMainWindowFiles::saveAsOffersEncoding()
{
    const QString path = write(QStringLiteral("book.fb2"), encodedBook(QStringLiteral("KOI8-R")));
    FbMainWindow *window = openWindow(path, QStringLiteral("словом-меткой"));
    QString offered;
    QString first;
    // Capturing locals by reference works here because trigger() returns only after the dialog is
    // closed, by which time both strings are filled. Closing it without accepting ends the
    // command.
    answerNextModal(this, [&](QWidget *modal) {
        if (auto *dialog = qobject_cast<FbSaveDialog *>(modal)) {
            offered = dialog->codec();
            if (auto *combo = dialog->findChild<QComboBox *>(QStringLiteral("encoding")))
                first = combo->itemText(0);
        }
        modal->close();
    });
    fileAction(window, QStringLiteral("Save &As..."))->trigger();
    QCOMPARE(offered, QStringLiteral("KOI8-R"));
    QCOMPARE(first, QStringLiteral("KOI8-R"));
}

// The two flags select the branch in the test: whether the window has unsaved changes, and whether
// the file is deleted instead of replaced.
void TestFbMainWindowFiles::changedOnDisk_data()
{
    QTest::addColumn<bool>("modified");
    QTest::addColumn<bool>("removed");
    QTest::newRow("no changes: reloaded") << false << false;
    QTest::newRow("changes: Save asks first") << true << false;
    QTest::newRow("no changes, file removed") << false << true;
}

void TestFbMainWindowFiles::changedOnDisk()
{
    QFETCH(bool, modified);
    QFETCH(bool, removed);
    const QString path = write(QStringLiteral("book.fb2"), encodedBook(QStringLiteral("UTF-8")));
    FbMainWindow *window = openWindow(path, QStringLiteral("словом-меткой"));
    if (modified)
        touch(window);
    // Another program writes the book anew: a different file under the same name.
    const QByteArray other = encodedBook(QStringLiteral("UTF-8"), QStringLiteral("Чужая правка"));
    QString told;
    // Armed before the file is touched, since the message comes from the event loop later. "Yes"
    // is used only where a reload is offered, for a changed file and an unmodified window; the
    // other two rows get a plain notice with "OK".
    answerBox(this, modified || removed ? QStringLiteral("OK") : QStringLiteral("Yes"), &told);
    if (removed) {
        QVERIFY(QFile::remove(path));
    } else {
        QSaveFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(other);
        QVERIFY(file.commit());
    }
    // The text is filled in by the timer just before it clicks, so a non-empty string means the
    // message has appeared.
    QTRY_VERIFY_WITH_TIMEOUT(!told.isEmpty(), 10000);
    QVERIFY2(told.contains(path), qPrintable(told));
    QVERIFY2(told.contains(removed ? QStringLiteral("removed") : QStringLiteral("changed")),
             qPrintable(told));
    // With the file gone the window keeps the text it had loaded and does not become modified.
    if (removed) {
        QVERIFY(!window->isWindowModified());
        QVERIFY(pageText(window).contains(QStringLiteral("словом-меткой")));
    } else if (!modified) {
        // Waited for, because the reload runs on after the question has been answered.
        QTRY_VERIFY_WITH_TIMEOUT(pageText(window).contains(QStringLiteral("Чужая правка")), 10000);
        QVERIFY(!window->isWindowModified());
    } else {
        // Told once; the window activated again says nothing more.
        told.clear();
        // Sent directly, so the window's activation handling runs without depending on a window
        // manager to move the focus.
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(window, &activate);
        QTest::qWait(200);
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        // Save asks before it writes over the newer file; Cancel keeps it.
        answerBox(this, QStringLiteral("Cancel"), &told);
        // trigger() returns only once the question has been answered, so the results can be
        // checked on the next lines without waiting.
        fileAction(window, QStringLiteral("&Save"))->trigger();
        QVERIFY2(told.contains(QStringLiteral("Write this document over it?")), qPrintable(told));
        QCOMPARE(FbTest::readFile(path), other);
        QVERIFY(window->isWindowModified());
        // Agreed to, the save writes the document.
        told.clear();
        answerBox(this, QStringLiteral("Save"), &told);
        fileAction(window, QStringLiteral("&Save"))->trigger();
        QVERIFY(!told.isEmpty());
        QVERIFY(FbTest::readFile(path).contains("словом-меткой"));
        QVERIFY(!window->isWindowModified());
    }
}

void TestFbMainWindowFiles::ownSaveIsNoChange_data()
{
    // How the book's file is reached: each is written in its own way (replaced, written
    // in place, written through the link).
    QTest::addColumn<QString>("name");
    QTest::newRow("plain file") << "file";
    QTest::newRow("file of two names") << "hard link";
    QTest::newRow("symbolic link") << "symlink";
}

// Saves twice through each kind of name and expects no question about a changed file. In the hard
// link row the window opens book.fb2 and other.fb2 is the second name; in the symlink row the
// window opens other.fb2, which leads to book.fb2.
void TestFbMainWindowFiles::ownSaveIsNoChange()
{
    QFETCH(QString, name);
    QString path = write(QStringLiteral("book.fb2"), encodedBook(QStringLiteral("UTF-8")));
    const QString other = m_dir->filePath(QStringLiteral("other.fb2"));
    if (name == QLatin1String("hard link"))
        QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData())
                == 0);
    if (name == QLatin1String("symlink")) {
        QVERIFY(QFile::link(path, other));
        path = other;
    }
    FbMainWindow *window = openWindow(path, QStringLiteral("словом-меткой"));
    bool asked = false;
    // Unlike the one-shot answers, this keeps running and closes whatever dialog comes up. It only
    // records the fact, so the blocked save can return and the failure is reported after the loop.
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            asked = true;
            modal->close();
        }
    });
    watch.start(20);
    // The second round saves over a file the program wrote itself, so it fails if what the window
    // remembers of the file is not renewed after the first save.
    for (int round = 0; round < 2; ++round) {
        touch(window);
        fileAction(window, QStringLiteral("&Save"))->trigger();
        QVERIFY(!window->isWindowModified());
        // The watcher's news of the save and a window activation both come after it.
        QTest::qWait(500);
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(window, &activate);
        QTest::qWait(200);
    }
    QVERIFY2(!asked, "the program's own save was taken for another program's");
    // Both names still lead to the one saved file.
    if (name != QLatin1String("file")) {
        // Had the save put a new file in place of one name, the other would still lead to the old
        // bytes or the link would have become a file. The document information is what a save
        // adds, so finding it shows that the new content is the one shared.
        QCOMPARE(FbTest::readFile(other), FbTest::readFile(m_dir->filePath("book.fb2")));
        QVERIFY(FbTest::readFile(other).contains("<document-info>"));
    }
}

void TestFbMainWindowFiles::recoveryOnOpen_data()
{
    QTest::addColumn<QString>("choice");
    QTest::newRow("Recover") << "recover";
    QTest::newRow("Discard") << "discard";
    QTest::newRow("Later") << "later";
}

// Lays down a recovery copy by hand, opens its book and checks the window, the book and the copy
// after each possible answer.
void TestFbMainWindowFiles::recoveryOnOpen()
{
    QFETCH(QString, choice);
    const QString path = write(QStringLiteral("book.fb2"), encodedBook(QStringLiteral("KOI8-R")));
    // A copy that a program which stopped left of this book: its text differs.
    FbRecoveryCopy copy;
    copy.id = QStringLiteral("left-behind");
    copy.original = path;
    // Differs on purpose from the copy's book, which is written in UTF-8 below: the recovered
    // window has to take its encoding from this description and not from the copy's bytes.
    copy.codec = QStringLiteral("KOI8-R");
    copy.time = QDateTime::currentDateTime();
    QString error;
    QVERIFY(FbRecoveryStore::ensureFolder(&error));
    {
        QFile meta(copy.metaPath());
        QVERIFY(meta.open(QIODevice::WriteOnly));
        meta.write(FbRecoveryStore::describe(copy));
        QFile copyBook(copy.bookPath());
        QVERIFY(copyBook.open(QIODevice::WriteOnly));
        copyBook.write(encodedBook(QStringLiteral("UTF-8"), QStringLiteral("Восстановленный")));
    }

    QString asked;
    // The offer appears while openWindow() waits, so the answer must be ready before it.
    // Discarding needs a second answer, a "Yes" to the box that follows.
    answerBox(this, choice, &asked);
    if (choice == QLatin1String("discard"))
        answerBox(this, QStringLiteral("Yes"));
    FbMainWindow *window
            = openWindow(path,
                         choice == QLatin1String("recover") ? QStringLiteral("Восстановленный")
                                                            : QStringLiteral("словом-меткой"));
    QTRY_VERIFY_WITH_TIMEOUT(!asked.isEmpty(), 10000);
    QVERIFY2(asked.contains(path), qPrintable(asked));

    if (choice == QLatin1String("recover")) {
        // Bound to the book's file, changed, its copy kept by this window.
        QCOMPARE(window->fileName(), QFileInfo(path).canonicalFilePath());
        QTRY_VERIFY(window->isWindowModified());
        QCOMPARE(window->codec(), QStringLiteral("KOI8-R"));
        QCOMPARE(window->autosaver()->copyPath(), copy.bookPath());
        // A claim on a copy that is already held fails, so this shows that the window has taken
        // hold of it.
        QVERIFY(!FbRecoveryStore::claim(copy.id));
        fileAction(window, QStringLiteral("&Save"))->trigger();
        const QByteArray saved = FbTest::readFile(path);
        QCOMPARE(FbEncoding::ofBook(saved), QStringLiteral("KOI8-R"));
        QVERIFY(saved.contains(QTextCodec::codecForName("KOI8-R")->fromUnicode(
                QStringLiteral("Восстановленный"))));
        // Once the recovered text is in the book's own file, the copy has served its purpose and
        // is gone.
        QVERIFY(!QFile::exists(copy.bookPath()));
    } else if (choice == QLatin1String("discard")) {
        QTRY_VERIFY(!QFile::exists(copy.bookPath()));
        QVERIFY(!QFile::exists(copy.metaPath()));
        QVERIFY(!window->isWindowModified());
    } else {
        // Kept, and no longer held: offered again another time.
        QTest::qWait(100);
        QVERIFY(QFile::exists(copy.bookPath()));
        QVERIFY(!window->isWindowModified());
        QStringList problems;
        // Only copies that nobody holds are listed, so finding one shows that the window let go of
        // it again.
        QCOMPARE(FbRecoveryStore::unclaimed(path, &problems).size(), 1);
        // No window owns this copy, so the test removes it; otherwise the check in cleanup() would
        // find it.
        FbRecoveryStore::remove(copy);
    }
}

void TestFbMainWindowFiles::recoveryCopyHeldByAnotherProgram()
{
    const QString path = write(QStringLiteral("book.fb2"), encodedBook(QStringLiteral("UTF-8")));
    FbMainWindow *first = openWindow(path, QStringLiteral("словом-меткой"));
    touch(first);
    // Starts a write that may still be going on when the call returns, hence the wait until the
    // autosaver is idle before the copy is looked for.
    first->autosaver()->writeNow();
    QTRY_VERIFY_WITH_TIMEOUT(!first->autosaver()->isBusy(), 20000);
    QVERIFY(QFile::exists(first->autosaver()->copyPath()));
    // Another window of the book (as another running program would open it) is not
    // offered the copy that the first one holds.
    bool asked = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            asked = true;
            modal->close();
        }
    });
    watch.start(20);
    auto *second = new FbMainWindow(path);
    second->show();
    // There is no event to wait for when nothing should happen, so the window gets a fixed half
    // second in which a wrong offer could show up.
    QTest::qWait(500);
    QVERIFY(!asked);
    QVERIFY(second->autosaver()->copyPath().isEmpty());
    QVERIFY(QFile::exists(first->autosaver()->copyPath()));
    // Must stop before the first window is closed, or it could close the question about unsaved
    // changes ahead of the answer armed below.
    watch.stop();
    // The first window closed with its changes discarded takes its copy along.
    const QString copy = first->autosaver()->copyPath();
    answerBox(this, QStringLiteral("Discard"));
    QVERIFY(first->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTRY_VERIFY(!QFile::exists(copy));
}

// The order matters: the environment is set before the application object exists, so that settings
// and data paths are worked out from it. The temporary folder is declared first and so is
// destroyed last, after the test object and the application.
int main(int argc, char **argv)
{
    // Settings and recovery copies go to folders of this run, never to the user's own.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(config.filePath(QStringLiteral("data"))));
    // Keeps dialogs as Qt widgets; a native one would not be found as the active modal widget, and
    // the armed answers would never reach it.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    FbApplication app(argc, argv);
    TestFbMainWindowFiles test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fbmainwindowfiles.moc"
