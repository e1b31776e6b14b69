/*
 * Turns the bytes of a source into an FB2 book: refuses what is too large or encrypted, picks a
 * format, lets that format's reader fill a book builder, then takes the outline and, unless only a
 * preview is wanted, the book from the builder. The table of formats serves the choice by name,
 * the file dialog's filters and the making of the reader, so a new format needs a row there.
 * importFile() and importData() differ in where the bytes come from and both end in run(). A
 * failure comes back as Result::error with ok left false.
 */
#include "fbimporter.h"

#include "fbdocximport.h"
#include "fbepubimport.h"
#include "fbhtmlimport.h"
#include "fbodtimport.h"
#include "fbtextimport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopedPointer>

namespace {

// The patterns are separated by single spaces and each begins with "*", which formatByName() cuts
// off to get the ending. make() hands a new reader to the caller, who must delete it.
struct FormatRow
{
    FbImporter::Format format;
    const char *title;
    const char *patterns; // the names, as a file dialog filter
    FbImportReader *(*make)();
};

// The order of the rows is the order of the filters in the dialog. The casts give each lambda the
// return type that the make pointer needs; without them the lambdas would not convert to it.
const FormatRow formats[] = {
        {FbImporter::Docx, QT_TRANSLATE_NOOP("FbImporter", "Word documents"), "*.docx",
         [] { return static_cast<FbImportReader *>(new FbDocxImport); }},
        {FbImporter::Odt, QT_TRANSLATE_NOOP("FbImporter", "OpenDocument texts"), "*.odt",
         [] { return static_cast<FbImportReader *>(new FbOdtImport); }},
        {FbImporter::Epub, QT_TRANSLATE_NOOP("FbImporter", "EPUB books"), "*.epub",
         [] { return static_cast<FbImportReader *>(new FbEpubImport); }},
        {FbImporter::Html, QT_TRANSLATE_NOOP("FbImporter", "Web pages"),
         "*.html *.htm *.xhtml *.html5",
         [] { return static_cast<FbImportReader *>(new FbHtmlImport); }},
        {FbImporter::Text, QT_TRANSLATE_NOOP("FbImporter", "Plain texts"), "*.txt",
         [] { return static_cast<FbImportReader *>(new FbTextImport); }},
};

// Null for Unknown, which has no row; run() reports that as a format it cannot import.
const FormatRow *rowOf(FbImporter::Format format)
{
    for (const FormatRow &row : formats) {
        if (row.format == format)
            return &row;
    }
    return nullptr;
}

FbImporter::Format formatByName(const QString &fileName)
{
    // Lower case makes the endings match in any case: "Book.HTM" becomes "book.htm", which ends
    // with ".htm" from "*.htm".
    const QString name = QFileInfo(fileName).fileName().toLower();
    for (const FormatRow &row : formats) {
        const QStringList patterns = QString::fromLatin1(row.patterns).split(QLatin1Char(' '));
        for (const QString &pattern : patterns) {
            if (name.endsWith(pattern.mid(1)))
                return row.format;
        }
    }
    return FbImporter::Unknown;
}

// The signature of the compound files old Office formats and encrypted Office
// documents are kept in.
const char compoundSignature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

} // namespace

// Goes by the name alone and opens nothing, so a file without a listed ending gives false even
// where formatOf() would find a format in its content.
bool FbImporter::isImportName(const QString &fileName)
{
    return formatByName(fileName) != Unknown;
}

FbImporter::Format FbImporter::formatOf(const QString &fileName, const QByteArray &data)
{
    const Format byName = formatByName(fileName);
    if (data.startsWith("PK\x03\x04")) {
        // The OCF and ODF containers name their type in a first stored entry.
        const QByteArray head = data.left(200);
        if (head.contains("mimetypeapplication/epub+zip"))
            return Epub;
        if (head.contains("mimetypeapplication/vnd.oasis.opendocument.text"))
            return Odt;
        if (byName == Docx || byName == Odt || byName == Epub)
            return byName;
        // Entry names are not compressed in a zip, so a search of the raw bytes finds a Word
        // document under an unknown name without unpacking. Another zip with an unknown name stays
        // Unknown and is refused.
        if (data.contains("word/document.xml"))
            return Docx;
        return byName;
    }
    if (byName == Docx || byName == Odt || byName == Epub)
        return byName; // and fails as a damaged container
    // Content counts here only where the name says nothing: a page.txt full of tags stays a text.
    // Lower case lets "<HTML" match too.
    const QByteArray head = data.left(4096).toLower();
    if (byName == Unknown
        && (head.contains("<html") || head.contains("<!doctype html") || head.contains("<body")))
        return Html;
    // Other content under an unknown name is tried as text; an empty file stays Unknown and run()
    // refuses it.
    if (byName == Unknown && !data.isEmpty())
        return Text;
    return byName;
}

QString FbImporter::fileFilter()
{
    QStringList all;
    QStringList filters;
    for (const FormatRow &row : formats) {
        all << QString::fromLatin1(row.patterns);
        filters << QStringLiteral("%1 (%2)").arg(tr(row.title), QString::fromLatin1(row.patterns));
    }
    // Put first, so that a file dialog starts with the filter that shows every listed format. Qt
    // separates filters with ";;" and reads the patterns from the parentheses.
    filters.prepend(tr("Documents to import (%1)").arg(all.join(QLatin1Char(' '))));
    filters.append(tr("All files (*)"));
    return filters.join(QLatin1String(";;"));
}

QString FbImporter::bookName(const QString &fileName)
{
    const QFileInfo info(fileName);
    // Only the last suffix is replaced, and the folder stays the source's: "war.peace.docx" gives
    // "war.peace.fb2" beside it.
    return info.absoluteDir().filePath(info.completeBaseName() + QLatin1String(".fb2"));
}

FbImporter::Result FbImporter::importFile(const QString &fileName, const FbImportOptions &options,
                                          bool outlineOnly)
{
    Result result;
    QFile file(fileName);
    // When the name is no file, open() is not tried and the QFile has no error to tell, hence the
    // separate words below.
    if (!QFileInfo(fileName).isFile() || !file.open(QIODevice::ReadOnly)) {
        result.error = tr("Cannot read file %1: %2.")
                               .arg(fileName,
                                    QFileInfo(fileName).isFile() ? file.errorString()
                                                                 : tr("it is not a file"));
        return result;
    }
    // Checked before readAll(), so an oversized file is not loaded at all.
    if (file.size() > maxSourceSize) {
        result.error = tr("The file %1 is too large to import (%2 MB; the limit is %3 MB).")
                               .arg(fileName)
                               .arg(file.size() / (1024 * 1024))
                               .arg(maxSourceSize / (1024 * 1024));
        return result;
    }
    // The copy carries the real name whatever the caller left in the options: run() takes the
    // format and the name in messages from it.
    FbImportOptions named = options;
    named.fileName = fileName;
    // Only the reader holds the bytes, so that it can let them go when it is done with them.
    return run(file.readAll(), named, outlineOnly);
}

FbImporter::Result FbImporter::importData(const QByteArray &data, const FbImportOptions &options,
                                          bool outlineOnly)
{
    // The copy shares the caller's bytes, so a reader that drops its data frees nothing while the
    // caller still holds them.
    return run(QByteArray(data), options, outlineOnly);
}

FbImporter::Result FbImporter::run(QByteArray &&data, const FbImportOptions &options,
                                   bool outlineOnly)
{
    Result result;
    const QString shown = QFileInfo(options.fileName).fileName();
    // Data from importData() has not been measured before.
    if (data.size() > maxSourceSize) {
        result.error = tr("The file %1 is too large to import.").arg(shown);
        return result;
    }
    // Comes before formatOf(), which would take an encrypted .docx by its name and have it fail as
    // a damaged container.
    if (data.startsWith(compoundSignature)) {
        result.error = tr("The file %1 is password-protected (encrypted) or in an old Office "
                          "format, and cannot be imported.")
                               .arg(shown);
        return result;
    }
    result.format = formatOf(options.fileName, data);
    const FormatRow *row = rowOf(result.format);
    if (!row) {
        result.error = tr("The file %1 is in no format that can be imported.").arg(shown);
        return result;
    }
    QScopedPointer<FbImportReader> reader(row->make());
    FbBookBuilder book;
    book.info().sourceName = shown;
    QString error;
    // From here on the bytes belong to the reader and `data` must not be used; the format was
    // settled above for that reason.
    if (!reader->read(std::move(data), options, book, &error)) {
        result.error = tr("The file %1 cannot be imported: %2").arg(shown, error);
        return result;
    }
    // 99 stands for no limit. "3" gives 3, " None " is trimmed and lowered and gives 0, an empty
    // rule keeps 99, and "-1" or "abc" keeps 99 with a warning. For a text the limit stays 99,
    // because there the reader itself works with the rule.
    int maxLevel = 99;
    const QString rule = options.headings.trimmed().toLower();
    if (result.format != Text) {
        bool ok = false;
        const int level = rule.toInt(&ok);
        if (ok && level >= 0)
            maxLevel = level;
        else if (rule == QLatin1String("none"))
            maxLevel = 0;
        else if (!rule.isEmpty())
            book.log().warning(tr("The heading rule \"%1\" is not a heading level; every "
                                  "heading level makes sections.")
                                       .arg(options.headings));
        result.headingLevels = book.headingLevels();
        result.rule = maxLevel >= 99 ? tr("headings of every level make sections")
                                     : tr("headings of levels 1 to %1 make sections").arg(maxLevel);
    } else {
        result.rule = reader->headingRule();
        result.headingLevels = book.headingLevels();
    }
    result.encoding = reader->encoding();
    // What the reader keeps of the source (an archive's files, say) is not needed for
    // the book's text.
    reader.reset();
    result.outline = book.outline(maxLevel);
    book.log().info(tr("Heading rule: %1.").arg(result.rule));
    if (!result.encoding.isEmpty())
        book.log().info(tr("Encoding: %1.").arg(result.encoding));
    // One form of the book is made, bytes or text, and either call fills the counts; a preview
    // makes neither and leaves the counts as they were.
    if (!outlineOnly && options.bytes)
        result.bytes = book.bytes(maxLevel, &result.counts);
    else if (!outlineOnly)
        result.text = book.text(maxLevel, &result.counts);
    // Copied last, to hold what the steps above logged.
    result.log = book.log();
    result.ok = true;
    return result;
}
