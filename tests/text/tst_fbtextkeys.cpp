/*
 * Checks keyboard editing by sending key events to a text view in a shown window and then reading
 * back the page's document, selection and undo stack. A test builds its own window and view, loads
 * a few lines of markup, puts the caret at a known offset and only then types or triggers a
 * command. The order matters: loading comes before the caret is placed, and the window is exposed
 * before focus is asked for. Paragraph ids in the markup link what the page reports to what the
 * test expects.
 */
#include "fbactions.h"
#include "fbtestpage.h"
#include "fbtextedit.h"
#include "fbtextpage.h"

#include <QAction>
#include <QLineEdit>
#include <QMainWindow>
#include <QUndoStack>
#include <QtTest>

using namespace FbTestPage;

// The keyboard in the text view: the arrow keys reach every paragraph, runs of typing
// and of deleting are undone one at a time, and after a command the keys go to the text.
class TestFbTextKeys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void arrows_data();
    void arrows();
    void undoSteps_data();
    void undoSteps();
    void commandBetweenTyping();
    void focusAfterCommand();
    void refusalStaysShown();

private:
    // The window must stay declared before the pointer, since members are built in that order and
    // the editor's constructor is handed the window's address. The window owns the editor as its
    // central widget, so nothing here deletes it.
    struct View
    {
        QMainWindow window;
        FbTextEdit *edit;
        View()
            : edit(new FbTextEdit(&window, &window))
        {
            window.setCentralWidget(edit);
            window.resize(600, 400);
        }
    };
};

namespace {

// The id of the paragraph that holds the caret.
QString caretBlock(FbTextPage &page)
{
    // Climbs from the selection's anchor to the nearest P. Without a selection the result is
    // empty, and '?' means the caret is outside any paragraph, so a stray caret shows up in the
    // compared path instead of passing unnoticed.
    return page.mainFrame()
            ->evaluateJavaScript(
                    "(function () { var s = getSelection(); if (!s.rangeCount) return '';"
                    " for (var n = s.anchorNode; n; n = n.parentNode)"
                    "   if (n.nodeType === 1 && n.tagName === 'P') return n.id; return '?'; })()")
            .toString();
}

} // namespace

void TestFbTextKeys::initTestCase()
{
    // Sends the standard settings and data locations to test directories, so a run leaves the
    // user's own files alone.
    QStandardPaths::setTestModeEnabled(true);
}

void TestFbTextKeys::arrows_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("path"); // the paragraphs Down visits from the first one

    QTest::newRow("a new section: empty title and empty paragraph")
            << "<fb:body><fb:section><fb:title><p id='a'>One</p></fb:title><p id='b'>text</p>"
               "</fb:section><fb:section><fb:title><p id='c'><br/></p></fb:title>"
               "<p id='d'><br/></p></fb:section><fb:section><fb:title><p id='e'>Next</p>"
               "</fb:title><p id='f'>last</p></fb:section></fb:body>"
            << "a,b,c,d,e,f";
    QTest::newRow("empty paragraphs between text and at the end")
            << "<fb:body><fb:section><p id='a'>one</p><p id='b'><br/></p><p id='c'><br/></p>"
               "<p id='d'>two</p><p id='e'><br/></p></fb:section></fb:body>"
            << "a,b,c,d,e";
    QTest::newRow("empty verse and empty first paragraph of a section")
            << "<fb:body><fb:section><p id='a'>one</p><fb:poem><fb:stanza><p id='b'>v</p>"
               "<p id='c'><br/></p></fb:stanza></fb:poem></fb:section><fb:section>"
               "<p id='d'><br/></p><p id='e'>z</p></fb:section></fb:body>"
            << "a,b,c,d,e";
}

void TestFbTextKeys::arrows()
{
    QFETCH(QString, body);
    QFETCH(QString, path);
    View v;
    v.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v.window));
    FbTextPage &page = *v.edit->page();
    QVERIFY(load(page, body));
    v.edit->setFocus();
    const QStringList expected = path.split(',');

    QVERIFY(placeCaret(page, "#" + expected.first(), 0));
    QStringList down{caretBlock(page)};
    // One press more than there are moves: with a,b,c,d,e,f five presses reach f and the sixth
    // must leave the caret there. Only changes of paragraph are recorded, so a skipped paragraph
    // or a jump back makes the path differ.
    for (int i = 1; i < expected.size() + 1; ++i) {
        QTest::keyClick(v.edit, Qt::Key_Down);
        if (caretBlock(page) != down.last())
            down << caretBlock(page);
    }
    QCOMPARE(down.join(','), path);

    // Goes on from where Down stopped, the last paragraph, so the reversed list must equal the
    // same path.
    QStringList up{caretBlock(page)};
    for (int i = 1; i < expected.size() + 1; ++i) {
        QTest::keyClick(v.edit, Qt::Key_Up);
        if (caretBlock(page) != up.last())
            up << caretBlock(page);
    }
    std::reverse(up.begin(), up.end());
    QCOMPARE(up.join(','), path);

    // Typing in the first empty paragraph the keys reach puts the text there.
    QVERIFY(placeCaret(page, "#" + expected.first(), 0));
    QString target;
    // Stops at the first empty paragraph. In the first data row Down reaches b, which holds
    // "text", then c, which is empty and becomes the target. Trimming is needed because the br in
    // an empty paragraph can come out as a line break.
    for (int i = 0; i < expected.size() && target.isEmpty(); ++i) {
        QTest::keyClick(v.edit, Qt::Key_Down);
        if (page.doc().findFirst("#" + caretBlock(page)).toPlainText().trimmed().isEmpty())
            target = caretBlock(page);
    }
    QVERIFY(!target.isEmpty());
    QTest::keyClicks(v.edit, "Q");
    QCOMPARE(page.doc().findFirst("#" + target).toPlainText().trimmed(), QString("Q"));
}

void TestFbTextKeys::undoSteps_data()
{
    QTest::addColumn<QString>("keys"); // letters type; '<' is Backspace, '>' Delete
    QTest::addColumn<QString>("undone"); // the paragraph after each undo, '|' between

    QTest::newRow("typing, then deleting") << "abc<<"
                                           << "xabc|x";
    // The paragraph goes x, xabc, xa, xade, which makes three steps; undoing them gives xa, xabc
    // and x.
    QTest::newRow("typing, deleting, typing") << "abc<<de"
                                              << "xa|xabc|x";
    // Both letters of "yz" are deleted before "ab" is typed, so the first undo leaves an empty
    // paragraph. The empty part before the bar stands for it, and split() keeps it.
    QTest::newRow("deleting forward, then typing") << ">>ab"
                                                   << "|yz";
    QTest::newRow("one run of typing is one step") << "hello"
                                                   << "x";
}

void TestFbTextKeys::undoSteps()
{
    QFETCH(QString, keys);
    QFETCH(QString, undone);
    View v;
    v.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v.window));
    FbTextPage &page = *v.edit->page();
    QVERIFY(load(page,
                 "<fb:body><fb:section><p id='a'>x</p><p id='b'>yz</p></fb:section>"
                 "</fb:body>"));
    v.edit->setFocus();
    const bool forward = keys.startsWith('>');
    // Deleting forward starts before "yz", typing starts after "x".
    QVERIFY(placeCaret(page, forward ? "#b" : "#a", forward ? 0 : 1));
    for (const QChar c : keys) {
        if (c == '<')
            QTest::keyClick(v.edit, Qt::Key_Backspace);
        else if (c == '>')
            QTest::keyClick(v.edit, Qt::Key_Delete);
        else
            QTest::keyClicks(v.edit, QString(c));
    }
    const QString id = forward ? "#b" : "#a";
    QUndoStack *stack = page.undoStack();
    const QStringList steps = undone.split('|');
    // Checked before undoing: a run split into several steps, or two runs merged into one, already
    // gives a wrong count here.
    QCOMPARE(stack->index(), steps.size());
    for (const QString &text : steps) {
        stack->undo();
        QCOMPARE(page.doc().findFirst(id).toPlainText().trimmed(), text);
    }
    QVERIFY(!stack->canUndo());
}

void TestFbTextKeys::commandBetweenTyping()
{
    // Typing, a command, typing again: three steps, undone one at a time.
    View v;
    v.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v.window));
    FbTextPage &page = *v.edit->page();
    QVERIFY(load(page, "<fb:body><fb:section id='s'><p id='a'>x</p></fb:section></fb:body>"));
    v.edit->setFocus();
    QVERIFY(placeCaret(page, "#a", 1));
    QTest::keyClicks(v.edit, "ab");
    page.insertText();
    QTest::keyClicks(v.edit, "cd");
    // The bar makes an empty second paragraph visible: "xab|" is two paragraphs, "xab" is one.
    const auto texts = [&page]() {
        QStringList list;
        for (const QWebElement &e : page.doc().findAll("#s > p"))
            list << e.toPlainText().trimmed();
        return list.join('|');
    };
    QCOMPARE(texts(), QString("xab|cd"));
    QUndoStack *stack = page.undoStack();
    QCOMPARE(stack->index(), 3);
    // The first undo takes back "cd" but keeps the new paragraph, the second removes that
    // paragraph, and the third takes back "ab".
    for (const char *expected : {"xab|", "xab", "x"}) {
        stack->undo();
        QCOMPARE(texts(), QString(expected));
    }
}

void TestFbTextKeys::focusAfterCommand()
{
    // A panel had the focus (a field stands for it); a command from the menu puts the
    // new section where the caret is and the keys into it.
    View v;
    // Declared after the view so that it is destroyed first and leaves its parent window;
    // otherwise the window would delete an object on the stack.
    QLineEdit panel(&v.window);
    QAction section(QString("section"), &v.window);
    v.edit->setAction(actSection, &section);
    v.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v.window));
    FbTextPage &page = *v.edit->page();
    QVERIFY(load(page, "<fb:body><fb:section id='s'><p id='a'>x</p></fb:section></fb:body>"));
    v.edit->connectActions(nullptr);
    QVERIFY(placeCaret(page, "#a", 1));
    panel.setFocus();
    // Focus may change only after events are handled, so this polls. Without it the command could
    // run before the panel really had the focus.
    QTRY_VERIFY(panel.hasFocus());
    section.trigger();
    QTRY_VERIFY(v.edit->hasFocus());
    QTest::keyClicks(v.edit, "New");
    // The colon in the tag names is escaped, or the selector would read it as the start of a
    // pseudo-class. The plus sign demands that the new section directly follows the old one.
    QCOMPARE(page.doc().findFirst("#s + fb\\:section > fb\\:title").toPlainText().trimmed(),
             QString("New"));
    QCOMPARE(panel.text(), QString());
}

void TestFbTextKeys::refusalStaysShown()
{
    // Taking the focus back to the text after a command that changed nothing leaves
    // its message as the last word in the status bar.
    View v;
    QLineEdit panel(&v.window);
    QAction author(QString("author"), &v.window);
    v.edit->setAction(actAuthor, &author);
    v.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v.window));
    FbTextPage &page = *v.edit->page();
    QVERIFY(load(page, "<fb:body><fb:section><p id='a'>x</p></fb:section></fb:body>"));
    v.edit->connectActions(nullptr);
    QVERIFY(placeCaret(page, "#a", 1));
    panel.setFocus();
    QTRY_VERIFY(panel.hasFocus());
    // Starts listening just before the command, so messages from loading and placing the caret are
    // not counted.
    QSignalSpy status(&page, &FbTextPage::status);
    author.trigger();
    QTRY_VERIFY(v.edit->hasFocus());
    // Lets anything still queued by the return of focus run first, so that a later message
    // replacing the refusal would be caught as the last one.
    QCoreApplication::processEvents();
    QVERIFY(!status.isEmpty());
    // The caret is in a plain section paragraph, inside none of the three places named, so the
    // command is refused.
    QCOMPARE(status.last().at(0).toString(),
             QString("An author belongs to a poem, a cite or an epigraph"));
}

QTEST_MAIN(TestFbTextKeys)
#include "tst_fbtextkeys.moc"
