/*
 * Makes a FIFO in a temporary folder and runs a thread that polls it every 20 ms until the object
 * is destroyed.
 */
#include "fbfifowatch.h"

#include <QFile>

#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FbFifoWatch::FbFifoWatch()
{
    const QString path = m_dir.filePath(QStringLiteral("fifo"));
    if (!m_dir.isValid() || ::mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
        return;
    m_path = path;
    const QByteArray name = QFile::encodeName(path);
    m_watchdog = std::thread([this, name] {
        while (!m_done) {
            const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                m_opened = true;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
}

FbFifoWatch::~FbFifoWatch()
{
    // The flag must be set before the join, or the loop never ends. No thread is there to join
    // when the FIFO could not be made.
    m_done = true;
    if (m_watchdog.joinable())
        m_watchdog.join();
}
