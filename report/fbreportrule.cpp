/*
 * Turns what a rule reports into a finding and collects it in the context. The catalogue supplies
 * the severity, and for add() the message pattern too, while the document supplies the place when
 * a node is given. Rule data and section titles are cached in the context, so many findings of one
 * kind cost few lookups.
 */
#include "fbreportrule.h"

#include "fbreportcatalogue.h"

// The returned reference points into the growing list of findings, so use it before the next
// finding is added.
FbReportFinding &FbReportContext::add(const QString &rule, FbReportDocument::Node node,
                                      const QStringList &arguments, const QString &fix,
                                      const QString &target)
{
    const Rule &known = ruleOf(rule);
    FbReportFinding finding;
    finding.rule = rule;
    finding.severity = known.severity;
    finding.message = FbReportCatalogue::fill(known.pattern, arguments);
    finding.fix = fix;
    finding.target = target;
    if (node != FbReportDocument::none) {
        finding.line = m_document.line(node);
        finding.column = m_document.column(node);
        finding.path = m_document.path(node);
        finding.indexPath = m_document.indexPath(node);
        if (m_document.ancestor(node, "body") != FbReportDocument::none) {
            finding.area = FbReportFinding::Body;
            const FbReportDocument::Node section = m_document.ancestor(node, "section");
            // The title is worked out once per section and reused. Nodes of a body outside any
            // section share the entry keyed by none.
            auto known = m_sections.constFind(section);
            if (known == m_sections.constEnd())
                known = m_sections.insert(section, m_document.sectionTitle(node));
            finding.section = known.value();
        } else if (m_document.ancestor(node, "description") != FbReportDocument::none) {
            finding.area = FbReportFinding::Description;
        }
    }
    m_findings.append(finding);
    return m_findings.last();
}

FbReportFinding &FbReportContext::addAt(const QString &rule, int line, int column,
                                        const QString &message, FbReportFinding::Area area)
{
    FbReportFinding finding;
    finding.rule = rule;
    finding.severity = ruleOf(rule).severity;
    finding.message = message;
    finding.line = line;
    finding.column = column;
    finding.area = area;
    m_findings.append(finding);
    return m_findings.last();
}

const FbReportContext::Rule &FbReportContext::ruleOf(const QString &key)
{
    // The catalogue is asked once per key and context; later findings of the rule take the stored
    // entry.
    auto found = m_rules.find(key);
    if (found == m_rules.end()) {
        const FbReportCatalogue &catalogue = FbReportCatalogue::instance();
        found = m_rules.insert(key, {catalogue.pattern(key), catalogue.severity(key)});
    }
    return found.value();
}
