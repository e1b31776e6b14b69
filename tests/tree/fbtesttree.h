#ifndef FBTESTTREE_H
#define FBTESTTREE_H

#include "../text/fbtestpage.h"
#include "fbtextedit.h"

#include <QAbstractItemModel>
#include <QStringList>

// Helpers shared by the contents tree tests: a text view holding a small book, and
// compact descriptions of the rows of a model.
namespace FbTestTree {

// Four rows under a body: its title and three sections.
const char *const flatBook = "<fb:body><fb:title><p>T</p></fb:title>"
                             "<fb:section id=\"a\"><p>a</p></fb:section>"
                             "<fb:section id=\"b\"><p>b</p></fb:section>"
                             "<fb:section id=\"c\"><p>c</p></fb:section></fb:body>";

// A section with a title and three subsections.
const char *const nestedBook = "<fb:body><fb:section id=\"p\"><fb:title><p>P</p></fb:title>"
                               "<fb:section id=\"x\"><p>x</p></fb:section>"
                               "<fb:section id=\"y\"><p>y</p></fb:section>"
                               "<fb:section id=\"z\"><p>z</p></fb:section></fb:section></fb:body>";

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
