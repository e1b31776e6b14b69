#include "fbnoteview.h"

#include <QPainter>
#include <QWebElement>

FbNoteView::FbNoteView(QWidget *parent, const QUrl &url)
    : QWebView(parent)
    , m_url(url)
{ }

void FbNoteView::showNote(const QWebElement &element, const QRect &rect)
{
    // The note is a section of the notes body; wrapping it the same way lets the
    // editing style sheet lay it out as it looks in the text.
    QString html = element.toOuterXml();
    html.prepend(QLatin1String("<body bgcolor=lightyellow "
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
