// The book report on a big book, against opening it.
//
//     bench_report [BOOK.fb2 [ROUNDS]]   (default /tmp/big.fb2, built by
//                                         python3 ../shared/tools/make-big-book.py /tmp/big.fb2)
//
// Each round opens the book in a text view (read() until loadFinished) and runs the whole
// report (every rule, the schema check and the statistics) over the book's bytes, as
// --report does; the medians are compared. Then, with the Problems panel's session on
// the open book: one keystroke, and the refresh it brings, split into the time the
// window waits (the document written out as Save would) and the report on its thread;
// and typing with the session attached against typing without it, for what the status
// bar's word count adds to a keystroke.
#include "benchsupport.h"
#include "benchviews.h"
#include "fbproblemssession.h"
#include "fbreport.h"
#include "fbreportdocument.h"
#include "fbtextedit.h"
#include "fbtextelement.h"
#include "fbtextpage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTimer>
#include <QWebElementCollection>

#include <cstdio>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A caret at the end of a paragraph in the middle of the book.
void caretInMiddle(FbTextEdit *edit)
{
    const QWebElementCollection paragraphs
            = edit->page()->body().findAll(QStringLiteral("fb\\:section > p"));
    if (paragraphs.count() > 0)
        FbBench::caretAtEnd(edit, paragraphs.at(paragraphs.count() / 2));
}

} // namespace

int main(int argc, char **argv)
{
    FbBench::useOffscreen();
    QApplication app(argc, argv);
    const QString path = FbBench::bookArgument(argc, argv);
    if (path.isEmpty())
        return 1;
    const int rounds = FbBench::roundsArgument(argc, argv, 3);
    const QByteArray bytes = readAll(path);

    QVector<double> opens;
    QVector<double> reports;
    int findings = 0;
    for (int round = 0; round < rounds; ++round) {
        FbBench::Views views;
        views.showText();
        const double open = FbBench::readBook(views.edit, path);
        if (open < 0) {
            std::fprintf(stderr, "The book did not open.\n");
            return 1;
        }
        opens.append(open);
        QElapsedTimer clock;
        clock.start();
        const FbReportResult result = FbReport::run(bytes);
        reports.append(FbBench::msSince(clock));
        findings = result.findings.size();
    }
    const double open = FbBench::median(opens);
    const double report = FbBench::median(reports);
    std::printf("book: %s (%lld bytes), %d findings\n", qPrintable(path),
                static_cast<long long>(bytes.size()), findings);
    std::printf("open %.0f ms, report %.0f ms: report / open = %.2f (goal <= 0.30)\n", open, report,
                report / open);
    {
        // Where the report's time goes.
        QElapsedTimer clock;
        clock.start();
        FbReportDocument document;
        document.read(bytes);
        std::printf("  reading the book: %.0f ms\n", FbBench::msSince(clock));
        FbReportOptions options;
        FbReportContext context(document, options);
        for (const FbReportRule *rule : FbReport::rules()) {
            clock.restart();
            rule->check(context);
            std::printf("  %s: %.0f ms\n", qPrintable(rule->keys().join(QLatin1Char(' '))),
                        FbBench::msSince(clock));
        }
        clock.restart();
        FbReportStatistics::count(document);
        std::printf("  statistics: %.0f ms\n", FbBench::msSince(clock));
        clock.restart();
        FbReport::run(document);
        std::printf("  everything after the reading, on its threads: %.0f ms\n",
                    FbBench::msSince(clock));
    }

    // The session on the open book.
    FbBench::Views views;
    views.showText();
    if (FbBench::readBook(views.edit, path) < 0)
        return 1;
    caretInMiddle(views.edit);
    const QVector<double> bare = FbBench::typeKeys(views.edit, 100);

    auto session = new FbProblemsSession(views.edit, views.code);
    QSignalSpy updated(session, &FbProblemsSession::updated);
    session->setPanelVisible(true);
    if (!updated.wait(120000)) {
        std::fprintf(stderr, "The first report did not come.\n");
        return 1;
    }
    QVector<double> waits;
    QVector<double> totals;
    for (int round = 0; round < rounds; ++round) {
        FbBench::typeKeys(views.edit, 1);
        updated.clear();
        // A 5 ms timer's lateness is how long the window could not react.
        QElapsedTimer clock;
        QElapsedTimer tick;
        double longest = 0;
        QTimer timer;
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, &timer, [&] {
            longest = qMax(longest, FbBench::msSince(tick) - 5);
            tick.restart();
        });
        clock.start();
        tick.start();
        timer.start();
        session->refresh();
        if (!updated.wait(120000))
            return 1;
        timer.stop();
        totals.append(FbBench::msSince(clock));
        waits.append(qMax(0.0, longest));
    }
    std::printf("whole report after a keystroke: %.0f ms until the panel has it; the longest "
                "the window could not react meanwhile: %.0f ms (it runs after a pause in "
                "typing)\n",
                FbBench::median(totals), FbBench::median(waits));
    // What the panel gets within a second of a keystroke: the paragraph looked at again.
    caretInMiddle(views.edit);
    QVector<double> paragraphs;
    for (int round = 0; round < 20; ++round) {
        FbBench::typeKeys(views.edit, 1);
        QElapsedTimer clock;
        clock.start();
        if (!session->refreshParagraph())
            return 1;
        paragraphs.append(FbBench::msSince(clock));
    }
    std::printf("refresh after one keystroke (the paragraph): %.1f ms median, %.1f ms at most "
                "(goal <= 50)\n",
                FbBench::median(paragraphs), FbBench::percentile(paragraphs, 1.0));

    caretInMiddle(views.edit);
    const QVector<double> with = FbBench::typeKeys(views.edit, 100);
    std::printf("keystroke without the session %.2f ms, with it %.2f ms (median): "
                "+%.2f ms (goal <= 2)\n",
                FbBench::median(bare), FbBench::median(with),
                FbBench::median(with) - FbBench::median(bare));
    QElapsedTimer clock;
    clock.start();
    const qint64 words = FbReportStatistics::wordCount(views.edit->page()->selectedText());
    std::printf("word count of the selection after a pause: %.2f ms (%lld words)\n",
                FbBench::msSince(clock), static_cast<long long>(words));
    return 0;
}
