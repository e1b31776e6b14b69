/*
 * Shows the description of the text view's document as a tree, edited in place, through dialogs or
 * from the window's actions. updateTree() has to give it a model first; cell edits, added rows and
 * removed rows then go through that model, while undo and redo work on the page's own stack. When
 * the model resets, saveCurrent() and restoreCurrent() carry the current cell across. setAction()
 * hands over the window's actions, connectActions() points them at this view and
 * disconnectActions() releases them.
 */
#include "fbheadedit.h"

#include "fbannotdlg.h"
#include "fbauthordlg.h"
#include "fbheaddelegate.h"
#include "fbheaditem.h"
#include "fbheadmodel.h"
#include "fbnetworkaccessmanager.h"
#include "fbnodedlg.h"
#include "fbnodeeditdlg.h"
#include "fbresources.h"
#include "fbschemaelement.h"
#include "fbtextedit.h"
#include "fbtextpage.h"

#include "fbactions.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTimer>
#include <QToolBar>
#include <QUndoStack>
#include <QWebPage>

namespace {

// Elements whose content is markup rather than a single value. A null item gives false, here and
// in isAuthor(), so callers can pass the model's answer unchecked.
bool isRichText(const FbHeadItem *item)
{
    return item
            && (item->name() == QLatin1String("annotation")
                || item->name() == QLatin1String("history"));
}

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
    , m_bound(false)
{
    setContextMenuPolicy(Qt::ActionsContextMenu);
    setStyleSheet(QStringLiteral("show-decoration-selected: 1;"));
    // Room for the thumbnail the cover rows show.
    setIconSize(QSize(48, 48));

    QAction *act;

    actionInsert = act = new QAction(themeIcon(QStringLiteral("list-add")), tr("&Append"), this);
    act->setPriority(QAction::LowPriority);
    // The key works only while the tree itself has the focus, so Insert typed in an in-place
    // editor is left to that editor; Delete below is bound the same way.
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
    // A picture file dropped on the cover's row becomes the cover (FbHeadModel); a drop
    // lands on the row under the mouse, not between rows.
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    setDragDropOverwriteMode(true);
    setDropIndicatorShown(true);
    setDefaultDropAction(Qt::CopyAction);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setItemDelegate(new FbHeadDelegate(this));

    connect(this, &QTreeView::activated, this, &FbHeadEdit::activated);
    connect(this, &QTreeView::collapsed, this, &FbHeadEdit::collapsed);

    header()->setDefaultSectionSize(200);
    header()->setStretchLastSection(true);
    // A row the user opens may show longer names and values: the columns follow, once
    // for all the rows opened at one go.
    connect(this, &QTreeView::expanded, this, [this] {
        // Opening several rows at once emits expanded for each. The first queues a fit for the
        // next turn of the event loop and the rest find it pending, so ten rows cost one queued
        // fit.
        if (m_fitPending)
            return;
        m_fitPending = true;
        QTimer::singleShot(0, this, &FbHeadEdit::fitColumns);
    });
}

void FbHeadEdit::fitColumns()
{
    m_fitPending = false;
    FbHeadModel *m = headModel();
    if (!m)
        return;
    // The element and the value column as wide as what they show (a long value, a
    // whole annotation, gets about two thirds of the view, or room for an id); the
    // Extra column takes the rest.
    resizeColumnToContents(0);
    resizeColumnToContents(1);
    // For a viewport 900 pixels wide and characters of 8, the limit is the larger of 600 and 384,
    // so 600; at 300 pixels it is the larger of 200 and 384, so 384.
    const int most = qMax(viewport()->width() * 2 / 3, fontMetrics().averageCharWidth() * 48);
    if (columnWidth(1) > most)
        setColumnWidth(1, most);
}

FbHeadModel *FbHeadEdit::headModel() const
{
    return qobject_cast<FbHeadModel *>(model());
}

// Makes the row of an element current, or that of its nearest ancestor with a row: each ancestor
// in turn gets a full breadth-first search. Returns false, leaving the current cell alone, when
// there is no model or nothing up to the root has a row.
bool FbHeadEdit::showElement(const QWebElement &element)
{
    auto head = qobject_cast<FbHeadModel *>(model());
    if (!head)
        return false;
    // From the element up to the first one the tree has a row for.
    for (QWebElement target = element; !target.isNull(); target = target.parent()) {
        QList<QModelIndex> pending{QModelIndex()};
        while (!pending.isEmpty()) {
            const QModelIndex parent = pending.takeFirst();
            for (int row = 0; row < head->rowCount(parent); ++row) {
                const QModelIndex index = head->index(row, 0, parent);
                FbHeadItem *item = head->item(index);
                if (item && item->element() == target) {
                    setCurrentIndex(index);
                    scrollTo(index);
                    return true;
                }
                pending.append(index);
            }
        }
    }
    return false;
}

void FbHeadEdit::updateTree()
{
    QAbstractItemModel *old = model();
    // setModel() creates a new selection model and does not delete the old one, so it is picked up
    // before the switch. Both old objects are deleted only afterwards, when the view no longer
    // points at them.
    QItemSelectionModel *oldSelection = selectionModel();
    FbHeadModel *fresh = new FbHeadModel(m_view, this);
    setModel(fresh);
    delete oldSelection;
    delete old;
    connect(fresh, &FbHeadModel::status, this, &FbHeadEdit::status);
    // An undo or a text edit rebuilds the model; keep the top levels open.
    connect(fresh, &QAbstractItemModel::modelAboutToBeReset, this, &FbHeadEdit::saveCurrent);
    // Connected after setModel(), so on a reset the view's own handler runs first and drops the
    // expanded rows and the current cell; restoreCurrent() then sets them up again on the rebuilt
    // tree.
    connect(fresh, &QAbstractItemModel::modelReset, this, &FbHeadEdit::restoreCurrent);
    expandTop();
    fitColumns();
    // The keyboard and the Edit menu have a cell to start from.
    setCurrentIndex(fresh->index(0, 0));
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

// Records the current cell as row numbers from the top down, followed by the column, because plain
// indexes do not survive a reset. Column 1 of the second child of the first row becomes 0, 1, 1.
// With no current cell the path stays empty and restoreCurrent() only reopens and fits the tree.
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
    fitColumns();
    FbHeadModel *m = headModel();
    if (!m || m_currentPath.isEmpty())
        return;
    // Back to the same place, or as near to it as the tree now allows.
    const int column = m_currentPath.takeLast();
    QModelIndex index;
    // Each saved row is capped to the rows there now, and the walk stops at a parent without
    // children. With the rows 0, 4 saved and only three children left, the second comes out as 2,
    // the last one.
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

void FbHeadEdit::setAction(int key, QAction *action)
{
    static const QList<int> served{actUndo, actRedo,    actCut,       actCopy,     actPaste,
                                   actFind, actReplace, actBookAnnot, actBookCover};
    if (action && served.contains(key))
        m_actions.insert(key, action);
}

void FbHeadEdit::connectActions(QToolBar *tool)
{
    if (tool) {
        tool->clear();
        tool->addSeparator();
        QAction *undo = m_actions.value(actUndo);
        QAction *redo = m_actions.value(actRedo);
        if (undo)
            tool->addAction(undo);
        if (redo)
            tool->addAction(redo);
        if (undo || redo)
            tool->addSeparator();
        tool->addAction(actionInsert);
        tool->addAction(actionDelete);
    }

    QWebPage *page = m_view ? static_cast<QWebView *>(m_view)->page() : nullptr;
    QUndoStack *stack = page ? page->undoStack() : nullptr;
    // Connects one stored action to a slot of this view. Dropping earlier connections to the view
    // first keeps a repeated connectActions() from running the slot twice per click. The cast
    // gives both returns the same type, which the lambda's deduced return type needs.
    const auto bind = [this](int key, void (FbHeadEdit::*slot)()) {
        QAction *action = m_actions.value(key);
        if (!action)
            return static_cast<QAction *>(nullptr);
        action->disconnect(this);
        connect(action, &QAction::triggered, this, slot);
        action->setEnabled(true);
        return action;
    };
    if (stack) {
        if (QAction *undo = m_actions.value(actUndo)) {
            undo->disconnect(this);
            connect(undo, &QAction::triggered, stack, &QUndoStack::undo);
            undo->setEnabled(stack->canUndo());
            // Kept in m_bindings because this connection leads from the stack to the action:
            // cutting the action's own signals in disconnectActions() would leave it in place, and
            // the stack would go on enabling the action.
            m_bindings.append(
                    connect(stack, &QUndoStack::canUndoChanged, undo, &QAction::setEnabled));
            // The window's Undo takes the key; the view's own would make it ambiguous.
            actionUndo->setShortcut(QKeySequence());
        }
        if (QAction *redo = m_actions.value(actRedo)) {
            connect(redo, &QAction::triggered, stack, &QUndoStack::redo);
            redo->setEnabled(stack->canRedo());
            m_bindings.append(
                    connect(stack, &QUndoStack::canRedoChanged, redo, &QAction::setEnabled));
            actionRedo->setShortcut(QKeySequence());
        }
    }
    bind(actCut, &FbHeadEdit::cutCell);
    bind(actCopy, &FbHeadEdit::copyCell);
    bind(actPaste, &FbHeadEdit::pasteCell);
    // Has to be set before updateCellActions(), which returns without it. That call in turn has to
    // follow the three binds, as they enable their actions whatever the current cell is.
    m_bound = true;
    updateCellActions();
    bind(actFind, &FbHeadEdit::findText);
    bind(actReplace, &FbHeadEdit::replaceText);
    bind(actBookAnnot, &FbHeadEdit::editAnnotation);
    bind(actBookCover, &FbHeadEdit::editCover);
}

void FbHeadEdit::updateCellActions()
{
    // While the actions are not bound to this view, moving through its cells must not switch them
    // on or off.
    if (!m_bound)
        return;
    // Cut and Paste change the value, so they need an editable cell; Copy any cell.
    const QModelIndex index = currentIndex();
    const bool editable = index.isValid() && (index.flags() & Qt::ItemIsEditable);
    if (QAction *cut = m_actions.value(actCut))
        cut->setEnabled(editable);
    if (QAction *paste = m_actions.value(actPaste))
        paste->setEnabled(editable);
    if (QAction *copy = m_actions.value(actCopy))
        copy->setEnabled(index.isValid());
}

void FbHeadEdit::disconnectActions()
{
    m_bound = false;
    for (const QMetaObject::Connection &binding : qAsConst(m_bindings))
        disconnect(binding);
    m_bindings.clear();
    for (QAction *action : qAsConst(m_actions)) {
        if (action->isCheckable())
            action->setChecked(false);
        action->setEnabled(false);
        // Cuts the action's signals from all receivers, not just from this view, so whoever uses
        // the actions next has to connect them afresh.
        action->disconnect();
    }
    if (actionUndo)
        actionUndo->setShortcut(QKeySequence::Undo);
    if (actionRedo)
        actionRedo->setShortcut(QKeySequence::Redo);
}

// Returns the line edit being typed in, if it has the focus and lies inside this tree. When the
// tree itself has the focus, the loop ends at once and the cast gives null, as it does for a
// focused widget that is not a line edit.
QLineEdit *FbHeadEdit::cellEditor() const
{
    QWidget *focus = QApplication::focusWidget();
    for (QWidget *w = focus; w; w = w->parentWidget()) {
        if (w == this)
            return qobject_cast<QLineEdit *>(focus);
    }
    return nullptr;
}

// With a line edit open in the tree the command goes to its selected text; otherwise the whole
// cell is copied as shown. Cut and paste make the same choice.
void FbHeadEdit::copyCell()
{
    if (QLineEdit *editor = cellEditor()) {
        editor->copy();
        return;
    }
    const QModelIndex index = currentIndex();
    if (index.isValid())
        QApplication::clipboard()->setText(index.data().toString());
}

void FbHeadEdit::cutCell()
{
    if (QLineEdit *editor = cellEditor()) {
        editor->cut();
        return;
    }
    const QModelIndex index = currentIndex();
    if (!index.isValid() || !(index.flags() & Qt::ItemIsEditable))
        return;
    QApplication::clipboard()->setText(index.data().toString());
    model()->setData(index, QString(), Qt::EditRole);
}

// An open line edit does its own paste; otherwise the whole value is overwritten, with line breaks
// and runs of spaces reduced to single spaces, so the lines "a" and "b" become "a b".
void FbHeadEdit::pasteCell()
{
    if (QLineEdit *editor = cellEditor()) {
        editor->paste();
        return;
    }
    const QModelIndex index = currentIndex();
    if (!index.isValid() || !(index.flags() & Qt::ItemIsEditable))
        return;
    // A value is one line.
    model()->setData(index, QApplication::clipboard()->text().simplified(), Qt::EditRole);
}

// Lists the cells in reading order: the first three columns of the first top-level row and of the
// rows below it, collapsed ones too. Column 3, the text for the status line, is left out.
QModelIndexList FbHeadEdit::cells() const
{
    QModelIndexList result;
    if (!model())
        return result;
    QModelIndexList rows{model()->index(0, 0)};
    while (!rows.isEmpty()) {
        const QModelIndex row = rows.takeFirst();
        if (!row.isValid())
            continue;
        for (int column = 0; column < 3; ++column)
            result.append(row.sibling(row.row(), column));
        QModelIndexList children;
        for (int i = 0; i < model()->rowCount(row); ++i)
            children.append(model()->index(i, 0, row));
        // Children go in front of the rows still waiting, which makes the walk depth-first: with B
        // waiting and A just taken, holding a1 and a2, the list becomes a1, a2, B.
        rows = children + rows;
    }
    return result;
}

void FbHeadEdit::findText()
{
    bool ok = false;
    const QString text = QInputDialog::getText(this, tr("Find"), tr("Find what:"),
                                               QLineEdit::Normal, m_findText, &ok);
    if (!ok || text.isEmpty())
        return;
    m_findText = text;
    const QModelIndexList all = cells();
    const int start = all.indexOf(currentIndex());
    for (int i = 1; i <= all.size(); ++i) {
        // The search starts after the current cell and wraps round, trying the current one last.
        // With 9 cells and the current at 7 the order is 8, 0, 1 and on to 7; with none current,
        // start is -1 and the first try is 0.
        const QModelIndex cell = all.at((start + i) % all.size());
        if (cell.data().toString().contains(text, Qt::CaseInsensitive)) {
            setCurrentIndex(cell);
            scrollTo(cell);
            return;
        }
    }
    emit status(tr("\"%1\" was not found.").arg(text));
}

void FbHeadEdit::replaceText()
{
    QDialog dialog(this);
    dialog.setWindowTitle(tr("Replace"));
    QFormLayout *form = new QFormLayout(&dialog);
    QLineEdit *find = new QLineEdit(m_findText, &dialog);
    QLineEdit *replace = new QLineEdit(m_replaceText, &dialog);
    find->setObjectName(QStringLiteral("find"));
    replace->setObjectName(QStringLiteral("replace"));
    form->addRow(tr("Find what:"), find);
    form->addRow(tr("Replace with:"), replace);
    QDialogButtonBox *buttons
            = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted || find->text().isEmpty())
        return;
    m_findText = find->text();
    m_replaceText = replace->text();

    FbHeadModel *m = headModel();
    QWebPage *page = m_view ? static_cast<QWebView *>(m_view)->page() : nullptr;
    if (!m || !page)
        return;
    // Every editable value that holds the text, as one step.
    QModelIndexList found;
    for (const QModelIndex &cell : cells()) {
        if ((cell.flags() & Qt::ItemIsEditable)
            && cell.data().toString().contains(m_findText, Qt::CaseInsensitive))
            found.append(cell);
    }
    int count = 0;
    // No macro is opened when nothing matches, as an empty one would still leave a step on the
    // undo stack.
    if (!found.isEmpty()) {
        page->undoStack()->beginMacro(tr("Replace"));
        for (const QModelIndex &cell : qAsConst(found)) {
            QString value = cell.data().toString();
            value.replace(m_findText, m_replaceText, Qt::CaseInsensitive);
            if (m->setData(cell, value, Qt::EditRole))
                ++count;
        }
        page->undoStack()->endMacro();
    }
    emit status(tr("%n value(s) replaced.", nullptr, count));
}

void FbHeadEdit::editCover()
{
    // The cover goes into the text view's page, which this view shows the description of.
    if (m_view)
        m_view->editCover();
}

void FbHeadEdit::editAnnotation()
{
    FbAnnotDlg::run(m_view);
}

void FbHeadEdit::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTreeView::currentChanged(current, previous);
    showStatus(current);
    updateCellActions();
}

void FbHeadEdit::showStatus(const QModelIndex &index)
{
    if (!model() || !index.isValid())
        return;
    const QModelIndex doc = model()->index(index.row(), 3, index.parent());
    emit status(model()->data(doc).toString());
}

// Tells whether activating a cell may open an in-place editor. Column 0 never does, column 1
// depends on the schema declaration and column 2 on the item itself.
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

// The order of the tests matters. An author opens its dialog except in column 2, which falls
// through to in-place editing if the item allows it. A rich-text element opens its dialog from any
// column, and only after that is the plain cell editor considered.
void FbHeadEdit::activated(const QModelIndex &index)
{
    FbHeadModel *m = headModel();
    if (m && isAuthor(m->item(index)) && index.column() != 2)
        editAuthor(index);
    else if (m && isRichText(m->item(index)))
        editMarkup(index);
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
    // These have to match the dialog's field names, as setValues() clears a field whose key is
    // missing. On OK all six fields come back, emptied ones included, and go to the model in one
    // call.
    const QStringList names{QStringLiteral("last-name"),   QStringLiteral("first-name"),
                            QStringLiteral("middle-name"), QStringLiteral("nickname"),
                            QStringLiteral("home-page"),   QStringLiteral("email")};
    for (const QString &name : names)
        values.insert(name, item->childText(name));
    dlg.setValues(values);
    if (dlg.exec() == QDialog::Accepted)
        m->setFields(index.sibling(index.row(), 0), dlg.values());
}

void FbHeadEdit::editMarkup(const QModelIndex &index)
{
    FbHeadModel *m = headModel();
    FbHeadItem *item = m->item(index);
    FbTextPage *page = m_view ? m_view->page() : nullptr;
    FbAnnotDlg dlg(this, FbSchemaElement::title(item->name()), item->element().toInnerXml(),
                   m_view ? m_view->url() : QUrl(), page ? page->manager() : nullptr);
    if (dlg.exec() == QDialog::Accepted && dlg.isChanged())
        m->setMarkup(index.sibling(index.row(), 0), dlg.markup());
}

// A top-level row is reopened as soon as it collapses: root decoration is off, so it has no arrow
// to open it with again.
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

    // The declared names only tell a leaf from a branch; what the dialog offers comes from
    // allowedChildren() of the element finally chosen. With a leaf current, that is its parent, so
    // the new element becomes a sibling.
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
    // An invalid index means nothing was added, and the current row then stays where it was.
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

// The dialog opens for any row with an item, but the value is written only where the declaration
// allows editing. It goes to column 1 of the row, whichever column was given.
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
