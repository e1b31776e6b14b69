/*
 * Paints wavy underlines on a transparent child widget laid over the web view, from a list of
 * rectangles in view coordinates. Callers replace, move or thin out that list, and a change asks
 * for a repaint only around the rectangles concerned. Painting then walks the list again, clipped
 * to the area to be redrawn and kept off the scroll bars. An event filter on the view gives the
 * layer the view's new size after a resize.
 */
#include "fbspelloverlay.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWebFrame>
#include <QWebView>

FbSpellOverlay::FbSpellOverlay(QWebView *view)
    : QWidget(view)
    , m_view(view)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(view->rect());
    view->installEventFilter(this);
    show();
}

void FbSpellOverlay::setMarks(const QVector<QRectF> &marks)
{
    if (marks == m_marks)
        return;
    // Old places are queued before the list is replaced; otherwise waves no longer in it could
    // stay on the screen.
    updateAround(m_marks);
    m_marks = marks;
    updateAround(m_marks);
}

void FbSpellOverlay::shift(int dx, int dy)
{
    if (m_marks.isEmpty())
        return;
    // The web view repaints what it scrolls; only the marks' new places need painting.
    for (QRectF &rect : m_marks)
        rect.translate(dx, dy);
    updateAround(m_marks);
}

void FbSpellOverlay::dropBetween(qreal top, qreal bottom)
{
    QVector<QRectF> kept;
    QVector<QRectF> dropped;
    kept.reserve(m_marks.size());
    for (const QRectF &rect : qAsConst(m_marks)) {
        // Touching the band counts as being in it: for 100 to 120, a word from 80 to 100 is
        // dropped and one from 80 to 99 is kept.
        if (rect.bottom() < top || rect.top() > bottom)
            kept.append(rect);
        else
            dropped.append(rect);
    }
    if (!dropped.isEmpty()) {
        m_marks = kept;
        updateAround(dropped);
    }
}

bool FbSpellOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::Resize) {
        setGeometry(m_view->rect());
        raise();
    }
    return QWidget::eventFilter(watched, event);
}

void FbSpellOverlay::paintWave(QPainter *painter, const QRectF &rect)
{
    // Half-waves of two pixels along the bottom of the word.
    const qreal amplitude = 1.5;
    const qreal step = 2.0;
    const qreal y = rect.bottom() - amplitude;
    QPainterPath path(QPointF(rect.left(), y));
    bool up = true;
    // A word from x = 10 to 15 gets curves ending at 12, 14 and 15; the qMin() keeps the last from
    // running past the word.
    for (qreal x = rect.left(); x < rect.right(); x += step) {
        path.quadTo(QPointF(x + step / 2, up ? y - amplitude : y + amplitude),
                    QPointF(qMin(x + step, rect.right()), y));
        up = !up;
    }
    painter->drawPath(path);
}

void FbSpellOverlay::updateAround(const QVector<QRectF> &rects)
{
    // Only where the waves are (and were): a repaint of this layer repaints the page
    // under it.
    QRegion region;
    for (const QRectF &rect : rects)
        region += rect.toAlignedRect().adjusted(-1, -2, 1, 3);
    if (!region.isEmpty())
        update(region);
}

void FbSpellOverlay::paintEvent(QPaintEvent *event)
{
    if (m_marks.isEmpty())
        return;
    QPainter painter(this);
    // The scroll bars are no part of the text.
    QRect clip = rect();
    if (QWebFrame *frame = m_view->page() ? m_view->page()->mainFrame() : nullptr) {
        const QRect vertical = frame->scrollBarGeometry(Qt::Vertical);
        const QRect horizontal = frame->scrollBarGeometry(Qt::Horizontal);
        // An invalid rectangle leaves that side of the clip at the widget's edge.
        if (vertical.isValid())
            clip.setRight(vertical.left() - 1);
        if (horizontal.isValid())
            clip.setBottom(horizontal.top() - 1);
    }
    clip &= event->rect().adjusted(-1, -3, 1, 3);
    painter.setClipRect(clip);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::red, 1));
    painter.setBrush(Qt::NoBrush);
    for (const QRectF &mark : qAsConst(m_marks)) {
        if (mark.intersects(clip))
            paintWave(&painter, mark);
    }
}
