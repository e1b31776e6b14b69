/*
 * Presents the pictures of a page's network manager as rows, without a copy of its own: counts and
 * cells are asked of the manager at each call. Two signals keep views in step. The store's
 * changed() resets the model, while the manager's storeChanged() first moves that watch to the new
 * store.
 */
#include "fbimgsmodel.h"

#include "fbnetworkaccessmanager.h"
#include "fbstore.h"
#include "fbtextedit.h"
#include "fbtextpage.h"

FbImgsModel::FbImgsModel(FbTextEdit *view, QObject *parent)
    : QAbstractListModel(parent)
    , m_manager(view ? view->page()->manager() : nullptr)
{
    if (!m_manager)
        return;
    connect(m_manager, &FbNetworkAccessManager::storeChanged, this, &FbImgsModel::watchStore);
    m_watch = connect(m_manager->store(), &FbStore::changed, this, &FbImgsModel::storeChanged);
}

void FbImgsModel::watchStore()
{
    // The manager deletes a replaced store before it signals, so this connection may already be
    // gone; disconnecting it then has no effect.
    disconnect(m_watch);
    m_watch = connect(m_manager->store(), &FbStore::changed, this, &FbImgsModel::storeChanged);
    storeChanged();
}

void FbImgsModel::storeChanged()
{
    // The data has changed by now, so nothing happens between the two calls; views reread the rows
    // and lose their current one.
    beginResetModel();
    endResetModel();
}

int FbImgsModel::columnCount(const QModelIndex &) const
{
    return 4;
}

int FbImgsModel::rowCount(const QModelIndex &parent) const
{
    // Rows have no children, so a valid parent has none to count.
    if (parent.isValid() || !m_manager)
        return 0;
    return m_manager->count();
}

QVariant FbImgsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case 1:
        return tr("File name");
    case 2:
        return tr("Type");
    case 3:
        return tr("Size");
    default:
        return QVariant();
    }
}

QVariant FbImgsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return m_manager ? m_manager->info(index.row(), index.column()) : QVariant();
    case Qt::TextAlignmentRole:
        return int(index.column() == 3 ? Qt::AlignRight : Qt::AlignLeft);
    default:
        return QVariant();
    }
}
