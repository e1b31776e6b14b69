// bench_import [-n RUNS]: `quillfold --import` against `pandoc -f FORMAT -t fb2` of the
// same files in one run: a plain text of about 3 MB (made of the shared samples' texts)
// and the largest HTML, DOCX and EPUB of the shared import samples. For each: the
// median wall times, the speed-up pandoc / quillfold (goal: 5 or more), and the peak
// memory of the import per byte of the source (goal: 10 or fewer), also above the peak
// of importing an empty text (what the program takes before any document). Then the
// Import dialog's preview work: importing the 3 MB text again for its outline with
// another heading rule (goal: within 250 ms). Last, the program's start: `quillfold
// --version` and an empty import, which the batch program runs, against the same
// commands in the full program (quillfold-gui), 20 runs each.

#include "benchsupport.h"
#include "fbimporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QString largest(const QString &folder)
{
    QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Size);
    return files.isEmpty() ? QString() : files.first().absoluteFilePath();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const int rounds = FbBench::takeRuns(args, 3);
    const QString samples = QStringLiteral(FB_SHARED_DIR "/import-samples");
    if (!QDir(samples).exists()) {
        printf("The import samples (%s) are not there.\n", qPrintable(samples));
        return 1;
    }
    const QString program = QStringLiteral(FB_BINARY_DIR "/app/quillfold");
    const QString pandoc = QStandardPaths::findExecutable(QStringLiteral("pandoc"));
    QTemporaryDir dir;

    // About 3 MB of plain text: the UTF-8 samples, again and again.
    QByteArray text;
    const QStringList texts = {"gutenberg-pride-and-prejudice.txt", "gutenberg-frankenstein.txt",
                               "gutenberg-alice.txt"};
    while (text.size() < 3 * 1024 * 1024) {
        for (const QString &name : texts) {
            QFile file(samples + "/txt/" + name);
            if (file.open(QIODevice::ReadOnly))
                text += file.readAll().replace("\xEF\xBB\xBF", "") + "\n\n";
        }
    }
    // Cut at a line end near 3 MB.
    text.truncate(text.indexOf('\n', 3 * 1024 * 1024) + 1);
    const QString bigText = dir.filePath("big.txt");
    {
        QFile file(bigText);
        file.open(QIODevice::WriteOnly);
        file.write(text);
    }
    const QString empty = dir.filePath("empty.txt");
    {
        QFile file(empty);
        file.open(QIODevice::WriteOnly);
        file.write("x\n");
    }
    struct Source
    {
        QString path;
        const char *format;
    };
    // pandoc has no plain text reader; CommonMark reads a text as paragraphs.
    const QVector<Source> sources = {{bigText, "commonmark"},
                                     {largest(samples + "/html"), "html"},
                                     {largest(samples + "/docx"), "docx"},
                                     {largest(samples + "/epub"), "epub"}};
    const QString out = dir.filePath("out.fb2");
    // The peaks first: a forked child counts the memory of this process until it runs
    // the program, and this process grows with the imports in process below.
    const qint64 base = FbBench::peakResidentBytes(program, {"--import", empty, out});
    QVector<qint64> peaks;
    for (const Source &source : sources)
        peaks << FbBench::peakResidentBytes(program, {"--import", source.path, out});
    printf("empty text: peak %.1f MB\n", base / 1048576.0);
    QVector<double> floor;
    for (int i = 0; i < rounds; ++i)
        floor << FbBench::timeProgram(program, {"--import", empty, out});
    printf("empty text: %.0f ms (the program's start and end)\n", FbBench::median(floor));
    printf("| source | MB | quillfold ms | range | in process ms | pandoc ms | range | "
           "pandoc/quillfold | pandoc/in process | peak MB | peak/size | above empty/size |\n"
           "|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (int s = 0; s < sources.size(); ++s) {
        const Source &source = sources.at(s);
        const double size = QFileInfo(source.path).size();
        QVector<double> ours;
        QVector<double> inProcess;
        QVector<double> theirs;
        for (int i = 0; i < rounds; ++i) {
            ours << FbBench::timeProgram(program, {"--import", source.path, out});
            QElapsedTimer clock;
            clock.start();
            const FbImporter::Result result = FbImporter::importFile(source.path);
            const QByteArray bytes = result.text.toUtf8();
            inProcess << FbBench::msSince(clock);
            if (!result.ok || bytes.isEmpty())
                printf("%s: %s\n", qPrintable(source.path), qPrintable(result.error));
            if (!pandoc.isEmpty())
                theirs << FbBench::timeProgram(pandoc,
                                               {"-f", source.format, "-t", "fb2", source.path, "-o",
                                                dir.filePath("p.fb2")});
        }
        const qint64 peak = peaks.at(s);
        const double q = FbBench::median(ours);
        const double in = FbBench::median(inProcess);
        const double p = theirs.isEmpty() ? 0 : FbBench::median(theirs);
        printf("| %s | %.2f | %.0f | %s | %.0f | %s | %s | %s | %s | %.1f | %.1f | %.1f |\n",
               qPrintable(QFileInfo(source.path).fileName()), size / 1048576.0, q,
               qPrintable(FbBench::range(ours, "%.0f")), in,
               theirs.isEmpty() ? "skipped" : qPrintable(QString::number(p, 'f', 0)),
               qPrintable(FbBench::range(theirs, "%.0f")),
               theirs.isEmpty() ? "-" : qPrintable(QString::number(p / q, 'f', 1)),
               theirs.isEmpty() ? "-" : qPrintable(QString::number(p / in, 'f', 1)),
               peak / 1048576.0, peak / size, (peak - base) / size);
    }

    // The preview: the outline of the big text under two other rules, in process.
    const QStringList rules = {"chapter", "none", "re:CHAPTER [IVXL]+\\.?"};
    FbImportOptions options;
    options.fileName = bigText;
    for (const QString &rule : rules) {
        options.headings = rule;
        QVector<double> times;
        for (int i = 0; i < rounds; ++i) {
            QElapsedTimer clock;
            clock.start();
            const FbImporter::Result result = FbImporter::importData(text, options, true);
            times << FbBench::msSince(clock);
            if (!result.ok)
                printf("preview failed: %s\n", qPrintable(result.error));
        }
        printf("preview of the 3 MB text, rule %s: %.0f ms (goal 250 ms)\n", qPrintable(rule),
               FbBench::median(times));
    }

    // The start: through quillfold, which starts the batch program for these commands,
    // and in the full program, as every command ran before.
    const QString full = QStringLiteral(FB_BINARY_DIR "/app/quillfold-gui");
    const QVector<QStringList> starts = {{"--version"}, {"--import", empty, out}};
    for (const QStringList &start : starts) {
        QVector<double> lean;
        QVector<double> whole;
        for (int i = 0; i < 20; ++i) {
            lean << FbBench::timeProgram(program, start);
            whole << FbBench::timeProgram(full, start);
        }
        printf("start, %s: quillfold %.1f ms, quillfold-gui %.1f ms (median of 20)\n",
               qPrintable(start.first()), FbBench::median(lean), FbBench::median(whole));
    }
    return 0;
}
