// The batch resave against pandoc.
//
//     bench_resave [-n RUNS] [--no-pandoc] [BOOK...]   (default: /tmp/big.fb2 and the
//                                         largest book of the shared corpus)
//
// For each book and run, in this order and one right after the other: `quillfold
// --resave BOOK OUT` (the reader's markup written without a page where it can be),
// the same through the page (QUILLFOLD_RESAVE_PAGE=1, how every book was resaved
// before), and `pandoc -f fb2 -t fb2` (said to be skipped when pandoc is not
// installed), and bench_floor: the book read, decoded, encoded and written by a program
// linking only Qt's core, which no resave can beat. Each run prints the four times and
// the ratios (resave / pandoc, and the speed-ups pandoc / resave, pandoc / page and
// pandoc / floor, the most any converter on Qt's strings could reach) and resave / floor
// (goal: at most 3); the summary gives their ranges over the runs and the median of
// resave / floor. --no-pandoc leaves pandoc out (it takes minutes on the largest books). Then one resave with
// QUILLFOLD_RESAVE_TIMES shows where its time goes, next to `quillfold --version`
// (the process start alone). Last, `quillfold --check BOOK` against `xmllint --noout
// --schema` with the published schema, RUNS times each (goal: at most 1.2).

#include "benchsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

// Wall time of a --resave, or -1; with `page` every book goes through the page.
double resave(const QString &quillfold, const QString &book, const QString &out, bool page)
{
    if (page)
        qputenv("QUILLFOLD_RESAVE_PAGE", "1");
    const double ms = FbBench::timeProgram(quillfold, {QStringLiteral("--resave"), book, out});
    qunsetenv("QUILLFOLD_RESAVE_PAGE");
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const int runs = FbBench::takeRuns(args, 3);
    const bool withPandoc = !args.removeAll(QStringLiteral("--no-pandoc"));
    QStringList books = args;
    if (books.isEmpty()) {
        books << QStringLiteral("/tmp/big.fb2");
        const QString corpus = FbBench::largestCorpusBook();
        if (!corpus.isEmpty())
            books << corpus;
    }

    const QString quillfold = QStringLiteral(FB_BINARY_DIR "/app/quillfold");
    if (!QFileInfo(quillfold).isExecutable()) {
        fprintf(stderr, "%s is not built\n", qPrintable(quillfold));
        return 1;
    }
    const QString floor = QStringLiteral(FB_BINARY_DIR "/bench/bench_floor");
    const QString pandoc
            = withPandoc ? QStandardPaths::findExecutable(QStringLiteral("pandoc")) : QString();
    if (!withPandoc)
        printf("pandoc: left out (--no-pandoc)\n");
    else if (pandoc.isEmpty())
        printf("pandoc: skipped (not installed; apt-get install pandoc)\n");
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.fb2"));

    for (const QString &book : qAsConst(books)) {
        if (!QFileInfo(book).isFile()) {
            printf("%s: not found (python3 ../shared/tools/make-big-book.py /tmp/big.fb2 makes "
                   "the big book)\n",
                   qPrintable(book));
            continue;
        }
        printf("\nbook: %s (%.1f MB)\n", qPrintable(book), QFileInfo(book).size() / 1e6);
        printf("%-5s %11s %11s %11s %10s %14s %14s %12s %13s %13s\n", "run", "resave ms",
               "page ms", "pandoc ms", "floor ms", "resave/pandoc", "pandoc/resave",
               "pandoc/page", "pandoc/floor", "resave/floor");
        QVector<double> direct, page, reference, floors, share, ratio, pageRatio, floorRatio,
                overFloor;
        for (int run = 1; run <= runs; ++run) {
            const double d = resave(quillfold, book, out, false);
            const double p = resave(quillfold, book, out, true);
            double r = -1;
            if (!pandoc.isEmpty())
                r = FbBench::timeProgram(pandoc,
                                         {QStringLiteral("-f"), QStringLiteral("fb2"),
                                          QStringLiteral("-t"), QStringLiteral("fb2"),
                                          QStringLiteral("-o"),
                                          dir.filePath(QStringLiteral("pandoc.fb2")), book});
            const double f = FbBench::timeProgram(floor, {book, out});
            if (d > 0)
                direct << d;
            if (f > 0)
                floors << f;
            if (d > 0 && f > 0)
                overFloor << d / f;
            if (p > 0)
                page << p;
            if (r > 0) {
                reference << r;
                if (d > 0) {
                    share << d / r;
                    ratio << r / d;
                }
                if (p > 0)
                    pageRatio << r / p;
                if (f > 0)
                    floorRatio << r / f;
            }
            printf("%-5d %11.0f %11.0f %11s %10.1f %14s %14s %12s %13s %13s\n", run, d, p,
                   r > 0 ? qPrintable(QString::number(r, 'f', 0)) : "skipped", f,
                   r > 0 && d > 0 ? qPrintable(QString::number(d / r, 'f', 3)) : "-",
                   r > 0 && d > 0 ? qPrintable(QString::number(r / d, 'f', 2)) : "-",
                   r > 0 && p > 0 ? qPrintable(QString::number(r / p, 'f', 2)) : "-",
                   r > 0 && f > 0 ? qPrintable(QString::number(r / f, 'f', 2)) : "-",
                   d > 0 && f > 0 ? qPrintable(QString::number(d / f, 'f', 2)) : "-");
        }
        printf("range %11s %11s %11s %10s %14s %14s %12s %13s %13s\n", qPrintable(FbBench::range(direct, "%.0f")),
               qPrintable(FbBench::range(page, "%.0f")), qPrintable(FbBench::range(reference, "%.0f")),
               qPrintable(FbBench::range(floors, "%.1f")), qPrintable(FbBench::range(share, "%.3f")),
               qPrintable(FbBench::range(ratio, "%.2f")), qPrintable(FbBench::range(pageRatio, "%.2f")),
               qPrintable(FbBench::range(floorRatio, "%.2f")), qPrintable(FbBench::range(overFloor, "%.2f")));
        if (!direct.isEmpty() && !floors.isEmpty())
            printf("median resave %.0f ms / median floor %.1f ms = %.2f (goal <= 3)\n",
                   FbBench::median(direct), FbBench::median(floors),
                   FbBench::median(direct) / FbBench::median(floors));

        // The other batch command over the whole book: quillfold --check against xmllint
        // --noout --schema with the published schema, as processes started by this small
        // one (from a big process, starting each would cost more than either takes).
        const QString schema = QStringLiteral(FB_SHARED_DIR "/fb2-schema/FictionBook2.1.xsd");
        if (QFileInfo(schema).isFile()) {
            QVector<double> checks, lints;
            for (int run = 1; run <= runs; ++run) {
                int status = 0;
                const double c = FbBench::timeProgram(quillfold, {QStringLiteral("--check"), book},
                                                      &status);
                const double l = FbBench::timeProgram(
                        QStringLiteral("xmllint"),
                        {QStringLiteral("--noout"), QStringLiteral("--schema"), schema, book},
                        &status);
                if (c > 0)
                    checks << c;
                if (l > 0)
                    lints << l;
            }
            if (!checks.isEmpty() && !lints.isEmpty())
                printf("check: quillfold --check %s ms, xmllint --noout --schema %s ms; medians "
                       "%.0f / %.0f = %.2f (goal <= 1.2)\n",
                       qPrintable(FbBench::range(checks, "%.0f")),
                       qPrintable(FbBench::range(lints, "%.0f")), FbBench::median(checks),
                       FbBench::median(lints), FbBench::median(checks) / FbBench::median(lints));
        } else {
            printf("check: skipped (%s is missing)\n", qPrintable(schema));
        }

        // Where the time of one resave goes.
        QProcess steps;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUILLFOLD_RESAVE_TIMES"), QStringLiteral("1"));
        steps.setProcessEnvironment(environment);
        QElapsedTimer clock;
        clock.start();
        steps.start(quillfold, {QStringLiteral("--resave"), book, out});
        steps.waitForFinished(600000);
        const double total = FbBench::msSince(clock);
        const double start = FbBench::timeProgram(quillfold, {QStringLiteral("--version")});
        printf("steps of one resave (%.0f ms in all; quillfold --version alone %.0f ms):\n", total,
               start);
        for (const QString &line :
             QString::fromLocal8Bit(steps.readAllStandardError()).split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("resave ")))
                printf("  %s\n", qPrintable(line.mid(7)));
        }
    }
    return 0;
}
