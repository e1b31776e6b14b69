/*
 * Builds a form of one line edit per row of a fixed table and files each edit in m_fields under
 * its element name, so that values() and setValues(), which both walk that map, cover a new row
 * without further code.
 */
#include "fbauthordlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

FbAuthorDlg::FbAuthorDlg(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Author"));
    QFormLayout *layout = new QFormLayout(this);

    // QT_TR_NOOP only marks a label for translation; tr() in the loop translates it when the
    // dialog is built.
    const struct
    {
        const char *label;
        const char *name;
    } rows[] = {
            {QT_TR_NOOP("Last name"), "last-name"},     {QT_TR_NOOP("First name"), "first-name"},
            {QT_TR_NOOP("Middle name"), "middle-name"}, {QT_TR_NOOP("Nickname"), "nickname"},
            {QT_TR_NOOP("Home page"), "home-page"},     {QT_TR_NOOP("E-mail"), "email"},
    };
    for (const auto &row : rows) {
        QLineEdit *edit = new QLineEdit(this);
        edit->setMinimumWidth(200);
        edit->setObjectName(QLatin1String(row.name));
        layout->addRow(tr(row.label), edit);
        m_fields.insert(QLatin1String(row.name), edit);
    }

    QDialogButtonBox *buttons = new QDialogButtonBox(
            QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &FbAuthorDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &FbAuthorDlg::reject);
    layout->addRow(buttons);
}

QMap<QString, QString> FbAuthorDlg::values() const
{
    QMap<QString, QString> result;
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
        result.insert(it.key(), it.value()->text());
    return result;
}

void FbAuthorDlg::setValues(const QMap<QString, QString> &values)
{
    // A key missing from the map yields an empty string, which is what clears its field.
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
        it.value()->setText(values.value(it.key()));
}
