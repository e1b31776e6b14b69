#include "fbnetworkaccessmanager.h"
#include "fbreadthread.h"
#include "fbstore.h"
#include "fbtestreader.h"
#include "fbtestsupport.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QWebFrame>
#include <QWebPage>
#include <QWebSettings>
#include <QtTest>

// Receives the reader's result like the text page and shows it in a web page with
// scripts on and the document's own network manager, as the editor does.
class SafetyPage : public FbTestReaderPage
{
    Q_OBJECT

public:
    SafetyPage()
    {
        m_web.setNetworkAccessManager(m_manager);
        m_web.settings()->setAttribute(QWebSettings::JavascriptEnabled, true);
    }

    QWebPage m_web;
    QPointer<FbNetworkAccessManager> m_manager = new FbNetworkAccessManager(this);
    int loads = 0;

    // Loads `html` as the page does and waits for it.
    bool load(const QString &html, FbStore *store = nullptr)
    {
        QSignalSpy finished(&m_web, &QWebPage::loadFinished);
        const QUrl base(QStringLiteral("fb2:/%1/").arg(++loads));
        m_manager->setStore(base, store);
        m_web.mainFrame()->setHtml(html, base);
        // A page without pictures may finish before setHtml returns.
        return !finished.isEmpty() || finished.wait(10000);
    }
    QVariant eval(const QString &script) { return m_web.mainFrame()->evaluateJavaScript(script); }
};

namespace {

bool readBook(SafetyPage &page, const QByteArray &fb2)
{
    FbReadThread::execute(&page, QString(), FbTest::readBuffer(fb2));
    if (!QTest::qWaitFor([&]() { return !page.store.isNull(); }, 10000))
        return false;
    return page.load(page.text, page.store);
}

const char *const bookStart = "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\" "
                              "xmlns:l=\"http://www.w3.org/1999/xlink\"><body><section>";
const char *const bookEnd = "</section></body></FictionBook>";

} // namespace

class TestFbReadSafety : public QObject
{
    Q_OBJECT

private slots:
    void scriptsFromTheBookDoNotRun_data();
    void scriptsFromTheBookDoNotRun();
    void openingABookMakesNoNetworkRequest();
};

// Each payload sets window.hit when its script runs, on its own or on a click of
// the first link of the page.
void TestFbReadSafety::scriptsFromTheBookDoNotRun_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("raw");

    QTest::newRow("error handler of a picture")
            << QByteArray("<image l:href=\"#missing\" onerror=\"window.hit=1\"/>")
            << "<img src=\"#missing\" onerror=\"window.hit=1\">";
    QTest::newRow("load handler of a paragraph's picture")
            << QByteArray("<p>x<image l:href=\"#pic\" ONLOAD=\"window.hit=1\"/></p>")
            << "<p>x<img src=\"#pic\" onload=\"window.hit=1\"></p>";
    QTest::newRow("javascript link")
            << QByteArray("<p><a l:href=\"javascript:window.hit=1\">click</a></p>")
            << "<p><a href=\"javascript:window.hit=1\">click</a></p>";
    QTest::newRow("javascript link hidden by case and white space")
            << QByteArray("<p><a l:href=\" JaVa&#10;script:window.hit=1\">click</a></p>")
            << "<p><a href=\" JaVa&#10;script:window.hit=1\">click</a></p>";
    QTest::newRow("comment ending early")
            << QByteArray("<!--><img src=\"#missing\" onerror=\"window.hit=1\">--><p>x</p>")
            << "<!--><img src=\"#missing\" onerror=\"window.hit=1\">--><p>x</p>";
    QTest::newRow("markup in text")
            << QByteArray("<p>&lt;img src=\"#missing\" onerror=\"window.hit=1\"&gt;</p>")
            << "<p><img src=\"#missing\" onerror=\"window.hit=1\"></p>";
}

void TestFbReadSafety::scriptsFromTheBookDoNotRun()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, raw);

    const QString probe = QStringLiteral("(function(){var a=document.querySelector('a'); if (a) "
                                         "a.click(); return window.hit;})()");

    // The same payload placed straight into a page runs: the check can see a hit.
    SafetyPage control;
    FbStore *pictures = new FbStore;
    pictures->binary(QStringLiteral("pic"), QByteArray::fromBase64("R0lGODlhAQABAAAAACw="));
    QVERIFY(control.load(QStringLiteral("<html><body>") + raw + QStringLiteral("</body></html>"),
                         pictures));
    QTRY_COMPARE(control.eval(probe).toInt(), 1);

    SafetyPage page;
    const QByteArray book = bookStart + content + bookEnd
            + "<binary id=\"pic\" content-type=\"image/gif\">R0lGODlhAQABAAAAACw=</binary>"
              "</FictionBook>";
    QByteArray fb2 = book;
    fb2.replace(QByteArray(bookEnd) + "<binary", QByteArray("</section></body><binary"));
    QVERIFY(readBook(page, fb2));
    // Give load handlers and a clicked link the time they would need.
    QTest::qWait(200);
    QVERIFY(!page.eval(probe).isValid() || page.eval(probe).isNull());
}

void TestFbReadSafety::openingABookMakesNoNetworkRequest()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    const QByteArray remote = "http://127.0.0.1:" + QByteArray::number(server.serverPort());
    SafetyPage page;
    const QByteArray fb2 = "<FictionBook xmlns:l=\"http://www.w3.org/1999/xlink\">"
                           "<stylesheet>@import url("
            + remote + "/style.css); p { background: url(" + remote
            + "/bg.png) }</stylesheet><body><section>"
              "<image l:href=\""
            + remote
            + "/picture.png\"/>"
              "<table background=\""
            + remote
            + "/table.png\"><tr><td>x</td></tr></table>"
              "</section></body></FictionBook>";
    // A page waiting for remote resources would not finish loading.
    const bool loaded = readBook(page, fb2);
    QTest::qWait(300);
    QVERIFY(!server.hasPendingConnections());
    QVERIFY(!server.waitForNewConnection(100));
    QVERIFY(loaded);
}

QTEST_MAIN(TestFbReadSafety)
#include "tst_fbreadsafety.moc"
