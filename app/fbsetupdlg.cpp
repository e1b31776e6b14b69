/*
 * Shows the stored settings in a dialog and writes them back when it is accepted, and converts
 * font sizes between points and the web engine's pixels. The constructor fills the widgets and
 * remembers the font family and size they then show; accept() compares against these, so that a
 * default merely shown is not stored as a choice. The static functions read the settings store or
 * the engine's global settings and need no dialog.
 */
#include "fbsetupdlg.h"

#include "fbautosaver.h"
#include "fbnotewatch.h"
#include "fbsavehandler.h"
#include "ui_fbsetupdlg.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWebSettings>

const char FbSetupDlg::fontKey[] = "font";
const char FbSetupDlg::styleKey[] = "style";
const char FbSetupDlg::fontSizeKey[] = "fontSize";

namespace {

// The resolution the engine lays text out at: CSS pixels per point.
qreal pixelsPerPoint()
{
    // Without a screen 96 dots per inch are assumed: 96 / 72 is 1.333 pixels per point, so 12
    // points are 16 pixels.
    const QScreen *screen = QGuiApplication::primaryScreen();
    return (screen ? screen->logicalDotsPerInchY() : 96.0) / 72.0;
}

} // namespace

QString FbSetupDlg::textViewFamily()
{
    // The editing style asks for the generic serif; the engine's setting names it.
    return QWebSettings::globalSettings()->fontFamily(QWebSettings::SerifFont);
}

int FbSetupDlg::textViewPointSize()
{
    const int pixels = QWebSettings::globalSettings()->fontSize(QWebSettings::DefaultFontSize);
    // At 96 dots per inch, 16 pixels give 12 points; the result is never below 1.
    return qMax(1, qRound(pixels / pixelsPerPoint()));
}

int FbSetupDlg::storedPointSize()
{
    // A missing value, or one that is no number, gives 0.
    return QSettings().value(QLatin1String(fontSizeKey), 0).toInt();
}

int FbSetupDlg::pixelSize(int points)
{
    // Rounded to whole pixels: 10 points at 96 dots per inch are 13.33, so 13, which
    // textViewPointSize() would round back to 10.
    return points > 0 ? qMax(1, qRound(points * pixelsPerPoint())) : 0;
}

FbSetupDlg::FbSetupDlg(QWidget *parent)
    : QDialog(parent)
    , m_ui(new Ui::FbSetup)
{
    m_ui->setupUi(this);

    QSettings settings;
    const QVariant font = settings.value(QLatin1String(fontKey));
    // Without a stored font the list shows the one the text view really uses.
    m_ui->fontComboBox->setCurrentFont(font.isValid() ? font.value<QFont>()
                                                      : QFont(textViewFamily()));
    m_shownFamily = m_ui->fontComboBox->currentFont().family();
    const int size = storedPointSize();
    m_ui->fontSizeSpinBox->setValue(size > 0 ? size : textViewPointSize());
    // Read back from the spin box, which limits a value to its range; comparing with the stored
    // number could take that limiting for a change by the user.
    m_shownSize = m_ui->fontSizeSpinBox->value();
    m_ui->comboBox->setEditText(settings.value(QLatin1String(styleKey)).toString());
    m_ui->autosaveSpinBox->setValue(FbAutosaver::configuredMinutes());
    m_ui->versionCheckBox->setChecked(FbSaveHandler::updateVersionConfigured());
    m_ui->noteCheckBox->setChecked(FbNoteWatch::offerConfigured());
}

FbSetupDlg::~FbSetupDlg()
{
    // The widgets are children of the dialog and go with it; only the object holding the pointers
    // to them is deleted here.
    delete m_ui;
}

void FbSetupDlg::accept()
{
    QSettings settings;
    const QFont font = m_ui->fontComboBox->currentFont();
    // Only the family is compared, as the list offers no more than that. The settings from the
    // style on are stored whether changed or not.
    if (font.family() != m_shownFamily)
        settings.setValue(QLatin1String(fontKey), font);
    if (m_ui->fontSizeSpinBox->value() != m_shownSize)
        settings.setValue(QLatin1String(fontSizeKey), m_ui->fontSizeSpinBox->value());
    settings.setValue(QLatin1String(styleKey), m_ui->comboBox->currentText().trimmed());
    settings.setValue(QLatin1String(FbAutosaver::intervalKey), m_ui->autosaveSpinBox->value());
    settings.setValue(QLatin1String(FbSaveHandler::updateVersionKey),
                      m_ui->versionCheckBox->isChecked());
    settings.setValue(QLatin1String(FbNoteWatch::offerKey), m_ui->noteCheckBox->isChecked());
    // Called last, so that the new values are in the settings before the dialog reports that it
    // was accepted.
    QDialog::accept();
}
