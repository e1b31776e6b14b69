/*
 * Drives the main window of a FictionBook editor as a user would, through menus, dialogs, keys and
 * drops, and checks what it shows, writes and remembers. A test opens windows on files in a
 * temporary folder, queues an answer for the dialog it expects, triggers an action, then looks at
 * the window, the file or the settings. The queueing comes first because a modal dialog keeps the
 * triggering call inside its own event loop, where a timer can still reach it. Settings and folder
 * are renewed before a test, and unused answers and leftover windows are deleted after it. The
 * main function redirects the configuration and data folders and turns native dialogs off before
 * the application object is built, which the rest depends on.
 */
#include "fbactions.h"
#include "fbapplication.h"
#include "fbblankbook.h"
#include "fbcodeedit.h"
#include "fbloadprogress.h"
#include "fblogdock.h"
#include "fbmaindock.h"
#include "fbmainwindow.h"
#include "fbsetupdlg.h"
#include "fbtestsupport.h"
#include "fbtestwindow.h"
#include "fbtextedit.h"
#include "fbtextpage.h"

#include <QAbstractButton>
#include <QDir>
#include <QDockWidget>
#include <QDropEvent>
#include <QFileDialog>
#include <QFontComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCodec>
#include <QTextCursor>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTranslator>
#include <QUndoStack>
#include <QWebElement>
#include <QWebFrame>
#include <QWebSettings>
#include <QtTest>

#include <functional>

namespace {

// The tests lean on exact pieces of this text: they wait for "marker word", look for "Second one."
// after a save, and replace "<genre>prose</genre>", "</book-title>", "<description>" or the
// encoding declaration to make variants. Changing one of these strings turns a replacement into a
// silent no-op, so search for its uses first.
const char fixture[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\" "
                       "xmlns:l=\"http://www.w3.org/1999/xlink\">\n"
                       "<description><title-info><genre>prose</genre><author><first-name>Anna</"
                       "first-name><last-name>Test</last-name></author><book-title>Fixture</"
                       "book-title><lang>en</lang></title-info></description>\n"
                       "<body><section><p>First paragraph with a marker word.</p><p>Second "
                       "one.</p></section></body>\n"
                       "</FictionBook>\n";

// Answerers still waiting for a dialog; a test's leftovers are dropped before the next
// test, so that they cannot answer a dialog of another test.
QList<QPointer<QTimer>> &pendingAnswers()
{
    // The entries are QPointers because a used answerer deletes itself. Its entry then turns null,
    // and cleanup can run over the whole list without knowing which answers were given.
    static QList<QPointer<QTimer>> timers;
    return timers;
}

// Answers the next modal dialog, once it is up, by calling `answer` with it.
void answerNextModal(std::function<void(QWidget *)> answer)
{
    // The timer has no parent, so it belongs to nobody but itself and the pending list: it goes
    // through deleteLater once it has answered, or through cleanup if no dialog came.
    auto *timer = new QTimer;
    pendingAnswers().append(timer);
    timer->setInterval(20);
    // A modal dialog blocks the code that opened it but runs an event loop, so this timeout still
    // arrives there every 20 ms. Until a modal widget is visible the slot returns and the timer
    // tries again; it gives no answer to a dialog that is still being set up or already hidden.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        // Stopping comes before answering because the answer may open another dialog, whose event
        // loop would otherwise fire this same timer and give the same answer to the wrong dialog.
        timer->stop();
        // Deletion is deferred because the running lambda, with the `answer` it holds, is owned by
        // the timer's connection; a direct delete would destroy it in the middle of its own call.
        timer->deleteLater();
        answer(modal);
    });
    timer->start();
}

// Clicks the message box button of that role and remembers the box's text.
void answerMessageBox(QMessageBox::StandardButton button, QString *text = nullptr,
                      QString *caption = nullptr)
{
    // Both pointers may be null when the caller does not care. The strings they point to must
    // outlive the dialog, which they do as locals of a test whose trigger call returns after the
    // dialog is gone.
    answerNextModal([button, text, caption](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        // A dialog of another kind is closed instead of being left open: the blocked trigger call
        // then returns, the caller's strings stay empty, and the test fails on its checks and does
        // not hang.
        if (!box) {
            modal->close();
            return;
        }
        // The text and the caption are copied before the click, since the click ends the dialog
        // and the box may not outlive it for long.
        if (text)
            *text = box->text();
        if (caption)
            *caption = box->windowTitle();
        // button() gives null when the box does not offer that standard button. The box is then
        // rejected, so that a wrong expectation still lets the test go on to its checks.
        if (QAbstractButton *b = box->button(button))
            b->click();
        else
            box->reject();
    });
}

// Types a file name into the next file dialog and accepts it.
void answerFileDialog(const QString &path)
{
    // The path is captured by value because the answer runs later, from the timer, when the
    // argument of this function is already gone.
    answerNextModal([path](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        // "fileNameEdit" is the object name of the name field in Qt's own file dialog. A native
        // dialog has no such child, which is why main sets AA_DontUseNativeDialogs.
        dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(path);
        // accept() is protected in QFileDialog but public in QDialog. Calling it through the base
        // class compiles and, being virtual, still runs the file dialog's own version, with its
        // handling of the typed name.
        static_cast<QDialog *>(dialog)->accept();
    });
}

// Clicks the button with this text in the next message box and remembers the box's text.
void answerMessageBox(const QString &button, QString *text)
{
    // This overload serves boxes whose buttons carry their own texts, not standard roles. Unlike
    // the other one it needs a valid `text` pointer, which it writes to without a test.
    answerNextModal([button, text](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box) {
            modal->close();
            return;
        }
        *text = box->text();
        for (QAbstractButton *b : box->buttons()) {
            // The comparison is exact, so an ampersand for an accelerator would have to be part of
            // the text asked for. Returning after the click keeps the reject below for boxes that
            // lack the button.
            if (b->text() == button) {
                b->click();
                return;
            }
        }
        box->reject();
    });
}

// Finds an entry by the exact texts of its menu and itself, ampersands included, so "&Save"
// matches and "Save" does not. It looks only at the direct entries of a menu; an entry that opens
// a submenu, such as "Open &Recent", is returned as the action that carries the submenu. The
// result is null when nothing matches, and most callers use it unchecked, so a renamed entry shows
// up as a crash of the test.
QAction *menuAction(FbMainWindow *window, const QString &menuTitle, const QString &text)
{
    for (QAction *menu : window->menuBar()->actions()) {
        // Menu bar entries without a menu are skipped too, since their menu() is null and the loop
        // below would go through it.
        if (menu->text() != menuTitle || !menu->menu())
            continue;
        for (QAction *action : menu->menu()->actions()) {
            if (action->text() == text)
                return action;
        }
    }
    return nullptr;
}

// Counts main windows whether they are visible or not, including one that has been closed but not
// yet deleted. Tests therefore compare it with a count taken just before the action, not with a
// fixed number.
int windowCount()
{
    int count = 0;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<FbMainWindow *>(widget))
            ++count;
    }
    return count;
}

// The entries of the File menu's recent files list, without the "Clear list" part.
QStringList recentEntries(FbMainWindow *window)
{
    QStringList entries;
    for (QAction *menu : window->menuBar()->actions()) {
        if (menu->text() != QLatin1String("&File"))
            continue;
        for (QAction *action : menu->menu()->actions()) {
            if (!action->menu() || action->text() != QLatin1String("Open &Recent"))
                continue;
            for (QAction *entry : action->menu()->actions()) {
                // The file entries carry data and "Clear list" does not, so testing for valid data
                // is what separates the two; the separator is dropped by its own test.
                if (!entry->isSeparator() && entry->data().isValid())
                    entries << entry->text();
            }
        }
    }
    return entries;
}

// Unlike recentEntries this searches the submenu without a filter, so it also finds "&Clear list".
// A file is asked for under its numbered label, for example "&1 again.fb2".
QAction *recentAction(FbMainWindow *window, const QString &text)
{
    QAction *recent = menuAction(window, QStringLiteral("&File"), QStringLiteral("Open &Recent"));
    if (!recent || !recent->menu())
        return nullptr;
    for (QAction *entry : recent->menu()->actions()) {
        if (entry->text() == text)
            return entry;
    }
    return nullptr;
}

// Asks WebKit for the value in effect after all style sheets have been combined, which is how the
// tests see whether the user's, the book's or the program's rule won. Colours come back in the
// form "rgb(10, 20, 30)". The first matching element is used, and a selector that matches nothing
// gives an empty string.
QString computed(FbMainWindow *window, const QString &selector, const QString &property)
{
    return dockOf(window)
            ->textEdit()
            ->page()
            ->mainFrame()
            ->findFirstElement(selector)
            .styleProperty(property, QWebElement::ComputedStyle);
}

// How many lines of the window's message log start with `start` (none without a log).
int logLinesStarting(FbMainWindow *window, const QString &start)
{
    int found = 0;
    // The panel is created with the first message, so its absence is a normal state and counts as
    // no lines.
    if (auto *log = window->findChild<FbLogDock *>()) {
        // startsWith yields a bool that is added as 0 or 1, so three rows of which two match give
        // 2.
        for (int i = 0; i < log->model()->rowCount(); ++i)
            found += log->model()->index(i, 0).data().toString().startsWith(start);
    }
    return found;
}

// Sends a drag with these URLs over `target` and drops it there.
bool dropUrls(QWidget *target, const QList<QUrl> &urls)
{
    // The data object lives on the stack through both events; the events keep only a pointer to
    // it.
    QMimeData data;
    data.setUrls(urls);
    const QPoint point = target->rect().center();
    QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // Qt delivers a drop only to a widget that accepted the drag entering it. Stopping here keeps
    // to that order, so a target that refuses the drag gives false, just like one that refuses the
    // drop.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

} // namespace

// Qt Test runs the private slots in the order of declaration and pairs a slot with the one of the
// same name ending in _data, which supplies its rows. A _data slot runs before init() has made the
// folder for its rows, so rows hold bare file names and the test turns them into paths. init() and
// cleanup() run around every single row, not just around every function.
class TestFbMainWindow : public QObject
{
    Q_OBJECT

private slots:
    // Tests share nothing on disk or in the settings: whatever one needs it stores itself after
    // this has run, and before it opens the window that is to read it.
    void init();
    // Runs after a failed test too, where a QVERIFY or QCOMPARE has returned early, so tests need
    // no tidying of their own on their failure paths.
    void cleanup();

    void untitledNames();
    void titleFollowsModification();
    void windowForFile();
    void unreadableFile_data();
    void unreadableFile();
    void missingFileIsANewBook_data();
    void missingFileIsANewBook();
    void settingsKeptAcrossWindows();
    void openingBigBook_data();
    void openingBigBook();
    void bigBookFailingLate_data();
    void bigBookFailingLate();
    void closePrompt_data();
    void closePrompt();
    void closeSaveCancelledKeepsWindow();
    void saveWritesBack();
    void saveAsFromUntitled();
    void failedSaveIsReported();
    void saveKeepsWindowResponsive_data();
    void saveKeepsWindowResponsive();
    void openIntoUntitledWindow();
    void openFileShownElsewhere();
    void openFromChangedWindow();
    void newWindowOffset_data();
    void newWindowOffset();
    void logPanel();
    void messagesReachEveryWindow();
    void parseProblemsGoToLog_data();
    void parseProblemsGoToLog();
    void statusText();
    void checkListsFindings();
    void checkBlankBook();
    void menusAndToolbars();
    void modeMenus_data();
    void modeMenus();
    void actionIcons_data();
    void actionIcons();
    void registeredActions_data();
    void registeredActions();
    void aboutAndSettings();
    void settingsApplied_data();
    void settingsApplied();
    void settingsReachEveryWindow();
    void styleFileCleared();
    void bookStyleWins_data();
    void bookStyleWins();
    void unreadableStyleFile_data();
    void unreadableStyleFile();
    void recentFiles_data();
    void recentFiles();
    void recentFileSaved();
    void recentMenuSharedByWindows();
    void recentFileOpens();
    void missingRecentFileDropped();
    void recentListCleared();
    void drop_data();
    void drop();
    void notABookNeverOverwritten_data();
    void notABookNeverOverwritten();
    void saveFromBrokenXml();
    void newBookIsValid_data();
    void newBookIsValid();
    void xmlViewSaveEncoding_data();
    void xmlViewSaveEncoding();
    void contentsOnlyInText_data();
    void contentsOnlyInText();
    void accelerators_data();
    void accelerators();
    void redoKeys_data();
    void redoKeys();

private:
    QString writeFixture(const QString &name, const QByteArray &content = fixture);
    FbMainWindow *openWindow(const QString &fileName, const QString &expectedText);
    QStringList recentPaths(const QStringList &names);
    void closeAll();

    // The folder of the current row. Replacing the pointer removes the folder before, with its
    // files.
    QScopedPointer<QTemporaryDir> m_dir;
};

// Writes the bytes as they are, replacing a file of that name, and gives back the full path, or a
// null string if the file could not be opened or was not taken in full. The file is closed by the
// destructor on return, so a window can read it at once.
QString TestFbMainWindow::writeFixture(const QString &name, const QByteArray &content)
{
    const QString path = m_dir->filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return QString();
    return path;
}

// Nobody owns the returned window: it either deletes itself when closed or is deleted by
// closeAll(). Loading is asynchronous, so the event loop runs here until the expected text is in
// the page. That text must be in the document but not in what the window shows before it.
FbMainWindow *TestFbMainWindow::openWindow(const QString &fileName, const QString &expectedText)
{
    auto *window = new FbMainWindow(fileName);
    window->show();
    // After ten seconds without the text there is only a warning and the window is returned all
    // the same. The test then fails at its own first check, which says more about what went wrong.
    if (!QTest::qWaitFor([&] { return pageText(window).contains(expectedText); }, 10000))
        qWarning("the document did not load");
    return window;
}

// Deletes the windows directly and does not close them, because closing a changed window would
// bring up the question about saving and wait for an answer.
void TestFbMainWindow::closeAll()
{
    // The windows are collected first since deleting one changes the list of top-level widgets.
    // QPointers cover the case of a window that disappears while an earlier one is deleted;
    // deleting null does nothing.
    QList<QPointer<FbMainWindow>> windows;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<FbMainWindow *>(widget))
            windows.append(window);
    }
    for (const QPointer<FbMainWindow> &window : qAsConst(windows))
        delete window.data();
}

void TestFbMainWindow::init()
{
    // reset() deletes the previous QTemporaryDir, and with it the previous folder, only after the
    // new one exists.
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    // Wipes the whole store, so a window opened now finds no size, font, style or recent files. It
    // touches this run's own store because main has set XDG_CONFIG_HOME before the first QSettings
    // is made.
    QSettings().clear();
}

void TestFbMainWindow::cleanup()
{
    // The timers go before the windows: closing or deleting windows may run events, and an
    // answerer still alive could act on whatever dialog they bring up.
    for (const QPointer<QTimer> &timer : qAsConst(pendingAnswers()))
        delete timer.data();
    pendingAnswers().clear();
    closeAll();
    // Objects given to deleteLater() wait for the event loop. Sending these events here, with a
    // null receiver for all objects, finishes them off before the next row begins.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestFbMainWindow::untitledNames()
{
    FbMainWindow *first = openWindow(QString(), QStringLiteral("Main text"));
    FbMainWindow *second = openWindow(QString(), QStringLiteral("Main text"));
    QVERIFY(first->isUntitled());
    QVERIFY(second->isUntitled());
    // The number is captured instead of fixed because earlier tests in the same process have
    // opened untitled windows as well. What must hold is the step: if the first is book7.fb2, the
    // second is book8.fb2.
    const QRegularExpression pattern(QStringLiteral("^book(\\d+)\\.fb2$"));
    const QRegularExpressionMatch a = pattern.match(first->fileName());
    const QRegularExpressionMatch b = pattern.match(second->fileName());
    QVERIFY2(a.hasMatch(), qPrintable(first->fileName()));
    QVERIFY2(b.hasMatch(), qPrintable(second->fileName()));
    QCOMPARE(b.captured(1).toInt(), a.captured(1).toInt() + 1);
    QCOMPARE(first->windowTitle(), first->fileName() + QStringLiteral(" - Quillfold 0.0.8"));
    QVERIFY(!first->isWindowModified());
}

void TestFbMainWindow::titleFollowsModification()
{
    FbMainWindow *window = openWindow(QString(), QStringLiteral("Main text"));
    QUndoStack *stack = dockOf(window)->textEdit()->page()->undoStack();
    // A bare QUndoCommand changes nothing in the page, but pushing it moves the undo stack off its
    // clean state, and that is what marks the document as modified. Many tests below use this as
    // the cheapest edit.
    stack->push(new QUndoCommand(QStringLiteral("an edit")));
    QVERIFY(window->isWindowModified());
    // windowTitle() returns the title with its "[*]" placeholder unreplaced. The placeholder is
    // there only while the document is modified, so the two titles differ as strings.
    QCOMPARE(window->windowTitle(), window->fileName() + QStringLiteral("[*] - Quillfold 0.0.8"));
    // Undoing brings the stack back to its clean index, which has to clear the flag without any
    // save.
    stack->undo();
    QVERIFY(!window->isWindowModified());
    QCOMPARE(window->windowTitle(), window->fileName() + QStringLiteral(" - Quillfold 0.0.8"));
}

void TestFbMainWindow::windowForFile()
{
    const QString path = writeFixture(QStringLiteral("fixture.fb2"));
    // Opening by a symbolic link must give the window the target's identity. Otherwise one book
    // could be open twice under two names, and the recent list could hold it twice.
    QVERIFY(QFile::link(path, m_dir->filePath(QStringLiteral("link.fb2"))));
    FbMainWindow *window = openWindow(m_dir->filePath(QStringLiteral("link.fb2")),
                                      QStringLiteral("marker word"));
    QVERIFY(!window->isUntitled());
    QCOMPARE(window->fileName(), QFileInfo(path).canonicalFilePath());
    // The title shows only the file's own name, while the window's file path property below holds
    // the full canonical path.
    QCOMPARE(window->windowTitle(), QStringLiteral("fixture.fb2 - Quillfold 0.0.8"));
    QCOMPARE(window->windowFilePath(), QFileInfo(path).canonicalFilePath());
}

void TestFbMainWindow::unreadableFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("directory");
    QTest::newRow("a folder instead of a file") << "folder.fb2" << true;
}

void TestFbMainWindow::missingFileIsANewBook_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("a book") << "missing.fb2";
    QTest::newRow("a zipped book") << "missing.fb2.zip";
}

// A file named on the command line that is not there is a new book under that name,
// with nothing to complain of; Save creates the file.
void TestFbMainWindow::missingFileIsANewBook()
{
    QFETCH(QString, name);
    const QString path = m_dir->filePath(name);
    FbMainWindow *window = openWindow(path, QStringLiteral("Main text"));
    QVERIFY(window->isVisible());
    QVERIFY(!window->isUntitled());
    // canonicalFilePath() is empty for a file that does not exist, so the name is compared with
    // the absolute path here and with the canonical one only after Save has created the file.
    QCOMPARE(window->fileName(), QFileInfo(path).absoluteFilePath());
    QCOMPARE(window->windowTitle(), name + QStringLiteral(" - Quillfold 0.0.8"));
    QVERIFY(window->openError().isEmpty());
    QVERIFY(!window->isWindowModified());
    // Opening must not create anything on disk. Only the Save below does, and this check is what
    // gives the later one its meaning.
    QVERIFY(!QFileInfo::exists(path));
    QAction *save = menuAction(window, QStringLiteral("&File"), QStringLiteral("&Save"));
    QVERIFY(save);
    save->trigger();
    QTRY_VERIFY(QFileInfo::exists(path));
    QCOMPARE(window->fileName(), QFileInfo(path).canonicalFilePath());
    QVERIFY(!window->isWindowModified());
}

void TestFbMainWindow::unreadableFile()
{
    QFETCH(QString, name);
    QFETCH(bool, directory);
    const QString path = m_dir->filePath(name);
    // A folder can be neither opened nor read as a file, whatever rights the user running the
    // tests has, which a file without read permission would not guarantee.
    if (directory)
        QVERIFY(QDir().mkdir(path));
    // The handler is what carries messages into the windows' logs, so it has to be in place before
    // the window is built and tries to read the path. It is taken out again right after loading,
    // so that later messages do not add lines.
    FbApplication::installMessageHandler();
    // ignoreMessage also demands the message: the test fails if nothing matching arrives. The name
    // is escaped because its dot would otherwise match any character.
    QTest::ignoreMessage(QtCriticalMsg,
                         QRegularExpression(QStringLiteral("^Cannot read file .*%1: .+\\.$")
                                                    .arg(QRegularExpression::escape(name))));
    FbMainWindow *window = openWindow(path, QStringLiteral("Main text"));
    FbApplication::removeMessageHandler();
    // The window stays up with a new book of its own, never claiming the bad file.
    QVERIFY(window->isVisible());
    QVERIFY(window->isUntitled());
    QVERIFY(window->fileName().startsWith(QLatin1String("book")));
    // Other messages of the toolkit may be there too; the failure is logged once.
    QCOMPARE(logLinesStarting(window, QStringLiteral("Cannot read")), 1);
    // Said over the window too, naming the file.
    QVERIFY2(window->openError().contains(path), qPrintable(window->openError()));
    // The box opened here does not block, since the next lines run while it is up. It is therefore
    // looked up as a child of the window and accepted directly, without a queued answer.
    window->showOpenError();
    auto *box = window->findChild<QMessageBox *>();
    QVERIFY(box);
    QTRY_VERIFY(box->isVisible());
    QVERIFY2(box->text().contains(path), qPrintable(box->text()));
    box->accept();
}

void TestFbMainWindow::openingBigBook_data()
{
    QTest::addColumn<QString>("stop");
    QTest::newRow("left to finish") << QString();
    QTest::newRow("stopped with Escape") << QStringLiteral("escape");
    QTest::newRow("stopped with the Cancel button") << QStringLiteral("button");
}

void TestFbMainWindow::openingBigBook()
{
    QFETCH(QString, stop);
    // The size matters: the book must take long enough to load for the test to catch the window in
    // the middle of it. Its chapters are numbered from 0, so 600 of them end with "Chapter 599".
    const QString path = writeFixture(QStringLiteral("big.fb2"), FbTest::bigBook(600, 40));
    FbMainWindow *window = openWindow(QString(), QStringLiteral("Main text"));
    FbMainDock *dock = dockOf(window);
    QAction *save = menuAction(window, QStringLiteral("&File"), QStringLiteral("&Save"));
    QAction *xml = menuAction(window, QStringLiteral("&View"), QStringLiteral("&XML"));
    QVERIFY(save && xml);
    auto *progress = window->findChild<FbLoadProgress *>();
    QVERIFY(progress);

    // The window is untitled and unchanged, so the book is loaded into it and `dock` and
    // `progress` keep pointing to the objects in use.
    answerFileDialog(path);
    menuAction(window, QStringLiteral("&File"), QStringLiteral("&Open..."))->trigger();
    // The start of the book is on screen while the rest comes in; meanwhile nothing may
    // save or convert half a book.
    QVERIFY(QTest::qWaitFor(
            [&] {
                return dock->isLoading() && pageText(window).contains(QLatin1String("Chapter 0"));
            },
            30000));
    QVERIFY(progress->isVisible());
    QVERIFY(!save->isEnabled());
    QVERIFY(!xml->isEnabled());
    // A disabled menu entry does not stop a call from elsewhere, so the dock itself is asked too;
    // it must stay in the text mode while loading.
    dock->switchMode(FbMainDock::ModeXml);
    QCOMPARE(dock->mode(), int(FbMainDock::ModeText));

    if (stop == QLatin1String("escape")) {
        // A key reaches its handler only in an active window with the focus inside, hence the
        // three steps before Escape is sent.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        dock->textEdit()->setFocus();
        QTest::keyClick(dock->textEdit(), Qt::Key_Escape);
    } else if (stop == QLatin1String("button")) {
        auto *button = progress->findChild<QToolButton *>();
        QVERIFY(button && button->isVisible());
        button->click();
    }
    QVERIFY(QTest::qWaitFor([&] { return !dock->isLoading(); }, 60000));
    if (stop.isEmpty()) {
        QCOMPARE(window->fileName(), QFileInfo(path).canonicalFilePath());
        QVERIFY(pageText(window).contains(QLatin1String("Chapter 599")));
    } else {
        // The window is as it was before the open: an untitled blank book.
        QVERIFY(QTest::qWaitFor(
                [&] {
                    return !dock->isLoading()
                            && pageText(window).contains(QLatin1String("Main text"));
                },
                30000));
        QVERIFY(window->isUntitled());
        QVERIFY(window->fileName() != QFileInfo(path).canonicalFilePath());
        QVERIFY(!pageText(window).contains(QLatin1String("Chapter 0")));
    }
    QVERIFY(!window->isWindowModified());
    QVERIFY(save->isEnabled());
    QVERIFY(xml->isEnabled());
    // The progress display may go a little after the loading flag, so it gets a wait of its own.
    QVERIFY(QTest::qWaitFor([&] { return !progress->isVisible(); }, 5000));
    closeAll();
}

void TestFbMainWindow::bigBookFailingLate_data()
{
    // The last occurrence of `from` is replaced by `to`. An empty `to` cuts the closing tag off
    // the end; the other row misspells the last "</section>", so in both the reader meets the
    // error only after all the chapters.
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<QString>("logged"); // how the message in the log starts
    QTest::newRow("cut short at the end")
            << QByteArray("</FictionBook>") << QByteArray() << "The book ends too early";
    QTest::newRow("tag mismatch in the last section")
            << QByteArray("</section>") << QByteArray("</sectio>")
            << "The file is not an FB2 book: ";
}

void TestFbMainWindow::bigBookFailingLate()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QString, logged);
    // The start of the book is in the page when the reader comes to the error. Lines as
    // in a real book: the XML view places the caret at the error.
    QByteArray book = FbTest::bigBook(600, 40).replace("</p>", "</p>\n");
    // lastIndexOf is what puts the damage at the end. Replacing all occurrences would make the
    // first section fail, before any of the book had reached the page.
    book.replace(book.lastIndexOf(from), from.size(), to);
    const QString path = writeFixture(QStringLiteral("broken.fb2"), book);
    FbMainWindow *window = openWindow(QString(), QStringLiteral("Main text"));
    FbMainDock *dock = dockOf(window);
    // The two spies are set up before the file is opened, so that no signal is missed. loadFailed
    // tells that the book was refused, failedInPart that a part of it was already in the page;
    // both together prove this run took the late path.
    QSignalSpy failed(dock, &FbMainDock::loadFailed);
    QSignalSpy inPart(dock->textEdit()->page(), &FbTextPage::failedInPart);
    answerFileDialog(path);
    menuAction(window, QStringLiteral("&File"), QStringLiteral("&Open..."))->trigger();
    QVERIFY(QTest::qWaitFor([&] { return !failed.isEmpty() && !inPart.isEmpty(); }, 60000));
    QVERIFY(QTest::qWaitFor([&] { return !dock->isLoading(); }, 60000));

    // As with any book that cannot be read: the message in the log, the file's text in
    // the XML view at the error, and Save does not write over the file unasked.
    QVERIFY(logLinesStarting(window, logged) > 0);
    QCOMPARE(dock->mode(), int(FbMainDock::ModeXml));
    QVERIFY(dock->codeEdit()->text().contains(QLatin1String("Chapter 599")));
    QCOMPARE(window->fileName(), QFileInfo(path).canonicalFilePath());
    QVERIFY(!window->isWindowModified());
    // The text view has the book the window had, not the start of the broken one.
    QVERIFY(pageText(window).contains(QLatin1String("Main text")));
    QVERIFY(!pageText(window).contains(QLatin1String("Chapter 0")));
    QCOMPARE(dock->textEdit()->page()->undoStack()->count(), 0);
    QVERIFY(menuAction(window, QStringLiteral("&File"), QStringLiteral("&Save"))->isEnabled());
    closeAll();
}

void TestFbMainWindow::settingsKeptAcrossWindows()
{
    FbMainWindow *window = openWindow(QString(), QStringLiteral("Main text"));
    // With no size stored, a first window takes 80 % of the screen, centred.
    const QRect screen = window->screen()->availableGeometry();
    // QSize times 0.8 is rounded per dimension: an available area of 800 x 600 gives 640 x 480.
    // With the area at the origin, center() is (399, 299) in whole numbers, so the window belongs
    // at (79, 59).
    QCOMPARE(window->size(), screen.size() * 0.8);
    QCOMPARE(window->pos(), screen.center() - QPoint(window->width() / 2, window->height() / 2));
    window->resize(520, 430);
    window->move(260, 210);
    // The position is read back and not taken as (260, 210), since the window system may place the
    // window a little differently. What counts is that the same value is stored and restored.
    const QPoint pos = window->pos();
    // The geometry is written on closing. The window is unchanged, so close() asks nothing and
    // returns true.
    QVERIFY(window->close());
    QSettings settings;
    QCOMPARE(settings.value(QStringLiteral("size")).toSize(), QSize(520, 430));
    QCOMPARE(settings.value(QStringLiteral("pos")).toPoint(), pos);
    FbMainWindow *next = openWindow(QString(), QStringLiteral("Main text"));
    QCOMPARE(next->size(), QSize(520, 430));
    QCOMPARE(next->pos(), pos);
}

void TestFbMainWindow::closePrompt_data()
{
    // Standard buttons travel as plain int, which the data table takes without registering a type,
    // and are cast back in the test.
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("written");
    // `closes` also stands for whether the geometry is stored, as a window kept open must not
    // write its settings. `written` tells whether the file on disk may change.
    QTest::newRow("cancel keeps the window and stores nothing")
            << int(QMessageBox::Cancel) << false << false;
    QTest::newRow("discard closes without writing") << int(QMessageBox::Discard) << true << false;
    QTest::newRow("save writes the file and closes") << int(QMessageBox::Save) << true << true;
}

void TestFbMainWindow::closePrompt()
{
    QFETCH(int, button);
    QFETCH(bool, closes);
    QFETCH(bool, written);
    const QString path = writeFixture(QStringLiteral("book.fb2"));
    // A QPointer is needed because the window deletes itself after closing; it turns null then,
    // which the test waits for.
    QPointer<FbMainWindow> window = openWindow(path, QStringLiteral("marker word"));
    dockOf(window)->textEdit()->page()->undoStack()->push(new QUndoCommand(QStringLiteral("x")));
    QString question;
    QString caption;
    answerMessageBox(QMessageBox::StandardButton(button), &question, &caption);
    QCOMPARE(window->close(), closes);
    QCOMPARE(caption, QStringLiteral("Quillfold"));
    QCOMPARE(question,
             QStringLiteral("The document has been modified. Do you want to save your changes?"));
    // One value covers both outcomes: the size is in the settings exactly when the window closed.
    // init() had emptied them, so nothing older can be found here.
    QCOMPARE(QSettings().contains(QStringLiteral("size")), closes);
    if (!closes) {
        QVERIFY(window->isVisible());
        QVERIFY(window->isWindowModified());
    } else {
        QTRY_VERIFY(window.isNull());
    }
    // A saved book is written out anew and differs from the fixture byte for byte, even though the
    // edit changed no text. Different bytes therefore mean "written", and the marker word below
    // shows that the book was not lost in it.
    QCOMPARE(FbTest::readFile(path) != QByteArray(fixture), written);
    if (written)
        QVERIFY(FbTest::readFile(path).contains("marker word"));
}

void TestFbMainWindow::closeSaveCancelledKeepsWindow()
{
    QPointer<FbMainWindow> window = openWindow(QString(), QStringLiteral("Main text"));
    dockOf(window)->textEdit()->page()->undoStack()->push(new QUndoCommand(QStringLiteral("x")));
    // Two dialogs follow each other: the question, then Save As, since an untitled book has no
    // file. The second answer is queued from within the first, after the click, so it cannot be
    // spent on the question box.
    answerNextModal([](QWidget *box) {
        qobject_cast<QMessageBox *>(box)->button(QMessageBox::Save)->click();
        // Then the Save As dialog of the untitled book, which is cancelled.
        answerNextModal([](QWidget *dialog) { qobject_cast<QDialog *>(dialog)->reject(); });
    });
    QVERIFY(!window->close());
    QVERIFY(window);
    QVERIFY(window->isVisible());
    // The geometry belongs to a window that closes. With the save cancelled nothing may be stored,
    // although the user had already agreed to save.
    QVERIFY(!QSettings().contains(QStringLiteral("pos")));
}

void TestFbMainWindow::saveWritesBack()
{
    const QString path = writeFixture(QStringLiteral("book.fb2"));
    FbMainWindow *window = openWindow(path, QStringLiteral("marker word"));
    dockOf(window)->textEdit()->page()->undoStack()->push(new QUndoCommand(QStringLiteral("x")));
    // No dialog may come up: a titled book is written back to its own file.
    // The guard lives only as long as this test, so it cannot close a dialog of the next.
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, window, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    guard.start(3000);
    menuAction(window, QStringLiteral("&File"), QStringLiteral("&Save"))->trigger();
    // No wait is needed: trigger() returns only when the save is over, so the flag and the file
    // can be checked directly.
    QVERIFY(!window->isWindowModified());
    const QByteArray saved = FbTest::readFile(path);
    QVERIFY(saved.contains("marker word"));
    QVERIFY(saved.contains("Second one."));
    // "<?xml" is five bytes long, and eight leave room for three before it, the length of a UTF-8
    // byte order mark. The declaration must be at the very start either way.
    QVERIFY(saved.left(8).contains("<?xml"));
}

void TestFbMainWindow::saveAsFromUntitled()
{
    FbMainWindow *window = openWindow(QString(), QStringLiteral("Main text"));
    const QString untitled = window->fileName();
    const QString target = m_dir->filePath(QStringLiteral("saved"));
    QString preselected;
    // The locals are captured by reference, which holds because trigger() does not return before
    // this answer has run. A QVERIFY in here records a failure but leaves only the lambda, not the
    // test.
    answerNextModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY(dialog);
        QLineEdit *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        preselected = name->text();
        // Typed, as a user would: selectFile leaves a focused name field as it is.
        name->setText(target);
        static_cast<QDialog *>(dialog)->accept();
    });
    menuAction(window, QStringLiteral("&File"), QStringLiteral("&Save"))->trigger();
    // The dialog has to propose the window's own name, such as book3.fb2, so that pressing Enter
    // saves under the name the title shows.
    QCOMPARE(preselected, untitled);
    // The dialog adds the suffix.
    const QString written = target + QStringLiteral(".fb2");
    QVERIFY(QFileInfo(written).isFile());
    // The new book's placeholder text, in the interface's language.
    QVERIFY(FbTest::readFile(written).contains(QByteArrayLiteral("Main text")));
    QVERIFY(!window->isUntitled());
    QCOMPARE(window->fileName(), QFileInfo(written).canonicalFilePath());
    QCOMPARE(window->windowTitle(), QStringLiteral("saved.fb2 - Quillfold 0.0.8"));
}

void TestFbMainWindow::failedSaveIsReported()
{
    // The file gets a folder of its own, not m_dir, because the whole folder is removed below.
    // That makes writing impossible for any user, which changed permissions would not.
    QTemporaryDir gone;
    QFile file(gone.filePath(QStringLiteral("book.fb2")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(fixture) > 0);
    file.close();
    FbMainWindow *window = openWindow(file.fileName(), QStringLiteral("marker word"));
    dockOf(window)->textEdit()->page()->undoStack()->push(new QUndoCommand(QStringLiteral("x")));
    // The window notices that its file went away and says so first.
    QString notice;
    // This has to be queued before the folder goes: the notice comes up by itself from the event
    // loop, at some moment during the wait below, and would otherwise stay open and unanswered.
    answerMessageBox(QMessageBox::Ok, &notice);
    QVERIFY(gone.remove());
    QTRY_VERIFY_WITH_TIMEOUT(!notice.isEmpty(), 10000);
    QVERIFY2(notice.contains(QStringLiteral("removed")), qPrintable(notice));
    QString message;
    QString caption;
    // A second answer for the second box. The first one was used up by the notice, as an answerer
    // serves one dialog only.
    answerMessageBox(QMessageBox::Ok, &message, &caption);
    menuAction(window, QStringLiteral("&File"), QStringLiteral("&Save"))->trigger();
    // The message must name the file and go on with a reason after the colon; the reason's wording
    // is left open, since it comes from the system.
    QVERIFY2(message.startsWith(QStringLiteral("Cannot write file %1: ").arg(window->fileName())),
             qPrintable(message));
    QVERIFY(message.endsWith(QLatin1Char('.')));
    QCOMPARE(caption, QStringLiteral("Quillfold"));
    // After a failed save the edit must still count as unsaved, in the window as well as in the
    // dock, or closing would drop it without asking.
    QVERIFY(window->isWindowModified());
    QVERIFY(dockOf(window)->isModified());
}

void TestFbMainWindow::saveKeepsWindowResponsive_data()
{
    // What the user does while the save runs. An empty value leaves it alone, "close" and "quit"
    // must wait for it, and "escape" and "button" must stop it.
    QTest::addColumn<QString>("meanwhile");
    QTest::newRow("left to finish") << QString();
    QTest::newRow("the window is closed") << QStringLiteral("close");
    QTest::newRow("the program is quit") << QStringLiteral("quit");
    QTest::newRow("cancelled with Escape") << QStringLiteral("escape");
    QTest::newRow("cancelled with the Cancel button") << QStringLiteral("button");
}

void TestFbMainWindow::saveKeepsWindowResponsive()
{
    QFETCH(QString, meanwhile);
    const QString path = writeFixture(QStringLiteral("big.fb2"), FbTest::bigBook(300, 30));
    QPointer<FbMainWindow> window = openWindow(path, QStringLiteral("Chapter 0"));
    FbMainDock *dock = dockOf(window);
    // openWindow returned when the first chapter appeared, which is before the book is complete.
    // Saving is possible only after loading, so the rest is waited for.
    QVERIFY(QTest::qWaitFor([&] { return !dock->isLoading(); }, 60000));
    dock->textEdit()->page()->undoStack()->push(new QUndoCommand(QStringLiteral("x")));
    QAction *save = menuAction(window, QStringLiteral("&File"), QStringLiteral("&Save"));
    QAction *saveAs = menuAction(window, QStringLiteral("&File"), QStringLiteral("Save &As..."));
    QVERIFY(save && saveAs);
    auto *progress = window->findChild<FbLoadProgress *>();
    QVERIFY(progress);
    auto *phase = progress->findChild<QLabel *>();
    auto *bar = progress->findChild<QProgressBar *>();
    QVERIFY(phase && bar);
    // Kept to show, after a cancelled save, that the file is the same to the last byte.
    const QByteArray original = FbTest::readFile(path);
    const bool cancel
            = meanwhile == QLatin1String("escape") || meanwhile == QLatin1String("button");
    // The focus is arranged before the save starts, as waiting for an active window inside the
    // running save would disturb what is measured.
    if (cancel) {
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        dock->textEdit()->setFocus();
    }

    // Looks at the window at every turn of its event loop while the save runs, and tries
    // what a user might meanwhile; whatever is answered comes only after the save.
    int turns = 0;
    // Starts below the bar's range, so the check for more than 0 needs a real step of progress
    // seen while saving; a bar resting at 0 would not pass.
    int percent = -1;
    // These two are only ever narrowed with &&, so they would stay true if the probe never ran.
    // The check for at least three turns rules that out.
    bool commandsOff = true;
    bool shown = true;
    bool closed = false;
    bool savedBeforeClosing = false;
    QTimer probe;
    // With an interval of 0 the timer fires on each pass of the event loop. The number of turns
    // thus measures how often the save lets the loop run: a save that blocked would give none.
    probe.setInterval(0);
    connect(&probe, &QTimer::timeout, window, [&] {
        // Passes before the save starts or after it ends are not counted and send no keys.
        if (!dock->isSaving())
            return;
        ++turns;
        commandsOff = commandsOff && !save->isEnabled() && !saveAs->isEnabled();
        shown = shown && progress->isVisible() && phase->text() == QLatin1String("Saving");
        percent = qMax(percent, bar->value());
        // Keys typed while saving must reach neither the file nor the page, otherwise the file
        // would hold half an edit. "typed" is looked for in the file afterwards, and in one row in
        // the page too.
        QTest::keyClicks(dock->textEdit(), QStringLiteral("typed"));
        // The third turn is early enough for the save still to be running and late enough to show
        // that the loop ran before. Only this one turn acts, so Escape, the button or the close
        // happens once.
        if (turns == 3 && meanwhile == QLatin1String("escape")) {
            QTest::keyClick(dock->textEdit(), Qt::Key_Escape);
        } else if (turns == 3 && meanwhile == QLatin1String("button")) {
            auto *button = progress->findChild<QToolButton *>();
            if (button && button->isVisible())
                button->click();
        } else if (turns == 3 && !meanwhile.isEmpty()) {
            if (meanwhile == QLatin1String("close"))
                closed = window->close();
            else
                QApplication::closeAllWindows();
            // Read right after the close has returned, while the window still exists: a save that
            // is over and a clean document mean that the close waited, and did not drop the save
            // or ask about it.
            savedBeforeClosing = !dock->isSaving() && !window->isWindowModified();
        }
    });
    probe.start();
    // The save runs entirely within this call, with the probe's slot called from the event loop
    // inside. Stopping the probe right after keeps it from sending keys during the checks.
    save->trigger();
    probe.stop();

    // A close waits inside the probe's third turn until the save is over.
    QVERIFY2(turns >= 3, qPrintable(QString::number(turns)));
    QVERIFY(commandsOff);
    QVERIFY(shown);
    QVERIFY2(percent > 0, qPrintable(QString::number(percent)));
    if (cancel) {
        // Stopped: the file is as it was, the book still to be saved, nothing asked.
        QVERIFY(!dock->isSaving());
        QCOMPARE(FbTest::readFile(path), original);
        QVERIFY(window->isWindowModified());
        QVERIFY(save->isEnabled());
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY2(window->statusBar()->currentMessage().contains(QLatin1String("cancelled")),
                 qPrintable(window->statusBar()->currentMessage()));
        // Hidden files are listed as well, so a partly written temporary file left beside the book
        // would show up. The wait allows the clean-up to finish a little later than the
        // cancelling.
        QTRY_COMPARE_WITH_TIMEOUT(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
                                  QStringList{QStringLiteral("big.fb2")}, 10000);
        closeAll();
        return;
    }
    const QByteArray saved = FbTest::readFile(path);
    // 300 chapters counted from 0 end with number 299. Together with the closing tag below, this
    // shows that the file is complete and not cut off.
    QVERIFY(saved.contains("Chapter 299"));
    QVERIFY(!saved.contains("typed"));
    QVERIFY(saved.trimmed().endsWith("</FictionBook>"));
    if (meanwhile.isEmpty()) {
        QVERIFY(!window->isWindowModified());
        QVERIFY(save->isEnabled());
        QVERIFY(QTest::qWaitFor([&] { return !progress->isVisible(); }, 5000));
        QVERIFY(!pageText(window).contains(QLatin1String("typed")));
        closeAll();
    } else {
        // The close waited for the save, after which nothing was left to ask about.
        QVERIFY(savedBeforeClosing);
        if (meanwhile == QLatin1String("close"))
            QVERIFY(closed);
        // The window deletes itself from the event loop, some time after close() has returned.
        // Here the null QPointer is the only sign that it is gone.
        QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 10000);
    }
}

void TestFbMainWindow::openIntoUntitledWindow()
{
    const QString path = writeFixture(QStringLiteral("open.fb2"));
    FbMainWindow *window = openWindow(QString(), QStringLiteral("Main text"));
    const int before = windowCount();
    answerFileDialog(path);
    menuAction(window, QStringLiteral("&File"), QStringLiteral("&Open..."))->trigger();
    // The window is new and unchanged, so the book takes its place and no second window appears.
    // The name changes at once, while the text arrives later and is waited for.
    QCOMPARE(windowCount(), before);
    QVERIFY(!window->isUntitled());
    QCOMPARE(window->fileName(), QFileInfo(path).canonicalFilePath());
    QTRY_VERIFY_WITH_TIMEOUT(pageText(window).contains(QStringLiteral("marker word")), 10000);
}

void TestFbMainWindow::openFileShownElsewhere()
{
    const QString path = writeFixture(QStringLiteral("shown.fb2"));
    FbMainWindow *holder = openWindow(path, QStringLiteral("marker word"));
    FbMainWindow *other = openWindow(QString(), QStringLiteral("Main text"));
    const QString otherName = other->fileName();
    const int before = windowCount();
    answerFileDialog(path);
    menuAction(other, QStringLiteral("&File"), QStringLiteral("&Open..."))->trigger();
    // A book already open must not be loaded a second time: no new window appears and the asking
    // window keeps its own blank book. Otherwise two windows could save over each other's changes.
    QCOMPARE(windowCount(), before);
    QCOMPARE(other->fileName(), otherName);
    QVERIFY(holder->isVisible());
}

void TestFbMainWindow::openFromChangedWindow()
{
    const QString path = writeFixture(QStringLiteral("second.fb2"));
    // The default window takes 80 % of the screen and would leave no room for a shifted second
    // one. A small stored size makes the offset checked at the end possible.
    QSettings().setValue(QStringLiteral("size"), QSize(200, 150));
    FbMainWindow *window = openWindow(QString(), QStringLiteral("Main text"));
    window->move(300, 250);
    // The edit is the point of the test: an untitled window is reused only while it is unchanged,
    // so this one must stay and the book must get a window of its own.
    dockOf(window)->textEdit()->page()->undoStack()->push(new QUndoCommand(QStringLiteral("x")));
    const QString name = window->fileName();
    answerFileDialog(path);
    const int before = windowCount();
    menuAction(window, QStringLiteral("&File"), QStringLiteral("&Open..."))->trigger();
    QCOMPARE(windowCount(), before + 1);
    QCOMPARE(window->fileName(), name);
    FbMainWindow *opened = nullptr;
    // The new window is found by the file it shows, as nothing returns a pointer to it.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *candidate = qobject_cast<FbMainWindow *>(widget);
        if (candidate && candidate->fileName() == QFileInfo(path).canonicalFilePath())
            opened = candidate;
    }
    QVERIFY(opened);
    // The new window is shifted by 40 px both ways from the one it was opened from: from (300,
    // 250) to (340, 290).
    QCOMPARE(opened->pos(), window->pos() + QPoint(40, 40));
}

void TestFbMainWindow::newWindowOffset_data()
{
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<bool>("cascades");
    // With windows of 200 x 150, the first row moves from (220, 240) to (260, 280). From (560,
    // 400) the shift would lead to (600, 440) and a right edge at x = 800, and this row expects
    // the corner of the available area instead.
    QTest::newRow("room below and right: 40 px further") << QPoint(220, 240) << true;
    QTest::newRow("at the screen's edge: back to its corner") << QPoint(560, 400) << false;
}

void TestFbMainWindow::newWindowOffset()
{
    QFETCH(QPoint, pos);
    QFETCH(bool, cascades);
    // Windows of a stored size, small enough to cascade on the test screen.
    QSettings().setValue(QStringLiteral("size"), QSize(200, 150));
    FbMainWindow *window = openWindow(QString(), QStringLiteral("Main text"));
    window->move(pos);
    const int before = windowCount();
    menuAction(window, QStringLiteral("&File"), QStringLiteral("&New"))->trigger();
    QCOMPARE(windowCount(), before + 1);
    FbMainWindow *created = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *candidate = qobject_cast<FbMainWindow *>(widget);
        // With two untitled windows the name says nothing, so the new one is the visible window
        // that is not the old one.
        if (candidate && candidate != window && candidate->isVisible())
            created = candidate;
    }
    QVERIFY(created);
    QVERIFY(created->isUntitled());
    const QRect screen = window->screen()->availableGeometry();
    // frameGeometry() includes the title bar and borders where the window system draws them, so
    // the whole window must fit, not only its contents.
    QVERIFY(screen.contains(created->frameGeometry()));
    if (cascades)
        QCOMPARE(created->pos(), window->pos() + QPoint(40, 40));
    else
        QCOMPARE(created->pos(), screen.topLeft());
    closeAll();
}

void TestFbMainWindow::logPanel()
{
    FbMainWindow *window = openWindow(QString(), QStringLiteral("Main text"));
    // The panel does not exist until there is something to show; logMessage() creates it with the
    // first message and adds to it with the second.
    QVERIFY(!window->findChild<FbLogDock *>());
    window->logMessage(QtWarningMsg, QStringLiteral("first"));
    window->logMessage(QtCriticalMsg, QStringLiteral("second"));
    QPointer<FbLogDock> log = window->findChild<FbLogDock *>();
    QVERIFY(log);
    QCOMPARE(log->windowTitle(), QStringLiteral("Message log"));
    QCOMPARE(window->dockWidgetArea(log), Qt::BottomDockWidgetArea);
    QCOMPARE(log->model()->rowCount(), 2);
    QVERIFY(log->close());
    // Closing the panel deletes it from the event loop. The next message must therefore build a
    // new panel and not use the old pointer.
    QTRY_VERIFY(log.isNull());
    window->logMessage(QtDebugMsg, QStringLiteral("third"));
    log = window->findChild<FbLogDock *>();
    QVERIFY(log);
    // One row, not three: the messages went away with the closed panel and are not brought back.
    QCOMPARE(log->model()->rowCount(), 1);
    QCOMPARE(log->model()->index(0, 0).data().toString(), QStringLiteral("third"));
}

void TestFbMainWindow::messagesReachEveryWindow()
{
    FbMainWindow *first = openWindow(QString(), QStringLiteral("Main text"));
    FbMainWindow *second = openWindow(QString(), QStringLiteral("Main text"));
    // Counts exact matches, so a message that arrived twice, or with its characters damaged, is
    // told apart from one that arrived once and whole.
    auto count = [](FbMainWindow *window, const QString &text) {
        int found = 0;
        if (auto *log = window->findChild<FbLogDock *>()) {
            for (int i = 0; i < log->model()->rowCount(); ++i)
                found += log->model()->index(i, 0).data().toString() == text;
        }
        return found;
    };
    const QString text = QStringLiteral("raised on a worker thread: «Ёлка»");
    FbApplication::installMessageHandler();
    // The text is passed as an argument to "%s" and not as the format, so a percent sign in it
    // could do no harm. Its non-ASCII characters check that the way through UTF-8 keeps them.
    QThread *worker = QThread::create([text] { qWarning("%s", qUtf8Printable(text)); });
    worker->start();
    QVERIFY(worker->wait(5000));
    delete worker;
    // The main thread was blocked in wait() while the warning was raised, and widgets may be
    // touched only from the main thread. The lines therefore appear when the event loop next runs,
    // hence the repeated tries.
    QTRY_COMPARE(count(first, text), 1);
    QTRY_COMPARE(count(second, text), 1);
    FbApplication::removeMessageHandler();
}

void TestFbMainWindow::parseProblemsGoToLog_data()
{
    // `kind` picks the method to call: 0 for warning(), 1 for error(), anything else for fatal().
    // `type` is the message type the log line must then carry.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("type");
    QTest::newRow("warning") << 0 << int(QtWarningMsg);
    QTest::newRow("error") << 1 << int(QtCriticalMsg);
    QTest::newRow("fatal") << 2 << int(QtFatalMsg);
}

void TestFbMainWindow::parseProblemsGoToLog()
{
    QFETCH(int, kind);
    QFETCH(int, type);
    FbMainWindow *window = openWindow(QString(), QStringLiteral("Main text"));
    // Messages of a parser may contain line breaks and runs of blanks. The log shows one line per
    // message, so these are trimmed and folded: this text becomes "tag mismatch at <p>".
    const QString raw = QStringLiteral("  tag   mismatch\n\tat <p> ");
    if (kind == 0)
        window->warning(3, 4, raw);
    else if (kind == 1)
        window->error(3, 4, raw);
    else
        window->fatal(3, 4, raw);
    auto *log = window->findChild<FbLogDock *>();
    QVERIFY(log);
    const QModelIndex index = log->model()->index(0, 0);
    QCOMPARE(index.data().toString(), QStringLiteral("tag mismatch at <p>"));
    // The expected icon comes from a fresh model given the same type, so the test checks the
    // mapping of severities without repeating the icon names. Appending a QtFatalMsg only stores
    // the type and does not end the program.
    FbLogModel reference;
    reference.append(QtMsgType(type), QString());
    QCOMPARE(index.data(Qt::DecorationRole).value<QIcon>().name(),
             reference.index(0, 0).data(Qt::DecorationRole).value<QIcon>().name());
}

void TestFbMainWindow::statusText()
{
    FbMainWindow *window = openWindow(QString(), QStringLiteral("Main text"));
    window->status(QStringLiteral("BODY > P"));
    QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("BODY > P"));
    // An empty text has to clear the bar; otherwise the path of the previous element would stay on
    // display.
    window->status(QString());
    QCOMPARE(window->statusBar()->currentMessage(), QString());
}

void TestFbMainWindow::checkListsFindings()
{
    FbMainWindow *window
            = openWindow(writeFixture(QStringLiteral("book.fb2")), QStringLiteral("marker word"));
    // Placed in row 0 before the check, so the findings start at row 1. It later shows that a
    // second check removes findings only.
    window->logMessage(QtWarningMsg, QStringLiteral("an earlier message"));
    QAction *check = menuAction(window, QStringLiteral("&Edit"), QStringLiteral("Chec&k..."));
    QVERIFY(check);
    QVERIFY2(check->isEnabled(), "Check works from the text view");
    check->trigger();

    FbLogDock *log = window->findChild<FbLogDock *>();
    QVERIFY(log);
    FbLogModel *model = log->model();
    // The fixture's genre is not one of the list, and it has no document-info.
    QVERIFY(model->rowCount() >= 3);
    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("an earlier message"));
    const QModelIndex first = model->index(1, 0);
    const QString text = first.data().toString();
    const int line = first.data(FbLogModel::LineRole).toInt();
    const int column = first.data(FbLogModel::ColumnRole).toInt();
    QVERIFY(line > 0);
    QVERIFY2(text.startsWith(QStringLiteral("Line %1, column %2: ").arg(line).arg(column)),
             qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("The value 'prose' of element 'genre'")),
             qPrintable(text));
    const QString status = window->statusBar()->currentMessage();
    QVERIFY2(status.contains(QLatin1String(" errors; first: ")), qPrintable(status));
    // The status bar repeats the first finding without its position. The first ": " in the log
    // text is the one after the column number, and skipping its two characters leaves the bare
    // message.
    QVERIFY2(status.endsWith(text.mid(text.indexOf(QLatin1String(": ")) + 2)), qPrintable(status));
    QCOMPARE(dockOf(window)->mode(), int(FbMainDock::ModeText));

    // Activating a finding shows its place in the XML view.
    emit log->list()->activated(first);
    QCOMPARE(dockOf(window)->mode(), int(FbMainDock::ModeXml));
    const QTextCursor cursor = dockOf(window)->codeEdit()->textCursor();
    QCOMPARE(cursor.blockNumber(), line - 1);
    QCOMPARE(cursor.positionInBlock(), column - 1);
    QVERIFY2(cursor.block().text().mid(column - 1).startsWith(QLatin1String("<genre>")),
             qPrintable(cursor.block().text()));

    // Checking again replaces the findings; other messages stay.
    const int rows = model->rowCount();
    // This time the check starts from the XML view, into which the activation has switched. It
    // must find the same things there.
    check->trigger();
    QCOMPARE(model->rowCount(), rows);
    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("an earlier message"));
    QCOMPARE(model->index(1, 0).data().toString(), text);
}

void TestFbMainWindow::checkBlankBook()
{
    // A new book is valid as it stands.
    FbMainWindow *fresh = openWindow(QString(), QStringLiteral("Main text"));
    menuAction(fresh, QStringLiteral("&Edit"), QStringLiteral("Chec&k..."))->trigger();
    QCOMPARE(fresh->statusBar()->currentMessage(), QStringLiteral("The document is valid."));

    // A book without its genre lacks it first of all, and Check says so in plain words.
    const QString path = writeFixture(QStringLiteral("nogenre.fb2"),
                                      QByteArray(fixture).replace("<genre>prose</genre>", ""));
    FbMainWindow *window = openWindow(path, QStringLiteral("marker word"));
    menuAction(window, QStringLiteral("&Edit"), QStringLiteral("Chec&k..."))->trigger();
    FbLogDock *log = window->findChild<FbLogDock *>();
    QVERIFY(log);
    QVERIFY(log->model()->rowCount() > 0);
    // Row 0 is already a finding, since nothing was logged in this window before.
    const QString first = log->model()->index(0, 0).data().toString();
    QVERIFY2(first.endsWith(QLatin1String(": Element 'author' is not expected here; expected: "
                                          "'genre'")),
             qPrintable(first));
    QVERIFY2(window->statusBar()->currentMessage().contains(QLatin1String("first: Element "
                                                                          "'author'")),
             qPrintable(window->statusBar()->currentMessage()));
}

void TestFbMainWindow::menusAndToolbars()
{
    FbMainWindow *window = openWindow(QString(), QStringLiteral("Main text"));
    QStringList menus;
    for (QAction *action : window->menuBar()->actions()) {
        if (action->menu())
            menus << action->text();
    }
    // The extra parentheses keep the commas of the braced list from being read as further
    // arguments of the macro. The order of the menus is part of the comparison.
    QCOMPARE(menus, (QStringList{"&File", "&Edit", "&Insert", "Fo&rmat", "&View", "&Tools", "&Help"}));
    // The toolbars are told apart by their window titles, which the user sees in their context
    // menu. The window may have further toolbars; these are ignored.
    const QList<QToolBar *> bars = window->findChildren<QToolBar *>();
    QToolBar *file = nullptr;
    QToolBar *edit = nullptr;
    for (QToolBar *bar : bars) {
        if (bar->windowTitle() == QLatin1String("File"))
            file = bar;
        if (bar->windowTitle() == QLatin1String("Edit"))
            edit = bar;
    }
    QVERIFY(file && edit);
    QVERIFY(!file->isMovable());
    QVERIFY(!edit->isMovable());
    QCOMPARE(file->iconSize(), QSize(24, 24));
    QStringList items;
    // Separators are written as "|", so that the grouping of the buttons is compared together with
    // their order.
    for (QAction *action : file->actions())
        items << (action->isSeparator() ? QStringLiteral("|") : action->text());
    QCOMPARE(items, (QStringList{"&New", "&Open...", "&Save", "|", "&Text", "&Head", "&XML"}));
    // The text view filled the edit toolbar when the text mode began.
    QVERIFY(edit->actions().contains(dockOf(window)->textEdit()->act(actUndo)));
    QAction *undo = menuAction(window, QStringLiteral("&Edit"), QStringLiteral("&Undo"));
    QVERIFY(undo);
    // Nothing has been edited yet, so there is nothing to undo.
    QVERIFY(!undo->isEnabled());
    QCOMPARE(undo->shortcut(), QKeySequence(QKeySequence::Undo));
    QAction *cut = menuAction(window, QStringLiteral("&Edit"), QStringLiteral("Cu&t"));
    // With a widget context the key works only while the action's own widget has the focus. A line
    // edit in the same window can then handle Ctrl+X itself.
    QCOMPARE(cut->shortcutContext(), Qt::WidgetShortcut);
    QCOMPARE(cut->statusTip(),
             QStringLiteral("Cut the current selection's contents to the clipboard"));
    QAction *bold = menuAction(window, QStringLiteral("Fo&rmat"), QStringLiteral("&Bold"));
    QVERIFY(bold->isCheckable());
    // The full list of the platform's keys is compared, not just the first one, so that second
    // bindings work as well.
    QCOMPARE(bold->shortcuts(), QKeySequence::keyBindings(QKeySequence::Bold));
    QAction *save = menuAction(window, QStringLiteral("&File"), QStringLiteral("&Save"));
    QCOMPARE(save->shortcuts(), QKeySequence::keyBindings(QKeySequence::Save));
    QCOMPARE(save->statusTip(), QStringLiteral("Save the document to disk"));
}

void TestFbMainWindow::modeMenus_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("action");
    QTest::newRow("head") << int(FbMainDock::ModeHead) << "&Head";
    QTest::newRow("xml") << int(FbMainDock::ModeXml) << "&XML";
    QTest::newRow("text") << int(FbMainDock::ModeText) << "&Text";
}

void TestFbMainWindow::modeMenus()
{
    QFETCH(int, mode);
    QFETCH(QString, action);
    FbMainWindow *window = openWindow(QString(), QStringLiteral("Main text"));
    // Leave the text mode first, so that every row switches.
    menuAction(window, QStringLiteral("&View"),
               mode == FbMainDock::ModeHead ? QStringLiteral("&XML") : QStringLiteral("&Head"))
            ->trigger();
    menuAction(window, QStringLiteral("&View"), action)->trigger();
    QCOMPARE(dockOf(window)->mode(), mode);
    // Counting the checked entries catches both a mode that leaves the old entry checked and one
    // that checks none; the next check tells that it is the right one.
    int checked = 0;
    for (const QString &text :
         {QStringLiteral("&Text"), QStringLiteral("&Head"), QStringLiteral("&XML")}) {
        QAction *modeAction = menuAction(window, QStringLiteral("&View"), text);
        QVERIFY(modeAction->isCheckable());
        if (modeAction->isChecked())
            ++checked;
    }
    QCOMPARE(checked, 1);
    QVERIFY(menuAction(window, QStringLiteral("&View"), action)->isChecked());
    for (QAction *menu : window->menuBar()->actions()) {
        // Insert, Format and Tools act on the text view only, so the whole menus are disabled in
        // the two other modes and an entry cannot be used by mistake.
        if (menu->text() == QLatin1String("&Insert") || menu->text() == QLatin1String("Fo&rmat")
            || menu->text() == QLatin1String("&Tools"))
            QCOMPARE(menu->menu()->isEnabled(), mode == FbMainDock::ModeText);
    }
    // Every view serves the check action.
    QAction *check = menuAction(window, QStringLiteral("&Edit"), QStringLiteral("Chec&k..."));
    QVERIFY(check);
    QVERIFY(check->isEnabled());
}

void TestFbMainWindow::actionIcons_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("text");
    QTest::newRow("new") << "&File"
                         << "&New";
    QTest::newRow("open") << "&File"
                          << "&Open...";
    QTest::newRow("save") << "&File"
                          << "&Save";
    QTest::newRow("close") << "&File"
                           << "&Close";
    QTest::newRow("exit") << "&File"
                          << "E&xit";
    QTest::newRow("undo") << "&Edit"
                          << "&Undo";
    QTest::newRow("find") << "&Edit"
                          << "&Find...";
    QTest::newRow("check") << "&Edit"
                           << "Chec&k...";
    QTest::newRow("settings") << "&Edit"
                              << "&Settings";
    QTest::newRow("image") << "&Insert"
                           << "&Image";
    QTest::newRow("section") << "&Insert"
                             << "&Section";
    QTest::newRow("clear format") << "Fo&rmat"
                                  << "C&lear format";
    QTest::newRow("subscript") << "Fo&rmat"
                               << "Subscrip&t";
    QTest::newRow("code") << "Fo&rmat"
                          << "&Code";
    QTest::newRow("make title") << "Fo&rmat"
                                << "&Make title";
    QTest::newRow("text mode") << "&View"
                               << "&Text";
    QTest::newRow("head mode") << "&View"
                               << "&Head";
    QTest::newRow("xml mode") << "&View"
                              << "&XML";
    QTest::newRow("zoom original") << "&View"
                                   << "Zoom ori&ginal";
}

// Every one of these has a picture in the resources, whatever the icon theme.
void TestFbMainWindow::actionIcons()
{
    QFETCH(QString, menu);
    QFETCH(QString, text);
    FbMainWindow *window = openWindow(QString(), QStringLiteral("Main text"));
    QAction *action = menuAction(window, menu, text);
    QVERIFY(action);
    // Two checks, since an icon object can exist and still have no picture to draw. Rendering it
    // at 16 x 16 shows that there is one.
    QVERIFY(!action->icon().isNull());
    QVERIFY(!action->icon().pixmap(16, 16).isNull());
}

void TestFbMainWindow::registeredActions_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("inText");
    QTest::addColumn<bool>("inXml");
    // `xml` tells whether the XML view registers the key too. The text view registers all the keys
    // of this table, which is why the loop below passes a fixed true for it.
    const struct
    {
        const char *name;
        int key;
        bool xml;
    } keys[] = {{"undo", actUndo, true},
                {"redo", actRedo, true},
                {"cut", actCut, true},
                {"copy", actCopy, true},
                {"paste", actPaste, true},
                {"paste text", actPasteText, false},
                {"find", actFind, true},
                {"replace", actReplace, true},
                {"image", actImage, false},
                {"note", actNote, false},
                {"link", actLink, false},
                {"body", actBody, false},
                {"title", actTitle, false},
                {"epigraph", actEpigraph, false},
                {"subtitle", actSubtitle, false},
                {"annotation", actAnnot, false},
                {"cite", actCite, false},
                {"poem", actPoem, false},
                {"date", actDate, false},
                {"stanza", actStanza, false},
                {"author", actAuthor, false},
                {"section", actSection, false},
                {"simple text", actSimpleText, false},
                {"paragraph", actParagraph, false},
                {"clear format", actClearFormat, false},
                {"bold", actTextBold, false},
                {"italic", actTextItalic, false},
                {"strike", actTextStrike, false},
                {"sub", actTextSub, false},
                {"sup", actTextSup, false},
                {"code", actTextCode, false},
                {"create title", actCreateTitle, false},
                {"create section", actCreateSection, false},
                {"delete section", actDeleteSection, false},
                {"contents", actContents, false},
                {"pictures", actPictures, false},
                {"footnotes", actFootnotes, false},
                {"inspector", actInspect, false},
                {"zoom in", actZoomIn, true},
                {"zoom out", actZoomOut, true},
                {"zoom reset", actZoomReset, true}};
    for (const auto &key : keys)
        QTest::newRow(key.name) << key.key << true << key.xml;
    // The one action here that belongs to the XML view and not to the text view, so it stands
    // outside the table.
    QTest::newRow("check") << int(actCheck) << false << true;
}

void TestFbMainWindow::registeredActions()
{
    QFETCH(int, key);
    QFETCH(bool, inText);
    QFETCH(bool, inXml);
    FbMainWindow *window = openWindow(QString(), QStringLiteral("Main text"));
    FbMainDock *dock = dockOf(window);
    // act() is asked for each key in both views, and the row says where it must be known. A key
    // missing from a view has to give null.
    QCOMPARE(dock->textEdit()->act(key) != nullptr, inText);
    QCOMPARE(dock->codeEdit()->act(key) != nullptr, inXml);
    // An action both views serve must be the same object. Two objects would put two entries with
    // the same shortcut into the window, and Qt would then call the key ambiguous.
    if (inText && inXml)
        QCOMPARE(dock->textEdit()->act(key), dock->codeEdit()->act(key));
}

void TestFbMainWindow::aboutAndSettings()
{
    FbMainWindow *window = openWindow(QString(), QStringLiteral("Main text"));
    QString aboutText;
    QString aboutTitle;
    // The title is read from any dialog, the text only from a message box. The dialog is closed in
    // any case, so that trigger() returns.
    answerNextModal([&](QWidget *modal) {
        aboutTitle = modal->windowTitle();
        if (auto *box = qobject_cast<QMessageBox *>(modal))
            aboutText = box->text();
        modal->close();
    });
    menuAction(window, QStringLiteral("&Help"), QStringLiteral("&About"))->trigger();
    QCOMPARE(aboutTitle, QStringLiteral("About Quillfold"));
    QVERIFY(aboutText.startsWith(QLatin1String("<b>Quillfold</b> is an application")));
    QVERIFY(aboutText.endsWith(QLatin1String("<br><br>")));

    bool wasSetup = false;
    answerNextModal([&](QWidget *modal) {
        // Checks the type and the parent in one go: the settings dialog must belong to this
        // window, so that it stays above it. Rejecting it leaves the settings alone.
        wasSetup = qobject_cast<FbSetupDlg *>(modal) && modal->parentWidget() == window;
        qobject_cast<QDialog *>(modal)->reject();
    });
    menuAction(window, QStringLiteral("&Edit"), QStringLiteral("&Settings"))->trigger();
    QVERIFY(wasSetup);
}

// Resolves names to the form in which the recent list stores them. canonicalFilePath() is empty
// for a missing file, so this must be called while the files exist: after a save that creates one,
// and before a removal.
QStringList TestFbMainWindow::recentPaths(const QStringList &names)
{
    QStringList paths;
    for (const QString &name : names)
        paths << QFileInfo(m_dir->filePath(name)).canonicalFilePath();
    return paths;
}

void TestFbMainWindow::settingsApplied_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QByteArray>("css");
    QTest::addColumn<int>("points"); // the text view's font size; 0 for its own
    QTest::newRow("nothing stored: the views' own fonts") << QString() << QByteArray() << 0;
    QTest::newRow("a font size for the text view") << QString() << QByteArray() << 20;
    QTest::newRow("a font for both views") << "Quillfold Test Serif" << QByteArray() << 0;
    QTest::newRow("a style file alone")
            << QString() << QByteArray("p { color: rgb(10, 20, 30); }\n") << 0;
    QTest::newRow("font and style file")
            << "Quillfold Test Serif" << QByteArray("p { color: rgb(10, 20, 30); }\n") << 0;
    // A family name is put into a style rule; it cannot end that rule and start others.
    QTest::newRow("a family name that tries to leave its rule")
            << "X\"; } p { color: rgb(255, 0, 0) !important; } a {\""
            << QByteArray("p { color: rgb(10, 20, 30); }\n") << 0;
}

void TestFbMainWindow::settingsApplied()
{
    QFETCH(QString, family);
    QFETCH(QByteArray, css);
    QFETCH(int, points);
    // The values are stored before the window is built, because that is when the views read them.
    // Leaving a key out, not storing an empty value, is what tests the default.
    QSettings settings;
    if (!family.isEmpty())
        settings.setValue(QStringLiteral("font"), QFont(family));
    if (points)
        settings.setValue(QStringLiteral("fontSize"), points);
    if (!css.isEmpty())
        settings.setValue(QStringLiteral("style"), writeFixture(QStringLiteral("user.css"), css));
    settings.sync();

    const QString path = writeFixture(QStringLiteral("book.fb2"));
    FbMainWindow *window = openWindow(path, QStringLiteral("marker word"));
    FbMainDock *dock = dockOf(window);
    QWebSettings *web = dock->textEdit()->page()->settings();
    const QString pageFont = computed(window, QStringLiteral("p"), QStringLiteral("font-family"));
    // WebKit wants pixels while the setting is in points, so the expected value goes through the
    // dialog's own conversion. With nothing stored, the page must keep the global size.
    QCOMPARE(web->fontSize(QWebSettings::DefaultFontSize),
             points ? FbSetupDlg::pixelSize(points)
                    : QWebSettings::globalSettings()->fontSize(QWebSettings::DefaultFontSize));
    if (family.isEmpty()) {
        QCOMPARE(web->fontFamily(QWebSettings::StandardFont),
                 QWebSettings::globalSettings()->fontFamily(QWebSettings::StandardFont));
        QCOMPARE(pageFont, QStringLiteral("serif"));
        QCOMPARE(dock->codeEdit()->font().family(), QStringLiteral("Monospace"));
    } else {
        QCOMPARE(web->fontFamily(QWebSettings::StandardFont), family);
        // One family, the whole name, whatever characters it holds.
        QString shown = pageFont;
        // WebKit may put the family name in quotes. Only one outer pair of equal quotes is taken
        // off, so that quotes belonging to the name itself survive; the size test keeps a single
        // quote character from counting as a pair.
        if (shown.size() > 1 && (shown.startsWith('\'') || shown.startsWith('"'))
            && shown.endsWith(shown.at(0)))
            shown = shown.mid(1, shown.size() - 2);
        QCOMPARE(shown, family);
        QCOMPARE(dock->codeEdit()->font().family(), family);
        // The hint makes Qt choose a fixed-width font when the family is not installed, so the XML
        // stays readable.
        QCOMPARE(dock->codeEdit()->font().styleHint(), QFont::TypeWriter);
    }
    const QString color = computed(window, QStringLiteral("p"), QStringLiteral("color"));
    QCOMPARE(color,
             css.isEmpty() ? QStringLiteral("rgb(0, 0, 0)") : QStringLiteral("rgb(10, 20, 30)"));
    // The program's own editing style stays in effect beside the user's.
    QCOMPARE(computed(window, QStringLiteral("fb\\:section"), QStringLiteral("border-left-color")),
             QStringLiteral("rgb(0, 128, 0)"));
    QCOMPARE(computed(window, QStringLiteral("fb\\:description"), QStringLiteral("display")),
             QStringLiteral("none"));
}

// Emptying the style file name in the dialog takes the user's sheet away at once; the
// program's own style and the chosen font stay.
void TestFbMainWindow::styleFileCleared()
{
    QSettings().setValue(QStringLiteral("font"), QFont(QStringLiteral("Quillfold Test Serif")));
    QSettings().setValue(QStringLiteral("style"),
                         writeFixture(QStringLiteral("user.css"), "p { color: rgb(1, 2, 3); }"));
    FbMainWindow *window = openWindow(QString(), QStringLiteral("Main text"));
    QCOMPARE(computed(window, QStringLiteral("p"), QStringLiteral("color")),
             QStringLiteral("rgb(1, 2, 3)"));
    answerNextModal([](QWidget *modal) {
        if (auto *dialog = qobject_cast<FbSetupDlg *>(modal)) {
            // "comboBox" is the object name of the dialog's field for the style file. Setting the
            // edit text stands for the user deleting what is there.
            dialog->findChild<QComboBox *>(QStringLiteral("comboBox"))->setEditText(QString());
            dialog->accept();
        } else {
            modal->close();
        }
    });
    menuAction(window, QStringLiteral("&Edit"), QStringLiteral("&Settings"))->trigger();
    QCOMPARE(QSettings().value(QStringLiteral("style")).toString(), QString());
    // The same window is asked again, without reloading the book: black shows that the sheet is
    // gone at once and not only at the next start.
    QCOMPARE(computed(window, QStringLiteral("p"), QStringLiteral("color")),
             QStringLiteral("rgb(0, 0, 0)"));
    QCOMPARE(computed(window, QStringLiteral("fb\\:section"), QStringLiteral("border-left-color")),
             QStringLiteral("rgb(0, 128, 0)"));
    QCOMPARE(dockOf(window)->codeEdit()->font().family(), QStringLiteral("Quillfold Test Serif"));
}

void TestFbMainWindow::bookStyleWins_data()
{
    QTest::addColumn<QByteArray>("bookStyle");
    QTest::addColumn<QString>("paragraphFont");
    QTest::newRow("the book names no font: the user's applies") << QByteArray() << "user";
    QTest::newRow("the book's font for paragraphs stays")
            << QByteArray("p { font-family: monospace; }") << "monospace";
}

// The user's font fills in where the book's own style sheet says nothing.
void TestFbMainWindow::bookStyleWins()
{
    QFETCH(QByteArray, bookStyle);
    QFETCH(QString, paragraphFont);
    QSettings().setValue(QStringLiteral("font"), QFont(QStringLiteral("Quillfold Test Serif")));
    QByteArray book = fixture;
    // The style sheet goes in front of the description, as a child of the root element. Without
    // one the fixture stays as it is and the user's font has no rival.
    if (!bookStyle.isEmpty())
        book.replace("<description>",
                     "<stylesheet type=\"text/css\">" + bookStyle + "</stylesheet><description>");
    FbMainWindow *window = openWindow(writeFixture(QStringLiteral("styled.fb2"), book),
                                      QStringLiteral("marker"));
    const auto family = [window](const QString &selector) {
        QString font = computed(window, selector, QStringLiteral("font-family"));
        // Quotes are dropped from the value, because they depend on the name: one with blanks in
        // it may come quoted, while monospace does not.
        font.remove(QLatin1Char('\'')).remove(QLatin1Char('"'));
        return font;
    };
    QCOMPARE(family(QStringLiteral("p")),
             paragraphFont == QLatin1String("user") ? QStringLiteral("Quillfold Test Serif")
                                                    : paragraphFont);
    // The book's rule is about paragraphs only, so the section around them still takes the user's
    // font, in both rows.
    QCOMPARE(family(QStringLiteral("fb\\:section")), QStringLiteral("Quillfold Test Serif"));
}

void TestFbMainWindow::settingsReachEveryWindow()
{
    FbMainWindow *first = openWindow(QString(), QStringLiteral("Main text"));
    FbMainWindow *second = openWindow(QString(), QStringLiteral("Main text"));
    const QString css = writeFixture(QStringLiteral("user.css"), "p { color: rgb(1, 2, 3); }");
    QString family;
    answerNextModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<FbSetupDlg *>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        auto *font = dialog->findChild<QFontComboBox *>(QStringLiteral("fontComboBox"));
        // The last font of the list is chosen so that the test does not depend on which fonts are
        // installed. Its name is read back from the dialog for the comparisons.
        font->setCurrentIndex(font->count() - 1);
        family = font->currentFont().family();
        dialog->findChild<QComboBox *>(QStringLiteral("comboBox"))->setEditText(css);
        dialog->accept();
    });
    menuAction(first, QStringLiteral("&Edit"), QStringLiteral("&Settings"))->trigger();
    QVERIFY(!family.isEmpty());
    QCOMPARE(QSettings().value(QStringLiteral("style")).toString(), css);
    // The dialog was opened from the first window alone; the second must have taken the change
    // over without being reopened.
    for (FbMainWindow *window : {first, second}) {
        QCOMPARE(dockOf(window)->codeEdit()->font().family(), family);
        QCOMPARE(dockOf(window)->textEdit()->page()->settings()->fontFamily(
                         QWebSettings::StandardFont),
                 family);
        QCOMPARE(computed(window, QStringLiteral("p"), QStringLiteral("color")),
                 QStringLiteral("rgb(1, 2, 3)"));
    }
    // And a window opened afterwards starts with them.
    FbMainWindow *later = openWindow(QString(), QStringLiteral("Main text"));
    QCOMPARE(dockOf(later)->codeEdit()->font().family(), family);
    QCOMPARE(computed(later, QStringLiteral("p"), QStringLiteral("color")),
             QStringLiteral("rgb(1, 2, 3)"));
}

void TestFbMainWindow::unreadableStyleFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("directory");
    // The two ways for a style file to be unreadable: it is not there, or the path leads to
    // something that is no file.
    QTest::newRow("missing style file") << "missing.css" << false;
    QTest::newRow("a folder named as the style file") << "folder.css" << true;
}

void TestFbMainWindow::unreadableStyleFile()
{
    QFETCH(QString, name);
    QFETCH(bool, directory);
    const QString path = m_dir->filePath(name);
    if (directory)
        QVERIFY(QDir().mkdir(path));
    QSettings().setValue(QStringLiteral("style"), path);
    QSettings().setValue(QStringLiteral("font"), QFont(QStringLiteral("Quillfold Test Serif")));
    // The style file is read while the window is being built, so the handler must already be there
    // for the warning to reach this window's log.
    FbApplication::installMessageHandler();
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^Cannot read style file .*%1: .+\\.$")
                                                    .arg(QRegularExpression::escape(name))));
    FbMainWindow *window = openWindow(QString(), QStringLiteral("Main text"));
    FbApplication::removeMessageHandler();
    // Reported in the window's log, and otherwise ignored: the font still applies and
    // the program's style is there.
    auto *log = window->findChild<FbLogDock *>();
    QVERIFY(log);
    bool logged = false;
    // The log is searched through, as other messages may stand before this one. The path in the
    // line is what identifies it.
    for (int i = 0; i < log->model()->rowCount(); ++i)
        logged |= log->model()->index(i, 0).data().toString().contains(path);
    QVERIFY(logged);
    QCOMPARE(dockOf(window)->codeEdit()->font().family(), QStringLiteral("Quillfold Test Serif"));
    QCOMPARE(computed(window, QStringLiteral("fb\\:section"), QStringLiteral("border-left-color")),
             QStringLiteral("rgb(0, 128, 0)"));
    QCOMPARE(computed(window, QStringLiteral("p"), QStringLiteral("color")),
             QStringLiteral("rgb(0, 0, 0)"));
}

void TestFbMainWindow::recentFiles_data()
{
    // `stored` is the list in the settings before the window opens, `opened` the files then opened
    // one after the other, and `expected` the list afterwards, newest first.
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("opened");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("newest first") << QStringList() << QStringList{"a.fb2", "b.fb2"}
                                  << QStringList{"b.fb2", "a.fb2"};
    QTest::newRow("a reopened file moves to the front, once")
            << QStringList{"a.fb2", "b.fb2", "c.fb2"} << QStringList{"c.fb2"}
            << QStringList{"c.fb2", "a.fb2", "b.fb2"};
    QTest::newRow("a link to a listed file is that file")
            << QStringList{"b.fb2", "a.fb2"} << QStringList{"link.fb2"}
            << QStringList{"a.fb2", "b.fb2"};
    // The list holds ten entries. With f0 to f9 stored, opening new.fb2 puts it first and leaves
    // f0 to f8 behind it: f9 falls off the end.
    QStringList ten;
    for (int i = 0; i < 10; ++i)
        ten << QStringLiteral("f%1.fb2").arg(i);
    QTest::newRow("ten at most: the oldest goes")
            << ten << QStringList{"new.fb2"} << (QStringList{"new.fb2"} + ten.mid(0, 9));
    // A book that is not there opens as a new one under its name; it is listed once
    // it is saved.
    QTest::newRow("a book that is not there is not kept")
            << QStringList{"a.fb2"} << QStringList{"missing.fb2"} << QStringList{"a.fb2"};
}

void TestFbMainWindow::recentFiles()
{
    QFETCH(QStringList, stored);
    QFETCH(QStringList, opened);
    QFETCH(QStringList, expected);
    for (const QString &name : stored + opened + expected) {
        // The two names left out must not become ordinary files: one has to be a link to a.fb2,
        // the other has to be absent.
        if (name != QLatin1String("link.fb2") && name != QLatin1String("missing.fb2"))
            writeFixture(name);
    }
    QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("a.fb2")),
                        m_dir->filePath(QStringLiteral("link.fb2"))));
    // The files have been written by now, which recentPaths() needs to resolve their names.
    QSettings().setValue(QStringLiteral("recentFiles"), recentPaths(stored));
    FbMainWindow *window = openWindow(QString(), QStringLiteral("Main text"));
    // Nothing waits for the books to load: a file enters the list as soon as its window is made,
    // in the order of the loop.
    for (const QString &name : opened)
        (new FbMainWindow(m_dir->filePath(name)))->show();
    QCOMPARE(FbMainWindow::recentFiles(), recentPaths(expected));
    QCOMPARE(QSettings().value(QStringLiteral("recentFiles")).toStringList(),
             recentPaths(expected));
    QStringList entries;
    for (int i = 0; i < expected.size(); ++i)
        entries << (i < 9 ? QStringLiteral("&%1 %2").arg(i + 1).arg(expected.at(i))
                          : QStringLiteral("1&0 %1").arg(expected.at(i)));
    QCOMPARE(recentEntries(window), entries);
}

void TestFbMainWindow::recentFileSaved()
{
    writeFixture(QStringLiteral("old.fb2"));
    QSettings().setValue(QStringLiteral("recentFiles"), recentPaths({"old.fb2"}));
    FbMainWindow *window = openWindow(QString(), QStringLiteral("Main text"));
    answerFileDialog(m_dir->filePath(QStringLiteral("saved.fb2")));
    menuAction(window, QStringLiteral("&File"), QStringLiteral("Save &As..."))->trigger();
    // The expected paths are worked out after the save on purpose, as saved.fb2 has no canonical
    // path before it exists.
    QCOMPARE(FbMainWindow::recentFiles(), recentPaths({"saved.fb2", "old.fb2"}));
    QCOMPARE(recentEntries(window),
             (QStringList{QStringLiteral("&1 saved.fb2"), QStringLiteral("&2 old.fb2")}));
}

void TestFbMainWindow::recentMenuSharedByWindows()
{
    FbMainWindow *first = openWindow(QString(), QStringLiteral("Main text"));
    FbMainWindow *second = openWindow(QString(), QStringLiteral("Main text"));
    QAction *recent = menuAction(first, QStringLiteral("&File"), QStringLiteral("Open &Recent"));
    QVERIFY(recent);
    // Nothing to choose yet.
    QVERIFY(!recent->isEnabled());
    const QString path = writeFixture(QStringLiteral("shared.fb2"));
    answerFileDialog(path);
    menuAction(second, QStringLiteral("&File"), QStringLiteral("&Open..."))->trigger();
    // The first window did nothing itself. Its menu must follow a list that belongs to the whole
    // program and not to one window.
    QCOMPARE(recentEntries(first), QStringList{QStringLiteral("&1 shared.fb2")});
    QCOMPARE(recentEntries(second), QStringList{QStringLiteral("&1 shared.fb2")});
    QVERIFY(recent->isEnabled());
}

void TestFbMainWindow::recentFileOpens()
{
    const QString path = writeFixture(QStringLiteral("again.fb2"));
    QSettings().setValue(QStringLiteral("recentFiles"), recentPaths({"again.fb2"}));
    FbMainWindow *window = openWindow(QString(), QStringLiteral("Main text"));
    const int before = windowCount();
    QAction *entry = recentAction(window, QStringLiteral("&1 again.fb2"));
    QVERIFY(entry);
    entry->trigger();
    // The untitled, unchanged window takes the book.
    QCOMPARE(windowCount(), before);
    QCOMPARE(window->fileName(), QFileInfo(path).canonicalFilePath());
    QTRY_VERIFY_WITH_TIMEOUT(pageText(window).contains(QStringLiteral("marker word")), 10000);
}

void TestFbMainWindow::missingRecentFileDropped()
{
    writeFixture(QStringLiteral("kept.fb2"));
    const QString gone = writeFixture(QStringLiteral("gone.fb2"));
    // The list is stored while both files still exist and the one file is removed afterwards. The
    // other way round its path would resolve to nothing.
    QSettings().setValue(QStringLiteral("recentFiles"), recentPaths({"gone.fb2", "kept.fb2"}));
    QVERIFY(QFile::remove(gone));
    FbMainWindow *window = openWindow(QString(), QStringLiteral("Main text"));
    FbMainWindow *other = openWindow(QString(), QStringLiteral("Main text"));
    const QString name = window->fileName();
    const int before = windowCount();
    QString message;
    QString caption;
    answerMessageBox(QMessageBox::Ok, &message, &caption);
    QAction *entry = recentAction(window, QStringLiteral("&1 gone.fb2"));
    QVERIFY(entry);
    entry->trigger();
    QCOMPARE(caption, QStringLiteral("Quillfold"));
    QVERIFY2(message.contains(gone) && message.contains(QStringLiteral("no longer exists")),
             qPrintable(message));
    QCOMPARE(windowCount(), before);
    QCOMPARE(window->fileName(), name);
    // The entry must be gone in three places: the program's list, the menu of the window that was
    // asked, and the menu of the window that was not.
    QCOMPARE(FbMainWindow::recentFiles(), recentPaths({"kept.fb2"}));
    QCOMPARE(recentEntries(window), QStringList{QStringLiteral("&1 kept.fb2")});
    QCOMPARE(recentEntries(other), QStringList{QStringLiteral("&1 kept.fb2")});
}

void TestFbMainWindow::recentListCleared()
{
    writeFixture(QStringLiteral("a.fb2"));
    QSettings().setValue(QStringLiteral("recentFiles"), recentPaths({"a.fb2"}));
    FbMainWindow *window = openWindow(QString(), QStringLiteral("Main text"));
    QCOMPARE(recentEntries(window).size(), 1);
    QAction *clear = recentAction(window, QStringLiteral("&Clear list"));
    QVERIFY(clear);
    clear->trigger();
    QVERIFY(FbMainWindow::recentFiles().isEmpty());
    QVERIFY(recentEntries(window).isEmpty());
    // Clearing leads back to the state of a new installation, where the submenu is disabled
    // because it offers nothing.
    QVERIFY(!menuAction(window, QStringLiteral("&File"), QStringLiteral("Open &Recent"))
                     ->isEnabled());
}

void TestFbMainWindow::drop_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<bool>("onText");
    QTest::addColumn<int>("newWindows");
    // The name or address that the message about refused items must contain; empty when nothing is
    // refused and no message box is expected.
    QTest::addColumn<QString>("refused");
    QTest::newRow("one book takes the untitled window")
            << QStringList{"one.fb2"} << false << 0 << QString();
    QTest::newRow("one book dropped on the text")
            << QStringList{"one.fb2"} << true << 0 << QString();
    QTest::newRow("two books: this window and a new one")
            << QStringList{"one.fb2", "two.fb2"} << false << 1 << QString();
    QTest::newRow("a remote address is refused") << QStringList{"https://example.org/book.fb2"}
                                                 << true << 0 << "https://example.org/book.fb2";
    // Plain texts, web pages and office documents are imported; other files are refused.
    QTest::newRow("a PDF file is refused, the book beside it opens")
            << QStringList{"notes.pdf", "one.fb2"} << false << 0 << "notes.pdf";
    QTest::newRow("a folder is refused") << QStringList{"folder.fb2"} << false << 0 << "folder.fb2";
}

void TestFbMainWindow::drop()
{
    QFETCH(QStringList, items);
    QFETCH(bool, onText);
    QFETCH(int, newWindows);
    QFETCH(QString, refused);
    QList<QUrl> urls;
    QStringList books;
    for (const QString &item : items) {
        // Addresses go in as they are, everything else becomes a real file or folder, because
        // local items are judged by what lies on the disk.
        if (item.contains(QLatin1String("://"))) {
            urls << QUrl(item);
        } else if (item == QLatin1String("folder.fb2")) {
            QVERIFY(QDir().mkdir(m_dir->filePath(item)));
            urls << QUrl::fromLocalFile(m_dir->filePath(item));
        } else {
            // Files of all names get the content of a proper book, notes.pdf too. It must be
            // refused by what it claims to be, even though its content would load.
            const QString path = writeFixture(item);
            urls << QUrl::fromLocalFile(path);
            if (item.endsWith(QLatin1String(".fb2")))
                books << QFileInfo(path).canonicalFilePath();
        }
    }
    // Taken before the list is sorted below, as the first book in the order of the drop is the one
    // that goes into this window. value() gives an empty string when there is no book.
    const QString firstBook = books.value(0);
    FbMainWindow *window = openWindow(QString(), QStringLiteral("Main text"));
    const QString untitled = window->fileName();
    const int before = windowCount();
    QString message;
    if (!refused.isEmpty())
        answerMessageBox(QMessageBox::Ok, &message);
    // The text view covers most of the window and has drop handling of its own, so a drop there
    // can take another way than one on the window.
    QWidget *target = onText ? static_cast<QWidget *>(dockOf(window)->textEdit()) : window;
    QVERIFY(dropUrls(target, urls));
    // The message and the opening of the books follow the drop from the event loop, so their
    // results are awaited and not read at once.
    if (!refused.isEmpty())
        QTRY_VERIFY(!message.isEmpty());
    if (!firstBook.isEmpty())
        QTRY_VERIFY(!window->isUntitled());
    QTRY_COMPARE(windowCount(), before + newWindows);
    QVERIFY2(refused.isEmpty() || message.contains(refused), qPrintable(message));
    QCOMPARE(windowCount(), before + newWindows);
    QStringList shown;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *candidate = qobject_cast<FbMainWindow *>(widget);
        if (candidate && !candidate->isUntitled())
            shown << candidate->fileName();
    }
    // Top-level widgets come in no promised order, so both lists are sorted before they are
    // compared.
    shown.sort();
    books.sort();
    QCOMPARE(shown, books);
    // The first book dropped takes the untitled window.
    QCOMPARE(window->fileName(), firstBook.isEmpty() ? untitled : firstBook);
    // A dropped file is a book to open, never content pasted into the text.
    QVERIFY(!pageText(window).contains(QStringLiteral("file://")));
}

void TestFbMainWindow::notABookNeverOverwritten_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Whether the XML view shows the text, which Save then finds not well-formed.
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("logged"); // how the message in the log starts
    QTest::newRow("a picture named like a book")
            << FbTest::pngImage() << false << "The file is not an FB2 book: ";
    // Half the length of the fixture leaves an XML text that begins properly and then breaks off,
    // so it can be shown as text. The picture in the other row is no text at all.
    QTest::newRow("a book cut short") << QByteArray(fixture).left(int(qstrlen(fixture)) / 2) << true
                                      << "The book ends too early";
}

void TestFbMainWindow::notABookNeverOverwritten()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, shown);
    QFETCH(QString, logged);
    const QString path = writeFixture(QStringLiteral("bad.fb2"), bytes);
    // openWindow() is of no use here, since the expected text would never appear. The spy has to
    // be connected before the event loop runs, so the window is made, watched and only then shown.
    auto *window = new FbMainWindow(path);
    auto *dock = dockOf(window);
    QSignalSpy failed(dock, &FbMainDock::loadFailed);
    window->show();
    QVERIFY(failed.wait(10000));
    QVERIFY(logLinesStarting(window, logged) > 0);
    QCOMPARE(window->fileName(), QFileInfo(path).canonicalFilePath());

    // Save asks for a name, even with the file's own preselected; cancelled, the file
    // stays as it was.
    QCOMPARE(dock->mode(), int(shown ? FbMainDock::ModeXml : FbMainDock::ModeText));
    bool dialog = false;
    // Notes whether the next dialog is a file dialog and cancels it. It is used in both branches
    // below, directly or after the question about the broken text.
    auto expectDialog = [&dialog] {
        answerNextModal([&dialog](QWidget *modal) {
            dialog = qobject_cast<QFileDialog *>(modal) != nullptr;
            modal->close();
        });
    };
    QString asked;
    if (shown) {
        // The broken text is saved anyway, but not over the file without asking.
        answerNextModal([&asked, expectDialog](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            if (!box) {
                modal->close();
                return;
            }
            asked = box->text();
            // Queued before the click, because the click leads straight on to the file dialog. The
            // new answerer cannot fire before the event loop runs again, and by then the click has
            // closed this box.
            expectDialog();
            for (QAbstractButton *b : box->buttons()) {
                if (b->text() == QLatin1String("Save anyway"))
                    b->click();
            }
        });
    } else {
        expectDialog();
    }
    menuAction(window, QStringLiteral("&File"), QStringLiteral("&Save"))->trigger();
    // The question about broken XML belongs to the XML view. Where no text is shown, Save must go
    // directly to the file dialog.
    QCOMPARE(asked.isEmpty(), !shown);
    QVERIFY(dialog);
    QCOMPARE(FbTest::readFile(path), bytes);
}

void TestFbMainWindow::saveFromBrokenXml()
{
    const QString path = writeFixture(QStringLiteral("fixture.fb2"));
    FbMainWindow *window = openWindow(path, QStringLiteral("marker word"));
    FbMainDock *dock = dockOf(window);
    dock->switchMode(FbMainDock::ModeXml);
    // Typed, as a user would.
    QTextCursor cursor = dock->codeEdit()->document()->find(QStringLiteral("</book-title>"));
    QVERIFY(!cursor.isNull());
    cursor.insertText(QStringLiteral("</book-titl>"));
    // Kept from the editor after the change, as the second save must write exactly this text.
    const QString xml = dock->codeEdit()->text();
    QTRY_VERIFY(window->isWindowModified());
    QAction *save = menuAction(window, QStringLiteral("&File"), QStringLiteral("&Save"));

    QString asked;
    // The first answer backs out: the file must keep its old bytes and the change must stay marked
    // as unsaved.
    answerMessageBox(QStringLiteral("Go back"), &asked);
    save->trigger();
    QVERIFY2(asked.startsWith(QLatin1String("The XML text is not well-formed: ")),
             qPrintable(asked));
    QCOMPARE(FbTest::readFile(path), QByteArray(fixture));
    QVERIFY(window->isWindowModified());

    answerMessageBox(QStringLiteral("Save anyway"), &asked);
    save->trigger();
    // Saved anyway, the text goes to the file as it is, without being parsed and written anew. The
    // fixture declares UTF-8, so the bytes are read as that.
    QCOMPARE(QString::fromUtf8(FbTest::readFile(path)), xml);
    QVERIFY(!window->isWindowModified());
}

void TestFbMainWindow::newBookIsValid_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("placeholder");
    QTest::newRow("English interface") << QString() << "en"
                                       << "Main text";
    QTest::newRow("Russian interface") << "ru_RU"
                                       << "ru" << QStringLiteral("Основной текст");
}

void TestFbMainWindow::newBookIsValid()
{
    FB_REQUIRE_REFERENCE_SCHEMA();
    QFETCH(QString, locale);
    QFETCH(QString, lang);
    QFETCH(QString, placeholder);
    QTranslator translator;
    if (!locale.isEmpty()) {
        // The translator must be installed before the window is built, as the menu texts and the
        // new book's placeholder are fetched then.
        QVERIFY(FbApplication::loadTranslation(&translator, locale));
        QVERIFY(QCoreApplication::installTranslator(&translator));
    }
    FbMainWindow *window = openWindow(QString(), placeholder);
    const QString path = m_dir->filePath(QStringLiteral("new.fb2"));
    answerFileDialog(path);
    // The menu is looked up by its translated texts, in the context of the window's class; the
    // English names would find nothing in the Russian row.
    QAction *save = menuAction(window, QCoreApplication::translate("FbMainWindow", "&File"),
                               QCoreApplication::translate("FbMainWindow", "&Save"));
    QVERIFY(save);
    save->trigger();
    QCoreApplication::removeTranslator(&translator);
    const QByteArray saved = FbTest::readFile(path);
    QVERIFY(!saved.isEmpty());

    FbReferenceSchema schema;
    QVERIFY2(schema.load(FbTest::referenceSchemaDir() + QStringLiteral("/FictionBook2.1.xsd")),
             qPrintable(schema.messages.join('\n')));
    QStringList messages;
    // On a failure the messages are printed with the whole saved book, as they mean little without
    // the text they speak of.
    QVERIFY2(FbTest::validate(schema, saved, QUrl::fromLocalFile(path), &messages),
             qPrintable(messages.join('\n') + '\n' + QString::fromUtf8(saved)));
    const QString text = QString::fromUtf8(saved);
    QVERIFY2(text.contains(QStringLiteral("<lang>%1</lang>").arg(lang)), qPrintable(text));
    QVERIFY(text.contains(placeholder));
    QVERIFY(text.contains(QStringLiteral("<program-used>Quillfold ")));
    QVERIFY(text.contains(QDate::currentDate().toString(Qt::ISODate)));

    // Every new book has an id of its own.
    const QRegularExpression id(QStringLiteral("<id>([^<]+)</id>"));
    const QString mine = id.match(text).captured(1);
    QVERIFY(!mine.isEmpty());
    // FbBlankBook::text() makes another new book. If its id were equal to the saved one, two books
    // could not be told apart by readers that go by the id.
    QVERIFY(mine != id.match(FbBlankBook::text()).captured(1));
}

void TestFbMainWindow::xmlViewSaveEncoding_data()
{
    QTest::addColumn<QString>("declared"); // written into the XML view's declaration
    QTest::addColumn<QString>("file"); // the file's encoding afterwards
    QTest::addColumn<QString>("said"); // in the status bar or the refusal
    QTest::newRow("declaration left alone: the book's encoding") << "windows-1251"
                                                                 << "windows-1251"
                                                                 << "";
    QTest::newRow("declaration edited to KOI8-R") << "KOI8-R"
                                                  << "KOI8-R"
                                                  << "Saved in KOI8-R";
    QTest::newRow("edited to an encoding without Cyrillic: refused") << "ISO-8859-1"
                                                                     << "windows-1251"
                                                                     << "cannot hold the character";
}

// A windows-1251 book saved with Ctrl+S from the XML view.
void TestFbMainWindow::xmlViewSaveEncoding()
{
    QFETCH(QString, declared);
    QFETCH(QString, file);
    QFETCH(QString, said);
    QTextCodec *cp1251 = QTextCodec::codecForName("windows-1251");
    // The declaration and the bytes are changed together: the text declares windows-1251 and is
    // then encoded in it. With only one of them changed, the Cyrillic word would be read wrongly.
    const QString path = writeFixture(
            QStringLiteral("cyrillic.fb2"),
            cp1251->fromUnicode(QString::fromUtf8(fixture)
                                        .replace(QStringLiteral("encoding=\"UTF-8\""),
                                                 QStringLiteral("encoding=\"windows-1251\""))
                                        .replace(QStringLiteral("marker word"),
                                                 QStringLiteral("marker word Жук"))));
    FbMainWindow *window = openWindow(path, QStringLiteral("Жук"));
    FbMainDock *dock = dockOf(window);
    QCOMPARE(window->codec(), QStringLiteral("windows-1251"));
    dock->switchMode(FbMainDock::ModeXml);
    QString xml = dock->codeEdit()->text();
    QVERIFY2(xml.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>")),
             qPrintable(xml.left(60)));
    // In the first row the encoding is replaced by itself, so only the word changes there.
    xml.replace(QStringLiteral("encoding=\"windows-1251\""),
                QStringLiteral("encoding=\"%1\"").arg(declared));
    // The new word contains the old one. Finding the short form proves that the file is in the
    // expected encoding, before or after the save; finding the long form proves that the save took
    // place.
    xml.replace(QStringLiteral("Жук"), QStringLiteral("Жуки"));
    dock->codeEdit()->selectAll();
    // Inserting over the selection is an edit like typing, so it marks the document as modified;
    // setting the text as a whole might not.
    dock->codeEdit()->insertPlainText(xml);
    // Taken from the expected message, so the table needs no column for it. A refusal means a
    // message box, an untouched file and a window still modified.
    const bool refused = said.contains(QLatin1String("cannot"));
    QString box;
    if (refused)
        answerMessageBox(QMessageBox::Ok, &box);
    menuAction(window, QStringLiteral("&File"), QStringLiteral("&Save"))->trigger();
    const QByteArray bytes = FbTest::readFile(path);
    QTextCodec *codec = QTextCodec::codecForName(file.toLatin1());
    QVERIFY(bytes.contains(codec->fromUnicode(QStringLiteral("Жук"))));
    if (refused) {
        QVERIFY2(box.contains(said), qPrintable(box));
        QVERIFY(window->isWindowModified());
        QVERIFY(!bytes.contains(codec->fromUnicode(QStringLiteral("Жуки"))));
        return;
    }
    QVERIFY(!window->isWindowModified());
    QVERIFY(bytes.contains(codec->fromUnicode(QStringLiteral("Жуки"))));
    // The window takes over the encoding it has just saved in. The name is compared in the codec's
    // own spelling, since encodings have several names.
    QCOMPARE(window->codec(), QString::fromLatin1(codec->name()));
    if (said.isEmpty())
        QVERIFY(!window->statusBar()->currentMessage().contains(QLatin1String("Saved in")));
    else
        QVERIFY2(window->statusBar()->currentMessage().contains(said),
                 qPrintable(window->statusBar()->currentMessage()));
    // The view's text goes back to the text view as the characters it holds, whatever
    // encoding its declaration names.
    dock->switchMode(FbMainDock::ModeText);
    QVERIFY(QTest::qWaitFor([&] { return !dock->isLoading(); }, 10000));
    QVERIFY2(pageText(window).contains(QStringLiteral("marker word Жуки")),
             qPrintable(pageText(window)));
}

void TestFbMainWindow::contentsOnlyInText_data()
{
    // The modes are chosen one after the other. All the routes end in the description or the XML
    // view, so the panel must be hidden in all of the rows.
    QTest::addColumn<QList<int>>("route"); // the modes chosen in turn
    QTest::addColumn<bool>("whileLoading"); // the first one while the book comes in
    QTest::addColumn<bool>("openAfter"); // the book opened into a new window afterwards
    const int text = FbMainDock::ModeText;
    const int head = FbMainDock::ModeHead;
    const int xml = FbMainDock::ModeXml;
    QTest::newRow("text, then head") << QList<int>{head} << false << false;
    QTest::newRow("head asked for while the book loads") << QList<int>{head} << true << false;
    QTest::newRow("XML, then head") << QList<int>{xml, head} << false << false;
    QTest::newRow("head, text, head") << QList<int>{head, text, head} << false << false;
    QTest::newRow("a book opened into a window showing the description")
            << QList<int>{head} << false << true;
    QTest::newRow("a book opened into a window showing the XML")
            << QList<int>{xml} << false << true;
}

// The Contents panel belongs to the text view: it is not shown beside the description
// or the XML view, whichever way the user gets there.
void TestFbMainWindow::contentsOnlyInText()
{
    QFETCH(QList<int>, route);
    QFETCH(bool, whileLoading);
    QFETCH(bool, openAfter);
    const QString path = writeFixture(QStringLiteral("book.fb2"));
    auto *window = new FbMainWindow(openAfter ? QString() : path);
    window->show();
    FbMainDock *dock = dockOf(window);
    // In the row that asks while loading, the switch is made at once. The dock may have to put it
    // off, which is why the final mode is awaited further down.
    if (!whileLoading)
        QVERIFY(QTest::qWaitFor([&] { return !dock->isLoading(); }, 10000));
    for (int mode : route)
        dock->switchMode(mode);
    if (openAfter) {
        answerFileDialog(path);
        menuAction(window, QStringLiteral("&File"), QStringLiteral("&Open..."))->trigger();
        QVERIFY(QTest::qWaitFor(
                [&] {
                    // Where the book's text turns up depends on the mode the window is in, so both
                    // views are asked.
                    return pageText(window).contains("marker word")
                            || dock->codeEdit()->text().contains("marker word");
                },
                10000));
    }
    QVERIFY(QTest::qWaitFor([&] { return !dock->isLoading(); }, 10000));
    QTRY_COMPARE(dock->mode(), route.last());
    // Absence cannot be waited for. This pause gives a panel that is shown late, after the mode
    // has changed, the time to appear and fail the test.
    QTest::qWait(200);
    QStringList shown;
    for (QDockWidget *panel : window->findChildren<QDockWidget *>()) {
        if (panel->isVisible() && panel->windowTitle() == QLatin1String("Contents"))
            shown << panel->windowTitle();
    }
    QVERIFY2(shown.isEmpty() == (route.last() != FbMainDock::ModeText),
             qPrintable(shown.join(',')));
    // Nor can it be called up there.
    QAction *contents = menuAction(window, QStringLiteral("&View"), QStringLiteral("&Contents"));
    QVERIFY(contents);
    QCOMPARE(contents->isEnabled(), route.last() == FbMainDock::ModeText);
}

void TestFbMainWindow::accelerators_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("English interface") << QString();
    QTest::newRow("Russian interface") << "ru_RU";
}

// Every entry of every menu of the window (whatever menus the window has, submenus
// included) has an accelerator, and no two entries of one menu share one; the same
// for the menu bar's own titles. Lists of data (recent files, dictionaries) need none.
void TestFbMainWindow::accelerators()
{
    QFETCH(QString, locale);
    QTranslator translator;
    if (!locale.isEmpty()) {
        QVERIFY(FbApplication::loadTranslation(&translator, locale));
        QVERIFY(QCoreApplication::installTranslator(&translator));
    }
    FbMainWindow *window = openWindow(QString(), QString());
    // The texts were fetched when the window was built, so they stay translated after the
    // translator is gone.
    QCoreApplication::removeTranslator(&translator);
    QStringList faults;
    // Finds the accelerator as Qt does: the character after a single ampersand, in lower case as
    // keys ignore case. "&&" stands for a plain ampersand and is skipped whole, so "A && &B" gives
    // 'b'. A null character means there is none.
    const auto accelerator = [](const QString &text) {
        for (int i = 0; i + 1 < text.size(); ++i) {
            if (text.at(i) != QLatin1Char('&'))
                continue;
            if (text.at(i + 1) == QLatin1Char('&')) {
                ++i;
                continue;
            }
            return text.at(i + 1).toLower();
        }
        return QChar();
    };
    // Declared as a std::function first, because a lambda cannot name itself; the reference
    // captured below is what lets it recurse.
    std::function<void(const QString &, const QList<QAction *> &, bool)> walk;
    walk = [&](const QString &where, const QList<QAction *> &actions, bool required) {
        // One map per call, so keys must differ within one menu only. File and Edit may both use
        // the same letter inside.
        QMap<QChar, QString> taken;
        for (QAction *action : actions) {
            if (action->isSeparator() || action->text().isEmpty())
                continue;
            const QString name = where + QLatin1String(" > ") + action->text();
            const QChar key = accelerator(action->text());
            if (key.isNull()) {
                if (required)
                    faults << name + QLatin1String(": no accelerator");
            } else if (taken.contains(key)) {
                faults << name + QLatin1String(": the accelerator of ") + taken.value(key);
            } else {
                taken.insert(key, action->text());
            }
            // The entries of a submenu are data when it is filled from outside: the
            // recent files and the dictionaries are asked to have unique keys only.
            if (QMenu *menu = action->menu())
                walk(name, menu->actions(),
                     required && !action->text().contains("Recent") && !menu->actions().isEmpty()
                             && where.count(QLatin1String(" > ")) == 0
                             && !action->text().contains(QStringLiteral("Language"))
                             && !action->text().contains(QStringLiteral("язык")));
        }
    };
    walk(QStringLiteral("menu bar"), window->menuBar()->actions(), true);
    // The faults are collected and reported together, each with its way through the menus, so one
    // run shows them all.
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
}

void TestFbMainWindow::redoKeys_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::newRow("Ctrl+Y") << QKeySequence(Qt::CTRL + Qt::Key_Y);
    QTest::newRow("Ctrl+Shift+Z") << QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_Z);
    // The platform's keys may repeat the two above. The prefix keeps the row names apart, and
    // testing a key twice costs nothing.
    for (const QKeySequence &keys : QKeySequence::keyBindings(QKeySequence::Redo))
        QTest::newRow(qPrintable("the platform's " + keys.toString())) << keys;
}

// The platform's redo keys and Ctrl+Y redo an edit undone in the text view.
void TestFbMainWindow::redoKeys()
{
    QFETCH(QKeySequence, keys);
    FbMainWindow *window = openWindow(QString(), QStringLiteral("Main text"));
    // Shortcuts work only in the active window, and the text view needs the focus as well, which
    // it gets below.
    QVERIFY(QTest::qWaitForWindowActive(window));
    QAction *redo = menuAction(window, QStringLiteral("&Edit"), QStringLiteral("Re&do"));
    QVERIFY(redo);
    QVERIFY2(redo->shortcuts().contains(keys), qPrintable(keys.toString()));
    FbTextEdit *edit = dockOf(window)->textEdit();
    QUndoStack *stack = edit->page()->undoStack();
    edit->setFocus();
    edit->page()->undoStack()->push(new QUndoCommand(QStringLiteral("step")));
    stack->undo();
    // One step pushed and undone leaves the index at 0 of 1. The key must bring it back to 1, the
    // count.
    QCOMPARE(stack->index(), stack->count() - 1);
    // The first key of a sequence is one number, the key code and the modifier bits together. The
    // mask takes them apart: for Ctrl+Y one part is Key_Y and the other the Ctrl modifier.
    const int key = keys[0];
    QTest::keyClick(edit, Qt::Key(key & ~Qt::KeyboardModifierMask),
                    Qt::KeyboardModifiers(key & Qt::KeyboardModifierMask));
    QCOMPARE(stack->index(), stack->count());
}

int main(int argc, char **argv)
{
    // The window settings go to a folder of this run, never to the user's own.
    QTemporaryDir config;
    // The variables must be set before the application object, because Qt looks the folders up
    // from the environment and may keep what it found.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    // Recovery copies too.
    qputenv("XDG_DATA_HOME", QFile::encodeName(config.filePath(QStringLiteral("data"))));
    // Makes file dialogs Qt widgets in place of the platform's own, so that the queued answers can
    // see them as modal widgets and find the name field in them.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    FbApplication app(argc, argv);
    TestFbMainWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fbmainwindow.moc"
