#include "fboutputfile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace {

enum class Kind { Regular, Stream, Other };

Kind kindOf(const QString &fileName)
{
    struct stat info;
    if (::stat(QFile::encodeName(fileName).constData(), &info) != 0)
        return Kind::Regular; // not there yet: it is created
    if (S_ISREG(info.st_mode))
        return Kind::Regular;
    if (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode))
        return Kind::Stream;
    return Kind::Other;
}

// The text of a failed write. A write that fits only in part fails without a system
// error, and Qt then has no text but "Unknown error"; on a file system without free
// space, that is what happened.
QString writeError(const QFileDevice *file, const QString &fileName)
{
    const QString text = file->errorString();
    if (!text.isEmpty() && text != QLatin1String("Unknown error"))
        return text;
    struct statvfs info;
    const QByteArray folder = QFile::encodeName(QFileInfo(fileName).absolutePath());
    if (::statvfs(folder.constData(), &info) == 0 && info.f_bavail == 0)
        return QString::fromLocal8Bit(std::strerror(ENOSPC));
    return text;
}

} // namespace

FbOutputFile::FbOutputFile(const QString &fileName)
    : m_fileName(fileName)
{ }

FbOutputFile::~FbOutputFile()
{
    cancel();
    delete m_save;
    delete m_stream;
}

bool FbOutputFile::open()
{
    switch (kindOf(m_fileName)) {
    case Kind::Regular:
        m_save = new QSaveFile(m_fileName);
        if (!m_save->open(QIODevice::WriteOnly)) {
            m_error = m_save->errorString();
            return false;
        }
        return true;
    case Kind::Stream:
        m_stream = new QFile(m_fileName);
        if (!m_stream->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            m_error = m_stream->errorString();
            return false;
        }
        return true;
    case Kind::Other:
        break;
    }
    m_error = tr("%1 is not a regular file; it is not replaced").arg(m_fileName);
    return false;
}

QIODevice *FbOutputFile::device() const
{
    if (m_save)
        return m_save;
    return m_stream;
}

bool FbOutputFile::commit()
{
    QFileDevice *file = m_save ? static_cast<QFileDevice *>(m_save) : m_stream;
    if (!file)
        return false;
    // The writer may have committed the file itself.
    if (!file->isOpen())
        return true;
    // The error of a write that failed earlier is still on the device; closing or
    // cancelling it would replace that text with "Unknown error".
    if (file->error() != QFileDevice::NoError || !file->flush()) {
        m_error = writeError(file, m_fileName);
        cancel();
        return false;
    }
    if (m_save) {
        if (!m_save->commit()) {
            m_error = writeError(m_save, m_fileName);
            return false;
        }
        return true;
    }
    m_stream->close();
    return true;
}

void FbOutputFile::cancel()
{
    if (m_save && m_save->isOpen()) {
        m_save->cancelWriting();
        m_save->commit(); // closes the file and removes what was written
    }
    if (m_stream && m_stream->isOpen())
        m_stream->close();
}

QString FbOutputFile::errorString() const
{
    if (!m_error.isEmpty())
        return m_error;
    if (m_save)
        return writeError(m_save, m_fileName);
    return m_stream ? writeError(m_stream, m_fileName) : QString();
}
