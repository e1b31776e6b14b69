#ifndef FBPROBLEMSWIDGET_H
#define FBPROBLEMSWIDGET_H

#include <QTabWidget>

class FbProblemsSession;
class QLabel;
class QModelIndex;
class QTableWidget;
class QTreeView;

// The Problems panel: the findings of the book report grouped by rule, and the book's
// statistics (the whole book, the current section, the selection). Double-clicking a
// finding goes to its place; its context menu offers "Fix" and "Fix all of this kind"
// where the rule has a safe fix.
class FbProblemsWidget : public QTabWidget
{
    Q_OBJECT

public:
    FbProblemsWidget(FbProblemsSession *session, QWidget *parent = nullptr);

    QTreeView *tree() const { return m_tree; }
    QTableWidget *statistics() const { return m_statistics; }

    QSize sizeHint() const override;

private slots:
    void activated(const QModelIndex &index);
    void contextMenu(const QPoint &pos);
    void aboutToUpdate();
    void updated();
    void updateStatistics();

private:
    bool confirmFixAll(const QString &rule);

    FbProblemsSession *m_session;
    QTreeView *m_tree;
    QLabel *m_summary;
    QTableWidget *m_statistics;
    QStringList m_expanded;
};

#endif // FBPROBLEMSWIDGET_H
