/*
 * Lays a tool button over the right end of a line edit and keeps a text margin as wide as the
 * button, set again at each resize.
 */
#include "fbcomboctrl.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QResizeEvent>
#include <QToolButton>

FbComboCtrl::FbComboCtrl(QWidget *parent)
    : QLineEdit(parent)
    , m_button(new QToolButton(this))
{
    // Otherwise the button would show the line edit's text cursor.
    m_button->setCursor(Qt::ArrowCursor);
    // A click on the button leaves the keyboard focus where it was.
    m_button->setFocusPolicy(Qt::NoFocus);
    connect(m_button, &QToolButton::clicked, this, &FbComboCtrl::popup);

    QHBoxLayout *layout = new QHBoxLayout(this);
    layout->addWidget(m_button, 0, Qt::AlignRight);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
}

void FbComboCtrl::setIcon(const QIcon &icon)
{
    m_button->setIcon(icon);
}

void FbComboCtrl::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    setTextMargins(0, 0, m_button->width(), 0);
}
