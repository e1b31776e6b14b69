#ifndef FBSPELLOVERLAY_H
#define FBSPELLOVERLAY_H

#include <QVector>
#include <QWidget>

class QWebView;

// A transparent layer over the text view that draws the wavy red underlines of the
// misspelled words, so that the marks never become part of the page. It takes no
// mouse or keyboard input and follows the view's size.
class FbSpellOverlay : public QWidget
{
    Q_OBJECT

public:
    explicit FbSpellOverlay(QWebView *view);

    // The words' rectangles in view coordinates.
    void setMarks(const QVector<QRectF> &marks);
    QVector<QRectF> marks() const { return m_marks; }
    // Moves the marks with the page while it scrolls, until they are made again.
    void shift(int dx, int dy);
    // Drops the marks that touch the band between `top` and `bottom` (the line being
    // edited, or everything below it when the text reflowed).
    void dropBetween(qreal top, qreal bottom);

    // Paints a wavy underline under `rect`, as spelling marks look.
    static void paintWave(QPainter *painter, const QRectF &rect);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void updateAround(const QVector<QRectF> &rects);

    QWebView *m_view;
    QVector<QRectF> m_marks;
};

#endif // FBSPELLOVERLAY_H
