#ifndef FBFIFOWATCH_H
#define FBFIFOWATCH_H

#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

// A FIFO that tells whether anything tried to read it. Opening a FIFO for reading
// blocks until a writer comes: a watchdog thread keeps trying to open it for writing
// without blocking, which succeeds only while a reader waits; it then lets the reader
// go (the reader reads the end at once) and remembers it.
class FbFifoWatch
{
public:
    FbFifoWatch();
    ~FbFifoWatch();
    FbFifoWatch(const FbFifoWatch &) = delete;
    FbFifoWatch &operator=(const FbFifoWatch &) = delete;

    // Empty when the FIFO could not be made.
    QString path() const { return m_path; }
    bool opened() const { return m_opened; }

private:
    QTemporaryDir m_dir;
    QString m_path;
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_opened{false};
    std::thread m_watchdog;
};

#endif // FBFIFOWATCH_H
