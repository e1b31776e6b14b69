#ifndef FBTESTHEAD_H
#define FBTESTHEAD_H

#include "fbheaditem.h"
#include "fbheadmodel.h"

#include <QApplication>
#include <QDialog>
#include <QModelIndex>
#include <QStringList>
#include <QTimer>
#include <QWebElement>

#include <functional>
#include <memory>

// Helpers shared by the description tests: the markup under an element and the rows
// of the description model.
namespace FbTestHead {

// The child names of the element, in document order, without the prefix.
inline QStringList childTags(const QWebElement &element)
{
    QStringList tags;
    for (QWebElement e = element.firstChild(); !e.isNull(); e = e.nextSibling())
        tags.append(e.tagName().toLower().remove(QStringLiteral("fb:")));
    return tags;
}

// Walks item names from the description: "title-info/coverpage/image#1" is the second
// image of the cover. The cell in `column` of the row found, or an invalid index.
inline QModelIndex find(const FbHeadModel *model, const QString &path, int column = 0)
{
    QModelIndex index = model->index(0, 0);
    const QStringList steps = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &step : steps) {
        const QString name = step.section(QLatin1Char('#'), 0, 0);
        int skip = step.section(QLatin1Char('#'), 1, 1).toInt();
        QModelIndex found;
        for (int row = 0; row < model->rowCount(index); ++row) {
            const QModelIndex child = model->index(row, 0, index);
            if (model->item(child)->name() == name && skip-- == 0) {
                found = child;
                break;
            }
        }
        if (!found.isValid())
            return QModelIndex();
        index = found;
    }
    return index.sibling(index.row(), column);
}

// Runs `work` on the next modal dialog as soon as it is open; the dialog must be
// closed by `work`.
inline void onModal(std::function<void(QDialog *)> work)
{
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [work, poll]() {
        if (auto dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            work(dlg);
            if (dlg->isVisible())
                dlg->reject();
            return;
        }
        QTimer::singleShot(10, *poll);
    };
    QTimer::singleShot(0, *poll);
}

} // namespace FbTestHead

#endif // FBTESTHEAD_H
