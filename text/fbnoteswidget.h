#ifndef FBNOTESWIDGET_H
#define FBNOTESWIDGET_H

#include <QTimer>
#include <QWidget>

class FbListView;
class FbTextBase;
class FbTextEdit;
class QModelIndex;

// The Footnotes panel: the links of the text view's document above a preview of the
// note the current link points to. Activating a link puts the caret at it in the text.
// The list is made anew after every load of the document and after every footnote
// insertion (or its undo and redo); other changes of the page's links (typing, paste,
// undo and redo) are looked for at most once a second, a second after the first
// change of a burst, and rebuild the list when its links differ.
class FbNotesWidget : public QWidget
{
    Q_OBJECT

public:
    FbNotesWidget(FbTextEdit *view, QWidget *parent = nullptr);

    // The panel for the text view's Footnotes dock.
    static QWidget *create(FbTextEdit *view, QWidget *owner);

    QSize sizeHint() const override;

public slots:
    void activated(const QModelIndex &index);
    void showCurrent(const QString &name);
    void loadFinished();

private slots:
    void undoChanged(int index);
    void pageChanged();
    void refreshLinks();

private:
    FbTextEdit *m_view;
    FbListView *m_list;
    FbTextBase *m_text;
    int m_index; // the undo stack's index at the last look
    QTimer m_refresh; // runs from a change of the page until the next look at the links
    QString m_links; // what the list shows of the links, to compare with the page's
    QString linksKey() const;
    void rebuild();
};

#endif // FBNOTESWIDGET_H
