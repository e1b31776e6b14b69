/*
 * Data-driven tests that load a small piece of markup into a fresh FbTextPage, look up an element
 * by CSS selector and check what FbTextElement reports about it or does to it. A slot ending in
 * _data fills a table, and QtTest runs the slot of the same name without that suffix once per row.
 * The read-only tests compare predicates, positions and child lookups. Those that change the
 * document compare shape() strings, in which nested tags and ids are written as in
 * "body#x(title#n(p))". The caret test needs a fixed order: place the caret elsewhere, confirm
 * that, select, then check again.
 */
#include "fbtestpage.h"
#include "fbtextelement.h"
#include "fbtextpage.h"

#include <QtTest>

using namespace FbTestPage;

// QtTest finds the tests through the private slots, so a new test must be declared there, and its
// table must be named after it plus _data. The class has no fields: pages and elements are locals
// of a test call, so rows cannot influence one another and may run in any order.
class TestFbTextElement : public QObject
{
    Q_OBJECT

private slots:
    void tagTests_data();
    void tagTests();
    void positions_data();
    void positions();
    void childByIndex_data();
    void childByIndex();
    void hasChild_data();
    void hasChild();
    void canContain_data();
    void canContain();
    void insertChild_data();
    void insertChild();
    void childByTag_data();
    void childByTag();
    void childIndex_data();
    void childIndex();
    void select_data();
    void select();
    void nullElement();
};

void TestFbTextElement::tagTests_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("selector");
    // An empty value equals none of the four names, so such a row requires all four predicates to
    // be false.
    QTest::addColumn<QString>("expected"); // which of body, section, title, stanza

    QTest::newRow("body") << "<fb:body id='x'><p>a</p></fb:body>"
                          << "#x"
                          << "body";
    QTest::newRow("section") << "<fb:body><fb:section id='x'><p>a</p></fb:section></fb:body>"
                             << "#x"
                             << "section";
    QTest::newRow("title") << "<fb:body><fb:title id='x'><p>a</p></fb:title></fb:body>"
                           << "#x"
                           << "title";
    QTest::newRow("stanza")
            << "<fb:body><fb:poem><fb:stanza id='x'><p>a</p></fb:stanza></fb:poem></fb:body>"
            << "#x"
            << "stanza";
    QTest::newRow("paragraph is none") << "<fb:body><p id='x'>a</p></fb:body>"
                                       << "#x"
                                       << "";
    // The selector is the plain type name, so it picks the HTML body element and not an fb:body.
    // isBody() must tell the two apart.
    QTest::newRow("html body is no fb body") << "<p>a</p>"
                                             << "body"
                                             << "";
    QTest::newRow("subtitle is no title")
            << "<fb:body><fb:subtitle id='x'><p>a</p></fb:subtitle></fb:body>"
            << "#x"
            << "";
}

void TestFbTextElement::tagTests()
{
    // QFETCH declares a local named after the column, so name and type have to agree with
    // addColumn() in the data slot.
    QFETCH(QString, body);
    QFETCH(QString, selector);
    QFETCH(QString, expected);
    FbTextPage page;
    // QVERIFY returns from the test slot on failure, so the lookups below never run on a page that
    // did not load.
    QVERIFY(load(page, body));
    const FbTextElement e = page.doc().findFirst(selector);
    // Needed for the rows that expect nothing: a null element also answers false to all four
    // predicates, so a selector without a match would let them pass unnoticed.
    QVERIFY(!e.isNull());
    // All four predicates are checked for each row. With "title", for example, isTitle() must be
    // true and the other three false, which also catches a predicate that accepts too much.
    QCOMPARE(e.isBody(), expected == QLatin1String("body"));
    QCOMPARE(e.isSection(), expected == QLatin1String("section"));
    QCOMPARE(e.isTitle(), expected == QLatin1String("title"));
    QCOMPARE(e.isStanza(), expected == QLatin1String("stanza"));
}

void TestFbTextElement::positions_data()
{
    QTest::addColumn<QString>("selector");
    QTest::addColumn<int>("index");

    QTest::newRow("first child") << "#t" << 0;
    // The section holds a title, loose text and two paragraphs. Text nodes do not count, so #a has
    // index 1 and not 2, and #b has index 2 despite the space before it.
    QTest::newRow("after a text node") << "#a" << 1;
    QTest::newRow("last child") << "#b" << 2;
    // The index is relative to the direct parent, here the title, and not to the section.
    QTest::newRow("nested first child") << "#tp" << 0;
}

void TestFbTextElement::positions()
{
    QFETCH(QString, selector);
    QFETCH(int, index);
    FbTextPage page;
    QVERIFY(load(page,
                 "<fb:body><fb:section><fb:title id='t'><p id='tp'>T</p></fb:title>loose text"
                 "<p id='a'>a</p> <p id='b'>b</p></fb:section></fb:body>"));
    const FbTextElement e = page.doc().findFirst(selector);
    QCOMPARE(e.index(), index);
    // index() and child(int) must count in the same way: feeding the index back to the parent has
    // to return the same element. For #b, index 2 leads from the section back to #b.
    QCOMPARE(e.parent().child(index), e);
}

void TestFbTextElement::childByIndex_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("expected");

    QTest::newRow("first") << 0 << "t";
    QTest::newRow("middle skips text") << 1 << "a";
    QTest::newRow("last") << 2 << "b";
    // Valid positions are 0 to 2 for the three child elements. Anything outside, on either side,
    // must give a null element.
    QTest::newRow("negative") << -1 << "";
    QTest::newRow("equal to the count") << 3 << "";
    QTest::newRow("far past the end") << 100 << "";
}

void TestFbTextElement::childByIndex()
{
    QFETCH(int, n);
    QFETCH(QString, expected);
    FbTextPage page;
    QVERIFY(load(page,
                 "<fb:body><fb:section id='s'><fb:title id='t'><p>T</p></fb:title>loose text"
                 "<p id='a'>a</p> <p id='b'>b</p></fb:section></fb:body>"));
    const FbTextElement s = page.doc().findFirst("#s");
    const FbTextElement c = s.child(n);
    // An empty expected id stands for a null result. The id is compared only when an element
    // should have been found.
    QCOMPARE(c.isNull(), expected.isEmpty());
    if (!expected.isEmpty())
        QCOMPARE(c.attribute("id"), expected);
}

void TestFbTextElement::hasChild_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<bool>("expected");

    // Tags are given in upper case with their prefix, and the comparison is case-sensitive, as the
    // lower case row below shows.
    QTest::newRow("direct child") << "FB:EPIGRAPH" << true;
    QTest::newRow("paragraph child") << "P" << true;
    // The i element sits inside the paragraph, so it is a descendant of #s but not a direct child,
    // and must not be found.
    QTest::newRow("grandchild only") << "I" << false;
    QTest::newRow("lower case does not match") << "fb:epigraph" << false;
    QTest::newRow("absent") << "FB:POEM" << false;
}

void TestFbTextElement::hasChild()
{
    QFETCH(QString, tag);
    QFETCH(bool, expected);
    FbTextPage page;
    QVERIFY(load(page,
                 "<fb:body><fb:section id='s'><fb:epigraph><p>e</p></fb:epigraph>"
                 "<p><i>x</i></p></fb:section><fb:section id='t'><fb:title><p>t</p></fb:title>"
                 "</fb:section></fb:body>"));
    const FbTextElement s = page.doc().findFirst("#s");
    QCOMPARE(s.hasChild(tag), expected);
    // #s has an epigraph and a paragraph but no title, so hasTitle() must be false here and true
    // for #t. Both checks ignore the row's tag and repeat for each row.
    QVERIFY(!s.hasTitle());
    QVERIFY(FbTextElement(page.doc().findFirst("#t")).hasTitle());
}

// canContain() is about which tags have a place in the parent's child order, not about what the
// parent holds now: #b has no epigraph in the markup, yet the answer for it is true.
void TestFbTextElement::canContain_data()
{
    QTest::addColumn<QString>("selector");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<bool>("expected");

    QTest::newRow("body holds epigraph") << "#b"
                                         << "FB:EPIGRAPH" << true;
    QTest::newRow("section holds epigraph") << "#s"
                                            << "FB:EPIGRAPH" << true;
    QTest::newRow("poem holds epigraph") << "#p"
                                         << "FB:EPIGRAPH" << true;
    QTest::newRow("stanza holds only title") << "#st"
                                             << "FB:EPIGRAPH" << false;
    QTest::newRow("stanza holds title") << "#st"
                                        << "FB:TITLE" << true;
    // A paragraph has no child order at all, so the answer is false whatever the tag; the P row
    // further down relies on the same rule.
    QTest::newRow("paragraph has no list") << "#para"
                                           << "FB:EPIGRAPH" << false;
    QTest::newRow("section annotation") << "#s"
                                        << "FB:ANNOTATION" << true;
    QTest::newRow("body has no annotation") << "#b"
                                            << "FB:ANNOTATION" << false;
    QTest::newRow("section text shares the subsections' place") << "#s"
                                                                << "P" << true;
    QTest::newRow("paragraph is no place for a section") << "#para"
                                                         << "P" << false;
    QTest::newRow("html body holds bodies") << "body"
                                            << "FB:BODY" << true;
}

void TestFbTextElement::canContain()
{
    QFETCH(QString, selector);
    QFETCH(QString, tag);
    QFETCH(bool, expected);
    FbTextPage page;
    QVERIFY(load(page,
                 "<fb:body id='b'><fb:section id='s'><p id='para'>a</p>"
                 "<fb:poem id='p'><fb:stanza id='st'><p>v</p></fb:stanza></fb:poem>"
                 "</fb:section></fb:body>"));
    const FbTextElement e = page.doc().findFirst(selector);
    QVERIFY(!e.isNull());
    QCOMPARE(e.canContain(tag), expected);
}

// insertChild() picks the position from the parent's child order: the new element goes behind
// siblings that belong before it and ahead of those that belong after it. The rows cover the
// start, middle and end of a parent, an empty parent, a tag without a place, and a parent that has
// no order.
void TestFbTextElement::insertChild_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expected"); // shape of #x afterwards
    QTest::addColumn<int>("index"); // of the returned element, -1 when null

    // The id n marks the new element, so the shape and the returned element can be told apart from
    // siblings with the same tag.
    const QString title = "<fb:title id='n'><p>t</p></fb:title>";
    const QString epigraph = "<fb:epigraph id='n'><p>e</p></fb:epigraph>";
    // A picture comes before the title in a body and a section after it, so the title lands
    // between them at index 1.
    QTest::newRow("title between picture and section")
            << "<fb:body id='x'><img src='#a'></img><fb:section><p>s</p></fb:section></fb:body>"
            << "FB:TITLE" << title << "body#x(img,title#n(p),section(p))" << 1;
    QTest::newRow("title into empty body") << "<fb:body id='x'></fb:body>"
                                           << "FB:TITLE" << title << "body#x(title#n(p))" << 0;
    QTest::newRow("title before section")
            << "<fb:body id='x'><fb:section><p>s</p></fb:section></fb:body>"
            << "FB:TITLE" << title << "body#x(title#n(p),section(p))" << 0;
    // The existing title belongs before an epigraph, while the paragraphs and the subsection
    // belong after it. The epigraph therefore takes index 1 and pushes the other three back.
    QTest::newRow("epigraph after the title, before the text")
            << "<fb:section id='x'><fb:title><p>t</p></fb:title><p>a</p><p>b</p>"
               "<fb:section><p>s</p></fb:section></fb:section>"
            << "FB:EPIGRAPH" << epigraph << "section#x(title(p),epigraph#n(p),p,p,section(p))" << 1;
    QTest::newRow("epigraph after title at the end")
            << "<fb:section id='x'><fb:title><p>t</p></fb:title></fb:section>"
            << "FB:EPIGRAPH" << epigraph << "section#x(title(p),epigraph#n(p))" << 1;
    QTest::newRow("title before the text")
            << "<fb:section id='x'><p>a</p><p>b</p></fb:section>"
            << "FB:TITLE" << title << "section#x(title#n(p),p,p)" << 0;
    QTest::newRow("picture between epigraph and section")
            << "<fb:section id='x'><fb:epigraph><p>e</p></fb:epigraph><fb:section><p>s</p>"
               "</fb:section></fb:section>"
            << "IMG"
            << "<img id='n' src='#p'></img>"
            << "section#x(epigraph(p),img#n,section(p))" << 1;
    QTest::newRow("stanza after poem epigraph")
            << "<fb:poem id='x'><fb:title><p>t</p></fb:title><fb:epigraph><p>e</p></fb:epigraph>"
               "</fb:poem>"
            << "FB:STANZA"
            << "<fb:stanza id='n'><p>v</p></fb:stanza>"
            << "poem#x(title(p),epigraph(p),stanza#n(p))" << 2;
    // Paragraphs share the place of subsections, so the new one goes behind the section already
    // there: title 0, section 1, new paragraph 2.
    QTest::newRow("paragraph goes last, after the subsections")
            << "<fb:section id='x'><fb:title><p>t</p></fb:title><fb:section><p>s</p>"
               "</fb:section></fb:section>"
            << "P"
            << "<p id='n'>new</p>"
            << "section#x(title(p),section(p),p#n)" << 2;
    // An unknown tag is not refused when the parent has a child order; it goes to the end, here
    // index 1 behind the stanza.
    QTest::newRow("tag without a place is appended")
            << "<fb:poem id='x'><fb:stanza><p>v</p></fb:stanza></fb:poem>"
            << "FB:SECTION"
            << "<fb:section id='n'><p>s</p></fb:section>"
            << "poem#x(stanza(p),section#n(p))" << 1;
    // Without a child order nothing is inserted: the result is null and the shape of the paragraph
    // stays "p#x".
    QTest::newRow("paragraph holds no positioned children")
            << "<fb:section><p id='x'>a</p></fb:section>"
            << "FB:TITLE" << title << "p#x" << -1;
    QTest::newRow("description parts in order")
            << "<fb:description id='x'><fb:title-info><p>a</p></fb:title-info>"
               "<fb:publish-info><p>b</p></fb:publish-info></fb:description>"
            << "FB:DOCUMENT-INFO"
            << "<fb:document-info id='n'></fb:document-info>"
            << "description#x(title-info(p),document-info#n,publish-info(p))" << 1;
    QTest::newRow("program-used before the document's id and version")
            << "<fb:document-info id='x'><fb:author><p>a</p></fb:author>"
               "<fb:id>i</fb:id><fb:version>1</fb:version></fb:document-info>"
            << "FB:PROGRAM-USED"
            << "<fb:program-used id='n'>p</fb:program-used>"
            << "document-info#x(author(p),program-used#n,id,version)" << 1;
    QTest::newRow("date after the program, before the id")
            << "<fb:document-info id='x'><fb:program-used>p</fb:program-used>"
               "<fb:id>i</fb:id></fb:document-info>"
            << "FB:DATE"
            << "<fb:date id='n'>d</fb:date>"
            << "document-info#x(program-used,date#n,id)" << 1;
}

void TestFbTextElement::insertChild()
{
    QFETCH(QString, body);
    QFETCH(QString, tag);
    QFETCH(QString, html);
    QFETCH(QString, expected);
    QFETCH(int, index);
    FbTextPage page;
    QVERIFY(load(page, body));
    FbTextElement x = page.doc().findFirst("#x");
    QVERIFY(!x.isNull());
    const FbTextElement inserted = x.insertChild(tag, html);
    // The shape is read through the same x that was used for the insertion, so x must still refer
    // to the live element afterwards.
    QCOMPARE(shape(x), expected);
    QCOMPARE(inserted.isNull(), index < 0);
    if (index >= 0) {
        QCOMPARE(inserted.attribute("id"), QString("n"));
        // The tag argument and the html are passed separately. This checks that the returned
        // element is the one the tag names, at the position the row expects.
        QCOMPARE(inserted.tagName(), tag);
        QCOMPARE(inserted.index(), index);
    }
}

// child(QString) returns the first-level child with that tag and creates it in its ordered place
// if there is none. The shape of the parent shows whether something was added, the shape of the
// result which element came back.
void TestFbTextElement::childByTag_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("expected"); // shape of the document-info afterwards
    QTest::addColumn<QString>("found"); // shape of the returned element

    QTest::newRow("program-used between author and date")
            << "fb:program-used"
            << "document-info#x(author#a,program-used,date#d,id#i)"
            << "program-used";
    QTest::newRow("existing date is found, nothing created")
            << "fb:date"
            << "document-info#x(author#a,date#d,id#i)"
            << "date#d";
    // Unlike hasChild(), this lookup accepts either case: FB:AUTHOR must find the existing author
    // and not add a second one.
    QTest::newRow("upper case name finds the same") << "FB:AUTHOR"
                                                    << "document-info#x(author#a,date#d,id#i)"
                                                    << "author#a";
    // The new element ends up behind the id, at the end of the parent.
    QTest::newRow("tag without a place goes last")
            << "fb:version"
            << "document-info#x(author#a,date#d,id#i,version)"
            << "version";
}

void TestFbTextElement::childByTag()
{
    QFETCH(QString, tag);
    QFETCH(QString, expected);
    QFETCH(QString, found);
    FbTextPage page;
    QVERIFY(load(page,
                 "<fb:description><fb:document-info id='x'><fb:author id='a'></fb:author>"
                 "<fb:date id='d'></fb:date><fb:id id='i'></fb:id></fb:document-info>"
                 "</fb:description><fb:body><p>a</p></fb:body>"));
    FbTextElement x = page.doc().findFirst("#x");
    const FbTextElement c = x.child(tag);
    QCOMPARE(shape(x), expected);
    QCOMPARE(shape(c), found);
    // The result must hang directly under x, whether it was found or created.
    QCOMPARE(c.parent(), x);

    // A parent without a child order creates nothing.
    FbTextElement p = page.doc().findFirst("fb\\:body > p");
    // Runs for every tag in the table, so a paragraph has to give null in each case, and its shape
    // must stay a bare "p" with no child added.
    QVERIFY(p.child(tag).isNull());
    QCOMPARE(shape(p), QString("p"));
}

// childIndex() counts content children such as titles and sections and passes over paragraphs,
// while index() counts all elements. The section s1 holds title, paragraph, s2, paragraph, s3: s3
// is the fifth element, so index 4, but the third content child, so 2 here.
void TestFbTextElement::childIndex_data()
{
    QTest::addColumn<QString>("selector");
    QTest::addColumn<int>("expected");

    QTest::newRow("title first") << "#t" << 0;
    QTest::newRow("paragraphs are not counted") << "#s2" << 1;
    // The count starts anew in the direct parent, so the picture is number 0 of its paragraph and
    // adds nothing to the count in the section.
    QTest::newRow("picture is the only content child of its paragraph") << "#img" << 0;
    QTest::newRow("picture inside a paragraph is no content child of the section") << "#s3" << 2;
    // An element that is not counted itself has no position, which is reported as -1.
    QTest::newRow("paragraph is no content child") << "#p" << -1;
    // The description stands before the body in the markup but is left out of the count, so the
    // body gets 0 and not 1.
    QTest::newRow("description is skipped") << "#b" << 0;
}

void TestFbTextElement::childIndex()
{
    QFETCH(QString, selector);
    QFETCH(int, expected);
    FbTextPage page;
    QVERIFY(load(page,
                 "<fb:description><fb:title-info></fb:title-info></fb:description>"
                 "<fb:body id='b'><fb:section id='s1'><fb:title id='t'><p>T</p></fb:title>"
                 "<p id='p'>a</p><fb:section id='s2'><p>x</p></fb:section>"
                 "<p><img id='img' src='#i'></img></p><fb:section id='s3'><p>y</p></fb:section>"
                 "</fb:section></fb:body>"));
    const FbTextElement e = page.doc().findFirst(selector);
    QVERIFY(!e.isNull());
    const int index = e.childIndex();
    QCOMPARE(index, expected);
}

void TestFbTextElement::select_data()
{
    QTest::addColumn<QString>("selector");

    QTest::newRow("paragraph") << "#a";
    QTest::newRow("section with a title") << "#s";
    // This paragraph contains no text, so the caret has no character to stand before; select()
    // must still reach its start.
    QTest::newRow("empty paragraph with br") << "#e";
    QTest::newRow("last paragraph") << "#z";
}

void TestFbTextElement::select()
{
    QFETCH(QString, selector);
    FbTextPage page;
    QVERIFY(load(page,
                 "<fb:body><fb:section id='s'><fb:title><p>Title</p></fb:title><p id='a'>alpha</p>"
                 "<p id='e'><br/></p><p id='z'>omega</p></fb:section></fb:body>"));
    FbTextElement e = page.doc().findFirst(selector);
    QVERIFY(!e.isNull());
    // Move the caret away from the start of everything first.
    QVERIFY(placeCaret(page, "#z", 2));
    // Without this check a select() that did nothing could pass. Offset 2 matters for the #z row,
    // where the caret is already in the target paragraph but not at its start.
    QVERIFY(!caretAtStart(e));
    e.select();
    QVERIFY(caretAtStart(e));
}

// A default-constructed element must be harmless to use: numbers come back as -1, elements as
// null, predicates as false. Callers can then chain lookups without testing each step.
void TestFbTextElement::nullElement()
{
    FbTextElement e;
    QCOMPARE(e.index(), -1);
    QCOMPARE(e.childIndex(), -1);
    QVERIFY(e.child(0).isNull());
    QVERIFY(!e.hasTitle());
    QVERIFY(!e.canContain("FB:TITLE"));
    QVERIFY(e.insertChild("FB:TITLE", "<fb:title></fb:title>").isNull());
    QVERIFY(e.child("fb:title").isNull());
    QVERIFY(!e.isBody() && !e.isSection() && !e.isTitle() && !e.isStanza());
    // There is no result to compare; the test passes if the call returns without crashing.
    e.select();
}

// Generates main(), which runs the slots of the class. The moc include after it is needed because
// a Q_OBJECT class declared in a source file has its meta-object code compiled as part of that
// same file.
QTEST_MAIN(TestFbTextElement)
#include "tst_fbtextelement.moc"
