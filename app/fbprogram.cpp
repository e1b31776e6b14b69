#include "fbprogram.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

void FbProgram::setUp(QCoreApplication *app)
{
    QCoreApplication::setApplicationName(QStringLiteral("Quillfold"));
    QCoreApplication::setOrganizationName(QStringLiteral("Tarnwell"));
    QCoreApplication::setApplicationVersion(QStringLiteral("0.0.8"));

    // Installed even when nothing was found, which leaves the English source texts.
    auto *translator = new QTranslator(app);
    const QString locale = QLocale::system().name();
    loadTranslation(translator, locale);
    QCoreApplication::installTranslator(translator);
    // Only with a catalogue of its own: the program's texts and the toolkit's buttons
    // then speak the same language.
    if (!translator->isEmpty()) {
        auto *toolkit = new QTranslator(app);
        if (loadToolkitTranslation(toolkit, locale))
            QCoreApplication::installTranslator(toolkit);
    }
}

bool FbProgram::loadTranslation(QTranslator *translator, const QString &localeName)
{
    return translator->load(localeName, QStringLiteral(":ts"));
}

bool FbProgram::loadToolkitTranslation(QTranslator *translator, const QString &localeName)
{
    return translator->load(QStringLiteral("qtbase_") + localeName,
                            QLibraryInfo::location(QLibraryInfo::TranslationsPath));
}

QByteArray FbProgram::fullProgram(const char *argv0)
{
    QByteArray self;
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length > 0) {
        self = QByteArray(path, int(length));
    } else if (argv0 && strchr(argv0, '/')) {
        // Without /proc: the name the program was started by, when it holds a folder
        // (a bare name was found on PATH, which says nothing reliable about the folder).
        if (char *real = realpath(argv0, nullptr)) {
            self = real;
            free(real);
        }
    }
    const int slash = self.lastIndexOf('/');
    if (slash < 0)
        return QByteArray();
    return self.left(slash + 1) + "quillfold-gui";
}
