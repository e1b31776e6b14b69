#ifndef FBIMPORTLIBRARY_H
#define FBIMPORTLIBRARY_H

#include "fbimportreader.h"
#include "fblibraryrun.h"

#include <QCoreApplication>
#include <QSet>
#include <QString>

class QIODevice;

// --import over a library: --import --out DIR FOLDER|ARCHIVE|SOURCE... makes a book of
// every document of the inputs (plain texts, web pages, DOCX, ODT, EPUB; the format
// chosen by FbImporter) and writes it below DIR under the source's relative name with
// ".fb2" for its extension. Folders are searched recursively; a ".zip" is an archive of
// sources, whose entries go into a folder of the archive's name without ".zip"; a DOCX,
// ODT or EPUB is a source although it is a zip. The sources are walked and reported as
// --check walks and reports books (FbLibraryRun): on several workers, the results in a
// stable order as text lines or JSON lines, a summary on the error device. A book is
// written only when it passes the FB2 schema; a source that fails never stops the run.
//
// Names are given on the walk, in its order: a name an earlier source took (a.txt and
// a.html in one folder) makes the later one keep its source's extension ("a.txt.fb2",
// then "a.txt (2).fb2"), with a warning. An entry's name is made a path only after its
// "..", "." and empty parts, drive letters and control characters are taken out, and
// nothing is written outside DIR, nor through a link. A web page in an archive takes its
// pictures from the entries beside it, never from the disk.
class FbImportLibrary
{
    Q_DECLARE_TR_FUNCTIONS(FbImportLibrary)

public:
    // `options` says the inputs, workers and format; `import` the import's own options
    // (encoding, heading rule) for every source.
    FbImportLibrary(const FbLibraryOptions &options, const QString &outDir,
                    const FbImportOptions &import);

    // Imports every source: results to `out`, the summary to `err`. The exit status: 0
    // when every source was imported and written.
    int run(QIODevice *out, QIODevice *err);

    // The path below DIR the book of a source is first offered, and whether an entry's
    // name had to be changed to make it one.
    static QString targetName(const FbLibraryBook &book, bool *changed = nullptr);
    // The parts of an entry's name that may stand in a path below DIR.
    static QStringList safeParts(const QString &entryName);

private:
    void plan(FbLibraryBook &book);
    FbLibraryResult convert(FbLibraryBook &&book) const;
    bool claim(const QString &name);

    FbLibraryOptions m_options;
    QString m_outDir;
    QString m_canonicalOut;
    FbImportOptions m_import;
    // The names given so far, by the hash of the path below DIR.
    QSet<quint64> m_taken;
};

#endif // FBIMPORTLIBRARY_H
