/*
 * Writes a resaved copy of a library's books below an output folder, or hands the plain book files
 * to a converter when one is set. run() settles whether the output folder may be used, then either
 * walks the books one by one for the converter or leaves them to resaveBooks(). There a planner
 * gives a book its target or an error, workers resave it, and a finisher packs entries into
 * archives, the result object carrying the book from step to step. An archive is finished when
 * another target begins or the run ends, so the finisher relies on results coming in walk order.
 */
#include "fbresavelibrary.h"

#include "fblibraryoutdir.h"
#include "fblibraryrun.h"
#include "fblibraryshard.h"
#include "fblibrarysource.h"
#include "fbresave.h"
#include "fbzip.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopedPointer>
#include <QSet>

#include <cstdio>
#include <cstring>
#include <zlib.h>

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
        // A failed open is only remembered here: add() and addPacked() then refuse, and finish()
        // gives the file up, so callers need no check after construction.
        m_ok = m_file->open(QIODevice::WriteOnly) && m_zip->open(QuaZip::mdCreate);
    }
    // The buffer writes straight into the caller's array, which must outlive this writer and is a
    // whole archive only after finish(). The time is that of the archive itself, for its entry in
    // the outer one.
    explicit ArchiveWriter(const QString &entryName, const QDateTime &time, QByteArray *bytes)
        : m_name(entryName)
        , m_time(time)
        , m_buffer(new QBuffer(bytes))
    {
        m_zip.reset(new QuaZip(m_buffer.data()));
        m_ok = m_zip->open(QuaZip::mdCreate);
    }

    const QString &name() const { return m_name; }
    const QDateTime &time() const { return m_time; }

    // Adds an entry; it keeps the time of the entry it is made from (when valid), so
    // that the archive is the same whenever it is written.
    bool add(const QString &entryName, const QByteArray &bytes, const QDateTime &time)
    {
        QuaZipFile entry(m_zip.data());
        QuaZipNewInfo info(entryName);
        if (time.isValid())
            info.dateTime = time;
        // m_ok is tested first, so one failure sticks: no later entry is opened and the archive
        // can no longer finish well.
        if (!m_ok
            || !entry.open(QIODevice::WriteOnly, info, nullptr, 0, Z_DEFLATED, Z_BEST_COMPRESSION))
            return m_ok = false;
        const bool written = entry.write(bytes) == bytes.size();
        // Closing completes the entry and can fail itself, so the zip error is read only after it.
        entry.close();
        return m_ok = written && entry.getZipError() == UNZ_OK;
    }

    // Adds an entry of bytes deflated already (raw, as an archive holds them).
    bool addPacked(const QString &entryName, const QByteArray &packed, qint64 size, quint32 crc,
                   const QDateTime &time)
    {
        QuaZipFile entry(m_zip.data());
        QuaZipNewInfo info(entryName);
        if (time.isValid())
            info.dateTime = time;
        // In raw mode the zip library sees deflated bytes only, so it must be told the unpacked
        // size here and the checksum of the unpacked bytes in open().
        info.uncompressedSize = quint64(size);
        if (!m_ok
            || !entry.open(QIODevice::WriteOnly, info, nullptr, crc, Z_DEFLATED, Z_BEST_COMPRESSION,
                           true))
            return m_ok = false;
        const bool written = entry.write(packed) == packed.size();
        entry.close();
        return m_ok = written && entry.getZipError() == UNZ_OK;
    }

    bool finish()
    {
        // Closing writes the zip's central directory, so its error counts too before the file may
        // replace an older one.
        m_zip->close();
        m_ok = m_ok && m_zip->getZipError() == UNZ_OK;
        if (m_file) {
            if (m_ok)
                return m_file->commit();
            // After cancelWriting(), commit() discards the temporary file, and a file that stood
            // under this name before stays as it was.
            m_file->cancelWriting();
            m_file->commit();
        }
        return m_ok;
    }

private:
    QString m_name;
    QDateTime m_time;
    QScopedPointer<QSaveFile> m_file;
    QScopedPointer<QBuffer> m_buffer;
    // Declared after the file and the buffer, so that it is destroyed before them: it writes
    // through a plain pointer to one of the two.
    QScopedPointer<QuaZip> m_zip;
    bool m_ok = false;
};

// Deflates an entry's bytes as an archive holds them (raw, at the level the archives
// are written with), so that the workers do it rather than the thread writing the
// archive, one entry after the other.
bool deflateEntry(const QByteArray &bytes, QByteArray *packed, quint32 *crc)
{
    z_stream stream;
    std::memset(&stream, 0, sizeof stream);
    // Negative window bits give a bare deflate stream without the zlib header and trailer, which
    // is the form a zip entry holds.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY)
        != Z_OK)
        return false;
    // deflateBound() is the largest size the result can take, so a single deflate() call with
    // Z_FINISH has room for all of it. The array is cut to the real length afterwards.
    packed->resize(int(deflateBound(&stream, uLong(bytes.size()))));
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef *>(packed->data());
    stream.avail_out = uInt(packed->size());
    const int status = deflate(&stream, Z_FINISH);
    packed->resize(int(stream.total_out));
    deflateEnd(&stream);
    *crc = quint32(
            crc32(0, reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size())));
    // Any other status means that the stream was not ended, and the packed bytes must not be used.
    return status == Z_STREAM_END;
}

} // namespace

FbResaveLibrary::FbResaveLibrary(const QStringList &inputs, const QString &outDir,
                                 const QString &encoding)
    : m_inputs(inputs)
    , m_outDir(outDir)
    , m_encoding(encoding)
{ }

int FbResaveLibrary::run(QIODevice *out, QIODevice *err)
{
    // Checked before anything is made, so that not even an empty folder is left in an
    // input.
    const QString refused = FbLibraryOutDir::refusal(m_inputs, m_outDir);
    if (!refused.isEmpty()) {
        printError(refused);
        return 1;
    }
    if (!QDir().mkpath(m_outDir)) {
        printError(tr("The folder %1 cannot be made.").arg(m_outDir));
        return 1;
    }
    if (!m_converter) {
        // Declared outside the tests below because out and err may point at them until
        // resaveBooks() returns.
        QFile standardOut;
        QFile standardError;
        if (!out) {
            standardOut.open(stdout, QIODevice::WriteOnly);
            out = &standardOut;
        }
        if (!err) {
            standardError.open(stderr, QIODevice::WriteOnly);
            err = &standardError;
        }
        return resaveBooks(out, err);
    }

    int written = 0;
    int failed = 0;
    // Output files already written, by the hash of their paths: two books of the same
    // name (from two inputs) do not quietly overwrite one another.
    QSet<quint64> taken;
    // The absolute path is hashed, so a relative and an absolute spelling of one target count as
    // the same. The name stays claimed even when the conversion then fails.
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
    // The callback returns true on every path, also after a failure: a failed book is counted and
    // the walk goes on.
    source.run([&](FbLibraryBook &&book) {
        if (!book.error.isEmpty()) {
            printError(book.path + QLatin1String(": ") + book.error);
            ++failed;
            return true;
        }
        if (!book.entries.isEmpty()) {
            printError(tr("%1: a book inside an archive of many is not converted by this "
                          "command; it is left out.")
                               .arg(book.path));
            ++failed;
            return true;
        }
        const QString target = QDir(m_outDir).filePath(book.libraryPath);
        const QFileInfo targetInfo(target);
        // canonicalFilePath() is empty for a file that does not exist, so existence is asked
        // first. Comparing canonical paths also finds the same file reached through a symbolic
        // link.
        if (targetInfo.exists()
            && targetInfo.canonicalFilePath() == QFileInfo(book.fileName).canonicalFilePath()) {
            printError(
                    tr("%1: it would be written over itself; it is left as it is.").arg(book.path));
            ++failed;
            return true;
        }
        // The claim comes first, so no folder is made for a book that is left out.
        if (!claim(target) || !QDir().mkpath(targetInfo.path())) {
            ++failed;
            return true;
        }
        if (m_converter(book.fileName, target) == 0)
            ++written;
        else
            ++failed;
        return true;
    });
    printError(tr("%1 books written into %2, %3 failed.").arg(written).arg(m_outDir).arg(failed));
    return failed == 0 ? 0 : 1;
}

int FbResaveLibrary::resaveBooks(QIODevice *out, QIODevice *err)
{
    // A copy, so that the caller's options stay as set; the three values below override whatever
    // they held.
    FbLibraryOptions options = m_options;
    options.inputs = m_inputs;
    options.converts = true;
    options.report = false;
    FbLibraryRun run(options);

    // On the walk, in order: where each book goes, and whether it may go there.
    QSet<quint64> taken;
    // Unlike the claim in run(), this one prints nothing: the planner puts the refusal into the
    // book's error, which becomes a message of its result.
    const auto claim = [&taken](const QString &path) {
        const quint64 key = FbLibraryShard::hash(QFileInfo(path).absoluteFilePath());
        if (taken.contains(key))
            return false;
        taken.insert(key);
        return true;
    };
    const auto overItself = [](const QString &target, const QString &source) {
        const QFileInfo info(target);
        return info.exists() && info.canonicalFilePath() == QFileInfo(source).canonicalFilePath();
    };
    // The target of the archive being planned and the answer given for it. With three books in one
    // archive, the first claims the target and the other two reuse the answer; claiming again
    // would refuse them as duplicates.
    QString plannedArchive;
    QString archiveRefusal;
    run.setPlanner([&](FbLibraryBook &book) {
        if (!book.error.isEmpty())
            return;
        if (book.entries.isEmpty()) {
            // A plain book ends the archive in the finisher too, so the same archive target met
            // after it has to be claimed anew rather than pass on the old answer.
            plannedArchive.clear();
            book.target = QDir(m_outDir).filePath(book.libraryPath);
            if (overItself(book.target, book.fileName))
                book.error = tr("It would be written over itself; it is left as it is.");
            else if (!claim(book.target))
                book.error = tr("%1 is written already by an earlier book; this one is left out.")
                                     .arg(book.target);
            return;
        }
        book.target = QDir(m_outDir).filePath(book.archive);
        if (book.target != plannedArchive) {
            plannedArchive = book.target;
            archiveRefusal.clear();
            if (overItself(book.target, book.source))
                archiveRefusal = tr("It would be written over itself; it is left as it is.");
            else if (!claim(book.target))
                archiveRefusal
                        = tr("%1 is written already by an earlier book; this one is left out.")
                                  .arg(book.target);
        }
        book.error = archiveRefusal;
    });

    // On the workers: every book that needs no page is resaved there, a book of a folder
    // into its file, an entry into bytes for its archive.
    run.setChecker([this](FbLibraryBook &&book) {
        QElapsedTimer timer;
        timer.start();
        FbLibraryResult result;
        result.index = book.index;
        result.path = book.path;
        result.source = book.source;
        // Failure is the starting value, so the early return below needs to add only the message.
        result.status = FbLibraryResult::Unreadable;
        // A book the planner refused is not unpacked at all. Unpacking can set an error itself,
        // hence the second test.
        if (book.error.isEmpty())
            FbLibrarySource::unpack(&book);
        if (!book.error.isEmpty()) {
            result.messages.append({false, 0, 0, book.error});
            return result;
        }
        QByteArray bytes;
        // The bytes are taken out before the book is shared with the result, so that finished
        // results waiting for their turn do not hold the unpacked input as well.
        bytes.swap(book.bytes);
        result.book = QSharedPointer<FbLibraryBook>::create(std::move(book));
        result.size = bytes.size();
        // A plain book is read from its file by FbResave, so its size is that of the file. Its
        // folder is made here because the worker writes the target; an archive's folder is made by
        // the finisher.
        if (result.book->entries.isEmpty()) {
            result.size = QFileInfo(result.book->fileName).size();
            QDir().mkpath(QFileInfo(result.book->target).path());
        }
        const int status = resaveBook(*result.book, bytes, true, &result);
        if (status == FbResave::NeedsPage) {
            // The writing thread resaves it through a page, and tells its problems then.
            result.messages.clear();
            // Only a pending book gets its input back, since the second attempt starts from the
            // beginning.
            result.book->bytes = bytes;
            result.pending = true;
        }
        result.seconds = double(timer.nsecsElapsed()) / 1e9;
        return result;
    });

    // On this thread: the books that need a page, as soon as a worker leaves one, and the
    // archives, in order.
    QScopedPointer<ArchiveWriter> archive;
    // The nested writer's buffer points at this array, so it is declared before the writer,
    // outlives it, and is cleared only once the writer is gone.
    QByteArray nestedBytes;
    QScopedPointer<ArchiveWriter> nested;
    bool archivesWritten = true;
    const auto tell
            = [err](const QString &text) { err->write((text + QLatin1Char('\n')).toLocal8Bit()); };
    const auto closeNested = [&] {
        if (!nested)
            return;
        const bool ok = nested->finish();
        // Copied, not referenced, because both are still needed after reset() destroys the writer.
        const QString name = nested->name();
        const QDateTime time = nested->time();
        nested.reset();
        // A nested zip that failed is left out and the outer archive goes on, but archivesWritten
        // makes the exit status tell of it.
        if (!ok || !archive->add(name, nestedBytes, time)) {
            tell(tr("%1: the archive %2 inside it cannot be written.").arg(archive->name(), name));
            archivesWritten = false;
        }
        nestedBytes.clear();
    };
    const auto closeArchive = [&] {
        if (!archive)
            return;
        // The nested zip is itself an entry of this archive, so it must be added before the
        // archive is finished.
        closeNested();
        if (!archive->finish()) {
            tell(tr("The archive %1 cannot be written.").arg(archive->name()));
            archivesWritten = false;
        }
        archive.reset();
    };
    // The second attempt, with a page allowed, fills the same result as the first would have; the
    // input is freed right after it.
    run.setPendingStep([this](FbLibraryResult &result) {
        resaveBook(*result.book, result.book->bytes, false, &result);
        result.book->bytes.clear();
    });
    run.setFinisher([&](FbLibraryResult &result) {
        // There is no book when planning or unpacking failed, and so nothing to pack.
        if (!result.book)
            return;
        const FbLibraryBook &book = *result.book;
        if (book.entries.isEmpty()) {
            closeArchive();
            return;
        }
        // A failed entry is skipped before an archive is opened, so an archive with no valid book
        // is never created.
        if (result.status != FbLibraryResult::Valid)
            return;
        if (!archive || archive->name() != book.target) {
            closeArchive();
            QDir().mkpath(QFileInfo(book.target).path());
            archive.reset(new ArchiveWriter(book.target));
        }
        const QString name = book.entries.last();
        bool added;
        // With two entry names the first is the zip inside the archive and the last the book:
        // b.zip and c.fb2 put c.fb2 into a nested b.zip. Time 0 then belongs to the zip and time 1
        // to the book.
        if (book.entries.size() > 1) {
            if (!nested || nested->name() != book.entries.first()) {
                closeNested();
                nested.reset(new ArchiveWriter(book.entries.first(), book.entryTimes.value(0),
                                               &nestedBytes));
            }
            // A dataSize of 0 or more marks data that resaveBook() deflated already; otherwise the
            // bytes are plain and the writer deflates them.
            added = result.dataSize >= 0
                    ? nested->addPacked(name, result.data, result.dataSize, result.dataCrc,
                                        book.entryTimes.value(1))
                    : nested->add(name, result.data, book.entryTimes.value(1));
        } else {
            // A book directly in the archive ends the nested zip before it, which keeps the
            // entries in walk order.
            closeNested();
            if (FbZip::hasZipName(name)) {
                // A zip inside the archive holding just this book stays a zipped book.
                // Its book is dated as the zip is, so that it, too, is the same each time.
                QByteArray zip;
                ArchiveWriter single(name, book.entryTimes.value(0), &zip);
                // The order matters: the array holds a complete zip only after finish(), and only
                // then is it added to the archive.
                added = single.add(FbZip::entryName(name), result.data, single.time())
                        && single.finish() && archive->add(name, zip, single.time());
            } else if (result.dataSize >= 0) {
                added = archive->addPacked(name, result.data, result.dataSize, result.dataCrc,
                                           book.entryTimes.value(0));
            } else {
                added = archive->add(name, result.data, book.entryTimes.value(0));
            }
        }
        // The book was resaved well but did not reach its archive, so its result is turned into a
        // failure.
        if (!added) {
            result.status = FbLibraryResult::Unreadable;
            result.output.clear();
            result.messages.append({false, 0, 0, tr("It cannot be added to %1.").arg(book.target)});
        }
    });
    const int status = run.run(out, err);
    // No later book follows to close the last archive, so it is done here, before the status is
    // worked out.
    closeArchive();
    if (QFile *file = qobject_cast<QFile *>(err))
        file->flush();
    // An archive that failed raises a status of 0 to 1 and leaves a higher one, such as 2, as it
    // is.
    return archivesWritten ? status : qMax(status, 1);
}

int FbResaveLibrary::resaveBook(const FbLibraryBook &book, const QByteArray &bytes,
                                bool withoutPage, FbLibraryResult *result) const
{
    const bool entry = !book.entries.isEmpty();
    FbResave resave(entry ? book.path : book.fileName, entry ? QString() : book.target, m_encoding);
    resave.setForce(m_force);
    resave.setWithoutPage(withoutPage);
    // Remembers whether FbResave named an error and not just warnings, so that a failure without
    // one still gets a message below.
    bool failed = false;
    resave.setMessageSink([result, &failed](bool warning, const QString &text) {
        result->messages.append({warning, 0, 0, text});
        failed = failed || !warning;
    });
    if (entry) {
        resave.setInputBytes(bytes);
        resave.setOutputBytes(&result->data);
    }
    const int status = resave.run();
    // Neither status nor data is settled yet; the caller drops the messages and keeps the book for
    // the attempt with a page.
    if (status == FbResave::NeedsPage)
        return status;
    // An entry is deflated here, on a worker when a worker resaves it; a zip in the
    // archive holding one book is packed as a whole when it is added.
    if (status == 0 && entry
        && !(book.entries.size() == 1 && FbZip::hasZipName(book.entries.last()))) {
        QByteArray packed;
        // When deflating fails, data stays plain and dataSize is not set, and the book is still
        // written by way of add(). The size is taken before the packed bytes replace the plain
        // ones.
        if (deflateEntry(result->data, &packed, &result->dataCrc)) {
            result->dataSize = result->data.size();
            result->data = packed;
        }
    }
    if (status == 0) {
        result->status = FbLibraryResult::Valid;
        // An entry is named by its way in: book c.fb2 in b.zip of DIR/a.zip gives
        // DIR/a.zip!b.zip!c.fb2.
        result->output = entry
                ? book.target + QLatin1Char('!') + book.entries.join(QLatin1Char('!'))
                : book.target;
    } else {
        result->status = FbLibraryResult::Unreadable;
        result->data.clear();
        if (!failed)
            result->messages.append({false, 0, 0, tr("The book is not written.")});
    }
    return status;
}
