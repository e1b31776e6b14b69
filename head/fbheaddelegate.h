#ifndef FBHEADDELEGATE_H
#define FBHEADDELEGATE_H

#include <QStyledItemDelegate>

// In-place editors of the description tree. A genre code is picked from the codes of
// the genre schema, with completion; a code that is not in the list is kept as typed.
class FbHeadDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit FbHeadDelegate(QObject *parent = nullptr);

    // The genre codes of ":/fb2/FictionBookGenres.xsd", sorted; empty without it.
    static QStringList genres();

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;

private:
    static bool isGenreValue(const QModelIndex &index);
};

#endif // FBHEADDELEGATE_H
