#include "fbnetworkaccessmanager.h"
#include "fbreadthread.h"
#include "fbstore.h"
#include "fbtestsupport.h"
#include "fbtextedit.h"
#include "fbtextframe.h"
#include "fbtextpage.h"

#include <QBuffer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QUndoStack>
#include <QWebFrame>
#include <QWebView>
#include <QtTest>

// A book comes into the page piece by piece, so that its start is shown while the rest
// is still coming: the page it ends with must be the one a single load of the same
// markup gives, and nothing may change the book meanwhile.
class TestFbTextLoad : public QObject
{
    Q_OBJECT

private slots:
    void sameAsSingleLoad_data();
    void sameAsSingleLoad();
    void phases();
    void editsWaitForTheWholeBook();
    void cancel_data();
    void cancel();
    void failedReadEndsLoading_data();
    void failedReadEndsLoading();
};

namespace {

// Receives what the reader makes of a book, as the page would, for the single load.
class Receiver : public QObject
{
    Q_OBJECT

public:
    QString markup;
    FbStore *store = nullptr;
    bool done = false;

public slots:
    void html(const QString &html, FbStore *store)
    {
        markup = html;
        this->store = store;
        store->setParent(this);
        done = true;
    }

signals:
    void warning(int row, int col, const QString &msg);
    void error(int row, int col, const QString &msg);
    void fatal(int row, int col, const QString &msg);
};

QBuffer *device(const QByteArray &bytes)
{
    auto *buffer = new QBuffer;
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    return buffer;
}

// Reads the book into the page and waits until the whole of it is there.
bool readWhole(FbTextPage &page, const QByteArray &bytes)
{
    QSignalSpy loading(&page, &FbTextPage::loading);
    page.read(device(bytes));
    return QTest::qWaitFor(
            [&] {
                return !loading.isEmpty() && !loading.last().at(0).toBool() && !page.isLoading();
            },
            60000);
}

// Shows a text page in the view holding a small book, "before", that a later open
// either replaces or must leave as it was; null when that book did not load.
FbTextPage *showPageBefore(QWebView &view)
{
    auto page = new FbTextPage(&view);
    view.setPage(page);
    view.show();
    const bool read = readWhole(*page,
                                "<FictionBook><body><section><p>before</p></section></body>"
                                "</FictionBook>");
    return read ? page : nullptr;
}

QStringList storeNames(FbStore *store)
{
    QStringList names;
    for (int i = 0; i < store->count(); ++i)
        names << store->at(i)->name() + QLatin1Char('=') + QString::number(store->at(i)->size());
    return names;
}

} // namespace

void TestFbTextLoad::sameAsSingleLoad_data()
{
    QTest::addColumn<QByteArray>("book");
    QTest::addColumn<bool>("inPieces");
    QTest::newRow("generated book of 600 sections") << FbTest::bigBook(600, 40) << false;
    QTest::newRow("generated small book") << FbTest::bigBook(10, 10) << false;
    QTest::newRow("generated small book, in pieces") << FbTest::bigBook(10, 10) << true;
    QTest::newRow("a body without sections, in pieces")
            << QByteArray("<FictionBook><body><p>one</p></body></FictionBook>") << true;
    // Every real book as it comes when it is big: in pieces.
    const QList<FbCorpusBook> corpus = FbTest::corpus();
    if (corpus.isEmpty())
        QTest::newRow("corpus") << QByteArray() << true;
    for (const FbCorpusBook &book : corpus) {
        if (book.wellFormed)
            QTest::newRow(qPrintable(book.name)) << FbTest::readFile(book.path) << true;
    }
}

void TestFbTextLoad::sameAsSingleLoad()
{
    QFETCH(QByteArray, book);
    QFETCH(bool, inPieces);
    if (book.isEmpty())
        QSKIP("The shared corpus of FB2 books (../shared/corpus) is not available.");
    FbTextPage::setPiecesFrom(inPieces ? 0 : 2 * 1024 * 1024);
    const auto restore
            = qScopeGuard([] { FbTextPage::setPiecesFrom(FbTextPage::defaultPiecesFrom); });

    // The single load: the reader's markup given to the engine at once.
    Receiver receiver;
    FbReadThread::execute(&receiver, QString(), device(book));
    QVERIFY(QTest::qWaitFor([&] { return receiver.done; }, 60000));
    QWebView singleView;
    auto single = new FbTextPage(&singleView);
    singleView.setPage(single);
    QSignalSpy singleLoaded(single, &QWebPage::loadFinished);
    const QUrl url = FbTextPage::createUrl();
    single->manager()->setStore(url, receiver.store);
    single->mainFrame()->setHtml(receiver.markup, url);
    QVERIFY(!singleLoaded.isEmpty() || singleLoaded.wait(60000));

    // The page's own load of the same book.
    QWebView view;
    auto page = new FbTextPage(&view);
    view.setPage(page);
    view.resize(800, 600);
    view.show();
    QVERIFY(readWhole(*page, book));

    QCOMPARE(page->mainFrame()->toHtml(), single->mainFrame()->toHtml());
    // The pictures, which the engine asks for before the reader has reached the
    // binaries at the end of the book, are shown all the same.
    const QString sizes
            = QStringLiteral("Array.prototype.map.call(document.images, function(i) {"
                             " return i.naturalWidth + 'x' + i.naturalHeight; }).join(' ')");
    QCOMPARE(page->mainFrame()->evaluateJavaScript(sizes).toString(),
             single->mainFrame()->evaluateJavaScript(sizes).toString());
    QCOMPARE(page->undoStack()->count(), 0);
    QVERIFY(page->undoStack()->isClean());
    QCOMPARE(storeNames(page->manager()->store()), storeNames(single->manager()->store()));
}

void TestFbTextLoad::phases()
{
    QWebView view;
    auto page = new FbTextPage(&view);
    view.setPage(page);
    QSignalSpy loading(page, &FbTextPage::loading);
    QSignalSpy progress(page, &FbTextPage::progress);
    QSignalSpy finished(page, &QWebPage::loadFinished);
    QVERIFY(readWhole(*page, FbTest::bigBook(600, 40)));

    // One stretch of loading, ended once, with the page's load finished inside it.
    QCOMPARE(loading.count(), 2);
    QCOMPARE(loading.at(0).at(0).toBool(), true);
    QCOMPARE(loading.at(1).at(0).toBool(), false);
    QCOMPARE(finished.count(), 1);

    // "Reading" of an unknown amount, then, as the pieces come, how much has been read,
    // and "Laying out" that only grows, to the end.
    QVERIFY(progress.count() >= 3);
    QCOMPARE(progress.at(0).at(0).toString(), QStringLiteral("Reading"));
    QCOMPARE(progress.at(0).at(1).toInt(), -1);
    int i = 1;
    int last = -1;
    int readings = 0;
    for (; i < progress.count() && progress.at(i).at(0).toString() == QLatin1String("Reading");
         ++i, ++readings) {
        QVERIFY(progress.at(i).at(1).toInt() >= last);
        QVERIFY(progress.at(i).at(1).toInt() < 100);
        last = progress.at(i).at(1).toInt();
    }
    QVERIFY2(readings > 2, "the page did not get the book while it was read");
    last = -1;
    int layouts = 0;
    for (; i < progress.count(); ++i) {
        QCOMPARE(progress.at(i).at(0).toString(), QStringLiteral("Laying out"));
        QVERIFY(progress.at(i).at(1).toInt() >= last);
        last = progress.at(i).at(1).toInt();
        ++layouts;
    }
    QVERIFY2(layouts > 2, "the book came in one piece");
    QCOMPARE(last, 100);
}

void TestFbTextLoad::editsWaitForTheWholeBook()
{
    QWidget window;
    auto frame = new FbTextFrame(&window);
    auto edit = new FbTextEdit(frame, &window);
    window.resize(800, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    FbTextPage *page = edit->page();
    QSignalSpy progress(page, &FbTextPage::progress);
    page->read(device(FbTest::bigBook(600, 40)));
    // Once part of the book is in the page, typing, pasting and deleting reach nothing.
    QVERIFY(QTest::qWaitFor(
            [&] {
                return !progress.isEmpty()
                        && progress.last().at(0).toString() == QLatin1String("Laying out")
                        && progress.last().at(1).toInt() > 0;
            },
            60000));
    QVERIFY(page->isLoading());
    edit->setFocus();
    page->mainFrame()->evaluateJavaScript(
            QStringLiteral("var p = document.querySelector('p'); var r = document.createRange();"
                           "r.selectNodeContents(p); r.collapse(false);"
                           "getSelection().removeAllRanges(); getSelection().addRange(r);"));
    QTest::keyClicks(edit, QStringLiteral("typed"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QVERIFY(QTest::qWaitFor([&] { return !page->isLoading(); }, 60000));
    QCOMPARE(page->undoStack()->count(), 0);
    QVERIFY(!page->mainFrame()->toPlainText().contains(QLatin1String("typed")));

    // Afterwards the same keys edit the book again.
    page->mainFrame()->evaluateJavaScript(QStringLiteral(
            "var p = document.querySelector('fb\\\\:section p'); var r = document.createRange();"
            "r.selectNodeContents(p); r.collapse(false);"
            "getSelection().removeAllRanges(); getSelection().addRange(r);"));
    QTest::keyClicks(edit, QStringLiteral("typed"));
    QVERIFY(page->mainFrame()->toPlainText().contains(QLatin1String("typed")));
}

void TestFbTextLoad::cancel_data()
{
    QTest::addColumn<bool>("whileLayingOut");
    QTest::newRow("while the book is read: the page keeps what it had") << false;
    QTest::newRow("while it is laid out: the engine stops where it is") << true;
}

void TestFbTextLoad::cancel()
{
    QFETCH(bool, whileLayingOut);
    QWebView view;
    FbTextPage *page = showPageBefore(view);
    QVERIFY(page);
    QSignalSpy loading(page, &FbTextPage::loading);
    QSignalSpy progress(page, &FbTextPage::progress);
    QSignalSpy finished(page, &QWebPage::loadFinished);
    page->read(device(FbTest::bigBook(600, 40)));
    if (whileLayingOut) {
        QVERIFY(QTest::qWaitFor(
                [&] {
                    return !progress.isEmpty()
                            && progress.last().at(0).toString() == QLatin1String("Laying out");
                },
                60000));
    }
    QCOMPARE(page->cancelLoading(), !whileLayingOut);
    QVERIFY(QTest::qWaitFor([&] { return !page->isLoading(); }, 10000));
    QCOMPARE(loading.last().at(0).toBool(), false);
    // Nothing of the cancelled book arrives later.
    QTest::qWait(1500);
    QVERIFY(!page->isLoading());
    const QString text = page->mainFrame()->toPlainText();
    if (whileLayingOut) {
        QCOMPARE(finished.count(), 1);
        QVERIFY(!text.contains(QLatin1String("Chapter 599")));
    } else {
        QCOMPARE(finished.count(), 0);
        QVERIFY(text.contains(QLatin1String("before")));
    }
}

namespace {

// The generated big book with `from` replaced by `to` at its last occurrence.
QByteArray brokenNearTheEnd(const QByteArray &from, const QByteArray &to)
{
    QByteArray book = FbTest::bigBook(600, 40);
    const int at = book.lastIndexOf(from);
    return at < 0 ? QByteArray() : book.replace(at, from.size(), to);
}

} // namespace

void TestFbTextLoad::failedReadEndsLoading_data()
{
    QTest::addColumn<QByteArray>("book");
    QTest::addColumn<bool>("inPieces");
    // Whether part of the book is in the page when the reader fails.
    QTest::addColumn<bool>("inPart");
    QTest::newRow("cut short, read whole")
            << QByteArray("<FictionBook><body><p>cut short") << false << false;
    QTest::newRow("cut short, in pieces")
            << QByteArray("<FictionBook><body><p>cut short") << true << false;
    QTest::newRow("end tag missing at the end")
            << brokenNearTheEnd("</FictionBook>", "") << true << true;
    QTest::newRow("tag mismatch in the last section")
            << brokenNearTheEnd("</section>", "</sectio>") << true << true;
    QTest::newRow("undeclared entity in the last paragraph")
            << brokenNearTheEnd("&amp;", "&nbsp;") << true << true;
    QByteArray deep;
    for (int i = 0; i < 1100; ++i)
        deep += "<emphasis>";
    QTest::newRow("nested too deep in the last paragraph")
            << brokenNearTheEnd("some", deep + "some") << true << true;
    // The limits on a book's shape are kept while it is parsed.
    QTest::newRow("a word over the length limit at the end")
            << brokenNearTheEnd("Chapter 599", QByteArray(100001, 'w')) << true << true;
    // Found before the first piece goes: the page keeps what it had.
    QTest::newRow("byte invalid in UTF-8 at the end") << brokenNearTheEnd("Chapter 599",
                                                                          "Chapter \xff"
                                                                          "599")
                                                      << true << false;

}

void TestFbTextLoad::failedReadEndsLoading()
{
    QFETCH(QByteArray, book);
    QFETCH(bool, inPieces);
    QFETCH(bool, inPart);
    QVERIFY(!book.isEmpty());
    FbTextPage::setPiecesFrom(inPieces ? 0 : 2 * 1024 * 1024);
    const auto restore
            = qScopeGuard([] { FbTextPage::setPiecesFrom(FbTextPage::defaultPiecesFrom); });
    QWebView view;
    FbTextPage *page = showPageBefore(view);
    QVERIFY(page);
    QSignalSpy loading(page, &FbTextPage::loading);
    QSignalSpy error(page, &FbTextPage::error);
    QSignalSpy fatal(page, &FbTextPage::fatal);
    QSignalSpy failedInPart(page, &FbTextPage::failedInPart);
    QSignalSpy finished(page, &QWebPage::loadFinished);
    page->read(device(book));
    QVERIFY(QTest::qWaitFor([&] { return loading.count() == 2; }, 60000));
    QCOMPARE(loading.at(1).at(0).toBool(), false);
    QVERIFY(!page->isLoading());
    QCOMPARE(error.count() + fatal.count() > 0, true);
    QCOMPARE(failedInPart.count(), inPart ? 1 : 0);
    // The end of a failed book never arrives: no more of it comes into the page.
    QTest::qWait(300);
    QVERIFY(!page->isLoading());
    QCOMPARE(loading.count(), 2);
    QCOMPARE(page->undoStack()->count(), 0);
    const QString text = page->mainFrame()->toPlainText();
    QVERIFY(!text.contains(QLatin1String("Chapter 599")));
    if (inPart) {
        // Stopped where it was, as a cancelled open, once.
        QCOMPARE(finished.count(), 1);
        QVERIFY(!text.contains(QLatin1String("before")));
    } else {
        QCOMPARE(finished.count(), 0);
        QVERIFY(text.contains(QLatin1String("before")));
    }
}

QTEST_MAIN(TestFbTextLoad)
#include "tst_fbtextload.moc"
