#include "fbbatchcommandline.h"
#include "fbprogram.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

// The lean entry of the program. The batch commands that need no page and no window run
// here with Qt Core alone, so that a conversion costs no more than its work; the window
// and the commands that read a book into a page go on in the full program beside this
// one, which gets the command line unchanged in this same process.
int main(int argc, char **argv)
{
    FbBatchCommandLine commandLine(argc, argv);
    if (!commandLine.headless() || commandLine.needsPage()) {
        const QByteArray full = FbProgram::fullProgram(argv[0]);
        if (!full.isEmpty())
            execv(full.constData(), argv);
        const int error = errno;
        QCoreApplication app(argc, argv);
        FbProgram::setUp(&app);
        const QString text = QCoreApplication::translate("FbCommandLine",
                                                         "Cannot start %1: %2.")
                                     .arg(QString::fromLocal8Bit(full.isEmpty() ? "quillfold-gui"
                                                                                : full.constData()),
                                          QString::fromLocal8Bit(strerror(error)));
        fprintf(stderr, "%s\n", qPrintable(text));
        return 127;
    }
    QCoreApplication app(argc, argv);
    FbProgram::setUp(&app);
    return commandLine.run();
}
