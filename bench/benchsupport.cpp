/*
 * Gives the benchmark programs their arguments, clocks and summary figures, and moves Qt's
 * settings folders to test ones before main() runs. Times are wall-clock milliseconds as doubles,
 * sizes are bytes, and failure is reported as -1, null, zero or an empty string, so callers test
 * the result before they use it. FreezeMeter measures from inside the event loop: start() sets its
 * clocks, a repeating timer records lateness and memory at its ticks, and stop() adds the wait
 * still open.
 */
#include "benchsupport.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include <unistd.h>
#include <sys/wait.h>
#include <sys/resource.h>

namespace {

// Before main(): a benchmark opens windows and dialogs like the program does, and the
// settings, recent files and dialog history it writes must not be the user's.
void useTestFolders()
{
    QStandardPaths::setTestModeEnabled(true);
}

} // namespace

Q_CONSTRUCTOR_FUNCTION(useTestFolders)

namespace FbBench {

void useOffscreen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

QString bookArgument(int argc, char **argv)
{
    const QString path
            = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/big.fb2");
    if (!QFile::exists(path)) {
        std::fprintf(stderr,
                     "Cannot open %s; build it with "
                     "python3 ../shared/tools/make-big-book.py /tmp/big.fb2\n",
                     qPrintable(path));
        return QString();
    }
    return path;
}

int roundsArgument(int argc, char **argv, int defaultRounds)
{
    return argc > 2 ? qMax(1, std::atoi(argv[2])) : defaultRounds;
}

int takeRuns(QStringList &args, int defaultRuns)
{
    int runs = defaultRuns;
    const int n = args.indexOf(QStringLiteral("-n"));
    // A trailing -n without a value is left in the list and the default holds. Otherwise both
    // words go: {"-n", "5", "a.fb2"} returns 5 and leaves {"a.fb2"}; a value that is no number
    // reads as 0 and is raised to 1.
    if (n >= 0 && n + 1 < args.size()) {
        runs = qMax(1, args.at(n + 1).toInt());
        args.erase(args.begin() + n, args.begin() + n + 2);
    }
    return runs;
}

QString range(const QVector<double> &values, const char *format)
{
    if (values.isEmpty())
        return QStringLiteral("-");
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return QString::asprintf(format, *low) + QStringLiteral("-") + QString::asprintf(format, *high);
}

qint64 peakResidentBytes(const QString &program, const QStringList &args)
{
    const pid_t pid = fork();
    if (pid == 0) {
        QList<QByteArray> storage;
        std::vector<char *> argv;
        storage.append(QFile::encodeName(program));
        for (const QString &arg : args)
            storage.append(QFile::encodeName(arg));
        // The pointers are taken once storage is complete, and storage has to live until execv()
        // has read them.
        for (QByteArray &arg : storage)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        freopen("/dev/null", "w", stderr);
        execv(argv.front(), argv.data());
        // Reached only when execv() fails. _exit() skips the exit handlers and stdio buffers
        // copied from the parent, and the status 127 makes the parent return -1.
        _exit(127);
    }
    int status = 0;
    struct rusage usage;
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status)
        || WEXITSTATUS(status) != 0)
        return -1;
    // wait4() reports the usage of this one child; Linux counts ru_maxrss in KiB, so 2048 becomes
    // 2097152 bytes.
    return qint64(usage.ru_maxrss) * 1024;
}

QFile *openBook(const QString &path)
{
    auto file = new QFile(path);
    if (!file->open(QIODevice::ReadOnly)) {
        delete file;
        return nullptr;
    }
    return file;
}

QString largestCorpusBook()
{
    QString best;
    qint64 size = -1;
    QDirIterator it(QStringLiteral(FB_SHARED_DIR "/corpus"), {QStringLiteral("*.fb2")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        if (info.size() > size) {
            size = info.size();
            best = info.filePath();
        }
    }
    return best;
}

double msSince(const QElapsedTimer &clock)
{
    return clock.nsecsElapsed() / 1e6;
}

double median(QVector<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const int n = values.size();
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

double percentile(QVector<double> values, double p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    // Rounds to the nearest index: ten values with p = 0.95 give int(8.55 + 0.5) = 9, the largest.
    // qBound keeps the index inside the list for a p outside 0 to 1.
    const int i = qBound(0, int(p * (values.size() - 1) + 0.5), values.size() - 1);
    return values.at(i);
}

double timeProgram(const QString &program, const QStringList &args, int *exitCode,
                   bool forwardErrors)
{
    QProcess process;
    if (forwardErrors)
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    process.start(program, args);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    const double ms = msSince(clock);
    if (exitCode)
        *exitCode = process.exitCode();
    else if (process.exitCode() != 0)
        return -1;
    return ms;
}

FreezeMeter::FreezeMeter()
{
    m_timer.setInterval(5);
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
        // An on-time tick comes 5 ms after the last one, so only the excess counts: 65 ms between
        // ticks is a freeze of 60.
        const double late = msSince(m_last);
        m_worst = qMax(m_worst, late - 5);
        // With the load trace on, every long wait is listed with the time it ended, next
        // to the steps of the open.
        if (m_trace && late - 5 > 50)
            std::fprintf(stderr, "freeze %.0f ms ending at %.1f ms\n", late - 5,
                         msSince(m_started));
        m_peak = qMax(m_peak, residentBytes());
        // Restarted last, so that the time spent reading the memory size and tracing is not
        // counted as lateness of the next tick.
        m_last.restart();
    });
}

void FreezeMeter::start()
{
    m_worst = 0;
    m_peak = residentBytes();
    m_last.start();
    m_started.start();
    m_timer.start();
}

double FreezeMeter::stop()
{
    m_timer.stop();
    m_peak = qMax(m_peak, residentBytes());
    // A freeze may still be running with no tick to record it: stopping 205 ms after the last tick
    // gives at least 200.
    return qMax(m_worst, msSince(m_last) - 5);
}

qint64 residentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

} // namespace FbBench
