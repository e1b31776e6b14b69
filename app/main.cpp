#include "fbactions.h"
#include "fbapplication.h"
#include "fbcommandline.h"
#include "fbmainwindow.h"
#include "fbtextedit.h"
#include "fbtextfinddlg.h"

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
    // The Find command of the text view runs the find dialog, which lives with the XML view.
    FbTextEdit::setDialogRunner(actFind, [](FbTextEdit *view) {
        FbTextFindDlg dlg(view);
        dlg.exec();
        return QString();
    });
    const QStringList files = commandLine.files();
    if (files.isEmpty()) {
        (new FbMainWindow(QString()))->show();
    } else {
        for (const QString &file : files)
            (new FbMainWindow(file))->show();
    }
    // Messages raised while the first windows were built went to standard error.
    FbApplication::installMessageHandler();
    return app.exec();
}
