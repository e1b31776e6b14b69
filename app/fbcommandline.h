#ifndef FBCOMMANDLINE_H
#define FBCOMMANDLINE_H

#include <QStringList>

#include <functional>

class QCommandLineParser;
class QIODevice;
struct FbLibraryOptions;

// The program's command line. Parsed from argv before the application object
// exists, so that main() knows whether to run headless:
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
// Batch commands: --resave IN OUT [--encoding NAME] reads IN and writes it as FB2 to
// OUT, exactly as opening and saving in the editor does (FbResave); --check FILE...
// checks books against the schema and --report FILE... [--format text|json] prints
// every finding of the book report (FbReport) and the books' statistics, both over
// whole libraries on every core (FbLibraryRun): a FILE may be a folder or an archive of
// many books; --export IN OUT writes IN as an EPUB book; --import IN OUT [--encoding
// NAME] [--headings RULE] makes a book of a document in another format (FbImporter), and
// --resave, --import, --export and --clean with --out DIR do the same for every book or
// document of folders and archives (FbResaveLibrary, FbImportLibrary). A
// zipped book may stand for any of them: IN is read as the editor opens it, and OUT is
// written as a zip when its name ends with ".zip" or when the file it replaces is one.
// --help and --version print and exit; a bad command line is reported and gives a
// non-zero exit status.
class FbCommandLine
{
public:
    FbCommandLine(int argc, char **argv);
    ~FbCommandLine();

    // True for a batch command, --help, --version or a command line in error.
    bool headless() const;
    // Runs the batch command; needs the application object. Returns the exit status.
    int run();
    // The books to open in windows when not headless.
    QStringList files() const;

private:
    void setupParser(QCommandLineParser &parser) const;
    // The options of a run over a library (-j, --format) into `options`; false, with
    // the reason printed, when they are wrong.
    bool libraryOptions(FbLibraryOptions *options) const;
    // Whether --shard or --resume is given to `command`, which takes neither (it is
    // printed so).
    bool refusesCheckOptions(const QString &command) const;
    // Runs a library command on standard output and error, stopped between two books
    // by Ctrl+C or SIGTERM.
    static int runLibrary(const std::function<int(QIODevice *, QIODevice *)> &run);
    int check(const QStringList &files, bool report);
    // --import --out DIR over folders, archives and documents (FbImportLibrary).
    int importLibrary(const QStringList &inputs);
    int resave(const QString &input, const QString &output, const QString &encoding);
    int import(const QString &input, const QString &output, const QString &encoding,
               const QString &headings);
    int exportEpub(const QString &input, const QString &output);

    QStringList m_arguments;
    QCommandLineParser *m_parser;
    bool m_parsed = false;
};

#endif // FBCOMMANDLINE_H
