#ifndef FBIMPORTLOG_H
#define FBIMPORTLOG_H

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// One line of what an import did: a count, a choice it made, or something of the
// source it could not carry over, with its place in the source ("word/document.xml",
// "chapter2.xhtml", "line 12") when it has one.
struct FbImportMessage
{
    QtMsgType type = QtInfoMsg;
    QString text;
    QString place;

    // "place: text", or the text alone.
    QString line() const;
};

// The messages of one import, in the order they arose.
class FbImportLog
{
public:
    void info(const QString &text, const QString &place = QString());
    void warning(const QString &text, const QString &place = QString());

    const QList<FbImportMessage> &messages() const { return m_messages; }
    QStringList lines() const;
    int warningCount() const;
    void clear()
    {
        m_messages.clear();
        m_counts.clear();
    }

private:
    QList<FbImportMessage> m_messages;
    QHash<QString, int> m_counts;
};

#endif // FBIMPORTLOG_H
