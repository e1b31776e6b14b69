#ifndef FBLIBRARYRUN_H
#define FBLIBRARYRUN_H

#include "fblibrarybook.h"
#include "fblibraryshard.h"

#include <QCoreApplication>
#include <QStringList>

#include <functional>

class QIODevice;

// What a run over a library is asked to do.
struct FbLibraryOptions
{
    // Books, zipped books, archives of books and folders, in the order given.
    QStringList inputs;
    // Workers checking books at once; 0 for one per core.
    int jobs = 0;
    // One JSON object a line instead of the text lines.
    bool json = false;
    // The book report over each book instead of the schema check alone.
    bool report = false;
    FbLibraryShard shard;
    // A JSONL report of an earlier run: its books are skipped and the results of this
    // run appended to it, instead of being written to the output.
    QString resume;
    // A progress line on the error device, at most ten times a second.
    bool progress = false;
    // For a command reading books of other formats: which files and entries are its
    // books, and the reason an archive of none is reported with (see
    // FbLibrarySource::setBookNames).
    std::function<bool(const QString &name)> bookNames;
    QString noBooks;
    // The books are converted and written rather than checked: the summary counts books
    // written and failed.
    bool converts = false;
    // The most bytes the results waiting to be written may hold (the books a conversion
    // made or left to the calling thread) before the walk waits for them to be written.
    qint64 waitingBytes = 256 * 1024 * 1024;
};

// Checks every book of a library on several workers. One thread walks the library
// (FbLibrarySource) into a bounded queue (FbLibraryQueue); the workers take the books
// from it and check them (FbLibraryCheck, or the checker given); the calling thread
// writes the results in the walk's order as soon as all before them are done, then the
// summary (FbLibrarySummary). The walk runs at most a fixed number of books ahead of
// what is written, so that neither the queue nor the results waiting for a slow book
// grow with the library. Messages the toolkit raises on a worker while it checks a book
// become warnings of that book.
//
// A conversion (--resave, --import into a folder) runs the same way with a checker that
// converts: a planner names each book on the walk, in order; what only the calling thread
// may do (a page) is left to it by a result marked pending; and a finisher writes what has
// to be written in order (an archive, entry after entry).
class FbLibraryRun
{
    Q_DECLARE_TR_FUNCTIONS(FbLibraryRun)

public:
    using Checker = std::function<FbLibraryResult(FbLibraryBook &&book)>;

    explicit FbLibraryRun(const FbLibraryOptions &options);

    // Replaces the check of each book (by default FbLibraryCheck::check, or ::report); it
    // runs on the workers, several at once.
    void setChecker(const Checker &checker) { m_checker = checker; }

    // Prepares each book on the walk, one after the other in the walk's order, before
    // any worker has it (to choose the name a converted book is written under).
    using Planner = std::function<void(FbLibraryBook &book)>;
    void setPlanner(const Planner &planner) { m_planner = planner; }
    // Finishes each result on the calling thread, in the walk's order, before it is
    // written: what has to be done one book after the other, or on that thread (a page,
    // an archive written entry by entry). The walk then runs fewer books ahead, since
    // a result may hold a whole book.
    using Finisher = std::function<void(FbLibraryResult &result)>;
    void setFinisher(const Finisher &finisher) { m_finisher = finisher; }
    // Does on the calling thread what a worker left to it (a result marked `pending`),
    // before the finisher: as soon as such a result is there, while the results before
    // it are still being made, so that this thread and the workers run at once.
    void setPendingStep(const Finisher &step) { m_pendingStep = step; }

    // Runs: results to `out`, the summary and any progress to `err`. Returns the exit
    // status: 0 when every book is valid, 1 when some book is not or the run cannot
    // start, 2 when the schema cannot be loaded.
    int run(QIODevice *out, QIODevice *err);

    // After a run: the most books the walk was ahead of the writing, and the most bytes
    // the queue held.
    qint64 peakAhead() const { return m_peakAhead; }
    qint64 peakQueueBytes() const { return m_peakQueueBytes; }
    // The most bytes the results waiting to be written held at once.
    qint64 peakWaitingBytes() const { return m_peakWaitingBytes; }

    // The workers a run uses for `jobs` (0: one per core).
    static int workers(int jobs);

    // Asks the run going on to stop: the results written so far stay whole, the summary
    // says how far it went, and run() returns 130. Safe to call from a signal handler
    // (Ctrl+C) and from any thread.
    static void interrupt();

private:
    FbLibraryOptions m_options;
    Checker m_checker;
    Planner m_planner;
    Finisher m_finisher;
    Finisher m_pendingStep;
    qint64 m_peakAhead = 0;
    qint64 m_peakQueueBytes = 0;
    qint64 m_peakWaitingBytes = 0;
};

#endif // FBLIBRARYRUN_H
