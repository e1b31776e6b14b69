/*
 * Runs one editor window around a document dock: it decides which window a file goes into, keeps
 * the document's name, encoding and modified state, and routes saves, recovery copies, dropped
 * files and log messages. Opening, importing, reloading, recovering and a successful save all pass
 * through setDocumentFile(), which brings title, file watch, autosaver and recent list in line, so
 * m_codec is set before that call. Saving goes through writeFile(), which starts the dock's
 * stepwise save and runs a nested event loop until saved() has stored the outcome. The windows
 * delete themselves when closed, find each other among the application's top-level widgets, and
 * share the recent files and preferences through QSettings.
 */
#include "fbmainwindow.h"

#include "fbactions.h"
#include "fbapplication.h"
#include "fbautosaver.h"
#include "fbblankbook.h"
#include "fbcodeedit.h"
#include "fbencoding.h"
#include "fbepubexport.h"
#include "fbfilewatch.h"
#include "fbheadedit.h"
#include "fbimportdialog.h"
#include "fbimporter.h"
#include "fbloadprogress.h"
#include "fblogdock.h"
#include "fbmaindock.h"
#include "fbpanels.h"
#include "fbrecoveryprompt.h"
#include "fbrecoverystore.h"
#include "fbresources.h"
#include "fbsavedialog.h"
#include "fbsetupdlg.h"
#include "fbtextaction.h"
#include "fbtextedit.h"
#include "fbtextpage.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDir>
#include <QDropEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QStatusBar>
#include <QTextStream>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

namespace {

// Numbers the untitled documents of the whole process: book1.fb2, book2.fb2, ...
int untitledCounter = 0;

// Settings key that recentFiles() reads and storeRecentFiles() writes; under another name the
// lists users already have would no longer be found.
const char recentFilesKey[] = "recentFiles";

// The platform's redo keys, and both of the common ones wherever the platform has
// only one of them.
QList<QKeySequence> redoKeys()
{
    // The platform's bindings stay at the front because an action shows the first of its shortcuts
    // in the menu. A platform that lists just Ctrl+Shift+Z ends up with Ctrl+Shift+Z, Ctrl+Y; a
    // key already in the list is not added twice, since a repeated key would gain nothing.
    QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Redo);
    for (const QKeySequence &common :
         {QKeySequence(Qt::CTRL + Qt::Key_Y), QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_Z)}) {
        if (!keys.contains(common))
            keys << common;
    }
    return keys;
}

// Filters the application's top-level widgets by type, so no list of windows has to be maintained.
// Hidden windows count too, and so does one whose constructor is still running: setDocumentFile()
// can reach it there by way of storeRecentFiles().
QList<FbMainWindow *> mainWindows()
{
    QList<FbMainWindow *> windows;
    const QWidgetList widgets = QApplication::topLevelWidgets();
    for (QWidget *widget : widgets) {
        if (auto *window = qobject_cast<FbMainWindow *>(widget))
            windows.append(window);
    }
    return windows;
}

// The names a window opens: books, plain or zipped, and documents it imports.
bool isBookName(const QString &fileName)
{
    // Judges by the name alone, without looking into the file. "Book.fb2.zip" needs no case of its
    // own, as it ends in ".zip"; a zip that holds no book passes here and has to be caught when it
    // is loaded.
    return fileName.endsWith(QLatin1String(".fb2"), Qt::CaseInsensitive)
            || fileName.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive)
            || FbImporter::isImportName(fileName);
}

// The text of the user's style file, empty when none is set; a file that cannot be read
// is reported and left out.
QString userStyleSheet()
{
    // Trimmed, so that a path of nothing but spaces counts as not set.
    const QString fileName
            = QSettings().value(QLatin1String(FbSetupDlg::styleKey)).toString().trimmed();
    if (fileName.isEmpty())
        return QString();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qWarning().noquote() << FbMainWindow::tr("Cannot read style file %1: %2.")
                                        .arg(fileName, file.errorString());
        return QString();
    }
    QTextStream in(&file);
    // UTF-8 is the default for a file without a mark; with detection on, a UTF-16 or UTF-32 byte
    // order mark at the start overrides it.
    in.setCodec("UTF-8");
    in.setAutoDetectUnicode(true);
    return in.readAll();
}

QString userFontFamily()
{
    // The setting holds a whole font, but just its family is used; the size is stored separately
    // and read by FbSetupDlg::storedPointSize(). A key that was never written gives an invalid
    // value and so an empty family.
    const QVariant font = QSettings().value(QLatin1String(FbSetupDlg::fontKey));
    return font.isValid() ? font.value<QFont>().family() : QString();
}

} // namespace

// Builds the window first and touches the file last. The name then leads down one of these paths:
// an import, a new book under a name that does not exist yet, a load, or a blank untitled book
// when there is no name or the load fails. No box is shown here: a failure is left in m_openError,
// and the caller calls showOpenError() after show().
FbMainWindow::FbMainWindow(const QString &fileName)
    : QMainWindow(nullptr)
    , m_dock(nullptr)
    , m_toolEdit(nullptr)
    , m_logDock(nullptr)
    , m_isUntitled(true)
    , m_readFailed(false)
    , m_recentMenu(nullptr)
    , m_codec(QStringLiteral("UTF-8"))
    , m_autosaver(nullptr)
    , m_watch(nullptr)
{
    registerTextPanels();
    // Under a different application class the cast gives null, and the window just receives no
    // application messages.
    if (auto *app = qobject_cast<FbApplication *>(QCoreApplication::instance()))
        connect(app, &FbApplication::logMessage, this, &FbMainWindow::logMessage);

    setUnifiedTitleAndToolBarOnMac(true);
    // Windows are created with new, without a parent, and nobody keeps the pointer; closing one is
    // what frees it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(QIcon(QStringLiteral(":icon.ico")));

    m_dock = new FbMainDock(this);
    connect(m_dock, &FbMainDock::modificationChanged, this, &FbMainWindow::textChanged);
    // This can arrive long after load() returned true, because the book is parsed later. The flag
    // makes fileSave() ask for a name instead of writing over a file that was not understood; the
    // next setDocumentFile() clears it.
    connect(m_dock, &FbMainDock::loadFailed, this, [this] { m_readFailed = true; });
    connect(m_dock, &FbMainDock::saveFinished, this, &FbMainWindow::saved);
    setCentralWidget(m_dock);

    // Both functions take the dock's views and signals, so the dock has to exist by now. The watch
    // and the autosaver do not exist yet, and textChanged() tests m_autosaver for null in case the
    // dock reports something this early.
    buildActions();
    buildProgress();
    statusBar()->showMessage(tr("Ready"));
    loadWindowSettings();
    m_dock->applySettings(userFontFamily(), userStyleSheet(),
                          FbSetupDlg::pixelSize(FbSetupDlg::storedPointSize()));

    // A book file dropped anywhere on the window opens; the views would otherwise take
    // it as content of the document.
    setAcceptDrops(true);
    // The children are listed once, after the dock has built its views. A widget added to the dock
    // later does not get the filter and would handle dropped files by itself.
    const QList<QWidget *> views = m_dock->findChildren<QWidget *>();
    for (QWidget *view : views)
        view->installEventFilter(this);

    // The watch and the autosaver must both exist before the first setDocumentFile() below, which
    // uses them without a null test.
    m_watch = new FbFileWatch(this);
    connect(m_watch, &FbFileWatch::reloadRequested, this, &FbMainWindow::reload);
    m_autosaver = new FbAutosaver(m_dock->textEdit(), this);
    // The setting is in minutes and the timer in milliseconds: 5 minutes become 300000.
    m_autosaver->setInterval(FbAutosaver::configuredMinutes() * 60000);
    // While the XML view is shown, its text can be ahead of the page, so that text is handed over;
    // in the other two views the function returns a null string. It is evaluated at each call, so
    // it follows a change of view.
    m_autosaver->setXmlSource([this] {
        return m_dock->currentWidget() == m_dock->codeEdit() ? m_dock->codeEdit()->text()
                                                             : QString();
    });
    // The autosaver is constructed on the text view; typing in the XML view is reported to it
    // through this connection.
    connect(m_dock->codeEdit(), &QPlainTextEdit::textChanged, m_autosaver,
            &FbAutosaver::documentChanged);

    // The view is chosen before anything is loaded, because load() reads into the view that is
    // current.
    m_dock->setMode(FbMainDock::ModeText);
    if (FbImporter::isImportName(fileName)) {
        // The untitled name is set before the import is tried, so that a failed one leaves an
        // ordinary blank book behind.
        setDocumentFile(QString());
        if (!importBook(fileName, FbImportOptions()))
            m_dock->loadText(FbBlankBook::text());
        QTimer::singleShot(0, this, &FbMainWindow::offerRecovery);
        return;
    }
    // A file named that is not there is a new book under that name: Save creates it.
    const QFileInfo info(fileName);
    // A symbolic link whose target is gone also reports that it does not exist, but it is not
    // taken for a new book: it goes on to load(), which reports the failure.
    if (!fileName.isEmpty() && !info.exists() && !info.isSymLink()) {
        // The file does not exist, so setDocumentFile() keeps its absolute path and leaves it out
        // of the recent list until a save has created it.
        setDocumentFile(fileName);
        m_dock->loadText(FbBlankBook::text());
        statusBar()->showMessage(
                tr("New book: %1 is created when it is saved.").arg(info.fileName()));
        QTimer::singleShot(0, this, &FbMainWindow::offerRecovery);
        return;
    }
    if (!fileName.isEmpty())
        m_codec = FbEncoding::ofFile(fileName);
    // Named before load(), unlike in openFile(): setDocumentFile() clears m_readFailed, so a
    // failure reported while loading is kept here.
    setDocumentFile(fileName);
    // A file that cannot be read leaves a window without a file of its own, so that
    // saving never writes the blank book over it.
    if (fileName.isEmpty() || !m_dock->load(fileName, &m_openError)) {
        if (!fileName.isEmpty()) {
            // The setDocumentFile() above may already have put the file on the recent list, so it
            // is taken off again before the window turns untitled.
            forgetFile(fileName);
            setDocumentFile(QString());
        }
        m_dock->loadText(FbBlankBook::text());
    }
    // Once the window is up: the copies left by a program that stopped, at start, or
    // those of the book just opened.
    QTimer::singleShot(0, this, &FbMainWindow::offerRecovery);
}

// Shows what the constructor or a failed open or import left in m_openError. An empty text means
// nothing failed, so openFile() can call this for each new window without asking first. It is
// called after show(), so that the box has a visible window to belong to.
void FbMainWindow::showOpenError()
{
    if (m_openError.isEmpty())
        return;
    // Window-modal and not waiting: the window is usable behind it at once.
    auto *box = new QMessageBox(QMessageBox::Warning, QCoreApplication::applicationName(),
                                m_openError, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

FbMainWindow::~FbMainWindow()
{
    // The views and panels die after this destructor; nothing they report may reach
    // this window any more.
    if (QCoreApplication::instance())
        disconnect(QCoreApplication::instance(), nullptr, this, nullptr);
    // The log dock is a child and is deleted by the base class later on; its destroyed() signal
    // would then call logDestroyed() on a window whose own part is already gone.
    if (m_logDock)
        disconnect(m_logDock, nullptr, this, nullptr);
}

QString FbMainWindow::titleSuffix()
{
    return QStringLiteral(" - %1 %2")
            .arg(QCoreApplication::applicationName(), QCoreApplication::applicationVersion());
}

// Rebuilds the title from the window's file path and passes the state on. Qt replaces the "[*]"
// with the platform's mark once setWindowModified(true) is called, so the title containing it is
// set first: "Book.fb2[*]" typically shows as "Book.fb2*". The flag set here is what openFile(),
// importInWindow() and restoreCopy() later read through isWindowModified() to decide whether the
// window may be reused.
void FbMainWindow::textChanged(bool modified)
{
    QString title = QFileInfo(windowFilePath()).fileName();
    if (modified)
        title += QLatin1String("[*]");
    title += titleSuffix();
    setWindowTitle(title);
    setWindowModified(modified);
    // A document that is saved, or loaded afresh, needs no recovery copy any more.
    if (m_autosaver)
        m_autosaver->setModified(modified);
}

// Ties the window to a file, or to none when the name is empty. The caller must have set m_codec,
// which is passed on to the autosaver and the dock, and must mark a recovered or imported book as
// modified afterwards, because textChanged(false) in here resets that state.
void FbMainWindow::setDocumentFile(const QString &fileName)
{
    m_isUntitled = fileName.isEmpty();
    m_readFailed = false;
    // Each untitled call takes a new number, so numbers are not handed out twice in one run. An
    // existing file is stored under its canonical path, with links resolved, and
    // findWindowForFile() relies on that to compare plain strings. That path is empty for a
    // missing file, hence the absolute one in the last branch.
    if (m_isUntitled)
        m_fileName = QStringLiteral("book%1.fb2").arg(++untitledCounter);
    else if (QFileInfo::exists(fileName))
        m_fileName = QFileInfo(fileName).canonicalFilePath();
    else
        m_fileName = QFileInfo(fileName).absoluteFilePath(); // a recovered book's lost file
    // The path goes in before textChanged(), which takes the title from it.
    setWindowFilePath(m_fileName);
    textChanged(false);
    // An untitled window still has a name such as "book1.fb2" in m_fileName, but the watch and the
    // autosaver get an empty one, so that a real file of that name in the working directory is not
    // mistaken for this document.
    m_watch->setFile(m_isUntitled ? QString() : m_fileName);
    m_autosaver->setDocument(m_isUntitled ? QString() : m_fileName, m_codec);
    m_dock->setBookCodec(m_codec);
    // Leaves out a book whose file is not on disk, be it new or recovered.
    if (!m_isUntitled && QFileInfo(m_fileName).isFile())
        rememberFile(m_fileName);
}

QStringList FbMainWindow::recentFiles()
{
    return QSettings().value(QLatin1String(recentFilesKey)).toStringList();
}

void FbMainWindow::storeRecentFiles(const QStringList &files)
{
    QSettings().setValue(QLatin1String(recentFilesKey), files);
    // The list is one for the whole program: every window's menu shows it.
    const QList<FbMainWindow *> windows = mainWindows();
    for (FbMainWindow *window : windows)
        window->updateRecentMenu();
}

// Puts the file at the front and keeps the others in their order: with A, B, C stored, remembering
// B gives B, A, C. A file that does not exist has no canonical path and is ignored.
void FbMainWindow::rememberFile(const QString &fileName)
{
    const QString canonical = QFileInfo(fileName).canonicalFilePath();
    if (canonical.isEmpty())
        return;
    QStringList files;
    files << canonical;
    const QStringList known = recentFiles();
    for (const QString &file : known) {
        // The plain comparison comes first, as it needs no disk access. The canonical one catches
        // an entry that reaches the same file by another path or a link. An entry whose file is
        // gone has an empty canonical path, matches nothing and stays; openRecentFile() removes it
        // when it is chosen.
        if (file != canonical && QFileInfo(file).canonicalFilePath() != canonical
            && !files.contains(file))
            files << file;
    }
    // The oldest entries are at the end, so the list is cut there.
    while (files.size() > maxRecentFiles)
        files.removeLast();
    storeRecentFiles(files);
}

// Removes the name as given, as an absolute path and as a canonical one. A deleted file has no
// canonical path any more, so for it the first two have to match the stored entry.
void FbMainWindow::forgetFile(const QString &fileName)
{
    const QString canonical = QFileInfo(fileName).canonicalFilePath();
    QStringList files = recentFiles();
    const int before = files.size();
    files.removeAll(fileName);
    files.removeAll(QFileInfo(fileName).absoluteFilePath());
    if (!canonical.isEmpty())
        files.removeAll(canonical);
    // An unchanged list is not written back, which would also rebuild the menu of each window.
    if (files.size() != before)
        storeRecentFiles(files);
}

// Rebuilds the submenu from the stored list. It may be called before buildActions() has created
// the menu, and does nothing then.
void FbMainWindow::updateRecentMenu()
{
    if (!m_recentMenu)
        return;
    m_recentMenu->clear();
    const QStringList files = recentFiles();
    for (int i = 0; i < files.size(); ++i) {
        QString name = QFileInfo(files.at(i)).fileName();
        // A single "&" would be taken as a mnemonic mark, so "Tom & Ann.fb2" is written with two.
        // The name is also the last argument filled in below, so a "%1" inside it is not replaced.
        // Index 0 gives "&1 Book.fb2", index 9 gives "1&0 Book.fb2".
        name.replace(QLatin1Char('&'), QLatin1String("&&"));
        // The first nine take their digit as mnemonic; the tenth its last digit.
        const QString text = i < 9 ? tr("&%1 %2").arg(i + 1).arg(name) : tr("1&0 %1").arg(name);
        QAction *act = m_recentMenu->addAction(text);
        act->setData(files.at(i));
        act->setStatusTip(files.at(i));
        const QString file = files.at(i);
        connect(act, &QAction::triggered, this, [this, file] { openRecentFile(file); });
    }
    m_recentMenu->addSeparator();
    QAction *clear = m_recentMenu->addAction(tr("&Clear list"));
    clear->setStatusTip(tr("Forget the recently opened files"));
    // Needs no window: storing an empty list empties the menus of all windows.
    connect(clear, &QAction::triggered, this, [] { storeRecentFiles(QStringList()); });
    // With no files the entry for the whole submenu is greyed out, "Clear list" included.
    m_recentMenu->menuAction()->setEnabled(!files.isEmpty());
}

// The check comes before openFile() because a window given a missing name starts a new book under
// that name; a stale entry would then look like a book that has lost its text.
void FbMainWindow::openRecentFile(const QString &fileName)
{
    if (!QFileInfo(fileName).isFile()) {
        forgetFile(fileName);
        QMessageBox::warning(this, QCoreApplication::applicationName(),
                             tr("The file %1 no longer exists. It has been removed from the "
                                "list of recent files.")
                                     .arg(fileName),
                             QMessageBox::Ok);
        return;
    }
    openFile(fileName);
}

// Accepts links of any kind, not just files on disk; openDropped() turns down the others with a
// message. A null pointer is answered with false.
bool FbMainWindow::carriesFiles(const QMimeData *data)
{
    return data && data->hasUrls() && !data->urls().isEmpty();
}

void FbMainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    if (carriesFiles(event->mimeData()))
        event->acceptProposedAction();
    else
        QMainWindow::dragEnterEvent(event);
}

void FbMainWindow::dropEvent(QDropEvent *event)
{
    if (!carriesFiles(event->mimeData())) {
        QMainWindow::dropEvent(event);
        return;
    }
    event->acceptProposedAction();
    // Opened once the drop is over, so that a message box does not hold up the
    // application the files came from.
    const QList<QUrl> urls = event->mimeData()->urls();
    // The links are copied into the function, because the event and its data are gone by the time
    // the timer fires.
    QTimer::singleShot(0, this, [this, urls] { openDropped(urls); });
}

// Sees the events of the dock's widgets before they do. A drag of files from outside is handled as
// if it were over the window itself; whatever else arrives goes on to the widget unchanged.
bool FbMainWindow::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop) {
        // Drag enter and drag move events both derive from QDropEvent, so this cast holds for the
        // three types tested above.
        auto *drop = static_cast<QDropEvent *>(event);
        // Drags inside the program (a picture moved in the text) stay with the view.
        if (!drop->source() && carriesFiles(drop->mimeData())) {
            // Each of the three kinds needs an answer: a move that is not accepted shows the drop
            // as forbidden, even where the enter was accepted.
            if (type == QEvent::DragEnter)
                dragEnterEvent(static_cast<QDragEnterEvent *>(event));
            else if (type == QEvent::Drop)
                dropEvent(drop);
            else
                drop->acceptProposedAction();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// Sorts the items first, opens the books next and reports the refused ones last in a single box,
// so that three bad items among five give one message and do not hold up the two good ones.
// Folders are refused along with missing files, as neither is a regular file.
void FbMainWindow::openDropped(const QList<QUrl> &urls)
{
    QStringList refused;
    QStringList books;
    for (const QUrl &url : urls) {
        if (!url.isLocalFile()) {
            refused << tr("%1: only files on this computer can be opened.")
                               .arg(url.toDisplayString());
            continue;
        }
        const QString path = url.toLocalFile();
        if (!QFileInfo(path).isFile())
            refused << tr("%1: not a file.").arg(path);
        else if (!isBookName(path))
            refused << tr("%1: not a book (*.fb2, *.fb2.zip) nor a document to import.").arg(path);
        else
            books << path;
    }
    // The first book may take this window, the next ones open windows of their own.
    for (const QString &book : qAsConst(books))
        openFile(book);
    if (!refused.isEmpty()) {
        QMessageBox::warning(this, QCoreApplication::applicationName(),
                             tr("Some of the dropped items cannot be opened:") + QLatin1Char('\n')
                                     + refused.join(QLatin1Char('\n')),
                             QMessageBox::Ok);
    }
}

// The settings are read once and then handed to each window, so a style file that cannot be read
// is reported once and not once per window.
void FbMainWindow::applySettingsToAll()
{
    const QString family = userFontFamily();
    const QString styleSheet = userStyleSheet();
    const int pixels = FbSetupDlg::pixelSize(FbSetupDlg::storedPointSize());
    const QList<FbMainWindow *> windows = mainWindows();
    const int interval = FbAutosaver::configuredMinutes() * 60000;
    for (FbMainWindow *window : windows) {
        window->m_dock->applySettings(family, styleSheet, pixels);
        window->m_autosaver->setInterval(interval);
    }
}

// Places a new window before it is shown. A missing "size" is taken as the sign that no window has
// been closed on this account yet; without a screen, a 1024 by 768 area stands in.
void FbMainWindow::loadWindowSettings()
{
    QSettings settings;
    const QRect screen = QGuiApplication::primaryScreen()
            ? QGuiApplication::primaryScreen()->availableGeometry()
            : QRect(0, 0, 1024, 768);
    if (!settings.contains(QStringLiteral("size"))) {
        // A first window takes most of the screen: a narrow text column makes a big
        // book slow to lay out and hard to read.
        const QSize size = screen.size() * 0.8;
        resize(size);
        // Half the size is taken off the centre to get the corner: an available area of 1920 by
        // 1040 gives a window of 1536 by 832 at (191, 103).
        move(screen.center() - QPoint(size.width() / 2, size.height() / 2));
        return;
    }
    const QPoint pos = settings.value(QStringLiteral("pos"), QPoint(200, 200)).toPoint();
    const QSize size = settings.value(QStringLiteral("size"), QSize(400, 400)).toSize();
    move(pos);
    resize(size);
}

// Called between construction and show(), since it overrides the position that
// loadWindowSettings() gave and needs the window's final size.
void FbMainWindow::placeAfter(const FbMainWindow *previous)
{
    // The next window of a cascade, moved back to the screen's corner when it would
    // leave the screen.
    const QScreen *screen = previous->screen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // On a 1920 pixel wide area starting at 0, a window 1200 wide after one at x = 600 would end
    // at 640 + 1200 = 1840 and stays; after one at x = 700 it would end at 1940 and goes to the
    // corner.
    QPoint pos = previous->pos() + QPoint(40, 40);
    if (pos.x() + width() > area.right() || pos.y() + height() > area.bottom())
        pos = area.topLeft();
    move(pos);
}

// Called when a close has been accepted, so the window closed last decides where the next program
// start puts its first one.
void FbMainWindow::storeWindowSettings()
{
    QSettings settings;
    settings.setValue(QStringLiteral("pos"), pos());
    settings.setValue(QStringLiteral("size"), size());
}

void FbMainWindow::closeEvent(QCloseEvent *event)
{
    // A save under way ends first, so that no file is left half written; then the
    // document is as the save left it.
    waitForSave();
    if (confirmClose()) {
        storeWindowSettings();
        event->accept();
    } else {
        // Refusing also ends closeAllWindows(), which the Exit action calls, so the remaining
        // windows stay open.
        event->ignore();
    }
}

// Returns whether the window may go. An unmodified document is not asked about; closing the box
// without choosing counts as Cancel.
bool FbMainWindow::confirmClose()
{
    if (!m_dock->isModified())
        return true;
    const QMessageBox::StandardButton answer = QMessageBox::warning(
            this, QCoreApplication::applicationName(),
            tr("The document has been modified. Do you want to save your changes?"),
            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::NoButton);
    // fileSave() returns after the file is written, so its result can decide at once: a failed
    // save, a cancelled one or a dismissed file dialog keeps the window open with its changes.
    if (answer == QMessageBox::Save)
        return fileSave();
    return answer == QMessageBox::Discard;
}

void FbMainWindow::fileNew()
{
    auto *window = new FbMainWindow(QString());
    window->placeAfter(this);
    window->show();
}

void FbMainWindow::fileOpen()
{
    // Books usually come zipped; a zip holding one FB2 book opens like the book itself.
    const QString filter
            = tr("FB2 books (*.fb2 *.fb2.zip *.zip)") + QLatin1String(";;")
            + FbImporter::fileFilter();
    const QString fileName = QFileDialog::getOpenFileName(this, tr("Open file"), QString(), filter);
    if (!fileName.isEmpty())
        openFile(fileName);
}

void FbMainWindow::fileImport()
{
    const QString fileName = QFileDialog::getOpenFileName(this, tr("Import"), QString(),
                                                          FbImporter::fileFilter());
    if (fileName.isEmpty())
        return;
    FbImportDialog dialog(fileName, this);
    // The dialog has tried the file by the time it is constructed, so an unreadable one gets a
    // plain message instead of an empty dialog.
    if (!dialog.isReadable()) {
        QMessageBox::warning(this, QCoreApplication::applicationName(), dialog.error());
        return;
    }
    if (dialog.exec() == QDialog::Accepted)
        importInWindow(fileName, dialog.options());
}

// Chooses the window for an import. A window that is being saved is passed over even when it is
// untitled and unmodified, because the import would replace the document under the save. A new
// window starts with a blank book, and so it remains usable when the import into it fails.
void FbMainWindow::importInWindow(const QString &fileName, const FbImportOptions &options)
{
    // An import is a new book: it takes this window only when the window is empty.
    if (m_isUntitled && !isWindowModified() && !m_dock->isSaving()) {
        if (!importBook(fileName, options))
            showOpenError();
        return;
    }
    auto *window = new FbMainWindow(QString());
    window->placeAfter(this);
    window->show();
    if (!window->importBook(fileName, options))
        window->showOpenError();
}

// Converts the file completely before it touches the page, so a failed import leaves the window's
// document as it was; the reason is logged here and left in m_openError for the caller to show.
bool FbMainWindow::importBook(const QString &fileName, const FbImportOptions &options)
{
    const FbImporter::Result result = FbImporter::importFile(fileName, options);
    if (!result.ok) {
        m_openError = result.error;
        logMessage(QtCriticalMsg, result.error);
        return false;
    }
    m_openError.clear();
    m_dock->loadText(result.text);
    // A new book, named after its source, saved where the user chooses.
    m_codec = QStringLiteral("UTF-8");
    // Makes the window untitled, so that Save asks for a place. The numbered name this assigns is
    // replaced just below by one derived from the source, which the save dialog then proposes.
    setDocumentFile(QString());
    m_fileName = FbImporter::bookName(fileName);
    setWindowFilePath(m_fileName);
    // Comes after setDocumentFile(), which declares the document unmodified; the other way round,
    // the window could be closed without a question and the imported text lost.
    m_dock->markModified();
    // The source document is remembered, not the book, so choosing it from the recent list imports
    // it again.
    rememberFile(fileName);
    logMessage(QtInfoMsg, tr("Imported %1.").arg(QFileInfo(fileName).fileName()));
    for (const FbImportMessage &message : result.log.messages())
        logMessage(message.type, message.line());
    return true;
}

// Picks the window for a file, in this order: a document to import goes to importInWindow(), a
// book already open has its window raised, an empty untitled window takes the book itself, and
// otherwise a new window is made. Files from the dialog, the recent list and drops all come
// through here.
void FbMainWindow::openFile(const QString &fileName)
{
    if (FbImporter::isImportName(fileName)) {
        importInWindow(fileName, FbImportOptions());
        return;
    }
    // One file is kept in one window; two would hold separate changes, and the later save would
    // overwrite the earlier one.
    if (FbMainWindow *existing = findWindowForFile(fileName)) {
        existing->show();
        existing->raise();
        existing->activateWindow();
        return;
    }
    // A window whose book is being saved keeps it.
    if (m_isUntitled && !isWindowModified() && !m_dock->isSaving()) {
        QString reason;
        // Loaded before the codec and name are changed, so a file that cannot be opened leaves
        // this window's name and encoding as they were.
        if (m_dock->load(fileName, &reason)) {
            m_codec = FbEncoding::ofFile(fileName);
            setDocumentFile(fileName);
            // Called directly, since this window is already on screen; the constructor has to wait
            // for the event loop instead.
            offerRecovery();
        } else {
            m_openError = reason;
            showOpenError();
        }
        return;
    }
    auto *window = new FbMainWindow(fileName);
    window->placeAfter(this);
    window->show();
    // The constructor has dealt with a failed load by putting in a blank book; this adds the
    // explanation once the window is visible.
    window->showOpenError();
}

// Compares canonical paths, so a link and its target find the same window. A file that does not
// exist has none and finds nothing. Untitled windows are skipped, because their name is just a
// proposal and belongs to no file.
FbMainWindow *FbMainWindow::findWindowForFile(const QString &fileName) const
{
    const QString canonical = QFileInfo(fileName).canonicalFilePath();
    if (canonical.isEmpty())
        return nullptr;
    const QWidgetList widgets = QApplication::topLevelWidgets();
    for (QWidget *widget : widgets) {
        auto *window = qobject_cast<FbMainWindow *>(widget);
        if (window && !window->m_isUntitled && window->m_fileName == canonical)
            return window;
    }
    return nullptr;
}

// True means that the file has been written, which confirmClose() relies on before it lets the
// window go. The check of the XML text comes first, so a user who goes back to mend it is not
// shown a file dialog.
bool FbMainWindow::fileSave()
{
    if (!m_dock->confirmSave())
        return false;
    // After a failed read the window still carries the file's name, but what it shows may not be
    // that file's content, so a name has to be chosen.
    if (m_isUntitled || m_readFailed)
        return saveThroughDialog();
    return writeFile(m_fileName, m_codec);
}

bool FbMainWindow::fileSaveAs()
{
    if (!m_dock->confirmSave())
        return false;
    return saveThroughDialog();
}

// Takes the book's text before the file dialog opens and passes that copy to the export. The
// export goes on after this function has returned and reports through exported(); a second one is
// turned down while it runs.
void FbMainWindow::fileExportEpub()
{
    if (m_export && m_export->isRunning()) {
        status(tr("An export is still being written."));
        return;
    }
    QString xml;
    QString reason;
    if (!m_dock->bookXml(&xml, &reason)) {
        status(reason);
        return;
    }
    // Beside the book, under its name: "Book.fb2" and "Book.fb2.zip" give "Book.epub".
    const QFileInfo info(m_fileName);
    QString base = info.fileName();
    // The order of the suffixes matters: "Book.fb2.zip" loses ".zip" and then ".fb2". Tried the
    // other way round, ".fb2" would not be at the end yet and "Book.fb2" would remain.
    for (const char *suffix : { ".zip", ".fb2" }) {
        if (base.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
            base.chop(int(qstrlen(suffix)));
    }
    const QString proposed = info.dir().filePath(base + QStringLiteral(".epub"));
    const QString fileName = QFileDialog::getSaveFileName(
            this, tr("Export to EPUB"), proposed, tr("EPUB books (*.epub)"));
    if (fileName.isEmpty())
        return;
    // Created at the first export and used again for the later ones. The connection is made along
    // with it; made at each export, it would call exported() several times for one file.
    if (!m_export) {
        m_export = new FbEpubExport(this);
        connect(m_export, &FbEpubExport::finished, this, &FbMainWindow::exported);
    }
    m_export->start(xml, fileName);
    status(tr("Exporting to %1...").arg(QDir::toNativeSeparators(fileName)));
}

void FbMainWindow::exported(const QString &fileName, bool ok, const QString &error,
                            const QStringList &messages)
{
    // The messages are logged whatever the outcome, so that they also help to explain a failure.
    for (const QString &message : messages)
        logMessage(QtWarningMsg, message);
    const QString name = QDir::toNativeSeparators(fileName);
    if (!ok) {
        logMessage(QtCriticalMsg, tr("The EPUB %1 was not written: %2").arg(name, error));
        status(tr("Export failed"));
        return;
    }
    logMessage(QtInfoMsg, tr("The book was exported to %1.").arg(name));
    status(tr("Exported to %1").arg(name));
}

// Proposes the current name and encoding. What the user picks is passed straight to writeFile()
// and not stored here: the window takes on the new name in saved(), once the file is written, so a
// failed Save As leaves it with the old one.
bool FbMainWindow::saveThroughDialog()
{
    FbSaveDialog dialog(this, tr("Save As..."));
    dialog.selectFile(m_fileName);
    dialog.setCodec(m_codec);
    if (!dialog.exec())
        return false;
    const QString fileName = dialog.fileName();
    if (fileName.isEmpty())
        return false;
    return writeFile(fileName, dialog.codec());
}

// Makes the dock's stepwise save look like one call: it starts the save, waits in an event loop
// and returns what saved() recorded. The watch is held from before the start until saved()
// releases it.
bool FbMainWindow::writeFile(const QString &fileName, const QString &codec)
{
    // Events are still handled while a save is waited for, so a second request can arrive in the
    // middle of the first; it is refused.
    if (m_dock->isSaving() || !m_watch->confirmOverwrite(fileName))
        return false;
    // Written beside the old file and moved over it only when the whole document was
    // written, so that a failed save leaves the previous file as it was. The window
    // stays responsive while it is written; the document takes no changes meanwhile.
    // The file's own changes meanwhile are no other program's.
    m_watch->setHeld(true);
    QString reason;
    if (!m_dock->startSave(fileName, codec, &reason)) {
        // When the save does not start, no saveFinished() follows, so the watch has to be released
        // here; otherwise later changes by other programs would go unnoticed.
        m_watch->setHeld(false);
        cannotWrite(fileName, reason);
        return false;
    }
    // Both are set before the event loop runs: saved() needs the name for its message and for the
    // document, and the result counts as a failure until saved() says otherwise.
    m_savingFile = fileName;
    m_saveOk = false;
    waitForSave();
    return m_saveOk;
}

// Returns at once when nothing is being saved. Otherwise it handles events until the dock reports
// the end. saved() was connected in the constructor, before this loop, so it has run and set
// m_saveOk by the time the loop returns. A window closed in mid-save waits here a second time
// inside the first wait; the same signal ends both.
void FbMainWindow::waitForSave()
{
    if (!m_dock->isSaving())
        return;
    QEventLoop loop;
    connect(m_dock, &FbMainDock::saveFinished, &loop, &QEventLoop::quit);
    loop.exec();
}

// Takes the end of a save in one of three ways: success, failure with a text, or cancellation,
// which is a failure with an empty text.
void FbMainWindow::saved(bool ok, const QString &error)
{
    // Copied and cleared first, because the failure box below handles events while it is open.
    const QString fileName = m_savingFile;
    m_savingFile.clear();
    m_saveOk = ok;
    m_watch->setHeld(false);
    if (!ok && error.isEmpty()) {
        statusBar()->showMessage(tr("Saving the book was cancelled; the file is as it was."), 5000);
        return;
    }
    if (!ok) {
        cannotWrite(fileName, error);
        return;
    }
    // What the file now holds: the XML view writes the encoding its declaration names.
    m_codec = FbEncoding::ofFile(fileName);
    // Makes the written file the window's document, which is how Save As changes the name. It also
    // clears m_readFailed, so the next Save goes straight to this file.
    setDocumentFile(fileName);
}

void FbMainWindow::cannotWrite(const QString &fileName, const QString &reason)
{
    QMessageBox::warning(
            this, QCoreApplication::applicationName(),
            tr("Cannot write file %1: %2.")
                    .arg(fileName,
                         reason.isEmpty() ? tr("the document could not be written") : reason),
            QMessageBox::Ok);
}

// Answers the watch's request after another program has changed the file. A save under way is left
// alone. When the load fails, the window keeps its name and encoding, and the dock has logged the
// reason.
void FbMainWindow::reload()
{
    if (m_dock->isSaving())
        return;
    if (!m_dock->load(m_fileName))
        return;
    m_codec = FbEncoding::ofFile(m_fileName);
    setDocumentFile(m_fileName);
}

// Asks about each recovery copy in turn. The static flag belongs to the whole process, so the
// first window to get here, whatever it shows, handles the copies of all books.
void FbMainWindow::offerRecovery()
{
    // At the program's start every copy nobody holds is offered; later, those of the
    // book a window opens.
    static bool started = false;
    const bool atStart = !started;
    started = true;
    // After the start, an untitled window has no file whose copies could be looked for.
    if (!atStart && m_isUntitled)
        return;
    QStringList problems;
    // An empty name asks for the copies of all books, a file name for those of that book.
    const QList<FbRecoveryCopy> copies
            = FbRecoveryStore::unclaimed(atStart ? QString() : m_fileName, &problems);
    // Passed as an argument and not as the format, so a "%" in a file name does no harm.
    for (const QString &problem : qAsConst(problems))
        qWarning("%s", qUtf8Printable(problem));
    for (const FbRecoveryCopy &copy : copies) {
        switch (FbRecoveryPrompt::ask(this, copy)) {
        case FbRecoveryPrompt::Recover:
            restoreCopy(copy);
            break;
        case FbRecoveryPrompt::Discard:
            FbRecoveryStore::remove(copy);
            break;
        // The copy is neither loaded nor removed, so it can be offered again another time.
        case FbRecoveryPrompt::Later:
            break;
        }
    }
}

// Loads the copy but gives the window the name of the original book, so that Save writes there and
// not into the copy. With several copies, the first may take this window; markModified() then
// makes the next one open a window of its own.
void FbMainWindow::restoreCopy(const FbRecoveryCopy &copy)
{
    // This window takes the copy when it shows that book unchanged, or nothing yet.
    FbMainWindow *window = this;
    const bool sameBook = FbRecoveryStore::sameFile(copy.original, m_fileName);
    // An unmodified window is used when it is untitled or shows the very book the copy belongs to.
    // Another book, or changes not yet saved, must not be replaced.
    if (isWindowModified() || (!m_isUntitled && !sameBook)) {
        window = new FbMainWindow(QString());
        window->placeAfter(this);
        window->show();
    }
    // The book itself may still be on its way into the page; the copy must not be
    // replaced by it.
    window->m_dock->textEdit()->page()->cancelLoading();
    // When the copy cannot be opened, adopt() is not reached and the copy is left in the store.
    if (!window->m_dock->load(copy.bookPath()))
        return;
    window->m_codec = copy.codec.isEmpty() ? QStringLiteral("UTF-8") : copy.codec;
    // Has to come before the two calls below: it gives the autosaver a new document and reports it
    // unmodified, which stands for "no copy needed". Adopting and marking afterwards keeps the
    // copy in use until the recovered text has been saved.
    window->setDocumentFile(copy.original);
    window->m_autosaver->adopt(copy);
    window->m_dock->markModified();
}

// The dock finds this slot and the two below by their signatures, so the row and column have to
// stay in the list although they are not used. simplified() puts a message of several lines on
// one.
void FbMainWindow::warning(int row, int col, const QString &msg)
{
    Q_UNUSED(row)
    Q_UNUSED(col)
    logMessage(QtWarningMsg, msg.simplified());
}

void FbMainWindow::error(int row, int col, const QString &msg)
{
    Q_UNUSED(row)
    Q_UNUSED(col)
    logMessage(QtCriticalMsg, msg.simplified());
}

// QtFatalMsg is just the kind given to the log entry here; qFatal() is not called, so the program
// goes on.
void FbMainWindow::fatal(int row, int col, const QString &msg)
{
    Q_UNUSED(row)
    Q_UNUSED(col)
    logMessage(QtFatalMsg, msg.simplified());
}

// Creates the log at its first use and again after it has been destroyed, since logDestroyed()
// resets the pointer. Code that wants to write goes through here and not through m_logDock, which
// may be null.
FbLogDock *FbMainWindow::logDock()
{
    if (!m_logDock) {
        m_logDock = new FbLogDock(tr("Message log"), this);
        connect(m_logDock, &QObject::destroyed, this, &FbMainWindow::logDestroyed);
        // Activating an entry that has a position leads to that line and column in the XML view.
        connect(m_logDock, &FbLogDock::positionActivated, m_dock, &FbMainDock::showXmlPosition);
        addDockWidget(Qt::BottomDockWidgetArea, m_logDock);
    }
    return m_logDock;
}

void FbMainWindow::logMessage(QtMsgType type, const QString &message)
{
    logDock()->append(type, message);
}

// Clears the findings of the previous check and leaves the other messages. It uses the pointer
// directly, so starting a check does not open a log that may have nothing to show.
void FbMainWindow::checkStarted()
{
    if (m_logDock)
        m_logDock->removeFindings();
}

void FbMainWindow::checkMessage(QtMsgType type, const QString &text, int line, int column)
{
    logDock()->appendFinding(type, text, line, column);
}

void FbMainWindow::logDestroyed()
{
    m_logDock = nullptr;
}

void FbMainWindow::status(const QString &text)
{
    statusBar()->showMessage(text);
}

void FbMainWindow::about()
{
    QMessageBox::about(this, tr("About Quillfold"),
                       tr("<b>Quillfold</b> is an application for creating and editing FB2-files.")
                               + QLatin1String("<br><br>"));
}

void FbMainWindow::openSettings()
{
    FbSetupDlg dialog(this);
    if (dialog.exec() == QDialog::Accepted)
        applySettingsToAll();
}

// Connects the dock's reports on opening and saving to the status bar and sets up the ways to
// cancel. The dock must exist already; the widgets belong to the status bar.
void FbMainWindow::buildProgress()
{
    // A book opening or saving is shown in the status bar; Escape or Cancel stops an
    // open (the window keeps the book it had) or a save (the file stays as it was).
    // The word count of the selection, or of the book.
    auto words = new QLabel(statusBar());
    statusBar()->addPermanentWidget(words);
    connect(m_dock, &FbMainDock::words, words, &QLabel::setText);
    auto progress = new FbLoadProgress(statusBar());
    statusBar()->addPermanentWidget(progress);
    connect(m_dock, &FbMainDock::progress, progress, &FbLoadProgress::setProgress);
    // The end of a load sends an empty phase at 100, so that the last phase does not stay on
    // display.
    connect(m_dock, &FbMainDock::loading, progress, [progress](bool busy) {
        progress->setCancellable(busy);
        if (!busy)
            progress->setProgress(QString(), 100);
    });
    connect(m_dock, &FbMainDock::saving, progress,
            [progress](bool busy) { progress->setCancellable(busy, true); });
    // A save is stopped the same way; the old file then stays as it was.
    auto escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Off except while a book is loading or being saved: an active window shortcut would take
    // Escape away from the views and panels.
    escape->setEnabled(false);
    connect(m_dock, &FbMainDock::loading, escape, &QShortcut::setEnabled);
    connect(m_dock, &FbMainDock::saving, escape, &QShortcut::setEnabled);
    // The key and the button share this function, which asks at the moment of use what is going
    // on; anything that is not a save is treated as an open.
    auto cancel = [this] {
        if (m_dock->isSaving())
            m_dock->cancelSave();
        else
            m_dock->cancelLoad();
    };
    connect(escape, &QShortcut::activated, m_dock, cancel);
    connect(progress, &FbLoadProgress::cancel, m_dock, cancel);
    // openFile() gives the window the book's name as soon as load() has started, so a cancelled
    // open has to take it back. The page needs a blank book just when part of the cancelled one
    // had already reached it.
    connect(m_dock, &FbMainDock::loadCanceled, this, [this](bool pageChanged) {
        // Only an untitled, unchanged window opens a book into itself.
        setDocumentFile(QString());
        if (pageChanged)
            m_dock->loadText(FbBlankBook::text());
        statusBar()->showMessage(tr("Opening the book was cancelled."), 5000);
    });
}

// Creates the menus and toolbars in the order in which they appear. An action with a connect()
// here is carried out by the window, the dock or the application. One passed to serve() or
// setAction() is not connected here: it is registered under a key, and the views act on it. A
// single action can thus serve several views.
void FbMainWindow::buildActions()
{
    FbTextEdit *text = m_dock->textEdit();
    FbCodeEdit *code = m_dock->codeEdit();
    FbHeadEdit *head = m_dock->headEdit();

    // Registers an action under its key in the text view and, when `xml` is set, in
    // the XML view as well; the description view keeps those it serves.
    auto serve = [text, code, head](int key, QAction *action, bool xml) {
        text->setAction(key, action);
        head->setAction(key, action);
        if (xml)
            code->setAction(key, action);
    };
    auto plain = [](const QString &icon, const QString &title, QObject *parent) {
        return icon.isEmpty() ? new QAction(title, parent)
                              : new QAction(themeIcon(icon), title, parent);
    };
    // For commands the web engine has itself: the action is tied to the text view and to the
    // engine's own action. Commands without such a counterpart come from plain().
    auto web = [text](const QString &icon, const QString &title, QWebPage::WebAction action) {
        return icon.isEmpty() ? new FbTextAction(title, action, text)
                              : new FbTextAction(themeIcon(icon), title, action, text);
    };
    QAction *act;

    // File
    QMenu *menu = menuBar()->addMenu(tr("&File"));
    QToolBar *tool = addToolBar(tr("File"));
    tool->setIconSize(QSize(24, 24));
    tool->setMovable(false);

    act = plain(QStringLiteral("document-new"), tr("&New"), this);
    act->setPriority(QAction::LowPriority);
    act->setShortcuts(QKeySequence::New);
    act->setStatusTip(tr("Create a new file"));
    connect(act, &QAction::triggered, this, &FbMainWindow::fileNew);
    menu->addAction(act);
    tool->addAction(act);

    act = plain(QStringLiteral("document-open"), tr("&Open..."), this);
    act->setShortcuts(QKeySequence::Open);
    act->setStatusTip(tr("Open an existing file"));
    connect(act, &QAction::triggered, this, &FbMainWindow::fileOpen);
    menu->addAction(act);
    tool->addAction(act);

    act = plain(QStringLiteral("document-save"), tr("&Save"), this);
    act->setShortcuts(QKeySequence::Save);
    act->setStatusTip(tr("Save the document to disk"));
    connect(act, &QAction::triggered, this, &FbMainWindow::fileSave);
    // Both signals carry "busy", which goes straight into setDisabled(), so the action comes back
    // by itself at the end. Save As and the EPUB export are connected likewise; New and Open stay
    // available, as they can use another window.
    connect(m_dock, &FbMainDock::loading, act, &QAction::setDisabled);
    connect(m_dock, &FbMainDock::saving, act, &QAction::setDisabled);
    menu->addAction(act);
    tool->addAction(act);

    act = plain(QStringLiteral("document-save-as"), tr("Save &As..."), this);
    act->setShortcuts(QKeySequence::SaveAs);
    act->setStatusTip(tr("Save the document under a new name"));
    connect(act, &QAction::triggered, this, &FbMainWindow::fileSaveAs);
    connect(m_dock, &FbMainDock::loading, act, &QAction::setDisabled);
    connect(m_dock, &FbMainDock::saving, act, &QAction::setDisabled);
    menu->addAction(act);
    act = plain(QString(), tr("&Import..."), this);
    act->setStatusTip(tr("Make a new book of a document in another format"));
    connect(act, &QAction::triggered, this, &FbMainWindow::fileImport);
    menu->addAction(act);

    QMenu *exportMenu = menu->addMenu(tr("&Export"));
    act = exportMenu->addAction(tr("&EPUB..."));
    act->setStatusTip(tr("Write the book as an EPUB 3 book for e-readers"));
    connect(act, &QAction::triggered, this, &FbMainWindow::fileExportEpub);
    connect(m_dock, &FbMainDock::loading, act, &QAction::setDisabled);
    connect(m_dock, &FbMainDock::saving, act, &QAction::setDisabled);
    // From here on updateRecentMenu() has a menu to fill; this first call brings in the list
    // stored by earlier runs.
    m_recentMenu = menu->addMenu(tr("Open &Recent"));
    updateRecentMenu();
    menu->addSeparator();

    act = plain(QStringLiteral("window-close"), tr("&Close"), this);
    act->setShortcuts(QKeySequence::Close);
    act->setStatusTip(tr("Close this window"));
    // Goes through closeEvent(), so it asks about unsaved changes just as the window's own close
    // button does.
    connect(act, &QAction::triggered, this, &QWidget::close);
    menu->addAction(act);

    act = plain(QStringLiteral("application-exit"), tr("E&xit"), this);
    act->setShortcuts(QKeySequence::Quit);
    act->setStatusTip(tr("Exit the application"));
    connect(act, &QAction::triggered, qApp, &QApplication::closeAllWindows);
    menu->addAction(act);

    // Edit
    menu = menuBar()->addMenu(tr("&Edit"));

    act = web(QStringLiteral("edit-undo"), tr("&Undo"), QWebPage::Undo);
    act->setPriority(QAction::LowPriority);
    act->setShortcut(QKeySequence(QKeySequence::Undo));
    act->setEnabled(false);
    serve(actUndo, act, true);
    menu->addAction(act);

    act = web(QStringLiteral("edit-redo"), tr("Re&do"), QWebPage::Redo);
    act->setPriority(QAction::LowPriority);
    act->setShortcuts(redoKeys());
    act->setEnabled(false);
    serve(actRedo, act, true);
    menu->addAction(act);
    menu->addSeparator();

    // The views handle these keys themselves; the window's shortcuts act only while
    // the window itself has the focus.
    act = web(QStringLiteral("edit-cut"), tr("Cu&t"), QWebPage::Cut);
    act->setShortcuts(QKeySequence::Cut);
    act->setShortcutContext(Qt::WidgetShortcut);
    act->setPriority(QAction::LowPriority);
    act->setStatusTip(tr("Cut the current selection's contents to the clipboard"));
    act->setEnabled(false);
    serve(actCut, act, true);
    menu->addAction(act);

    act = web(QStringLiteral("edit-copy"), tr("&Copy"), QWebPage::Copy);
    act->setShortcuts(QKeySequence::Copy);
    act->setShortcutContext(Qt::WidgetShortcut);
    act->setPriority(QAction::LowPriority);
    act->setStatusTip(tr("Copy the current selection's contents to the clipboard"));
    act->setEnabled(false);
    serve(actCopy, act, true);
    menu->addAction(act);

    act = web(QStringLiteral("edit-paste"), tr("&Paste"), QWebPage::Paste);
    act->setShortcuts(QKeySequence::Paste);
    act->setShortcutContext(Qt::WidgetShortcut);
    act->setPriority(QAction::LowPriority);
    act->setStatusTip(tr("Paste the clipboard's contents into the current selection"));
    serve(actPaste, act, true);
    menu->addAction(act);

    act = web(QString(), tr("Paste (&no style)"), QWebPage::PasteAndMatchStyle);
    serve(actPasteText, act, false);
    menu->addAction(act);
    menu->addSeparator();

    act = plain(QStringLiteral("edit-find"), tr("&Find..."), this);
    act->setShortcuts(QKeySequence::Find);
    serve(actFind, act, true);
    menu->addAction(act);

    act = plain(QStringLiteral("edit-find-replace"), tr("&Replace..."), this);
    serve(actReplace, act, true);
    menu->addAction(act);

    act = plain(QString(), tr("Book &annotation..."), this);
    act->setStatusTip(tr("Edit the annotation of the book"));
    serve(actBookAnnot, act, false);
    menu->addAction(act);

    act = plain(QString(), tr("Book C&over..."), this);
    act->setStatusTip(tr("Choose the picture of the book's cover"));
    serve(actBookCover, act, false);
    menu->addAction(act);

    act = plain(QStringLiteral("tools-check-spelling"), tr("Chec&k..."), this);
    // Registered with the XML view alone, so it does not go through serve(), which would add it to
    // the other two.
    code->setAction(actCheck, act);
    menu->addAction(act);
    menu->addSeparator();

    // Spelling of the text view.
    act = plain(QStringLiteral("tools-check-spelling"), tr("Check Spelling as &You Type"), this);
    act->setCheckable(true);
    act->setEnabled(false);
    text->setAction(actSpellCheck, act);
    menu->addAction(act);

    act = plain(QString(), tr("Next &Misspelling"), this);
    act->setShortcut(QKeySequence(Qt::Key_F7));
    act->setEnabled(false);
    text->setAction(actNextMisspelling, act);
    menu->addAction(act);

    act = plain(QString(), tr("Spelling &Language"), this);
    // The submenu starts empty and reaches the text view as part of its action.
    act->setMenu(new QMenu(this));
    act->setEnabled(false);
    text->setAction(actSpellLanguage, act);
    menu->addAction(act);
    menu->addSeparator();

    act = plain(QStringLiteral("preferences-desktop"), tr("&Settings"), this);
    act->setShortcuts(QKeySequence::Preferences);
    act->setStatusTip(tr("Application settings"));
    connect(act, &QAction::triggered, this, &FbMainWindow::openSettings);
    menu->addAction(act);

    // Insert: enabled in the text mode only.
    menu = menuBar()->addMenu(tr("&Insert", "Main menu"));
    m_dock->addMenu(menu);
    // The rows give the order of the menu, and a true in the last column puts a separator after
    // that entry. QT_TR_NOOP only marks the titles for the translation tools; the lookup is the
    // tr() in the loop, so a title without the mark would stay untranslated.
    const struct
    {
        const char *icon;
        const char *title;
        int key;
        bool separator;
    } inserts[] = {
            {"insert-image", QT_TR_NOOP("&Image"), actImage, false},
            {"insert-text", QT_TR_NOOP("&Footnote"), actNote, false},
            {"insert-link", QT_TR_NOOP("&Hyperlink"), actLink, true},
            {"", QT_TR_NOOP("&Body"), actBody, false},
            {"insert-object", QT_TR_NOOP("&Section"), actSection, false},
            {"", QT_TR_NOOP("&Title"), actTitle, false},
            {"", QT_TR_NOOP("&Epigraph"), actEpigraph, false},
            {"", QT_TR_NOOP("&Annotation"), actAnnot, false},
            {"", QT_TR_NOOP("S&ubtitle"), actSubtitle, false},
            {"", QT_TR_NOOP("&Cite"), actCite, false},
            {"", QT_TR_NOOP("&Poem"), actPoem, false},
            {"", QT_TR_NOOP("Sta&nza"), actStanza, false},
            {"", QT_TR_NOOP("Auth&or"), actAuthor, false},
            {"", QT_TR_NOOP("&Date"), actDate, true},
            {"", QT_TR_NOOP("Si&mple text"), actSimpleText, false},
    };
    for (const auto &insert : inserts) {
        act = plain(QLatin1String(insert.icon), tr(insert.title), this);
        serve(insert.key, act, false);
        menu->addAction(act);
        if (insert.separator)
            menu->addSeparator();
    }
    act = web(QString(), tr("Pa&ragraph"), QWebPage::InsertParagraphSeparator);
    serve(actParagraph, act, false);
    menu->addAction(act);

    // Format: enabled in the text mode only.
    menu = menuBar()->addMenu(tr("Fo&rmat"));
    m_dock->addMenu(menu);

    act = web(QStringLiteral("edit-clear"), tr("C&lear format"), QWebPage::RemoveFormat);
    serve(actClearFormat, act, false);
    menu->addAction(act);
    menu->addSeparator();

    const struct
    {
        const char *icon;
        const char *title;
        QWebPage::WebAction action;
        QKeySequence::StandardKey shortcut;
        int key;
    } formats[] = {
            {"format-text-bold", QT_TR_NOOP("&Bold"), QWebPage::ToggleBold, QKeySequence::Bold,
             actTextBold},
            {"format-text-italic", QT_TR_NOOP("&Italic"), QWebPage::ToggleItalic,
             QKeySequence::Italic, actTextItalic},
            {"format-text-strikethrough", QT_TR_NOOP("&Strikethrough"),
             QWebPage::ToggleStrikethrough, QKeySequence::UnknownKey, actTextStrike},
            {"format-text-superscript", QT_TR_NOOP("Su&perscript"), QWebPage::ToggleSuperscript,
             QKeySequence::UnknownKey, actTextSup},
            {"format-text-subscript", QT_TR_NOOP("Subscrip&t"), QWebPage::ToggleSubscript,
             QKeySequence::UnknownKey, actTextSub},
    };
    for (const auto &format : formats) {
        act = web(QLatin1String(format.icon), tr(format.title), format.action);
        act->setCheckable(true);
        // UnknownKey marks the formats for which Qt has no standard shortcut; they are left
        // without one.
        if (format.shortcut != QKeySequence::UnknownKey)
            act->setShortcuts(format.shortcut);
        serve(format.key, act, false);
        menu->addAction(act);
    }

    act = plain(QStringLiteral("utilities-terminal"), tr("&Code"), this);
    act->setCheckable(true);
    serve(actTextCode, act, false);
    menu->addAction(act);
    menu->addSeparator();

    // From here to the end of the menu the actions are children of the text view, not of the
    // window, and are deleted with it.
    act = plain(QStringLiteral("format-indent-more"), tr("Create s&ection"), text);
    serve(actCreateSection, act, false);
    menu->addAction(act);

    act = plain(QStringLiteral("format-indent-less"), tr("&Remove section"), text);
    serve(actDeleteSection, act, false);
    menu->addAction(act);

    act = plain(QStringLiteral("format-justify-center"), tr("&Make title"), text);
    serve(actCreateTitle, act, false);
    menu->addAction(act);

    act = plain(QString(), tr("Split Sectio&n"), text);
    act->setStatusTip(tr("Make what follows the caret's paragraph a section of its own"));
    serve(actSplitSection, act, false);
    menu->addAction(act);

    act = plain(QString(), tr("Mer&ge with Next Section"), text);
    act->setStatusTip(tr("Join the next section to the caret's section"));
    serve(actMergeSection, act, false);
    menu->addAction(act);

    act = plain(QString(), tr("Ren&umber Titles..."), text);
    act->setStatusTip(tr("Give the selected sections numbered titles after a pattern"));
    serve(actRenumberTitles, act, false);
    menu->addAction(act);

    // View
    menu = menuBar()->addMenu(tr("&View"));
    tool->addSeparator();
    // The group keeps one mode checked at a time, in the menu and on the toolbar alike, as both
    // show the same actions. The dock also gets each action under its mode.
    auto *modes = new QActionGroup(this);
    modes->setExclusive(true);
    const struct
    {
        const char *icon;
        const char *title;
        int mode;
    } views[] = {
            {"x-office-document", QT_TR_NOOP("&Text"), FbMainDock::ModeText},
            {"document-properties", QT_TR_NOOP("&Head"), FbMainDock::ModeHead},
            {"text-x-generic", QT_TR_NOOP("&XML"), FbMainDock::ModeXml},
    };
    for (const auto &view : views) {
        act = new FbModeAction(m_dock, view.mode, themeIcon(QLatin1String(view.icon)),
                               tr(view.title));
        modes->addAction(act);
        m_dock->addModeAction(view.mode, act);
        menu->addAction(act);
        tool->addAction(act);
        // Has to agree with the mode the constructor sets after this function, which is the text
        // view.
        act->setChecked(view.mode == FbMainDock::ModeText);
    }
    menu->addSeparator();

    act = plain(QStringLiteral("zoom-in"), tr("Zoom &in"), this);
    act->setShortcuts(QKeySequence::ZoomIn);
    serve(actZoomIn, act, true);
    menu->addAction(act);

    act = plain(QStringLiteral("zoom-out"), tr("Zoom &out"), this);
    act->setShortcuts(QKeySequence::ZoomOut);
    serve(actZoomOut, act, true);
    menu->addAction(act);

    act = plain(QStringLiteral("zoom-original"), tr("Zoom ori&ginal"), this);
    serve(actZoomReset, act, true);
    menu->addAction(act);
    menu->addSeparator();

    const struct
    {
        const char *title;
        int key;
    } panels[] = {
            {QT_TR_NOOP("&Contents"), actContents},     {QT_TR_NOOP("&Pictures"), actPictures},
            {QT_TR_NOOP("&Footnotes"), actFootnotes},   {QT_TR_NOOP("P&roblems"), actProblems},
            {QT_TR_NOOP("&Web inspector"), actInspect},
    };
    for (const auto &panel : panels) {
        act = plain(QString(), tr(panel.title), this);
        act->setCheckable(true);
        serve(panel.key, act, false);
        menu->addAction(act);
    }

    // Tools: book-making jobs on the text, enabled in the text mode only.
    menu = menuBar()->addMenu(tr("&Tools"));
    m_dock->addMenu(menu);
    act = plain(QString(), tr("Make &Notes from Markers..."), text);
    act->setStatusTip(tr("Make real notes of markers such as [1] and the notes written "
                         "after them"));
    serve(actNotesFromMarkers, act, false);
    menu->addAction(act);

    act = plain(QString(), tr("Clean &Up..."), text);
    act->setStatusTip(
            tr("Repair the typography, spaces, scanning faults and structure of the book"));
    serve(actCleanUp, act, false);
    menu->addAction(act);

    // Help
    menuBar()->addSeparator();
    menu = menuBar()->addMenu(tr("&Help"));

    act = plain(QStringLiteral("help-about"), tr("&About"), this);
    act->setStatusTip(tr("Show the application's About box"));
    connect(act, &QAction::triggered, this, &FbMainWindow::about);
    menu->addAction(act);

    act = plain(QString(), tr("About &Qt"), this);
    act->setStatusTip(tr("Show the Qt library's About box"));
    connect(act, &QAction::triggered, qApp, &QApplication::aboutQt);
    menu->addAction(act);

    // The edit toolbar belongs to whichever view is current.
    m_toolEdit = addToolBar(tr("Edit"));
    m_toolEdit->setIconSize(QSize(24, 24));
    m_toolEdit->setMovable(false);
    m_toolEdit->addSeparator();
    m_dock->setToolbar(m_toolEdit);
}
