#ifndef FBNOTEDLG_H
#define FBNOTEDLG_H

#include <QDialog>

class FbTextBase;
class FbTextEdit;
class QComboBox;
class QLineEdit;
class QToolBar;
class QWebElement;

// The insert-footnote dialog: the note to link to (a new one, or one the book has),
// the note's title and its formatted text. The text is edited in a page of its own,
// with its own undo history, that shares the document's pictures.
class FbNoteDlg : public QDialog
{
    Q_OBJECT

public:
    // `parent` is the text view whose document gets the note.
    explicit FbNoteDlg(QWidget *parent);

    // The id of the chosen existing note; empty for a new one.
    QString key() const;
    QString title() const;
    // The body of the text's page, whose content becomes the note's paragraphs.
    QWebElement text() const;

    // Runs the dialog on the view and, when it is accepted, inserts the link and the
    // new note (FbNotes::insert). Returns the note's id, empty when nothing was inserted.
    static QString run(FbTextEdit *view);

private slots:
    void loadFinished();

private:
    QComboBox *m_key;
    FbTextBase *m_text;
    QLineEdit *m_title;
    QToolBar *m_toolbar;
};

#endif // FBNOTEDLG_H
