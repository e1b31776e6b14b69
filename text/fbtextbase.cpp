#include "fbtextbase.h"

#include <QKeyEvent>
#include <QResizeEvent>

FbTextBase::FbTextBase(QWidget *parent)
    : QWebView(parent)
    , m_size(-1, -1)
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

void FbTextBase::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        return;
    QWebView::keyPressEvent(event);
}
