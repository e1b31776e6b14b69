#ifndef FBRESOURCES_H
#define FBRESOURCES_H

#include <QString>

class QIcon;

// The text of the page script ":/js/<name>", read as UTF-8 (a byte-order mark is
// honoured); empty when the resource cannot be opened.
QString readScript(const QString &name);

// The icon of that name from the desktop's icon theme, falling back to the pictures
// ":/24x24/<name>.png" and ":/16x16/<name>.png" of the application resources.
QIcon themeIcon(const QString &name);

#endif // FBRESOURCES_H
