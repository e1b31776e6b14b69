#ifndef FBIMGSMODEL_H
#define FBIMGSMODEL_H

#include <QAbstractListModel>

class FbNetworkAccessManager;
class FbTextEdit;

// The pictures of a text view's document, one row per binary of its store in store
// order: column 0 the name (the list's key, hidden in the panel), then "File name",
// "Type" and "Size". The model follows the store: a picture added, renamed or taken
// out, and the store of a newly loaded document, reset it.
class FbImgsModel : public QAbstractListModel
{
    Q_OBJECT

public:
    FbImgsModel(FbTextEdit *view, QObject *parent = nullptr);

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private slots:
    void watchStore();
    void storeChanged();

private:
    // Null when the page has a manager of another kind: the model is then empty.
    FbNetworkAccessManager *m_manager;
    QMetaObject::Connection m_watch;
};

#endif // FBIMGSMODEL_H
