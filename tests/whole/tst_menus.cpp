/*
 * Drives a real main window through QtTest, one data row for each view mode. Tables give the
 * expected effects, serving modes and needed starting state of the entries; walk() collects the
 * live actions and looks them up there. check() brings about the state and tests whether the entry
 * is enabled, then trigger() fires it and compares a snapshot taken before with later ones.
 * Meanwhile a repeating timer closes modal windows, so a dialog with its own event loop cannot
 * hold up the walk. Mismatches gather in m_problems and fail the row only at its end; a null
 * m_window means the window has gone and stops the walk.
 */
#include "fbapplication.h"
#include "fbcodeedit.h"
#include "fbheadedit.h"
#include "fbmaindock.h"
#include "fbmainwindow.h"
#include "fbtestsupport.h"
#include "fbtextedit.h"
#include "fbtextpage.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QClipboard>
#include <QDialog>
#include <QDockWidget>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QUndoStack>
#include <QWebElement>
#include <QWebFrame>
#include <QtTest>

#include <functional>
#include <memory>

// Walks every menu of a main window holding a real book, in each view mode, and
// triggers every entry: each one must do what it is there for (change the text, the
// undo stack, the mode, a panel, a check mark, the clipboard, the zoom, the file, open a
// window or a dialog) or be disabled where it has nothing to do. Dialogs are answered by
// closing them; that they came up is what counts.

namespace {

// What an entry is expected to change; an entry passes when one of its kinds changed.
enum Effect {
    // The bits 0 to 11 follow the order of the names in effectNames(); a new kind needs a bit, a
    // name there and a test in changes(). Nothing is bit 12, outside that range, because it is
    // never a change that was seen.
    Markup = 0x1,
    Undo = 0x2,
    Mode = 0x4,
    Dock = 0x8,
    Checked = 0x10,
    Clipboard = 0x20,
    Zoom = 0x40,
    Window = 0x80,
    Dialog = 0x100,
    Status = 0x200,
    File = 0x400,
    Recent = 0x800,
    // The mode action of the current mode: choosing it changes nothing.
    Nothing = 0x1000
};

// The view modes in which an entry is enabled.
enum Modes { InText = 0x1, InHead = 0x2, InXml = 0x4, Everywhere = 0x7 };

// The state an entry needs before it is triggered.
enum Prep {
    // The order matters: prepare() compares with TreeMiddle, and only the values before it get the
    // standard clipboard text. A new preparation that must keep the clipboard belongs after
    // TreeMiddle.
    NoPrep,
    SelectWord, // a word of the text selected
    CaretInText, // the caret in a paragraph of a section
    Edited, // a change that can be undone
    EditUndone, // a change undone, to redo
    ClipboardText, // text on the clipboard, the caret in a paragraph
    BoldWord, // a word selected and made bold
    SelectParagraphs, // two paragraphs of a section selected
    SelectSectionText, // all the text of a section that holds no sections selected
    CaretInSubsection, // the caret in a nested section
    CaretInPoem, // the caret in a verse
    CaretInCite, // the caret in a citation
    PoemWithoutDate, // the caret in a poem that has no date
    ZoomedIn, // the view zoomed in
    OtherWindowActive, // another window is the active one
    FileOverwritten, // the book's file holds something else
    TreeMiddle, // the contents panel's current item is a top-level section in the middle
    TreeNested, // the contents panel's current item is a nested section
    TreeUntitled, // ... a section without a title
    TreePoem, // ... a poem without a date
    TreeCite, // ... a citation
    HeadAuthor, // the description view's current item is an author
    HeadEmail // ... an author's e-mail address
};

// One row of the tables below. The walks test contains() before they take a row with value(),
// because the empty row returned for an unknown key has no effect bits and could never pass.
struct Expect
{
    // Effect bits joined with |, of which one is enough. File | Dialog is 0x500, so Save passes
    // when the file is written as well as when a question comes up.
    int effects;
    // Modes bits. Only check() reads them; the walks of the context menu, the panel and the
    // description view run in a single mode and use just the effects and the preparation.
    int modes;
    Prep prep;
};

// Both paths are relative to the corpus folder. init() copies the files, so the walk writes to its
// own copies.
const char book[] = "fictionbook-java/test.fb2";
const char other[] = "crengine-ng/structured-doc.fb2";

QString effectNames(int effects)
{
    // The index is the bit number: effects 0x101 has bits 0 and 8 set and gives "markup, dialog".
    // The loop bound of 12 must grow with this list.
    static const char *const names[]
            = {"markup", "undo",   "mode",   "dock",   "check mark", "clipboard",
               "zoom",   "window", "dialog", "status", "file",       "recent files"};
    QStringList result;
    for (int bit = 0; bit < 12; ++bit) {
        if (effects & (1 << bit))
            result << QLatin1String(names[bit]);
    }
    return result.isEmpty() ? QStringLiteral("nothing") : result.join(QLatin1String(", "));
}

// Takes the text by value, since remove() changes it in place. "&Edit" becomes "Edit", so the
// tables need not follow the choice of mnemonics.
QString stripped(QString text)
{
    return text.remove(QLatin1Char('&'));
}

// The expected effect of every entry of the main window's menus, by menu path.
const QHash<QString, Expect> &menuTable()
{
    // Keys are captions joined by slashes, without mnemonics. The entries for recent files are the
    // exception: their captions depend on the temporary folder, so recentName() gives them fixed
    // names. walk() goes from the menus to this table, so a new menu entry fails the test until it
    // has a row here.
    static const QHash<QString, Expect> table = {
            {"File/New", {Window, Everywhere, NoPrep}},
            {"File/Open...", {Dialog, Everywhere, NoPrep}},
            // The book's file was changed behind the window's back: Save asks before it
            // writes over it.
            {"File/Save", {File | Dialog, Everywhere, FileOverwritten}},
            {"File/Save As...", {Dialog, Everywhere, NoPrep}},
            {"File/Export/EPUB...", {Dialog, Everywhere, NoPrep}},
            {"File/Import...", {Dialog, Everywhere, NoPrep}},
            {"File/Open Recent/this book", {Window, Everywhere, OtherWindowActive}},
            {"File/Open Recent/another book", {Window, Everywhere, NoPrep}},
            {"File/Open Recent/a missing book", {Dialog | Recent, Everywhere, NoPrep}},
            {"File/Open Recent/Clear list", {Recent, Everywhere, NoPrep}},
            {"File/Close", {Dialog | Window, Everywhere, NoPrep}},
            {"File/Exit", {Dialog | Window, Everywhere, NoPrep}},
            {"Edit/Undo", {Undo | Markup, Everywhere, Edited}},
            {"Edit/Redo", {Undo | Markup, Everywhere, EditUndone}},
            // In the description view Cut and Paste need an editable cell; the walk's
            // current row there, the description, is not one.
            {"Edit/Cut", {Clipboard, InText | InXml, SelectWord}},
            {"Edit/Copy", {Clipboard, Everywhere, SelectWord}},
            {"Edit/Paste", {Markup, InText | InXml, ClipboardText}},
            {"Edit/Paste (no style)", {Markup, InText, ClipboardText}},
            {"Edit/Find...", {Dialog, Everywhere, NoPrep}},
            {"Edit/Replace...", {Dialog, Everywhere, NoPrep}},
            {"Edit/Book annotation...", {Dialog, InText | InHead, NoPrep}},
            {"Edit/Book Cover...", {Dialog, InText | InHead, NoPrep}},
            {"Tools/Make Notes from Markers...", {Dialog, InText, NoPrep}},
            {"Edit/Check...", {Status, Everywhere, NoPrep}},
            {"Edit/Check Spelling as You Type", {Checked, InText, NoPrep}},
            {"Edit/Next Misspelling", {Status, InText, NoPrep}},
            // The dictionaries the system has (hunspell-en-us and hunspell-ru).
            {"Edit/Spelling Language/American English (United States)", {Status, InText, NoPrep}},
            {"Edit/Spelling Language/Русский (Россия)", {Status, InText, NoPrep}},
            {"Edit/Settings", {Dialog, Everywhere, NoPrep}},
            {"Insert/Image", {Dialog, InText, CaretInText}},
            {"Insert/Footnote", {Dialog, InText, SelectWord}},
            {"Insert/Hyperlink", {Dialog, InText, SelectWord}},
            {"Insert/Body", {Markup, InText, CaretInText}},
            {"Insert/Section", {Markup, InText, CaretInText}},
            {"Insert/Title", {Markup, InText, CaretInText}},
            {"Insert/Epigraph", {Markup, InText, CaretInText}},
            {"Insert/Annotation", {Markup, InText, CaretInText}},
            {"Insert/Subtitle", {Markup, InText, CaretInText}},
            {"Insert/Cite", {Markup, InText, CaretInText}},
            {"Insert/Poem", {Markup, InText, CaretInText}},
            {"Insert/Stanza", {Markup, InText, CaretInPoem}},
            {"Insert/Author", {Markup, InText, CaretInCite}},
            {"Insert/Date", {Markup, InText, PoemWithoutDate}},
            {"Insert/Simple text", {Markup, InText, CaretInText}},
            {"Insert/Paragraph", {Markup, InText, CaretInText}},
            {"Format/Clear format", {Markup, InText, BoldWord}},
            {"Format/Bold", {Markup, InText, SelectWord}},
            {"Format/Italic", {Markup, InText, SelectWord}},
            {"Format/Strikethrough", {Markup, InText, SelectWord}},
            {"Format/Superscript", {Markup, InText, SelectWord}},
            {"Format/Subscript", {Markup, InText, SelectWord}},
            {"Format/Code", {Markup, InText, SelectWord}},
            {"Format/Create section", {Markup, InText, SelectSectionText}},
            {"Format/Remove section", {Markup, InText, CaretInSubsection}},
            {"Format/Make title", {Markup, InText, SelectParagraphs}},
            // Refused with a note in the status bar where the caret has no next part.
            {"Format/Split Section", {Dialog | Status, InText, SelectParagraphs}},
            {"Format/Merge with Next Section", {Markup | Status, InText, SelectParagraphs}},
            // The caret's section and those beside it, or a note when it is in none.
            {"Format/Renumber Titles...", {Dialog | Status, InText, SelectParagraphs}},
            {"Tools/Clean Up...", {Dialog, InText, NoPrep}},
            {"View/Text", {Mode, Everywhere, NoPrep}},
            {"View/Head", {Mode, Everywhere, NoPrep}},
            {"View/XML", {Mode, Everywhere, NoPrep}},
            {"View/Zoom in", {Zoom, InText | InXml, NoPrep}},
            {"View/Zoom out", {Zoom, InText | InXml, NoPrep}},
            {"View/Zoom original", {Zoom, InText | InXml, ZoomedIn}},
            {"View/Contents", {Dock, InText, NoPrep}},
            {"View/Pictures", {Dock, InText, NoPrep}},
            {"View/Footnotes", {Dock, InText, NoPrep}},
            {"View/Problems", {Dock, InText, NoPrep}},
            {"View/Web inspector", {Dock, InText, NoPrep}},
            {"Help/About", {Dialog, Everywhere, NoPrep}},
            {"Help/About Qt", {Dialog, Everywhere, NoPrep}},
    };
    return table;
}

// The text view's context menu holds the page's own editing actions.
const QHash<int, Expect> &contextTable()
{
    // Keyed by the number of the page's action and not by its caption; walkContextMenu() finds
    // that number by comparing action pointers.
    static const QHash<int, Expect> table = {
            {QWebPage::RemoveFormat, {Markup, InText, BoldWord}},
            {QWebPage::ToggleBold, {Markup, InText, SelectWord}},
            {QWebPage::ToggleItalic, {Markup, InText, SelectWord}},
            {QWebPage::ToggleStrikethrough, {Markup, InText, SelectWord}},
            {QWebPage::ToggleSuperscript, {Markup, InText, SelectWord}},
            {QWebPage::ToggleSubscript, {Markup, InText, SelectWord}},
            {QWebPage::Cut, {Clipboard, InText, SelectWord}},
            {QWebPage::Copy, {Clipboard, InText, SelectWord}},
            {QWebPage::Paste, {Markup, InText, ClipboardText}},
            {QWebPage::PasteAndMatchStyle, {Markup, InText, ClipboardText}},
    };
    return table;
}

// The contents panel's commands, by their text, with the tree item they need.
const QHash<QString, Expect> &panelTable()
{
    // Several commands here change the tree that the next one works on, so each row names a kind
    // of item and prepare() looks for one afresh before each command.
    static const QHash<QString, Expect> table = {
            {"Add section", {Markup, InText, TreeMiddle}},
            {"+ Title", {Markup, InText, TreeUntitled}},
            {"+ Epigraph", {Markup, InText, TreeMiddle}},
            {"+ Image", {Dialog | Markup, InText, TreeMiddle}},
            {"+ Annotation", {Markup, InText, TreeMiddle}},
            {"+ Stanza", {Markup, InText, TreePoem}},
            {"+ Author", {Markup, InText, TreeCite}},
            {"+ Simple text", {Markup, InText, TreeMiddle}},
            {"+ Date", {Markup, InText, TreePoem}},
            {"Delete", {Markup, InText, TreeMiddle}},
            {"Cut", {Markup | Clipboard, InText, TreeMiddle}},
            {"Copy", {Clipboard, InText, TreeMiddle}},
            {"Paste", {Markup, InText, TreeMiddle}},
            {"Up", {Markup, InText, TreeMiddle}},
            {"Down", {Markup, InText, TreeMiddle}},
            {"Left", {Markup, InText, TreeNested}},
            {"Right", {Markup, InText, TreeMiddle}},
    };
    return table;
}

// The description view's own commands (its context menu and toolbar), by the first word
// of their text: Undo and Redo carry the name of the step.
const QHash<QString, Expect> &headTable()
{
    // Undo and Redo have no preparation of their own. They count on steps left behind by what was
    // triggered before them and are reported as disabled when there are none.
    static const QHash<QString, Expect> table = {
            {"Append", {Dialog | Markup, InHead, HeadAuthor}},
            {"Delete", {Markup, InHead, HeadEmail}},
            {"Undo", {Undo | Markup, InHead, NoPrep}},
            {"Redo", {Undo | Markup, InHead, NoPrep}},
    };
    return table;
}

// What the effects are judged by, copied at one moment. trigger() takes one before the entry and
// further ones while it waits, and changes() turns the differences into Effect bits.
struct Snapshot
{
    QString html;
    QString xml;
    int undoIndex = 0;
    int undoCount = 0;
    // The XML view's document counts its own undo steps, apart from the page's undo stack. Both
    // are kept, so Undo is noticed in whichever view did the work.
    int xmlUndo = 0;
    int xmlRedo = 0;
    int mode = 0;
    QStringList docks;
    QStringList checked;
    QString clipboard;
    qreal zoom = 0;
    qreal xmlFont = 0;
    int windows = 0;
    // Compared by address only and never followed, because the window may be deleted while the
    // snapshot still exists.
    QWidget *active = nullptr;
    QString status;
    QByteArray file;
    QStringList recent;
};

// Hidden windows are left out, so a window that has closed but still waits for its deletion no
// longer counts. The result is a list of its own, which lets callers delete windows while they
// loop over it.
QList<FbMainWindow *> mainWindows()
{
    QList<FbMainWindow *> windows;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *window = qobject_cast<FbMainWindow *>(widget);
        if (window && window->isVisible())
            windows << window;
    }
    return windows;
}

// The menus' own actions, depth first, with their menu path ("Edit/Cut").
void collect(QMenu *menu, const QString &path, QList<QPair<QString, QAction *>> &into)
{
    // Gives menus that are filled on opening the chance to fill themselves without being shown.
    // This may replace their actions, so pointers from an earlier collection need not be valid
    // afterwards.
    emit menu->aboutToShow();
    for (QAction *action : menu->actions()) {
        if (action->isSeparator())
            continue;
        // An empty starting path gives names with a leading slash, such as "/Copy";
        // walkContextMenu() relies on it when it puts "context menu" in front.
        const QString name = path + QLatin1Char('/') + stripped(action->text());
        if (action->menu())
            collect(action->menu(), name, into);
        else
            into.append({name, action});
    }
}

} // namespace

// One object serves the three rows of walk_data(). initTestCase() runs once, while init() and
// cleanup() surround each row, so what must not leak from one mode into the next is reset there or
// at the start of walk().
class TestMenus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void walk_data();
    void walk();

private:
    // Looked up on each call and not stored. m_window must not be null, so code that runs after a
    // trigger tests it first.
    FbMainDock *dock() const { return m_window->findChild<FbMainDock *>(); }
    FbTextPage *page() const { return dock()->textEdit()->page(); }
    Snapshot snapshot() const;
    int changes(const Snapshot &before, const Snapshot &after) const;
    bool prepare(Prep prep);
    bool selectInPage(const QString &script);
    bool selectInXml(const QString &text, bool select);
    QString recentName(const QString &path) const;
    void check(const QString &name, QAction *action, const Expect &expect);
    void trigger(const QString &name, QAction *action, const Expect &expect);
    void walkContextMenu();
    void walkPanel();
    void walkHead();
    void restoreMode();
    void closeOthers();
    void answerModals();

    // Holds the copies of the books. Resetting it in init() deletes the folder of the previous row
    // together with whatever was written there.
    QScopedPointer<QTemporaryDir> m_dir;
    QString m_book;
    QString m_other;
    QString m_missing;
    // Becomes null by itself when the window is deleted, and trigger() clears it when the window
    // has merely closed. The loops of the walk take null as the sign to stop.
    QPointer<FbMainWindow> m_window;
    // The mode of the current row. prepare() picks the view to work in by it, and restoreMode()
    // returns to it after each triggered entry.
    int m_mode = 0;
    QTimer m_answerer;
    // Class and title of the modal windows met since trigger() last cleared the list. That it is
    // not empty is what sets the Dialog bit.
    QStringList m_modals;
    QStringList m_problems;
    QStringList m_checkedNames;
    // Guarded pointers, since a menu that is rebuilt may delete its actions while the snapshots go
    // on reading this list.
    QList<QPointer<QAction>> m_checkable;
    // Set by walkPanel(). While it is null, the Tree preparations report that there is no item to
    // use.
    QPointer<QTreeView> m_tree;
};

void TestMenus::initTestCase()
{
    FB_REQUIRE_CORPUS();
    connect(&m_answerer, &QTimer::timeout, this, &TestMenus::answerModals);
    // Runs for the whole test and also fires inside the event loops of dialogs and menus, which is
    // where it is needed: the code that triggered the entry is still waiting there.
    m_answerer.start(30);
}

void TestMenus::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    // Removes what the previous row stored, so a mode starts from the program's defaults and from
    // the recent files written below.
    QSettings().clear();
    const QString corpus = FbTest::sharedDir() + QStringLiteral("/corpus/");
    m_book = m_dir->filePath(QStringLiteral("book.fb2"));
    m_other = m_dir->filePath(QStringLiteral("other.fb2"));
    m_missing = m_dir->filePath(QStringLiteral("missing.fb2"));
    QVERIFY(QFile::copy(corpus + QLatin1String(book), m_book));
    QVERIFY(QFile::copy(corpus + QLatin1String(other), m_other));
    // QFile::copy() takes over the permissions of the source. From a read-only corpus the copies
    // would be read-only too, and neither Save nor the FileOverwritten preparation could write to
    // the book.
    QFile::setPermissions(m_book, QFile::ReadOwner | QFile::WriteOwner);
    QFile::setPermissions(m_other, QFile::ReadOwner | QFile::WriteOwner);
    // The existing book goes in under its canonical path, the form recentName() compares with. The
    // missing one keeps its plain path, because canonicalFilePath() returns an empty string for a
    // file that does not exist.
    QSettings().setValue(QStringLiteral("recentFiles"),
                         QStringList{QFileInfo(m_other).canonicalFilePath(), m_missing});
    m_problems.clear();
}

void TestMenus::cleanup()
{
    for (FbMainWindow *window : mainWindows()) {
        // Closed without the question about saving.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        delete window;
    }
    // Carries out deletions that were only posted, as for a window that closed itself during the
    // walk, so that it does not live on into the next row.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Closes whatever modal window is up, after noting it: the walk only needs to know that
// it appeared. A question about unsaved changes is answered with Cancel.
void TestMenus::answerModals()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible())
        return;
    // Noted before it is closed, because closing lets the waiting trigger() go on. A window that
    // stays open past one tick is listed again, which does no harm: only an empty list has a
    // meaning.
    m_modals << QString::fromLatin1(modal->metaObject()->className()) + QLatin1Char(':')
                    + modal->windowTitle();
    // Must come before the test for QDialog, which a message box would pass as well; it would then
    // be rejected without its Cancel button being used.
    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
        if (QAbstractButton *cancel = box->button(QMessageBox::Cancel))
            cancel->click();
        else
            box->reject();
        // Handles one window per tick. If another modal window lies beneath this one, the next
        // tick, 30 ms later, finds it as the active one.
        return;
    }
    if (auto *dialog = qobject_cast<QDialog *>(modal))
        dialog->reject();
    else
        modal->close();
}

// Reads the page, the XML view, the panels and the book's file directly, without changing them. If
// the window has no dock, the default values come back.
Snapshot TestMenus::snapshot() const
{
    Snapshot s;
    FbMainDock *d = dock();
    if (!d)
        return s;
    s.html = page()->mainFrame()->toHtml();
    s.xml = d->codeEdit()->toPlainText();
    s.undoIndex = page()->undoStack()->index();
    s.undoCount = page()->undoStack()->count();
    s.xmlUndo = d->codeEdit()->document()->availableUndoSteps();
    s.xmlRedo = d->codeEdit()->document()->availableRedoSteps();
    s.mode = d->mode();
    for (QDockWidget *panel : m_window->findChildren<QDockWidget *>()) {
        if (panel->isVisible())
            s.docks << panel->windowTitle();
    }
    // Sorted so that two lists differ only when a panel was shown or hidden, not when
    // findChildren() returns the panels in another order.
    s.docks.sort();
    // One "0" or "1" for each action, in the order of m_checkable. An action that has been deleted
    // counts as unchecked, so the list keeps its length.
    for (const QPointer<QAction> &action : m_checkable)
        s.checked << QString::number(action && action->isChecked());
    s.clipboard = QApplication::clipboard()->text();
    s.zoom = d->textEdit()->zoomFactor();
    // The text view's zoom is a factor while the XML view's shows in its font size, so both are
    // recorded and either one counts as Zoom.
    s.xmlFont = d->codeEdit()->font().pointSizeF();
    s.windows = mainWindows().size();
    s.active = QApplication::activeWindow();
    s.status = m_window->statusBar()->currentMessage();
    // Read from the disk each time: the File effect means that the book's own file changed, so a
    // save under another name would not show here.
    s.file = FbTest::readFile(m_book);
    s.recent = FbMainWindow::recentFiles();
    return s;
}

// Joins a bit for each kind that differs. Undoing a typed word moves the undo index and alters the
// page, which gives Undo | Markup, or 0x3. Changes that a row does not expect are reported in the
// log but do not fail it.
int TestMenus::changes(const Snapshot &a, const Snapshot &b) const
{
    int result = 0;
    if (a.html != b.html || a.xml != b.xml)
        result |= Markup;
    if (a.undoIndex != b.undoIndex || a.undoCount != b.undoCount || a.xmlUndo != b.xmlUndo
        || a.xmlRedo != b.xmlRedo)
        result |= Undo;
    if (a.mode != b.mode)
        result |= Mode;
    if (a.docks != b.docks)
        result |= Dock;
    if (a.checked != b.checked)
        result |= Checked;
    if (a.clipboard != b.clipboard)
        result |= Clipboard;
    if (!qFuzzyCompare(a.zoom, b.zoom) || !qFuzzyCompare(a.xmlFont, b.xmlFont))
        result |= Zoom;
    // Activation counts only when it goes to the walked window. That is how choosing the book that
    // is already open shows: no window is added, but this one comes back in front of the one
    // opened by OtherWindowActive.
    if (a.windows != b.windows || (a.active != b.active && b.active == m_window))
        result |= Window;
    // A message that merely runs out leaves an empty status bar and is not an effect. The same
    // message shown again is not noticed either, since only the texts are compared.
    if (a.status != b.status && !b.status.isEmpty())
        result |= Status;
    if (a.file != b.file)
        result |= File;
    if (a.recent != b.recent)
        result |= Recent;
    return result;
}

// The script must end in true. A script that fails gives an invalid value, which reads as false.
// The pending events run before the return, so that whatever follows the selection through the
// event loop is up to date when the entry is tested.
bool TestMenus::selectInPage(const QString &script)
{
    const QVariant done = page()->mainFrame()->evaluateJavaScript(script);
    QCoreApplication::processEvents();
    return done.toBool();
}

// Puts the XML view's cursor on `text` (selecting it when `select` is set).
bool TestMenus::selectInXml(const QString &text, bool select)
{
    FbCodeEdit *code = dock()->codeEdit();
    // Searches from the start of the document and ignores case. A match comes back as a selection,
    // a failure as a null cursor.
    QTextCursor cursor = code->document()->find(text);
    if (cursor.isNull())
        return false;
    // Moving the position without keeping the anchor drops the selection and leaves the caret just
    // behind the text found.
    if (!select)
        cursor.setPosition(cursor.selectionEnd());
    code->setTextCursor(cursor);
    return true;
}

namespace {

// Page scripts of the walk: each puts the selection somewhere and says whether it could.
QString rangeScript(const QString &body)
{
    // The body runs inside the function: it sets both ends of r, or leaves early with "return
    // false" and so keeps the old selection. The selection is replaced only after the body has
    // succeeded.
    return QStringLiteral("(function(){var s=window.getSelection();var r=document.createRange();"
                          "%1;s.removeAllRanges();s.addRange(r);return true;})()")
            .arg(body);
}

QString caretIn(const QString &selector)
{
    // The selector lands between single quotes, so it must not contain one. collapse(false) puts
    // the caret at the end of the element's contents.
    return rangeScript(QStringLiteral("var e=document.querySelector('%1');if(!e)return false;"
                                      "r.selectNodeContents(e);r.collapse(false)")
                               .arg(selector));
}

} // namespace

// Brings about the state an entry needs and returns false when the book has no place for it. It
// runs before trigger() takes its first snapshot, so changes made here are not mistaken for
// effects. The standard clipboard text differs from what Cut and Copy take, so copying the same
// word twice in a row still shows as a change.
bool TestMenus::prepare(Prep prep)
{
    // The contents panel keeps what it copied on the clipboard, for its Paste.
    if (prep < TreeMiddle)
        QApplication::clipboard()->setText(QStringLiteral("clipboard before the entry"));
    const bool xml = m_mode == FbMainDock::ModeXml;
    FbCodeEdit *code = dock()->codeEdit();
    // Escaped twice: the C++ literal gives two backslashes to the script, whose own string keeps
    // one, and the selector then reads the colon as part of the tag name. The other selectors work
    // the same way.
    const QString firstText = QStringLiteral("fb\\\\:section#section1 > p");
    switch (prep) {
    case NoPrep:
        return true;
    case SelectWord:
        // Takes the first match in the XML text. Beneath it, the page script selects characters 2
        // to 7 of the longest text, so "Section 1" would give "ction". The minimum length of 8
        // leaves text on both sides of the selection.
        if (xml)
            return selectInXml(QStringLiteral("Content"), true);
        // Part of the longest piece of text of an ordinary paragraph; earlier entries may
        // have split or wrapped the others.
        return selectInPage(rangeScript(QStringLiteral(
                "var w=document.createTreeWalker(document.querySelector('fb\\\\:body'),"
                "NodeFilter.SHOW_TEXT,null,false);var t=null;"
                "while(w.nextNode()){var n=w.currentNode;if(n.parentNode.tagName=='P'&&"
                "!n.parentNode.getAttribute('fb:class')&&(!t||n.length>t.length))t=n;}"
                "if(!t||t.length<8)return false;r.setStart(t,2);r.setEnd(t,7)")));
    case CaretInText:
        return xml ? selectInXml(QStringLiteral("Content"), false)
                   : selectInPage(caretIn(firstText));
    case Edited:
    case EditUndone:
        if (xml) {
            if (!selectInXml(QStringLiteral("Content"), false))
                return false;
            // Typed through a cursor of the document, so that it becomes an undo step; replacing
            // the whole text would clear the undo history.
            code->textCursor().insertText(QStringLiteral(" typed"));
            if (prep == EditUndone)
                code->undo();
            return true;
        }
        if (!selectInPage(caretIn(firstText)))
            return false;
        // An editing command and not a direct change of the elements, because only the former
        // leaves a step to undo.
        page()->mainFrame()->evaluateJavaScript(
                QStringLiteral("document.execCommand('insertText',false,' typed')"));
        if (prep == EditUndone)
            page()->undoStack()->undo();
        return true;
    case ClipboardText:
        if (xml ? !selectInXml(QStringLiteral("Content"), false)
                : !selectInPage(caretIn(firstText)))
            return false;
        // Replaces the standard text set at the top, so what appears on the page or in the XML is
        // the text of this preparation.
        QApplication::clipboard()->setText(QStringLiteral("pasted by the walk"));
        return true;
    case BoldWord:
        // Selects the word by the same rule as the format entries. The selection outlives the bold
        // command, so the entry that clears formats works on exactly this word.
        if (!prepare(SelectWord))
            return false;
        page()->mainFrame()->evaluateJavaScript(
                QStringLiteral("document.execCommand('bold',false,null)"));
        return true;
    // The selector finds the second paragraph of a pair and previousElementSibling gives the
    // first. Pairs with an empty paragraph are passed over. If the loop runs to its end, i equals
    // the length and the script reports failure.
    case SelectParagraphs:
        // Two neighbouring paragraphs of any section.
        return selectInPage(rangeScript(
                QStringLiteral("var e=document.querySelectorAll("
                               "'fb\\\\:section > p:not([fb\\\\:class]) + p:not([fb\\\\:class])');"
                               "for(var i=0;i<e.length;++i){var a=e[i].previousElementSibling;"
                               "if(a.firstChild&&e[i].firstChild){r.setStart(a.firstChild,0);"
                               "r.setEnd(e[i],e[i].childNodes.length);break;}}"
                               "if(i===e.length)return false")));
    // Passes over sections that contain sections, and those with nothing after their title,
    // epigraph or annotation. Tag names are compared in capitals, as tagName gives them for these
    // elements.
    case SelectSectionText:
        // A new section keeps the book valid only around the whole text of a section:
        // from the first child after the heading to the last one.
        return selectInPage(rangeScript(QStringLiteral(
                "var e=document.querySelectorAll('body > fb\\\\:body fb\\\\:section');"
                "for(var i=0;i<e.length;++i){var c=e[i].children,a=null;"
                "if(e[i].querySelector('fb\\\\:section'))continue;"
                "for(var j=0;j<c.length&&!a;++j)if(!/^FB:(TITLE|EPIGRAPH|ANNOTATION)$/.test("
                "c[j].tagName))a=c[j];var b=c[c.length-1];"
                "if(a&&a.firstChild&&b.lastChild){r.setStart(a.firstChild,0);"
                "r.setEnd(b,b.childNodes.length);break;}}if(i===e.length)return false")));
    case CaretInSubsection:
        // The innermost one: dissolving it leaves its title as a subtitle among text.
        return selectInPage(caretIn(QStringLiteral(
                "fb\\\\:section#header-test fb\\\\:section fb\\\\:section fb\\\\:title p")));
    case CaretInPoem:
        return selectInPage(caretIn(QStringLiteral("fb\\\\:stanza p")));
    case CaretInCite:
        return selectInPage(caretIn(QStringLiteral("fb\\\\:section#cite-test fb\\\\:cite > p")));
    // The dates are removed directly in the page. This is part of the preparation, so only the
    // date that the entry adds can count as its effect.
    case PoemWithoutDate:
        // The book's poems all have their date: one is taken away first.
        return selectInPage(rangeScript(
                QStringLiteral("var p=document.querySelector('fb\\\\:poem');if(!p)return false;"
                               "var d=p.querySelectorAll('fb\\\\:date');for(var i=0;i<d.length;++i)"
                               "d[i].parentNode.removeChild(d[i]);"
                               "var v=p.querySelector('fb\\\\:stanza p');if(!v)return false;"
                               "r.selectNodeContents(v);r.collapse(false)")));
    case ZoomedIn:
        if (xml)
            code->zoomIn();
        else
            dock()->textEdit()->setZoomFactor(dock()->textEdit()->zoomFactor() * 1.5);
        return true;
    case OtherWindowActive: {
        auto *other = new QWidget;
        other->setAttribute(Qt::WA_DeleteOnClose);
        other->setWindowTitle(QStringLiteral("another window"));
        other->show();
        other->activateWindow();
        // The helper window closes and deletes itself. Up to 3 of the 5 seconds may go into
        // waiting for its activation, which leaves the 2 seconds trigger() allows for an effect.
        // closeOthers() does not touch it, since it is not a main window.
        QTimer::singleShot(5000, other, &QWidget::close);
        // Activation is up to the window system and arrives later. Without the wait, the snapshot
        // could still see the main window as active, and its return to the front would not show.
        return QTest::qWaitFor([other] { return QApplication::activeWindow() == other; }, 3000);
    }
    case FileOverwritten: {
        // Opening for writing empties the file first. It is closed and flushed as the function
        // returns, so the foreign text is on the disk before Save is triggered.
        QFile file(m_book);
        return file.open(QIODevice::WriteOnly) && file.write("overwritten") > 0;
    }
    case HeadAuthor:
    case HeadEmail: {
        QTreeView *head = static_cast<QTreeView *>(dock()->headEdit());
        QAbstractItemModel *model = head->model();
        if (!model)
            return false;
        // A part of the caption is enough and case is ignored, so "mail" finds "E-mail" and
        // "email" alike.
        const QString wanted
                = prep == HeadAuthor ? QStringLiteral("author") : QStringLiteral("mail");
        QModelIndex target;
        // Goes through the rows depth first until one fits. A std::function is used because the
        // lambda calls itself; its references stay valid, since it is only called within this
        // block.
        std::function<void(const QModelIndex &)> search = [&](const QModelIndex &parent) {
            for (int row = 0; row < model->rowCount(parent) && !target.isValid(); ++row) {
                const QModelIndex index = model->index(row, 0, parent);
                if (index.data().toString().contains(wanted, Qt::CaseInsensitive))
                    target = index;
                else
                    search(index);
            }
        };
        search(QModelIndex());
        if (!target.isValid())
            return false;
        head->setCurrentIndex(target);
        head->setFocus();
        return true;
    }
    case TreeMiddle:
    case TreeNested:
    case TreeUntitled:
    case TreePoem:
    case TreeCite: {
        // The book's poems all have their date: one is taken away first.
        if (prep == TreePoem && !prepare(PoemWithoutDate))
            return false;
        // The tree follows the page a second after each change.
        QTest::qWait(1100);
        QTreeView *tree = m_tree;
        if (!tree || !tree->model())
            return false;
        QAbstractItemModel *model = tree->model();
        // Items of the contents tree are told apart by the tag their text starts with, as in
        // "<section>" followed by the title.
        const auto kind = [model](const QModelIndex &index, const char *tag) {
            return index.data().toString().startsWith(QLatin1String(tag));
        };
        const auto wanted = [&](const QModelIndex &index) {
            const QString text = index.data().toString();
            switch (prep) {
            case TreeNested:
                return kind(index, "<section>")
                        && (text.contains(QLatin1String("Header 2"))
                            || text.contains(QLatin1String("Header 3")));
            // Only direct children are looked at: a section whose subsections have titles still
            // counts as untitled.
            case TreeUntitled:
                if (!kind(index, "<section>"))
                    return false;
                for (int row = 0; row < model->rowCount(index); ++row) {
                    if (kind(model->index(row, 0, index), "<title>"))
                        return false;
                }
                return true;
            case TreePoem:
                return kind(index, "<poem>");
            case TreeCite:
                return kind(index, "<cite>");
            // TreeMiddle is the one value that arrives here. Several titles are accepted because
            // Delete and Cut work on this item too: once one of these sections is gone, the search
            // finds another.
            default:
                return kind(index, "<section>")
                        && (text.contains(QLatin1String("Paragraph test"))
                            || text.contains(QLatin1String("Empty line test"))
                            || text.contains(QLatin1String("Epigraph test"))
                            || text.contains(QLatin1String("Image test")));
            }
        };
        QModelIndex target;
        // Depth first through the whole tree, for the first item that fits.
        std::function<void(const QModelIndex &)> search = [&](const QModelIndex &parent) {
            for (int row = 0; row < model->rowCount(parent) && !target.isValid(); ++row) {
                const QModelIndex index = model->index(row, 0, parent);
                if (wanted(index))
                    target = index;
                else
                    search(index);
            }
        };
        search(QModelIndex());
        if (!target.isValid())
            return false;
        // The commands act on the current item, so it must be set before the caller asks whether
        // the action is enabled.
        tree->setCurrentIndex(target);
        tree->setFocus();
        return true;
    }
    }
    return false;
}

// Turns the path stored in a recent entry into the fixed name used in menuTable(). A path it does
// not know comes back unchanged and is then reported as not being in the table.
QString TestMenus::recentName(const QString &path) const
{
    if (path == QFileInfo(m_book).canonicalFilePath())
        return QStringLiteral("this book");
    if (path == QFileInfo(m_other).canonicalFilePath())
        return QStringLiteral("another book");
    // Compared as it was written to the settings; a canonical path cannot be had for a file that
    // does not exist.
    if (path == m_missing)
        return QStringLiteral("a missing book");
    return path;
}

// Deletes main windows that an entry opened, without asking about changes. Otherwise they would be
// counted in the next snapshots and could take the activation from the walked window.
void TestMenus::closeOthers()
{
    for (FbMainWindow *window : mainWindows()) {
        if (window != m_window) {
            window->setAttribute(Qt::WA_DeleteOnClose, false);
            delete window;
        }
    }
}

void TestMenus::restoreMode()
{
    if (!m_window || dock()->mode() == m_mode)
        return;
    // Leaving the XML view reads its text back into the page.
    const bool reads = dock()->mode() == FbMainDock::ModeXml;
    // Connected before the switch, so that a load that begins and ends during it is not lost.
    QSignalSpy loaded(page(), &QWebPage::loadFinished);
    dock()->switchMode(m_mode);
    if (reads)
        loaded.wait(5000);
}

// Tests both sides: an entry must be enabled in the modes that serve it and disabled in the
// others. The state is prepared before isEnabled() is read, because it may depend on the selection
// or the clipboard; where the entry is not wanted, nothing is prepared.
void TestMenus::check(const QString &name, QAction *action, const Expect &expect)
{
    if (!m_window)
        return;
    const int mode = m_mode == FbMainDock::ModeText ? InText
            : m_mode == FbMainDock::ModeHead        ? InHead
                                                    : InXml;
    // Insert/Poem has InText, 0x1. In the XML mode the bit is 0x4, the result is false, and the
    // entry is expected to be disabled.
    const bool wanted = expect.modes & mode;
    if (wanted && !prepare(expect.prep)) {
        m_problems << name + QStringLiteral(": the book gives no place to try it");
        return;
    }
    // An entry counts as enabled only when the menus above it are.
    bool enabled = action->isEnabled();
    // An action may sit in toolbars as well; only the menus among its widgets have a say here.
    for (QWidget *widget : action->associatedWidgets()) {
        if (auto *menu = qobject_cast<QMenu *>(widget))
            enabled = enabled && menu->isEnabled() && menu->menuAction()->isEnabled();
    }
    if (!wanted) {
        if (enabled)
            m_problems << name + QStringLiteral(": enabled in a mode that does not serve it");
        return;
    }
    if (!enabled) {
        m_problems << name + QStringLiteral(": disabled");
        return;
    }
    trigger(name, action, expect);
}

// Fires one action and waits until an expected effect shows. When it returns, the window is back
// in the row's mode and other main windows are closed, or m_window is null because the window went
// away.
void TestMenus::trigger(const QString &name, QAction *action, const Expect &expect)
{
    const Snapshot before = snapshot();
    // Cleared right before the trigger, so that a dialog of the previous entry cannot pass as one
    // of this entry.
    m_modals.clear();
    QSignalSpy loaded(page(), &QWebPage::loadFinished);
    // May return late: a dialog with its own event loop holds this call until answerModals() has
    // closed it. By then the window itself can be gone, hence the tests of m_window from here on.
    action->trigger();
    // Leaving the XML view reads its text into the page; that ends before the next entry.
    if (m_window && dock()->mode() != FbMainDock::ModeXml && before.mode == FbMainDock::ModeXml
        && loaded.isEmpty())
        loaded.wait(5000);
    int seen = 0;
    // Compares with the first snapshot anew at each poll, so seen holds the latest difference and
    // not a sum of passing ones. A window that has closed ends the wait at once.
    const auto observe = [&] {
        if (!m_window || !m_window->isVisible())
            return true;
        seen = changes(before, snapshot()) | (m_modals.isEmpty() ? 0 : Dialog);
        return (seen & expect.effects) != 0;
    };
    bool done;
    // Here the absence of change is the result, so there is nothing to wait for but a short time
    // in which a change could show. Check marks and status messages are tolerated: 0x210 passes,
    // while a switch of mode, 0x4, does not.
    if (expect.effects == Nothing) {
        QTest::qWait(100);
        observe();
        done = (seen & ~(Checked | Status)) == 0;
    } else {
        // Polls for up to 2 seconds, since some effects arrive only through the event loop. One
        // expected bit ends the wait.
        done = QTest::qWaitFor(observe, 2000);
    }
    if (!m_window || !m_window->isVisible()) {
        // The window itself went away (Close, Exit): that is its effect.
        if (!(expect.effects & Window))
            m_problems << name + QStringLiteral(": the window closed");
        // Cleared also when the window is merely hidden, because the callers only test for null
        // before they go on.
        m_window = nullptr;
        return;
    }
    if (!done) {
        m_problems << name
                        + (expect.effects == Nothing
                                   ? QStringLiteral(": changed %1").arg(effectNames(seen))
                                   : QStringLiteral(": had no effect"));
    }
    qInfo("%s: %s%s", qPrintable(name), qPrintable(effectNames(seen)),
          m_modals.isEmpty() ? "" : qPrintable(QLatin1String(" (") + m_modals.join(", ") + ')'));
    closeOthers();
    restoreMode();
}

// Chooses the entries from the real popup menu. It collects action numbers first, because each
// opening brings up a menu anew and pointers to an earlier one may have died with it.
void TestMenus::walkContextMenu()
{
    FbTextEdit *view = dock()->textEdit();
    // Reads the menu once, then opens it again for every entry and chooses that entry.
    QList<int> entries;
    const auto openMenu = [this, view](std::function<void(QMenu *)> choose) {
        // Shared and not a plain local, since the timer may fire after openMenu() has returned,
        // when a reference to a local would point nowhere.
        auto shown = std::make_shared<bool>(false);
        // Must be started before the signal is emitted: while the menu is open, the emit does not
        // return, and only the timer gets to act on it.
        QTimer::singleShot(50, this, [shown, choose] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            *shown = true;
            choose(menu);
        });
        emit view->customContextMenuRequested(view->rect().center());
        // The menu runs its own loop until it is closed; an answer that comes after
        // it has returned finds no menu.
        QTest::qWait(100);
        return *shown;
    };
    const bool listed = openMenu([&](QMenu *menu) {
        QList<QPair<QString, QAction *>> all;
        collect(menu, QString(), all);
        for (const auto &item : qAsConst(all)) {
            int found = -1;
            // Looks the action up by its pointer among the page's actions. If none is the same
            // object, the menu holds an entry that is not the page's own, which is reported.
            for (int webAction = 0; webAction < QWebPage::WebActionCount; ++webAction) {
                if (page()->action(QWebPage::WebAction(webAction)) == item.second)
                    found = webAction;
            }
            if (found < 0)
                m_problems << QStringLiteral("context menu") + item.first
                                + QStringLiteral(": not an action of the page");
            else
                entries << found;
        }
        menu->close();
    });
    if (!listed) {
        m_problems << QStringLiteral("context menu: did not open");
        return;
    }
    for (int webAction : qAsConst(entries)) {
        QAction *action = page()->action(QWebPage::WebAction(webAction));
        const QString name = QStringLiteral("context menu/") + stripped(action->text());
        if (!contextTable().contains(webAction)) {
            m_problems << name + QStringLiteral(": not in the table of the walk");
            continue;
        }
        const Expect expect = contextTable().value(webAction);
        if (!prepare(expect.prep)) {
            m_problems << name + QStringLiteral(": the book gives no place to try it");
            continue;
        }
        if (!action->isEnabled()) {
            m_problems << name + QStringLiteral(": disabled");
            continue;
        }
        const Snapshot before = snapshot();
        // Closes the menu first, so that the action works with the page and not with an open popup
        // in front. The action belongs to the page and therefore outlives the menu.
        openMenu([action](QMenu *menu) {
            menu->close();
            action->trigger();
        });
        int seen = 0;
        // The same wait as in trigger(), but without dialogs or closing windows.
        if (!QTest::qWaitFor(
                    [&] {
                        seen = changes(before, snapshot());
                        return (seen & expect.effects) != 0;
                    },
                    2000))
            m_problems << name + QStringLiteral(": had no effect");
        qInfo("%s: %s", qPrintable(name), qPrintable(effectNames(seen)));
    }
}

void TestMenus::walkPanel()
{
    // The contents panel, when the program has one: its toolbar and its context menu.
    QTreeView *tree = nullptr;
    // The panel may come up a little after it was asked for. The result is not needed: tree stays
    // null when no such panel shows, and the walk of it is then left out.
    QTest::qWaitFor(
            [&] {
                for (QDockWidget *panel : m_window->findChildren<QDockWidget *>()) {
                    if (panel->isVisible() && panel->windowTitle() == QLatin1String("Contents"))
                        tree = panel->findChild<QTreeView *>();
                }
                return tree != nullptr;
            },
            2000);
    QStringList titles;
    for (QDockWidget *panel : m_window->findChildren<QDockWidget *>())
        titles << panel->windowTitle() + (panel->isVisible() ? "" : " (hidden)");
    qInfo("panels: %s", qPrintable(titles.join(", ")));
    m_tree = tree;
    if (!tree)
        return;
    // Guarded, because a command may lead to other actions being deleted; those are passed over
    // when their turn comes.
    QList<QPair<QString, QPointer<QAction>>> entries;
    for (QToolBar *bar : tree->parentWidget()->findChildren<QToolBar *>()) {
        for (QAction *action : bar->actions()) {
            if (!action->isSeparator())
                entries.append({stripped(action->text()), action});
        }
    }
    // Adds the actions the tree owns, which its context menu can offer. Those already found in a
    // toolbar are recognised by pointer, so a command is not run twice, and actions without text
    // are ignored.
    for (QAction *action : tree->findChildren<QAction *>()) {
        bool known = false;
        for (const auto &entry : qAsConst(entries))
            known |= entry.second == action;
        if (!known && !action->text().isEmpty())
            entries.append({stripped(action->text()), action});
    }
    for (const auto &entry : qAsConst(entries)) {
        const QString name = QStringLiteral("contents panel/") + entry.first;
        if (!entry.second)
            continue;
        if (!panelTable().contains(entry.first)) {
            m_problems << name + QStringLiteral(": not in the table of the walk");
            continue;
        }
        const Expect expect = panelTable().value(entry.first);
        if (!prepare(expect.prep)) {
            m_problems << name + QStringLiteral(": no item to try it on");
            continue;
        }
        if (!entry.second->isEnabled()) {
            m_problems << name + QStringLiteral(": disabled");
            continue;
        }
        trigger(name, entry.second, expect);
        if (!m_window)
            return;
    }
}

void TestMenus::walkHead()
{
    QWidget *head = static_cast<QWidget *>(dock()->headEdit());
    // A copy of the list, so the loop keeps its course if a command changes the view's actions.
    const QList<QAction *> actions = head->actions();
    for (QAction *action : actions) {
        if (action->isSeparator())
            continue;
        const QString text = stripped(action->text());
        const QString name = QStringLiteral("description view/") + text;
        // "Undo" followed by the name of a step is cut down to "Undo". The name in the reports
        // keeps the whole text.
        const QString word = text.section(QLatin1Char(' '), 0, 0);
        if (!headTable().contains(word)) {
            m_problems << name + QStringLiteral(": not in the table of the walk");
            continue;
        }
        const Expect expect = headTable().value(word);
        if (!prepare(expect.prep)) {
            m_problems << name + QStringLiteral(": no item to try it on");
            continue;
        }
        if (!action->isEnabled()) {
            m_problems << name + QStringLiteral(": disabled");
            continue;
        }
        trigger(name, action, expect);
        if (!m_window)
            return;
    }
}

void TestMenus::walk_data()
{
    QTest::addColumn<int>("mode");
    // Stored as int, the type of the column and the one QFETCH asks for in walk().
    QTest::newRow("text mode") << int(FbMainDock::ModeText);
    QTest::newRow("description mode") << int(FbMainDock::ModeHead);
    QTest::newRow("XML mode") << int(FbMainDock::ModeXml);
}

// Opens the book in the row's mode, fixes the order of the entries and runs them one after the
// other in the same window. Later entries therefore meet a book that earlier ones have changed,
// which is why the preparations search for a fitting place.
void TestMenus::walk()
{
    QFETCH(int, mode);
    m_mode = mode;
    m_window = new FbMainWindow(m_book);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QVERIFY2(QTest::qWaitFor(
                     [this] {
                         return page()->mainFrame()->toPlainText().contains(
                                 QStringLiteral("Section 1. Content."));
                     },
                     10000),
             "the book was not shown");
    // The start of a book is shown while the rest still comes in; the views change
    // once it is whole.
    QVERIFY(QTest::qWaitFor([this] { return !dock()->isLoading(); }, 10000));
    if (mode != FbMainDock::ModeText) {
        dock()->switchMode(mode);
        QCOMPARE(dock()->mode(), mode);
    }
    // Matters in the XML mode only: the preparations there search this text, and with an empty
    // view they would all fail for the wrong reason.
    QVERIFY(!dock()->codeEdit()->toPlainText().isEmpty() || mode != FbMainDock::ModeXml);

    QList<QPair<QString, QAction *>> all;
    for (QAction *menu : m_window->menuBar()->actions()) {
        if (menu->menu())
            collect(menu->menu(), stripped(menu->text()), all);
    }
    // Filled before the first trigger, since snapshot() reads it; the same list must serve both
    // snapshots of a comparison.
    m_checkable.clear();
    for (const auto &item : qAsConst(all)) {
        if (item.second->isCheckable())
            m_checkable << item.second;
    }
    // Paths and recent entries are looked up again before each trigger: choosing a
    // recent file rebuilds that menu. Closing comes last.
    QStringList paths;
    // "Clear list" is put in front and the closing entries are added behind, giving Clear list,
    // Close, Exit. The recent files are thus still listed when their own entries are tried.
    QStringList last;
    for (const auto &item : qAsConst(all)) {
        QString path = item.first;
        if (path.startsWith(QLatin1String("File/Open Recent/"))) {
            // The entries of recent files carry their path as data. "Clear list" has none and
            // keeps its caption.
            const QString file = item.second->data().toString();
            if (!file.isEmpty())
                path = QStringLiteral("File/Open Recent/") + recentName(file);
        }
        if (path == QLatin1String("File/Close") || path == QLatin1String("File/Exit"))
            last << path;
        else if (!path.endsWith(QLatin1String("/Clear list")))
            paths << path;
        else
            last.prepend(path);
    }
    paths += last;
    const QString currentMode = mode == FbMainDock::ModeText ? QStringLiteral("View/Text")
            : mode == FbMainDock::ModeHead                   ? QStringLiteral("View/Head")
                                                             : QStringLiteral("View/XML");
    // Collects the menus afresh, with the same naming as above, and returns the action that has
    // the path now. Null means that the entry has gone since the paths were listed.
    const auto find = [this](const QString &path) -> QAction * {
        QList<QPair<QString, QAction *>> now;
        for (QAction *menu : m_window->menuBar()->actions()) {
            if (menu->menu())
                collect(menu->menu(), stripped(menu->text()), now);
        }
        for (const auto &item : qAsConst(now)) {
            QString name = item.first;
            const QString file = item.second->data().toString();
            if (name.startsWith(QLatin1String("File/Open Recent/")) && !file.isEmpty())
                name = QStringLiteral("File/Open Recent/") + recentName(file);
            if (name == path)
                return item.second;
        }
        return nullptr;
    };

    for (const QString &path : qAsConst(paths)) {
        if (!m_window)
            break;
        if (!menuTable().contains(path)) {
            m_problems << path + QStringLiteral(": not in the table of the walk");
            continue;
        }
        QAction *action = find(path);
        if (!action) {
            m_problems << path + QStringLiteral(": gone from its menu");
            continue;
        }
        Expect expect = menuTable().value(path);
        // Changes only this copy of the row; in the other modes the same entry still has to
        // switch.
        if (path == currentMode)
            expect.effects = Nothing;
        check(path, action, expect);
        // The check has just toggled the panel and may have left it closed, while walkPanel()
        // needs it visible.
        if (mode == FbMainDock::ModeText && path == QLatin1String("View/Contents") && m_window) {
            // Open the panel again and walk it.
            if (!action->isChecked())
                action->trigger();
            walkPanel();
        }
        // Edit/Settings only marks a point in the middle of the walk, with the window still open
        // and in the row's mode, at which the view's own commands take their turn.
        if (mode == FbMainDock::ModeText && path == QLatin1String("Edit/Settings") && m_window)
            walkContextMenu();
        if (mode == FbMainDock::ModeHead && path == QLatin1String("Edit/Settings") && m_window)
            walkHead();
    }
    QVERIFY2(QApplication::topLevelWidgets().size() > 0, "the program has no window left");
    // Reported only here, so that one run lists the problems of a whole mode and does not stop at
    // the first.
    QVERIFY2(m_problems.isEmpty(), qPrintable(m_problems.join(QLatin1String("\n    "))));
}

int main(int argc, char **argv)
{
    // The settings of the walk go to a folder of this run, never to the user's own.
    QTemporaryDir config;
    // Set before the application object exists, so that nothing can read the settings from
    // elsewhere first. The folder is declared before the application and so outlives it.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    // Recovery copies too.
    qputenv("XDG_DATA_HOME", QFile::encodeName(config.filePath(QStringLiteral("data"))));
    // Without a display and without a chosen platform, the windows are drawn in memory, which lets
    // the walk run on a machine without a screen. A platform given from outside is respected.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's own dialogs are ordinary widgets, which answerModals() can find as the active modal
    // window and reject; a dialog of the system would stay open and block the walk.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    FbApplication app(argc, argv);
    TestMenus test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_menus.moc"
