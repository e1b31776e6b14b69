#include "fbbatchcommandline.h"
#include "fbprogram.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>
#include <unistd.h>

// The batch program. The batch commands that need no page and no window run here with
// Qt Core alone (and Qt GUI's pictures), so that a conversion costs no more than its
// work; the window and the commands that read a book into a page go on in the full
// program beside this one, which gets the command line unchanged in this same process.
// Started by quillfold (main.cpp) for the commands it runs; given any other command
// line, it does the same as the full program.
int main(int argc, char **argv)
{
    FbBatchCommandLine commandLine(argc, argv);
    if (!commandLine.headless() || commandLine.needsPage())
        return commandLine.runInFullProgram();
    if (commandLine.drawsPictures()) {
        // Pictures are drawn without a display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        auto app = new QGuiApplication(argc, argv);
        FbProgram::setUp(app);
        const int status = commandLine.run();
        // The command has written and closed its files. Taking the application down
        // only costs time (the offscreen platform loads the whole font configuration
        // just to release it), so the process ends here.
        fflush(stdout);
        fflush(stderr);
        _exit(status);
    }
    QCoreApplication app(argc, argv);
    FbProgram::setUp(&app);
    return commandLine.run();
}
