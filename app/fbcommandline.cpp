#include "fbcommandline.h"

#include "fbnetworkaccessmanager.h"
#include "fboutputfile.h"
#include "fbreadlimits.h"
#include "fbreadthread.h"
#include "fbsavehandler.h"
#include "fbschemahandler.h"
#include "fbstore.h"
#include "fbtextpage.h"
#include "fbxmldecoder.h"
#include "fbxmlwriter.h"
#include "fbzip.h"

#include <QBuffer>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QPointer>
#include <QScopedPointer>
#include <QTextCodec>
#include <QTextStream>
#include <QWebFrame>
#include <QWebSettings>
#include <QWebView>
#include <QXmlInputSource>

#include <cstdio>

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
               "a window.")));
    parser.addOption(QCommandLineOption(QStringLiteral("encoding"),
                                        tr("The encoding OUT is written in (default UTF-8)."),
                                        tr("NAME")));
    parser.addPositionalArgument(QStringLiteral("files"),
                                 tr("Books to open, one window each; with --resave: IN OUT; "
                                    "with --check: the books to check."),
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
            || m_parser->isSet(QStringLiteral("check"));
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
    if (m_parser->isSet(QStringLiteral("check"))) {
        const QStringList files = m_parser->positionalArguments();
        if (files.isEmpty()) {
            printError(tr("--check needs at least one file name."));
            return 1;
        }
        return check(files);
    }
    if (m_parser->isSet(QStringLiteral("resave"))) {
        const QStringList args = m_parser->positionalArguments();
        if (args.size() != 2) {
            printError(tr("--resave needs two file names, IN and OUT."));
            return 1;
        }
        return resave(args.at(0), args.at(1), m_parser->value(QStringLiteral("encoding")));
    }
    return 0;
}

namespace {

// Whether a book keeps the reader's limits on its shape (with the place, when it
// breaks one), judged on its text as the reader decodes it.
bool keepsLimits(const QString &fileName, const QByteArray &book, int *row, int *col,
                 QString *message)
{
    FbXmlDecoder decoder;
    // Undecodable bytes are the check's to report; the limits are looked at in the
    // text all the same.
    if (decoder.decode(book) && decoder.looksLikeUtf8())
        printError(QStringLiteral("%1:%2:%3: ")
                           .arg(fileName)
                           .arg(decoder.utf8Row())
                           .arg(decoder.utf8Column())
                   + tr("warning: ") + decoder.utf8Warning());
    return FbReadLimits::check(decoder.text(), row, col, message);
}

} // namespace

int FbCommandLine::check(const QStringList &files)
{
    QTextStream out(stdout);
    // Each book is read once (a pipe gives its bytes only once), by the same path as
    // the reader: zipped or not, from a file or a pipe, within the size limit. Books
    // the reader refuses for their shape (which would take the schema check minutes
    // as well) are reported here; the others are checked.
    int result = 0;
    for (const QString &fileName : files) {
        QString reason;
        QScopedPointer<QIODevice> device(FbZip::openBook(fileName, &reason));
        if (!device) {
            out << fileName << ": " << reason << '\n';
            result = 1;
            continue;
        }
        const QByteArray book = device->readAll();
        device.reset();
        int row = 0;
        int col = 0;
        if (!keepsLimits(fileName, book, &row, &col, &reason)) {
            out << fileName;
            if (row > 0)
                out << ':' << row << ':' << col;
            out << ": " << reason << '\n';
            result = 1;
            continue;
        }
        out.flush();
        const int status = FbSchemaHandler::checkBook(fileName, book, out);
        if (status == 2)
            return 2;
        result = qMax(result, status);
    }
    out.flush();
    return result;
}

int FbCommandLine::resave(const QString &input, const QString &output, const QString &encoding)
{
    if (!encoding.isEmpty() && !QTextCodec::codecForName(encoding.toLatin1())) {
        printError(tr("Unknown encoding: %1").arg(encoding));
        return 1;
    }
    // The file, or the book inside a zip.
    QString reason;
    QIODevice *file = FbZip::openBook(input, &reason);
    if (!file) {
        printError(reason);
        return 1;
    }

    QWebView view;
    auto page = new FbTextPage(&view);
    view.setPage(page);
    // Nobody sees this page: the engine builds the document without styling, laying out
    // or decoding pictures, which only serve the eye. The document is the same.
    page->settings()->setAttribute(QWebSettings::AutoLoadImages, false);
    page->settings()->setUserStyleSheetUrl(QUrl(
            QStringLiteral("data:text/css;charset=utf-8,html%7Bdisplay:none%20!important%7D")));

    // The page takes the reader's store when the book arrives, destroying the one
    // it had; the loads that finish after that are the book's.
    QEventLoop loop;
    bool arrived = false;
    bool loaded = false;
    bool failed = false;
    QObject::connect(page->manager()->store(), &QObject::destroyed, &loop,
                     [&arrived] { arrived = true; });
    QObject::connect(page, &QWebPage::loadFinished, &loop, [&](bool ok) {
        if (!arrived)
            return;
        loaded = ok;
        if (!ok) {
            printError(tr("%1: the page of the book could not be loaded.").arg(input));
            failed = true;
        }
        loop.quit();
    });
    auto report = [&](int row, int col, const QString &msg) {
        printError(
                input + QLatin1String(": ")
                + QObject::tr("Parse error at line %1, column %2: %3").arg(row).arg(col).arg(msg));
    };
    QObject::connect(page, &FbTextPage::warning, &loop, report);
    auto fail = [&](int row, int col, const QString &msg) {
        report(row, col, msg);
        failed = true;
        loop.quit();
    };
    QObject::connect(page, &FbTextPage::error, &loop, fail);
    QObject::connect(page, &FbTextPage::fatal, &loop, fail);

    page->read(file);
    // The reader deletes itself through the event loop after it has delivered the
    // book or its diagnostics; if neither came, the book cannot be read.
    for (QObject *child : page->children()) {
        if (qobject_cast<FbReadThread *>(child))
            QObject::connect(child, &QObject::destroyed, &loop, [&] {
                if (!arrived && !failed) {
                    printError(tr("%1: the book could not be read.").arg(input));
                    failed = true;
                    loop.quit();
                }
            });
    }
    loop.exec();
    if (failed || !loaded)
        return 1;

    FbOutputFile out(output);
    auto cannotWrite = [&](const QString &reason) {
        printError(QObject::tr("Cannot write file %1: %2.").arg(output, reason));
        return 1;
    };
    if (!out.open())
        return cannotWrite(out.errorString());
    // A zip gets the book written into memory and then the whole archive.
    const bool zipped = FbZip::isZip(output);
    QBuffer book;
    if (zipped)
        book.open(QIODevice::WriteOnly);
    QIODevice *target = zipped ? static_cast<QIODevice *>(&book) : out.device();
    FbXmlWriter writer(&view, target);
    if (!encoding.isEmpty())
        writer.setCodec(encoding.toLatin1());
    FbSaveHandler handler(&writer);
    if (!handler.save()) {
        const QString reason = writer.deviceFailed() || writer.errorString().isEmpty()
                ? out.errorString()
                : writer.errorString();
        out.cancel();
        return cannotWrite(reason);
    }
    if (zipped) {
        QByteArray zip;
        if (!FbZip::packBook(FbZip::entryName(output), book.data(), &zip, &reason)) {
            out.cancel();
            printError(reason);
            return 1;
        }
        if (out.device()->write(zip) != zip.size()) {
            const QString reason = out.errorString();
            out.cancel();
            return cannotWrite(reason);
        }
    }
    if (!out.commit())
        return cannotWrite(out.errorString());
    return 0;
}
