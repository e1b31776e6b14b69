#include "fbcommandline.h"

#include "fbclean.h"
#include "fbcleanupengine.h"
#include "fbepubtree.h"
#include "fbepubwriter.h"
#include "fbimporter.h"
#include "fbimportlibrary.h"
#include "fblibraryrun.h"
#include "fbreadlimits.h"
#include "fbresave.h"
#include "fbresavelibrary.h"
#include "fbschemahandler.h"
#include "fbzip.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QScopedPointer>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QTextStream>
#include <QXmlInputSource>

#include <cstdio>
#include <cstring>
#include <signal.h>
#include <unistd.h>

namespace {

void printOut(const QString &text)
{
    fputs(qPrintable(text), stdout);
    fflush(stdout);
}

void printError(const QString &text)
{
    fputs(qPrintable(text + QLatin1Char('\n')), stderr);
    fflush(stderr);
}

QString tr(const char *text)
{
    return QCoreApplication::translate("FbCommandLine", text);
}

} // namespace

FbCommandLine::FbCommandLine(int argc, char **argv)
    : m_parser(new QCommandLineParser)
{
    for (int i = 0; i < argc; ++i)
        m_arguments.append(QString::fromLocal8Bit(argv[i]));
    setupParser(*m_parser);
    m_parsed = m_parser->parse(m_arguments);
}

FbCommandLine::~FbCommandLine()
{
    delete m_parser;
}

void FbCommandLine::setupParser(QCommandLineParser &parser) const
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
    for (const QString &name : qtValueOptions) {
        QCommandLineOption option(name, QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    const QStringList qtFlags
            = {QStringLiteral("reverse"), QStringLiteral("widgetcount"), QStringLiteral("nograb"),
               QStringLiteral("dograb"), QStringLiteral("sync")};
    for (const QString &name : qtFlags) {
        QCommandLineOption option(name);
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

bool FbCommandLine::headless() const
{
    return !m_parsed || m_parser->isSet(QStringLiteral("help"))
            || m_parser->isSet(QStringLiteral("version"))
            || m_parser->isSet(QStringLiteral("resave"))
            || m_parser->isSet(QStringLiteral("import"))
            || m_parser->isSet(QStringLiteral("clean"))
            || m_parser->isSet(QStringLiteral("export"))
            || m_parser->isSet(QStringLiteral("check"))
            || m_parser->isSet(QStringLiteral("report"));
}

QStringList FbCommandLine::files() const
{
    return m_parsed ? m_parser->positionalArguments() : QStringList();
}

int FbCommandLine::run()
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
        const bool report = m_parser->isSet(QStringLiteral("report"));
        const QStringList files = m_parser->positionalArguments();
        if (files.isEmpty()) {
            printError(report ? tr("--report needs at least one file name.")
                              : tr("--check needs at least one file name."));
            return 1;
        }
        return check(files, report);
    }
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
    if (m_parser->isSet(QStringLiteral("resave")) && m_parser->isSet(QStringLiteral("out"))) {
        const QStringList inputs = m_parser->positionalArguments();
        if (inputs.isEmpty()) {
            printError(tr("--resave --out DIR needs at least one folder, archive or book."));
            return 1;
        }
        const QString encoding = m_parser->value(QStringLiteral("encoding"));
        if (!encoding.isEmpty() && !QTextCodec::codecForName(encoding.toLatin1())) {
            printError(tr("Unknown encoding: %1").arg(encoding));
            return 1;
        }
        FbLibraryOptions options;
        if (!libraryOptions(&options) || refusesCheckOptions(QStringLiteral("--resave --out")))
            return 1;
        FbResaveLibrary library(inputs, m_parser->value(QStringLiteral("out")), encoding);
        library.setForce(m_parser->isSet(QStringLiteral("force")));
        library.setOptions(options);
        return runLibrary(
                [&library](QIODevice *out, QIODevice *err) { return library.run(out, err); });
    }
    if (m_parser->isSet(QStringLiteral("export")) && m_parser->isSet(QStringLiteral("out"))) {
        const QStringList inputs = m_parser->positionalArguments();
        if (inputs.isEmpty()) {
            printError(tr("--export --out DIR needs at least one folder, archive or book."));
            return 1;
        }
        // Each book's EPUB takes the book's relative name with ".epub" for ".fb2(.zip)".
        FbResaveLibrary library(inputs, m_parser->value(QStringLiteral("out")), QString());
        library.setFileConverter([this](const QString &input, const QString &output) {
            QString epub = output;
            for (const char *suffix : { ".zip", ".fb2" }) {
                if (epub.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
                    epub.chop(int(qstrlen(suffix)));
            }
            return exportEpub(input, epub + QStringLiteral(".epub"));
        });
        return library.run();
    }
    if (m_parser->isSet(QStringLiteral("clean")) && m_parser->isSet(QStringLiteral("out"))
        && !m_parser->isSet(QStringLiteral("dry-run"))) {
        const QStringList inputs = m_parser->positionalArguments();
        if (inputs.isEmpty()) {
            printError(tr("--clean --out DIR needs at least one folder, archive or book."));
            return 1;
        }
        const QString encoding = m_parser->value(QStringLiteral("encoding"));
        FbResaveLibrary library(inputs, m_parser->value(QStringLiteral("out")), encoding);
        library.setFileConverter([this, encoding](const QString &input, const QString &output) {
            FbClean clean(input, output, encoding);
            if (m_parser->isSet(QStringLiteral("rules")))
                clean.setRules(m_parser->value(QStringLiteral("rules")));
            clean.setLanguage(m_parser->value(QStringLiteral("lang")));
            return clean.run();
        });
        return library.run();
    }
    if (m_parser->isSet(QStringLiteral("clean"))) {
        const QStringList args = m_parser->positionalArguments();
        const bool dryRun = m_parser->isSet(QStringLiteral("dry-run"));
        if (args.size() != (dryRun ? 1 : 2)) {
            printError(dryRun ? tr("--clean --dry-run needs one file name, IN.")
                              : tr("--clean needs two file names, IN and OUT."));
            return 1;
        }
        FbClean clean(args.at(0), dryRun ? QString() : args.at(1),
                      m_parser->value(QStringLiteral("encoding")));
        if (m_parser->isSet(QStringLiteral("rules")))
            clean.setRules(m_parser->value(QStringLiteral("rules")));
        clean.setLanguage(m_parser->value(QStringLiteral("lang")));
        clean.setDryRun(dryRun);
        return clean.run();
    }
    if (m_parser->isSet(QStringLiteral("resave"))) {
        const QStringList args = m_parser->positionalArguments();
        if (args.size() != 2) {
            printError(tr("--resave needs two file names, IN and OUT."));
            return 1;
        }
        return resave(args.at(0), args.at(1), m_parser->value(QStringLiteral("encoding")));
    }
    if (m_parser->isSet(QStringLiteral("export"))) {
        const QStringList args = m_parser->positionalArguments();
        if (args.size() != 2) {
            printError(tr("--export needs two file names, IN and OUT."));
            return 1;
        }
        return exportEpub(args.at(0), args.at(1));
    }
    return 0;
}

bool FbCommandLine::libraryOptions(FbLibraryOptions *options) const
{
    if (m_parser->isSet(QStringLiteral("jobs"))) {
        bool ok = false;
        options->jobs = m_parser->value(QStringLiteral("jobs")).toInt(&ok);
        if (!ok || options->jobs < 1 || options->jobs > 1024) {
            printError(tr("-j needs a number of workers from 1 to 1024."));
            return false;
        }
    }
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

bool FbCommandLine::refusesCheckOptions(const QString &command) const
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

int FbCommandLine::runLibrary(const std::function<int(QIODevice *, QIODevice *)> &run)
{
    QFile out;
    QFile err;
    out.open(stdout, QIODevice::WriteOnly);
    err.open(stderr, QIODevice::WriteOnly);
    // Ctrl+C (or a scheduler's SIGTERM) ends the run between two books, with whole lines
    // and a summary; a second one ends the program at once.
    struct sigaction stop;
    std::memset(&stop, 0, sizeof stop);
    stop.sa_handler = [](int) { FbLibraryRun::interrupt(); };
    stop.sa_flags = SA_RESETHAND;
    sigemptyset(&stop.sa_mask);
    struct sigaction oldInt, oldTerm;
    sigaction(SIGINT, &stop, &oldInt);
    sigaction(SIGTERM, &stop, &oldTerm);
    const int status = run(&out, &err);
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGTERM, &oldTerm, nullptr);
    return status;
}

int FbCommandLine::check(const QStringList &files, bool report)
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
    return runLibrary([&options](QIODevice *out, QIODevice *err) {
        FbLibraryRun run(options);
        return run.run(out, err);
    });
}

int FbCommandLine::importLibrary(const QStringList &inputs)
{
    FbLibraryOptions options;
    options.inputs = inputs;
    if (!libraryOptions(&options) || refusesCheckOptions(QStringLiteral("--import --out")))
        return 1;
    FbImportOptions import;
    import.encoding = m_parser->value(QStringLiteral("encoding"));
    import.headings = m_parser->value(QStringLiteral("headings"));
    FbImportLibrary library(options, m_parser->value(QStringLiteral("out")), import);
    return runLibrary([&library](QIODevice *out, QIODevice *err) { return library.run(out, err); });
}

int FbCommandLine::resave(const QString &input, const QString &output, const QString &encoding)
{
    FbResave resave(input, output, encoding);
    resave.setForce(m_parser->isSet(QStringLiteral("force")));
    return resave.run();
}

int FbCommandLine::import(const QString &input, const QString &output, const QString &encoding,
                          const QString &headings)
{
    FbImportOptions options;
    options.encoding = encoding;
    options.headings = headings;
    FbImporter::Result result = FbImporter::importFile(input, options);
    for (const FbImportMessage &message : result.log.messages())
        printError(input + QLatin1String(": ")
                   + (message.type == QtWarningMsg ? tr("warning: ") : QString()) + message.line());
    if (!result.ok) {
        printError(result.error);
        return 1;
    }
    const QByteArray book = result.text.toUtf8();
    // The text is not needed beside its bytes while the check reads them.
    result.text = QString();
    FbSchemaHandler schema;
    if (schema.validate(book) != FbSchemaHandler::Valid) {
        printError(tr("%1: the book made is not valid FB2, and is not written: %2")
                           .arg(input, schema.summary()));
        return 1;
    }
    QByteArray bytes = book;
    QString error;
    if (FbZip::hasZipName(output)
        && !FbZip::packBook(FbZip::entryName(output), book, &bytes, &error)) {
        printError(error);
        return 1;
    }
    QSaveFile file(output);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        printError(tr("Cannot write file %1: %2.").arg(output, file.errorString()));
        return 1;
    }
    return 0;
}

int FbCommandLine::exportEpub(const QString &input, const QString &output)
{
    // QUILLFOLD_EXPORT_TIMES prints the time of each step on standard error.
    const bool times = qEnvironmentVariableIsSet("QUILLFOLD_EXPORT_TIMES");
    QElapsedTimer clock;
    clock.start();
    auto mark = [&](const char *step) {
        if (times)
            printError(QStringLiteral("export %1: %2 ms").arg(QLatin1String(step)).arg(clock.restart()));
    };
    // The EPUB is made from the bytes a save of the book would write, so that it holds
    // what the editor would keep of the book, repairs included.
    QTemporaryDir dir;
    if (!dir.isValid()) {
        printError(tr("%1: no temporary folder can be made: %2").arg(output, dir.errorString()));
        return 1;
    }
    const QString fb2 = dir.filePath(QStringLiteral("book.fb2"));
    FbResave resave(input, fb2, QStringLiteral("UTF-8"));
    const int status = resave.run();
    if (status != 0)
        return status;
    mark("resave");
    QFile file(fb2);
    if (!file.open(QIODevice::ReadOnly)) {
        printError(tr("%1: %2").arg(fb2, file.errorString()));
        return 1;
    }
    FbEpubTree tree;
    if (!tree.read(file.readAll())) {
        printError(tr("%1: %2").arg(input, tree.errorString()));
        return 1;
    }
    mark("read");
    FbEpubWriter writer;
    if (!writer.write(tree, output)) {
        printError(tr("%1: %2").arg(output, writer.errorString()));
        return 1;
    }
    mark("write");
    for (const QString &message : writer.messages())
        printError(tr("%1: %2").arg(output, message));
    return 0;
}
