#ifndef FBNOTESMODEL_H
#define FBNOTESMODEL_H

#include <QAbstractListModel>
#include <QWebElementCollection>

class FbTextElement;
class FbTextPage;

// The links of a document, in document order, with their text, type and target. The
// list is taken once, when the model is made: links added later are not in it.
class FbNotesModel : public QAbstractListModel
{
    Q_OBJECT

public:
    FbNotesModel(FbTextPage *page, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The link of the index's row; null for a row outside the list.
    FbTextElement element(const QModelIndex &index) const;

private:
    QWebElementCollection m_list;
};

#endif // FBNOTESMODEL_H
