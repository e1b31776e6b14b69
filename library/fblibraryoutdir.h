#ifndef FBLIBRARYOUTDIR_H
#define FBLIBRARYOUTDIR_H

#include <QString>
#include <QStringList>

// The folder a conversion of a library writes into (--out DIR), checked against the
// inputs it reads, so that nothing is ever written into them.
class FbLibraryOutDir
{
public:
    // Why DIR may not be written, when it is one of the input folders or inside one
    // (checked before anything is made); empty when it may.
    static QString refusal(const QStringList &inputs, const QString &outDir);
    // Whether `path` is `folder` or inside it (both canonical).
    static bool isInside(const QString &path, const QString &folder);
    // The canonical path of a folder that may not be there yet: that of its nearest
    // existing folder, with the rest of the path after it.
    static QString canonicalFolder(const QString &path);
};

#endif // FBLIBRARYOUTDIR_H
