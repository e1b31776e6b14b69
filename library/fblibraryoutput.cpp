#include "fblibraryoutput.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPair>

namespace {

QString statusName(FbLibraryResult::Status status)
{
    switch (status) {
    case FbLibraryResult::Valid:
        return QStringLiteral("valid");
    case FbLibraryResult::Invalid:
        return QStringLiteral("invalid");
    case FbLibraryResult::Unreadable:
        break;
    }
    return QStringLiteral("unreadable");
}

} // namespace

QString FbLibraryOutput::printable(const QString &text)
{
    QString result = text;
    for (QChar &c : result) {
        if (!c.isPrint() && c != QLatin1Char('\t'))
            c = QChar::ReplacementCharacter;
    }
    return result;
}

QByteArray FbLibraryOutput::textLines(const FbLibraryResult &result)
{
    const QString path = printable(result.path);
    QString text;
    if (result.status == FbLibraryResult::Valid)
        text += path + QLatin1String(": valid\n");
    for (const FbLibraryMessage &message : result.messages) {
        text += path;
        if (message.line > 0)
            text += QStringLiteral(":%1:%2").arg(message.line).arg(qMax(1, message.column));
        text += QLatin1String(": ");
        if (message.warning)
            text += tr("warning: ");
        text += printable(message.text) + QLatin1Char('\n');
    }
    return text.toLocal8Bit();
}

QByteArray FbLibraryOutput::jsonLine(const FbLibraryResult &result)
{
    QJsonArray errors;
    QJsonArray warnings;
    for (const FbLibraryMessage &message : result.messages) {
        const QJsonObject object{{QStringLiteral("line"), message.line},
                                 {QStringLiteral("column"), message.column},
                                 {QStringLiteral("message"), message.text}};
        (message.warning ? warnings : errors).append(object);
    }
    // Written member by member, so that the path comes first for a person reading the
    // lines; QJsonObject would sort the names.
    QList<QPair<const char *, QJsonValue>> members{
            {"path", result.path},
            {"size", result.size},
            {"encoding", result.encoding},
            {"status", statusName(result.status)},
            {"valid", result.status == FbLibraryResult::Valid},
            {"errors", errors},
            {"warnings", warnings}};
    if (result.reported)
        members.append({"findings", result.findings});
    members.append({"seconds", result.seconds});
    QByteArray line = "{";
    for (const auto &member : qAsConst(members)) {
        if (line.size() > 1)
            line += ',';
        line += '"';
        line += member.first;
        line += "\":";
        // A value is written as the one element of an array, without the brackets.
        const QByteArray value = QJsonDocument(QJsonArray{member.second}).toJson(QJsonDocument::Compact);
        line += value.mid(1, value.size() - 2);
    }
    line += "}\n";
    return line;
}
