/*
 * Checks FbTextPage, an editable QtWebKit page that holds a FictionBook document, by driving a
 * real engine instance and looking at the resulting DOM. Documents come in two ways: load() takes
 * ready page markup, while read() takes FictionBook XML as a string or device and reports back
 * later through signals. After that the tests move the caret, run scripts, type or paste, and
 * compare shapes, attributes, locations and emitted signals. Pages draw their base URL numbers
 * from one counter shared by the process, so the test on those numbers has to run before any other
 * page exists.
 */
#include "fbnetworkaccessmanager.h"
#include "fbstore.h"
#include "fbtestpage.h"
#include "fbtestsupport.h"
#include "fbtextpage.h"

#include <QBuffer>
#include <QClipboard>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMimeData>
#include <QPointer>
#include <QTcpServer>
#include <QWebSettings>
#include <QWebView>
#include <QtTest>

using namespace FbTestPage;

namespace {

// A page that records what page scripts write to the console (script errors included)
// and lets the test ask for navigation decisions.
class ConsolePage : public FbTextPage
{
public:
    using FbTextPage::acceptNavigationRequest;
    // One entry for each console message, as "source:line: text". Tests that expect no script to
    // run and no script error to occur require this list to stay empty.
    QStringList messages;

protected:
    void javaScriptConsoleMessage(const QString &message, int line, const QString &source) override
    {
        messages << QStringLiteral("%1:%2: %3").arg(source).arg(line).arg(message);
    }
};

// Wraps `body` in a minimal namespaced book; `extra` goes in front of the description, where a
// stylesheet element belongs. Both are inserted as raw markup, so the caller must escape text
// itself. The two-argument arg() replaces both markers in one pass, so a "%1" or "%2" inside the
// body is left alone.
QByteArray book(const QString &body, const QString &extra = QString())
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                          "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\""
                          " xmlns:l=\"http://www.w3.org/1999/xlink\">%2"
                          "<description><title-info><book-title>T</book-title></title-info>"
                          "</description><body>%1</body></FictionBook>")
            .arg(body, extra)
            .toUtf8();
}

// Waits for the next loadFinished. The spy is attached only here, so this works after read()
// because the load finishes later, from the event loop; a signal emitted before the call would be
// missed. The result says that the signal came, not what its success argument was.
bool waitLoad(QWebPage &page, int timeout = 20000)
{
    QSignalSpy spy(&page, &QWebPage::loadFinished);
    return spy.wait(timeout);
}

// Shows `page` in `view`, as a document window shows it, and reads the book `data`
// into it.
bool showBook(QWebView &view, ConsolePage *page, const QByteArray &data)
{
    view.setPage(page);
    view.resize(400, 300);
    view.show();
    page->read(QString::fromUtf8(data));
    return waitLoad(*page);
}

// Takes the number out of a page URL, or returns -1 for another scheme or a path that is not a
// number. For fb2:/12/ the path is "/12/", four characters long, so mid(1, 2) gives "12" and the
// result is 12.
int urlNumber(const QUrl &url)
{
    const QString path = url.path(); // "/N/"
    bool ok = false;
    const int n = path.mid(1, path.size() - 2).toInt(&ok);
    return url.scheme() == QLatin1String("fb2") && ok ? n : -1;
}

} // namespace

// Qt Test runs the private slots in the order of declaration, and a slot with a matching _data
// slot once for each row. baseUrls() has to stay first: a page created before it would use up
// numbers and shift the ones it expects.
class TestFbTextPage : public QObject
{
    Q_OBJECT

private slots:
    void baseUrls();
    void settings_data();
    void settings();
    void styleSheet();
    void initialDocument();
    void builders_data();
    void builders();
    void location_data();
    void location();
    void element_data();
    void element();
    void status_data();
    void status();
    void loggerTrace_data();
    void loggerTrace();
    void links_data();
    void links();
    void cleanAfterLoad();
    void cleanAfterTyping();
    void cleanAfterPaste_data();
    void cleanAfterPaste();
    void cleanerNotHiddenByNames();
    void pasteFromClipboard();
    void readXml();
    void readDevice();
    void readFailureKeepsDocument();
    void destroyedWhileReading();
    void noNetworkRequest();
    void bookScriptsDoNotRun();
    void corpus();
};

void TestFbTextPage::baseUrls()
{
    // The first page of the process takes fb2:/0/ for its empty document, its first
    // load fb2:/1/, and a later page the next numbers.
    FbTextPage first;
    QCOMPARE(first.mainFrame()->baseUrl(), QUrl("fb2:/0/"));
    QVERIFY(load(first, "<fb:body><p>a</p></fb:body>"));
    QCOMPARE(first.mainFrame()->baseUrl(), QUrl("fb2:/1/"));
    FbTextPage second;
    QCOMPARE(second.mainFrame()->baseUrl(), QUrl("fb2:/2/"));
    QVERIFY(load(first, "<fb:body><p>b</p></fb:body>"));
    QCOMPARE(first.mainFrame()->baseUrl(), QUrl("fb2:/3/"));
    // createUrl() is not a plain getter: each call uses up a number. This one takes 4, so the call
    // on the next line gets 5.
    QCOMPARE(FbTextPage::createUrl(), QUrl("fb2:/4/"));
    QCOMPARE(urlNumber(FbTextPage::createUrl()), 5);
}

void TestFbTextPage::settings_data()
{
    // The attribute travels as an int because a column type must be known to the meta-type system;
    // settings() casts it back to the enum.
    QTest::addColumn<int>("attribute");
    QTest::addColumn<bool>("value");

    QTest::newRow("images load") << int(QWebSettings::AutoLoadImages) << true;
    QTest::newRow("inspector available") << int(QWebSettings::DeveloperExtrasEnabled) << true;
    QTest::newRow("no java") << int(QWebSettings::JavaEnabled) << false;
    QTest::newRow("scripts on") << int(QWebSettings::JavascriptEnabled) << true;
    QTest::newRow("private browsing") << int(QWebSettings::PrivateBrowsingEnabled) << true;
    QTest::newRow("no plug-ins") << int(QWebSettings::PluginsEnabled) << false;
    QTest::newRow("zoom scales text only") << int(QWebSettings::ZoomTextOnly) << true;
}

void TestFbTextPage::settings()
{
    QFETCH(int, attribute);
    QFETCH(bool, value);
    FbTextPage page;
    const auto a = QWebSettings::WebAttribute(attribute);
    QCOMPARE(page.settings()->testAttribute(a), value);
    // The page's own settings, not the global ones.
    QWebSettings::globalSettings()->setAttribute(a, !value);
    // The global value is now the opposite of the expected one, so a page that merely inherited
    // its setting would fail here.
    QCOMPARE(page.settings()->testAttribute(a), value);
    // The global settings outlive this row, so the attribute goes back to its default before other
    // pages are created.
    QWebSettings::globalSettings()->resetAttribute(a);
    QCOMPARE(page.settings()->userStyleSheetUrl(), FbTextPage::styleUrl());
}

void TestFbTextPage::styleSheet()
{
    const QString url = FbTextPage::styleUrl().toString();
    // The style sheet is handed to the engine as a data URL, so it can be checked by cutting off
    // this prefix and decoding the base64 rest.
    const QString prefix = "data:text/css;charset=utf-8;base64,";
    QVERIFY(url.startsWith(prefix));
    const QString css
            = QString::fromLatin1(QByteArray::fromBase64(url.mid(prefix.size()).toLatin1()));
    QFile file(":style.css");
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString resource = QString::fromUtf8(file.readAll());
    QVERIFY(!resource.isEmpty());
    QVERIFY(css.startsWith(resource));
    // What follows the resource must be exactly this one generated rule. It shows a no-break space
    // and a grey pilcrow after each paragraph as generated content, which is not part of the
    // document text.
    QCOMPARE(css.mid(resource.size()),
             QString("p:after{display:inline;content:'\\A0\\B6';color:gray;}"));
    // A colon in an element name has to be escaped in a CSS selector, or it would start a
    // pseudo-class. The C++ literal doubles the backslash, so the sheet itself contains a single
    // one.
    QVERIFY(css.contains("fb\\:section { display: block;"));

    // The engine applies it: a section is a block with a green left border.
    FbTextPage page;
    QVERIFY(load(page, "<fb:body><fb:section id='s'><p>a</p></fb:section></fb:body>"));
    QWebElement s = page.doc().findFirst("#s");
    QCOMPARE(s.styleProperty("display", QWebElement::ComputedStyle), QString("block"));
    QCOMPARE(s.styleProperty("border-left-color", QWebElement::ComputedStyle),
             QString("rgb(0, 128, 0)"));
}

void TestFbTextPage::initialDocument()
{
    FbTextPage page;
    // A page is usable before anything is loaded: its constructor leaves one section with one
    // empty paragraph. The shape leaves out the fb: prefix of the element names.
    QCOMPARE(bodyShape(page), QString("body(section(p(br)))"));
    QVERIFY(page.isContentEditable());
    QVERIFY(page.manager());
    QVERIFY(page.manager()->store());
    QCOMPARE(page.manager()->count(), 0);
    // The manager that owns the picture store is also the one the engine sends its requests to;
    // this is how pictures of the book can be served without a network.
    QVERIFY(page.networkAccessManager() == page.manager());
    // No location script here: nothing at the caret.
    QCOMPARE(page.location(), QString());
    QVERIFY(page.current().isNull());
}

void TestFbTextPage::builders_data()
{
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("expected");

    // div() adds the fb: prefix to the name and inserts the content as it is, so calls can be
    // nested to build a tree.
    QTest::newRow("div") << FbTextPage::div("section", "x") << "<fb:section>x</fb:section>";
    QTest::newRow("nested") << FbTextPage::div("poem", FbTextPage::div("stanza", "v"))
                            << "<fb:poem><fb:stanza>v</fb:stanza></fb:poem>";
    // Without content the paragraph gets a line break, the same shape as the paragraph of a new
    // page.
    QTest::newRow("empty paragraph") << FbTextPage::p() << "<p><br/></p>";
    // The ampersand comes out unescaped: p() expects markup, and escaping plain text is up to the
    // caller.
    QTest::newRow("paragraph") << FbTextPage::p("a & b") << "<p>a & b</p>";
}

void TestFbTextPage::builders()
{
    QFETCH(QString, result);
    QFETCH(QString, expected);
    QCOMPARE(result, expected);
}

void TestFbTextPage::location_data()
{
    QTest::addColumn<QString>("selector");
    QTest::addColumn<QString>("expected");

    // Each part names an element and the zero-based index of the child element to enter next; -1
    // marks the end. Here HTML=1 enters the body after the head, BODY=2 the second fb:body after
    // the description and the first one, FB:BODY=1 the section after the title, and FB:SECTION=3
    // the paragraph after the title and two others.
    QTest::newRow("third paragraph of a section of the second body")
            << "#target"
            << "HTML=1,BODY=2,FB:BODY=1,FB:SECTION=3,P=-1";
    QTest::newRow("title of the first body") << "#t1"
                                             << "HTML=1,BODY=1,FB:BODY=0,FB:TITLE=0,P=-1";
    QTest::newRow("text inside emphasis") << "#em"
                                          << "HTML=1,BODY=2,FB:BODY=1,FB:SECTION=1,P=0,I=-1";
}

void TestFbTextPage::location()
{
    QFETCH(QString, selector);
    QFETCH(QString, expected);
    FbTextPage page;
    QVERIFY(load(page,
                 "<fb:description><fb:title-info><p>d</p></fb:title-info></fb:description>"
                 "<fb:body><fb:title><p id='t1'>Body one</p></fb:title></fb:body>"
                 "<fb:body><fb:title><p>Body two</p></fb:title><fb:section>"
                 "<fb:title><p>S</p></fb:title><p><i id='em'>first</i></p><p>second</p>"
                 "<p id='target'>third</p></fb:section></fb:body>"));
    // location() describes the place of the caret, so the caret has to be put into the element
    // first.
    QVERIFY(placeCaret(page, selector, 1));
    QCOMPARE(page.location(), expected);
    const FbTextElement target = page.doc().findFirst(selector);
    // The reverse direction: element() walks the string from the root and must end at the element
    // it was made from, which current() must return for the caret as well.
    QCOMPARE(page.element(expected), target);
    QCOMPARE(page.current(), target);
}

void TestFbTextPage::element_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("expected"); // shape of the result

    QTest::newRow("empty string") << ""
                                  << "null";
    // HTML=1 finds the body, but it has no child 99. The walk then gives a null element rather
    // than the last one it reached.
    QTest::newRow("index past the children") << "HTML=1,BODY=99"
                                             << "null";
    // The first two steps lead to the HTML body and then to fb:body; the negative index ends the
    // walk there, so the result is the fb:body itself.
    QTest::newRow("negative stops the walk") << "HTML=1,BODY=0,FB:BODY=-1"
                                             << "body#b(section#s(p#a,p#c))";
    // The walk may also end because the parts run out; the element reached last is the result. The
    // two scripts are the page's own.
    QTest::newRow("the head") << "HTML=0"
                              << "head(script,script)";
    QTest::newRow("second paragraph") << "HTML=1,BODY=0,FB:BODY=0,FB:SECTION=1"
                                      << "p#c";
    // Only the indexes 1, 0, 0, 1 count, so this reaches the same paragraph as the row above with
    // real names.
    QTest::newRow("tag names are not checked") << "X=1,Y=0,Z=0,W=1"
                                               << "p#c";
    // Dropping the empty parts leaves HTML=1 and BODY=0. If an empty part counted as a step, the
    // walk would end somewhere else.
    QTest::newRow("empty parts are dropped") << ",HTML=1,,BODY=0,"
                                             << "body#b(section#s(p#a,p#c))";
}

void TestFbTextPage::element()
{
    QFETCH(QString, location);
    QFETCH(QString, expected);
    FbTextPage page;
    QVERIFY(load(page,
                 "<fb:body id='b'><fb:section id='s'><p id='a'>a</p><p id='c'>c</p>"
                 "</fb:section></fb:body>"));
    QCOMPARE(shape(page.element(location)), expected);
}

void TestFbTextPage::status_data()
{
    QTest::addColumn<QString>("selector");
    QTest::addColumn<QString>("expected");

    // The status path drops the fb: prefix, and shows BODY once although fb:body lies inside the
    // HTML body.
    QTest::newRow("paragraph of a section") << "#p"
                                            << "/BODY/SECTION/P";
    QTest::newRow("title of a nested section") << "#tp"
                                               << "/BODY/SECTION/SECTION/TITLE/P";
    QTest::newRow("inside strong") << "#b"
                                   << "/BODY/SECTION/P/B";
    // A div is shown by its class, in the letter case of the attribute, while element names appear
    // in capitals.
    QTest::newRow("div shows its class") << "#d"
                                         << "/BODY/SECTION/image/P";
    QTest::newRow("poem verse") << "#v"
                                << "/BODY/SECTION/POEM/STANZA/P";
}

void TestFbTextPage::status()
{
    QFETCH(QString, selector);
    QFETCH(QString, expected);
    FbTextPage page;
    QVERIFY(load(page,
                 "<fb:body><fb:section><p id='p'>para <b id='b'>bold</b></p>"
                 "<fb:section><fb:title><p id='tp'>Title</p></fb:title></fb:section>"
                 "<div class='image'><p id='d'>in div</p></div>"
                 "<fb:poem><fb:stanza><p id='v'>verse</p></fb:stanza></fb:poem>"
                 "</fb:section></fb:body>"));
    // Attached after the load, so that signals emitted during the load are not recorded.
    QSignalSpy spy(&page, &FbTextPage::status);
    QVERIFY(placeCaret(page, selector, 1));
    // The signal may come while placeCaret() runs or later from the event loop. wait() sees only
    // new emissions, so the ones already recorded have to be checked first.
    QVERIFY(!spy.isEmpty() || spy.wait(2000));
    // One caret move may give several signals; the last one describes the final position.
    QCOMPARE(spy.last().at(0).toString(), expected);
}

void TestFbTextPage::loggerTrace_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("message");

    // The expected text includes the quotes that QDebug puts around a QString, and in the next row
    // the backslashes it puts before inner quotes.
    QTest::newRow("plain text") << "logger.trace('hello')"
                                << "\"hello\"";
    QTest::newRow("quotes are escaped") << "logger.trace('say \"hi\"')"
                                        << "\"say \\\"hi\\\"\"";
    QTest::newRow("cyrillic") << "logger.trace('\\u043a\\u043d\\u0438\\u0433\\u0430')"
                              << QString::fromUtf8("\"книга\"");
}

void TestFbTextPage::loggerTrace()
{
    QFETCH(QString, script);
    QFETCH(QString, message);
    FbTextPage page;
    QVERIFY(load(page, "<fb:body><p>a</p></fb:body>"));
    // This must come before the script runs. The test fails if no critical message with exactly
    // this text arrives, so no further comparison is needed.
    QTest::ignoreMessage(QtCriticalMsg, message.toUtf8().constData());
    page.mainFrame()->evaluateJavaScript(script);
}

void TestFbTextPage::links_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("message");

    // A clicked link is refused whatever its target, and the fragment of its URL is logged: "n1"
    // here, "part" for the external link. A link without a fragment logs an empty pair of quotes.
    QTest::newRow("note link") << "fb2:/1/#n1" << int(QWebPage::NavigationTypeLinkClicked) << false
                               << "\"n1\"";
    QTest::newRow("external link")
            << "http://example.org/page#part" << int(QWebPage::NavigationTypeLinkClicked) << false
            << "\"part\"";
    QTest::newRow("script link") << "javascript:alert(1)"
                                 << int(QWebPage::NavigationTypeLinkClicked) << false << "\"\"";
    // A load that is not a click has to be accepted, or the page could not show its own documents.
    // The empty message column means that nothing is to be logged, unlike the pair of quotes in
    // the row above.
    QTest::newRow("page load") << "fb2:/1/" << int(QWebPage::NavigationTypeOther) << true << "";
}

void TestFbTextPage::links()
{
    QFETCH(QString, url);
    QFETCH(int, type);
    QFETCH(bool, accepted);
    QFETCH(QString, message);
    ConsolePage page;
    if (!message.isEmpty())
        QTest::ignoreMessage(QtCriticalMsg, message.toUtf8().constData());
    // The decision is asked for directly, so nothing is really loaded and the external address is
    // not contacted.
    QCOMPARE(page.acceptNavigationRequest(page.mainFrame(), QNetworkRequest(QUrl(url)),
                                          QWebPage::NavigationType(type)),
             accepted);
}

void TestFbTextPage::cleanAfterLoad()
{
    FbTextPage page;
    QVERIFY(load(page,
                 "<fb:body><fb:section style='color: red'><p style='margin: 0'>a</p>"
                 "<p><span class='apple-style-span' style='font-size: 9px'>b</span></p>"
                 "<p id='c' fb:style='book style'>c</p></fb:section></fb:body>"));
    QCOMPARE(page.doc().findAll("[style]").count(), 0);
    // Only the style attribute goes; the span that carried it stays in place with its class.
    QCOMPARE(page.doc().findAll("span.apple-style-span").count(), 1);
    // The book's own style attribute, as the reader keeps it, is data of the book.
    QCOMPARE(page.doc().findFirst("#c").attribute("fb:style"), QString("book style"));
}

void TestFbTextPage::cleanAfterTyping()
{
    auto page = new ConsolePage;
    QWebView view;
    view.setPage(page);
    view.resize(600, 400);
    view.show();
    // Key events need a window that is really shown, and the view needs the focus before typing
    // starts.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(load(*page,
                 "<fb:body><fb:section><p id='a' fb:style='kept'>alpha</p></fb:section>"
                 "</fb:body>"));
    view.setFocus();
    // Offset 5 is the end of "alpha", so the typed letters are appended and the paragraph reads
    // "alphaxyz".
    QVERIFY(placeCaret(*page, "#a", 5));
    // With CSS formatting the engine puts the typing style into a style attribute.
    page->mainFrame()->evaluateJavaScript("document.execCommand('styleWithCSS', false, true);"
                                          "document.execCommand('foreColor', false, 'red');");
    QTest::keyClicks(&view, "xyz");
    QCOMPARE(page->doc().findFirst("#a").toPlainText(), QString("alphaxyz"));
    QCOMPARE(page->doc().findAll("[style]").count(), 0);

    // Formatting a selection the same way leaves no style either.
    QVERIFY(selectRange(*page, "#a", "#a"));
    // With a selection the command writes the style into the document at once, while the collapsed
    // caret above only kept it for the next typed letter.
    page->mainFrame()->evaluateJavaScript("document.execCommand('backColor', false, 'yellow');");
    // Typing replaces the selection, and the new letter would take over its style; the check below
    // covers this edit too.
    QTest::keyClicks(&view, "q");
    QCOMPARE(page->doc().findAll("[style]").count(), 0);
    // The attribute selector above does not match fb:style, and the cleaner must leave that
    // attribute alone as well.
    QCOMPARE(page->doc().findFirst("#a").attribute("fb:style"), QString("kept"));
    QVERIFY2(page->messages.isEmpty(), qPrintable(page->messages.join('\n')));
}

void TestFbTextPage::cleanAfterPaste_data()
{
    // `html` is the fragment to insert and `text` is what must still be readable in the section
    // afterwards: cleaning removes styles and script, not the words.
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text");

    QTest::newRow("styled spans") << "<span style=\"color: red; font-size: 30px\">red</span>"
                                     "<b style=\"font-weight: normal\">bold</b>"
                                  << "redbold";
    // The picture does not exist, so its error handler would fire by itself. ONLOAD in capitals
    // checks that handler names are matched in any letter case.
    QTest::newRow("event attributes")
            << "<span onclick=\"console.log('click')\" onmouseover=\"console.log('over')\">x</span>"
               "<img src=\"missing\" onerror=\"console.log('error ran')\" "
               "ONLOAD=\"console.log('load')\">"
            << "x";
    QTest::newRow("script element")
            << "<p>before</p><script>console.log('script ran')</script><p>after</p>"
            << "after";
    // The leading space and the tab inside "javascript" are ignored by browsers when they parse a
    // URL, so these would still be script URLs. Comparing the raw start of the attribute would not
    // catch them.
    QTest::newRow("script urls") << "<a href=\" javascript:console.log('link')\">l</a>"
                                    "<iframe src=\"javascript:console.log('frame ran')\"></iframe>"
                                    "<img src=\"jav&#x09;ascript:console.log('img')\">"
                                 << "l";
    // Script hidden deeper in foreign markup: the element lies inside svg, and the link uses
    // xlink:href instead of href.
    QTest::newRow("nested svg script")
            << "<span><svg><script>console.log('svg script')</script>"
               "<a xlink:href=\"javascript:console.log(1)\"><text>t</text></a></svg></span>"
            << "";
}

void TestFbTextPage::cleanAfterPaste()
{
    QFETCH(QString, html);
    QFETCH(QString, text);
    auto page = new ConsolePage;
    QWebView view;
    view.setPage(page);
    QVERIFY(load(*page,
                 "<fb:body><fb:section><p id='a'>one</p><p id='b'>two</p></fb:section>"
                 "</fb:body>"));
    QVERIFY(placeCaret(*page, "#b", 0));
    // The page keeps its own scripts in the head. This copy shows later that cleaning did not
    // touch them.
    const QString headBefore = page->doc().findFirst("head").toOuterXml();
    // The fragment has to become a JavaScript string literal. A JSON document needs an array or
    // object at the top, so the text is put into an array and the brackets are cut off again:
    // ["x"] becomes "x", with inner quotes escaped.
    page->mainFrame()->evaluateJavaScript(
            QStringLiteral("document.execCommand('insertHTML', false, %1)")
                    .arg(QString::fromUtf8(
                                 QJsonDocument(QJsonArray{html}).toJson(QJsonDocument::Compact))
                                 .mid(1)
                                 .chopped(1)));
    const FbTextElement content = page->doc().findFirst("fb\\:section");
    QVERIFY(content.toPlainText().contains(text));
    QCOMPARE(page->doc().findAll("[style]").count(), 0);
    // The search is limited to the body, because the scripts in the head are meant to be there.
    QCOMPARE(page->body().findAll("script, iframe").count(), 0);
    const QString markup = page->body().toOuterXml();
    // Looks for whitespace, "on", more letters and an equals sign, which is how an event attribute
    // appears in serialized markup; the markup is printed on failure.
    QVERIFY2(!markup.contains(
                     QRegularExpression("\\son\\w+=", QRegularExpression::CaseInsensitiveOption)),
             qPrintable(markup));
    QVERIFY2(!markup.contains("javascript", Qt::CaseInsensitive), qPrintable(markup));
    // The page's own scripts stay.
    QCOMPARE(page->doc().findFirst("head").toOuterXml(), headBefore);
    QCOMPARE(page->doc().findAll("head script").count(), 2);
    // Give pictures and frames time to fail or load: nothing may run.
    QTest::qWait(200);
    QVERIFY2(page->messages.isEmpty(), qPrintable(page->messages.join('\n')));
}

void TestFbTextPage::cleanerNotHiddenByNames()
{
    // Elements named like the cleaner become window properties; it is installed anyway.
    ConsolePage page;
    QVERIFY(load(page,
                 "<fb:body><fb:section><p id='fbFixContents'>a</p>"
                 "<a name='fbFixContents'>b</a><p id='c'>c</p></fb:section></fb:body>"));
    // Checking that the name is a function matters because the paragraph and the anchor above
    // would otherwise give an element or a collection under it.
    QCOMPARE(page.mainFrame()->evaluateJavaScript("typeof fbFixContents").toString(),
             QString("function"));
    QVERIFY(placeCaret(page, "#c", 1));
    // The cleaner must not only be there but still be called after an edit, so the inserted
    // onclick has to disappear.
    page.mainFrame()->evaluateJavaScript(
            "document.execCommand('insertHTML', false, '<b onclick=\"x()\">x</b>')");
    QCOMPARE(page.doc().findAll("[onclick]").count(), 0);
}

void TestFbTextPage::pasteFromClipboard()
{
    auto page = new ConsolePage;
    QWebView view;
    view.setPage(page);
    view.show();
    QVERIFY(load(*page, "<fb:body><fb:section><p id='a'>one</p></fb:section></fb:body>"));
    // The clipboard takes ownership of this object in setMimeData(), so it is not deleted here.
    auto data = new QMimeData;
    data->setHtml("<p style='color: red' onmouseover='console.log(1)'>pasted <b style='font-size: "
                  "40px'>bold</b></p><script>console.log('ran')</script>"
                  "<img src='x' onerror='console.log(2)'>");
    data->setText("pasted bold");
    QApplication::clipboard()->setMimeData(data);
    // Some platform plug-ins do not hand the data back; without HTML on the clipboard there is
    // nothing to test.
    if (!QApplication::clipboard()->mimeData()->hasHtml())
        QSKIP("This platform has no clipboard.");
    view.setFocus();
    QVERIFY(placeCaret(*page, "#a", 3));
    // Uses the engine's own paste action, so the cleaner is tested on the path a user takes and
    // not only on insertHTML.
    page->triggerAction(QWebPage::Paste);
    QVERIFY(page->body().toPlainText().contains("pasted"));
    QCOMPARE(page->doc().findAll("[style], [onmouseover], [onerror], body script").count(), 0);
    // The picture's source does not exist; the delay gives its error handler time to write to the
    // console if it had survived.
    QTest::qWait(200);
    QVERIFY2(page->messages.isEmpty(), qPrintable(page->messages.join('\n')));
}

void TestFbTextPage::readXml()
{
    FbTextPage page;
    QSignalSpy status(&page, &FbTextPage::status);
    // This call uses up one number itself, so the read below must get the next: if it returns 7,
    // the page ends up at fb2:/8/. A relative check works however many pages earlier tests made.
    const int before = urlNumber(FbTextPage::createUrl());
    page.read(
            QString::fromUtf8(book("<section><title><p>Chapter</p></title><p>Text</p></section>")));
    QVERIFY(waitLoad(page));
    QCOMPARE(urlNumber(page.mainFrame()->baseUrl()), before + 1);
    QCOMPARE(bodyShape(page),
             QString("description(title-info(book-title)),body(section(title(p),p))"));
    // The caret stands at the start of the body and the logger is there.
    QVERIFY(caretAtStart(page.doc().findFirst("fb\\:body")));
    QCOMPARE(page.mainFrame()->evaluateJavaScript("typeof logger.trace").toString(),
             QString("function"));
    // BODY=1 because the description is child 0 of the HTML body. The start of the text is the
    // paragraph in the title of the first section.
    QCOMPARE(page.location(), QString("HTML=1,BODY=1,FB:BODY=0,FB:SECTION=0,FB:TITLE=0,P=-1"));
}

void TestFbTextPage::readDevice()
{
    // A one-pixel picture in the book's binaries is shown from the page's store.
    const QByteArray png = FbTest::pngImage(3, 2);
    const QString binary
            = QStringLiteral("<binary id=\"pic.png\" content-type=\"image/png\">%1</binary>")
                      .arg(QString::fromLatin1(png.toBase64()));
    // book() has no place for binaries, so the element is inserted before the closing root tag,
    // after the body. The picture refers to its id with a leading "#".
    QByteArray data = book("<section><p>Text</p><image l:href=\"#pic.png\"/></section>");
    data.replace("</FictionBook>", binary.toUtf8() + "</FictionBook>");

    FbTextPage page;
    auto device = new QBuffer;
    // QBuffer ignores setData() once it is open, so the data goes in first.
    device->setData(data);
    QVERIFY(device->open(QIODevice::ReadOnly));
    QPointer<QBuffer> watch(device);
    // The page takes over the device, so it has to be on the heap and must not be used after this
    // call; `watch` only observes its deletion.
    page.read(device);
    QVERIFY(waitLoad(page));
    QCOMPARE(page.manager()->count(), 1);
    // The width is 3 only once the picture has been fetched and decoded, which may happen a little
    // later, so the check is repeated until it holds.
    QTRY_COMPARE(page.mainFrame()->evaluateJavaScript("document.images[0].naturalWidth").toInt(),
                 3);
    // The reader owned the device and has deleted it.
    QTRY_VERIFY(watch.isNull());
}

void TestFbTextPage::readFailureKeepsDocument()
{
    FbTextPage page;
    QVERIFY(load(page, "<fb:body><fb:section><p id='a'>kept</p></fb:section></fb:body>"));
    // A full copy of the markup: a failed read must leave the old document exactly as it was, not
    // replaced or half filled.
    const QString before = page.doc().toOuterXml();
    QSignalSpy fatal(&page, &FbTextPage::fatal);
    QSignalSpy error(&page, &FbTextPage::error);
    QSignalSpy loaded(&page, &QWebPage::loadFinished);
    // Well-formed XML, but its root is not a FictionBook. Either of the two signals is accepted as
    // the report.
    page.read(QStringLiteral("<html><body>not a book</body></html>"));
    QTRY_VERIFY(fatal.count() + error.count() > 0);
    // Gives a load that should not happen time to show up before the counter is checked.
    QTest::qWait(50);
    QCOMPARE(loaded.count(), 0);
    QCOMPARE(page.doc().toOuterXml(), before);

    // The second kind of failure: the root is right, but the paragraph is never closed, so the XML
    // itself is malformed.
    page.read(QStringLiteral("<FictionBook><body><p>unclosed</body></FictionBook>"));
    QTRY_VERIFY(fatal.count() + error.count() > 1);
    QTest::qWait(50);
    QCOMPARE(page.doc().toOuterXml(), before);
}

void TestFbTextPage::destroyedWhileReading()
{
    // The book is made long so that reading it is likely to be still under way when the page is
    // deleted.
    QString text;
    for (int i = 0; i < 20000; ++i)
        text += QStringLiteral("<p>Paragraph %1 of a long book.</p>").arg(i);
    const QString xml = QString::fromUtf8(book("<section>" + text + "</section>"));
    auto page = new FbTextPage;
    QPointer<FbTextPage> watch(page);
    page->read(xml);
    // Deleted right after read(), before control returns to the event loop, so results queued for
    // the page find it gone.
    delete page;
    // The reader finishes on its own; nothing arrives at the destroyed page.
    QTest::qWait(1500);
    QVERIFY(watch.isNull());
}

void TestFbTextPage::noNetworkRequest()
{
    QTcpServer server;
    // No port is given, so the system picks a free one; the book's addresses are built from it.
    QVERIFY(server.listen(QHostAddress::LocalHost));
    QSignalSpy connections(&server, &QTcpServer::newConnection);
    const QString remote = QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort());
    // The book names the server in four places: a link, a picture, a style sheet import and a
    // background image. arg() fills in every %1 of a template at once.
    const QByteArray data
            = book(QStringLiteral("<section><p>Text <a l:href=\"%1link\">link</a></p>"
                                  "<image l:href=\"%1picture.png\"/></section>")
                           .arg(remote),
                   QStringLiteral("<stylesheet type=\"text/css\">@import url(%1style.css);"
                                  " p { background: url(%1back.png); }</stylesheet>")
                           .arg(remote));
    auto page = new ConsolePage;
    QWebView view;
    QVERIFY(showBook(view, page, data));
    // The picture element and the style sheet with its addresses are still in the page, so the
    // lack of connections does not come from having dropped them.
    QCOMPARE(page->doc().findAll("img").count(), 1);
    QVERIFY(page->doc().findFirst("style#origin").toPlainText().contains(remote));
    QVERIFY(!connections.wait(1000));
    // wait() reports only connections made during that second; the count also covers those made
    // while the book was loading.
    QCOMPARE(connections.count(), 0);
}

void TestFbTextPage::bookScriptsDoNotRun()
{
    // Attributes and elements of a book that would run script in a browser stay data.
    const QByteArray data = book(
            "<section><p onclick=\"console.log('click')\" onmouseover=\"console.log('over')\">"
            "Text <a l:href=\"javascript:console.log('link')\">link</a></p>"
            "<image l:href=\"#missing\" onerror=\"console.log('error ran')\"/>"
            "<image l:href=\"javascript:console.log('src')\"/>"
            "<script>console.log('script ran')</script></section>");
    auto page = new ConsolePage;
    QWebView view;
    QVERIFY(showBook(view, page, data));
    QVERIFY(page->body().toPlainText().contains("Text"));
    QCOMPARE(page->doc().findAll("body script").count(), 0);
    const QString markup = page->body().toOuterXml();
    QVERIFY2(!markup.contains(
                     QRegularExpression("\\son\\w+=", QRegularExpression::CaseInsensitiveOption)),
             qPrintable(markup));
    // Only plain href and src attributes count, since those are the ones the engine follows. The
    // whitespace in the pattern keeps prefixed attributes such as l:href from matching, so a value
    // may be kept there as data.
    QVERIFY2(!markup.contains(QRegularExpression("\\s(href|src)=\"javascript:")),
             qPrintable(markup));
    QTest::qWait(200);
    QVERIFY2(page->messages.isEmpty(), qPrintable(page->messages.join('\n')));
}

void TestFbTextPage::corpus()
{
    FB_REQUIRE_CORPUS();
    int loaded = 0;
    for (const FbCorpusBook &b : FbTest::corpus()) {
        // Books that are not well-formed would be reported as errors, and the checks below demand
        // that there are none.
        if (!b.xmlWellFormed)
            continue;
        ConsolePage page;
        QSignalSpy errors(&page, &FbTextPage::error);
        QSignalSpy fatals(&page, &FbTextPage::fatal);
        // Created without a parent and never deleted here, because read() takes over the device.
        auto file = new QFile(b.path);
        QVERIFY2(file->open(QIODevice::ReadOnly), qPrintable(b.name));
        page.read(file);
        QVERIFY2(waitLoad(page), qPrintable(b.name));
        QVERIFY2(errors.isEmpty() && fatals.isEmpty(), qPrintable(b.name));
        QVERIFY2(!page.body().isNull(), qPrintable(b.name));
        // The page scripts are there and run.
        QCOMPARE(page.mainFrame()
                         ->evaluateJavaScript(
                                 "typeof jQuery + typeof location + typeof fbFixContents")
                         .toString(),
                 QString("functionfunctionfunction"));
        // The result does not matter: the call makes the location script run on a real book, and
        // an error in it would show in the messages checked next.
        page.location();
        QVERIFY2(page.messages.isEmpty(), qPrintable(b.name + ": " + page.messages.join('\n')));
        ++loaded;
    }
    // If every book were skipped, the loop would check nothing and the test would pass without
    // meaning; at least one has to be loaded.
    QVERIFY(loaded > 0);
}

// Creates the QApplication that the views and the clipboard need. The moc file is included
// afterwards because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestFbTextPage)
#include "tst_fbtextpage.moc"
