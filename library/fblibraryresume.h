#ifndef FBLIBRARYRESUME_H
#define FBLIBRARYRESUME_H

#include <QCoreApplication>
#include <QHash>
#include <QString>

// The books an earlier run already wrote into a JSONL report, so that a run stopped
// half-way goes on where it stopped. Only whole lines count: the line a stopped run
// was writing is cut off the report, which is then appended to. Paths are kept as
// 64-bit hashes, so that a report of half a million books takes a few megabytes.
class FbLibraryResume
{
    Q_DECLARE_TR_FUNCTIONS(FbLibraryResume)

public:
    // Reads the report (a missing one is an empty one) and cuts off an unfinished last
    // line. False, with the reason, when it cannot be read or is not such a report.
    bool load(const QString &fileName, QString *error);

    bool contains(const QString &path) const;
    // Whether the report has the book as valid.
    bool wasValid(const QString &path) const;
    qint64 books() const { return m_done.size(); }

private:
    // Whether each book was valid, by the hash of its path.
    QHash<quint64, bool> m_done;
};

#endif // FBLIBRARYRESUME_H
