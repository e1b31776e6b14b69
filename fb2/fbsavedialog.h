#ifndef FBSAVEDIALOG_H
#define FBSAVEDIALOG_H

#include <QFileDialog>

class QComboBox;
class QLabel;

// The Save As dialog: the toolkit's own file dialog (not the platform's, since it
// carries an extra control) with a list of every text codec the toolkit offers,
// UTF-8 first, then the KOI8 and the windows code pages, then all others.
class FbSaveDialog : public QFileDialog
{
    Q_OBJECT

public:
    FbSaveDialog(QWidget *parent, const QString &caption, const QString &directory = QString(),
                 const QString &filter = QString());

    // The first selected file, or empty.
    QString fileName() const;
    // The chosen codec's name, as the toolkit reports it.
    QString codec() const;
    // Offers the encoding first and selects it (the book's own encoding); a name the
    // toolkit does not know leaves the list as it is.
    void setCodec(const QString &name);

    // The codec names in list order: names starting with UTF-8, then KOI8, then
    // WINDOWS (compared in upper case), then the rest; alphabetical within a group
    // by upper-case name, names equal in upper case collapsing into one.
    static QStringList sortedCodecNames(const QList<QByteArray> &names);

private:
    QComboBox *m_combo;
    QLabel *m_label;
};

#endif // FBSAVEDIALOG_H
