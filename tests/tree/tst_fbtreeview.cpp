/*
 * Drives the Contents tree beside the text view through its actions, keys, menus, clipboard and
 * drag events, then checks the document, the rows, the current row, the caret and the undo stack.
 * Most tests build a Panel, call open() to load a small book and wait for the first rows, act on a
 * row named by its path, and compare a compact text of the page's structure. In such a path
 * "0/0/2" is the third child of the first child of the first row, and an empty path means no
 * current row. The clipboard, the picture name and the dialog runner outlive a single test, so
 * init() resets them before each one. Edits are also undone and redone in many tests, so a command
 * must restore the markup as well as change it.
 */
#include "fbactions.h"
#include "fbtestsupport.h"
#include "fbtesttree.h"
#include "fbtextcommands.h"
#include "fbtextedit.h"
#include "fbtextelement.h"
#include "fbtextpage.h"
#include "fbtreeitem.h"
#include "fbtreemodel.h"
#include "fbtreeview.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QToolBar>
#include <QUndoStack>
#include <QWebFrame>
#include <QtTest>

using namespace FbTestTree;
using FbTestPage::bodyShape;

namespace {

// The kinds of the rows, nested in parentheses: what a refresh would not change.
QString kinds(FbTreeModel &model, const QModelIndex &parent = QModelIndex())
{
    // Walks the model depth first and calls itself for the children of a row. A row A with
    // children B and C, followed by a childless row D, gives "A(B,C),D". Labels and element
    // identity are left out, so two models compare equal when their rows have the same names in
    // the same nesting.
    QStringList list;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        QString text = model.item(index)->name();
        const QString inner = kinds(model, index);
        // A row without children yields an empty inner string and gets no parentheses.
        if (!inner.isEmpty())
            text += QLatin1Char('(') + inner + QLatin1Char(')');
        list << text;
    }
    return list.join(QLatin1Char(','));
}

// The picture name that choosePicture() hands back. It is shared by the whole test program: init()
// empties it, insertImage() sets it before triggering the action, and an empty name plays the part
// of a cancelled dialog.
QString s_picture;

// Replaces the picture dialog through FbTextEdit::setDialogRunner(), so that "+ Image" gets its
// answer at once instead of waiting for a user.
QString choosePicture(FbTextEdit *)
{
    return s_picture;
}

// A main window with a text view and the Contents panel beside it.
struct Panel
{
    // Owns the widgets below: the central widget is its child, and the layout puts the text view
    // and the panel under that central widget. The raw pointers are therefore valid as long as the
    // Panel lives and must not be deleted.
    QMainWindow window;
    FbTextEdit *edit;
    FbTreeWidget *widget;
    FbTreeView *tree;
    // Declared last so that it is destroyed first, while the window and the model it watches still
    // exist. It stays empty until open() has a model to give it.
    QScopedPointer<QAbstractItemModelTester> tester;

    // Builds the widgets without showing them or loading a book. At this point the tree has no
    // model yet, which panel() relies on.
    Panel()
    {
        QWidget *central = new QWidget(&window);
        QHBoxLayout *layout = new QHBoxLayout(central);
        edit = new FbTextEdit(central, &window);
        widget = new FbTreeWidget(edit, central);
        tree = widget->tree();
        layout->addWidget(widget);
        layout->addWidget(edit);
        window.setCentralWidget(central);
        window.resize(900, 600);
    }

    // Shows the window, loads the body and makes sure the tree has rows. It returns a bool instead
    // of using QVERIFY itself, because a QVERIFY in a helper would leave the helper and let the
    // calling test go on. Callers wrap it in QVERIFY.
    bool open(const QString &body)
    {
        window.show();
        // Focus and key events need an active window, and several tests check which widget has the
        // focus. Activation is therefore requested and waited for before the book is loaded.
        QApplication::setActiveWindow(&window);
        if (!QTest::qWaitForWindowActive(&window) || !load(*edit, body))
            return false;
        // The load itself refreshes the tree.
        if (!tree->model() || tree->model()->rowCount() == 0)
            return false;
        // From here on the tester checks the model's signals and indexes at each change, and
        // reports a broken rule as a failure of the running test. A row insertion or move
        // announced wrongly fails even where the test itself compares nothing of the kind.
        tester.reset(new QAbstractItemModelTester(
                tree->model(), QAbstractItemModelTester::FailureReportingMode::QtTest));
        // Rows under a collapsed parent have no visual rectangle and are passed over by the arrow
        // keys, so the tests that click on rows or press Up need the tree open.
        tree->expandAll();
        return true;
    }

    FbTextPage &page() { return *edit->page(); }
    // Dereferences the tree's model, which is null until the first refresh. Call it after open()
    // has succeeded, or after waiting for the model as followCaretInABook() does.
    FbTreeModel &model() { return *tree->model(); }
    // Finds a timer of the tree by its object name, such as "updateTimer" or "selectTimer". The
    // result is null if no timer has that name, so renaming one in the tree breaks the tests here.
    QTimer *timer(const char *name) { return tree->findChild<QTimer *>(QLatin1String(name)); }

    // Looks among the tree's child actions for the exact text, the mnemonic ampersand included:
    // "&Copy" matches where "Copy" does not. The first match wins, and null means there is none.
    QAction *action(const QString &text)
    {
        for (QAction *a : tree->findChildren<QAction *>()) {
            if (a->text() == text)
                return a;
        }
        return nullptr;
    }

    // Triggering a disabled action does nothing and reports nothing, so a missing or disabled
    // action is turned into false here. A test that expects no change can then tell an action that
    // ran and declined from one that could not run at all.
    bool trigger(const QString &text)
    {
        QAction *a = action(text);
        if (!a || !a->isEnabled())
            return false;
        a->trigger();
        return true;
    }

    // Takes a row path; an empty one clears the current row, and current() gives the same notation
    // back.
    void setCurrent(const QString &row) { tree->setCurrentIndex(at(model(), row)); }
    QString current() { return path(tree->currentIndex()); }
    // Whether the tree's rows are those a refresh would make.
    QString freshKinds()
    {
        // Builds a second model over the same text view and fills it from scratch. Comparing its
        // kinds with those of the panel's model shows whether the rows that were inserted or moved
        // one by one match the document, without the panel's own refresh putting them right first.
        FbTreeModel other(edit);
        other.update();
        return kinds(other);
    }
};

// The panel's tree with its drag handlers in reach, as the toolkit calls them during a
// drag (which a test cannot start without a mouse).
struct DragProbe : FbTreeView
{
    using FbTreeView::dragMoveEvent;
    using FbTreeView::FbTreeView;
};

// The entries shared by the menus of all rows, in the notation of entries(): texts joined by "|",
// with "-" for a separator. The context menu tests put it after the entries that depend on the
// row.
const QString menuTail = QStringLiteral("&Delete|-|Cu&t|&Copy|&Paste|-|&Up|&Down|&Left|&Right");

// Flattens a menu to one string, so that the order, the separators and the texts are compared in
// one go and a mismatch prints the whole menu.
QString entries(QMenu &menu)
{
    QStringList list;
    for (QAction *a : menu.actions())
        list << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return list.join(QLatin1Char('|'));
}

} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot with a partner named
// like it plus _data runs once for each row of that partner's table, with init() called before
// each run.
class TestFbTreeView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void panel();
    void timers_data();
    void timers();
    void refreshAfterTyping();
    void followCaret_data();
    void followCaret();
    void followCaretInABook_data();
    void followCaretInABook();
    void activation_data();
    void activation();
    void doubleClickTypesInText();
    void contextMenu_data();
    void contextMenu();
    void contextMenuShown();
    void contextMenuRenumber_data();
    void contextMenuRenumber();
    void insert_data();
    void insert();
    void insertImage_data();
    void insertImage();
    void deleteNode_data();
    void deleteNode();
    void keys_data();
    void keys();
    void copy();
    void cut();
    void cutAndPasteMoves();
    void paste_data();
    void paste();
    void pasteEnabled();
    void dragNote_data();
    void dragNote();
    void dropSeveralIsOneStep();
};

void TestFbTreeView::init()
{
    // The clipboard belongs to the application and not to a Panel. An element left there by an
    // earlier test would leave Paste enabled in the next one.
    QApplication::clipboard()->clear();
    s_picture.clear();
    // The runner is set through a static function, so it holds for the text views of all tests,
    // whichever Panel creates them.
    FbTextEdit::setDialogRunner(actImage, &choosePicture);
}

void TestFbTreeView::panel()
{
    Panel p;
    QToolBar *tool = p.widget->findChild<QToolBar *>();
    QVERIFY(tool);
    QStringList texts;
    // Pins the order of the toolbar. The context menu offers more than this, so the two lists are
    // checked apart from each other.
    for (QAction *a : tool->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(texts.join(QLatin1Char('|')),
             QStringLiteral("&Add section|&Delete|-|&Up|&Down|&Left|&Right"));
    QVERIFY(p.tree->isHeaderHidden());
    // With this policy a right click arrives as the signal customContextMenuRequested, which
    // contextMenuShown() emits by hand.
    QCOMPARE(p.tree->contextMenuPolicy(), Qt::CustomContextMenu);
    // The first refresh is queued: the tree fills once the event loop runs.
    QVERIFY(!p.tree->model());
    // Runs the event loop until the queued refresh has created the model. The check above must
    // come before this, since nothing has let the loop run until then.
    QTRY_VERIFY(p.tree->model());
    // The cast reaches QObject::parent(). Called on the model's own class, parent() would be the
    // item model function that takes an index. A model that is a child of the tree is deleted
    // together with it.
    QCOMPARE(static_cast<QObject *>(p.tree->model())->parent(), p.tree);
}

// Pairs a kind of change with the timer it has to start. The test then takes the other timer as
// the one that must stay idle.
void TestFbTreeView::timers_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("timer");
    QTest::newRow("contents change") << "contents"
                                     << "updateTimer";
    QTest::newRow("undo stack change") << "undo"
                                       << "updateTimer";
    QTest::newRow("selection change") << "selection"
                                      << "selectTimer";
}

void TestFbTreeView::timers()
{
    QFETCH(QString, change);
    QFETCH(QString, timer);
    Panel p;
    QVERIFY(p.open(QString::fromLatin1(flatBook)));
    QTimer *t = p.timer(timer.toLatin1());
    QTimer *other = p.timer(timer == QLatin1String("updateTimer") ? "selectTimer" : "updateTimer");
    QVERIFY(t && other);
    // One second without a further change, then one run: the delay that the timeouts of 3000 ms in
    // the tests below leave ample room for.
    QCOMPARE(t->interval(), 1000);
    QVERIFY(t->isSingleShot());
    // Loading the book may have started either timer, and a timer still running from that would
    // hide whether the change below starts it.
    t->stop();
    other->stop();

    // Makes one change of the chosen kind. The first two emit the page's signal directly, without
    // touching the document. The third moves the undo index between 0 and 1, so the first call
    // undoes the command pushed below and the second call redoes it.
    const auto makeChange = [&]() {
        if (change == QLatin1String("contents"))
            emit p.page().contentsChanged();
        else if (change == QLatin1String("selection"))
            emit p.page().selectionChanged();
        else
            p.page().undoStack()->setIndex(p.page().undoStack()->index() == 0 ? 1 : 0);
    };
    // The undo case needs one command on the stack, as there is no index to move to on an empty
    // one.
    if (change == QLatin1String("undo"))
        p.page().push(new FbInsertCmd(p.page().appendText(p.page().doc().findFirst("#a"))));
    // The push has itself moved the undo index and so started the wait. Both timers are stopped
    // again, and what runs after makeChange() is due to that call alone.
    t->stop();
    other->stop();
    makeChange();
    QVERIFY(t->isActive());
    QVERIFY(!other->isActive());
    // A second change in the burst starts the wait again.
    QTest::qWait(300);
    makeChange();
    // Tells a restart from a wait that simply goes on. After 300 ms the first wait would have at
    // most 700 ms left of its 1000, while a restarted one has nearly all of them, so 800 separates
    // the two.
    QVERIFY(t->remainingTime() > 800);
}

// Typing in a title must reach the label of its section, but after the pause and without replacing
// the row.
void TestFbTreeView::refreshAfterTyping()
{
    Panel p;
    QVERIFY(p.open(QStringLiteral("<fb:body><fb:section id=\"s\"><fb:title><p id=\"t\">Old</p>"
                                  "</fb:title><p>x</p></fb:section></fb:body>")));
    QCOMPARE(at(p.model(), "0/0").data().toString(), QStringLiteral("<section> Old "));
    // Kept to compare the address after the refresh. An item that was removed and built again
    // would show the right label too, but the tree would lose the current row and the expanded
    // state tied to it.
    FbTreeItem *section = p.model().item(at(p.model(), "0/0"));
    p.edit->setFocus();
    // Offset 3 is the end of "Old", so typing "er" gives "Older".
    QVERIFY(FbTestPage::placeCaret(p.page(), QStringLiteral("#t"), 3));
    QTest::keyClicks(p.edit, QStringLiteral("er"));
    QCOMPARE(p.page().doc().findFirst("#t").toPlainText(), QStringLiteral("Older"));
    // Not at once: a second after the last keystroke.
    QVERIFY(p.timer("updateTimer")->isActive());
    QCOMPARE(at(p.model(), "0/0").data().toString(), QStringLiteral("<section> Old "));
    // Waits past the interval of 1000 ms with room for a slow machine. The label shows the new
    // title once the timer has fired.
    QTRY_COMPARE_WITH_TIMEOUT(at(p.model(), "0/0").data().toString(),
                              QStringLiteral("<section> Older "), 3000);
    // The refresh has changed the existing item in place.
    QCOMPARE(p.model().item(at(p.model(), "0/0")), section);
}

// In the nested book the title is row 0 of the outer section and the sections x, y and z are rows
// 1 to 3. The test starts on x at "0/0/1" and puts the caret into y, whose row is "0/0/2".
void TestFbTreeView::followCaret_data()
{
    QTest::addColumn<bool>("treeFocus");
    QTest::addColumn<QString>("expected");
    QTest::newRow("text view has the focus: the row follows") << false << "0/0/2";
    QTest::newRow("tree has the focus: the row stays") << true << "0/0/1";
}

void TestFbTreeView::followCaret()
{
    QFETCH(bool, treeFocus);
    QFETCH(QString, expected);
    Panel p;
    QVERIFY(p.open(QString::fromLatin1(nestedBook)));
    p.setCurrent(QStringLiteral("0/0/1"));
    if (treeFocus)
        p.tree->setFocus();
    else
        p.edit->setFocus();
    // The caret is moved in both cases. What differs is the focus, which decides whether the tree
    // may change its current row: a user working in the tree keeps the row they chose.
    QVERIFY(FbTestPage::placeCaret(p.page(), QStringLiteral("#y p"), 1));
    QVERIFY(p.timer("selectTimer")->isActive());
    // The timer is single-shot, so it turns inactive when it fires. Waiting for that matters most
    // in the case where the row stays: checked earlier, it would pass merely because nothing had
    // happened yet.
    QTRY_VERIFY_WITH_TIMEOUT(!p.timer("selectTimer")->isActive(), 3000);
    QCOMPARE(p.current(), expected);
}

void TestFbTreeView::followCaretInABook_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Ctrl+End") << int(Qt::Key_End);
    QTest::newRow("Ctrl+Home after Ctrl+End") << int(Qt::Key_Home);
}

// In a whole book the current row follows the caret to the section it stands in.
void TestFbTreeView::followCaretInABook()
{
    // The book is read from a file here, so the set-up of Panel::open() is repeated without its
    // load() call and without the model tester.
    QFETCH(int, key);
    FB_REQUIRE_CORPUS();
    Panel p;
    p.window.show();
    QApplication::setActiveWindow(&p.window);
    QVERIFY(QTest::qWaitForWindowActive(&p.window));
    QFile *file = new QFile(FbTest::sharedDir()
                            + QStringLiteral("/corpus/coolreader/FB2 The Golden Spears - Edmund "
                                             "Leamy.fb2"));
    QVERIFY(file->open(QIODevice::ReadOnly));
    // The spy has to exist before the reading starts, or a signal sent early would be missed and
    // the wait would run into its timeout.
    QSignalSpy loaded(&p.page(), &QWebPage::loadFinished);
    p.page().read(file);
    QVERIFY(loaded.wait(20000));
    QTRY_VERIFY(p.tree->model() && p.tree->model()->rowCount() > 0);
    p.edit->setFocus();
    QTRY_VERIFY(p.edit->hasFocus());
    // For Ctrl+Home the caret is first sent to the end, and the tree is given time to follow.
    // Otherwise the caret might already be at the start, and a row that had not moved would look
    // right.
    if (key == Qt::Key_Home) {
        QTest::keyClick(p.edit, Qt::Key_End, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(!p.timer("selectTimer")->isActive(), 3000);
    }
    QTest::keyClick(p.edit, Qt::Key(key), Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(!p.timer("selectTimer")->isActive(), 3000);
    // The innermost structural element around the caret, by the page itself.
    const QString marker = QStringLiteral("data-caret-owner");
    // Climbs from the node that holds the caret to the nearest ancestor with one of the listed
    // tags and sets an attribute on it. The attribute is the link between script and C++: the tree
    // item holds an element of the same page, so finding the mark on it proves that both mean the
    // same node. It returns false if the caret has no such ancestor. Tag names are compared in
    // capitals, as the page reports them.
    QVERIFY(p.page().mainFrame()
                    ->evaluateJavaScript(
                            QStringLiteral(
                                    "(function () { var n = window.getSelection().focusNode;"
                                    "  while (n && !(n.tagName && /^FB:(SECTION|BODY|TITLE|EPIGRAPH"
                                    "|POEM|STANZA|CITE|ANNOTATION)$/.test(n.tagName)))"
                                    "    n = n.parentNode;"
                                    "  if (!n) return false; n.setAttribute('%1', '1'); return "
                                    "true;"
                                    "})()")
                                    .arg(marker))
                    .toBool());
    const QModelIndex current = p.tree->currentIndex();
    QVERIFY(current.isValid());
    FbTreeItem *item = p.model().item(current);
    QVERIFY(item);
    // On failure the message names the row that was current and its path, as the plain check would
    // say no more than false.
    QVERIFY2(item->element().hasAttribute(marker),
             qPrintable(QStringLiteral("the current row is %1 at %2")
                                .arg(current.data().toString(), path(current))));
}

// Activating a row means two things: with the focus in the tree it moves the caret, and with the
// focus in the text view it leaves the caret alone.
void TestFbTreeView::activation_data()
{
    QTest::addColumn<bool>("textFocus");
    QTest::newRow("tree has the focus: the caret moves") << false;
    QTest::newRow("text view has the focus: the caret stays") << true;
}

void TestFbTreeView::activation()
{
    QFETCH(bool, textFocus);
    Panel p;
    QVERIFY(p.open(QString::fromLatin1(nestedBook)));
    // Starts in x, row "0/0/1", so that a caret that stays and a caret that goes to z at "0/0/3"
    // give different rows.
    QVERIFY(FbTestPage::placeCaret(p.page(), QStringLiteral("#x p"), 1));
    if (textFocus)
        p.edit->setFocus();
    else
        p.tree->setFocus();
    const QModelIndex index = at(p.model(), QStringLiteral("0/0/3"));
    // Sends the view's signal directly, because the gesture that activates an item depends on the
    // platform's style.
    emit static_cast<QAbstractItemView *>(p.tree)->activated(index);
    const QWebElement z = p.page().doc().findFirst(QStringLiteral("#z"));
    // Checked in two ways: the caret stands at the start of z exactly when the tree had the focus,
    // and the row found for the page's location agrees.
    QCOMPARE(FbTestPage::caretAtStart(z), !textFocus);
    QCOMPARE(path(p.model().index(p.page().location())), textFocus ? "0/0/1" : "0/0/3");
    // Either way the keys go to the text afterwards.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(p.edit));
}

void TestFbTreeView::doubleClickTypesInText()
{
    // A double-click on a row puts the caret at that place in the text, and what the
    // user types next goes there, not into the tree.
    Panel p;
    QVERIFY(p.open(QString::fromLatin1(nestedBook)));
    p.tree->setFocus();
    const QModelIndex index = at(p.model(), QStringLiteral("0/0/3"));
    const QPoint centre = p.tree->visualRect(index).center();
    QTest::mouseClick(p.tree->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseDClick(p.tree->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(p.edit));
    // The key goes to whichever widget has the focus, as it would for a user. The result "Qz"
    // shows both that the text view has it and that the caret stands before the "z" of the
    // section.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Q"));
    QCOMPARE(p.page().doc().findFirst(QStringLiteral("#z")).toPlainText().trimmed(),
             QStringLiteral("Qz"));
}

// The entries follow what the element may still take: a title or a picture that is already there
// removes its own entry, while "&Add section" is offered in all cases.
void TestFbTreeView::contextMenu_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("expected"); // before the common entries

    // The poem holds one stanza, and %1 is the place for a further child after it: nothing, or the
    // date that makes "+ Date" disappear.
    const QString poem = QStringLiteral("<fb:body><fb:section><fb:poem><fb:stanza><p>v</p>"
                                        "</fb:stanza>%1</fb:poem></fb:section></fb:body>");
    QTest::newRow("body without picture or title")
            << "<fb:body><fb:section><p>t</p></fb:section></fb:body>"
            << "0"
            << "&Add section|+ Image|+ Title|+ Epigraph";
    QTest::newRow("body with picture and title")
            << "<fb:body><img src=\"#c.png\"/><fb:title><p>T</p></fb:title></fb:body>"
            << "0"
            << "&Add section|+ Epigraph";
    QTest::newRow("bare section")
            << "<fb:body><fb:section><p>t</p></fb:section></fb:body>"
            << "0/0"
            << "&Add section|+ Title|+ Epigraph|+ Image|+ Annotation|+ Simple text";
    QTest::newRow("section with title, picture and annotation")
            << "<fb:body><fb:section><fb:title><p>T</p></fb:title><img src=\"#c.png\"/>"
               "<fb:annotation><p>a</p></fb:annotation></fb:section></fb:body>"
            << "0/0"
            << "&Add section|+ Epigraph|+ Simple text";
    // A title takes no additions of its own, so its row shows the entries of the section around
    // it. "+ Title" is missing because that section has one: the title itself.
    QTest::newRow("title offers its section's entries")
            << "<fb:body><fb:section><fb:title><p>T</p></fb:title></fb:section></fb:body>"
            << "0/0/0"
            << "&Add section|+ Epigraph|+ Image|+ Annotation|+ Simple text";
    QTest::newRow("poem") << poem.arg(QString()) << "0/0/0"
                          << "&Add section|+ Title|+ Epigraph|+ Stanza|+ Author|+ Date";
    QTest::newRow("poem with a date") << poem.arg("<fb:date>1900</fb:date>") << "0/0/0"
                                      << "&Add section|+ Title|+ Epigraph|+ Stanza|+ Author";
    // The path "0/0/0/0" runs through body, section and poem to the stanza.
    QTest::newRow("stanza without title") << poem.arg(QString()) << "0/0/0/0"
                                          << "&Add section|+ Title";
    QTest::newRow("stanza with title")
            << "<fb:body><fb:poem><fb:stanza><fb:title><p>S</p></fb:title><p>v</p></fb:stanza>"
               "</fb:poem></fb:body>"
            << "0/0/0"
            << "&Add section";
    QTest::newRow("epigraph") << "<fb:body><fb:epigraph><p>e</p></fb:epigraph></fb:body>"
                              << "0/0"
                              << "&Add section|+ Author";
    QTest::newRow("cite")
            << "<fb:body><fb:section><fb:cite><p>c</p></fb:cite></fb:section></fb:body>"
            << "0/0/0"
            << "&Add section|+ Author";
    QTest::newRow("picture") << "<fb:body><fb:section><img src=\"#c.png\"/><p>t</p></fb:section>"
                                "</fb:body>"
                             << "0/0/0"
                             << "&Add section";
    QTest::newRow("no current row") << "<fb:body><fb:section><p>t</p></fb:section></fb:body>"
                                    << ""
                                    << "&Add section";
}

void TestFbTreeView::contextMenu()
{
    QFETCH(QString, body);
    QFETCH(QString, row);
    QFETCH(QString, expected);
    Panel p;
    QVERIFY(p.open(body));
    p.setCurrent(row);
    // Makes sure that the path led to a row. Without this a wrong path would leave no current row,
    // and the menu would be checked for the wrong case.
    QCOMPARE(p.current(), row);
    QMenu menu;
    // Fills a menu that is not shown, so the entries can be read without a popup.
    p.tree->fillMenu(menu);
    QCOMPARE(entries(menu), expected + QLatin1Char('|') + menuTail);
}

void TestFbTreeView::contextMenuShown()
{
    Panel p;
    QVERIFY(p.open(QString::fromLatin1(flatBook)));
    p.setCurrent(QStringLiteral("0/1"));
    QString shown;
    // Queued before the menu opens. The popup runs an event loop inside the signal below, and this
    // call fires in that loop, reads the entries and closes the menu, which lets the emit return.
    // Without the close the test would hang there.
    QTimer::singleShot(0, p.tree, [&shown]() {
        if (QMenu *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            shown = entries(*menu);
            menu->close();
        }
    });
    emit p.tree->customContextMenuRequested(QPoint(5, 5));
    // Section a has no title, picture or annotation, so the whole set for a section is expected.
    // The text is compared straight after the emit and is empty if no popup appeared.
    QCOMPARE(shown,
             "&Add section|+ Title|+ Epigraph|+ Image|+ Annotation|+ Simple text|" + menuTail);
}

// The entry needs two things: a section as the current row and an enabled action. Each of the last
// three cases lacks one of them.
void TestFbTreeView::contextMenuRenumber_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("offered");
    QTest::newRow("a section") << "0/1" << true << true;
    QTest::newRow("the body's title offers the body's entries") << "0/0" << true << false;
    QTest::newRow("the body") << "0" << true << false;
    QTest::newRow("disabled outside the text view") << "0/1" << false << false;
}

// The window's Renumber Titles... is offered on sections, which the panel selects.
void TestFbTreeView::contextMenuRenumber()
{
    QFETCH(QString, row);
    QFETCH(bool, enabled);
    QFETCH(bool, offered);
    Panel p;
    QAction renumber(QStringLiteral("Ren&umber Titles..."), nullptr);
    renumber.setEnabled(enabled);
    // The window's action is handed to the text view, and the panel's menu is expected to take it
    // from there. Its enabled state has been set before, as that decides whether it is offered.
    p.edit->setAction(actRenumberTitles, &renumber);
    QVERIFY(p.open(QString::fromLatin1(flatBook)));
    p.setCurrent(row);
    QMenu menu;
    p.tree->fillMenu(menu);
    // The two checks exclude each other: the menu ends either in the separator and the renumber
    // entry or in the common entries. A separator left behind without its entry would fail the
    // second.
    QCOMPARE(entries(menu).endsWith(menuTail + QLatin1String("|-|Ren&umber Titles...")), offered);
    QCOMPARE(entries(menu).endsWith(menuTail), !offered);
}

// The shape is written as name#id(children), so "section(title(p(br)),p(br))" is a new section
// without an id whose title and text each hold one blank paragraph. "steps" is the growth of the
// undo stack. The current row and the caret's row are separate columns because they can differ.
void TestFbTreeView::insert_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("shape"); // empty: nothing changes
    QTest::addColumn<QString>("current");
    QTest::addColumn<int>("steps");
    QTest::addColumn<QString>("caret"); // the row of the caret afterwards

    const QString epigraph = QStringLiteral("<fb:body><fb:section id=\"s\"><fb:epigraph><p>e</p>"
                                            "</fb:epigraph><p>t</p></fb:section></fb:body>");
    const QString titled = QStringLiteral("<fb:body><fb:section id=\"s\"><fb:title><p>T</p>"
                                          "</fb:title><p>t</p></fb:section></fb:body>");
    const QString bare = QStringLiteral("<fb:body id=\"b\"><fb:section id=\"s\"><p>t</p>"
                                        "</fb:section></fb:body>");
    const QString poem
            = QStringLiteral("<fb:body><fb:section id=\"s\"><fb:poem id=\"m\"><fb:stanza>"
                             "<p>v</p></fb:stanza></fb:poem></fb:section></fb:body>");
    // A section holds text or sections, never both: on one that holds text the new
    // section follows it, as Insert > Section does.
    QTest::newRow("section on an epigraph follows its section of text")
            << epigraph << "0/0/0"
            << "&Add section"
            << "body(section#s(epigraph(p),p),section(title(p(br)),p(br)))"
            << "0/1" << 1 << "0/1";
    QTest::newRow("section on a body goes to its end")
            << bare << "0"
            << "&Add section"
            << "body#b(section#s(p),section(title(p(br)),p(br)))"
            << "0/1" << 1 << "0/1";
    QTest::newRow("section on a title follows its section of text")
            << titled << "0/0/0"
            << "&Add section"
            << "body(section#s(title(p),p),section(title(p(br)),p(br)))"
            << "0/1" << 1 << "0/1";
    QTest::newRow("section on a picture follows the section")
            << "<fb:body><fb:section id=\"s\"><img src=\"#a.png\"/><p>x</p></fb:section></fb:body>"
            << "0/0/0"
            << "&Add section"
            << "body(section#s(img,p),section(title(p(br)),p(br)))"
            << "0/1" << 1 << "0/1";
    // This outer section already has the title and x, y, z as rows 0 to 3, so the new section
    // becomes its child at row 4 and not its sibling.
    QTest::newRow("section on a section of sections goes to its end")
            << QString::fromLatin1(FbTestTree::nestedBook) << "0/0"
            << "&Add section"
            << "body(section#p(title(p),section#x(p),section#y(p),section#z(p),"
               "section(title(p(br)),p(br))))"
            << "0/0/4" << 1 << "0/0/4";
    // A title alone is neither text nor a subsection, so the new section may go inside. It stands
    // after the title, as row 1.
    QTest::newRow("section on an empty section goes into it")
            << "<fb:body><fb:section id=\"s\"><fb:title><p>T</p></fb:title></fb:section></fb:body>"
            << "0/0"
            << "&Add section"
            << "body(section#s(title(p),section(title(p(br)),p(br))))"
            << "0/0/1" << 1 << "0/0/1";
    QTest::newRow("section without a current row: nothing") << bare << ""
                                                            << "&Add section"
                                                            << ""
                                                            << "" << 0 << "";
    QTest::newRow("title for a section without one") << bare << "0/0"
                                                     << "+ Title"
                                                     << "body#b(section#s(title(p(br)),p))"
                                                     << "0/0/0" << 1 << "0/0/0";
    // The order in a body is picture, title, content. The picture is row 0, which puts the new
    // title at row 1.
    QTest::newRow("title for a body goes after its picture")
            << "<fb:body id=\"b\"><img src=\"#a.png\"/><fb:section id=\"s\"><p>t</p>"
               "</fb:section></fb:body>"
            << "0"
            << "+ Title"
            << "body#b(img,title(p(br)),section#s(p))"
            << "0/1" << 1 << "0/1";
    QTest::newRow("title for a section that has one: nothing") << titled << "0/0"
                                                               << "+ Title"
                                                               << ""
                                                               << "0/0" << 0 << "0/0";
    // A plain paragraph has no row in the tree, so both the current row and the row of the caret
    // remain those of the section.
    QTest::newRow("simple text on a section: one undo step") << bare << "0/0"
                                                             << "+ Simple text"
                                                             << "body#b(section#s(p,p(br)))"
                                                             << "0/0" << 1 << "0/0";
    // Here the two columns part: the title stays the current row, while the caret stands in a new
    // paragraph of the section, whose row is "0/0".
    QTest::newRow("simple text on a title goes into its section")
            << titled << "0/0/0"
            << "+ Simple text"
            << "body(section#s(title(p),p,p(br)))"
            << "0/0/0" << 1 << "0/0";
    QTest::newRow("simple text on a section of sections: nothing")
            << QString::fromLatin1(FbTestTree::nestedBook) << "0/0"
            << "+ Simple text"
            << ""
            << "0/0" << 0 << "0/0";
    QTest::newRow("simple text on a body: nothing") << bare << "0"
                                                    << "+ Simple text"
                                                    << ""
                                                    << "0" << 0 << "0";
    QTest::newRow("epigraph after a section's title")
            << titled << "0/0"
            << "+ Epigraph"
            << "body(section#s(title(p),epigraph(p(br)),p))"
            << "0/0/1" << 1 << "0/0/1";
    QTest::newRow("epigraph on a title goes into its section")
            << titled << "0/0/0"
            << "+ Epigraph"
            << "body(section#s(title(p),epigraph(p(br)),p))"
            << "0/0/1" << 1 << "0/0/1";
    QTest::newRow("annotation before a section's text")
            << titled << "0/0"
            << "+ Annotation"
            << "body(section#s(title(p),annotation(p(br)),p))"
            << "0/0/1" << 1 << "0/0/1";
    QTest::newRow("stanza after the last stanza")
            << poem << "0/0/0"
            << "+ Stanza"
            << "body(section#s(poem#m(stanza(p),stanza(p(br)))))"
            << "0/0/0/1" << 1 << "0/0/0/1";
    // The author is an ordinary paragraph in the poem. It gets no row, and the caret in it counts
    // as standing in the poem.
    QTest::newRow("author at the end of a poem: no row of its own")
            << poem << "0/0/0"
            << "+ Author"
            << "body(section#s(poem#m(stanza(p),p(br))))"
            << "0/0/0" << 1 << "0/0/0";
    // Unlike the author, a date has an element and a row of its own, placed after the stanza.
    QTest::newRow("date at the end of a poem") << poem << "0/0/0"
                                               << "+ Date"
                                               << "body(section#s(poem#m(stanza(p),date(br))))"
                                               << "0/0/0/1" << 1 << "0/0/0/1";
    QTest::newRow("author of an epigraph") << epigraph << "0/0/0"
                                           << "+ Author"
                                           << "body(section#s(epigraph(p,p(br)),p))"
                                           << "0/0/0" << 1 << "0/0/0";
    QTest::newRow("epigraph without a current row: nothing") << bare << ""
                                                             << "+ Epigraph"
                                                             << ""
                                                             << "" << 0 << "";
}

void TestFbTreeView::insert()
{
    QFETCH(QString, body);
    QFETCH(QString, row);
    QFETCH(QString, command);
    QFETCH(QString, shape);
    QFETCH(QString, current);
    QFETCH(int, steps);
    QFETCH(QString, caret);
    Panel p;
    QVERIFY(p.open(body));
    // The markup before the edit is what undo has to bring back. It is compared in full, as the
    // shape leaves out the text and most attributes.
    const QString before = p.page().body().toOuterXml();
    const QString shapeBefore = bodyShape(p.page());
    QUndoStack *stack = p.page().undoStack();
    const int count = stack->count();
    // The row is made current first and the focus goes to the tree second, so the command starts
    // from the panel as it does for a user working there.
    p.setCurrent(row);
    p.tree->setFocus();

    // Must succeed in the cases that change nothing as well: the action is enabled there, and it
    // is the command that declines.
    QVERIFY(p.trigger(command));

    QCOMPARE(bodyShape(p.page()), shape.isEmpty() ? shapeBefore : shape);
    QCOMPARE(p.current(), current);
    QCOMPARE(stack->count(), count + steps);
    if (shape.isEmpty())
        return;
    // The caret went into the new element.
    QCOMPARE(path(p.model().index(p.page().location())), caret);
    // A new row stands under the item of its real parent at once: the next refresh
    // only fills it, moving and removing nothing.
    QSignalSpy moved(&p.model(), &QAbstractItemModel::rowsMoved);
    // The refresh is called directly instead of waiting for the timer. If a command had put its
    // new row under the wrong parent, this refresh would have to move or remove it, and the spies
    // would count that.
    QSignalSpy removed(&p.model(), &QAbstractItemModel::rowsRemoved);
    p.model().update();
    QCOMPARE(moved.count(), 0);
    QCOMPARE(removed.count(), 0);
    // Compares the updated rows with those of a model built anew, so rows that are missing or
    // superfluous show up even when nothing was moved.
    QCOMPARE(kinds(p.model()), p.freshKinds());
    if (steps == 1)
        FbTestPage::checkUndoRedo(p.page(), before);
}

void TestFbTreeView::insertImage_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("shape"); // empty: nothing changes

    QTest::newRow("picture after a section's title") << "pic.png"
                                                     << "0/0"
                                                     << "body(section#s(title(p),img,p))";
    QTest::newRow("picture on a title goes into its section") << "pic.png"
                                                              << "0/0/0"
                                                              << "body(section#s(title(p),img,p))";
    // The name contains a quote and tags. Pasted unescaped into markup, the quote would end the
    // attribute early and the rest would turn into further attributes or elements.
    QTest::newRow("name with markup characters stays a name") << "a\"b<i>c</i>.png"
                                                              << "0/0"
                                                              << "body(section#s(title(p),img,p))";
    // The percent sign has to reach the attribute as it is, neither encoded nor taken as the start
    // of an escape.
    QTest::newRow("name with a percent sign stays a name") << "50%.png"
                                                           << "0/0"
                                                           << "body(section#s(title(p),img,p))";
    QTest::newRow("dialog cancelled") << ""
                                      << "0/0"
                                      << "";
}

void TestFbTreeView::insertImage()
{
    QFETCH(QString, picture);
    QFETCH(QString, row);
    QFETCH(QString, shape);
    // Set after init() has emptied it and before "+ Image" asks for it.
    s_picture = picture;
    Panel p;
    QVERIFY(p.open(QStringLiteral("<fb:body><fb:section id=\"s\"><fb:title><p>T</p></fb:title>"
                                  "<p>t</p></fb:section></fb:body>")));
    const QString before = p.page().body().toOuterXml();
    const int count = p.page().undoStack()->count();
    p.setCurrent(row);
    QVERIFY(p.trigger(QStringLiteral("+ Image")));
    if (shape.isEmpty()) {
        QCOMPARE(p.page().body().toOuterXml(), before);
        QCOMPARE(p.current(), row);
        return;
    }
    QCOMPARE(bodyShape(p.page()), shape);
    QCOMPARE(p.page().undoStack()->count(), count + 1);
    // The title is row "0/0/0", so the picture is "0/0/1" whether the command started on the
    // section or on its title.
    QCOMPARE(p.current(), QStringLiteral("0/0/1"));
    QCOMPARE(p.tree->currentIndex().data().toString(), "<image> " + picture);
    const QWebElement img = p.page().doc().findFirst(QStringLiteral("img"));
    // Having "src" as the sole attribute shows that no part of the name was read as markup.
    QCOMPARE(img.attributeNames(), QStringList{"src"});
    // The source the writer turns back into the picture's id.
    QCOMPARE(img.attribute(QStringLiteral("src")), "#" + picture);
    FbTestPage::checkUndoRedo(p.page(), before);
}

// The id of the new current row is listed beside its path, because the path alone can be
// ambiguous: after a deletion the next sibling slides into the same place.
void TestFbTreeView::deleteNode_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("shape"); // empty: nothing changes
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("currentId");

    QTest::newRow("only child: its section becomes current")
            << "<fb:body><fb:section id=\"s\"><fb:section id=\"only\"><p>o</p></fb:section>"
               "</fb:section></fb:body>"
            << "0/0/0"
            << "body(section#s)"
            << "0/0"
            << "s";
    // The rows are title, a, b, c. Deleting b at "0/2" moves c up from "0/3", so the path stays
    // "0/2" and the id "c" shows that the row is another one.
    QTest::newRow("one of several: a neighbour becomes current")
            << QString::fromLatin1(flatBook) << "0/2"
            << "body(title(p),section#a(p),section#c(p))"
            << "0/2"
            << "c";
    // The second body takes over row "0", so here too the id "n" tells it from the body that was
    // deleted.
    QTest::newRow("a whole body")
            << "<fb:body id=\"m\"><fb:section><p>1</p></fb:section></fb:body>"
               "<fb:body id=\"n\" name=\"notes\"><fb:section><p>2</p></fb:section></fb:body>"
            << "0"
            << "body#n(section(p))"
            << "0"
            << "n";
    QTest::newRow("no current row: nothing") << QString::fromLatin1(flatBook) << ""
                                             << ""
                                             << ""
                                             << "";
}

void TestFbTreeView::deleteNode()
{
    QFETCH(QString, body);
    QFETCH(QString, row);
    QFETCH(QString, shape);
    QFETCH(QString, current);
    QFETCH(QString, currentId);
    Panel p;
    QVERIFY(p.open(body));
    const QString before = p.page().body().toOuterXml();
    const QString shapeBefore = bodyShape(p.page());
    const int count = p.page().undoStack()->count();
    p.setCurrent(row);
    p.tree->setFocus();
    QSignalSpy activated(p.tree, &QAbstractItemView::activated);

    // Delete is enabled even without a current row, so the trigger succeeds there as well and the
    // document has to stay as it was.
    QVERIFY(p.trigger(QStringLiteral("&Delete")));

    if (shape.isEmpty()) {
        QCOMPARE(bodyShape(p.page()), shapeBefore);
        QCOMPARE(p.page().undoStack()->count(), count);
        return;
    }
    QCOMPARE(bodyShape(p.page()), shape);
    QCOMPARE(p.current(), current);
    QCOMPARE(p.model().item(p.tree->currentIndex())->element().attribute("id"), currentId);
    // Exactly one activation belongs to a deletion, for the row that becomes current. None would
    // leave the caret where the deleted element was.
    QCOMPARE(activated.count(), 1);
    QCOMPARE(p.page().undoStack()->count(), count + 1);
    // Commands are numbered from zero, so the old count is the index of the one just added.
    QCOMPARE(p.page().undoStack()->text(count), QStringLiteral("Delete element"));
    FbTestPage::checkUndoRedo(p.page(), before);
}

void TestFbTreeView::keys_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("row");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("shape"); // empty: nothing changes
    QTest::addColumn<QString>("current");

    const QString flat = QString::fromLatin1(flatBook);
    const QString nested = QString::fromLatin1(nestedBook);
    QTest::newRow("Insert adds a section after a section of text")
            << flat << "0/3" << int(Qt::Key_Insert) << int(Qt::NoModifier)
            << "body(title(p),section#a(p),section#b(p),section#c(p),section(title(p(br)),p(br)))"
            << "0/4";
    // The key with Shift must not add a section: the modifiers have to match exactly, not just the
    // key.
    QTest::newRow("Shift+Insert is left to the tree")
            << flat << "0/3" << int(Qt::Key_Insert) << int(Qt::ShiftModifier) << ""
            << "0/3";
    QTest::newRow("Delete removes the row")
            << flat << "0/1" << int(Qt::Key_Delete) << int(Qt::NoModifier)
            << "body(title(p),section#b(p),section#c(p))"
            << "0/1";
    QTest::newRow("Ctrl+Up moves the section up")
            << flat << "0/3" << int(Qt::Key_Up) << int(Qt::ControlModifier)
            << "body(title(p),section#a(p),section#c(p),section#b(p))"
            << "0/2";
    QTest::newRow("Ctrl+Down moves the section down")
            << flat << "0/1" << int(Qt::Key_Down) << int(Qt::ControlModifier)
            << "body(title(p),section#b(p),section#a(p),section#c(p))"
            << "0/2";
    // Section y leaves p and stands right behind it, so its path goes from "0/0/2" to "0/1".
    QTest::newRow("Ctrl+Left: the section follows its parent and stays current")
            << nested << "0/0/2" << int(Qt::Key_Left) << int(Qt::ControlModifier)
            << "body(section#p(title(p),section#x(p),section#z(p)),section#y(p))"
            << "0/1";
    // Section y becomes a child of x. The paragraph of x has no row, so y is the first row there:
    // "0/0/1/0".
    QTest::newRow("Ctrl+Right: the section goes into the one before")
            << nested << "0/0/2" << int(Qt::Key_Right) << int(Qt::ControlModifier)
            << "body(section#p(title(p),section#x(p,section#y(p)),section#z(p)))"
            << "0/0/1/0";
    // Section a stands right after the title, which must remain first, so there is no place above
    // it to go to.
    QTest::newRow("refused move changes nothing")
            << flat << "0/1" << int(Qt::Key_Up) << int(Qt::ControlModifier) << ""
            << "0/1";
    // The text stays and the current row goes from "0/2" to "0/1", which is the ordinary work of a
    // tree view.
    QTest::newRow("Up alone moves the current row only")
            << flat << "0/2" << int(Qt::Key_Up) << int(Qt::NoModifier) << ""
            << "0/1";
    // The text is unchanged and the current row moves up, which shows that the key reached the
    // tree view instead of being taken as a move.
    QTest::newRow("Ctrl+Shift+Up is left to the tree")
            << flat << "0/2" << int(Qt::Key_Up) << int(Qt::ControlModifier | Qt::ShiftModifier)
            << ""
            << "0/1";
}

void TestFbTreeView::keys()
{
    QFETCH(QString, body);
    QFETCH(QString, row);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, shape);
    QFETCH(QString, current);
    Panel p;
    QVERIFY(p.open(body));
    const QString shapeBefore = bodyShape(p.page());
    p.setCurrent(row);
    p.tree->setFocus();
    // Without the focus the arrow keys and shortcuts would be tested under other conditions than a
    // user meets, so a failure to get it stops the test here.
    QCOMPARE(QApplication::focusWidget(), p.tree);

    QTest::keyClick(p.tree, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    QCOMPARE(bodyShape(p.page()), shape.isEmpty() ? shapeBefore : shape);
    QCOMPARE(p.current(), current);
}

void TestFbTreeView::copy()
{
    Panel p;
    QVERIFY(p.open(QStringLiteral("<fb:body><fb:section id=\"s\"><fb:title><p>Head</p></fb:title>"
                                  "<p>Body text</p></fb:section></fb:body>")));
    QAction *copy = p.action(QStringLiteral("&Copy"));
    QVERIFY(copy);
    // Clearing the current row must disable Copy at once, and setting one must enable it again.
    p.tree->setCurrentIndex(QModelIndex());
    QVERIFY(!copy->isEnabled());
    p.setCurrent(QStringLiteral("0/0"));
    QVERIFY(copy->isEnabled());
    QVERIFY(p.trigger(QStringLiteral("&Copy")));
    const QMimeData *data = QApplication::clipboard()->mimeData();
    QVERIFY(data);
    const QString markup = p.page().doc().findFirst("#s").toOuterXml();
    // The copy is offered in three forms: the program's own type, which Paste looks for, HTML with
    // the same markup, and plain text for other programs. The plain text is compared with its
    // white space folded, as the breaks between the paragraphs do not matter.
    QCOMPARE(QString::fromUtf8(data->data(FbTreeView::mimeType())), markup);
    QCOMPARE(data->html(), markup);
    QCOMPARE(data->text().simplified(), QStringLiteral("Head Body text"));
    // Copying must also wake Paste, which init() left without anything to paste.
    QVERIFY(p.action(QStringLiteral("&Paste"))->isEnabled());
}

void TestFbTreeView::cut()
{
    Panel p;
    QVERIFY(p.open(QString::fromLatin1(flatBook)));
    const QString before = p.page().body().toOuterXml();
    const int count = p.page().undoStack()->count();
    p.setCurrent(QStringLiteral("0/2"));
    // Taken before the cut, since the element is gone from the page afterwards.
    const QString markup = p.page().doc().findFirst("#b").toOuterXml();
    QVERIFY(p.trigger(QStringLiteral("Cu&t")));
    QCOMPARE(bodyShape(p.page()), QStringLiteral("body(title(p),section#a(p),section#c(p))"));
    QCOMPARE(QString::fromUtf8(QApplication::clipboard()->mimeData()->data(FbTreeView::mimeType())),
             markup);
    // The cut is one undo step, and undoing it brings the element back without regard to the
    // clipboard.
    QCOMPARE(p.page().undoStack()->count(), count + 1);
    FbTestPage::checkUndoRedo(p.page(), before);
}

void TestFbTreeView::cutAndPasteMoves()
{
    Panel p;
    QVERIFY(p.open(QString::fromLatin1(flatBook)));
    const int count = p.page().undoStack()->count();
    p.setCurrent(QStringLiteral("0/1"));
    QVERIFY(p.trigger(QStringLiteral("Cu&t")));
    // With a cut out, the rows are title, b, c, so "0/2" is now c. The paste goes behind it, which
    // makes a row "0/3".
    p.setCurrent(QStringLiteral("0/2"));
    QVERIFY(p.trigger(QStringLiteral("&Paste")));
    // The section moved keeps its id, so links to it still lead there.
    QCOMPARE(bodyShape(p.page()),
             QStringLiteral("body(title(p),section#b(p),section#c(p),section#a(p))"));
    QCOMPARE(p.current(), QStringLiteral("0/3"));
    // The move by clipboard is two steps, one for the cut and one for the paste.
    QCOMPARE(p.page().undoStack()->count(), count + 2);
}

// The markup is placed on the clipboard as the program's own type and pasted behind the given row
// of the flat book. An empty shape means that it must be refused with a warning.
void TestFbTreeView::paste_data()
{
    QTest::addColumn<QString>("markup");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("shape"); // empty: refused

    QTest::newRow("section after a section")
            << "<fb:section id=\"n\"><p>n</p></fb:section>"
            << "0/1"
            << "body(title(p),section#a(p),section#n(p),section#b(p),section#c(p))";
    QTest::newRow("section after the last section")
            << "<fb:section id=\"n\"><p>n</p></fb:section>"
            << "0/3"
            << "body(title(p),section#a(p),section#b(p),section#c(p),section#n(p))";
    QTest::newRow("epigraph after the title")
            << "<fb:epigraph><p>e</p></fb:epigraph>"
            << "0/0"
            << "body(title(p),epigraph(p),section#a(p),section#b(p),section#c(p))";
    // The id "a" is taken in the book, so the copy loses it, as two elements with one id would
    // make links ambiguous. The id "new" is free and is kept, even inside the copied section.
    QTest::newRow("copy of a section in the book takes none of its ids")
            << "<fb:section id=\"a\"><p>again</p><fb:section id=\"new\"><p>n</p></fb:section>"
               "</fb:section>"
            << "0/3"
            << "body(title(p),section#a(p),section#b(p),section#c(p),section(p,section#new(p)))";
    QTest::newRow("title after a section refused") << "<fb:title><p>x</p></fb:title>"
                                                   << "0/2"
                                                   << "";
    QTest::newRow("epigraph between sections refused") << "<fb:epigraph><p>e</p></fb:epigraph>"
                                                       << "0/1"
                                                       << "";
    // A paste is one element and one undo step, so a second element or loose text beside the first
    // makes the whole clipboard unfit.
    QTest::newRow("two elements refused")
            << "<fb:section><p>1</p></fb:section><fb:section><p>2</p></fb:section>"
            << "0/1"
            << "";
    QTest::newRow("text beside the element refused") << "x<fb:section><p>1</p></fb:section>"
                                                     << "0/1"
                                                     << "";
    QTest::newRow("paragraph refused") << "<p>x</p>"
                                       << "0/1"
                                       << "";
    QTest::newRow("no markup refused") << ""
                                       << "0/1"
                                       << "";
    // The script element and the handler attributes are dropped while the picture and the
    // paragraphs stay, hence "p(img)" in the result. A handler that ran would set window.pasted,
    // which the test reads afterwards.
    QTest::newRow("active content is taken out")
            << "<fb:section id=\"n\" onclick=\"window.pasted = 1\"><p>n</p>"
               "<script>window.pasted = 2;</script>"
               "<p><img src=\"#missing\" onerror=\"window.pasted = 3\"/></p></fb:section>"
            << "0/3"
            << "body(title(p),section#a(p),section#b(p),section#c(p),section#n(p,p(img)))";
    QTest::newRow("script address of a frame never runs")
            << "<fb:section id=\"n\"><p>n</p>"
               "<iframe src=\"javascript:parent.pasted = 4\"></iframe></fb:section>"
            << "0/3"
            << "body(title(p),section#a(p),section#b(p),section#c(p),section#n(p))";
    // The drawing itself is kept, as "p(svg)" shows, and it is the handler that must not take
    // effect.
    QTest::newRow("load handler of a drawing never runs")
            << "<fb:section id=\"n\"><p>n<svg onload=\"window.pasted = 5\"></svg></p>"
               "</fb:section>"
            << "0/3"
            << "body(title(p),section#a(p),section#b(p),section#c(p),section#n(p(svg)))";
    QTest::newRow("plug-in with a script address never runs")
            << "<fb:section id=\"n\"><p>n</p>"
               "<object data=\"javascript:window.pasted = 6\"></object>"
               "<embed src=\"javascript:window.pasted = 7\"/></fb:section>"
            << "0/3"
            << "body(title(p),section#a(p),section#b(p),section#c(p),section#n(p))";
}

void TestFbTreeView::paste()
{
    QFETCH(QString, markup);
    QFETCH(QString, row);
    QFETCH(QString, shape);
    Panel p;
    QVERIFY(p.open(QString::fromLatin1(flatBook)));
    const QString before = p.page().body().toOuterXml();
    const int count = p.page().undoStack()->count();
    // The clipboard takes ownership of the data object, so it is not deleted here.
    QMimeData *data = new QMimeData;
    data->setData(FbTreeView::mimeType(), markup.toUtf8());
    QApplication::clipboard()->setMimeData(data);
    p.setCurrent(row);
    QAction *paste = p.action(QStringLiteral("&Paste"));
    // Paste is enabled in the refused cases too: the state depends on the type of the data, and
    // the content is judged when the action runs.
    QVERIFY(paste && paste->isEnabled());

    // Has to be announced before the trigger. It also makes the warning compulsory: if the message
    // does not come, the test fails.
    if (shape.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, "The copied element cannot stand here.");
    paste->trigger();

    if (shape.isEmpty()) {
        QCOMPARE(p.page().body().toOuterXml(), before);
        QCOMPARE(p.page().undoStack()->count(), count);
        QCOMPARE(p.current(), row);
        return;
    }
    QCOMPARE(bodyShape(p.page()), shape);
    QCOMPARE(p.page().undoStack()->count(), count + 1);
    QCOMPARE(p.page().undoStack()->text(count), QStringLiteral("Paste element"));
    // The pasted element has its row at once, and it is current.
    QStringList rows = row.split(QLatin1Char('/'));
    // The element goes right behind the current one, so the last number of the path grows by one:
    // from "0/3" to "0/4".
    rows.last() = QString::number(rows.last().toInt() + 1);
    QCOMPARE(p.current(), rows.join(QLatin1Char('/')));
    // Checks the document as well as the path: the current row must hold the very element that
    // follows the old one in the page.
    QCOMPARE(p.model().item(p.tree->currentIndex())->element(),
             p.model().item(at(p.model(), row))->element().nextSibling());
    // Nothing of the pasted markup ran or can run.
    QTest::qWait(50);
    // The short wait above gives handlers that run later, such as the one for the picture that
    // cannot be loaded, time to fire. The variable is then still undefined, which arrives here as
    // a null value.
    QVERIFY(p.page().mainFrame()->evaluateJavaScript("window.pasted").isNull());
    // The attributes must be gone from the markup and not merely have failed to fire, because the
    // page may be saved or loaded again.
    QVERIFY(!p.page().body().toOuterXml().contains(QLatin1String("onclick")));
    QVERIFY(!p.page().body().toOuterXml().contains(QLatin1String("onerror")));
    QVERIFY(!p.page().body().toOuterXml().contains(QLatin1String("<script")));
    FbTestPage::checkUndoRedo(p.page(), before);
}

void TestFbTreeView::pasteEnabled()
{
    Panel p;
    QVERIFY(p.open(QString::fromLatin1(flatBook)));
    QAction *paste = p.action(QStringLiteral("&Paste"));
    QAction *cut = p.action(QStringLiteral("Cu&t"));
    QVERIFY(paste && cut);
    p.setCurrent(QStringLiteral("0/1"));
    QVERIFY(cut->isEnabled());
    // Markup from elsewhere is no element of this program.
    QMimeData *data = new QMimeData;
    data->setHtml(QStringLiteral("<fb:section><p>x</p></fb:section>"));
    QApplication::clipboard()->setMimeData(data);
    QVERIFY(!paste->isEnabled());
    const QString before = p.page().body().toOuterXml();
    // Calls the slot by name and so goes round the disabled action. The slot has to look at the
    // clipboard for itself and leave the page as it is.
    QMetaObject::invokeMethod(p.tree, "pasteNode");
    QCOMPARE(p.page().body().toOuterXml(), before);
    data = new QMimeData;
    data->setData(FbTreeView::mimeType(), QByteArray("<fb:section><p>x</p></fb:section>"));
    QApplication::clipboard()->setMimeData(data);
    // The same markup under the program's own type enables Paste, so the type makes the difference
    // and not the content.
    QVERIFY(paste->isEnabled());
    // Without a current row there is nothing to copy or paste after.
    p.tree->setCurrentIndex(QModelIndex());
    // Paste needs a row to go behind, even though the clipboard still holds a fitting element.
    QVERIFY(!paste->isEnabled());
    QVERIFY(!cut->isEnabled());
}

void TestFbTreeView::dragNote_data()
{
    QTest::addColumn<QString>("row"); // where the drag of section a is held
    QTest::addColumn<bool>("edge"); // at the row's top edge rather than its middle
    QTest::addColumn<QString>("note"); // a word of the status note; empty: none

    // The book has section a with a subsection a1, section b with text, and section c with a
    // subsection. Their rows are "0/0", "0/0/0", "0/1" and "0/2". Only the drops into text and
    // into the dragged section itself are refused and so carry a note.
    QTest::newRow("onto a section of text") << "0/1" << false << "text";
    QTest::newRow("onto a section of sections") << "0/2" << false << "";
    QTest::newRow("onto the body") << "0" << false << "";
    QTest::newRow("onto its own subsection") << "0/0/0" << false << "itself";
    // The top edge of c means the gap between b and c, where a section may stand. No note is
    // expected although the neighbour b holds text.
    QTest::newRow("before a section of text") << "0/2" << true << "";
}

// Held over a row, a drag the model would refuse puts its reason on the status bar.
void TestFbTreeView::dragNote()
{
    QFETCH(QString, row);
    QFETCH(bool, edge);
    QFETCH(QString, note);
    // No window is used here. The text view is declared before the tree that refers to it, so it
    // is destroyed after it.
    FbTextEdit edit(nullptr, nullptr);
    DragProbe tree(&edit);
    tree.resize(300, 400);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    QVERIFY(load(edit,
                 "<fb:body><fb:section id=\"a\"><fb:section id=\"a1\"><p>a</p></fb:section>"
                 "</fb:section><fb:section id=\"b\"><p>b</p></fb:section>"
                 "<fb:section id=\"c\"><fb:section id=\"c1\"><p>c</p></fb:section>"
                 "</fb:section></fb:body>"));
    // The tree fills by a queued refresh, so the event loop has to run until the one body has its
    // row.
    QVERIFY(QTest::qWaitFor([&] { return tree.model() && tree.model()->rowCount() == 1; }));
    tree.expandAll();
    FbTreeModel &model = *tree.model();
    // The caller owns the object that mimeData() returns. The events below merely point to it, so
    // it has to outlive them.
    QScopedPointer<QMimeData> data(model.mimeData({at(model, "0/0")}));
    QVERIFY(data);
    const QRect rect = tree.visualRect(at(model, row));
    QVERIFY(rect.isValid());
    // One pixel below the top edge counts as a place between rows, while the middle of the row
    // counts as the row itself.
    const QPoint pos(rect.center().x(), edge ? rect.top() + 1 : rect.center().y());
    QSignalSpy status(edit.page(), &FbTextPage::status);
    QDragMoveEvent event(pos, Qt::MoveAction, data.data(), Qt::LeftButton, Qt::NoModifier);
    // Handed straight to the handler, which DragProbe makes public. The spy has been set up
    // before, so the note is counted from the first event.
    tree.dragMoveEvent(&event);
    QCOMPARE(status.count(), note.isEmpty() ? 0 : 1);
    if (!note.isEmpty())
        QVERIFY2(status.first().first().toString().contains(note),
                 qPrintable(status.first().first().toString()));
    // Held on, the same place does not say it again.
    QDragMoveEvent again(pos, Qt::MoveAction, data.data(), Qt::LeftButton, Qt::NoModifier);
    tree.dragMoveEvent(&again);
    // The count has not grown. Move events come in a stream during a drag, and repeating the note
    // for each would flood the status bar.
    QCOMPARE(status.count(), note.isEmpty() ? 0 : 1);
}

// Two sections dropped in the panel's model move as one step named for several, and
// the panel's rows are those a refresh would make.
void TestFbTreeView::dropSeveralIsOneStep()
{
    Panel p;
    QVERIFY(p.open(QString::fromLatin1(flatBook)));
    QScopedPointer<QMimeData> data(
            p.model().mimeData({at(p.model(), "0/1"), at(p.model(), "0/3")}));
    QVERIFY(data);
    // Rows 1 and 3 are a and c, and the drop at row 1 under the body is the gap before a. So a
    // stays where it is and c comes in behind it, which gives a, c, b: the dragged sections keep
    // their order.
    QVERIFY(p.model().dropMimeData(data.data(), Qt::MoveAction, 1, 0, at(p.model(), "0")));
    QCOMPARE(bodyShape(p.page()),
             QStringLiteral("body(title(p),section#a(p),section#c(p),section#b(p))"));
    // Compared before any refresh has run, so the rows must have been moved correctly by the drop
    // itself.
    QCOMPARE(kinds(p.model()), p.freshKinds());
    // The stack is empty after loading, so a count of 1 means that both sections went in a single
    // command, and one undo below restores the old order.
    QCOMPARE(p.page().undoStack()->count(), 1);
    QCOMPARE(p.page().undoStack()->undoText(), QStringLiteral("Move sections"));
    p.page().undoStack()->undo();
    QCOMPARE(bodyShape(p.page()),
             QStringLiteral("body(title(p),section#a(p),section#b(p),section#c(p))"));
}

// Supplies main() with an application object and runs the slots. The moc output is included after
// it because a class with Q_OBJECT defined in a source file has its meta-object code compiled
// there.
QTEST_MAIN(TestFbTreeView)
#include "tst_fbtreeview.moc"
