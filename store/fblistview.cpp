#include "fblistview.h"

FbListView::FbListView(QWidget *parent)
    : QTreeView(parent)
{
    setAllColumnsShowFocus(true);
    setRootIsDecorated(false);
}

void FbListView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTreeView::currentChanged(current, previous);
    // An invalid current index asks the model for row -1, which gives no
    // index and so an empty name: listeners clear their preview.
    QString name;
    if (QAbstractItemModel *m = model())
        name = m->index(current.row(), 0).data(Qt::DisplayRole).toString();
    emit showCurrent(name);
}
