#ifndef FBTESTTREE_H
#define FBTESTTREE_H

#include "../text/fbtestpage.h"
#include "fbtextedit.h"

#include <QAbstractItemModel>
#include <QStringList>

// Helpers shared by the contents tree tests: a text view holding a small book, and
// compact descriptions of the rows of a model.
namespace FbTestTree {

// The rows below `parent`, one line each, indented by two spaces per level.
inline QStringList dump(const QAbstractItemModel &model, const QModelIndex &parent = QModelIndex(),
                        int depth = 0)
{
    QStringList lines;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        lines << QString(depth * 2, QLatin1Char(' ')) + index.data().toString();
        lines << dump(model, index, depth + 1);
    }
    return lines;
}

// The index reached by the rows of a path such as "0/1/2"; invalid for an empty path.
inline QModelIndex at(const QAbstractItemModel &model, const QString &path)
{
    QModelIndex index;
    for (const QString &row : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        index = model.index(row.toInt(), 0, index);
    return index;
}

// The rows from the top down to the index ("0/1/2"); empty for an invalid index.
inline QString path(const QModelIndex &index)
{
    QStringList rows;
    for (QModelIndex i = index; i.isValid(); i = i.parent())
        rows.prepend(QString::number(i.row()));
    return rows.join(QLatin1Char('/'));
}

// Loads the body markup into the view's page and waits for it.
inline bool load(FbTextEdit &edit, const QString &body)
{
    return FbTestPage::load(*edit.page(), body);
}

} // namespace FbTestTree

#endif // FBTESTTREE_H
