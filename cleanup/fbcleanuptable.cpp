/*
 * Parses word tables into lists by key and keeps each parsed table for the life of the process,
 * behind one lock that is held while the file is read.
 */
#include "fbcleanuptable.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QTextStream>

QHash<QString, QStringList> FbCleanupTable::read(const QString &path)
{
    // Rules are made on the GUI thread and on workers alike.
    static QMutex mutex;
    static QHash<QString, QHash<QString, QStringList>> cache;
    QMutexLocker lock(&mutex);
    auto cached = cache.constFind(path);
    if (cached != cache.constEnd())
        return *cached;

    QHash<QString, QStringList> table;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&file);
        in.setCodec("UTF-8");
        while (!in.atEnd()) {
            const QString line = in.readLine().trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            const int colon = line.indexOf(QLatin1Char(':'));
            // Lines without a colon, or with nothing before it, are skipped.
            if (colon <= 0)
                continue;
            const QString key = line.left(colon).trimmed();
            table[key] += line.mid(colon + 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        }
    }
    // A file that did not open is cached as an empty table too, so it is not tried again.
    cache.insert(path, table);
    return table;
}

QStringList FbCleanupTable::values(const QString &path, const QString &key, const QString &fallback)
{
    const QHash<QString, QStringList> table = read(path);
    auto found = table.constFind(key);
    // A key present with no words returns its empty list; the fallback serves only an absent key.
    if (found != table.constEnd())
        return *found;
    return fallback.isEmpty() ? QStringList() : table.value(fallback);
}
