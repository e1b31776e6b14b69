#include "fbtestpage.h"
#include "fbtextelement.h"
#include "fbtextpage.h"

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
};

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
    QTest::newRow("annotation: after the section's picture")
            << "<fb:body><fb:section id='x'><fb:title><p>t</p></fb:title><img src='#a'></img>"
               "<p>a</p></fb:section></fb:body>"
            << "annotation"
            << ""
            << "section#x(title(p),img,annotation(p(br)),p)" << 2;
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
    QTest::newRow("image: first in a body")
            << "<fb:body id='x'><fb:title><p>t</p></fb:title><fb:section><p>a</p></fb:section>"
               "</fb:body>"
            << "image"
            << "<img src='#pic'></img>"
            << "body#x(img,title(p),section(p))" << 0;
    QTest::newRow("image: none without its markup")
            << "<fb:body id='x'><fb:section><p>a</p></fb:section></fb:body>"
            << "image"
            << ""
            << "" << -1;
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
    QTest::newRow("date: last in a poem")
            << "<fb:body><fb:section><fb:poem id='x'><fb:stanza><p>v</p></fb:stanza>"
               "<p fb:class='text-author'>A</p></fb:poem></fb:section></fb:body>"
            << "date"
            << ""
            << "poem#x(stanza(p),p,date(br))" << 2;
    QTest::newRow("text-author: last in an epigraph") << epigraph << "text-author"
                                                      << ""
                                                      << "epigraph#x(p,p,p(br))" << 2;
    QTest::newRow("paragraph: before the epigraph's author") << epigraph << "p"
                                                             << ""
                                                             << "epigraph#x(p,p(br),p)" << 1;
    QTest::newRow("subtitle: after a stanza's title, before its verses")
            << "<fb:body><fb:section><fb:poem><fb:stanza id='x'><fb:title><p>t</p></fb:title>"
               "<p>v</p></fb:stanza></fb:poem></fb:section></fb:body>"
            << "subtitle"
            << ""
            << "stanza#x(title(p),subtitle(p(br)),p)" << 1;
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
    QTest::newRow("markup of another kind is refused") << section << "epigraph"
                                                       << "<fb:cite><p>c</p></fb:cite>"
                                                       << "" << -1;
    QTest::newRow("markup of two elements is refused")
            << section << "epigraph"
            << "<fb:epigraph><p>a</p></fb:epigraph><fb:epigraph><p>b</p></fb:epigraph>"
            << "" << -1;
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

    if (expected.isEmpty() && !html.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*"));
    const FbTextElement element = page.insertElement(x, tag, "Insert it", html);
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
    QVERIFY(page.insertElement(x, "cite", "Insert", "<p>x</p><fb:cite></fb:cite>").isNull());
    QCOMPARE(shape(x), QString("section#x(p#a)"));
    QCOMPARE(x.firstChild(), a);
}

QTEST_MAIN(TestFbTextInsert)
#include "tst_fbtextinsert.moc"
