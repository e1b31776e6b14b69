/*
 * Starts a real main window on a small book written to a temporary folder and drives its Contents
 * panel through the View menu. The single test waits until the book is loaded, checks the panel
 * that is already open, then triggers the same menu action twice to close and reopen it. Loading
 * and the tree's refreshes go through the event loop, so those checks poll with the QTRY macros.
 */
#include "fbapplication.h"
#include "fbmaindock.h"
#include "fbmainwindow.h"
#include "fbtextedit.h"
#include "fbtextpage.h"
#include "fbtreemodel.h"
#include "fbtreeview.h"

#include <QDockWidget>
#include <QFile>
#include <QMenuBar>
#include <QPointer>
#include <QTemporaryDir>
#include <QWebFrame>
#include <QtTest>

namespace {

const char *const book
        = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\">"
          "<description><title-info><book-title>Panel</book-title></title-info></description>"
          "<body><section><title><p>Opening</p></title><p>First words</p></section>"
          "<section><title><p>Closing</p></title><p>Last words</p></section></body>"
          "</FictionBook>";

// Searches every menu of the menu bar and returns the first action whose text matches exactly,
// mnemonic ampersand included. Null when there is none.
QAction *viewAction(QMainWindow *window, const QString &text)
{
    for (QAction *menu : window->menuBar()->actions()) {
        if (!menu->menu())
            continue;
        for (QAction *action : menu->menu()->actions()) {
            if (action->text() == text)
                return action;
        }
    }
    return nullptr;
}

// The dock holding the Contents panel, or null.
QDockWidget *treeDock(QMainWindow *window)
{
    for (QDockWidget *dock : window->findChildren<QDockWidget *>()) {
        if (qobject_cast<FbTreeWidget *>(dock->widget()))
            return dock;
    }
    return nullptr;
}

} // namespace

// The program's own Contents panel: opened from the View menu of a main window.
class TestFbTreePanel : public QObject
{
    Q_OBJECT

private slots:
    void contentsFromTheViewMenu();
};

void TestFbTreePanel::contentsFromTheViewMenu()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("panel.fb2"));
    {
        // The inner block closes the file, and so flushes it, before the window opens the path.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(book);
    }
    QPointer<FbMainWindow> window = new FbMainWindow(path);
    window->show();
    FbTextEdit *edit = window->findChild<FbMainDock *>()->textEdit();
    // These words end the book, so once they show up all of the text has arrived.
    QTRY_VERIFY_WITH_TIMEOUT(edit->page()->mainFrame()->toPlainText().contains("Last words"),
                             10000);

    // Text mode opens the panel, docked on the left, with the book's tree.
    QAction *contents = viewAction(window, QStringLiteral("&Contents"));
    QVERIFY(contents);
    QVERIFY(contents->isEnabled());
    QTRY_VERIFY(contents->isChecked());
    QPointer<QDockWidget> dock = treeDock(window);
    QVERIFY(dock);
    QCOMPARE(window->dockWidgetArea(dock), Qt::LeftDockWidgetArea);
    FbTreeView *tree = qobject_cast<FbTreeWidget *>(dock->widget())->tree();
    // The body is the only top-level row; the description gets none.
    QTRY_VERIFY(tree->model() && tree->model()->rowCount() == 1);
    const QModelIndex body = tree->model()->index(0, 0);
    QCOMPARE(tree->model()->rowCount(body), 2);
    QCOMPARE(tree->model()->index(1, 0, body).data().toString(),
             QStringLiteral("<section> Closing "));

    // The View menu closes it and opens it again.
    contents->trigger();
    QVERIFY(!contents->isChecked());
    // Closing destroys the dock instead of hiding it, so the old tree pointer must not be used
    // from here on; it is fetched again below.
    QTRY_VERIFY(dock.isNull());
    QVERIFY(!treeDock(window));
    contents->trigger();
    QVERIFY(contents->isChecked());
    dock = treeDock(window);
    QVERIFY(dock);
    tree = qobject_cast<FbTreeWidget *>(dock->widget())->tree();
    QTRY_VERIFY(tree->model() && tree->model()->rowCount() == 1);
    window->close();
    // Does nothing if closing has already deleted the window, because the QPointer is null then.
    delete window.data();
}

int main(int argc, char **argv)
{
    // The window settings go to a folder of this run, never to the user's own.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    // Recovery copies too.
    qputenv("XDG_DATA_HOME", QFile::encodeName(config.filePath(QStringLiteral("data"))));
    // Constructed after both variables are set, so that paths looked up at startup already lead to
    // the temporary folder, and destroyed before that folder is removed.
    FbApplication app(argc, argv);
    TestFbTreePanel test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fbtreepanel.moc"
