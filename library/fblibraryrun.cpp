#include "fblibraryrun.h"

#include "fblibrarycheck.h"
#include "fblibraryoutput.h"
#include "fblibraryqueue.h"
#include "fblibraryresume.h"
#include "fblibrarysource.h"
#include "fblibrarysummary.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QSemaphore>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <cstdio>
#include <map>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Bytes of books read from archives that may wait in the queue at once.
constexpr qint64 queueBytes = 64 * 1024 * 1024;

void writeText(QIODevice *device, const QString &text)
{
    device->write(text.toLocal8Bit());
}

QString duration(double seconds)
{
    const qint64 total = qint64(seconds + 0.5);
    if (total >= 3600)
        return QStringLiteral("%1:%2:%3")
                .arg(total / 3600)
                .arg(total / 60 % 60, 2, 10, QLatin1Char('0'))
                .arg(total % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(total / 60).arg(total % 60, 2, 10, QLatin1Char('0'));
}

// Messages of the toolkit raised while a worker checks a book (a picture's decoder
// complaining about its bytes, say) belong to that book: they become its warnings
// rather than lines on standard error that name no book.
thread_local QStringList *bookMessages = nullptr;
QtMessageHandler otherMessages = nullptr;

void takeMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (bookMessages && type != QtFatalMsg) {
        if (!bookMessages->contains(text) && bookMessages->size() < 20)
            bookMessages->append(text);
        return;
    }
    if (otherMessages) {
        otherMessages(type, context, text);
        return;
    }
    fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

// The bytes a result holds for the calling thread.
qint64 heldBytes(const FbLibraryResult &result)
{
    return result.data.size() + (result.book ? result.book->bytes.size() : 0);
}

// Set by interrupt(); a lock-free flag is all a signal handler may touch.
std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler needs a lock-free flag");

} // namespace

void FbLibraryRun::interrupt()
{
    interrupted = true;
}

FbLibraryRun::FbLibraryRun(const FbLibraryOptions &options)
    : m_options(options)
    , m_checker(options.report ? &FbLibraryCheck::report : &FbLibraryCheck::check)
{ }

int FbLibraryRun::workers(int jobs)
{
    return jobs > 0 ? jobs : qMax(1, QThread::idealThreadCount());
}

int FbLibraryRun::run(QIODevice *out, QIODevice *err)
{
    QElapsedTimer clock;
    clock.start();
    interrupted = false;
    QString error;
    if (!FbLibraryCheck::prepare(&error)) {
        writeText(err, tr("Schema is not valid: ") + error + QLatin1Char('\n'));
        return 2;
    }
    FbLibraryResume resume;
    QFile report;
    if (!m_options.resume.isEmpty()) {
        if (!resume.load(m_options.resume, &error)) {
            writeText(err, error + QLatin1Char('\n'));
            return 1;
        }
        report.setFileName(m_options.resume);
        if (!report.open(QIODevice::WriteOnly | QIODevice::Append)) {
            writeText(err,
                      tr("The report %1 cannot be written: %2.\n")
                              .arg(m_options.resume, report.errorString()));
            return 1;
        }
        out = &report;
    }
    const bool json = m_options.json || !m_options.resume.isEmpty();

    const int jobs = workers(m_options.jobs);
    const int ahead = m_finisher || m_pendingStep ? qMax(16, jobs * 4) : qMax(256, jobs * 32);
    FbLibraryQueue queue(jobs * 2, queueBytes);
    QSemaphore room(ahead);
    QMutex mutex;
    QWaitCondition changed;
    std::map<qint64, FbLibraryResult> done;
    qint64 doneBytes = 0;
    qint64 given = 0;
    bool walked = false;
    std::atomic<bool> stopping{false};
    std::atomic<qint64> skipped{0};
    std::atomic<qint64> skippedFailed{0};

    const FbLibraryShard shard = m_options.shard;
    otherMessages = qInstallMessageHandler(&takeMessage);
    std::thread walker([&] {
        FbLibrarySource source(m_options.inputs);
        if (m_options.bookNames)
            source.setBookNames(m_options.bookNames, m_options.noBooks);
        source.setFilter([&](const QString &inside, const QString &path) {
            if (!shard.contains(inside))
                return false;
            if (resume.contains(path)) {
                ++skipped;
                if (!resume.wasValid(path))
                    ++skippedFailed;
                return false;
            }
            return true;
        });
        source.run([&](FbLibraryBook &&book) {
            room.acquire();
            if (stopping)
                return false;
            {
                QMutexLocker lock(&mutex);
                // Books made wait for this thread, which writes them in order: the walk
                // waits while they hold too much, the next one to write among them or
                // still with a worker.
                while (doneBytes > m_options.waitingBytes && !stopping)
                    changed.wait(&mutex, 100);
                given = book.index + 1;
            }
            if (m_planner)
                m_planner(book);
            return queue.push(std::move(book));
        });
        queue.finish();
        QMutexLocker lock(&mutex);
        walked = true;
        changed.wakeAll();
    });
    // The walk runs only a little ahead of the checks; for the progress line the books are
    // counted beforehand by a walk of their own, which reads no book.
    std::atomic<qint64> counted{-1};
    std::thread counter;
    if (m_options.progress) {
        counter = std::thread([&] {
            FbLibrarySource source(m_options.inputs);
            if (m_options.bookNames)
                source.setBookNames(m_options.bookNames, m_options.noBooks);
            source.setCountOnly(true);
            source.setFilter([&](const QString &inside, const QString &path) {
                return shard.contains(inside) && !resume.contains(path);
            });
            qint64 books = 0;
            if (source.run([&](FbLibraryBook &&) {
                    ++books;
                    return !stopping;
                }))
                counted = books;
        });
    }
    std::vector<std::thread> checkers;
    for (int i = 0; i < jobs; ++i) {
        checkers.emplace_back([&] {
            FbLibraryBook book;
            QStringList messages;
            bookMessages = &messages;
            while (queue.pop(&book)) {
                FbLibraryResult result = m_checker(std::move(book));
                book = FbLibraryBook();
                for (const QString &message : qAsConst(messages))
                    result.messages.append({true, 0, 0, message});
                messages.clear();
                QMutexLocker lock(&mutex);
                doneBytes += heldBytes(result);
                m_peakWaitingBytes = qMax(m_peakWaitingBytes, doneBytes);
                done.emplace(result.index, std::move(result));
                changed.wakeAll();
            }
        });
    }

    FbLibrarySummary summary;
    summary.setConverts(m_options.converts);
    qint64 next = 0;
    qint64 lastProgress = -1000;
    bool progressShown = false;
    const auto showProgress = [&](bool force) {
        if (!m_options.progress)
            return;
        const qint64 now = clock.elapsed();
        if (!force && now - lastProgress < 100)
            return;
        lastProgress = now;
        qint64 total;
        bool known;
        {
            QMutexLocker lock(&mutex);
            total = given;
            known = walked;
        }
        if (!known && counted >= 0) {
            total = counted;
            known = true;
        }
        const double seconds = double(now) / 1000;
        const double rate = seconds > 0 ? double(next) / seconds : 0;
        QString line
                = known ? tr("%1 of %2 books").arg(next).arg(total) : tr("%1 books done").arg(next);
        line += tr(", %1 per second").arg(rate, 0, 'f', 1);
        if (known && rate > 0)
            line += tr(", %1 left").arg(duration(double(total - next) / rate));
        writeText(err, QStringLiteral("\r\x1b[K") + line);
        progressShown = true;
    };
    const auto clearProgress = [&] {
        if (progressShown) {
            writeText(err, QStringLiteral("\r\x1b[K"));
            progressShown = false;
        }
    };
    // The progress line makes way for the results only where both share the terminal.
    QFile *outFile = qobject_cast<QFile *>(out);
    const bool sharedTerminal = m_options.progress && outFile && isatty(outFile->handle());

    // A step of a result on this thread; messages the toolkit raises meanwhile belong to
    // its book too.
    const auto onThisThread = [](const Finisher &step, FbLibraryResult &result) {
        QStringList messages;
        bookMessages = &messages;
        step(result);
        bookMessages = nullptr;
        for (const QString &message : qAsConst(messages))
            result.messages.append({true, 0, 0, message});
    };
    QString writeError;
    for (;;) {
        FbLibraryResult result;
        {
            QMutexLocker lock(&mutex);
            while (!interrupted && done.count(next) == 0 && !(walked && next >= given)) {
                m_peakAhead = qMax(m_peakAhead, given - next);
                // While the next result is not done, this thread does the part of later
                // ones left to it. The workers only add results, and only this thread
                // takes them, so the one found stays where it is without the lock.
                FbLibraryResult *waiting = nullptr;
                if (m_pendingStep) {
                    for (auto &entry : done) {
                        if (entry.second.pending) {
                            waiting = &entry.second;
                            break;
                        }
                    }
                }
                if (waiting) {
                    const qint64 before = heldBytes(*waiting);
                    lock.unlock();
                    onThisThread(m_pendingStep, *waiting);
                    waiting->pending = false;
                    showProgress(false);
                    lock.relock();
                    doneBytes += heldBytes(*waiting) - before;
                    m_peakWaitingBytes = qMax(m_peakWaitingBytes, doneBytes);
                    changed.wakeAll();
                    continue;
                }
                changed.wait(&mutex, 100);
                lock.unlock();
                showProgress(false);
                lock.relock();
            }
            auto it = done.find(next);
            if (interrupted || it == done.end())
                break;
            result = std::move(it->second);
            done.erase(it);
            doneBytes -= heldBytes(result);
            changed.wakeAll();
        }
        if (m_pendingStep && result.pending) {
            onThisThread(m_pendingStep, result);
            result.pending = false;
        }
        if (m_finisher)
            onThisThread(m_finisher, result);
        result.book.reset();
        result.data.clear();
        if (sharedTerminal)
            clearProgress();
        const QByteArray lines
                = json ? FbLibraryOutput::jsonLine(result) : FbLibraryOutput::textLines(result);
        // Results that cannot be written (a full disk) end the run: going on would check
        // books for nothing, and a report to resume would lack them without a word.
        if (out->write(lines) != lines.size() || (outFile && !outFile->flush())) {
            writeError = out->errorString();
            break;
        }
        summary.add(result);
        room.release();
        ++next;
        showProgress(false);
    }
    const bool stopped = interrupted;
    stopping = true;
    room.release(ahead);
    if (!writeError.isNull() || stopped)
        queue.stop();
    walker.join();
    if (counter.joinable())
        counter.join();
    for (std::thread &checker : checkers)
        checker.join();
    qInstallMessageHandler(otherMessages);
    m_peakQueueBytes = queue.peakBytes();
    clearProgress();

    summary.addSkipped(skipped, skippedFailed);
    if (!writeError.isNull()) {
        writeText(err,
                  tr("The results cannot be written: %1; the run is stopped.\n")
                          .arg(writeError.isEmpty() ? tr("unknown error") : writeError));
    }
    if (stopped) {
        writeText(err,
                  m_options.resume.isEmpty()
                          ? tr("Stopped after %1 books.\n").arg(next)
                          : tr("Stopped after %1 books; the same command with --resume %2 goes "
                               "on from there.\n")
                                    .arg(next)
                                    .arg(m_options.resume));
    }
    writeText(err, summary.text(double(clock.elapsed()) / 1000));
    if (QFile *file = qobject_cast<QFile *>(err))
        file->flush();
    if (stopped)
        return 130;
    return summary.allValid() && writeError.isNull() ? 0 : 1;
}
