#ifndef FBLIBRARYQUEUE_H
#define FBLIBRARYQUEUE_H

#include "fblibrarybook.h"

#include <QMutex>
#include <QWaitCondition>

#include <deque>

// The books between the walk of a library and the workers that check them. It holds
// at most `capacity` books and, beyond the first book, at most `maxBytes` of their
// bytes: the walk waits while it is full, so that the memory of a run does not grow
// with the size of the library, and the workers wait while it is empty.
class FbLibraryQueue
{
public:
    FbLibraryQueue(int capacity, qint64 maxBytes);

    // Adds a book, waiting for room. False when the queue was stopped.
    bool push(FbLibraryBook &&book);
    // Takes the next book, waiting for one. False when no book will come any more.
    bool pop(FbLibraryBook *book);
    // No book will be pushed any more; the workers take what is left and end.
    void finish();
    // Ends the run early: waiting pushes and pops return false, what is queued is dropped.
    void stop();

    // The most books and bytes the queue has held at once.
    int peakCount() const;
    qint64 peakBytes() const;

private:
    mutable QMutex m_mutex;
    QWaitCondition m_notEmpty;
    QWaitCondition m_notFull;
    std::deque<FbLibraryBook> m_books;
    const int m_capacity;
    const qint64 m_maxBytes;
    qint64 m_bytes = 0;
    int m_peakCount = 0;
    qint64 m_peakBytes = 0;
    bool m_finished = false;
    bool m_stopped = false;
};

#endif // FBLIBRARYQUEUE_H
