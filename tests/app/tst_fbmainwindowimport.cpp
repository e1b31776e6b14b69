/*
 * Checks how a main window takes in a text file or a broken .docx instead of a book in its own
 * format. A source is written to a temporary folder and reaches the window as a constructor
 * argument, a dropped URL or a recent files entry; the page, file name, modified state, error and
 * log are then compared with what is expected. The helpers in the unnamed namespace reach the log,
 * menus and drop handling from outside. init() and cleanup() keep settings and windows from
 * passing from one row to the next.
 */
#include "fbapplication.h"
#include "fblogdock.h"
#include "fbmaindock.h"
#include "fbmainwindow.h"
#include "fbtestsupport.h"
#include "fbtestwindow.h"

#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The two Chapter lines become the two sections that opened() looks for in the log, so its
// expected count has to follow any change of headings here.
const char story[]
        = "Chapter 1\n\nIt was a dark and stormy night.\n\nChapter 2\n\nDawn came late.\n";

// The lines of the window's message log.
QStringList logLines(FbMainWindow *window)
{
    QStringList lines;
    // A window without a log dock gives an empty list.
    if (auto *log = window->findChild<FbLogDock *>()) {
        for (int i = 0; i < log->model()->rowCount(); ++i)
            lines << log->model()->index(i, 0).data().toString();
    }
    return lines;
}

// Asks the application for its windows, so cleanup() also reaches those left behind when a failed
// check returned early.
QList<FbMainWindow *> windows()
{
    QList<FbMainWindow *> list;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<FbMainWindow *>(widget))
            list << window;
    }
    return list;
}

bool dropUrls(QWidget *target, const QList<QUrl> &urls)
{
    QMimeData data;
    data.setUrls(urls);
    const QPoint point = target->rect().center();
    // Qt hands a widget a drop only after it has accepted the drag, so a refused enter event ends
    // the attempt with false and no drop is sent.
    QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

// Texts are compared with their ampersands, as in &File, and only entries directly in the menu are
// searched, not those of its submenus. Null means no match.
QAction *menuAction(FbMainWindow *window, const QString &menuText, const QString &text)
{
    for (QAction *menu : window->menuBar()->actions()) {
        if (menu->text() != menuText || !menu->menu())
            continue;
        for (QAction *action : menu->menu()->actions()) {
            if (action->text() == text)
                return action;
        }
    }
    return nullptr;
}

} // namespace

// Documents of other formats opened in a window, whichever way: each becomes a new
// book named after its source, modified and not yet saved, with what the import did in
// the message log.
class TestFbMainWindowImport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void opened_data();
    void opened();
    void failedImportKeepsWindow();
    void importMenu();

private:
    QScopedPointer<QTemporaryDir> m_dir;
};

void TestFbMainWindowImport::init()
{
    // Replacing the pointer deletes the previous row's folder with its files.
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    QSettings().clear();
}

void TestFbMainWindowImport::cleanup()
{
    // Guarded pointers: if deleting one window takes another with it, that entry turns null and
    // deleting it does nothing.
    QList<QPointer<FbMainWindow>> open;
    for (FbMainWindow *window : windows())
        open << window;
    // Deleted, not closed: no window asks to save its imported book.
    for (const QPointer<FbMainWindow> &window : qAsConst(open))
        delete window.data();
    // Objects passed to deleteLater() would otherwise wait for an event loop; here they go before
    // the next row starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestFbMainWindowImport::opened_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("command line") << "command line";
    QTest::newRow("drop") << "drop";
    QTest::newRow("open recent") << "recent";
}

void TestFbMainWindowImport::opened()
{
    QFETCH(QString, way);
    const QString source = m_dir->filePath("story.txt");
    QFile file(source);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(story);
    file.close();

    FbMainWindow *window = nullptr;
    if (way == QLatin1String("command line")) {
        window = new FbMainWindow(source);
        window->show();
    } else {
        auto *first = new FbMainWindow(QString());
        first->show();
        if (way == QLatin1String("drop")) {
            QVERIFY(dropUrls(first, {QUrl::fromLocalFile(source)}));
        } else {
            // The entry is stored before the new window is built, so that window starts with it in
            // the settings.
            QSettings().setValue("recentFiles", QStringList{source});
            delete first;
            first = new FbMainWindow(QString());
            first->show();
            QAction *recent = menuAction(first, "&File", "Open &Recent");
            QVERIFY(recent);
            // value(0) gives null for an empty menu, which the next check reports.
            QAction *item = recent->menu()->actions().value(0);
            QVERIFY(item);
            QCOMPARE(item->data().toString(), source);
            item->trigger();
        }
        window = first;
    }
    // Both waits keep the event loop running, for up to 10 seconds each; the name, state and log
    // are read only once loading has ended.
    QVERIFY(QTest::qWaitFor(
            [&] { return pageText(window).contains("It was a dark and stormy night."); }, 10000));
    QVERIFY(QTest::qWaitFor([&] { return !dockOf(window)->isLoading(); }, 10000));
    QVERIFY(window->isUntitled());
    QCOMPARE(window->fileName(), m_dir->filePath("story.fb2"));
    QVERIFY(window->isWindowModified());
    QVERIFY(window->openError().isEmpty());
    const QStringList log = logLines(window);
    QVERIFY2(log.contains("2 section(s), 0 note(s), 0 picture(s), 0 table(s)."),
             qPrintable(log.join('\n')));
    QVERIFY(log.contains("Heading rule: chapter headings of every kind."));
    // Nothing is written until the user saves.
    QVERIFY(!QFile::exists(m_dir->filePath("story.fb2")));
}

void TestFbMainWindowImport::failedImportKeepsWindow()
{
    const QString source = m_dir->filePath("broken.docx");
    QFile file(source);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Starts like a ZIP archive, as a .docx does, but no archive follows. The space ends the \x04
    // escape.
    file.write("PK\x03\x04 not really a document");
    file.close();
    auto *window = new FbMainWindow(source);
    window->show();
    // Read without waiting: the error has to be known by the time show() returns.
    QVERIFY(window->openError().contains("cannot be imported"));
    QVERIFY(window->isUntitled());
    QVERIFY(!window->isWindowModified());
    // Only the source may be in the folder: a failed import leaves no file beside it.
    QVERIFY(QDir(m_dir->path()).entryList(QDir::Files) == QStringList{"broken.docx"});
}

void TestFbMainWindowImport::importMenu()
{
    auto *window = new FbMainWindow(QString());
    QAction *import = menuAction(window, "&File", "&Import...");
    QVERIFY(import);
    QVERIFY(import->isEnabled());
}

int main(int argc, char **argv)
{
    // Declared first, so it outlives the application. Both variables are set before the
    // application or a QSettings can look up its folders.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(config.filePath(QStringLiteral("data"))));
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    FbApplication app(argc, argv);
    TestFbMainWindowImport test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fbmainwindowimport.moc"
