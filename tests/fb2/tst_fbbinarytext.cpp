/*
 * Checks how the base64 text of binary elements is taken out of a document before it is parsed and
 * handed back later by tag number. Each row gives a document, the shortened document expected from
 * it, and three lists with one entry per counted start tag. The test lifts first, then reads the
 * measures of each text, and takes the texts last, because a text can be taken only once.
 */
#include "fbbinarytext.h"

#include <QtTest>

// What is taken out of a document before parsing, and what the parser gets instead.
class TestFbBinaryText : public QObject
{
    Q_OBJECT

private slots:
    void lift_data();
    void lift();
};

void TestFbBinaryText::lift_data()
{
    QTest::addColumn<QString>("document");
    // The document the parser gets ("=" when it is the document itself).
    QTest::addColumn<QString>("parsed");
    // For each binary start tag in order: the text taken, or "-" when it stayed.
    QTest::addColumn<QStringList>("taken");
    // Characters after the last line break of the text taken: 4 for "QUJD", 2 for a text that ends
    // in a break and two spaces. It is 0 where the text stayed.
    QTest::addColumn<QList<int>>("widths");
    // Line breaks inside the text taken, with CR LF counted as one.
    QTest::addColumn<QList<int>>("breaks");

    const QString root = QStringLiteral("<FictionBook><body/>%1</FictionBook>");
    auto doc = [&](const QString &inner) { return root.arg(inner); };
    QTest::newRow("one line") << doc("<binary id=\"a\">QUJD</binary>")
                              << doc("<binary id=\"a\"></binary>") << QStringList{"QUJD"}
                              << QList<int>{4} << QList<int>{0};
    // The three breaks stay in the parsed document while the indentation goes, so whatever follows
    // keeps its line number.
    QTest::newRow("lines") << doc("<binary id=\"a\">\n  QUJD\n  REVG\n  </binary>")
                           << doc("<binary id=\"a\">\n\n\n</binary>")
                           << QStringList{"\n  QUJD\n  REVG\n  "} << QList<int>{2} << QList<int>{3};
    // The breaks are kept as written. CR LF and the lone CR make 2, and "RE" after the last one
    // gives the width of 2.
    QTest::newRow("CR LF and a lone CR")
            << doc("<binary id=\"a\">QU\r\nJD\rRE</binary>")
            << doc("<binary id=\"a\">\r\n\r</binary>") << QStringList{"QU\r\nJD\rRE"}
            << QList<int>{2} << QList<int>{2};
    // A comment or a character reference in the text needs the parser, so neither binary is
    // touched, though both are counted.
    QTest::newRow("markup inside stays")
            << doc("<binary id=\"a\">QU<!-- c -->JD</binary><binary id=\"b\">QUJD&#65;</binary>")
            << "=" << QStringList{"-", "-"} << QList<int>{0, 0} << QList<int>{0, 0};
    // The nested binary keeps number 0 although its text stays, so the one under the root is
    // number 1.
    QTest::newRow("not a child of the root")
            << "<FictionBook><body><binary id=\"n\">QUJD</binary></body><binary "
               "id=\"a\">REVG</binary></FictionBook>"
            << "<FictionBook><body><binary id=\"n\">QUJD</binary></body><binary "
               "id=\"a\"></binary></FictionBook>"
            << QStringList{"-", "REVG"} << QList<int>{0, 4} << QList<int>{0, 0};
    // Two tags count: the self-closed one, which has no text to give, and the upper-case one.
    // Those inside the comment and the processing instruction don't, nor does the prefixed name.
    QTest::newRow("counted as the parser meets them")
            << doc("<!-- <binary id=\"c\">QUJD</binary> --><?pi <binary>?><binary/>"
                   "<BINARY id=\"u\">QUJD</BINARY><fb:binary>QUJD</fb:binary>")
            << doc("<!-- <binary id=\"c\">QUJD</binary> --><?pi <binary>?><binary/>"
                   "<BINARY id=\"u\"></BINARY><fb:binary>QUJD</fb:binary>")
            << QStringList{"-", "QUJD"} << QList<int>{0, 4} << QList<int>{0, 0};
    // Neither the quoted ">" may end the tag, nor the quoted "/" make it look self-closed.
    QTest::newRow("quoted > and / in attributes")
            << doc("<binary id='a>/' content-type=\"x/y\">QUJD</binary>")
            << doc("<binary id='a>/' content-type=\"x/y\"></binary>") << QStringList{"QUJD"}
            << QList<int>{4} << QList<int>{0};
    // With a type declaration the document is left alone and no tag is counted, hence the empty
    // lists.
    QTest::newRow("type declaration") << "<!DOCTYPE FictionBook><FictionBook><binary "
                                         "id=\"a\">QUJD</binary></FictionBook>"
                                      << "=" << QStringList() << QList<int>() << QList<int>();
    QTest::newRow("unterminated") << "<FictionBook><binary id=\"a\">QUJD"
                                  << "=" << QStringList{"-"} << QList<int>{0} << QList<int>{0};
}

void TestFbBinaryText::lift()
{
    QFETCH(QString, document);
    QFETCH(QString, parsed);
    QFETCH(QStringList, taken);
    QFETCH(QList<int>, widths);
    QFETCH(QList<int>, breaks);

    FbBinaryText text;
    // The "=" of a row stands for the input itself, and lifted() must then be false.
    QCOMPARE(text.lift(document), parsed == QLatin1String("=") ? document : parsed);
    QCOMPARE(text.lifted(), parsed != QLatin1String("="));
    for (int n = 0; n < taken.size(); ++n) {
        QCOMPARE(text.width(n), widths.at(n));
        QCOMPARE(text.breaks(n), breaks.at(n));
    }
    QStringList given;
    for (int n = 0; n < taken.size(); ++n) {
        const QString t = text.take(n);
        // A null string marks a text that stayed, so the check is for null rather than empty.
        given << (t.isNull() ? QStringLiteral("-") : t);
    }
    QCOMPARE(given, taken);
    // Past the last tag there is nothing, and every text is given once.
    QVERIFY(text.take(taken.size()).isNull());
    // Holds as well for rows in which some texts stayed or nothing was lifted.
    QVERIFY(text.allTaken());
    for (int n = 0; n < taken.size(); ++n)
        QVERIFY(text.take(n).isNull());
}

QTEST_APPLESS_MAIN(TestFbBinaryText)
#include "tst_fbbinarytext.moc"
