#ifndef FBREPORTRULE_H
#define FBREPORTRULE_H

#include "fbreportdocument.h"
#include "fbreportfinding.h"

#include <QHash>
#include <QStringList>
#include <QVector>

// What the rules may be told: the limits that make a picture too large.
struct FbReportOptions
{
    qint64 maxPictureBytes = 1024 * 1024;
    int maxPictureSide = 3000;
    // Whether the schema check runs as one of the rules.
    bool schema = true;
};

// What one rule run sees: the book, the options, and where its findings go. Each
// finding takes the rule's severity from the catalogue and its place from the node.
class FbReportContext
{
public:
    FbReportContext(const FbReportDocument &document, const FbReportOptions &options)
        : m_document(document)
        , m_options(options)
    { }

    const FbReportDocument &document() const { return m_document; }
    const FbReportOptions &options() const { return m_options; }

    // A finding of `rule` at `node` (none: no place), its message filled with `arguments`.
    FbReportFinding &add(const QString &rule, FbReportDocument::Node node,
                         const QStringList &arguments = QStringList(),
                         const QString &fix = QString(), const QString &target = QString());
    // A finding at a place of the text, for what has no element of its own.
    FbReportFinding &addAt(const QString &rule, int line, int column, const QString &message,
                           FbReportFinding::Area area = FbReportFinding::Source);

    // Findings made in another context over the same book (by a rule that splits its work
    // between threads).
    void append(const QVector<FbReportFinding> &findings) { m_findings += findings; }

    const QVector<FbReportFinding> &findings() const { return m_findings; }
    QVector<FbReportFinding> takeFindings() { return std::move(m_findings); }

private:
    const FbReportDocument &m_document;
    const FbReportOptions &m_options;
    QVector<FbReportFinding> m_findings;
    // The titles of the sections findings were made in, by the node; the rules' message
    // patterns and severities, by the rule.
    QHash<FbReportDocument::Node, QString> m_sections;
    struct Rule
    {
        QString pattern;
        FbReportFinding::Severity severity;
    };
    QHash<QString, Rule> m_rules;
    const Rule &ruleOf(const QString &key);
};

// One rule of the report. A rule knows what it looks for and the keys of its findings
// in the catalogue; the report runs every rule the same way and knows none by name.
// Rules hold no state: one instance serves every book on every thread.
class FbReportRule
{
public:
    virtual ~FbReportRule() = default;
    // The catalogue keys of the findings the rule makes.
    virtual QStringList keys() const = 0;
    virtual void check(FbReportContext &context) const = 0;
};

#endif // FBREPORTRULE_H
