#ifndef FBBATCHCOMMANDLINE_H
#define FBBATCHCOMMANDLINE_H

#include <QStringList>
#include <QVector>

#include <functional>

class QCommandLineParser;
class QIODevice;
struct FbLibraryOptions;

// The program's command line as far as it needs no web engine and no widgets: every
// option is parsed (and listed by --help), and the batch commands that need neither a
// page nor a window run here, on Qt Core alone: --check and --report (FbLibraryRun),
// --import (FbImporter), --help, --version and a command line in error. Parsed from argv
// before the application object exists, so that main() knows what the process needs:
//
//     FbBatchCommandLine cmd(argc, argv);
//     if (!cmd.headless() || cmd.needsPage())
//         return cmd.runInFullProgram();   // the window, or a page
//     QCoreApplication app(argc, argv);   // a QGuiApplication when cmd.drawsPictures()
//     return cmd.run();
//
// An import that meets a picture only a GUI application can draw (an SVG one) also
// goes on in the full program, before anything is printed or written.
//
// FbCommandLine adds the commands that load a book into a page (--resave, --export,
// --clean) and the books to open in windows.
class FbBatchCommandLine
{
public:
    FbBatchCommandLine(int argc, char **argv);
    virtual ~FbBatchCommandLine();

    // True for a batch command, --help, --version or a command line in error.
    bool headless() const;
    // True for a batch command that reads the book into a page of the web engine, which
    // only the full program holds.
    bool needsPage() const;
    // True for a batch command that draws pictures (--report decodes every one, SVG
    // with its fonts): it needs a GUI application, not only a core one.
    bool drawsPictures() const;
    // Hands the command line, unchanged, to the full program in this same process (see
    // FbProgram::fullProgram); returns only when that fails, with status 127.
    int runInFullProgram();
    // Runs the batch command; needs the application object. Returns the exit status.
    int run();
    // The books to open in windows when not headless.
    QStringList files() const;

protected:
    // The commands that need a page; here, where there is none, a message and status 1.
    virtual int runWithPage();

    const QCommandLineParser &parser() const { return *m_parser; }
    // The options of a run over a library (-j, --format) into `options`; false, with
    // the reason printed, when they are wrong.
    bool libraryOptions(FbLibraryOptions *options) const;
    // Whether --shard or --resume is given to `command`, which takes neither (it is
    // printed so).
    bool refusesCheckOptions(const QString &command) const;
    // Runs a library command on standard output and error, stopped between two books
    // by Ctrl+C or SIGTERM.
    static int runLibrary(const std::function<int(QIODevice *, QIODevice *)> &run);
    static void printOut(const QString &text);
    static void printError(const QString &text);

private:
    void setupParser(QCommandLineParser &parser) const;
    int check(const QStringList &files, bool report);
    // --import --out DIR over folders, archives and documents (FbImportLibrary).
    int importLibrary(const QStringList &inputs);
    int import(const QString &input, const QString &output, const QString &encoding,
               const QString &headings);

    // argv as main() got it: the application object may take its own options out.
    QVector<char *> m_argv;
    QStringList m_arguments;
    QCommandLineParser *m_parser;
    bool m_parsed = false;
};

#endif // FBBATCHCOMMANDLINE_H
