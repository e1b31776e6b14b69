#include "fbreport.h"

#include "fbreportcatalogue.h"
#include "fbreportdescriptionrules.h"
#include "fbreportdocument.h"
#include "fbreportlinkrules.h"
#include "fbreportpicturerules.h"
#include "fbreportschemarule.h"
#include "fbreporttextrules.h"

#include <QJsonArray>

#include <algorithm>

int FbReportResult::count(FbReportFinding::Severity severity) const
{
    return int(
            std::count_if(findings.cbegin(), findings.cend(),
                          [severity](const FbReportFinding &f) { return f.severity == severity; }));
}

const QVector<const FbReportRule *> &FbReport::rules()
{
    static const FbSchemaRule schema;
    static const FbDuplicateIdRule duplicateIds;
    static const FbBrokenLinkRule brokenLinks;
    static const FbNoteLinkRule notes;
    static const FbPictureUseRule pictureUse;
    static const FbPictureFormatRule pictureFormat;
    static const FbDescriptionRule description;
    static const FbNamelessAuthorRule authors;
    static const FbEmptyStructureRule empty;
    static const FbTextFaultRule text;
    static const QVector<const FbReportRule *> all
            = {&schema,        &duplicateIds, &brokenLinks, &notes, &pictureUse,
               &pictureFormat, &description,  &authors,     &empty, &text};
    return all;
}

FbReportResult FbReport::run(const QByteArray &book, const FbReportOptions &options)
{
    FbReportDocument document;
    if (document.read(book))
        return run(document, options);
    // A book that is not XML gets the parser's word for it, or the schema check's, which
    // names the same fault in the same words as the XML view.
    FbReportResult result;
    result.wellFormed = false;
    FbReportContext context(document, options);
    if (options.schema)
        FbSchemaRule().check(context);
    if (context.findings().isEmpty())
        context.addAt(QStringLiteral("schema"), document.errorLine(), document.errorColumn(),
                      document.errorString());
    result.findings = context.takeFindings();
    return result;
}

FbReportResult FbReport::run(const FbReportDocument &document, const FbReportOptions &options)
{
    FbReportContext context(document, options);
    for (const FbReportRule *rule : rules())
        rule->check(context);
    FbReportResult result;
    result.findings = context.takeFindings();
    const QStringList order = FbReportCatalogue::instance().keys();
    QHash<QString, int> rank;
    for (int i = 0; i < order.size(); ++i)
        rank.insert(order.at(i), i);
    std::stable_sort(result.findings.begin(), result.findings.end(),
                     [&rank](const FbReportFinding &a, const FbReportFinding &b) {
                         const int ra = rank.value(a.rule, rank.size());
                         const int rb = rank.value(b.rule, rank.size());
                         if (ra != rb)
                             return ra < rb;
                         if (a.line != b.line)
                             return a.line < b.line;
                         return a.column < b.column;
                     });
    result.statistics = FbReportStatistics::count(document);
    return result;
}

QString FbReport::textLine(const QString &fileName, const FbReportFinding &finding)
{
    QString line = fileName;
    if (finding.line > 0)
        line += QStringLiteral(":%1:%2").arg(finding.line).arg(qMax(1, finding.column));
    return line + QStringLiteral(": ") + FbReportFinding::severityName(finding.severity)
            + QStringLiteral(": ") + finding.rule + QStringLiteral(": ") + finding.message;
}

QJsonObject FbReport::toJson(const QString &fileName, const FbReportResult &result)
{
    QJsonArray findings;
    for (const FbReportFinding &f : result.findings) {
        QJsonObject o{{QStringLiteral("line"), f.line},
                      {QStringLiteral("column"), f.column},
                      {QStringLiteral("severity"), FbReportFinding::severityName(f.severity)},
                      {QStringLiteral("rule"), f.rule},
                      {QStringLiteral("message"), f.message}};
        if (!f.section.isEmpty())
            o.insert(QStringLiteral("section"), f.section);
        if (!f.path.isEmpty())
            o.insert(QStringLiteral("path"), f.path);
        if (!f.fix.isEmpty())
            o.insert(QStringLiteral("fix"), f.fix);
        findings.append(o);
    }
    QJsonObject o{{QStringLiteral("file"), fileName},
                  {QStringLiteral("wellFormed"), result.wellFormed},
                  {QStringLiteral("findings"), findings}};
    if (result.wellFormed)
        o.insert(QStringLiteral("statistics"), result.statistics.toJson());
    return o;
}
