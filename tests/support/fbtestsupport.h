#ifndef FBTESTSUPPORT_H
#define FBTESTSUPPORT_H

#include <QColor>
#include <QString>
#include <QStringList>
#include <QUrl>

class QBuffer;
class QImage;

// One book of the shared corpus, as its manifest describes it.
struct FbCorpusBook
{
    QString path; // absolute path of the file
    QString name; // path relative to the corpus folder
    QString encoding; // as the manifest gives it
    bool wellFormed = false; // parses as XML with namespaces (no undeclared prefixes)
    bool xmlWellFormed = false; // parses as XML, perhaps with an undeclared prefix
    bool schemaValid = false; // the reference schema accepts it
};

// A schema file of the disk, compiled by libxml2 as xmllint compiles it: the oracle
// the tests hold the program's output against (the reference schema). Documents are
// checked on a tree, as xmllint does, with nothing they name fetched.
class FbReferenceSchema
{
public:
    FbReferenceSchema() = default;
    explicit FbReferenceSchema(const QString &path) { load(path); }
    ~FbReferenceSchema();
    FbReferenceSchema(const FbReferenceSchema &) = delete;
    FbReferenceSchema &operator=(const FbReferenceSchema &) = delete;

    // Compiles the schema; the messages of a failure go to `messages`.
    bool load(const QString &path);
    bool isValid() const { return m_schema != nullptr; }

    // "LINE: text" for each problem found loading the schema.
    QStringList messages;

    // Whether `data` is valid; the problems found go to `problems`.
    bool validate(const QByteArray &data, const QUrl &documentUri, QStringList *problems) const;

private:
    void *m_schema = nullptr;
};

namespace FbTest {

// What of a book the editing page cannot hold, since it is HTML; empty strings when
// it holds everything.
struct HtmlLimits
{
    // A paragraph cannot hold another paragraph (the inner one's content becomes the
    // outer one's), a table keeps only rows and columns and a row only cells
    // (anything else is moved out ahead of the table). Books that nest like this,
    // which FB2 does not allow either, lose that nesting, though none of their text.
    QString nesting;
    // HTML attribute names ignore letter case: of two attributes of one element
    // whose names differ only in case, the page keeps the first.
    QString attributeCase;
};

HtmlLimits htmlLimits(const QByteArray &fb2);

// The shared folder (real books, reference schema, tools), or empty when it is absent.
QString sharedDir();

// The books of the corpus; empty when the shared folder is absent.
QList<FbCorpusBook> corpus();

// The folder of the reference schema, or empty.
QString referenceSchemaDir();

// Reads a whole file; an empty array when it cannot be read.
QByteArray readFile(const QString &path);

// A new buffer holding `data`, open for reading; whoever it is given to owns it.
QBuffer *readBuffer(const QByteArray &data);

// A small picture of one colour (red unless given) in PNG format.
QByteArray pngImage(int width = 2, int height = 2, const QColor &color = Qt::red);
// `image` in PNG format (empty when it cannot be written).
QByteArray pngBytes(const QImage &image);
// `image` in the format the image writer names `format` ("JPEG", "BMP"...), or empty.
QByteArray imageBytes(const QImage &image, const char *format);

// A valid book of `sections` sections of `paragraphs` paragraphs each (no-break spaces,
// markup and a picture among them): big enough to come into a page in many pieces.
QByteArray bigBook(int sections, int paragraphs);

// The built program, from the build folder the test runs in.
QString programPath();

// Checks `data` against `schema`; true when it is valid. The validator's messages
// ("LINE: text") go to `messages`. Nothing a document names (such as another schema or
// a DTD) is fetched.
bool validate(const FbReferenceSchema &schema, const QByteArray &data,
              const QUrl &documentUri = QUrl(), QStringList *messages = nullptr);

// A small book holding something a resave or a save once changed or lost, with the
// pieces its copy must hold exactly.
struct KeptBook
{
    const char *row;
    QByteArray fb2;
    QStringList pieces;
};
// An archive of the given entries, in order: name, content, deflated or stored; or,
// with a packing method the zip library does not know (LZMA is 14), the content as
// packed bytes of that method.
struct ZipEntry
{
    QString name;
    QByteArray data;
    bool deflated;
    int rawMethod = -1;
};
QByteArray zipWithEntries(const QList<ZipEntry> &entries);
// The names of an archive's entries, in order; the bytes of one entry as they stand in
// the archive (its local header, with CRC, sizes, method and date, and its packed
// bytes), or empty.
QStringList zipEntryNames(const QByteArray &zip);
QByteArray rawZipEntry(const QByteArray &zip, const QString &name);
// The same list for every way of saving (the batch resave, the window's Save).
QList<KeptBook> keptBooks();

} // namespace FbTest

// Skips the current test, saying why, when the shared corpus is not there.
#define FB_REQUIRE_CORPUS() \
    do { \
        if (FbTest::corpus().isEmpty()) \
            QSKIP("The shared corpus of FB2 books (../shared/corpus) is not available."); \
    } while (false)

// Skips the current test, saying why, when the reference schema is not there.
#define FB_REQUIRE_REFERENCE_SCHEMA() \
    do { \
        if (FbTest::referenceSchemaDir().isEmpty()) \
            QSKIP("The reference schema (../shared/fb2-schema) is not available."); \
    } while (false)

#endif // FBTESTSUPPORT_H
