#ifndef FBANNOTDLG_H
#define FBANNOTDLG_H

#include <QDialog>
#include <QUrl>

class FbTextEdit;
class QWebView;
class QNetworkAccessManager;
class QToolBar;

// The small rich-text editor of an annotation or a history: its paragraphs and inline
// formatting are edited in a page of their own, with its own undo history. Whatever
// else the element holds (subtitles, poems, cites, tables, pictures) is shown by the
// editing style sheet and kept as it is unless the user edits it.
class FbAnnotDlg : public QDialog
{
    Q_OBJECT

public:
    // `markup` is the element's content in editing markup; `base` and `manager` serve
    // the document's pictures (both may be empty).
    FbAnnotDlg(QWidget *parent, const QString &title, const QString &markup,
               const QUrl &base = QUrl(), QNetworkAccessManager *manager = nullptr);

    // The edited content in editing markup.
    QString markup() const;
    // Whether the content differs from what the editor showed at first.
    bool isChanged() const;
    // Whether the content holds no text and nothing else to show.
    bool isBlank() const;

    // Edits the book's annotation (the one of title-info) for the text view: the
    // "Book annotation..." command. An annotation that is not there yet is created at
    // its place when the dialog is accepted with some text. One undo step.
    static QString run(FbTextEdit *view);

public slots:
    // Escape and Cancel close the editor; edits made are given up only when the user
    // says so.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void loadFinished();

private:
    QWebView *m_text;
    QToolBar *m_toolbar;
    QString m_original;
    bool m_loaded;
};

#endif // FBANNOTDLG_H
