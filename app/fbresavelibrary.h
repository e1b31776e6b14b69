#ifndef FBRESAVELIBRARY_H
#define FBRESAVELIBRARY_H

#include "fblibraryrun.h"

#include <QCoreApplication>
#include <QStringList>

class QIODevice;

#include <functional>

// --resave over a library: --resave --out DIR FOLDER|ARCHIVE|BOOK... resaves every book
// of the inputs (walked as --check walks them, FbLibrarySource) as FbResave does one,
// and writes each under the same relative name below DIR. A book of a folder goes to
// DIR/its path below the folder (a zipped one stays zipped); the books of an archive
// of many go, resaved, into an archive of the same name below DIR under their own entry
// names, those of a zip inside it into a zip inside that one. Entry names are never
// made paths. Nothing is ever written into the inputs: DIR may not be one of the input
// folders or inside one, and a book is not written over its own file.
class FbResaveLibrary
{
    Q_DECLARE_TR_FUNCTIONS(FbResaveLibrary)

public:
    FbResaveLibrary(const QStringList &inputs, const QString &outDir, const QString &encoding);

    // Converts a book file IN into OUT (another batch command's work, such as --clean)
    // instead of resaving it; the exit status. Books inside archives of many are then
    // reported and left out, since such a command reads and writes files only.
    using FileConverter = std::function<int(const QString &input, const QString &output)>;
    void setFileConverter(const FileConverter &converter) { m_converter = converter; }
    // Passed on to each book's FbResave::setForce().
    void setForce(bool force) { m_force = force; }

    // Workers, format and progress line of the resave (FbLibraryOptions; its inputs are
    // those given above).
    void setOptions(const FbLibraryOptions &options) { m_options = options; }

    // Resaves every book; a book that fails does not stop the others. The books are
    // resaved as --check checks them (FbLibraryRun): on the workers, each result in
    // the walk's order on `out` (standard output when none), the summary on `err`. A
    // book that needs a page is resaved on this thread, where the page lives, and the
    // archives are written here too, entry after entry in order, so that the output and
    // the books written are the same whatever the number of workers. With a file
    // converter the books are converted one after the other on this thread, the
    // problems printed. The exit status: 0 when every book was written.
    int run(QIODevice *out = nullptr, QIODevice *err = nullptr);

private:
    int resaveBooks(QIODevice *out, QIODevice *err);
    // Resaves one book from `bytes` (an entry) or its file into its target or result's
    // data, its problems into the result's messages; FbResave's exit status.
    int resaveBook(const FbLibraryBook &book, const QByteArray &bytes, bool withoutPage,
                   FbLibraryResult *result) const;

    FbLibraryOptions m_options;
    QStringList m_inputs;
    QString m_outDir;
    QString m_encoding;
    bool m_force = false;
    FileConverter m_converter;
};

#endif // FBRESAVELIBRARY_H
