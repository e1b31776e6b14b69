/*
 * Presents the page's element tree to item views through a parallel tree of FbTreeItem objects.
 * Changes flow both ways: update() reads the page and adjusts the rows, while removals and moves
 * adjust the rows and push a command for the page. Each index carries a bare pointer to its item,
 * so it must not be used once that item is deleted. The constructor makes at most the root, and
 * the rows below it come with the first update().
 */
#include "fbtreemodel.h"

#include "fbtextcommands.h"
#include "fbtextedit.h"
#include "fbtextelement.h"
#include "fbtextpage.h"
#include "fbtreeitem.h"

#include <QStringList>
#include <QWebFrame>

namespace {

// Compares the page's tag name, upper case and with its prefix, unlike the item's name(), which is
// "section".
bool isSection(const QWebElement &element)
{
    return element.tagName() == QLatin1String("FB:SECTION");
}

} // namespace

FbTreeModel::FbTreeModel(FbTextEdit *view, QObject *parent)
    : QAbstractItemModel(parent)
    , m_view(view)
    , m_root(nullptr)
{
    const QWebElement body = pageBody();
    if (!body.isNull())
        m_root = new FbTreeItem(body);
}

FbTreeModel::~FbTreeModel()
{
    delete m_root;
}

// Looked up on every call, as the page's document can be replaced while the model lives. Gives a
// null element when there is no view or page.
QWebElement FbTreeModel::pageBody() const
{
    FbTextPage *page = m_view ? m_view->page() : nullptr;
    if (!page)
        return QWebElement();
    return page->mainFrame()->documentElement().findFirst(QStringLiteral("body"));
}

FbTreeItem *FbTreeModel::item(const QModelIndex &index) const
{
    if (index.isValid())
        return static_cast<FbTreeItem *>(index.internalPointer());
    return m_root;
}

QModelIndex FbTreeModel::index(FbTreeItem *item, int column) const
{
    // The root has no parent and so gets the invalid index, which is how Qt's models name the
    // root. That lets update() pass the result straight on as the parent of top-level rows.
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
    if (!owner || owner == m_root)
        return QModelIndex();
    return index(owner);
}

int FbTreeModel::rowCount(const QModelIndex &parent) const
{
    // By Qt's convention only the cells of column 0 have children.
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
    // Goes from the last row to the first so that the rows still to be taken keep their numbers:
    // row 2 with count 3 takes 4, 3 and 2.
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
        // The root item outlives a newly loaded document and just takes over its body. The old
        // rows then match no element and are removed by the pass below.
        if (m_root->element() != body)
            m_root->setElement(body);
        update(*m_root);
    } else if (!body.isNull()) {
        m_root = new FbTreeItem(body);
        update(*m_root);
    }
}

// Before each step the rows above i already match the page. An element's item is searched from i
// on and moved up, or a new one is inserted; what is left at the end is removed. With rows A B C
// and the page holding C A D, C moves to row 0, A is in place, D is inserted at row 2, and B, now
// row 3, goes. No dataChanged is emitted for the item passed in, only for those below it.
void FbTreeModel::update(FbTreeItem &item)
{
    // Has to come before the children are visited: it clears the text to which a title child then
    // adds its own.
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
            // Taken before the child's whole subtree is refreshed, because a title inside it
            // changes the child's text too.
            const QString text = child->text();
            update(*child);
            if (child->text() != text) {
                const QModelIndex changed = createIndex(i, 0, child);
                emit dataChanged(changed, changed);
            }
        } else {
            // Made without a parent on purpose: with one, a title would add its text here and once
            // more in the update() below.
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

// Each part gives the number of the child at which the path goes on. For "HTML=1,BODY=1,DIV=2" the
// HTML part is skipped, the root yields the item of its element child 1, and that item yields the
// one of its child 2. When a step has no item the search ends with the last index found. A number
// that can't be read counts as 0.
QModelIndex FbTreeModel::index(const QString &location) const
{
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

QModelIndex FbTreeModel::move(const QModelIndex &index, int dx, int dy)
{
    FbTreeItem *owner = item(index);
    // The root can't be moved, and the page is checked here because the three moves below use it
    // without a further check.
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
    const int row = from->index(owner);
    // The section lands just below its former parent: out of a parent in row 2 it goes to row 3.
    // Taking it from the parent's own list does not shift this number.
    const int target = to->index(from) + 1;
    const QModelIndex fromIndex = parent(index);
    beginMoveRows(fromIndex, row, row, parent(fromIndex), target);
    to->insert(from->takeAt(row), target);
    endMoveRows();
    m_view->page()->push(new FbMoveLeftCmd(element), tr("Move section"));
    // Computed anew, since the index passed in still describes the old place.
    return this->index(owner);
}

QModelIndex FbTreeModel::moveRight(FbTreeItem *owner, const QModelIndex &index)
{
    FbTreeItem *from = owner->parent();
    const int row = from->index(owner);
    // For row 0 this asks for row -1, which item() answers with null.
    FbTreeItem *to = from->item(row - 1);
    const QWebElement element = owner->element();
    // The page command moves the element into its previous element sibling.
    if (row <= 0 || !to || !isSection(element) || !isSection(to->element())
        || element.previousSibling() != to->element())
        return QModelIndex();
    // The section becomes the last child of the one above it.
    const int target = to->childCount();
    beginMoveRows(parent(index), row, row, this->index(to), target);
    to->insert(from->takeAt(row), target);
    endMoveRows();
    m_view->page()->push(new FbMoveRightCmd(element), tr("Move section"));
    return this->index(owner);
}

QModelIndex FbTreeModel::moveVertical(FbTreeItem *owner, const QModelIndex &index, int dy)
{
    if (dy != -1 && dy != 1)
        return QModelIndex();
    FbTreeItem *from = owner->parent();
    const int row = from->index(owner);
    const int other = row + dy;
    if (other < 0 || other >= from->childCount())
        return QModelIndex();
    // Both directions become one operation, the lower row going up by one. Moving row 2 down takes
    // row 3 to row 2, which leaves the owner in row 3. This also fits beginMoveRows(), which for a
    // move down within one parent would want the row after the target.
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
    // Bounded because the element's position in the page may exceed the number of rows here.
    const int row = qBound(0, FbTextElement(element).childIndex(), owner->childCount());
    // The item has no parent yet, so a title's text reaches the owner's caption only with the next
    // update(), which also adds the rows below the new item.
    FbTreeItem *child = new FbTreeItem(element);
    beginInsertRows(parent, row, row);
    owner->insert(child, row);
    endInsertRows();
    return index(child);
}
