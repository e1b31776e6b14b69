#ifndef FBCOMMANDLINE_H
#define FBCOMMANDLINE_H

#include "fbbatchcommandline.h"

// The whole command line of the full program (quillfold-gui): FbBatchCommandLine's
// commands, and those that read the book into a page. Parsed from argv before the
// application object exists, so that main() knows whether to run headless:
//
//     FbCommandLine cmd(argc, argv);
//     if (cmd.headless())
//         qputenv("QT_QPA_PLATFORM", "offscreen");
//     FbApplication app(argc, argv);
//     ...
//     if (cmd.headless())
//         return cmd.run();
//     for (const QString &file : cmd.files()) ...
//
// Batch commands with a page: --resave IN OUT [--encoding NAME] reads IN and writes it as
// FB2 to OUT, exactly as opening and saving in the editor does (FbResave); --export IN OUT
// writes IN as an EPUB book; --clean IN OUT runs the clean-up's rules over the book
// (FbClean). With --out DIR each of them works over whole folders and archives
// (FbResaveLibrary). A zipped book may stand for any of them: IN is read as the editor
// opens it, and OUT is written as a zip when its name ends with ".zip" or when the file
// it replaces is one.
class FbCommandLine : public FbBatchCommandLine
{
public:
    FbCommandLine(int argc, char **argv);

protected:
    int runWithPage() override;

private:
    int resave(const QString &input, const QString &output, const QString &encoding);
    int exportEpub(const QString &input, const QString &output);
};

#endif // FBCOMMANDLINE_H
