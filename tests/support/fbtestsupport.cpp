/*
 * Gives the tests their reference and their input: schema validation through libxml2, the books
 * and the schema under the folder that FB_SHARED_DIR names, generated books and pictures, and
 * archives built or taken apart at byte level. Lookups in the shared folder go through sharedDir()
 * and come back empty without it, so a test can skip itself. The schema object keeps the compiled
 * schema between calls: load() fills it, and validate() fails until a load has worked.
 */
#include "fbtestsupport.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>
#include <quazipnewinfo.h>
#include <zlib.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTextStream>
#include <QXmlStreamReader>

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

namespace {

// libxml2 calls this for the problems it meets, both while a schema is loaded and while a document
// is checked; the context is the QStringList given at registration. Warnings are dropped, so they
// never show up as findings, and simplified() folds line breaks so that each problem stays on one
// line.
void collect(void *context, xmlErrorPtr error)
{
    if (!error || error->level == XML_ERR_NONE || error->level == XML_ERR_WARNING)
        return;
    static_cast<QStringList *>(context)->append(
            QStringLiteral("%1: %2")
                    .arg(error->line)
                    .arg(QString::fromUtf8(error->message).simplified()));
}

} // namespace

FbReferenceSchema::~FbReferenceSchema()
{
    if (m_schema)
        xmlSchemaFree(static_cast<xmlSchemaPtr>(m_schema));
}

// Can be called again: the old schema and its messages go before the new file is read, so a failed
// load leaves isValid() false instead of keeping the earlier schema.
bool FbReferenceSchema::load(const QString &path)
{
    if (m_schema)
        xmlSchemaFree(static_cast<xmlSchemaPtr>(m_schema));
    // Reset before the early return below, or the pointer to the freed schema would stay and the
    // destructor would free it again.
    m_schema = nullptr;
    messages.clear();
    const QByteArray location = QFile::encodeName(path);
    xmlSchemaParserCtxtPtr context = xmlSchemaNewParserCtxt(location.constData());
    if (!context)
        return false;
    xmlSchemaSetParserStructuredErrors(context, &collect, &messages);
    m_schema = xmlSchemaParse(context);
    xmlSchemaFreeParserCtxt(context);
    return m_schema != nullptr;
}

// Parses the document into a tree, then runs the compiled schema over it; both steps report into
// one list. XML that is not well formed gives no tree and so false. The parameter `messages` hides
// the member of the same name; it may be null, and its old content is replaced.
bool FbReferenceSchema::validate(const QByteArray &data, const QUrl &documentUri,
                                 QStringList *messages) const
{
    QStringList found;
    if (!m_schema) {
        found.append(QStringLiteral("0: the schema is not loaded"));
        if (messages)
            *messages = found;
        return false;
    }
    xmlParserCtxtPtr parser = xmlNewParserCtxt();
    // The error handler is libxml2's global state and is about to point at a local list. The old
    // pair is saved here and put back before returning, or later libxml2 errors would be written
    // to a list that no longer exists.
    void *oldContext = xmlStructuredErrorContext;
    xmlStructuredErrorFunc oldHandler = xmlStructuredError;
    xmlSetStructuredErrorFunc(&found, &collect);
    const QByteArray url = documentUri.toString().toUtf8();
    xmlDocPtr doc = parser
            ? xmlCtxtReadMemory(parser, data.constData(), data.size(),
                                url.isEmpty() ? nullptr : url.constData(), nullptr, XML_PARSE_NONET)
            : nullptr;
    bool valid = false;
    if (doc) {
        xmlSchemaValidCtxtPtr validator
                = xmlSchemaNewValidCtxt(static_cast<xmlSchemaPtr>(m_schema));
        xmlSchemaSetValidStructuredErrors(validator, &collect, &found);
        // Zero means valid; a positive error code and -1 for an internal failure both count as
        // invalid.
        valid = xmlSchemaValidateDoc(validator, doc) == 0;
        xmlSchemaFreeValidCtxt(validator);
        xmlFreeDoc(doc);
    }
    xmlSetStructuredErrorFunc(oldContext, oldHandler);
    if (parser)
        xmlFreeParserCtxt(parser);
    if (messages)
        *messages = found;
    return valid;
}

namespace FbTest {

// An unset variable and one that names no existing folder both give the empty string. The
// canonical path has its symbolic links resolved and no slash at its end, so callers put one
// before what they append.
QString sharedDir()
{
    QString dir = qEnvironmentVariable("FB_SHARED_DIR");
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        return QString();
    return QDir(dir).canonicalPath();
}

QString referenceSchemaDir()
{
    const QString shared = sharedDir();
    if (shared.isEmpty())
        return QString();
    const QString dir = shared + QLatin1String("/fb2-schema");
    return QFileInfo(dir + QLatin1String("/FictionBook2.1.xsd")).exists() ? dir : QString();
}

// Reads a tab-separated table whose first line names the columns; they are looked up by name, so
// their order is free. Rows too short for the needed columns and rows whose file is not on the
// disk are left out, so the list can be shorter than the manifest.
QList<FbCorpusBook> corpus()
{
    QList<FbCorpusBook> books;
    const QString shared = sharedDir();
    if (shared.isEmpty())
        return books;
    const QString root = shared + QLatin1String("/corpus/");
    QFile manifest(root + QLatin1String("MANIFEST.tsv"));
    if (!manifest.open(QIODevice::ReadOnly))
        return books;
    QTextStream in(&manifest);
    in.setCodec("UTF-8");
    const QStringList header = in.readLine().split(QLatin1Char('\t'));
    const int colPath = header.indexOf(QLatin1String("relative_path"));
    const int colEncoding = header.indexOf(QLatin1String("encoding"));
    const int colWellFormed = header.indexOf(QLatin1String("well_formed"));
    const int colValid = header.indexOf(QLatin1String("schema_valid"));
    while (!in.atEnd()) {
        const QStringList cols = in.readLine().split(QLatin1Char('\t'));
        if (cols.size() <= qMax(colPath, qMax(colWellFormed, colValid)))
            continue;
        FbCorpusBook book;
        book.name = cols.at(colPath);
        book.path = root + book.name;
        // The length check above does not cover this column: value() gives an empty string when
        // the row ends before it or the header lacks it.
        book.encoding = cols.value(colEncoding);
        // "yes" sets both flags, a value beginning with "ns-error" sets only xmlWellFormed, and
        // anything else sets neither.
        const QString wf = cols.at(colWellFormed);
        book.wellFormed = wf == QLatin1String("yes");
        book.xmlWellFormed = book.wellFormed || wf.startsWith(QLatin1String("ns-error"));
        book.schemaValid = cols.at(colValid) == QLatin1String("yes");
        if (QFileInfo(book.path).isFile())
            books.append(book);
    }
    return books;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

QBuffer *readBuffer(const QByteArray &data)
{
    auto buffer = new QBuffer;
    // The data goes in first, since setData() does nothing on a buffer that is already open.
    buffer->setData(data);
    buffer->open(QIODevice::ReadOnly);
    return buffer;
}

// Paragraph numbers start again in each section: bigBook(2, 3) gives sections s0 and s1, each with
// paragraphs 0 to 2. With no sections the body holds just the picture.
QByteArray bigBook(int sections, int paragraphs)
{
    QByteArray fb2 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\" "
                     "xmlns:l=\"http://www.w3.org/1999/xlink\"><description><title-info>"
                     "<genre>prose_classic</genre><author><first-name>A</first-name>"
                     "<last-name>B</last-name></author><book-title>Big</book-title>"
                     "<lang>en</lang></title-info></description><body>"
                     "<image l:href=\"#pic\"/>";
    for (int s = 0; s < sections; ++s) {
        fb2 += "<section id=\"s" + QByteArray::number(s) + "\"><title><p>Chapter "
               + QByteArray::number(s) + "</p></title>";
        for (int p = 0; p < paragraphs; ++p)
            fb2 += "<p>Paragraph " + QByteArray::number(p)
                   + " of a long chapter, with <emphasis>some</emphasis> words &amp; "
                     "a no-break\xc2\xa0space.</p>";
        fb2 += "</section>";
    }
    // The default picture, 2 by 2 pixels, goes in under the id that the image at the start of the
    // body refers to.
    fb2 += "</body><binary id=\"pic\" content-type=\"image/png\">" + pngImage().toBase64()
           + "</binary></FictionBook>";
    return fb2;
}

QByteArray pngImage(int width, int height, const QColor &color)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return pngBytes(image);
}

QByteArray pngBytes(const QImage &image)
{
    return imageBytes(image, "PNG");
}

// A format the image writer does not know makes save() fail; the empty array is the only sign of
// it.
QByteArray imageBytes(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, format))
        return QByteArray();
    return bytes;
}

// Without FB_BINARY_DIR this gives "/app/quillfold"; nothing here checks that the file exists.
QString programPath()
{
    return qEnvironmentVariable("FB_BINARY_DIR") + QStringLiteral("/app/quillfold");
}

bool validate(const FbReferenceSchema &schema, const QByteArray &data, const QUrl &documentUri,
              QStringList *messages)
{
    return schema.validate(data, documentUri, messages);
}

// Walks the elements once with a stack of open names and a count of the open paragraph-like ones.
// Each limit keeps its first finding. A v inside a strong inside a p is reported, because the
// count is 1 by then although the parent is strong. A read error ends the loop and leaves what was
// found up to there.
HtmlLimits htmlLimits(const QByteArray &fb2)
{
    HtmlLimits limits;
    static const QStringList paragraphs = {"p", "v", "subtitle", "text-author", "empty-line"};
    QXmlStreamReader xml(fb2);
    // Names are then compared as written, prefix included, and an undeclared prefix does not stop
    // the reading.
    xml.setNamespaceProcessing(false);
    QStringList open;
    int paragraphDepth = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            const QString name = xml.qualifiedName().toString().toLower();
            const QString parent = open.isEmpty() ? QString() : open.last();
            // Both nesting checks look at ancestors only, so they must come before this element is
            // pushed and counted below.
            if (limits.nesting.isEmpty() && paragraphs.contains(name) && paragraphDepth > 0)
                limits.nesting = QStringLiteral("<%1> inside a paragraph at line %2")
                                         .arg(name)
                                         .arg(xml.lineNumber());
            if (limits.nesting.isEmpty()
                && ((parent == "table" && name != "tr" && name != "col")
                    || (parent == "tr" && name != "td" && name != "th")))
                limits.nesting = QStringLiteral("<%1> inside <%2> at line %3")
                                         .arg(name, parent)
                                         .arg(xml.lineNumber());
            QStringList names;
            for (const QXmlStreamAttribute &att : xml.attributes()) {
                const QString lower = att.qualifiedName().toString().toLower();
                if (limits.attributeCase.isEmpty() && names.contains(lower))
                    limits.attributeCase
                            = QStringLiteral("two attributes named %1 apart from letter case "
                                             "at line %2")
                                      .arg(lower)
                                      .arg(xml.lineNumber());
                names.append(lower);
            }
            open.append(name);
            if (paragraphs.contains(name))
                ++paragraphDepth;
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!open.isEmpty() && paragraphs.contains(open.takeLast()))
                --paragraphDepth;
            break;
        default:
            break;
        }
    }
    return limits;
}

// Any failure gives an empty array. An entry with a negative rawMethod stays as the library wrote
// it. For another method, `data` must be packed already and `deflated` false, so that the bytes go
// in unchanged; the CRC and sizes then describe those packed bytes.
QByteArray zipWithEntries(const QList<ZipEntry> &entries)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdCreate))
        return QByteArray();
    for (const ZipEntry &entry : entries) {
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(entry.name), nullptr, 0,
                       entry.deflated ? Z_DEFLATED : 0, Z_DEFAULT_COMPRESSION)
            || file.write(entry.data) != entry.data.size())
            return QByteArray();
        file.close();
    }
    // Closing writes the central directory and the end record, which the patching below needs;
    // whether that worked is known only from getZipError().
    zip.close();
    if (zip.getZipError() != UNZ_OK)
        return QByteArray();
    // The library writes only its own methods: an entry of another is stored, then
    // marked with that method in its local header and its directory record.
    const int end = bytes.lastIndexOf(QByteArray("PK\x05\x06", 4));
    // Byte 16 of the end record holds the offset of the central directory, low byte first: 0x40
    // 0x01 0x00 0x00 gives 64 + 256 = 320.
    int at = int(quint8(bytes.at(end + 16))) | int(quint8(bytes.at(end + 17))) << 8
            | int(quint8(bytes.at(end + 18))) << 16 | int(quint8(bytes.at(end + 19))) << 24;
    for (const ZipEntry &entry : entries) {
        auto u16 = [&bytes](int i) {
            return int(quint8(bytes.at(i))) | int(quint8(bytes.at(i + 1))) << 8;
        };
        if (entry.rawMethod >= 0) {
            // A directory record has the method at byte 10 and the offset of the local header at
            // byte 42; the local header has the method at byte 8. Both must agree. Method 14 is
            // written as the bytes 14 and 0.
            const int local = u16(at + 42) | u16(at + 44) << 16;
            for (int field : {at + 10, local + 8}) {
                bytes[field] = char(entry.rawMethod & 0xff);
                bytes[field + 1] = char(entry.rawMethod >> 8);
            }
        }
        // A record is 46 fixed bytes, then name, extra field and comment: with a 5-byte name and
        // nothing else, the next one starts 51 bytes on. The walk relies on the directory keeping
        // the order of `entries`.
        at += 46 + u16(at + 28) + u16(at + 30) + u16(at + 32);
    }
    return bytes;
}

// Data that cannot be opened as an archive gives an empty list, the same as an archive without
// entries.
QStringList zipEntryNames(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    QuaZip zip(&buffer);
    return zip.open(QuaZip::mdUnzip) ? zip.getFileNameList() : QStringList();
}

QByteArray rawZipEntry(const QByteArray &data, const QString &name)
{
    // Read from the archive's own records, so that an entry of any packing method is
    // found: the central directory gives the local header, which the packed bytes follow.
    auto le = [&data](qint64 at, int size) {
        // Built from the highest byte down, as ZIP numbers are little-endian: 0x34 0x12 gives
        // 0x1234.
        quint32 value = 0;
        for (int i = size - 1; i >= 0; --i)
            value = (value << 8) | quint8(data.at(int(at + i)));
        return value;
    };
    const int end = data.lastIndexOf(QByteArray("PK\x05\x06", 4));
    // The end record takes 22 bytes without its comment; data that lacks one or is cut short
    // within it gives nothing.
    if (end < 0 || end + 22 > data.size())
        return QByteArray();
    qint64 at = le(end + 16, 4);
    // The second condition keeps the fixed part of a record ahead of the end record, even when the
    // stored count is too high.
    for (quint32 i = 0, count = le(end + 10, 2); i < count && at + 46 <= end; ++i) {
        const int nameLength = int(le(at + 28, 2));
        const quint32 packed = le(at + 20, 4);
        const quint32 offset = le(at + 42, 4);
        if (data.mid(int(at + 46), nameLength) == name.toUtf8()) {
            if (offset + 30 > quint32(data.size()))
                return QByteArray();
            // The name and extra lengths come from the local header, whose extra field may differ
            // in length from the directory's. The packed size comes from the directory, as a local
            // header may leave it zero. A 5-byte name, no extra field and 100 packed bytes give 35
            // + 100 = 135 bytes.
            const int header = 30 + int(le(offset + 26, 2) + le(offset + 28, 2));
            return data.mid(int(offset), header + int(packed));
        }
        at += 46 + nameLength + le(at + 30, 2) + le(at + 32, 2);
    }
    return QByteArray();
}

// The pieces are written as the copy spells them, which is not always how the source does: a short
// picture text gets lines of its own, and a namespace declared once on a paragraph is repeated on
// the foreign element inside it. A change to the layout of saved books therefore means changing
// these pieces too.
QList<KeptBook> keptBooks()
{
    const QByteArray start = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\" "
                             "xmlns:l=\"http://www.w3.org/1999/xlink\">\n<description><title-info>"
                             "<book-title>T</book-title></title-info></description>\n"
                             "<body><section>";
    // `body` lands inside the one section, so it must close whatever it opens; `binaries` follow
    // the body element, next to it under the root.
    auto book = [&start](const QByteArray &body, const QByteArray &binaries = QByteArray()) {
        return start + body + "</section></body>\n" + binaries + "</FictionBook>\n";
    };
    auto pictures = [](const QByteArrayList &ids) {
        QByteArray text;
        for (const QByteArray &id : ids)
            text += "<image l:href=\"#" + id + "\"/>";
        return text;
    };
    // Line breaks and indents inside a piece count as well. In the nested paragraph row, "x" and
    // "one" join into one paragraph, the empty line stands alone, and "two" and "y" form the next
    // paragraph.
    return {
            {"declared content-types stay as they are",
             book(pictures({"f.ttf", "s.svg", "o", "t"}),
                  "<binary id=\"f.ttf\" content-type=\"application/x-font-ttf\">AAECAw==</binary>\n"
                  "<binary id=\"s.svg\" content-type=\"image/svg+xml\">PHN2Zy8+</binary>\n"
                  "<binary id=\"o\" content-type=\"application/octet-stream\">SUkqAA==</binary>\n"
                  "<binary id=\"t\" content-type=\"image/tiff\">SUkqAA==</binary>\n"),
             {"<binary id=\"f.ttf\" content-type=\"application/x-font-ttf\">\nAAECAw==\n",
              "<binary id=\"s.svg\" content-type=\"image/svg+xml\">",
              "<binary id=\"o\" content-type=\"application/octet-stream\">\nSUkqAA==\n",
              "<binary id=\"t\" content-type=\"image/tiff\">"}},
            {"text that is not base64 stays as it stands",
             book(pictures({"b.png"}),
                  "<binary id=\"b.png\" content-type=\"image/png\">\nAAEC!!!"
                  "<!-- c -->Aw\n</binary>\n"),
             {"<binary id=\"b.png\" content-type=\"image/png\">\nAAEC!!!<!-- c -->Aw\n</binary>"}},
            {"names of a foreign namespace keep their declarations",
             book("<p xmlns:x=\"urn:x\" x:note=\"n1\">a <x:thing>t</x:thing> b</p>"),
             {"<p x:note=\"n1\" xmlns:x=\"urn:x\">a <x:thing xmlns:x=\"urn:x\">t</x:thing> b</p>"}},
            {"white space inside code",
             book("<p>a <code>x\ty  z\n  w</code> b</p><p><code> <strong>s  t</strong> "
                  "</code></p>"),
             {"<p>a <code>x\ty  z\n  w</code> b</p>",
              "<p><code> <strong>s  t</strong> </code></p>"}},
            {"processing instructions where they stood",
             book("<p>a <?foo bar-->x%2D<b>?> b</p><?page-break?><!--?real?--><p>c</p>"),
             {"<p>a <?foo bar-->x%2D<b>?> b</p>\n<?page-break?>\n<!--?real?-->"}},
            {"processing instructions in a picture's text and after the root",
             book(pictures({"a"}), "<binary id=\"a\">QUJD<?in picture?>RA==</binary>\n")
                     + "<?after root?>\n",
             {"\nQUJD<?in picture?>RA==\n", "</FictionBook>\n<?after root?>"}},
            {"an empty line inside a nested paragraph splits it",
             book("<cite><p>x<p>one<empty-line/>two</p>y</p></cite>"),
             {"<p>x one</p>\n        <empty-line/>\n        <p>two y</p>"}},
            {"paragraph and line separators of the text",
             book(QStringLiteral("<p>a\u2029b\u2028c</p>").toUtf8()),
             {QStringLiteral("<p>a\u2029b\u2028c</p>")}},
    };
}

} // namespace FbTest
