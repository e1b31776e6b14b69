#ifndef FBOUTPUTFILE_H
#define FBOUTPUTFILE_H

#include <QCoreApplication>
#include <QString>

class QFile;
class QFileDevice;
class QIODevice;
class QSaveFile;
class QTemporaryFile;

// The file a book is saved to. A regular file (or a name not yet taken) is written
// beside itself and moved over the old one only when everything was written, so a
// failed save leaves the previous file as it was. The new file keeps the old one's
// owner, group and mode (setuid and read-only included) as far as the user may set
// them; a symbolic link is written through, the link staying as it is. A file with
// more than one name (a hard link) cannot be replaced without splitting its names:
// the book is written beside it first, then a backup of the old content is made beside
// it and the file is overwritten in place; the backup goes once the new content is on
// the disk, or is put back should overwriting fail.
//
// A pipe or a character device (a FIFO, /dev/stdout) is written into directly and
// never read. Anything else that is not a regular file (a directory, a block device,
// a socket) is refused and left as it is.
//
// A failure gives the device's own error text ("No space left on device"), taken at
// the first failure, before the unfinished file is thrown away.
class FbOutputFile
{
    Q_DECLARE_TR_FUNCTIONS(FbOutputFile)

public:
    explicit FbOutputFile(const QString &fileName);
    ~FbOutputFile();

    bool open();
    // The device to write the book into, once open() has succeeded.
    QIODevice *device() const;
    // Finishes the file: flushes it and, for a regular file, puts it in place.
    bool commit();
    // Throws away what was written to a regular file; the old file stays.
    void cancel();
    // Why open() or commit() failed, or why the last write into device() did.
    QString errorString() const;
    // The error text of a failed write into `file`, which is in the folder of
    // `fileName`: the device's own, or "No space left on device" for a write that was
    // cut short on a full file system (which Qt calls "Unknown error").
    static QString writeError(const QFileDevice *file, const QString &fileName);

private:
    bool openInPlace(const QString &target);
    bool commitInPlace();

    QString m_fileName;
    QSaveFile *m_save = nullptr;
    QFile *m_stream = nullptr;
    // A file of several names: the new content waits in m_temp until commit() writes
    // it over m_target.
    QTemporaryFile *m_temp = nullptr;
    QString m_target;
    QString m_error;
};

#endif // FBOUTPUTFILE_H
