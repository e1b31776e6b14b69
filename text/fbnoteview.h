#ifndef FBNOTEVIEW_H
#define FBNOTEVIEW_H

#include <QUrl>
#include <QWebView>

class QPaintEvent;
class QRect;
class QWebElement;

// The light-yellow preview of a footnote that the text view shows while the mouse
// rests on a link to the note.
class FbNoteView : public QWebView
{
    Q_OBJECT

public:
    FbNoteView(QWidget *parent, const QUrl &url);
    void showNote(const QWebElement &element, const QRect &rect);
    // Once the note is laid out, the preview takes the note's height, up to half of
    // `area` (the text view, in the parent's coordinates) less 10 pixels, below or
    // above the mouse at `mouseY` (in the view's coordinates) as it fits.
    void fitTo(const QRect &area, int mouseY);

private slots:
    void fit();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QUrl m_url;
    QRect m_area;
    int m_mouseY;
};

#endif // FBNOTEVIEW_H
