/*
 * Makes a dock that the user can close, move or float, and that deletes itself when closed.
 */
#include "fbdockwidget.h"

FbDockWidget::FbDockWidget(const QString &title, QWidget *parent, Qt::WindowFlags flags)
    : QDockWidget(title, parent, flags)
{
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable
                | QDockWidget::DockWidgetFloatable);
    setAttribute(Qt::WA_DeleteOnClose);
}
