#include "fbrecoverywriter.h"

#include "fboutputfile.h"

#include <QRegularExpression>
#include <QSaveFile>

#include <sys/stat.h>

namespace {

bool writeFile(const QString &path, const QByteArray &data, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    // A copy holds the user's unsaved work: only the user may read it, whatever the
    // umask and the mode of the book it is a copy of.
    ::fchmod(file.handle(), S_IRUSR | S_IWUSR);
    // The error of a failed write is taken before cancelling, which would replace it.
    if (file.write(data) != data.size() || !file.flush()) {
        *error = QStringLiteral("%1: %2").arg(path, FbOutputFile::writeError(&file, path));
        file.cancelWriting();
        file.commit();
        return false;
    }
    if (!file.commit()) {
        *error = QStringLiteral("%1: %2").arg(path, FbOutputFile::writeError(&file, path));
        return false;
    }
    return true;
}

} // namespace

QByteArray FbRecoveryWriter::bookBytes(const FbRecoveryJob &job)
{
    QString text = job.text;
    if (job.binariesOffset >= 0 && job.binariesOffset <= text.length())
        text.insert(job.binariesOffset, FbXmlWriter::binaryElements(job.binaries));
    if (job.fromXml) {
        static const QRegularExpression encoding(QStringLiteral(
                "^(\\x{FEFF}?<\\?xml\\s[^>]*?\\bencoding\\s*=\\s*)([\"'])[^\"']*\\2"));
        const QRegularExpressionMatch match = encoding.match(text.left(1024));
        if (match.hasMatch())
            text.replace(0, match.capturedLength(),
                         match.captured(1) + QStringLiteral("\"UTF-8\""));
    }
    return text.toUtf8();
}

void FbRecoveryWriter::write(const FbRecoveryJob &job)
{
    QString error;
    // The description first: should the program stop before the book is written, a
    // description without a book is known for a copy that never was; a book without
    // a description could not be restored.
    if (writeFile(job.metaPath, job.meta, &error))
        writeFile(job.bookPath, bookBytes(job), &error);
    emit written(job.serial, error);
}
