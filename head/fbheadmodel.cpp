/*
 * Presents the book description held in a page as a Qt item tree and records edits on the page's
 * undo stack. Indexes carry raw FbHeadItem pointers, and the items read their values from the
 * page's elements. Edits pass through push(), which raises m_pushing so that stackChanged() leaves
 * the tree alone while the edit keeps its own rows in step. Any other movement of the stack
 * deletes the items and loads them anew, so no index or item pointer may be kept across it.
 * Dropped picture files take another way in: they are handed to the function set by
 * setCoverFileSetter().
 */
#include "fbheadmodel.h"

#include "fbheadcommands.h"
#include "fbheaditem.h"
#include "fbschemaelement.h"
#include "fbnetworkaccessmanager.h"
#include "fbsafesvg.h"
#include "fbstore.h"
#include "fbtextedit.h"
#include "fbtextpage.h"

#include <QImage>
#include <QMimeData>
#include <QPixmap>

#include <QUndoStack>
#include <QWebFrame>
#include <QWebPage>
#include <QtDebug>

namespace {

// The cast makes the call go to page() as QWebView declares it. A null view gives a null page,
// which the model accepts as an empty tree.
QWebPage *pageOf(FbTextEdit *view)
{
    return view ? static_cast<QWebView *>(view)->page() : nullptr;
}

// The ranges are those XML gives for the first character of a name, less the colon: the `fb:`
// prefix is put on by the code that builds the markup, so a name may not bring one.
bool isNameStart(uint c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (c >= 0xC0 && c <= 0xD6)
            || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D)
            || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D)
            || (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF)
            || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF)
            || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

// Digits, '-' and '.' are good from the second character on: "title-info" passes, "1st" does not.
bool isNameChar(uint c)
{
    return isNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7
            || (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// One setter for all models of the program. While it is null, isCoverTarget() refuses every item,
// which keeps dropMimeData() from calling through a null pointer.
FbHeadModel::CoverFileSetter coverFileSetter = nullptr;

// Gives the name as the schema spells it: "FB:LAST-NAME" becomes "last-name". Unlike FbHeadItem,
// it leaves "img" as it is.
QString localName(const QWebElement &element)
{
    QString name = element.tagName().toLower();
    if (name.startsWith(QLatin1String("fb:")))
        name.remove(0, 3);
    return name;
}

} // namespace

bool FbHeadModel::isElementName(const QString &name)
{
    // Whole code points are needed here: in UTF-16 a character above 0xFFFF is two surrogates, and
    // neither falls in the accepted ranges.
    const QVector<uint> chars = name.toUcs4();
    if (chars.isEmpty() || !isNameStart(chars.first()))
        return false;
    for (uint c : chars) {
        if (!isNameChar(c))
            return false;
    }
    return true;
}

FbHeadModel::FbHeadModel(FbTextEdit *view, QObject *parent)
    : FbHeadModel(pageOf(view), parent)
{
    m_view = view;
}

FbHeadModel::FbHeadModel(QWebPage *page, QObject *parent)
    : QAbstractItemModel(parent)
    , m_view(nullptr)
    , m_page(page)
    , m_root(nullptr)
    , m_pushing(false)
{
    // No reset signals are needed for this first load, as no view can be attached yet.
    load();
    if (m_page)
        connect(m_page->undoStack(), &QUndoStack::indexChanged, this, &FbHeadModel::stackChanged);
}

FbHeadModel::~FbHeadModel()
{
    delete m_root;
}

// Expects m_root to be null or already deleted, since it overwrites the pointer. Without a page or
// a description m_root stays as it was, and a null root makes the model empty.
void FbHeadModel::load()
{
    if (!m_page)
        return;
    // The backslash escapes the colon, which a CSS selector would otherwise read as the start of a
    // pseudo-class.
    const QWebElement description
            = m_page->mainFrame()->documentElement().findFirst(QStringLiteral("fb\\:description"));
    if (!description.isNull())
        m_root = new FbHeadItem(description);
}

void FbHeadModel::stackChanged()
{
    // Our own edits keep the items up to date; anything else may have changed the
    // description under us.
    if (m_pushing)
        return;
    // The items must die between the begin and end calls: views drop their indexes on the reset,
    // and those point at the items deleted here.
    beginResetModel();
    delete m_root;
    m_root = nullptr;
    load();
    endResetModel();
}

// Takes ownership of the command. With no page there is no stack, so the command is run once and
// deleted, and the edit cannot be undone.
void FbHeadModel::push(QUndoCommand *command, const QString &text)
{
    if (!m_page) {
        command->redo();
        delete command;
        return;
    }
    QUndoStack *stack = m_page->undoStack();
    // The flag has to cover endMacro() too, because closing the outermost macro moves the stack's
    // index and so emits indexChanged.
    m_pushing = true;
    stack->beginMacro(text);
    stack->push(command);
    stack->endMacro();
    m_pushing = false;
}

FbHeadItem *FbHeadModel::item(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<FbHeadItem *>(index.internalPointer()) : nullptr;
}

// The row is looked up in the parent's list at each call, so it stays right after siblings come
// and go. The root has no parent and is row 0.
QModelIndex FbHeadModel::indexOf(FbHeadItem *item, int column) const
{
    if (!item)
        return QModelIndex();
    FbHeadItem *parent = item->parent();
    return createIndex(parent ? parent->index(item) : 0, column, item);
}

QModelIndex FbHeadModel::index(int row, int column, const QModelIndex &parent) const
{
    // Column 3 is not shown but answers the documentation for the status bar.
    if (!m_root || row < 0 || column < 0 || column > 3)
        return QModelIndex();
    // The description itself is the single top row; its children start one level below.
    if (!parent.isValid())
        return row == 0 ? createIndex(0, column, m_root) : QModelIndex();
    FbHeadItem *owner = item(parent);
    FbHeadItem *child = owner ? owner->item(row) : nullptr;
    return child ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex FbHeadModel::parent(const QModelIndex &child) const
{
    FbHeadItem *it = item(child);
    return it ? indexOf(it->parent()) : QModelIndex();
}

int FbHeadModel::rowCount(const QModelIndex &parent) const
{
    // By Qt's convention children hang on column 0, so cells of the other columns report none.
    if (parent.column() > 0)
        return 0;
    if (!parent.isValid())
        return m_root ? 1 : 0;
    FbHeadItem *owner = item(parent);
    return owner ? owner->childCount() : 0;
}

int FbHeadModel::columnCount(const QModelIndex &) const
{
    return 3;
}

QVariant FbHeadModel::data(const QModelIndex &index, int role) const
{
    if (role == Qt::DecorationRole && index.column() == 1)
        return thumbnail(item(index));
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    FbHeadItem *it = item(index);
    return it ? QVariant(it->data(index.column())) : QVariant();
}

// Answers an empty value for whatever is not a cover picture, and for a picture that is not in the
// store or cannot be decoded.
QVariant FbHeadModel::thumbnail(FbHeadItem *it) const
{
    // The cover's pictures show a small copy of themselves, from the book's own store.
    if (!it || it->name() != QLatin1String("image") || !it->parent()
        || it->parent()->name() != QLatin1String("coverpage"))
        return QVariant();
    auto *page = qobject_cast<FbTextPage *>(m_page.data());
    FbStore *store = page && page->manager() ? page->manager()->store() : nullptr;
    const QString href = it->text();
    // A reference inside the book starts with '#': "#cover.jpg" looks up "cover.jpg". Other
    // addresses get no picture.
    FbBinary *binary = store && href.startsWith(QLatin1Char('#')) ? store->find(href.mid(1)) : nullptr;
    if (!binary)
        return QVariant();
    // With the hash in the key, a picture replaced under the same name misses the old entry and is
    // drawn afresh.
    const QString key = binary->name() + QLatin1Char('/') + binary->hash();
    auto cached = m_thumbnails.constFind(key);
    if (cached == m_thumbnails.constEnd()) {
        // An SVG cover is drawn from the copy that names nothing outside the book.
        QImage image = QImage::fromData(FbSafeSvg::forViews(binary->data()));
        // Fits the picture into the square with its proportions kept: 600x800 becomes 36x48.
        if (!image.isNull())
            image = image.scaled(QSize(48, 48), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // A picture that failed to decode is stored as a null pixmap, so it is not decoded again
        // at each repaint.
        cached = m_thumbnails.insert(key, QPixmap::fromImage(image));
    }
    return cached->isNull() ? QVariant() : QVariant(*cached);
}

bool FbHeadModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // This test also covers an invalid index, which has no flags, so the item below cannot be
    // null.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    FbHeadItem *it = item(index);
    const QString text = value.toString();
    const bool sub = index.column() == 2;
    // Closing an editor without a change counts as success but leaves no undo step.
    if ((sub ? it->sub() : it->text()) == text)
        return true;

    // An empty attribute name stands for the element's content, as with a first name; a sequence's
    // value goes to its "name" attribute instead.
    const QString attribute = sub ? it->subAttribute() : it->textAttribute();
    push(new FbHeadValueCmd(it->element(), attribute, text, sub), tr("Edit description"));
    emit dataChanged(index, index);
    // An author or a cover shows the values of its children.
    if (FbHeadItem *owner = it->parent()) {
        // One level up is enough, because text() of an author or a cover reads direct children.
        const QModelIndex ownerValue = indexOf(owner, 1);
        emit dataChanged(ownerValue, ownerValue);
    }
    return true;
}

QVariant FbHeadModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case 0:
        return tr("Key");
    case 1:
        return tr("Value");
    case 2:
        return tr("Extra");
    default:
        return QVariant();
    }
}

Qt::ItemFlags FbHeadModel::flags(const QModelIndex &index) const
{
    FbHeadItem *it = item(index);
    if (!it)
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (isCoverTarget(it))
        result |= Qt::ItemIsDropEnabled;
    // The value depends on the schema, the extra column on the kind having an extra attribute
    // (genre, date, sequence). The key in column 0 is not editable.
    const bool editable = (index.column() == 1 && it->declaration().canEdit())
            || (index.column() == 2 && it->canEditSub());
    if (editable)
        result |= Qt::ItemIsEditable;
    return result;
}

// Finds the first child of that name. An invalid parent means the top level, where the description
// is the one row, so a failed lookup can be passed on to the next: searching it for "coverpage"
// again gives an invalid index.
QModelIndex FbHeadModel::childIndex(const QModelIndex &parent, const QString &name) const
{
    for (int row = 0; row < rowCount(parent); ++row) {
        const QModelIndex child = index(row, 0, parent);
        if (item(child) && item(child)->name() == name)
            return child;
    }
    return QModelIndex();
}

QString FbHeadModel::cover() const
{
    const QModelIndex info = childIndex(index(0, 0), QStringLiteral("title-info"));
    const QModelIndex page = childIndex(info, QStringLiteral("coverpage"));
    const QModelIndex image = childIndex(page, QStringLiteral("image"));
    const QString href = item(image) ? item(image)->text() : QString();
    return href.startsWith(QLatin1Char('#')) ? href.mid(1) : QString();
}

// Builds whatever is missing on the way to the picture. Each append and the final value are
// separate undo steps, so a book with no title-info gets four, and elements already added stay if
// a later step fails.
bool FbHeadModel::setCover(const QString &picture)
{
    const QModelIndex description = index(0, 0);
    if (!description.isValid())
        return false;
    QModelIndex info = childIndex(description, QStringLiteral("title-info"));
    if (!info.isValid())
        info = append(description, QStringLiteral("title-info"));
    QModelIndex page = childIndex(info, QStringLiteral("coverpage"));
    if (!page.isValid())
        page = append(info, QStringLiteral("coverpage"));
    QModelIndex image = childIndex(page, QStringLiteral("image"));
    if (!image.isValid())
        image = append(page, QStringLiteral("image"));
    if (!image.isValid())
        return false;
    // The indexes found so far are in column 0; the reference is the value in column 1.
    return setData(index(image.row(), 1, page), QLatin1Char('#') + picture);
}

QModelIndex FbHeadModel::append(const QModelIndex &parent, const QString &name)
{
    FbHeadItem *owner = item(parent);
    if (!owner)
        return QModelIndex();
    if (!isElementName(name)) {
        qWarning() << tr("Not a valid element name:") << name;
        return QModelIndex();
    }
    // Also refuses an element that is already there as often as the schema permits, such as a
    // second one where the maximum is 1.
    if (!owner->allowedChildren().contains(name)) {
        qWarning() << tr("The schema does not allow this element here:") << name;
        return QModelIndex();
    }
    // Must be asked before the element exists, since views want the row announced first. It agrees
    // with the place FbHeadItem::append() picks because both rely on nextItem().
    const int row = owner->insertRow(name);
    beginInsertRows(indexOf(owner), row, row);
    FbHeadItem *child = owner->append(name);
    endInsertRows();
    // The element is already in the page when its command is made. The child pointer is still good
    // afterwards, since a reset is held off during the push.
    push(new FbHeadInsertCmd(child->element()), tr("Append %1").arg(name));
    return createIndex(row, 0, child);
}

void FbHeadModel::remove(const QModelIndex &index)
{
    FbHeadItem *it = item(index);
    FbHeadItem *owner = it ? it->parent() : nullptr;
    // The description has no parent item and so cannot be deleted.
    if (!owner)
        return;
    const int row = owner->index(it);
    beginRemoveRows(indexOf(owner), row, row);
    push(new FbHeadRemoveCmd(it->element()), tr("Delete %1").arg(it->name()));
    // The item goes last, because the command and its title still read from it. takeItem() leaves
    // the page alone; that part belongs to the command.
    owner->takeItem(row);
    endRemoveRows();
}

// Sets several child elements, such as the names of an author, as one undo step. An empty value
// removes the child, a missing one is created, and children not named in `fields` are left as they
// are.
bool FbHeadModel::setFields(const QModelIndex &index, const QMap<QString, QString> &fields)
{
    FbHeadItem *it = item(index);
    if (!it)
        return false;

    QStringList order;
    it->declaration().childNames(order);
    QStringList names = fields.keys();
    // A name the schema does not list has index -1, which as uint is the largest value and sorts
    // last.
    std::stable_sort(names.begin(), names.end(), [&order](const QString &a, const QString &b) {
        return uint(order.indexOf(a)) < uint(order.indexOf(b));
    });

    // A handle to the same element of the page, not a copy of its content.
    QWebElement element = it->element();
    QUndoCommand *command = new QUndoCommand(tr("Edit %1").arg(it->name()));
    for (const QString &name : names) {
        // The name is pasted into markup below, so one that is not a plain element name is
        // skipped.
        if (!isElementName(name))
            continue;
        const QString value = fields.value(name).simplified();
        QWebElement child;
        for (QWebElement e = element.firstChild(); !e.isNull(); e = e.nextSibling()) {
            if (localName(e) == name) {
                child = e;
                break;
            }
        }
        if (!child.isNull()) {
            // Commands created with `command` as parent are owned by it and run with it as one
            // step. A difference in white space alone makes none.
            if (value.isEmpty())
                new FbHeadRemoveCmd(child, command);
            else if (child.toPlainText().simplified() != value)
                new FbHeadValueCmd(child, QString(), value, false, command);
            continue;
        }
        if (value.isEmpty())
            continue;
        // A new field goes before the first child that the schema puts after it.
        const uint rank = uint(order.indexOf(name));
        QWebElement next;
        for (QWebElement e = element.firstChild(); !e.isNull(); e = e.nextSibling()) {
            const int other = order.indexOf(localName(e));
            // Children unknown to the schema are passed over. With the order first-name,
            // middle-name, last-name, a new middle-name has rank 1 and goes before last-name,
            // whose index is 2.
            if (other >= 0 && uint(other) > rank) {
                next = e;
                break;
            }
        }
        const QString markup = QStringLiteral("<fb:%1></fb:%1>").arg(name);
        if (next.isNull()) {
            element.appendInside(markup);
            child = element.lastChild();
        } else {
            next.prependOutside(markup);
            child = next.previousSibling();
        }
        // Set as plain text, so that '<' or '&' in a value is not parsed as markup, and before the
        // command is made for the finished element.
        child.setPlainText(value);
        new FbHeadInsertCmd(child, command);
    }

    // No child command means the page was not touched either, as each insertion above adds one; an
    // empty undo step is avoided.
    if (command->childCount() == 0) {
        delete command;
        return true;
    }

    const QModelIndex first = indexOf(it);
    // Several rows may come, go or change at once, so all child rows are withdrawn before the push
    // and announced again after it, instead of tracking each one.
    if (it->childCount() > 0) {
        beginRemoveRows(first, 0, it->childCount() - 1);
        it->clear();
        endRemoveRows();
    }
    push(command, command->text());
    // The number of rows must be announced before they exist. A temporary item on the same element
    // counts them by the same rules as rebuild().
    const int count = FbHeadItem(element).childCount();
    if (count > 0) {
        beginInsertRows(first, 0, count - 1);
        it->rebuild();
        endInsertRows();
    }
    const QModelIndex value = indexOf(it, 1);
    emit dataChanged(value, value);
    return true;
}

// Replaces the whole content of an element. Rows are not updated, so it suits elements whose
// content gives no child items: annotation and history.
bool FbHeadModel::setMarkup(const QModelIndex &index, const QString &markup)
{
    FbHeadItem *it = item(index);
    if (!it)
        return false;
    if (it->element().toInnerXml() == markup)
        return true;
    push(new FbHeadMarkupCmd(it->element(), markup), tr("Edit %1").arg(it->name()));
    const QModelIndex value = indexOf(it, 1);
    emit dataChanged(value, value);
    return true;
}

void FbHeadModel::setCoverFileSetter(CoverFileSetter setter)
{
    coverFileSetter = setter;
}

bool FbHeadModel::isCoverTarget(FbHeadItem *it) const
{
    // Without a view there is nothing to hand to the setter, so a model made from a bare page
    // takes no drops.
    if (!it || !m_view || !coverFileSetter)
        return false;
    FbHeadItem *owner = it->parent();
    if (it->name() == QLatin1String("coverpage"))
        return owner && owner->name() == QLatin1String("title-info");
    // A picture is a target when its coverpage is, which the recursion settles one level up.
    if (it->name() == QLatin1String("image"))
        return owner && owner->name() == QLatin1String("coverpage") && isCoverTarget(owner);
    // A book without a cover takes one on its title information's row.
    if (it->name() != QLatin1String("title-info") || !owner || owner != m_root)
        return false;
    // Once there is a coverpage, its own row and its pictures take the drop.
    for (int row = 0; row < it->childCount(); ++row) {
        if (it->item(row)->name() == QLatin1String("coverpage"))
            return false;
    }
    return true;
}

FbHeadItem *FbHeadModel::dropTarget(int row, const QModelIndex &parent) const
{
    // Only a drop on an item (row -1) is meant for it; one between two rows (next to a
    // row that takes no drop) is for none.
    return row < 0 ? item(parent) : nullptr;
}

QStringList FbHeadModel::mimeTypes() const
{
    return {QStringLiteral("text/uri-list")};
}

Qt::DropActions FbHeadModel::supportedDropActions() const
{
    // The file is copied into the book; a move would have the file manager delete it.
    return Qt::CopyAction | Qt::LinkAction;
}

bool FbHeadModel::canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int,
                                  const QModelIndex &parent) const
{
    // The number of files and where they lie are left to dropMimeData(), which can tell the user
    // why a drop was refused.
    if (!data || !data->hasUrls() || !(action & supportedDropActions()))
        return false;
    return isCoverTarget(dropTarget(row, parent));
}

bool FbHeadModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                               const QModelIndex &parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1) {
        emit status(tr("Drop one picture file to make it the cover."));
        return false;
    }
    // Only a file of this computer: a book never makes the program reach the network.
    if (!urls.first().isLocalFile()) {
        emit status(tr("Only a picture file of this computer can be the cover."));
        return false;
    }
    QString reason;
    // The model changes no rows here itself; the setter gets the view and the local path, and the
    // reason it gives on failure goes to the status signal.
    if (!coverFileSetter(m_view, urls.first().toLocalFile(), &reason)) {
        emit status(reason);
        return false;
    }
    return true;
}
