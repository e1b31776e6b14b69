/*
 * Reads an earlier report line by line into a table from path hash to validity, which contains()
 * and wasValid() then look up. load() has to succeed before the report is appended to, as it
 * leaves an existing file ending at a whole line.
 */
#include "fblibraryresume.h"

#include "fblibraryshard.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

bool FbLibraryResume::load(const QString &fileName, QString *error)
{
    m_done.clear();
    QFile file(fileName);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadWrite)) {
        *error = tr("The report %1 cannot be read: %2.").arg(fileName, file.errorString());
        return false;
    }
    qint64 whole = 0;
    qint64 lineNumber = 0;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        if (!line.endsWith('\n'))
            break;
        ++lineNumber;
        // Counted before the blank-line test, so that blank lines stay in the part kept.
        whole += line.size();
        if (line.trimmed().isEmpty())
            continue;
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(line, &parseError);
        const QJsonObject object = document.object();
        const QJsonValue path = object.value(QStringLiteral("path"));
        if (parseError.error != QJsonParseError::NoError || !path.isString()) {
            *error = tr("The report %1 is not a report of books: line %2 is not one.")
                             .arg(fileName)
                             .arg(lineNumber);
            return false;
        }
        const quint64 key = FbLibraryShard::hash(path.toString());
        m_done.insert(key, object.value(QStringLiteral("valid")).toBool());
    }
    // With whole lines of 100 and 80 bytes in a file of 195, the last 15 bytes are cut off.
    if (whole < file.size() && !file.resize(whole)) {
        *error = tr("The unfinished last line of the report %1 cannot be cut off: %2.")
                         .arg(fileName, file.errorString());
        return false;
    }
    return true;
}

bool FbLibraryResume::contains(const QString &path) const
{
    return m_done.contains(FbLibraryShard::hash(path));
}

bool FbLibraryResume::wasValid(const QString &path) const
{
    // A path not in the report gives false too, so contains() has to be asked first.
    return m_done.value(FbLibraryShard::hash(path));
}
