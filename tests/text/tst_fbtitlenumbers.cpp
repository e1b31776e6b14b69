/*
 * Checks title renumbering at three levels: the text made from a pattern and a number, the change
 * made to a loaded book, and the dialog's choice of sections and its preview. The apply test loads
 * a small FB2 book into an editor, renumbers sections picked by a selector, and compares the
 * written body with the expected one. It then validates the result and goes through undo and redo.
 * Rows build their own editor, so the undo stack counts start from nothing.
 */
#include "fbtitlenumbers.h"

#include "fbrenumberdlg.h"
#include "fbtestpage.h"
#include "fbtestsupport.h"
#include "fbtextedit.h"
#include "fbtextpage.h"

#include <QBuffer>
#include <QComboBox>
#include <QRegularExpression>
#include <QSpinBox>
#include <QUndoStack>
#include <QtTest>

namespace {

// A book of one body whose sections are given as FB2.
QString book(const QString &sections)
{
    // The description is filled in because the apply test validates the whole book against the
    // schema before it changes anything; only the body differs from row to row.
    return QStringLiteral(
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\""
                   " xmlns:l=\"http://www.w3.org/1999/xlink\">\n"
                   "<description><title-info><genre>prose_classic</genre>"
                   "<author><first-name>Ann</first-name><last-name>Lee</last-name></author>"
                   "<book-title>Numbers</book-title><lang>en</lang></title-info>"
                   "<document-info><author><nickname>ann</nickname></author><date>2020</date>"
                   "<id>quillfold-numbers-test</id><version>1.0</version></document-info>"
                   "</description>\n<body>%1</body>\n</FictionBook>\n")
            .arg(sections);
}

// An empty array stands for a failed save, so a failure shows up as a mismatch in the comparisons
// or as an invalid book.
QByteArray save(FbTextEdit &edit)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    return edit.save(&buffer) ? buffer.data() : QByteArray();
}

// The book as the XML view shows it, which is no save.
QByteArray written(FbTextEdit &edit)
{
    QString text;
    int anchor = 0;
    int focus = 0;
    return edit.save(&text, anchor, focus) ? text.toUtf8() : QByteArray();
}

// Cuts out the span from the first body tag to the last closing one; the 7 is the length of that
// closing tag. White space is dropped only where it fills the gap between two tags, so line breaks
// and indents don't matter to the comparison while spaces inside text still do.
QString savedBody(const QByteArray &saved)
{
    QString text = QString::fromUtf8(saved);
    text = text.mid(text.indexOf(QLatin1String("<body")));
    text.truncate(text.lastIndexOf(QLatin1String("</body>")) + 7);
    return text.replace(QRegularExpression(QStringLiteral(">\\s+<")), QStringLiteral("><"));
}

// The list keeps the order in which the selector finds the elements, which is document order, and
// the numbers follow that order.
QList<QWebElement> sectionsOf(FbTextPage &page, const QString &selector)
{
    QList<QWebElement> sections;
    for (const QWebElement &e : page.doc().findAll(selector))
        sections << e;
    return sections;
}

} // namespace

// Qt Test pairs a slot with the _data slot of the same name and runs it once for each row; a
// failed check ends that row only.
class TestFbTitleNumbers : public QObject
{
    Q_OBJECT

private slots:
    void format_data();
    void format();
    void apply_data();
    void apply();
    void targets_data();
    void targets();
    void dialogPreview();
};

void TestFbTitleNumbers::format_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Russian chapter") << "Глава {n}" << 12 << "Глава 12";
    QTest::newRow("number and a dot") << "{n}." << 3 << "3.";
    QTest::newRow("lower-case Roman") << "Chapter {roman}" << 14 << "Chapter xiv";
    QTest::newRow("capital Roman") << "Part {ROMAN}" << 1994 << "Part MCMXCIV";
    // 949 is 900 + 40 + 9, so each part is a subtractive pair: CM, XL, IX.
    QTest::newRow("subtractive forms") << "{ROMAN}" << 949 << "CMXLIX";
    QTest::newRow("the largest Roman") << "{ROMAN}" << 3999 << "MMMCMXCIX";
    // Together with the row above this fixes the upper limit: 3999 is still written in Roman
    // numerals, 4000 falls back to digits.
    QTest::newRow("no Roman from 4000: digits") << "{ROMAN}" << 4000 << "4000";
    QTest::newRow("no Roman for zero: digits") << "{roman}" << 0 << "0";
    QTest::newRow("both forms in one pattern") << "{n} ({ROMAN})" << 9 << "9 (IX)";
    QTest::newRow("a pattern without a place") << "Interlude" << 5 << "Interlude";
    QTest::newRow("braces of other words stay") << "{x} {n}" << 2 << "{x} 2";
}

void TestFbTitleNumbers::format()
{
    QFETCH(QString, pattern);
    QFETCH(int, number);
    QFETCH(QString, expected);
    QCOMPARE(FbTitleNumbers::format(pattern, number), expected);
}

void TestFbTitleNumbers::apply_data()
{
    QTest::addColumn<QString>("sections"); // FB2 of the body
    // The colon of an element name is escaped in the selector, since CSS would otherwise read what
    // follows it as a pseudo-class.
    QTest::addColumn<QString>("selector"); // the sections to number
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("expected"); // the saved body; empty: refused

    // Only the first paragraph of a title is rewritten, and its inline markup goes with the old
    // text: the strong "Two" becomes a plain "Глава 2".
    QTest::newRow("titles replaced, the second title paragraph kept")
            << "<section><title><p>One</p><p>The start</p></title><p>a</p></section>"
               "<section><title><p><strong>Two</strong></p></title><p>b</p></section>"
            << "fb\\:body > fb\\:section"
            << "Глава {n}" << 1
            << "<body><section><title><p>Глава 1</p><p>The start</p></title><p>a</p></section>"
               "<section><title><p>Глава 2</p></title><p>b</p></section></body>";
    // The schema wants the title ahead of the epigraph, so a new one can't simply go before the
    // first paragraph. Starting at 4, the two sections get iv and v.
    QTest::newRow("a title made where missing, before the epigraph")
            << "<section><epigraph><p>e</p></epigraph><p>a</p></section>"
               "<section><title><p>x</p></title><p>b</p></section>"
            << "fb\\:body > fb\\:section"
            << "Chapter {roman}" << 4
            << "<body><section><title><p>Chapter iv</p></title><epigraph><p>e</p></epigraph>"
               "<p>a</p></section><section><title><p>Chapter v</p></title><p>b</p></section>"
               "</body>";
    QTest::newRow("a title without paragraphs gets one")
            << "<section><title/><p>a</p></section>"
            << "fb\\:body > fb\\:section"
            << "{n}." << 7 << "<body><section><title><p>7.</p></title><p>a</p></section></body>";
    // Numbers count the sections handed over, not their place in the book: with a and c chosen, c
    // gets II although it is the third, and b keeps its title.
    QTest::newRow("only the chosen sections, numbered in order")
            << "<section id=\"a\"><title><p>A</p></title><p>a</p></section>"
               "<section id=\"b\"><title><p>B</p></title><p>b</p></section>"
               "<section id=\"c\"><title><p>C</p></title><p>c</p></section>"
            << "#a, #c"
            << "{ROMAN}" << 1
            << "<body><section id=\"a\"><title><p>I</p></title><p>a</p></section>"
               "<section id=\"b\"><title><p>B</p></title><p>b</p></section>"
               "<section id=\"c\"><title><p>II</p></title><p>c</p></section></body>";
    QTest::newRow("markup characters stay text")
            << "<section><p>a</p></section>"
            << "fb\\:body > fb\\:section"
            << "<b>{n}</b> & co" << 1
            << "<body><section><title><p>&lt;b&gt;1&lt;/b&gt; &amp; co</p></title><p>a</p>"
               "</section></body>";
    // The empty section uses up number 1 without showing it, so the section after it gets 2.
    QTest::newRow("an empty section keeps its number but gets no title")
            << "<section/><section><p>b</p></section>"
            << "fb\\:body > fb\\:section"
            << "{n}" << 1
            << "<body><section/><section><title><p>2</p></title><p>b</p></section></body>";
    QTest::newRow("refused: the titles already read so")
            << "<section><title><p>1.</p></title><p>a</p></section>"
            << "fb\\:body > fb\\:section"
            << "{n}." << 1 << "";
    QTest::newRow("refused: no sections") << "<section><p>a</p></section>"
                                          << "fb\\:title"
                                          << "{n}" << 1 << "";
    // The pattern is a single space, so a blank pattern is refused like an empty one.
    QTest::newRow("refused: an empty pattern") << "<section><p>a</p></section>"
                                               << "fb\\:body > fb\\:section"
                                               << " " << 1 << "";
}

void TestFbTitleNumbers::apply()
{
    QFETCH(QString, sections);
    QFETCH(QString, selector);
    QFETCH(QString, pattern);
    QFETCH(int, start);
    QFETCH(QString, expected);
    FB_REQUIRE_REFERENCE_SCHEMA();
    FbReferenceSchema schema(FbTest::referenceSchemaDir() + QLatin1String("/FictionBook2.1.xsd"));
    QVERIFY(schema.isValid());

    FbTextEdit edit(nullptr, nullptr);
    QVERIFY(FbTestPage::readBook(*edit.page(), book(sections)));
    const QByteArray before = save(edit);
    const QString markup = edit.page()->body().toOuterXml();
    QStringList messages;
    // The book is validated before the change too, so that an invalid result later can only come
    // from the renumbering.
    QVERIFY2(FbTest::validate(schema, before, QUrl(), &messages), qPrintable(messages.join('\n')));
    QUndoStack *stack = edit.page()->undoStack();
    QString reason;
    const bool done = FbTitleNumbers::apply(edit.page(), sectionsOf(*edit.page(), selector),
                                            pattern, start, &reason);
    // The expected column doubles as the outcome: an empty one means that apply must return false.
    QCOMPARE(done, !expected.isEmpty());
    // A refusal has to give a reason and leave no trace: no undo step, and the same saved bytes as
    // before.
    if (!done) {
        QVERIFY(!reason.isEmpty());
        QCOMPARE(stack->count(), 0);
        QCOMPARE(save(edit), before);
        return;
    }
    // However many sections are renumbered, it is one step on the stack, so a single undo takes
    // them all back.
    QCOMPARE(stack->count(), 1);
    QCOMPARE(stack->undoText(), QStringLiteral("Renumber titles"));
    const QByteArray after = written(edit);
    QCOMPARE(savedBody(after), expected);
    QVERIFY2(FbTest::validate(schema, after, QUrl(), &messages), qPrintable(messages.join('\n')));
    // Undo is checked both on the live markup of the page and on the saved bytes, as either could
    // differ while the other matches.
    stack->undo();
    QCOMPARE(edit.page()->body().toOuterXml(), markup);
    QCOMPARE(save(edit), before);
    stack->redo();
    QCOMPARE(written(edit), after);
}

void TestFbTitleNumbers::targets_data()
{
    QTest::addColumn<QStringList>("selected"); // ids
    QTest::addColumn<QString>("caret"); // a selector
    QTest::addColumn<QStringList>("expected"); // ids

    // With two or more sections selected the caret plays no part: it stands in b, yet only x and z
    // come back.
    QTest::newRow("two selected: those")
            << QStringList{"x", "z"} << "#b p" << QStringList{"x", "z"};
    QTest::newRow("one selected: it and those beside it")
            << QStringList{"y"} << "#b p" << QStringList{"x", "y", "z"};
    // The caret is in b, whose only neighbour is a; x, y and z lie a level deeper and stay out.
    QTest::newRow("none selected: the caret's section and those beside it")
            << QStringList{} << "#b p" << QStringList{"a", "b"};
    QTest::newRow("none selected, caret in a nested section")
            << QStringList{} << "#y p" << QStringList{"x", "y", "z"};
}

void TestFbTitleNumbers::targets()
{
    QFETCH(QStringList, selected);
    QFETCH(QString, caret);
    QFETCH(QStringList, expected);
    FbTextEdit edit(nullptr, nullptr);
    // Two levels of sections: a and b side by side in the body, and x, y and z inside a.
    QVERIFY(FbTestPage::load(*edit.page(),
                             "<fb:body><fb:section id=\"a\"><fb:section id=\"x\"><p>x</p>"
                             "</fb:section><fb:section id=\"y\"><p>y</p></fb:section>"
                             "<fb:section id=\"z\"><p>z</p></fb:section></fb:section>"
                             "<fb:section id=\"b\"><p>b</p></fb:section></fb:body>"));
    QList<QWebElement> chosen;
    for (const QString &id : selected)
        chosen << edit.page()->doc().findFirst(QLatin1Char('#') + id);
    QVERIFY(FbTestPage::placeCaret(*edit.page(), caret, 0));
    QStringList ids;
    for (const QWebElement &e : FbRenumberDlg::targets(&edit, chosen))
        ids << e.attribute(QStringLiteral("id"));
    // The comparison covers the order as well as the ids, since the order decides which number a
    // section gets.
    QCOMPARE(ids, expected);
}

void TestFbTitleNumbers::dialogPreview()
{
    FbTextPage page;
    QString body;
    for (int i = 1; i <= 7; ++i)
        body += QStringLiteral("<fb:section><fb:title><p>Old %1</p></fb:title><p>t</p>"
                               "</fb:section>")
                        .arg(i);
    // Seven titled sections and an empty eighth, more than the five that the preview shows.
    QVERIFY(FbTestPage::load(
            page, QStringLiteral("<fb:body>%1<fb:section></fb:section></fb:body>").arg(body)));
    const QList<QWebElement> sections = sectionsOf(page, "fb\\:body > fb\\:section");
    QCOMPARE(sections.size(), 8);
    FbRenumberDlg dialog(sections);
    // The fields are found by object name, so renaming them in the dialog breaks this test.
    auto *pattern = dialog.findChild<QComboBox *>(QStringLiteral("pattern"));
    auto *start = dialog.findChild<QSpinBox *>(QStringLiteral("start"));
    QVERIFY(pattern && start);
    // The patterns offered come from the resources, the Russian chapter first.
    QVERIFY(pattern->count() >= 3);
    QCOMPARE(pattern->itemText(0), QStringLiteral("Глава {n}"));
    // Typing a pattern that need not be in the list works only while the combo box is editable.
    pattern->setEditText(QStringLiteral("Part {ROMAN}"));
    start->setValue(3);
    QCOMPARE(dialog.pattern(), QStringLiteral("Part {ROMAN}"));
    QCOMPARE(dialog.start(), 3);
    // The first five sections, then a mark for the rest.
    QCOMPARE(dialog.preview(),
             (QStringList{"Old 1 → Part III", "Old 2 → Part IV", "Old 3 → Part V",
                          "Old 4 → Part VI", "Old 5 → Part VII", "…"}));
}

// The class with Q_OBJECT is declared in a source file, so its moc output has to be included here,
// after the declaration.
QTEST_MAIN(TestFbTitleNumbers)
#include "tst_fbtitlenumbers.moc"
