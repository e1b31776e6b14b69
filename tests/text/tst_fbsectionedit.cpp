/*
 * Table-driven checks of splitting a section at the caret and of joining a section with the one
 * after it. Each row gives a body and the outline expected afterwards, where an empty outline
 * means that the edit must be refused with a reason. Both tests load the body, place the caret,
 * keep the XML, run the edit and then compare either the new outline or, after a refusal, the
 * unchanged XML. An accepted edit has to be a single undo step, which is then checked against the
 * kept XML.
 */
#include "fbsectionedit.h"
#include "fbtestpage.h"
#include "fbtestsupport.h"
#include "fbtextpage.h"

#include <QtTest>

using namespace FbTestPage;

class TestFbSectionEdit : public QObject
{
    Q_OBJECT

private slots:
    void split_data();
    void split();
    void merge_data();
    void merge();
};

void TestFbSectionEdit::split_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("caret"); // a selector
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shape"); // "" when the split is refused

    const QString text = QStringLiteral(
            "<fb:body><fb:section id=\"s\"><fb:title><p>T</p></fb:title>"
            "<fb:epigraph><p>E</p></fb:epigraph><p id=\"a\">a</p><p id=\"b\">b</p>"
            "<fb:poem><fb:stanza><fb:v>v</fb:v></fb:stanza></fb:poem></fb:section></fb:body>");
    // The block with the caret stays in the first section and whatever follows it moves: with the
    // caret in #a, the paragraph #b and the poem go to a new section. The id stays with the first
    // section.
    QTest::newRow("in the middle, with a title")
            << text << "#a" << "Part two"
            << "body(section#s(title(p),epigraph(p),p#a),section(title(p),p#b,poem(stanza(v))))";
    QTest::newRow("without a title")
            << text << "#b" << ""
            << "body(section#s(title(p),epigraph(p),p#a,p#b),section(poem(stanza(v))))";
    // The cut falls after the section's direct child that holds the caret, here the whole poem. It
    // is the last child, so the new section would be empty.
    QTest::newRow("inside verse: after the poem nothing follows")
            << text << "fb\\:v" << "" << "";
    QTest::newRow("in the title") << text << "fb\\:title p" << "" << "";
    QTest::newRow("at the last paragraph")
            << "<fb:body><fb:section><p id=\"a\">a</p></fb:section></fb:body>" << "#a" << "" << "";
}

void TestFbSectionEdit::split()
{
    QFETCH(QString, body);
    QFETCH(QString, caret);
    QFETCH(QString, title);
    QFETCH(QString, shape);
    FbTextPage page;
    QVERIFY(load(page, body));
    QVERIFY(placeCaret(page, caret));
    // Taken after the caret is placed, so that the later comparisons cover the split alone.
    const QString before = page.body().toOuterXml();
    QString reason;
    QCOMPARE(FbSectionEdit::split(&page, title, &reason), !shape.isEmpty());
    if (shape.isEmpty()) {
        QVERIFY(!reason.isEmpty());
        QCOMPARE(page.body().toOuterXml(), before);
        QCOMPARE(page.undoStack()->count(), 0);
        return;
    }
    QCOMPARE(bodyShape(page), shape);
    // Index 0 is the title the first section already had, so the new section's title is at index
    // 1.
    if (!title.isEmpty())
        QCOMPARE(page.body().findAll(QStringLiteral("fb\\:section > fb\\:title")).at(1).toPlainText().trimmed(), title);
    QCOMPARE(page.undoStack()->count(), 1);
    checkUndoRedo(page, before);
}

void TestFbSectionEdit::merge_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("shape"); // "" when the merge is refused

    QTest::newRow("text with text: title becomes a subtitle, epigraph a cite")
            << "<fb:body><fb:section id=\"s\"><p id=\"a\">a</p></fb:section>"
               "<fb:section><fb:title><p>Two</p></fb:title><fb:epigraph><p>E</p></fb:epigraph>"
               "<p>b</p></fb:section></fb:body>"
            << "body(section#s(p#a,subtitle,cite(p),p))";
    QTest::newRow("empty title goes")
            << "<fb:body><fb:section id=\"s\"><p id=\"a\">a</p></fb:section>"
               "<fb:section><fb:title><p></p></fb:title><p>b</p></fb:section></fb:body>"
            << "body(section#s(p#a,p))";
    // Both outer sections hold sections, so the inner section of the second becomes a sibling of
    // the inner section of the first, and the second outer section disappears.
    QTest::newRow("sections with sections, the second untitled")
            << "<fb:body><fb:section id=\"s\"><fb:title><p id=\"a\">S</p></fb:title>"
               "<fb:section><p>a</p></fb:section></fb:section>"
               "<fb:section><fb:section><p>b</p></fb:section></fb:section></fb:body>"
            << "body(section#s(title(p#a),section(p),section(p)))";
    QTest::newRow("text with sections is refused")
            << "<fb:body><fb:section id=\"s\"><p id=\"a\">a</p></fb:section>"
               "<fb:section><fb:section><p>b</p></fb:section></fb:section></fb:body>"
            << "";
    QTest::newRow("the last section has no next one")
            << "<fb:body><fb:section id=\"s\"><p id=\"a\">a</p></fb:section></fb:body>" << "";
}

void TestFbSectionEdit::merge()
{
    QFETCH(QString, body);
    QFETCH(QString, shape);
    FbTextPage page;
    QVERIFY(load(page, body));
    // The rows all give the id "a" to something in the first section, in one row to its title
    // paragraph.
    QVERIFY(placeCaret(page, QStringLiteral("#a")));
    const QString before = page.body().toOuterXml();
    QString reason;
    QCOMPARE(FbSectionEdit::mergeWithNext(&page, &reason), !shape.isEmpty());
    if (shape.isEmpty()) {
        QVERIFY(!reason.isEmpty());
        QCOMPARE(page.body().toOuterXml(), before);
        return;
    }
    QCOMPARE(bodyShape(page), shape);
    QCOMPARE(page.undoStack()->count(), 1);
    checkUndoRedo(page, before);
}

QTEST_MAIN(TestFbSectionEdit)
#include "tst_fbsectionedit.moc"
