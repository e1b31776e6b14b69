#ifndef FBDOCKWIDGET_H
#define FBDOCKWIDGET_H

#include <QDockWidget>

// The dock of a side panel of the text view. Closing it destroys it together with the
// panel, so a panel exists only while it is shown.
class FbDockWidget : public QDockWidget
{
    Q_OBJECT

public:
    explicit FbDockWidget(const QString &title, QWidget *parent = nullptr,
                          Qt::WindowFlags flags = Qt::WindowFlags());
};

#endif // FBDOCKWIDGET_H
