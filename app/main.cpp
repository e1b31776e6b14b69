#include "fbapplication.h"
#include "fbcommandline.h"
#include "fbmainwindow.h"

int main(int argc, char **argv)
{
    // Read before the application exists: a batch command runs without a display.
    FbCommandLine commandLine(argc, argv);
    if (commandLine.headless()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        FbApplication app(argc, argv);
        return commandLine.run();
    }

    FbApplication app(argc, argv);
    FbApplication::holdStartupMessages();
    const QStringList files = commandLine.files();
    QList<FbMainWindow *> windows;
    if (files.isEmpty()) {
        windows << new FbMainWindow(QString());
    } else {
        for (const QString &file : files)
            windows << new FbMainWindow(file);
    }
    for (FbMainWindow *window : qAsConst(windows))
        window->show();
    // Messages raised while the first windows were built went to standard error; the
    // windows' logs get them now.
    FbApplication::installMessageHandler();
    // A file that could not be opened is said over its window too, not only in the log.
    for (FbMainWindow *window : qAsConst(windows))
        window->showOpenError();
    return app.exec();
}
