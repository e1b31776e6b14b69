/*
 * Takes a book's bytes on the caller's thread and writes them to disk on another. create() starts
 * the worker and blocks until the output file is open or has failed; after that writeData() only
 * queues copies, and finish() or cancel() tells the worker how to end. The outcome comes back
 * through the thread's finished signal to workerDone(), which emits written().
 */
#include "fbbookfile.h"

#include "fboutputfile.h"
#include "fbzip.h"

#include <QByteArrayList>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QWaitCondition>

// Makes the file, writes what is queued as it comes and completes the file.
class FbBookFile::Worker : public QThread
{
public:
    Worker(const QString &fileName, const QString &archive)
        : m_fileName(fileName)
        , m_archive(archive)
    {
        setObjectName(QStringLiteral("book file"));
    }

    // Starts the thread and waits until the file is made; false, with `error`, if not.
    bool create(QString *error)
    {
        start();
        QMutexLocker lock(&m_mutex);
        // The flag decides, not the wake-up: the thread may have opened the file before this lock
        // was taken, and a wait can also end without cause.
        while (!m_created)
            m_wake.wait(&m_mutex);
        if (!m_createdOk)
            *error = m_error;
        return m_createdOk;
    }
    void add(const QByteArray &bytes)
    {
        QMutexLocker lock(&m_mutex);
        m_queue.append(bytes);
        m_wake.wakeAll();
    }
    void finish()
    {
        QMutexLocker lock(&m_mutex);
        m_finishing = true;
        m_wake.wakeAll();
    }
    void cancel()
    {
        QMutexLocker lock(&m_mutex);
        m_cancelled = true;
        m_wake.wakeAll();
    }
    bool ok() const { return m_ok; }
    QString error() const { return m_error; }

protected:
    void run() override
    {
        FbOutputFile out(m_fileName);
        const bool created = out.open();
        {
            QMutexLocker lock(&m_mutex);
            m_created = true;
            m_createdOk = created;
            if (!created)
                m_error = out.errorString();
            m_wake.wakeAll();
        }
        if (!created)
            return;
        // A zip is packed from the whole book at the end.
        const bool zipped = FbZip::isZip(m_fileName);
        QByteArray book;
        bool failed = false;
        for (;;) {
            QByteArrayList chunks;
            bool last = false;
            {
                QMutexLocker lock(&m_mutex);
                while (m_queue.isEmpty() && !m_finishing && !m_cancelled)
                    m_wake.wait(&m_mutex);
                // Checked before the queue is taken, so a cancel drops the chunks still waiting.
                if (m_cancelled) {
                    out.cancel();
                    return;
                }
                // Taking the whole queue at once lets go of the lock before the slow writing. The
                // finishing flag is read under the same lock, so whatever was queued before
                // finish() is in the last batch.
                chunks.swap(m_queue);
                last = m_finishing;
            }
            for (const QByteArray &chunk : qAsConst(chunks)) {
                // After a failed write the loop goes on, dropping chunks, until finish() or
                // cancel(). The caller can keep writing meanwhile and learns of the error at the
                // end.
                if (failed)
                    break;
                if (zipped) {
                    book += chunk;
                } else if (out.device()->write(chunk) != chunk.size()) {
                    // The device's own error, read before the file is thrown away.
                    failed = true;
                    m_error = out.errorString();
                }
            }
            if (last)
                break;
        }
        if (!failed && zipped) {
            QByteArray zip;
            QString reason;
            if (!FbZip::packBookLike(m_archive, m_fileName, book, &zip, &reason)) {
                failed = true;
                m_error = reason;
            } else {
                // Frees the unpacked book, so that it does not stay in memory beside the zip
                // during the write.
                book.clear();
                if (out.device()->write(zip) != zip.size()) {
                    failed = true;
                    m_error = out.errorString();
                }
            }
        }
        if (failed) {
            out.cancel();
            return;
        }
        if (!out.commit()) {
            m_error = out.errorString();
            return;
        }
        // Reached only when commit() has succeeded. A cancel with no earlier write error leaves
        // both this flag false and the error text empty.
        m_ok = true;
    }

private:
    const QString m_fileName;
    const QString m_archive;
    // Guards the queue and the four flags below it, which both threads use.
    QMutex m_mutex;
    QWaitCondition m_wake;
    QByteArrayList m_queue;
    bool m_created = false;
    bool m_createdOk = false;
    bool m_finishing = false;
    bool m_cancelled = false;
    // Set by the thread before it ends, read after.
    bool m_ok = false;
    QString m_error;
};

FbBookFile::FbBookFile(const QString &fileName, QObject *parent)
    : QIODevice(parent)
    , m_fileName(fileName)
{ }

FbBookFile::~FbBookFile()
{
    if (m_worker) {
        m_worker->cancel();
        // A QThread must not be deleted while it runs, so this blocks until run() has returned.
        m_worker->wait();
        delete m_worker;
    }
}

bool FbBookFile::create()
{
    if (m_worker)
        return false;
    m_worker = new Worker(m_fileName, m_archive);
    // Queued, so workerDone() runs from the event loop of this object's thread and not on the
    // worker.
    connect(m_worker, &QThread::finished, this, &FbBookFile::workerDone, Qt::QueuedConnection);
    QString error;
    if (!m_worker->create(&error)) {
        m_worker->wait();
        delete m_worker;
        m_worker = nullptr;
        setErrorString(error);
        return false;
    }
    return QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

void FbBookFile::finish()
{
    if (!m_worker || !isOpen())
        return;
    // Closed first, so no chunk can be queued behind the finishing flag. It also makes a second
    // finish() do nothing.
    QIODevice::close();
    m_worker->finish();
}

void FbBookFile::cancel()
{
    if (!m_worker || m_done)
        return;
    QIODevice::close();
    m_worker->cancel();
}

qint64 FbBookFile::readData(char *, qint64)
{
    return -1;
}

qint64 FbBookFile::writeData(const char *data, qint64 size)
{
    if (!m_worker || size < 0)
        return -1;
    // A deep copy, since the caller's buffer need not outlive this call while the worker writes
    // later.
    m_worker->add(QByteArray(data, int(size)));
    return size;
}

void FbBookFile::workerDone()
{
    // The queued call can still arrive after a failed create() has deleted its worker.
    if (m_done || !m_worker)
        return;
    m_done = true;
    const bool ok = m_worker->ok();
    const QString error = m_worker->error();
    if (!ok && !error.isEmpty())
        setErrorString(error);
    emit written(ok, error);
}
