#ifndef FBRESAVELIBRARY_H
#define FBRESAVELIBRARY_H

#include <QCoreApplication>
#include <QStringList>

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

    // Resaves every book, one after the other (a book may need a page, which lives on
    // this thread); problems are printed, and a book that fails does not stop the others.
    // The exit status: 0 when every book was written.
    int run();

    // Why DIR may not be written, when it is one of the input folders or inside one
    // (checked before anything is made); empty when it may.
    static QString refusedOutput(const QStringList &inputs, const QString &outDir);
    // Whether `path` is `folder` or inside it (both canonical).
    static bool isInside(const QString &path, const QString &folder);
    // The canonical path of a folder that may not be there yet: that of its nearest
    // existing folder, with the rest of the path after it.
    static QString canonicalFolder(const QString &path);

private:
    QStringList m_inputs;
    QString m_outDir;
    QString m_encoding;
    bool m_force = false;
    FileConverter m_converter;
};

#endif // FBRESAVELIBRARY_H
