#ifndef FBTREEVIEW_H
#define FBTREEVIEW_H

#include <QTimer>
#include <QTreeView>
#include <QWebElement>

class FbTextEdit;
class FbTreeItem;
class FbTreeModel;
class QAction;
class QDragLeaveEvent;
class QDragMoveEvent;
class QDropEvent;
class QKeyEvent;
class QMenu;
class QToolBar;

// The contents tree of a text view's document. It refreshes itself a second after the
// last change of the page and follows the caret a second after it last moved; the
// commands on its current row insert, delete, copy and move the row's element.
// Selected sections can be dragged before, after or into other sections; the model
// makes the move, and a drop it refuses is explained on the status bar.
class FbTreeView : public QTreeView
{
    Q_OBJECT

public:
    FbTreeView(FbTextEdit *view, QWidget *parent = nullptr);

    // Creates the actions and puts the main ones on the toolbar.
    void initActions(QToolBar *tool);
    FbTreeModel *model() const;

    // The menu of the current row, as the context menu shows it.
    void fillMenu(QMenu &menu);

    // Clipboard format of an element copied from the tree: its markup.
    static QString mimeType();

    // The selected section rows' elements in document order.
    QList<QWebElement> selectedSections() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    // The drag carries the rows; the model moves them on the drop, so nothing is
    // removed here afterwards as the base class would.
    void startDrag(Qt::DropActions supportedActions) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private slots:
    void connectPage();
    void updateTree();
    void activated(const QModelIndex &index);
    void contextMenu(const QPoint &pos);
    void contentsChanged();
    void selectionChanged();
    void selectTree();
    void insertSection();
    void insertTitle();
    void insertAuthor();
    void insertEpigraph();
    void insertImage();
    void insertAnnot();
    void insertStanza();
    void insertDate();
    void insertText();
    void deleteNode();
    void moveUp();
    void moveDown();
    void moveLeft();
    void moveRight();
    void cutNode();
    void copyNode();
    void pasteNode();
    void updateActions();

private:
    void moveCurrent(int dx, int dy);
    void append(const QModelIndex &parent, QWebElement element);
    // The element the commands act on (a title's container for a title row), with
    // its item and index; null when there is no model.
    FbTreeItem *target(QModelIndex *index = nullptr) const;
    void insertElement(const QString &tag, const QString &text, const QString &html = QString());
    bool canPaste() const;
    // Where a drop at `pos` would go, as the base class works it out: the parent and
    // the row (-1 for into the parent).
    QModelIndex dropPlace(const QPoint &pos, int *row) const;
    void noteDrop(const QString &text);

    FbTextEdit *m_view;
    QTimer m_timerSelect;
    QTimer m_timerUpdate;
    QString m_dropNote;
    QAction *actionSection = nullptr;
    QAction *actionDelete = nullptr;
    QAction *actionTitle = nullptr;
    QAction *actionAuthor = nullptr;
    QAction *actionEpigraph = nullptr;
    QAction *actionStanza = nullptr;
    QAction *actionImage = nullptr;
    QAction *actionAnnot = nullptr;
    QAction *actionText = nullptr;
    QAction *actionDate = nullptr;
    QAction *actionCut = nullptr;
    QAction *actionCopy = nullptr;
    QAction *actionPaste = nullptr;
    QAction *actionMoveUp = nullptr;
    QAction *actionMoveDown = nullptr;
    QAction *actionMoveLeft = nullptr;
    QAction *actionMoveRight = nullptr;
};

// The Contents panel: the tree of a text view's document over its toolbar.
class FbTreeWidget : public QWidget
{
    Q_OBJECT

public:
    FbTreeWidget(FbTextEdit *view, QWidget *parent = nullptr);

    FbTreeView *tree() const { return m_tree; }

private:
    FbTreeView *m_tree;
    QToolBar *m_tool;
};

#endif // FBTREEVIEW_H
