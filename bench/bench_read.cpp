// Reads a book through FbReadThread up to its html signal several times and prints
// the median time, next to the median of `xmllint --noout` on the same file.
//
//     bench_read [book.fb2] [-n runs]
//
// Without a book it takes the largest book of the shared corpus.

#include "benchsupport.h"
#include "fbreadthread.h"
#include "fbstore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>

// Receives the reader's result like the text page does.
class BenchPage : public QObject
{
    Q_OBJECT

public:
    QEventLoop loop;
    bool ok = false;
    int binaries = 0;
    FbStore *store = nullptr;

signals:
    void warning(int row, int col, const QString &msg);
    void error(int row, int col, const QString &msg);
    void fatal(int row, int col, const QString &msg);

public slots:
    void html(const QString &, FbStore *store)
    {
        ok = true;
        binaries = store->count();
        // Kept like the page keeps it; deleted after the clock has stopped.
        store->setParent(this);
        this->store = store;
        loop.quit();
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("book"), QStringLiteral("The FB2 file to read."));
    parser.addOption({QStringLiteral("n"), QStringLiteral("Number of runs (default 7)."),
                      QStringLiteral("runs"), QStringLiteral("7")});
    parser.process(app);

    const QString path = parser.positionalArguments().value(0, FbBench::largestCorpusBook());
    const int runs = qMax(1, parser.value(QStringLiteral("n")).toInt());
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        fprintf(stderr, "No book to read.\n");
        return 1;
    }

    // One series of runs: the medians of the time to html, of the worker's end and of
    // the longest main-thread gap; false when the reader failed.
    auto series = [&](double *read, double *workerDone, double *gap) {
        QVector<double> readTimes;
        QVector<double> workerTimes;
        QVector<double> gaps;
        for (int i = 0; i < runs; ++i) {
            BenchPage page;
            auto failed = [&page](int row, int col, const QString &msg) {
                fprintf(stderr, "%d:%d: %s\n", row, col, qPrintable(msg));
                page.loop.quit();
            };
            QObject::connect(&page, &BenchPage::fatal, &page, failed);
            QObject::connect(&page, &BenchPage::error, &page, failed);
            // The longest stretch the main thread's event loop went without a tick.
            QElapsedTimer tick;
            qint64 longest = 0;
            QTimer timer;
            QObject::connect(&timer, &QTimer::timeout, &page,
                             [&]() { longest = qMax(longest, tick.restart()); });
            auto file = new QFile(path);
            if (!file->open(QIODevice::ReadOnly)) {
                fprintf(stderr, "Cannot open %s.\n", qPrintable(path));
                return false;
            }
            QElapsedTimer clock;
            clock.start();
            tick.start();
            timer.start(1);
            FbReadThread *thread = FbReadThread::prepare(&page, QString(), file);
            // When the worker thread is done parsing (before the last queued deliveries).
            double worker = 0;
            QObject::connect(
                    thread, &QThread::finished, &page, [&]() { worker = FbBench::msSince(clock); },
                    Qt::DirectConnection);
            thread->start();
            page.loop.exec();
            readTimes.append(FbBench::msSince(clock));
            workerTimes.append(worker);
            gaps.append(longest);
            if (!page.ok) {
                fprintf(stderr, "The reader failed on %s.\n", qPrintable(path));
                return false;
            }
            if (i == 0)
                printf("%s: %lld bytes, %d binaries\n", qPrintable(path), QFileInfo(path).size(),
                       page.binaries);
            // Let the reader delete itself before the next run.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }

        *read = FbBench::median(readTimes);
        *workerDone = FbBench::median(workerTimes);
        *gap = FbBench::median(gaps);
        return true;
    };
    double read = 0;
    double worker = 0;
    double gap = 0;
    if (!series(&read, &worker, &gap))
        return 1;

    QVector<double> lintTimes;
    for (int i = 0; i < runs; ++i) {
        int exitCode = 0;
        const double lint = FbBench::timeProgram(QStringLiteral("xmllint"),
                                                 {QStringLiteral("--noout"), path}, &exitCode);
        if (lint < 0) {
            fprintf(stderr, "xmllint could not be run.\n");
            return 1;
        }
        lintTimes.append(lint);
    }

    const double lint = FbBench::median(lintTimes);
    printf("runs: %d\n", runs);
    printf("FbReadThread to html:   median %.1f ms\n", read);
    printf("xmllint --noout:        median %.1f ms\n", lint);
    printf("ratio reader / xmllint: %.2f\n", read / lint);
    printf("worker thread done after: median %.1f ms\n", worker);
    printf("longest main-thread gap while reading: median %.0f ms\n", gap);
    return 0;
}

#include "bench_read.moc"
