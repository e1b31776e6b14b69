#ifndef FBTEXTBASE_H
#define FBTEXTBASE_H

#include <QSize>
#include <QTimer>
#include <QWebView>

class QKeyEvent;
class QToolBar;
class QResizeEvent;

// A web view that lays its page out once after a burst of resizes (dragging a window
// border or a splitter), and that ignores Escape so that it never closes the dialog
// it sits in.
class FbTextBase : public QWebView
{
    Q_OBJECT

public:
    explicit FbTextBase(QWidget *parent = nullptr);

    // Fills a toolbar with the editing actions of a small rich-text editor: the view's
    // own undo, redo, clipboard and inline formatting actions.
    static void addEditActions(QToolBar *toolbar, QWebView *view);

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
