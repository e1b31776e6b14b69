#ifndef FBHEADEDIT_H
#define FBHEADEDIT_H

#include <QMap>
#include <QTreeView>

class FbHeadModel;
class FbTextEdit;
class QAction;
class QLineEdit;
class QToolBar;
class QWebElement;

// The description view of a document: the book description of the text view's page
// as a tree, edited in place, with elements appended from the ones the schema allows
// and deleted. Every edit is a step on the page's undo stack.
class FbHeadEdit : public QTreeView
{
    Q_OBJECT

public:
    FbHeadEdit(QWidget *parent, FbTextEdit *view);

    // Registers a main-window action under its key (FbActions); the view keeps those
    // it serves: undo and redo of the description, the clipboard on the current
    // cell, find and replace over the cells, and the book annotation.
    void setAction(int key, QAction *action);
    void connectActions(QToolBar *tool);
    void disconnectActions();

signals:
    void modificationChanged(bool changed);
    void status(const QString &text);

public slots:
    void editCurrent(const QModelIndex &index);
    void updateTree();
    // Makes the row of the description element (or of the nearest element around it
    // that has a row) the current one; false when the description has none.
    bool showElement(const QWebElement &element);

private slots:
    // Sizes the columns to their content, the last one stretching.
    void fitColumns();
    void activated(const QModelIndex &index);
    void collapsed(const QModelIndex &index);
    void appendNode();
    void removeNode();
    void expandTop();
    void copyCell();
    void cutCell();
    void pasteCell();
    void findText();
    void replaceText();
    void editAnnotation();
    void editCover();
    void saveCurrent();
    void restoreCurrent();

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    FbHeadModel *headModel() const;
    void showStatus(const QModelIndex &index);
    bool isEditable(const QModelIndex &index) const;
    void editAuthor(const QModelIndex &index);
    // Opens the rich-text editor of an annotation or a history.
    void editMarkup(const QModelIndex &index);
    // The in-place editor open on the current cell, if any.
    QLineEdit *cellEditor() const;
    void updateCellActions();
    // Every cell of the tree in display order, from the description down.
    QModelIndexList cells() const;

    FbTextEdit *m_view;
    QAction *actionInsert;
    QAction *actionModify;
    QAction *actionDelete;
    QAction *actionUndo;
    QAction *actionRedo;
    QMap<int, QAction *> m_actions;
    QList<int> m_currentPath; // rows from the top to the current row, then its column
    QList<QMetaObject::Connection> m_bindings; // from the page's stack to bound actions
    bool m_bound; // the main window's actions are connected to this view
    QString m_findText;
    QString m_replaceText;
    // Sizing the columns is due once the rows opened now are shown.
    bool m_fitPending = false;
};

#endif // FBHEADEDIT_H
