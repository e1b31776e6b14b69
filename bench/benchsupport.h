#ifndef BENCHSUPPORT_H
#define BENCHSUPPORT_H

#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVector>

#include <functional>

class QFile;

// Pieces every benchmark program uses: its arguments, timing and summary figures.
namespace FbBench {

// The web engine runs without a display unless the caller has chosen a platform.
// Call before the application object is made.
void useOffscreen();

// The book named as the first argument, or /tmp/big.fb2. Empty, after saying how to
// make the big book, when the file is not there.
QString bookArgument(int argc, char **argv);

// The number of rounds given as the second argument, at least one.
int roundsArgument(int argc, char **argv, int defaultRounds);

// Takes "-n RUNS" out of `args` (the program's arguments after its name); the number of
// runs, at least one, or `defaultRuns` when it is not given.
int takeRuns(QStringList &args, int defaultRuns);

// "low-high" of the values in printf's `format`, or "-" for none.
QString range(const QVector<double> &values, const char *format);

// The peak resident size, in bytes, of one run of a program (its standard error
// silenced); -1 if it could not run or failed.
qint64 peakResidentBytes(const QString &program, const QStringList &args);

// The file opened for reading, or null; the caller (or the reader it goes to) owns it.
QFile *openBook(const QString &path);

// The largest book of the shared corpus, or an empty string when there is none.
QString largestCorpusBook();

// Milliseconds since `clock` was started.
double msSince(const QElapsedTimer &clock);

// The median (the mean of the two middle values for an even count); 0 for no values.
double median(QVector<double> values);

// The value at fraction `p` (0 to 1) of the sorted values, nearest rank; 0 for none.
double percentile(QVector<double> values, double p);

// Runs a program to its end; the wall time in milliseconds, or -1 when it could not be
// run or did not exit normally. Without `exitCode` a non-zero exit counts as a
// failure; with it, the caller gets the exit code and judges it.
double timeProgram(const QString &program, const QStringList &args, int *exitCode = nullptr,
                   bool forwardErrors = false);

// Calls `start`, then waits until `sender` emits `signal` (also when it was emitted
// inside `start`); the milliseconds from the call on, or -1 after `timeoutMs`.
template<typename Sender, typename Signal>
double timeUntil(Sender *sender, Signal signal, const std::function<void()> &start,
                 int timeoutMs = 600000)
{
    QEventLoop loop;
    bool arrived = false;
    const QMetaObject::Connection connection = QObject::connect(sender, signal, &loop, [&]() {
        arrived = true;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    start();
    if (!arrived)
        loop.exec();
    const double ms = msSince(clock);
    QObject::disconnect(connection);
    return arrived ? ms : -1;
}

// Measures how late a fast repeating timer fires: the longest lateness is the longest
// time the event loop (the window) could not react.
class FreezeMeter : public QObject
{
public:
    FreezeMeter();
    void start();
    double elapsedMs() const { return msSince(m_started); }
    // The longest lateness since start(), in milliseconds.
    double stop();
    // The largest resident size of the process seen at the timer's ticks since start(),
    // in MiB.
    double peakMb() const { return m_peak / 1048576.0; }

private:
    QTimer m_timer;
    QElapsedTimer m_last;
    QElapsedTimer m_started;
    double m_worst = 0;
    qint64 m_peak = 0;
    const bool m_trace = !qEnvironmentVariableIsEmpty("QUILLFOLD_TRACE_LOAD");
};

// The resident size of this process now, in bytes (0 where it cannot be told).
qint64 residentBytes();

} // namespace FbBench

#endif // BENCHSUPPORT_H
