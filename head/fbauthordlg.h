#ifndef FBAUTHORDLG_H
#define FBAUTHORDLG_H

#include <QDialog>
#include <QMap>

class QLineEdit;

// The "Author" dialog: the name parts and contacts of one author or translator, each
// under its FB2 element name.
class FbAuthorDlg : public QDialog
{
    Q_OBJECT

public:
    explicit FbAuthorDlg(QWidget *parent = nullptr);

    QMap<QString, QString> values() const;
    // Fills the fields named in the map; the others are cleared.
    void setValues(const QMap<QString, QString> &values);

private:
    QMap<QString, QLineEdit *> m_fields;
};

#endif // FBAUTHORDLG_H
