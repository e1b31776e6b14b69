/*
 * Checks FbHighlighter by turning the colours of a document into text, one letter for each
 * character, and comparing that with an expected string. attach() binds a highlighter to a
 * document that is still empty; the text set afterwards is coloured through the document's change
 * reports. The tests also read the user state of the blocks, which tells the next line whether a
 * comment or a tag is still open, and edit one line to see the lines below coloured again.
 */
#include "fbhighlighter.h"

#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

namespace {

// One letter per character for the colour it is painted with:
// M markup, E element, C comment, A attribute, V value, N nested bracket, T text,
// '.' not painted at all, '?' a colour the highlighter does not use.
QChar code(const QColor &color)
{
    // QColor::rgb() gives an opaque value, so a colour's alpha plays no part in the look-up.
    static const QHash<QRgb, QChar> codes = {
            {QColor(0x00, 0x00, 0xff).rgb(), 'M'}, {QColor(0x80, 0x00, 0x00).rgb(), 'E'},
            {QColor(0x80, 0x80, 0x80).rgb(), 'C'}, {QColor(0xff, 0x00, 0x00).rgb(), 'A'},
            {QColor(0x00, 0x80, 0x00).rgb(), 'V'}, {QColor(0x80, 0x00, 0x80).rgb(), 'N'},
            {QColor(0x00, 0x00, 0x00).rgb(), 'T'},
    };
    return codes.value(color.rgb(), QLatin1Char('?'));
}

QString codes(const QTextBlock &block)
{
    // A block's length counts its separator, so one is taken off; a blank line has length 1 and
    // gives an empty string.
    QString result(block.length() - 1, QLatin1Char('.'));
    for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
        if (!range.format.hasProperty(QTextFormat::ForegroundBrush))
            continue;
        const QChar c = code(range.format.foreground().color());
        // Where ranges overlap, the later one wins. The second bound keeps the loop inside the
        // line.
        for (int i = range.start; i < range.start + range.length && i < result.size(); ++i)
            result[i] = c;
    }
    return result;
}

QString codes(const QTextDocument &doc)
{
    QStringList lines;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        lines << codes(block);
    return lines.join(QLatin1Char('\n'));
}

// A document reports its changes, and so gets coloured, only once it has a layout, as
// the document of an editor always has.
void attach(FbHighlighter *highlighter, QTextDocument *doc)
{
    doc->documentLayout();
    highlighter->setDocument(doc);
}

} // namespace

class TestFbHighlighter : public QObject
{
    Q_OBJECT

private slots:
    void colours_data();
    void colours();
    void lineStates_data();
    void lineStates();
    void lineStateReset_data();
    void lineStateReset();
    void editOpensComment();
};

void TestFbHighlighter::colours_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("element with attribute and text") << "<p class=\"x\">text</p>"
                                                     << "METAAAAATTVTMTTTTMMEM";
    QTest::newRow("single-quoted value") << "<p a='x y'>"
                                         << "METATTVVVTM";
    QTest::newRow("empty-element tag") << "<br/>"
                                       << "MEEMM";
    QTest::newRow("end tag with space") << "</p >"
                                        << "MMETM";
    QTest::newRow("comment closed on its line, between text") << "a<!-- c -->b<i/>"
                                                              << "TMMMMCCCMMMTMEMM";
    QTest::newRow("empty comment") << "<!---->x"
                                   << "MMMMMMMT";
    QTest::newRow("comment left open") << "x <!-- open"
                                       << "TTMMMMCCCCC";
    // Only the first name after DOCTYPE is painted as an attribute; SYSTEM and the quoted part
    // stay T.
    QTest::newRow("document type is no comment") << "<!DOCTYPE html SYSTEM \"x\">"
                                                 << "MTEEEEEEETAAAATTTTTTTTTTTM";
    QTest::newRow("processing instruction") << "<?xml version=\"1.0\"?>"
                                            << "MTEEETAAAAAAATTVVVTTM";
    // The inner '<' and '>' are N, and the last '>' closes the outer tag as M.
    QTest::newRow("bracket nested in an open tag") << "<a <b> c>"
                                                   << "METNANTTM";
    QTest::newRow("unquoted value") << "<p a=b>"
                                    << "METATTM";
    // With a '<' between the quotes no part of the value is painted V, and the closing '>' becomes
    // N too.
    QTest::newRow("quoted value holding <") << "<p a=\"x<y\">"
                                            << "METATTTNTTN";
    QTest::newRow("stray > in text") << "a > b"
                                     << "TTNTT";
    QTest::newRow("names outside ASCII")
            << QStringLiteral("<книга автор=\"я\">") << "MEEEEETAAAAATTVTM";
    QTest::newRow("qualified names") << "<a l:href=\"#n1\">"
                                     << "METAAAAAATTVVVTM";
    QTest::newRow("comment across lines") << "<p>a<!-- one\ntwo\nend -->b<i>"
                                          << "MEMTMMMMCCCC\nCCC\nCCCCMMMTMEM";
    // The '>' on the second line is N: a tag begun on an earlier line does not get M for its end.
    QTest::newRow("attributes continued on the next line") << "<p a=\"1\"\nb=\"2\">x"
                                                           << "METATTVT\nATTVTNT";
    QTest::newRow("line after a closed tag starts outside") << "<p a=\"1\">\nb=\"2\""
                                                            << "METATTVTM\nTTTTT";
    QTest::newRow("blank line inside a comment") << "<!--\n\n-->"
                                                 << "MMMM\n\nMMM";
}

void TestFbHighlighter::colours()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);

    QTextDocument doc;
    FbHighlighter highlighter(nullptr);
    attach(&highlighter, &doc);
    doc.setPlainText(text);
    QCOMPARE(codes(doc), expected);
}

void TestFbHighlighter::lineStates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("states");

    // -1 is a block's state when none is set. The other rows show 0 for a line that ends inside a
    // comment and 1 for one that ends inside a tag.
    QTest::newRow("plain lines") << "<p>a</p>\ntext" << QList<int>{-1, -1};
    QTest::newRow("comment open, closed") << "<!-- a\nb\nc -->" << QList<int>{0, 0, -1};
    QTest::newRow("tag continued") << "<p a=\"1\"\nb=\"2\">" << QList<int>{1, -1};
    QTest::newRow("tag name at line end") << "<section\nid=\"s\">" << QList<int>{1, -1};
    // After a bare attribute name the line ends with -1 although the tag is open, unlike after a
    // value or the tag name.
    QTest::newRow("open after an attribute name") << "<p a\n=\"1\">" << QList<int>{-1, -1};
}

void TestFbHighlighter::lineStates()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, states);

    QTextDocument doc;
    FbHighlighter highlighter(nullptr);
    attach(&highlighter, &doc);
    doc.setPlainText(text);
    QList<int> actual;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        actual << block.userState();
    QCOMPARE(actual, states);
}

void TestFbHighlighter::lineStateReset_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position"); // where the first line is edited
    QTest::addColumn<QString>("insert");
    QTest::addColumn<QString>("before"); // colours before the edit
    QTest::addColumn<QString>("after"); // and after it

    // "<!-- open" has 9 characters, so the insertion at 9 closes the comment at the end of its
    // line. The second line, not edited itself, turns from all C into a tag with text.
    QTest::newRow("comment closed by the edit") << "<!-- open\n<p>x</p>" << 9 << " -->"
                                                << "MMMMCCCCC\nCCCCCCCC"
                                                << "MMMMCCCCCCMMM\nMEMTMMEM";
    // b is an attribute only while the tag is open; once '>' closes it, the same line is plain
    // text.
    QTest::newRow("tag closed by the edit") << "<p a=\"1\"\nb=\"2\">" << 8 << ">"
                                            << "METATTVT\nATTVTN"
                                            << "METATTVTM\nTTTTTN";
}

void TestFbHighlighter::lineStateReset()
{
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(QString, insert);
    QFETCH(QString, before);
    QFETCH(QString, after);

    QTextDocument doc;
    FbHighlighter highlighter(nullptr);
    attach(&highlighter, &doc);
    doc.setPlainText(text);
    QCOMPARE(codes(doc), before);

    QTextCursor cursor(&doc);
    cursor.setPosition(position);
    cursor.insertText(insert);
    // Only the first block was edited. The highlighter goes on to the next one because the state
    // at the end of the first has changed to -1.
    QCOMPARE(codes(doc), after);
    QCOMPARE(doc.begin().userState(), -1);
}

void TestFbHighlighter::editOpensComment()
{
    // The other direction: opening a comment re-colours the lines below as comment.
    QTextDocument doc;
    FbHighlighter highlighter(nullptr);
    attach(&highlighter, &doc);
    doc.setPlainText(QStringLiteral("<p>a</p>\n<p>b</p>\n-->"));
    QCOMPARE(codes(doc), QStringLiteral("MEMTMMEM\nMEMTMMEM\nTTN"));

    QTextCursor cursor(&doc);
    // Position 3 lies just after "<p>"; the rest of that line, "a</p>", becomes the five C.
    cursor.setPosition(3);
    cursor.insertText(QStringLiteral("<!--"));
    // The change runs two lines down: "-->" was TTN as stray text and now closes the comment as
    // MMM.
    QCOMPARE(codes(doc), QStringLiteral("MEMMMMMCCCCC\nCCCCCCCC\nMMM"));
}

QTEST_MAIN(TestFbHighlighter)
#include "tst_fbhighlighter.moc"
