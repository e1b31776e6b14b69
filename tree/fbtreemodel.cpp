/*
 * Shows the page's structural elements as an item model and turns row moves, removals and drops
 * into undo commands on the page. The items copy the element tree under m_root, which stands for
 * the page body and has no index of its own. update() carries page changes into the rows, while
 * move() and dropMimeData() change the rows first and then push the page command. As the rows can
 * lag behind the page, these two compare an item's parent or neighbour with the real elements
 * before they touch anything.
 */
#include "fbtreemodel.h"

#include "fbtextcommands.h"
#include "fbtextedit.h"
#include "fbtextelement.h"
#include "fbtextpage.h"
#include "fbtreeitem.h"

#include <QCoreApplication>
#include <QMimeData>
#include <QSet>
#include <QStringList>
#include <QUndoStack>
#include <QWebFrame>

#include <algorithm>

namespace {

bool isSection(const QWebElement &element)
{
    return element.tagName() == QLatin1String("FB:SECTION");
}

bool isBody(const QWebElement &element)
{
    return element.tagName() == QLatin1String("FB:BODY");
}

// What may stand before the sections of a body or a section: titles, epigraphs, a
// picture and an annotation. Anything else a section holds is its text.
bool isHead(const QWebElement &element)
{
    const QString tag = element.tagName();
    return tag == QLatin1String("FB:TITLE") || tag == QLatin1String("FB:EPIGRAPH")
            || tag == QLatin1String("IMG") || tag == QLatin1String("FB:ANNOTATION");
}

bool holdsText(const QWebElement &section)
{
    for (QWebElement c = section.firstChild(); !c.isNull(); c = c.nextSibling()) {
        if (!isHead(c) && !isSection(c))
            return true;
    }
    return false;
}

// The rows from the top down to the item, as a path "0/1/2".
QList<int> rowsOf(const FbTreeItem *item)
{
    QList<int> rows;
    for (; item && item->parent(); item = item->parent())
        rows.prepend(item->parent()->index(const_cast<FbTreeItem *>(item)));
    return rows;
}

} // namespace

// A drop worked out: the sections to move in document order, the item they go into,
// the item they go before (null: at its end), and why it cannot be done.
struct FbTreeModel::Drop
{
    // Pointers into the model's tree: the plan owns none of them and holds good only until the
    // rows change.
    QList<FbTreeItem *> items;
    FbTreeItem *target = nullptr;
    FbTreeItem *before = nullptr;
    // Empty when the drop is allowed; target is set only then.
    QString refusal;
    bool unchanged = false;
};

FbTreeModel::FbTreeModel(FbTextEdit *view, QObject *parent)
    : QAbstractItemModel(parent)
    , m_view(view)
    , m_root(nullptr)
{
    // Makes the root item alone; its rows come with the first update().
    const QWebElement body = pageBody();
    if (!body.isNull())
        m_root = new FbTreeItem(body);
}

FbTreeModel::~FbTreeModel()
{
    delete m_root;
}

QWebElement FbTreeModel::pageBody() const
{
    FbTextPage *page = m_view ? m_view->page() : nullptr;
    if (!page)
        return QWebElement();
    return page->mainFrame()->documentElement().findFirst(QStringLiteral("body"));
}

FbTreeItem *FbTreeModel::item(const QModelIndex &index) const
{
    // An invalid index stands for the root, which is how Qt asks for the top rows. The result can
    // be null, as no root is made without a page body.
    if (index.isValid())
        return static_cast<FbTreeItem *>(index.internalPointer());
    return m_root;
}

QModelIndex FbTreeModel::index(FbTreeItem *item, int column) const
{
    // The root has no parent and so no index. The row is looked up on each call, so an index must
    // be asked for again after rows have moved.
    FbTreeItem *parent = item ? item->parent() : nullptr;
    if (!parent)
        return QModelIndex();
    const int row = parent->index(item);
    return row < 0 ? QModelIndex() : createIndex(row, column, item);
}

QModelIndex FbTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!m_root || row < 0 || column < 0 || column >= columnCount(parent))
        return QModelIndex();
    FbTreeItem *owner = item(parent);
    FbTreeItem *child = owner ? owner->item(row) : nullptr;
    return child ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex FbTreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return QModelIndex();
    FbTreeItem *owner = item(child)->parent();
    // Top rows report no parent, in step with item(), which turns an invalid index back into the
    // root.
    if (!owner || owner == m_root)
        return QModelIndex();
    return index(owner);
}

int FbTreeModel::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    FbTreeItem *owner = item(parent);
    return owner ? owner->childCount() : 0;
}

int FbTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

bool FbTreeModel::hasChildren(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return false;
    FbTreeItem *owner = item(parent);
    return owner && owner->hasChildren();
}

QVariant FbTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return QVariant();
    return item(index)->text();
}

bool FbTreeModel::removeRows(int row, int count, const QModelIndex &parent)
{
    FbTreeItem *owner = item(parent);
    if (!owner || row < 0 || count <= 0 || row + count > owner->childCount())
        return false;
    FbTextPage *page = m_view ? m_view->page() : nullptr;
    beginRemoveRows(parent, row, row + count - 1);
    // Goes from the last row to the first, so that taking one out does not shift those still to
    // go. Each element is pushed as a command of its own.
    for (int i = row + count - 1; i >= row; --i) {
        FbTreeItem *child = owner->takeAt(i);
        // An element already gone from the page (the tree lags behind it until the
        // next refresh) has nothing left to delete.
        const QWebElement element = child->element();
        if (page && !element.parent().isNull())
            page->push(new FbDeleteCmd(element), QStringLiteral("Delete element"));
        delete child;
    }
    endRemoveRows();
    return true;
}

void FbTreeModel::update()
{
    const QWebElement body = pageBody();
    if (m_root) {
        // The root item outlives the body element: when the page has another body, the item is
        // pointed at it and the rows that no longer match are replaced below.
        if (m_root->element() != body)
            m_root->setElement(body);
        update(*m_root);
    } else if (!body.isNull()) {
        m_root = new FbTreeItem(body);
        update(*m_root);
    }
}

// Brings the rows under the item in line with the page, then does the same below each of them. The
// rows above i already match the page's first i children; the next child is searched from row i on
// and is kept, moved up or inserted, and what remains at the end is removed. With rows A B C and
// children C A D, C moves from 2 to 0, A is found at 1, D is inserted at 2, and B, now at 3, is
// deleted.
void FbTreeModel::update(FbTreeItem &item)
{
    item.init();
    const QList<QWebElement> children = FbTextElement(item.element()).contentChildren();
    const QModelIndex parent = index(&item);
    int i = 0;
    for (const QWebElement &element : children) {
        int found = -1;
        for (int j = i; j < item.childCount(); ++j) {
            if (item.item(j)->element() == element) {
                found = j;
                break;
            }
        }
        if (found > i) {
            beginMoveRows(parent, found, found, parent, i);
            item.insert(item.takeAt(found), i);
            endMoveRows();
        }
        if (found >= 0) {
            FbTreeItem *child = item.item(i);
            // Compared after the recursion, since the child's own title adds to its label there.
            // Views are told just of labels that differ.
            const QString text = child->text();
            update(*child);
            if (child->text() != text) {
                const QModelIndex changed = createIndex(i, 0, child);
                emit dataChanged(changed, changed);
            }
        } else {
            FbTreeItem *child = new FbTreeItem(element);
            beginInsertRows(parent, i, i);
            item.insert(child, i);
            endInsertRows();
            // Again, now that the item has its parent: a title adds to its text.
            update(*child);
        }
        ++i;
    }
    const int last = item.childCount() - 1;
    if (i <= last) {
        beginRemoveRows(parent, i, last);
        for (int j = last; j >= i; --j)
            delete item.takeAt(j);
        endRemoveRows();
    }
}

QModelIndex FbTreeModel::index(const QString &location) const
{
    // Holds the deepest item reached so far. When a part leads to an element without an item, the
    // walk ends and the row around it is the answer.
    QModelIndex result;
    FbTreeItem *current = m_root;
    // The parts lead from the HTML element down; the first one below it is the page
    // body's, which the root stands for.
    const QStringList parts = location.split(QLatin1Char(','));
    for (const QString &part : parts) {
        if (!current)
            break;
        if (part.startsWith(QLatin1String("HTML=")))
            continue;
        const int equals = part.indexOf(QLatin1Char('='));
        bool ok = false;
        // "FB:SECTION=2" gives 2, and a part without "=" is read as a whole. Text that is no
        // number counts as 0, the first child.
        int number = (equals < 0 ? part : part.mid(equals + 1)).toInt(&ok);
        if (!ok)
            number = 0;
        FbTreeItem *next = current->content(number);
        if (next)
            result = index(next);
        current = next;
    }
    return result;
}

void FbTreeModel::selectText(const QModelIndex &index)
{
    if (FbTreeItem *owner = item(index))
        FbTextElement(owner->element()).select();
}

// The horizontal step wins: dy counts only when dx is neither -1 nor 1. An invalid index yields
// the root, which has no parent and is turned away here. An invalid result means that nothing was
// moved.
QModelIndex FbTreeModel::move(const QModelIndex &index, int dx, int dy)
{
    FbTreeItem *owner = item(index);
    if (!owner || !owner->parent() || !m_view || !m_view->page())
        return QModelIndex();
    if (dx == -1)
        return moveLeft(owner, index);
    if (dx == 1)
        return moveRight(owner, index);
    return moveVertical(owner, index, dy);
}

QModelIndex FbTreeModel::moveLeft(FbTreeItem *owner, const QModelIndex &index)
{
    FbTreeItem *from = owner->parent();
    FbTreeItem *to = from->parent();
    const QWebElement element = owner->element();
    // The page command moves the element out of its DOM parent, which must therefore
    // be the parent item's section (it is not while the tree lags behind the page).
    if (from == m_root || !to || !isSection(element) || !isSection(from->element())
        || element.parent() != from->element())
        return QModelIndex();
    // The section lands right after the one it leaves: from row 1 inside the section at row 2 it
    // goes to row 3 of the outer level. The two parents differ, so taking it out does not shift
    // the target row.
    const int row = from->index(owner);
    const int target = to->index(from) + 1;
    const QModelIndex fromIndex = parent(index);
    beginMoveRows(fromIndex, row, row, parent(fromIndex), target);
    to->insert(from->takeAt(row), target);
    endMoveRows();
    // Pushed after the rows have moved, so an update() that follows finds the items already in
    // their new places and keeps them.
    m_view->page()->push(new FbMoveLeftCmd(element), tr("Move section"));
    return this->index(owner);
}

QModelIndex FbTreeModel::moveRight(FbTreeItem *owner, const QModelIndex &index)
{
    FbTreeItem *from = owner->parent();
    const int row = from->index(owner);
    // For row 0 this asks for item -1, which item() answers with null, so a first row has no
    // section to go into.
    FbTreeItem *to = from->item(row - 1);
    const QWebElement element = owner->element();
    // The page command moves the element into its previous element sibling.
    if (row <= 0 || !to || !isSection(element) || !isSection(to->element())
        || element.previousSibling() != to->element())
        return QModelIndex();
    const int target = to->childCount();
    beginMoveRows(parent(index), row, row, this->index(to), target);
    to->insert(from->takeAt(row), target);
    endMoveRows();
    m_view->page()->push(new FbMoveRightCmd(element), tr("Move section"));
    return this->index(owner);
}

QModelIndex FbTreeModel::moveVertical(FbTreeItem *owner, const QModelIndex &index, int dy)
{
    // Up and down are the same swap, with the lower row moved above the upper one. For row 2 and
    // dy 1, row 3 moves to 2 and the owner ends in row 3 without being moved itself. One page
    // command, FbMoveUpCmd, therefore serves both directions.
    if (dy != -1 && dy != 1)
        return QModelIndex();
    FbTreeItem *from = owner->parent();
    const int row = from->index(owner);
    const int other = row + dy;
    if (other < 0 || other >= from->childCount())
        return QModelIndex();
    const int upperRow = qMin(row, other);
    const int lowerRow = qMax(row, other);
    FbTreeItem *upper = from->item(upperRow);
    FbTreeItem *lower = from->item(lowerRow);
    const QString kind = upper->name();
    // The page command swaps the lower element with its previous element sibling.
    if ((kind != QLatin1String("body") && kind != QLatin1String("section")) || kind != lower->name()
        || lower->element().previousSibling() != upper->element())
        return QModelIndex();
    const QModelIndex parentIndex = parent(index);
    beginMoveRows(parentIndex, lowerRow, lowerRow, parentIndex, upperRow);
    from->insert(from->takeAt(lowerRow), upperRow);
    endMoveRows();
    m_view->page()->push(new FbMoveUpCmd(lower->element()), tr("Move section"));
    return this->index(owner);
}

QModelIndex FbTreeModel::append(const QModelIndex &parent, QWebElement element)
{
    FbTreeItem *owner = item(parent);
    if (!owner || owner == m_root)
        return QModelIndex();
    // The index comes from the page and need not fit the rows, so it is held between 0 and the
    // child count, where the item goes last. No command is pushed, as this only adds the row.
    const int row = qBound(0, FbTextElement(element).childIndex(), owner->childCount());
    FbTreeItem *child = new FbTreeItem(element);
    beginInsertRows(parent, row, row);
    owner->insert(child, row);
    endInsertRows();
    return index(child);
}

QString FbTreeModel::dragMimeType()
{
    return QStringLiteral("application/x-quillfold-tree-rows");
}

// Names this model in this process; a drag from anywhere else names another.
QString FbTreeModel::dragSource() const
{
    return QStringLiteral("%1:%2")
            .arg(QCoreApplication::applicationPid())
            .arg(reinterpret_cast<quintptr>(this), 0, 16);
}

Qt::ItemFlags FbTreeModel::flags(const QModelIndex &index) const
{
    // Sections can be dragged and dropped on, bodies only dropped on, and other rows get neither
    // flag. Whether a target can really take a section is left to planDrop(), which also looks at
    // what the target holds.
    Qt::ItemFlags result = QAbstractItemModel::flags(index);
    if (!index.isValid())
        return result;
    const QWebElement element = item(index)->element();
    if (isSection(element))
        result |= Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    else if (isBody(element))
        result |= Qt::ItemIsDropEnabled;
    return result;
}

Qt::DropActions FbTreeModel::supportedDragActions() const
{
    return Qt::MoveAction;
}

Qt::DropActions FbTreeModel::supportedDropActions() const
{
    return Qt::MoveAction;
}

QStringList FbTreeModel::mimeTypes() const
{
    return {dragMimeType()};
}

QMimeData *FbTreeModel::mimeData(const QModelIndexList &indexes) const
{
    // The first line names the model and each later one gives the path of a section, such as "0/2"
    // for the third row under the first top row. Rows that are no sections are left out; if none
    // remains, the result is null and the view starts no drag.
    QStringList lines{dragSource()};
    for (const QModelIndex &index : indexes) {
        if (index.isValid() && index.column() == 0 && isSection(item(index)->element())) {
            QStringList rows;
            for (int row : rowsOf(item(index)))
                rows << QString::number(row);
            lines << rows.join(QLatin1Char('/'));
        }
    }
    if (lines.size() < 2)
        return nullptr;
    QMimeData *data = new QMimeData;
    data->setData(dragMimeType(), lines.join(QLatin1Char('\n')).toUtf8());
    return data;
}

QList<FbTreeItem *> FbTreeModel::draggedItems(const QMimeData *data) const
{
    QList<FbTreeItem *> items;
    if (!data || !m_root || !data->hasFormat(dragMimeType()))
        return items;
    const QStringList lines
            = QString::fromUtf8(data->data(dragMimeType())).split(QLatin1Char('\n'));
    // The paths mean something in this model alone, so data from another one is turned down before
    // they are read.
    if (lines.isEmpty() || lines.first() != dragSource())
        return items;
    QList<QList<int>> paths;
    for (int i = 1; i < lines.size(); ++i) {
        QList<int> path;
        for (const QString &part : lines.at(i).split(QLatin1Char('/'))) {
            bool ok = false;
            const int row = part.toInt(&ok);
            if (!ok)
                return {};
            path << row;
        }
        paths << path;
    }
    // Compared number by number, so 0/2 comes before 0/10 and a section before those it holds.
    // This gives document order, whatever the order of selection.
    std::sort(paths.begin(), paths.end());
    for (const QList<int> &path : qAsConst(paths)) {
        FbTreeItem *current = m_root;
        for (int row : path)
            current = current ? current->item(row) : nullptr;
        // One path that no longer leads to a row voids the whole drag, rather than moving a part
        // of what was selected.
        if (!current || current == m_root)
            return {};
        if (!items.contains(current))
            items << current;
    }
    return items;
}

FbTreeModel::Drop FbTreeModel::planDrop(const QMimeData *data, int row,
                                        const QModelIndex &parent) const
{
    // Works the drop out without changing rows or page, so it can be asked repeatedly while a drag
    // goes on. The checks run from the dragged sections over the target to what is left behind;
    // the first that fails sets the refusal and ends the plan.
    Drop drop;
    const QList<FbTreeItem *> dragged = draggedItems(data);
    if (dragged.isEmpty()) {
        drop.refusal = tr("Only sections of this book can be moved in its contents.");
        return drop;
    }
    // A section moves with everything it holds.
    for (FbTreeItem *candidate : dragged) {
        // Dragging 0/1 together with 0/1/0 leaves just 0/1 in the list.
        bool inner = false;
        for (FbTreeItem *up = candidate->parent(); up && !inner; up = up->parent())
            inner = dragged.contains(up);
        if (!inner)
            drop.items << candidate;
    }
    for (FbTreeItem *moved : qAsConst(drop.items)) {
        // The page must still hold the section where the tree shows it.
        if (!isSection(moved->element()) || !moved->parent()
            || moved->element().parent() != moved->parent()->element()) {
            drop.refusal = tr("Only sections can be moved in the contents.");
            return drop;
        }
    }

    FbTreeItem *target = parent.isValid() ? item(parent) : nullptr;
    const QWebElement element = target ? target->element() : QWebElement();
    if (!target || (!isSection(element) && !isBody(element))) {
        drop.refusal = tr("A section can only go into a body or into another section.");
        return drop;
    }
    // Starts at the target itself, so a section dropped on itself is caught as well.
    for (FbTreeItem *up = target; up; up = up->parent()) {
        if (drop.items.contains(up)) {
            drop.refusal = tr("A section cannot go into itself or into a section it holds.");
            return drop;
        }
    }
    if (isSection(element) && holdsText(element)) {
        drop.refusal = tr("This section holds text; a section holds either text or sections.");
        return drop;
    }
    const int count = target->childCount();
    // A row of -1 means a drop on the item itself. Like a row at the end, it leaves before null,
    // and the sections go last.
    if (row >= 0 && row < count) {
        // Below the head only sections follow; the new ones go before the first of them
        // that is not moved itself.
        for (int r = row; r < count; ++r) {
            FbTreeItem *next = target->item(r);
            if (!isSection(next->element())) {
                drop.refusal
                        = tr("Sections go after the title, epigraphs and picture, not among them.");
                return drop;
            }
            if (!drop.before && !drop.items.contains(next))
                drop.before = next;
        }
    }
    if (drop.before && drop.before->element().parent() != element) {
        drop.refusal = tr("Only sections can be moved in the contents.");
        return drop;
    }

    // What the sections leave behind must stay valid: a body keeps a section, and a
    // section with a title or an epigraph keeps something after it.
    QList<FbTreeItem *> sources;
    for (FbTreeItem *moved : qAsConst(drop.items)) {
        if (moved->parent() != target && !sources.contains(moved->parent()))
            sources << moved->parent();
    }
    for (FbTreeItem *source : qAsConst(sources)) {
        int kept = 0;
        bool head = false;
        // Reads the page and not the rows. Taking both sections out of a body that holds two gives
        // kept 0 and is refused; taking one of them gives 1 and passes.
        for (QWebElement c = source->element().firstChild(); !c.isNull(); c = c.nextSibling()) {
            if (!isSection(c))
                head = true;
            else if (std::none_of(drop.items.cbegin(), drop.items.cend(),
                                  [&c](FbTreeItem *moved) { return moved->element() == c; }))
                ++kept;
        }
        if (kept > 0)
            continue;
        if (isBody(source->element())) {
            drop.refusal = tr("A body cannot be left without sections.");
            return drop;
        }
        if (head) {
            drop.refusal = tr("The section they leave would keep its title or epigraph "
                              "with nothing after it.");
            return drop;
        }
    }

    // The order the target's rows would have; a drop that keeps it changes nothing.
    QList<FbTreeItem *> now;
    for (int r = 0; r < count; ++r)
        now << target->item(r);
    QList<FbTreeItem *> after;
    for (FbTreeItem *child : qAsConst(now)) {
        if (!drop.items.contains(child))
            after << child;
    }
    // With rows T A B C, dropping A before B gives T B C without it and at = 1, so A returns to
    // its place and the drop is unchanged. Dropping A before C gives T B A C. A section from
    // another parent makes the list longer, which counts as a change.
    const int at = drop.before ? after.indexOf(drop.before) : after.size();
    for (int i = 0; i < drop.items.size(); ++i)
        after.insert(at + i, drop.items.at(i));
    drop.unchanged = after == now;
    drop.target = target;
    return drop;
}

QString FbTreeModel::dropRefusal(const QMimeData *data, int row, const QModelIndex &parent) const
{
    // Also empty for a drop that would change nothing, which canDropMimeData() turns down without
    // a reason.
    return planDrop(data, row, parent).refusal;
}

bool FbTreeModel::canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                  const QModelIndex &parent) const
{
    if (action != Qt::MoveAction || column > 0 || !m_view || !m_view->page())
        return false;
    const Drop drop = planDrop(data, row, parent);
    return drop.refusal.isEmpty() && !drop.unchanged;
}

bool FbTreeModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                               const QModelIndex &parent)
{
    FbTextPage *page = m_view ? m_view->page() : nullptr;
    if (action == Qt::IgnoreAction)
        return true;
    if (action != Qt::MoveAction || column > 0 || !page)
        return false;
    const Drop drop = planDrop(data, row, parent);
    if (!drop.refusal.isEmpty()) {
        emit page->status(drop.refusal);
        return false;
    }
    if (drop.unchanged)
        return false;

    FbTreeItem *target = drop.target;
    for (FbTreeItem *moved : drop.items) {
        FbTreeItem *source = moved->parent();
        // Rows are read afresh for each section, since the move before may have shifted them. Each
        // section goes right before the same item, or to the end, so several keep their document
        // order.
        const int from = source->index(moved);
        const int to = drop.before ? target->index(drop.before) : target->childCount();
        // Already right before the place it goes to.
        if (source == target && (to == from || to == from + 1))
            continue;
        // Each move may shift the target's own row.
        beginMoveRows(index(source), from, from, index(target), to);
        // beginMoveRows() counts the target row before the section is taken out, insert() after
        // it. Moving row 0 before row 2 of the same parent passes 2 there and 1 here.
        target->insert(source->takeAt(from), source == target && to > from ? to - 1 : to);
        endMoveRows();
    }
    const QWebElement before = drop.before ? drop.before->element() : QWebElement();
    // The rows stand in their final order by now. The page follows with the same sections in the
    // same order, and the macro makes them one undo step.
    QUndoStack *stack = page->undoStack();
    stack->beginMacro(drop.items.size() == 1 ? tr("Move section") : tr("Move sections"));
    for (FbTreeItem *moved : drop.items)
        stack->push(new FbMoveToCmd(moved->element(), target->element(), before));
    stack->endMacro();
    return true;
}
