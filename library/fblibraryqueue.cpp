/*
 * One mutex guards the books, their byte count, the peaks and both flags; pushes wait on one
 * condition and pops on the other. After finish(), pop() still hands out what is left, while
 * stop() overrides everything and empties the queue.
 */
#include "fblibraryqueue.h"

#include <QMutexLocker>

// With a capacity of 0 a push would find even an empty queue full and wait until stop().
FbLibraryQueue::FbLibraryQueue(int capacity, qint64 maxBytes)
    : m_capacity(qMax(1, capacity))
    , m_maxBytes(maxBytes)
{ }

bool FbLibraryQueue::push(FbLibraryBook &&book)
{
    QMutexLocker lock(&m_mutex);
    const qint64 size = book.bytes.size();
    // A book larger than the whole allowance still goes in, alone.
    while (!m_stopped
           && (int(m_books.size()) >= m_capacity
               || (!m_books.empty() && m_bytes + size > m_maxBytes)))
        m_notFull.wait(&m_mutex);
    if (m_stopped)
        return false;
    m_bytes += size;
    m_books.push_back(std::move(book));
    m_peakCount = qMax(m_peakCount, int(m_books.size()));
    m_peakBytes = qMax(m_peakBytes, m_bytes);
    m_notEmpty.wakeOne();
    return true;
}

bool FbLibraryQueue::pop(FbLibraryBook *book)
{
    QMutexLocker lock(&m_mutex);
    while (!m_stopped && !m_finished && m_books.empty())
        m_notEmpty.wait(&m_mutex);
    if (m_stopped || m_books.empty())
        return false;
    *book = std::move(m_books.front());
    m_books.pop_front();
    m_bytes -= book->bytes.size();
    // One large book leaving may make room for several small ones, so every waiting push looks
    // again.
    m_notFull.wakeAll();
    return true;
}

void FbLibraryQueue::finish()
{
    QMutexLocker lock(&m_mutex);
    m_finished = true;
    m_notEmpty.wakeAll();
}

void FbLibraryQueue::stop()
{
    QMutexLocker lock(&m_mutex);
    m_stopped = true;
    m_books.clear();
    m_bytes = 0;
    m_notEmpty.wakeAll();
    m_notFull.wakeAll();
}

int FbLibraryQueue::peakCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_peakCount;
}

qint64 FbLibraryQueue::peakBytes() const
{
    QMutexLocker lock(&m_mutex);
    return m_peakBytes;
}
