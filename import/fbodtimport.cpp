/*
 * Reads an OpenDocument text into the book builder. read() opens the archive, gathers the styles
 * and the metadata, and then walks the text element: readBlocks() hands paragraphs, lists and
 * tables to their readers, which call each other for nested content. These readers start with the
 * XML reader on a start element and leave it on the matching end element, which keeps the callers'
 * loops in step. A set `into` builder folds everything into one paragraph; without it, a null
 * container means the main text and another one a note's section. A list marker waits in
 * m_pendingMarker for the next paragraph.
 */
#include "fbodtimport.h"

#include "fbbookbuilder.h"
#include "fbimportdepth.h"
#include "fbimportzip.h"
#include "fbinlinebuilder.h"
#include "fblistnumber.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {

// Compares local names only, so text:style-name and draw:style-name are alike here. A missing
// attribute and an empty one both come back empty.
QString attr(const QXmlStreamReader &xml, const char *local)
{
    const QXmlStreamAttributes attributes = xml.attributes();
    for (const QXmlStreamAttribute &a : attributes) {
        if (a.name() == QLatin1String(local))
            return a.value().toString();
    }
    return QString();
}

bool is(const QXmlStreamReader &xml, const char *local)
{
    return xml.name() == QLatin1String(local);
}

// An OpenDocument list level's number format ("a", "A", "i", "I", "1").
QString formatNumber(int n, const QString &format)
{
    if (format == QLatin1String("a"))
        return FbListNumber::text(n, FbListNumber::LowerLetter);
    if (format == QLatin1String("A"))
        return FbListNumber::text(n, FbListNumber::UpperLetter);
    if (format == QLatin1String("i"))
        return FbListNumber::text(n, FbListNumber::LowerRoman);
    if (format == QLatin1String("I"))
        return FbListNumber::text(n, FbListNumber::UpperRoman);
    return QString::number(n);
}

} // namespace

// Fills m_styles and m_lists by name; read() calls it for styles.xml and again for content.xml.
// Parents are stored as names and looked up when a style is used, so a style may come before its
// parent.
void FbOdtImport::readStyles(const QByteArray &data)
{
    QXmlStreamReader xml(data);
    QString current;
    QString list;
    int level = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement()) {
            // Clearing the name at the end tag keeps properties that stand outside a named style,
            // such as those of a list level, from being added to the last style read.
            if (is(xml, "style"))
                current.clear();
            else if (is(xml, "list-style"))
                list.clear();
            continue;
        }
        if (!xml.isStartElement())
            continue;
        if (is(xml, "style") && xml.namespaceUri().contains(QLatin1String("style"))) {
            current = attr(xml, "name");
            Style &style = m_styles[current];
            style.parent = attr(xml, "parent-style-name");
            style.display = attr(xml, "display-name");
            style.outline = attr(xml, "default-outline-level").toInt();
        } else if (is(xml, "list-style")) {
            list = attr(xml, "name");
        } else if (!list.isEmpty()
                   && (is(xml, "list-level-style-number") || is(xml, "list-level-style-bullet"))) {
            level = attr(xml, "level").toInt();
            ListLevel &l = m_lists[list][level];
            l.numbered = is(xml, "list-level-style-number");
            l.format = attr(xml, "num-format");
            l.prefix = attr(xml, "num-prefix");
            l.suffix = attr(xml, "num-suffix");
            l.bullet = attr(xml, "bullet-char");
            const QString start = attr(xml, "start-value");
            l.start = start.isEmpty() ? 1 : start.toInt();
        } else if (!current.isEmpty() && is(xml, "paragraph-properties")) {
            if (attr(xml, "break-before") == QLatin1String("page"))
                m_styles[current].pageBreak = true;
        } else if (!current.isEmpty() && is(xml, "text-properties")) {
            Style &style = m_styles[current];
            // Weight, slant and strike can turn a bit on or off; when the attribute is absent
            // neither mask changes, and the parent style decides in stylesOf().
            const QString weight = attr(xml, "font-weight");
            if (weight == QLatin1String("bold") || weight.toInt() >= 600)
                style.on |= FbInlineBuilder::Strong;
            else if (weight == QLatin1String("normal"))
                style.off |= FbInlineBuilder::Strong;
            const QString slant = attr(xml, "font-style");
            if (slant == QLatin1String("italic") || slant == QLatin1String("oblique"))
                style.on |= FbInlineBuilder::Emphasis;
            else if (slant == QLatin1String("normal"))
                style.off |= FbInlineBuilder::Emphasis;
            const QString strike = attr(xml, "text-line-through-style");
            if (!strike.isEmpty())
                (strike == QLatin1String("none") ? style.off : style.on) |= FbInlineBuilder::Strike;
            // The value is a word or a signed shift, followed by a size: "super 58%" and "33% 58%"
            // are raised, "sub 58%" and "-33% 58%" are lowered, and "0% 100%" sets nothing.
            const QString position = attr(xml, "text-position");
            if (position.startsWith(QLatin1String("super"))
                || (position.endsWith(QLatin1Char('%')) == false
                    && position.section(QLatin1Char(' '), 0, 0).toDouble() > 0)
                || position.section(QLatin1Char('%'), 0, 0).toDouble() > 0)
                style.on |= FbInlineBuilder::Sup;
            else if (position.startsWith(QLatin1String("sub"))
                     || position.section(QLatin1Char('%'), 0, 0).toDouble() < 0)
                style.on |= FbInlineBuilder::Sub;
            if (FbListNumber::isMonospace(attr(xml, "font-name")) || FbListNumber::isMonospace(attr(xml, "font-family")))
                style.on |= FbInlineBuilder::Code;
        }
    }
}

void FbOdtImport::readMeta(const QByteArray &data)
{
    QXmlStreamReader xml(data);
    FbBookInfo &info = m_book->info();
    QString initialCreator;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const QString name = xml.name().toString();
        // These two are containers: reading their text would consume the elements inside them, so
        // the loop steps into them instead.
        if (name == QLatin1String("document-meta") || name == QLatin1String("meta"))
            continue;
        const QString text = xml.readElementText(QXmlStreamReader::SkipChildElements).simplified();
        if (text.isEmpty())
            continue;
        if (name == QLatin1String("title"))
            info.title = text;
        else if (name == QLatin1String("initial-creator"))
            initialCreator = text;
        else if (name == QLatin1String("language"))
            info.lang = text;
        else if (name == QLatin1String("subject") || name == QLatin1String("keyword"))
            info.subjects << text;
        else if (name == QLatin1String("description"))
            info.annotation << text;
    }
    // The author is who made the document first; the last editor is not.
    if (!initialCreator.isEmpty())
        info.authors << FbBookInfo::person(initialCreator);
}

// Works from the top of the parent chain down, each style adding its own bits and then removing
// those it turns off. A parent with strong (1) and a child with emphasis (2) that turns strong off
// give (1 | 2) & ~1 = 2. An unknown name gives 0, and the depth limit ends a chain of parents that
// loops.
int FbOdtImport::stylesOf(const QString &name, int depth) const
{
    if (name.isEmpty() || depth > 20)
        return 0;
    auto it = m_styles.constFind(name);
    if (it == m_styles.constEnd())
        return 0;
    return (stylesOf(it->parent, depth + 1) | it->on) & ~it->off;
}

// Sorts a style by its names, going up through the parents until one is recognised: an automatic
// style "P1" based on "Quotations" becomes a Quote on the second round. `level` is above 0 only
// for a Heading. A name not in m_styles is judged by itself and ends the search, and the limit of
// twenty rounds ends a loop of parents.
FbOdtImport::Kind FbOdtImport::kindOf(const QString &name, int *level) const
{
    *level = 0;
    QString current = name;
    for (int depth = 0; !current.isEmpty() && depth < 20; ++depth) {
        auto it = m_styles.constFind(current);
        const QString display = it == m_styles.constEnd() ? current : it->display;
        // A space in a style name is stored as "_20_"; with both parts removed, "Source_20_Code"
        // becomes "sourcecode", the form tested below.
        const QString flat = (current + QLatin1Char(' ') + display)
                                     .toLower()
                                     .remove(QLatin1Char('_'))
                                     .remove(QStringLiteral("20"));
        if (it != m_styles.constEnd() && it->outline > 0) {
            *level = it->outline;
            return Heading;
        }
        const QStringList words = flat.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.contains(QLatin1String("title")))
            return Title;
        if (words.contains(QLatin1String("subtitle")))
            return Subtitle;
        if (flat.contains(QLatin1String("epigraph")) || flat.contains(QLatin1String("эпиграф")))
            return Epigraph;
        if (flat.contains(QLatin1String("poem")) || flat.contains(QLatin1String("verse"))
            || flat.contains(QLatin1String("стих")))
            return Verse;
        if (flat.contains(QLatin1String("quot")) || flat.contains(QLatin1String("цитат")))
            return Quote;
        if (flat.contains(QLatin1String("preformatted"))
            || flat.contains(QLatin1String("sourcecode")))
            return Code;
        if (it == m_styles.constEnd())
            break;
        current = it->parent;
    }
    return Normal;
}

void FbOdtImport::readFrame(QXmlStreamReader &xml, FbInlineBuilder &p, int styles)
{
    // The readers that call each other build this guard on the same m_depth, since a frame may
    // hold paragraphs that hold frames again.
    const FbImportDepth nesting(m_depth);
    if (nesting.tooDeep()) {
        FbImportDepth::skip(xml, m_book->log(), m_reportedDepth);
        return;
    }
    while (xml.readNextStartElement()) {
        if (is(xml, "image")) {
            const QString href = attr(xml, "href");
            // The empty base stands for the top folder of the archive, where content.xml lies.
            const QString name = FbImportZip::resolve(QString(), href);
            QByteArray bytes;
            if (!name.isEmpty() && m_zip->read(name, &bytes)) {
                const QString id = m_book->picture(name, bytes, QStringLiteral("content.xml"));
                if (!id.isEmpty())
                    p.addImage(id, styles);
            } else if (!href.isEmpty()) {
                m_book->log().warning(
                        tr("The picture %1 is not in the document and is left out.").arg(href),
                        QStringLiteral("content.xml"));
            }
            // A picture holds a single image; the fallbacks after it are the same.
            xml.skipCurrentElement();
            while (xml.readNextStartElement())
                xml.skipCurrentElement();
            return;
        }
        if (is(xml, "text-box")) {
            // A frame's text joins the paragraph.
            while (xml.readNextStartElement()) {
                if (is(xml, "p") || is(xml, "h"))
                    readParagraph(xml, QDomElement(), &p, 0);
                else
                    xml.skipCurrentElement();
            }
            continue;
        }
        xml.skipCurrentElement();
    }
}

void FbOdtImport::readNote(QXmlStreamReader &xml, FbInlineBuilder &p)
{
    const FbImportDepth nesting(m_depth);
    if (nesting.tooDeep()) {
        FbImportDepth::skip(xml, m_book->log(), m_reportedDepth);
        return;
    }
    // noteId() and noteSection() get the same key, which ties the reference to its section.
    // m_notes rises only at the body, so a note without an id takes the number it is about to
    // have: the third gets "note:3".
    const QString key = QStringLiteral("note:")
            + (attr(xml, "id").isEmpty() ? QString::number(m_notes + 1) : attr(xml, "id"));
    QString number;
    QDomElement section;
    while (xml.readNextStartElement()) {
        if (is(xml, "note-citation")) {
            number = xml.readElementText().simplified();
        } else if (is(xml, "note-body")) {
            ++m_notes;
            if (number.isEmpty())
                number = QString::number(m_notes);
            const QString id = m_book->noteId(key, number);
            p.addNoteRef(id, QStringLiteral("[%1]").arg(number));
            section = m_book->noteSection(key);
            // Anchors gathered so far belong to the paragraph around the note. They are set aside
            // so that the note's blocks start without them, and put back for that paragraph.
            const QStringList anchors = m_pendingAnchors;
            m_pendingAnchors.clear();
            readBlocks(xml, section);
            m_pendingAnchors = anchors;
        } else {
            xml.skipCurrentElement();
        }
    }
}

void FbOdtImport::readInline(QXmlStreamReader &xml, FbInlineBuilder &p, int styles)
{
    const FbImportDepth nesting(m_depth);
    if (nesting.tooDeep()) {
        FbImportDepth::skip(xml, m_book->log(), m_reportedDepth);
        return;
    }
    // Child elements are consumed within the loop, by a nested call or a skip, so an end element
    // seen here is this element's own and ends the call.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement())
            return;
        if (xml.isCharacters()) {
            p.addText(xml.text().toString(), styles);
            continue;
        }
        if (!xml.isStartElement())
            continue;
        if (is(xml, "span")) {
            const QString name = attr(xml, "style-name");
            auto it = m_styles.constFind(name);
            int span = styles;
            // `styles` may hold bits from outside the span, which the span's own `off` must clear
            // as well: in a bold paragraph, a span that is italic and of normal weight gets (1 |
            // 2) & ~1 = 2.
            if (it != m_styles.constEnd())
                span = (styles | stylesOf(name)) & ~it->off;
            readInline(xml, p, span);
        } else if (is(xml, "a")) {
            const QString href = attr(xml, "href");
            // Bookmarks get the same "bm:" prefix below, so "#ch2" meets the anchor "bm:ch2".
            // Addresses of other kinds start no link and only their text is kept.
            if (href.startsWith(QLatin1Char('#')))
                p.beginLink(FbBookBuilder::internalHref(QStringLiteral("bm:") + href.mid(1)));
            else if (href.startsWith(QLatin1String("http"))
                     || href.startsWith(QLatin1String("mailto:")))
                p.beginLink(href);
            readInline(xml, p, styles);
            p.endLink();
        } else if (is(xml, "s")) {
            p.addText(QStringLiteral(" "), styles);
            xml.skipCurrentElement();
        } else if (is(xml, "tab") || is(xml, "line-break")) {
            p.addText(QStringLiteral(" "), styles);
            xml.skipCurrentElement();
        } else if (is(xml, "note")) {
            readNote(xml, p);
        } else if (is(xml, "frame")) {
            readFrame(xml, p, styles);
        } else if (is(xml, "bookmark") || is(xml, "bookmark-start")) {
            m_pendingAnchors << QStringLiteral("bm:") + attr(xml, "name");
            xml.skipCurrentElement();
        } else if (is(xml, "annotation") || is(xml, "soft-page-break") || is(xml, "bookmark-end")
                   || is(xml, "reference-mark-start") || is(xml, "reference-mark-end")) {
            if (is(xml, "annotation"))
                m_book->log().warning(tr("A comment of the document is left out."),
                                      QStringLiteral("content.xml"));
            xml.skipCurrentElement();
        } else {
            // Fields, ruby, meta: their text.
            readInline(xml, p, styles);
        }
    }
}

// Reads one p or h and sends it to one of three places: into another paragraph's builder, into a
// container or, with neither, through placeParagraph() to the main text by its kind. A
// headingLevel above 0 makes it a Heading whatever its style says; 0 leaves the decision to
// kindOf().
void FbOdtImport::readParagraph(QXmlStreamReader &xml, QDomElement container, FbInlineBuilder *into,
                                int headingLevel)
{
    const FbImportDepth nesting(m_depth);
    if (nesting.tooDeep()) {
        FbImportDepth::skip(xml, m_book->log(), m_reportedDepth);
        return;
    }
    const QString styleName = attr(xml, "style-name");
    int level = 0;
    Kind kind = kindOf(styleName, &level);
    if (headingLevel > 0) {
        kind = Heading;
        level = headingLevel;
    }
    // Headings and titles leave out the bits of their paragraph style, so a bold heading style
    // does not wrap the whole title in strong; spans inside still count. Code is added because
    // kindOf() may know the style by its name alone, without a monospaced font.
    const int styles
            = (kind == Heading || kind == Title || kind == Subtitle ? 0 : stylesOf(styleName))
            | (kind == Code ? FbInlineBuilder::Code : 0);
    if (into) {
        // The spaces keep the words of neighbouring paragraphs apart; the builder merges doubled
        // ones and its finish() takes off the last.
        into->addText(QStringLiteral(" "));
        readInline(xml, *into, styles);
        into->addText(QStringLiteral(" "));
        return;
    }
    // Page breaks count in the main text only. flushGroup() runs first so that the break follows
    // what was gathered before it.
    if (m_styles.value(styleName).pageBreak && container.isNull()) {
        flushGroup();
        m_book->addSceneBreak();
    }
    FbInlineBuilder p(m_book->element(QStringLiteral("p")));
    // The marker becomes plain text at the head of the paragraph, and makes even an item without
    // text count as not empty. Clearing it keeps it from a second paragraph.
    if (!m_pendingMarker.isEmpty() && kind != Heading) {
        p.addText(m_pendingMarker + QLatin1Char(' '));
        m_pendingMarker.clear();
    }
    readInline(xml, p, styles);
    p.finish();
    QDomElement element = p.paragraph();
    if (!container.isNull()) {
        if (!p.isEmpty()) {
            if (kind == Heading || kind == Title || kind == Subtitle)
                element.setTagName(QStringLiteral("subtitle"));
            place(container, element);
        }
        return;
    }
    // An empty paragraph in the main text is passed on as a stanza break; in a container it was
    // dropped above.
    if (p.isEmpty()) {
        breakStanza();
        return;
    }
    placeParagraph(container, element, kind, level);
}

// Walks the items of one list level and calls itself with depth + 1 for nested lists; depth counts
// from 1 like the level numbers in m_lists. With `into` set no markers are made and the items only
// add their text.
void FbOdtImport::readList(QXmlStreamReader &xml, QDomElement container, const QString &outerStyle,
                           int depth, FbInlineBuilder *into)
{
    const FbImportDepth nesting(m_depth);
    if (nesting.tooDeep()) {
        FbImportDepth::skip(xml, m_book->log(), m_reportedDepth);
        return;
    }
    const QString own = attr(xml, "style-name");
    // A nested list may name no style and then goes on with the outer one, at its own depth.
    const QString listStyle = own.isEmpty() ? outerStyle : own;
    const ListLevel level = m_lists.value(listStyle).value(depth);
    int number = level.start;
    while (xml.readNextStartElement()) {
        if (!is(xml, "list-item") && !is(xml, "list-header")) {
            xml.skipCurrentElement();
            continue;
        }
        const bool header = is(xml, "list-header");
        const QString start = attr(xml, "start-value");
        if (!start.isEmpty())
            number = start.toInt();
        bool first = true;
        while (xml.readNextStartElement()) {
            // Only the first child of an item gets the marker. With prefix "(", format "a", suffix
            // ")" and number 3 it is "(c)". A bullet from 0xE000 up, where the private use area
            // begins, depends on its font, so "•" stands in for it.
            if (first && !header && !into) {
                m_pendingMarker = level.numbered
                        ? level.prefix + formatNumber(number, level.format) + level.suffix
                        : (level.bullet.isEmpty() || level.bullet.at(0).unicode() >= 0xE000
                                   ? QStringLiteral("•")
                                   : level.bullet);
                if (m_pendingMarker.trimmed().isEmpty())
                    m_pendingMarker = QStringLiteral("•");
            }
            first = false;
            if (is(xml, "p") || is(xml, "h"))
                readParagraph(xml, container, into, 0);
            else if (is(xml, "list"))
                readList(xml, container, listStyle, depth + 1, into);
            else
                xml.skipCurrentElement();
            // A marker that no paragraph took, as with a heading, must not reach the next child.
            m_pendingMarker.clear();
        }
        if (!header)
            ++number;
    }
}

// Builds a table element row by row or, with `into` set, pours the text of the cells into that
// builder and places no table. A table within a cell goes the second way, as the outer cell passes
// its own builder on.
void FbOdtImport::readTable(QXmlStreamReader &xml, QDomElement container, FbInlineBuilder *into)
{
    const FbImportDepth nesting(m_depth);
    if (nesting.tooDeep()) {
        FbImportDepth::skip(xml, m_book->log(), m_reportedDepth);
        return;
    }
    QDomElement table = m_book->element(QStringLiteral("table"));
    // The lambda calls itself for groups of rows, so it needs a named std::function; `header` goes
    // down with it and chooses th or td.
    std::function<void(bool)> rows = [&](bool header) {
        while (xml.readNextStartElement()) {
            if (is(xml, "table-header-rows")) {
                rows(true);
                continue;
            }
            if (is(xml, "table-rows") || is(xml, "table-row-group")) {
                rows(header);
                continue;
            }
            if (!is(xml, "table-row")) {
                xml.skipCurrentElement();
                continue;
            }
            QDomElement tr = m_book->element(QStringLiteral("tr"));
            while (xml.readNextStartElement()) {
                if (!is(xml, "table-cell")) {
                    // Covered cells are the parts of merged ones.
                    xml.skipCurrentElement();
                    continue;
                }
                const int colspan = attr(xml, "number-columns-spanned").toInt();
                const int rowspan = attr(xml, "number-rows-spanned").toInt();
                FbInlineBuilder cell(
                        m_book->element(header ? QStringLiteral("th") : QStringLiteral("td")));
                FbInlineBuilder &target = into ? *into : cell;
                while (xml.readNextStartElement()) {
                    if (is(xml, "p") || is(xml, "h"))
                        readParagraph(xml, QDomElement(), &target, 0);
                    else if (is(xml, "list"))
                        readList(xml, QDomElement(), QString(), 1, &target);
                    else if (is(xml, "table"))
                        readTable(xml, QDomElement(), &target);
                    else
                        xml.skipCurrentElement();
                }
                cell.finish();
                QDomElement e = cell.paragraph();
                // A missing span reads as 0, and 1 means no merging, so only larger values are
                // written.
                if (colspan > 1)
                    e.setAttribute(QStringLiteral("colspan"), colspan);
                if (rowspan > 1)
                    e.setAttribute(QStringLiteral("rowspan"), rowspan);
                tr.appendChild(e);
            }
            if (tr.hasChildNodes())
                table.appendChild(tr);
        }
    };
    // What was gathered so far must go out before the table, to keep the order of the text.
    if (!into && container.isNull())
        flushGroup();
    rows(false);
    if (!into && table.hasChildNodes())
        place(container, table);
}

void FbOdtImport::readBlocks(QXmlStreamReader &xml, QDomElement container)
{
    const FbImportDepth nesting(m_depth);
    if (nesting.tooDeep()) {
        FbImportDepth::skip(xml, m_book->log(), m_reportedDepth);
        return;
    }
    while (xml.readNextStartElement()) {
        if (is(xml, "p")) {
            readParagraph(xml, container, nullptr, 0);
        } else if (is(xml, "h")) {
            const QString level = attr(xml, "outline-level");
            // A missing level counts as 1 and others are held within 1 to 9, so that 0 cannot turn
            // the heading back into a style lookup in readParagraph().
            readParagraph(xml, container, nullptr,
                          level.isEmpty() ? 1 : qBound(1, level.toInt(), 9));
        } else if (is(xml, "list")) {
            readList(xml, container, QString(), 1, nullptr);
        } else if (is(xml, "table")) {
            readTable(xml, container, nullptr);
        } else if (is(xml, "section") || is(xml, "index-body") || is(xml, "table-of-content")
                   || is(xml, "alphabetical-index") || is(xml, "illustration-index")) {
            readBlocks(xml, container);
        } else if (is(xml, "frame")) {
            FbInlineBuilder p(m_book->element(QStringLiteral("p")));
            readFrame(xml, p, 0);
            p.finish();
            if (!p.isEmpty())
                place(container, p.paragraph());
        } else {
            // This also passes over tracked-changes, where deleted text is kept.
            xml.skipCurrentElement();
        }
    }
}

// Returns false with the reason in `error`, which must not be null, when the archive or its
// content.xml cannot be read or the document is encrypted. Damaged XML is no failure: the blocks
// read before the damage stay and a warning is logged.
bool FbOdtImport::read(QByteArray data, const FbImportOptions &options, FbBookBuilder &book,
                       QString *error)
{
    Q_UNUSED(options)
    m_book = &book;
    FbImportZip zip(data);
    // readFrame() fetches the pictures through this pointer.
    m_zip = &zip;
    if (!zip.isOpen()) {
        *error = zip.error() + QLatin1Char('.');
        return false;
    }
    QByteArray content;
    if (!zip.read(QStringLiteral("content.xml"), &content)) {
        *error = tr("it holds no text (%1).").arg(zip.error());
        return false;
    }
    // An encrypted document still has a content.xml entry, so the manifest has to tell. A manifest
    // that cannot be read gives empty bytes and lets the import go on.
    const QByteArray manifest = zip.read(QStringLiteral("META-INF/manifest.xml"));
    if (manifest.contains("encryption-data")) {
        *error = tr("the document is password-protected (encrypted).");
        return false;
    }
    readStyles(zip.read(QStringLiteral("styles.xml")));
    readStyles(content);
    readMeta(zip.read(QStringLiteral("meta.xml")));
    QXmlStreamReader xml(content);
    while (!xml.atEnd()) {
        xml.readNext();
        // The namespace makes sure that this is office:text, the body of the document.
        if (xml.isStartElement() && is(xml, "text")
            && xml.namespaceUri().contains(QLatin1String("office"))) {
            readBlocks(xml, QDomElement());
            break;
        }
    }
    flushGroup();
    if (xml.hasError())
        book.log().warning(tr("The text is damaged after line %1 (%2); the rest is left out.")
                                   .arg(xml.lineNumber())
                                   .arg(xml.errorString()),
                           QStringLiteral("content.xml"));
    m_zip = nullptr;
    return true;
}
