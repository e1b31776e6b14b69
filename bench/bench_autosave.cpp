// The longest pause of the interface that an autosave causes.
//
//     bench_autosave [BOOK.fb2 ...]   (default /tmp/big.fb2, built by
//                                      python3 ../shared/tools/make-big-book.py /tmp/big.fb2,
//                                      and the largest book of ../shared/corpus)
//
// One run, in one process, for each book: the book is opened in a text view (read()
// until the page's loadFinished), a keystroke makes it modified, and a recovery copy
// is written. While the copy is made, a timer that fires as often as the event loop
// lets it measures the longest time the loop did not run: that is the pause a user
// typing at that moment would feel. It is given in milliseconds and as a ratio to the
// book's open time. The copies go to a recovery folder of the run, never to the user's
// own.

#include "benchsupport.h"
#include "benchviews.h"
#include "fbautosaver.h"
#include "fbtextedit.h"
#include "fbtextpage.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebElement>
#include <QWebFrame>

#include <cstdio>

namespace {

bool measure(const QString &path)
{
    FbBench::Views views;
    FbTextEdit *edit = views.edit;
    FbTextPage *page = edit->page();
    QFile *file = FbBench::openBook(path);
    if (!file)
        return false;
    const double openMs
            = FbBench::timeUntil(page, &QWebPage::loadFinished, [page, file] { page->read(file); });
    if (openMs < 0)
        return false;
    QTest::qWait(200);

    FbAutosaver saver(edit, nullptr);
    saver.setInterval(60000);
    saver.setPauseDelay(3600000); // no copy of its own: the one below is measured
    FbBench::caretAtEnd(edit, page->mainFrame()->findFirstElement(QStringLiteral("p")));
    FbBench::typeKeys(edit, 1);
    saver.setModified(true);

    double longestGap = 0;
    QElapsedTimer gap;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGap = qMax(longestGap, FbBench::msSince(gap));
        gap.restart();
    });
    gap.start();
    ticker.start();
    const double copyMs
            = FbBench::timeUntil(&saver, &FbAutosaver::copyWritten, [&saver] { saver.writeNow(); });
    // The tick that ends the last gap.
    QTest::qWait(20);
    ticker.stop();
    if (copyMs < 0)
        return false;

    printf("book: %s (%.1f MB)\n", qPrintable(QFileInfo(path).fileName()),
           QFileInfo(path).size() / 1e6);
    printf("  open (read until loaded):        %8.0f ms\n", openMs);
    printf("  copy written (walk, then thread): %7.0f ms, %.1f MB\n", copyMs,
           QFileInfo(saver.copyPath()).size() / 1e6);
    printf("  longest step of the walk:        %8.1f ms\n", saver.longestStepMs());
    printf("  longest pause of the event loop: %8.1f ms\n", longestGap);
    printf("  longest pause / open:            %8.3f\n", longestGap / openMs);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    FbBench::useOffscreen();
    // The copies go to a folder of the run, never the user's own.
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    QApplication app(argc, argv);
    app.setOrganizationName(QStringLiteral("Tarnwell"));
    app.setApplicationName(QStringLiteral("Quillfold"));
    QStringList books = app.arguments().mid(1);
    if (books.isEmpty()) {
        books << QStringLiteral("/tmp/big.fb2");
        const QString corpus = FbBench::largestCorpusBook();
        if (!corpus.isEmpty())
            books << corpus;
    }
    int failed = 0;
    for (const QString &book : qAsConst(books)) {
        if (!QFileInfo(book).isFile()) {
            fprintf(stderr,
                    "%s not found; the big book is built by "
                    "python3 ../shared/tools/make-big-book.py /tmp/big.fb2\n",
                    qPrintable(book));
            ++failed;
            continue;
        }
        if (!measure(book)) {
            fprintf(stderr, "%s: the book could not be opened or copied\n", qPrintable(book));
            ++failed;
        }
    }
    return failed ? 1 : 0;
}
