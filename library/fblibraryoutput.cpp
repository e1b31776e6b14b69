/*
 * Turns one finished result into bytes ready to be written, either as text lines or as one JSON
 * object. textLines() passes paths and messages through printable(), while jsonLine() leaves them
 * as they are, since JSON escapes line breaks itself. Both end each line with a line feed, which
 * is how FbLibraryResume tells a whole JSON line from a cut one. No state is kept between calls.
 */
#include "fblibraryoutput.h"

#include <QJsonArray>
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
    // Also reached by a value outside the enumerators, so a result always gets a status name.
    return QStringLiteral("unreadable");
}

} // namespace

QString FbLibraryOutput::printable(const QString &text)
{
    QString result = text;
    // Characters are replaced one for one, so the text keeps its length; a tab stays.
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
    // The report's lines are UTF-8 whatever the locale, as a report of a single book
    // writes them; the check's are in the locale's encoding, as they always were.
    if (result.reported) {
        for (const QString &line : result.reportLines)
            text += printable(line) + QLatin1Char('\n');
        return text.toUtf8();
    }
    // A book that is not valid gets no line of its own here; only its messages tell of it.
    if (result.status == FbLibraryResult::Valid && !result.output.isEmpty())
        text += path + QLatin1String(": ") + tr("written as %1").arg(printable(result.output))
                + QLatin1Char('\n');
    else if (result.status == FbLibraryResult::Valid)
        text += path + QLatin1String(": valid\n");
    // Warnings follow the line of a valid book as well.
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
    QList<QPair<QString, QJsonValue>> members{{QStringLiteral("path"), result.path}};
    if (!result.output.isEmpty())
        members.append({QStringLiteral("output"), result.output});
    members << QPair<QString, QJsonValue>{QStringLiteral("size"), result.size}
            << QPair<QString, QJsonValue>{QStringLiteral("encoding"), result.encoding}
            << QPair<QString, QJsonValue>{QStringLiteral("status"), statusName(result.status)}
            << QPair<QString, QJsonValue>{QStringLiteral("valid"),
                                          result.status == FbLibraryResult::Valid}
            << QPair<QString, QJsonValue>{QStringLiteral("errors"), errors}
            << QPair<QString, QJsonValue>{QStringLiteral("warnings"), warnings};
    if (result.reported) {
        for (auto it = result.report.constBegin(); it != result.report.constEnd(); ++it)
            members.append({it.key(), it.value()});
    }
    members.append({QStringLiteral("seconds"), result.seconds});
    // Each name and value is written as an element of an array, without the brackets.
    const auto json = [](const QJsonValue &value) {
        // A JSON array is made around the value because a document takes an array or object at its
        // top: 5 gives [5], and dropping the first and last byte leaves 5.
        const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        return text.mid(1, text.size() - 2);
    };
    QByteArray line = "{";
    for (const auto &member : qAsConst(members)) {
        // Before the first member the line holds just the opening brace, so no comma is due yet.
        if (line.size() > 1)
            line += ',';
        line += json(member.first) + ':' + json(member.second);
    }
    line += "}\n";
    return line;
}
