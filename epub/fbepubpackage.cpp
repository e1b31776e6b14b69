/*
 * Builds the XML parts that describe a book inside an EPUB, and its cover page, as byte arrays;
 * nothing here touches the disk. The constructor settles the book's identifier and turns the
 * change time into UTC, and opf() and ncx() then write the same identifier. The package parts are
 * written through a local Document, while the navigation and cover pages hand a body-writing
 * function to FbEpubXhtml::page(). The parts refer to one another by file names and manifest ids
 * written out here, so a name changed in one place has to change in the others and in whatever
 * stores the files.
 */
#include "fbepubpackage.h"

#include "fbepubplan.h"
#include "fbepubtree.h"
#include "fbepubxhtml.h"
#include "fbgenres.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QRegularExpression>
#include <QUuid>
#include <QXmlStreamWriter>

namespace {

// Reading systems compare namespace names character by character, so these are identifiers to keep
// exactly as they are, not addresses to update.
const QString opfNs = QStringLiteral("http://www.idpf.org/2007/opf");
const QString dcNs = QStringLiteral("http://purl.org/dc/elements/1.1/");
const QString ncxNs = QStringLiteral("http://www.daisy.org/z3986/2005/ncx/");
const QString opsNs = QStringLiteral("http://www.idpf.org/2007/ops");

// A writer of UTF-8 XML into a byte array that lives as long as the writer.
class Document
{
public:
    // The order matters: the writer needs an open device, and the codec must be set before
    // writeStartDocument(), which puts the encoding into the XML declaration.
    Document()
    {
        m_buffer.setBuffer(&m_data);
        m_buffer.open(QIODevice::WriteOnly);
        xml.setDevice(&m_buffer);
        xml.setCodec("UTF-8");
        xml.setAutoFormatting(true);
        xml.writeStartDocument();
    }
    // Call once, after the last element: writeEndDocument() also closes elements still open. The
    // array returned stays valid after the Document is gone.
    QByteArray finish()
    {
        xml.writeEndDocument();
        return m_data;
    }
    QXmlStreamWriter xml;

private:
    QByteArray m_data;
    QBuffer m_buffer;
};

// The date forms the package schema recommends: a year, a month or a day.
QString isoDate(const FbEpubNode *date)
{
    // The groups are nested so that a day needs a month: "1999", "1999-05" and "1999-05-12" match,
    // "12.05.1999" and "May 1999" do not.
    static const QRegularExpression form(QStringLiteral("^\\d{4}(-\\d{2}(-\\d{2})?)?$"));
    if (!date)
        return QString();
    // The value attribute, meant for machines, is tried before the text shown to people. With an
    // empty value and the text "1999" the result is "1999"; when neither fits, it is empty and
    // opf() writes no date.
    for (const QString &candidate : { date->attribute(QStringLiteral("value")).trimmed(),
                                      date->plainText() }) {
        if (form.match(candidate).hasMatch())
            return candidate;
    }
    return QString();
}

// Takes the zero-based index of a chunk, so index 0 gives "text-1". The manifest and the spine
// both get their ids here, which keeps each itemref pointing at its item.
QString manifestId(int index)
{
    return QStringLiteral("text-%1").arg(index + 1);
}

// Writes one list level and calls itself for the levels below. A nested list goes inside the li,
// after the link is closed, as the EPUB navigation document requires.
void writeNav(QXmlStreamWriter &xml, const QVector<FbEpubPlan::Entry> &entries)
{
    xml.writeStartElement(QStringLiteral("ol"));
    for (const FbEpubPlan::Entry &entry : entries) {
        xml.writeStartElement(QStringLiteral("li"));
        xml.writeStartElement(QStringLiteral("a"));
        xml.writeAttribute(QStringLiteral("href"), entry.href);
        xml.writeCharacters(entry.title);
        xml.writeEndElement();
        // Without this test each entry without children would get an empty ol, which the
        // navigation document does not allow.
        if (!entry.children.isEmpty())
            writeNav(xml, entry.children);
        xml.writeEndElement();
    }
    xml.writeEndElement();
}

// Numbers the entries in reading order, a parent before its children, and returns the next free
// number. Called with 1 for two chapters of which the first has two sections, it gives the first
// chapter 1, its sections 2 and 3, the second chapter 4, and returns 5.
int writeNavPoints(QXmlStreamWriter &xml, const QVector<FbEpubPlan::Entry> &entries, int order)
{
    for (const FbEpubPlan::Entry &entry : entries) {
        xml.writeStartElement(QStringLiteral("navPoint"));
        xml.writeAttribute(QStringLiteral("id"), QStringLiteral("nav-%1").arg(order));
        xml.writeAttribute(QStringLiteral("playOrder"), QString::number(order));
        ++order;
        xml.writeStartElement(QStringLiteral("navLabel"));
        xml.writeTextElement(QStringLiteral("text"), entry.title);
        xml.writeEndElement();
        xml.writeEmptyElement(QStringLiteral("content"));
        xml.writeAttribute(QStringLiteral("src"), entry.href);
        // The children carry on from the parent's number, and the next sibling from what they
        // return. Dropping the result would repeat play orders and, since the id is made of the
        // same number, ids as well.
        order = writeNavPoints(xml, entry.children, order);
        xml.writeEndElement();
    }
    return order;
}

// Counts the levels of the contents: 0 for an empty list, 1 for chapters alone, 2 when some
// chapter has sections.
int depthOf(const QVector<FbEpubPlan::Entry> &entries)
{
    int depth = 0;
    for (const FbEpubPlan::Entry &entry : entries)
        depth = qMax(depth, 1 + depthOf(entry.children));
    return depth;
}

} // namespace

// The plan must have a root, which is used here without a test. The time is kept in UTC because
// opf() writes it with a fixed "Z".
FbEpubPackage::FbEpubPackage(const FbEpubPlan &plan, const QDateTime &modified)
    : m_plan(plan), m_modified(modified.toUTC())
{
    const QString id = plan.root()->plainText(QStringLiteral("description/document-info/id"));
    const QUuid uuid(id);
    // An id that parses as a UUID is written in Qt's plain form, so braces or capital hex digits
    // in the book do not reach the output. Another id is kept as it stands. With no id, a
    // name-based UUID is computed from the text of title-info: the same text gives the same
    // identifier, so a repeated export is still the same book to a reader, while an edited
    // title-info gives a new one.
    if (!uuid.isNull())
        m_identifier = QStringLiteral("urn:uuid:") + uuid.toString(QUuid::WithoutBraces);
    else if (!id.isEmpty())
        m_identifier = id;
    else
        m_identifier = QStringLiteral("urn:uuid:")
                + QUuid::createUuidV5(QUuid(), plan.root()->plainText(QStringLiteral("description/title-info")))
                          .toString(QUuid::WithoutBraces);
}

// Joins the name parts that are present with single spaces, so a missing middle name leaves no
// gap. The nickname serves only when all three parts are empty; if that is empty too, so is the
// result, and opf() skips the person.
QString FbEpubPackage::personName(const FbEpubNode *person)
{
    QStringList parts;
    for (const char *part : { "first-name", "middle-name", "last-name" }) {
        const QString text = person->plainText(QLatin1String(part));
        if (!text.isEmpty())
            parts.append(text);
    }
    if (parts.isEmpty())
        return person->plainText(QStringLiteral("nickname"));
    return parts.join(QLatin1Char(' '));
}

// The form for sorting: "Last, First Middle". A last name alone stands without a comma, and
// without a last name the result is that of personName(), so a person known by a nickname is
// sorted by it.
QString FbEpubPackage::fileAs(const FbEpubNode *person)
{
    const QString last = person->plainText(QStringLiteral("last-name"));
    QStringList given;
    for (const char *part : { "first-name", "middle-name" }) {
        const QString text = person->plainText(QLatin1String(part));
        if (!text.isEmpty())
            given.append(text);
    }
    if (last.isEmpty())
        return personName(person);
    if (given.isEmpty())
        return last;
    return last + QStringLiteral(", ") + given.join(QLatin1Char(' '));
}

// The entry point of an EPUB: a reader opens this file first and learns from it where the package
// document is. It uses nothing of the plan.
QByteArray FbEpubPackage::container()
{
    Document doc;
    QXmlStreamWriter &xml = doc.xml;
    // Declared before the start tag, the default namespace is written on the next element, and the
    // elements below inherit it without a prefix.
    xml.writeDefaultNamespace(QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:container"));
    xml.writeStartElement(QStringLiteral("container"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    xml.writeStartElement(QStringLiteral("rootfiles"));
    // writeEmptyElement() takes the attributes that follow and needs no writeEndElement(); an
    // extra one would close rootfiles too early.
    xml.writeEmptyElement(QStringLiteral("rootfile"));
    xml.writeAttribute(QStringLiteral("full-path"), QLatin1String(packagePath));
    xml.writeAttribute(QStringLiteral("media-type"), QStringLiteral("application/oebps-package+xml"));
    xml.writeEndElement();
    xml.writeEndElement();
    return doc.finish();
}

// Writes metadata, manifest and spine, in the order the package format demands. Either description
// block may be absent, so both pointers are tested before use; identifier, title, language and
// change time are written in any case.
QByteArray FbEpubPackage::opf() const
{
    const FbEpubNode *root = m_plan.root();
    const FbEpubNode *titleInfo = root->find(QStringLiteral("description/title-info"));
    const FbEpubNode *publishInfo = root->find(QStringLiteral("description/publish-info"));
    Document doc;
    QXmlStreamWriter &xml = doc.xml;
    xml.writeDefaultNamespace(opfNs);
    xml.writeStartElement(opfNs, QStringLiteral("package"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("3.0"));
    // Names the id of the dc:identifier below that identifies the book; the two strings must stay
    // equal.
    xml.writeAttribute(QStringLiteral("unique-identifier"), QStringLiteral("book-id"));
    xml.writeAttribute(QStringLiteral("xml:lang"), m_plan.language());

    xml.writeStartElement(QStringLiteral("metadata"));
    // Comes right after the start of metadata so that the prefix is declared on that element and
    // serves the dc elements inside it.
    xml.writeNamespace(dcNs, QStringLiteral("dc"));
    // Writes an EPUB 3 meta, with its value as text. `refines` is the bare id of the element
    // described, the "#" being added here; `id` lets later metas refine this one.
    auto meta = [&](const QString &property, const QString &value, const QString &refines = QString(),
                    const QString &id = QString()) {
        xml.writeStartElement(QStringLiteral("meta"));
        if (!refines.isEmpty())
            xml.writeAttribute(QStringLiteral("refines"), QLatin1Char('#') + refines);
        xml.writeAttribute(QStringLiteral("property"), property);
        if (!id.isEmpty())
            xml.writeAttribute(QStringLiteral("id"), id);
        xml.writeCharacters(value);
        xml.writeEndElement();
    };
    xml.writeStartElement(dcNs, QStringLiteral("identifier"));
    xml.writeAttribute(QStringLiteral("id"), QStringLiteral("book-id"));
    xml.writeCharacters(m_identifier);
    xml.writeEndElement();
    xml.writeTextElement(dcNs, QStringLiteral("title"), m_plan.bookTitle());
    xml.writeTextElement(dcNs, QStringLiteral("language"), m_plan.language());
    if (titleInfo) {
        // Counts over both roles and only people with a name, so the ids stay unique: two authors
        // and one translator become person-1, person-2 and person-3.
        int n = 0;
        for (const char *role : { "author", "translator" }) {
            const bool author = QLatin1String(role) == QLatin1String("author");
            for (const FbEpubNode *person : titleInfo->elements(QLatin1String(role))) {
                const QString name = personName(person);
                if (name.isEmpty())
                    continue;
                const QString id = QStringLiteral("person-%1").arg(++n);
                xml.writeStartElement(dcNs, author ? QStringLiteral("creator")
                                                   : QStringLiteral("contributor"));
                xml.writeAttribute(QStringLiteral("id"), id);
                xml.writeCharacters(name);
                xml.writeEndElement();
                // Written by hand because the role needs a scheme attribute, which the helper
                // above does not write. The scheme tells readers that "aut" and "trl" are MARC
                // relator codes.
                xml.writeStartElement(QStringLiteral("meta"));
                xml.writeAttribute(QStringLiteral("refines"), QLatin1Char('#') + id);
                xml.writeAttribute(QStringLiteral("property"), QStringLiteral("role"));
                xml.writeAttribute(QStringLiteral("scheme"), QStringLiteral("marc:relators"));
                xml.writeCharacters(author ? QStringLiteral("aut") : QStringLiteral("trl"));
                xml.writeEndElement();
                meta(QStringLiteral("file-as"), fileAs(person), id);
            }
        }
        const QString date = isoDate(titleInfo->child(QStringLiteral("date")));
        if (!date.isEmpty())
            xml.writeTextElement(dcNs, QStringLiteral("date"), date);
        // Only the primary language counts: "ru-RU" becomes "ru". Russian, Ukrainian and
        // Belarusian books get Russian genre names, others English ones.
        const QString lang = m_plan.language().section(QLatin1Char('-'), 0, 0).toLower();
        const FbGenres::Language names = lang == QLatin1String("ru") || lang == QLatin1String("uk")
                        || lang == QLatin1String("be")
                ? FbGenres::Russian
                : FbGenres::English;
        for (const FbEpubNode *genre : titleInfo->elements(QStringLiteral("genre"))) {
            const QString code = genre->plainText();
            // A code for which no name is found is written itself as the subject, so an unusual
            // genre is not lost.
            const QString name = FbGenres::name(code, names);
            if (!code.isEmpty())
                xml.writeTextElement(dcNs, QStringLiteral("subject"), name.isEmpty() ? code : name);
        }
        const QString annotation = titleInfo->plainText(QStringLiteral("annotation"));
        if (!annotation.isEmpty())
            xml.writeTextElement(dcNs, QStringLiteral("description"), annotation);
    }
    if (publishInfo) {
        const QString publisher = publishInfo->plainText(QStringLiteral("publisher"));
        if (!publisher.isEmpty())
            xml.writeTextElement(dcNs, QStringLiteral("publisher"), publisher);
        const QString isbn = publishInfo->plainText(QStringLiteral("isbn"));
        if (!isbn.isEmpty()) {
            // A second identifier beside the book's own; unique-identifier still points at
            // book-id, so the ISBN does not change which book this is.
            xml.writeStartElement(dcNs, QStringLiteral("identifier"));
            xml.writeAttribute(QStringLiteral("id"), QStringLiteral("isbn"));
            xml.writeCharacters(QStringLiteral("urn:isbn:") + isbn);
            xml.writeEndElement();
        }
    }
    // EPUB 3 requires this property, in UTC and to the second. The "Z" is a plain letter of the
    // format, true only because the constructor converted the time: 15:00 at UTC+3 is written as
    // 12:00:00Z.
    meta(QStringLiteral("dcterms:modified"), m_modified.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")));
    const FbEpubNode *sequence = titleInfo ? titleInfo->child(QStringLiteral("sequence")) : nullptr;
    const QString series = sequence ? sequence->attribute(QStringLiteral("name")).simplified() : QString();
    // A non-empty name also proves that `sequence` is not null, which the lines below rely on.
    if (!series.isEmpty()) {
        bool numbered = false;
        // A number that is missing or not whole, such as "2a", leaves `numbered` false: the series
        // is still named, but without a position.
        const int number = sequence->attribute(QStringLiteral("number")).toInt(&numbered);
        // The collection gets the id "series", and the type and position refine that id, so this
        // one comes with the id as its last argument and the others with it as `refines`.
        meta(QStringLiteral("belongs-to-collection"), series, QString(), QStringLiteral("series"));
        meta(QStringLiteral("collection-type"), QStringLiteral("series"), QStringLiteral("series"));
        if (numbered)
            meta(QStringLiteral("group-position"), QString::number(number), QStringLiteral("series"));
        // Readers that know only calibre's series metadata.
        xml.writeEmptyElement(QStringLiteral("meta"));
        xml.writeAttribute(QStringLiteral("name"), QStringLiteral("calibre:series"));
        xml.writeAttribute(QStringLiteral("content"), series);
        if (numbered) {
            xml.writeEmptyElement(QStringLiteral("meta"));
            xml.writeAttribute(QStringLiteral("name"), QStringLiteral("calibre:series_index"));
            xml.writeAttribute(QStringLiteral("content"), QString::number(number));
        }
    }
    // The EPUB 2 way to mark the cover, by the manifest id of the picture rather than its path;
    // the cover-image property in the manifest is the EPUB 3 way.
    if (m_plan.cover()) {
        xml.writeEmptyElement(QStringLiteral("meta"));
        xml.writeAttribute(QStringLiteral("name"), QStringLiteral("cover"));
        xml.writeAttribute(QStringLiteral("content"), m_plan.cover()->manifestId);
    }
    xml.writeEndElement(); // metadata

    xml.writeStartElement(QStringLiteral("manifest"));
    // Adds one file to the manifest. The href is relative to the package document, and the
    // properties attribute is left out when empty.
    auto item = [&](const QString &id, const QString &href, const QString &type,
                    const QString &properties = QString()) {
        xml.writeEmptyElement(QStringLiteral("item"));
        xml.writeAttribute(QStringLiteral("id"), id);
        xml.writeAttribute(QStringLiteral("href"), href);
        xml.writeAttribute(QStringLiteral("media-type"), type);
        if (!properties.isEmpty())
            xml.writeAttribute(QStringLiteral("properties"), properties);
    };
    const QString xhtmlType = QStringLiteral("application/xhtml+xml");
    // The "nav" property is how an EPUB 3 reader finds the contents. The id "ncx" on the next item
    // is what the spine's toc attribute names for older readers.
    item(QStringLiteral("nav"), QStringLiteral("nav.xhtml"), xhtmlType, QStringLiteral("nav"));
    item(QStringLiteral("ncx"), QStringLiteral("toc.ncx"), QStringLiteral("application/x-dtbncx+xml"));
    item(QStringLiteral("style"), QStringLiteral("style.css"), QStringLiteral("text/css"));
    if (m_plan.cover())
        item(QStringLiteral("cover"), QStringLiteral("cover.xhtml"), xhtmlType);
    for (int i = 0; i < m_plan.chunks().size(); ++i)
        item(manifestId(i), m_plan.chunks().at(i).fileName, xhtmlType);
    // The cover is recognized by its address, not its contents, so the loop must keep using a
    // reference: a copy would never equal the pointer from cover(), and no picture would get the
    // property.
    for (const FbEpubPlan::Picture &picture : m_plan.pictures())
        item(picture.manifestId, picture.href, picture.mediaType,
             &picture == m_plan.cover() ? QStringLiteral("cover-image") : QString());
    xml.writeEndElement();

    // The spine is the reading order: the cover page, if there is one, then the chunks as the plan
    // lists them. The condition for the cover must match that of the manifest, since an itemref
    // needs an existing item.
    xml.writeStartElement(QStringLiteral("spine"));
    xml.writeAttribute(QStringLiteral("toc"), QStringLiteral("ncx"));
    if (m_plan.cover()) {
        xml.writeEmptyElement(QStringLiteral("itemref"));
        xml.writeAttribute(QStringLiteral("idref"), QStringLiteral("cover"));
    }
    for (int i = 0; i < m_plan.chunks().size(); ++i) {
        xml.writeEmptyElement(QStringLiteral("itemref"));
        xml.writeAttribute(QStringLiteral("idref"), manifestId(i));
    }
    xml.writeEndElement();
    xml.writeEndElement(); // package
    return doc.finish();
}

// The contents in the older NCX form, for readers without EPUB 3 support, made from the same
// entries as nav().
QByteArray FbEpubPackage::ncx() const
{
    Document doc;
    QXmlStreamWriter &xml = doc.xml;
    xml.writeDefaultNamespace(ncxNs);
    xml.writeStartElement(ncxNs, QStringLiteral("ncx"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("2005-1"));
    xml.writeAttribute(QStringLiteral("xml:lang"), m_plan.language());
    xml.writeStartElement(QStringLiteral("head"));
    // The uid has to equal the package's unique identifier. The depth is at least 1 even for empty
    // contents, and the page counts are 0 because no page list is written.
    const QList<QPair<QString, QString>> metas {
        { QStringLiteral("dtb:uid"), m_identifier },
        { QStringLiteral("dtb:depth"), QString::number(qMax(1, depthOf(m_plan.contents()))) },
        { QStringLiteral("dtb:totalPageCount"), QStringLiteral("0") },
        { QStringLiteral("dtb:maxPageNumber"), QStringLiteral("0") },
    };
    for (const auto &m : metas) {
        xml.writeEmptyElement(QStringLiteral("meta"));
        xml.writeAttribute(QStringLiteral("name"), m.first);
        xml.writeAttribute(QStringLiteral("content"), m.second);
    }
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("docTitle"));
    xml.writeTextElement(QStringLiteral("text"), m_plan.bookTitle());
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("navMap"));
    writeNavPoints(xml, m_plan.contents(), 1);
    xml.writeEndElement();
    xml.writeEndElement();
    return doc.finish();
}

// Writes two lists into one page: the contents, and the landmarks that let a reader jump to the
// cover or the text.
QByteArray FbEpubPackage::nav(FbEpubXhtml &xhtml) const
{
    return xhtml.page(QStringLiteral("nav"), [&](QXmlStreamWriter &xml) {
        xml.writeStartElement(QStringLiteral("nav"));
        xml.writeAttribute(opsNs, QStringLiteral("type"), QStringLiteral("toc"));
        xml.writeAttribute(QStringLiteral("id"), QStringLiteral("toc"));
        xml.writeTextElement(QStringLiteral("h1"), tr("Contents"));
        writeNav(xml, m_plan.contents());
        xml.writeEndElement();

        xml.writeStartElement(QStringLiteral("nav"));
        xml.writeAttribute(opsNs, QStringLiteral("type"), QStringLiteral("landmarks"));
        xml.writeAttribute(QStringLiteral("id"), QStringLiteral("landmarks"));
        // Keeps the landmarks out of sight when the page is displayed; reading systems still find
        // them by their type.
        xml.writeAttribute(QStringLiteral("hidden"), QStringLiteral("hidden"));
        xml.writeTextElement(QStringLiteral("h1"), tr("Landmarks"));
        xml.writeStartElement(QStringLiteral("ol"));
        auto landmark = [&](const QString &type, const QString &href, const QString &text) {
            xml.writeStartElement(QStringLiteral("li"));
            xml.writeStartElement(QStringLiteral("a"));
            xml.writeAttribute(opsNs, QStringLiteral("type"), type);
            xml.writeAttribute(QStringLiteral("href"), href);
            xml.writeCharacters(text);
            xml.writeEndElement();
            xml.writeEndElement();
        };
        // Each landmark depends on its target being there, so that no link leads to a missing
        // page. The text is taken to start at the first chunk.
        if (m_plan.cover())
            landmark(QStringLiteral("cover"), QStringLiteral("cover.xhtml"), tr("Cover"));
        if (!m_plan.chunks().isEmpty())
            landmark(QStringLiteral("bodymatter"), m_plan.chunks().first().fileName,
                     tr("Start of text"));
        xml.writeEndElement();
        xml.writeEndElement();
    });
}

// An empty array means the book has no cover page. opf() lists cover.xhtml under the same
// condition, so the page belongs in the archive exactly when this result is not empty.
QByteArray FbEpubPackage::coverPage(FbEpubXhtml &xhtml) const
{
    if (!m_plan.cover())
        return QByteArray();
    return xhtml.page(QStringLiteral("cover"), [&](QXmlStreamWriter &xml) {
        xml.writeStartElement(QStringLiteral("div"));
        xml.writeAttribute(QStringLiteral("class"), QStringLiteral("cover"));
        xml.writeEmptyElement(QStringLiteral("img"));
        xml.writeAttribute(QStringLiteral("src"), m_plan.cover()->href);
        xml.writeAttribute(QStringLiteral("alt"), m_plan.bookTitle());
        xml.writeEndElement();
    });
}
