/*
 * Takes small FB2 books through the whole way of the editor: loadBook() reads the bytes into a
 * real web page and waits for it, savedFile() writes that page out again. roundTrip() looks for
 * exact pieces in the result and then lets a Python script compare both files. The two tests with
 * pictures make their PNG data on the spot and decode the saved base64 to compare the bytes. Rows
 * that do not use book() need a root or a description of their own.
 */
#include "fbsavefixture.h"

#include "fbtestsupport.h"

#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWebElement>
#include <QWebFrame>
#include <QWebView>
#include <QtTest>

namespace {

const QByteArray rootStart = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\" "
                             "xmlns:l=\"http://www.w3.org/1999/xlink\">\n";
const QByteArray description
        = "<description><title-info><genre>prose</genre><author><first-name>A</first-name>"
          "<last-name>B</last-name></author><book-title>T</book-title><lang>ru</lang>"
          "</title-info><document-info><author><nickname>n</nickname></author>"
          "<date>2020</date><id>1</id><version>1</version></document-info></description>\n";

// A book of the description above and `body` inside the root; `before` stands between
// the root's start and the description, `after` after the root's end.
QByteArray book(const QByteArray &body, const QByteArray &before = QByteArray(),
                const QByteArray &after = QByteArray())
{
    return rootStart + before + description + body + "\n</FictionBook>\n" + after;
}

// The book as Save writes it into a file, or a null string when the save fails.
QString savedFile(QWebView *view)
{
    // Saving through a device gives encoded bytes and not a QString, so the encoding is part of
    // the test. No codec is named, and the bytes are read as UTF-8.
    QBuffer copy;
    if (!copy.open(QIODevice::WriteOnly) || !FbSaveFixture::saveToDevice(view, &copy))
        return QString();
    return QString::fromUtf8(copy.data());
}

QString compareTool()
{
    // FB_SOURCE_DIR has to be a string literal from the build, as it is joined with the path at
    // compile time; the tool is run from the source tree.
    return QStringLiteral(FB_SOURCE_DIR "/tools/fb2-compare.py");
}

} // namespace

// Small books holding what the editing page once lost or moved: each is opened and
// saved, and the copy must hold the given pieces exactly and mean the same as the
// original by tools/fb2-compare.py.
class tst_FbKeepBook : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void roundTrip_data();
    void roundTrip();
    void duplicateBinaryIds();
    void commentsInBinary();

private:
    // Full path of python3, set before the first test; empty when there is none, and then
    // roundTrip() checks only the pieces.
    QString m_python;
};

void tst_FbKeepBook::initTestCase()
{
    m_python = QStandardPaths::findExecutable("python3");
}

void tst_FbKeepBook::roundTrip_data()
{
    QTest::addColumn<QByteArray>("fb2");
    QTest::addColumn<QStringList>("pieces");
    // The copy's structure differs on purpose: only every word, attribute and comment
    // must be the same.
    QTest::addColumn<bool>("textOnly");

    // Each element has a style value of its own, so a value that lands on the wrong element is
    // found too.
    QTest::newRow("style attribute where FB2 allows it")
            << book("<body><section><p style=\"color: red\">a</p><subtitle style=\"s\">b</subtitle>"
                    "<poem><stanza><v style=\"v\">c</v></stanza><text-author style=\"t\">d"
                    "</text-author></poem><table style=\"x\"><tr><th style=\"h\">e</th>"
                    "<td style=\"w\">f</td></tr></table></section></body>")
            << QStringList{"<p style=\"color: red\">a</p>",
                           "<subtitle style=\"s\">b</subtitle>",
                           "<v style=\"v\">c</v>",
                           "<text-author style=\"t\">d</text-author>",
                           "<table style=\"x\">",
                           "<th style=\"h\">e</th>",
                           "<td style=\"w\">f</td>"}
            << false;
    // The input has no white space in the table; the breaks and indents are the writer's. They
    // make the piece prove that col is a child of the table and stands ahead of the first row.
    QTest::newRow("col stays in its table")
            << book("<body><section><table><col span=\"2\" width=\"10\"/><tr><td>a</td><td>b</td>"
                    "</tr></table></section></body>")
            << QStringList{"<table>\n        <col span=\"2\" width=\"10\"/>\n        <tr>"}
            << false;
    // The piece runs across the root's end, so it fixes the side on which each of the three
    // comments stands as well as their order.
    QTest::newRow("comments after the root stay after it")
            << book("<body><section><p>a</p></section></body><!-- inside -->", QByteArray(),
                    "<!-- after one -->\n<!-- after two -->\n")
            << QStringList{"<!-- inside -->\n</FictionBook>\n<!-- after one -->\n<!-- after two "
                           "-->"}
            << false;
    // The comments cut each name into several texts. No space or line break may slip in between
    // when they are written, or the name would fall into two words. The shared description has no
    // comments, so this row brings its own.
    QTest::newRow("comment inside a word of the description")
            << rootStart
                    + "<description><title-info><genre>prose</genre><author><first-name>Iv"
                      "<!-- x -->an</first-name><last-name>Pe<!--y-->tr<!--z--></last-name>"
                      "</author><book-title>T</book-title><lang>ru</lang></title-info>"
                      "</description><body><section><p>a</p></section></body></FictionBook>"
            << QStringList{"<first-name>Iv<!-- x -->an</first-name>",
                           "<last-name>Pe<!--y-->tr<!--z--></last-name>"}
            << false;
    // Double spaces, the blank line and the missing space before '{' all have to survive, so the
    // text must not be trimmed or laid out anew on its way.
    QTest::newRow("stylesheet text as written")
            << book("<body><section><p>a</p></section></body>",
                    "<stylesheet type=\"text/css\">\n  p  { text-indent: 1em }\n\n"
                    "  .poem{margin:0 }\n</stylesheet>\n")
            << QStringList{"<stylesheet type=\"text/css\">\n  p  { text-indent: 1em }\n\n"
                           "  .poem{margin:0 }\n</stylesheet>"}
            << false;
    // The link has to stay as it is, and the address must not be taken for a picture to embed:
    // roundTrip() also checks that no binary was added.
    QTest::newRow("a qrc: picture is no picture of the book")
            << book("<body><section><p>a</p><image l:href=\"qrc:/js/jquery.js\"/></section></body>")
            << QStringList{"<image l:href=\"qrc:/js/jquery.js\"/>"} << false;
    // Five real books have these: the name of the author must not become body text.
    QTest::newRow("paragraphs inside text-author and subtitle are unwrapped")
            << book("<body><section><p>a</p><subtitle><p>Sub</p></subtitle><cite><p>q</p>"
                    "<text-author><p>Name</p><p>Surname</p></text-author></cite></section></body>")
            << QStringList{"<subtitle>Sub</subtitle>",
                           "<text-author>Name Surname</text-author>\n"
                           "      </cite>"}
            << true;
    // An id may be the target of a link.
    QTest::newRow("attributes of an unwrapped paragraph go to the element around it")
            << book("<body><section><p>See <a l:href=\"#n1\">him</a>.</p><cite><p>q</p>"
                    "<text-author><p id=\"n1\" xml:lang=\"ru\">Name</p></text-author></cite>"
                    "<subtitle id=\"s\">A<p id=\"n2\">B</p></subtitle></section></body>")
            << QStringList{"<text-author id=\"n1\" xml:lang=\"ru\">Name</text-author>",
                           "<subtitle id=\"s\">A</subtitle>", "<subtitle id=\"n2\">B</subtitle>"}
            << true;
    // The page's parser would move them out ahead of the table.
    QTest::newRow("text straight in a table row stays in the table, in a cell of its own")
            << book("<body><section><table><tr><td>a</td>b <emphasis>c</emphasis><td>d</td></tr>"
                    "e<tr><td>f</td></tr></table></section></body>")
            << QStringList{"<td>a</td>\n          <td>b <emphasis>c</emphasis></td>\n"
                           "          <td>d</td>",
                           "<tr>\n          <td>e</td>\n        </tr>"}
            << true;
    // No line break stands between the two in the piece: one added there would become part of the
    // text.
    QTest::newRow("text straight in the root stays between its children")
            << book("<body><section><p>a</p></section></body>stray") << QStringList{"</body>stray"}
            << true;
    // Names count by namespace: the copy has FB2 as its default namespace and xlink as l.
    QTest::newRow("FB2 elements under a prefix, xlink under another")
            << QByteArray(
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<fb:FictionBook xmlns:fb=\"http://www.gribuser.ru/xml/fictionbook/2.0\" "
                       "xmlns:xl=\"http://www.w3.org/1999/xlink\">\n<fb:description><fb:title-info>"
                       "<fb:genre>prose</fb:genre><fb:book-title>T</fb:book-title><fb:lang>ru</"
                       "fb:lang>"
                       "</fb:title-info></fb:description>\n<fb:body><fb:section><fb:p id=\"a\">See "
                       "<fb:a xl:href=\"#n1\" "
                       "xl:type=\"note\">1</fb:a>.</fb:p></fb:section></fb:body>"
                       "\n</fb:FictionBook>\n")
            << QStringList{"<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\" "
                           "xmlns:l=\"http://www.w3.org/1999/xlink\">",
                           "<p id=\"a\">See <a l:href=\"#n1\" l:type=\"note\">1</a>.</p>",
                           "</FictionBook>"}
            << false;
    // The word changes sides: it is ahead of the stylesheet in the input and after it, with a
    // space between, in the copy. So the row compares by text only.
    QTest::newRow("text in the root ahead of a stylesheet keeps the stylesheet")
            << book("<body><section><p>a</p></section></body>",
                    "early<stylesheet type=\"text/css\">p{color:red}</stylesheet>")
            << QStringList{"<stylesheet type=\"text/css\">p{color:red}</stylesheet> early"} << true;
}

void tst_FbKeepBook::roundTrip()
{
    QFETCH(QByteArray, fb2);
    QFETCH(QStringList, pieces);
    QFETCH(bool, textOnly);

    QScopedPointer<QWebView> view(FbSaveFixture::createView());
    QString error;
    QVERIFY2(FbSaveFixture::loadBook(view.data(), fb2, &error), qPrintable(error));
    const QString text = savedFile(view.data());
    QVERIFY(!text.isNull());
    for (const QString &piece : pieces)
        QVERIFY2(text.contains(piece), qPrintable(piece + "\nnot in\n" + text));
    // No book of the rows has a binary, so one in the copy could only have been made up by loading
    // or saving.
    QVERIFY2(!text.contains("<binary"), qPrintable(text));

    // The exact pieces are checked before this point, so they count even where the comparison has
    // to be skipped.
    if (m_python.isEmpty())
        QSKIP("python3, which runs the comparison tool, is not installed.");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString original = dir.filePath("original.fb2");
    const QString saved = dir.filePath("copy.fb2");
    // Each QFile is closed at the end of its turn, which writes out its buffer, so both files are
    // complete before the tool starts.
    for (const auto &file : {qMakePair(original, fb2), qMakePair(saved, text.toUtf8())}) {
        QFile out(file.first);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(file.second);
    }
    QProcess compare;
    QStringList args{compareTool(), original, saved};
    // The option has to follow the script's path: the arguments become tool, --text, original,
    // copy. Ahead of the path python3 would take it as its own.
    if (textOnly)
        args.insert(1, QStringLiteral("--text"));
    compare.start(m_python, args);
    // This is also false when python3 could not be started, so the exit code is read only from a
    // process that ended.
    QVERIFY(compare.waitForFinished(60000));
    QVERIFY2(compare.exitCode() == 0,
             qPrintable(QString::fromUtf8(compare.readAllStandardOutput()
                                          + compare.readAllStandardError())));
}

// Comments written inside the base64 text of a picture go back to the same place of
// the same bytes, which stay exact.
void tst_FbKeepBook::commentsInBinary()
{
    // A picture of many colours, long enough for several lines of base64.
    QImage image(16, 16, QImage::Format_RGB32);
    // With x and y up to 15 the channels reach 240, 240 and 225, all within a byte. The changing
    // colours keep the PNG from being packed too small for the check below.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 16, y * 16, (x * y) % 256));
    }
    const QByteArray picture = FbTest::pngBytes(image);
    QVERIFY(!picture.isEmpty());
    const QByteArray base64 = picture.toBase64();
    // The text is cut at 10 and at 76, so more than 160 characters leave a second full line and a
    // rest after the last cut.
    QVERIFY(base64.size() > 160);
    // The cuts are chosen for the writer's lines: 10 + 66 = 76 puts a comment exactly where the
    // first line is full, while the one after 10 stands inside a line. The line break after that
    // one belongs to the input alone and is not expected back.
    const QByteArray fb2 = book("<body><section><p>a</p><image l:href=\"#pic.png\"/></section>"
                                "</body>\n<binary id=\"pic.png\" content-type=\"image/png\">"
                                "<!-- first -->"
                                + base64.left(10) + "<!-- ten -->\n" + base64.mid(10, 66)
                                + "<!-- a line -->" + base64.mid(76) + "\n<!-- last --></binary>");
    QScopedPointer<QWebView> view(FbSaveFixture::createView());
    QString error;
    QVERIFY2(FbSaveFixture::loadBook(view.data(), fb2, &error), qPrintable(error));
    const QString text = savedFile(view.data());
    QVERIFY(!text.isNull());
    const QString start = QStringLiteral("<binary id=\"pic.png\" content-type=\"image/png\">\n");
    const int from = text.indexOf(start);
    QVERIFY2(from >= 0, qPrintable(text));
    const int end = text.indexOf(QLatin1String("</binary>"), from);
    const QString inside = text.mid(from + start.size(), end - from - start.size());
    // Lines of 76 characters, each comment after as many base64 characters as before.
    const QString expected = "<!-- first -->" + QString::fromLatin1(base64.left(10))
            + "<!-- ten -->" + QString::fromLatin1(base64.mid(10, 66)) + "\n<!-- a line -->";
    QVERIFY2(inside.startsWith(expected), qPrintable(inside));
    // The two spaces are what the writer puts ahead of the closing tag.
    QVERIFY2(inside.endsWith("\n<!-- last -->  "), qPrintable(inside));
    // Nothing of them beside the binary.
    QCOMPARE(text.count(QLatin1String("<!--")), 4);
    // The comments must go before decoding: fromBase64() skips signs outside its alphabet, but the
    // letters of "first" or "ten" belong to it and would be decoded as data. The pattern relies on
    // no comment here containing '>'.
    QString bytes = inside;
    bytes.remove(QRegularExpression(QStringLiteral("<!--[^>]*-->|\\s")));
    QCOMPARE(QByteArray::fromBase64(bytes.toLatin1()), picture);
}

// The first of two binaries with one id is the picture readers show; the later one is
// kept under a fresh id, and saved once the text shows it.
void tst_FbKeepBook::duplicateBinaryIds()
{
    // Different sizes and colours make the two byte arrays differ, so a mixed-up or doubled
    // picture cannot pass.
    const QByteArray first = FbTest::pngImage(2, 2, Qt::red);
    const QByteArray later = FbTest::pngImage(3, 3, Qt::blue);
    const QByteArray fb2 = book(
            "<body><section><p>a</p><image l:href=\"#pic.png\"/></section></body>\n"
            "<binary id=\"pic.png\" content-type=\"image/png\">"
            + first.toBase64() + "</binary>\n<binary id=\"pic.png\" content-type=\"image/png\">"
            + later.toBase64() + "</binary>");
    QScopedPointer<QWebView> view(FbSaveFixture::createView());
    QString error;
    QVERIFY2(FbSaveFixture::loadBook(view.data(), fb2, &error), qPrintable(error));
    // The edit is made in the loaded page itself, between reading and saving. The second pic.png
    // is expected under the id pic_1.png by now, and the added img makes the text use it.
    QWebFrame *frame = view->page()->mainFrame();
    // The text shows the later picture too, by the id the warning named.
    frame->findFirstElement("img").appendOutside("<img src=\"#pic_1.png\"></img>");
    const QString text = savedFile(view.data());
    QVERIFY(!text.isNull());
    // Finds a binary by its quoted id, so pic.png does not match pic_1.png. The result is empty
    // when there is none, which fails the comparison; line breaks in the base64 are skipped by
    // fromBase64().
    auto binary = [&text](const QString &id) {
        const QString start
                = QStringLiteral("<binary id=\"%1\" content-type=\"image/png\">").arg(id);
        const int from = text.indexOf(start);
        if (from < 0)
            return QByteArray();
        const int end = text.indexOf(QLatin1String("</binary>"), from);
        return QByteArray::fromBase64(
                text.mid(from + start.size(), end - from - start.size()).toLatin1());
    };
    QCOMPARE(binary("pic.png"), first);
    QCOMPARE(binary("pic_1.png"), later);
    // The links must come out in the order of the page, side by side in the section, each with its
    // own id.
    QVERIFY(text.contains("<image l:href=\"#pic.png\"/>\n      <image l:href=\"#pic_1.png\"/>"));
}

QTEST_MAIN(tst_FbKeepBook)
#include "tst_fbkeepbook.moc"
