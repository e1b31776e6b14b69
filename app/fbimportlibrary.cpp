/*
 * Turns each source of a library into an FB2 book below one output folder. run() prepares that
 * folder and hands two callbacks to FbLibraryRun: plan() gives every readable source a target name
 * of its own, and convert() imports the source, checks the book made and writes it under that
 * name. The names depend on the order of the walk, because plan() records them in m_taken.
 * convert() is const and only reads the members, which run() has to fill before the walk starts,
 * so that several workers can share them.
 */
#include "fbimportlibrary.h"

#include "fbimporter.h"
#include "fblibrarycheck.h"
#include "fblibraryoutdir.h"
#include "fblibraryshard.h"
#include "fblibrarysource.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QIODevice>
#include <QSaveFile>

namespace {

// "books.ZIP" gives "books", while a name that is only ".zip" stays, as an empty name could not
// stand as a folder in a path.
QString withoutZip(QString name)
{
    if (name.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive) && name.size() > 4)
        name.chop(4);
    return name;
}

// The name of a source with ".fb2" for its extension ("a.txt" gives "a.fb2"); a name
// that is all extension (".txt") keeps it.
QString bookFileName(QString name)
{
    // Only the last extension goes: "a.b.txt" gives "a.b.fb2", and "README", with no dot, gives
    // "README.fb2".
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        name.truncate(dot);
    return name + QLatin1String(".fb2");
}

// The largest picture read from beside a web page in an archive, as from beside one in a
// folder.
constexpr qint64 maxNeighbourSize = 50 * 1024 * 1024;

// Reads the entry `name` of the archive file `archive`, within the size limit.
bool readEntry(const QString &archive, const QString &name, QByteArray *bytes)
{
    // The archive is opened anew for each call, so that workers reading from the same archive
    // share no handle or current entry.
    QuaZip zip(archive);
    if (!zip.open(QuaZip::mdUnzip) || !zip.setCurrentFile(name, QuaZip::csSensitive))
        return false;
    QuaZipFileInfo64 info;
    if (!zip.getCurrentFileInfo(&info) || info.isEncrypted()
        || info.uncompressedSize > quint64(maxNeighbourSize))
        return false;
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray data;
    char chunk[64 * 1024];
    for (;;) {
        const qint64 count = file.read(chunk, sizeof chunk);
        // The size in the entry's header is only what the archive declares, so the bytes are
        // counted again as they are unpacked.
        if (count < 0 || data.size() + count > maxNeighbourSize)
            return false;
        if (count == 0)
            break;
        data.append(chunk, int(count));
    }
    file.close();
    // The checksum is compared when the entry is closed, so the error can be asked for only after
    // close(). The caller's bytes are set after this test and stay untouched on every failure.
    if (file.getZipError() != UNZ_OK)
        return false;
    *bytes = data;
    return true;
}

} // namespace

FbImportLibrary::FbImportLibrary(const FbLibraryOptions &options, const QString &outDir,
                                 const FbImportOptions &import)
    : m_options(options)
    , m_outDir(outDir)
    , m_import(import)
{
    // These four settings replace whatever the caller's options held, since the walk has to look
    // for documents to import and not for books.
    m_options.bookNames = &FbImporter::isImportName;
    m_options.noBooks = tr("The archive holds no document to import.");
    m_options.converts = true;
    m_options.report = false;
}

// Drops the parts that could lead elsewhere and does not resolve them: "C:\books\..\a.txt" gives
// "books" and "a.txt", with "books" kept. The result may be empty, as for "../..", and callers
// have to allow for that.
QStringList FbImportLibrary::safeParts(const QString &entryName)
{
    QString name = entryName;
    // Archives made on Windows may separate folders with backslashes.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList raw = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QStringList parts;
    for (int i = 0; i < raw.size(); ++i) {
        QString part = raw.at(i);
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            continue;
        // Only the first part can be a drive, so "x/c:/a.txt" keeps its "c:".
        if (i == 0 && part.size() == 2 && part.at(1) == QLatin1Char(':') && part.at(0).isLetter())
            continue;
        for (QChar &c : part) {
            if (!c.isPrint())
                c = QLatin1Char('_');
        }
        parts << part;
    }
    return parts;
}

// Builds the path from the archive's own path and then each entry on the way in. The archive
// "lib/pack.zip" with the entries "in.zip" and "x/a.html" gives "lib/pack/in/x/a.fb2". The name is
// not yet claimed; plan() does that.
QString FbImportLibrary::targetName(const FbLibraryBook &book, bool *changed)
{
    if (changed)
        *changed = false;
    QStringList parts;
    if (book.entries.isEmpty()) {
        // A file of a folder: its path below the folder, made of names read from the disk.
        parts = book.libraryPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    } else {
        parts = book.archive.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (!parts.isEmpty())
            parts.last() = withoutZip(parts.last());
        for (int i = 0; i < book.entries.size(); ++i) {
            const QString &entry = book.entries.at(i);
            QStringList safe = safeParts(entry);
            // Compared before the placeholder is put in and ".zip" is cut, so that the usual loss
            // of ".zip" is not reported as a change. Backslashes and doubled slashes do count as
            // one.
            if (changed && safe.join(QLatin1Char('/')) != entry)
                *changed = true;
            if (safe.isEmpty())
                safe << QStringLiteral("_");
            // All entries but the last are archives that become folders here; the last is the
            // source itself, and its extension is replaced below.
            if (i + 1 < book.entries.size())
                safe.last() = withoutZip(safe.last());
            parts << safe;
        }
    }
    if (parts.isEmpty())
        parts << QStringLiteral("_");
    parts.last() = bookFileName(parts.last());
    return parts.join(QLatin1Char('/'));
}

// Takes the name if it is still free. Only the hash is kept, so two names with the same hash count
// as one; the later source then merely gets another name.
bool FbImportLibrary::claim(const QString &name)
{
    const quint64 key = FbLibraryShard::hash(name);
    if (m_taken.contains(key))
        return false;
    m_taken.insert(key);
    return true;
}

// Settles book.target before the conversion. A source that already has an error takes no name, so
// it cannot push a later one off its first choice.
void FbImportLibrary::plan(FbLibraryBook &book)
{
    if (!book.error.isEmpty())
        return;
    bool changed = false;
    const QString wanted = targetName(book, &changed);
    if (changed)
        book.warnings << tr("The name of the entry %1 is no plain path inside its archive; the "
                            "book is written as %2.")
                                 .arg(book.entries.join(QLatin1Char('!')), wanted);
    if (claim(wanted)) {
        book.target = wanted;
        return;
    }
    // The later source keeps its extension, and then gets a number.
    const int slash = wanted.lastIndexOf(QLatin1Char('/'));
    // The wanted name has lost the source's extension, so the file name is taken from the source
    // again. For "sub/a.html", when "sub/a.fb2" is taken, the stem is "sub/a.html" and the next
    // name tried is "sub/a.html.fb2".
    QString source;
    if (book.entries.isEmpty()) {
        source = QFileInfo(book.libraryPath).fileName();
    } else {
        const QStringList parts = safeParts(book.entries.last());
        source = parts.isEmpty() ? QStringLiteral("_") : parts.last();
    }
    const QString stem = wanted.left(slash + 1) + source;
    QString name = stem + QLatin1String(".fb2");
    // claim() also records the name it accepts, so the loop ends with the name already taken for
    // this source.
    for (int n = 2; !claim(name); ++n)
        name = stem + QStringLiteral(" (%1).fb2").arg(n);
    book.target = name;
    book.warnings << tr("%1 is made from an earlier source; this one is written as %2.")
                             .arg(wanted, name);
}

FbLibraryResult FbImportLibrary::convert(FbLibraryBook &&book) const
{
    QElapsedTimer timer;
    timer.start();
    FbLibraryResult result;
    result.index = book.index;
    result.path = book.path;
    result.source = book.source;
    for (const QString &warning : qAsConst(book.warnings))
        result.messages.append({true, 0, 0, warning});
    // Every way out goes through here, so that each result has its status, its time and, on
    // failure, the error as its last message.
    const auto finish = [&](FbLibraryResult::Status status, const QString &error) {
        if (!error.isEmpty())
            result.messages.append({false, 0, 0, error});
        result.status = status;
        result.seconds = double(timer.nsecsElapsed()) / 1e9;
        return result;
    };
    if (!book.error.isEmpty())
        return finish(FbLibraryResult::Unreadable, book.error);

    FbImportOptions options = m_import;
    FbImporter::Result imported;
    if (book.entries.isEmpty()) {
        result.size = QFileInfo(book.fileName).size();
        imported = FbImporter::importFile(book.fileName, options);
    } else {
        // The bytes are there only after unpack(), so the size has to be read after it.
        if (!FbLibrarySource::unpack(&book))
            return finish(FbLibraryResult::Unreadable, book.error);
        result.size = book.bytes.size();
        // The importer gets bare bytes here, so the entry's name goes along in the options.
        options.fileName = book.entries.last();
        options.filePictures = false;
        // A web page's pictures come from beside it in its archive, when that is a file
        // (an archive inside an archive is read only as the walk reads it).
        if (book.entries.size() == 1) {
            const QString archive = book.source;
            const QString entry = book.entries.last();
            // "web/a.html" gives "web/"; for an entry at the top, lastIndexOf() is -1 and the
            // folder is empty.
            const QString folder = entry.left(entry.lastIndexOf(QLatin1Char('/')) + 1);
            options.neighbour = [archive, folder](const QString &name, QByteArray *bytes) {
                // The name is relative already; it may not leave the archive either.
                const QString path = QDir::cleanPath(folder + name);
                // cleanPath() has resolved the inner "..", so only leading ones can be left. From
                // "web/", "../img/p.png" becomes "img/p.png" and is read, while "../../p.png"
                // becomes "../p.png" and is refused.
                if (path == QLatin1String("..") || path.startsWith(QLatin1String("../"))
                    || path.startsWith(QLatin1Char('/')))
                    return false;
                return readEntry(archive, path, bytes);
            };
        }
        imported = FbImporter::importData(book.bytes, options);
        // Lets go of the source before the check, so that source and book need not be held in
        // memory together.
        book.bytes.clear();
    }
    result.encoding = imported.encoding;
    for (const FbImportMessage &message : imported.log.messages()) {
        if (message.type == QtWarningMsg)
            result.messages.append({true, 0, 0, message.line()});
    }
    if (!imported.ok)
        return finish(FbLibraryResult::Unreadable, imported.error);

    // The book made is checked as --check checks one, and written only when it passes.
    FbLibraryBook made;
    made.path = book.path;
    made.bytes = imported.text.toUtf8();
    imported.text = QString();
    // check() takes the book over, so a copy is kept for writing; QByteArray shares its data, so
    // the bytes are not doubled.
    const QByteArray bytes = made.bytes;
    const FbLibraryResult checked = FbLibraryCheck::check(std::move(made));
    if (checked.status != FbLibraryResult::Valid) {
        // The reason is the first message that is not a warning; it stays empty if there is none.
        QString reason;
        for (const FbLibraryMessage &message : checked.messages) {
            if (!message.warning) {
                reason = tr("line %1, column %2: %3")
                                 .arg(message.line)
                                 .arg(message.column)
                                 .arg(message.text);
                break;
            }
        }
        return finish(FbLibraryResult::Invalid,
                      tr("The book made is not valid FB2, and is not written: %1").arg(reason));
    }

    const QString target = QDir(m_outDir).filePath(book.target);
    const QFileInfo info(target);
    // The folder has to exist before the next test, as canonicalFilePath() returns an empty string
    // for a path that does not.
    if (!QDir().mkpath(info.path()))
        return finish(FbLibraryResult::Unreadable,
                      tr("The folder %1 cannot be made.").arg(info.path()));
    // A link already in DIR could lead out of it.
    if (!FbLibraryOutDir::isInside(QFileInfo(info.path()).canonicalFilePath(), m_canonicalOut))
        return finish(
                FbLibraryResult::Unreadable,
                tr("%1 would be written outside %2; it is not written.").arg(target, m_outDir));
    // The test above resolves only the folder, so a link standing at the file's own place is
    // looked for separately.
    if (info.isSymLink())
        return finish(FbLibraryResult::Unreadable,
                      tr("%1 is a link; nothing is written through it.").arg(target));
    // A source given by itself may be named like its book ("--out . book.fb2").
    if (book.entries.isEmpty() && info.exists()
        && info.canonicalFilePath() == QFileInfo(book.fileName).canonicalFilePath())
        return finish(FbLibraryResult::Unreadable,
                      tr("It would be written over itself; it is left as it is."));
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a failed write
    // leaves an earlier book as it was.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return finish(FbLibraryResult::Unreadable,
                      tr("Cannot write file %1: %2.").arg(target, file.errorString()));
    result.output = target;
    return finish(FbLibraryResult::Valid, QString());
}

int FbImportLibrary::run(QIODevice *out, QIODevice *err)
{
    const auto fail = [err](const QString &text) {
        err->write((text + QLatin1Char('\n')).toLocal8Bit());
        return 1;
    };
    // Asked before anything is made on the disk, so that a refused run leaves no empty folder
    // behind.
    const QString refused = FbLibraryOutDir::refusal(m_options.inputs, m_outDir);
    if (!refused.isEmpty())
        return fail(refused);
    if (!QDir().mkpath(m_outDir))
        return fail(tr("The folder %1 cannot be made.").arg(m_outDir));
    // Resolved only after mkpath(), since a folder that does not exist has no canonical path.
    // convert() compares every target's folder with it.
    m_canonicalOut = QFileInfo(m_outDir).canonicalFilePath();
    // Names from an earlier run() on the same object would otherwise count as taken.
    m_taken.clear();

    FbLibraryRun run(m_options);
    run.setPlanner([this](FbLibraryBook &book) { plan(book); });
    run.setChecker([this](FbLibraryBook &&book) { return convert(std::move(book)); });
    return run.run(out, err);
}
