/*
 * Checks that removing a note's last reference raises one question and that a yes deletes the note
 * as an undo step of its own. deleteReference() stores the setting, loads the book into a shown
 * window, selects through select(), makes the edit the way a user would and then compares
 * questions, note ids, undo steps and saved bytes. There and in undoAsksNothing() a callback set
 * on the page answers in place of the message box; doNotAskAgain() sets none and operates the real
 * box. The settings are cleared before each test, because the choice to be asked is kept in them.
 */
#include "fbnotewatch.h"

#include "fbtestpage.h"
#include "fbtextedit.h"
#include "fbtextpage.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>

using namespace FbTestPage;

namespace {

// Two references in the first paragraph: r1 to n1 (its only one) and r2 to n2, which r3
// in the second paragraph refers to as well.
const char book[] = "<fb:body><fb:section>"
                    "<p id='p1'>one <a href='#n1' type='note' id='r1'>1</a> two "
                    "<a href='#n2' type='note' id='r2'>2</a> end</p>"
                    "<p id='p2'>again <a href='#n2' type='note' id='r3'>2</a> more</p>"
                    "</fb:section></fb:body>\n"
                    "<fb:body name='notes'>\n<fb:section id='n1'><fb:title><p>First</p></fb:title>"
                    "<p>first note</p></fb:section>\n"
                    "<fb:section id='n2'><fb:title><p>Second</p></fb:title><p>second note</p>"
                    "</fb:section>\n</fb:body>";

// The ids of the notes, in document order.
QStringList noteIds(FbTextPage &page)
{
    QStringList ids;
    for (const QWebElement &e : page.doc().findAll("fb\\:body[name=notes] > fb\\:section"))
        ids << e.attribute("id");
    return ids;
}

QByteArray saved(FbTextEdit *view)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // A failed save gives an empty array. Callers have to check for that once, or two failed saves
    // would compare as equal.
    return view->save(&buffer) ? buffer.data() : QByteArray();
}

// Selects what `what` names: "link:ID" the link itself, "all" from the start of the first
// paragraph to the end of the second, "para:ID" the paragraph's text from its first to its
// last text, "text:ID" the start of its first text, "after:ID" a caret right after the link.
bool select(FbTextPage &page, const QString &what)
{
    // "link:r1" splits into "link" and "r1". "all" has no colon, so its id stays empty and the
    // script's element is null, which does no harm because that branch looks up p1 and p2 itself.
    const QString kind = what.section(':', 0, 0);
    const QString id = what.section(':', 1);
    const QString script
            = QStringLiteral("(function (kind, id) { var r = document.createRange(); var e = "
                             "document.getElementById(id);"
                             " if (kind === 'link') r.selectNode(e);"
                             " else if (kind === 'text') { r.setStart(e.firstChild, 0); "
                             "r.setEnd(e.firstChild, 3); }"
                             " else if (kind === 'after') { r.setStartAfter(e); r.collapse(true); }"
                             " else if (kind === 'para') { r.setStart(e.firstChild, 0);"
                             "   r.setEnd(e.lastChild, e.lastChild.length); }"
                             " else { r.setStart(document.getElementById('p1').firstChild, 0);"
                             "   var last = document.getElementById('p2').lastChild;"
                             "   r.setEnd(last, last.length); }"
                             " var s = window.getSelection(); s.removeAllRanges(); s.addRange(r); "
                             "return true; })(%1, %2)")
                      .arg(FbTextEdit::quote(kind), FbTextEdit::quote(id));
    // False if the script throws, for instance on an id the page doesn't have, since it then never
    // reaches its return.
    return page.mainFrame()->evaluateJavaScript(script).toBool();
}

} // namespace

// Deleting the text that holds a note's last reference offers to delete the note too.
class TestFbNoteWatch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void deleteReference_data();
    void deleteReference();
    void undoAsksNothing();
    void doNotAskAgain_data();
    void doNotAskAgain();
};

void TestFbNoteWatch::initTestCase()
{
    // Has to come before the first request for a writable location: from here on QStandardPaths
    // gives out test directories instead of the user's own.
    QStandardPaths::setTestModeEnabled(true);
}

void TestFbNoteWatch::init()
{
    // Without this, the row of doNotAskAgain() that turns the offer off would leave it off for
    // whatever runs next.
    QSettings().clear();
}

void TestFbNoteWatch::deleteReference_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>(
            "edit"); // Delete, Backspace, Cut, Paste, input method or a text typed
    QTest::addColumn<bool>("offer"); // the settings' choice
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QStringList>("named"); // the notes the question names; empty: not asked
    QTest::addColumn<QStringList>("left"); // the notes after the edit

    const QStringList both{"n1", "n2"};
    const QStringList first{"“First”"};
    QTest::newRow("used once, Delete, yes: note deleted")
            << "link:r1"
            << "Delete" << true << true << first << QStringList{"n2"};
    QTest::newRow("used once, Backspace, yes: note deleted")
            << "link:r1"
            << "Backspace" << true << true << first << QStringList{"n2"};
    QTest::newRow("used once, Cut, yes: note deleted")
            << "link:r1"
            << "Cut" << true << true << first << QStringList{"n2"};
    // The paragraph holds r1 and r2, but only the first note is named: r3 in the second paragraph
    // still refers to n2.
    QTest::newRow("pasted over a selection that holds it, yes: note deleted")
            << "para:p1"
            << "Paste" << true << true << first << QStringList{"n2"};
    QTest::newRow("input method text over a selection that holds it, yes: note deleted")
            << "para:p1"
            << "input method" << true << true << first << QStringList{"n2"};
    QTest::newRow("typed over a selection that holds it, yes: note deleted")
            << "para:p1"
            << "x" << true << true << first << QStringList{"n2"};
    // The link's text is the single character "1", so one Backspace from behind it empties the
    // link and counts as losing the reference.
    QTest::newRow("one-character reference taken by Backspace after it")
            << "after:r1"
            << "Backspace" << true << true << first << QStringList{"n2"};
    QTest::newRow("answer no: note kept") << "link:r1"
                                          << "Delete" << true << false << first << both;
    // The answer is set to yes to show that it plays no part: r3 still refers to n2, so no
    // question may come up.
    QTest::newRow("used twice: not offered") << "link:r2"
                                             << "Delete" << true << true << QStringList() << both;
    QTest::newRow("text without a reference: not offered")
            << "text:p2"
            << "Delete" << true << true << QStringList() << both;
    // Takes r1, r2 and r3 in one edit. Both notes lose their last reference together and must
    // share a single question.
    QTest::newRow("every reference of two notes: asked once, the notes body goes")
            << "all"
            << "Delete" << true << true << QStringList{"“First”", "“Second”"} << QStringList();
    QTest::newRow("offer turned off: not asked, note kept")
            << "link:r1"
            << "Delete" << false << true << QStringList() << both;
}

void TestFbNoteWatch::deleteReference()
{
    QFETCH(QString, selection);
    QFETCH(QString, edit);
    QFETCH(bool, offer);
    QFETCH(bool, answer);
    QFETCH(QStringList, named);
    QFETCH(QStringList, left);
    // Stored before the view is created, so the choice is in place however early it is read.
    QSettings().setValue(QLatin1String(FbNoteWatch::offerKey), offer);

    QMainWindow window;
    auto *view = new FbTextEdit(&window, &window);
    window.setCentralWidget(view);
    window.resize(600, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    FbTextPage &page = *view->page();
    QStringList questions;
    // Stands in for the modal box, which would block the test: it keeps the text of the question
    // for the checks below and returns the row's answer at once.
    page.setNoteQuestion([&questions, answer](const QString &question) {
        questions << question;
        return answer;
    });
    QVERIFY(load(page, book));
    const QByteArray before = saved(view);
    QVERIFY(!before.isEmpty());
    view->setFocus();
    QVERIFY(select(page, selection));

    if (edit == "Delete")
        QTest::keyClick(view, Qt::Key_Delete);
    else if (edit == "Backspace")
        QTest::keyClick(view, Qt::Key_Backspace);
    else if (edit == "Cut")
        view->pageAction(QWebPage::Cut)->trigger();
    else if (edit == "input method") {
        // The event is sent straight to the view with a finished text, so the test doesn't depend
        // on an input method being installed.
        QInputMethodEvent input;
        input.setCommitString(QStringLiteral("ü"));
        QApplication::sendEvent(view, &input);
    } else if (edit == "Paste") {
        QApplication::clipboard()->setText(QStringLiteral("pasted"));
        view->pageAction(QWebPage::Paste)->trigger();
    } else
        QTest::keyClicks(view, edit);

    QCOMPARE(questions.size(), named.isEmpty() ? 0 : 1);
    // Checks both ways: a note in the row's list has to appear in the question, and one that isn't
    // must not. For "para:p1" that means “First” is there and “Second” is absent.
    for (const QString &name : {QStringLiteral("“First”"), QStringLiteral("“Second”")}) {
        if (!questions.isEmpty())
            QVERIFY2(questions.first().contains(name) == named.contains(name),
                     qPrintable(questions.first()));
    }
    QCOMPARE(noteIds(page), left);
    // True only if a question was due and answered with yes. A refused offer and a switched-off
    // one both give false, and the notes must then be untouched.
    const bool removed = !named.isEmpty() && answer;
    if (removed && left.isEmpty())
        QVERIFY(page.doc().findFirst("fb\\:body[name=notes]").isNull());

    // The notes' deletion is a step of its own right after the text's: the first Undo
    // brings the notes back, the second the text, and the saved book is as it was.
    QUndoStack *stack = page.undoStack();
    // Index 2 stands for the text's deletion plus the notes', index 1 for the text's alone. Typing
    // or pasting over a selection must therefore also be one step, not a deletion followed by an
    // insertion.
    QCOMPARE(stack->index(), removed ? 2 : 1);
    if (removed) {
        stack->undo();
        QCOMPARE(noteIds(page), QStringList({"n1", "n2"}));
        // The rows that get here all took r1 out, so its absence shows that the first Undo
        // restored the notes but not yet the text.
        QVERIFY(page.doc().findFirst("#r1").isNull());
    }
    stack->undo();
    QCOMPARE(stack->index(), 0);
    QCOMPARE(saved(view), before);
    // Counted again after the undo steps, which must not raise a question of their own.
    QVERIFY(questions.size() <= 1);
}

void TestFbNoteWatch::undoAsksNothing()
{
    // Undoing a typed reference takes the link out again; that is no deletion of the user's.
    QMainWindow window;
    auto *view = new FbTextEdit(&window, &window);
    window.setCentralWidget(view);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    FbTextPage &page = *view->page();
    int asked = 0;
    page.setNoteQuestion([&asked](const QString &) {
        ++asked;
        return true;
    });
    // The note has no reference from the start. It gets one below and loses it again through Undo,
    // which leads to the same state as deleting a last reference.
    QVERIFY(load(page,
                 "<fb:body><fb:section><p id='p1'>one</p></fb:section></fb:body>"
                 "<fb:body name='notes'><fb:section id='n1'><p>note</p></fb:section>"
                 "</fb:body>"));
    view->setFocus();
    QVERIFY(select(page, "text:p1"));
    view->execCommand("insertHTML", "<a href=\"#n1\" type=\"note\">1</a>");
    QVERIFY(!page.doc().findFirst("a").isNull());
    // Undo is asked for by key and then by action, and the checks follow both: the link has to be
    // gone, and neither way may ask.
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    view->pageAction(QWebPage::Undo)->trigger();
    QVERIFY(page.doc().findFirst("a").isNull());
    QCOMPARE(asked, 0);
    QCOMPARE(noteIds(page), QStringList{"n1"});
}

void TestFbNoteWatch::doNotAskAgain_data()
{
    QTest::addColumn<bool>("tick");
    QTest::addColumn<int>("button");
    // The button travels as an int and is cast back to StandardButton before the click.
    QTest::newRow("Yes: the note goes, asked again next time") << false << int(QMessageBox::Yes);
    QTest::newRow("No with Do not ask again: kept, the offer off") << true << int(QMessageBox::No);
}

// The text view's own question: Yes or No, and a box that turns the offer off.
void TestFbNoteWatch::doNotAskAgain()
{
    QFETCH(bool, tick);
    QFETCH(int, button);
    QMainWindow window;
    auto *view = new FbTextEdit(&window, &window);
    window.setCentralWidget(view);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    FbTextPage &page = *view->page();
    QVERIFY(load(page, book));
    view->setFocus();
    QVERIFY(select(page, "link:r1"));

    QString shown;
    QTimer answer;
    // The box runs its own event loop inside the key press, so the test can't go on to answer it.
    // This timer fires within that loop, and until a message box is the active modal widget it
    // just tries again at the next tick.
    connect(&answer, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        answer.stop();
        shown = box->text();
        QVERIFY(box->checkBox());
        // With No as the default, pressing Enter without reading the question keeps the note.
        QCOMPARE(box->defaultButton(), box->button(QMessageBox::No));
        // Ticked before the click, because the click closes the box and the choice is read from
        // it.
        box->checkBox()->setChecked(tick);
        box->button(QMessageBox::StandardButton(button))->click();
    });
    // Started before the key press, which returns only once the box is closed. By then "shown"
    // holds the question; if no box came up it is still empty and the next check fails.
    answer.start(20);
    QTest::keyClick(view, Qt::Key_Delete);
    QVERIFY2(shown.contains("“First”"), qPrintable(shown));
    const QStringList left
            = button == QMessageBox::Yes ? QStringList{"n2"} : QStringList{"n1", "n2"};
    QCOMPARE(noteIds(page), left);
    // The tick alone decides: Yes without it leaves the offer on, No with it turns the offer off.
    QCOMPARE(FbNoteWatch::offerConfigured(), !tick);
}

QTEST_MAIN(TestFbNoteWatch)
#include "tst_fbnotewatch.moc"
