#ifndef FBPROBLEMSMODEL_H
#define FBPROBLEMSMODEL_H

#include "fbreportfinding.h"

#include <QAbstractItemModel>
#include <QVector>

// The findings of a book report as a tree: one row per rule with the count of its
// findings, under it one row per finding (its message, and its place as the section's
// title and the line). Columns: the message, the place.
class FbProblemsModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum Roles {
        // The rule's catalogue key, on group and finding rows alike.
        RuleRole = Qt::UserRole + 1,
        SeverityRole,
        // The help text of the rule.
        HelpRole
    };

    explicit FbProblemsModel(QObject *parent = nullptr);

    // Shows these findings, grouped by rule in the order they come.
    void setFindings(const QVector<FbReportFinding> &findings);
    const QVector<FbReportFinding> &findings() const { return m_findings; }
    // The finding of a finding row, or null for a group row or an invalid index.
    const FbReportFinding *finding(const QModelIndex &index) const;
    // The group row of the rule, or an invalid index.
    QModelIndex groupIndex(const QString &rule) const;

    QModelIndex index(int row, int column,
                      const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    struct Group
    {
        QString rule;
        QString title;
        QString help;
        FbReportFinding::Severity severity;
        QVector<int> findings;
    };
    QVector<FbReportFinding> m_findings;
    QVector<Group> m_groups;
};

#endif // FBPROBLEMSMODEL_H
