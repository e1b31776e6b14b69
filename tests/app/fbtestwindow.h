#ifndef FBTESTWINDOW_H
#define FBTESTWINDOW_H

#include "fbmaindock.h"
#include "fbmainwindow.h"
#include "fbtextedit.h"
#include "fbtextpage.h"

#include <QWebFrame>

// Small lookups into a main window shared by the window tests.
inline FbMainDock *dockOf(FbMainWindow *window)
{
    return window->findChild<FbMainDock *>();
}

// The text of the window's page as the user reads it.
inline QString pageText(FbMainWindow *window)
{
    return dockOf(window)->textEdit()->page()->mainFrame()->toPlainText();
}

#endif // FBTESTWINDOW_H
