#include "fboutputfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

enum class Kind { Regular, Stream, Other };

// What the name is (following symbolic links); `info` is filled for an existing file.
Kind kindOf(const QString &fileName, struct stat *info, bool *exists)
{
    *exists = ::stat(QFile::encodeName(fileName).constData(), info) == 0;
    if (!*exists)
        return Kind::Regular; // not there yet: it is created
    if (S_ISREG(info->st_mode))
        return Kind::Regular;
    if (S_ISFIFO(info->st_mode) || S_ISCHR(info->st_mode))
        return Kind::Stream;
    return Kind::Other;
}

// Gives the file open on `fd` the owner, group and mode of the file it replaces. The
// owner comes first, as changing it clears setuid and setgid. Whoever may not give the
// file away keeps it, and the group too unless it is one of theirs.
void keepIdentity(int fd, const struct stat &info)
{
    if (::fchown(fd, info.st_uid, info.st_gid) != 0)
        static_cast<void>(::fchown(fd, uid_t(-1), info.st_gid));
    ::fchmod(fd, info.st_mode & 07777);
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Writes the whole of `from` over the file `to` (which keeps its inode, and so all of
// its names), cuts it to that length and puts it on the disk. Empty on success, else
// the system's reason.
QString overwrite(QFile *from, const QString &to)
{
    const int fd = ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return systemError(errno);
    QString error;
    if (!from->seek(0))
        error = from->errorString();
    qint64 size = 0;
    QByteArray chunk;
    while (error.isEmpty() && !from->atEnd()) {
        chunk = from->read(1024 * 1024);
        if (chunk.isEmpty() && from->error() != QFileDevice::NoError) {
            error = from->errorString();
            break;
        }
        for (qint64 done = 0; done < chunk.size();) {
            const ssize_t n = ::write(fd, chunk.constData() + done, size_t(chunk.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                error = systemError(n < 0 ? errno : ENOSPC);
                break;
            }
            done += n;
        }
        size += chunk.size();
    }
    if (error.isEmpty() && ::ftruncate(fd, off_t(size)) != 0)
        error = systemError(errno);
    if (error.isEmpty() && ::fsync(fd) != 0)
        error = systemError(errno);
    if (::close(fd) != 0 && error.isEmpty())
        error = systemError(errno);
    return error;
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
    delete m_temp;
}

bool FbOutputFile::open()
{
    struct stat info;
    bool exists = false;
    switch (kindOf(m_fileName, &info, &exists)) {
    case Kind::Regular:
        if (exists && info.st_nlink > 1)
            return openInPlace(QFileInfo(m_fileName).canonicalFilePath());
        // QSaveFile follows a symbolic link and replaces the file it points to.
        m_save = new QSaveFile(m_fileName);
        if (!m_save->open(QIODevice::WriteOnly)) {
            m_error = m_save->errorString();
            return false;
        }
        if (exists)
            keepIdentity(m_save->handle(), info);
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

bool FbOutputFile::openInPlace(const QString &target)
{
    m_target = target;
    if (::access(QFile::encodeName(target).constData(), W_OK) != 0) {
        m_error = systemError(errno);
        return false;
    }
    const QFileInfo info(target);
    m_temp = new QTemporaryFile(info.absoluteDir().filePath(QLatin1Char('.') + info.fileName()
                                                            + QLatin1String(".XXXXXX")));
    if (!m_temp->open()) {
        m_error = m_temp->errorString();
        return false;
    }
    return true;
}

bool FbOutputFile::commitInPlace()
{
    // The old content goes beside the file first, so that it survives a failure
    // halfway through overwriting.
    const QFileInfo info(m_target);
    QTemporaryFile backup(info.absoluteDir().filePath(QLatin1Char('.') + info.fileName()
                                                      + QLatin1String(".backup.XXXXXX")));
    backup.setAutoRemove(false);
    QFile old(m_target);
    QString error;
    if (!backup.open())
        error = backup.errorString();
    else if (!old.open(QIODevice::ReadOnly))
        error = old.errorString();
    const QString backupName = backup.fileName();
    if (error.isEmpty()) {
        backup.close();
        error = overwrite(&old, backupName);
    }
    if (!error.isEmpty()) {
        if (!backupName.isEmpty())
            QFile::remove(backupName);
        m_error = error;
        return false;
    }
    error = overwrite(m_temp, m_target);
    if (error.isEmpty()) {
        QFile::remove(backupName);
        return true;
    }
    QFile saved(backupName);
    if (saved.open(QIODevice::ReadOnly) && overwrite(&saved, m_target).isEmpty()) {
        QFile::remove(backupName);
        m_error = error;
    } else {
        m_error = tr("%1; its previous content is kept in %2")
                          .arg(error, QDir::toNativeSeparators(backupName));
    }
    return false;
}

QIODevice *FbOutputFile::device() const
{
    if (m_save)
        return m_save;
    if (m_temp)
        return m_temp;
    return m_stream;
}

bool FbOutputFile::commit()
{
    QFileDevice *file = m_save ? static_cast<QFileDevice *>(m_save)
            : m_temp           ? static_cast<QFileDevice *>(m_temp)
                               : m_stream;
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
    if (m_temp) {
        const bool ok = commitInPlace();
        m_temp->close();
        m_temp->remove();
        return ok;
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
    if (m_temp && m_temp->isOpen()) {
        m_temp->close();
        m_temp->remove();
    }
}

QString FbOutputFile::errorString() const
{
    if (!m_error.isEmpty())
        return m_error;
    if (m_save)
        return writeError(m_save, m_fileName);
    if (m_temp)
        return writeError(m_temp, m_fileName);
    return m_stream ? writeError(m_stream, m_fileName) : QString();
}

// The text of a failed write. A write that fits only in part fails without a system
// error, and Qt then has no text but "Unknown error"; on a file system without free
// space, that is what happened.
QString FbOutputFile::writeError(const QFileDevice *file, const QString &fileName)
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
