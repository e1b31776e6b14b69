// The statistics of the book report, and the report on every book of the corpus.
#include "fbreport.h"
#include "fbreportdocument.h"
#include "fbreportstatistics.h"
#include "fbtestreport.h"

#include <QTest>
#include <QTextBoundaryFinder>
#include <QXmlStreamReader>

namespace {

// The counts taken straight from the XML, without the report's tree: the text of each
// paragraph of the bodies, white space made single, words by QTextBoundaryFinder.
struct Independent
{
    qint64 words = 0;
    qint64 characters = 0;
    qint64 withoutSpaces = 0;
    qint64 paragraphs = 0;
};

// One pass over the XML with the element depth counted from 1 at the root, so a body is taken only
// as a direct child of the root. Characters are counted paragraph by paragraph, words at the end
// over the text of all bodies together.
Independent countOf(const QString &text)
{
    static const QStringList paragraphs = {"p", "v", "subtitle", "text-author", "td", "th"};
    Independent result;
    QXmlStreamReader reader(text);
    int inBody = 0;
    int depth = 0;
    int paragraphDepth = 0;
    QString paragraph;
    QString bodies;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            ++depth;
            if (reader.name() == QLatin1String("body") && depth == 2)
                inBody = 1;
            // Only the outermost of these elements opens a paragraph: a p inside a td adds its
            // text to the cell and is not counted a second time.
            if (inBody && paragraphDepth == 0 && paragraphs.contains(reader.name().toString())) {
                paragraphDepth = depth;
                paragraph.clear();
            }
        } else if (reader.isEndElement()) {
            // The depth is lowered after this test, so the closing tag of an emphasis inside the
            // paragraph does not match and the text goes on. Outside a paragraph the value is 0,
            // which no open element has.
            if (paragraphDepth == depth) {
                paragraphDepth = 0;
                const QString simple = paragraph.simplified();
                if (!simple.isEmpty()) {
                    ++result.paragraphs;
                    result.characters += simple.size();
                    for (const QChar c : simple)
                        result.withoutSpaces += !c.isSpace();
                    // The line break keeps the last word of one paragraph apart from the first of
                    // the next. It is added after the characters were counted, so it does not
                    // enter the totals.
                    bodies += simple + QLatin1Char('\n');
                }
            }
            if (depth == 2)
                inBody = 0;
            --depth;
        } else if (reader.isCharacters() && paragraphDepth > 0) {
            paragraph += reader.text();
        }
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, bodies);
    int start = 0;
    // The finder also stops around spaces and punctuation, so a stretch counts as a word only if
    // it holds a letter or a digit. It returns -1 past the end, which closes the loop.
    for (int end = finder.toNextBoundary(); end >= 0; end = finder.toNextBoundary()) {
        const QStringRef segment = bodies.midRef(start, end - start);
        if (std::any_of(segment.begin(), segment.end(),
                        [](QChar c) { return c.isLetterOrNumber(); }))
            ++result.words;
        start = end;
    }
    return result;
}

} // namespace

class TestFbReportStatistics : public QObject
{
    Q_OBJECT

private slots:
    void counts_data();
    void counts();
    void corpus_data();
    void corpus();
};

void TestFbReportStatistics::counts_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<qint64>("words");
    QTest::addColumn<qint64>("characters");
    QTest::addColumn<qint64>("withoutSpaces");
    QTest::addColumn<qint64>("paragraphs");
    QTest::addColumn<qint64>("sections");

    QTest::newRow("one paragraph") << "<section><p>Раз два три.</p></section>" << qint64(3)
                                   << qint64(12) << qint64(10) << qint64(1) << qint64(1);
    QTest::newRow("styles inside a word")
            << "<section><p>Сло<emphasis>во</emphasis> <strong>и</strong> дело</p></section>"
            << qint64(3) << qint64(12) << qint64(10) << qint64(1) << qint64(1);
    QTest::newRow("source layout is one space")
            << "<section><p>\n   один\n   два   </p></section>" << qint64(2) << qint64(8)
            << qint64(7) << qint64(1) << qint64(1);
    // The words are one in the title, two in the verse and one in the inner section. The
    // characters are 5 + 3 + 1 = 9, one of them a space; the blank p and the empty-line add
    // nothing.
    QTest::newRow("titles, verses and empty paragraphs")
            << "<section><title><p>Глава</p></title><poem><stanza><v>а б</v></stanza></poem>"
               "<p> </p><empty-line/><section><p>x</p></section></section>"
            << qint64(4) << qint64(9) << qint64(8) << qint64(3) << qint64(2);
    // The dash and the exclamation mark are characters but not words: 20 characters with 4 spaces
    // leave 16, and 4 words.
    QTest::newRow("numbers and punctuation")
            << "<section><p>В 1812 году — война!</p></section>" << qint64(4) << qint64(20)
            << qint64(16) << qint64(1) << qint64(1);
}

void TestFbReportStatistics::counts()
{
    QFETCH(QString, body);
    QFETCH(qint64, words);
    QFETCH(qint64, characters);
    QFETCH(qint64, withoutSpaces);
    QFETCH(qint64, paragraphs);
    QFETCH(qint64, sections);

    QString book = FbTestReport::cleanBook();
    // The 6 is the length of the opening tag. The row's body replaces everything up to the first
    // closing body tag, so the notes body has to come later in the book.
    const int start = book.indexOf(QLatin1String("<body>")) + 6;
    book.replace(start, book.indexOf(QLatin1String("</body>")) - start, body);
    FbReportDocument document;
    QVERIFY(document.read(book.toUtf8()));
    const FbReportStatistics s = FbReportStatistics::count(document);
    // The notes body adds its one note: a title paragraph and a paragraph of one word each.
    QCOMPARE(s.words, words + 2);
    // The note's two paragraphs hold 8 characters and no space, hence the same 8 in both totals.
    QCOMPARE(s.characters, characters + 8);
    QCOMPARE(s.charactersWithoutSpaces, withoutSpaces + 8);
    QCOMPARE(s.paragraphs, paragraphs + 2);
    QCOMPARE(s.sections, sections);
    QCOMPARE(s.notes, qint64(1));
    QCOMPARE(s.pictures, qint64(1));
    QCOMPARE(s.pictureBytes, qint64(FbTest::pngImage(4, 4).size()));
    QCOMPARE(s.sheets(), double(s.characters) / 40000);
}

void TestFbReportStatistics::corpus_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("wellFormed");
    QTest::addColumn<bool>("valid");

    FB_REQUIRE_CORPUS();
    for (const FbCorpusBook &book : FbTest::corpus())
        QTest::newRow(qPrintable(book.name)) << book.path << book.wellFormed << book.schemaValid;
}

void TestFbReportStatistics::corpus()
{
    QFETCH(QString, path);
    QFETCH(bool, wellFormed);
    QFETCH(bool, valid);

    const QByteArray bytes = FbTest::readFile(path);
    const FbReportResult result = FbReport::run(bytes);
    if (valid) {
        for (const FbReportFinding &f : result.findings)
            QVERIFY2(f.severity != FbReportFinding::Error, qPrintable(FbReport::textLine(path, f)));
    }
    // For a malformed book it is enough that the report returns; there is no tree to count.
    if (!wellFormed)
        return;
    QVERIFY(result.wellFormed);
    FbReportDocument document;
    QVERIFY(document.read(bytes));
    // Counting the document's own text leaves the decoding of the bytes outside the comparison.
    const Independent expected = countOf(document.text());
    QCOMPARE(result.statistics.characters, expected.characters);
    QCOMPARE(result.statistics.charactersWithoutSpaces, expected.withoutSpaces);
    QCOMPARE(result.statistics.paragraphs, expected.paragraphs);
    QCOMPARE(result.statistics.words, expected.words);
}

QTEST_MAIN(TestFbReportStatistics)
#include "tst_fbreportstatistics.moc"
