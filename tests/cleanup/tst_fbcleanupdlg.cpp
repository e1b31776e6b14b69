/*
 * Drives the Clean Up dialog from outside, through its lists and boxes, over a live text view
 * loaded with a small Russian book. The usual path is to load the book, build a dialog on the
 * view, set ticks, call find(), look up rows by rule id and then call apply() or read the page.
 * What the view holds is checked as saved text, by a script in the page or through the undo stack.
 * Rules must be ticked before find(), while ticks on found rows count in apply(). The tests share
 * stored settings, which are cleared before each one.
 */
#include "fbcleanupdlg.h"
#include "fbsavefixture.h"
#include "fbtextedit.h"
#include "fbtextpage.h"

#include <QComboBox>
#include <QSettings>
#include <QTest>
#include <QTreeWidget>
#include <QUndoStack>
#include <QWebFrame>

// The Clean Up dialog on a text view: Find lists without changing the book, unticked
// rows and rules stay out, Apply is one undo step, a double click shows the place, and
// the choice of rules is remembered.
class TestFbCleanupDlg : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void findAndApply();
    void showPlace();
    void languageSwitch();
    void remembered();
    void headingsTree();
};

// The counts checked below follow from this text: one quoted word gives two quote changes, the
// dots in each paragraph give two ellipsis changes, and the lone hyphen gives one dash. The ids
// are what the page scripts look up and what headingsTree() replaces to put headings in.
static const QByteArray book = QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\"><description>"
        "<title-info><genre>prose_classic</genre><author><nickname>a</nickname></author>"
        "<book-title>t</book-title><lang>ru</lang></title-info></description><body><section>"
        "<p id=\"one\">Он сказал \"да\" и ушёл...</p><p id=\"two\">Потом - ночь...</p>"
        "</section></body></FictionBook>");

// The row of the rule `id` in the changes list, opened, so that its changes are listed.
static QTreeWidgetItem *ruleRow(QTreeWidget *list, const QString &id)
{
    // The rule id is kept as data on the top-level row, so the search does not depend on the row's
    // visible title or its count.
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = list->topLevelItem(i);
        if (item->data(0, Qt::UserRole + 4).toString() == id) {
            item->setExpanded(true);
            return item;
        }
    }
    // Null means the rule has no row in the list, which languageSwitch() relies on to show that a
    // rule stayed out.
    return nullptr;
}

static QTreeWidgetItem *ruleBox(QTreeWidget *rules, const QString &id)
{
    // Rules sit one level down, under their groups, so only the children are compared and a
    // group's own row is never returned.
    for (int g = 0; g < rules->topLevelItemCount(); ++g) {
        for (int r = 0; r < rules->topLevelItem(g)->childCount(); ++r) {
            QTreeWidgetItem *item = rules->topLevelItem(g)->child(r);
            if (item->data(0, Qt::UserRole + 4).toString() == id)
                return item;
        }
    }
    return nullptr;
}

void TestFbCleanupDlg::init()
{
    // Qt Test runs init() before each test function. Without this the ticks left by remembered()
    // would change the defaults that other tests start from.
    QSettings().remove(QStringLiteral("cleanup"));
}

void TestFbCleanupDlg::findAndApply()
{
    // Locals are destroyed in reverse order, so the dialog goes before the view it works on, and
    // the view before the frame it was given.
    QWidget frame;
    FbTextEdit view(&frame, nullptr);
    QVERIFY(FbSaveFixture::loadBook(&view, book));
    // Kept as saved text, so one string serves both to show that Find leaves the book alone and
    // that undo brings it back exactly.
    const QString before = FbSaveFixture::saveToString(&view);
    FbCleanupDlg dialog(&view);
    dialog.find(true);
    // Find changes nothing.
    QCOMPARE(FbSaveFixture::saveToString(&view), before);
    QTreeWidget *list = dialog.changesList();
    QTreeWidgetItem *quotes = ruleRow(list, QStringLiteral("quotes"));
    QTreeWidgetItem *ellipsis = ruleRow(list, QStringLiteral("ellipsis"));
    QTreeWidgetItem *dashes = ruleRow(list, QStringLiteral("dashes"));
    QVERIFY(quotes && ellipsis && dashes);
    // The opening and the closing mark are separate changes, so one quoted word gives two rows,
    // and the title of the rule's row ends with the same number.
    QCOMPARE(quotes->childCount(), 2);
    QVERIFY2(quotes->text(0).endsWith(QStringLiteral("(2)")), qPrintable(quotes->text(0)));
    QCOMPARE(ellipsis->childCount(), 2);
    // A whole rule and one row unticked.
    quotes->setCheckState(0, Qt::Unchecked);
    // Unticking the rule's row must carry over to its children.
    QCOMPARE(quotes->child(0)->checkState(0), Qt::Unchecked);
    // Row 1 is the ellipsis of the second paragraph, so afterwards the first paragraph gets its
    // ellipsis and the second keeps three dots.
    ellipsis->child(1)->setCheckState(0, Qt::Unchecked);

    // Taken just before Apply, so that the difference of one shows that changes in two paragraphs
    // and of several rules make a single undo step.
    const int steps = view.page()->undoStack()->count();
    QVERIFY(dialog.apply() > 0);
    QCOMPARE(view.page()->undoStack()->count(), steps + 1);
    QVERIFY(view.isModified());
    const QString one = view.page()
                                ->mainFrame()
                                ->evaluateJavaScript(QStringLiteral(
                                        "document.getElementById('one').textContent"))
                                .toString();
    const QString two = view.page()
                                ->mainFrame()
                                ->evaluateJavaScript(QStringLiteral(
                                        "document.getElementById('two').textContent"))
                                .toString();
    // The quotes stay plain because their rule is unticked. The no-break space after the
    // one-letter word comes from another rule that is on by default.
    QCOMPARE(one, QStringLiteral("Он сказал \"да\" и\u00a0ушёл…"));
    QCOMPARE(two, QStringLiteral("Потом\u00a0— ночь..."));

    view.page()->undoStack()->undo();
    QCOMPARE(FbSaveFixture::saveToString(&view), before);
    // Undoing must also clear the modified state, not only restore the text.
    QVERIFY(!view.isModified());
}

// A double click on a row puts the caret into its paragraph.
void TestFbCleanupDlg::showPlace()
{
    QWidget frame;
    FbTextEdit view(&frame, nullptr);
    QVERIFY(FbSaveFixture::loadBook(&view, book));
    FbCleanupDlg dialog(&view);
    dialog.find(true);
    QTreeWidgetItem *dashes = ruleRow(dialog.changesList(), QStringLiteral("dashes"));
    QVERIFY(dashes && dashes->childCount() == 1);
    // The signal is emitted directly, so the test needs no shown window and no mouse position.
    emit dialog.changesList()->itemDoubleClicked(dashes->child(0), 1);
    // The selection's anchor may be a text node or an element. Node type 1 is an element, whose
    // own id is read; otherwise the id comes from the parent.
    const QString at = view.page()
                               ->mainFrame()
                               ->evaluateJavaScript(
                                       QStringLiteral("var n = getSelection().anchorNode; "
                                                      "(n.nodeType === 1 ? n : n.parentNode).id"))
                               .toString();
    QCOMPARE(at, QStringLiteral("two"));
}

// A language without tables leaves its typography rules out.
void TestFbCleanupDlg::languageSwitch()
{
    QWidget frame;
    FbTextEdit view(&frame, nullptr);
    QVERIFY(FbSaveFixture::loadBook(&view, book));
    FbCleanupDlg dialog(&view);
    // The starting language is the one the book gives in its description.
    QCOMPARE(dialog.languageBox()->currentData().toString(), QStringLiteral("ru"));
    QVERIFY(!ruleBox(dialog.rulesList(), QStringLiteral("quotes"))->isDisabled());
    // Looks up the entry that carries no language code; with it the quotes rule can no longer be
    // ticked or run.
    dialog.languageBox()->setCurrentIndex(dialog.languageBox()->findData(QString()));
    QVERIFY(ruleBox(dialog.rulesList(), QStringLiteral("quotes"))->isDisabled());
    dialog.find(true);
    // The book still has plain quotes, so the missing row shows that the rule did not run. The
    // ellipsis row shows that rules needing no language still do.
    QVERIFY(!ruleRow(dialog.changesList(), QStringLiteral("quotes")));
    QVERIFY(ruleRow(dialog.changesList(), QStringLiteral("ellipsis")));
}

// Three dialogs are opened one after another on the same view. The first two live in blocks of
// their own, so each is destroyed before the next reads the settings; neither Find nor Apply is
// called, so the choices must be kept without them.
void TestFbCleanupDlg::remembered()
{
    QWidget frame;
    FbTextEdit view(&frame, nullptr);
    QVERIFY(FbSaveFixture::loadBook(&view, book));
    {
        FbCleanupDlg dialog(&view);
        // These defaults hold only because init() has emptied the stored settings.
        QCOMPARE(ruleBox(dialog.rulesList(), QStringLiteral("quotes"))->checkState(0), Qt::Checked);
        QCOMPARE(ruleBox(dialog.rulesList(), QStringLiteral("headings"))->checkState(0),
                 Qt::Unchecked);
        ruleBox(dialog.rulesList(), QStringLiteral("quotes"))->setCheckState(0, Qt::Unchecked);
        ruleBox(dialog.rulesList(), QStringLiteral("headings"))->setCheckState(0, Qt::Checked);
        dialog.scopeBox()->setCurrentIndex(0);
    }
    {
        FbCleanupDlg dialog(&view);
        QCOMPARE(ruleBox(dialog.rulesList(), QStringLiteral("quotes"))->checkState(0),
                 Qt::Unchecked);
        QCOMPARE(ruleBox(dialog.rulesList(), QStringLiteral("headings"))->checkState(0),
                 Qt::Checked);
        QCOMPARE(dialog.scopeBox()->currentIndex(), 0);
        // A rule the language leaves out keeps its tick for the next book.
        ruleBox(dialog.rulesList(), QStringLiteral("quotes"))->setCheckState(0, Qt::Checked);
        dialog.languageBox()->setCurrentIndex(dialog.languageBox()->findData(QString()));
        QVERIFY(ruleBox(dialog.rulesList(), QStringLiteral("quotes"))->isDisabled());
    }
    FbCleanupDlg dialog(&view);
    // The quotes rule was disabled when the second dialog closed, yet its tick must have been
    // stored as set.
    QCOMPARE(ruleBox(dialog.rulesList(), QStringLiteral("quotes"))->checkState(0), Qt::Checked);
}

// The sections headings would make show as a tree: chapters under their part.
void TestFbCleanupDlg::headingsTree()
{
    QWidget frame;
    FbTextEdit view(&frame, nullptr);
    // Replacing works on a copy, so the shared book stays as it is for the other tests.
    QByteArray parts = book;
    parts.replace("<p id=\"one\">", "<p>Часть 1</p><p>Глава 1</p><p id=\"one\">");
    parts.replace("<p id=\"two\">", "<p>Часть 2</p><p>Глава 2</p><p id=\"two\">");
    QVERIFY(FbSaveFixture::loadBook(&view, parts));
    FbCleanupDlg dialog(&view);
    // Headings are off by default, so the rule has to be ticked before Find.
    ruleBox(dialog.rulesList(), QStringLiteral("headings"))->setCheckState(0, Qt::Checked);
    dialog.find(true);
    QTreeWidgetItem *headings = ruleRow(dialog.changesList(), QStringLiteral("headings"));
    QVERIFY(headings);
    // Four headings are found but only two rows are at this level: each part holds its chapter as
    // a child.
    QCOMPARE(headings->childCount(), 2);
    for (int i = 0; i < 2; ++i) {
        QVERIFY2(headings->child(i)->text(1).contains(QStringLiteral("Часть %1").arg(i + 1)),
                 qPrintable(headings->child(i)->text(1)));
        QCOMPARE(headings->child(i)->childCount(), 1);
        QVERIFY(headings->child(i)->child(0)->text(1).contains(
                QStringLiteral("Глава %1").arg(i + 1)));
    }
    // Unticking a part leaves its chapter in: each is a row of its own.
    headings->child(0)->setCheckState(0, Qt::Unchecked);
    QVERIFY(dialog.apply() > 0);
    const QString saved = FbSaveFixture::saveToString(&view);
    // The part left out stays a plain paragraph, while its chapter becomes a title. The second
    // pattern includes the line break and indentation that saving puts after the title tag.
    QVERIFY2(saved.contains(QStringLiteral("<p>Часть 1</p>")), qPrintable(saved));
    QVERIFY2(saved.contains(QStringLiteral("<title>\n          <p>Глава 1</p>")),
             qPrintable(saved));
}

// Widgets and a web page need the full application object, not the core one.
QTEST_MAIN(TestFbCleanupDlg)
#include "tst_fbcleanupdlg.moc"
