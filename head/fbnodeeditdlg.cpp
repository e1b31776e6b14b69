/*
 * Shows one text field with OK and Cancel. The dialog itself changes nothing in the document:
 * setValue() fills the field beforehand, and the edited text is fetched with value() afterwards,
 * whichever button closed the dialog.
 */
#include "fbnodeeditdlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

FbNodeEditDlg::FbNodeEditDlg(QWidget *parent, FbSchemaElement schema, QWebElement element)
    : QDialog(parent)
    , m_schema(schema)
    , m_element(element)
{
    setWindowTitle(tr("Modify tag"));
    QGridLayout *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(tr("Value:"), this), 0, 0);
    // Starts empty, as nothing is read from the element here; setValue() has to supply the current
    // text.
    m_edit = new QLineEdit(this);
    m_edit->setToolTip(m_schema.documentation());
    layout->addWidget(m_edit, 0, 1);

    QDialogButtonBox *buttons = new QDialogButtonBox(
            QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &FbNodeEditDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &FbNodeEditDlg::reject);
    layout->addWidget(buttons, 2, 0, 1, 2);
    layout->setColumnStretch(1, 1);
}

QString FbNodeEditDlg::value() const
{
    return m_edit->text();
}

void FbNodeEditDlg::setValue(const QString &value)
{
    m_edit->setText(value);
}
