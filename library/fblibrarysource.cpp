#include "fblibrarysource.h"

#include "fbzip.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>
#include <unzip.h>
#include <zlib.h>

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace {

// Archives made on a Mac carry resource files under this folder; they hold no book.
const QString macMetadataFolder = QStringLiteral("__MACOSX/");

bool isMacMetadata(const QString &name)
{
    return name.startsWith(macMetadataFolder, Qt::CaseInsensitive);
}

QString megabytes(qint64 size)
{
    return QString::number(double(size) / (1024 * 1024), 'f', 1);
}

} // namespace

struct FbLibrarySource::Entry
{
    QString name;
    unz64_file_pos position;
    quint64 size;
    quint32 crc;
    bool encrypted;
    bool zip;
    QDateTime time;

    // Reads the entry from the archive into `bytes`, within the size limit: unpacked
    // when `unpacked`, else as it is stored (stored entries are their bytes already;
    // deflated ones are left for unpack(), with `deflated` set).
    bool read(QuaZip &archive, bool unpacked, QByteArray *bytes, bool *deflated,
              QString *error) const
    {
        const QString tooLarge = tr("The book is larger than %1 MB unpacked; it is not read.")
                                         .arg(megabytes(FbZip::maxBookSize));
        *deflated = false;
        if (encrypted) {
            *error = tr("The entry is protected by a password.");
            return false;
        }
        if (size > quint64(FbZip::maxBookSize)) {
            *error = tooLarge;
            return false;
        }
        // QuaZip opens only the entry it has as current, which the walk of the directory
        // leaves it without; the entry is then chosen by its place in the directory.
        unz64_file_pos at = position;
        if ((!archive.hasCurrentFile() && !archive.goToFirstFile())
            || unzGoToFilePos64(archive.getUnzFile(), &at) != UNZ_OK) {
            *error = tr("The entry cannot be found in the archive.");
            return false;
        }
        QuaZipFile entry(&archive);
        int method = 0;
        int level = 0;
        if (!entry.open(QIODevice::ReadOnly, &method, &level, !unpacked)) {
            *error = tr("The entry cannot be unpacked: %1.")
                             .arg(FbZip::describeError(entry.getZipError()));
            return false;
        }
        if (!unpacked && method != 0 && method != Z_DEFLATED) {
            *error = tr("The entry is packed by a method the zip library does not know.");
            return false;
        }
        QByteArray data;
        data.reserve(int(qMin<quint64>(size, 16 * 1024 * 1024)));
        char chunk[64 * 1024];
        for (;;) {
            const qint64 count = entry.read(chunk, sizeof chunk);
            if (count < 0) {
                *error = tr("The entry cannot be unpacked: %1.")
                                 .arg(FbZip::describeError(entry.getZipError()));
                return false;
            }
            if (count == 0)
                break;
            if (data.size() + count > FbZip::maxBookSize) {
                *error = tooLarge;
                return false;
            }
            data.append(chunk, int(count));
        }
        entry.close();
        if (entry.getZipError() != UNZ_OK) {
            *error = tr("The entry cannot be unpacked: %1.")
                             .arg(FbZip::describeError(entry.getZipError()));
            return false;
        }
        *bytes = data;
        *deflated = !unpacked && method == Z_DEFLATED;
        return true;
    }

    // A book of the entry, with its bytes as stored or the reason it cannot be read.
    FbLibraryBook book(QuaZip &archive, const QString &path, const QString &source,
                       const QString &inside, const QString &archivePath, const QStringList &chain,
                       const QList<QDateTime> &times) const
    {
        FbLibraryBook book;
        book.path = path;
        book.source = source;
        book.libraryPath = inside;
        book.archive = archivePath;
        book.entries = chain;
        book.entryTimes = times;
        book.crc = crc;
        if (!read(archive, false, &book.bytes, &book.deflated, &book.error))
            book.bytes.clear();
        else if (!book.deflated
                 && quint32(crc32(0, reinterpret_cast<const Bytef *>(book.bytes.constData()),
                                  uInt(book.bytes.size())))
                         != crc)
            book.error = tr("The entry cannot be unpacked: %1.")
                                 .arg(FbZip::describeError(UNZ_CRCERROR));
        return book;
    }
};

bool FbLibrarySource::unpack(FbLibraryBook *book)
{
    if (!book->deflated)
        return true;
    const QByteArray packed = book->bytes;
    book->bytes.clear();
    book->deflated = false;
    z_stream stream;
    std::memset(&stream, 0, sizeof stream);
    // Entries hold raw deflate data, without a zlib header.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
        book->error
                = tr("The entry cannot be unpacked: %1.").arg(FbZip::describeError(Z_MEM_ERROR));
        return false;
    }
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.constData()));
    stream.avail_in = uInt(packed.size());
    QByteArray data;
    data.reserve(int(qMin<qint64>(qint64(packed.size()) * 4, 16 * 1024 * 1024)));
    char chunk[64 * 1024];
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        stream.next_out = reinterpret_cast<Bytef *>(chunk);
        stream.avail_out = sizeof chunk;
        status = inflate(&stream, Z_NO_FLUSH);
        const int produced = int(sizeof chunk - stream.avail_out);
        // A stream that ends before its end mark makes no more progress.
        if ((status != Z_OK && status != Z_STREAM_END) || (status == Z_OK && produced == 0)) {
            inflateEnd(&stream);
            book->error = tr("The entry cannot be unpacked: %1.")
                                  .arg(FbZip::describeError(status == Z_MEM_ERROR ? Z_MEM_ERROR
                                                                                  : Z_DATA_ERROR));
            return false;
        }
        if (data.size() + qint64(produced) > FbZip::maxBookSize) {
            inflateEnd(&stream);
            book->error = tr("The book is larger than %1 MB unpacked; it is not read.")
                                  .arg(megabytes(FbZip::maxBookSize));
            return false;
        }
        data.append(chunk, produced);
    }
    inflateEnd(&stream);
    if (quint32(crc32(0, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())))
        != book->crc) {
        book->error
                = tr("The entry cannot be unpacked: %1.").arg(FbZip::describeError(UNZ_CRCERROR));
        return false;
    }
    book->bytes = data;
    return true;
}

FbLibrarySource::FbLibrarySource(const QStringList &inputs)
    : m_inputs(inputs)
{ }

void FbLibrarySource::setBookNames(const NameFilter &isBook, const QString &noBooks)
{
    m_isBook = isBook;
    m_noBooks = noBooks;
}

bool FbLibrarySource::isBook(const QString &name) const
{
    if (isMacMetadata(name))
        return false;
    if (m_isBook)
        return m_isBook(name);
    return name.endsWith(QLatin1String(".fb2"), Qt::CaseInsensitive);
}

bool FbLibrarySource::isArchive(const QString &name) const
{
    if (isMacMetadata(name) || !FbZip::hasZipName(name))
        return false;
    return !m_isBook || !name.endsWith(QLatin1String(".fb2.zip"), Qt::CaseInsensitive);
}

bool FbLibrarySource::isLibraryFile(const QString &name)
{
    return name.endsWith(QLatin1String(".fb2"), Qt::CaseInsensitive) || FbZip::hasZipName(name);
}

bool FbLibrarySource::run(const Sink &sink)
{
    m_sink = sink;
    m_next = 0;
    for (const QString &input : qAsConst(m_inputs)) {
        if (!walkInput(input))
            return false;
    }
    return true;
}

bool FbLibrarySource::give(FbLibraryBook &&book)
{
    book.index = m_next++;
    return m_sink(std::move(book));
}

bool FbLibrarySource::giveError(const QString &path, const QString &source, const QString &error)
{
    FbLibraryBook book;
    book.path = path;
    book.source = source;
    book.error = error;
    return give(std::move(book));
}

bool FbLibrarySource::walkInput(const QString &input)
{
    const QFileInfo info(input);
    if (info.isDir()) {
        QString shown = input;
        while (shown.size() > 1 && shown.endsWith(QLatin1Char('/')))
            shown.chop(1);
        return walkFolder(input, shown, QString());
    }
    return walkFile(input, input, info.fileName());
}

bool FbLibrarySource::walkFolder(const QString &folder, const QString &shown, const QString &inside)
{
    QDir dir(folder);
    if (!dir.isReadable()) {
        if (!taken(inside, shown))
            return true;
        return giveError(shown, folder, tr("The folder cannot be read."));
    }
    // Names only: a folder of half a million books is a list of names, not of file
    // information. Sorted by the names' characters, not by the locale, so that every
    // machine walks a library in the same order.
    QStringList names = dir.entryList(
            QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted);
    std::sort(names.begin(), names.end());
    const QString prefix = shown == QLatin1String("/") ? shown : shown + QLatin1Char('/');
    for (const QString &name : qAsConst(names)) {
        const QFileInfo entry(dir.filePath(name));
        const QString below = inside.isEmpty() ? name : inside + QLatin1Char('/') + name;
        // A link to a folder is not followed: it could lead back up and round for ever.
        if (entry.isDir()) {
            if (!entry.isSymLink() && !walkFolder(entry.filePath(), prefix + name, below))
                return false;
            continue;
        }
        // Only regular files (or links to them): reading a pipe or a device found in a
        // folder could wait for ever.
        const bool looked = m_isBook ? isBook(name) || isArchive(name) : isLibraryFile(name);
        if (looked && entry.isFile() && !walkFile(entry.filePath(), prefix + name, below))
            return false;
    }
    return true;
}

bool FbLibrarySource::walkFile(const QString &fileName, const QString &shown, const QString &inside)
{
    FbLibraryBook book;
    book.path = shown;
    book.fileName = fileName;
    book.source = fileName;
    book.libraryPath = inside;
    // A pipe, a missing file and a plain book are the worker's to read; so is an
    // archive of one book, or one that cannot be read, which the worker reports.
    // A book of another format is read whole by the worker, zip or not.
    if (!QFileInfo(fileName).isFile() || (m_isBook && isBook(fileName)) || !FbZip::isZip(fileName))
        return !taken(inside, shown) || give(std::move(book));
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return !taken(inside, shown) || give(std::move(book));
    bool opened = false;
    const bool more = walkArchive(&file, fileName, shown, inside, inside, {}, {}, &opened);
    if (!opened)
        return !taken(inside, shown) || give(std::move(book));
    return more;
}

bool FbLibrarySource::walkArchive(QIODevice *device, const QString &source, const QString &shown,
                                  const QString &inside, const QString &archive,
                                  const QStringList &chain, const QList<QDateTime> &times,
                                  bool *opened)
{
    const bool nested = !chain.isEmpty();
    *opened = false;
    QuaZip zip(device);
    if (!zip.open(QuaZip::mdUnzip))
        return true;
    QList<Entry> entries;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info))
            break;
        const bool book = isBook(info.name);
        if (!book && !isArchive(info.name))
            continue;
        Entry entry;
        entry.name = info.name;
        unzGetFilePos64(zip.getUnzFile(), &entry.position);
        entry.size = info.uncompressedSize;
        entry.crc = info.crc;
        entry.encrypted = info.isEncrypted();
        entry.zip = !book;
        entry.time = info.dateTime;
        entries.append(entry);
    }
    if (zip.getZipError() != UNZ_OK)
        return true;
    const int books = int(std::count_if(entries.cbegin(), entries.cend(),
                                        [](const Entry &entry) { return !entry.zip; }));
    // An archive of one book (or none) given by itself is read as a zipped book is;
    // books of other formats are never zipped books.
    if (!m_isBook && !nested && books == entries.size() && books <= 1)
        return true;
    *opened = true;
    if (entries.isEmpty())
        return !taken(inside, shown)
                || giveError(shown, source,
                             m_isBook ? m_noBooks : tr("The archive holds no FB2 book."));
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry &a, const Entry &b) { return a.name < b.name; });

    // An archive inside an archive holding one book is that book.
    if (!m_isBook && nested && entries.size() == 1 && !entries.first().zip) {
        if (!taken(inside, shown))
            return true;
        if (m_countOnly)
            return giveError(shown, source, QString());
        return give(entries.first().book(zip, shown, source, inside, archive, chain, times));
    }
    for (const Entry &entry : qAsConst(entries)) {
        const QString entryShown = shown + QLatin1Char('!') + entry.name;
        const QString entryInside = inside + QLatin1Char('!') + entry.name;
        if (!entry.zip) {
            if (!taken(entryInside, entryShown))
                continue;
            if (m_countOnly) {
                if (!giveError(entryShown, source, QString()))
                    return false;
                continue;
            }
            if (!give(entry.book(zip, entryShown, source, entryInside, archive,
                                 chain + QStringList{entry.name},
                                 times + QList<QDateTime>{entry.time})))
                return false;
            continue;
        }
        if (nested) {
            if (taken(entryInside, entryShown)
                && !giveError(entryShown, source, tr("An archive two levels down is not opened.")))
                return false;
            continue;
        }
        QByteArray bytes;
        QString error;
        bool deflated = false;
        if (!entry.read(zip, true, &bytes, &deflated, &error)) {
            if (taken(entryInside, entryShown) && !giveError(entryShown, source, error))
                return false;
            continue;
        }
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        bool innerOpened = false;
        if (!walkArchive(&buffer, source, entryShown, entryInside, archive, {entry.name},
                         {entry.time}, &innerOpened))
            return false;
        if (!innerOpened && taken(entryInside, entryShown)
            && !giveError(entryShown, source,
                          tr("The archive inside cannot be read; it is not a zip archive, or a "
                             "damaged one.")))
            return false;
    }
    return true;
}
