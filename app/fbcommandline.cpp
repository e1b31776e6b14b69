/*
 * Runs the batch commands --resave, --export and --clean, and hands back their exit status.
 * runWithPage() looks at the parsed options in a fixed order: a command together with --out goes
 * to an FbResaveLibrary over all the inputs, and only then are the forms for a single book tried.
 * Both forms of --export end in exportEpub(), once for each book, and both forms of --clean set up
 * an FbClean in the same way. Wrong arguments are answered with a printed message and status 1
 * before a book is opened.
 */
#include "fbcommandline.h"

#include "fbclean.h"
#include "fbepubtree.h"
#include "fbepubwriter.h"
#include "fbresave.h"
#include "fbresavelibrary.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextCodec>

namespace {

// Gives the free function the translation context of the class, so the texts are looked up under
// "FbCommandLine".
QString tr(const char *text)
{
    return QCoreApplication::translate("FbCommandLine", text);
}

} // namespace

FbCommandLine::FbCommandLine(int argc, char **argv)
    : FbBatchCommandLine(argc, argv)
{ }

// The order of the branches matters. Each --out form has to be tested before the plain form of its
// command, since the plain test would match it too and then ask for exactly two names. When no
// command matches, the status is 0.
int FbCommandLine::runWithPage()
{
    if (parser().isSet(QStringLiteral("resave")) && parser().isSet(QStringLiteral("out"))) {
        const QStringList inputs = parser().positionalArguments();
        if (inputs.isEmpty()) {
            printError(tr("--resave --out DIR needs at least one folder, archive or book."));
            return 1;
        }
        const QString encoding = parser().value(QStringLiteral("encoding"));
        // An empty name passes, as the option may be left out. An unknown one is refused here,
        // once, instead of failing again for each book of the library.
        if (!encoding.isEmpty() && !QTextCodec::codecForName(encoding.toLatin1())) {
            printError(tr("Unknown encoding: %1").arg(encoding));
            return 1;
        }
        FbLibraryOptions options;
        if (!libraryOptions(&options) || refusesCheckOptions(QStringLiteral("--resave --out")))
            return 1;
        FbResaveLibrary library(inputs, parser().value(QStringLiteral("out")), encoding);
        library.setForce(parser().isSet(QStringLiteral("force")));
        library.setOptions(options);
        // The lambda holds the library by reference, so it may be called only while this function
        // is still running.
        return runLibrary(
                [&library](QIODevice *out, QIODevice *err) { return library.run(out, err); });
    }
    if (parser().isSet(QStringLiteral("export")) && parser().isSet(QStringLiteral("out"))) {
        const QStringList inputs = parser().positionalArguments();
        if (inputs.isEmpty()) {
            printError(tr("--export --out DIR needs at least one folder, archive or book."));
            return 1;
        }
        // Each book's EPUB takes the book's relative name with ".epub" for ".fb2(.zip)".
        FbResaveLibrary library(inputs, parser().value(QStringLiteral("out")), QString());
        library.setFileConverter([this](const QString &input, const QString &output) {
            QString epub = output;
            // The order of the suffixes counts: "a.fb2.zip" loses ".zip", then ".fb2", and becomes
            // "a.epub". The other way round, "a.fb2.zip" would end as "a.fb2.epub".
            for (const char *suffix : { ".zip", ".fb2" }) {
                if (epub.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
                    epub.chop(int(qstrlen(suffix)));
            }
            return exportEpub(input, epub + QStringLiteral(".epub"));
        });
        return library.run();
    }
    // With --dry-run this branch is passed over even when --out is given, and the next one then
    // asks for a single IN.
    if (parser().isSet(QStringLiteral("clean")) && parser().isSet(QStringLiteral("out"))
        && !parser().isSet(QStringLiteral("dry-run"))) {
        const QStringList inputs = parser().positionalArguments();
        if (inputs.isEmpty()) {
            printError(tr("--clean --out DIR needs at least one folder, archive or book."));
            return 1;
        }
        const QString encoding = parser().value(QStringLiteral("encoding"));
        FbResaveLibrary library(inputs, parser().value(QStringLiteral("out")), encoding);
        // The encoding is captured by value, and a new FbClean is made for every book, so no state
        // goes from one book to the next.
        library.setFileConverter([this, encoding](const QString &input, const QString &output) {
            FbClean clean(input, output, encoding);
            // Set only when --rules is given, so that FbClean can tell a missing option (its rules
            // stay a null string) from a list that was passed.
            if (parser().isSet(QStringLiteral("rules")))
                clean.setRules(parser().value(QStringLiteral("rules")));
            clean.setLanguage(parser().value(QStringLiteral("lang")));
            return clean.run();
        });
        return library.run();
    }
    if (parser().isSet(QStringLiteral("clean"))) {
        const QStringList args = parser().positionalArguments();
        const bool dryRun = parser().isSet(QStringLiteral("dry-run"));
        // A dry run writes nothing and so takes IN alone; otherwise both names are needed. The
        // test also guards args.at(1) below.
        if (args.size() != (dryRun ? 1 : 2)) {
            printError(dryRun ? tr("--clean --dry-run needs one file name, IN.")
                              : tr("--clean needs two file names, IN and OUT."));
            return 1;
        }
        FbClean clean(args.at(0), dryRun ? QString() : args.at(1),
                      parser().value(QStringLiteral("encoding")));
        if (parser().isSet(QStringLiteral("rules")))
            clean.setRules(parser().value(QStringLiteral("rules")));
        clean.setLanguage(parser().value(QStringLiteral("lang")));
        clean.setDryRun(dryRun);
        return clean.run();
    }
    if (parser().isSet(QStringLiteral("resave"))) {
        const QStringList args = parser().positionalArguments();
        if (args.size() != 2) {
            printError(tr("--resave needs two file names, IN and OUT."));
            return 1;
        }
        return resave(args.at(0), args.at(1), parser().value(QStringLiteral("encoding")));
    }
    if (parser().isSet(QStringLiteral("export"))) {
        const QStringList args = parser().positionalArguments();
        if (args.size() != 2) {
            printError(tr("--export needs two file names, IN and OUT."));
            return 1;
        }
        return exportEpub(args.at(0), args.at(1));
    }
    return 0;
}

int FbCommandLine::resave(const QString &input, const QString &output, const QString &encoding)
{
    FbResave resave(input, output, encoding);
    resave.setForce(parser().isSet(QStringLiteral("force")));
    return resave.run();
}

// Makes the EPUB in three steps: the book is resaved as FB2 into a temporary folder, that file is
// read into an FbEpubTree, and the tree is written to the output. The first step that fails ends
// the export with a status other than 0. The folder goes with the QTemporaryDir on every way out.
int FbCommandLine::exportEpub(const QString &input, const QString &output)
{
    // QUILLFOLD_EXPORT_TIMES prints the time of each step on standard error.
    const bool times = qEnvironmentVariableIsSet("QUILLFOLD_EXPORT_TIMES");
    QElapsedTimer clock;
    clock.start();
    auto mark = [&](const char *step) {
        // restart() returns the time since the last mark and sets the clock to zero, so each line
        // shows one step and not the running total.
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
    // The name has no ".zip" and the folder is new, so the book is written as plain FB2, which is
    // read back as it is below. --force is not passed on here, unlike in resave().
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
    // The message names the user's input, since the temporary file would mean nothing to the
    // reader.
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
    // These messages come from a write that succeeded, so they are printed but leave the status at
    // 0.
    for (const QString &message : writer.messages())
        printError(tr("%1: %2").arg(output, message));
    return 0;
}
