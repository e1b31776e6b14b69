/*
 * Sets up an empty bordered box whose layout sizes what is added.
 */
#include "fbtextframe.h"

#include <QVBoxLayout>

FbTextFrame::FbTextFrame(QWidget *parent)
    : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    QVBoxLayout *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    // Otherwise the style's default margins would leave a gap inside the border.
    layout->setContentsMargins(0, 0, 0, 0);
}
