/*
 * Serves the links in the page's body as a read-only table for a list view. The constructor
 * collects them into m_list; data() then reads a link's text and attributes at each call, and
 * element() leads from a row back to the link in the page.
 */
#include "fbnotesmodel.h"

#include "fbtextelement.h"
#include "fbtextpage.h"

FbNotesModel::FbNotesModel(FbTextPage *page, QObject *parent)
    : QAbstractListModel(parent)
{
    // Without a page the list stays empty and the model has no rows.
    if (page)
        m_list = page->body().findAll(QStringLiteral("a"));
}

int FbNotesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_list.count();
}

int FbNotesModel::columnCount(const QModelIndex &parent) const
{
    Q_UNUSED(parent)
    return 4;
}

QVariant FbNotesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_list.count())
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignLeft);
    if (role != Qt::DisplayRole)
        return QVariant();
    const QWebElement link = m_list.at(index.row());
    switch (index.column()) {
    case 1:
        return link.toPlainText();
    case 2:
        return link.attribute(QStringLiteral("type"));
    // Columns 0 and 3 both give the target. FbNotesWidget hides column 0 and reads it to find the
    // current link again after a rebuild.
    default:
        return link.attribute(QStringLiteral("href"));
    }
}

QVariant FbNotesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case 1:
        return tr("Title");
    case 2:
        return tr("Type");
    case 3:
        return tr("Link");
    default:
        return QVariant();
    }
}

FbTextElement FbNotesModel::element(const QModelIndex &index) const
{
    const int row = index.row();
    // An invalid index has row -1 and ends here too.
    if (row < 0 || row >= m_list.count())
        return FbTextElement();
    return m_list.at(row);
}
