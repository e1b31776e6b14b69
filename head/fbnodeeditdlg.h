#ifndef FBNODEEDITDLG_H
#define FBNODEEDITDLG_H

#include "fbschemaelement.h"

#include <QDialog>
#include <QWebElement>

class QLineEdit;

// The "Modify tag" dialog: edits the value of one description element.
class FbNodeEditDlg : public QDialog
{
    Q_OBJECT

public:
    FbNodeEditDlg(QWidget *parent, FbSchemaElement schema, QWebElement element);

    QString value() const;
    void setValue(const QString &value);

private:
    FbSchemaElement m_schema;
    QWebElement m_element;
    QLineEdit *m_edit;
};

#endif // FBNODEEDITDLG_H
