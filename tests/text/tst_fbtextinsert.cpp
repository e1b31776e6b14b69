/*
 * Tests edits of an FB2 page at three levels: insertElement() with a chosen parent, page
 * operations at a caret or selection, and QActions bound to the text view. The undo stack shows
 * whether an edit took place, through its count and the name of the last step, while shape() or
 * the markup shows what it did. A refused edit has to leave both as they were. The view tests hand
 * over the action first and then bind it with connectActions(). The last test makes a chain of
 * edits in one book and checks the saved XML against the FB2 reference schema.
 */
#include "fbactions.h"
#include "fbtestpage.h"
#include "fbtestsupport.h"
#include "fbtextedit.h"
#include "fbtextelement.h"
#include "fbtextpage.h"

#include <QAction>
#include <QBuffer>
#include <QMainWindow>
#include <QUndoStack>
#include <QtTest>

using namespace FbTestPage;

// Inserting elements at their FB2 place: the page's insertElement and the Insert and
// Format commands built on it. Every edit is one undo step with its own name; undo
// gives back exactly the markup before it.
class TestFbTextInsert : public QObject
{
    Q_OBJECT

private slots:
    void insertElement_data();
    void insertElement();
    void insertElementKeepsHandles();
    void actions_data();
    void actions();
    void code_data();
    void code();
    void viewBinding_data();
    void viewBinding();
    void codeChecked();
    void saveValidates();
};

namespace {

// Selects from `fromOffset` in the first child node of the element `from` to `toOffset`
// in that of `to`.
bool selectText(FbTextPage &page, const QString &from, int fromOffset, const QString &to,
                int toOffset)
{
    QWebElement a = page.doc().findFirst(from);
    QWebElement b = page.doc().findFirst(to);
    // Both lookups are checked before anything is marked, so a failed call leaves the page as it
    // was.
    if (a.isNull() || b.isNull())
        return false;
    // The script is plain text and cannot be handed a QWebElement, so temporary attributes lead it
    // to the two nodes. They have different names because from and to may be the same element. The
    // script takes them off again before it builds the range, so they do not show up in markup
    // compared later.
    a.setAttribute("data-from", "1");
    b.setAttribute("data-to", "1");
    // The element itself takes the offset when it has no child node. With offsets 5 and 10 in
    // "some plain text" the range covers "plain". The function's result says only that both
    // elements were found, and the offsets must fit the nodes they are used on.
    page.mainFrame()->evaluateJavaScript(
            QString("var a = document.querySelector('[data-from]');"
                    "var b = document.querySelector('[data-to]');"
                    "a.removeAttribute('data-from'); b.removeAttribute('data-to');"
                    "var r = document.createRange();"
                    "r.setStart(a.firstChild || a, %1); r.setEnd(b.firstChild || b, %2);"
                    "var s = window.getSelection(); s.removeAllRanges(); s.addRange(r);")
                    .arg(fromOffset)
                    .arg(toOffset));
    return true;
}

// A book the reference schema accepts, with a place for every kind of insertion.
const char *const validBook
        = "<?xml version='1.0' encoding='UTF-8'?>"
          "<FictionBook xmlns='http://www.gribuser.ru/xml/fictionbook/2.0'"
          " xmlns:l='http://www.w3.org/1999/xlink'>"
          "<description><title-info><genre>prose_classic</genre><author><first-name>Ann</"
          "first-name>"
          "<last-name>Lee</last-name></author><book-title>Book</book-title><lang>en</lang>"
          "</title-info><document-info><author><nickname>al</nickname></author>"
          "<date>2020</date><id>b1</id><version>1.0</version></document-info></description>"
          "<body><section><title><p>One</p></title><epigraph><p id='e'>said</p></epigraph>"
          "<p id='p1'>some plain text</p><poem><stanza><v id='v'>verse</v></stanza></poem>"
          "<cite><p id='c'>cited</p></cite></section>"
          "<section><title><p>Two</p></title><section><title><p id='ta'>Part</p><p>again</p>"
          "</title><p id='x'>x</p></section></section></body></FictionBook>";

} // namespace

// The tag is the FB2 name in lower case without a prefix, while insertChild() takes the form
// FB:TITLE. Empty html asks for default content, often an empty paragraph shown as p(br), where
// the br gives the caret a line to stand in. A refusal has an empty shape and the index -1.
void TestFbTextInsert::insertElement_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expected"); // shape of #x afterwards; empty: refused
    QTest::addColumn<int>("index"); // of the new element among the children of #x

    const QString section = "<fb:body><fb:section id='x'><fb:title><p>t</p></fb:title>"
                            "<fb:epigraph><p>e</p></fb:epigraph><p>a</p></fb:section></fb:body>";
    const QString poem = "<fb:body><fb:section><fb:poem id='x'><fb:title><p>t</p></fb:title>"
                         "<fb:stanza><p>v</p></fb:stanza><p fb:class='text-author'>A</p>"
                         "<fb:date>1990</fb:date></fb:poem></fb:section></fb:body>";
    const QString epigraph = "<fb:body><fb:section><fb:epigraph id='x'><p>e</p>"
                             "<p fb:class='text-author'>A</p></fb:epigraph><p>a</p></fb:section>"
                             "</fb:body>";

    // A new element joins the end of its own kind: title 0, old epigraph 1, new epigraph 2, text
    // 3.
    QTest::newRow("epigraph: after the section's epigraphs, before its text")
            << section << "epigraph"
            << ""
            << "section#x(title(p),epigraph(p),epigraph(p(br)),p)" << 2;
    QTest::newRow("epigraph: before the subsections")
            << "<fb:body><fb:section id='x'><fb:section><p>s</p></fb:section></fb:section>"
               "</fb:body>"
            << "epigraph"
            << ""
            << "section#x(epigraph(p(br)),section(p))" << 0;
    QTest::newRow("epigraph: markup given is used")
            << section << "epigraph"
            << "<fb:epigraph id='n'><p>quote</p></fb:epigraph>"
            << "section#x(title(p),epigraph(p),epigraph#n(p),p)" << 2;
    // In a section the picture follows the title and the annotation follows the picture, which
    // gives 2 here.
    QTest::newRow("annotation: after the section's picture")
            << "<fb:body><fb:section id='x'><fb:title><p>t</p></fb:title><img src='#a'></img>"
               "<p>a</p></fb:section></fb:body>"
            << "annotation"
            << ""
            << "section#x(title(p),img,annotation(p(br)),p)" << 2;
    // Some kinds may occur once in a parent. When one is there already, the insertion is refused
    // and the old one is neither replaced nor changed; the title and date rows below hold to the
    // same rule.
    QTest::newRow("annotation: a second one is refused")
            << "<fb:body><fb:section id='x'><fb:annotation><p>n</p></fb:annotation><p>a</p>"
               "</fb:section></fb:body>"
            << "annotation"
            << ""
            << "" << -1;
    QTest::newRow("annotation: a body has none")
            << "<fb:body id='x'><fb:section><p>a</p></fb:section></fb:body>"
            << "annotation"
            << ""
            << "" << -1;
    // remove() changes the string it is called on, so it works on a copy and the const original
    // stays complete for the other rows. With the title cut out the epigraph comes first, and the
    // new title goes before it at 0.
    QTest::newRow("title: first in a section without one")
            << QString(section).remove("<fb:title><p>t</p></fb:title>") << "title"
            << ""
            << "section#x(title(p(br)),epigraph(p),p)" << 0;
    QTest::newRow("title: a second one is refused")
            << "<fb:body id='x'><fb:title><p>t</p></fb:title><fb:section><p>a</p></fb:section>"
               "</fb:body>"
            << "title"
            << ""
            << "" << -1;
    // A body takes its picture ahead of the title, whereas a section takes it after the title. The
    // place depends on the parent as well as on the kind.
    QTest::newRow("image: first in a body")
            << "<fb:body id='x'><fb:title><p>t</p></fb:title><fb:section><p>a</p></fb:section>"
               "</fb:body>"
            << "image"
            << "<img src='#pic'></img>"
            << "body#x(img,title(p),section(p))" << 0;
    // A picture is nothing without its source, so there is no default content to fall back on.
    QTest::newRow("image: none without its markup")
            << "<fb:body id='x'><fb:section><p>a</p></fb:section></fb:body>"
            << "image"
            << ""
            << "" << -1;
    // A text author is a p with an fb:class attribute, and shape() prints it as a plain p. Its
    // place comes from the class and not from the tag: title 0, stanza 1, old author 2, new author
    // 3, date 4.
    QTest::newRow("text-author: after the verses and authors, before the date")
            << poem << "text-author"
            << ""
            << "poem#x(title(p),stanza(p),p,p(br),date)" << 3;
    QTest::newRow("stanza: after the stanzas, before the author")
            << poem << "stanza"
            << ""
            << "poem#x(title(p),stanza(p),stanza(p(br)),p,date)" << 2;
    QTest::newRow("date: a second one is refused") << poem << "date"
                                                   << ""
                                                   << "" << -1;
    // The default date holds its br directly, with no paragraph in between.
    QTest::newRow("date: last in a poem")
            << "<fb:body><fb:section><fb:poem id='x'><fb:stanza><p>v</p></fb:stanza>"
               "<p fb:class='text-author'>A</p></fb:poem></fb:section></fb:body>"
            << "date"
            << ""
            << "poem#x(stanza(p),p,date(br))" << 2;
    QTest::newRow("text-author: last in an epigraph") << epigraph << "text-author"
                                                      << ""
                                                      << "epigraph#x(p,p,p(br))" << 2;
    // The row above and this one both insert a p into the same epigraph. The author goes last, to
    // 2, but the plain paragraph goes to 1, since text has to stay ahead of the author.
    QTest::newRow("paragraph: before the epigraph's author") << epigraph << "p"
                                                             << ""
                                                             << "epigraph#x(p,p(br),p)" << 1;
    QTest::newRow("subtitle: after a stanza's title, before its verses")
            << "<fb:body><fb:section><fb:poem><fb:stanza id='x'><fb:title><p>t</p></fb:title>"
               "<p>v</p></fb:stanza></fb:poem></fb:section></fb:body>"
            << "subtitle"
            << ""
            << "stanza#x(title(p),subtitle(p(br)),p)" << 1;
    // Here the subtitle is a p with the class subtitle and not an fb:subtitle element. This form
    // has to count towards the limit of one, or the stanza would end up with two.
    QTest::newRow("subtitle: a stanza has one at most")
            << "<fb:body><fb:section><fb:poem><fb:stanza id='x'>"
               "<p fb:class='subtitle'>s</p><p>v</p></fb:stanza></fb:poem></fb:section></fb:body>"
            << "subtitle"
            << ""
            << "" << -1;
    QTest::newRow("cite: after the section's text")
            << section << "cite"
            << ""
            << "section#x(title(p),epigraph(p),p,cite(p(br)))" << 3;
    QTest::newRow("cite: none inside a cite")
            << "<fb:body><fb:section><fb:cite id='x'><p>c</p></fb:cite></fb:section></fb:body>"
            << "cite"
            << ""
            << "" << -1;
    // A poem has no text of its own, so its default content is a stanza with one empty paragraph,
    // and the caret ends up in that.
    QTest::newRow("poem: into an annotation")
            << "<fb:body><fb:section><fb:annotation id='x'><p>n</p></fb:annotation><p>a</p>"
               "</fb:section></fb:body>"
            << "poem"
            << ""
            << "annotation#x(p,poem(stanza(p(br))))" << 1;
    QTest::newRow("paragraph: into a title")
            << "<fb:body><fb:section><fb:title id='x'><p>t</p></fb:title></fb:section></fb:body>"
            << "p"
            << ""
            << "title#x(p,p(br))" << 1;
    QTest::newRow("section: nothing inside a paragraph")
            << "<fb:body><fb:section><p id='x'>a</p></fb:section></fb:body>"
            << "section"
            << ""
            << "" << -1;
    // Given markup must be exactly one element of the kind named by the tag. This row has one
    // element of the wrong kind, and the next has two of the right kind.
    QTest::newRow("markup of another kind is refused") << section << "epigraph"
                                                       << "<fb:cite><p>c</p></fb:cite>"
                                                       << "" << -1;
    QTest::newRow("markup of two elements is refused")
            << section << "epigraph"
            << "<fb:epigraph><p>a</p></fb:epigraph><fb:epigraph><p>b</p></fb:epigraph>"
            << "" << -1;
    // There is no default content for this name, so without markup there is nothing to insert.
    QTest::newRow("unknown kind without markup is refused") << section << "sequence"
                                                            << ""
                                                            << "" << -1;
}

void TestFbTextInsert::insertElement()
{
    QFETCH(QString, body);
    QFETCH(QString, tag);
    QFETCH(QString, html);
    QFETCH(QString, expected);
    QFETCH(int, index);
    FbTextPage page;
    QVERIFY(load(page, body));
    const FbTextElement x = page.doc().findFirst("#x");
    QVERIFY(!x.isNull());
    const QString before = page.body().toOuterXml();
    const int count = page.undoStack()->count();

    // Markup that is turned down is reported with a warning. ignoreMessage() has to be set before
    // the call, and it makes the test fail if no matching message arrives, so it is limited to the
    // refused rows that bring their own html. The pattern accepts any wording.
    if (expected.isEmpty() && !html.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*"));
    const FbTextElement element = page.insertElement(x, tag, "Insert it", html);
    // A refusal must leave no trace: the same markup, and no step on the undo stack, not even an
    // empty one.
    if (expected.isEmpty()) {
        QVERIFY(element.isNull());
        QCOMPARE(page.body().toOuterXml(), before);
        QCOMPARE(page.undoStack()->count(), count);
        return;
    }
    QCOMPARE(shape(x), expected);
    QVERIFY(!element.isNull());
    QCOMPARE(element.parent(), x);
    QCOMPARE(element.index(), index);
    if (element.tagName() != "IMG") // a picture holds no caret
        QVERIFY(caretAtStart(element));
    QCOMPARE(page.undoStack()->count(), count + 1);
    QCOMPARE(page.undoStack()->undoText(), QString("Insert it"));
    // Steps are numbered from 0, so the old count is the index of the new step. It groups exactly
    // one child command, which shows that the insertion was recorded as a single change.
    QCOMPARE(page.undoStack()->command(count)->childCount(), 1);
    checkUndoRedo(page, before);
}

void TestFbTextInsert::insertElementKeepsHandles()
{
    // Refusing a wrong markup takes out only what it made: the elements that were there
    // stay the same elements, so handles held elsewhere keep pointing into the page.
    FbTextPage page;
    QVERIFY(load(page, "<fb:body><fb:section id='x'><p id='a'>a</p></fb:section></fb:body>"));
    const FbTextElement x = page.doc().findFirst("#x");
    const QWebElement a = page.doc().findFirst("#a");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*"));
    // The markup holds two elements, a paragraph of the wrong kind and a cite that would fit. Both
    // have to be taken out again, while the paragraph #a next to them stays.
    QVERIFY(page.insertElement(x, "cite", "Insert", "<p>x</p><fb:cite></fb:cite>").isNull());
    QCOMPARE(shape(x), QString("section#x(p#a)"));
    // Comparing web elements compares the nodes and not their markup. Writing the old content back
    // into the section would pass the shape check above, but it would make a new paragraph and
    // fail here.
    QCOMPARE(x.firstChild(), a);
}

void TestFbTextInsert::actions_data()
{
    // The values of a row are, in order: the markup, a selector for the caret, the name of the
    // page operation, the shape afterwards, the undo text and a selector for the new element. The
    // last three are empty where nothing may happen.
    addInsertionColumns();

    // New elements have no id and are found through a neighbour: #au + p is the paragraph right
    // behind the author. The ids in these three texts serve as carets and as such neighbours.
    const QString poem = "<fb:body><fb:section id='s'><p id='a'>a</p><fb:poem id='p'>"
                         "<fb:epigraph id='e'><p id='ep'>e</p></fb:epigraph><fb:stanza id='st'>"
                         "<p id='v'>v</p></fb:stanza><p fb:class='text-author' id='au'>A</p>"
                         "</fb:poem></fb:section></fb:body>";
    const QString plain = "<fb:body><fb:title><p id='t'>B</p></fb:title><fb:section id='s'>"
                          "<fb:title><p id='st'>T</p></fb:title><p id='c'>c<b id='b'>bold</b></p>"
                          "<p id='d'>d</p></fb:section></fb:body>";
    const QString quote = "<fb:body><fb:section id='s'><fb:epigraph id='e'><p id='ep'>e</p>"
                          "<p fb:class='text-author' id='ea'>A</p></fb:epigraph>"
                          "<fb:cite id='q'><p id='c'>c</p></fb:cite><p id='d'>d</p></fb:section>"
                          "</fb:body>";

    QTest::newRow("annotation: after the section's title and epigraph")
            << "<fb:body><fb:section id='s'><fb:title><p>T</p></fb:title><fb:epigraph><p>e</p>"
               "</fb:epigraph><p id='c'>c</p></fb:section></fb:body>"
            << "#c"
            << "insertAnnot"
            << "body(section#s(title(p),epigraph(p),annotation(p(br)),p#c))"
            << "Insert annotation"
            << "#s > fb\\:annotation";
    // The nearest section around the caret gets the annotation. The outer #s has none either, yet
    // it stays as it is.
    QTest::newRow("annotation: the nested section at the caret")
            << "<fb:body><fb:section id='s'><fb:section id='n'><fb:title><p>T</p></fb:title>"
               "<p id='c'>c</p></fb:section></fb:section></fb:body>"
            << "#c"
            << "insertAnnot"
            << "body(section#s(section#n(title(p),annotation(p(br)),p#c)))"
            << "Insert annotation"
            << "#n > fb\\:annotation";
    QTest::newRow("annotation: the section has one, nothing")
            << "<fb:body><fb:section><fb:annotation><p>n</p></fb:annotation><p id='c'>c</p>"
               "</fb:section></fb:body>"
            << "#c"
            << "insertAnnot"
            << ""
            << ""
            << "";
    // The caret is in the title of the body, so the way up from it meets no section that could
    // take an annotation.
    QTest::newRow("annotation: the body title is in no section, nothing") << plain << "#t"
                                                                          << "insertAnnot"
                                                                          << ""
                                                                          << ""
                                                                          << "";
    // The stanza around the verse takes no author, so the poem does, behind the author it already
    // has.
    QTest::newRow("author: poem, after the stanzas and authors")
            << poem << "#v"
            << "insertAuthor"
            << "body(section#s(p#a,poem#p(epigraph#e(p#ep),stanza#st(p#v),p#au,p(br))))"
            << "Insert author"
            << "#au + p";
    // Both the epigraph and the poem could take an author. On the way up from #ep the epigraph
    // comes first, and as it has no author yet, the new one follows #ep directly.
    QTest::newRow("author: the epigraph of a poem is nearer")
            << poem << "#ep"
            << "insertAuthor"
            << "body(section#s(p#a,poem#p(epigraph#e(p#ep,p(br)),stanza#st(p#v),p#au)))"
            << "Insert author"
            << "#ep + p";
    QTest::newRow("author: cite, at its end")
            << quote << "#c"
            << "insertAuthor"
            << "body(section#s(epigraph#e(p#ep,p#ea),cite#q(p#c,p(br)),p#d))"
            << "Insert author"
            << "#c + p";
    QTest::newRow("author: epigraph, after its author")
            << quote << "#ep"
            << "insertAuthor"
            << "body(section#s(epigraph#e(p#ep,p#ea,p(br)),cite#q(p#c),p#d))"
            << "Insert author"
            << "#ea + p";
    // No poem, cite or epigraph surrounds plain section text, so there is no element to give an
    // author to.
    QTest::newRow("author: section text, nothing") << plain << "#c"
                                                   << "insertAuthor"
                                                   << ""
                                                   << ""
                                                   << "";
    // The date closes the poem, so it goes behind the author even though the caret is in a verse
    // further up.
    QTest::newRow("date: last in the poem")
            << poem << "#v"
            << "insertDate"
            << "body(section#s(p#a,poem#p(epigraph#e(p#ep),stanza#st(p#v),p#au,date(br))))"
            << "Insert date"
            << "#p > fb\\:date";
    QTest::newRow("date: the poem has one, nothing")
            << "<fb:body><fb:section><fb:poem><fb:stanza><p id='v'>v</p></fb:stanza>"
               "<fb:date>1990</fb:date></fb:poem></fb:section></fb:body>"
            << "#v"
            << "insertDate"
            << ""
            << ""
            << "";
    QTest::newRow("date: outside poems, nothing") << plain << "#c"
                                                  << "insertDate"
                                                  << ""
                                                  << ""
                                                  << "";
    QTest::newRow("text: after the caret's paragraph")
            << plain << "#c"
            << "insertText"
            << "body(title(p#t),section#s(title(p#st),p#c(b#b),p(br),p#d))"
            << "Insert text"
            << "#c + p";
    // The caret is inside the b element, but the new paragraph goes behind the whole paragraph #c.
    // Placing it next to the b would put a paragraph inside a paragraph.
    QTest::newRow("text: caret in bold text, after its paragraph")
            << plain << "#b"
            << "insertText"
            << "body(title(p#t),section#s(title(p#st),p#c(b#b),p(br),p#d))"
            << "Insert text"
            << "#c + p";
    QTest::newRow("text: caret in a title, another title paragraph")
            << plain << "#st"
            << "insertText"
            << "body(title(p#t),section#s(title(p#st,p(br)),p#c(b#b),p#d))"
            << "Insert text"
            << "#st + p";
    QTest::newRow("text: caret in a verse, another verse")
            << poem << "#v"
            << "insertText"
            << "body(section#s(p#a,poem#p(epigraph#e(p#ep),stanza#st(p#v,p(br)),p#au)))"
            << "Insert text"
            << "#v + p";
    // Plain text may not follow an author inside a poem, so the place moves one level out and the
    // new paragraph comes behind the poem, in the section.
    QTest::newRow("text: caret in the poem's author, after the poem")
            << poem << "#au"
            << "insertText"
            << "body(section#s(p#a,poem#p(epigraph#e(p#ep),stanza#st(p#v),p#au),p(br)))"
            << "Insert text"
            << "#p + p";
    // The same rule in an epigraph: #ea closes it, so the new paragraph lands between the epigraph
    // #e and the cite #q.
    QTest::newRow("text: caret in an epigraph's author, after the epigraph")
            << quote << "#ea"
            << "insertText"
            << "body(section#s(epigraph#e(p#ep,p#ea),p(br),cite#q(p#c),p#d))"
            << "Insert text"
            << "#e + p";
    QTest::newRow("cite: after the caret's paragraph")
            << plain << "#c"
            << "insertCite"
            << "body(title(p#t),section#s(title(p#st),p#c(b#b),cite(p(br)),p#d))"
            << "Insert cite"
            << "#s > fb\\:cite";
    // A title cannot hold a cite, so the place moves out of it. The cite still goes right behind
    // the title and ahead of #c, because the place is taken from the caret and not from the end of
    // the section.
    QTest::newRow("cite: caret in a section title, after the title")
            << plain << "#st"
            << "insertCite"
            << "body(title(p#t),section#s(title(p#st),cite(p(br)),p#c(b#b),p#d))"
            << "Insert cite"
            << "#s > fb\\:cite";
    // A cite cannot hold another one, so the new cite becomes the next sibling of #q instead of
    // its child.
    QTest::newRow("cite: caret in a cite, after it")
            << quote << "#c"
            << "insertCite"
            << "body(section#s(epigraph#e(p#ep,p#ea),cite#q(p#c),cite(p(br)),p#d))"
            << "Insert cite"
            << "#q + fb\\:cite";
    // An epigraph can hold a cite, so the place does not move out here. The cite still has to stay
    // ahead of the author #ea.
    QTest::newRow("cite: caret in an epigraph's text, inside the epigraph")
            << quote << "#ep"
            << "insertCite"
            << "body(section#s(epigraph#e(p#ep,cite(p(br)),p#ea),cite#q(p#c),p#d))"
            << "Insert cite"
            << "#e > fb\\:cite";
    // Neither the stanza nor the poem takes a cite. The place moves up past both, to the section,
    // and the cite follows the poem.
    QTest::newRow("cite: caret in a verse, after the poem")
            << poem << "#v"
            << "insertCite"
            << "body(section#s(p#a,poem#p(epigraph#e(p#ep),stanza#st(p#v),p#au),cite(p(br))))"
            << "Insert cite"
            << "#s > fb\\:cite";
    // The way up from this title leads to the body, which has no place for a cite either, so
    // nothing is changed.
    QTest::newRow("cite: caret in the body title, nothing") << plain << "#t"
                                                            << "insertCite"
                                                            << ""
                                                            << ""
                                                            << "";
}

void TestFbTextInsert::actions()
{
    QFETCH(QString, body);
    QFETCH(QString, caret);
    QFETCH(QString, operation);
    QFETCH(QString, expected);
    QFETCH(QString, text);
    QFETCH(QString, inserted);
    checkInsertion(body, caret, operation, expected, text, inserted);
}

// Offsets count as in selectText(), inside the first child node of each element. The same element
// and offset at both ends give a caret.
void TestFbTextInsert::code_data()
{
    QTest::addColumn<QString>("section"); // the content of the section #s
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("fromOffset");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("toOffset");
    QTest::addColumn<QString>("expected"); // the content afterwards; empty: no change
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("checked"); // the caret is in code afterwards

    // Offsets 6 to 10 of "plain code here" cover the word "code".
    QTest::newRow("mark a word") << "<p id='a'>plain code here</p>"
                                 << "#a" << 6 << "#a" << 10
                                 << "<p id=\"a\">plain <tt>code</tt> here</p>"
                                 << "Mark as code" << true;
    // The blank between the paragraphs is a text node of the section. It lies inside the
    // selection, but a tt around it would stand directly in the section, so each paragraph gets a
    // tt of its own: "ne" from offset 1 on, "tw" up to offset 2.
    QTest::newRow("mark across two paragraphs, not the blank between them")
            << "<p id='a'>one</p> <p id='b'>two</p>"
            << "#a" << 1 << "#b" << 2 << "<p id=\"a\">o<tt>ne</tt></p> <p id=\"b\"><tt>tw</tt>o</p>"
            << "Mark as code" << true;
    // The selection ends where the old tt begins. The two pieces are joined, so that no two tt
    // elements stand side by side.
    QTest::newRow("mark next to code: one piece of code")
            << "<p id='a'>plain<tt>code</tt> end</p>"
            << "#a" << 0 << "#a" << 5 << "<p id=\"a\"><tt>plaincode</tt> end</p>"
            << "Mark as code" << true;
    QTest::newRow("mark inside bold")
            << "<p id='a'>a <b id='b'>bold</b> z</p>"
            << "#b" << 0 << "#b" << 4 << "<p id=\"a\">a <b id=\"b\"><tt>bold</tt></b> z</p>"
            << "Mark as code" << true;
    // A caret is enough to remove code, and the whole tt around it goes; it is not split at offset
    // 2.
    QTest::newRow("caret in code: unmark it")
            << "<p id='a'>x <tt id='c'>code</tt> y</p>"
            << "#c" << 2 << "#c" << 2 << "<p id=\"a\">x code y</p>"
            << "Remove code" << false;
    // The selection covers just a part of the first and of the second tt, yet both are removed
    // completely. The third lies outside it and stays.
    QTest::newRow("selection from code: unmark all code it touches")
            << "<p id='a'><tt id='c'>ab</tt> and <tt id='d'>cd</tt> <tt>ef</tt></p>"
            << "#c" << 1 << "#d" << 1 << "<p id=\"a\">ab and cd <tt>ef</tt></p>"
            << "Remove code" << false;
    // A caret covers no text that could be marked, so the toggle makes no change and no undo step.
    QTest::newRow("caret in plain text: nothing") << "<p id='a'>plain</p>"
                                                  << "#a" << 2 << "#a" << 2 << ""
                                                  << "" << false;
}

void TestFbTextInsert::code()
{
    QFETCH(QString, section);
    QFETCH(QString, from);
    QFETCH(int, fromOffset);
    QFETCH(QString, to);
    QFETCH(int, toOffset);
    QFETCH(QString, expected);
    QFETCH(QString, text);
    QFETCH(bool, checked);
    FbTextPage page;
    QVERIFY(load(page, "<fb:body><fb:section id='s'>" + section + "</fb:section></fb:body>"));
    QVERIFY(selectText(page, from, fromOffset, to, toOffset));
    // The state before the toggle is worked out from the row. A change that ends outside code must
    // have started in code: checked is false and expected is filled, giving true. Rows that end in
    // code started in plain text, and so did the row without a change, and both give false.
    QCOMPARE(page.isCode(), !checked && !expected.isEmpty());
    const QString before = page.body().toOuterXml();
    const int count = page.undoStack()->count();
    page.toggleCode();
    QCOMPARE(page.isCode(), checked);
    if (expected.isEmpty()) {
        QCOMPARE(page.body().toOuterXml(), before);
        QCOMPARE(page.undoStack()->count(), count);
        return;
    }
    // The inner XML is compared instead of a shape because the borders of the tt within the text
    // matter. It is written with double quotes, hence the escaped ones in the table.
    QCOMPARE(page.doc().findFirst("#s").toInnerXml(), expected);
    QCOMPARE(page.undoStack()->count(), count + 1);
    QCOMPARE(page.undoStack()->undoText(), text);
    checkUndoRedo(page, before);
}

// Each row ties an action key to the edit it must start, told by the undo text. The caret only has
// to be where that edit is possible: a stanza, an author or a date needs a poem around it, so
// those rows use the verse #v.
void TestFbTextInsert::viewBinding_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to"); // end of the selection; empty: a caret in `from`
    QTest::addColumn<QString>("text");

    QTest::newRow("body") << int(actBody) << "#p1"
                          << ""
                          << "Append body";
    QTest::newRow("section") << int(actSection) << "#p1"
                             << ""
                             << "Append section";
    QTest::newRow("title") << int(actTitle) << "#p1"
                           << ""
                           << "Insert title";
    QTest::newRow("epigraph") << int(actEpigraph) << "#p1"
                              << ""
                              << "Insert epigraph";
    QTest::newRow("annotation") << int(actAnnot) << "#p1"
                                << ""
                                << "Insert annotation";
    QTest::newRow("subtitle") << int(actSubtitle) << "#p1"
                              << ""
                              << "Insert subtitle";
    QTest::newRow("cite") << int(actCite) << "#p1"
                          << ""
                          << "Insert cite";
    QTest::newRow("poem") << int(actPoem) << "#p1"
                          << ""
                          << "Insert poem";
    QTest::newRow("stanza") << int(actStanza) << "#v"
                            << ""
                            << "Append stanza";
    QTest::newRow("author") << int(actAuthor) << "#v"
                            << ""
                            << "Insert author";
    QTest::newRow("date") << int(actDate) << "#v"
                          << ""
                          << "Insert date";
    QTest::newRow("simple text") << int(actSimpleText) << "#p1"
                                 << ""
                                 << "Insert text";
    QTest::newRow("create section") << int(actCreateSection) << "#p1"
                                    << "#p2"
                                    << "Create <section>";
    QTest::newRow("make title") << int(actCreateTitle) << "#p1"
                                << "#p2"
                                << "Create <title>";
    QTest::newRow("remove section") << int(actDeleteSection) << "#x"
                                    << ""
                                    << "Remove section";
    // Both ends name the same paragraph, which gives a selection and not a caret. A caret in plain
    // text would make the toggle do nothing and leave no step to check.
    QTest::newRow("code") << int(actTextCode) << "#p1"
                          << "#p1"
                          << "Mark as code";
}

// Each Insert and Format action of the text view runs its edit while the view is bound,
// and nothing once it is unbound.
void TestFbTextInsert::viewBinding()
{
    QFETCH(int, key);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, text);
    QMainWindow window;
    FbTextEdit *edit = new FbTextEdit(&window, &window);
    window.setCentralWidget(edit);
    // The action is a local object with the window as its parent. It has to be declared after the
    // window, so that it is destroyed first and leaves the window's list of children. In the other
    // order the window would try to delete an object on the stack.
    QAction action(QString("action"), &window);
    action.setCheckable(key == actTextCode);
    edit->setAction(key, &action);
    FbTextPage &page = *edit->page();
    QVERIFY(load(page,
                 "<fb:body><fb:section id='s'><p id='p1'>one</p><p id='p2'>two</p>"
                 "<fb:poem><fb:stanza><p id='v'>verse</p></fb:stanza></fb:poem>"
                 "<fb:section id='n'><p id='x'>x</p></fb:section></fb:section></fb:body>"));
    // The selection is made twice, before each trigger, because the edit and its undo may leave it
    // somewhere else.
    const auto select = [&]() {
        if (to.isEmpty())
            return placeCaret(page, from, 1);
        return selectRange(page, from, to);
    };
    edit->connectActions(nullptr);
    QVERIFY(action.isEnabled());
    QVERIFY(select());
    const int count = page.undoStack()->count();
    action.trigger();
    QCOMPARE(page.undoStack()->count(), count + 1);
    QCOMPARE(page.undoStack()->undoText(), text);

    // The edit is taken back so that the same command would have work to do again. Otherwise an
    // unchanged page after unbinding could simply mean that there was nothing left to edit.
    page.undoStack()->undo();
    const QString before = page.body().toOuterXml();
    edit->disconnectActions();
    QVERIFY(!action.isEnabled());
    QVERIFY(!action.isChecked());
    QVERIFY(select());
    // disconnectActions() has disabled the action, and a disabled action ignores trigger().
    // Enabling it by hand lets the signal go out, so the check covers the removed connection and
    // not just the disabled state.
    action.setEnabled(true);
    action.trigger();
    QCOMPARE(page.body().toOuterXml(), before);
    // An undone step stays on the stack for redo and is still counted, so the number is count + 1
    // and not count.
    QCOMPARE(page.undoStack()->count(), count + 1);
}

void TestFbTextInsert::codeChecked()
{
    // The Code action follows the caret while the view is bound, and only then.
    QMainWindow window;
    FbTextEdit *edit = new FbTextEdit(&window, &window);
    window.setCentralWidget(edit);
    QAction action(QString("code"), &window);
    action.setCheckable(true);
    edit->setAction(actTextCode, &action);
    FbTextPage &page = *edit->page();
    QVERIFY(load(page,
                 "<fb:body><fb:section><p id='a'>plain <tt id='c'>code</tt></p></fb:section>"
                 "</fb:body>"));
    // The caret is in code before the view is bound, so connectActions() has to read the current
    // state itself and cannot wait for the next caret move.
    QVERIFY(placeCaret(page, "#c", 1));
    edit->connectActions(nullptr);
    QVERIFY(action.isChecked());
    QVERIFY(placeCaret(page, "#a", 1));
    // The action may follow the caret with a delay, once events are handled, so the check is
    // repeated until it holds or the time runs out.
    QTRY_VERIFY(!action.isChecked());
    QVERIFY(placeCaret(page, "#c", 2));
    QTRY_VERIFY(action.isChecked());

    // Triggering it in code makes the text plain; the action follows. The former code
    // stays selected, so triggering it again makes it code again.
    action.trigger();
    QVERIFY(page.doc().findFirst("tt").isNull());
    QVERIFY(!action.isChecked());
    action.trigger();
    QCOMPARE(page.doc().findFirst("tt").toPlainText(), QString("code"));
    QVERIFY(action.isChecked());
    // One step took the code mark away and one put it back.
    QCOMPARE(page.undoStack()->count(), 2);
    // With only a caret in plain text it changes nothing and stays unchecked.
    QVERIFY(placeCaret(page, "#a", 1));
    // trigger() flips a checkable action by itself. As the text stays plain, the action has to be
    // set back to unchecked, or it would show code where there is none.
    action.trigger();
    QVERIFY(!action.isChecked());
    QCOMPARE(page.undoStack()->count(), 2);

    // Binding twice does not run the edit twice.
    edit->connectActions(nullptr);
    QVERIFY(placeCaret(page, "tt", 2));
    QTRY_VERIFY(action.isChecked());
    // With two connections one trigger would toggle twice: the code would be removed and marked
    // again, leaving a tt in the page. A missing tt and exactly one more step show that the edit
    // ran once.
    action.trigger();
    QVERIFY(page.doc().findFirst("tt").isNull());
    QCOMPARE(page.undoStack()->count(), 3);

    edit->disconnectActions();
    QVERIFY(!action.isChecked());
    // Brings the tt back, so that the caret can be put into code while the view is unbound.
    page.undoStack()->undo();
    QVERIFY(placeCaret(page, "tt", 2));
    // The action is unchecked already, so a repeated check would pass at once. The pause gives a
    // late update time to arrive and be noticed.
    QTest::qWait(50);
    QVERIFY(!action.isChecked());
}

void TestFbTextInsert::saveValidates()
{
    FB_REQUIRE_REFERENCE_SCHEMA();
    FbReferenceSchema schema;
    QVERIFY2(schema.load(FbTest::referenceSchemaDir() + "/FictionBook2.1.xsd"),
             qPrintable(schema.messages.join('\n')));
    QStringList messages;
    // The book is validated before any edit, so a failure further down comes from the edits or
    // from saving and not from the starting text.
    QVERIFY2(FbTest::validate(schema, validBook, QUrl(), &messages),
             qPrintable(messages.join('\n')));

    QMainWindow window;
    FbTextEdit *edit = new FbTextEdit(&window, &window);
    window.setCentralWidget(edit);
    FbTextPage &page = *edit->page();
    // The ids in the book are the anchors for the carets below: #p1 is section text, #v a verse,
    // #c is in the cite, #e in the epigraph and #x in the nested section.
    QVERIFY(readBook(page, validBook));

    // Every kind of insertion, each at a caret where FB2 allows it.
    const QList<QPair<QString, QString>> edits = {
            {"#p1", "insertAnnot"},  {"#p1", "insertEpigraph"}, {"#p1", "insertSubtitle"},
            {"#p1", "insertPoem"},   {"#p1", "insertText"},     {"#p1", "insertCite"},
            {"#p1", "insertTitle"},  {"#v", "insertStanza"},    {"#v", "insertAuthor"},
            {"#v", "insertDate"},    {"#c", "insertAuthor"},    {"#e", "insertAuthor"},
            {"#x", "deleteSection"}, {"#p1", "insertBody"},
    };
    // Counting starts after the book is read. The edits run in list order on one page, so each one
    // meets the results of those before it. The section around #p1 has its title from the start,
    // which leaves the body as the place for insertTitle.
    int count = page.undoStack()->count();
    for (const auto &edit : edits) {
        // An edit may move the caret, so it is placed anew for each one. Inside the loop the name
        // edit stands for the pair and hides the view, which is needed again for saving.
        QVERIFY(placeCaret(page, edit.first, 1));
        run(page, edit.second);
        // The expected count grows by one with each pass, so an edit that makes no step, or more
        // than one, fails at once and is named in the message.
        QVERIFY2(page.undoStack()->count() == ++count, qPrintable(edit.second));
    }
    // A section in the new body, from the caret in its title, and code in the text.
    QVERIFY(placeCaret(page, "body > fb\\:body:last-child > fb\\:title > p"));
    page.insertSection();
    // Characters 5 to 10 of the text are "plain". The page marks them with tt, and the saved book
    // must have them in a code element.
    QVERIFY(selectText(page, "#p1", 5, "#p1", 10));
    page.toggleCode();
    // count was last raised inside the loop, so insertSection() and toggleCode() have to add one
    // step each.
    QCOMPARE(page.undoStack()->count(), count + 2);

    QByteArray data;
    QBuffer buffer(&data);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(edit->save(&buffer));
    // The saved book exists only in memory, so a failure prints it in full along with the schema
    // messages.
    QVERIFY2(FbTest::validate(schema, data, QUrl(), &messages),
             qPrintable(messages.join('\n') + '\n' + QString::fromUtf8(data)));
    // Names without the closing bracket also match a tag that has attributes or is empty.
    for (const char *tag : {"<annotation>", "<epigraph>", "<subtitle", "<poem>", "<cite>",
                            "<text-author", "<date", "<stanza>", "<code>plain</code>"})
        QVERIFY2(data.count(tag) > 0, tag);
    // One body comes from the book and one from insertBody.
    QCOMPARE(data.count("<body>"), 2);
    // The removed section's title: one subtitle per paragraph.
    QCOMPARE(data.count("<subtitle id=\"ta\">Part</subtitle>"), 1);
    QCOMPARE(data.count("<subtitle>again</subtitle>"), 1);
}

// FbTextEdit and QMainWindow are widgets and need a QApplication, which the main function from
// this macro creates when the test is built with Qt Widgets.
QTEST_MAIN(TestFbTextInsert)
#include "tst_fbtextinsert.moc"
