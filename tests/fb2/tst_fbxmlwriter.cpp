/*
 * Tests the XML that FbXmlWriter and FbSaveHandler make of a book page held in a QWebView. The
 * usual path is to load markup into a new view through FbSaveFixture, save it and compare the
 * text; some tests drive the writer directly, without a page. Saving to a string stands for the
 * XML view and saving to a device for a real save, and several tests rest on the difference: a
 * device save updates the document information, while a string save reports caret offsets. The
 * encoding tests also read the saved bytes back into a second view.
 */
#include "fbsavefixture.h"

#include "fbnetworkaccessmanager.h"
#include "fbsavedialog.h"
#include "fbsavehandler.h"
#include "fbstore.h"
#include "fbtextpage.h"
#include "fbxmlwriter.h"

#include "fbtestsupport.h"

#include <QBuffer>

#include <QImage>
#include <QScopedPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextCodec>
#include <QUndoStack>
#include <QUuid>
#include <QWebElement>
#include <QWebFrame>
#include <QWebView>
#include <QtTest>
#include <cerrno>
#include <cstring>

namespace {

// The layout test expects declaration, rootStart, the row's text and rootEnd in a chain. A block's
// line begins with its line break instead of ending with one, so rows start with a line break and
// have none at their end.
const QString declaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
const QString rootStart
        = QStringLiteral("\n<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\" "
                         "xmlns:l=\"http://www.w3.org/1999/xlink\">");
const QString rootEnd = QStringLiteral("\n</FictionBook>\n");

QString page(const QString &body, const QString &head = QString())
{
    // The form of arg() with two strings fills both places in one pass, so a percent sign and
    // digit inside the head text is not taken for a place to fill.
    return QStringLiteral("<html><head>%1</head><body>%2</body></html>").arg(head, body);
}

// A section of the first body, as the reader writes it.
QString inSection(const QString &content)
{
    return QStringLiteral("<fb:body><fb:section>%1</fb:section></fb:body>").arg(content);
}

// What a section of the first body holding `lines` is written as.
QString sectionOutput(const QString &lines)
{
    // The text passed in brings its own line breaks and indentation: six spaces for a direct child
    // of the section, and two more for each level below it.
    return QStringLiteral("\n  <body>\n    <section>%1\n    </section>\n  </body>").arg(lines);
}

// A device whose writes fail, at once or after some bytes.
class FailingDevice : public QIODevice
{
public:
    // The argument is the number of bytes the device accepts in all before it starts to fail; 0
    // makes the first write fail.
    explicit FailingDevice(qint64 room)
        : m_room(room)
    { }

protected:
    // The device is opened for writing in these tests, so reading just reports an error.
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 len) override
    {
        if (m_room <= 0)
            return -1;
        // A short count is a legal answer to a write and no error yet. With room for 40 bytes, a
        // write of 100 returns 40 and leaves 0, and the next write returns -1. The writer has to
        // notice both forms of failure.
        const qint64 written = qMin(len, m_room);
        m_room -= written;
        return written;
    }

private:
    qint64 m_room;
};

} // namespace

class tst_FbXmlWriter : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init() before and cleanup() after each data row, so a row starts with a new
    // view and inherits no page, selection or undo history from the row before it.
    void init();
    void cleanup();

    void layout_data();
    void layout();
    void text_data();
    void text();
    void binaries_data();
    void binaries();
    void binaryComments_data();
    void binaryComments();
    void externalSources_data();
    void externalSources();
    void unknownImageFormat_data();
    void unknownImageFormat();
    void contentTypes_data();
    void contentTypes();
    void encodings_data();
    void encodings();
    void everyListedEncoding_data();
    void everyListedEncoding();
    void writeErrors_data();
    void writeErrors();
    void unknownCodec();
    void caretOffsets_data();
    void caretOffsets();
    void documentInfo_data();
    void documentInfo();
    void nextVersion_data();
    void nextVersion();
    void versionHistory_data();
    void versionHistory();
    void noPage();

private:
    QWebView *m_view = nullptr;
};

void tst_FbXmlWriter::init()
{
    m_view = FbSaveFixture::createView();
}

void tst_FbXmlWriter::cleanup()
{
    // Runs after a failed row too, since a failed check merely returns from the test function. The
    // test functions therefore need not delete the view themselves.
    delete m_view;
    m_view = nullptr;
}

// Each row gives the page's HTML and the part of the saved book between the root's start tag and
// end tag. White space in the expected text counts: the comparison is exact, so a row fixes
// indentation and line breaks as well as elements.
void tst_FbXmlWriter::layout_data()
{
    QTest::addColumn<QString>("markup");
    QTest::addColumn<QString>("expected");

    QTest::newRow("p holding only br is empty-line")
            << page(inSection("<p><br></p>")) << sectionOutput("\n      <empty-line/>");
    QTest::newRow("p holding only white space is empty-line")
            << page(inSection("<p>  </p>")) << sectionOutput("\n      <empty-line/>");
    // A line break inside a paragraph has no counterpart in the output and leaves no space either,
    // so the two words run together. A paragraph holding nothing else is the different case of the
    // first row.
    QTest::newRow("br between texts is dropped")
            << page(inSection("<p>one<br>two</p>")) << sectionOutput("\n      <p>onetwo</p>");
    QTest::newRow("p in stanza is v, subtitle stays subtitle")
            << page(inSection("<fb:poem><fb:stanza><p fb:class=\"subtitle\">S</p><p>line</p>"
                              "</fb:stanza></fb:poem>"))
            << sectionOutput("\n      <poem>\n        <stanza>\n          <subtitle>S</subtitle>"
                             "\n          <v>line</v>\n        </stanza>\n      </poem>");
    // The rule that turns an empty paragraph into an empty-line does not hold in a stanza: there
    // it stays an empty verse line.
    QTest::newRow("empty v in stanza stays v")
            << page(inSection("<fb:poem><fb:stanza><p></p></fb:stanza></fb:poem>"))
            << sectionOutput("\n      <poem>\n        <stanza>\n          <v/>\n        </stanza>"
                             "\n      </poem>");
    QTest::newRow("subtitle element holds its paragraph's content")
            << page(inSection("<p>a</p><fb:subtitle><p>Sub <b>title</b></p></fb:subtitle>"))
            << sectionOutput(
                       "\n      <p>a</p>\n      <subtitle>Sub <strong>title</strong></subtitle>");
    // A subtitle is a single line in the book, so the paragraphs inside it are joined with one
    // space between them. Without that space the full stop and the next word would touch.
    QTest::newRow("subtitle element made of two paragraphs keeps their words apart")
            << page(inSection("<fb:subtitle><p>Period: .</p><p>Bang: !</p></fb:subtitle>"))
            << sectionOutput("\n      <subtitle>Period: . Bang: !</subtitle>");
    // One output element can carry one id. The first paragraph's s1 is kept, and s2 disappears
    // together with its paragraph.
    QTest::newRow("subtitle element takes its first paragraph's id")
            << page(inSection("<fb:subtitle><p id=\"s1\">One</p><p id=\"s2\">two</p>"
                              "</fb:subtitle>"))
            << sectionOutput("\n      <subtitle id=\"s1\">One two</subtitle>");
    QTest::newRow("new empty subtitle element")
            << page(inSection("<fb:subtitle><p><br></p></fb:subtitle>"))
            << sectionOutput("\n      <subtitle/>");
    QTest::newRow("text-author class")
            << page(inSection("<fb:cite><p>q</p><p fb:class=\"text-author\">A</p></fb:cite>"))
            << sectionOutput(
                       "\n      <cite>\n        <p>q</p>\n        <text-author>A</text-author>"
                       "\n      </cite>");
    // An empty paragraph of class subtitle does not become an empty-line, which would lose both
    // its kind and its id.
    QTest::newRow("empty subtitle keeps element and id")
            << page(inSection("<p id=\"s1\" fb:class=\"subtitle\"></p>"))
            << sectionOutput("\n      <subtitle id=\"s1\"/>");
    QTest::newRow("inline formatting stays on the line")
            << page(inSection("<p>a <b>bold</b> and <i>it</i>.</p>"))
            << sectionOutput("\n      <p>a <strong>bold</strong> and <emphasis>it</emphasis>.</p>");
    QTest::newRow("lone space between inline elements is a word break")
            << page(inSection("<p><b>Hello</b> <i>world</i></p>"))
            << sectionOutput("\n      <p><strong>Hello</strong> <emphasis>world</emphasis></p>");
    QTest::newRow("no-break space is text")
            << page(inSection("<p>a&nbsp;b <b>&nbsp;</b></p>"))
            << sectionOutput(QString::fromUtf8("\n      <p>a\u00a0b <strong>\u00a0</strong></p>"));
    QTest::newRow("runs of white space collapse")
            << page(inSection("<p>two  \n words</p>")) << sectionOutput("\n      <p>two words</p>");
    QTest::newRow("strike and s are strikethrough")
            << page(inSection("<p><strike>a</strike><s>b</s></p>"))
            << sectionOutput("\n      <p><strikethrough>a</strikethrough>"
                             "<strikethrough>b</strikethrough></p>");
    QTest::newRow("sub sup tt") << page(inSection("<p><sub>1</sub><sup>2</sup><tt>3</tt></p>"))
                                << sectionOutput(
                                           "\n      <p><sub>1</sub><sup>2</sup><code>3</code></p>");
    // The class marks spans that WebKit's editing puts in by itself. They are no part of the book,
    // so their text joins the paragraph, while any other span becomes a style element with its
    // attributes.
    QTest::newRow("Apple-style-span dissolves, other span is style")
            << page(inSection("<p><span class=\"Apple-style-span\">x</span>"
                              "<span name=\"n\" class=\"c\">y</span></p>"))
            << sectionOutput("\n      <p>x<style name=\"n\" class=\"c\">y</style></p>");
    // The content of the div is indented by eight spaces instead of six, although the div itself
    // writes no tag.
    QTest::newRow("div adds one level and no element")
            << page(inSection("<div><p>x</p></div>")) << sectionOutput("\n        <p>x</p>");
    QTest::newRow("font stands for nothing inside p")
            << page(inSection("<p>a<font>b</font>c</p>")) << sectionOutput("\n      <p>abc</p>");
    QTest::newRow("link href becomes l:href")
            << page(inSection("<p><a href=\"#n1\" type=\"note\">1</a></p>"))
            << sectionOutput("\n      <p><a l:href=\"#n1\" type=\"note\">1</a></p>");
    // The page holds these attributes under a prefixed name, which keeps them from acting there.
    // Saving has to undo the renaming, so that the event attribute and the link address are the
    // book's own again.
    QTest::newRow("neutralised link and event attribute get their names back")
            << page(inSection("<p fb:unsafe-onclick=\"f()\"><a fb:unsafe-href=\"javascript:x()\">"
                              "x</a></p>"))
            << sectionOutput("\n      <p onclick=\"f()\"><a l:href=\"javascript:x()\">x</a></p>");
    QTest::newRow("image of a missing binary keeps its reference")
            << page(inSection("<p><img src=\"#gone.jpg\"></p>"))
            << sectionOutput("\n      <p><image l:href=\"#gone.jpg\"/></p>");
    QTest::newRow("table cells hold inline content")
            << page(inSection("<table><tr><td>Hel<b>lo</b></td><th>x</th></tr></table>"))
            << sectionOutput(
                       "\n      <table>\n        <tr>\n          <td>Hel<strong>lo</strong></td>"
                       "\n          <th>x</th>\n        </tr>\n      </table>");
    // Once loose text stands in a block, a line break added for layout would become part of that
    // text. Layout therefore stops from foo on: the link, the second paragraph and the section's
    // end tag follow with nothing in between. The paragraph before the text still has its own
    // line.
    QTest::newRow("text in a block keeps its elements on its line")
            << page(inSection("<p>a</p>foo<a href=\"#x\">bar</a> <b>baz</b><p>b</p>"))
            << QStringLiteral(
                       "\n  <body>\n    <section>\n      <p>a</p>foo<a l:href=\"#x\">bar</a> "
                       "<strong>baz</strong><p>b</p></section>\n  </body>");
    // An empty-line element has no content, so a paragraph with a comment in it stays a paragraph.
    // Otherwise the comment would have to move or be lost.
    QTest::newRow("comment of an empty paragraph stays inside it")
            << page(inSection("<p>a</p><p><!-- note --></p><p>b</p>"))
            << sectionOutput("\n      <p>a</p>\n      <p><!-- note --></p>\n      <p>b</p>");
    QTest::newRow("comment of an empty-line paragraph stays inside it")
            << page(inSection("<p><!-- note --><br></p>"))
            << sectionOutput("\n      <p><!-- note --></p>");
    // A comment between blocks gets a line of its own without indentation, while one inside a
    // paragraph is written in place and adds no space.
    QTest::newRow("comments stay where they stand")
            << page(inSection("<!--c--><p>x<!--in-->y</p>"))
            << sectionOutput("\n<!--c-->\n      <p>x<!--in-->y</p>");
    QTest::newRow("description leaf elements hold their text")
            << page("<fb:description><fb:title-info><fb:book-title>T</fb:book-title>"
                    "<fb:lang>en</fb:lang></fb:title-info></fb:description>")
            << QStringLiteral(
                       "\n  <description>\n    <title-info>\n      <book-title>T</book-title>"
                       "\n      <lang>en</lang>\n    </title-info>\n  </description>");
    QTest::newRow("notes body keeps its name")
            << page("<fb:body name=\"notes\"><fb:section id=\"n1\"><p>x</p></fb:section></fb:body>")
            << QStringLiteral("\n  <body name=\"notes\">\n    <section id=\"n1\">\n      <p>x</p>"
                              "\n    </section>\n  </body>");
    QTest::newRow("head is not content")
            << page("<fb:body><p>x</p></fb:body>", "<title>page</title>")
            << QStringLiteral("\n  <body>\n    <p>x</p>\n  </body>");
    // Stylesheet text is exempt from the collapsing that paragraphs get: the runs of spaces, the
    // tab and the line breaks come out as they went in. The id origin marks the style element that
    // belongs to the book.
    QTest::newRow("stylesheet text as it stands")
            << page("<fb:body><p>x</p></fb:body>",
                    "<style type=\"text/css\" id=\"origin\">\n  a{x:1}  b   {y: 2}\n\tc "
                    "{}\n</style>")
            << QStringLiteral("\n  <stylesheet type=\"text/css\">\n  a{x:1}  b   {y: 2}\n\tc {}\n"
                              "</stylesheet>\n  <body>\n    <p>x</p>\n  </body>");
    // In the page a backslash stands between the less-than sign and the slash. The writer removes
    // it first and then escapes the result, so the saved sheet holds the escaped sign followed
    // directly by the slash.
    QTest::newRow("stylesheet gets back the end-tag opener the page cannot hold")
            << page("<fb:body><p>x</p></fb:body>",
                    "<style type=\"text/css\" id=\"origin\">a:after{content:\"<\\/p>\"}</style>")
            << QStringLiteral("\n  <stylesheet type=\"text/css\">"
                              "a:after{content:&quot;&lt;/p&gt;&quot;}"
                              "</stylesheet>\n  <body>\n    <p>x</p>\n  </body>");
    // Two attributes are kept apart here: the prefixed one carries the book's value and is saved
    // as style, the plain one belongs to the page and is dropped. The tbody has no counterpart in
    // the output and must not add a level of indentation.
    QTest::newRow("the book's style attribute is written back, the page's styling is not")
            << page(inSection("<p fb:style=\"red\" style=\"color: blue\">a</p>"
                              "<table><tbody><tr><td fb:style=\"c\">x</td></tr></tbody></table>"))
            << sectionOutput("\n      <p style=\"red\">a</p>\n      <table>"
                             "\n        <tr>\n          <td style=\"c\">x</td>\n        </tr>"
                             "\n      </table>");
    // The HTML parser wraps the col in a colgroup and the row in a tbody. Neither was in the
    // markup, so both have to vanish again on saving.
    QTest::newRow("col of a table, in the colgroup the page puts it in")
            << page(inSection("<table><col span=\"2\"><tr><td>x</td></tr></table>"))
            << sectionOutput("\n      <table>\n        <col span=\"2\"/>\n        <tr>"
                             "\n          <td>x</td>\n        </tr>\n      </table>");
    // No line break or space may be added around the comment, because it would split the name into
    // two words.
    QTest::newRow("comment in the middle of a word of the description")
            << page("<fb:description><fb:title-info><fb:author><fb:first-name>Iv<!--x-->an"
                    "</fb:first-name></fb:author></fb:title-info></fb:description>")
            << QStringLiteral("\n  <description>\n    <title-info>\n      <author>"
                              "\n        <first-name>Iv<!--x-->an</first-name>\n      </author>"
                              "\n    </title-info>\n  </description>");
    QTest::newRow("style without id origin is no stylesheet")
            << page("<fb:body><p>x</p></fb:body>", "<style type=\"text/css\">a{x:1}</style>")
            << QStringLiteral("\n  <body>\n    <p>x</p>\n  </body>");
    // The two control characters disappear without a replacement, from the attribute as well as
    // from the text. The tab is allowed in XML and follows the white-space rule, so it becomes a
    // space.
    QTest::newRow("control characters XML cannot carry are left out")
            << page(inSection("<p id=\"a&#x1;b\">c&#x0B;d\te</p>"))
            << sectionOutput("\n      <p id=\"ab\">cd e</p>");
    QTest::newRow("markup characters are escaped")
            << page(inSection("<p id=\"a&quot;b\">1 &lt; 2 &amp; 3</p>"))
            << sectionOutput("\n      <p id=\"a&quot;b\">1 &lt; 2 &amp; 3</p>");
}

void tst_FbXmlWriter::layout()
{
    QFETCH(QString, markup);
    QFETCH(QString, expected);
    QVERIFY(FbSaveFixture::loadMarkup(m_view, markup));
    // QtTest fails a test whose announced message does not come, so the warning is announced just
    // for the row that causes it. The row is recognized by the beginning of its name: renaming it
    // means changing this condition too.
    if (QByteArray(QTest::currentDataTag()).startsWith("control characters"))
        QTest::ignoreMessage(QtWarningMsg,
                             "The book holds control characters that XML cannot "
                             "carry; they are left out.");
    QCOMPARE(FbSaveFixture::saveToString(m_view), declaration + rootStart + expected + rootEnd);
}

void tst_FbXmlWriter::text_data()
{
    // The text of a paragraph, escaped as XML wants it, without the characters XML cannot
    // carry, wherever they stand (the writer takes eight characters at a time).
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("dropped");

    // Four bytes in UTF-8 and two units in a QString, a high and a low surrogate. The rows place
    // the pair at different distances from a block boundary.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    QTest::newRow("letters over several blocks")
            << "abcdefghijklmnopqrstuvwxyz" << "abcdefghijklmnopqrstuvwxyz" << false;
    // Counting from 0, the less-than sign is character 7, the last of the first block of eight,
    // and the greater-than sign is character 16, the first of the third. Escaping has to work at
    // both edges.
    QTest::newRow("markup characters at the ends of blocks")
            << "1234567<89abcdef>g&h\"" << "1234567&lt;89abcdef&gt;g&amp;h&quot;" << false;
    QTest::newRow("only markup characters") << "<>&\"<>&\"" << "&lt;&gt;&amp;&quot;&lt;&gt;&amp;&quot;"
                                            << false;
    QTest::newRow("Cyrillic and Chinese")
            << QString::fromUtf8("Съешь же ещё 中文字符串测试") << QString::fromUtf8("Съешь же ещё 中文字符串测试")
            << false;
    // The pair takes positions 3 and 4, so it lies wholly within the first block.
    QTest::newRow("a pair of surrogates in a block") << "abc" + emoji + "defghij"
                                                     << "abc" + emoji + "defghij" << false;
    // Seven letters put the high surrogate at position 7 and the low one at position 8. The pair
    // lies across the block boundary, and neither half may be mistaken for a lone surrogate.
    QTest::newRow("a pair of surrogates ends the text") << "abcdefg" + emoji << "abcdefg" + emoji
                                                        << false;
    QTest::newRow("tab and line breaks stay") << "a\tb\nc\rd efgh" << "a\tb\nc\rd efgh" << false;
    // The high surrogate opens the second block and a letter follows it instead of its partner. It
    // alone is dropped, and the escaping after it goes on as usual.
    QTest::newRow("a lone high surrogate") << "abcdefgh" + QString(QChar(0xD83D)) + "ij<k"
                                           << "abcdefghij&lt;k" << true;
    // Nothing follows the high surrogate, so the check for its partner must not read beyond the
    // end of the text.
    QTest::newRow("a lone high surrogate at the end") << "abcdefgh&" + QString(QChar(0xD83D))
                                                      << "abcdefgh&amp;" << true;
    // A low surrogate with nothing before it is dropped, while the complete pair further on in the
    // same text has to survive.
    QTest::newRow("a lone low surrogate first") << QString(QChar(0xDE00)) + "abc" + emoji
                                                << "abc" + emoji << true;
    QTest::newRow("non-characters") << "a" + QString(QChar(0xFFFE)) + "b" + QString(QChar(0xFFFF))
                                    << "ab" << true;
    // The literal is cut into pieces because a hexadecimal escape in C++ takes as many hex digits
    // as follow it: without the cuts, the letters c and e would become part of the number before
    // them.
    QTest::newRow("control characters among escapes")
            << QStringLiteral("a<b\x01" "c&d\x0b\x0c" "e") << "a&lt;bc&amp;de" << true;
    QTest::newRow("nothing but control characters") << QStringLiteral("\x01\x02") << QString()
                                                    << true;
}

void tst_FbXmlWriter::text()
{
    QFETCH(QString, text);
    QFETCH(QString, written);
    QFETCH(bool, dropped);
    // One warning is announced for the whole text, even where two or three characters are dropped.
    if (dropped)
        QTest::ignoreMessage(QtWarningMsg, "The book holds control characters that XML cannot "
                                           "carry; they are left out.");
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    {
        // Works without a view, straight into the buffer. The enclosing block destroys the writer
        // before the bytes are read, so nothing it might still hold back is missed.
        FbXmlWriter writer(nullptr, QString(), &out);
        writer.startElementAt(QStringLiteral("p"), 1);
        writer.writeText(text);
        writer.endElementAt(0);
        writer.writeDocumentEnd();
        QVERIFY(!writer.hasError());
    }
    const QString saved = QString::fromUtf8(out.data());
    // Trimming removes the white space that the writer puts around the element. White space of the
    // text itself lies between the tags and is still compared.
    QCOMPARE(saved.trimmed(), QString("<p>" + written + "</p>"));
}

void tst_FbXmlWriter::binaries_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("written");

    // The store holds a, b and c in every row. What is written depends on the images in the body:
    // one binary per name, in the order in which the names first appear.
    QTest::newRow("two images of one binary write it once")
            << "<p><img src=\"#a.png\"><img src=\"#a.png\"></p>" << QStringList{"a.png"};
    QTest::newRow("order of first reference")
            << "<p><img src=\"#b.png\"><img src=\"#a.png\"><img src=\"#b.png\"></p>"
            << QStringList{"b.png", "a.png"};
    QTest::newRow("unreferenced binary is left out")
            << "<p><img src=\"#a.png\"></p>" << QStringList{"a.png"};
    QTest::newRow("no images, no binaries") << "<p>x</p>" << QStringList();
}

void tst_FbXmlWriter::binaries()
{
    QFETCH(QString, body);
    QFETCH(QStringList, written);

    auto store = new FbStore;
    // Each picture has its own colour, so the test can tell whether a binary was saved under the
    // wrong name.
    store->binary("a.png", FbTest::pngImage(2, 2, Qt::red));
    store->binary("b.png", FbTest::pngImage(2, 2, Qt::blue));
    store->binary("c.png", FbTest::pngImage(2, 2, Qt::green));
    QVERIFY(FbSaveFixture::loadMarkup(m_view, page(inSection(body)), store));
    const QString text = FbSaveFixture::saveToString(m_view);

    QStringList ids;
    QXmlStreamReader reader(text);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement
            || reader.name() != QLatin1String("binary"))
            continue;
        const QString id = reader.attributes().value("id").toString();
        ids.append(id);
        // The attributes have to be read before readElementText(), which moves the reader on to
        // the end tag.
        QCOMPARE(reader.attributes().value("content-type").toString(), QStringLiteral("image/png"));
        // Decoding skips the line breaks that the writer puts into the base64 text, so the bytes
        // can be compared directly.
        const QByteArray data = QByteArray::fromBase64(reader.readElementText().toLatin1());
        QCOMPARE(data, FbTest::pngImage(2, 2, id == "a.png" ? Qt::red : Qt::blue));
    }
    // The loop also ends when the reader meets an error, so a malformed book would otherwise look
    // like one with few binaries.
    QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
    QCOMPARE(ids, written);
}

// Comments of the book that stood inside a binary's base64 text go back after as many
// base64 characters, in the lines of 76 the writer makes.
void tst_FbXmlWriter::binaryComments_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QList<int>>("offsets");

    // 100 bytes give 136 base64 characters, in lines of 76 and 60. The offsets stand for the very
    // start, a place inside the first line, and the end.
    QTest::newRow("at the start, inside a line and at the end") << 100 << QList<int>{0, 10, 136};
    // 120 bytes give 160 characters, so the lines end after 76, 152 and 160. Both offsets fall
    // exactly on a line end, where the comment could go before or after the line break.
    QTest::newRow("where a line ends and the next begins") << 120 << QList<int>{76, 152};
    QTest::newRow("two at one place keep their order") << 60 << QList<int>{5, 5};
    // 3 bytes give 4 characters. Offset 2 lies inside them, while 50 lies beyond and counts as 4.
    QTest::newRow("past the end of shorter text: at its end") << 3 << QList<int>{2, 50};
    // There are no characters to count here, so both comments stand at position 0, in their order.
    QTest::newRow("a binary of no bytes") << 0 << QList<int>{0, 7};
}

void tst_FbXmlWriter::binaryComments()
{
    QFETCH(int, size);
    QFETCH(QList<int>, offsets);

    QByteArray data;
    // Since 37 is odd, the values differ from one another for all the sizes used here. A character
    // lost or moved by a comment therefore changes the text.
    for (int i = 0; i < size; ++i)
        data.append(char(i * 37));
    FbXmlWriter::Binary binary{QStringLiteral("b"), data, {}};
    for (int i = 0; i < offsets.size(); ++i)
        binary.comments.append({offsets.at(i), QStringLiteral("c%1").arg(i)});
    // Called on the class with a list of binaries, so neither a page nor a device is needed to
    // test the placing of comments.
    const QString text = FbXmlWriter::binaryElements({binary});
    const QString base64 = QString::fromLatin1(data.toBase64());
    // What the element must hold: the base64 in lines of 76, each comment after as
    // many of its characters as its offset says (or at the end).
    QString expected;
    int next = 0;
    // Adds the comments due once pos characters have been written. The counter next lives outside
    // the lambda, so a later call goes on where the last one stopped and no comment is added
    // twice. Equal offsets are served by one call in list order, and qMin() pulls an offset beyond
    // the end back to the end.
    auto comments = [&](int pos) {
        for (; next < offsets.size() && qMin(offsets.at(next), base64.size()) <= pos; ++next)
            expected += QStringLiteral("<!--c%1-->").arg(next);
    };
    // Comments at offset 0 come before the first character. For a binary without bytes the loop
    // below does not run, and this call places them all.
    comments(0);
    for (int pos = 0; pos < base64.size(); ++pos) {
        expected += base64.at(pos);
        // A full line and the end of the text share one condition, so a text that ends with a full
        // line gets one line break there and not two.
        if ((pos + 1) % 76 == 0 || pos + 1 == base64.size())
            expected += QLatin1Char('\n');
        // Comes after the line break has been added, which settles the case of a full line: the
        // comment for offset 76 opens the second line instead of closing the first.
        comments(pos + 1);
    }
    // Skips the end of the start tag and the line break behind it. If no tag is found, indexOf()
    // gives -1 and start becomes 1, which is why the check asks for more than 1. A missing end tag
    // makes end negative and fails the second half of that check.
    const int start = text.indexOf(QLatin1Char('>')) + 2;
    const int end = text.indexOf(QLatin1String("  </binary>"));
    QVERIFY2(start > 1 && end >= start, qPrintable(text));
    QCOMPARE(text.mid(start, end - start), expected);
}

// The column href is the reference expected in the saved image, binaryId the one binary expected
// in the book, or empty for none, and message the warning, or empty for none.
void tst_FbXmlWriter::externalSources_data()
{
    QTest::addColumn<QString>("src");
    QTest::addColumn<bool>("toFile");
    QTest::addColumn<QString>("href");
    QTest::addColumn<QString>("binaryId");
    QTest::addColumn<QString>("message");

    // "%1" is the document's path number, "%2" the port of a picture server on the
    // loopback address.
    const QString png = QString::fromLatin1(FbTest::pngImage(2, 2, Qt::red).toBase64());
    // These sources have to be treated alike by a save to a file and by the XML view, so each row
    // exists once for either way.
    for (const bool toFile : {false, true}) {
        const char *const to = toFile ? "saving a file" : "the XML view";
        // A data URL carries the picture itself, so it becomes a binary of the book. It has no
        // name to keep; the image then refers to picture.png.
        QTest::addRow("%s: data URL picture is put into the book", to)
                << "data:image/png;base64," + png << toFile << "#picture.png"
                << "picture.png" << QString();
        // The full address of a stored picture is cut back to its short reference. The path number
        // is known after the page is loaded, so the test fills it in later.
        QTest::addRow("%s: picture of the store under a full URL", to)
                << "fb2:/%1/#a.png" << toFile << "#a.png"
                << "a.png" << QString();
        // The reference stays as it is, no binary is made, and a warning tells the user why.
        QTest::addRow("%s: local file is not carried into the book", to)
                << "file:///etc/hostname" << toFile << "file:///etc/hostname" << QString()
                << "The picture file:///etc/hostname is a local file; it is not put into the book.";
        // The program's own resources, which the page can read, are no picture of the book.
        QTest::addRow("%s: resource of the program keeps its reference", to)
                << "qrc:/js/jquery.js" << toFile << "qrc:/js/jquery.js" << QString() << QString();
        QTest::addRow("%s: unknown scheme keeps its reference", to)
                << "foo:bar.png" << toFile << "foo:bar.png" << QString() << QString();
        QTest::addRow("%s: relative reference keeps its reference", to)
                << "pictures/a.png" << toFile << "pictures/a.png" << QString() << QString();
    }
    // A remote picture is never fetched, whatever the address: it stays a link.
    for (const char *src : {"http://127.0.0.1:%2/remote.png", "https://127.0.0.1:%2/remote.png",
                            "HTTP://localhost:%2/remote.png?x=1#y"}) {
        // The address is an argument of the row name and not part of the format, so the percent
        // sign in it does no harm there. Expected is the same address that went in, down to the
        // upper-case scheme, the query and the fragment.
        QTest::addRow("saving a file: %s stays a link", src)
                << src << true << src << QString() << QString();
        QTest::addRow("the XML view: %s stays a link", src)
                << src << false << src << QString() << QString();
    }
}

void tst_FbXmlWriter::externalSources()
{
    QFETCH(QString, src);
    QFETCH(bool, toFile);
    QFETCH(QString, href);
    QFETCH(QString, binaryId);
    QFETCH(QString, message);

    // Serves one picture to every request, and counts them.
    QTcpServer server;
    // No port is given, so the system picks a free one, which is put into the addresses below.
    QVERIFY(server.listen(QHostAddress::LocalHost));
    int requests = 0;
    const QByteArray picture = FbTest::pngImage(3, 3, Qt::green);
    connect(&server, &QTcpServer::newConnection, &server, [&] {
        QTcpSocket *socket = server.nextPendingConnection();
        // Counts connections and not finished requests, so an attempt that breaks off early is
        // noticed too.
        ++requests;
        // The picture is captured by value because the lambda runs later, from the event loop. The
        // socket as context object ends the connection when it is destroyed.
        connect(socket, &QTcpSocket::readyRead, socket, [socket, picture] {
            if (!socket->readAll().contains("\r\n\r\n"))
                return;
            socket->write("HTTP/1.0 200 OK\r\nContent-Type: image/png\r\nContent-Length: "
                          + QByteArray::number(picture.size()) + "\r\n\r\n" + picture);
            // Closes after the written bytes have gone out, which also ends the HTTP/1.0 answer.
            socket->disconnectFromHost();
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    });
    const QString port = QString::number(server.serverPort());
    // Replaced by name and not with arg(), which fills the lowest-numbered place it finds: in a
    // row that holds the other placeholder, the port would land there.
    src.replace("%2", port);
    href.replace("%2", port);

    auto store = new FbStore;
    store->binary("a.png", FbTest::pngImage(2, 2, Qt::blue));
    // The image is loaded without a source, and the source is set on the element afterwards. The
    // number in the page's address does not exist earlier, and setting the attribute this way
    // avoids escaping it in the markup.
    QVERIFY(FbSaveFixture::loadMarkup(m_view, page(inSection("<p><img></p>")), store));
    QWebFrame *frame = m_view->page()->mainFrame();
    if (src.contains("%1"))
        src = src.arg(frame->baseUrl().path().section('/', 1, 1));
    // The path begins with a slash, so section 0 is empty and section 1 is the number.
    QWebElement img = frame->findFirstElement("img");
    img.setAttribute("src", src);
    // The message is used as a pattern, so its full stops match any character. It has to be
    // announced before the save that logs it.
    if (!message.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(message));
    QString text;
    // Either branch leaves the whole book in text, so all the checks below hold for both ways of
    // saving.
    if (toFile) {
        QBuffer buffer;
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        QVERIFY(FbSaveFixture::saveToDevice(m_view, &buffer));
        text = QString::fromUtf8(buffer.data());
    } else {
        text = FbSaveFixture::saveToString(m_view);
    }

    QVERIFY2(text.contains(QStringLiteral("<image l:href=\"%1\"/>").arg(href.toHtmlEscaped())),
             qPrintable(text));
    // Compares two truth values: the named binary has to be there exactly when the row names one.
    // The count after it rules out a second binary under another name.
    QCOMPARE(text.contains("<binary id=\"" + binaryId + "\" content-type=\"image/png\">"),
             !binaryId.isEmpty());
    QCOMPARE(text.count("<binary "), binaryId.isEmpty() ? 0 : 1);
    // The server would answer any request with a picture: it must see none.
    QVERIFY(!server.hasPendingConnections());
    QCOMPARE(requests, 0);
    // The page keeps the source; the manager is back to refusing remote requests.
    QCOMPARE(img.attribute("src"), src);
    // The cast gives null if the page uses another class of manager, which the next check reports
    // instead of a crash.
    auto manager = qobject_cast<FbNetworkAccessManager *>(m_view->page()->networkAccessManager());
    QVERIFY(manager);
    QVERIFY(!manager->remoteAllowed());
}

void tst_FbXmlWriter::unknownImageFormat_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("startTag");
    QTest::addColumn<int>("lineCount");

    // 114 bytes give 152 base64 characters, two full lines; 115 give a third line
    // of four.
    QTest::newRow("two full lines, no type") << "blob" << 114 << "<binary id=\"blob\">" << 2;
    QTest::newRow("third short line, no type") << "blob" << 115 << "<binary id=\"blob\">" << 3;
    // 10 bytes give 16 base64 characters, one short line. The type comes from the ending of the
    // name, whose case must not matter, while the name itself is written unchanged.
    QTest::newRow("damaged picture keeps the type of its name")
            << "broken.JPG" << 10 << "<binary id=\"broken.JPG\" content-type=\"image/jpeg\">" << 1;
}

void tst_FbXmlWriter::unknownImageFormat()
{
    QFETCH(QString, name);
    QFETCH(int, size);
    QFETCH(QString, startTag);
    QFETCH(int, lineCount);

    auto store = new FbStore;
    // A run of one letter is no image format, so the type cannot be found from the bytes.
    const QByteArray data(size, 'z');
    store->binary(name, data);
    QVERIFY(FbSaveFixture::loadMarkup(
            m_view, page(inSection(QStringLiteral("<p><img src=\"#%1\"></p>").arg(name))), store));
    // Announced for all rows: the message comes even when the name supplies a type.
    QTest::ignoreMessage(QtCriticalMsg, qPrintable("Unknown image format: " + name));
    const QString text = FbSaveFixture::saveToString(m_view);
    const QString base64 = QString::fromLatin1(data.toBase64());
    QString lines;
    // Builds the expected lines independently of the writer. The last piece may be shorter, and
    // mid() simply returns what is left.
    for (int pos = 0; pos < base64.length(); pos += 76)
        lines += base64.mid(pos, 76) + "\n";
    // Checks the row itself: the size has to give the number of lines that its name promises.
    QCOMPARE(lines.count('\n'), lineCount);
    QVERIFY2(text.contains("\n  " + startTag + "\n" + lines + "  </binary>"), qPrintable(text));
}

void tst_FbXmlWriter::contentTypes_data()
{
    QTest::addColumn<QByteArray>("data");
    // What the book declared (null: nothing), and its text when it was not base64.
    QTest::addColumn<QString>("declared");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("element");

    const QByteArray png = FbTest::pngImage();
    const QString pngLine = QString::fromLatin1(png.toBase64().left(76));
    const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"/>";
    // A null string means that nothing was declared, and contentTypes() then does not tell the
    // store anything. The type has to be found from the picture.
    QTest::newRow("a picture the user added: the type its bytes show")
            << png << QString() << QString()
            << "<binary id=\"x\" content-type=\"image/png\">\n" + pngLine + "\n";
    QTest::newRow("an SVG picture the user added")
            << svg << QString() << QString() << "<binary id=\"x\" content-type=\"image/svg+xml\">";
    // The bytes are plain text and no picture, so the declared type is the one source for the
    // attribute. The 10 bytes give 16 characters, the last two of them padding.
    QTest::newRow("declared type of a font, though no picture")
            << QByteArray("font bytes") << "application/x-font-ttf" << QString()
            << "<binary id=\"x\" content-type=\"application/x-font-ttf\">\nZm9udCBieXRlcw==\n";
    // The bytes are a PNG picture, but the book's own declaration wins, and the mixed case of it
    // is kept.
    QTest::newRow("declared type kept as it stands, though the bytes say otherwise")
            << png << "image/x-My-Type" << QString()
            << "<binary id=\"x\" content-type=\"image/x-My-Type\">\n" + pngLine;
    // The stored text already holds an escaped less-than sign, and its ampersand is escaped once
    // more on saving: the text counts as characters, not as markup. No line break or indentation
    // is added around it, so the end tag follows directly.
    QTest::newRow("text that was not base64, as it stood")
            << QByteArray() << "image/png"
            << "\n AB&lt;!\n"
            << "<binary id=\"x\" content-type=\"image/png\">\n AB&amp;lt;!\n</binary>";
    QTest::newRow("the same without a declared type") << QByteArray() << QString() << "@@"
                                                      << "<binary id=\"x\">@@</binary>";
}

void tst_FbXmlWriter::contentTypes()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, declared);
    QFETCH(QString, text);
    QFETCH(QString, element);

    auto store = new FbStore;
    // The entry has to exist before its type and text are set, so the bytes go in first even when
    // they are empty.
    store->binary(QStringLiteral("x"), data);
    if (!declared.isNull())
        store->binaryContentType(QStringLiteral("x"), declared);
    if (!text.isNull())
        store->binaryText(QStringLiteral("x"), text);
    QVERIFY(FbSaveFixture::loadMarkup(
            m_view, page(inSection(QStringLiteral("<p><img src=\"#x\"></p>"))), store));
    const QString saved = FbSaveFixture::saveToString(m_view);
    // Compares the beginning of the element on its own indented line. The rows give as much of it
    // as matters, and the rest of the base64 text is left open.
    QVERIFY2(saved.contains("\n  " + element), qPrintable(saved));
}

void tst_FbXmlWriter::encodings_data()
{
    QTest::addColumn<QByteArray>("codec");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("references");
    QTest::addColumn<QByteArray>("start");

    const QString russian = QString::fromUtf8("Съешь же ещё этих мягких булок, да выпей чаю");
    const QByteArray plain("<?xml");
    // Little-endian byte-order mark, then the declaration.
    const QByteArray utf16("\xff\xfe<\0?\0", 6);
    QTest::newRow("UTF-8 without byte-order mark")
            << QByteArray("UTF-8") << russian + QString::fromUtf8(" 😀") << false << plain;
    QTest::newRow("windows-1251") << QByteArray("windows-1251") << russian << false << plain;
    QTest::newRow("KOI8-R") << QByteArray("KOI8-R") << russian << false << plain;
    // The no-break space exists in this encoding, so it has to be written as a byte and not as a
    // reference.
    QTest::newRow("KOI8-R with no-break space")
            << QByteArray("KOI8-R") << QString::fromUtf8("а\u00a0б") << false << plain;
    QTest::newRow("UTF-16 with byte-order mark")
            << QByteArray("UTF-16LE") << russian + QString::fromUtf8(" 😀") << false << utf16;
    // The accented letter fits into Latin-1 and the Cyrillic one does not. One character that does
    // not fit is enough to make the row expect a reference.
    QTest::newRow("Latin-1 cannot hold Cyrillic")
            << QByteArray("ISO-8859-1") << QString::fromUtf8("café Щ") << true << plain;
    QTest::newRow("windows-1251 cannot hold math signs and emoji")
            << QByteArray("windows-1251") << QString::fromUtf8("Я ∑ 😀 ok") << true << plain;
}

void tst_FbXmlWriter::encodings()
{
    QFETCH(QByteArray, codec);
    QFETCH(QString, text);
    QFETCH(bool, references);
    QFETCH(QByteArray, start);

    const QString escaped = text.toHtmlEscaped();
    // One arg() call fills both places, so the same characters go through an attribute and through
    // text, which the writer has to treat alike.
    QVERIFY(FbSaveFixture::loadMarkup(
            m_view, page(inSection(QStringLiteral("<p id=\"%1\">%1</p>").arg(escaped)))));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(FbSaveFixture::saveToDevice(m_view, &buffer, codec));

    QVERIFY2(bytes.startsWith(start), bytes.left(8).toHex().constData());
    QTextCodec *textCodec = QTextCodec::codecForName(codec);
    const QString decoded = textCodec->toUnicode(bytes);
    // The declaration has to carry the codec's own name, which need not be spelled like the name
    // that was asked for.
    QVERIFY2(decoded.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>")
                                        .arg(QString::fromLatin1(textCodec->name()))),
             qPrintable(decoded.left(60)));
    // Hexadecimal references may appear just where the encoding lacks a character; in the other
    // rows all characters are written directly.
    QCOMPARE(decoded.contains(QLatin1String("&#x")), references);

    // A conforming parser reads the same text back.
    QXmlStreamReader xml(bytes);
    QString parsedText;
    QString parsedId;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("p")) {
            parsedId = xml.attributes().value("id").toString();
            parsedText = xml.readElementText();
        }
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(parsedText, text);
    QCOMPARE(parsedId, text);

    // Read back through the reader, as opening the saved file does.
    QScopedPointer<QWebView> again(FbSaveFixture::createView());
    QString error;
    QVERIFY2(FbSaveFixture::loadBook(again.data(), bytes, &error), qPrintable(error));
    // The colon in the element name has to be escaped in a CSS selector, and the backslash for
    // that is doubled once more by the C++ literal.
    const QWebElement p = again->page()->mainFrame()->findFirstElement("fb\\:section p");
    QCOMPARE(p.toPlainText(), text);
    QCOMPARE(p.attribute("id"), text);
}

void tst_FbXmlWriter::everyListedEncoding_data()
{
    QTest::addColumn<QByteArray>("codec");
    QList<QByteArray> names;
    for (int mib : QTextCodec::availableMibs())
        names.append(QTextCodec::codecForMib(mib)->name());
    // The names go through the function of the save dialog, so the rows follow its selection and
    // order. Which rows exist depends on the codecs of the Qt installation.
    for (const QString &name : FbSaveDialog::sortedCodecNames(names))
        QTest::newRow(qPrintable(name)) << name.toLatin1();
}

void tst_FbXmlWriter::everyListedEncoding()
{
    // Whatever the save dialog offers is either refused with a message or gives a
    // book that reads back with every character.
    QFETCH(QByteArray, codec);
    // Four scripts in one line, so an encoding made for a single one of them has to fall back on
    // references. The ampersand and the angle brackets add escaping to the same text.
    const QString text = QString::fromUtf8("Plain text, Кириллица, Ελληνικά, 中文 & <ok>");
    QVERIFY(FbSaveFixture::loadMarkup(
            m_view, page(inSection(QStringLiteral("<p>%1</p>").arg(text.toHtmlEscaped())))));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    FbXmlWriter writer(m_view, &buffer);
    // The codec is set before the save starts, because the declaration at the top already depends
    // on it. The answer decides which of the two outcomes is tested.
    const bool accepted = writer.setCodec(codec);
    FbSaveHandler handler(&writer);
    if (!accepted) {
        QTest::ignoreMessage(QtCriticalMsg,
                             QRegularExpression("A book written in .* could not be read again"));
        QVERIFY(!handler.save());
        // A refusal has to come before the first byte, so that an existing file would not be left
        // with half a book.
        QVERIFY(bytes.isEmpty());
        return;
    }
    QVERIFY(handler.save());

    QScopedPointer<QWebView> again(FbSaveFixture::createView());
    QString error;
    QVERIFY2(FbSaveFixture::loadBook(again.data(), bytes, &error), qPrintable(error));
    const QWebElement p = again->page()->mainFrame()->findFirstElement("fb\\:section p");
    QCOMPARE(p.toPlainText(), text);
}

void tst_FbXmlWriter::writeErrors_data()
{
    QTest::addColumn<qint64>("room");
    QTest::addColumn<QString>("file");
    QTest::newRow("device refuses every write") << qint64(0) << QString();
    // The declaration is 38 characters long, so 40 bytes reach just past the line break to the
    // first character of the root's start tag. The device fails in the middle of writing and not
    // at its beginning.
    QTest::newRow("device takes only a part") << qint64(40) << QString();
    // The file takes the bytes into its buffer; the full disk shows when it is flushed.
    QTest::newRow("full disk") << qint64(0) << "/dev/full";
}

void tst_FbXmlWriter::writeErrors()
{
    QFETCH(qint64, room);
    QFETCH(QString, file);
    QVERIFY(FbSaveFixture::loadMarkup(m_view, page(inSection("<p>x</p>"))));
    // Declared before the writer and the handler, so it is destroyed after them and their pointer
    // to it stays valid.
    QScopedPointer<QIODevice> device;
    if (file.isEmpty()) {
        device.reset(new FailingDevice(room));
    } else {
        if (!QFile::exists(file))
            QSKIP("This system has no /dev/full.");
        device.reset(new QFile(file));
    }
    QVERIFY(device->open(QIODevice::WriteOnly));
    FbXmlWriter writer(m_view, device.data());
    FbSaveHandler handler(&writer);
    // The caller reports a device that failed, with the file's name: the save itself
    // logs nothing, so the user reads the error once.
    static int criticals;
    // The counter keeps its value between rows, so it has to be set back for each of them.
    criticals = 0;
    const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext &, const QString &) {
                if (type == QtCriticalMsg)
                    ++criticals;
            });
    const bool saved = handler.save();
    // Put back before the first check that can fail. A failed check returns at once and would
    // leave the counting handler in place for the tests that follow.
    qInstallMessageHandler(previous);
    QVERIFY(!saved);
    QVERIFY(writer.deviceFailed());
    QCOMPARE(criticals, 0);
    // For a real file the user gets the system's own text for a full disk.
    if (!file.isEmpty())
        QCOMPARE(writer.errorString(), QString::fromLocal8Bit(strerror(ENOSPC)));
}

void tst_FbXmlWriter::unknownCodec()
{
    QVERIFY(FbSaveFixture::loadMarkup(m_view, page(inSection("<p>x</p>"))));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    FbXmlWriter writer(m_view, &buffer);
    // The refusal alone does not stop anything; the save below has to remember it, log the name
    // that was asked for and write nothing.
    QVERIFY(!writer.setCodec("no-such-encoding"));
    FbSaveHandler handler(&writer);
    QTest::ignoreMessage(QtCriticalMsg, "Unknown encoding: no-such-encoding");
    QVERIFY(!handler.save());
    QVERIFY(bytes.isEmpty());
}

// The column select is a script that makes the selection in the page, and selected is the piece of
// the saved text that has to lie between the two reported offsets.
void tst_FbXmlWriter::caretOffsets_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("select");
    QTest::addColumn<QString>("selected");

    // Takes the second paragraph, so that the offsets have to include the declaration, the tags
    // and the whole first paragraph.
    const QString second = "var t = document.getElementsByTagName('p')[1].firstChild;";
    QTest::newRow("inside one text")
            << "<p>first</p><p>hello world</p>"
            << second + "document.getSelection().setBaseAndExtent(t, 2, t, 7);"
            << "llo w";
    QTest::newRow("at the start of a paragraph not yet written")
            << "<p>first</p><p>hello</p>"
            << second + "document.getSelection().setBaseAndExtent(t, 0, t, 3);"
            << "hel";
    // In the page the text is five characters long, and positions 2 to 5 cover three of them. In
    // the output the ampersand before the selection and the less-than sign inside it are longer,
    // so page positions cannot simply be added to the start of the text.
    QTest::newRow("after characters that are escaped")
            << "<p>x</p><p>a&amp;b&lt;c</p>"
            << second + "document.getSelection().setBaseAndExtent(t, 2, t, 5);"
            << "b&lt;c";
    // Position 4 in the page follows two quotation marks, a letter and the greater-than sign.
    // Three of those four characters are escaped, and each moves the start of the selection
    // further to the right.
    QTest::newRow("after a quotation mark and a greater-than sign")
            << "<p>x</p><p>\"a\"&gt;bc</p>"
            << second + "document.getSelection().setBaseAndExtent(t, 4, t, 6);"
            << "bc";
    // The anchor and the focus lie in different texts, so the piece between them also holds an end
    // tag, a line break, six spaces of indentation and a start tag.
    QTest::newRow("across two paragraphs")
            << "<p>ab</p><p>cd</p>"
            << "var p = document.getElementsByTagName('p');"
               "document.getSelection().setBaseAndExtent(p[0].firstChild, 1, p[1].firstChild, 1);"
            << "b</p>\n      <p>c";
}

void tst_FbXmlWriter::caretOffsets()
{
    QFETCH(QString, body);
    QFETCH(QString, select);
    QFETCH(QString, selected);

    QVERIFY(FbSaveFixture::loadMarkup(m_view, page(inSection(body))));
    m_view->page()->mainFrame()->evaluateJavaScript(select);
    int anchor = 0;
    int focus = 0;
    const QString text = FbSaveFixture::saveToString(m_view, &anchor, &focus);
    // All rows select forwards, so the focus has to come after the anchor. An offset of 0 would
    // mean that the position was not found.
    QVERIFY2(anchor > 0 && focus > anchor,
             qPrintable(QStringLiteral("%1 %2").arg(anchor).arg(focus)));
    QCOMPARE(text.mid(anchor, focus - anchor), selected);

    // Writing to a device has no offsets to report.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    FbXmlWriter writer(m_view, &buffer);
    FbSaveHandler handler(&writer);
    QVERIFY(handler.save());
    QCOMPARE(writer.anchorOffset(), 0);
    QCOMPARE(writer.focusOffset(), 0);
}

// The column infoChildren lists the children of document-info in the page after the save. The
// names are in upper case because they are read with tagName() from an HTML page.
void tst_FbXmlWriter::documentInfo_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QStringList>("infoChildren");
    QTest::addColumn<QString>("programUsed"); // after the save of an edited book
    QTest::addColumn<QString>("lang"); // the language the date's text is written in

    // The expected order has no author, since none is made up. The publish-info in the row shows
    // whether the new element lands before it.
    QTest::newRow("missing document-info is created after title-info")
            << "<fb:title-info><fb:book-title>T</fb:book-title></fb:title-info>"
               "<fb:publish-info></fb:publish-info>"
            << QStringList{"FB:PROGRAM-USED", "FB:DATE"} << "Quillfold 0.0.8"
            << "";
    QTest::newRow("author stays first, program-used and date follow")
            << "<fb:title-info></fb:title-info><fb:document-info><fb:author>A</fb:author>"
               "</fb:document-info>"
            << QStringList{"FB:AUTHOR", "FB:PROGRAM-USED", "FB:DATE"} << "Quillfold 0.0.8"
            << "";
    // The old entry stays and the program is added after a comma, while the date gets both a new
    // value and a new text.
    QTest::newRow("existing elements are updated in place, the program appended")
            << "<fb:document-info><fb:program-used>old</fb:program-used><fb:date "
               "value=\"1999-01-01\">"
               "1 Jan 1999</fb:date></fb:document-info>"
            << QStringList{"FB:PROGRAM-USED", "FB:DATE"} << "old, Quillfold 0.0.8"
            << "";
    QTest::newRow("Russian book: the date in Russian")
            << "<fb:title-info><fb:lang>ru</fb:lang></fb:title-info><fb:document-info>"
               "<fb:program-used>FB Tools</fb:program-used><fb:date value=\"2008-06-12\">"
               "12.06.2008</fb:date></fb:document-info>"
            << QStringList{"FB:PROGRAM-USED", "FB:DATE"} << "FB Tools, Quillfold 0.0.8"
            << "ru";
    // An entry of the same program with another version is replaced, not followed by a second one,
    // and the other program's name in the list is kept.
    QTest::newRow("saved by an older version before: named once")
            << "<fb:title-info><fb:lang>en</fb:lang></fb:title-info><fb:document-info>"
               "<fb:program-used>FB Tools, Quillfold 0.0.7</fb:program-used></fb:document-info>"
            << QStringList{"FB:PROGRAM-USED", "FB:DATE"} << "FB Tools, Quillfold 0.0.8"
            << "en";
}

void tst_FbXmlWriter::documentInfo()
{
    QFETCH(QString, description);
    QFETCH(QStringList, infoChildren);
    QFETCH(QString, programUsed);
    QFETCH(QString, lang);
    // The name and version of the application make up the entry, so they are fixed here for the
    // rows to compare with.
    QCoreApplication::setApplicationName("Quillfold");
    QCoreApplication::setApplicationVersion("0.0.8");

    QVERIFY(FbSaveFixture::loadMarkup(
            m_view,
            page("<fb:description>" + description + "</fb:description>" + inSection("<p>x</p>"))));
    // An unmodified page keeps its description as it is.
    QVERIFY(!m_view->page()->isModified());
    const QString before = FbSaveFixture::saveToString(m_view);
    QCOMPARE(before.contains("Quillfold 0.0.8</program-used>"), false);

    // Typing makes the page modified; the XML view's text of it is no save and keeps the
    // description as it is.
    QWebFrame *frame = m_view->page()->mainFrame();
    // Goes through the editing command, because a change made directly in the document would not
    // go through the undo history as typing does. The four backslashes shrink to two in C++ and to
    // one in JavaScript, which escapes the colon for the selector.
    frame->evaluateJavaScript("var t = document.querySelector('fb\\\\:section p').firstChild;"
                              "document.getSelection().setBaseAndExtent(t, 1, t, 1);"
                              "document.execCommand('insertText', false, 'y');");
    QVERIFY(m_view->page()->isModified());
    const QString edited = FbSaveFixture::saveToString(m_view);
    QCOMPARE(edited.contains("Quillfold 0.0.8</program-used>"), false);
    // Compares all that stands before the first body, so a change anywhere in the description
    // would show.
    QCOMPARE(edited.section("<body", 0, 0), before.section("<body", 0, 0));

    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    // The save changes the description in the page itself and then writes it, which is why the
    // elements can be looked up in the frame below.
    QVERIFY(FbSaveFixture::saveToDevice(m_view, &buffer));
    const QString after = QString::fromUtf8(buffer.data());

    const QWebElement info = frame->findFirstElement("fb\\:description > fb\\:document-info");
    QVERIFY(!info.isNull());
    QStringList tags;
    for (QWebElement e = info.firstChild(); !e.isNull(); e = e.nextSibling())
        tags.append(e.tagName());
    QCOMPARE(tags, infoChildren);
    const QDate date = QDate::currentDate();
    const QString today = date.toString("yyyy-MM-dd");
    QCOMPARE(info.findFirst("fb\\:date").attribute("value"), today);
    QVERIFY2(after.contains(QStringLiteral("<program-used>%1</program-used>").arg(programUsed)),
             qPrintable(after));
    // Without a language of the book the text of the date repeats the ISO value; with one, the
    // month is written out in that language.
    const QString shown = lang.isEmpty() ? today : QLocale(lang).toString(date, "d MMMM yyyy");
    QVERIFY2(after.contains(QStringLiteral("<date value=\"%1\">%2</date>").arg(today, shown)),
             qPrintable(after));
    // Document information follows title-info and comes before publish-info.
    QVERIFY(!after.contains("<publish-info")
            || after.indexOf("<document-info") < after.indexOf("<publish-info"));
    // One row has no title-info. The search then gives -1, which is smaller than any position, so
    // the check holds there too.
    QVERIFY(after.indexOf("<title-info") < after.indexOf("<document-info"));

    // A second save of the book, unchanged since, names the program no second time.
    buffer.close();
    // Truncating empties the buffer, so the count below concerns the second save alone.
    QVERIFY(buffer.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QVERIFY(FbSaveFixture::saveToDevice(m_view, &buffer));
    QCOMPARE(QString::fromUtf8(buffer.data()).count(QStringLiteral("Quillfold 0.0.8")), 1);
}

// The step is one tenth, whatever the number of decimals. An empty result means that the text is
// no version number to count up, and the caller leaves it as it is.
void tst_FbXmlWriter::nextVersion_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("next");
    QTest::newRow("missing: 1.0") << ""
                                  << "1.0";
    QTest::newRow("white space only: 1.0") << "  "
                                           << "1.0";
    QTest::newRow("1.0") << "1.0"
                         << "1.1";
    // The tenth runs over: 1.9 becomes 2.0 and not 1.10.
    QTest::newRow("decimal carries into the whole") << "1.9"
                                                    << "2.0";
    QTest::newRow("whole number gets a decimal") << "2"
                                                 << "2.1";
    // Adding to the last digit would give 1.26. The tenth is added and the second decimal kept,
    // which gives 1.35.
    QTest::newRow("two decimals kept") << "1.25"
                                       << "1.35";
    QTest::newRow("two decimals carry") << "1.95"
                                        << "2.05";
    // The zero is part of the value: 3.05 plus a tenth is 3.15, while reading the decimals as a
    // plain 5 would lose their place.
    QTest::newRow("leading zero of the decimals kept") << "3.05"
                                                       << "3.15";
    // The decimal separator of the book is kept, so the number stays in the author's notation.
    QTest::newRow("comma kept") << "1,4"
                                << "1,5";
    QTest::newRow("surrounding space dropped") << " 0.9 "
                                               << "1.0";
    QTest::newRow("no number: left alone") << "v2"
                                           << "";
    QTest::newRow("three parts: left alone") << "1.2.3"
                                             << "";
    QTest::newRow("negative: left alone") << "-1.0"
                                          << "";
}

void tst_FbXmlWriter::nextVersion()
{
    QFETCH(QString, version);
    QFETCH(QString, next);
    QCOMPARE(FbSaveHandler::nextVersion(version), next);
}

void tst_FbXmlWriter::versionHistory_data()
{
    QTest::addColumn<QString>("info"); // document-info's children after author and date
    QTest::addColumn<bool>("update");
    QTest::addColumn<QStringList>("versions"); // after the first and the second save
    QTest::addColumn<QStringList>("lines"); // history's paragraphs then, with the {day}
    QTest::addColumn<bool>("idMade");
    QTest::addColumn<bool>("validBefore"); // against the reference schema; after: always

    // The version is filled in by the rows, while the day stays as a mark in braces until the test
    // has made its saves.
    const QString line = QStringLiteral("%1 — edited in Quillfold, {day}");
    QTest::newRow("1.0 saved twice: 1.2, two history lines")
            << "<id>b1</id><version>1.0</version>" << true << QStringList{"1.1", "1.2"}
            << QStringList{line.arg("1.1"), line.arg("1.2")} << false << true;
    // The first save gives 1.0, since there is nothing to count up from, and the second 1.1. The
    // book is invalid beforehand because the schema asks for an id and a version.
    QTest::newRow("no id, no version: id made, version from 1.0")
            << "" << true << QStringList{"1.0", "1.1"}
            << QStringList{line.arg("1.0"), line.arg("1.1")} << true << false;
    // The tenth carries over from 1.9 to 2.0. The line that was there stays first, and the new
    // lines follow it in the order of the saves.
    QTest::newRow("history there: lines appended to it")
            << "<src-url>http://example.org/b</src-url><id>b1</id><version>1.9</version>"
               "<history><p>made</p></history>"
            << true << QStringList{"2.0", "2.1"}
            << QStringList{"made", line.arg("2.0"), line.arg("2.1")} << false << true;
    // The edit is still recorded, in a line without a version number.
    QTest::newRow("version that is no number: kept, the lines name none")
            << "<id>b1</id><version>draft</version>" << true << QStringList{"draft", "draft"}
            << QStringList{"Edited in Quillfold, {day}", "Edited in Quillfold, {day}"} << false
            << false;
    QTest::newRow("option off: nothing changes")
            << "<id>b1</id><version>1.0</version>" << false << QStringList{"1.0", "1.0"}
            << QStringList() << false << true;
}

// Two saves, with an edit before each and an unchanged save between them, as the user
// makes them: the version goes up once per save of an edited book.
void tst_FbXmlWriter::versionHistory()
{
    QFETCH(QString, info);
    QFETCH(bool, update);
    QFETCH(QStringList, versions);
    QFETCH(QStringList, lines);
    QFETCH(bool, idMade);
    QFETCH(bool, validBefore);
    QCoreApplication::setApplicationName("Quillfold");
    QCoreApplication::setApplicationVersion("0.0.8");

    const QByteArray book
            = QStringLiteral(
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\" "
                      "xmlns:l=\"http://www.w3.org/1999/xlink\"><description><title-info>"
                      "<genre>prose_classic</genre><author><nickname>a</nickname></author>"
                      "<book-title>T</book-title><lang>en</lang></title-info><document-info>"
                      "<author><nickname>a</nickname></author><date>2020</date>%1</document-info>"
                      "</description><body><section><p>x</p></section></body></FictionBook>\n")
                      .arg(info)
                      .toUtf8();
    QString error;
    // Takes the book through the reader, as opening a file does, and not as ready-made markup: the
    // test needs the same XML later to check its validity before the save.
    QVERIFY2(FbSaveFixture::loadBook(m_view, book, &error), qPrintable(error));
    QWebPage *page = m_view->page();
    const auto edit = [page]() {
        page->mainFrame()->evaluateJavaScript(
                "var t = document.querySelector('fb\\\\:section p').firstChild;"
                "document.getSelection().setBaseAndExtent(t, 1, t, 1);"
                "document.execCommand('insertText', false, 'y');");
        // Shows that the script has really made an edit. Inside a lambda a failed check leaves the
        // lambda alone; the test function goes on.
        QVERIFY(!page->undoStack()->isClean());
    };
    const auto save = [this, page, update]() {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        FbXmlWriter writer(m_view, &buffer);
        FbSaveHandler handler(&writer);
        handler.setUpdateVersion(update);
        const bool ok = handler.save();
        // Marks the book as saved. The repeated save below depends on it: a book that still
        // counted as edited would get another version.
        page->undoStack()->setClean();
        // A failed save gives an empty array, in which no version is found, so the comparison at
        // the caller fails.
        return ok ? buffer.data() : QByteArray();
    };
    const auto version = [](const QByteArray &saved) {
        // The start tag is nine characters long, which is the 9 in the arithmetic below. A book
        // without the element gives a null string.
        const int start = saved.indexOf("<version>");
        return start < 0
                ? QString()
                : QString::fromUtf8(saved.mid(start + 9, saved.indexOf("</version>") - start - 9));
    };

    edit();
    const QByteArray first = save();
    QCOMPARE(version(first), versions.at(0));
    // Unchanged since: the same bytes, no new version.
    QCOMPARE(save(), first);
    edit();
    const QByteArray second = save();
    QCOMPARE(version(second), versions.at(1));

    const QString text = QString::fromUtf8(second);
    // Takes the part after the start tag and cuts it at the end tag. Without a history both steps
    // give an empty text, and the list of paragraphs stays empty, as the row with the option off
    // expects.
    const QString history = text.section("<history>", 1).section("</history>", 0, 0);
    const QString day = QDate::currentDate().toString(Qt::ISODate);
    QStringList paragraphs;
    // The first piece is what stands before the first paragraph, so it is left out.
    for (const QString &piece : history.split("<p>").mid(1))
        paragraphs << piece.section("</p>", 0, 0);
    QStringList expected;
    for (const QString &expectedLine : lines)
        expected << QString(expectedLine).replace(QLatin1String("{day}"), day);
    QCOMPARE(paragraphs, expected);
    const QString id = text.section("<id>", 1).section("</id>", 0, 0);
    if (idMade) {
        // QUuid gives a null value for text that is not a UUID. The count after it makes sure that
        // the second save did not add another id.
        QVERIFY2(!QUuid(id).isNull(), qPrintable(id));
        QCOMPARE(text.count("<id>"), 1);
    } else {
        QCOMPARE(id, info.isEmpty() ? QString() : QStringLiteral("b1"));
    }

    // Stands after the checks that need no schema, so those have already been made when the rest
    // is skipped.
    if (FbTest::referenceSchemaDir().isEmpty())
        QSKIP("The reference schema (../shared/fb2-schema) is not available; validity unchecked.");
    FbReferenceSchema schema(FbTest::referenceSchemaDir() + "/FictionBook2.1.xsd");
    QVERIFY2(schema.isValid(), qPrintable(schema.messages.join('\n')));
    QStringList messages;
    // Checks the book as it was before the saves, which shows whether a valid result was already
    // valid or became so.
    QCOMPARE(FbTest::validate(schema, book, QUrl(), &messages), validBefore);
    // A row that is invalid beforehand leaves messages here, and they would spoil the check for an
    // empty list further down.
    messages.clear();
    // A version that is no number stays as invalid as it was; everything else is valid.
    const bool numbered = versions.first() != QLatin1String("draft");
    QCOMPARE(FbTest::validate(schema, second, QUrl(), &messages), numbered);
    if (numbered)
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join('\n')));
}

void tst_FbXmlWriter::noPage()
{
    QWebView view;
    view.setPage(nullptr);
    QString text;
    // The writer gets no view and therefore has no page to read. The save has to fail without
    // touching the text: not even a declaration may be written.
    FbXmlWriter writer(nullptr, &text);
    FbSaveHandler handler(&writer);
    QVERIFY(!handler.save());
    QVERIFY(text.isEmpty());
}

QTEST_MAIN(tst_FbXmlWriter)
#include "tst_fbxmlwriter.moc"
