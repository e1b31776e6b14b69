/*
 * Shows the structure of the book beside a text view and turns commands on its rows into changes
 * of the page. Page signals start one-second timers: one brings the model in step with the page,
 * the other makes the row at the caret current. Insertions and pastes change the page first and
 * then add the row through append(); deletions, moves and drops go through the model, which
 * changes rows and page together. The model is created by the first updateTree(), which runs after
 * the constructor, so code here has to expect model() to be null until then.
 */
#include "fbtreeview.h"

#include "fbactions.h"
#include "fbresources.h"
#include "fbtextcommands.h"
#include "fbtextedit.h"
#include "fbtextelement.h"
#include "fbtextpage.h"
#include "fbtreeitem.h"
#include "fbtreemodel.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDebug>
#include <QDrag>
#include <QDragMoveEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QToolBar>
#include <QUndoStack>
#include <QVBoxLayout>

namespace {

// Elements of these tags have rows of their own in the tree.
bool isItemTag(const QString &tag)
{
    // The test is case-sensitive and expects tag names as the page gives them, in upper case:
    // "FB:SECTION" and "IMG" pass, while "P" fails, so paragraphs get no row.
    return tag.startsWith(QLatin1String("FB:")) || tag == QLatin1String("IMG");
}

bool isItemElement(const QWebElement &element)
{
    return isItemTag(element.tagName());
}

} // namespace

FbTreeWidget::FbTreeWidget(FbTextEdit *view, QWidget *parent)
    : QWidget(parent)
    , m_tree(new FbTreeView(view, this))
    , m_tool(new QToolBar(this))
{
    QVBoxLayout *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree);
    layout->addWidget(m_tool);
    // The tool bar gets the tree's own QAction objects, so a state set in updateActions() or a
    // shortcut is the same in bar, menu and keyboard.
    m_tree->initActions(m_tool);
}

// Wires the view but leaves it without a model. The call queued at the end runs updateTree() from
// the event loop, once the constructor has returned; a load that finishes earlier does the same
// work, and whichever comes second just updates the model it finds.
FbTreeView::FbTreeView(FbTextEdit *view, QWidget *parent)
    : QTreeView(parent)
    , m_view(view)
    , m_timerSelect(this)
    , m_timerUpdate(this)
{
    setHeaderHidden(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setSelectionMode(ExtendedSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    // InternalMove makes the base class refuse drags that come from any other widget; the model
    // then checks the identity stored in the drag as well.
    setDragDropMode(InternalMove);
    setDefaultDropAction(Qt::MoveAction);
    // A collapsed section held under a drag opens, so that a drop can reach inside it.
    setAutoExpandDelay(700);

    // Slots run in the order they were connected: after a load the tree is brought up to date
    // first, then the page's signals are connected.
    connect(m_view, &QWebView::loadFinished, this, &FbTreeView::updateTree);
    connect(m_view, &QWebView::loadFinished, this, &FbTreeView::connectPage);
    connect(this, &QAbstractItemView::activated, this, &FbTreeView::activated);
    connect(this, &QWidget::customContextMenuRequested, this, &FbTreeView::contextMenu);
    connectPage();

    m_timerSelect.setObjectName(QStringLiteral("selectTimer"));
    m_timerSelect.setInterval(1000);
    // Starting a running timer begins its second anew, so a burst of signals ends in one run:
    // changes at 0, 300 and 600 ms give a single update at about 1600 ms.
    m_timerSelect.setSingleShot(true);
    connect(&m_timerSelect, &QTimer::timeout, this, &FbTreeView::selectTree);
    m_timerUpdate.setObjectName(QStringLiteral("updateTimer"));
    m_timerUpdate.setInterval(1000);
    m_timerUpdate.setSingleShot(true);
    connect(&m_timerUpdate, &QTimer::timeout, this, &FbTreeView::updateTree);

    // Paste depends on what the clipboard holds, which can change without any change in the tree.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &FbTreeView::updateActions);
    QMetaObject::invokeMethod(this, &FbTreeView::updateTree, Qt::QueuedConnection);
}

// The format that marks a copied row. copyNode() writes it beside the plain HTML, and canPaste()
// and pasteNode() look for this one alone, so HTML copied elsewhere does not enable Paste.
QString FbTreeView::mimeType()
{
    return QStringLiteral("application/x-quillfold-element");
}

// Creates the actions once and puts some of them on `tool`, which may be null for a tree with menu
// and keys only. A second call returns at once and leaves its tool bar empty. Until the first call
// the action members are null; fillMenu() and updateActions() test one of them for that reason.
void FbTreeView::initActions(QToolBar *tool)
{
    if (actionSection)
        return;
    const auto make = [this](const QString &text, const QString &icon, void (FbTreeView::*slot)()) {
        QAction *action = new QAction(text, this);
        if (!icon.isEmpty())
            action->setIcon(themeIcon(icon));
        if (slot)
            connect(action, &QAction::triggered, this, slot);
        return action;
    };
    // WidgetShortcut limits the keys to the time the tree itself has focus, so Delete or Ctrl+C
    // typed in the text is left to the text view. The shortcut works only once the action is added
    // to the widget, which is why addAction() is called here.
    const auto bindKeys = [this](QAction *action, const QList<QKeySequence> &keys, bool low) {
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WidgetShortcut);
        if (low)
            action->setPriority(QAction::LowPriority);
        addAction(action);
    };

    actionSection
            = make(tr("&Add section"), QStringLiteral("list-add"), &FbTreeView::insertSection);
    bindKeys(actionSection, {QKeySequence(Qt::Key_Insert)}, true);
    actionTitle = make(tr("+ Title"), QString(), &FbTreeView::insertTitle);
    actionEpigraph = make(tr("+ Epigraph"), QString(), &FbTreeView::insertEpigraph);
    actionImage = make(tr("+ Image"), QString(), &FbTreeView::insertImage);
    actionAnnot = make(tr("+ Annotation"), QString(), &FbTreeView::insertAnnot);
    actionStanza = make(tr("+ Stanza"), QString(), &FbTreeView::insertStanza);
    actionAuthor = make(tr("+ Author"), QString(), &FbTreeView::insertAuthor);
    actionText = make(tr("+ Simple text"), QString(), &FbTreeView::insertText);
    actionDate = make(tr("+ Date"), QString(), &FbTreeView::insertDate);
    actionDelete = make(tr("&Delete"), QStringLiteral("list-remove"), &FbTreeView::deleteNode);
    bindKeys(actionDelete, {QKeySequence(Qt::Key_Delete)}, true);
    actionCut = make(tr("Cu&t"), QStringLiteral("edit-cut"), &FbTreeView::cutNode);
    bindKeys(actionCut, QKeySequence::keyBindings(QKeySequence::Cut), true);
    actionCopy = make(tr("&Copy"), QStringLiteral("edit-copy"), &FbTreeView::copyNode);
    bindKeys(actionCopy, QKeySequence::keyBindings(QKeySequence::Copy), true);
    actionPaste = make(tr("&Paste"), QStringLiteral("edit-paste"), &FbTreeView::pasteNode);
    bindKeys(actionPaste, QKeySequence::keyBindings(QKeySequence::Paste), true);
    actionMoveUp = make(tr("&Up"), QStringLiteral("go-up"), &FbTreeView::moveUp);
    bindKeys(actionMoveUp, {QKeySequence(Qt::CTRL + Qt::Key_Up)}, false);
    actionMoveDown = make(tr("&Down"), QStringLiteral("go-down"), &FbTreeView::moveDown);
    bindKeys(actionMoveDown, {QKeySequence(Qt::CTRL + Qt::Key_Down)}, false);
    actionMoveLeft = make(tr("&Left"), QStringLiteral("go-previous"), &FbTreeView::moveLeft);
    bindKeys(actionMoveLeft, {QKeySequence(Qt::CTRL + Qt::Key_Left)}, false);
    actionMoveRight = make(tr("&Right"), QStringLiteral("go-next"), &FbTreeView::moveRight);
    bindKeys(actionMoveRight, {QKeySequence(Qt::CTRL + Qt::Key_Right)}, false);
    updateActions();

    if (!tool)
        return;
    tool->addAction(actionSection);
    tool->addAction(actionDelete);
    tool->addSeparator();
    tool->addAction(actionMoveUp);
    tool->addAction(actionMoveDown);
    tool->addAction(actionMoveLeft);
    tool->addAction(actionMoveRight);
}

// Hides the base class's model() to give the derived type. Null before updateTree() has set the
// model, so callers test it.
FbTreeModel *FbTreeView::model() const
{
    return qobject_cast<FbTreeModel *>(QTreeView::model());
}

// Runs from the constructor and again after each load. UniqueConnection keeps the repeated calls
// from doubling a connection to the same page, while a page object not seen before gets its own.
void FbTreeView::connectPage()
{
    FbTextPage *page = m_view->page();
    if (!page)
        return;
    connect(page, &QWebPage::contentsChanged, this, &FbTreeView::contentsChanged,
            Qt::UniqueConnection);
    connect(page, &QWebPage::selectionChanged, this, &FbTreeView::selectionChanged,
            Qt::UniqueConnection);
    // Undo and redo change the index of the stack, as does a pushed command, so these too lead to
    // an update of the tree.
    connect(page->undoStack(), &QUndoStack::indexChanged, this, &FbTreeView::contentsChanged,
            Qt::UniqueConnection);
}

void FbTreeView::updateTree()
{
    if (FbTreeModel *tree = model()) {
        tree->update();
    } else {
        tree = new FbTreeModel(m_view, this);
        tree->update();
        // The model is filled before the view gets it, so the view meets a finished tree instead
        // of following its first rows one insertion at a time.
        setModel(tree);
        updateActions();
    }
    selectTree();
}

// Receives the base class's signal of the same name, whether the user activated a row or a command
// here emitted it. It is the way from tree to text: the caret goes to the row's element and the
// focus follows. selectTree() is the way back.
void FbTreeView::activated(const QModelIndex &index)
{
    // While the user works in the text, the caret stays where it is.
    if (QApplication::focusWidget() == m_view)
        return;
    FbTreeModel *tree = model();
    if (!tree)
        return;
    tree->selectText(index);
    // Typing goes on where the caret now stands.
    m_view->setFocus();
}

void FbTreeView::contentsChanged()
{
    m_timerUpdate.start();
}

void FbTreeView::selectionChanged()
{
    m_timerSelect.start();
}

// Makes the row of the element at the caret current. Called when the selection timer fires and at
// the end of updateTree(), since an update can add the row that fits the caret better.
void FbTreeView::selectTree()
{
    // While the user works in the tree, its current row stays where it is.
    if (QApplication::focusWidget() == this)
        return;
    FbTreeModel *tree = model();
    FbTextPage *page = m_view->page();
    if (!tree || !page)
        return;
    const QModelIndex index = tree->index(page->location());
    if (!index.isValid())
        return;
    // Changing the current row does not emit activated(), so the caret stays within its text
    // instead of jumping to the start of the element.
    setCurrentIndex(index);
    scrollTo(index, EnsureVisible);
}

// The item that additions apply to, with its index in `index` if asked for. With the title of a
// section current, the section is returned, so "+ Epigraph" goes into the section and not into its
// title. With no current row the result is the root item and an invalid index; null means there is
// no model yet.
FbTreeItem *FbTreeView::target(QModelIndex *index) const
{
    FbTreeModel *tree = model();
    if (!tree)
        return nullptr;
    QModelIndex current = currentIndex();
    FbTreeItem *item = tree->item(current);
    // A title offers the commands of the section, body, poem or stanza it names.
    if (item && item->parent() && FbTextElement(item->element()).isTitle()) {
        item = item->parent();
        current = tree->parent(current);
    }
    if (index)
        *index = current;
    return item;
}

// Builds the menu from the tag of target(): an addition tested with hasChild() is left out once
// the element has such a child, while epigraphs, stanzas and authors are offered again. A poem
// with a title and no date, for example, gets epigraph, stanza, author and date.
void FbTreeView::fillMenu(QMenu &menu)
{
    FbTreeItem *item = target();
    if (!item || !actionSection)
        return;
    const FbTextElement element = item->element();
    if (element.isNull())
        return;

    menu.addAction(actionSection);
    const QString tag = element.tagName();
    const QString title = QStringLiteral("FB:TITLE");
    const QString image = QStringLiteral("IMG");
    if (tag == QLatin1String("FB:BODY")) {
        if (!element.hasChild(image))
            menu.addAction(actionImage);
        if (!element.hasChild(title))
            menu.addAction(actionTitle);
        menu.addAction(actionEpigraph);
    } else if (tag == QLatin1String("FB:SECTION")) {
        if (!element.hasChild(title))
            menu.addAction(actionTitle);
        menu.addAction(actionEpigraph);
        if (!element.hasChild(image))
            menu.addAction(actionImage);
        if (!element.hasChild(QStringLiteral("FB:ANNOTATION")))
            menu.addAction(actionAnnot);
        if (!element.hasChild(QStringLiteral("FB:SECTION")))
            menu.addAction(actionText);
    } else if (tag == QLatin1String("FB:POEM")) {
        if (!element.hasChild(title))
            menu.addAction(actionTitle);
        menu.addAction(actionEpigraph);
        menu.addAction(actionStanza);
        menu.addAction(actionAuthor);
        if (!element.hasChild(QStringLiteral("FB:DATE")))
            menu.addAction(actionDate);
    } else if (tag == QLatin1String("FB:STANZA")) {
        if (!element.hasChild(title))
            menu.addAction(actionTitle);
    } else if (tag == QLatin1String("FB:EPIGRAPH") || tag == QLatin1String("FB:CITE")) {
        menu.addAction(actionAuthor);
    }

    // From here on the actions work on the current row itself, not on target(): with a title
    // current, Delete removes the title, although the additions above go to the element that holds
    // it.
    menu.addAction(actionDelete);
    menu.addSeparator();
    menu.addAction(actionCut);
    menu.addAction(actionCopy);
    menu.addAction(actionPaste);
    menu.addSeparator();
    menu.addAction(actionMoveUp);
    menu.addAction(actionMoveDown);
    menu.addAction(actionMoveLeft);
    menu.addAction(actionMoveRight);
    // The main window's Renumber Titles..., which numbers the sections selected here.
    QAction *renumber = m_view->act(actRenumberTitles);
    if (renumber && renumber->isEnabled() && element.isSection()) {
        menu.addSeparator();
        menu.addAction(renumber);
    }
}

// `pos` is in viewport coordinates and only places the menu; its contents follow the current row.
// The actions belong to the tree, so they outlive this local menu.
void FbTreeView::contextMenu(const QPoint &pos)
{
    if (!model())
        return;
    QMenu menu;
    fillMenu(menu);
    if (!menu.isEmpty())
        menu.exec(viewport()->mapToGlobal(pos));
}

// Climbs from the current element to the nearest body or section and inserts there, at most once.
// From an epigraph inside a section, the climb takes one step and stops at the section.
void FbTreeView::insertSection()
{
    FbTreeModel *tree = model();
    FbTextPage *page = m_view->page();
    if (!tree || !page)
        return;
    FbTreeItem *item = tree->item(currentIndex());
    if (!item)
        return;
    for (FbTextElement element = item->element(); !element.isNull(); element = element.parent()) {
        if (!element.isBody() && !element.isSection())
            continue;
        // The places of Insert > Section: a section that holds text gets the new one
        // after it, as its sibling.
        const FbTextElement section = page->insertSectionAt(element);
        if (section.isNull())
            return;
        // The item of the element the section went into: the climb through the page may
        // pass elements that have no item, such as the paragraph around a picture.
        const QWebElement parent = section.parent();
        FbTreeItem *owner = item;
        // The new section's parent decides the row, not the element the climb stopped at. If the
        // current section holds text, the new one becomes its sibling, so the search passes the
        // section's own item and ends at the item above it. If no item matches, no row is added
        // here and the timed update has to bring it.
        while (owner && owner->element() != parent)
            owner = owner->parent();
        if (owner)
            append(tree->index(owner), section);
        return;
    }
}

void FbTreeView::insertTitle()
{
    QModelIndex index;
    FbTreeItem *item = target(&index);
    FbTextPage *page = m_view->page();
    if (!item || !page)
        return;
    const FbTextElement element = item->element();
    // Only a body, section, poem or stanza has a title; an epigraph, for one, has none.
    if (element.isNull() || element.hasTitle() || !element.canContain(QStringLiteral("FB:TITLE")))
        return;
    // The title's row becomes current. Since target() steps from a title to its parent, a further
    // addition still goes to the same body, section, poem or stanza.
    append(index, page->appendTitle(element));
}

void FbTreeView::insertText()
{
    FbTreeItem *item = target();
    FbTextPage *page = m_view->page();
    if (!item || !page)
        return;
    const FbTextElement element = item->element();
    if (!element.isSection())
        return;
    // A paragraph at the end of the section's text, one undo step; none in a section of
    // sections, which would then hold both.
    FbTextElement paragraph = page->insertElement(element, QStringLiteral("p"), tr("Insert text"));
    // A paragraph has no row to append, so the new text is selected in the page instead.
    if (!paragraph.isNull())
        paragraph.select();
}

// The common path of the additions that differ only in tag and text. The page picks the place
// inside the target's element; a null result means nothing was inserted, and then no row is added
// either.
void FbTreeView::insertElement(const QString &tag, const QString &text, const QString &html)
{
    QModelIndex index;
    FbTreeItem *item = target(&index);
    FbTextPage *page = m_view->page();
    if (!item || !page || item->element().isNull())
        return;
    const FbTextElement element = page->insertElement(item->element(), tag, text, html);
    // Authors are paragraphs in the page; they have no row of their own.
    if (!element.isNull() && isItemElement(element))
        append(index, element);
}

void FbTreeView::insertAuthor()
{
    insertElement(QStringLiteral("text-author"), tr("Insert author"));
}

void FbTreeView::insertEpigraph()
{
    insertElement(QStringLiteral("epigraph"), tr("Insert epigraph"));
}

// The target is tested before the user is asked for a picture, and insertElement() looks it up
// again afterwards, so no item pointer is kept while the choice is open. An empty name ends the
// command without a change. The name is escaped for use inside the attribute: a&b.png is read back
// by the page as #a&b.png.
void FbTreeView::insertImage()
{
    if (!target())
        return;
    const QString name = m_view->choosePicture();
    if (name.isEmpty())
        return;
    // "#" and the name as it stands, as the reader writes a picture's source.
    const QString html
            = QStringLiteral("<img src=\"%1\"/>").arg((QLatin1Char('#') + name).toHtmlEscaped());
    insertElement(QStringLiteral("image"), tr("Insert image"), html);
}

void FbTreeView::insertAnnot()
{
    insertElement(QStringLiteral("annotation"), tr("Insert annotation"));
}

void FbTreeView::insertStanza()
{
    insertElement(QStringLiteral("stanza"), tr("Insert stanza"));
}

void FbTreeView::insertDate()
{
    insertElement(QStringLiteral("date"), tr("Insert date"));
}

// Gives an element that is already in the page its row, without waiting for the update timer, and
// moves the user there. A null element or one the model gives no row leaves the current row as it
// was.
void FbTreeView::append(const QModelIndex &parent, QWebElement element)
{
    FbTreeModel *tree = model();
    if (!tree || element.isNull())
        return;
    const QModelIndex index = tree->append(parent, element);
    if (!index.isValid())
        return;
    setCurrentIndex(index);
    // The signal has to be named with its class, because the slot of the same name in this class
    // hides it. Emitting it runs that slot, which puts the caret in the new element and the focus
    // in the text.
    emit QAbstractItemView::activated(index);
    scrollTo(index);
}

// Deletes the current row and settles which row is current next. Of three rows, deleting row 1
// leads to row 2, which then moves up to row 1; deleting row 2, the last, leads to row 1. A row
// without siblings leads to its parent.
void FbTreeView::deleteNode()
{
    FbTreeModel *tree = model();
    if (!tree)
        return;
    const QModelIndex index = currentIndex();
    const QModelIndex parent = tree->parent(index);
    const int row = index.row();
    // The row that stays current: the deleted one until the view picks its neighbour,
    // or the parent when the deleted row is its only one.
    const int rows = tree->rowCount(parent);
    const QModelIndex next = rows > 1 ? index : parent;
    // The neighbour below (above for the last row) then takes its place, as a view of
    // single selection would pick it.
    const QPersistentModelIndex neighbour
            = rows > 1 ? tree->index(row + 1 < rows ? row + 1 : row - 1, 0, parent) : QModelIndex();
    // Done while the row and its element still exist, as the caret is set from the index; after
    // removeRows() an index to the deleted row must not be used.
    emit QAbstractItemView::activated(next);
    setCurrentIndex(next);
    tree->removeRows(row, 1, parent);
    // The persistent index has followed its row through the removal, where a plain QModelIndex
    // would still hold the old row number. It is invalid when there was no sibling, and the parent
    // set above stays current.
    if (neighbour.isValid())
        setCurrentIndex(neighbour);
}

// An invalid index from the model means that the move was not possible; current row, caret and
// focus are then left alone.
void FbTreeView::moveCurrent(int dx, int dy)
{
    FbTreeModel *tree = model();
    if (!tree)
        return;
    const QModelIndex index = tree->move(currentIndex(), dx, dy);
    if (!index.isValid())
        return;
    setCurrentIndex(index);
    // Moving is work in the tree: its keys move the same row again.
    const bool here = hasFocus();
    // The slot this runs hands the focus to the text view. The focus is therefore read before the
    // signal and restored after it; otherwise a second Ctrl+Up would reach the text instead of the
    // tree.
    emit QAbstractItemView::activated(index);
    if (here)
        setFocus();
    scrollTo(index);
}

void FbTreeView::moveUp()
{
    moveCurrent(0, -1);
}

void FbTreeView::moveDown()
{
    moveCurrent(0, 1);
}

void FbTreeView::moveLeft()
{
    moveCurrent(-1, 0);
}

void FbTreeView::moveRight()
{
    moveCurrent(1, 0);
}

// Copies the current row only, even when more are selected. The clipboard gets the element as HTML
// and text for other programs and as UTF-8 under mimeType() for pasteNode(), which decodes it the
// same way.
void FbTreeView::copyNode()
{
    FbTreeModel *tree = model();
    const QModelIndex index = currentIndex();
    if (!tree || !index.isValid())
        return;
    const QWebElement element = tree->item(index)->element();
    if (element.isNull())
        return;
    const QString markup = element.toOuterXml();
    QMimeData *data = new QMimeData;
    data->setHtml(markup);
    data->setText(element.toPlainText());
    data->setData(mimeType(), markup.toUtf8());
    // The clipboard takes ownership of `data`, so it must not be deleted here.
    QApplication::clipboard()->setMimeData(data);
}

void FbTreeView::cutNode()
{
    if (!currentIndex().isValid())
        return;
    // The copy has to come first: it reads the element from the current row, which the deletion
    // removes. The clipboard holds markup, not the element, so it does not depend on the page
    // afterwards.
    copyNode();
    deleteNode();
}

// Looks at the format alone, which is cheap enough for updateActions(); whether the contents fit
// the current place is decided in pasteNode().
bool FbTreeView::canPaste() const
{
    const QMimeData *data = QApplication::clipboard()->mimeData();
    return data && data->hasFormat(mimeType());
}

// Pastes after the current row as its sibling, not into it. The script is run twice: first to
// learn the tag without inserting, then, once the tag has passed the tests, to insert. With a
// section current and a section copied, the first run gives FB:SECTION, the parent is asked
// whether it can hold one there, and the second run puts it in.
void FbTreeView::pasteNode()
{
    FbTreeModel *tree = model();
    FbTextPage *page = m_view->page();
    const QModelIndex index = currentIndex();
    if (!tree || !page || !index.isValid() || !canPaste())
        return;
    FbTextElement anchor = tree->item(index)->element();
    const FbTextElement parent = anchor.parent();
    if (parent.isNull())
        return;
    const QString markup
            = QString::fromUtf8(QApplication::clipboard()->mimeData()->data(mimeType()));
    // The markup is parsed in a document of its own, where nothing in it can run or
    // load, and must be one element of a kind the tree shows (only those are copied)
    // that FB2 allows right after the current one.
    static const QString script = readScript(QStringLiteral("tree_paste.js"));
    // `this` in the script is the anchor element. The markup goes in as a quoted string, so it
    // reaches the function as one argument whatever quotes or line breaks it contains.
    const auto paste = [&](bool insert) {
        return anchor
                .evaluateJavaScript(script + QLatin1String(";fbPasteElement(this,")
                                    + FbTextEdit::quote(markup)
                                    + QLatin1String(insert ? ",true)" : ",false)"))
                .toString();
    };
    const QString tag = paste(false);
    if (tag.isEmpty() || !isItemTag(tag) || !parent.canHoldAfter(anchor, tag)) {
        qWarning().noquote() << tr("The copied element cannot stand here.");
        return;
    }
    // A different answer from the inserting run means the element is not there as expected; no
    // undo command is pushed and no row is added.
    if (paste(true) != tag)
        return;
    // The element was inserted right after the anchor, so it is found as the next sibling. The
    // undo command is made from an element that already stands in the page.
    const FbTextElement element = anchor.nextSibling();
    page->push(new FbInsertCmd(element), tr("Paste element"));
    append(tree->parent(index), element);
}

void FbTreeView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTreeView::currentChanged(current, previous);
    updateActions();
}

// Called on a new current row, a clipboard change, the creation of the model and the end of
// initActions(). The clipboard can change before the actions exist, hence the test; the three are
// created together, so one stands for all.
void FbTreeView::updateActions()
{
    if (!actionCut)
        return;
    const bool element = currentIndex().isValid();
    actionCut->setEnabled(element);
    actionCopy->setEnabled(element);
    actionPaste->setEnabled(element && canPaste());
}

// The modifiers are compared as a whole: Ctrl+Up moves the row, but Ctrl+Shift+Up goes on to
// QTreeView. The keys handled here return before the base class, which would use Ctrl with an
// arrow to move the current row without selecting it.
void FbTreeView::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (modifiers == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Insert:
            insertSection();
            return;
        case Qt::Key_Delete:
            deleteNode();
            return;
        default:
            break;
        }
    } else if (modifiers == Qt::ControlModifier) {
        switch (event->key()) {
        case Qt::Key_Left:
            moveCurrent(-1, 0);
            return;
        case Qt::Key_Up:
            moveCurrent(0, -1);
            return;
        case Qt::Key_Right:
            moveCurrent(1, 0);
            return;
        case Qt::Key_Down:
            moveCurrent(0, 1);
            return;
        default:
            break;
        }
    }
    QTreeView::keyPressEvent(event);
}

// Passes the selection through the same steps as a drag, which leaves out rows that are not
// sections and puts the rest in document order, whatever order they were selected in. Without a
// selected section the list is empty.
QList<QWebElement> FbTreeView::selectedSections() const
{
    QList<QWebElement> sections;
    FbTreeModel *tree = model();
    if (!tree || !selectionModel())
        return sections;
    QModelIndexList rows = selectionModel()->selectedRows();
    QMimeData *data = tree->mimeData(rows);
    if (!data)
        return sections;
    for (FbTreeItem *item : tree->draggedItems(data))
        sections << item->element();
    // mimeData() hands the object to its caller; with no drag or clipboard to take it over, it is
    // deleted here.
    delete data;
    return sections;
}

// Replaces the base class's version without calling it. That one removes the dragged rows after a
// completed move, but here dropMimeData() has already moved them, and a removal would delete
// sections from the page.
void FbTreeView::startDrag(Qt::DropActions supportedActions)
{
    FbTreeModel *tree = model();
    if (!tree || !(supportedActions & Qt::MoveAction))
        return;
    QModelIndexList rows;
    for (const QModelIndex &index : selectionModel()->selectedRows()) {
        if (tree->flags(index) & Qt::ItemIsDragEnabled)
            rows << index;
    }
    QMimeData *data = tree->mimeData(rows);
    // Null when no section is among the rows. Past this point `rows` has at least one entry, which
    // rows.first() below relies on.
    if (!data)
        return;
    QDrag *drag = new QDrag(this);
    drag->setMimeData(data);
    // The row taken, as it looks in the tree, goes with the pointer.
    const QRect row = visualRect(rows.first()).intersected(viewport()->rect());
    if (!row.isEmpty()) {
        drag->setPixmap(viewport()->grab(row));
        const QPoint at = viewport()->mapFromGlobal(QCursor::pos()) - row.topLeft();
        // With several rows dragged, the pointer may be outside the first one, so the hot spot is
        // held within the picture: for a row 20 pixels high and a pointer 55 pixels below its top,
        // y becomes 19.
        drag->setHotSpot(
                QPoint(qBound(0, at.x(), row.width() - 1), qBound(0, at.y(), row.height() - 1)));
    }
    drag->exec(Qt::MoveAction, Qt::MoveAction);
    // exec() returns when the drag is over. The remembered note is cleared so that the next drag
    // can report the same refusal again.
    noteDrop(QString());
}

// Translates a pointer position into the row and parent that dropMimeData() takes. Row -1 with a
// valid parent means onto that row; over the empty area both are unset, which stands for the root.
QModelIndex FbTreeView::dropPlace(const QPoint &pos, int *row) const
{
    *row = -1;
    const QModelIndex index = indexAt(pos);
    if (!index.isValid())
        return QModelIndex();
    // The margins of QAbstractItemView: near the top or the bottom edge of a row is
    // before or after it, the rest is onto it where the row takes drops.
    const QRect rect = visualRect(index);
    // A row 22 pixels high gives a margin of 4; one of 100 would give 18 and is held to 12, one of
    // 8 would give 1 and is raised to 2. In the 22-pixel row, offsets 0 to 3 are above, 18 to 21
    // below and 4 to 17 onto it.
    const int margin = qBound(2, qRound(qreal(rect.height()) / 5.5), 12);
    bool above = pos.y() - rect.top() < margin;
    bool below = !above && rect.bottom() - pos.y() < margin;
    if (!above && !below && !(model()->flags(index) & Qt::ItemIsDropEnabled)) {
        // A row that takes no drops has no middle zone; its halves count as before and after.
        above = pos.y() < rect.center().y();
        below = !above;
    }
    // The row number names the row to insert before, so below row 2 gives 3, and above it gives 2.
    if (above || below) {
        *row = index.row() + (below ? 1 : 0);
        return index.parent();
    }
    return index;
}

// Reports a refusal once, not at each movement of the pointer. An empty text emits nothing but
// forgets the last note, so a refusal that returns after an allowed place is reported again.
void FbTreeView::noteDrop(const QString &text)
{
    if (text == m_dropNote)
        return;
    m_dropNote = text;
    if (!text.isEmpty() && m_view->page())
        emit m_view->page()->status(text);
}

void FbTreeView::dragMoveEvent(QDragMoveEvent *event)
{
    // The base class decides first whether the drop is accepted; a reason is looked up only when
    // it has refused.
    QTreeView::dragMoveEvent(event);
    FbTreeModel *tree = model();
    if (!tree || event->isAccepted())
        return noteDrop(QString());
    int row = -1;
    const QModelIndex parent = dropPlace(event->pos(), &row);
    noteDrop(tree->dropRefusal(event->mimeData(), row, parent));
}

void FbTreeView::dragLeaveEvent(QDragLeaveEvent *event)
{
    QTreeView::dragLeaveEvent(event);
    noteDrop(QString());
}

// The items are collected before the base class performs the drop: the drag holds the paths of the
// rows, and after the move those paths can lead to other rows. The item pointers are then used to
// ask the model for the new indexes.
void FbTreeView::dropEvent(QDropEvent *event)
{
    FbTreeModel *tree = model();
    const QList<FbTreeItem *> moved
            = tree ? tree->draggedItems(event->mimeData()) : QList<FbTreeItem *>();
    QTreeView::dropEvent(event);
    noteDrop(QString());
    if (!tree || !event->isAccepted() || moved.isEmpty())
        return;
    // The moved sections stay selected, the first one current.
    QItemSelection selection;
    for (FbTreeItem *item : moved) {
        const QModelIndex index = tree->index(item);
        if (index.isValid())
            selection.select(index, index);
    }
    const QModelIndex first = tree->index(moved.first());
    // NoUpdate moves the current row without touching the selection, which the next line replaces
    // as a whole. The view's own setCurrentIndex() would select the first section alone.
    selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    scrollTo(first);
}
