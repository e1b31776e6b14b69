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

// The peak resident size, in bytes, of one run of the program; -1 if it failed.
qint64 peakOf(const QString &program, const QStringList &args)
{
    const pid_t pid = fork();
    if (pid == 0) {
        QList<QByteArray> storage;
        std::vector<char *> argv;
        storage.append(QFile::encodeName(program));
        for (const QString &arg : args)
            storage.append(QFile::encodeName(arg));
        for (QByteArray &arg : storage)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        freopen("/dev/null", "w", stderr);
        execv(argv.front(), argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage;
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status)
        || WEXITSTATUS(status) != 0)
        return -1;
    return qint64(usage.ru_maxrss) * 1024;
}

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
    const qint64 base = peakOf(program, {QStringLiteral("--resave"), blank, out});
    if (base < 0) {
        fprintf(stderr, "%s --resave failed on the blank book\n", qPrintable(program));
        return 1;
    }
    printf("blank book: peak %.0f MB\n", base / 1048576.0);
    printf("| book | size MB | peak MB | peak per byte | above blank, per byte |\n");
    printf("|---|---|---|---|---|\n");
    for (const QString &book : books) {
        const qint64 size = QFileInfo(book).size();
        const qint64 peak = peakOf(program, {QStringLiteral("--resave"), book, out});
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
