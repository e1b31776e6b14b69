#include "fbtextbase.h"

#include "fbresources.h"

#include <QKeyEvent>
#include <QResizeEvent>
#include <QWebFrame>
#include <QWebPage>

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
