/*
 * Compares paths as text once both sides are canonical: refusal() resolves the output folder, even
 * one that does not exist yet, and tests it against each input folder with isInside().
 */
#include "fblibraryoutdir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// The message --resave --out has always given, in its own translation context.
const char insideInput[] = QT_TRANSLATE_NOOP("FbResaveLibrary",
                                             "The folder %1 is inside %2, which is read; the "
                                             "books are written elsewhere or not at all.");

} // namespace

bool FbLibraryOutDir::isInside(const QString &path, const QString &folder)
{
    // The separator keeps /books2 from counting as inside /books; a folder already ending in one,
    // such as the root, gets no second.
    return path == folder
            || path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder
                                                                 : folder + QLatin1Char('/'));
}

QString FbLibraryOutDir::canonicalFolder(const QString &path)
{
    QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString rest;
    // With only /a there, /a/b/c ends as /a with the rest /b/c.
    while (!QFileInfo(existing).exists() && existing.contains(QLatin1Char('/'))) {
        const int slash = existing.lastIndexOf(QLatin1Char('/'));
        rest.prepend(existing.mid(slash));
        // Keeps the root's own slash when the cut falls at the start of the path.
        existing.truncate(qMax(1, slash));
        if (slash == 0)
            break;
    }
    return QDir::cleanPath(QFileInfo(existing).canonicalFilePath() + rest);
}

QString FbLibraryOutDir::refusal(const QStringList &inputs, const QString &outDir)
{
    const QString out = canonicalFolder(outDir);
    for (const QString &input : inputs) {
        const QFileInfo info(input);
        if (info.isDir() && isInside(out, info.canonicalFilePath()))
            return QCoreApplication::translate("FbResaveLibrary", insideInput).arg(outDir, input);
    }
    return QString();
}
