#include "fbtextbase.h"

#include "fbresources.h"

#include <QKeyEvent>
#include <QResizeEvent>
#include <QToolBar>
#include <QWebFrame>
#include <QWebPage>

namespace {

struct ToolAction
{
    QWebPage::WebAction action; // -1 for a separator
    const char *icon;
    const char *text;
    QKeySequence::StandardKey shortcut;
    const char *tip;
};

// The editing buttons of the note's text; the texts are translated in the QObject
// context, like those of the main window's edit actions.
const ToolAction toolActions[] = {
        {QWebPage::Undo, "edit-undo", QT_TRANSLATE_NOOP("QObject", "&Undo"), QKeySequence::Undo,
         nullptr},
        {QWebPage::Redo, "edit-redo", QT_TRANSLATE_NOOP("QObject", "&Redo"), QKeySequence::Redo,
         nullptr},
        {QWebPage::NoWebAction, nullptr, nullptr, QKeySequence::UnknownKey, nullptr},
        {QWebPage::Cut, "edit-cut", QT_TRANSLATE_NOOP("QObject", "Cu&t"), QKeySequence::Cut,
         QT_TRANSLATE_NOOP("QObject", "Cut the current selection's contents to the clipboard")},
        {QWebPage::Copy, "edit-copy", QT_TRANSLATE_NOOP("QObject", "&Copy"), QKeySequence::Copy,
         QT_TRANSLATE_NOOP("QObject", "Copy the current selection's contents to the clipboard")},
        {QWebPage::Paste, "edit-paste", QT_TRANSLATE_NOOP("QObject", "&Paste"), QKeySequence::Paste,
         QT_TRANSLATE_NOOP("QObject", "Paste the clipboard's contents into the current selection")},
        {QWebPage::NoWebAction, nullptr, nullptr, QKeySequence::UnknownKey, nullptr},
        // The text view's format keys.
        {QWebPage::ToggleBold, "format-text-bold", QT_TRANSLATE_NOOP("QObject", "&Bold"),
         QKeySequence::Bold, nullptr},
        {QWebPage::ToggleItalic, "format-text-italic", QT_TRANSLATE_NOOP("QObject", "&Italic"),
         QKeySequence::Italic, nullptr},
        {QWebPage::ToggleStrikethrough, "format-text-strikethrough",
         QT_TRANSLATE_NOOP("QObject", "&Strikethrough"), QKeySequence::UnknownKey, nullptr},
        {QWebPage::ToggleSuperscript, "format-text-superscript",
         QT_TRANSLATE_NOOP("QObject", "Su&perscript"), QKeySequence::UnknownKey, nullptr},
        {QWebPage::ToggleSubscript, "format-text-subscript",
         QT_TRANSLATE_NOOP("QObject", "Su&bscript"), QKeySequence::UnknownKey, nullptr},
};

} // namespace

FbTextBase::FbTextBase(QWidget *parent)
    : QWebView(parent)
    , m_size(-1, -1)
    , m_lastEdit(NoEdit)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, &FbTextBase::doResize);
}

void FbTextBase::resizeEvent(QResizeEvent *event)
{
    // Remember where the burst started; the page is laid out only when it is over.
    if (!m_timer.isActive())
        m_size = event->oldSize();
    m_timer.start();
}

void FbTextBase::doResize()
{
    QResizeEvent event(size(), m_size);
    QWebView::resizeEvent(&event);
    update();
}

void FbTextBase::separateEdits(QKeyEvent *event)
{
    // The engine gathers typing and deleting into one undo step for as long as the caret
    // only moves by them. A word processor undoes a run of typed characters and a run
    // of deletions one at a time: where one run ends and the other starts, setting the
    // selection anew closes the engine's step.
    const int key = event->key();
    const Qt::KeyboardModifiers mods
            = event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    Edit edit = NoEdit;
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete)
        edit = Deleting;
    else if (mods == 0 && !event->text().isEmpty() && event->text().at(0).isPrint())
        edit = Typing;
    else if (key == Qt::Key_Return || key == Qt::Key_Enter)
        edit = Typing;
    else if (mods == 0
             && (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt
                 || key == Qt::Key_Meta || key == Qt::Key_AltGr))
        return;
    if (edit != NoEdit && m_lastEdit != NoEdit && edit != m_lastEdit && page()->isContentEditable())
        page()->mainFrame()->evaluateJavaScript(QStringLiteral(
                "(function () { var s = window.getSelection(); if (!s.rangeCount) return;"
                " var r = s.getRangeAt(0); s.removeAllRanges(); s.addRange(r); })()"));
    m_lastEdit = edit;
}

void FbTextBase::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        return;
    // A plain arrow key reaches every paragraph, the empty ones too, which the engine
    // passes over on its own.
    const int key = event->key();
    const bool arrow = (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left
                        || key == Qt::Key_Right)
            && (event->modifiers() & ~Qt::KeypadModifier) == 0 && page()->isContentEditable();
    if (!arrow) {
        separateEdits(event);
        QWebView::keyPressEvent(event);
        return;
    }
    m_lastEdit = NoEdit;
    static const QString script = readScript(QStringLiteral("arrow_keys.js"));
    QWebFrame *frame = page()->mainFrame();
    frame->evaluateJavaScript(script + QStringLiteral(";fbArrowStart()"));
    QWebView::keyPressEvent(event);
    const bool forward = key == Qt::Key_Down || key == Qt::Key_Right;
    frame->evaluateJavaScript(
            QStringLiteral("typeof fbArrowEnd === 'function' && fbArrowEnd(%1)")
                    .arg(forward ? QStringLiteral("true") : QStringLiteral("false")));
}

void FbTextBase::addEditActions(QToolBar *toolbar, QWebView *view)
{
    for (const ToolAction &entry : toolActions) {
        if (entry.action == QWebPage::NoWebAction) {
            toolbar->addSeparator();
            continue;
        }
        QAction *action = view->pageAction(entry.action);
        if (!action)
            continue;
        action->setIcon(themeIcon(QLatin1String(entry.icon)));
        action->setText(QObject::tr(entry.text));
        // The edit commands (those with a shortcut) have low priority: a toolbar that
        // shows texts beside icons leaves theirs out.
        if (entry.shortcut != QKeySequence::UnknownKey) {
            action->setPriority(QAction::LowPriority);
            action->setShortcuts(entry.shortcut);
        }
        if (entry.tip)
            action->setStatusTip(QObject::tr(entry.tip));
        toolbar->addAction(action);
    }
}
