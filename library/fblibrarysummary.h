#ifndef FBLIBRARYSUMMARY_H
#define FBLIBRARYSUMMARY_H

#include "fblibrarybook.h"

#include <QCoreApplication>
#include <QHash>

// The summary of a run over a library: how many books were valid, invalid and
// unreadable, the kinds of errors sorted by how many books have each, the time and
// the books per second.
class FbLibrarySummary
{
    Q_DECLARE_TR_FUNCTIONS(FbLibrarySummary)

public:
    // How many kinds the summary lists; the rest are counted.
    static constexpr int shownKinds = 25;

    // The books of the run are converted and written: "valid" books are those written.
    void setConverts(bool converts) { m_converts = converts; }

    void add(const FbLibraryResult &result);
    // Books an earlier run's report already holds, and how many of them were not valid.
    void addSkipped(qint64 books, qint64 failed);

    qint64 books() const { return m_valid + m_invalid + m_unreadable; }
    qint64 valid() const { return m_valid; }
    qint64 invalid() const { return m_invalid; }
    qint64 unreadable() const { return m_unreadable; }
    // Whether every book, those skipped too, was valid.
    bool allValid() const { return m_invalid == 0 && m_unreadable == 0 && m_skippedFailed == 0; }

    // The kinds with the number of books having each, most first, then by name.
    QList<QPair<QString, qint64>> kinds() const;

    QString text(double seconds) const;

    // The kind of an error: its message without the details that differ from book to
    // book (the list of what was expected, values, numbers, the book's own path).
    static QString kind(const QString &message, const QStringList &names = QStringList());

private:
    bool m_converts = false;
    qint64 m_valid = 0;
    qint64 m_invalid = 0;
    qint64 m_unreadable = 0;
    qint64 m_skipped = 0;
    qint64 m_skippedFailed = 0;
    QHash<QString, qint64> m_kinds;
};

#endif // FBLIBRARYSUMMARY_H
