#include "fbzip.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>
#include <quazipnewinfo.h>
#include <zlib.h>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QScopedPointer>
#include <QStringList>
#include <QVector>

#include <algorithm>

namespace {

// Every entry of an archive starts with a local header and its signature; an archive
// with at least one entry therefore starts with these four bytes.
const char zipSignature[] = "PK\x03\x04";
// An archive without entries is its end record alone.
const char emptyZipSignature[] = "PK\x05\x06";

// Archives made on a Mac carry, under this folder, a resource file "._Book.fb2" beside
// each book; it holds no book and must not count as a second one.
const QString macMetadataFolder = QStringLiteral("__MACOSX/");

bool isBookEntry(const QString &name)
{
    return name.endsWith(QLatin1String(".fb2"), Qt::CaseInsensitive)
            && !name.startsWith(macMetadataFolder, Qt::CaseInsensitive);
}

// An entry name as it may appear in a message: a crafted name could otherwise break
// the message into lines that look like others.
QString printable(const QString &name)
{
    QString text = name;
    for (QChar &c : text) {
        if (!c.isPrint())
            c = QChar::ReplacementCharacter;
    }
    return text;
}

QString listed(const QStringList &names)
{
    const int shown = 5;
    QStringList texts;
    for (const QString &name : names.mid(0, shown))
        texts.append(printable(name));
    QString text = texts.join(QLatin1String(", "));
    if (names.size() > shown)
        text += QStringLiteral(", …");
    return text;
}

} // namespace

bool FbZip::hasZipName(const QString &fileName)
{
    return fileName.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive);
}

bool FbZip::hasZipSignature(const QString &fileName)
{
    if (!QFileInfo(fileName).isFile())
        return false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.read(4) == QByteArray(zipSignature, 4);
}

bool FbZip::isZip(const QString &fileName)
{
    // Books are often misnamed: a "Book.fb2" that is really a zip is read as a zip all
    // the same, and saving over it keeps it one.
    return hasZipName(fileName) || hasZipSignature(fileName);
}

QString FbZip::entryName(const QString &zipFileName)
{
    QString name = QFileInfo(zipFileName).fileName();
    if (hasZipName(name))
        name.chop(4);
    if (!name.endsWith(QLatin1String(".fb2"), Qt::CaseInsensitive))
        name += QLatin1String(".fb2");
    return name;
}

QString FbZip::describeError(int code)
{
    QString text;
    switch (code) {
    case UNZ_ERRNO:
        text = tr("input or output error");
        break;
    case UNZ_OPENERROR:
    case UNZ_BADZIPFILE:
        text = tr("it is not a zip archive, or a damaged one");
        break;
    case UNZ_CRCERROR:
        text = tr("the checksum of the unpacked data is wrong, the archive is damaged");
        break;
    case Z_DATA_ERROR:
        text = tr("the packed data is damaged");
        break;
    case Z_MEM_ERROR:
        text = tr("not enough memory");
        break;
    default:
        text = tr("the zip library failed");
        break;
    }
    return tr("%1 (QuaZip error %2)").arg(text).arg(code);
}

QString FbZip::methodName(int method)
{
    // The compression methods archivers write, by their numbers in the zip format.
    switch (method) {
    case 9:
        return QStringLiteral("Deflate64");
    case 12:
        return QStringLiteral("bzip2");
    case 14:
        return QStringLiteral("LZMA");
    case 93:
        return QStringLiteral("Zstandard");
    case 95:
        return QStringLiteral("XZ");
    case 98:
        return QStringLiteral("PPMd");
    default:
        return tr("method %1").arg(method);
    }
}

QString FbZip::megabytes(qint64 size)
{
    return QString::number(double(size) / (1024 * 1024), 'f', 1);
}

bool FbZip::readBook(const QString &zipFileName, QByteArray *book, QString *error, qint64 limit)
{
    QFile file(zipFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QObject::tr("Cannot read file %1: %2.").arg(zipFileName, file.errorString());
        return false;
    }
    if (file.isSequential()) {
        QString reason;
        QScopedPointer<QIODevice> device(openBook(zipFileName, &file, true, &reason));
        if (!device) {
            *error = reason;
            return false;
        }
        *book = device->readAll();
        return true;
    }
    return readBook(&file, zipFileName, book, error, limit);
}

bool FbZip::readBook(QIODevice *device, const QString &zipFileName, QByteArray *book,
                     QString *error, qint64 limit)
{
    // The zip library refuses an archive without entries, which is no more than its
    // end record.
    const bool empty = device->peek(4) == QByteArray(emptyZipSignature, 4);
    QuaZip zip(device);
    if (!zip.open(QuaZip::mdUnzip)) {
        if (empty) {
            *error = tr("The archive %1 holds no FB2 book.").arg(zipFileName);
            return false;
        }
        *error = tr("The archive %1 cannot be read: %2.")
                         .arg(zipFileName, describeError(zip.getZipError()));
        return false;
    }

    // Found by position in the directory: names are only compared, never trusted to
    // tell two entries apart.
    QStringList names;
    int found = -1;
    QuaZipFileInfo64 info;
    int index = 0;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile(), ++index) {
        QuaZipFileInfo64 current;
        if (!zip.getCurrentFileInfo(&current))
            break;
        if (!isBookEntry(current.name))
            continue;
        names.append(current.name);
        found = index;
        info = current;
    }
    if (zip.getZipError() != UNZ_OK) {
        *error = tr("The archive %1 cannot be read: %2.")
                         .arg(zipFileName, describeError(zip.getZipError()));
        return false;
    }
    if (names.isEmpty()) {
        *error = tr("The archive %1 holds no FB2 book.").arg(zipFileName);
        return false;
    }
    if (names.size() > 1) {
        *error = tr("The archive %1 holds several FB2 books (%2); it can be opened only when "
                    "it holds one.")
                         .arg(zipFileName, listed(names));
        return false;
    }
    const QString shownName = printable(info.name);
    if (info.isEncrypted()) {
        *error = tr("The book %1 in the archive %2 is protected by a password.")
                         .arg(shownName, zipFileName);
        return false;
    }
    // The zip library unpacks stored and deflated entries only.
    if (info.method != 0 && info.method != Z_DEFLATED) {
        *error = tr("The book %1 in the archive %2 is packed with a compression method this "
                    "program cannot unpack (%3); it is not opened.")
                         .arg(shownName, zipFileName, methodName(info.method));
        return false;
    }
    const QString tooLarge = tr("The book %1 in the archive %2 is larger than %3 MB unpacked; "
                                "it is not opened.")
                                     .arg(shownName, zipFileName, megabytes(limit));
    if (info.uncompressedSize > quint64(limit)) {
        *error = tr("The book %1 in the archive %2 is %3 MB unpacked, more than the limit of "
                    "%4 MB; it is not opened.")
                         .arg(shownName, zipFileName, megabytes(qint64(info.uncompressedSize)),
                              megabytes(limit));
        return false;
    }

    bool positioned = zip.goToFirstFile();
    for (int i = 0; positioned && i < found; ++i)
        positioned = zip.goToNextFile();
    QuaZipFile entry(&zip);
    if (!positioned || !entry.open(QIODevice::ReadOnly)) {
        *error = tr("The book %1 in the archive %2 cannot be unpacked: %3.")
                         .arg(shownName, zipFileName,
                              describeError(positioned ? entry.getZipError() : zip.getZipError()));
        return false;
    }
    // The size in the directory may lie; what comes out is counted too.
    QByteArray data;
    // Room for what the directory promises, but not more than a real book needs up
    // front: a promise of hundreds of megabytes is not taken on trust.
    data.reserve(int(qMin<quint64>(info.uncompressedSize, 16 * 1024 * 1024)));
    char chunk[64 * 1024];
    for (;;) {
        const qint64 count = entry.read(chunk, sizeof chunk);
        if (count < 0) {
            *error = tr("The book %1 in the archive %2 cannot be unpacked: %3.")
                             .arg(shownName, zipFileName, describeError(entry.getZipError()));
            return false;
        }
        if (count == 0)
            break;
        if (data.size() + count > limit) {
            *error = tooLarge;
            return false;
        }
        data.append(chunk, int(count));
    }
    entry.close();
    if (entry.getZipError() != UNZ_OK) {
        *error = tr("The book %1 in the archive %2 cannot be unpacked: %3.")
                         .arg(shownName, zipFileName, describeError(entry.getZipError()));
        return false;
    }
    *book = data;
    return true;
}

bool FbZip::packBook(const QString &entryName, const QByteArray &book, QByteArray *zip,
                     QString *error)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QuaZip archive(&buffer);
    // Names in plain ASCII stay readable by the oldest unpackers; others are marked as
    // UTF-8 rather than left in some local code page.
    bool ascii = true;
    for (const QChar c : entryName)
        ascii = ascii && c.unicode() < 0x80;
    archive.setUtf8Enabled(!ascii);
    const QString failed = tr("The archive for %1 cannot be made: %2.");
    if (!archive.open(QuaZip::mdCreate)) {
        *error = failed.arg(entryName, describeError(archive.getZipError()));
        return false;
    }
    QuaZipFile entry(&archive);
    // QuaZipNewInfo dates the entry now.
    if (!entry.open(QIODevice::WriteOnly, QuaZipNewInfo(entryName), nullptr, 0, Z_DEFLATED,
                    Z_BEST_COMPRESSION)) {
        *error = failed.arg(entryName, describeError(entry.getZipError()));
        return false;
    }
    const bool written = entry.write(book) == book.size();
    entry.close();
    const int entryError = entry.getZipError();
    archive.close();
    const int archiveError = archive.getZipError();
    if (!written || entryError != UNZ_OK || archiveError != UNZ_OK) {
        *error = failed.arg(entryName,
                            describeError(entryError != UNZ_OK ? entryError : archiveError));
        return false;
    }
    *zip = bytes;
    return true;
}

namespace {

quint32 le(const QByteArray &bytes, qint64 at, int size)
{
    quint32 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes.at(int(at + i)));
    return value;
}

void setLe(QByteArray &bytes, int at, int size, quint32 value)
{
    for (int i = 0; i < size; ++i, value >>= 8)
        bytes[at + i] = char(value & 0xff);
}

// One entry of an archive: its record in the central directory and where its local
// header starts.
struct Entry
{
    QByteArray central;
    quint32 offset;
    bool book;
};

// The archives a splice is tried on: read whole into memory.
const qint64 maxSpliced = 1024 * 1024 * 1024;

} // namespace

bool FbZip::spliceBook(const QByteArray &archive, const QByteArray &book, QByteArray *zip)
{
    // The end record: its signature within the last 64 kB and 22 bytes.
    const int size = archive.size();
    int end = -1;
    for (int at = size - 22; at >= 0 && at >= size - 22 - 0xffff; --at) {
        if (archive.at(at) == 'P' && archive.mid(at, 4) == QByteArray("PK\x05\x06", 4)
            && at + 22 + int(le(archive, at + 20, 2)) == size) {
            end = at;
            break;
        }
    }
    // Zip64 (a locator before the end record) and archives over several disks are left
    // to the zip library.
    if (end < 0 || (end >= 20 && archive.mid(end - 20, 4) == QByteArray("PK\x06\x07", 4))
        || le(archive, end + 4, 4) != 0)
        return false;
    const int count = int(le(archive, end + 10, 2));
    const qint64 directory = le(archive, end + 16, 4);
    const qint64 directorySize = le(archive, end + 12, 4);
    if (directory + directorySize > end)
        return false;

    QVector<Entry> entries;
    int books = 0;
    qint64 at = directory;
    for (int i = 0; i < count; ++i) {
        if (at + 46 > end || archive.mid(int(at), 4) != QByteArray("PK\x01\x02", 4))
            return false;
        const int length = 46
                + int(le(archive, at + 28, 2) + le(archive, at + 30, 2) + le(archive, at + 32, 2));
        if (at + length > end)
            return false;
        Entry entry{archive.mid(int(at), length), le(archive, at + 42, 4), false};
        const QString name
                = QString::fromLatin1(entry.central.mid(46, int(le(archive, at + 28, 2))));
        entry.book = isBookEntry(name);
        books += entry.book ? 1 : 0;
        if (entry.offset + 30 > directory
            || archive.mid(int(entry.offset), 4) != QByteArray("PK\x03\x04", 4))
            return false;
        entries.append(entry);
        at += length;
    }
    if (books != 1)
        return false;

    // The book's new bytes, deflated by the zip library into an archive of its own.
    QString error;
    const Entry &old = *std::find_if(entries.cbegin(), entries.cend(),
                                     [](const Entry &e) { return e.book; });
    QByteArray single;
    if (!packBook(QStringLiteral("book.fb2"), book, &single, &error) || single.size() < 30 + 8)
        return false;
    const int dataStart = 30 + int(le(single, 26, 2) + le(single, 28, 2));
    const int singleEnd = single.size() - 22;
    const int singleDirectory = int(le(single, singleEnd + 16, 4));
    const quint32 crc = le(single, singleDirectory + 16, 4);
    const quint32 packed = le(single, singleDirectory + 20, 4);
    const quint32 unpacked = le(single, singleDirectory + 24, 4);
    const quint32 stamp = le(single, singleDirectory + 12, 4);
    if (dataStart + qint64(packed) > singleDirectory)
        return false;

    // Every entry's bytes run up to the next entry's local header (or the directory):
    // copied as they stand, data descriptors included.
    QVector<quint32> starts;
    for (const Entry &entry : qAsConst(entries))
        starts.append(entry.offset);
    std::sort(starts.begin(), starts.end());
    auto spanEnd = [&](quint32 offset) {
        const auto next = std::upper_bound(starts.cbegin(), starts.cend(), offset);
        return next == starts.cend() ? quint32(directory) : *next;
    };
    QByteArray out = archive.left(int(starts.first()));
    QByteArray centrals;
    for (Entry entry : qAsConst(entries)) {
        const quint32 offset = quint32(out.size());
        if (entry.book) {
            // The old local header with the new sizes and date, its name as it was, no
            // extra fields (they described the old bytes).
            const int nameLength = int(le(archive, entry.offset + 26, 2));
            QByteArray local = archive.mid(int(entry.offset), 30 + nameLength);
            setLe(local, 4, 2, 20);
            setLe(local, 6, 2, le(local, 6, 2) & 0x0800);
            setLe(local, 8, 2, 8);
            setLe(local, 10, 4, stamp);
            setLe(local, 14, 4, crc);
            setLe(local, 18, 4, packed);
            setLe(local, 22, 4, unpacked);
            setLe(local, 28, 2, 0);
            out += local;
            out += single.mid(dataStart, int(packed));
            const int centralName = int(le(entry.central, 28, 2));
            QByteArray central = entry.central.left(46 + centralName)
                    + entry.central.mid(46 + centralName + int(le(entry.central, 30, 2)));
            setLe(central, 6, 2, 20);
            setLe(central, 8, 2, le(central, 8, 2) & 0x0800);
            setLe(central, 10, 2, 8);
            setLe(central, 12, 4, stamp);
            setLe(central, 16, 4, crc);
            setLe(central, 20, 4, packed);
            setLe(central, 24, 4, unpacked);
            setLe(central, 30, 2, 0);
            entry.central = central;
        } else {
            const quint32 stop = spanEnd(entry.offset);
            out += archive.mid(int(entry.offset), int(stop - entry.offset));
        }
        setLe(entry.central, 42, 4, offset);
        centrals += entry.central;
    }
    const quint32 newDirectory = quint32(out.size());
    out += centrals;
    QByteArray record = archive.mid(end);
    setLe(record, 12, 4, quint32(centrals.size()));
    setLe(record, 16, 4, newDirectory);
    out += record;
    if (out.size() > 0xffffffffLL)
        return false;

    // What is written must read back as this book.
    QBuffer check(&out);
    check.open(QIODevice::ReadOnly);
    QByteArray back;
    if (!readBook(&check, QString(), &back, &error) || back != book)
        return false;
    *zip = out;
    return true;
}

bool FbZip::repackBook(const QString &source, const QByteArray &book, QByteArray *zip,
                       QString *error)
{
    QFile file(source);
    if (file.open(QIODevice::ReadOnly) && !file.isSequential() && file.size() <= maxSpliced
        && spliceBook(file.readAll(), book, zip))
        return true;
    return copyEntries(source, book, zip, error);
}

bool FbZip::copyEntries(const QString &source, const QByteArray &book, QByteArray *zip,
                        QString *error)
{
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly) || file.isSequential()) {
        *error = QObject::tr("Cannot read file %1: %2.").arg(source, file.errorString());
        return false;
    }
    QuaZip in(&file);
    if (!in.open(QuaZip::mdUnzip)) {
        *error = tr("The archive %1 cannot be read: %2.")
                         .arg(source, describeError(in.getZipError()));
        return false;
    }
    const QList<QuaZipFileInfo64> entries = in.getFileInfoList64();
    int books = 0;
    bool ascii = true;
    for (const QuaZipFileInfo64 &info : entries) {
        books += isBookEntry(info.name) ? 1 : 0;
        for (const QChar c : info.name)
            ascii = ascii && c.unicode() < 0x80;
    }
    if (in.getZipError() != UNZ_OK || books != 1) {
        *error = books == 0 ? tr("The archive %1 holds no FB2 book.").arg(source)
                            : tr("The archive %1 cannot be read: %2.")
                                      .arg(source, describeError(in.getZipError()));
        return false;
    }

    QByteArray bytes;
    QBuffer buffer(&bytes);
    QuaZip out(&buffer);
    out.setUtf8Enabled(!ascii);
    const QString failed = tr("The archive %1 cannot be made again: %2.");
    if (!out.open(QuaZip::mdCreate)) {
        *error = failed.arg(source, describeError(out.getZipError()));
        return false;
    }
    out.setComment(in.getComment());
    int index = 0;
    for (bool more = in.goToFirstFile(); more; more = in.goToNextFile(), ++index) {
        const QuaZipFileInfo64 &info = entries.at(index);
        QuaZipFile to(&out);
        int code = UNZ_OK;
        if (isBookEntry(info.name)) {
            // The book itself, deflated anew under its own name, dated now.
            QuaZipNewInfo fresh(info.name);
            fresh.comment = info.comment;
            fresh.externalAttr = info.externalAttr;
            if (!to.open(QIODevice::WriteOnly, fresh, nullptr, 0, Z_DEFLATED, Z_BEST_COMPRESSION)
                || to.write(book) != book.size())
                code = to.getZipError() != UNZ_OK ? to.getZipError() : UNZ_ERRNO;
            to.close();
        } else {
            // Copied raw: the packed bytes, the checksum and the sizes as they are, an
            // entry packed by a method the library does not unpack and an encrypted one
            // too (the password only marks it as such; nothing is encrypted here).
            QuaZipFile from(&in);
            int method = 0;
            int level = 0;
            QuaZipNewInfo same(info);
            const bool encrypted = info.flags & 1;
            if (!from.open(QIODevice::ReadOnly, &method, &level, true)
                || !to.open(QIODevice::WriteOnly, same, encrypted ? "-" : nullptr, info.crc, method,
                            level, true)) {
                code = from.getZipError() != UNZ_OK ? from.getZipError() : to.getZipError();
            } else {
                char chunk[64 * 1024];
                for (qint64 count;
                     code == UNZ_OK && (count = from.read(chunk, sizeof chunk)) != 0;) {
                    if (count < 0 || to.write(chunk, count) != count)
                        code = count < 0 ? from.getZipError() : to.getZipError();
                }
            }
            from.close();
            to.close();
        }
        if (code == UNZ_OK)
            code = to.getZipError();
        if (code != UNZ_OK) {
            *error = failed.arg(source, describeError(code == UNZ_OK ? UNZ_ERRNO : code));
            return false;
        }
    }
    out.close();
    if (in.getZipError() != UNZ_OK || out.getZipError() != UNZ_OK) {
        *error = failed.arg(
                source,
                describeError(in.getZipError() != UNZ_OK ? in.getZipError() : out.getZipError()));
        return false;
    }
    *zip = bytes;
    return true;
}

bool FbZip::packBookLike(const QString &source, const QString &zipFileName, const QByteArray &book,
                         QByteArray *zip, QString *error)
{
    if (!source.isEmpty() && hasZipSignature(source)) {
        QString reason;
        if (repackBook(source, book, zip, &reason))
            return true;
        qWarning("%s",
                 qUtf8Printable(tr("%1 The book is saved in an archive of its own; the other "
                                   "files of the archive it was read from are not in it.")
                                        .arg(reason)));
    }
    return packBook(entryName(zipFileName), book, zip, error);
}

QIODevice *FbZip::openBook(const QString &fileName, QString *error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QObject::tr("Cannot read file %1: %2.").arg(fileName, file.errorString());
        return nullptr;
    }
    if (file.isSequential())
        return openBook(fileName, &file, false, error);
    if (file.size() > maxBookSize) {
        *error = tr("The book %1 is %2 MB, more than the limit of %3 MB; it is not opened.")
                         .arg(fileName, megabytes(file.size()), megabytes(maxBookSize));
        return nullptr;
    }
    if (hasZipName(fileName) || file.peek(4) == QByteArray(zipSignature, 4)) {
        QByteArray book;
        if (!readBook(&file, fileName, &book, error))
            return nullptr;
        auto *buffer = new QBuffer;
        buffer->setData(book);
        buffer->open(QIODevice::ReadOnly);
        return buffer;
    }
    file.close();
    // Opened as bytes: the reader decodes them, and a text-mode device would drop
    // carriage-return bytes from UTF-16 files.
    auto *book = new QFile(fileName);
    if (!book->open(QIODevice::ReadOnly)) {
        *error = QObject::tr("Cannot read file %1: %2.").arg(fileName, book->errorString());
        delete book;
        return nullptr;
    }
    return book;
}

QIODevice *FbZip::openBook(const QString &fileName, QIODevice *stream, bool zipOnly, QString *error)
{
    // A pipe gives its bytes once: they are all read here, and the archive signature
    // is looked for in memory.
    QByteArray data;
    char chunk[64 * 1024];
    for (;;) {
        const qint64 count = stream->read(chunk, sizeof chunk);
        if (count < 0) {
            *error = QObject::tr("Cannot read file %1: %2.").arg(fileName, stream->errorString());
            return nullptr;
        }
        if (count == 0)
            break;
        if (data.size() + count > maxBookSize) {
            *error = tr("The book %1 is larger than %2 MB; it is not opened.")
                             .arg(fileName, megabytes(maxBookSize));
            return nullptr;
        }
        data.append(chunk, int(count));
    }
    QBuffer archive(&data);
    archive.open(QIODevice::ReadOnly);
    const bool zipped = hasZipName(fileName) || data.startsWith(QByteArray(zipSignature, 4))
            || (zipOnly && data.startsWith(QByteArray(emptyZipSignature, 4)));
    if (zipped || zipOnly) {
        QByteArray book;
        if (!readBook(&archive, fileName, &book, error))
            return nullptr;
        data = book;
    }
    archive.close();
    auto *buffer = new QBuffer;
    buffer->setData(data);
    buffer->open(QIODevice::ReadOnly);
    return buffer;
}
