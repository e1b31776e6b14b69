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
    if (files.isEmpty()) {
        (new FbMainWindow(QString()))->show();
    } else {
        for (const QString &file : files)
            (new FbMainWindow(file))->show();
    }
    // Messages raised while the first windows were built went to standard error; the
    // windows' logs get them now.
    FbApplication::installMessageHandler();
    return app.exec();
}
