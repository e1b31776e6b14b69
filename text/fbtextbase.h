#ifndef FBTEXTBASE_H
#define FBTEXTBASE_H

#include <QSize>
#include <QTimer>
#include <QWebView>

class QKeyEvent;
class QResizeEvent;

// A web view that lays its page out once after a burst of resizes (dragging a window
// border or a splitter), and that ignores Escape so that it never closes the dialog
// it sits in.
class FbTextBase : public QWebView
{
    Q_OBJECT

public:
    explicit FbTextBase(QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private slots:
    void doResize();

private:
    enum Edit { NoEdit, Typing, Deleting };
    void separateEdits(QKeyEvent *event);

    QTimer m_timer;
    QSize m_size;
    // What the last key did to the text, so that typing and deleting are undone apart.
    Edit m_lastEdit;
};

#endif // FBTEXTBASE_H
