#ifndef FBREPORT_H
#define FBREPORT_H

#include "fbreportfinding.h"
#include "fbreportrule.h"
#include "fbreportstatistics.h"

#include <QByteArray>
#include <QJsonObject>
#include <QVector>

class FbReportDocument;

// The findings and the statistics of one book.
struct FbReportResult
{
    // Grouped by rule, in the catalogue's order, and in book order within a rule.
    QVector<FbReportFinding> findings;
    FbReportStatistics statistics;
    // False when the bytes are not well-formed XML: then the findings are the faults of
    // the XML alone.
    bool wellFormed = true;
    // The book's language as its title-info gives it.
    QString language;

    int count(FbReportFinding::Severity severity) const;
    bool hasErrors() const { return count(FbReportFinding::Error) > 0; }
};

// The book report: every rule run over one book, and its statistics.
//
//     const FbReportResult result = FbReport::run(bytes);
//     for (const FbReportFinding &finding : result.findings)
//         out << FbReport::textLine(fileName, finding) << '\n';
//
// Nothing here touches a page, a widget or the network; run() is reentrant and may be
// called on any number of threads at once, each with its own book (the rules and the
// catalogue are shared read-only; the schema is compiled once, under a lock). A book of a
// megabyte or more is checked against the schema and counted on two more threads while
// the rules run. Needs an application object (QCoreApplication) for the image plug-ins.
class FbReport
{
public:
    // Reads the book's bytes (a zipped book must be unpacked first) and reports on it.
    static FbReportResult run(const QByteArray &book,
                              const FbReportOptions &options = FbReportOptions());
    // Reports on a book already read.
    static FbReportResult run(const FbReportDocument &document,
                              const FbReportOptions &options = FbReportOptions());

    // Every rule, in the order they run.
    static const QVector<const FbReportRule *> &rules();

    // "FILE:LINE:COLUMN: SEVERITY: RULE: message" (without the place when there is none).
    static QString textLine(const QString &fileName, const FbReportFinding &finding);
    // {"file", "wellFormed", "findings": [{"line", "column", "severity", "rule", "message",
    // "section", "path", "fix"}...], "statistics": {...}}
    static QJsonObject toJson(const QString &fileName, const FbReportResult &result);
};

#endif // FBREPORT_H
