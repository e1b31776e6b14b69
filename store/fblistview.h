#ifndef FBLISTVIEW_H
#define FBLISTVIEW_H

#include <QTreeView>

// A flat list in a tree view: whole rows are focused, no root decoration, and
// every change of the current row announces the row's name (its column 0).
class FbListView : public QTreeView
{
    Q_OBJECT

public:
    explicit FbListView(QWidget *parent = nullptr);

signals:
    void showCurrent(const QString &name);

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
};

#endif // FBLISTVIEW_H
