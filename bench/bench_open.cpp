// How opening a book feels in the text view: when the first text is painted, when the
// whole book is in the page, and the longest freeze of the event loop meanwhile.
//
//     bench_open [BOOK.fb2 [ROUNDS [window]]]   (default /tmp/big.fb2)
//
// With "window" the book is opened into a program window (with its panels, spell
// checking and status bar), otherwise into a bare text view. Each round also loads the
// reader's markup with a plain setHtml (the floor) and gives open / floor, where the
// open lasts from read() until the page takes edits again. The reader's time is also
// given against `xmllint --noout` on the same file.
//
// A 5 ms timer measures its own lateness: the longest lateness is the longest time the
// window could not react. The first text is the first paint of the view after the page
// holds a paragraph.

#include "benchsupport.h"
#include "benchviews.h"
#include "fbmaindock.h"
#include "fbmainwindow.h"
#include "fbnetworkaccessmanager.h"
#include "fbreadthread.h"
#include "fbstore.h"
#include "fbtextedit.h"
#include "fbtextelement.h"
#include "fbtextpage.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QWebElement>
#include <QWebFrame>
#include <QWebSettings>
#include <QWebView>

#include <algorithm>
#include <cstdio>

namespace {

// Notes the first paint of the view once the page holds a paragraph of the book.
class PaintWatch : public QObject
{
public:
    PaintWatch(FbTextEdit *edit, QElapsedTimer *clock)
        : m_edit(edit)
        , m_clock(clock)
        , m_before(edit->page()->mainFrame()->url())
    {
        edit->installEventFilter(this);
    }
    double firstText = -1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The page the view had before (a window's blank book) does not count.
        if (event->type() == QEvent::Paint && firstText < 0 && m_armed
            && m_edit->page()->mainFrame()->url() != m_before) {
            // Some text of the book's own body, not the empty page before it.
            static const QString script = QStringLiteral(
                    "(function(){var b=document.getElementsByTagName('fb:body')[0];if(!b)return "
                    "false;"
                    "var w=document.createTreeWalker(b,NodeFilter.SHOW_TEXT,null,false);"
                    "for(var i=0;i<1000&&w.nextNode();i++)if(/\\S/.test(w.currentNode.data))return "
                    "true;"
                    "return false;})()");
            if (m_edit->page()->mainFrame()->evaluateJavaScript(script).toBool())
                firstText = FbBench::msSince(*m_clock);
        }
        return QObject::eventFilter(watched, event);
    }

public:
    bool m_armed = false;

private:
    FbTextEdit *m_edit;
    QElapsedTimer *m_clock;
    QUrl m_before;
};

struct Round
{
    double reader = -1;
    double firstText = -1;
    double loaded = -1;
    double editable = -1;
    double freeze = -1;
    double saveFreeze = -1;
    double floor = -1;
};

void print(const char *label, const QVector<Round> &rounds, double Round::*field)
{
    QVector<double> values;
    for (const Round &round : rounds)
        values << round.*field;
    std::sort(values.begin(), values.end());
    if (values.size() == 1)
        std::printf("  %-28s %8.0f ms\n", label, values.first());
    else
        std::printf("  %-28s %8.0f ms (%.0f-%.0f)\n", label, FbBench::median(values),
                    values.first(), values.last());
}

} // namespace

int main(int argc, char *argv[])
{
    FbBench::useOffscreen();
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const QString path = FbBench::bookArgument(argc, argv);
    const int rounds = FbBench::roundsArgument(argc, argv, 1);
    const bool inWindow = argc > 3 && QByteArray(argv[3]) == "window";
    if (path.isEmpty())
        return 1;
    QVector<Round> results;
    for (int round = 0; round < rounds; ++round) {
        Round r;
        QScopedPointer<FbBench::Views> views;
        FbMainWindow *window = nullptr;
        FbTextEdit *edit = nullptr;
        FbMainDock *dock = nullptr;
        if (inWindow) {
            // A first window with its blank book, as the program starts; the book goes
            // into its dock as File > Open puts it there.
            window = new FbMainWindow(QString());
            window->setAttribute(Qt::WA_DeleteOnClose, false);
            window->resize(1200, 900);
            window->show();
            dock = window->findChild<FbMainDock *>();
            edit = dock->textEdit();
            QTest::qWait(1000);
        } else {
            views.reset(new FbBench::Views);
            edit = views->edit;
        }
        QElapsedTimer clock;
        QScopedPointer<PaintWatch> watch;
        FbBench::FreezeMeter meter;
        QString markup;
        meter.start();
        auto start = [&] {
            clock.start();
            watch.reset(new PaintWatch(edit, &clock));
            watch->m_armed = true;
            if (dock)
                dock->load(path);
            else
                edit->page()->read(FbBench::openBook(path));
            if (FbReadThread *reader = edit->page()->findChild<FbReadThread *>())
                QObject::connect(
                        reader, &FbReadThread::html, reader,
                        [&](const QString &html) {
                            r.reader = FbBench::msSince(clock);
                            markup = html;
                        },
                        Qt::DirectConnection);
        };
        r.loaded = FbBench::timeUntil(edit->page(), &QWebPage::loadFinished, start);
        // The load ends when the page takes edits again; what the views still do then
        // (the contents panel's first fill, a layout left for later) counts too.
        QElapsedTimer settle;
        settle.start();
        while (edit->page()->isLoading() && settle.elapsed() < 600000)
            QTest::qWait(5);
        r.editable = FbBench::msSince(clock);
        r.firstText = watch->firstText;
        QTest::qWait(inWindow ? 2500 : 500);
        r.freeze = meter.stop();
        // The save at once (the XML view's and --resave's): the window is busy for as long
        // as it takes. bench_save measures the window's save in steps.
        QBuffer saved;
        saved.open(QIODevice::WriteOnly);
        meter.start();
        QTimer::singleShot(0, [&] { edit->save(&saved); });
        QTest::qWait(200);
        while (saved.size() == 0 && meter.elapsedMs() < 600000)
            QTest::qWait(50);
        QTest::qWait(100);
        r.saveFreeze = meter.stop();
        r.floor = markup.isEmpty() ? -1 : FbBench::loadPlain(edit, markup);
        std::printf("round %d: reader %.0f ms, first text %.0f ms, loaded %.0f ms, editable %.0f "
                    "ms, longest freeze %.0f ms, floor %.0f ms, open/floor %.2f; longest freeze "
                    "of a save %.0f ms\n",
                    round + 1, r.reader, r.firstText, r.loaded, r.editable, r.freeze, r.floor,
                    r.floor > 0 ? r.editable / r.floor : 0.0, r.saveFreeze);
        std::fflush(stdout);
        results << r;
        delete window;
        QTest::qWait(300);
    }
    QVector<double> ratios;
    for (const Round &r : results)
        ratios << (r.floor > 0 ? r.editable / r.floor : 0.0);
    std::sort(ratios.begin(), ratios.end());
    std::printf("%s (%.1f MB)%s, %d rounds (median, range):\n",
                qPrintable(QFileInfo(path).fileName()), QFileInfo(path).size() / 1048576.0,
                inWindow ? " in a window" : "", rounds);
    print("first text", results, &Round::firstText);
    print("whole book (editable)", results, &Round::editable);
    print("loadFinished", results, &Round::loaded);
    print("reader", results, &Round::reader);
    print("longest freeze, load", results, &Round::freeze);
    print("setHtml floor", results, &Round::floor);
    print("longest freeze, save", results, &Round::saveFreeze);
    std::printf("  %-28s %8.2f (%.2f-%.2f) (goal <= 0.40)\n", "open / floor",
                FbBench::median(ratios), ratios.first(), ratios.last());
    // The reader next to libxml2 parsing the same bytes and nothing else.
    QVector<double> lint;
    for (int i = 0; i < rounds; ++i) {
        const double ms = FbBench::timeProgram(QStringLiteral("xmllint"),
                                               {QStringLiteral("--noout"), path});
        if (ms >= 0)
            lint << ms;
    }
    if (!lint.isEmpty()) {
        QVector<double> readers;
        for (const Round &r : results)
            readers << r.reader;
        std::printf("  %-28s %8.0f ms, reader / xmllint %.2f\n", "xmllint --noout",
                    FbBench::median(lint), FbBench::median(readers) / FbBench::median(lint));
    }
    return 0;
}
