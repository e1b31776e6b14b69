#include "fbtextedit.h"

#include "fbactions.h"
#include "fbdockwidget.h"
#include "fbnetworkaccessmanager.h"
#include "fbnoteview.h"
#include "fbnotewatch.h"
#include "fbreplacedlg.h"
#include "fbsavehandler.h"
#include "fbsectionedit.h"
#include "fbtextaction.h"
#include "fbtextelement.h"
#include "fbtextfinddlg.h"
#include "fbtextpage.h"
#include "fbxmlwriter.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QSettings>
#include <QTextCodec>
#include <QToolBar>
#include <QUndoStack>
#include <QUrl>
#include <QWebFrame>
#include <QWebInspector>
#include <QWebSettings>

namespace {

QMap<int, FbTextEdit::PanelFactory> &panelFactories()
{
    static QMap<int, FbTextEdit::PanelFactory> factories;
    return factories;
}

QMap<int, FbTextEdit::DialogRunner> &dialogRunners()
{
    static QMap<int, FbTextEdit::DialogRunner> runners;
    return runners;
}

// An identifier as a CSS selector part: every character that could end the identifier
// or start another selector is escaped, so a link target from a book can only ever
// name an id.
QString cssIdentifier(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool plain = c.unicode() >= 0xA0 || c == QLatin1Char('_') || c == QLatin1Char('-')
                || (c.unicode() < 0x80 && c.isLetter())
                || (c.isDigit() && c.unicode() < 0x80 && i > 0);
        if (plain)
            result += c;
        else
            result += QStringLiteral("\\%1 ").arg(c.unicode(), 0, 16);
    }
    return result;
}

} // namespace

void FbTextEdit::setPanelFactory(int key, PanelFactory factory)
{
    panelFactories().insert(key, factory);
}

void FbTextEdit::setDialogRunner(int key, DialogRunner runner)
{
    dialogRunners().insert(key, runner);
}

FbTextEdit::FbTextEdit(QWidget *parent, QObject *owner)
    : FbTextBase(parent)
    , m_owner(qobject_cast<QMainWindow *>(owner))
    , m_noteView(nullptr)
    , m_dockTree(nullptr)
    , m_dockNote(nullptr)
    , m_dockImgs(nullptr)
    , m_dockProblems(nullptr)
    , m_dockInsp(nullptr)
{
    FbTextPage *page = new FbTextPage(this);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &FbTextEdit::contextMenu);
    connect(page, &QWebPage::linkHovered, this, &FbTextEdit::linkHovered);
    connect(page->undoStack(), &QUndoStack::cleanChanged, this, &FbTextEdit::cleanChanged);
    // The page's questions before an edit that does more than was chosen, asked here.
    page->setQuestion([this](const QString &question) {
        return QMessageBox::question(this, QCoreApplication::applicationName(), question,
                                     QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok)
                == QMessageBox::Ok;
    });
    // The offer to delete notes whose last reference the user deleted; it can be turned
    // off from the question itself as from the settings.
    page->setNoteQuestion([this](const QString &question) {
        QMessageBox box(QMessageBox::Question, QCoreApplication::applicationName(), question,
                        QMessageBox::Yes | QMessageBox::No, this);
        box.setDefaultButton(QMessageBox::No);
        auto *never = new QCheckBox(tr("Do not ask again"), &box);
        box.setCheckBox(never);
        const bool yes = box.exec() == QMessageBox::Yes;
        if (never->isChecked())
            QSettings().setValue(QLatin1String(FbNoteWatch::offerKey), false);
        return yes;
    });
    setPage(page);
}

FbTextEdit::~FbTextEdit()
{
    // ~QWebView destroys the page with its undo stack, which reports itself clean as
    // it goes: neither this view nor the dock behind it may hear of it then.
    if (QWebPage *page = QWebView::page()) {
        disconnect(page->undoStack(), nullptr, this, nullptr);
        disconnect(page, nullptr, this, nullptr);
    }
    disconnect(this, &FbTextEdit::modificationChanged, nullptr, nullptr);
    // The docks live in the main window; they show this view's document and must not
    // outlive it.
    for (QDockWidget *dock :
         {static_cast<QDockWidget *>(m_dockTree), static_cast<QDockWidget *>(m_dockImgs),
          static_cast<QDockWidget *>(m_dockNote), static_cast<QDockWidget *>(m_dockProblems),
          m_dockInsp}) {
        if (dock) {
            disconnect(dock, nullptr, this, nullptr);
            delete dock;
        }
    }
    delete m_noteView;
}

FbTextPage *FbTextEdit::page() const
{
    return qobject_cast<FbTextPage *>(QWebView::page());
}

FbStore *FbTextEdit::store() const
{
    FbTextPage *page = this->page();
    return page && page->manager() ? page->manager()->store() : nullptr;
}

FbTextElement FbTextEdit::doc() const
{
    FbTextPage *page = this->page();
    return page ? page->doc() : FbTextElement();
}

FbTextElement FbTextEdit::body() const
{
    FbTextPage *page = this->page();
    return page ? page->body() : FbTextElement();
}

QAction *FbTextEdit::act(int key) const
{
    return m_actions.value(key);
}

void FbTextEdit::setAction(int key, QAction *action)
{
    m_actions.insert(key, action);
}

void FbTextEdit::connectActions(QToolBar *tool)
{
    for (QAction *action : qAsConst(m_actions)) {
        if (action)
            action->setEnabled(true);
    }
    for (QAction *action : qAsConst(m_actions)) {
        if (FbTextAction *textAction = qobject_cast<FbTextAction *>(action))
            textAction->connectAction();
    }

    const auto bind = [this](int key, void (FbTextEdit::*slot)()) {
        if (QAction *action = act(key))
            connect(action, &QAction::triggered, this, slot, Qt::UniqueConnection);
    };
    const auto bindChecked = [this](int key, void (FbTextEdit::*slot)(bool)) {
        if (QAction *action = act(key))
            connect(action, &QAction::triggered, this, slot, Qt::UniqueConnection);
    };
    bind(actFind, &FbTextEdit::find);
    bind(actReplace, &FbTextEdit::replace);
    bind(actImage, &FbTextEdit::insertImage);
    bind(actLink, &FbTextEdit::insertLink);
    bind(actNote, &FbTextEdit::insertNote);
    bind(actBookAnnot, &FbTextEdit::editAnnotation);
    bind(actCleanUp, &FbTextEdit::cleanUp);
    bind(actBookCover, &FbTextEdit::editCover);
    bind(actNotesFromMarkers, &FbTextEdit::makeNotesFromMarkers);
    bind(actSplitSection, &FbTextEdit::splitSection);
    bind(actMergeSection, &FbTextEdit::mergeSection);
    bind(actRenumberTitles, &FbTextEdit::renumberTitles);
    bindChecked(actContents, &FbTextEdit::viewContents);
    bindChecked(actPictures, &FbTextEdit::viewPictures);
    bindChecked(actFootnotes, &FbTextEdit::viewFootnotes);
    bindChecked(actProblems, &FbTextEdit::viewProblems);
    bindChecked(actInspect, &FbTextEdit::viewInspector);
    bind(actZoomIn, &FbTextEdit::zoomIn);
    bind(actZoomOut, &FbTextEdit::zoomOut);
    bind(actZoomReset, &FbTextEdit::zoomReset);

    // The Insert and Format menus: the page's edits of the structure at the caret.
    const auto bindPage = [this](int key, void (FbTextPage::*slot)()) {
        if (QAction *action = act(key))
            connect(action, &QAction::triggered, page(), slot, Qt::UniqueConnection);
    };
    bindPage(actBody, &FbTextPage::insertBody);
    bindPage(actSection, &FbTextPage::insertSection);
    bindPage(actTitle, &FbTextPage::insertTitle);
    bindPage(actEpigraph, &FbTextPage::insertEpigraph);
    bindPage(actAnnot, &FbTextPage::insertAnnot);
    bindPage(actSubtitle, &FbTextPage::insertSubtitle);
    bindPage(actCite, &FbTextPage::insertCite);
    bindPage(actPoem, &FbTextPage::insertPoem);
    bindPage(actStanza, &FbTextPage::insertStanza);
    bindPage(actAuthor, &FbTextPage::insertAuthor);
    bindPage(actDate, &FbTextPage::insertDate);
    bindPage(actSimpleText, &FbTextPage::insertText);
    bindPage(actCreateSection, &FbTextPage::createSection);
    bindPage(actDeleteSection, &FbTextPage::deleteSection);
    bindPage(actCreateTitle, &FbTextPage::createTitle);
    // After any command from the menus or the toolbars the user types on in the text.
    for (QAction *action : qAsConst(m_actions)) {
        if (action)
            connect(action, &QAction::triggered, this, &FbTextEdit::focusText,
                    Qt::UniqueConnection);
    }
    // Code is checked while the caret stands in code, whatever moved it.
    if (QAction *code = act(actTextCode)) {
        FbTextPage *page = this->page();
        disconnect(code, nullptr, page, nullptr);
        disconnect(page, nullptr, code, nullptr);
        const auto update = [page, code]() { code->setChecked(page->isCode()); };
        connect(code, &QAction::triggered, page, [page, update]() {
            page->toggleCode();
            update();
        });
        connect(page, &QWebPage::selectionChanged, code, update);
        update();
    }
    emit actionsConnected();

    if (!tool)
        return;
    tool->clear();
    // Zero starts a new group after a separator.
    static const int layout[] = {0,
                                 actUndo,
                                 actRedo,
                                 0,
                                 actCut,
                                 actCopy,
                                 actPaste,
                                 0,
                                 actTextBold,
                                 actTextItalic,
                                 actTextStrike,
                                 actTextSup,
                                 actTextSub,
                                 0,
                                 actCreateSection,
                                 actDeleteSection,
                                 actCreateTitle,
                                 0,
                                 actImage,
                                 actNote,
                                 actLink,
                                 actSection};
    for (int key : layout) {
        if (key == 0)
            tool->addSeparator();
        else if (QAction *action = act(key))
            tool->addAction(action);
    }
}

void FbTextEdit::disconnectActions()
{
    // The page no longer tells the Code action where the caret is.
    if (QAction *code = act(actTextCode)) {
        if (FbTextPage *page = this->page())
            disconnect(page, nullptr, code, nullptr);
    }
    for (QAction *action : qAsConst(m_actions)) {
        if (!action)
            continue;
        unbindAction(action);
    }
    for (QAction *action : qAsConst(m_actions)) {
        if (FbTextAction *textAction = qobject_cast<FbTextAction *>(action))
            textAction->disconnectAction();
    }
    viewContents(false);
    viewPictures(false);
    viewInspector(false);
}

void FbTextEdit::disableActions()
{
    for (QAction *action : qAsConst(m_actions)) {
        if (action)
            action->setEnabled(false);
    }
}

bool FbTextEdit::isModified() const
{
    FbTextPage *page = this->page();
    return page && !page->undoStack()->isClean();
}

bool FbTextEdit::save(QIODevice *device, const QString &codec, bool updateVersion)
{
    FbXmlWriter writer(this, device);
    if (!codec.isEmpty() && !writer.setCodec(codec.toLatin1())) {
        qWarning().noquote() << writer.errorString();
        return false;
    }
    FbSaveHandler handler(&writer);
    handler.setUpdateVersion(updateVersion);
    if (!handler.save())
        return false;
    if (FbTextPage *page = this->page())
        page->undoStack()->setClean();
    return true;
}

bool FbTextEdit::save(QString *text, int &anchor, int &focus, const QString &codec)
{
    // Filling the XML view is no save of the file: the modified state stays.
    FbXmlWriter writer(this, text);
    QTextCodec *named = codec.isEmpty() ? nullptr : QTextCodec::codecForName(codec.toLatin1());
    if (named && FbXmlWriter::readableXml(named))
        writer.setCodec(named);
    FbSaveHandler handler(&writer);
    const bool ok = handler.save();
    anchor = writer.anchorOffset();
    focus = writer.focusOffset();
    return ok;
}

FbNoteView *FbTextEdit::noteView()
{
    if (!m_noteView) {
        m_noteView = new FbNoteView(parentWidget(), url());
        FbTextPage *page = new FbTextPage(this);
        // Sharing the manager serves the note's pictures from this document's store.
        if (FbTextPage *own = this->page())
            page->setNetworkAccessManager(own->manager());
        page->setContentEditable(false);
        // The preview only shows a piece of the book; nothing in it needs to run.
        page->settings()->setAttribute(QWebSettings::JavascriptEnabled, false);
        m_noteView->setPage(page);
    }
    return m_noteView;
}

QString FbTextEdit::quote(const QString &text)
{
    QString result;
    result.reserve(text.size() + 2);
    result += QLatin1Char('"');
    for (const QChar c : text) {
        const ushort u = c.unicode();
        switch (u) {
        case '\\':
            result += QLatin1String("\\\\");
            break;
        case '"':
            result += QLatin1String("\\\"");
            break;
        case '\'':
            result += QLatin1String("\\'");
            break;
        case '\n':
            result += QLatin1String("\\n");
            break;
        case '\r':
            result += QLatin1String("\\r");
            break;
        default:
            // Control characters, the two line separators that end a script line, and
            // the characters of markup ("</script>", "<!--") as \u escapes.
            if (u < 0x20 || (u >= 0x7F && u < 0xA0) || u == 0x2028 || u == 0x2029 || u == '<'
                || u == '>' || u == '&')
                result += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
            else
                result += c;
        }
    }
    result += QLatin1Char('"');
    return result;
}

void FbTextEdit::execCommand(const QString &command, const QString &value)
{
    FbTextPage *page = this->page();
    if (!page)
        return;
    const QString script = QStringLiteral("document.execCommand(%1, false, %2)")
                                   .arg(quote(command), quote(value));
    page->mainFrame()->evaluateJavaScript(script);
}

namespace {

// Keys that only move the caret or scroll.
bool isNavigationKey(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
        return true;
    default:
        return event->matches(QKeySequence::Copy) || event->matches(QKeySequence::SelectAll);
    }
}

} // namespace

bool FbTextEdit::event(QEvent *event)
{
    // Only input is looked at: asking for the page at other times (a child added while
    // the view is being built) would make one.
    bool input = false;
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::ContextMenu:
        input = true;
        break;
    default:
        break;
    }
    FbTextPage *page = input ? this->page() : nullptr;
    if (!page || !(page->isLoading() || page->isSaving()))
        return FbTextBase::event(event);
    if (event->type() == QEvent::ShortcutOverride) {
        // Escape stops the loading: it is the window's, not the page's.
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            event->ignore();
            return false;
        }
        return FbTextBase::event(event);
    }
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
        && isNavigationKey(static_cast<QKeyEvent *>(event)))
        return FbTextBase::event(event);
    event->accept();
    return true;
}

void FbTextEdit::mouseMoveEvent(QMouseEvent *event)
{
    m_point = event->pos();
    FbTextBase::mouseMoveEvent(event);
}

void FbTextEdit::viewPanel(FbDockWidget *&dock, int key, const QString &title,
                           Qt::DockWidgetArea area, void (FbTextEdit::*destroyedSlot)(), bool show)
{
    if (!show) {
        closePanel(dock, key);
        return;
    }
    if (dock) {
        dock->show();
        dock->raise();
        return;
    }
    const PanelFactory factory = panelFactories().value(key);
    if (!m_owner || !factory) {
        // No main window to dock into, or no panel of this kind in the program.
        uncheck(key);
        return;
    }
    dock = new FbDockWidget(title, this);
    dock->setWidget(factory(this, m_owner));
    if (QAction *action = act(key))
        connect(dock, &QDockWidget::visibilityChanged, action, &QAction::setChecked);
    connect(dock, &QObject::destroyed, this, destroyedSlot);
    m_owner->addDockWidget(area, dock);
}

void FbTextEdit::closePanel(FbDockWidget *&dock, int key)
{
    if (!dock)
        return;
    // The dock is deleted later; it must not report back once a new one may have
    // taken its place.
    disconnect(dock, nullptr, this, nullptr);
    if (QAction *action = act(key))
        disconnect(dock, nullptr, action, nullptr);
    dock->deleteLater();
    dock = nullptr;
    uncheck(key);
}

void FbTextEdit::uncheck(int key)
{
    QAction *action = act(key);
    if (action && action->isCheckable())
        action->setChecked(false);
}

void FbTextEdit::viewContents(bool show)
{
    viewPanel(m_dockTree, actContents, tr("Contents"), Qt::LeftDockWidgetArea,
              &FbTextEdit::treeDestroyed, show);
}

void FbTextEdit::viewPictures(bool show)
{
    viewPanel(m_dockImgs, actPictures, tr("Pictures"), Qt::RightDockWidgetArea,
              &FbTextEdit::imgsDestroyed, show);
}

void FbTextEdit::viewFootnotes(bool show)
{
    viewPanel(m_dockNote, actFootnotes, tr("Footnotes"), Qt::RightDockWidgetArea,
              &FbTextEdit::noteDestroyed, show);
}

void FbTextEdit::viewProblems(bool show)
{
    viewPanel(m_dockProblems, actProblems, tr("Problems"), Qt::BottomDockWidgetArea,
              &FbTextEdit::problemsDestroyed, show);
}

void FbTextEdit::treeDestroyed()
{
    uncheck(actContents);
    m_dockTree = nullptr;
}

void FbTextEdit::imgsDestroyed()
{
    uncheck(actPictures);
    m_dockImgs = nullptr;
}

void FbTextEdit::noteDestroyed()
{
    uncheck(actFootnotes);
    m_dockNote = nullptr;
}

void FbTextEdit::problemsDestroyed()
{
    uncheck(actProblems);
    m_dockProblems = nullptr;
}

void FbTextEdit::viewInspector(bool show)
{
    if (!show) {
        if (m_dockInsp)
            m_dockInsp->hide();
        return;
    }
    if (m_dockInsp) {
        m_dockInsp->show();
        m_dockInsp->raise();
        return;
    }
    if (!m_owner) {
        uncheck(actInspect);
        return;
    }
    QWebInspector *inspector = new QWebInspector(this);
    inspector->setPage(QWebView::page());
    m_dockInsp = new QDockWidget(tr("Web inspector"), this);
    m_dockInsp->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable
                            | QDockWidget::DockWidgetFloatable);
    m_dockInsp->setWidget(inspector);
    if (QAction *action = act(actInspect))
        connect(m_dockInsp, &QDockWidget::visibilityChanged, action, &QAction::setChecked);
    // The main window may delete the dock before this view when it closes.
    connect(m_dockInsp, &QObject::destroyed, this, [this]() { m_dockInsp = nullptr; });
    m_owner->addDockWidget(Qt::BottomDockWidgetArea, m_dockInsp);
}

QString FbTextEdit::choosePicture()
{
    const DialogRunner run = dialogRunners().value(actImage);
    return run ? run(this) : QString();
}

void FbTextEdit::insertImage()
{
    const QString name = choosePicture();
    if (name.isEmpty())
        return;
    // The source is "#" and the name as it stands, as the reader writes it and the
    // writer reads it back: a name read as a URL would lose its percent signs.
    execCommand(QStringLiteral("insertImage"), QLatin1Char('#') + name);
}

void FbTextEdit::insertNote()
{
    // The footnote dialog edits notes of its own; nothing is inserted here afterwards.
    if (const DialogRunner run = dialogRunners().value(actNote))
        run(this);
}

void FbTextEdit::editAnnotation()
{
    // The description is hidden in the text; its editor lives with the description's.
    if (const DialogRunner run = dialogRunners().value(actBookAnnot))
        run(this);
}

void FbTextEdit::cleanUp()
{
    // The clean-up lives in a library of its own, above the text view.
    if (const DialogRunner run = dialogRunners().value(actCleanUp))
        run(this);
}

void FbTextEdit::editCover()
{
    // The cover is chosen among the pictures, whose dialogs live with the pictures panel.
    if (const DialogRunner run = dialogRunners().value(actBookCover))
        run(this);
}

void FbTextEdit::makeNotesFromMarkers()
{
    if (const DialogRunner run = dialogRunners().value(actNotesFromMarkers))
        run(this);
}

void FbTextEdit::splitSection()
{
    FbTextPage *page = this->page();
    QString reason;
    if (!FbSectionEdit::canSplit(page, &reason)) {
        emit page->status(reason);
        return;
    }
    bool ok = false;
    const QString title = QInputDialog::getText(this, tr("Split Section"),
                                                tr("Title of the new section (may be empty):"),
                                                QLineEdit::Normal, QString(), &ok);
    if (ok && !FbSectionEdit::split(page, title, &reason))
        emit page->status(reason);
}

void FbTextEdit::mergeSection()
{
    QString reason;
    if (!FbSectionEdit::mergeWithNext(page(), &reason))
        emit page()->status(reason);
}

void FbTextEdit::renumberTitles()
{
    // The sections to number may be those selected in the Contents panel, which lives
    // in a library above this one.
    if (const DialogRunner run = dialogRunners().value(actRenumberTitles))
        run(this);
}

QWidget *FbTextEdit::panel(int key) const
{
    const QMap<int, QDockWidget *> docks{{actContents, m_dockTree},
                                         {actPictures, m_dockImgs},
                                         {actFootnotes, m_dockNote},
                                         {actProblems, m_dockProblems}};
    QDockWidget *dock = docks.value(key);
    return dock ? dock->widget() : nullptr;
}

void FbTextEdit::find()
{
    FbTextFindDlg dialog(this);
    dialog.exec();
}

void FbTextEdit::replace()
{
    FbReplaceDlg dialog(this);
    dialog.exec();
}

void FbTextEdit::insertLink()
{
    bool ok = false;
    const QString text = QInputDialog::getText(this, tr("Insert hyperlink"), tr("URL:"),
                                               QLineEdit::Normal, QString(), &ok);
    if (ok && !text.isEmpty())
        execCommand(QStringLiteral("CreateLink"), text);
}

void FbTextEdit::focusText()
{
    setFocus();
}

void FbTextEdit::zoomIn()
{
    setZoomFactor(zoomFactor() * 1.1);
}

void FbTextEdit::zoomOut()
{
    setZoomFactor(zoomFactor() * 0.9);
}

void FbTextEdit::zoomReset()
{
    setZoomFactor(1.0);
}

void FbTextEdit::cleanChanged(bool clean)
{
    emit modificationChanged(!clean);
}

void FbTextEdit::contextMenu(const QPoint &pos)
{
    QMenu menu;
    QMenu *format = menu.addMenu(tr("Fo&rmat"));
    format->addAction(pageAction(QWebPage::RemoveFormat));
    format->addSeparator();
    format->addAction(pageAction(QWebPage::ToggleBold));
    format->addAction(pageAction(QWebPage::ToggleItalic));
    format->addAction(pageAction(QWebPage::ToggleStrikethrough));
    format->addAction(pageAction(QWebPage::ToggleSuperscript));
    format->addAction(pageAction(QWebPage::ToggleSubscript));
    menu.addSeparator();
    menu.addAction(pageAction(QWebPage::Cut));
    menu.addAction(pageAction(QWebPage::Copy));
    menu.addAction(pageAction(QWebPage::Paste));
    menu.addAction(pageAction(QWebPage::PasteAndMatchStyle));
    emit contextMenuAboutToShow(&menu, pos);
    menu.exec(mapToGlobal(pos));
}

void FbTextEdit::linkHovered(const QString &link, const QString &title, const QString &textContent)
{
    Q_UNUSED(title)
    Q_UNUSED(textContent)
    const QString id = QUrl(link).fragment(QUrl::FullyDecoded);
    const QWebElement note = id.isEmpty()
            ? QWebElement()
            : doc().findFirst(QLatin1String("fb\\:section#") + cssIdentifier(id));
    if (note.isNull()) {
        if (m_noteView)
            m_noteView->hide();
        return;
    }

    const QRect g = geometry();
    const QRect e = note.geometry();
    // A note laid out narrower than half the view (the notes body of some books is)
    // is shown at half the view's width, so that its text has room.
    const int width = qMin(qMax(e.width() + 2, g.width() / 2), qMax(g.width() - 20, 1));
    const int h = e.height() + 4;
    const int height = h > g.height() / 2 ? g.height() / 2 - 10 : h;
    const int x = (g.width() - width) / 2;
    const int y = m_point.y() > h ? m_point.y() - h - 10 : m_point.y() + 10;
    FbNoteView *view = noteView();
    view->fitTo(g, m_point.y());
    view->showNote(note, QRect(g.topLeft() + QPoint(x, y), QSize(width, height)));
}

void FbTextEdit::applySettings(const QString &fontFamily, const QString &styleSheet, int pixelSize)
{
    FbTextPage *page = this->page();
    if (!page)
        return;
    QWebSettings *settings = page->settings();
    if (fontFamily.isEmpty())
        settings->resetFontFamily(QWebSettings::StandardFont);
    else
        settings->setFontFamily(QWebSettings::StandardFont, fontFamily);
    if (pixelSize > 0)
        settings->setFontSize(QWebSettings::DefaultFontSize, pixelSize);
    else
        settings->resetFontSize(QWebSettings::DefaultFontSize);

    // The program's editing style, as the page installs it, comes first.
    QString css;
    const QString styleUrl = FbTextPage::styleUrl().toString();
    const int data = styleUrl.indexOf(QLatin1Char(','));
    if (data >= 0)
        css = QString::fromLatin1(QByteArray::fromBase64(styleUrl.mid(data + 1).toLatin1()));
    // The editing style names a generic family for the whole text; the chosen family
    // takes its place, as a CSS string, so no name can end the rule early.
    if (!fontFamily.isEmpty()) {
        QString family;
        for (const QChar c : fontFamily) {
            if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
                family += QLatin1Char('\\') + QString(c);
            else if (c.unicode() < 0x20)
                family += QStringLiteral("\\%1 ").arg(c.unicode(), 0, 16);
            else
                family += c;
        }
        css += QStringLiteral("\nbody { font-family: \"%1\"; }\n").arg(family);
    }
    if (!styleSheet.isEmpty())
        css += QLatin1Char('\n') + styleSheet;
    settings->setUserStyleSheetUrl(QUrl(QLatin1String("data:text/css;charset=utf-8;base64,")
                                        + QLatin1String(css.toUtf8().toBase64())));
}
