#ifndef FBLIBRARYBOOK_H
#define FBLIBRARYBOOK_H

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

// One book of a library on its way to a worker. A book in a folder, or a zipped book
// of its own, is named by its file and read by the worker; a book inside an archive of
// many comes with its bytes, read from the archive as it is walked. A book that cannot
// be read at all comes with the reason instead.
struct FbLibraryBook
{
    // The place of the book in the run: results are given in this order.
    qint64 index = -1;
    // The name the results give: the file's path, or for an entry of an archive
    // "ARCHIVE.zip!entry.fb2" (and "ARCHIVE.zip!inner.zip!entry.fb2" one level down).
    QString path;
    // The file the worker reads (a book or a zipped book); empty when `bytes` hold it.
    QString fileName;
    QByteArray bytes;
    // Bytes of an entry still deflated as they stand in the archive, with the checksum
    // and size of what they unpack to: the walk only copies them out, and the workers
    // unpack them (FbLibrarySource::unpack), on every core at once.
    bool deflated = false;
    quint32 crc = 0;
    // Why the book cannot be read; when set, nothing else is looked at.
    QString error;
    // The file on disk the book comes from, named in messages about it.
    QString source;
    // Where the book stands inside the library: its path below the folder given (for a
    // file given by itself, its name), and for an entry the path of its archive and
    // the names of the entries from that archive down (the last one the book's).
    QString libraryPath;
    QString archive;
    QStringList entries;
    // The times the archive gives the entries, from the archive down.
    QList<QDateTime> entryTimes;
    // For a run that converts books: where the result is written (chosen on the walk, in
    // order, so that names are given the same way however many workers run), and
    // warnings about the book found on the walk.
    QString target;
    QStringList warnings;
};

// One finding about a book: an error or a warning, at a place (1-based line and
// column; 0 when it has none).
struct FbLibraryMessage
{
    bool warning = false;
    int line = 0;
    int column = 0;
    QString text;
};

// What the check of one book found.
struct FbLibraryResult
{
    enum Status { Valid, Invalid, Unreadable };

    qint64 index = -1;
    QString path;
    QString source;
    Status status = Unreadable;
    // Bytes of the book as checked (unpacked), and the encoding it is read in.
    qint64 size = 0;
    QString encoding;
    // Errors and warnings in the order they are printed.
    QList<FbLibraryMessage> messages;
    // The book report, when the run asked for it: the members its JSON object adds to
    // the book's (findings, statistics) and its text lines.
    bool reported = false;
    QJsonObject report;
    QStringList reportLines;
    double seconds = 0;
    // A result read back from an earlier run's report rather than checked now.
    bool skipped = false;
    // For a run that converts books: what the result was written as, shown beside the
    // path; and what a worker leaves to the writing thread (FbLibraryRun::setFinisher),
    // the bytes it made or the book it could not convert on its own.
    QString output;
    QByteArray data;
    // When `data` holds the bytes deflated (for an archive's entry), their size unpacked
    // and their checksum; -1 when they are as they are.
    qint64 dataSize = -1;
    quint32 dataCrc = 0;
    // The book, when the writing thread has more to do with it; `pending` when the
    // worker left its conversion to that thread (a book that needs a page).
    QSharedPointer<FbLibraryBook> book;
    bool pending = false;
};

#endif // FBLIBRARYBOOK_H
