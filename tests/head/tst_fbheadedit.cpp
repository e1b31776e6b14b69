/*
 * Drives the header tree through its view, menu actions and dialogs, and checks that what happens
 * there reaches the web page underneath and the page's undo stack. A new window with the same
 * small book is built before a test runs, so edits don't carry over from one to the next. Tests
 * that look up cells call updateTree() first, because the view has no model until then. find()
 * reads the tree's side and dom() the page's side, which lets a test compare the two after an
 * edit. Dialogs are answered by a callback given to onModal() ahead of the call that opens them.
 */
#include "fbactions.h"
#include "fbheadedit.h"
#include "fbheaditem.h"
#include "fbheadmodel.h"
#include "fbschemaelement.h"
#include "fbtesthead.h"
#include "fbtextedit.h"
#include "fbtextpage.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QSignalSpy>
#include <QToolBar>
#include <QUndoStack>
#include <QWebElement>
#include <QWebFrame>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Expected positions and counts below depend on this page. title-info holds genre, author,
// book-title, annotation and lang in that order, at positions 0 to 4, and the author has a first
// and a last name only. Adding or moving a field here means working out the rows of append_data()
// again.
const char *const descriptionPage = R"(<html><head>
<style>body fb\:description { display: none; }</style></head><body>
<fb:description>
<fb:title-info>
<fb:genre>sf</fb:genre>
<fb:author><fb:first-name>Ann</fb:first-name><fb:last-name>Lee</fb:last-name></fb:author>
<fb:book-title>Stars</fb:book-title>
<fb:annotation><p>About it.</p></fb:annotation>
<fb:lang>en</fb:lang>
</fb:title-info>
<fb:document-info><fb:id>book-1</fb:id></fb:document-info>
</fb:description>
<fb:body><fb:section><p>Text</p></fb:section></fb:body>
</body></html>)";

} // namespace

using FbTestHead::childTags;
using FbTestHead::onModal;

class TestFbHeadEdit : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() and cleanup() around each data row too, not just around each test
    // function.
    void init();
    void cleanup();

    void actions();
    void updateTreeOpensTwoLevels();
    void topRowStaysOpen();
    void columnsShowTheirContent_data();
    void columnsShowTheirContent();
    void genreListShowsCodes();
    void statusShowsDocumentation();
    void append_data();
    void append();
    void appendRefusesBadName();
    void removeAndUndo();
    void removeDescriptionRow();
    void editMenuUndo();
    void editMenuClipboard_data();
    void editMenuClipboard();
    void editMenuFindReplace();
    void activateOpensEditor_data();
    void activateOpensEditor();
    void activateAuthor();
    void editCurrent_data();
    void editCurrent();

private:
    // The path is a chain of element names joined by slashes, and the empty path is the top row.
    // Column 0 holds the element's key, 1 its value and 2 an extra such as the genre match.
    QModelIndex find(const QString &path, int column = 0) const;
    // Selectors have to escape the colon of the prefix, which is written "fb\\:" in a C++ string.
    QWebElement dom(const QString &selector) const;

    std::unique_ptr<QMainWindow> m_window;
    // These two are set again by init() and not cleared by cleanup(), so they are good only while
    // a test runs.
    FbTextEdit *m_text = nullptr;
    FbHeadEdit *m_head = nullptr;
};

void TestFbHeadEdit::init()
{
    // The window has to exist first, since both editors take it as a constructor argument.
    m_window.reset(new QMainWindow);
    m_text = new FbTextEdit(m_window.get(), m_window.get());
    m_text->page()->mainFrame()->setHtml(QString::fromUtf8(descriptionPage));
    m_head = new FbHeadEdit(m_window.get(), m_text);
    m_window->setCentralWidget(m_head);
    m_window->show();
    m_window->activateWindow();
    // Qt matches shortcuts only in the active window, and the Delete and Ctrl+Z tests send such
    // keys to the tree. If the window does not become active, the check returns from here and Qt
    // Test skips the test function.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    m_head->setFocus();
}

void TestFbHeadEdit::cleanup()
{
    m_window.reset();
}

QModelIndex TestFbHeadEdit::find(const QString &path, int column) const
{
    // The model is fetched anew on each call because updateTree() replaces it. For the same reason
    // an index found before a rebuild must be looked up again afterwards.
    return FbTestHead::find(qobject_cast<FbHeadModel *>(m_head->model()), path, column);
}

QWebElement TestFbHeadEdit::dom(const QString &selector) const
{
    // Gives the first match in document order, or a null element when nothing matches. The result
    // is a handle to the live element, so a test can keep it and watch later edits through it.
    return m_text->page()->mainFrame()->documentElement().findFirst(selector);
}

void TestFbHeadEdit::actions()
{
    // The tree stays without a model until updateTree() is called, yet its actions already exist.
    QVERIFY(!m_head->model());
    QCOMPARE(m_head->contextMenuPolicy(), Qt::ActionsContextMenu);

    QAction *append = nullptr;
    QAction *remove = nullptr;
    for (QAction *action : m_head->actions()) {
        if (action->text() == QLatin1String("&Append"))
            append = action;
        if (action->text() == QLatin1String("&Delete"))
            remove = action;
        // The menu must not offer a modify entry; editing starts by activating a cell or through
        // editCurrent().
        QVERIFY(action->text() != QLatin1String("&Modify"));
    }
    QVERIFY(append && remove);
    QCOMPARE(append->shortcut(), QKeySequence(Qt::Key_Insert));
    QCOMPARE(append->shortcutContext(), Qt::WidgetShortcut);
    QCOMPARE(remove->shortcut(), QKeySequence(Qt::Key_Delete));
    QCOMPARE(remove->priority(), QAction::LowPriority);

    QToolBar tool;
    // Connecting must clear the bar first. The size of 3 below leaves room for the separator,
    // append and remove, and none for this action.
    tool.addAction(QStringLiteral("left over"));
    m_head->connectActions(&tool);
    const QList<QAction *> shown = tool.actions();
    QCOMPARE(shown.size(), 3);
    QVERIFY(shown.at(0)->isSeparator());
    QCOMPARE(shown.at(1), append);
    QCOMPARE(shown.at(2), remove);
    m_head->disconnectActions();
    // Disconnecting leaves the view's own actions usable, unlike the registered Edit actions,
    // which editMenuUndo() expects to be disabled.
    QVERIFY(append->isEnabled());
}

void TestFbHeadEdit::updateTreeOpensTwoLevels()
{
    m_head->updateTree();
    QVERIFY(qobject_cast<FbHeadModel *>(m_head->model()));
    QVERIFY(m_head->isExpanded(find("")));
    // Open are the top row and the rows right below it. An author sits one level deeper and starts
    // closed, so tests that measure its children have to expand it.
    QVERIFY(m_head->isExpanded(find("title-info")));
    QVERIFY(m_head->isExpanded(find("document-info")));
    QVERIFY(!m_head->isExpanded(find("title-info/author")));

    // A second call replaces the model and shows what the page holds now.
    QPointer<QAbstractItemModel> old = m_head->model();
    // The page is changed behind the tree's back, so only a new reading can bring "Moons" into the
    // cell.
    dom("fb\\:book-title").setPlainText("Moons");
    m_head->updateTree();
    // QPointer turns null when its object is destroyed, so the old model must be gone by the time
    // updateTree() returns.
    QVERIFY(old.isNull());
    QCOMPARE(find("title-info/book-title", 1).data().toString(), QStringLiteral("Moons"));
}

void TestFbHeadEdit::columnsShowTheirContent_data()
{
    QTest::addColumn<QString>("path"); // a row whose name and value must show in full
    QTest::newRow("document id") << "document-info/id";
    QTest::newRow("genre code") << "title-info/genre";
    QTest::newRow("author's name, opened") << "title-info/author/first-name";
}

// The element and value columns are as wide as their texts; the last one stretches.
void TestFbHeadEdit::columnsShowTheirContent()
{
    QFETCH(QString, path);
    // The long texts go into the page before updateTree(), so they are there when the tree is
    // first read.
    dom("fb\\:document-info > fb\\:id").setPlainText("quillfold-a-long-document-identifier-1");
    dom("fb\\:genre").setPlainText("sf_fantasy_city");
    m_head->updateTree();
    // Drops the last part of the path: "title-info/author/first-name" gives "title-info/author",
    // and "document-info/id" gives "document-info".
    const QString parent = path.section(QLatin1Char('/'), 0, -2);
    // A cell inside a closed row has an empty rectangle, so the parent is opened before measuring.
    // This matters for the author, which updateTree() leaves closed.
    m_head->expand(find(parent));
    // Lets queued layout and resize work run before the widths are read.
    QCoreApplication::processEvents();
    for (int column : {0, 1}) {
        const QModelIndex index = find(path, column);
        QVERIFY(index.isValid());
        const QRect cell = m_head->visualRect(index);
        const int needed = m_head->fontMetrics().horizontalAdvance(index.data().toString());
        // The bare text width is the lower limit; cell margins are not counted in it.
        QVERIFY2(cell.width() >= needed,
                 qPrintable(QStringLiteral("column %1 is %2 wide for \"%3\" (%4)")
                                    .arg(column)
                                    .arg(cell.width())
                                    .arg(index.data().toString())
                                    .arg(needed)));
    }
    QVERIFY(m_head->header()->stretchLastSection());
}

// The genre list is wide enough for its longest "name (code)".
void TestFbHeadEdit::genreListShowsCodes()
{
    m_head->updateTree();
    const QModelIndex index = find("title-info/genre", 1);
    QVERIFY(index.isValid());
    QStyleOptionViewItem option;
    // The delegate is asked directly, so the view does not know about this editor and will not
    // close it. That is why the test deletes it at the end.
    QWidget *editor = m_head->itemDelegate()->createEditor(m_head->viewport(), option, index);
    auto *combo = qobject_cast<QComboBox *>(editor);
    QVERIFY(combo);
    int widest = 0;
    // Measures with the font of the popup list, not of the closed box, because the list is what
    // has to fit the text.
    for (int row = 0; row < combo->count(); ++row)
        widest = qMax(widest, combo->view()->fontMetrics().horizontalAdvance(combo->itemText(row)));
    QVERIFY2(combo->view()->minimumWidth() >= widest,
             qPrintable(QStringLiteral("%1 < %2").arg(combo->view()->minimumWidth()).arg(widest)));
    delete editor;
}

void TestFbHeadEdit::topRowStaysOpen()
{
    m_head->updateTree();
    m_head->collapse(find(""));
    // Collapsing the top row must have no lasting effect. The same call on title-info below shows
    // that other rows can still be closed.
    QVERIFY(m_head->isExpanded(find("")));
    m_head->collapse(find("title-info"));
    QVERIFY(!m_head->isExpanded(find("title-info")));
}

void TestFbHeadEdit::statusShowsDocumentation()
{
    m_head->updateTree();
    // The spy starts after updateTree(), so signals sent while the tree is built do not count
    // towards the single one expected.
    QSignalSpy status(m_head, &FbHeadEdit::status);
    m_head->setCurrentIndex(find("title-info"));
    QCOMPARE(status.count(), 1);
    const QString doc
            = FbSchemaElement().element("description").element("title-info").documentation();
    // Without this check two empty texts would compare equal and the test would prove nothing.
    QVERIFY(!doc.isEmpty());
    QCOMPARE(status.last().at(0).toString(), doc);

    m_head->setCurrentIndex(find("title-info/author/first-name"));
    // A row without documentation must still send a signal, with an empty text. Otherwise the last
    // one recorded would still be that of title-info.
    QCOMPARE(status.last().at(0).toString(), QString());
}

void TestFbHeadEdit::append_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("parent"); // selector of the element that gets the child
    QTest::addColumn<int>("position"); // of the new element among the parent's children

    // What the fixture's title-info and author do not hold yet, or may hold again.
    const QStringList titleInfo{"genre",     "author",   "keywords",   "date",
                                "coverpage", "src-lang", "translator", "sequence"};
    const QStringList author{"middle-name", "nickname", "home-page", "email"};
    // The position counts from 0 in the list before the insertion. Keywords belong after the
    // annotation (3) and before lang, so they take 4 and lang moves to 5.
    QTest::newRow("title-info offers its fields") << "title-info" << titleInfo << "keywords"
                                                  << "fb\\:title-info" << 4;
    // A name field cannot hold children, so the new element goes into the author. Email follows
    // first-name (0) and last-name (1) and lands at 2.
    QTest::newRow("first name: sibling in the author")
            << "title-info/author/first-name" << author << "email"
            << "fb\\:title-info > fb\\:author" << 2;
    QTest::newRow("annotation: works on its parent")
            << "title-info/annotation" << titleInfo << "date"
            << "fb\\:title-info" << 4;
    // src-lang comes after lang (4), which makes it the last child, at 5.
    QTest::newRow("value column current") << "title-info/book-title" << titleInfo << "src-lang"
                                          << "fb\\:title-info" << 5;
    // A repeated field goes behind the one already there: genre is at 0, the new one at 1, and the
    // author moves to 2.
    QTest::newRow("genre after the genre") << "title-info" << titleInfo << "genre"
                                           << "fb\\:title-info" << 1;
}

void TestFbHeadEdit::append()
{
    QFETCH(QString, current);
    QFETCH(QStringList, offered);
    QFETCH(QString, typed);
    QFETCH(QString, parent);
    QFETCH(int, position);

    m_head->updateTree();
    // The value column is made current in all rows of the table, so appending must not depend on
    // the key column being current.
    m_head->setCurrentIndex(find(current, 1));
    QWebElement owner = dom(parent);
    const QStringList before = childTags(owner);

    QStringList seen;
    // The callback is set up before appendNode is invoked, because the result is compared as soon
    // as that call returns.
    onModal([&](QDialog *dlg) {
        auto combo = dlg->findChild<QComboBox *>();
        for (int i = 0; i < combo->count(); ++i)
            seen.append(combo->itemText(i));
        // The name is entered as text instead of picked from the list, so the same code also
        // allows names that are not offered.
        combo->setEditText(typed);
        dlg->accept();
    });
    // The slot is called by its name as a string, so renaming it would not be noticed by the
    // compiler.
    QMetaObject::invokeMethod(m_head, "appendNode");

    QCOMPARE(seen, offered);
    QStringList after = before;
    // Builds the expected list from the old one, so the check also fails if any other child was
    // moved or lost.
    after.insert(position, typed);
    QCOMPARE(childTags(owner), after);
    auto model = qobject_cast<FbHeadModel *>(m_head->model());
    // The new row must become the current one, ready for entering its value.
    QCOMPARE(model->item(m_head->currentIndex())->name(), typed);
    QVERIFY(!m_text->page()->undoStack()->isClean());
}

void TestFbHeadEdit::appendRefusesBadName()
{
    m_head->updateTree();
    m_head->setCurrentIndex(find("title-info"));
    const QString before = dom("fb\\:description").toOuterXml();
    bool stayedOpen = false;
    onModal([&](QDialog *dlg) {
        // The text holds quotes and angle brackets, which cannot be part of an element name and
        // would turn into markup if pasted into the page.
        dlg->findChild<QComboBox *>()->setEditText("x\"><img src=y onerror=alert(1)>");
        dlg->accept();
        // Accepting must leave the dialog open. Its state is noted before reject(), which is what
        // finally ends the modal call.
        stayedOpen = dlg->isVisible();
        dlg->reject();
    });
    QMetaObject::invokeMethod(m_head, "appendNode");
    QVERIFY(stayedOpen);
    QCOMPARE(dom("fb\\:description").toOuterXml(), before);
    // A refused name must not leave even an empty step on the undo stack.
    QCOMPARE(m_text->page()->undoStack()->count(), 0);
}

void TestFbHeadEdit::removeAndUndo()
{
    m_head->updateTree();
    QSignalSpy modified(m_head, &FbHeadEdit::modificationChanged);
    QWebElement titleInfo = dom("fb\\:title-info");
    const QStringList before = childTags(titleInfo);

    m_head->setCurrentIndex(find("title-info/lang", 1));
    // The key goes to the tree itself, so the shortcut of the delete action is tested along with
    // the removal.
    QTest::keyClick(m_head, Qt::Key_Delete);
    QStringList expected = before;
    expected.removeOne("lang");
    QCOMPARE(childTags(titleInfo), expected);
    // One removal must report the change once, with true for modified.
    QCOMPARE(modified.count(), 1);
    QCOMPARE(modified.last().at(0).toBool(), true);

    // Records where the current cell landed once its own row was deleted. The undo must keep it at
    // this row and not jump to the top.
    const int currentRow = m_head->currentIndex().row();
    QVERIFY(currentRow >= 0);
    // The view's own undo reaches the page's stack and the tree follows.
    QTest::keyClick(m_head, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(childTags(titleInfo), before);
    QVERIFY(find("title-info/lang").isValid());
    // Undoing the only step brings the stack back to its clean state, so the last signal carries
    // false.
    QCOMPARE(modified.last().at(0).toBool(), false);
    QVERIFY(m_head->isExpanded(find("title-info")));
    // The tree is read again, and the current cell is where it was.
    QCOMPARE(m_head->currentIndex().row(), currentRow);
    QCOMPARE(m_head->currentIndex().column(), 1);
    QCOMPARE(m_head->currentIndex().parent(), find("title-info"));
}

void TestFbHeadEdit::removeDescriptionRow()
{
    m_head->updateTree();
    // The whole page is compared, since deleting the top row would take the complete description
    // with it.
    const QString before = m_text->page()->mainFrame()->toHtml();
    m_head->setCurrentIndex(find(""));
    QTest::keyClick(m_head, Qt::Key_Delete);
    QCOMPARE(m_text->page()->mainFrame()->toHtml(), before);
    QCOMPARE(m_head->model()->rowCount(), 1);
}

void TestFbHeadEdit::activateOpensEditor_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("editor");

    QTest::newRow("book title value") << "title-info/book-title" << 1 << true;
    QTest::newRow("genre value") << "title-info/genre" << 1 << true;
    // Column 2 has an editor for a genre only; the same column of a book title must stay closed.
    QTest::newRow("genre match") << "title-info/genre" << 2 << true;
    QTest::newRow("key column") << "title-info/book-title" << 0 << false;
    QTest::newRow("extra of a title") << "title-info/book-title" << 2 << false;
}

void TestFbHeadEdit::activateOpensEditor()
{
    QFETCH(QString, path);
    QFETCH(int, column);
    QFETCH(bool, editor);

    m_head->updateTree();
    const QModelIndex index = find(path, column);
    m_head->setCurrentIndex(index);
    // The signal is sent by hand because it depends on the platform whether a single or a double
    // click activates a cell.
    emit static_cast<QAbstractItemView *>(m_head)->activated(index);
    // An open in-place editor is a visible child of the viewport.
    bool open = false;
    // The search goes through all levels below the viewport, and hidden children are not taken for
    // an open editor.
    for (QWidget *w : m_head->viewport()->findChildren<QWidget *>())
        open = open || w->isVisible();
    QCOMPARE(open, editor);
}

void TestFbHeadEdit::activateAuthor()
{
    m_head->updateTree();
    const QModelIndex author = find("title-info/author", 1);
    QMap<QString, QString> shown;
    onModal([&](QDialog *dlg) {
        // The line edits carry the element names as object names. Their texts are stored before
        // the two changes below, so they show what the dialog was filled with.
        for (QLineEdit *edit : dlg->findChildren<QLineEdit *>())
            shown.insert(edit->objectName(), edit->text());
        dlg->findChild<QLineEdit *>("middle-name")->setText("May");
        dlg->findChild<QLineEdit *>("first-name")->setText("Anna");
        dlg->accept();
    });
    emit static_cast<QAbstractItemView *>(m_head)->activated(author);

    QCOMPARE(shown.value("first-name"), QStringLiteral("Ann"));
    QCOMPARE(shown.value("last-name"), QStringLiteral("Lee"));
    QCOMPARE(shown.value("email"), QString());
    QWebElement element = dom("fb\\:title-info > fb\\:author");
    // The middle name goes between the two existing ones, and no elements appear for fields that
    // were not filled in.
    QCOMPARE(childTags(element), (QStringList{"first-name", "middle-name", "last-name"}));
    // The author's value is put together as last, first and middle name, so "Lee Ann" becomes "Lee
    // Anna May".
    QCOMPARE(find("title-info/author", 1).data().toString(), QStringLiteral("Lee Anna May"));
    // Changing one name and adding another must count as a single step, so one undo takes back
    // both.
    QCOMPARE(m_text->page()->undoStack()->count(), 1);
    m_text->page()->undoStack()->undo();
    // The handle was taken before the undo, so the names must be restored inside the same author
    // element. A replaced author would still show three names here.
    QCOMPARE(childTags(element), (QStringList{"first-name", "last-name"}));
    QCOMPARE(find("title-info/author", 1).data().toString(), QStringLiteral("Lee Ann"));
}

void TestFbHeadEdit::editCurrent_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("after"); // the value once "New" is accepted

    QTest::newRow("value written back") << "title-info/book-title"
                                        << "Stars"
                                        << "New";
    // An author's value is composed from its child elements, so a text typed for the whole row has
    // nowhere to go and is dropped.
    QTest::newRow("author keeps its names") << "title-info/author"
                                            << "Lee Ann"
                                            << "Lee Ann";
}

void TestFbHeadEdit::editCurrent()
{
    QFETCH(QString, path);
    QFETCH(QString, shown);
    QFETCH(QString, after);

    m_head->updateTree();
    QString seen;
    onModal([&](QDialog *dlg) {
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Modify tag"));
        auto edit = dlg->findChild<QLineEdit *>();
        seen = edit->text();
        edit->setText("New");
        dlg->accept();
    });
    // The index is in the key column, yet the dialog shows and changes the value of that row.
    m_head->editCurrent(find(path));
    QCOMPARE(seen, shown);
    QCOMPARE(find(path, 1).data().toString(), after);
    // Equal texts mean that nothing was written, so the stack stays empty. "Stars" to "New" gives
    // one step, "Lee Ann" kept gives none.
    QCOMPARE(m_text->page()->undoStack()->count(), shown == after ? 0 : 1);
}

namespace {

// The main window's Edit actions, registered the way the window does it.
struct EditActions
{
    explicit EditActions(FbHeadEdit *head)
    {
        for (int key :
             {actUndo, actRedo, actCut, actCopy, actPaste, actFind, actReplace, actPasteText}) {
            // The tree is the parent and deletes the actions, so this struct may go out of scope
            // while they are still registered.
            actions[key] = new QAction(head);
            // They start disabled, so an enabled action later on proves that the view switched it
            // on.
            actions[key]->setEnabled(false);
            head->setAction(key, actions[key]);
        }
    }
    QMap<int, QAction *> actions;
};

} // namespace

void TestFbHeadEdit::editMenuUndo()
{
    m_head->updateTree();
    EditActions edit(m_head);
    QToolBar tool;
    m_head->connectActions(&tool);
    QAction *undo = edit.actions[actUndo];
    QAction *redo = edit.actions[actRedo];
    QVERIFY(tool.actions().contains(undo));
    QVERIFY(!undo->isEnabled());
    // Paste (no style) is the text view's only.
    QVERIFY(!edit.actions[actPasteText]->isEnabled());

    auto *model = qobject_cast<FbHeadModel *>(m_head->model());
    // An edit through the model must reach the page as an undoable step, which in turn enables the
    // undo action.
    QVERIFY(model->setData(find("title-info/book-title", 1), QStringLiteral("Moons")));
    QVERIFY(undo->isEnabled());
    undo->trigger();
    QCOMPARE(dom("fb\\:book-title").toPlainText(), QStringLiteral("Stars"));
    QVERIFY(redo->isEnabled());
    redo->trigger();
    QCOMPARE(dom("fb\\:book-title").toPlainText(), QStringLiteral("Moons"));

    // Unbound, the actions do nothing here any more.
    m_head->disconnectActions();
    QVERIFY(!undo->isEnabled());
    // The stack changes without the action this time. Undo stays disabled, so its link to the
    // stack is really cut.
    m_text->page()->undoStack()->undo();
    QVERIFY(!undo->isEnabled());
    // A disabled action ignores trigger(), so it is enabled by hand first. Were it still bound,
    // the redo would bring "Moons" back.
    redo->setEnabled(true);
    redo->trigger();
    QCOMPARE(dom("fb\\:book-title").toPlainText(), QStringLiteral("Stars"));
}

void TestFbHeadEdit::editMenuClipboard_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("value"); // of the cell afterwards
    QTest::addColumn<QString>("clipboard"); // afterwards

    QTest::newRow("copy a value") << int(actCopy) << "title-info/book-title" << 1 << true << "Stars"
                                  << "Stars";
    // A key is copied as the text shown in the cell, not as the bare element name.
    QTest::newRow("copy a key") << int(actCopy) << "title-info/lang" << 0 << true
                                << "<lang> Language"
                                << "<lang> Language";
    QTest::newRow("cut a value") << int(actCut) << "title-info/book-title" << 1 << true << ""
                                 << "Stars";
    // A value is a single line, so the line break from the clipboard becomes a space in the cell
    // while the clipboard keeps it.
    QTest::newRow("paste into a value")
            << int(actPaste) << "title-info/book-title" << 1 << true << "from the clipboard"
            << "from the\nclipboard";
    // When an action is refused, the clipboard still holds the text that the test put there.
    QTest::newRow("no cut from a key")
            << int(actCut) << "title-info/lang" << 0 << false << "<lang> Language"
            << "from the\nclipboard";
    QTest::newRow("no paste into an author")
            << int(actPaste) << "title-info/author" << 1 << false << "Lee Ann"
            << "from the\nclipboard";
}

void TestFbHeadEdit::editMenuClipboard()
{
    QFETCH(int, key);
    QFETCH(QString, path);
    QFETCH(int, column);
    QFETCH(bool, enabled);
    QFETCH(QString, value);
    QFETCH(QString, clipboard);

    m_head->updateTree();
    EditActions edit(m_head);
    // Connecting must also work without a tool bar.
    m_head->connectActions(nullptr);
    // Filled before the cell becomes current, so there is text to paste when the state of the
    // action is checked.
    QApplication::clipboard()->setText(QStringLiteral("from the\nclipboard"));
    const QModelIndex index = find(path, column);
    m_head->setCurrentIndex(index);
    QAction *action = edit.actions[key];
    QCOMPARE(action->isEnabled(), enabled);
    const int steps = m_text->page()->undoStack()->count();
    if (enabled)
        action->trigger();
    // The cell is looked up again instead of using the index from before the edit.
    QCOMPARE(find(path, column).data().toString(), value);
    QCOMPARE(QApplication::clipboard()->text(), clipboard);
    // A changed value is one step to undo.
    const bool changed = key != actCopy && enabled;
    QCOMPARE(m_text->page()->undoStack()->count(), steps + (changed ? 1 : 0));
}

void TestFbHeadEdit::editMenuFindReplace()
{
    m_head->updateTree();
    EditActions edit(m_head);
    m_head->connectActions(nullptr);

    // Find goes from the current cell to the next one holding the text, wrapping.
    m_head->setCurrentIndex(find("title-info/lang", 1));
    onModal([](QDialog *dlg) {
        // The capitals show that the search ignores case. Starting at lang it runs past the end,
        // begins again at the top and meets "Lee Ann" first.
        dlg->findChild<QLineEdit *>()->setText(QStringLiteral("ANN"));
        dlg->accept();
    });
    edit.actions[actFind]->trigger();
    QCOMPARE(m_head->currentIndex(), find("title-info/author", 1));
    // The dialog offers the last text again.
    onModal([](QDialog *dlg) {
        QCOMPARE(dlg->findChild<QLineEdit *>()->text(), QStringLiteral("ANN"));
        dlg->accept();
    });
    edit.actions[actFind]->trigger();
    // The next hit lies inside the author, which is closed after updateTree(), so closed rows are
    // searched as well.
    QCOMPARE(m_head->currentIndex(), find("title-info/author/first-name", 1));

    // Replace changes every editable value that holds the text, as one step.
    onModal([](QDialog *dlg) {
        // The dialog has two line edits, so they are told apart by object name.
        dlg->findChild<QLineEdit *>(QStringLiteral("find"))->setText(QStringLiteral("a"));
        dlg->findChild<QLineEdit *>(QStringLiteral("replace"))->setText(QStringLiteral("o"));
        dlg->accept();
    });
    const int steps = m_text->page()->undoStack()->count();
    edit.actions[actReplace]->trigger();
    QCOMPARE(m_text->page()->undoStack()->count(), steps + 1);
    // The match ignores case but the new text goes in as typed: "Ann" becomes "onn", with a small
    // o.
    QCOMPARE(dom("fb\\:first-name").toPlainText(), QStringLiteral("onn"));
    QCOMPARE(dom("fb\\:book-title").toPlainText(), QStringLiteral("Stors"));
    // Keys and the annotation are not values to edit.
    QCOMPARE(dom("fb\\:annotation").toPlainText(), QStringLiteral("About it."));
    // One undo must bring back both values, as the replacement was a single step.
    m_text->page()->undoStack()->undo();
    QCOMPARE(dom("fb\\:first-name").toPlainText(), QStringLiteral("Ann"));
    QCOMPARE(dom("fb\\:book-title").toPlainText(), QStringLiteral("Stars"));
}

// Widgets need a QApplication, which this macro creates. The .moc file is included because the
// class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestFbHeadEdit)
#include "tst_fbheadedit.moc"
