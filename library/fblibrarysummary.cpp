/*
 * Tallies the results of a run by status and by kind of error, and words the totals. add() reduces
 * each error message to its kind, so that the same error in different books falls under one key of
 * m_kinds; kinds() sorts those counts for text(). Skipped books are kept apart: they get a line of
 * their own and enter neither books() nor the rate.
 */
#include "fblibrarysummary.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

QString FbLibrarySummary::kind(const QString &message, const QStringList &names)
{
    QString text = message.simplified();
    // The longest name first, so that a path is not cut by a shorter one inside it.
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &name : qAsConst(sorted)) {
        // Replacing an empty name would put the mark around every character.
        if (!name.isEmpty())
            text.replace(name, QStringLiteral("…"));
    }
    // What follows a semicolon is what the schema expects there.
    const int semicolon = text.indexOf(QLatin1String("; "));
    if (semicolon > 0)
        text.truncate(semicolon);
    // Details after a colon that differ from book to book (lists, quoted values, lines).
    static const QRegularExpression detail(QStringLiteral("[0-9',\"]"));
    const int colon = text.indexOf(QLatin1String(": "));
    // The tail goes only if it has a digit, quote or comma: "Bad list: a, b" becomes "Bad list",
    // while "Cannot open: access denied" stays whole.
    if (colon > 0 && text.indexOf(detail, colon) > 0)
        text.truncate(colon);
    static const QRegularExpression value(
            QStringLiteral("\\b(value|id|link|picture|note) '[^']*'"));
    text.replace(value, QStringLiteral("\\1 '…'"));
    static const QRegularExpression number(QStringLiteral("\\b(line|column|byte) [0-9]+"));
    text.replace(number, QStringLiteral("\\1 N"));
    // Done last, so that a message cut above and one that kept its full stop give the same key.
    while (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

void FbLibrarySummary::add(const FbLibraryResult &result)
{
    switch (result.status) {
    case FbLibraryResult::Valid:
        ++m_valid;
        break;
    case FbLibraryResult::Invalid:
        ++m_invalid;
        break;
    case FbLibraryResult::Unreadable:
        ++m_unreadable;
        break;
    }
    // A book counts once for each kind, however often the error occurs in it.
    QSet<QString> seen;
    // Messages name a book by its path, its file, or the file name alone.
    const int slash = qMax(result.path.lastIndexOf(QLatin1Char('/')),
                           result.path.lastIndexOf(QLatin1Char('!')));
    // Without a separator slash is -1 and the whole path is used; "lib/a.zip!b.fb2" gives "b.fb2".
    const QStringList names{result.path, result.source, result.path.mid(slash + 1)};
    for (const FbLibraryMessage &message : result.messages) {
        if (message.warning)
            continue;
        const QString name = kind(message.text, names);
        if (!seen.contains(name)) {
            seen.insert(name);
            ++m_kinds[name];
        }
    }
}

void FbLibrarySummary::addSkipped(qint64 books, qint64 failed)
{
    m_skipped += books;
    m_skippedFailed += failed;
}

QList<QPair<QString, qint64>> FbLibrarySummary::kinds() const
{
    QList<QPair<QString, qint64>> list;
    for (auto it = m_kinds.cbegin(); it != m_kinds.cend(); ++it)
        list.append({it.key(), it.value()});
    // The hash has no fixed order, so equal counts are ordered by name to keep the list the same
    // from run to run.
    std::sort(list.begin(), list.end(), [](const auto &a, const auto &b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    return list;
}

QString FbLibrarySummary::text(double seconds) const
{
    QString text = (m_converts ? tr("%1 books: %2 written, %3 not valid and not written, %4 "
                                    "failed.")
                               : tr("%1 books: %2 valid, %3 invalid, %4 unreadable."))
                           .arg(books())
                           .arg(m_valid)
                           .arg(m_invalid)
                           .arg(m_unreadable)
            + QLatin1Char('\n');
    if (m_skipped > 0)
        text += tr("%1 books already in the report were skipped; %2 of them are not valid.")
                        .arg(m_skipped)
                        .arg(m_skippedFailed)
                + QLatin1Char('\n');
    const QList<QPair<QString, qint64>> list = kinds();
    if (!list.isEmpty()) {
        text += tr("Errors, by the number of books that have them:") + QLatin1Char('\n');
        // The first count is the largest and so the widest: with 120 and 7 the column is 5 wide,
        // which indents 120 by two spaces.
        const int width = int(QString::number(list.first().second).size());
        // The message goes in by the last arg(), so a "%1" inside it is not taken for a
        // placeholder.
        for (int i = 0; i < list.size() && i < shownKinds; ++i)
            text += QStringLiteral("%1  %2\n")
                            .arg(list.at(i).second, width + 2)
                            .arg(list.at(i).first);
        if (list.size() > shownKinds)
            text += tr("and %1 more kinds of errors.").arg(list.size() - shownKinds)
                    + QLatin1Char('\n');
    }
    // Guards against dividing by zero seconds; rates below 10 are shown with one decimal, others
    // with none.
    const double rate = seconds > 0 ? double(books()) / seconds : 0;
    text += tr("%1 s, %2 books per second.")
                    .arg(seconds, 0, 'f', 1)
                    .arg(rate, 0, 'f', rate < 10 ? 1 : 0)
            + QLatin1Char('\n');
    return text;
}
