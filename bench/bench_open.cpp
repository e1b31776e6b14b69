// How opening a book feels in the text view: when the first text is painted, when the
// whole book is in the page, and the longest freeze of the event loop meanwhile.
//
//     bench_open [BOOK.fb2 [ROUNDS]]   (default /tmp/big.fb2)
//
// A 5 ms timer measures its own lateness: the longest lateness is the longest time the
// window could not react. The first text is the first paint of the view after the page
// holds a paragraph.

#include "benchsupport.h"
#include "benchviews.h"
#include "fbreadthread.h"
#include "fbstore.h"
#include "fbtextedit.h"
#include "fbtextelement.h"
#include "fbtextpage.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>
#include <QTimer>
#include <QWebElement>
#include <QWebFrame>

#include <cstdio>

namespace {

// Notes the first paint of the view once the page holds a paragraph of the book.
class PaintWatch : public QObject
{
public:
    PaintWatch(FbTextEdit *edit, QElapsedTimer *clock)
        : m_edit(edit)
        , m_clock(clock)
    {
        edit->installEventFilter(this);
    }
    double firstText = -1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && firstText < 0 && m_armed) {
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
};

} // namespace

int main(int argc, char *argv[])
{
    FbBench::useOffscreen();
    QApplication app(argc, argv);
    const QString path = FbBench::bookArgument(argc, argv);
    const int rounds = FbBench::roundsArgument(argc, argv, 1);
    if (path.isEmpty())
        return 1;
    for (int round = 0; round < rounds; ++round) {
        FbBench::Views views;
        QElapsedTimer clock;
        PaintWatch watch(views.edit, &clock);
        FbBench::FreezeMeter meter;
        double readerMs = -1;
        QFile *file = FbBench::openBook(path);
        meter.start();
        const double total = FbBench::timeUntil(views.edit->page(), &QWebPage::loadFinished, [&] {
            clock.start();
            watch.m_armed = true;
            views.edit->page()->read(file);
            if (FbReadThread *reader = views.edit->page()->findChild<FbReadThread *>())
                QObject::connect(
                        reader, &FbReadThread::html, reader,
                        [&] { readerMs = FbBench::msSince(clock); }, Qt::DirectConnection);
        });
        QTest::qWait(100);
        const double freeze = meter.stop();
        // The save at once (the XML view's and --resave's): the window is busy for as long
        // as it takes. bench_save measures the window's save in steps.
        QBuffer saved;
        saved.open(QIODevice::WriteOnly);
        meter.start();
        QTimer::singleShot(0, [&] { views.edit->save(&saved); });
        QTest::qWait(200);
        while (saved.size() == 0 && meter.elapsedMs() < 600000)
            QTest::qWait(50);
        QTest::qWait(100);
        const double saveFreeze = meter.stop();
        std::printf("%s (%.1f MB): reader %.0f ms, first text %.0f ms, loaded %.0f ms, "
                    "longest freeze %.0f ms; longest freeze of a save %.0f ms\n",
                    qPrintable(QFileInfo(path).fileName()), QFileInfo(path).size() / 1048576.0,
                    readerMs, watch.firstText, total, freeze, saveFreeze);
    }
    return 0;
}
