#include "fbresavelibrary.h"

#include "fblibraryshard.h"
#include "fblibrarysource.h"
#include "fbresave.h"
#include "fbzip.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopedPointer>
#include <QSet>

#include <cstdio>

namespace {

void printError(const QString &text)
{
    fputs(qPrintable(text + QLatin1Char('\n')), stderr);
    fflush(stderr);
}

// An archive being written: into a file, replaced only when it is whole, or into
// memory for an archive inside another.
class ArchiveWriter
{
public:
    explicit ArchiveWriter(const QString &fileName)
        : m_name(fileName)
        , m_file(new QSaveFile(fileName))
    {
        m_zip.reset(new QuaZip(m_file.data()));
        // The save file is committed, never closed, by this writer.
        m_zip->setAutoClose(false);
        m_ok = m_file->open(QIODevice::WriteOnly) && m_zip->open(QuaZip::mdCreate);
    }
    explicit ArchiveWriter(const QString &entryName, QByteArray *bytes)
        : m_name(entryName)
        , m_buffer(new QBuffer(bytes))
    {
        m_zip.reset(new QuaZip(m_buffer.data()));
        m_ok = m_zip->open(QuaZip::mdCreate);
    }

    const QString &name() const { return m_name; }

    bool add(const QString &entryName, const QByteArray &bytes)
    {
        QuaZipFile entry(m_zip.data());
        if (!m_ok
            || !entry.open(QIODevice::WriteOnly, QuaZipNewInfo(entryName), nullptr, 0, Z_DEFLATED,
                           Z_BEST_COMPRESSION))
            return m_ok = false;
        const bool written = entry.write(bytes) == bytes.size();
        entry.close();
        return m_ok = written && entry.getZipError() == UNZ_OK;
    }

    bool finish()
    {
        m_zip->close();
        m_ok = m_ok && m_zip->getZipError() == UNZ_OK;
        if (m_file) {
            if (m_ok)
                return m_file->commit();
            m_file->cancelWriting();
            m_file->commit();
        }
        return m_ok;
    }

private:
    QString m_name;
    QScopedPointer<QSaveFile> m_file;
    QScopedPointer<QBuffer> m_buffer;
    QScopedPointer<QuaZip> m_zip;
    bool m_ok = false;
};

} // namespace

bool FbResaveLibrary::isInside(const QString &path, const QString &folder)
{
    return path == folder
            || path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder
                                                                 : folder + QLatin1Char('/'));
}

QString FbResaveLibrary::canonicalFolder(const QString &path)
{
    QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString rest;
    while (!QFileInfo(existing).exists() && existing.contains(QLatin1Char('/'))) {
        const int slash = existing.lastIndexOf(QLatin1Char('/'));
        rest.prepend(existing.mid(slash));
        existing.truncate(qMax(1, slash));
        if (slash == 0)
            break;
    }
    return QDir::cleanPath(QFileInfo(existing).canonicalFilePath() + rest);
}

QString FbResaveLibrary::refusedOutput(const QStringList &inputs, const QString &outDir)
{
    const QString out = canonicalFolder(outDir);
    for (const QString &input : inputs) {
        const QFileInfo info(input);
        if (info.isDir() && isInside(out, info.canonicalFilePath()))
            return tr("The folder %1 is inside %2, which is read; the books are written "
                      "elsewhere or not at all.")
                    .arg(outDir, input);
    }
    return QString();
}

FbResaveLibrary::FbResaveLibrary(const QStringList &inputs, const QString &outDir,
                                 const QString &encoding)
    : m_inputs(inputs)
    , m_outDir(outDir)
    , m_encoding(encoding)
{ }

int FbResaveLibrary::run()
{
    // Checked before anything is made, so that not even an empty folder is left in an
    // input.
    const QString refused = refusedOutput(m_inputs, m_outDir);
    if (!refused.isEmpty()) {
        printError(refused);
        return 1;
    }
    if (!QDir().mkpath(m_outDir)) {
        printError(tr("The folder %1 cannot be made.").arg(m_outDir));
        return 1;
    }

    int written = 0;
    int failed = 0;
    // Output files already written, by the hash of their paths: two books of the same
    // name (from two inputs) do not quietly overwrite one another.
    QSet<quint64> taken;
    QScopedPointer<ArchiveWriter> archive;
    QByteArray nestedBytes;
    QScopedPointer<ArchiveWriter> nested;
    const auto closeNested = [&] {
        if (!nested)
            return;
        const bool ok = nested->finish();
        const QString name = nested->name();
        nested.reset();
        if (!ok || !archive->add(name, nestedBytes))
            printError(tr("%1: the archive %2 inside it cannot be written.")
                               .arg(archive->name(), name));
        nestedBytes.clear();
    };
    const auto closeArchive = [&] {
        if (!archive)
            return;
        closeNested();
        if (!archive->finish())
            printError(tr("The archive %1 cannot be written.").arg(archive->name()));
        archive.reset();
    };
    const auto claim = [&](const QString &path) {
        const quint64 key = FbLibraryShard::hash(QFileInfo(path).absoluteFilePath());
        if (taken.contains(key)) {
            printError(tr("%1 is written already by an earlier book; this one is left out.")
                               .arg(path));
            return false;
        }
        taken.insert(key);
        return true;
    };

    FbLibrarySource source(m_inputs);
    source.run([&](FbLibraryBook &&book) {
        if (!book.error.isEmpty()) {
            printError(book.path + QLatin1String(": ") + book.error);
            ++failed;
            return true;
        }
        if (book.entries.isEmpty()) {
            closeArchive();
            const QString target = QDir(m_outDir).filePath(book.libraryPath);
            const QFileInfo targetInfo(target);
            if (targetInfo.exists()
                && targetInfo.canonicalFilePath() == QFileInfo(book.fileName).canonicalFilePath()) {
                printError(tr("%1: it would be written over itself; it is left as it is.")
                                   .arg(book.path));
                ++failed;
                return true;
            }
            if (!claim(target) || !QDir().mkpath(targetInfo.path())) {
                ++failed;
                return true;
            }
            int status;
            if (m_converter) {
                status = m_converter(book.fileName, target);
            } else {
                FbResave resave(book.fileName, target, m_encoding);
                resave.setForce(m_force);
                status = resave.run();
            }
            if (status == 0)
                ++written;
            else
                ++failed;
            return true;
        }
        if (m_converter) {
            printError(tr("%1: a book inside an archive of many is not converted by this "
                          "command; it is left out.")
                               .arg(book.path));
            ++failed;
            return true;
        }

        // An entry: resaved in memory into the archive of the same name.
        const QString archivePath = QDir(m_outDir).filePath(book.archive);
        if (!archive || archive->name() != archivePath) {
            closeArchive();
            if (!claim(archivePath) || !QDir().mkpath(QFileInfo(archivePath).path())) {
                ++failed;
                return true;
            }
            archive.reset(new ArchiveWriter(archivePath));
        }
        FbLibrarySource::unpack(&book);
        QByteArray result;
        if (!book.error.isEmpty()) {
            printError(book.path + QLatin1String(": ") + book.error);
            ++failed;
            return true;
        }
        FbResave resave(book.path, QString(), m_encoding);
        resave.setForce(m_force);
        resave.setInputBytes(book.bytes);
        book.bytes.clear();
        resave.setOutputBytes(&result);
        if (resave.run() != 0) {
            ++failed;
            return true;
        }
        const QString name = book.entries.last();
        bool added;
        if (book.entries.size() > 1) {
            if (!nested || nested->name() != book.entries.first()) {
                closeNested();
                nested.reset(new ArchiveWriter(book.entries.first(), &nestedBytes));
            }
            added = nested->add(name, result);
        } else {
            closeNested();
            if (FbZip::hasZipName(name)) {
                // A zip inside the archive holding just this book stays a zipped book.
                QByteArray zip;
                QString reason;
                added = FbZip::packBook(FbZip::entryName(name), result, &zip, &reason)
                        && archive->add(name, zip);
            } else {
                added = archive->add(name, result);
            }
        }
        if (added) {
            ++written;
        } else {
            printError(tr("%1: it cannot be added to %2.").arg(book.path, archivePath));
            ++failed;
        }
        return true;
    });
    closeArchive();
    printError(tr("%1 books written into %2, %3 failed.").arg(written).arg(m_outDir).arg(failed));
    return failed == 0 ? 0 : 1;
}
