#include "fbloadprogress.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>

FbLoadProgress::FbLoadProgress(QWidget *parent)
    : QWidget(parent)
    , m_phase(new QLabel(this))
    , m_bar(new QProgressBar(this))
    , m_cancel(new QToolButton(this))
{
    auto layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_phase);
    layout->addWidget(m_bar);
    layout->addWidget(m_cancel);
    m_bar->setMaximumWidth(160);
    m_bar->setTextVisible(false);
    m_cancel->setText(tr("Cancel"));
    m_cancel->setToolTip(tr("Stop opening the book (Esc)"));
    m_cancel->setAutoRaise(true);
    connect(m_cancel, &QToolButton::clicked, this, &FbLoadProgress::cancel);
    hide();
}

void FbLoadProgress::setProgress(const QString &phase, int percent)
{
    if (phase.isEmpty()) {
        hide();
        return;
    }
    m_phase->setText(phase);
    // The bar repaints itself at once when its value changes; with its updates off it
    // only takes the value, and is painted with the rest below.
    m_bar->setUpdatesEnabled(false);
    if (percent < 0) {
        m_bar->setRange(0, 0);
    } else {
        m_bar->setRange(0, 100);
        m_bar->setValue(qBound(0, percent, 100));
    }
    m_bar->setUpdatesEnabled(true);
    // A repaint is asked for, never done here: painting at once would pull the painting
    // of the whole window (the web view with the book coming in) along with it.
    if (isHidden())
        show();
    update();
}

void FbLoadProgress::setCancellable(bool cancellable, bool saving)
{
    m_cancel->setToolTip(saving ? tr("Stop saving; the file stays as it was (Esc)")
                                : tr("Stop opening the book (Esc)"));
    m_cancel->setVisible(cancellable);
}
