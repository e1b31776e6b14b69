/*
 * Fills the dialog's fields from the settings store and writes them back only in accept(), so
 * closing it any other way changes nothing stored.
 */
#include "fbsetupdlg.h"

#include "fbautosaver.h"
#include "ui_fbsetupdlg.h"

#include <QSettings>

const char FbSetupDlg::fontKey[] = "font";
const char FbSetupDlg::styleKey[] = "style";

FbSetupDlg::FbSetupDlg(QWidget *parent)
    : QDialog(parent)
    , m_ui(new Ui::FbSetup)
{
    m_ui->setupUi(this);

    QSettings settings;
    const QVariant font = settings.value(QLatin1String(fontKey));
    if (font.isValid())
        m_ui->fontComboBox->setCurrentFont(font.value<QFont>());
    // Read back from the list after the stored font is set, because the list may show another
    // family than the one asked for.
    m_shownFamily = m_ui->fontComboBox->currentFont().family();
    m_ui->comboBox->setEditText(settings.value(QLatin1String(styleKey)).toString());
    m_ui->autosaveSpinBox->setValue(FbAutosaver::configuredMinutes());
}

FbSetupDlg::~FbSetupDlg()
{
    delete m_ui;
}

void FbSetupDlg::accept()
{
    QSettings settings;
    const QFont font = m_ui->fontComboBox->currentFont();
    // Only the family is compared with the one shown at opening.
    if (font.family() != m_shownFamily)
        settings.setValue(QLatin1String(fontKey), font);
    settings.setValue(QLatin1String(styleKey), m_ui->comboBox->currentText().trimmed());
    settings.setValue(QLatin1String(FbAutosaver::intervalKey), m_ui->autosaveSpinBox->value());
    QDialog::accept();
}
