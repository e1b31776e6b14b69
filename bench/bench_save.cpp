// Saving speed on a big book.
//
//     bench_save [BOOK.fb2]   (default /tmp/big.fb2, built by
//                              python3 ../shared/tools/make-big-book.py /tmp/big.fb2)
//
// One run, in one process: the book is opened in a text page (read() until the page's
// loadFinished), then saved (the page walk and the writer, into memory) and the save
// time is given as a ratio to the open time. Then the whole batch resave of the
// program, `quillfold --resave BOOK OUT`, is timed next to `pandoc -f fb2 -t fb2`
// on the same file (pandoc is only needed here: apt-get install pandoc).

#include "benchsupport.h"
#include "fbnetworkaccessmanager.h"
#include "fbsavehandler.h"
#include "fbstore.h"
#include "fbtextpage.h"
#include "fbxmlwriter.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWebView>

#include <cstdio>

namespace {

// Opens the book in the view's page; the time in milliseconds, or -1.
double openBook(QWebView *view, const QString &path)
{
    auto page = qobject_cast<FbTextPage *>(view->page());
    QFile *file = FbBench::openBook(path);
    if (!file)
        return -1;
    QEventLoop loop;
    bool arrived = false;
    bool ok = false;
    QObject::connect(page->manager()->store(), &QObject::destroyed, &loop,
                     [&arrived] { arrived = true; });
    QObject::connect(page, &QWebPage::loadFinished, &loop, [&](bool success) {
        if (!arrived)
            return;
        ok = success;
        loop.quit();
    });
    auto fail = [&](int row, int col, const QString &msg) {
        fprintf(stderr, "%d:%d: %s\n", row, col, qPrintable(msg));
        loop.quit();
    };
    QObject::connect(page, &FbTextPage::error, &loop, fail);
    QObject::connect(page, &FbTextPage::fatal, &loop, fail);

    QElapsedTimer clock;
    clock.start();
    page->read(file);
    loop.exec();
    return ok ? FbBench::msSince(clock) : -1;
}

} // namespace

int main(int argc, char **argv)
{
    FbBench::useOffscreen();
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString path = args.size() > 1 ? args.at(1) : QStringLiteral("/tmp/big.fb2");
    if (!QFileInfo(path).isFile()) {
        fprintf(stderr, "%s not found; build it with python3 ../shared/tools/make-big-book.py %s\n",
                qPrintable(path), qPrintable(path));
        return 1;
    }
    printf("book: %s (%.1f MB)\n", qPrintable(path), QFileInfo(path).size() / 1e6);

    QWebView view;
    view.setPage(new FbTextPage(&view));
    const double openMs = openBook(&view, path);
    if (openMs < 0) {
        fprintf(stderr, "the book could not be opened\n");
        return 1;
    }

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QElapsedTimer clock;
    clock.start();
    FbXmlWriter writer(&view, &buffer);
    FbSaveHandler handler(&writer);
    const bool saved = handler.save();
    const double saveMs = FbBench::msSince(clock);
    if (!saved) {
        fprintf(stderr, "the book could not be saved\n");
        return 1;
    }
    printf("open (read until loaded): %8.0f ms\n", openMs);
    printf("save (walk and write):    %8.0f ms, %.1f MB written\n", saveMs, buffer.size() / 1e6);
    printf("save / open:              %8.2f   (goal <= 0.5)\n", saveMs / openMs);

    QTemporaryDir dir;
    const QString quillfold = QStringLiteral(FB_BINARY_DIR "/app/quillfold");
    const QString pandoc = QStandardPaths::findExecutable(QStringLiteral("pandoc"));
    double resaveMs = -1;
    if (QFileInfo(quillfold).isExecutable()) {
        resaveMs = FbBench::timeProgram(
                quillfold,
                {QStringLiteral("--resave"), path, dir.filePath(QStringLiteral("quillfold.fb2"))},
                nullptr, true);
        printf("quillfold --resave:       %8.0f ms\n", resaveMs);
    } else {
        printf("quillfold --resave:       not built (%s)\n", qPrintable(quillfold));
    }
    if (!pandoc.isEmpty()) {
        const double pandocMs = FbBench::timeProgram(
                pandoc,
                {QStringLiteral("-f"), QStringLiteral("fb2"), QStringLiteral("-t"),
                 QStringLiteral("fb2"), QStringLiteral("-o"),
                 dir.filePath(QStringLiteral("pandoc.fb2")), path},
                nullptr, true);
        printf("pandoc -f fb2 -t fb2:     %8.0f ms\n", pandocMs);
        if (resaveMs > 0 && pandocMs > 0)
            printf("resave / pandoc:          %8.2f\n", resaveMs / pandocMs);
    } else {
        printf("pandoc -f fb2 -t fb2:     pandoc is not installed (apt-get install pandoc)\n");
    }
    return 0;
}
