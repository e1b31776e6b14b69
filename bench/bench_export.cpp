// The EPUB export against pandoc and against the resave.
//
//     bench_export [-n RUNS] [BOOK...]   (default: /tmp/big.fb2 and the largest mostly-text
//                                         book of the shared corpus)
//
// For each book and run, one right after the other: `quillfold --export BOOK OUT.epub`,
// `quillfold --resave BOOK OUT.fb2`, and on a copy of the book without its pictures
// (pandoc's EPUB writer fails on FB2 pictures: "openBinaryFile: does not exist") both
// `quillfold --export` and `pandoc -f fb2 -t epub3` (said to be skipped when pandoc is not
// installed). Each run prints the times and the ratios export / resave and pandoc /
// export (on the copy); the summary gives their ranges over the runs.

#include "benchsupport.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdio>

namespace {

// The well-formed corpus book with the most text besides its pictures.
QString mostlyTextCorpusBook()
{
    QString best;
    qint64 bestText = 0;
    QDirIterator it(QStringLiteral(FB_SHARED_DIR "/corpus"), { QStringLiteral("*.fb2") },
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QXmlStreamReader reader(&file);
        qint64 pictures = 0;
        while (!reader.atEnd()) {
            if (reader.readNext() == QXmlStreamReader::StartElement
                && reader.name() == QLatin1String("binary"))
                pictures += reader.readElementText().size();
        }
        const qint64 text = file.size() - pictures;
        if (!reader.hasError() && text > bestText) {
            best = path;
            bestText = text;
        }
    }
    return best;
}

// A copy of the book without pictures or their references.
bool writeWithoutPictures(const QString &book, const QString &copy)
{
    QFile in(book);
    QFile out(copy);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return false;
    QString text = QString::fromUtf8(in.readAll());
    text.remove(QRegularExpression(QStringLiteral("<binary[^>]*>[^<]*</binary>")));
    text.remove(QRegularExpression(QStringLiteral("<image[^>]*/>")));
    return out.write(text.toUtf8()) > 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const int runs = FbBench::takeRuns(args, 3);
    QStringList books = args;
    if (books.isEmpty()) {
        books << QStringLiteral("/tmp/big.fb2");
        const QString corpus = mostlyTextCorpusBook();
        if (!corpus.isEmpty())
            books << corpus;
    }
    const QString quillfold = QStringLiteral(FB_BINARY_DIR "/app/quillfold");
    if (!QFileInfo(quillfold).isExecutable()) {
        fprintf(stderr, "%s is not built\n", qPrintable(quillfold));
        return 1;
    }
    const QString pandoc = QStandardPaths::findExecutable(QStringLiteral("pandoc"));
    if (pandoc.isEmpty())
        printf("pandoc: skipped (not installed; apt-get install pandoc)\n");
    QTemporaryDir dir;
    const QString epub = dir.filePath(QStringLiteral("out.epub"));
    const QString fb2 = dir.filePath(QStringLiteral("out.fb2"));
    const QString copy = dir.filePath(QStringLiteral("text.fb2"));

    for (const QString &book : qAsConst(books)) {
        if (!QFileInfo(book).isFile()) {
            printf("%s: not found (python3 ../shared/tools/make-big-book.py /tmp/big.fb2 makes "
                   "the big book)\n",
                   qPrintable(book));
            continue;
        }
        if (!writeWithoutPictures(book, copy)) {
            printf("%s: no copy without pictures can be made\n", qPrintable(book));
            continue;
        }
        printf("\nbook: %s (%.1f MB; %.1f MB without pictures)\n", qPrintable(book),
               QFileInfo(book).size() / 1e6, QFileInfo(copy).size() / 1e6);
        printf("%-5s %10s %10s %14s %14s %14s %14s\n", "run", "export ms", "resave ms",
               "export/resave", "text export ms", "text pandoc ms", "pandoc/export");
        QVector<double> exports, resaves, shares, textExports, pandocs, ratios;
        for (int run = 1; run <= runs; ++run) {
            const double e = FbBench::timeProgram(quillfold, { QStringLiteral("--export"), book, epub });
            const double r = FbBench::timeProgram(quillfold, { QStringLiteral("--resave"), book, fb2 });
            const double t = FbBench::timeProgram(quillfold, { QStringLiteral("--export"), copy, epub });
            double p = -1;
            if (!pandoc.isEmpty())
                p = FbBench::timeProgram(pandoc, { QStringLiteral("-f"), QStringLiteral("fb2"),
                                                   QStringLiteral("-t"), QStringLiteral("epub3"),
                                                   QStringLiteral("-o"),
                                                   dir.filePath(QStringLiteral("pandoc.epub")), copy });
            exports << e;
            resaves << r;
            shares << e / r;
            textExports << t;
            if (p > 0) {
                pandocs << p;
                ratios << p / t;
            }
            printf("%-5d %10.0f %10.0f %14.2f %14.0f %14s %14s\n", run, e, r, e / r, t,
                   p > 0 ? qPrintable(QString::number(p, 'f', 0)) : "skipped",
                   p > 0 ? qPrintable(QString::number(p / t, 'f', 2)) : "-");
        }
        printf("range %10s %10s %14s %14s %14s %14s\n", qPrintable(FbBench::range(exports, "%.0f")),
               qPrintable(FbBench::range(resaves, "%.0f")), qPrintable(FbBench::range(shares, "%.2f")),
               qPrintable(FbBench::range(textExports, "%.0f")), qPrintable(FbBench::range(pandocs, "%.0f")),
               qPrintable(FbBench::range(ratios, "%.2f")));
    }
    return 0;
}
