#ifndef FBLOGDOCK_H
#define FBLOGDOCK_H

#include <QAbstractListModel>
#include <QDockWidget>
#include <QListView>

// The messages of one log panel, in arrival order. The findings of a schema check
// carry their place in the XML text and make way for those of the next check; other
// messages are never removed.
class FbLogModel : public QAbstractListModel
{
    Q_OBJECT

public:
    // The place of a check finding (1-based; 0 for none), as item data.
    enum Role { LineRole = Qt::UserRole + 1, ColumnRole };

    explicit FbLogModel(QObject *parent = nullptr);

    void append(QtMsgType type, const QString &message);
    void appendFinding(QtMsgType type, const QString &message, int line, int column);
    void removeFindings();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

signals:
    // The row just added, so that the view can follow the newest message.
    void changeCurrent(const QModelIndex &index);

private:
    struct Entry
    {
        QtMsgType type;
        QString message;
        bool finding;
        int line;
        int column;
    };
    QList<Entry> m_entries;
};

// The list of messages; it asks for little height so that the panel opens low.
class FbLogList : public QListView
{
    Q_OBJECT

public:
    explicit FbLogList(QWidget *parent = nullptr);
    QSize sizeHint() const override;
};

// The message log panel at the bottom of a main window. It deletes itself when closed.
class FbLogDock : public QDockWidget
{
    Q_OBJECT

public:
    FbLogDock(const QString &title, QWidget *parent);

    void append(QtMsgType type, const QString &message);
    void appendFinding(QtMsgType type, const QString &message, int line, int column);
    void removeFindings();

    FbLogModel *model() const { return m_model; }
    FbLogList *list() const { return m_list; }

signals:
    // A finding with a place was activated (double click, Enter).
    void positionActivated(int line, int column);

private slots:
    void activate(const QModelIndex &index);

private:
    FbLogModel *m_model;
    FbLogList *m_list;
};

#endif // FBLOGDOCK_H
