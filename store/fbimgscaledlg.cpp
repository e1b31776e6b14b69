/*
 * Encodes the picture through FbImgConvert with the size, format and quality chosen, while the
 * dialog is still open. A changed field restarts a short timer, and when it runs out update()
 * fills both the result and the size label. accept() finishes a pending run, so the result read
 * after the dialog matches the fields.
 */
#include "fbimgscaledlg.h"

#include "fbimgconvert.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

FbImgScaleDlg::FbImgScaleDlg(const QImage &image, qint64 bytes, bool jpeg, QWidget *parent)
    : QDialog(parent), m_image(image), m_bytes(bytes)
{
    setWindowTitle(tr("Scale Picture"));
    auto *layout = new QFormLayout(this);
    const int longest = qMax(1, qMax(image.width(), image.height()));
    m_side = new QSpinBox(this);
    // For a picture under 16 pixels the spin box raises its maximum to 16; encode() does not
    // enlarge, so the picture keeps its size.
    m_side->setRange(16, longest);
    m_side->setSuffix(tr(" px"));
    m_side->setValue(qMin(longest, 1600));
    layout->addRow(tr("&Longest side:"), m_side);
    m_format = new QComboBox(this);
    // The order matters: index 0 is read as JPEG below, in the lambda and in format().
    m_format->addItem(QStringLiteral("JPEG"));
    m_format->addItem(QStringLiteral("PNG"));
    m_format->setCurrentIndex(jpeg ? 0 : 1);
    layout->addRow(tr("&Format:"), m_format);
    m_quality = new QSpinBox(this);
    m_quality->setRange(1, 100);
    m_quality->setValue(85);
    layout->addRow(tr("JPEG &quality:"), m_quality);
    m_size = new QLabel(this);
    layout->addRow(tr("Size:"), m_size);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addRow(buttons);

    // Encoding a large picture takes a moment: it is done once the values rest.
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(150);
    connect(m_timer, &QTimer::timeout, this, &FbImgScaleDlg::update);
    auto changed = [this] {
        m_quality->setEnabled(m_format->currentIndex() == 0);
        m_timer->start();
    };
    // Connected after the starting values are set, so the setup does not start the timer; update()
    // at the end makes the first result directly.
    connect(m_side, QOverload<int>::of(&QSpinBox::valueChanged), this, changed);
    connect(m_quality, QOverload<int>::of(&QSpinBox::valueChanged), this, changed);
    connect(m_format, QOverload<int>::of(&QComboBox::currentIndexChanged), this, changed);
    m_quality->setEnabled(jpeg);
    update();
}

void FbImgScaleDlg::accept()
{
    // Values changed a moment ago are not encoded yet.
    if (m_timer->isActive()) {
        m_timer->stop();
        update();
    }
    QDialog::accept();
}

int FbImgScaleDlg::longestSide() const
{
    return m_side->value();
}

int FbImgScaleDlg::quality() const
{
    return m_quality->value();
}

const char *FbImgScaleDlg::format() const
{
    return m_format->currentIndex() == 0 ? "JPEG" : "PNG";
}

void FbImgScaleDlg::update()
{
    // A failed encoding leaves an empty result, shown as a size of zero; fitForReaders() then goes
    // on as if nothing had been scaled.
    m_result = FbImgConvert::encode(m_image, format(), quality(), longestSide());
    const QLocale locale;
    m_size->setText(tr("%1 (now %2)")
                            .arg(locale.formattedDataSize(m_result.size()),
                                 locale.formattedDataSize(m_bytes)));
}
