/*
 * Tests the edits that add, wrap and dissolve the blocks of a book shown in an FbTextPage. Most
 * tests load a few lines of markup, put the caret or a selection at an element found by its id,
 * run an edit by name and compare the outline of the body with the expected one. In such an
 * outline, section#s(title(p),p#c) is a section with a title and a paragraph: ids are kept, while
 * the fb: prefix, text and comments are left out. Markup and command count have to be taken before
 * the edit, as the undo checks compare against them. An empty expected outline means the edit must
 * change nothing.
 */
#include "fbtestpage.h"
#include "fbtextpage.h"

#include <QTranslator>
#include <QUndoStack>
#include <QtTest>

using namespace FbTestPage;

// The structure edits of the text page: each one is a single undo macro named after
// the edit; undo gives back exactly the markup before it and redo the markup after it.
class TestFbTextStructure : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots as tests; a slot ending in _data fills the table for the slot
    // of the same name, which then runs once per row.
    void insert_data();
    void insert();
    void refusalSaysWhy_data();
    void refusalSaysWhy();
    void createBlock_data();
    void createBlock();
    void createSectionCancelled();
    void deleteSection_data();
    void deleteSection();
    void appendToElement();
    void readerMarkup_data();
    void readerMarkup();
    void nothingWithoutScripts();
    void translatedUndoText();

private:
    // Checks the single macro pushed by an edit and that undo/redo restore exactly.
    // Edits that wrap or dissolve blocks in place are made of several steps.
    void checkUndo(FbTextPage &page, int count, const QString &before, const QString &text,
                   bool steps = false);
    // Checks that an edit which found no place left the markup and the history alone.
    void checkUnchanged(FbTextPage &page, int count, const QString &before);
};

// `count` and `before` are the number of commands and the markup from just before the edit. A
// failed QCOMPARE returns from this helper and not from the test that called it, so the test goes
// on with its next line.
void TestFbTextStructure::checkUndo(FbTextPage &page, int count, const QString &before,
                                    const QString &text, bool steps)
{
    QUndoStack *stack = page.undoStack();
    // This comes first because it guards the lookups below: commands are numbered from 0, so the
    // new one has the index `count`. With 0 commands before, the stack must now hold 1, and
    // command(0) is the edit.
    QCOMPARE(stack->count(), count + 1);
    QCOMPARE(stack->undoText(), text);
    // An edit that puts in one block has exactly one child command. For one that wraps or
    // dissolves blocks the number depends on the markup, so there it is enough that the macro is
    // not empty.
    if (steps)
        QVERIFY(stack->command(count)->childCount() >= 1);
    else
        QCOMPARE(stack->command(count)->childCount(), 1);
    // Callers that go on editing rely on the edit being redone when this returns: a push onto a
    // stack with undone commands would drop them, and later counts would be one short.
    checkUndoRedo(page, before);
}

// Compares the full markup and not the outline, so that a changed attribute, a moved piece of text
// or a stray wrapper shows up too.
void TestFbTextStructure::checkUnchanged(FbTextPage &page, int count, const QString &before)
{
    QCOMPARE(page.body().toOuterXml(), before);
    QCOMPARE(page.undoStack()->count(), count);
}

// Rows are grouped by operation. Within a group the caret moves between text, headings and poems,
// because the place of the new block follows from what surrounds the caret.
void TestFbTextStructure::insert_data()
{
    // The values of a row are, in order, the body, the caret's selector, the operation, the
    // expected outline, the undo text and a selector for the new element. They must match the
    // QFETCH names and types in insert().
    addInsertionColumns();

    // A new section comes with a title and a paragraph of text, both empty. The br gives an empty
    // paragraph a line, without which it would have no height for the caret to show in.
    const QString newSection = "section(title(p(br)),p(br))";

    // The nearest section, #n, holds text, and a section cannot hold text and sections at once, so
    // the new one goes beside it: after #n and before #m. The colon in the selector is escaped
    // because a bare one starts a pseudo-class in CSS.
    QTest::newRow("section: a section of text gets a sibling after it")
            << "<fb:body><fb:section id='a'><fb:title><p>A</p></fb:title><fb:section id='n'>"
               "<p id='c'>c</p></fb:section><fb:section id='m'><p>m</p></fb:section>"
               "</fb:section></fb:body>"
            << "#c"
            << "insertSection"
            << "body(section#a(title(p),section#n(p#c)," + newSection + ",section#m(p)))"
            << "Append section"
            << "#n + fb\\:section";
    // Here the caret's section #a already holds a section, so the new one can go inside. It comes
    // last in #a, not right after the title where the caret is, and stays ahead of the following
    // section of the body.
    QTest::newRow("section: a section of sections gets it as its last child")
            << "<fb:body><fb:section id='a'><fb:title><p id='t'>A</p></fb:title>"
               "<fb:epigraph><p>e</p></fb:epigraph><fb:section><p>c</p></fb:section>"
               "</fb:section><fb:section><p>z</p></fb:section></fb:body>"
            << "#t"
            << "insertSection"
            << "body(section#a(title(p#t),epigraph(p),section(p)," + newSection + "),section(p))"
            << "Append section"
            << "#a > fb\\:section:last-child";
    // With neither text nor sections in it yet, #a could take either; the new section goes inside
    // and not after it.
    QTest::newRow("section: a section with only a title gets it as its child")
            << "<fb:body><fb:section id='a'><fb:title><p id='t'>A</p></fb:title></fb:section>"
               "</fb:body>"
            << "#t"
            << "insertSection"
            << "body(section#a(title(p#t)," + newSection + "))"
            << "Append section"
            << "#a > fb\\:section";
    // Stanza and poem are passed on the way up from the verse; the section around them holds text,
    // so the rule for a section of text applies.
    QTest::newRow("section: caret in a verse, after the section")
            << "<fb:body><fb:section id='a'><p>1</p><fb:poem><fb:stanza><p id='v'>v</p>"
               "</fb:stanza></fb:poem></fb:section></fb:body>"
            << "#v"
            << "insertSection"
            << "body(section#a(p,poem(stanza(p#v)))," + newSection + ")"
            << "Append section"
            << "#a + fb\\:section";
    // There is no section around the caret, so the body takes the new one, after the section it
    // has.
    QTest::newRow("section: caret in a body title appends to the body")
            << "<fb:body id='b'><fb:title><p id='t'>B</p></fb:title><fb:section><p>s</p>"
               "</fb:section></fb:body>"
            << "#t"
            << "insertSection"
            << "body#b(title(p#t),section(p)," + newSection + ")"
            << "Append section"
            << "#b > fb\\:section:last-child";
    // The search for a place climbs from the caret: #s has a title, so the next element out, the
    // body, gets one. The row after this shows the reverse, where the section lacks a title and
    // the body's own does not matter.
    QTest::newRow("title: section has one, the body gets it")
            << "<fb:body id='b'><fb:section id='s'><fb:title><p>T</p></fb:title><p id='c'>c</p>"
               "</fb:section></fb:body>"
            << "#c"
            << "insertTitle"
            << "body#b(title(p(br)),section#s(title(p),p#c))"
            << "Insert title"
            << "#b > fb\\:title";
    QTest::newRow("title: section without one gets it first")
            << "<fb:body><fb:title><p>B</p></fb:title><fb:section id='s'><p id='c'>c</p>"
               "</fb:section></fb:body>"
            << "#c"
            << "insertTitle"
            << "body(title(p),section#s(title(p(br)),p#c))"
            << "Insert title"
            << "#s > fb\\:title";
    // A stanza may have a title of its own and is the innermost candidate, so it wins although
    // poem, section and body lie further out.
    QTest::newRow("title: caret in a stanza, the stanza gets it")
            << "<fb:body><fb:title><p>B</p></fb:title><fb:section><fb:title><p>T</p></fb:title>"
               "<fb:poem><fb:title><p>P</p></fb:title><fb:stanza id='st'><p id='v'>v</p>"
               "</fb:stanza></fb:poem></fb:section></fb:body>"
            << "#v"
            << "insertTitle"
            << "body(title(p),section(title(p),poem(title(p),stanza#st(title(p(br)),p#v))))"
            << "Insert title"
            << "#st > fb\\:title";
    // The stanza is taken, so the poem is next. Its title must go ahead of the epigraph, since FB2
    // fixes the order of the parts of a poem.
    QTest::newRow("title: the stanza has one, the poem gets it before its epigraph")
            << "<fb:body><fb:section><fb:poem id='po'><fb:epigraph><p>e</p></fb:epigraph>"
               "<fb:stanza><fb:title><p>S</p></fb:title><p id='v'>v</p></fb:stanza></fb:poem>"
               "</fb:section></fb:body>"
            << "#v"
            << "insertTitle"
            << "body(section(poem#po(title(p(br)),epigraph(p),stanza(title(p),p#v))))"
            << "Insert title"
            << "#po > fb\\:title";
    // In a body the picture comes before the title, so here the title is the second child and not
    // the first. The epigraph at the caret is passed over as a place.
    QTest::newRow("title: a body's goes after its picture")
            << "<fb:body id='b'><img src='#pic'></img><fb:epigraph><p id='e'>e</p></fb:epigraph>"
               "<fb:section><fb:title><p>T</p></fb:title><p>s</p></fb:section></fb:body>"
            << "#e"
            << "insertTitle"
            << "body#b(img,title(p(br)),epigraph(p#e),section(title(p),p))"
            << "Insert title"
            << "#b > fb\\:title";
    QTest::newRow("title: everything has one, nothing changes")
            << "<fb:body><fb:title><p>B</p></fb:title><fb:section><fb:title><p>T</p></fb:title>"
               "<p id='c'>c</p></fb:section></fb:body>"
            << "#c"
            << "insertTitle"
            << ""
            << ""
            << "";
    // A subtitle is text and cannot stand inside the title, so it goes to the first place after
    // the heading, ahead of paragraph 1.
    QTest::newRow("subtitle: caret in the title, after it")
            << "<fb:body><fb:section id='s'><fb:title><p id='t'>T</p></fb:title><p>1</p><p>2</p>"
               "</fb:section></fb:body>"
            << "#t"
            << "insertSubtitle"
            << "body(section#s(title(p#t),subtitle(p(br)),p,p))"
            << "Insert subtitle"
            << "#s > fb\\:subtitle";
    QTest::newRow("subtitle: caret in the second paragraph, after it")
            << "<fb:body><fb:section id='s'><fb:title><p>T</p></fb:title><p>1</p><p id='c'>2</p>"
               "<p>3</p></fb:section></fb:body>"
            << "#c"
            << "insertSubtitle"
            << "body(section#s(title(p),p,p#c,subtitle(p(br)),p))"
            << "Insert subtitle"
            << "#s > fb\\:subtitle";
    // The subtitle has to be a child of the section. The caret's verse lies two levels further
    // down, so the whole poem is stepped over and not split.
    QTest::newRow("subtitle: caret in a verse, after the poem")
            << "<fb:body><fb:section id='s'><p>1</p><fb:poem><fb:stanza><p id='v'>v</p>"
               "</fb:stanza></fb:poem><p>2</p></fb:section></fb:body>"
            << "#v"
            << "insertSubtitle"
            << "body(section#s(p,poem(stanza(p#v)),subtitle(p(br)),p))"
            << "Insert subtitle"
            << "#s > fb\\:subtitle";
    // The caret is deeper still: i, p, stanza, poem, section. What else the poem holds, such as a
    // second stanza or an author after it, must not stop the climb early.
    QTest::newRow("subtitle: caret in a verse of a titled poem's second stanza, after the poem")
            << "<fb:body><fb:section id='s'><p>1</p><fb:poem><fb:title><p>P</p></fb:title>"
               "<fb:epigraph><p>e</p></fb:epigraph><fb:stanza><p>a</p></fb:stanza><fb:stanza>"
               "<p>b</p><p id='v'><i>v</i></p></fb:stanza><p fb:class='text-author'>A</p>"
               "</fb:poem></fb:section></fb:body>"
            << "#v i"
            << "insertSubtitle"
            << "body(section#s(p,poem(title(p),epigraph(p),stanza(p),stanza(p,p#v(i)),p),"
               "subtitle(p(br))))"
            << "Insert subtitle"
            << "#s > fb\\:subtitle";
    // Going right after the caret's epigraph would put the subtitle between two epigraphs, which
    // must stay together at the head of the section; it goes after the last one.
    QTest::newRow("subtitle: caret in the first epigraph, after the last one")
            << "<fb:body><fb:section id='s'><fb:title><p>T</p></fb:title><fb:epigraph>"
               "<p id='e'>e</p></fb:epigraph><fb:epigraph><p>f</p></fb:epigraph><p>1</p>"
               "</fb:section></fb:body>"
            << "#e"
            << "insertSubtitle"
            << "body(section#s(title(p),epigraph(p#e),epigraph(p),subtitle(p(br)),p))"
            << "Insert subtitle"
            << "#s > fb\\:subtitle";
    // The only place after this title is in front of a subsection, where a subtitle would be text
    // beside sections.
    QTest::newRow("subtitle: a section of sections has no room, nothing changes")
            << "<fb:body><fb:section><fb:title><p id='t'>T</p></fb:title><fb:section><p>1</p>"
               "</fb:section></fb:section></fb:body>"
            << "#t"
            << "insertSubtitle"
            << ""
            << ""
            << "";
    QTest::newRow("subtitle: no section, nothing changes")
            << "<fb:body><fb:title><p id='t'>B</p></fb:title></fb:body>"
            << "#t"
            << "insertSubtitle"
            << ""
            << ""
            << "";
    QTest::newRow("poem: after the paragraph")
            << "<fb:body><fb:section id='s'><p id='c'>1</p><p>2</p></fb:section></fb:body>"
            << "#c"
            << "insertPoem"
            << "body(section#s(p#c,poem(stanza(p(br))),p))"
            << "Insert poem"
            << "#s > fb\\:poem";
    // A section with nothing but a title has room for text, so the poem becomes its first content.
    QTest::newRow("poem: caret in the title, after it")
            << "<fb:body><fb:section id='s'><fb:title><p id='t'>T</p></fb:title></fb:section>"
               "</fb:body>"
            << "#t"
            << "insertPoem"
            << "body(section#s(title(p#t),poem(stanza(p(br)))))"
            << "Insert poem"
            << "#s > fb\\:poem";
    // The new stanza lands between #st and the one that follows it, not at the end of the poem.
    QTest::newRow("stanza: after the stanza at the caret")
            << "<fb:body><fb:section><fb:poem id='p'><fb:stanza id='st'><p id='v'>v</p>"
               "</fb:stanza><fb:stanza><p>w</p></fb:stanza></fb:poem></fb:section></fb:body>"
            << "#v"
            << "insertStanza"
            << "body(section(poem#p(stanza#st(p#v),stanza(p(br)),stanza(p))))"
            << "Append stanza"
            << "#st + fb\\:stanza";
    QTest::newRow("stanza: outside any stanza, nothing changes")
            << "<fb:body><fb:section><p id='c'>c</p></fb:section></fb:body>"
            << "#c"
            << "insertStanza"
            << ""
            << ""
            << "";
    // The epigraph belongs to the heading, so the caret's place among the paragraphs does not
    // count: it goes in front of #a and not after it.
    QTest::newRow("epigraph: after the title, before the paragraphs")
            << "<fb:body><fb:section id='s'><fb:title><p>T</p></fb:title><p id='a'>a</p>"
               "<p>b</p><fb:section><p>x</p></fb:section></fb:section></fb:body>"
            << "#a"
            << "insertEpigraph"
            << "body(section#s(title(p),epigraph(p(br)),p#a,p,section(p)))"
            << "Insert epigraph"
            << "#s > fb\\:epigraph";
    // A poem has epigraphs of its own and is nearer to the verse than the section is; the new one
    // stands between the poem's title and its first stanza.
    QTest::newRow("epigraph: caret in a verse goes to the poem")
            << "<fb:body><fb:section><fb:poem id='p'><fb:title><p>P</p></fb:title><fb:stanza>"
               "<p id='v'>v</p></fb:stanza></fb:poem></fb:section></fb:body>"
            << "#v"
            << "insertEpigraph"
            << "body(section(poem#p(title(p),epigraph(p(br)),stanza(p#v))))"
            << "Insert epigraph"
            << "#p > fb\\:epigraph";
    QTest::newRow("epigraph: caret in the body title goes to the body")
            << "<fb:body id='b'><fb:title><p id='t'>B</p></fb:title><fb:section><p>s</p>"
               "</fb:section></fb:body>"
            << "#t"
            << "insertEpigraph"
            << "body#b(title(p#t),epigraph(p(br)),section(p))"
            << "Insert epigraph"
            << "#b > fb\\:epigraph";
    // A new body needs a section to hold text, so it comes with a title and one complete empty
    // section.
    QTest::newRow("body: appended after the last body")
            << "<fb:body><fb:section><p id='c'>c</p></fb:section></fb:body>"
            << "#c"
            << "insertBody"
            << "body(section(p#c)),body(title(p(br))," + newSection + ")"
            << "Append body"
            << "body > fb\\:body:last-child";
}

// The markup, caret, undo and refusal checks are shared with other tests through checkInsertion(),
// so a row is handed over as it is.
void TestFbTextStructure::insert()
{
    QFETCH(QString, body);
    QFETCH(QString, caret);
    QFETCH(QString, operation);
    QFETCH(QString, expected);
    QFETCH(QString, text);
    QFETCH(QString, inserted);
    checkInsertion(body, caret, operation, expected, text, inserted);
}

// The rows share the one book loaded in refusalSaysWhy(), and their carets are ids in it: #b in
// the body title, #t in the title of the outer section, #c in the text of the inner one and #v in
// a verse.
void TestFbTextStructure::refusalSaysWhy_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("caret");
    QTest::addColumn<QString>("message");

    QTest::newRow("author in a section's text")
            << "insertAuthor"
            << "#c"
            << "An author belongs to a poem, a cite or an epigraph";
    QTest::newRow("date outside poems") << "insertDate"
                                        << "#c"
                                        << "A date belongs to a poem, which has one at most";
    // The poem around #v has its date of 1990 already. The message is the same as outside a poem,
    // as it names both conditions.
    QTest::newRow("date in a poem that has one")
            << "insertDate"
            << "#v"
            << "A date belongs to a poem, which has one at most";
    QTest::newRow("subtitle in the title of a section of sections")
            << "insertSubtitle"
            << "#t"
            << "A subtitle belongs among the text of a section";
    QTest::newRow("poem in the body title") << "insertPoem"
                                            << "#b"
                                            << "A poem belongs among the text of a section";
    // From #c the search passes the inner section, the outer one and the body, titled S, T and B,
    // and runs out of candidates.
    QTest::newRow("title where everything has one")
            << "insertTitle"
            << "#c"
            << "Every element around the caret that may have a title has one";
}

void TestFbTextStructure::refusalSaysWhy()
{
    // A command that finds no place the book allows changes nothing and tells the user
    // why in the status bar.
    QFETCH(QString, operation);
    QFETCH(QString, caret);
    QFETCH(QString, message);
    FbTextPage page;
    // The book is as full as it needs to be for each row to be refused: titles at every level, a
    // poem with a title, a titled stanza and a date, and an outer section that holds a section and
    // no text.
    QVERIFY(load(page,
                 "<fb:body><fb:title><p id='b'>B</p></fb:title><fb:section><fb:title>"
                 "<p id='t'>T</p></fb:title><fb:section><fb:title><p>S</p></fb:title>"
                 "<p id='c'>c</p><fb:poem><fb:title><p>P</p></fb:title><fb:stanza><fb:title>"
                 "<p>S</p></fb:title><p id='v'>v</p></fb:stanza><fb:date>1990</fb:date>"
                 "</fb:poem></fb:section></fb:section></fb:body>"));
    QVERIFY(placeCaret(page, caret, 0));
    const QString before = page.body().toOuterXml();
    // Set up after the caret is placed, so that messages from loading or moving the caret are not
    // taken for the refusal.
    QSignalSpy status(&page, &FbTextPage::status);
    run(page, operation);
    QCOMPARE(page.body().toOuterXml(), before);
    QCOMPARE(page.undoStack()->count(), 0);
    // last() may not be called on an empty list, so the absence of a message has to end the test
    // here.
    QVERIFY(!status.isEmpty());
    QCOMPARE(status.last().at(0).toString(), message);
}

// `from` and `to` are selectors of the first and last selected block; both may name the same one.
// Rows that expect nothing leave the last three columns empty.
void TestFbTextStructure::createBlock_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("inside"); // text the parent of `from` holds afterwards

    // Used by several rows: a titled section with five paragraphs whose text is their number, so
    // that "2345" in the last column reads as paragraphs 2 to 5.
    const QString five = "<fb:body><fb:section id='s'><fb:title><p>T</p></fb:title><p id='p1'>1</p>"
                         "<p id='p2'>2</p><p id='p3'>3</p><p id='p4'>4</p><p id='p5'>5</p>"
                         "</fb:section></fb:body>";
    // A title can only be the first thing in a section. The section has one and #p1 comes after
    // it, so the same operation makes a subtitle, and the undo text names what was really made.
    QTest::newRow("title not at the start becomes a subtitle")
            << five << "#p1"
            << "#p3"
            << "createTitle"
            << "body(section#s(title(p),subtitle(p#p1,p#p2,p#p3),p#p4,p#p5))"
            << "Create <subtitle>"
            << "123";
    QTest::newRow("title from the first child")
            << "<fb:body><fb:section id='s'><p id='p1'>1</p><p id='p2'>2</p><p id='p3'>3</p>"
               "</fb:section></fb:body>"
            << "#p1"
            << "#p2"
            << "createTitle"
            << "body(section#s(title(p#p1,p#p2),p#p3))"
            << "Create <title>"
            << "12";
    // The title is not part of the text and stays with #s. All five paragraphs are wrapped, so
    // none is left over to need a section of its own.
    QTest::newRow("section from all the text")
            << five << "#p1"
            << "#p5"
            << "createSection"
            << "body(section#s(title(p),section(p#p1,p#p2,p#p3,p#p4,p#p5)))"
            << "Create <section>"
            << "12345";
    // A section holds text or sections: the text around the new one becomes sections
    // of its own, the section keeping its heading.
    QTest::newRow("section from the end of the text: the text before becomes a section")
            << five << "#p2"
            << "#p5"
            << "createSection"
            << "body(section#s(title(p),section(p#p1),section(p#p2,p#p3,p#p4,p#p5)))"
            << "Create <section>"
            << "2345";
    QTest::newRow("section from the middle of the text: sections before and after")
            << five << "#p2"
            << "#p3"
            << "createSection"
            << "body(section#s(title(p),section(p#p1),section(p#p2,p#p3),section(p#p4,p#p5)))"
            << "Create <section>"
            << "23";
    // Title, epigraph and picture are the heading of #s and stay outside. Nothing of the text
    // comes before #p1, so no empty section is made there; only #p2 gets one.
    QTest::newRow("section from the start of the text: the rest becomes a section")
            << "<fb:body><fb:section id='s'><fb:title><p>T</p></fb:title><fb:epigraph><p>e</p>"
               "</fb:epigraph><img src='#a.png'/><p id='p1'>1</p><p id='p2'>2</p></fb:section>"
               "</fb:body>"
            << "#p1"
            << "#p1"
            << "createSection"
            << "body(section#s(title(p),epigraph(p),img,section(p#p1),section(p#p2)))"
            << "Create <section>"
            << "1";
    // The outline does not show loose text, so the last column does the work: "2" means that
    // "loose" was not pulled into the new section.
    QTest::newRow("section from the middle, loose text between the children")
            << "<fb:body><fb:section id='s'><p id='p1'>1</p>loose<p id='p2'>2</p>"
               "<p id='p3'>3</p></fb:section></fb:body>"
            << "#p2"
            << "#p2"
            << "createSection"
            << "body(section#s(section(p#p1),section(p#p2),section(p#p3)))"
            << "Create <section>"
            << "2";
    // "#s p" finds the paragraph inside the title, so the selection begins in the heading and ends
    // in the text. There is no run of whole blocks to wrap.
    QTest::newRow("section from a title and text: nothing") << five << "#s p"
                                                            << "#p2"
                                                            << "createSection"
                                                            << ""
                                                            << ""
                                                            << "";
    // A title holds paragraphs and cannot hold a poem, so one poem within the selection rules out
    // the whole edit.
    QTest::newRow("title from paragraphs and a poem: nothing")
            << "<fb:body><fb:section id='s'><p id='p1'>1</p><fb:poem><fb:stanza><p>v</p>"
               "</fb:stanza></fb:poem><p id='p2'>2</p><p>3</p></fb:section></fb:body>"
            << "#p1"
            << "#p2"
            << "createTitle"
            << ""
            << ""
            << "";
    // #c holds nothing but #y, so the new section fills it. The neighbour #a is outside the
    // caret's section and stays untouched.
    QTest::newRow("section of the one paragraph of a subsection")
            << "<fb:body><fb:section id='s'><fb:section id='a'><p id='x'>x</p></fb:section>"
               "<fb:section id='c'><p id='y'>y</p></fb:section></fb:section></fb:body>"
            << "#y"
            << "#y"
            << "createSection"
            << "body(section#s(section#a(p#x),section#c(section(p#y))))"
            << "Create <section>"
            << "y";
    // The parent mixes text and a section before the edit. There is no valid shape to keep, so #p1
    // to #p3 stay as they are and only #p4 is wrapped.
    QTest::newRow("section around text beside sections, already broken: done")
            << QString(five).replace("<p id='p5'>5</p>",
                                     "<fb:section><p id='p5'>5</p></fb:section>")
            << "#p4"
            << "#p4"
            << "createSection"
            << "body(section#s(title(p),p#p1,p#p2,p#p3,section(p#p4),section(p#p5)))"
            << "Create <section>"
            << "4";
    // Selected ends in different sections are taken up to the children of their common parent, and
    // whole sections are wrapped. The parent of #x is then #a and not the new section, so the last
    // column is just "x".
    QTest::newRow("section around two sections of a body")
            << "<fb:body id='b'><fb:section id='a'><p id='x'>x</p></fb:section>"
               "<fb:section id='c'><p id='y'>y</p></fb:section></fb:body>"
            << "#x"
            << "#y"
            << "createSection"
            << "body#b(section(section#a(p#x),section#c(p#y)))"
            << "Create <section>"
            << "x";
    // "1loose23" shows that the text between the paragraphs was moved too, and in its place.
    QTest::newRow("loose text between the children goes along")
            << "<fb:body><fb:section id='s'><p id='p1'>1</p>loose<p id='p2'>2</p>"
               "<p id='p3'>3</p></fb:section></fb:body>"
            << "#p1"
            << "#p3"
            << "createSection"
            << "body(section#s(section(p#p1,p#p2,p#p3)))"
            << "Create <section>"
            << "1loose23";
    QTest::newRow("comment between the children goes along")
            << "<fb:body><fb:section id='s'><fb:title><p>T</p></fb:title><p id='p1'>1</p>"
               "<!-- note --><p id='p2'>2</p></fb:section></fb:body>"
            << "#p1"
            << "#p2"
            << "createTitle"
            << "body(section#s(title(p),subtitle(p#p1,p#p2)))"
            << "Create <subtitle>"
            << "12";
    // Both paragraphs stand next to the body and not in it, where no section may be made.
    QTest::newRow("selection outside any body: nothing")
            << "<p id='d'>d</p><p id='e'>e</p><fb:body><fb:section><p>s</p></fb:section></fb:body>"
            << "#d"
            << "#e"
            << "createSection"
            << ""
            << ""
            << "";
}

void TestFbTextStructure::createBlock()
{
    QFETCH(QString, body);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, operation);
    QFETCH(QString, expected);
    QFETCH(QString, text);
    QFETCH(QString, inside);
    FbTextPage page;
    QVERIFY(load(page, body));
    QVERIFY(selectRange(page, from, to));
    // Taken after the selection is made, so that the comparison covers the edit alone.
    const QString before = page.body().toOuterXml();
    const int count = page.undoStack()->count();
    run(page, operation);
    if (expected.isEmpty())
        return checkUnchanged(page, count, before);
    QCOMPARE(bodyShape(page), expected);
    // The caret stands just before the first wrapped child, inside the new element.
    QVERIFY(caretAtStart(page.doc().findFirst(from).parent()));
    // Plain text has line breaks between blocks; with white space removed, the paragraphs 1, 2 and
    // 3 give "123".
    QCOMPARE(page.doc().findFirst(from).parent().toPlainText().remove(QRegularExpression("\\s")),
             inside);
    checkUndo(page, count, before, text, true);
}

// The question before the text around the selection becomes sections: no leaves the
// book as it was, without an undo step.
void TestFbTextStructure::createSectionCancelled()
{
    FbTextPage page;
    QVERIFY(load(page,
                 "<fb:body><fb:section id='s'><p id='p1'>1</p><p id='p2'>2</p><p id='p3'>3</p>"
                 "</fb:section></fb:body>"));
    QStringList asked;
    // Stands in for the user: it notes the question and answers no. Counting the questions shows
    // both that one was asked and, later, that none was.
    page.setQuestion([&asked](const QString &question) {
        asked << question;
        return false;
    });
    // Paragraph 2 of 3 leaves text on both sides, so #p1 and #p3 would have to become sections,
    // and that is what needs consent.
    QVERIFY(selectRange(page, "#p2", "#p2"));
    const QString before = page.body().toOuterXml();
    const int count = page.undoStack()->count();
    run(page, "createSection");
    QCOMPARE(asked.size(), 1);
    checkUnchanged(page, count, before);
    // Wrapping the whole text asks nothing.
    QVERIFY(selectRange(page, "#p1", "#p3"));
    // Nothing is left around the selection. Had a question come up, the answer would again have
    // been no and the outline below would not match.
    run(page, "createSection");
    QCOMPARE(asked.size(), 1);
    QCOMPARE(bodyShape(page), QString("body(section#s(section(p#p1,p#p2,p#p3)))"));
}

// Dissolving a section moves its content up into the parent. A title that is no longer first there
// turns into subtitles, written as paragraphs with a class and not as an fb:subtitle element,
// which is why they appear as plain p in the outline.
void TestFbTextStructure::deleteSection_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("caret");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("first"); // where the caret lands afterwards
    QTest::addColumn<QString>("subtitles"); // the former title's paragraphs, now subtitles

    // The parent holds text beside its sections already: FB2 does not allow that, so
    // nothing is kept from breaking.
    const QString two = "<fb:body><fb:section id='p'><fb:title><p>P</p></fb:title><p id='z'>z</p>"
                        "<fb:section id='a'><fb:title><p id='ta'>A</p></fb:title><p id='x'>x</p>"
                        "</fb:section><fb:section id='b'><fb:title><p id='tb'>B</p></fb:title>"
                        "<p id='y'>y</p></fb:section></fb:section></fb:body>";
    // #b goes and #a stays, so #tb and #y follow #a directly. #tb is not the first child of #p and
    // so becomes a subtitle.
    QTest::newRow("second of two subsections, its title becomes a subtitle")
            << two << "#y"
            << "body(section#p(title(p),p#z,section#a(title(p#ta),p#x),p#tb,p#y))"
            << "#tb"
            << "#tb";
    QTest::newRow("subsection after the title: its title becomes a subtitle")
            << two << "#x"
            << "body(section#p(title(p),p#z,p#ta,p#x,section#b(title(p#tb),p#y)))"
            << "#ta"
            << "#ta";
    // #a is the first child of #p, which has no title, so the title of #a becomes the title of #p
    // unchanged and no subtitle is made.
    QTest::newRow("first child keeps its title")
            << "<fb:body><fb:section id='p'><fb:section id='a'><fb:title><p id='ta'>A</p>"
               "</fb:title><p id='x'>x</p></fb:section><p>after</p></fb:section></fb:body>"
            << "#x"
            << "body(section#p(title(p#ta),p#x,p))"
            << "#ta"
            << "";
    QTest::newRow("first child without a title")
            << "<fb:body><fb:section id='p'><fb:section id='a'><p id='x'>x</p><p>z</p>"
               "</fb:section><p>after</p></fb:section></fb:body>"
            << "#x"
            << "body(section#p(p#x,p,p))"
            << "#x"
            << "";
    // #a is the only section in #p: once it is dissolved, #p holds text alone, which is valid. The
    // word "loose" is not in the outline; the comparison of the plain text covers it.
    QTest::newRow("loose text in the section stays")
            << "<fb:body><fb:section id='p'><fb:title><p>P</p></fb:title>"
               "<fb:section id='a'><fb:title><p id='ta'>A</p></fb:title>loose<p id='x'>x</p>"
               "<!-- note --></fb:section></fb:section></fb:body>"
            << "#x"
            << "body(section#p(title(p),p#ta,p#x))"
            << "#ta"
            << "#ta";
    QTest::newRow("caret in a nested title")
            << two << "#tb"
            << "body(section#p(title(p),p#z,section#a(title(p#ta),p#x),p#tb,p#y))"
            << "#tb"
            << "#tb";
    QTest::newRow("title of two paragraphs: two subtitles")
            << "<fb:body><fb:section id='p'><p>a</p><fb:section><fb:title><p id='t1'>One</p>"
               "<p id='t2'><b>Two</b></p></fb:title><p id='x'>x</p></fb:section></fb:section>"
               "</fb:body>"
            << "#x"
            << "body(section#p(p,p#t1,p#t2(b),p#x))"
            << "#t1"
            << "#t1,#t2";
    // The loose text sits between two title paragraphs and must survive while they become separate
    // subtitles.
    QTest::newRow("title with loose text: two subtitles and the text")
            << "<fb:body><fb:section id='p'><p>a</p><fb:section><fb:title><p id='t1'>One</p>"
               "loose<p id='t2'>Two</p></fb:title><p id='x'>x</p></fb:section></fb:section>"
               "</fb:body>"
            << "#x"
            << "body(section#p(p,p#t1,p#t2,p#x))"
            << "#t1"
            << "#t1,#t2";
    // Without #z the parent holds only a title and two sections, which is valid. Dissolving #b
    // would put #tb and #y beside #a, so the edit is refused.
    QTest::newRow("text beside the sections of a valid parent: nothing")
            << QString(two).remove("<p id='z'>z</p>") << "#y"
            << ""
            << ""
            << "";
    // The parent has a title, so T would become a subtitle and the epigraph would follow it, but
    // an epigraph must come before the text.
    QTest::newRow("an epigraph after the subtitle made of the title: nothing")
            << "<fb:body><fb:section><fb:title><p>P</p></fb:title><fb:section><fb:title>"
               "<p>T</p></fb:title><fb:epigraph><p>e</p></fb:epigraph><p id='x'>x</p>"
               "</fb:section></fb:section></fb:body>"
            << "#x"
            << ""
            << ""
            << "";
    // The parent is the body, which holds sections and cannot take their paragraphs directly.
    QTest::newRow("top-level section stays") << "<fb:body><fb:section><p id='x'>x</p></fb:section>"
                                                "</fb:body>"
                                             << "#x"
                                             << ""
                                             << ""
                                             << "";
    QTest::newRow("no section at the caret")
            << "<fb:body><fb:title><p id='t'>T</p></fb:title><fb:section><p>s</p></fb:section>"
               "</fb:body>"
            << "#t"
            << ""
            << ""
            << "";
}

void TestFbTextStructure::deleteSection()
{
    QFETCH(QString, body);
    QFETCH(QString, caret);
    QFETCH(QString, expected);
    QFETCH(QString, first);
    QFETCH(QString, subtitles);
    FbTextPage page;
    QVERIFY(load(page, body));
    QVERIFY(placeCaret(page, caret, 1));
    const QString before = page.body().toOuterXml();
    const int count = page.undoStack()->count();
    // White space is removed because the line breaks of the plain text come from the blocks, and
    // those change when a title or section goes.
    const QString text = page.body().toPlainText().remove(QRegularExpression("\\s"));
    page.deleteSection();
    // No word is lost on the way.
    QCOMPARE(page.body().toPlainText().remove(QRegularExpression("\\s")), text);
    if (expected.isEmpty())
        return checkUnchanged(page, count, before);
    QCOMPARE(bodyShape(page), expected);
    QVERIFY(caretAtStart(page.doc().findFirst(first)));
    // The former title's paragraphs are subtitles now, and nothing else became one.
    QStringList found;
    // Matches come in document order, so a title of two paragraphs gives "#t1,#t2" and a title
    // that was kept gives an empty string.
    for (const QWebElement &e : page.doc().findAll("p[fb\\:class=subtitle]"))
        found << "#" + e.attribute("id");
    QCOMPARE(found.join(','), subtitles);
    // A title that was moved up without being changed into subtitles would be left in the middle
    // of its new parent.
    QCOMPARE(page.doc().findAll("fb\\:section > fb\\:title:not(:first-child)").count(), 0);
    checkUndo(page, count, before, "Remove section", true);
}

// These calls name the element to work on and do not look around the caret. They return the new
// element, and a null one when given a null one.
void TestFbTextStructure::appendToElement()
{
    FbTextPage page;
    QVERIFY(load(page, "<fb:body id='b'><fb:section id='s'><p>a</p></fb:section></fb:body>"));
    const int count = page.undoStack()->count();

    const QString before = page.body().toOuterXml();
    // Unlike insertSection, which puts a section after one that holds text, this call puts it
    // inside the element given, even though #s has a paragraph.
    const FbTextElement section = page.appendSection(page.doc().findFirst("#s"));
    QCOMPARE(shape(section), QString("section(title(p(br)),p(br))"));
    QCOMPARE(section.parent().attribute("id"), QString("s"));
    QVERIFY(caretAtStart(section));
    checkUndo(page, count, before, "Append section");

    // The section from the step above is still in the page, so this markup, with count + 1
    // commands, is what undoing the title must return to.
    const QString withSection = page.body().toOuterXml();
    const FbTextElement title = page.appendTitle(page.doc().findFirst("#b"));
    QCOMPARE(shape(title), QString("title(p(br))"));
    // The body has a section already, so the title has to go in front of it and not at the end.
    QCOMPARE(title.index(), 0);
    checkUndo(page, count + 1, withSection, "Insert title");

    // A paragraph for the caret, not undoable.
    const FbTextElement text = page.appendText(page.doc().findFirst("#s"));
    QCOMPARE(shape(text), QString("p(br)"));
    QVERIFY(text.nextSibling().isNull());
    QCOMPARE(text.parent().attribute("id"), QString("s"));
    // Still the two commands from before: the paragraph added no third one.
    QCOMPARE(page.undoStack()->count(), count + 2);

    QVERIFY(page.appendSection(QWebElement()).isNull());
    QCOMPARE(page.undoStack()->count(), count + 2);
}

// Needs no expected outlines, as the other tables cover where blocks go. Each caret is one where
// its operation finds a place in the book of readerMarkup().
void TestFbTextStructure::readerMarkup_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("caret");

    QTest::newRow("section") << "insertSection"
                             << "#x";
    QTest::newRow("title") << "insertTitle"
                           << "#x";
    QTest::newRow("subtitle") << "insertSubtitle"
                              << "#x";
    QTest::newRow("poem") << "insertPoem"
                          << "#x";
    // A stanza is put after another one, so the caret has to be in a verse.
    QTest::newRow("stanza") << "insertStanza"
                            << "#v";
    QTest::newRow("epigraph") << "insertEpigraph"
                              << "#x";
    QTest::newRow("body") << "insertBody"
                          << "#x";
    QTest::newRow("remove section") << "deleteSection"
                                    << "#x";
    // #a stands beside a section, so just this paragraph is wrapped.
    QTest::newRow("create section") << "createSection"
                                    << "#a";
    QTest::newRow("create title") << "createTitle"
                                  << "#x";
}

void TestFbTextStructure::readerMarkup()
{
    // The markup of a real read is indented: white space stands between the blocks.
    QFETCH(QString, operation);
    QFETCH(QString, caret);
    FbTextPage page;
    // The source here has no line breaks; the white space in the page comes from the reader.
    QVERIFY(readBook(
            page,
            QStringLiteral("<FictionBook><body><section><title><p>T</p></title><p id='a'>a</p>"
                           "<section><p id='x'>x</p><p>y</p><poem><stanza><v id='v'>v"
                           "</v></stanza></poem></section></section></body>"
                           "</FictionBook>")));
    QVERIFY(placeCaret(page, caret, 0));
    const QString before = page.body().toOuterXml();
    // Guards the point of the test: without white space between the blocks it would repeat what
    // the other tests do.
    QVERIFY(before.contains("\n"));
    const int count = page.undoStack()->count();
    run(page, operation);
    QCOMPARE(page.undoStack()->count(), count + 1);
    // The undo text is passed back as its own expected value, so it is not tested here. Several
    // steps are allowed for all operations, since some of them wrap or dissolve blocks.
    checkUndo(page, count, before, page.undoStack()->undoText(), true);
}

void TestFbTextStructure::nothingWithoutScripts()
{
    // The empty document of a new page has no location script: no edit finds a place.
    const QStringList operations
            = {"insertSection",  "insertTitle",   "insertSubtitle", "insertPoem",   "insertStanza",
               "insertEpigraph", "createSection", "createTitle",    "deleteSection"};
    // A new page for each operation, so that one cannot hide or cause a change seen in the next.
    // As there are no data rows, the operation's name is given as the message of a failure.
    for (const QString &operation : operations) {
        FbTextPage page;
        // Puts a real selection in the page, so that the edits do nothing for want of the script
        // and not for want of a caret.
        page.body().findFirst("p").evaluateJavaScript(
                "var r = document.createRange(); r.selectNodeContents(this);"
                "getSelection().removeAllRanges(); getSelection().addRange(r);");
        const QString before = page.body().toOuterXml();
        run(page, operation);
        QVERIFY2(page.body().toOuterXml() == before, qPrintable(operation));
        QVERIFY2(page.undoStack()->count() == 0, qPrintable(operation));
    }
}

void TestFbTextStructure::translatedUndoText()
{
    // The undo history shows the edit's name in the user's language.
    QTranslator translator;
    // Loaded and installed before the edit, because the name is translated when the edit is made.
    // A missing translation ends the test here and not in a puzzling mismatch of names below.
    QVERIFY(translator.load(":ts/ru.qm"));
    QCoreApplication::installTranslator(&translator);
    FbTextPage page;
    // The inner section is the only content beside the title, so dissolving it is allowed and
    // there is a command whose name can be read.
    QVERIFY(load(page,
                 "<fb:body><fb:section><fb:title><p>T</p></fb:title><fb:section>"
                 "<p id='c'>c</p></fb:section></fb:section></fb:body>"));
    QVERIFY(placeCaret(page, "#c", 0));
    page.deleteSection();
    // Removed before the name is read: the command must carry the translated text itself. It also
    // keeps the translation away from tests that expect English names.
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(page.undoStack()->undoText(), QString::fromUtf8("Удалить раздел"));
}

// The test class is declared in a .cpp file, so its meta-object code has to be included at the
// end; without it the slots could not be found and the program would not link.
QTEST_MAIN(TestFbTextStructure)
#include "tst_fbtextstructure.moc"
