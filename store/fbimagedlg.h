#ifndef FBIMAGEDLG_H
#define FBIMAGEDLG_H

#include <QDialog>

class FbComboCtrl;
class QAbstractItemModel;
class QComboBox;
class QLabel;
class QTabWidget;
class QWebView;

// The insert-picture dialog: a picture file from disk, or one of the pictures the
// document already has, each previewed. After acceptance pictureName() gives the name
// under which the chosen picture is in the document's store; a file's bytes enter the
// store only then, so cancelling leaves the store as it was.
class FbImageDlg : public QDialog
{
    Q_OBJECT

public:
    // One page of the dialog: a name field over a preview. Given a model it is the
    // collection page (a choice among the model's names), otherwise the file page (a
    // path with a browse button).
    class FbTab : public QWidget
    {
    public:
        explicit FbTab(QWidget *parent, QAbstractItemModel *model = nullptr);

        QLabel *m_label;
        QComboBox *m_combo;
        FbComboCtrl *m_edit;
        QWebView *m_preview;
    };

    explicit FbImageDlg(QWebView *view);

    QString pictureName() const;
    // Opens on the book's picture `name` (the current cover, say) when it has one.
    void showPicture(const QString &name);
    // A picture file's bytes as they go into the book: offered to be scaled down when it
    // is large (over 1 MB or 3,000 pixels), and to be converted to PNG when readers may
    // not show its format; `name` follows a change of format.
    static QByteArray fitForReaders(QWidget *parent, const QByteArray &data, QString *name);

private slots:
    void pictureActivated(const QString &text);
    void filenameChanged(const QString &text);
    void notebookChanged(int index);
    void selectFile();

private:
    static void preview(FbTab *tab, const QUrl &url);

    QWebView *m_view;
    QTabWidget *m_tabs;
    FbTab *m_fileTab;
    FbTab *m_collectionTab;
};

#endif // FBIMAGEDLG_H
