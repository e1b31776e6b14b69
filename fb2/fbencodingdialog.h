#ifndef FBENCODINGDIALOG_H
#define FBENCODINGDIALOG_H

#include <QDialog>

class QComboBox;
class QLabel;
class QPlainTextEdit;

// Offers to read again, in an encoding the user picks, a book whose bytes are not
// valid in the encoding it was read in. The likeliest encodings come first (for
// Cyrillic bytes windows-1251 or KOI8-R), then every other one the toolkit has; a
// preview shows the place of the first invalid byte as the chosen encoding reads it.
class FbEncodingDialog : public QDialog
{
    Q_OBJECT

public:
    // `message` says what is wrong and where; `offset` is the first invalid byte of
    // `data` (-1 shows the start of the book); `failed` the encoding it was read in.
    FbEncodingDialog(QWidget *parent, const QString &fileName, const QString &message,
                     const QByteArray &data, int offset, const QString &failed);

    // The chosen encoding's name.
    QString encoding() const;

    // The list's order: the encodings suggested for the bytes, then all others in the
    // save dialog's order; `failed` is not among them.
    static QStringList encodings(const QByteArray &data, const QString &failed);

private:
    void showPreview();

    QByteArray m_sample;
    QLabel *m_label;
    QComboBox *m_combo;
    QPlainTextEdit *m_preview;
};

#endif // FBENCODINGDIALOG_H
