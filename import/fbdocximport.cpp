/*
 * Reads a Word document from its zip package and hands its text, tables, pictures, links and notes
 * to an FbBookBuilder. read() loads styles, numbering and relations first, because readBody() and
 * the methods below it look them up in members while they stream the main part. m_part names the
 * part being read and prefixes each relation key, so it has to be set before that part's relations
 * or content are read. Note parts come last, since only notes already referred to have a section
 * to fill. Methods share one XML reader and rely on each element being consumed up to its end tag.
 */
#include "fbdocximport.h"

#include "fbbookbuilder.h"
#include "fbimportdepth.h"
#include "fbimportzip.h"
#include "fbinlinebuilder.h"
#include "fblistnumber.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {

// Matches the local name under any prefix but passes over the relationships namespace, so that
// asking for "id" never returns an r:id; relAttr() is the counterpart for those. A missing
// attribute and an empty one both come back as an empty string.
QString attr(const QXmlStreamReader &xml, const char *local)
{
    const QXmlStreamAttributes attributes = xml.attributes();
    for (const QXmlStreamAttribute &a : attributes) {
        if (a.name() == QLatin1String(local)
            && !a.namespaceUri().contains(QLatin1String("relationships")))
            return a.value().toString();
    }
    return QString();
}

// An attribute of the relationships namespace (r:id, r:embed).
QString relAttr(const QXmlStreamReader &xml, const char *local)
{
    const QXmlStreamAttributes attributes = xml.attributes();
    for (const QXmlStreamAttribute &a : attributes) {
        if (a.name() == QLatin1String(local)
            && a.namespaceUri().contains(QLatin1String("relationships")))
            return a.value().toString();
    }
    return QString();
}

// Compares the local name only, so the prefix a document chose doesn't matter, and elements of
// different namespaces with the same local name look alike.
bool is(const QXmlStreamReader &xml, const char *local)
{
    return xml.name() == QLatin1String(local);
}

// A toggle property (<w:b/>, <w:b w:val="false"/>).
bool toggleOn(const QXmlStreamReader &xml)
{
    // A missing val means on, as in a plain <w:b/>. An element that never carries val, such as
    // rFonts, therefore counts as on too, which the callers rely on.
    const QString value = attr(xml, "val").toLower();
    return value.isEmpty()
            || (value != QLatin1String("0") && value != QLatin1String("false")
                && value != QLatin1String("off") && value != QLatin1String("none"));
}

// A bullet as Word stores it: often a character of the Symbol or Wingdings font, in the
// private use area.
QString bullet(const QString &text)
{
    QString result;
    for (const QChar c : text) {
        if (c.unicode() >= 0xE000 && c.unicode() <= 0xF8FF)
            result += QChar(0x2022);
        else
            result += c;
    }
    // A list level whose text is empty or blank still shows a bullet.
    return result.trimmed().isEmpty() ? QStringLiteral("•") : result;
}

// A Word list level's number format as a list style.
QString formatNumber(int n, const QString &format)
{
    if (format == QLatin1String("lowerLetter"))
        return FbListNumber::text(n, FbListNumber::LowerLetter);
    if (format == QLatin1String("upperLetter"))
        return FbListNumber::text(n, FbListNumber::UpperLetter);
    if (format == QLatin1String("lowerRoman"))
        return FbListNumber::text(n, FbListNumber::LowerRoman);
    if (format == QLatin1String("upperRoman"))
        return FbListNumber::text(n, FbListNumber::UpperRoman);
    // Decimal, an empty format and formats not handled above are all written as plain digits.
    return QString::number(n);
}

} // namespace

FbDocxImport::FbDocxImport() = default;
FbDocxImport::~FbDocxImport() = default;

// Streams the style sheet into m_styles, recording what each style says itself; inheritance
// through basedOn is resolved later by styleLevel(), styleRuns() and styleKind(), so a style may
// come before the one it is based on. The two flags tell which property block the reader is in,
// because numId counts only within pPr and bold only within rPr.
void FbDocxImport::readStyles(const QByteArray &data)
{
    QXmlStreamReader xml(data);
    Style *style = nullptr;
    bool inRun = false;
    bool inParagraphProps = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (is(xml, "style")) {
                const QString id = attr(xml, "styleId");
                // The pointer goes into the hash and is used only until the style's end tag; no
                // other entry is inserted in between, which could move the value.
                style = &m_styles[id];
                // The default paragraph style applies to paragraphs that name none:
                // readParagraph() starts from it.
                if (attr(xml, "type") == QLatin1String("paragraph") && toggleOn(xml)
                    && !attr(xml, "default").isEmpty()
                    && attr(xml, "default") != QLatin1String("0"))
                    m_defaultStyle = id;
            } else if (style && is(xml, "name")) {
                style->name = attr(xml, "val");
            } else if (style && is(xml, "basedOn")) {
                style->basedOn = attr(xml, "val");
            } else if (style && is(xml, "outlineLvl")) {
                style->outline = attr(xml, "val").toInt();
            } else if (style && is(xml, "rPr")) {
                inRun = true;
            } else if (style && is(xml, "pPr")) {
                inParagraphProps = true;
            } else if (style && inParagraphProps && is(xml, "numId")) {
                style->numId = attr(xml, "val");
            } else if (style && inParagraphProps && is(xml, "ilvl")) {
                style->numLevel = attr(xml, "val").toInt();
            } else if (style && inRun) {
                const bool on = toggleOn(xml);
                int flag = 0;
                if (is(xml, "b"))
                    flag = FbInlineBuilder::Strong;
                else if (is(xml, "i"))
                    flag = FbInlineBuilder::Emphasis;
                else if (is(xml, "strike") || is(xml, "dstrike"))
                    flag = FbInlineBuilder::Strike;
                else if (is(xml, "vertAlign"))
                    flag = attr(xml, "val") == QLatin1String("superscript")  ? FbInlineBuilder::Sup
                            : attr(xml, "val") == QLatin1String("subscript") ? FbInlineBuilder::Sub
                                                                             : 0;
                else if (is(xml, "rFonts") && FbListNumber::isMonospace(attr(xml, "ascii")))
                    flag = FbInlineBuilder::Code;
                // For rFonts this is on because it has no val, and for vertAlign because its val
                // is a word such as "superscript"; what these two mean is already settled in flag,
                // which stays 0 for a baseline or for a font that isn't monospace.
                if (on)
                    style->runStyles |= flag;
            }
        } else if (xml.isEndElement()) {
            if (is(xml, "style"))
                style = nullptr;
            else if (is(xml, "rPr"))
                inRun = false;
            else if (is(xml, "pPr"))
                inParagraphProps = false;
        }
    }
}

// Numbering has two layers: abstractNum holds the formats of the levels, and num gives a list its
// id and points to an abstractNum. At most one of abstractId and numId is set at a time, and that
// tells which layer the reader is in.
void FbDocxImport::readNumbering(const QByteArray &data)
{
    QXmlStreamReader xml(data);
    QString abstractId;
    QString numId;
    int level = -1;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (is(xml, "abstractNum")) {
            abstractId = attr(xml, "abstractNumId");
            numId.clear();
        } else if (is(xml, "num")) {
            numId = attr(xml, "numId");
            // Without this, a level given inside a num would be written into the abstract
            // definition read last, which other lists may share.
            abstractId.clear();
        } else if (is(xml, "abstractNumId") && !numId.isEmpty()) {
            m_numToAbstract.insert(numId, attr(xml, "val"));
        } else if (is(xml, "lvl") && !abstractId.isEmpty()) {
            level = attr(xml, "ilvl").toInt();
        } else if (level >= 0 && !abstractId.isEmpty()) {
            Level &l = m_abstract[abstractId][level];
            if (is(xml, "numFmt"))
                l.format = attr(xml, "val");
            else if (is(xml, "lvlText"))
                l.text = attr(xml, "val");
            else if (is(xml, "start"))
                l.start = attr(xml, "val").toInt();
        }
    }
}

// Relation ids are unique only within one part: rId1 of the main part and rId1 of the footnotes
// are different targets. The key is therefore the part and the id joined by a bar, the same form
// readDrawing() and the hyperlink code look up.
void FbDocxImport::readRelations(const QByteArray &data)
{
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && is(xml, "Relationship")) {
            const QString key = m_part + QLatin1Char('|') + attr(xml, "Id");
            m_targets.insert(key, attr(xml, "Target"));
            if (attr(xml, "TargetMode") == QLatin1String("External"))
                m_external.insert(key);
        }
    }
}

void FbDocxImport::readCore(const QByteArray &data)
{
    QXmlStreamReader xml(data);
    FbBookInfo &info = m_book->info();
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const QString name = xml.name().toString();
        // The root has to be stepped into; readElementText() on it would swallow all the
        // properties at once.
        if (name == QLatin1String("coreProperties"))
            continue;
        const QString text = xml.readElementText(QXmlStreamReader::SkipChildElements).simplified();
        if (text.isEmpty())
            continue;
        if (name == QLatin1String("title")) {
            info.title = text;
        } else if (name == QLatin1String("creator")) {
            static const QRegularExpression nameSeparator(QStringLiteral("\\s*[;&]\\s*"));
            // One creator field may hold several people: "A. Smith; B. Jones" gives two authors.
            const QStringList names = text.split(nameSeparator, Qt::SkipEmptyParts);
            for (const QString &n : names)
                info.authors << FbBookInfo::person(n);
        } else if (name == QLatin1String("language")) {
            info.lang = text;
        } else if (name == QLatin1String("subject") || name == QLatin1String("category")) {
            info.subjects << text;
        } else if (name == QLatin1String("keywords")) {
            static const QRegularExpression subjectSeparator(QStringLiteral("\\s*[,;]\\s*"));
            info.subjects << text.split(subjectSeparator, Qt::SkipEmptyParts);
        } else if (name == QLatin1String("description")) {
            info.annotation << text;
        }
    }
}

// Gives the heading level of a style, 1 being the highest, or -1 if it is no heading. The style's
// own outline level comes first, then a name or id such as "heading 2", then the style it is based
// on. The depth limit ends the recursion when styles are based on each other in a circle.
int FbDocxImport::styleLevel(const QString &id, int depth) const
{
    if (id.isEmpty() || depth > 20)
        return -1;
    auto it = m_styles.constFind(id);
    // A style the sheet doesn't define can still be recognised by its id, so "Heading2" gives
    // level 2.
    if (it == m_styles.constEnd()) {
        static const QRegularExpression byId(QStringLiteral("^heading\\s*(\\d)$"),
                                             QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = byId.match(id);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }
    // Word counts outline levels from 0 and uses 9 for body text, so 0 to 8 become 1 to 9 and a 9
    // is no heading here.
    if (it->outline >= 0 && it->outline < 9)
        return it->outline + 1;
    static const QRegularExpression byName(QStringLiteral("^(?:heading|заголовок)\\s*(\\d)$"),
                                           QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatch m = byName.match(it->name);
    if (!m.hasMatch())
        m = byName.match(id);
    if (m.hasMatch())
        return m.captured(1).toInt();
    return styleLevel(it->basedOn, depth + 1);
}

// Joins the formatting bits of a style with those of all its ancestors; an unknown style adds
// nothing, and the depth limit stops a circular chain.
int FbDocxImport::styleRuns(const QString &id, int depth) const
{
    if (id.isEmpty() || depth > 20)
        return 0;
    auto it = m_styles.constFind(id);
    if (it == m_styles.constEnd())
        return 0;
    return it->runStyles | styleRuns(it->basedOn, depth + 1);
}

FbDocxImport::Kind FbDocxImport::styleKind(const QString &id, int *level) const
{
    *level = styleLevel(id);
    // The heading test goes first and follows inheritance, so a style named "Epigraph" that is
    // based on "Heading 1" counts as a heading.
    if (*level > 0)
        return Heading;
    // The style's own names and those it is based on.
    QStringList names;
    QString current = id;
    // Collects ids and names from the style itself outwards to its ancestors. The tests below run
    // through the list in that order, so the closest style that matches decides the kind.
    for (int depth = 0; !current.isEmpty() && depth < 20; ++depth) {
        names << current.toLower();
        auto it = m_styles.constFind(current);
        if (it == m_styles.constEnd())
            break;
        names << it->name.toLower();
        current = it->basedOn;
    }
    for (const QString &n : qAsConst(names)) {
        // Names are compared without spaces, so "Block Text" and the id "BlockText" are the same.
        // Title and subtitle need the whole name, while the others match a part of it: "Intense
        // Quote" is a quote.
        const QString flat = QString(n).remove(QLatin1Char(' '));
        if (flat == QLatin1String("title") || flat == QLatin1String("название"))
            return Title;
        if (flat == QLatin1String("subtitle") || flat == QLatin1String("подзаголовок"))
            return Subtitle;
        if (flat.contains(QLatin1String("epigraph")) || flat.contains(QLatin1String("эпиграф")))
            return Epigraph;
        if (flat.contains(QLatin1String("poem")) || flat.contains(QLatin1String("verse"))
            || flat.contains(QLatin1String("stanza")) || flat.contains(QLatin1String("стих")))
            return Verse;
        if (flat.contains(QLatin1String("quote")) || flat == QLatin1String("blocktext")
            || flat.contains(QLatin1String("цитата")))
            return Quote;
        if (flat == QLatin1String("sourcecode") || flat.contains(QLatin1String("preformatted"))
            || flat == QLatin1String("code")
            || flat.contains(QLatin1String("code")) && flat.contains(QLatin1String("block")))
            return Code;
    }
    return Normal;
}

// Gives the marker of the next item of a list and advances its counter, so it must be called once
// per item, in document order. Counters are kept by numId: two lists that share an abstract
// definition count separately. An empty result means the paragraph shows no marker.
QString FbDocxImport::listMarker(const QString &numId, int level)
{
    const QString abstractId = m_numToAbstract.value(numId);
    // In Word the numId 0 takes a paragraph out of the numbering its style gives it.
    if (abstractId.isEmpty() || numId == QLatin1String("0"))
        return QString();
    const QHash<int, Level> &levels = m_abstract.value(abstractId);
    QVector<int> &counters = m_counters[numId];
    if (counters.size() < 10)
        counters.resize(10);
    level = qBound(0, level, 9);
    const Level current = levels.value(level);
    // Zero marks a level that hasn't begun, so it is set just below its start value and the
    // increment brings it there: with a start of 5 it goes 0, 4, 5, and the next item gets 6.
    if (counters[level] == 0)
        counters[level] = current.start - 1;
    ++counters[level];
    // An item restarts the levels below it: after 1, 1.1, 1.2 and 2, the next item of the second
    // level is 2.1 and not 2.3.
    for (int deeper = level + 1; deeper < counters.size(); ++deeper)
        counters[deeper] = 0;
    if (current.format == QLatin1String("bullet"))
        return bullet(current.text);
    if (current.format == QLatin1String("none"))
        return QString();
    QString text = current.text.isEmpty() ? QStringLiteral("%1.").arg(level + 1) : current.text;
    // Fills in the placeholders of this level and those above it. With the text "%1.%2." and
    // counters 2 and 3 the marker is "2.3.". An outer level that had no item yet shows its start
    // value.
    for (int l = 0; l <= level; ++l) {
        const Level outer = levels.value(l);
        const int value = counters[l] > 0 ? counters[l] : outer.start;
        text.replace(QStringLiteral("%%1").arg(l + 1), formatNumber(value, outer.format));
    }
    return text;
}

// Reads a run's own properties and returns two sets of bits in one int: those switched on in the
// low eight bits, those switched off in the next eight. Both are needed because a run can cancel
// what its styles set. The packing holds only while the FbInlineBuilder style flags fit into eight
// bits.
int FbDocxImport::runProperties(QXmlStreamReader &xml, QString *charStyle)
{
    // Direct formatting: bits set on, and bits set off in the high half.
    int on = 0;
    int off = 0;
    while (xml.readNextStartElement()) {
        int flag = 0;
        if (is(xml, "b"))
            flag = FbInlineBuilder::Strong;
        else if (is(xml, "i"))
            flag = FbInlineBuilder::Emphasis;
        else if (is(xml, "strike") || is(xml, "dstrike"))
            flag = FbInlineBuilder::Strike;
        else if (is(xml, "rStyle"))
            *charStyle = attr(xml, "val");
        else if (is(xml, "rFonts") && FbListNumber::isMonospace(attr(xml, "ascii")))
            on |= FbInlineBuilder::Code;
        if (is(xml, "vertAlign")) {
            const QString v = attr(xml, "val");
            if (v == QLatin1String("superscript"))
                on |= FbInlineBuilder::Sup;
            else if (v == QLatin1String("subscript"))
                on |= FbInlineBuilder::Sub;
            else
                off |= FbInlineBuilder::Sup | FbInlineBuilder::Sub;
        }
        if (flag)
            (toggleOn(xml) ? on : off) |= flag;
        xml.skipCurrentElement();
    }
    return on | (off << 8);
}

void FbDocxImport::readDrawing(QXmlStreamReader &xml, FbInlineBuilder &p, int styles)
{
    const int depth = 1;
    // Counts the open elements, beginning with the one the reader already stands on, so the loop
    // ends exactly at its end tag however deep the picture lies.
    int level = depth;
    while (!xml.atEnd() && level > 0) {
        xml.readNext();
        if (xml.isEndElement()) {
            --level;
            continue;
        }
        if (!xml.isStartElement())
            continue;
        ++level;
        if (is(xml, "txbxContent")) {
            // A text box's paragraphs join the paragraph it stands in.
            while (xml.readNextStartElement()) {
                if (is(xml, "p"))
                    readParagraph(xml, QDomElement(), &p);
                else if (is(xml, "tbl"))
                    readTable(xml, QDomElement(), &p);
                else
                    xml.skipCurrentElement();
            }
            // The inner loop has consumed the end tag of txbxContent, so the main loop won't see
            // it and the level is lowered by hand.
            --level;
            continue;
        }
        QString id;
        // DrawingML names its picture by r:embed on blip, the older VML by r:id on imagedata;
        // other elements leave the id empty and are just walked through.
        if (is(xml, "blip"))
            id = relAttr(xml, "embed");
        else if (is(xml, "imagedata"))
            id = relAttr(xml, "id");
        if (id.isEmpty())
            continue;
        const QString key = m_part + QLatin1Char('|') + id;
        const QString target = m_targets.value(key);
        if (m_external.contains(key)) {
            m_book->log().warning(
                    tr("The picture %1 is linked, not embedded, and is not fetched.").arg(target),
                    m_part);
            continue;
        }
        const QString name = FbImportZip::resolve(m_partFolder + QLatin1String("x"), target);
        QByteArray bytes;
        if (name.isEmpty() || !m_zip->read(name, &bytes)) {
            m_book->log().warning(
                    tr("The picture %1 is not in the document and is left out.").arg(target),
                    m_part);
            continue;
        }
        const QString picture = m_book->picture(name, bytes, m_part);
        if (!picture.isEmpty())
            p.addImage(picture, styles);
    }
}

// Reads the remaining children of the element the reader is in, up to its end tag, and passes each
// to readRunElement(), which calls back here for wrappers such as links. m_depth is shared with
// the paragraph, table and body readers, so mixed nesting counts towards one limit.
void FbDocxImport::readRuns(QXmlStreamReader &xml, FbInlineBuilder &p, int styles, bool *pageBreak,
                            QDomElement container)
{
    const FbImportDepth nesting(m_depth);
    if (nesting.tooDeep()) {
        FbImportDepth::skip(xml, m_book->log(), m_reportedDepth);
        return;
    }
    while (xml.readNextStartElement())
        readRunElement(xml, p, styles, pageBreak, container);
}

// Handles the one inline element the reader stands on. It is separate from readRuns() because
// readParagraph() may already have opened the first content element while looking for the
// properties. pageBreak is only ever set here, so the caller has to start it as false.
void FbDocxImport::readRunElement(QXmlStreamReader &xml, FbInlineBuilder &p, int styles,
                                  bool *pageBreak, QDomElement container)
{
    {
        if (is(xml, "r")) {
            int runStyles = styles;
            while (xml.readNextStartElement()) {
                if (is(xml, "rPr")) {
                    QString charStyle;
                    const int direct = runProperties(xml, &charStyle);
                    // Paragraph, character style and direct formatting are joined, and then what
                    // the run switches off is removed. In a bold paragraph style, <w:b w:val="0"/>
                    // puts Strong into the upper half only, so the mask adds nothing and the shift
                    // clears the inherited bit.
                    runStyles = (styles | styleRuns(charStyle) | (direct & 0xff)) & ~(direct >> 8);
                } else if (is(xml, "t")) {
                    p.addText(xml.readElementText(), runStyles);
                } else if (is(xml, "tab") || is(xml, "ptab")) {
                    p.addText(QStringLiteral(" "), runStyles);
                    xml.skipCurrentElement();
                } else if (is(xml, "br") || is(xml, "cr")) {
                    // A page break is passed up to the paragraph reader; a line break within the
                    // paragraph becomes a space, which keeps the words on both sides apart.
                    if (attr(xml, "type") == QLatin1String("page"))
                        *pageBreak = true;
                    else
                        p.addText(QStringLiteral(" "), runStyles);
                    xml.skipCurrentElement();
                } else if (is(xml, "noBreakHyphen")) {
                    p.addText(QStringLiteral("-"), runStyles);
                    xml.skipCurrentElement();
                } else if (is(xml, "sym")) {
                    // The code is hexadecimal. Private use characters mean something only in their
                    // own font, so they are dropped, as is a missing or unreadable code, which
                    // gives 0.
                    const uint code = attr(xml, "char").toUInt(nullptr, 16);
                    if (code >= 0x20 && (code < 0xE000 || code > 0xF8FF))
                        p.addText(QString(QChar(code)), runStyles);
                    xml.skipCurrentElement();
                } else if (is(xml, "commentReference")) {
                    ++m_comments;
                    xml.skipCurrentElement();
                } else if (is(xml, "footnoteReference") || is(xml, "endnoteReference")) {
                    const bool foot = is(xml, "footnoteReference");
                    // readNotes() builds the same key from the element name and the id; the two
                    // forms have to stay equal or the notes will find no section.
                    const QString key
                            = (foot ? QStringLiteral("footnote:") : QStringLiteral("endnote:"))
                            + attr(xml, "id");
                    // Numbers are given at the first reference, in reading order, and a later
                    // reference to the same note shows the same number. Footnotes and endnotes
                    // count separately, so both kinds can have a [1].
                    QString number = m_noteNumbers.value(key);
                    if (number.isEmpty()) {
                        number = QString::number(foot ? ++m_footnotes : ++m_endnotes);
                        m_noteNumbers.insert(key, number);
                    }
                    const QString id = m_book->noteId(key, number);
                    p.addNoteRef(id, QStringLiteral("[%1]").arg(number));
                    xml.skipCurrentElement();
                } else if (is(xml, "drawing") || is(xml, "pict") || is(xml, "object")) {
                    readDrawing(xml, p, runStyles);
                } else if (is(xml, "AlternateContent")) {
                    // The choice for newer readers, or the fallback: one of them.
                    bool taken = false;
                    while (xml.readNextStartElement()) {
                        if (!taken && (is(xml, "Choice") || is(xml, "Fallback"))) {
                            taken = true;
                            // The chosen branch is walked just like a drawing, with the Choice or
                            // Fallback element as the outermost level.
                            readDrawing(xml, p, runStyles);
                        } else {
                            xml.skipCurrentElement();
                        }
                    }
                } else {
                    // The note mark inside a note, field codes, deleted text.
                    xml.skipCurrentElement();
                }
            }
        } else if (is(xml, "hyperlink")) {
            const QString rid = relAttr(xml, "id");
            const QString anchor = attr(xml, "anchor");
            // An anchor leads to a bookmark within the document and takes precedence over a
            // relation. Otherwise only a relation marked as external gives a target; the text of
            // the hyperlink is read in either case.
            const QString key = m_part + QLatin1Char('|') + rid;
            if (!anchor.isEmpty())
                p.beginLink(FbBookBuilder::internalHref(QStringLiteral("bm:") + anchor));
            else if (!rid.isEmpty() && m_external.contains(key))
                p.beginLink(m_targets.value(key));
            readRuns(xml, p, styles, pageBreak, container);
            p.endLink();
        } else if (is(xml, "bookmarkStart")) {
            const QString name = attr(xml, "name");
            // _GoBack is the bookmark Word keeps for the last editing position, so it is no place
            // in the book. Other names are collected with the same "bm:" prefix the links use,
            // because the block they belong to isn't finished yet.
            if (!name.isEmpty() && name != QLatin1String("_GoBack"))
                m_pendingAnchors << QStringLiteral("bm:") + name;
            xml.skipCurrentElement();
        } else if (is(xml, "ins") || is(xml, "smartTag") || is(xml, "fldSimple")
                   || is(xml, "customXml") || is(xml, "moveTo") || is(xml, "dir")
                   || is(xml, "bdo")) {
            // These wrappers are looked through and their text is kept. Inserted and moved-in text
            // is read while deleted and moved-away text falls to the last branch, so the book
            // shows the document with its changes accepted.
            readRuns(xml, p, styles, pageBreak, container);
        } else if (is(xml, "sdt")) {
            while (xml.readNextStartElement()) {
                if (is(xml, "sdtContent"))
                    readRuns(xml, p, styles, pageBreak, container);
                else
                    xml.skipCurrentElement();
            }
        } else if (is(xml, "oMath") || is(xml, "oMathPara")) {
            // Formulas keep their text.
            p.addText(QStringLiteral(" ")
                              + xml.readElementText(QXmlStreamReader::IncludeChildElements)
                              + QStringLiteral(" "),
                      styles);
        } else {
            xml.skipCurrentElement();
        }
    }
}

// Reads one paragraph in one of three ways. With `into` its text joins an existing cell or
// paragraph; with a container it becomes a block of that note section; with neither it goes into
// the body by its kind. The properties are read first because kind, list marker and base
// formatting have to be known before the first run.
void FbDocxImport::readParagraph(QXmlStreamReader &xml, QDomElement container,
                                 FbInlineBuilder *into)
{
    const FbImportDepth nesting(m_depth);
    if (nesting.tooDeep()) {
        FbImportDepth::skip(xml, m_book->log(), m_reportedDepth);
        return;
    }
    QString styleId = m_defaultStyle;
    QString numId;
    int numLevel = -1;
    int outline = -1;
    bool pageBreakBefore = false;
    bool indented = false;
    // The properties come first; without them the first child is content.
    const bool hasChildren = xml.readNextStartElement();
    // Looking for the properties already opens the first child. If that is content, it has to be
    // handed to readRunElement() before readRuns() takes its siblings, or the first run would be
    // lost.
    const bool firstIsContent = hasChildren && !is(xml, "pPr");
    if (hasChildren) {
        if (!firstIsContent) {
            while (xml.readNextStartElement()) {
                if (is(xml, "pStyle")) {
                    styleId = attr(xml, "val");
                    xml.skipCurrentElement();
                } else if (is(xml, "numPr")) {
                    while (xml.readNextStartElement()) {
                        if (is(xml, "numId"))
                            numId = attr(xml, "val");
                        else if (is(xml, "ilvl"))
                            numLevel = attr(xml, "val").toInt();
                        xml.skipCurrentElement();
                    }
                } else if (is(xml, "outlineLvl")) {
                    outline = attr(xml, "val").toInt();
                    xml.skipCurrentElement();
                } else if (is(xml, "pageBreakBefore")) {
                    pageBreakBefore = toggleOn(xml);
                    xml.skipCurrentElement();
                } else if (is(xml, "ind")) {
                    // "start" is another name for "left", and a missing one reads as 0, so the
                    // larger is the one given. The hanging part is taken off because the first
                    // line begins there: left 720 with hanging 360 gives 360 and counts as
                    // indented, left 360 with hanging 360 gives 0 and doesn't.
                    const int left = qMax(attr(xml, "left").toInt(), attr(xml, "start").toInt());
                    const int hanging = attr(xml, "hanging").toInt();
                    indented = left - hanging >= 360;
                    xml.skipCurrentElement();
                } else {
                    xml.skipCurrentElement();
                }
            }
        }
    }
    int level = 0;
    Kind kind = styleKind(styleId, &level);
    // An outline level set on the paragraph itself makes it a heading whatever its style; 0
    // becomes level 1.
    if (outline >= 0 && outline < 9) {
        kind = Heading;
        level = outline + 1;
    }
    // The style's list applies only when the paragraph names none. A paragraph with numId 0 does
    // name one, so it stays without a marker even if its style is numbered.
    if (numId.isEmpty()) {
        const Style style = m_styles.value(styleId);
        if (!style.numId.isEmpty()) {
            numId = style.numId;
            numLevel = style.numLevel;
        }
    }
    // A heading's own look (bold, large) is the heading's, not its words'.
    const int styles
            = (kind == Heading || kind == Title || kind == Subtitle ? 0 : styleRuns(styleId))
            | (kind == Code ? FbInlineBuilder::Code : 0);
    bool pageBreak = false;
    if (into) {
        // The spaces at both ends keep neighbouring paragraphs of a cell or text box apart, so
        // "one" and "two" don't become "onetwo". List markers, page breaks and the kind of the
        // paragraph have no effect on this path.
        into->addText(QStringLiteral(" "));
        if (firstIsContent)
            readRunElement(xml, *into, styles, &pageBreak, container);
        if (hasChildren)
            readRuns(xml, *into, styles, &pageBreak, container);
        into->addText(QStringLiteral(" "));
        return;
    }
    // flushGroup() comes before each scene break here, so that what earlier paragraphs left
    // waiting goes ahead of the break. Notes take no scene breaks.
    if (pageBreakBefore && container.isNull()) {
        flushGroup();
        m_book->addSceneBreak();
    }
    FbInlineBuilder p(m_book->element(QStringLiteral("p")));
    // Headings get no marker and don't advance the list's counter. A paragraph that names a list
    // without a level is at level 0.
    if (!numId.isEmpty() && kind != Heading) {
        const QString marker = listMarker(numId, qMax(0, numLevel));
        if (!marker.isEmpty())
            p.addText(marker + QLatin1Char(' '));
    }
    if (firstIsContent)
        readRunElement(xml, p, styles, &pageBreak, container);
    // When the paragraph has no children, the search for the first one has already reached its end
    // tag; reading on would take in the elements that follow it.
    if (hasChildren)
        readRuns(xml, p, styles, &pageBreak, container);
    p.finish();
    QDomElement element = p.paragraph();
    if (!container.isNull()) {
        if (!p.isEmpty()) {
            // A note has no sections of its own to open, so its headings and titles stay in place
            // as subtitles.
            if (kind == Heading || kind == Title || kind == Subtitle)
                element.setTagName(QStringLiteral("subtitle"));
            place(container, element);
        }
        return;
    }
    // An indented plain paragraph is taken for a quotation. List items are left out, since their
    // indent belongs to the list.
    if (kind == Normal && indented && numId.isEmpty())
        kind = Quote;
    // An empty paragraph adds no block, but it ends a stanza, and one that holds only a page break
    // still makes a scene break.
    if (p.isEmpty()) {
        breakStanza();
        if (pageBreak) {
            flushGroup();
            m_book->addSceneBreak();
        }
        return;
    }
    placeParagraph(container, element, kind, level);
    // The paragraph isn't split at a page break, so the break takes effect after the whole of it.
    if (pageBreak) {
        flushGroup();
        m_book->addSceneBreak();
    }
}

// Builds an FB2 table, or with `into` adds the text of a nested table to the cell around it. Cells
// are placed by grid column rather than by their position in the row, because Word ties vertical
// merges to the grid.
void FbDocxImport::readTable(QXmlStreamReader &xml, QDomElement container, FbInlineBuilder *into)
{
    const FbImportDepth nesting(m_depth);
    if (nesting.tooDeep()) {
        FbImportDepth::skip(xml, m_book->log(), m_reportedDepth);
        return;
    }
    if (into) {
        // A table in a table cell: its text goes into the cell.
        while (xml.readNextStartElement()) {
            if (is(xml, "tr")) {
                while (xml.readNextStartElement()) {
                    if (is(xml, "tc")) {
                        while (xml.readNextStartElement()) {
                            if (is(xml, "p"))
                                readParagraph(xml, QDomElement(), into);
                            else if (is(xml, "tbl"))
                                readTable(xml, QDomElement(), into);
                            else
                                xml.skipCurrentElement();
                        }
                    } else {
                        xml.skipCurrentElement();
                    }
                }
            } else {
                xml.skipCurrentElement();
            }
        }
        return;
    }
    // In the body the waiting group has to go out before the table to keep the source order;
    // within a note there is no such group to flush.
    if (container.isNull())
        flushGroup();
    QDomElement table = m_book->element(QStringLiteral("table"));
    // The cell that a vertical merge started, by grid column.
    QHash<int, QDomElement> merging;
    while (xml.readNextStartElement()) {
        if (!is(xml, "tr")) {
            xml.skipCurrentElement();
            continue;
        }
        // Row properties come before the cells in the file, so the flag is settled by the time the
        // first cell chooses between th and td.
        bool header = false;
        QDomElement tr = m_book->element(QStringLiteral("tr"));
        int column = 0;
        while (xml.readNextStartElement()) {
            if (is(xml, "trPr")) {
                while (xml.readNextStartElement()) {
                    if (is(xml, "tblHeader"))
                        header = toggleOn(xml);
                    xml.skipCurrentElement();
                }
                continue;
            }
            if (!is(xml, "tc")) {
                // Anything else in a row that isn't a cell is reported, as it may hold text;
                // tblPrEx holds only table properties and is passed over quietly.
                if (!is(xml, "tblPrEx"))
                    m_book->log().warning(
                            FbDocxImport::tr("A part of a table row (%1) is left out.")
                                    .arg(xml.name().toString()),
                            m_part);
                xml.skipCurrentElement();
                continue;
            }
            int span = 1;
            QString vMerge;
            bool merged = false;
            FbInlineBuilder cell(
                    m_book->element(header ? QStringLiteral("th") : QStringLiteral("td")));
            while (xml.readNextStartElement()) {
                if (is(xml, "tcPr")) {
                    while (xml.readNextStartElement()) {
                        if (is(xml, "gridSpan"))
                            span = qMax(1, attr(xml, "val").toInt());
                        else if (is(xml, "vMerge")) {
                            merged = true;
                            vMerge = attr(xml, "val");
                        }
                        xml.skipCurrentElement();
                    }
                } else if (is(xml, "p")) {
                    readParagraph(xml, QDomElement(), &cell);
                } else if (is(xml, "tbl")) {
                    readTable(xml, QDomElement(), &cell);
                } else {
                    xml.skipCurrentElement();
                }
            }
            cell.finish();
            // Word writes a vertical merge as a cell marked "restart" and, in the rows below,
            // cells marked without it. Such a cell is folded into the one above only if it is
            // empty; one with text is kept as a cell of its own, so no text is lost.
            if (merged && vMerge != QLatin1String("restart") && merging.contains(column)
                && cell.isEmpty()) {
                QDomElement origin = merging.value(column);
                // QDomElement is a handle to a shared node, so this changes the cell already in
                // the table. A missing attribute reads as 0 and is raised to 1: the first
                // continuation gives a rowspan of 2, the next one 3.
                origin.setAttribute(QStringLiteral("rowspan"),
                                    qMax(1, origin.attribute(QStringLiteral("rowspan")).toInt())
                                            + 1);
                column += span;
                continue;
            }
            QDomElement e = cell.paragraph();
            if (span > 1)
                e.setAttribute(QStringLiteral("colspan"), span);
            // Any cell that doesn't start a merge ends the one above it in this column, so later
            // rows can't extend a cell they no longer touch.
            if (merged && vMerge == QLatin1String("restart"))
                merging.insert(column, e);
            else
                merging.remove(column);
            tr.appendChild(e);
            // Advancing by the span keeps the column on the grid: after a cell of span 2 at column
            // 0 the next one is at column 2. The merged branch above does the same.
            column += span;
        }
        if (tr.hasChildNodes())
            table.appendChild(tr);
    }
    if (table.hasChildNodes())
        place(container, table);
}

// Walks block elements and passes over wrappers by calling itself with the same container. "body"
// is among them because the main part is entered at its root, one level above. A null container
// means the book's body, otherwise it is the section of a note.
void FbDocxImport::readBody(QXmlStreamReader &xml, QDomElement container)
{
    const FbImportDepth nesting(m_depth);
    if (nesting.tooDeep()) {
        FbImportDepth::skip(xml, m_book->log(), m_reportedDepth);
        return;
    }
    while (xml.readNextStartElement()) {
        if (is(xml, "p"))
            readParagraph(xml, container, nullptr);
        else if (is(xml, "tbl"))
            readTable(xml, container, nullptr);
        else if (is(xml, "sdt") || is(xml, "sdtContent") || is(xml, "customXml") || is(xml, "ins")
                 || is(xml, "body"))
            readBody(xml, container);
        else
            xml.skipCurrentElement();
    }
}

// Fills the sections of the notes that were referred to. It has to run after the body, because a
// reference is what creates a section; notes nobody refers to, such as Word's separator entries,
// have none and are skipped.
void FbDocxImport::readNotes(const QByteArray &data, const QString &kind)
{
    QXmlStreamReader xml(data);
    while (xml.readNextStartElement()) {
        // The root: footnotes or endnotes.
        while (xml.readNextStartElement()) {
            if (!is(xml, kind.toLatin1().constData())) {
                xml.skipCurrentElement();
                continue;
            }
            const QString key = kind + QLatin1Char(':') + attr(xml, "id");
            QDomElement section = m_book->hasNote(key) ? m_book->noteSection(key) : QDomElement();
            if (section.isNull()) {
                xml.skipCurrentElement();
                continue;
            }
            readBody(xml, section);
        }
    }
}

bool FbDocxImport::read(QByteArray data, const FbImportOptions &options, FbBookBuilder &book,
                        QString *error)
{
    Q_UNUSED(options)
    m_book = &book;
    FbImportZip zip(data);
    m_zip = &zip;
    if (!zip.isOpen()) {
        *error = zip.error() + QLatin1Char('.');
        return false;
    }
    // The main part, as the package's relations name it.
    QString main = QStringLiteral("word/document.xml");
    {
        QXmlStreamReader rels(zip.read(QStringLiteral("_rels/.rels")));
        while (!rels.atEnd()) {
            rels.readNext();
            // The type is compared by its ending because the transitional and strict forms of the
            // format use different address prefixes for the same relation. If none is found, the
            // usual name of the main part remains.
            if (rels.isStartElement() && is(rels, "Relationship")
                && attr(rels, "Type").endsWith(QLatin1String("/officeDocument"))) {
                const QString target = FbImportZip::resolve(QString(), attr(rels, "Target"));
                if (!target.isEmpty())
                    main = target;
            }
        }
    }
    QByteArray document;
    if (!zip.read(main, &document)) {
        *error = tr("it holds no Word document (%1).").arg(zip.error());
        return false;
    }
    const int slash = main.lastIndexOf(QLatin1Char('/'));
    m_partFolder = main.left(slash + 1);
    // A part's relations lie in a _rels folder beside it: "word/document.xml" has
    // "word/_rels/document.xml.rels".
    auto relsOf = [this](const QString &part) {
        const int at = part.lastIndexOf(QLatin1Char('/'));
        return part.left(at + 1) + QLatin1String("_rels/") + part.mid(at + 1)
                + QLatin1String(".rels");
    };
    readStyles(zip.read(m_partFolder + QLatin1String("styles.xml")));
    readNumbering(zip.read(m_partFolder + QLatin1String("numbering.xml")));
    const QString notes[] = {QStringLiteral("footnotes.xml"), QStringLiteral("endnotes.xml")};
    m_part = main;
    readRelations(zip.read(relsOf(main)));
    for (const QString &n : notes) {
        // readRelations() takes the key prefix from m_part, so it changes along with the file
        // being read.
        m_part = m_partFolder + n;
        readRelations(zip.read(relsOf(m_part)));
    }
    readCore(zip.read(QStringLiteral("docProps/core.xml")));

    // The relation loop left m_part at the endnotes; without this reset, the pictures and links of
    // the body would be looked up under the wrong part.
    m_part = main;
    QXmlStreamReader xml(document);
    if (xml.readNextStartElement())
        readBody(xml, QDomElement());
    // The last paragraphs may still be waiting as a group when the body ends, and the notes must
    // not be read before they are out.
    flushGroup();
    // Damaged XML doesn't fail the import: what was read before the error stays in the book, a
    // warning tells where it stopped, and the result is still true.
    if (xml.hasError()) {
        book.log().warning(tr("The document is damaged after line %1 (%2); the rest is left out.")
                                   .arg(xml.lineNumber())
                                   .arg(xml.errorString()),
                           main);
    }
    m_part = m_partFolder + notes[0];
    readNotes(zip.read(m_part), QStringLiteral("footnote"));
    m_part = m_partFolder + notes[1];
    readNotes(zip.read(m_part), QStringLiteral("endnote"));
    // What a book has no place for is said, not silently dropped.
    if (m_comments > 0)
        book.log().warning(tr("%n comment(s) of the document are left out.", nullptr, m_comments),
                           main);
    // Headers and footers are found through the targets of the main part's relations, as the text
    // itself is never read; one warning covers them all.
    for (auto it = m_targets.constBegin(); it != m_targets.constEnd(); ++it) {
        if (it.key().startsWith(main + QLatin1Char('|'))
            && (it.value().contains(QLatin1String("header"))
                || it.value().contains(QLatin1String("footer")))) {
            book.log().warning(tr("The page headers and footers of the document are left out."),
                               main);
            break;
        }
    }
    m_zip = nullptr;
    return true;
}
