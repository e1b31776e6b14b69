#include "fbheadedit.h"

#include "fbauthordlg.h"
#include "fbheaddelegate.h"
#include "fbheaditem.h"
#include "fbheadmodel.h"
#include "fbnodedlg.h"
#include "fbnodeeditdlg.h"
#include "fbresources.h"
#include "fbtextedit.h"

#include <QAction>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QToolBar>
#include <QUndoStack>
#include <QWebPage>

namespace {

bool isAuthor(const FbHeadItem *item)
{
    return item
            && (item->name() == QLatin1String("author")
                || item->name() == QLatin1String("translator"));
}

} // namespace

FbHeadEdit::FbHeadEdit(QWidget *parent, FbTextEdit *view)
    : QTreeView(parent)
    , m_view(view)
    , actionUndo(nullptr)
    , actionRedo(nullptr)
{
    setContextMenuPolicy(Qt::ActionsContextMenu);
    setStyleSheet(QStringLiteral("show-decoration-selected: 1;"));

    QAction *act;

    actionInsert = act = new QAction(themeIcon(QStringLiteral("list-add")), tr("&Append"), this);
    act->setPriority(QAction::LowPriority);
    act->setShortcutContext(Qt::WidgetShortcut);
    act->setShortcut(Qt::Key_Insert);
    connect(act, &QAction::triggered, this, &FbHeadEdit::appendNode);
    addAction(act);

    actionModify = act = new QAction(themeIcon(QStringLiteral("list-add")), tr("&Modify"), this);
    act->setPriority(QAction::LowPriority);

    actionDelete = act = new QAction(themeIcon(QStringLiteral("list-remove")), tr("&Delete"), this);
    act->setPriority(QAction::LowPriority);
    act->setShortcutContext(Qt::WidgetShortcut);
    act->setShortcut(Qt::Key_Delete);
    connect(act, &QAction::triggered, this, &FbHeadEdit::removeNode);
    addAction(act);

    // The main window's Undo and Redo belong to the text view; these reach the same
    // stack while the description is shown.
    QWebPage *page = m_view ? static_cast<QWebView *>(m_view)->page() : nullptr;
    if (page) {
        QUndoStack *stack = page->undoStack();
        // Description edits are steps of the page's stack, so its clean state is the
        // document's modified state here too.
        connect(stack, &QUndoStack::cleanChanged, this,
                [this](bool clean) { emit modificationChanged(!clean); });
        actionUndo = act = stack->createUndoAction(this, tr("&Undo"));
        act->setIcon(themeIcon(QStringLiteral("edit-undo")));
        act->setShortcutContext(Qt::WidgetShortcut);
        act->setShortcut(QKeySequence::Undo);
        addAction(act);

        actionRedo = act = stack->createRedoAction(this, tr("&Redo"));
        act->setIcon(themeIcon(QStringLiteral("edit-redo")));
        act->setShortcutContext(Qt::WidgetShortcut);
        act->setShortcut(QKeySequence::Redo);
        addAction(act);
    }

    setRootIsDecorated(false);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setItemDelegate(new FbHeadDelegate(this));

    connect(this, &QTreeView::activated, this, &FbHeadEdit::activated);
    connect(this, &QTreeView::collapsed, this, &FbHeadEdit::collapsed);

    header()->setDefaultSectionSize(200);
}

FbHeadModel *FbHeadEdit::headModel() const
{
    return qobject_cast<FbHeadModel *>(model());
}

void FbHeadEdit::updateTree()
{
    QAbstractItemModel *old = model();
    QItemSelectionModel *oldSelection = selectionModel();
    FbHeadModel *fresh = new FbHeadModel(m_view, this);
    setModel(fresh);
    delete oldSelection;
    delete old;
    // An undo or a text edit rebuilds the model; keep the top levels open.
    connect(fresh, &QAbstractItemModel::modelAboutToBeReset, this, &FbHeadEdit::saveCurrent);
    connect(fresh, &QAbstractItemModel::modelReset, this, &FbHeadEdit::restoreCurrent);
    expandTop();
}

void FbHeadEdit::expandTop()
{
    FbHeadModel *m = headModel();
    if (!m)
        return;
    const QModelIndex top = m->index(0, 0);
    if (!top.isValid())
        return;
    expand(top);
    const int count = m->rowCount(top);
    for (int row = 0; row < count; ++row) {
        const QModelIndex child = m->index(row, 0, top);
        if (m->item(child))
            expand(child);
    }
}

void FbHeadEdit::saveCurrent()
{
    m_currentPath.clear();
    QModelIndex index = currentIndex();
    if (!index.isValid())
        return;
    m_currentPath.prepend(index.column());
    for (; index.isValid(); index = index.parent())
        m_currentPath.prepend(index.row());
}

void FbHeadEdit::restoreCurrent()
{
    expandTop();
    FbHeadModel *m = headModel();
    if (!m || m_currentPath.isEmpty())
        return;
    // Back to the same place, or as near to it as the tree now allows.
    const int column = m_currentPath.takeLast();
    QModelIndex index;
    for (int row : qAsConst(m_currentPath)) {
        const int count = m->rowCount(index);
        if (count == 0)
            break;
        index = m->index(qMin(row, count - 1), 0, index);
    }
    m_currentPath.clear();
    if (!index.isValid())
        return;
    index = index.sibling(index.row(), column);
    setCurrentIndex(index);
    scrollTo(index);
}

void FbHeadEdit::connectActions(QToolBar *tool)
{
    tool->clear();
    tool->addSeparator();
    tool->addAction(actionInsert);
    tool->addAction(actionDelete);
}

void FbHeadEdit::disconnectActions()
{
    for (QAction *action : qAsConst(m_actions)) {
        if (action->isCheckable())
            action->setChecked(false);
        action->setEnabled(false);
        action->disconnect();
    }
}

void FbHeadEdit::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTreeView::currentChanged(current, previous);
    showStatus(current);
}

void FbHeadEdit::showStatus(const QModelIndex &index)
{
    if (!model() || !index.isValid())
        return;
    const QModelIndex doc = model()->index(index.row(), 3, index.parent());
    emit status(model()->data(doc).toString());
}

bool FbHeadEdit::isEditable(const QModelIndex &index) const
{
    FbHeadModel *m = headModel();
    FbHeadItem *item = m ? m->item(index) : nullptr;
    if (!item)
        return false;
    if (index.column() == 1)
        return item->declaration().canEdit();
    if (index.column() == 2)
        return item->canEditSub();
    return false;
}

void FbHeadEdit::activated(const QModelIndex &index)
{
    FbHeadModel *m = headModel();
    if (m && isAuthor(m->item(index)) && index.column() != 2)
        editAuthor(index);
    else if (isEditable(index))
        edit(index);
    showStatus(index);
}

void FbHeadEdit::editAuthor(const QModelIndex &index)
{
    FbHeadModel *m = headModel();
    FbHeadItem *item = m->item(index);
    FbAuthorDlg dlg(this);
    QMap<QString, QString> values;
    const QStringList names{QStringLiteral("last-name"),   QStringLiteral("first-name"),
                            QStringLiteral("middle-name"), QStringLiteral("nickname"),
                            QStringLiteral("home-page"),   QStringLiteral("email")};
    for (const QString &name : names)
        values.insert(name, item->childText(name));
    dlg.setValues(values);
    if (dlg.exec() == QDialog::Accepted)
        m->setFields(index.sibling(index.row(), 0), dlg.values());
}

void FbHeadEdit::collapsed(const QModelIndex &index)
{
    if (!index.parent().isValid())
        expand(index);
}

void FbHeadEdit::appendNode()
{
    FbHeadModel *m = headModel();
    if (!m)
        return;
    QModelIndex index = currentIndex().sibling(currentIndex().row(), 0);
    FbHeadItem *item = m->item(index);
    if (!item)
        return;

    // Rich-text elements hold paragraphs, never description elements.
    const QString name = item->name().toLower();
    if (name == QLatin1String("annotation") || name == QLatin1String("history")) {
        index = index.parent();
        item = m->item(index);
        if (!item)
            return;
    }

    QStringList names;
    item->declaration().childNames(names);
    if (names.isEmpty()) {
        // A leaf: offer its siblings instead.
        index = index.parent();
        item = m->item(index);
        if (!item)
            return;
    }
    const QStringList list = item->allowedChildren();

    FbNodeDlg dlg(this, item->declaration(), list);
    if (dlg.exec() != QDialog::Accepted)
        return;
    const QModelIndex added = m->append(index, dlg.currentText());
    if (!added.isValid())
        return;
    expand(index);
    setCurrentIndex(added);
    scrollTo(added);
}

void FbHeadEdit::removeNode()
{
    if (FbHeadModel *m = headModel())
        m->remove(currentIndex());
}

void FbHeadEdit::editCurrent(const QModelIndex &index)
{
    FbHeadModel *m = headModel();
    FbHeadItem *item = m ? m->item(index) : nullptr;
    if (!item)
        return;
    FbNodeEditDlg dlg(this, item->declaration(), item->element());
    dlg.setValue(item->text());
    if (dlg.exec() == QDialog::Accepted && item->declaration().canEdit())
        m->setData(index.sibling(index.row(), 1), dlg.value(), Qt::EditRole);
}
