/*
 * Loads the rules' texts and severities and the fixes' labels from a JSON resource and hands them
 * out by key. The shared object is filled on the first call of instance() and is const from then
 * on. Texts are stored as read and translated at each lookup, so a translator installed later
 * still takes effect. An unknown key gets a fallback instead of an error, so callers need not test
 * for it.
 */
#include "fbreportcatalogue.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The catalogue's texts are looked up in the translation under this context.
const char context[] = "FbReportRules";

// The text itself is what the translation is searched by, so one without a translation comes back
// as the catalogue has it.
QString translated(const QString &text)
{
    if (text.isEmpty())
        return text;
    return QCoreApplication::translate(context, text.toUtf8().constData());
}

} // namespace

// These words are not translated: they go into the text lines and the JSON of the report, where
// other programs may read them.
QString FbReportFinding::severityName(Severity severity)
{
    switch (severity) {
    case Error:
        return QStringLiteral("error");
    case Warning:
        return QStringLiteral("warning");
    case Hint:
        return QStringLiteral("hint");
    }
    return QString();
}

const FbReportCatalogue &FbReportCatalogue::instance()
{
    // Runs once, under the guard of a function's static. If the resource cannot be opened or
    // parsed, the catalogue stays empty and the lookups give their fallbacks.
    static const FbReportCatalogue catalogue = [] {
        FbReportCatalogue c;
        QFile file(QStringLiteral(":/report/rules.json"));
        if (file.open(QIODevice::ReadOnly))
            c.load(file.readAll());
        return c;
    }();
    return catalogue;
}

bool FbReportCatalogue::load(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject root = document.object();
    for (const QJsonValue &value : root.value(QStringLiteral("rules")).toArray()) {
        const QJsonObject o = value.toObject();
        Rule rule;
        rule.key = o.value(QStringLiteral("key")).toString();
        // The first entry for a key wins and a later one is skipped whole. So m_keys holds each
        // key of m_rules exactly once, and FbReport::run() can use a key's position as its rank.
        if (rule.key.isEmpty() || m_rules.contains(rule.key))
            continue;
        const QString severity = o.value(QStringLiteral("severity")).toString();
        // Any other word, or none, makes the rule a warning.
        rule.severity = severity == QLatin1String("error") ? FbReportFinding::Error
                : severity == QLatin1String("hint")        ? FbReportFinding::Hint
                                                           : FbReportFinding::Warning;
        rule.title = o.value(QStringLiteral("title")).toString();
        rule.message = o.value(QStringLiteral("message")).toString();
        rule.help = o.value(QStringLiteral("help")).toString();
        m_keys.append(rule.key);
        m_rules.insert(rule.key, rule);
    }
    const QJsonObject fixes = root.value(QStringLiteral("fixes")).toObject();
    for (auto it = fixes.begin(); it != fixes.end(); ++it)
        m_fixes.insert(it.key(), it.value().toString());
    return true;
}

FbReportCatalogue::Rule FbReportCatalogue::rule(const QString &key) const
{
    auto found = m_rules.constFind(key);
    if (found == m_rules.constEnd()) {
        Rule rule;
        rule.key = key;
        rule.title = key;
        rule.message = QStringLiteral("%1");
        return rule;
    }
    // Translation is done on a copy; the stored rule keeps the source text that later lookups
    // need.
    Rule rule = found.value();
    rule.title = translated(rule.title);
    rule.message = translated(rule.message);
    rule.help = translated(rule.help);
    return rule;
}

FbReportFinding::Severity FbReportCatalogue::severity(const QString &key) const
{
    auto found = m_rules.constFind(key);
    return found == m_rules.constEnd() ? FbReportFinding::Warning : found->severity;
}

QString FbReportCatalogue::fixLabel(const QString &key) const
{
    // An unknown key and an empty label both arrive here as an empty string and get the general
    // "Fix".
    const QString label = m_fixes.value(key);
    return label.isEmpty() ? QCoreApplication::translate("FbReportRules", "Fix")
                           : translated(label);
}

QString FbReportCatalogue::message(const QString &key, const QStringList &arguments) const
{
    return fill(pattern(key), arguments);
}

QString FbReportCatalogue::pattern(const QString &key) const
{
    // For an unknown key the pattern is "%1" alone, so the first argument becomes the whole
    // message.
    auto found = m_rules.constFind(key);
    return found == m_rules.constEnd() ? QStringLiteral("%1") : translated(found->message);
}

QString FbReportCatalogue::fill(const QString &pattern, const QStringList &arguments)
{
    QString text;
    text.reserve(pattern.size() + 40);
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        // One digit is read, so "%12" is the first argument followed by "2". With the arguments
        // "%2" and "x", "%1 in %2" gives "%2 in x", since inserted text is not scanned again.
        // "%0", or a number beyond the arguments, stays as written.
        if (c == QLatin1Char('%') && i + 1 < pattern.size() && pattern.at(i + 1).isDigit()) {
            const int index = pattern.at(i + 1).digitValue() - 1;
            if (index >= 0 && index < arguments.size()) {
                text += arguments.at(index);
                ++i;
                continue;
            }
        }
        text += c;
    }
    return text;
}
