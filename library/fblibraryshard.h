#ifndef FBLIBRARYSHARD_H
#define FBLIBRARYSHARD_H

#include <QCoreApplication>
#include <QString>

// One part of a library split among machines: --shard K/N takes the books whose path
// inside the library hashes to K of N (K from 1 to N). The hash is FNV-1a over the
// path's UTF-8 bytes, the same on every machine and in every run, so that N runs with
// K = 1..N take every book exactly once, whatever each machine calls the library's
// folder.
class FbLibraryShard
{
    Q_DECLARE_TR_FUNCTIONS(FbLibraryShard)

public:
    // The whole library.
    FbLibraryShard() = default;
    FbLibraryShard(int part, int parts);

    // "K/N"; false, with the reason, when it is not one.
    static bool parse(const QString &text, FbLibraryShard *shard, QString *error);

    int part() const { return m_part; }
    int parts() const { return m_parts; }
    bool contains(const QString &libraryPath) const;

    static quint64 hash(const QString &text);

private:
    int m_part = 1;
    int m_parts = 1;
};

#endif // FBLIBRARYSHARD_H
