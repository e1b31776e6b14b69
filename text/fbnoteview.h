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

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QUrl m_url;
};

#endif // FBNOTEVIEW_H
