#include "fbepubimport.h"

#include "fbbookbuilder.h"
#include "fbhtmlmapper.h"
#include "fbimportzip.h"
#include "fbinlinebuilder.h"

#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <QXmlStreamReader>

namespace {

struct Item
{
    QString href; // entry name
    QString type;
    QString properties;
};

// Font obfuscation is no encryption of the text.
bool isFontObfuscation(const QString &algorithm)
{
    return algorithm == QLatin1String("http://www.idpf.org/2008/embedding")
            || algorithm == QLatin1String("http://ns.adobe.com/pdf/enc#RC");
}

QString attribute(const QXmlStreamReader &xml, const char *local)
{
    const QXmlStreamAttributes attributes = xml.attributes();
    for (const QXmlStreamAttribute &a : attributes) {
        if (a.name() == QLatin1String(local))
            return a.value().toString();
    }
    return QString();
}

QString isbnOf(const QString &identifier)
{
    QString digits = identifier;
    static const QRegularExpression urn(QStringLiteral("^urn:isbn:"),
                                        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression separators(QStringLiteral("[\\s-]"));
    digits.remove(urn);
    const QString bare = QString(digits).remove(separators);
    // An identifier that has the shape of an ISBN is one, whatever scheme it names.
    static const QRegularExpression isbn(QStringLiteral("^(\\d{9}[\\dXx]|\\d{13})$"));
    return isbn.match(bare).hasMatch() ? digits.trimmed() : QString();
}

} // namespace

QList<FbEpubImport::TocEntry> FbEpubImport::readNav(const QByteArray &xhtml,
                                                    const QString &name) const
{
    QList<TocEntry> entries;
    QXmlStreamReader xml(xhtml);
    int navDepth = -1; // the depth of elements inside the toc nav
    int depth = 0;
    int listDepth = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            ++depth;
            if (navDepth < 0 && xml.name() == QLatin1String("nav")
                && attribute(xml, "type").contains(QLatin1String("toc")))
                navDepth = depth;
            else if (navDepth >= 0 && xml.name() == QLatin1String("ol"))
                ++listDepth;
            else if (navDepth >= 0 && xml.name() == QLatin1String("a")) {
                const QString href = attribute(xml, "href");
                const QString label
                        = xml.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
                --depth;
                TocEntry entry;
                entry.file = FbImportZip::resolve(name, href);
                entry.fragment = QUrl(href).fragment(QUrl::FullyDecoded);
                entry.label = label;
                entry.depth = qMax(1, listDepth);
                if (!entry.file.isEmpty())
                    entries << entry;
            }
        } else if (xml.isEndElement()) {
            if (navDepth >= 0 && xml.name() == QLatin1String("ol"))
                --listDepth;
            if (depth == navDepth)
                navDepth = -1;
            --depth;
        }
    }
    return entries;
}

QList<FbEpubImport::TocEntry> FbEpubImport::readNcx(const QByteArray &data,
                                                    const QString &name) const
{
    QList<TocEntry> entries;
    QXmlStreamReader xml(data);
    int depth = 0;
    QString label;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("navPoint")) {
                ++depth;
                label.clear();
            } else if (xml.name() == QLatin1String("text") && depth > 0 && label.isEmpty()) {
                label = xml.readElementText().simplified();
            } else if (xml.name() == QLatin1String("content") && depth > 0) {
                const QString src = attribute(xml, "src");
                TocEntry entry;
                entry.file = FbImportZip::resolve(name, src);
                entry.fragment = QUrl(src).fragment(QUrl::FullyDecoded);
                entry.label = label;
                entry.depth = depth;
                if (!entry.file.isEmpty())
                    entries << entry;
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("navPoint")) {
            --depth;
        }
    }
    return entries;
}

bool FbEpubImport::read(QByteArray data, const FbImportOptions &options, FbBookBuilder &book,
                        QString *error)
{
    Q_UNUSED(options)
    FbImportZip zip(data);
    if (!zip.isOpen()) {
        *error = zip.error() + QLatin1Char('.');
        return false;
    }
    // Encrypted content: the book cannot be read without its keys.
    const QString encryption = QStringLiteral("META-INF/encryption.xml");
    if (zip.contains(encryption)) {
        QXmlStreamReader xml(zip.read(encryption));
        bool encrypted = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("EncryptionMethod")
                && !isFontObfuscation(attribute(xml, "Algorithm")))
                encrypted = true;
        }
        if (encrypted || zip.contains(QStringLiteral("META-INF/rights.xml"))) {
            *error = tr("This EPUB is encrypted and cannot be imported.");
            return false;
        }
    }
    QString opfName;
    {
        QXmlStreamReader xml(zip.read(QStringLiteral("META-INF/container.xml")));
        while (!xml.atEnd() && opfName.isEmpty()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("rootfile"))
                opfName = FbImportZip::resolve(QString(), attribute(xml, "full-path"));
        }
    }
    if (opfName.isEmpty()) {
        // Some producers leave the container out; a single package document will do.
        for (const QString &entry : zip.names()) {
            if (entry.endsWith(QLatin1String(".opf"), Qt::CaseInsensitive)) {
                opfName = entry;
                break;
            }
        }
    }
    QByteArray opf;
    if (opfName.isEmpty() || !zip.read(opfName, &opf)) {
        *error = tr("the EPUB has no package document (OPF).");
        return false;
    }

    FbBookInfo &info = book.info();
    QHash<QString, Item> manifest;
    QStringList spine;
    QString ncxId;
    QString coverId;
    struct Creator
    {
        QString id, name, role, fileAs;
    };
    QList<Creator> creators;
    QHash<QString, QHash<QString, QString>> refines; // id -> property -> value
    QString collectionId;
    {
        QXmlStreamReader xml(opf);
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            const QString name = xml.name().toString();
            if (name == QLatin1String("item")) {
                Item item;
                item.href = FbImportZip::resolve(opfName, attribute(xml, "href"));
                item.type = attribute(xml, "media-type");
                item.properties = attribute(xml, "properties");
                manifest.insert(attribute(xml, "id"), item);
            } else if (name == QLatin1String("spine")) {
                ncxId = attribute(xml, "toc");
            } else if (name == QLatin1String("itemref")) {
                spine << attribute(xml, "idref");
            } else if (name == QLatin1String("meta")) {
                const QString metaName = attribute(xml, "name");
                const QString content = attribute(xml, "content");
                const QString property = attribute(xml, "property");
                const QString refined = attribute(xml, "refines").mid(1);
                const QString id = attribute(xml, "id");
                if (metaName == QLatin1String("cover")) {
                    coverId = content;
                } else if (metaName == QLatin1String("calibre:series")) {
                    info.sequence = content;
                } else if (metaName == QLatin1String("calibre:series_index")) {
                    info.sequenceNumber = content;
                } else if (!property.isEmpty()) {
                    const QString text = xml.readElementText().simplified();
                    if (!refined.isEmpty())
                        refines[refined].insert(property, text);
                    if (property == QLatin1String("belongs-to-collection")
                        && info.sequence.isEmpty()) {
                        info.sequence = text;
                        collectionId = id;
                    }
                }
            } else if (xml.namespaceUri() == QLatin1String("http://purl.org/dc/elements/1.1/")) {
                const QString id = attribute(xml, "id");
                const QString role = attribute(xml, "role");
                const QString fileAs = attribute(xml, "file-as");
                const QString text
                        = xml.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
                if (text.isEmpty())
                    continue;
                if (name == QLatin1String("title") && info.title.isEmpty())
                    info.title = text;
                else if (name == QLatin1String("creator") || name == QLatin1String("contributor"))
                    creators << Creator{id, text,
                                        role.isEmpty() && name == QLatin1String("creator")
                                                ? QString()
                                                : role.isEmpty() ? QStringLiteral("ctb")
                                                                 : role,
                                        fileAs};
                else if (name == QLatin1String("language") && info.lang.isEmpty())
                    info.lang = text;
                else if (name == QLatin1String("date") && info.date.isEmpty())
                    info.date = text;
                else if (name == QLatin1String("identifier") && info.isbn.isEmpty())
                    info.isbn = isbnOf(text);
                else if (name == QLatin1String("publisher"))
                    info.publisher = text;
                else if (name == QLatin1String("description"))
                    info.annotation << FbHtmlMapper::textLines(text);
                else if (name == QLatin1String("subject"))
                    info.subjects << text;
            }
        }
    }
    if (!collectionId.isEmpty())
        info.sequenceNumber = refines.value(collectionId)
                                      .value(QStringLiteral("group-position"), info.sequenceNumber);
    for (Creator &creator : creators) {
        const QHash<QString, QString> more = refines.value(creator.id);
        if (creator.role.isEmpty())
            creator.role = more.value(QStringLiteral("role"), QStringLiteral("aut"));
        if (creator.fileAs.isEmpty())
            creator.fileAs = more.value(QStringLiteral("file-as"));
        const FbBookInfo::Person person = FbBookInfo::person(creator.name, creator.fileAs);
        if (creator.role == QLatin1String("aut"))
            info.authors << person;
        else if (creator.role == QLatin1String("trl"))
            info.translators << person;
    }

    // The cover: by its property, or the meta that names it.
    for (auto it = manifest.constBegin(); it != manifest.constEnd(); ++it) {
        if (it->properties.split(QLatin1Char(' ')).contains(QStringLiteral("cover-image")))
            coverId = it.key();
    }
    if (manifest.contains(coverId)) {
        const QString name = manifest.value(coverId).href;
        QByteArray bytes;
        if (zip.read(name, &bytes))
            info.coverId = book.picture(name, bytes, opfName);
    }

    // The table of contents: titles for files without headings.
    QList<TocEntry> toc;
    for (auto it = manifest.constBegin(); it != manifest.constEnd() && toc.isEmpty(); ++it) {
        if (it->properties.split(QLatin1Char(' ')).contains(QStringLiteral("nav")))
            toc = readNav(zip.read(it->href), it->href);
    }
    if (toc.isEmpty() && manifest.contains(ncxId))
        toc = readNcx(zip.read(manifest.value(ncxId).href), manifest.value(ncxId).href);

    QStringList files;
    QSet<QString> inBook;
    for (const QString &idref : qAsConst(spine)) {
        const Item item = manifest.value(idref);
        if (item.href.isEmpty()) {
            book.log().warning(
                    tr("The spine names %1, which the manifest does not hold.").arg(idref),
                    opfName);
            continue;
        }
        if (!zip.contains(item.href)) {
            book.log().warning(tr("The file %1 of the spine is not in the EPUB.").arg(item.href),
                               opfName);
            continue;
        }
        if (!inBook.contains(item.href)) {
            files << item.href;
            inBook.insert(item.href);
        }
    }
    // Files the contents name but the spine leaves out are read after it.
    for (const TocEntry &entry : qAsConst(toc)) {
        if (!inBook.contains(entry.file) && zip.contains(entry.file)) {
            book.log().warning(tr("The contents name %1, which the spine leaves out; it is "
                                  "added at the end.")
                                       .arg(entry.file),
                               opfName);
            files << entry.file;
            inBook.insert(entry.file);
        }
    }
    // Text files of the book that neither the spine nor the contents name are not read.
    for (const Item &item : qAsConst(manifest)) {
        if (item.type == QLatin1String("application/xhtml+xml") && !inBook.contains(item.href)
            && !item.properties.split(QLatin1Char(' ')).contains(QStringLiteral("nav")))
            book.log().warning(tr("The file %1 is in neither the spine nor the contents and is "
                                  "left out.")
                                       .arg(item.href),
                               opfName);
    }
    if (files.isEmpty()) {
        *error = tr("the EPUB names no content file that it holds.");
        return false;
    }

    FbHtmlMapper mapper(book);
    mapper.linkKey = [&inBook](const QString &docKey, const QString &href) -> QString {
        const QString fragment = QUrl(href).fragment(QUrl::FullyDecoded);
        const QString file
                = href.startsWith(QLatin1Char('#')) ? docKey : FbImportZip::resolve(docKey, href);
        if (file.isEmpty() || !inBook.contains(file))
            return QString();
        return fragment.isEmpty() ? file : file + QLatin1Char('#') + fragment;
    };
    mapper.pictureSource
            = [&zip](const QString &docKey, const QString &src, QByteArray *bytes, QString *key) {
                  const QString name = FbImportZip::resolve(docKey, src);
                  if (name.isEmpty() || !zip.read(name, bytes))
                      return false;
                  *key = name;
                  return true;
              };
    QVector<_xmlDoc *> docs;
    for (const QString &file : qAsConst(files)) {
        QByteArray bytes;
        if (!zip.read(file, &bytes)) {
            book.log().warning(tr("The file cannot be read: %1.").arg(zip.error()), file);
            docs << nullptr;
            continue;
        }
        QString problem;
        _xmlDoc *doc = FbHtmlMapper::parse(bytes, &problem);
        if (!problem.isEmpty())
            book.log().warning(problem, file);
        docs << doc;
        if (doc)
            mapper.scan(doc, file);
    }
    mapper.finishScan();
    for (int i = 0; i < files.size(); ++i) {
        if (!docs.at(i))
            continue;
        // A file without headings of its own opens with the title the contents give it.
        bool hasHeading = false;
        QList<TocEntry> entries;
        for (const TocEntry &entry : qAsConst(toc)) {
            if (entry.file == files.at(i))
                entries << entry;
        }
        if (!entries.isEmpty()) {
            hasHeading = FbHtmlMapper::hasHeading(docs.at(i));
            const TocEntry &first = entries.first();
            if (!hasHeading && !first.label.isEmpty()) {
                QDomElement title = book.element(QStringLiteral("title"));
                FbInlineBuilder p(book.element(QStringLiteral("p")));
                p.addText(first.label);
                p.finish();
                title.appendChild(p.paragraph());
                book.anchor(files.at(i), title);
                book.addHeading(first.depth, title);
                book.log().info(tr("The file has no heading; the title \"%1\" of the contents "
                                   "is given to it.")
                                        .arg(first.label),
                                files.at(i));
            }
        }
        mapper.map(docs.at(i), files.at(i));
    }
    mapper.reportMissingNotes();
    for (_xmlDoc *doc : qAsConst(docs))
        FbHtmlMapper::freeDocument(doc);
    return true;
}
