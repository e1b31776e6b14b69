#ifndef FBTREEMODEL_H
#define FBTREEMODEL_H

#include <QAbstractItemModel>
#include <QList>
#include <QWebElement>

class FbTextEdit;
class FbTreeItem;

// The structure of the book in a text view as an item model of one column: bodies,
// sections, titles, epigraphs, pictures and the like. The invisible root stands for
// the page's HTML body. The model is kept in step with the page by update(), which
// moves, inserts and removes rows but never resets the model, so a view keeps its
// expansion and current row. Moves and deletions made through the model change its
// rows first and then push the undo command that makes the same change in the page.
//
// Sections can be dragged within the tree: the drag carries the rows' paths and the
// identity of the model it left, so that only a move inside this model is accepted; a
// drop the schema does not allow is refused with a note on the status bar.
class FbTreeModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    FbTreeModel(FbTextEdit *view, QObject *parent = nullptr);
    ~FbTreeModel() override;

    // The index's item; the root for an invalid index.
    FbTreeItem *item(const QModelIndex &index) const;
    // Invalid for an item without a parent, such as the root.
    QModelIndex index(FbTreeItem *item, int column = 0) const;

    QModelIndex index(int row, int column,
                      const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Each removed row is deleted from the page as one undo step.
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    // Sections can be dragged; sections and bodies take sections dropped on them.
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;
    // The section rows among `indexes`; null when there is none.
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    // Moves the dragged sections, in document order, before the row of `parent` (into
    // it as its last children for row -1), as one undo step.
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

    // Why the sections of a drag cannot be dropped there (as for dropMimeData); empty
    // when they can, or when the drop would leave everything as it is.
    QString dropRefusal(const QMimeData *data, int row, const QModelIndex &parent) const;
    // The items of a drag that left this model, in document order; empty otherwise.
    QList<FbTreeItem *> draggedItems(const QMimeData *data) const;
    static QString dragMimeType();

    // Brings the whole tree in step with the page.
    void update();
    // Brings one item and everything below it in step with its element.
    void update(FbTreeItem &item);

    // The deepest item on the path of a location string ("HTML=1,BODY=1,...").
    QModelIndex index(const QString &location) const;
    // Puts the page's caret at the start of the index's element (the page body for an
    // invalid index) and scrolls there.
    void selectText(const QModelIndex &index);
    // Moves a section one level out (dx -1) or in (dx 1), or swaps a body or section
    // with its neighbour above (dy -1) or below (dy 1). Returns the moved item's new
    // index, or an invalid index when the move is not possible.
    QModelIndex move(const QModelIndex &index, int dx, int dy);
    // Adds an item for an element just inserted into the page under the element of
    // `parent`; returns its index, invalid for the root or a missing item.
    QModelIndex append(const QModelIndex &parent, QWebElement element);

    FbTextEdit *view() const { return m_view; }

private:
    struct Drop;
    Drop planDrop(const QMimeData *data, int row, const QModelIndex &parent) const;
    QString dragSource() const;
    QWebElement pageBody() const;
    QModelIndex moveLeft(FbTreeItem *item, const QModelIndex &index);
    QModelIndex moveRight(FbTreeItem *item, const QModelIndex &index);
    QModelIndex moveVertical(FbTreeItem *item, const QModelIndex &index, int dy);

    FbTextEdit *m_view;
    FbTreeItem *m_root;
};

#endif // FBTREEMODEL_H
