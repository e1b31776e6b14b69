// The walk of the reader's markup without a page: wherever it takes a book, the bytes
// it writes are those of the book loaded into a text page and saved from there, and
// the shapes the page's HTML parser rebuilds are refused (left to the page).
#include "fbmarkupwalk.h"
#include "fbreadthread.h"
#include "fbsavefixture.h"
#include "fbsavehandler.h"
#include "fbstore.h"
#include "fbtestreader.h"
#include "fbtestsupport.h"
#include "fbtextpage.h"
#include "fbxmlwriter.h"

#include <QBuffer>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <QWebView>
#include <QXmlStreamReader>

#include <memory>

namespace {

// The reader's result for `fb2`: false when it refused the book.
bool readBook(const QByteArray &fb2, FbTestReaderPage *reader)
{
    auto tell = [](int row, int col, const QString &msg) {
        qWarning("reader: %d:%d: %s", row, col, qPrintable(msg));
    };
    QObject::connect(reader, &FbTestReaderPage::error, reader, tell);
    QObject::connect(reader, &FbTestReaderPage::fatal, reader, tell);
    FbReadThread::execute(reader, QString(), FbTest::readBuffer(fb2));
    // The reader deletes itself once it has delivered the book or its diagnostics.
    QTest::qWaitFor([reader]() { return reader->findChildren<FbReadThread *>().isEmpty(); },
                    120000);
    return reader->htmlCount == 1 && reader->store;
}

QByteArray viaWalk(const FbMarkupWalk &walk, FbStore *store)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    FbXmlWriter writer(store, walk.style(), &out);
    FbSaveHandler handler(&writer);
    if (!(handler.begin() && walk.walk(&handler) && handler.end()))
        return QByteArray();
    return out.data();
}

QByteArray viaPage(const QString &html, FbStore *store)
{
    std::unique_ptr<QWebView> view(FbSaveFixture::createView());
    if (!FbSaveFixture::loadMarkup(view.get(), html, store))
        return QByteArray();
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    if (!FbSaveFixture::saveToDevice(view.get(), &out))
        return QByteArray();
    return out.data();
}

// Where the walk takes the book, its bytes must be the page's. Returns whether it
// took it (-1 when the reader refused the book).
int compare(const QByteArray &fb2)
{
    FbTestReaderPage reader;
    if (!readBook(fb2, &reader))
        return -1;
    const FbMarkupWalk walk(reader.text);
    QByteArray direct;
    if (walk.isPlain()) {
        direct = viaWalk(walk, reader.store);
        if (direct.isEmpty()) {
            qWarning("the walk wrote nothing");
            return 0;
        }
    } else {
        qDebug("refused: %s", qPrintable(walk.reason()));
    }
    // Checked while it walks, the walk refuses the same markup at the same place and
    // writes the same book.
    const FbMarkupWalk alongside(reader.text, FbMarkupWalk::CheckWhileWalking);
    const QByteArray written = alongside.isPlain() ? viaWalk(alongside, reader.store)
                                                   : QByteArray();
    if (alongside.isPlain() != walk.isPlain() || alongside.reason() != walk.reason()
        || (walk.isPlain() && written != direct)) {
        qWarning("checked while walking: %s, first: %s", qPrintable(alongside.reason()),
                 qPrintable(walk.reason()));
        return 0;
    }
    // The page takes the store; the walk only looked pictures up in it.
    const QByteArray page = viaPage(reader.text, reader.store.data());
    if (page.isEmpty()) {
        qWarning("the page wrote nothing");
        return 0;
    }
    if (walk.isPlain() && direct != page) {
        // The first line that differs, for the failure message.
        const QList<QByteArray> a = direct.split('\n');
        const QList<QByteArray> b = page.split('\n');
        for (int i = 0; i < qMin(a.size(), b.size()); ++i) {
            if (a.at(i) != b.at(i)) {
                qWarning("line %d\n walk: %s\n page: %s", i + 1, a.at(i).constData(),
                         b.at(i).constData());
                break;
            }
        }
        return 0;
    }
    return walk.isPlain() ? 1 : 2;
}

const char pngBase64[] = "iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAFklEQVR4nGP8z8DAwMDAxMDAw"
                         "MDAAAANHQEDasKb6QAAAABJRU5ErkJggg==";

// A small book with `content` in its one section, `head` before its description and
// `tail` after its root.
QByteArray book(const QByteArray &content, const QByteArray &head = QByteArray(),
                const QByteArray &tail = QByteArray())
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\" "
           "xmlns:l=\"http://www.w3.org/1999/xlink\">\n"
            + head
            + "<description><title-info><genre>prose</genre><book-title>T</book-title>"
              "</title-info></description>\n"
              "<body><section><title><p>Title</p></title>\n<p>Before</p>\n"
            + content
            + "\n<p>After</p></section></body>\n"
              "<binary id=\"pic.png\" content-type=\"image/png\">"
            + pngBase64 + "</binary>\n</FictionBook>\n" + tail;
}

// Shapes the page keeps as the reader wrote them, written into real books.
const char *const keptShapes[] = {
        "<p>a <strong>b<emphasis>c</emphasis></strong> &amp; &lt;t&gt; x&#9;y \"q\" 'a'</p>",
        "<p>wo<!-- in a word -->rd</p><!-- between --><!-->odd-->",
        "<table><col width=\"1\"/><tr><th>h</th><td>d <emphasis>e</emphasis></td></tr>"
        "<!-- row --><tr><td>x</td></tr></table>",
        "<p>x<table><tr><td>in a paragraph</td></tr></table>y</p>",
        "<p ID=\"a\" id=\"b\">cases</p>",
        "<p><strong><strong><strong><strong>deep</strong></strong></strong></strong> w</p>",
        "<image l:href=\"#pic.png\"/><p>t<image l:href=\"#pic.png\"/>u</p><image/>",
        "<empty-line/><p/><subtitle/><v>v</v><epigraph/>",
        "<foo bar=\"1\">loose text<baz/></foo>",
        "<p><a l:href=\"#n1\">link <strong>b</strong></a> <a l:href=\"#n2\">2</a></p>",
        "<p>line1\r\nline2\rline3 <style name=\"s&#13;t\">styled</style></p>",
        "<p>   </p><p>\xc2\xa0</p><text-author>A</text-author>",
        "<cite><p>c</p><text-author>X<p>nested</p></text-author></cite>",
        "<poem><stanza><v>one</v><v>two</v></stanza></poem>",
        "<table><tr><td>out<table><tr><td>in</td></tr></table>er</td></tr></table>",
        "<p><a l:href=\"#x\">x<table><tr><td>y <a l:href=\"#z\">z</a></td></tr></table></a>"
        "w</p>",
        "<p><strikethrough>s</strikethrough><code>c</code><sub>1</sub><sup>2</sup></p>",
        // Text and paragraphs straight in a table or a row: the reader puts them into
        // cells of their own, which the page keeps.
        "<table>loose<tr><td>x</td></tr></table>",
        "<table><tr><p>x</p></tr></table>",
};

// Shapes the page's parser rebuilds: never written without the page.
const char *const rebuiltShapes[] = {
        "<p><a l:href=\"#a\">x<a l:href=\"#b\">y</a></a></p>",
        "<image l:href=\"file:///nonexistent/x.png\"/>",
        "<p>a</p><td>cell</td>",
        "<p STYLE=\"color:red\">x</p>",
        "<table><tr><col/><td>x</td></tr></table>",
        "<image l:href=\"#pic.png\">text</image>",
};

// `snippet` after the `n`th paragraph end of the first body, or nothing when there
// are not that many.
QByteArray insertAfterParagraph(const QByteArray &fb2, const QByteArray &snippet, int n)
{
    int at = fb2.indexOf("<body");
    for (int i = 0; at >= 0 && i < n; ++i) {
        at = fb2.indexOf("</p>", at);
        if (at >= 0)
            at += 4;
    }
    if (at < 0)
        return QByteArray();
    QByteArray result = fb2;
    result.insert(at, snippet);
    return result;
}

} // namespace

class TestFbMarkupWalk : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void shapes_data();
    void shapes();
    void deepNesting_data();
    void deepNesting();
    void inPieces_data();
    void inPieces();
    void corpus_data();
    void corpus();
    void mutated_data();
    void mutated();
};

void TestFbMarkupWalk::shapes_data()
{
    QTest::addColumn<QByteArray>("fb2");
    QTest::addColumn<bool>("plain");
    int n = 0;
    for (const char *shape : keptShapes)
        QTest::addRow("kept %d: %.40s", n++, shape) << book(shape) << true;
    n = 0;
    for (const char *shape : rebuiltShapes)
        QTest::addRow("rebuilt %d: %.40s", n++, shape) << book(shape) << false;
    QTest::newRow("stylesheet with markup characters")
            << book("<p>x</p>",
                    "<stylesheet type=\"text/css\">p &gt; i { content: \"&amp;&lt;/style>\" }\r\n"
                    "a{b:c}</stylesheet>\n")
            << true;
    QTest::newRow("comments after the root")
            << book("<p>x</p>", QByteArray(), "<!-- after -->\n<!-- two -->\n") << true;
    QTest::newRow("comment before the description") << book("<p>x</p>", "<!-- first -->") << true;
    QTest::newRow("entity references")
            << book("<p>&w; &#x1F600; &#160; &#13;</p>")
                       .replace("?>\n", "?>\n<!DOCTYPE FictionBook [<!ENTITY w \"wo&lt;rd\">]>\n")
            << true;
    QTest::newRow("text right in the body")
            << QByteArray("<FictionBook><body>loose<section><p>x</p></section>tail</body>"
                          "</FictionBook>")
            << true;
    // The engine splits a long text into nodes of its own: left to the page.
    QTest::newRow("long paragraph")
            << book("<p>" + QByteArray("word  ").repeated(14000) + "</p>") << false;
    // White space after the page body joins text the body ends in: left to the page.
    QTest::newRow("text in the root after the body")
            << QByteArray("<FictionBook><body><section><p>x</p></section></body>tail\n"
                          "</FictionBook>\n")
            << false;
    QTest::newRow("text in the root between pictures")
            << QByteArray("<FictionBook><body><section><p>x</p></section></body>\n"
                          "<binary id=\"a\" content-type=\"image/png\">\n</binary>\n"
                          "&amp;&#13;&#10;&#9;&#xA0;&#x1F600;<binary id=\"b\">AA==</binary>\n"
                          "</FictionBook>")
            << false;
    QTest::newRow("text in the root before the body")
            << QByteArray("<FictionBook>head text<body><section><p>x</p></section></body>\n"
                          "</FictionBook>")
            << true;
    QTest::newRow("no body at all") << QByteArray("<FictionBook><binary id=\"a\">AA==</binary>"
                                                  "</FictionBook>")
                                    << false;
}

void TestFbMarkupWalk::shapes()
{
    QFETCH(QByteArray, fb2);
    QFETCH(bool, plain);
    const int result = compare(fb2);
    QVERIFY2(result >= 0, "the reader refused the book");
    QVERIFY2(result > 0, "the walk and the page wrote different books");
    QCOMPARE(result == 1, plain);
}

void TestFbMarkupWalk::deepNesting_data()
{
    // Deeper than the engine's parser nests (it puts the rest beside their parents):
    // the walk writes the book's own nesting, up to what the reader lets through.
    QTest::addColumn<QByteArray>("element");
    QTest::addColumn<int>("depth");
    QTest::newRow("sections 499 deep") << QByteArray("section") << 499;
    QTest::newRow("sections 600 deep") << QByteArray("section") << 600;
    QTest::newRow("sections as deep as the reader allows") << QByteArray("section") << 997;
    QTest::newRow("citations 700 deep") << QByteArray("cite") << 700;
}

void TestFbMarkupWalk::deepNesting()
{
    QFETCH(QByteArray, element);
    QFETCH(int, depth);
    const QByteArray start = "<" + element + "><p>x</p>";
    const QByteArray fb2 = "<FictionBook><body>" + start.repeated(depth)
            + QByteArray("</" + element + ">").repeated(depth) + "</body></FictionBook>";
    FbTestReaderPage reader;
    QVERIFY2(readBook(fb2, &reader), "the reader refused the book");
    const FbMarkupWalk walk(reader.text);
    QVERIFY2(walk.isPlain(), qPrintable(walk.reason()));
    const QByteArray written = viaWalk(walk, reader.store);
    QXmlStreamReader xml(written);
    int level = 0;
    int deepest = 0;
    int paragraphs = 0;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement && xml.name() == QLatin1String(element))
            deepest = qMax(deepest, ++level);
        else if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String(element))
            --level;
        else if (token == QXmlStreamReader::StartElement && xml.name() == QLatin1String("p"))
            ++paragraphs;
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(deepest, depth);
    QCOMPARE(paragraphs, depth);
}

void TestFbMarkupWalk::inPieces_data()
{
    // A big book comes into the page in pieces, which the engine's parser takes one
    // after the other: the page it builds is still the one the walk reports.
    QTest::addColumn<QByteArray>("fb2");
    QTest::newRow("generated book") << FbTest::bigBook(40, 30);
    QByteArray shapes;
    for (const char *shape : keptShapes)
        shapes += QByteArray(shape).repeated(20) + "\n";
    QTest::newRow("every kept shape, many times") << book(shapes);
}

void TestFbMarkupWalk::inPieces()
{
    QFETCH(QByteArray, fb2);
    FbTextPage::setPiecesFrom(0);
    const auto restore = qScopeGuard([] { FbTextPage::setPiecesFrom(2 * 1024 * 1024); });
    QCOMPARE(compare(fb2), 1);
}

void TestFbMarkupWalk::corpus_data()
{
    QTest::addColumn<QString>("path");
    for (const FbCorpusBook &book : FbTest::corpus()) {
        if (book.xmlWellFormed)
            QTest::newRow(qPrintable(book.name)) << book.path;
    }
}

void TestFbMarkupWalk::corpus()
{
    FB_REQUIRE_CORPUS();
    QFETCH(QString, path);
    const int result = compare(FbTest::readFile(path));
    if (result < 0)
        QSKIP("The reader refuses this book.");
    QVERIFY2(result > 0, "the walk and the page wrote different books");
    // Real books are what the walk is for: one that needs the page is slow to resave.
    QVERIFY2(result == 1, "the book needs the page");
}

void TestFbMarkupWalk::mutated_data()
{
    QTest::addColumn<QByteArray>("fb2");
    QTest::addColumn<bool>("plain");
    int index = 0;
    for (const FbCorpusBook &book : FbTest::corpus()) {
        if (!book.xmlWellFormed || QFileInfo(book.path).size() > 1500000)
            continue;
        const QByteArray fb2 = FbTest::readFile(book.path);
        // Every kept shape, each after another paragraph.
        QByteArray kept = fb2;
        int n = 1;
        for (const char *shape : keptShapes) {
            const QByteArray next = insertAfterParagraph(kept, shape, n);
            if (next.isEmpty())
                break;
            kept = next;
            n += 2;
        }
        if (kept != fb2)
            QTest::addRow("%s, kept shapes", qPrintable(book.name)) << kept << true;
        // One rebuilt shape, a different one for each book.
        const char *shape = rebuiltShapes[index++ % (sizeof rebuiltShapes / sizeof *rebuiltShapes)];
        const QByteArray rebuilt = insertAfterParagraph(fb2, shape, 2);
        if (!rebuilt.isEmpty())
            QTest::addRow("%s, rebuilt: %.30s", qPrintable(book.name), shape) << rebuilt << false;
    }
}

void TestFbMarkupWalk::mutated()
{
    FB_REQUIRE_CORPUS();
    QFETCH(QByteArray, fb2);
    QFETCH(bool, plain);
    const int result = compare(fb2);
    if (result < 0)
        QSKIP("The reader refuses this book.");
    QVERIFY2(result > 0, "the walk and the page wrote different books");
    QCOMPARE(result, plain ? 1 : 2);
}

QTEST_MAIN(TestFbMarkupWalk)
#include "tst_fbmarkupwalk.moc"
