#include "fbnoteview.h"

#include <QPainter>
#include <QWebElement>
#include <QWebFrame>
#include <QWebPage>

FbNoteView::FbNoteView(QWidget *parent, const QUrl &url)
    : QWebView(parent)
    , m_url(url)
    , m_mouseY(0)
{
    connect(this, &QWebView::loadFinished, this, &FbNoteView::fit);
}

void FbNoteView::fitTo(const QRect &area, int mouseY)
{
    m_area = area;
    m_mouseY = mouseY;
}

void FbNoteView::fit()
{
    QWebFrame *frame = page()->mainFrame();
    frame->setScrollBarPolicy(Qt::Vertical, Qt::ScrollBarAlwaysOff);
    frame->setScrollBarPolicy(Qt::Horizontal, Qt::ScrollBarAlwaysOff);
    if (!m_area.isValid())
        return;
    // A preview shown for the first time has not had its size passed on to the page yet.
    page()->setViewportSize(size());
    // The frame's contents are never smaller than the view; the note's own box tells
    // how tall it is.
    const QWebElement note = frame->findFirstElement(QStringLiteral("body > *"));
    if (note.isNull())
        return;
    const int h = note.geometry().bottom() + 1 + 4;
    const int height = qMin(h, m_area.height() / 2 - 10);
    const int y = m_mouseY > h ? m_mouseY - height - 10 : m_mouseY + 10;
    setGeometry(x(), m_area.top() + y, width(), height);
}

void FbNoteView::showNote(const QWebElement &element, const QRect &rect)
{
    // The note is a section of the notes body; wrapping it the same way lets the
    // editing style sheet lay it out as it looks in the text.
    QString html = element.toOuterXml();
    // The page drops style attributes once loaded; the same rules as a style element
    // stay.
    // The note is read, not edited: no pilcrows after its paragraphs.
    html.prepend(QLatin1String("<style>body{overflow:hidden;padding:0;margin:0;margin-top:2px}"
                               "fb\\:body{display:block;padding:0;margin:0}"
                               "p:after{content:none}</style>"
                               "<body bgcolor=lightyellow "
                               "style='overflow:hidden;padding:0;margin:0;margin-top:2;'>"
                               "<fb:body name=notes style='padding:0;margin:0;'>"));
    html.append(QLatin1String("</fb:body></body>"));
    setGeometry(rect);
    setHtml(html, m_url);
    show();
}

void FbNoteView::paintEvent(QPaintEvent *event)
{
    QWebView::paintEvent(event);
    QPainter painter(this);
    painter.setPen(Qt::black);
    painter.drawRect(0, 0, width() - 1, height() - 1);
}
