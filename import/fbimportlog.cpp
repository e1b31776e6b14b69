#include "fbimportlog.h"

namespace {

// Messages repeat for every picture or style of a big source; a hundred of one kind
// tell as much as a thousand.
const int sameTextLimit = 100;

} // namespace

QString FbImportMessage::line() const
{
    return place.isEmpty() ? text : place + QLatin1String(": ") + text;
}

void FbImportLog::info(const QString &text, const QString &place)
{
    m_messages.append({QtInfoMsg, text, place});
}

void FbImportLog::warning(const QString &text, const QString &place)
{
    int &same = m_counts[text];
    if (++same > sameTextLimit)
        return;
    m_messages.append({QtWarningMsg, text, place});
}

QStringList FbImportLog::lines() const
{
    QStringList lines;
    for (const FbImportMessage &message : m_messages)
        lines.append(message.line());
    return lines;
}

int FbImportLog::warningCount() const
{
    int count = 0;
    for (const FbImportMessage &message : m_messages)
        count += message.type == QtWarningMsg;
    return count;
}
