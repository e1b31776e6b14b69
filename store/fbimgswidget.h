#ifndef FBIMGSWIDGET_H
#define FBIMGSWIDGET_H

#include <QWidget>

class FbListView;
class QAction;
class FbTextBase;
class FbTextEdit;

// The Pictures side panel: the binaries of the text view's document with name, type
// and size, and above a preview of the selected one. The preview page shares the text
// page's network manager, so it is answered from the document's store. The list is
// built anew after every load of the text view's page and follows the store between
// loads. Its context menu saves a picture to a file, renames it (every reference in
// the book follows), converts it to PNG or JPEG, scales it down, makes it the cover, or
// deletes one the book does not use; each is a step to undo. It also downloads the
// book's remote pictures into it, at the user's word, after showing their addresses
// (the one way a picture ever comes from the network; FbPictureDownload says what it
// refuses).
class FbImgsWidget : public QWidget
{
    Q_OBJECT

public:
    FbImgsWidget(FbTextEdit *text, QWidget *parent = nullptr);

    QSize sizeHint() const override;

    // The HTML that shows the picture at `url` across the width of a preview.
    static QString previewHtml(const QUrl &url);

public slots:
    void showCurrent(const QString &name);

    // The name of the current picture; empty when there is none.
    QString currentName() const;
    // Writes the bytes of the picture `name` to the file; false, with the reason in
    // `error`, when it cannot be written. The file is replaced only once all is written.
    bool savePicture(const QString &name, const QString &path, QString *error = nullptr) const;

private slots:
    void loadFinished();
    void updateActions();
    void saveAs();
    void rename();
    void remove();
    void convertToPng();
    void convertToJpeg();
    void scale();
    void useAsCover();
    void downloadRemote();

private:
    FbTextEdit *m_text;
    FbListView *m_list;
    FbTextBase *m_view;
    QAction *m_saveAs;
    QAction *m_rename;
    QAction *m_delete;
    QAction *m_toPng;
    QAction *m_toJpeg;
    QAction *m_scale;
    QAction *m_cover;
    QAction *m_download = nullptr;

    void convert(const char *format);
    // The bytes of the picture `name`, or empty.
    QByteArray pictureData(const QString &name) const;
    void replace(const QString &name, const QByteArray &data, const char *format,
                 const QString &text);
};

#endif // FBIMGSWIDGET_H
