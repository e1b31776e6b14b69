/*
 * Drives a real FbTextPage inside a QWebView so that tests can load a book and write it back out.
 * Markup goes straight to the page, while FB2 bytes and XML text go through the page's read() and
 * share one wait loop. Saving runs an FbSaveHandler over an FbXmlWriter bound to the view, so a
 * load has to finish first. The waits spin the event loop, which needs a running application
 * object.
 */
#include "fbsavefixture.h"

#include "fbnetworkaccessmanager.h"
#include "fbsavehandler.h"
#include "fbstore.h"
#include "fbtextpage.h"
#include "fbxmlwriter.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QTest>
#include <QWebFrame>
#include <QWebView>

namespace FbSaveFixture {

QWebView *createView()
{
    auto view = new QWebView;
    view->setPage(new FbTextPage(view));
    return view;
}

FbTextPage *page(QWebView *view)
{
    return qobject_cast<FbTextPage *>(view->page());
}

bool loadMarkup(QWebView *view, const QString &markup, FbStore *store)
{
    // The spy must exist before html() is called, or a load that finishes inside that call would
    // go unrecorded.
    QSignalSpy loaded(view->page(), &QWebPage::loadFinished);
    page(view)->html(markup, store ? store : new FbStore);
    // A page without sub-resources may finish loading before setHtml returns.
    return (!loaded.isEmpty() || loaded.wait(5000)) && loaded.first().first().toBool();
}

namespace {

// Starts the read through `start` and waits until the page has loaded the book.
template<typename Start>
bool waitForBook(QWebView *view, Start start, QString *error)
{
    FbTextPage *page = FbSaveFixture::page(view);
    bool arrived = false;
    bool loaded = false;
    QString message;
    // Declared after the locals the lambdas capture, so it is destroyed first and cuts the
    // connections before those references dangle.
    QObject context;
    // The page swaps in the reader's store just before it loads the book.
    QObject::connect(page->manager()->store(), &QObject::destroyed, &context,
                     [&arrived] { arrived = true; });
    // A load that finishes while the old store still exists is not the book's and is ignored.
    QObject::connect(page, &QWebPage::loadFinished, &context, [&](bool ok) {
        if (arrived)
            loaded = ok;
    });
    // Row 3, column 7 and "bad tag" give "3:7: bad tag"; a later message replaces an earlier one.
    auto fail = [&message](int row, int col, const QString &msg) {
        message = QStringLiteral("%1:%2: %3").arg(row).arg(col).arg(msg);
    };
    QObject::connect(page, &FbTextPage::error, &context, fail);
    QObject::connect(page, &FbTextPage::fatal, &context, fail);

    start(page);
    // Gives up after 300 waits of 20 ms, about 6 seconds; any message ends the wait early.
    for (int i = 0; i < 300 && !loaded && message.isEmpty(); ++i)
        QTest::qWait(20);
    // Success clears the error text even if a message was also recorded.
    if (error)
        *error = loaded ? QString() : (message.isEmpty() ? QStringLiteral("timeout") : message);
    return loaded;
}

} // namespace

bool loadBook(QWebView *view, const QByteArray &fb2, QString *error)
{
    return waitForBook(
            view,
            [&fb2](FbTextPage *page) {
                auto buffer = new QBuffer;
                // QBuffer ignores setData() while open, so the bytes go in first.
                buffer->setData(fb2);
                buffer->open(QIODevice::ReadOnly);
                page->read(buffer);
            },
            error);
}

bool loadXml(QWebView *view, const QString &xml, QString *error)
{
    return waitForBook(
            view, [&xml](FbTextPage *page) { page->read(xml); }, error);
}

QString saveToString(QWebView *view, int *anchor, int *focus)
{
    QString text;
    FbXmlWriter writer(view, &text);
    FbSaveHandler handler(&writer);
    if (!handler.save())
        return QString();
    // Reached only after a successful save; on failure the caller's offsets stay untouched.
    if (anchor)
        *anchor = writer.anchorOffset();
    if (focus)
        *focus = writer.focusOffset();
    return text;
}

bool saveToDevice(QWebView *view, QIODevice *device, const QByteArray &codec)
{
    FbXmlWriter writer(view, device);
    if (!codec.isEmpty())
        writer.setCodec(codec);
    FbSaveHandler handler(&writer);
    return handler.save();
}

} // namespace FbSaveFixture
