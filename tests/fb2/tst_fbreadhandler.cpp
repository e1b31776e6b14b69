/*
 * Feeds small FB2 texts through FbSaxReader into an FbReadHandler and checks the HTML it writes
 * and the signals it sends. convert() runs one conversion and gathers page, binaries and warnings
 * in a Result, which the table-driven tests compare with their rows. Some tests look at the page's
 * body alone, cut out and shifted left by bodyOf(); page() compares the whole text, most of it
 * built on headStart. Comments inside binaries come by a signal convert() does not collect, so
 * binaryComments() runs the reader itself, and safeAttributeName() calls its function without
 * reading anything.
 */
#include "fbreadhandler.h"
#include "fbsaxreader.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Leaves the root open: the caller adds the snippet and the closing tag. It holds no line break,
// so a snippet without one stays on row 1, which the tests of warnings rely on.
const char *const openRoot = "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\" "
                             "xmlns:l=\"http://www.w3.org/1999/xlink\">";

// What one conversion gave. The lists are in the order in which the signals came, and the tests
// compare them by position.
struct Result
{
    // The return value of parse(). Repaired books count as read too: the rows with warnings expect
    // true here.
    bool ok = false;
    QString html;
    QList<QPair<QString, QByteArray>> binaries;
    // "id=type" of each binary declaring its content-type; "id:text" of broken base64
    QStringList types;
    QStringList texts;
    // "row:column: message"
    QStringList warnings;
};

// Converts a whole FB2 document. The signals are handled directly while parse() runs, so the
// result is complete when it returns. The inner block ends the reader, the handler and its
// connections, which refer to the local result, before that result is handed back.
Result convert(const QString &xml)
{
    Result result;
    FbMarkupWriter writer(&result.html);
    {
        FbReadHandler handler(writer);
        QObject::connect(&handler, &FbReadHandler::binary,
                         [&](const QString &name, const QByteArray &data) {
                             result.binaries.append(qMakePair(name, data));
                         });
        QObject::connect(&handler, &FbReadHandler::binaryContentType,
                         [&](const QString &name, const QString &type) {
                             result.types.append(name + QLatin1Char('=') + type);
                         });
        QObject::connect(&handler, &FbReadHandler::binaryText,
                         [&](const QString &name, const QString &text) {
                             result.texts.append(name + QLatin1Char(':') + text);
                         });
        // The signal is overloaded; qOverload picks the form that carries row, column and message.
        QObject::connect(&handler, qOverload<int, int, const QString &>(&FbXmlHandler::warning),
                         [&](int row, int col, const QString &msg) {
                             result.warnings.append(
                                     QStringLiteral("%1:%2: %3").arg(row).arg(col).arg(msg));
                         });
        FbSaxReader reader(&handler);
        result.ok = reader.parse(xml);
    }
    return result;
}

// The content of the page's body with the indentation of the body itself removed.
QString bodyOf(const QString &html)
{
    // The tag name follows the angle bracket directly, so the fb:body elements of the book do not
    // match. The last end tag is taken, and the 6 below is the length of the start tag.
    const int start = html.indexOf(QLatin1String("<body>"));
    const int end = html.lastIndexOf(QLatin1String("</body>"));
    if (start < 0 || end < start)
        return QStringLiteral("(no body)");
    // The content stands under html and body, two levels of two spaces, so up to four characters
    // go from the front of each line and six spaces become two. A line with less white space loses
    // no more than it has: the second line of a code element, which starts with its own text,
    // stays whole.
    QStringList lines = html.mid(start + 6, end - start - 6).split(QLatin1Char('\n'));
    for (QString &line : lines)
        line.remove(0, qMin(4, line.size() - line.trimmed().size()));
    return lines.join(QLatin1Char('\n')).trimmed();
}

// The page up to the place where a style element or the end of the head follows. Both html and
// head are still open, so each row adds the rest itself.
const QString headStart = QStringLiteral(
        "<html>\n"
        "  <head>\n"
        "    <script type=\"text/javascript\" src=\"qrc:/js/jquery.js\"></script>\n"
        "    <script type=\"text/javascript\" src=\"qrc:/js/location.js\"></script>\n");

} // namespace

class TestFbReadHandler : public QObject
{
    Q_OBJECT

private slots:
    void markup_data();
    void markup();
    void page_data();
    void page();
    void binaries_data();
    void binaries();
    void brokenBase64_data();
    void brokenBase64();
    void repairWarnings_data();
    void repairWarnings();
    void binaryComments_data();
    void binaryComments();
    void safeAttributeName_data();
    void safeAttributeName();
};

// Snippets inside an FB2 root (default FB2 namespace, l: bound to XLink) and the
// markup the page body gets for them.
void TestFbReadHandler::markup_data()
{
    QTest::addColumn<QString>("fb2");
    QTest::addColumn<QString>("body");

    // Elements HTML has no counterpart for keep their name behind the fb: prefix, unknown ones
    // like "other" included, so nothing of the book's structure is lost.
    QTest::newRow("root children are fb: elements")
            << "<description/><body/><body name=\"notes\"/><other/>"
            << "<fb:description></fb:description>\n<fb:body></fb:body>\n"
               "<fb:body name=\"notes\"></fb:body>\n<fb:other></fb:other>";
    // The br tells an empty paragraph from an empty-line, which becomes a p with nothing in it
    // (two rows below).
    QTest::newRow("empty p gets br") << "<body><p/></body>"
                                     << "<fb:body>\n  <p><br/></p>\n</fb:body>";
    // White space alone counts as no content: it is dropped and the paragraph is treated like an
    // empty one.
    QTest::newRow("p of white space only gets br") << "<body><p> \n\t </p></body>"
                                                   << "<fb:body>\n  <p><br/></p>\n</fb:body>";
    QTest::newRow("empty-line is an empty p without br") << "<body><empty-line/></body>"
                                                         << "<fb:body>\n  <p></p>\n</fb:body>";
    // Here the br is left out, unlike in an empty p. The verse line ends up as a bare p, while the
    // text-author is still known by its fb:class.
    QTest::newRow("empty v and text-author have no br")
            << "<body><v/><text-author/></body>"
            << "<fb:body>\n  <p></p>\n  <p fb:class=\"text-author\"></p>\n</fb:body>";
    // The book's own attributes come first and fb:class is added after them.
    QTest::newRow("subtitle keeps its id before fb:class")
            << "<body><subtitle id=\"s1\">Part</subtitle></body>"
            << "<fb:body>\n  <p id=\"s1\" fb:class=\"subtitle\">Part</p>\n</fb:body>";
    // The book's style attribute is data; the page takes every inline style away.
    QTest::newRow("style of paragraphs and cells kept under a name of its own")
            << "<body><p style=\"red\">a</p><v style=\"v\"/><subtitle style=\"s\">b</subtitle>"
               "<table style=\"t\"><tr><td style=\"c\">x</td><th style=\"h\"/></tr></table>"
               "</body>"
            << "<fb:body>\n  <p fb:style=\"red\">a</p>\n  <p fb:style=\"v\"></p>\n"
               "  <p fb:style=\"s\" fb:class=\"subtitle\">b</p>\n"
               "  <table fb:style=\"t\">\n    <tr>\n      <td fb:style=\"c\">x</td>\n"
               "      <th fb:style=\"h\"></th>\n    </tr>\n  </table>\n</fb:body>";
    // The col is written with an end tag of its own and gets no fb: prefix, so it remains a table
    // column in the page.
    QTest::newRow("col stays a col of its table")
            << "<body><table><col span=\"2\"/><tr><td>x</td></tr></table></body>"
            << "<fb:body>\n  <table>\n    <col span=\"2\"></col>\n    <tr>\n"
               "      <td>x</td>\n    </tr>\n  </table>\n</fb:body>";
    // A paragraph cannot hold a paragraph in the page: the inner one's content becomes
    // the outer one's, with a space where two of them meet, and nothing is added.
    QTest::newRow("paragraph in text-author is unwrapped")
            << "<body><cite><p>q</p><text-author><p>X</p></text-author></cite></body>"
            << "<fb:body>\n  <fb:cite>\n    <p>q</p>\n    <p fb:class=\"text-author\">X</p>\n"
               "  </fb:cite>\n</fb:body>";
    // The line breaks and indentation around the inner paragraphs add nothing: between One and Two
    // there is one space, and none at either end.
    QTest::newRow("two paragraphs in a subtitle meet at a space")
            << "<body><subtitle>\n  <p>One</p>\n  <p><strong>Two</strong></p>\n</subtitle></body>"
            << "<fb:body>\n  <p fb:class=\"subtitle\">One <b>Two</b></p>\n</fb:body>";
    // The edges of a paragraph separate words, from text as from another paragraph.
    QTest::newRow("paragraphs in a paragraph, a verse and a cell")
            << "<body><p>a<p>b</p></p><stanza><v><p>c</p><p>d</p></v></stanza>"
               "<table><tr><td><p>e</p><empty-line/></td></tr></table></body>"
            << "<fb:body>\n  <p>a b</p>\n  <fb:stanza>\n    <p>c d</p>\n  </fb:stanza>\n"
               "  <table>\n    <tr>\n      <td>e</td>\n    </tr>\n  </table>\n</fb:body>";
    // Both edges of the inner paragraph become spaces inside the emphasis. The v holds nothing but
    // a comment, yet it still parts c from d, with the space coming after the comment.
    QTest::newRow("a paragraph inside an inline element, and an empty one, still part words")
            << "<body><p>a<emphasis><p>b</p></emphasis>c<v><!--x--></v><strong>d</strong></p>"
               "</body>"
            << "<fb:body>\n  <p>a<i> b </i>c<!--x--> <b>d</b></p>\n</fb:body>";
    // The inner paragraph's attributes are added behind the outer ones, after fb:class. A style
    // both have is written once, since an element cannot carry the same attribute twice.
    QTest::newRow("attributes of a paragraph unwrapped into a text-author go to it")
            << "<body><epigraph><text-author style=\"s\"><p id=\"n1\" style=\"s\" "
               "xml:lang=\"ru\">X</p></text-author></epigraph></body>"
            << "<fb:body>\n  <fb:epigraph>\n    <p fb:style=\"s\" fb:class=\"text-author\" "
               "id=\"n1\" "
               "xml:lang=\"ru\">X</p>\n  </fb:epigraph>\n</fb:body>";
    // One element cannot hold two ids, and links may point to either. So A closes the paragraph
    // with id s, X opens one with id n1 and Y one with id n2. Each new one repeats style and class
    // but not the id s. B follows X in the same paragraph, parted from it by a space.
    QTest::newRow("two ids: the outer element ends, one of its kind goes on with the inner id")
            << "<body><subtitle id=\"s\" style=\"c\">A<p id=\"n1\">X</p>B<p id=\"n2\">Y</p>"
               "</subtitle></body>"
            << "<fb:body>\n  <p id=\"s\" fb:style=\"c\" fb:class=\"subtitle\">A</p><p id=\"n1\" "
               "fb:style=\"c\" fb:class=\"subtitle\">X B</p><p id=\"n2\" fb:style=\"c\" "
               "fb:class=\"subtitle\">Y</p>\n</fb:body>";
    // Ending the cell and starting another, as is done with paragraphs, would add a column to the
    // row. The inner id is dropped instead, while align, which the cell lacks, moves to it.
    QTest::newRow("a cell keeps its own id where the inner one differs")
            << "<body><table><tr><td id=\"c\"><p id=\"d\" align=\"left\">X</p></td></tr></table>"
               "</body>"
            << "<fb:body>\n  <table>\n    <tr>\n      <td id=\"c\" align=\"left\">X</td>\n    "
               "</tr>\n"
               "  </table>\n</fb:body>";
    // Text and inline elements that follow each other share one cell: b and the strong c go
    // together, e gets its own. Text straight in the table needs a row as well, and there f and g
    // are joined with a space as paragraphs are.
    QTest::newRow("text straight in a row or a table goes into a cell of its own")
            << "<body><table><tr><td>a</td>b <strong>c</strong><td>d</td>e</tr>f<p>g</p>"
               "<tr><td>h</td></tr></table></body>"
            << "<fb:body>\n  <table>\n    <tr>\n      <td>a</td>\n      <td>b <b>c</b></td>\n"
               "      <td>d</td>\n      <td>e</td>\n    </tr>\n    <tr>\n      <td>f g</td>\n"
               "    </tr>\n    <tr>\n      <td>h</td>\n    </tr>\n  </table>\n</fb:body>";
    // Between blocks a comment gets an indented line of its own. Here it must not, as the line
    // break would split the name "Ivan" in two.
    QTest::newRow("comment inside a word of the description keeps the word whole")
            << "<description><title-info><author><first-name>Iv<!--x-->an</first-name>"
               "<last-name>Pe<!--y--></last-name></author></title-info></description>"
            << "<fb:description>\n  <fb:title-info>\n    <fb:author>\n"
               "      <fb:first-name>Iv<!--x-->an</fb:first-name>\n"
               "      <fb:last-name>Pe<!--y--></fb:last-name>\n    </fb:author>\n"
               "  </fb:title-info>\n</fb:description>";
    // The place decides, not the name alone: inside a body a subtitle becomes a p with a class, as
    // a child of the root it is kept as an fb: element.
    QTest::newRow("subtitle as root child is no paragraph") << "<subtitle>x</subtitle>"
                                                            << "<fb:subtitle>x</fb:subtitle>";
    // The image turns into an img and its href into src, with the value unchanged, so the "#"
    // before the binary's id is still there.
    QTest::newRow("image in coverpage")
            << "<description><title-info><coverpage><image l:href=\"#cover.jpg\"/></coverpage>"
               "</title-info></description>"
            << "<fb:description>\n  <fb:title-info>\n    <fb:coverpage>\n"
               "      <img src=\"#cover.jpg\"></img>\n    </fb:coverpage>\n  </fb:title-info>\n"
               "</fb:description>";
    QTest::newRow("note link keeps href value and type")
            << "<body><p>Word<a l:href=\"#n1\" type=\"note\">1</a></p></body>"
            << "<fb:body>\n  <p>Word<a href=\"#n1\" type=\"note\">1</a></p>\n</fb:body>";
    // The root binds only the prefix l, so xlink is undeclared here. The book must still be read,
    // and the link recognised by its qualified name.
    QTest::newRow("undeclared xlink prefix still renames href")
            << "<body><p><a xlink:href=\"#n2\">2</a></p></body>"
            << "<fb:body>\n  <p><a href=\"#n2\">2</a></p>\n</fb:body>";
    // The space is the only thing that parts the two words. Dropping it as white space between
    // elements would give "Helloworld".
    QTest::newRow("space between strong and emphasis is a word break")
            << "<body><p><strong>Hello</strong> <emphasis>world</emphasis></p></body>"
            << "<fb:body>\n  <p><b>Hello</b> <i>world</i></p>\n</fb:body>";
    // The counterpart of the row above: an element boundary is no word break by itself.
    QTest::newRow("no space is put between adjacent inline elements")
            << "<body><p><strong>a</strong><emphasis>b</emphasis></p></body>"
            << "<fb:body>\n  <p><b>a</b><i>b</i></p>\n</fb:body>";
    // The line break and the six spaces after it collapse to a single space, which is what HTML
    // would show for them.
    QTest::newRow("line break between inline elements is one space")
            << "<body><p><strong>a</strong>\n      <emphasis>b</emphasis></p></body>"
            << "<fb:body>\n  <p><b>a</b> <i>b</i></p>\n</fb:body>";
    QTest::newRow("white space at the ends of a paragraph means nothing")
            << "<body><p>\n  <strong>a</strong>\n</p></body>"
            << "<fb:body>\n  <p><b>a</b></p>\n</fb:body>";
    // White space stays in the element where it stood: the space after the sub remains inside the
    // i and does not move out before e.
    QTest::newRow("space alone inside a nested inline element is kept")
            << "<body><p>a<strong> </strong>b<emphasis>c<sub>d</sub> </emphasis>e</p></body>"
            << "<fb:body>\n  <p>a<b> </b>b<i>c<sub>d</sub> </i>e</p>\n</fb:body>";
    QTest::newRow("word break in a table cell")
            << "<body><table><tr><td><strong>a</strong> <emphasis>b</emphasis></td></tr></table>"
               "</body>"
            << "<fb:body>\n  <table>\n    <tr>\n      <td><b>a</b> <i>b</i></td>\n    </tr>\n"
               "  </table>\n</fb:body>";
    // A no-break space is text and not white space to collapse, although QChar::isSpace() counts
    // it as a space.
    QTest::newRow("no-break space and dash are kept")
            << "<body><p>a&#160;\u2014 b</p></body>"
            << QString::fromUtf8("<fb:body>\n  <p>a\u00a0\u2014 b</p>\n</fb:body>");
    // Collapsing takes in the space, the tab and the line breaks of XML. Going by QChar::isSpace()
    // would also turn the thin space in the number into an ordinary one.
    QTest::newRow("thin, em and ideographic spaces are kept")
            << QString::fromUtf8("<body><p>5\u2009000\u2003x\u3000y</p></body>")
            << QString::fromUtf8("<fb:body>\n  <p>5\u2009000\u2003x\u3000y</p>\n</fb:body>");
    QTest::newRow("tabs and line breaks collapse")
            << "<body><p>one\t\ttwo\r\n  three</p></body>"
            << "<fb:body>\n  <p>one two three</p>\n</fb:body>";
    QTest::newRow("strikethrough becomes strike")
            << "<body><p><strikethrough>gone</strikethrough></p></body>"
            << "<fb:body>\n  <p><strike>gone</strike></p>\n</fb:body>";
    // Inline elements with a counterpart in HTML take its name: code becomes tt and style becomes
    // span, with the name attribute carried over.
    QTest::newRow("inline names of the page")
            << "<body><p><sub>1</sub><sup>2</sup><code>3</code><style "
               "name=\"x\">4</style></p></body>"
            << "<fb:body>\n  <p><sub>1</sub><sup>2</sup><tt>3</tt><span name=\"x\">4</span></p>\n"
               "</fb:body>";
    QTest::newRow("table keeps its names and attributes")
            << "<body><table id=\"t\"><tr><th>h</th><td align=\"center\">d</td></tr></table></body>"
            << "<fb:body>\n  <table id=\"t\">\n    <tr>\n      <th>h</th>\n"
               "      <td align=\"center\">d</td>\n    </tr>\n  </table>\n</fb:body>";
    // Poem and stanza stay as fb: elements around the lines. The v itself leaves no mark on its p,
    // so its parent is what shows that it is a verse.
    QTest::newRow("poem lines are paragraphs")
            << "<body><poem><stanza><v>line</v></stanza></poem></body>"
            << "<fb:body>\n  <fb:poem>\n    <fb:stanza>\n      <p>line</p>\n    </fb:stanza>\n"
               "  </fb:poem>\n</fb:body>";
    // Element names are matched without regard to case, so Empty-Line gets its special treatment
    // as well.
    QTest::newRow("upper-case names are lowered")
            << "<Body><Section><P>x</P><Empty-Line/></Section></Body>"
            << "<fb:body>\n  <fb:section>\n    <p>x</p>\n    <p></p>\n  </fb:section>\n</fb:body>";
    QTest::newRow("attributes copied in order under qualified names")
            << "<body><section id=\"a\" xml:lang=\"ru\" n=\"1\"/></body>"
            << "<fb:body>\n  <fb:section id=\"a\" xml:lang=\"ru\" "
               "n=\"1\"></fb:section>\n</fb:body>";
    // Inside a paragraph an unknown element is handled as inline: no line break or indentation is
    // put around it, since that would read as a space in the text.
    QTest::newRow("unknown element inside a paragraph")
            << "<body><p>a<foo x=\"1\">b</foo> c</p></body>"
            << "<fb:body>\n  <p>a<fb:foo x=\"1\">b</fb:foo> c</p>\n</fb:body>";
    // An HTML parser ignores the slash of a self-closing tag on an unknown element and would take
    // all that follows as its content.
    QTest::newRow("empty element gets an explicit end tag")
            << "<body><section><annotation/></section></body>"
            << "<fb:body>\n  <fb:section>\n    <fb:annotation></fb:annotation>\n  </fb:section>\n"
               "</fb:body>";
    QTest::newRow("text is escaped") << "<body><p>a &lt;b&gt; &amp; \"q\"</p></body>"
                                     << "<fb:body>\n  <p>a &lt;b&gt; &amp; \"q\"</p>\n</fb:body>";
    // The first character to escape comes after 27 ordinary ones, so a writer that copies long
    // runs at once must still stop at it and carry on after it.
    QTest::newRow("escaping after a long run of text")
            << "<body><p>Abcdefghijklmnopqrstuvwxyz &amp; more &lt;text&gt; follows here</p></body>"
            << "<fb:body>\n  <p>Abcdefghijklmnopqrstuvwxyz &amp; more &lt;text&gt; follows "
               "here</p>\n"
               "</fb:body>";
    // Quotes are escaped here, because they would end the attribute value; in text they stay as
    // they are.
    QTest::newRow("attribute of an inline element escaped")
            << "<body><p><style name=\"a&amp;b &quot;c&quot; &lt;d&gt;\">x</style></p></body>"
            << "<fb:body>\n  <p><span name=\"a&amp;b &quot;c&quot; "
               "&lt;d&gt;\">x</span></p>\n</fb:body>";
    QTest::newRow("comment inside a paragraph stays in place")
            << "<body><p>a<!-- c -->b<strong>d<!--e--></strong></p></body>"
            << "<fb:body>\n  <p>a<!-- c -->b<b>d<!--e--></b></p>\n</fb:body>";
    // The br for empty paragraphs is not given to empty inline elements.
    QTest::newRow("empty inline elements keep explicit end tags")
            << "<body><p>a<strong/><emphasis></emphasis><image l:href=\"#i\"/></p></body>"
            << "<fb:body>\n  <p>a<b></b><i></i><img src=\"#i\"></img></p>\n</fb:body>";
    // Not a place for text in FB2, but text of the book all the same.
    QTest::newRow("text directly in the root stays where it was") << "stray<body/>more"
                                                                  << "stray<fb:body></fb:body>more";
    // Between blocks the comment goes on a line of its own with the indentation of its neighbours.
    QTest::newRow("comment inside a section")
            << "<body><section><!-- note --><p>x</p></section></body>"
            << "<fb:body>\n  <fb:section>\n    <!-- note -->\n    <p>x</p>\n  </fb:section>\n"
               "</fb:body>";
    // The value is kept for the book, but under a name the page does not run as an event handler.
    QTest::newRow("event attribute is neutralised")
            << "<body><p onclick=\"alert(1)\">x</p></body>"
            << "<fb:body>\n  <p fb:unsafe-onclick=\"alert(1)\">x</p>\n</fb:body>";
    // The check ignores case, and the name is kept as the book spelled it behind the prefix.
    QTest::newRow("upper-case event attribute on a block")
            << "<body ONLOAD=\"x()\"/>"
            << "<fb:body fb:unsafe-ONLOAD=\"x()\"></fb:body>";
    QTest::newRow("javascript link is neutralised")
            << "<body><p><a l:href=\"javascript:alert(1)\">x</a></p></body>"
            << "<fb:body>\n  <p><a fb:unsafe-href=\"javascript:alert(1)\">x</a></p>\n</fb:body>";
    // Browsers skip leading spaces, tabs and line breaks in a URL when they look for its scheme,
    // so the check has to do the same. The value itself goes out unchanged, with the tab as a
    // character reference.
    QTest::newRow("script scheme hidden by case, space and tab")
            << "<body><p><a l:href=\" Java&#9;Script:alert(1)\">x</a></p></body>"
            << "<fb:body>\n  <p><a fb:unsafe-href=\" "
               "Java&#9;Script:alert(1)\">x</a></p>\n</fb:body>";
    QTest::newRow("vbscript link is neutralised")
            << "<body><p><a l:href=\"VBScript:x\">x</a></p></body>"
            << "<fb:body>\n  <p><a fb:unsafe-href=\"VBScript:x\">x</a></p>\n</fb:body>";
    // A data URL is judged by its type: HTML can carry script, while a PNG picture keeps its src
    // (see safeAttributeName).
    QTest::newRow("html data picture is neutralised")
            << "<body><image l:href=\"data:text/html,&lt;script&gt;\"/></body>"
            << "<fb:body>\n  <img "
               "fb:unsafe-src=\"data:text/html,&lt;script&gt;\"></img>\n</fb:body>";
    // Any attribute that takes a URL counts, not just href and src.
    QTest::newRow("script URL as a table background")
            << "<body><table background=\"javascript:x()\"><tr><td>c</td></tr></table></body>"
            << "<fb:body>\n  <table fb:unsafe-background=\"javascript:x()\">\n    <tr>\n"
               "      <td>c</td>\n    </tr>\n  </table>\n</fb:body>";
    // HTML ends a comment at once when its text starts with ">" or "->", so the img and the b
    // would become live elements. A space put before the text prevents that, and the rest of the
    // comment stays as it was.
    QTest::newRow("comment that would end early in the page")
            << "<body><!--><img src=x onerror=alert(1)>--><p>a<!---><b>x</b>--></p></body>"
            << "<fb:body>\n  <!-- ><img src=x onerror=alert(1)>-->\n"
               "  <p>a<!-- -><b>x</b>--></p>\n</fb:body>";
    // The second link starts with "#", so it has no scheme and what follows is just the name of a
    // target.
    QTest::newRow("ordinary links stay")
            << "<body><p><a l:href=\"http://example.org/\">w</a><a "
               "l:href=\"#javascript:\">n</a></p>"
               "</body>"
            << "<fb:body>\n  <p><a href=\"http://example.org/\">w</a><a href=\"#javascript:\">n</a>"
               "</p>\n</fb:body>";
}

// Only the markup is compared here, so a row whose book gives a warning would pass. Warnings are
// the business of repairWarnings().
void TestFbReadHandler::markup()
{
    QFETCH(QString, fb2);
    QFETCH(QString, body);

    const Result result = convert(QLatin1String(openRoot) + fb2 + QLatin1String("</FictionBook>"));
    QVERIFY(result.ok);
    QCOMPARE(bodyOf(result.html), body);
}

// Whole documents and the whole page text they give.
void TestFbReadHandler::page_data()
{
    QTest::addColumn<QString>("fb2");
    QTest::addColumn<QString>("html");

    QTest::newRow("skeleton")
            << "<?xml version=\"1.0\"?><FictionBook><body><p>x</p></body></FictionBook>"
            << headStart
                    + "  </head>\n  <body>\n    <fb:body>\n      <p>x</p>\n    </fb:body>\n"
                      "  </body>\n</html>";
    // The comment belongs between html and head, so the expected text writes those two lines
    // itself and takes headStart from its first script on.
    QTest::newRow("comment before the root goes ahead of head")
            << "<!-- made by hand --><FictionBook><body/></FictionBook>"
            << "<html>\n  <!-- made by hand -->\n  <head>\n"
                    + headStart.mid(headStart.indexOf(QLatin1String("    <script")))
                    + "  </head>\n  <body>\n    <fb:body></fb:body>\n  </body>\n</html>";
    // The texts are joined with nothing between them; the space before "i" is the book's own. The
    // third stylesheet comes after the description, when the head is already closed, and is
    // dropped.
    QTest::newRow("two stylesheets before the description are joined")
            << "<FictionBook><stylesheet type=\"text/css\">p {}</stylesheet>"
               "<stylesheet> i {}</stylesheet><description/>"
               "<stylesheet>lost {}</stylesheet></FictionBook>"
            << headStart
                    + "    <style type=\"text/css\" id=\"origin\">p {} i {}</style>\n  </head>\n"
                      "  <body>\n    <fb:description></fb:description>\n  </body>\n</html>";
    // HTML does not decode references inside a style element, so the text goes in unescaped.
    // Without the backslash, the end tag in the text would close the element and the script after
    // it would be run. CSS reads the escaped slash as a plain one.
    QTest::newRow("stylesheet text goes in raw, unable to close its element")
            << "<FictionBook><stylesheet>p &gt; i { content: \"&amp;\" "
               "}&lt;/style&gt;&lt;script&gt;"
               "</stylesheet><body/></FictionBook>"
            << headStart
                    + "    <style type=\"text/css\" id=\"origin\">p > i { content: \"&\" "
                      "}<\\/style>"
                      "<script></style>\n  </head>\n  <body>\n    <fb:body></fb:body>\n  </body>\n"
                      "</html>";
    // The text inside such an element goes with it, and what stands around it is joined: a and c
    // give "ac".
    QTest::newRow("elements inside a stylesheet are lost")
            << "<FictionBook><stylesheet>a<b>lost</b>c</stylesheet><body/></FictionBook>"
            << headStart
                    + "    <style type=\"text/css\" id=\"origin\">ac</style>\n  </head>\n"
                      "  <body>\n    <fb:body></fb:body>\n  </body>\n</html>";
    // The collapsing of white space in paragraphs does not apply to a stylesheet.
    QTest::newRow("stylesheet text keeps its line breaks and spaces")
            << "<FictionBook><stylesheet type=\"text/css\">\n  p  { color: red }\n\t.a{x:y;}\n"
               "</stylesheet><body/></FictionBook>"
            << headStart
                    + "    <style type=\"text/css\" id=\"origin\">\n  p  { color: red "
                      "}\n\t.a{x:y;}\n"
                      "</style>\n  </head>\n  <body>\n    <fb:body></fb:body>\n  </body>\n</html>";
    // White space after the body would put the HTML parser back into it.
    QTest::newRow("comments after the root follow the page body directly")
            << "<FictionBook><body/><!--in--></FictionBook>\n<!--after 1-->\n<!--after 2-->"
            << headStart
                    + "  </head>\n  <body>\n    <fb:body></fb:body>\n    <!--in-->\n  </body>"
                      "<!--after 1--><!--after 2--></html>";
    // Neither a binary nor a stylesheet brings the head and the body into being; that takes an
    // element like description or body. So html ends without content and is written as an empty
    // element.
    QTest::newRow("binaries only: empty html")
            << "<FictionBook><binary id=\"a\">AAAA</binary><stylesheet>p{}</stylesheet>"
               "</FictionBook>"
            << "<html/>";
    QTest::newRow("lower-case root in no namespace")
            << "<fictionbook><body/></fictionbook>"
            << headStart + "  </head>\n  <body>\n    <fb:body></fb:body>\n  </body>\n</html>";
    // The namespace is not checked, and the root's attributes do not reach the page.
    QTest::newRow("root in another namespace is accepted")
            << "<FictionBook xmlns=\"urn:other\" id=\"dropped\"><body/></FictionBook>"
            << headStart + "  </head>\n  <body>\n    <fb:body></fb:body>\n  </body>\n</html>";
}

void TestFbReadHandler::page()
{
    QFETCH(QString, fb2);
    QFETCH(QString, html);

    // The rows are whole documents with a root of their own, so openRoot is not put in front.
    const Result result = convert(fb2);
    QVERIFY(result.ok);
    QCOMPARE(result.html, html);
}

void TestFbReadHandler::binaries_data()
{
    QTest::addColumn<QString>("fb2");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<QByteArray>>("data");

    // The size is given because the data holds a zero byte, where a plain C string would end. It
    // counts the literal's closing zero too: 35 characters and one. As 36 is a multiple of three,
    // the base64 is 48 characters without padding.
    const QByteArray bytes("\x89PNG\r\n\x1a\n some bytes \x00\xff of a picture", 36);
    const QString base64 = QString::fromLatin1(bytes.toBase64());
    QString lines;
    // Pieces of seven make most line breaks fall inside a group of four characters, so decoding
    // line by line would give wrong bytes.
    for (int i = 0; i < base64.size(); i += 7)
        lines += base64.mid(i, 7) + QLatin1String("\n    ");

    QTest::newRow("unbroken base64")
            << "<binary id=\"p.png\" content-type=\"image/png\">" + base64 + "</binary>"
            << QStringList{"p.png"} << QList<QByteArray>{bytes};
    QTest::newRow("base64 over many lines")
            << "<binary content-type=\"image/png\" id=\"p.png\">\n    " + lines + "</binary>"
            << QStringList{"p.png"} << QList<QByteArray>{bytes};
    // Nothing in the book can refer to a binary without an id. It is dropped without a warning,
    // which binaries() checks by the count.
    QTest::newRow("binary without id is dropped") << "<binary content-type=\"image/png\">" + base64
                    + "</binary>" << QStringList() << QList<QByteArray>();
    // The first binary of an id is the one readers show; a later one is sent under a
    // fresh id at the end, which no binary of the book has.
    QTest::newRow("same id twice: the first keeps it, the later one gets a fresh id")
            << "<binary id=\"a\">QQ==</binary><body/><binary id=\"a\">Qg==</binary>"
            << QStringList{"a", "a_1"} << QList<QByteArray>{"A", "B"};
    // The second c.png cannot become c_1.png, as a later binary has that id, so it gets c_2.png
    // and the fourth gets c_3.png. Both are sent after the binaries that keep their ids, which is
    // why C comes before B.
    QTest::newRow("fresh id keeps the suffix and skips the ids of later binaries")
            << "<binary id=\"c.png\">QQ==</binary><binary id=\"c.png\">Qg==</binary>"
               "<binary id=\"c_1.png\">Qw==</binary><binary id=\"c.png\">RA==</binary>"
            << QStringList{"c.png", "c_1.png", "c_2.png", "c_3.png"}
            << QList<QByteArray>{"A", "C", "B", "D"};
    // Text that is not base64 would decode to bytes the book does not hold: it is kept
    // as it stands (see brokenBase64), the binary has no bytes.
    QTest::newRow("padding inside the text") << "<binary id=\"a\">QQ==QUJDRA==</binary>"
                                             << QStringList{"a"} << QList<QByteArray>{QByteArray()};
    QTest::newRow("line break inside a group of four")
            << "<binary id=\"a\">QUJD\nRE\nVG\tR0hJ</binary>" << QStringList{"a"}
            << QList<QByteArray>{"ABCDEFGHI"};
    // The bytes are not made up from the characters that do fit. The null array also tells
    // binaries() to expect a warning for this row.
    QTest::newRow("characters outside the alphabet")
            << "<binary id=\"a\">Q\u00e9UJD*R-E_V&#160;G</binary>" << QStringList{"a"}
            << QList<QByteArray>{QByteArray()};
    // The six characters are one whole group, ABC, and two more that hold the single byte D.
    QTest::newRow("padding left out")
            << "<binary id=\"a\">QUJDRA</binary>" << QStringList{"a"} << QList<QByteArray>{"ABCD"};
    // The text of the inner element is left out, and the pieces around it join to the one group
    // QUJD.
    QTest::newRow("elements inside a binary are ignored")
            << "<binary id=\"a\">QU<x>zz</x>JD</binary>" << QStringList{"a"}
            << QList<QByteArray>{"ABC"};
}

void TestFbReadHandler::binaries()
{
    QFETCH(QString, fb2);
    QFETCH(QStringList, names);
    QFETCH(QList<QByteArray>, data);

    const Result result = convert(QLatin1String(openRoot) + fb2 + QLatin1String("</FictionBook>"));
    QVERIFY(result.ok);
    // Checked first, so that the loop below cannot reach past the end of either list.
    QCOMPARE(result.binaries.size(), names.size());
    for (int i = 0; i < names.size(); ++i) {
        QCOMPARE(result.binaries.at(i).first, names.at(i));
        QCOMPARE(result.binaries.at(i).second, data.at(i));
    }
    QVERIFY(!result.html.contains(QLatin1String("binary")));
    // One warning for each binary that had to take a fresh id, and for each that is not
    // base64, which it names.
    QStringList fresh;
    for (int i = 0; i < names.size(); ++i) {
        const QString &name = names.at(i);
        // Works out from the row which warnings to expect. A name the source does not have as an
        // id must be a fresh one; of c.png, c_1.png, c_2.png and c_3.png these are the last two.
        // Null data stands for text that is not base64.
        if (!fb2.contains(QStringLiteral("id=\"%1\"").arg(name)) || data.at(i).isNull())
            fresh.append(name);
    }
    QCOMPARE(result.warnings.size(), fresh.size());
    for (int i = 0; i < fresh.size(); ++i) {
        const QString &warning = result.warnings.at(i);
        // Rows count from 1, so a 0 would mean a warning that has no place in the book.
        QVERIFY2(!warning.startsWith(QLatin1String("0:")), qPrintable(warning));
        QVERIFY2(warning.contains(QStringLiteral("\"%1\"").arg(fresh.at(i))), qPrintable(warning));
    }
}

// The text goes into the XML unescaped and must come back the same, so a row must not hold
// anything XML reads differently, like an ampersand or a carriage return.
void TestFbReadHandler::brokenBase64_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");

    QTest::newRow("whole groups") << "QUJD\n RE\tVG" << true;
    QTest::newRow("padded") << "QQ==" << true;
    // Three characters carry 18 bits, enough for two bytes, so the missing padding loses nothing.
    QTest::newRow("padding left out") << "QUI" << true;
    QTest::newRow("empty") << "" << true;
    // A single character after the last group carries six bits and cannot make a byte, so the text
    // must have been cut or damaged.
    QTest::newRow("one character left over") << "QUJDR" << false;
    QTest::newRow("one character left over after unbroken groups") << "QUJDRUZHSUpL\nR" << false;
    QTest::newRow("white space after the padding") << "QUJDRA==\n  " << true;
    // As real books have it: the padding makes no difference to the bytes.
    QTest::newRow("padding overdone") << "SuQmCC====" << true;
    QTest::newRow("padding short") << "QQ=" << true;
    // Padding marks the end of the data, so more text after it makes the whole binary invalid.
    QTest::newRow("text after the padding") << "QQ==QQ==" << false;
    // The characters "-" and "_" belong to the URL variant of base64, which is not accepted here.
    QTest::newRow("URL alphabet") << "QU-_" << false;
    QTest::newRow("punctuation") << "QU!JD" << false;
}

// The declared type goes on as it stands; text that is not base64 goes on exactly as it
// was, with no bytes and a warning that names the binary and its place.
void TestFbReadHandler::brokenBase64()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);

    const Result result = convert(QLatin1String(openRoot)
                                  + "<binary id=\"p\" content-type=\"application/x-thing\">" + text
                                  + "</binary></FictionBook>");
    QVERIFY(result.ok);
    QCOMPARE(result.binaries.size(), 1);
    QCOMPARE(result.types, QStringList{"p=application/x-thing"});
    if (valid) {
        // Qt's decoder skips white space and other characters it does not know and reports no
        // error, so it can give the expected bytes for valid text but cannot tell whether a text
        // is valid.
        QCOMPARE(result.binaries.first().second, QByteArray::fromBase64(text.toLatin1()));
        QVERIFY(result.texts.isEmpty());
        QVERIFY(result.warnings.isEmpty());
    } else {
        QVERIFY(result.binaries.first().second.isEmpty());
        // The line break in the row with unbroken groups must come through as well.
        QCOMPARE(result.texts, QStringList{"p:" + text});
        QCOMPARE(result.warnings.size(), 1);
        // In that row the leftover character is on the second line, yet the warning names row 1,
        // where the binary starts.
        QVERIFY2(result.warnings.first().startsWith("1:")
                         && result.warnings.first().contains("\"p\""),
                 qPrintable(result.warnings.first()));
    }
}

void TestFbReadHandler::repairWarnings_data()
{
    QTest::addColumn<QString>("fb2");
    QTest::addColumn<QString>("body");
    // What each warning says, in order.
    QTest::addColumn<QStringList>("warnings");

    // The inner link is written where it stood. The warning is needed because an HTML parser
    // closes the outer link when the inner one starts, so the page will not keep this nesting.
    QTest::newRow("link in a link")
            << "<body><p><a l:href=\"#a\">x<a l:href=\"#b\">y</a>z</a></p></body>"
            << "<fb:body>\n  <p><a href=\"#a\">x<a href=\"#b\">y</a>z</a></p>\n</fb:body>"
            << QStringList{"another link"};
    // The second half takes over the style but not the id, which would otherwise be in the page
    // twice. The empty line stands between the halves as an empty p of its own.
    QTest::newRow("empty line in a paragraph splits it")
            << "<body><p id=\"i\" style=\"s\">a<empty-line/>b</p></body>"
            << "<fb:body>\n  <p id=\"i\" fb:style=\"s\">a</p><p></p><p fb:style=\"s\">b</p>\n"
               "</fb:body>"
            << QStringList{"split in two"};
    // The inner paragraph is unwrapped first, which gives the spaces in "a b" and "c d". So there
    // is just one paragraph to split, and one warning.
    QTest::newRow("empty line in a paragraph in a paragraph")
            << "<body><p>a<p>b<empty-line/>c</p>d</p></body>"
            << "<fb:body>\n  <p>a b</p><p></p><p>c d</p>\n</fb:body>"
            << QStringList{"split in two"};
    // There is no text before the empty line, so the first half holds a br and no further p is
    // added for the line.
    QTest::newRow("empty line first: the first half is the empty line")
            << "<body><p><empty-line/>a</p></body>"
            << "<fb:body>\n  <p><br/></p><p>a</p>\n</fb:body>" << QStringList{"split in two"};
    // Nothing follows the empty line, so no paragraph is opened after it, and the p with the br
    // stands for it.
    QTest::newRow("empty line last: no second half")
            << "<body><p>a<empty-line/></p></body>"
            << "<fb:body>\n  <p>a</p><p><br/></p>\n</fb:body>" << QStringList{"split in two"};
    // Each empty line is a repair of its own: two empty paragraphs and two warnings.
    QTest::newRow("two empty lines") << "<body><p>a<empty-line/><empty-line/>b</p></body>"
                                     << "<fb:body>\n  <p>a</p><p></p><p></p><p>b</p>\n</fb:body>"
                                     << QStringList{"split in two", "split in two"};
    // The split is made only directly in a paragraph. Inside the strong the empty line becomes a
    // space, which still keeps a and b apart, and the warning says it was left out.
    QTest::newRow("empty line inside an inline element")
            << "<body><p><strong>a<empty-line/>b</strong></p></body>"
            << "<fb:body>\n  <p><b>a b</b></p>\n</fb:body>" << QStringList{"left out"};
    // As with two ids, a cell is not split, so the empty line is reduced to a space here too.
    QTest::newRow("empty line in a cell stays in it")
            << "<body><table><tr><td>a<empty-line/>b</td></tr></table></body>"
            << "<fb:body>\n  <table>\n    <tr>\n      <td>a b</td>\n    </tr>\n  </table>\n"
               "</fb:body>"
            << QStringList{"left out"};
    // HTML has no processing instructions, so they travel as comments that start with a question
    // mark. Hyphens and ">" are percent-encoded, since two hyphens and a ">" in the data would end
    // the comment early.
    QTest::newRow("processing instructions stay where they stood")
            << "<body><p>a<?x y-->z?>b</p><?page-break?></body>"
            << "<fb:body>\n  <p>a<!--?x y%2D%2D%3Ez-->b</p>\n  <!--?page%2Dbreak-->\n</fb:body>"
            << QStringList();
    // The question mark is doubled so that a real comment cannot be mistaken for a processing
    // instruction.
    QTest::newRow("a comment that starts like one")
            << "<body><!--?c--></body>"
            << "<fb:body>\n  <!--??c--></fb:body>" << QStringList();
    // The declaration is repeated on the inner element, so each element carries what its own names
    // need. The prefix fb: goes in front of the whole qualified name, which keeps the x.
    QTest::newRow("foreign names carry their declarations")
            << "<body><p xmlns:x=\"urn:x\" x:n=\"1\"><x:t>a</x:t></p></body>"
            << "<fb:body>\n  <p x:n=\"1\" xmlns:x=\"urn:x\"><fb:x:t xmlns:x=\"urn:x\">a</fb:x:t>"
               "</p>\n</fb:body>"
            << QStringList();
    // Inside code, tabs, line breaks and runs of spaces stay. The double spaces outside it still
    // collapse to one.
    QTest::newRow("white space of code as it stands")
            << "<body><p>a  <code> b\t  c\nd  </code>  e</p></body>"
            << "<fb:body>\n  <p>a <tt> b\t  c\nd  </tt> e</p>\n</fb:body>" << QStringList();
}

// Shapes the page cannot hold are repaired with a warning each, at the place of the
// repair; what the page can hold goes there as it stands.
void TestFbReadHandler::repairWarnings()
{
    QFETCH(QString, fb2);
    QFETCH(QString, body);
    QFETCH(QStringList, warnings);

    const Result result = convert(QLatin1String(openRoot) + fb2 + QLatin1String("</FictionBook>"));
    QVERIFY(result.ok);
    QCOMPARE(bodyOf(result.html), body);
    QCOMPARE(result.warnings.size(), warnings.size());
    for (int i = 0; i < warnings.size(); ++i) {
        // A row gives just a few words of each message, so the wording around them may change
        // without touching the tests.
        QVERIFY2(result.warnings.at(i).startsWith("1:")
                         && result.warnings.at(i).contains(warnings.at(i)),
                 qPrintable(result.warnings.at(i)));
    }
}

void TestFbReadHandler::binaryComments_data()
{
    QTest::addColumn<QString>("fb2");
    // "id@offset:text" for each comment, in order
    QTest::addColumn<QStringList>("comments");

    // The offset counts base64 characters before the comment: QUJD makes 4, RE brings it to 6 past
    // the line break, and VG to 8.
    QTest::newRow("at the start, inside and at the end")
            << "<binary id=\"a\"><!--s-->QUJD\n  RE<!-- m -->VG\n<!--e--></binary>"
            << QStringList{"a@0:s", "a@6: m ", "a@8:e"};
    // Two letters and the first padding character give 3. The second padding character makes 4,
    // and the asterisk adds nothing.
    QTest::newRow("padding counts, white space and other characters do not")
            << "<binary id=\"a\">Q Q=<!--p-->=*<!--q--></binary>" << QStringList{"a@3:p", "a@4:q"};
    // The fresh id is not known until the later binaries have been seen, so the comment has to
    // wait and be sent under a_1 and not a.
    QTest::newRow("a later binary of the same id takes its comments to its fresh id")
            << "<binary id=\"a\">QQ==</binary><binary id=\"a\">Qg<!--c-->==</binary>"
            << QStringList{"a_1@2:c"};
    QTest::newRow("a comment beside a binary stays out of it")
            << "<!--before--><binary id=\"a\">QQ==</binary><!--after-->" << QStringList();
}

void TestFbReadHandler::binaryComments()
{
    QFETCH(QString, fb2);
    QFETCH(QStringList, comments);

    QStringList got;
    QString html;
    FbMarkupWriter writer(&html);
    {
        FbReadHandler handler(writer);
        QObject::connect(&handler, &FbReadHandler::binaryComment,
                         [&](const QString &name, int offset, const QString &text) {
                             got.append(QStringLiteral("%1@%2:%3").arg(name).arg(offset).arg(text));
                         });
        FbSaxReader reader(&handler);
        // The empty body after the snippet makes sure there is a page, which the comments beside a
        // binary need to show up in.
        QVERIFY(reader.parse(QLatin1String(openRoot) + fb2
                             + QLatin1String("<body/></FictionBook>")));
    }
    QCOMPARE(got, comments);
    // The comments of a binary do not reach the page; those beside it do.
    for (const QString &comment : comments)
        QVERIFY2(!html.contains(comment.mid(comment.indexOf(QLatin1Char(':')) + 1) + "-->"),
                 qPrintable(html));
    // Checks both directions at once: in the first row 3 comments less 3 sent leaves none in the
    // page, in the last row 2 less 0 leaves both.
    QCOMPARE(html.count(QLatin1String("<!--")), fb2.count(QLatin1String("<!--")) - comments.size());
}

void TestFbReadHandler::safeAttributeName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

    // An id is not a URL, so its value does not matter, whatever it looks like.
    QTest::newRow("plain attribute") << "id"
                                     << "javascript:x"
                                     << "id";
    QTest::newRow("event attribute") << "onmouseover"
                                     << "x"
                                     << "fb:unsafe-onmouseover";
    // The part after the prefix is what is checked. An event attribute is renamed for its name
    // alone, even with an empty value.
    QTest::newRow("prefixed event attribute") << "x:onload"
                                              << ""
                                              << "fb:unsafe-x:onload";
    QTest::newRow("script link") << "href"
                                 << "javascript:void(0)"
                                 << "fb:unsafe-href";
    // A control character at the front and a line break inside the scheme do not keep a browser
    // from running it, so they must not hide it from the check.
    QTest::newRow("script hidden by control characters") << "src"
                                                         << "\x01java\nscript:x"
                                                         << "fb:unsafe-src";
    // SVG is a picture format that can contain script, so it is not let through with the other
    // pictures. The scheme is matched in upper case as well.
    QTest::newRow("svg data") << "href"
                              << "DATA:image/svg+xml;base64,AAAA"
                              << "fb:unsafe-href";
    QTest::newRow("url attribute of another name") << "formaction"
                                                   << "javascript:x"
                                                   << "fb:unsafe-formaction";
    QTest::newRow("picture data is harmless") << "src"
                                              << "data:image/png;base64,AAAA"
                                              << "src";
    QTest::newRow("fragment link") << "href"
                                   << "#n1"
                                   << "href";
    // Without a colon the word is no scheme but the start of a file name.
    QTest::newRow("relative path named javascript") << "href"
                                                    << "javascript.html"
                                                    << "href";
}

void TestFbReadHandler::safeAttributeName()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QCOMPARE(FbReadHandler::safeAttributeName(name, value), expected);
}

QTEST_MAIN(TestFbReadHandler)
#include "tst_fbreadhandler.moc"
