#include "fbapplication.h"
#include "fbcommandline.h"
#include "fbmainwindow.h"

#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    // Read before the application exists: a batch command runs without a display.
    FbCommandLine commandLine(argc, argv);
    if (commandLine.headless()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        auto app = new FbApplication(argc, argv);
        const int status = commandLine.run();
        // The command has written and closed its files. Taking the application down
        // only costs time (the offscreen platform loads the whole font configuration
        // just to release it), so the process ends here.
        Q_UNUSED(app)
        fflush(stdout);
        fflush(stderr);
        _exit(status);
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
