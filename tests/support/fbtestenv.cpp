// Linked into every test program: before main() runs, the program gets configuration,
// data and cache folders of its own, removed when it ends, so that nothing a test or
// the program it starts writes (settings, the file dialogs' history, recent files,
// web storage) reaches the user's own folders, and nothing of the user's is read.
// A test that needs particular settings points XDG_CONFIG_HOME elsewhere itself.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

namespace {

QTemporaryDir *privateHome = nullptr;

void useOwnFolders()
{
    privateHome = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/quillfold-test-XXXXXX"));
    if (!privateHome->isValid())
        qFatal("Cannot make a private settings folder for the test in %s.",
               qPrintable(QDir::tempPath()));
    const QDir home(privateHome->path());
    const struct
    {
        const char *variable;
        const char *folder;
    } folders[] = {
            {"XDG_CONFIG_HOME", "config"},
            {"XDG_DATA_HOME", "data"},
            {"XDG_CACHE_HOME", "cache"},
    };
    for (const auto &entry : folders) {
        home.mkpath(QLatin1String(entry.folder));
        qputenv(entry.variable, QFile::encodeName(home.filePath(QLatin1String(entry.folder))));
    }
}

void removeOwnFolders()
{
    delete privateHome;
    privateHome = nullptr;
}

} // namespace

Q_CONSTRUCTOR_FUNCTION(useOwnFolders)
Q_DESTRUCTOR_FUNCTION(removeOwnFolders)
