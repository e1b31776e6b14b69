/*
 * Turns argv into one batch command and its exit status. The constructor keeps the arguments and
 * parses them before an application object exists; headless(), needsPage() and drawsPictures()
 * read that same parser to say what kind of process the command needs, and run() carries out the
 * first command set, in an order those answers have to follow. Checks, reports and imports into a
 * folder fill an FbLibraryOptions and go through runLibrary(), which lends them the standard
 * streams and the signal handling. A single import builds the book in memory, validates it and
 * only then writes it.
 */
#include "fbbatchcommandline.h"

#include "fbcleanupengine.h"
#include "fbimporter.h"
#include "fbimportlibrary.h"
#include "fblibraryrun.h"
#include "fblibraryshard.h"
#include "fbpictureconverter.h"
#include "fbprogram.h"
#include "fbschemahandler.h"
#include "fbzip.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <signal.h>
#include <unistd.h>

namespace {

// Looks texts up under the context "FbCommandLine", which is not this class's name. Without an
// application object or an installed translator the source text comes back, which is why run()
// puts the help together a second time.
QString tr(const char *text)
{
    return QCoreApplication::translate("FbCommandLine", text);
}

// The book with the base64 text of each binary left out, for the schema check of a
// book the import made: its pictures' base64 was written by the import itself, and
// the validator's check of it costs more than all the rest of a book with pictures.
// The binaries' elements and attributes stay. A book without pictures is not copied.
QByteArray withoutPictureData(const QByteArray &book)
{
    // The space at the end keeps longer element names from matching. A start tag with another
    // character after the name is not found here and is copied with its text.
    static const QByteArray open = QByteArrayLiteral("<binary ");
    static const QByteArray close = QByteArrayLiteral("</binary>");
    int from = book.indexOf(open);
    if (from < 0)
        return book;
    QByteArray result;
    // Bytes before this index are already in the result or left out on purpose. With a start tag
    // at bytes 0 to 14, its text at 15 to 18 and the end tag from 19, the scan stops at 14, the
    // result gets bytes 0 to 14, copied becomes 19, and the end tag follows with the next piece.
    int copied = 0;
    while (from >= 0) {
        // The end of the start tag: the first '>' outside an attribute's quotes.
        char quote = 0;
        int i = from + open.size();
        // XML allows a bare '>' inside an attribute value, so the first one found need not end the
        // tag. A quoted value is closed only by the character that opened it: an apostrophe
        // between double quotes changes nothing.
        for (; i < book.size(); ++i) {
            const char c = book.at(i);
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                break;
            }
        }
        // If the tag never closes, i equals the size here, and the test for that has to come
        // first, as the code after it reads around i. The '/' before '>' marks an element without
        // content: the end tag found would then belong to a later binary, and everything between
        // the two would be dropped.
        const int end = book.indexOf(close, i);
        if (i >= book.size() || book.at(i - 1) == '/' || end < 0) {
            // An empty binary, or no end: nothing to leave out here.
            from = book.indexOf(open, i);
            // The index of copied bytes stays where it is, so the stretch just passed goes out
            // whole with the next piece or with the tail.
            continue;
        }
        // The piece includes the '>' of the start tag, hence the 1 added; the end tag opens the
        // next piece. The element therefore stays well formed, only empty.
        result += book.mid(copied, i + 1 - copied);
        copied = end;
        from = book.indexOf(open, end);
    }
    // The rest after the last emptied binary, beginning with its end tag. When no binary was
    // emptied, this is the whole book.
    result += book.mid(copied);
    return result;
}

} // namespace

// Needs no application object. m_argv keeps main()'s pointers, not copies of the strings, so argv
// has to outlive this object; m_arguments holds the decoded text for the parser.
FbBatchCommandLine::FbBatchCommandLine(int argc, char **argv)
    : m_parser(new QCommandLineParser)
{
    for (int i = 0; i < argc; ++i) {
        m_argv.append(argv[i]);
        m_arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    // execv() finds the end of the argument list by a null pointer, and runInFullProgram() passes
    // this array as it is.
    m_argv.append(nullptr);
    setupParser(*m_parser);
    // parse() only reports an error, where process() would print it and end the program. A failed
    // parse is remembered, counts as headless, and is told to the user by run().
    m_parsed = m_parser->parse(m_arguments);
}

// The header only declares QCommandLineParser, so the deletion has to stand here, where the type
// is complete.
FbBatchCommandLine::~FbBatchCommandLine()
{
    delete m_parser;
}

// Adds no line end, unlike printError(). Flushed at once because text left in the stdio buffer
// would be lost when execv() replaces the process.
void FbBatchCommandLine::printOut(const QString &text)
{
    fputs(qPrintable(text), stdout);
    fflush(stdout);
}

void FbBatchCommandLine::printError(const QString &text)
{
    fputs(qPrintable(text + QLatin1Char('\n')), stderr);
    fflush(stderr);
}

// Fills any parser handed to it and touches no member, because it runs twice: for m_parser in the
// constructor, and for a fresh parser when run() prints the help in the user's language.
void FbBatchCommandLine::setupParser(QCommandLineParser &parser) const
{
    // Qt's own options are written with one dash ("-platform offscreen").
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(tr("Editor of FictionBook 2 (FB2) e-books."));
    parser.addOption(QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")},
                                        tr("Show this help and exit.")));
    parser.addOption(QCommandLineOption({QStringLiteral("v"), QStringLiteral("version")},
                                        tr("Show the program's version and exit.")));
    parser.addOption(QCommandLineOption(
            QStringLiteral("resave"),
            tr("Read the book IN and write it as FB2 to OUT, as opening and saving it in "
               "the editor does, without a window. Either may be a zip: OUT is written as one "
               "when its name ends with .zip.")));
    parser.addOption(QCommandLineOption(
            QStringLiteral("check"),
            tr("Check each FILE (a zipped one: the book in it) against the FB2 schema and "
               "print \"FILE: valid\" or, for each error, \"FILE:LINE:COLUMN: message\", without "
               "a window. A FILE may be a folder, searched for .fb2, .fb2.zip and .zip files, "
               "or an archive of many books, each named ARCHIVE.zip!entry.fb2; a summary "
               "follows on standard error.")));
    parser.addOption(QCommandLineOption({QStringLiteral("j"), QStringLiteral("jobs")},
                                        tr("With --check, --report and a command with --out: "
                                           "books looked at at once (default: one per core)."),
                                        tr("N")));
    parser.addOption(QCommandLineOption(QStringLiteral("format"),
                                        tr("With --check, --report and --import --out: text (the "
                                           "lines above, the default) or jsonl (one JSON object "
                                           "a line per book; json is the same)."),
                                        tr("FORMAT")));
    parser.addOption(QCommandLineOption(
            QStringLiteral("shard"),
            tr("With --check or --report: only the books whose path inside the library hashes "
               "to K of N (1 <= K <= N), to split a library among machines."),
            tr("K/N")));
    parser.addOption(QCommandLineOption(
            QStringLiteral("resume"),
            tr("With --check or --report: skip the books already in the JSONL report REPORT "
               "and append the others to it."),
            tr("REPORT")));
    parser.addOption(QCommandLineOption(
            QStringLiteral("report"),
            tr("Report on each FILE what readers and libraries will meet: print every finding "
               "as \"FILE:LINE:COLUMN: SEVERITY: RULE: message\", without a window. The exit "
               "status is 1 when some book has an error. Takes folders and archives, -j, "
               "--format, --shard and --resume as --check does; the JSON objects also hold "
               "the findings and the book's statistics.")));
    parser.addOption(QCommandLineOption(
            QStringLiteral("out"),
            tr("With --resave: resave every book of the FOLDERs, ARCHIVEs and books given into "
               "DIR, each under the same relative name (the books of an archive into an "
               "archive of the same name); with --export: write each book as an EPUB "
               "there, named after it; with --import: make a book of every document of the "
               "FOLDERs, ARCHIVEs and documents given there, under its relative name with "
               ".fb2 (the entries of an archive in a folder named after it)."),
            tr("DIR")));
    parser.addOption(QCommandLineOption(
            QStringLiteral("clean"),
            tr("Clean up the book IN and write it to OUT without a window: the rules of the "
               "Clean Up dialog run over its bodies and every change is made; a table of the "
               "changes by rule goes to standard error.")));
    parser.addOption(QCommandLineOption(
            QStringLiteral("rules"),
            tr("With --clean: the rules or groups to run, separated by commas (typography, "
               "nbsp, spaces, ocr, structure, all, or rule names; default %1).")
                    .arg(FbCleanupEngine::defaultRules()),
            tr("LIST")));
    parser.addOption(QCommandLineOption(
            QStringLiteral("lang"),
            tr("With --clean: the language of the book's typography (default: its lang)."),
            tr("CODE")));
    parser.addOption(QCommandLineOption(
            QStringLiteral("dry-run"),
            tr("With --clean and IN alone: print every change as \"FILE:LINE:COL: RULE: "
               "before → after\" and write nothing.")));
    parser.addOption(QCommandLineOption(
            QStringLiteral("export"),
            tr("Read the book IN (zipped or not) and write it to OUT as an EPUB 3 book, "
               "without a window.")));
    parser.addOption(QCommandLineOption(
            QStringLiteral("import"),
            tr("Make an FB2 book OUT of the document IN (plain text, HTML, DOCX, ODT or EPUB), "
               "without a window; OUT is zipped when its name ends with .zip. What the import "
               "did is written to standard error.")));
    parser.addOption(QCommandLineOption(
            QStringLiteral("encoding"),
            tr("With --resave: the encoding OUT is written in (default UTF-8); with --import: "
               "the encoding of a plain text IN (detected by default)."),
            tr("NAME")));
    parser.addOption(QCommandLineOption(
            QStringLiteral("headings"),
            tr("With --import: the deepest heading level that makes sections (\"none\" for "
               "none), or for a plain text a heading pattern (auto, chapter, roman, numbers, "
               "named, none) or \"re:\" and a regular expression."),
            tr("RULE")));
    parser.addOption(QCommandLineOption(
            QStringLiteral("force"),
            tr("With --resave: write a character of a comment that the encoding lacks as a "
               "character reference, which a comment keeps as text, instead of refusing.")));
    parser.addPositionalArgument(QStringLiteral("files"),
                                 tr("Books to open, one window each; with --resave, --export, "
                                    "--import and --clean: IN OUT (--clean --dry-run: IN); with "
                                    "--check and --report: the books to check."),
                                 tr("[FILE...]"));

    // Options of the toolkit, taken by the application object itself.
    const QStringList qtValueOptions = {QStringLiteral("platform"),
                                        QStringLiteral("platformpluginpath"),
                                        QStringLiteral("platformtheme"),
                                        QStringLiteral("plugin"),
                                        QStringLiteral("qwindowgeometry"),
                                        QStringLiteral("qwindowicon"),
                                        QStringLiteral("qwindowtitle"),
                                        QStringLiteral("session"),
                                        QStringLiteral("style"),
                                        QStringLiteral("stylesheet"),
                                        QStringLiteral("display"),
                                        QStringLiteral("geometry"),
                                        QStringLiteral("title")};
    // The parser sees the arguments before the application object can take its own out, so an
    // option missing here would make the whole command line an error. The value name makes the
    // parser take the next argument too: in "-platform offscreen" the second word would otherwise
    // be listed among the books.
    for (const QString &name : qtValueOptions) {
        QCommandLineOption option(name, QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    const QStringList qtFlags
            = {QStringLiteral("reverse"), QStringLiteral("widgetcount"), QStringLiteral("nograb"),
               QStringLiteral("dograb"), QStringLiteral("sync")};
    // These take no value, so the argument after one of them is still read as a file name.
    for (const QString &name : qtFlags) {
        QCommandLineOption option(name);
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

// Only options that name a command count. One that merely modifies a command, such as --out,
// --jobs or --dry-run, leaves this false when it stands alone. A failed parse counts because
// reporting it needs no window.
bool FbBatchCommandLine::headless() const
{
    return !m_parsed || m_parser->isSet(QStringLiteral("help"))
            || m_parser->isSet(QStringLiteral("version"))
            || m_parser->isSet(QStringLiteral("resave"))
            || m_parser->isSet(QStringLiteral("import")) || m_parser->isSet(QStringLiteral("clean"))
            || m_parser->isSet(QStringLiteral("export")) || m_parser->isSet(QStringLiteral("check"))
            || m_parser->isSet(QStringLiteral("report"));
}

bool FbBatchCommandLine::needsPage() const
{
    // In the order run() tries the commands: the first one set decides.
    if (!m_parsed)
        return false;
    // With --import and --resave both given the answer is false, since run() does the import and
    // never gets to the other. A command added to run() ahead of the page commands has to be added
    // here as well.
    for (const char *name : {"help", "version", "check", "report", "import"}) {
        if (m_parser->isSet(QLatin1String(name)))
            return false;
    }
    return m_parser->isSet(QStringLiteral("resave")) || m_parser->isSet(QStringLiteral("clean"))
            || m_parser->isSet(QStringLiteral("export"));
}

// A single import is left out on purpose: it starts with a core application, and import() moves on
// to the full program if a picture could not be drawn. With --check and --report together the
// answer is true, as run() then makes the report.
bool FbBatchCommandLine::drawsPictures() const
{
    // An import into a folder draws a source's SVG pictures itself, on its workers.
    return m_parsed && !m_parser->isSet(QStringLiteral("help"))
            && !m_parser->isSet(QStringLiteral("version"))
            && (m_parser->isSet(QStringLiteral("report"))
                || (m_parser->isSet(QStringLiteral("import")) && m_parser->isSet(QStringLiteral("out"))));
}

// On success execv() replaces this process, so no code after it runs and no destructor is called.
// Whatever stdio still buffers would vanish with the old image, hence the flushes first.
int FbBatchCommandLine::runInFullProgram()
{
    fflush(stdout);
    fflush(stderr);
    const QByteArray full = FbProgram::fullProgram(m_argv.first());
    // The array still holds the options that an application object may have taken out of main()'s
    // argv, so the other program parses the same command line. An empty path means there is
    // nothing to start, and control falls through to the message.
    if (!full.isEmpty())
        execv(full.constData(), m_argv.data());
    // Saved before the string conversions below, which may overwrite errno.
    const int error = errno;
    // Said in the user's language when there is an application object for it.
    const QString name
            = QString::fromLocal8Bit(full.isEmpty() ? "quillfold-gui" : full.constData());
    const QString reason = QString::fromLocal8Bit(strerror(error));
    if (QCoreApplication::instance()) {
        printError(tr("Cannot start %1: %2.").arg(name, reason));
    } else {
        printError(QStringLiteral("Cannot start %1: %2.").arg(name, reason));
    }
    // The status a shell gives for a command it cannot find.
    return 127;
}

// A failed parse gives an empty list, so no book is taken from a command line that was not
// understood.
QStringList FbBatchCommandLine::files() const
{
    return m_parsed ? m_parser->positionalArguments() : QStringList();
}

// The first command in this order wins and the others are ignored. needsPage() and drawsPictures()
// assume the same order, so a change here has to be made there too, or the command may run under
// the wrong kind of application.
int FbBatchCommandLine::run()
{
    if (!m_parsed) {
        printError(m_parser->errorText());
        printError(tr("Try \"%1 --help\" for more information.")
                           .arg(QCoreApplication::applicationName()));
        return 1;
    }
    if (m_parser->isSet(QStringLiteral("help"))) {
        // The arguments were parsed before the application loaded its catalogue; the help
        // is put together again now, in the user's language.
        QCommandLineParser translated;
        // A second parser is needed because the option descriptions in m_parser are already fixed
        // text and a parser's options cannot be replaced. helpText() also needs the application
        // object, which exists by now.
        setupParser(translated);
        QString help = translated.helpText();
        if (!help.endsWith(QLatin1Char('\n')))
            help += QLatin1Char('\n');
        printOut(help);
        return 0;
    }
    if (m_parser->isSet(QStringLiteral("version"))) {
        printOut(QCoreApplication::applicationName() + QLatin1Char(' ')
                 + QCoreApplication::applicationVersion() + QLatin1Char('\n'));
        return 0;
    }
    if (m_parser->isSet(QStringLiteral("check")) || m_parser->isSet(QStringLiteral("report"))) {
        // --report wins when both are given, as both go through check() and differ there only in
        // this flag.
        const bool report = m_parser->isSet(QStringLiteral("report"));
        const QStringList files = m_parser->positionalArguments();
        if (files.isEmpty()) {
            printError(report ? tr("--report needs at least one file name.")
                              : tr("--check needs at least one file name."));
            return 1;
        }
        return check(files, report);
    }
    // Has to be tried before the plain --import below, which insists on exactly two names; here
    // one or more inputs are fine, since the target comes from --out.
    if (m_parser->isSet(QStringLiteral("import")) && m_parser->isSet(QStringLiteral("out"))) {
        const QStringList inputs = m_parser->positionalArguments();
        if (inputs.isEmpty()) {
            printError(tr("--import --out DIR needs at least one folder, archive or document."));
            return 1;
        }
        return importLibrary(inputs);
    }
    if (m_parser->isSet(QStringLiteral("import"))) {
        const QStringList args = m_parser->positionalArguments();
        if (args.size() != 2) {
            printError(tr("--import needs two file names, IN and OUT."));
            return 1;
        }
        return import(args.at(0), args.at(1), m_parser->value(QStringLiteral("encoding")),
                      m_parser->value(QStringLiteral("headings")));
    }
    // Virtual call: a subclass that has a page runs the command, while this class can only say
    // that the full program is needed.
    if (needsPage())
        return runWithPage();
    // No command is set, which is not an error: there is nothing to do here.
    return 0;
}

// Reached only when run() is called for a page command without asking needsPage() first, as main()
// does before it hands such a command on.
int FbBatchCommandLine::runWithPage()
{
    printError(tr("This command needs the full program, %1, which is not there.")
                       .arg(QStringLiteral("quillfold-gui")));
    return 1;
}

// An option that is not given leaves its field as the caller had it. After false the options may
// be partly filled, so the caller has to drop them.
bool FbBatchCommandLine::libraryOptions(FbLibraryOptions *options) const
{
    if (m_parser->isSet(QStringLiteral("jobs"))) {
        bool ok = false;
        options->jobs = m_parser->value(QStringLiteral("jobs")).toInt(&ok);
        // "four" fails the conversion, and 0 and 1025 fall outside the range; all of them end with
        // the same message.
        if (!ok || options->jobs < 1 || options->jobs > 1024) {
            printError(tr("-j needs a number of workers from 1 to 1024."));
            return false;
        }
    }
    // An option that is not given has an empty value, which passes as text, just as the word
    // itself does.
    const QString format = m_parser->value(QStringLiteral("format"));
    if (format == QLatin1String("jsonl") || format == QLatin1String("json")) {
        options->json = true;
    } else if (!format.isEmpty() && format != QLatin1String("text")) {
        printError(tr("--format is text, json or jsonl, not \"%1\".").arg(format));
        return false;
    }
    // The progress line is for a person watching, never for a log file.
    options->progress = isatty(STDERR_FILENO);
    return true;
}

// Without this refusal an import would ignore --shard, and each of several machines would import
// the whole library. Stops at the first of the two options found, so one message is printed even
// if both are given.
bool FbBatchCommandLine::refusesCheckOptions(const QString &command) const
{
    for (const char *name : {"shard", "resume"}) {
        if (m_parser->isSet(QLatin1String(name))) {
            printError(tr("--%1 is for --check and --report, not for %2.")
                               .arg(QLatin1String(name), command));
            return true;
        }
    }
    return false;
}

// Calls the function once, in this thread, and returns its status, so callers may capture their
// local variables by reference.
int FbBatchCommandLine::runLibrary(const std::function<int(QIODevice *, QIODevice *)> &run)
{
    QFile out;
    QFile err;
    // A QFile opened on an existing FILE does not close it by default, so stdout and stderr stay
    // usable after these objects are gone.
    out.open(stdout, QIODevice::WriteOnly);
    err.open(stderr, QIODevice::WriteOnly);
    // Ctrl+C (or a scheduler's SIGTERM) ends the run between two books, with whole lines
    // and a summary; a second one ends the program at once.
    struct sigaction stop;
    std::memset(&stop, 0, sizeof stop);
    // A lambda that captures nothing converts to the plain function pointer a signal handler has
    // to be. It cannot know which run is going on, hence the static call.
    stop.sa_handler = [](int) { FbLibraryRun::interrupt(); };
    // The system puts the default action back as soon as the handler has been entered, separately
    // for each signal, so a repeated Ctrl+C is no longer caught.
    stop.sa_flags = SA_RESETHAND;
    sigemptyset(&stop.sa_mask);
    struct sigaction oldInt, oldTerm;
    sigaction(SIGINT, &stop, &oldInt);
    sigaction(SIGTERM, &stop, &oldTerm);
    const int status = run(&out, &err);
    // Puts back what was there before the run, also when a signal has already reset the handler to
    // the default action.
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGTERM, &oldTerm, nullptr);
    return status;
}

// Option errors end with status 1 before any book is opened. Without --shard the field keeps its
// default, and without --resume the report name is empty.
int FbBatchCommandLine::check(const QStringList &files, bool report)
{
    FbLibraryOptions options;
    options.inputs = files;
    options.report = report;
    if (!libraryOptions(&options))
        return 1;
    if (m_parser->isSet(QStringLiteral("shard"))) {
        QString error;
        if (!FbLibraryShard::parse(m_parser->value(QStringLiteral("shard")), &options.shard,
                                   &error)) {
            printError(error);
            return 1;
        }
    }
    options.resume = m_parser->value(QStringLiteral("resume"));
    // The run is built inside the function, once the signal handlers are in place, and reads the
    // options by reference; they outlive it because runLibrary() returns only when the run is
    // over.
    return runLibrary([&options](QIODevice *out, QIODevice *err) {
        FbLibraryRun run(options);
        return run.run(out, err);
    });
}

int FbBatchCommandLine::importLibrary(const QStringList &inputs)
{
    FbLibraryOptions options;
    options.inputs = inputs;
    // The second test runs only if the first passes, so a wrong command line gets one message, not
    // two.
    if (!libraryOptions(&options) || refusesCheckOptions(QStringLiteral("--import --out")))
        return 1;
    FbImportOptions import;
    import.encoding = m_parser->value(QStringLiteral("encoding"));
    import.headings = m_parser->value(QStringLiteral("headings"));
    FbImportLibrary library(options, m_parser->value(QStringLiteral("out")), import);
    return runLibrary(
            [&library](QIODevice *out, QIODevice *err) { return library.run(out, err); });
}

// Works through memory to the end: import, schema check, packing, then the file. Each failure
// before the last step returns without having touched the output.
int FbBatchCommandLine::import(const QString &input, const QString &output, const QString &encoding,
                               const QString &headings)
{
    // QUILLFOLD_IMPORT_TIMES prints the time of each step on standard error.
    const bool times = qEnvironmentVariableIsSet("QUILLFOLD_IMPORT_TIMES");
    QElapsedTimer clock;
    clock.start();
    // Gives the time since the previous mark; 2500000 ns print as 2.50 ms. The clock restarts
    // after the printing, so that the printing is not counted in the next step.
    auto mark = [&](const char *step) {
        if (times)
            printError(QStringLiteral("import %1: %2 ms")
                               .arg(QLatin1String(step))
                               .arg(clock.nsecsElapsed() / 1e6, 0, 'f', 2));
        clock.restart();
    };
    FbImportOptions options;
    options.encoding = encoding;
    options.headings = headings;
    // Asks for the finished book as bytes, which are taken from result.bytes below.
    options.bytes = true;
    FbImporter::Result result = FbImporter::importFile(input, options);
    mark("read");
    // A picture this process could not draw: the full program imports the whole source.
    if (FbPictureConverter::missedDrawing())
        return runInFullProgram();
    // Printed only after the drawing test above, because the full program repeats the import and
    // would print the same messages again. They come before the test for failure, so a failed
    // import still shows its warnings.
    for (const FbImportMessage &message : result.log.messages())
        printError(input + QLatin1String(": ")
                   + (message.type == QtWarningMsg ? tr("warning: ") : QString()) + message.line());
    if (!result.ok) {
        printError(result.error);
        return 1;
    }
    // Moved rather than copied, as the text of a book with pictures can be large.
    const QByteArray book = std::move(result.bytes);
    result.bytes = QByteArray();
    FbSchemaHandler schema;
    // Only the check sees the shortened copy; what gets written is the full book. Anything but
    // Valid refuses the import.
    if (schema.validate(withoutPictureData(book)) != FbSchemaHandler::Valid) {
        printError(tr("%1: the book made is not valid FB2, and is not written: %2")
                           .arg(input, schema.summary()));
        return 1;
    }
    mark("check");
    // Shares the book's data until it is changed, so a plain output is written from here as it is,
    // and only a zip name has packBook() replace the content.
    QByteArray bytes = book;
    QString error;
    if (FbZip::hasZipName(output)
        && !FbZip::packBook(FbZip::entryName(output), book, &bytes, &error)) {
        printError(error);
        return 1;
    }
    QSaveFile file(output);
    // QSaveFile writes to a temporary file and puts it in place of the output on commit(). A
    // failed open, a short write or a failed commit therefore leaves an existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        printError(tr("Cannot write file %1: %2.").arg(output, file.errorString()));
        return 1;
    }
    mark("write");
    return 0;
}
