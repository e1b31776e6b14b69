/*
 * Tests the undo commands that insert, delete, replace and move elements of a book's text. A
 * typical test loads markup into a page, keeps a copy of it, builds a command on one element and
 * hands it to cycle(), which pushes it and takes it through undo and redo; replaceCmd() does these
 * steps by hand. Insert and replace commands are built after the test has changed the page itself,
 * while delete and move commands make the change when pushed. Results are compared as a short
 * outline of the structure and as exact markup, which also catches lost white space.
 */
#include "fbtestpage.h"
#include "fbtextcommands.h"
#include "fbtextpage.h"

#include <QUndoStack>
#include <QtTest>

using namespace FbTestPage;

namespace {

// The columns of a command on one element: the body markup, the selector of the
// element and the shape of the body after the command.
void addElementColumns()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("selector");
    // The shape lists element names without the fb: prefix, ids after #, children in brackets and
    // siblings after commas, and leaves text out: body(section#s(p#a)) is a body with one section
    // s holding one paragraph a.
    QTest::addColumn<QString>("expected");
}

} // namespace

// Every command is pushed through the page and then taken through undo, redo and undo
// again: each step must give back exactly the markup of the state it returns to.
class TestFbTextCommands : public QObject
{
    Q_OBJECT

private slots:
    void insertCmd_data();
    void insertCmd();
    void deleteCmd_data();
    void deleteCmd();
    void replaceCmd();
    void moveUpCmd_data();
    void moveUpCmd();
    void moveLeftCmd_data();
    void moveLeftCmd();
    void moveRightCmd_data();
    void moveRightCmd();
    void pushMakesOneMacro();
    void exactOnReaderMarkup_data();
    void exactOnReaderMarkup();

private:
    // Pushes `command` and checks undo/redo/undo against `before` (the markup before
    // the edit) and the markup right after the push.
    void cycle(FbTextPage &page, QUndoCommand *command, const QString &before,
               const QString &expected);
    // The cycle of a move command on the element the row's selector finds.
    template<typename Command>
    void moveCycle();
};

// The caller has to take `before` ahead of any edit of its own, so that undoing an insertion is
// compared with a page that lacks the element. The undo stack owns the command from the push on.
void TestFbTextCommands::cycle(FbTextPage &page, QUndoCommand *command, const QString &before,
                               const QString &expected)
{
    page.push(command, QStringLiteral("Edit"));
    QCOMPARE(bodyShape(page), expected);
    // Guards against a command that changes nothing, for which each undo would match trivially.
    QVERIFY(page.body().toOuterXml() != before);
    checkUndoRedo(page, before);
    // A failed check inside a helper returns only from that helper, so the flag is asked before
    // going on.
    if (QTest::currentTestFailed())
        return;
    // The cycle ends with the edit applied; deleteCmd() relies on this when it undoes once more.
    QCOMPARE(bodyShape(page), expected);
}

template<typename Command>
void TestFbTextCommands::moveCycle()
{
    QFETCH(QString, body);
    QFETCH(QString, selector);
    QFETCH(QString, expected);
    FbTextPage page;
    QVERIFY(load(page, body));
    const QString before = page.body().toOuterXml();
    // The command is built while the element still stands at its old place; pushing it makes the
    // move.
    cycle(page, new Command(page.doc().findFirst(selector)), before, expected);
}

void TestFbTextCommands::insertCmd_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("selector");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expected");

    const QString section = "<fb:body><fb:section id='s'><p id='a'>a</p></fb:section></fb:body>";
    // With no element before it, the new title can't be put back behind a sibling; redo has to
    // find its place through the parent.
    QTest::newRow("first child records the parent") << section << "#s"
                                                    << "first"
                                                    << "<fb:title id='n'><p>t</p></fb:title>"
                                                    << "body(section#s(title#n(p),p#a))";
    QTest::newRow("after its previous sibling") << section << "#a"
                                                << "after"
                                                << "<p id='n'>n</p>"
                                                << "body(section#s(p#a,p#n))";
    QTest::newRow("last child of a section") << section << "#s"
                                             << "last"
                                             << "<fb:section id='n'><p>x</p></fb:section>"
                                             << "body(section#s(p#a,section#n(p)))";
    // The selector finds the page's HTML body, so the new fb:body becomes a sibling of the old one
    // and the shape shows two bodies side by side.
    QTest::newRow("second body") << section << "body"
                                 << "last"
                                 << "<fb:body id='n'><p>x</p></fb:body>"
                                 << "body(section#s(p#a)),body#n(p)";
}

void TestFbTextCommands::insertCmd()
{
    QFETCH(QString, body);
    QFETCH(QString, selector);
    QFETCH(QString, mode);
    QFETCH(QString, html);
    QFETCH(QString, expected);
    FbTextPage page;
    QVERIFY(load(page, body));
    const QString before = page.body().toOuterXml();
    FbTextElement ref = page.doc().findFirst(selector);
    FbTextElement element;
    // The test inserts the element itself, and the command is built on one already in place. The
    // first push must therefore not insert it again: the expected shapes hold n once.
    if (mode == QLatin1String("first")) {
        ref.prependInside(html);
        element = ref.firstChild();
    } else if (mode == QLatin1String("after")) {
        ref.appendOutside(html);
        element = ref.nextSibling();
    } else {
        ref.appendInside(html);
        element = ref.lastChild();
    }
    // Makes sure that the step to the child or sibling found the new element, which has the id n
    // in each row.
    QCOMPARE(element.attribute("id"), QString("n"));
    cycle(page, new FbInsertCmd(element), before, expected);
    // Redo places the caret at the start of the element it put back.
    QVERIFY(caretAtStart(element));
}

void TestFbTextCommands::deleteCmd_data()
{
    addElementColumns();

    // With no siblings left in the section, undo has only the parent to go by.
    QTest::newRow("only child of a section")
            << "<fb:body><fb:section id='s'><p id='a'>a</p></fb:section></fb:body>"
            << "#a"
            << "body(section#s)";
    const QString three = "<fb:body><fb:section id='s'><p id='a'>a</p><p id='b'>b</p>"
                          "<p id='c'>c</p></fb:section></fb:body>";
    QTest::newRow("first of three") << three << "#a"
                                    << "body(section#s(p#b,p#c))";
    QTest::newRow("middle of three") << three << "#b"
                                     << "body(section#s(p#a,p#c))";
    QTest::newRow("last of three") << three << "#c"
                                   << "body(section#s(p#a,p#b))";
    // Undo has to bring back the title and paragraph inside, and ahead of section t.
    QTest::newRow("whole section with content")
            << "<fb:body><fb:section id='s'><fb:title><p>t</p></fb:title><p id='a'>a</p>"
               "</fb:section><fb:section id='t'><p>b</p></fb:section></fb:body>"
            << "#s"
            << "body(section#t(p))";
}

void TestFbTextCommands::deleteCmd()
{
    QFETCH(QString, body);
    QFETCH(QString, selector);
    QFETCH(QString, expected);
    FbTextPage page;
    QVERIFY(load(page, body));
    const QString before = page.body().toOuterXml();
    // The handle outlives the deletion and is used again after undo, so undo must put back this
    // very element, not a copy of it.
    const FbTextElement element = page.doc().findFirst(selector);
    cycle(page, new FbDeleteCmd(element), before, expected);
    // Undo puts the caret at the start of the element it brought back.
    page.undoStack()->undo();
    QVERIFY(caretAtStart(element));
}

void TestFbTextCommands::replaceCmd()
{
    FbTextPage page;
    QVERIFY(load(page,
                 "<fb:body><fb:section id='a'><p id='x'>old</p></fb:section>"
                 "<fb:section id='z'><p>z</p></fb:section></fb:body>"));
    const QString before = page.body().toOuterXml();
    FbTextElement old = page.doc().findFirst("#a");
    // The copy starts out equal to the old section, then gets its own id and text so that the two
    // states can be told apart.
    FbTextElement copy = old.clone();
    copy.setAttribute("id", "b");
    copy.findFirst("p").setPlainText("new");
    // The copy goes in behind the old section before that is taken out, as the old one marks the
    // place; section z after it shows whether the order is kept.
    old.appendOutside(copy);
    old.takeFromDocument();
    const QString replaced = page.body().toOuterXml();

    QUndoStack *stack = page.undoStack();
    page.push(new FbReplaceCmd(old, copy), "Replace");
    // The first redo leaves the caller's replacement as it is.
    QCOMPARE(page.body().toOuterXml(), replaced);
    // A second round shows that the first left both elements fit for reuse.
    for (int round = 0; round < 2; ++round) {
        stack->undo();
        QCOMPARE(page.body().toOuterXml(), before);
        QCOMPARE(bodyShape(page), QString("body(section#a(p#x),section#z(p))"));
        QVERIFY(caretAtStart(old));
        stack->redo();
        QCOMPARE(page.body().toOuterXml(), replaced);
        QCOMPARE(bodyShape(page), QString("body(section#b(p#x),section#z(p))"));
        QVERIFY(caretAtStart(copy));
    }
}

void TestFbTextCommands::moveUpCmd_data()
{
    addElementColumns();

    QTest::newRow("second of two paragraphs")
            << "<fb:body><fb:section><p id='a'>a</p><p id='b'>b</p></fb:section></fb:body>"
            << "#b"
            << "body(section(p#b,p#a))";
    // The section moves by one place, not to the top.
    QTest::newRow("last of three sections")
            << "<fb:body><fb:section id='a'><p>a</p></fb:section><fb:section id='b'><p>b</p>"
               "</fb:section><fb:section id='c'><p>c</p></fb:section></fb:body>"
            << "#c"
            << "body(section#a(p),section#c(p),section#b(p))";
    // The move goes past whatever stands before, even a title.
    QTest::newRow("section above a title")
            << "<fb:body><fb:title id='t'><p>t</p></fb:title><fb:section id='a'><p>a</p>"
               "</fb:section></fb:body>"
            << "#a"
            << "body(section#a(p),title#t(p))";
}

void TestFbTextCommands::moveUpCmd()
{
    moveCycle<FbMoveUpCmd>();
}

void TestFbTextCommands::moveLeftCmd_data()
{
    addElementColumns();

    const QString nested = "<fb:body><fb:section id='p'><fb:title><p>t</p></fb:title>"
                           "<fb:section id='a'><p>a</p></fb:section>"
                           "<fb:section id='b'><p>b</p></fb:section>"
                           "<fb:section id='c'><p>c</p></fb:section></fb:section></fb:body>";
    // The section leaves its parent p and lands right behind it, while the following sibling c
    // stays inside p.
    QTest::newRow("second of three subsections")
            << nested << "#b"
            << "body(section#p(title(p),section#a(p),section#c(p)),section#b(p))";
    QTest::newRow("last subsection")
            << nested << "#c"
            << "body(section#p(title(p),section#a(p),section#b(p)),section#c(p))";
    // Undo has to put the section back in front of paragraph x without an earlier sibling to go
    // by.
    QTest::newRow("first child, no previous sibling")
            << "<fb:body><fb:section id='p'><fb:section id='a'><p>a</p></fb:section>"
               "<p id='x'>x</p></fb:section></fb:body>"
            << "#a"
            << "body(section#p(p#x),section#a(p))";
}

void TestFbTextCommands::moveLeftCmd()
{
    moveCycle<FbMoveLeftCmd>();
}

void TestFbTextCommands::moveRightCmd_data()
{
    addElementColumns();

    // The previous section becomes the parent and the moved one its last child.
    QTest::newRow("section into its previous section")
            << "<fb:body><fb:section id='a'><p>a</p></fb:section><fb:section id='b'><p>b</p>"
               "</fb:section></fb:body>"
            << "#b"
            << "body(section#a(p,section#b(p)))";
    // The section goes behind the subsection s that a already holds, not in front of it.
    QTest::newRow("middle section, the next stays")
            << "<fb:body><fb:section id='a'><fb:title><p>t</p></fb:title>"
               "<fb:section id='s'><p>s</p></fb:section></fb:section>"
               "<fb:section id='b'><p>b</p></fb:section><fb:section id='c'><p>c</p></fb:section>"
               "</fb:body>"
            << "#b"
            << "body(section#a(title(p),section#s(p),section#b(p)),section#c(p))";
}

void TestFbTextCommands::moveRightCmd()
{
    moveCycle<FbMoveRightCmd>();
}

void TestFbTextCommands::pushMakesOneMacro()
{
    FbTextPage page;
    QVERIFY(load(page,
                 "<fb:body><fb:section><p id='a'>a</p><p id='b'>b</p></fb:section></fb:body>"));
    QUndoStack *stack = page.undoStack();
    // Taken after loading, so the test does not depend on what the stack holds by then. Indexes
    // start at 0, which makes command(count) the newly pushed one.
    const int count = stack->count();
    page.push(new FbMoveUpCmd(page.doc().findFirst("#b")), "Move up");
    QCOMPARE(stack->count(), count + 1);
    QCOMPARE(stack->undoText(), QString("Move up"));
    // The stack entry is the macro with the text; the move itself is its single child.
    QCOMPARE(stack->command(count)->childCount(), 1);
    QCOMPARE(bodyShape(page), QString("body(section(p#b,p#a))"));
}

void TestFbTextCommands::exactOnReaderMarkup_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("selector");
    QTest::addColumn<QString>("expected");

    QTest::newRow("insert after a section")
            << "insert"
            << "#b"
            << "section#p(title(p),section#a(p),section#b(p),section#n(p),section#c(p))";
    QTest::newRow("insert as first child")
            << "insertFirst"
            << "#p"
            << "section#p(section#n(p),title(p),section#a(p),section#b(p),section#c(p))";
    QTest::newRow("delete the middle section") << "delete"
                                               << "#b"
                                               << "section#p(title(p),section#a(p),section#c(p))";
    // The title has no id, so it is found by name; the colon of fb: has to be escaped in a
    // selector.
    QTest::newRow("delete the title") << "delete"
                                      << "fb\\:title"
                                      << "section#p(section#a(p),section#b(p),section#c(p))";
    QTest::newRow("move the last section up")
            << "up"
            << "#c"
            << "section#p(title(p),section#a(p),section#c(p),section#b(p))";
    QTest::newRow("move the middle section left")
            << "left"
            << "#b"
            << "section#p(title(p),section#a(p),section#c(p)),section#b(p)";
    QTest::newRow("move the last section left")
            << "left"
            << "#c"
            << "section#p(title(p),section#a(p),section#b(p)),section#c(p)";
    QTest::newRow("move the middle section right")
            << "right"
            << "#b"
            << "section#p(title(p),section#a(p,section#b(p)),section#c(p))";
}

void TestFbTextCommands::exactOnReaderMarkup()
{
    // The reader indents the markup, so text nodes of white space stand between blocks.
    QFETCH(QString, command);
    QFETCH(QString, selector);
    QFETCH(QString, expected);
    FbTextPage page;
    // The reader takes plain FB2 names and yields fb: elements, as the selector of the title row
    // shows.
    QVERIFY(readBook(page,
                     QStringLiteral("<FictionBook><body><section id='p'><title><p>t</p></title>"
                                    "<section id='a'><p>a</p></section><section id='b'><p>b</p>"
                                    "</section><section id='c'><p>c</p></section></section></body>"
                                    "</FictionBook>")));
    // Without line breaks between the blocks the test would add nothing to the earlier ones.
    QVERIFY(page.body().toOuterXml().contains("\n"));
    // Taken ahead of the insertions below, which change the page before their command exists.
    const QString before = page.body().toOuterXml();
    FbTextElement element = page.doc().findFirst(selector);
    QVERIFY(!element.isNull());
    QUndoCommand *cmd = nullptr;
    if (command == QLatin1String("insert") || command == QLatin1String("insertFirst")) {
        const QString html = "<fb:section id='n'><p>n</p></fb:section>";
        if (command == QLatin1String("insert")) {
            element.appendOutside(html);
            element = element.nextSibling();
        } else {
            element.prependInside(html);
            element = element.firstChild();
        }
        cmd = new FbInsertCmd(element);
    } else if (command == QLatin1String("delete")) {
        cmd = new FbDeleteCmd(element);
    } else if (command == QLatin1String("up")) {
        cmd = new FbMoveUpCmd(element);
    } else if (command == QLatin1String("left")) {
        cmd = new FbMoveLeftCmd(element);
    } else {
        cmd = new FbMoveRightCmd(element);
    }
    // The rows leave out the body around the sections; it is added here.
    cycle(page, cmd, before, "body(" + expected + ")");
}

QTEST_MAIN(TestFbTextCommands)
#include "tst_fbtextcommands.moc"
