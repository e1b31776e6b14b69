#ifndef FBNODEDLG_H
#define FBNODEDLG_H

#include "fbschemaelement.h"

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;
class QPushButton;
class QStringList;

// The "Insert tag" dialog: picks the name of a new description element among the ones
// the schema allows, showing the documentation of the name picked or typed. A typed
// name that is not a valid element name is refused.
class FbNodeDlg : public QDialog
{
    Q_OBJECT

public:
    FbNodeDlg(QWidget *parent, FbSchemaElement schema, const QStringList &list);
    QString currentText() const;

public slots:
    void accept() override;

private slots:
    void comboChanged(const QString &text);

private:
    FbSchemaElement m_schema;
    QComboBox *m_combo;
    QLabel *m_info;
    QPushButton *m_ok;
    QStringList m_names; // what may be inserted; typing only picks among these
};

#endif // FBNODEDLG_H
