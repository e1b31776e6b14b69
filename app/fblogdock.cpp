/*
 * Keeps log messages in a list model and shows them in a dock. A message enters through the dock,
 * becomes a row of the model and is made the list's current row through changeCurrent().
 * Activation runs the other way: the row's line and column are read back as item data and leave as
 * positionActivated().
 */
#include "fblogdock.h"

#include "fbresources.h"

#include <QIcon>

FbLogModel::FbLogModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

void FbLogModel::append(QtMsgType type, const QString &message)
{
    const int row = m_entries.size();
    beginInsertRows(QModelIndex(), row, row);
    m_entries.append({type, message, false, 0, 0});
    endInsertRows();
    // Emitted after endInsertRows(), since the view learns of the new row only then.
    emit changeCurrent(index(row, 0));
}

void FbLogModel::appendFinding(QtMsgType type, const QString &message, int line, int column)
{
    const int row = m_entries.size();
    beginInsertRows(QModelIndex(), row, row);
    // Negative places become 0, which stands for no place.
    m_entries.append({type, message, true, qMax(0, line), qMax(0, column)});
    endInsertRows();
    emit changeCurrent(index(row, 0));
}

void FbLogModel::removeFindings()
{
    // Goes from the end, so that a removal does not shift the rows still to be visited. With
    // findings at rows 1, 2 and 4 of five, row 4 goes first, then 1 to 2 together, and the two
    // other messages stay.
    for (int row = m_entries.size() - 1; row >= 0; --row) {
        if (!m_entries.at(row).finding)
            continue;
        // One removal for each run of findings.
        int first = row;
        while (first > 0 && m_entries.at(first - 1).finding)
            --first;
        beginRemoveRows(QModelIndex(), first, row);
        m_entries.erase(m_entries.begin() + first, m_entries.begin() + row + 1);
        endRemoveRows();
        row = first;
    }
}

int FbLogModel::rowCount(const QModelIndex &parent) const
{
    // A list has no rows below its items, so a valid parent gives 0.
    return parent.isValid() ? 0 : m_entries.size();
}

QVariant FbLogModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_entries.size() || index.column())
        return QVariant();
    const Entry &entry = m_entries.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return entry.message;
    case LineRole:
        return entry.line;
    case ColumnRole:
        return entry.column;
    case Qt::DecorationRole:
        switch (entry.type) {
        case QtDebugMsg:
        case QtInfoMsg:
            return themeIcon(QStringLiteral("dialog-information"));
        case QtWarningMsg:
            return themeIcon(QStringLiteral("dialog-warning"));
        case QtCriticalMsg:
        case QtFatalMsg:
            return themeIcon(QStringLiteral("dialog-error"));
        }
        break;
    default:
        break;
    }
    return QVariant();
}

FbLogList::FbLogList(QWidget *parent)
    : QListView(parent)
{ }

QSize FbLogList::sizeHint() const
{
    // Keeps the width of the general scroll area's hint and replaces only the height.
    QSize size = QAbstractScrollArea::sizeHint();
    size.setHeight(40);
    return size;
}

FbLogDock::FbLogDock(const QString &title, QWidget *parent)
    : QDockWidget(title, parent)
    , m_model(new FbLogModel(this))
    , m_list(new FbLogList(this))
{
    m_list->setModel(m_model);
    connect(m_model, &FbLogModel::changeCurrent, m_list, &QAbstractItemView::setCurrentIndex);
    connect(m_list, &QAbstractItemView::activated, this, &FbLogDock::activate);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setViewMode(QListView::ListMode);
    setFeatures(DockWidgetClosable | DockWidgetMovable | DockWidgetFloatable);
    // The model and the list are children of the dock and go with it, so pointers to any of them
    // are not valid after a close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWidget(m_list);
}

void FbLogDock::append(QtMsgType type, const QString &message)
{
    m_model->append(type, message);
}

void FbLogDock::appendFinding(QtMsgType type, const QString &message, int line, int column)
{
    m_model->appendFinding(type, message, line, column);
}

void FbLogDock::removeFindings()
{
    m_model->removeFindings();
}

void FbLogDock::activate(const QModelIndex &index)
{
    const int line = index.data(FbLogModel::LineRole).toInt();
    // A finding with a line but no column goes to the line's start: 12 and 0 are emitted as 12 and
    // 1.
    if (line > 0)
        emit positionActivated(line, qMax(1, index.data(FbLogModel::ColumnRole).toInt()));
}
