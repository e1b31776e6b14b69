#ifndef FBHEADEDIT_H
#define FBHEADEDIT_H

#include <QMap>
#include <QTreeView>

class FbHeadModel;
class FbTextEdit;
class QAction;
class QToolBar;

// The description view of a document: the book description of the text view's page
// as a tree, edited in place, with elements appended from the ones the schema allows
// and deleted. Every edit is a step on the page's undo stack.
class FbHeadEdit : public QTreeView
{
    Q_OBJECT

public:
    FbHeadEdit(QWidget *parent, FbTextEdit *view);

    void connectActions(QToolBar *tool);
    void disconnectActions();

signals:
    void modificationChanged(bool changed);
    void status(const QString &text);

public slots:
    void editCurrent(const QModelIndex &index);
    void updateTree();

private slots:
    void activated(const QModelIndex &index);
    void collapsed(const QModelIndex &index);
    void appendNode();
    void removeNode();
    void expandTop();
    void saveCurrent();
    void restoreCurrent();

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    FbHeadModel *headModel() const;
    void showStatus(const QModelIndex &index);
    bool isEditable(const QModelIndex &index) const;
    void editAuthor(const QModelIndex &index);

    FbTextEdit *m_view;
    QAction *actionInsert;
    QAction *actionModify;
    QAction *actionDelete;
    QAction *actionUndo;
    QAction *actionRedo;
    QMap<int, QAction *> m_actions;
    QList<int> m_currentPath; // rows from the top to the current row, then its column
};

#endif // FBHEADEDIT_H
