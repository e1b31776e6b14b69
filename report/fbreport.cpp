/*
 * Runs the rules over a book, sorts what they find and writes the result as text or JSON. Bytes
 * are first parsed: those that fail give a result with faults and no statistics, the others go on
 * to the second run(). That one checks a small book on the calling thread and a big one with a
 * task for each rule, the findings being gathered in contexts. The sort afterwards puts them in
 * the same order whichever way the rules were run.
 */
#include "fbreport.h"

#include "fbreportcatalogue.h"
#include "fbreportdescriptionrules.h"
#include "fbreportdocument.h"
#include "fbreportlinkrules.h"
#include "fbreportpicturerules.h"
#include "fbreportschemarule.h"
#include "fbreporttextrules.h"

#include "fbschemahandler.h"

#include <QJsonArray>

#include <future>
#include <vector>

#include <algorithm>

int FbReportResult::count(FbReportFinding::Severity severity) const
{
    return int(
            std::count_if(findings.cbegin(), findings.cend(),
                          [severity](const FbReportFinding &f) { return f.severity == severity; }));
}

// The rules are built once, on the first call, and the language guards that against several
// threads. A parallel run, or two runs at once, call check() on these same objects, so a rule must
// keep its working state in the context or in locals, never in itself.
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

namespace {

// Books this large are worth threads of their own for the schema check and the
// statistics while the rules run.
const int parallelFrom = 1024 * 1024;

} // namespace

FbReportResult FbReport::run(const QByteArray &book, const FbReportOptions &options)
{
    FbReportDocument document;
    if (document.read(book))
        return run(document, options);
    // A book that is not XML gets the parser's word for it, or the schema check's, which
    // names the same fault in the same words as the XML view. A book refused for its
    // shape is not checked: the validator would take minutes over it.
    FbReportResult result;
    result.wellFormed = false;
    FbReportContext context(document, options);
    if (options.schema && !document.refused())
        FbSchemaRule().check(context);
    // Steps in when the schema check was skipped or found nothing, so that a book that failed to
    // parse does not come back looking faultless.
    if (context.findings().isEmpty())
        context.addAt(QStringLiteral("schema"), document.errorLine(), document.errorColumn(),
                      document.errorString());
    result.findings = context.takeFindings();
    return result;
}

FbReportResult FbReport::run(const FbReportDocument &document, const FbReportOptions &options)
{
    // A big book: each rule on a thread of its own, beside the statistics.
    const bool parallel = document.text().size() >= parallelFrom;
    // Stays invalid for a small book, which valid() tells further down. The tasks may hold the
    // document by reference because the future of std::async waits for its task when destroyed, so
    // none outlives this call.
    std::future<FbReportStatistics> statistics;
    if (parallel)
        statistics = std::async(std::launch::async,
                                [&document] { return FbReportStatistics::count(document, 2); });
    FbReportResult result;
    if (parallel) {
        std::vector<std::future<QVector<FbReportFinding>>> parts;
        for (const FbReportRule *rule : rules()) {
            // Each task fills a context of its own, so the findings need no lock.
            parts.push_back(std::async(std::launch::async, [&document, &options, rule] {
                FbReportContext context(document, options);
                rule->check(context);
                return context.takeFindings();
            }));
        }
        // Collected in the order of rules(), not in the order of finishing, so that ties in the
        // sort below fall out as they do in the serial branch.
        for (auto &part : parts)
            result.findings += part.get();
    } else {
        FbReportContext context(document, options);
        for (const FbReportRule *rule : rules())
            rule->check(context);
        result.findings = context.takeFindings();
    }
    // Grouped by the catalogue's order of the rules, in book order within a group.
    const QStringList order = FbReportCatalogue::instance().keys();
    QHash<QString, int> rank;
    for (int i = 0; i < order.size(); ++i)
        rank.insert(order.at(i), i);
    // Pairs of rank and index are sorted instead of the findings. A rule missing from the
    // catalogue gets the rank after the last: with ten keys the known ones have 0 to 9 and it has
    // 10. Several such rules share that rank and are mixed by place.
    QVector<QPair<int, int>> keys(result.findings.size());
    for (int i = 0; i < result.findings.size(); ++i)
        keys[i] = {rank.value(result.findings.at(i).rule, rank.size()), i};
    std::stable_sort(keys.begin(), keys.end(),
                     [&result](const QPair<int, int> &a, const QPair<int, int> &b) {
                         if (a.first != b.first)
                             return a.first < b.first;
                         const FbReportFinding &fa = result.findings.at(a.second);
                         const FbReportFinding &fb = result.findings.at(b.second);
                         if (fa.line != fb.line)
                             return fa.line < fb.line;
                         return fa.column < fb.column;
                     });
    QVector<FbReportFinding> sorted;
    sorted.reserve(keys.size());
    // Moving is possible only now, as the comparison reads the findings; each index occurs once,
    // so none is moved twice.
    for (const auto &key : qAsConst(keys))
        sorted.append(std::move(result.findings[key.second]));
    result.findings = std::move(sorted);
    result.statistics = statistics.valid() ? statistics.get() : FbReportStatistics::count(document);
    const FbReportDocument::Node lang
            = document.find(QStringLiteral("description/title-info/lang"));
    if (lang != FbReportDocument::none)
        result.language = document.plainText(lang);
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
        // Section, path and fix are left out when empty, so a reader of the JSON has to take a
        // missing key as "none".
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
    // Nothing was counted for a book that did not parse, and zeros would pass for real figures.
    if (result.wellFormed)
        o.insert(QStringLiteral("statistics"), result.statistics.toJson());
    return o;
}
