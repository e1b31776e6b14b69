#ifndef FBZIP_H
#define FBZIP_H

#include <QCoreApplication>
#include <QString>

class QByteArray;
class QIODevice;

// Zipped books. FB2 books are usually passed around as "Book.fb2.zip": a zip archive
// holding the one FB2 file. Such a book is read from the archive into memory (never
// unpacked to disk, so the names inside the archive never become paths) and written
// back as an archive of one deflated entry.
//
// Every failure gives a message that names the file and says what is wrong, ready for
// the message log.
class FbZip
{
    Q_DECLARE_TR_FUNCTIONS(FbZip)

public:
    // The largest book that is read, zipped or not. The largest real books are tens of
    // megabytes; a larger file, or an archive entry that claims or turns out to be
    // larger, is refused before it is read, so that neither a huge file nor a small
    // archive (a "zip bomb") can fill the memory.
    static constexpr qint64 maxBookSize = 200 * 1024 * 1024;

    // True when the name ends with ".zip", in any letter case.
    static bool hasZipName(const QString &fileName);
    // True when the file is a regular file that starts with the signature of a zip
    // entry. Nothing else (a pipe, a device) is ever opened to look.
    static bool hasZipSignature(const QString &fileName);
    // Whether the file is read, or written over, as a zip: by its name, or by its
    // content when it is there already.
    static bool isZip(const QString &fileName);

    // The name of the book inside an archive called `zipFileName`: the archive's base
    // name with ".zip" taken off and ".fb2" ensured ("Book.fb2.zip" and "Book.zip" both
    // hold "Book.fb2").
    static QString entryName(const QString &zipFileName);

    // Reads the one FB2 entry of the archive (any entry whose name ends with ".fb2", in
    // any folder of the archive). False, with the reason in `error`, when the archive
    // cannot be read, holds no FB2 book or several, or the book is larger than `limit`.
    static bool readBook(const QString &zipFileName, QByteArray *book, QString *error,
                         qint64 limit = maxBookSize);
    // The same for an archive already open for reading in `device`, which must be
    // random-access; `zipFileName` names it in messages.
    static bool readBook(QIODevice *device, const QString &zipFileName, QByteArray *book,
                         QString *error, qint64 limit = maxBookSize);
    // Builds, in memory, an archive holding `book` as its one entry `entryName`,
    // deflated and dated now.
    static bool packBook(const QString &entryName, const QByteArray &book, QByteArray *zip,
                         QString *error);
    // Builds, in memory, the archive `source` (a zip file holding one FB2 book, the one
    // the book was read from) with `book` in place of its book: the book's entry keeps
    // its name and place, every other entry (a cover, a readme) and the archive's
    // comment are copied as they are packed, byte for byte. False, with the reason,
    // when `source` cannot be read as such an archive.
    static bool repackBook(const QString &source, const QByteArray &book, QByteArray *zip,
                           QString *error);
    // The archive to write into `zipFileName`: like `source` when that is a zip file
    // (repackBook), otherwise a new one holding `book` as entryName(zipFileName). A
    // source that can no longer be read as an archive gives a new one, with a warning
    // naming what is lost.
    static bool packBookLike(const QString &source, const QString &zipFileName,
                             const QByteArray &book, QByteArray *zip, QString *error);

    // A device open for reading the book of `fileName`: the file itself, or for a zip
    // a buffer with the book taken out of it. Null, with the reason in `error`, when
    // it cannot be read. The caller owns the device. A file larger than maxBookSize is
    // refused before it is read. A file that cannot be read twice (a pipe, standard
    // input) is read once, up to the limit, and looked at in memory.
    static QIODevice *openBook(const QString &fileName, QString *error);

    // What a QuaZip or zlib error code means, in plain words with the code.
    static QString describeError(int code);

private:
    // repackBook on the bytes of the archive, entry by entry as they stand in it (any
    // packing method, encrypted ones too); false for an archive it does not vouch for
    // (zip64, several books, records that do not add up), which the zip library then
    // copies.
    static bool spliceBook(const QByteArray &archive, const QByteArray &book, QByteArray *zip);
    static bool copyEntries(const QString &source, const QByteArray &book, QByteArray *zip,
                            QString *error);
    // The book of a device that can be read only once, read whole; `zipOnly` when it
    // must be an archive.
    static QIODevice *openBook(const QString &fileName, QIODevice *stream, bool zipOnly,
                               QString *error);
    static QString megabytes(qint64 size);
    // The name of a zip compression method ("LZMA", "bzip2"...).
    static QString methodName(int method);
};

#endif // FBZIP_H
