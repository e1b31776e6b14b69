#ifndef FBLIBRARYSOURCE_H
#define FBLIBRARYSOURCE_H

#include "fblibrarybook.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QStringList>

#include <functional>

class QIODevice;

// Walks the books of a library, in a stable order: the inputs in the order given; a
// folder searched recursively for ".fb2", ".fb2.zip" and ".zip" files, the names of
// each folder sorted; the entries of an archive sorted by name.
//
// An archive holding one book and nothing else is a zipped book, named by the
// archive's path. In any other archive every ".fb2" entry is a book, named
// "ARCHIVE.zip!entry.fb2", and every ".zip" entry is opened too, one level down
// ("ARCHIVE.zip!inner.zip!entry.fb2"). Entries are read from the archive in memory as
// streams, never unpacked to disk: an entry's name is only ever printed, never made a
// path. A folder, archive or entry that cannot be read gives a book with the reason,
// and the walk goes on.
class FbLibrarySource
{
    Q_DECLARE_TR_FUNCTIONS(FbLibrarySource)

public:
    // Receives each book in order; returning false ends the walk.
    using Sink = std::function<bool(FbLibraryBook &&book)>;
    // Whether the book is taken, by its path inside the library (below) and the path
    // its result gives.
    using Filter = std::function<bool(const QString &libraryPath, const QString &path)>;

    // Whether a file or entry of that name is a book.
    using NameFilter = std::function<bool(const QString &name)>;

    explicit FbLibrarySource(const QStringList &inputs);

    // Takes for books the files and entries this filter names instead of FB2 books, for
    // a command that reads other formats (documents to import). Every such file is a
    // book even when it is a zip itself (a DOCX, an EPUB); a ".zip" that is not one is an
    // archive of books, however many it holds, and ".fb2.zip" files in folders are left
    // alone. `noBooks` is the reason given for an archive that holds none.
    void setBookNames(const NameFilter &isBook, const QString &noBooks);

    void setFilter(const Filter &filter) { m_filter = filter; }
    // Gives the books without reading them (nor their bytes out of archives), to count
    // them: only archives inside archives are read, to list what they hold.
    void setCountOnly(bool countOnly) { m_countOnly = countOnly; }

    // Walks every input. False when the sink ended the walk early.
    bool run(const Sink &sink);

    // Unpacks the deflated bytes of an entry in place, within the size limit, and checks
    // their checksum. False, with the reason in the book's error, when they are damaged.
    static bool unpack(FbLibraryBook *book);

    // Whether a file in a folder is looked at: ".fb2", ".fb2.zip" or ".zip", in any case.
    static bool isLibraryFile(const QString &name);

    // The path inside the library is the same on every machine that holds a copy of
    // it: a book's path below the folder given, or for a file given by itself its file
    // name; an entry adds "!entry" to its archive's.

private:
    struct Entry;

    bool walkInput(const QString &input);
    bool walkFolder(const QString &folder, const QString &shown, const QString &inside);
    bool walkFile(const QString &fileName, const QString &shown, const QString &inside);
    // The entries of an open archive; `nested` one level down, where archives inside
    // are no longer opened. False when the sink ended the walk.
    bool walkArchive(QIODevice *device, const QString &source, const QString &shown,
                     const QString &inside, const QString &archive, const QStringList &chain,
                     const QList<QDateTime> &times, bool *opened);
    bool give(FbLibraryBook &&book);
    bool giveError(const QString &path, const QString &source, const QString &error);
    bool isBook(const QString &name) const;
    bool isArchive(const QString &name) const;
    bool taken(const QString &inside, const QString &shown) const
    {
        return !m_filter || m_filter(inside, shown);
    }

    QStringList m_inputs;
    Filter m_filter;
    NameFilter m_isBook;
    QString m_noBooks;
    Sink m_sink;
    bool m_countOnly = false;
    qint64 m_next = 0;
};

#endif // FBLIBRARYSOURCE_H
