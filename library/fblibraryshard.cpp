/*
 * Turns a K/N argument into a shard and picks its books by the path's hash modulo N.
 */
#include "fblibraryshard.h"

#include <QRegularExpression>

FbLibraryShard::FbLibraryShard(int part, int parts)
    : m_part(part)
    , m_parts(parts)
{ }

bool FbLibraryShard::parse(const QString &text, FbLibraryShard *shard, QString *error)
{
    // At most nine digits a number, so toInt() cannot overflow; text of another form leaves both
    // at 0, which the range check below refuses.
    static const QRegularExpression form(
            QStringLiteral("^\\s*([0-9]{1,9})\\s*/\\s*([0-9]{1,9})\\s*$"));
    const QRegularExpressionMatch match = form.match(text);
    const int part = match.hasMatch() ? match.captured(1).toInt() : 0;
    const int parts = match.hasMatch() ? match.captured(2).toInt() : 0;
    if (part < 1 || parts < 1 || part > parts) {
        *error = tr("--shard needs K/N with 1 <= K <= N, such as 2/8; \"%1\" is not one.")
                         .arg(text);
        return false;
    }
    *shard = FbLibraryShard(part, parts);
    return true;
}

quint64 FbLibraryShard::hash(const QString &text)
{
    quint64 value = 14695981039346656037ULL;
    const QByteArray bytes = text.toUtf8();
    for (const char byte : bytes) {
        value ^= quint8(byte);
        value *= 1099511628211ULL;
    }
    return value;
}

bool FbLibraryShard::contains(const QString &libraryPath) const
{
    // Remainders run from 0 to N-1 but parts from 1: shard 2/8 takes the hashes that leave 1 when
    // divided by 8.
    return m_parts <= 1 || int(hash(libraryPath) % quint64(m_parts)) == m_part - 1;
}
