#ifndef FBHEADDELEGATE_H
#define FBHEADDELEGATE_H

#include <QStyledItemDelegate>

// In-place editors of the description tree. A genre is picked by its readable name from
// the genres grouped by subject, found by typing any part of its name or code; the code
// is what is stored, and a code that is not in the list is kept as typed.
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
    // Shows a known genre by its name beside the code.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    static bool isGenreValue(const QModelIndex &index);
};

#endif // FBHEADDELEGATE_H
