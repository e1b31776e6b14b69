/*
 * Loads page scripts and icons from the resources compiled into the program.
 */
#include "fbresources.h"

#include <QFile>
#include <QIcon>
#include <QTextStream>

QString readScript(const QString &name)
{
    QFile file(QLatin1String(":/js/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QTextStream in(&file);
    in.setCodec("UTF-8");
    in.setAutoDetectUnicode(true);
    return in.readAll();
}

QIcon themeIcon(const QString &name)
{
    // Both sizes go into one icon, so Qt can pick the better match for the size it draws.
    QIcon fallback;
    fallback.addFile(QStringLiteral(":/24x24/%1.png").arg(name), QSize(24, 24));
    fallback.addFile(QStringLiteral(":/16x16/%1.png").arg(name), QSize(16, 16));
    return QIcon::fromTheme(name, fallback);
}
