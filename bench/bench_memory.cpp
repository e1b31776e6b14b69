// bench_memory [book ...]: the peak memory of `quillfold --resave BOOK OUT` per byte of
// the book, next to the peak of the same command on the blank book (what the program
// and the web engine take before any book). Each book runs in a process of its own, so
// the peak is that run's alone. The goal is 15 bytes per byte of book or fewer.

#include "benchsupport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    FbBench::useOffscreen();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStringList books = app.arguments().mid(1);
    if (books.isEmpty()) {
        const QString book = FbBench::bookArgument(argc, argv);
        if (book.isEmpty())
            return 1;
        books.append(book);
    }
    const QString program = QStringLiteral(FB_BINARY_DIR "/app/quillfold");
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.fb2"));
    const QString blank = dir.filePath(QStringLiteral("blank.fb2"));
    QFile::copy(QStringLiteral(FB_SOURCE_DIR "/resources/blank.fb2"), blank);
    const qint64 base = FbBench::peakResidentBytes(program, {QStringLiteral("--resave"), blank, out});
    if (base < 0) {
        fprintf(stderr, "%s --resave failed on the blank book\n", qPrintable(program));
        return 1;
    }
    printf("blank book: peak %.0f MB\n", base / 1048576.0);
    printf("| book | size MB | peak MB | peak per byte | above blank, per byte |\n");
    printf("|---|---|---|---|---|\n");
    for (const QString &book : books) {
        const qint64 size = QFileInfo(book).size();
        const qint64 peak = FbBench::peakResidentBytes(program, {QStringLiteral("--resave"), book, out});
        if (peak < 0 || size <= 0) {
            printf("| %s | failed |\n", qPrintable(book));
            continue;
        }
        printf("| %s | %.1f | %.0f | %.1fx | %.1fx |\n", qPrintable(QFileInfo(book).fileName()),
               size / 1048576.0, peak / 1048576.0, double(peak) / size, double(peak - base) / size);
        fflush(stdout);
    }
    return 0;
}
