#ifndef FBCLEANUPTABLE_H
#define FBCLEANUPTABLE_H

#include <QHash>
#include <QStringList>

// A table of words kept in the resources: lines of "key: word word ...", '#' starting a
// comment line. Several lines of one key add up. The clean-up rules keep their language
// lists (heading words, short words, units, quotes) in such files.
class FbCleanupTable
{
public:
    // Reads a table; an empty one when the file is missing. Tables are read once and
    // kept, since every rule object asks for them.
    static QHash<QString, QStringList> read(const QString &path);

    // The values of `key`, or of `fallback` where the table has no `key`.
    static QStringList values(const QString &path, const QString &key,
                              const QString &fallback = QString());
};

#endif // FBCLEANUPTABLE_H
