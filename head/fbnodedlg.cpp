/*
 * Asks for the name of a new element, picked from a list or typed, and lets only names from that
 * list through. Each change of the text runs comboChanged(), which sets the OK button and explains
 * the choice, and accept() repeats the test before closing. The caller reads the result with
 * currentText().
 */
#include "fbnodedlg.h"

#include "fbheadmodel.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStringList>

FbNodeDlg::FbNodeDlg(QWidget *parent, FbSchemaElement schema, const QStringList &list)
    : QDialog(parent)
    , m_schema(schema)
    , m_names(list)
{
    setWindowTitle(tr("Insert tag"));
    QGridLayout *layout = new QGridLayout(this);

    layout->addWidget(new QLabel(tr("Tag name:"), this), 0, 0);
    m_combo = new QComboBox(this);
    m_combo->setEditable(true);
    // Typed text must not join the list when Enter is pressed.
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    m_combo->addItems(list);
    layout->addWidget(m_combo, 0, 1);

    // Plain text: the label also shows what the user typed.
    m_info = new QLabel(this);
    m_info->setTextFormat(Qt::PlainText);
    m_info->setStyleSheet(
            QStringLiteral("border-style:outset;border-width:1px;border-radius:10px;padding:6px;"));
    m_info->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_info->setMinimumSize(300, 100);
    m_info->setWordWrap(true);
    layout->addWidget(m_info, 1, 0, 1, 2);

    QDialogButtonBox *buttons = new QDialogButtonBox(
            QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &FbNodeDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &FbNodeDlg::reject);
    layout->addWidget(buttons, 2, 0, 1, 2);
    layout->setColumnStretch(1, 1);

    connect(m_combo, &QComboBox::editTextChanged, this, &FbNodeDlg::comboChanged);
    if (!list.isEmpty()) {
        m_combo->setCurrentIndex(0);
        // Called directly because the first item is already current after addItems(), so
        // setCurrentIndex(0) changes nothing and sends no signal. It needs m_info and m_ok, which
        // exist by now.
        comboChanged(m_combo->currentText());
    } else {
        // With no names to offer nothing can be accepted, whatever is typed.
        m_ok->setEnabled(false);
    }
}

QString FbNodeDlg::currentText() const
{
    return m_combo->currentText();
}

void FbNodeDlg::comboChanged(const QString &text)
{
    // The comparison is exact, including case.
    const bool valid = m_names.contains(text);
    m_ok->setEnabled(valid);
    if (valid || text.isEmpty())
        m_info->setText(m_schema.element(text).documentation());
    else if (!FbHeadModel::isElementName(text))
        m_info->setText(tr("\"%1\" is not a valid tag name.").arg(text));
    else
        m_info->setText(tr("\"%1\" is not allowed here.").arg(text));
}

void FbNodeDlg::accept()
{
    // The dialog stays open on a name outside the list, with the reason shown, even if accept() is
    // reached without the OK button.
    if (!m_names.contains(currentText())) {
        comboChanged(currentText());
        return;
    }
    QDialog::accept();
}
