/*
 * Feeds a flat list of findings to Qt's item views as a two-level tree. setFindings keeps the list
 * as it came and builds groups that hold positions in it. An index carries no pointer: its
 * internal id is 0 for a group row, and the group's row plus 1 for a finding row. Lookups tell the
 * two levels apart by that id, then go from group to position to finding, so both lists must
 * change together, inside a model reset.
 */
#include "fbproblemsmodel.h"

#include "fbreportcatalogue.h"

#include <QApplication>
#include <QHash>
#include <QStyle>

namespace {

QIcon severityIcon(FbReportFinding::Severity severity)
{
    QStyle *style = QApplication::style();
    if (!style)
        return QIcon();
    switch (severity) {
    case FbReportFinding::Error:
        return style->standardIcon(QStyle::SP_MessageBoxCritical);
    case FbReportFinding::Warning:
        return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case FbReportFinding::Hint:
        return style->standardIcon(QStyle::SP_MessageBoxInformation);
    }
    return QIcon();
}

QString severityText(FbReportFinding::Severity severity)
{
    switch (severity) {
    case FbReportFinding::Error:
        return FbProblemsModel::tr("error");
    case FbReportFinding::Warning:
        return FbProblemsModel::tr("warning");
    case FbReportFinding::Hint:
        return FbProblemsModel::tr("hint");
    }
    return QString();
}

} // namespace

FbProblemsModel::FbProblemsModel(QObject *parent)
    : QAbstractItemModel(parent)
{ }

void FbProblemsModel::setFindings(const QVector<FbReportFinding> &findings)
{
    beginResetModel();
    m_findings = findings;
    m_groups.clear();
    // Maps a rule to its group's row. Findings of rules a, b, a give group a with positions 0 and
    // 2, then group b with position 1.
    QHash<QString, int> groups;
    const FbReportCatalogue &catalogue = FbReportCatalogue::instance();
    for (int i = 0; i < m_findings.size(); ++i) {
        const FbReportFinding &f = m_findings.at(i);
        auto found = groups.constFind(f.rule);
        int group;
        if (found == groups.constEnd()) {
            const FbReportCatalogue::Rule rule = catalogue.rule(f.rule);
            group = m_groups.size();
            groups.insert(f.rule, group);
            m_groups.append({f.rule, rule.title, rule.help, f.severity, {}});
        } else {
            group = found.value();
        }
        Group &g = m_groups[group];
        g.findings.append(i);
        // The group takes the lowest enum value among its findings, so the order of the Severity
        // values decides which one counts as worst.
        g.severity = qMin(g.severity, f.severity);
    }
    endResetModel();
}

const FbReportFinding *FbProblemsModel::finding(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this || index.internalId() == 0)
        return nullptr;
    // A finding under the group in row 2 has id 3, and 3 - 1 leads back to that group. The pointer
    // returned goes into the model's own list and holds only until the next setFindings.
    const Group &g = m_groups.at(int(index.internalId()) - 1);
    return &m_findings.at(g.findings.at(index.row()));
}

QModelIndex FbProblemsModel::groupIndex(const QString &rule) const
{
    for (int i = 0; i < m_groups.size(); ++i) {
        if (m_groups.at(i).rule == rule)
            return createIndex(i, 0, quintptr(0));
    }
    return QModelIndex();
}

QModelIndex FbProblemsModel::index(int row, int column, const QModelIndex &parent) const
{
    // hasIndex asks rowCount and columnCount, so no index is made beyond the data or below a
    // finding.
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    if (!parent.isValid())
        return createIndex(row, column, quintptr(0));
    return createIndex(row, column, quintptr(parent.row() + 1));
}

QModelIndex FbProblemsModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == 0)
        return QModelIndex();
    // The parent is given in column 0, since Qt's views expect children to hang from the first
    // column.
    return createIndex(int(child.internalId()) - 1, 0, quintptr(0));
}

int FbProblemsModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return m_groups.size();
    // Finding rows have no children, and neither has the second column of a group row.
    if (parent.internalId() != 0 || parent.column() != 0)
        return 0;
    return m_groups.at(parent.row()).findings.size();
}

int FbProblemsModel::columnCount(const QModelIndex &) const
{
    return 2;
}

QVariant FbProblemsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const bool group = index.internalId() == 0;
    const Group &g = m_groups.at(group ? index.row() : int(index.internalId()) - 1);
    if (role == RuleRole)
        return g.rule;
    // Both levels answer HelpRole, but only a group has the help as its tooltip: a finding's
    // tooltip is put together below from its severity and message.
    if (role == HelpRole || (role == Qt::ToolTipRole && group))
        return g.help;
    if (group) {
        if (role == SeverityRole)
            return int(g.severity);
        if (role == Qt::DecorationRole && index.column() == 0)
            return severityIcon(g.severity);
        if (role == Qt::DisplayRole && index.column() == 0)
            return tr("%1 (%2)").arg(g.title).arg(g.findings.size());
        return QVariant();
    }
    const FbReportFinding &f = m_findings.at(g.findings.at(index.row()));
    switch (role) {
    case SeverityRole:
        return int(f.severity);
    case Qt::DecorationRole:
        return index.column() == 0 ? QVariant(severityIcon(f.severity)) : QVariant();
    case Qt::ToolTipRole:
        return severityText(f.severity) + QLatin1String(": ") + f.message;
    case Qt::DisplayRole:
        if (index.column() == 0)
            return f.message;
        // A line of 0 or less counts as no line; the section then stands alone, even when it is
        // empty.
        if (f.line <= 0)
            return f.section;
        if (f.section.isEmpty())
            return tr("line %1").arg(f.line);
        return tr("%1, line %2").arg(f.section).arg(f.line);
    default:
        return QVariant();
    }
}

QVariant FbProblemsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    return section == 0 ? tr("Problem") : tr("Place");
}
