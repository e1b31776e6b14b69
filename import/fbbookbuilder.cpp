/*
 * Collects a book as a flat list of blocks and headings, with notes and pictures kept aside under
 * their source keys, and writes it out as FictionBook XML. bytes() nests the list into sections by
 * heading level, moves or wraps what the schema does not allow in its place, and only then turns
 * source keys in links into ids, when the targets are known. Pictures are appended to the finished
 * bytes as base64. Writing uses up the collected content, so adding, outline() and headingLevels()
 * come before it, and it is done once.
 */
#include "fbbookbuilder.h"

#include "fbheadingdetector.h"
#include "fbinlinebuilder.h"
#include "fbpictureconverter.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QSet>
#include <QTextStream>

#include <limits>

namespace {

const char fb2Namespace[] = "http://www.gribuser.ru/xml/fictionbook/2.0";
const char xlinkNamespace[] = "http://www.w3.org/1999/xlink";
// Marks a link whose target is still a source key.
const char keyPrefix[] = "#\x01";

// A null node gives false, so sibling walks can test the element after the last one without a
// check of their own.
bool isTag(const QDomNode &node, const char *tag)
{
    return node.isElement() && node.nodeName() == QLatin1String(tag);
}

bool isSceneBreak(const QDomElement &element)
{
    return element.tagName() == QLatin1String("subtitle")
            && element.text() == QLatin1String("* * *");
}

// Replaces `element` by its children.
void unwrap(QDomElement element)
{
    QDomNode parent = element.parentNode();
    // insertBefore() moves a node that already has a parent, so each round takes one child out and
    // the loop ends with the order kept.
    while (element.hasChildNodes())
        parent.insertBefore(element.firstChild(), element);
    parent.removeChild(element);
}

// The first `limit` characters of the text under `node`, in document order: what
// QDomNode::text() would start with, without putting the whole book's text together.
QString leadingText(const QDomNode &node, int limit)
{
    QString text;
    QDomNode n = node.firstChild();
    while (!n.isNull() && text.size() < limit) {
        // In Qt a comment counts as character data too, so it has to be ruled out by name.
        if (n.isCharacterData() && !n.isComment()) {
            text += n.toCharacterData().data();
        } else if (n.hasChildNodes()) {
            n = n.firstChild();
            // The children come next; going on to the sibling step would skip them.
            continue;
        }
        // The next node after `n` and its descendants, staying under `node`.
        while (!n.isNull() && n != node && n.nextSibling().isNull())
            n = n.parentNode();
        if (n.isNull() || n == node)
            break;
        n = n.nextSibling();
    }
    // The last node is added whole and may overshoot: with a limit of 5, "abc" and "defg" give
    // "abcdefg", cut to "abcde".
    text.truncate(limit);
    return text;
}

QDomElement emptyLine(QDomDocument &doc)
{
    return doc.createElement(QStringLiteral("empty-line"));
}

// The text of a paragraph-like element for counts and previews.
QString plainText(const QDomElement &element)
{
    return element.text().simplified();
}

} // namespace

FbBookBuilder::FbBookBuilder()
{
    // The declaration has to be the document's first node. QDomDocument::save() also reads the
    // encoding from it.
    m_doc.appendChild(m_doc.createProcessingInstruction(
            QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
}

// Only a bare paragraph is turned into a scene break: one with an id is a link's target, and one
// with child elements carries markup, and both would be lost with the paragraph.
void FbBookBuilder::addBlock(const QDomElement &block)
{
    if (block.isNull())
        return;
    // A paragraph that is only "* * *" (or the like) is a scene break.
    if (block.tagName() == QLatin1String("p") && block.attribute(QStringLiteral("id")).isEmpty()
        && block.firstChildElement().isNull()
        && FbHeadingDetector::isSceneBreak(block.text().trimmed())) {
        addSceneBreak();
        return;
    }
    // Level 0 marks a plain block; headings have 1 or more.
    m_items.append({0, block});
}

void FbBookBuilder::addHeading(int level, const QDomElement &title)
{
    // A level below 1 is raised, since 0 would make the title pass for a plain block.
    m_items.append({qMax(1, level), title});
}

void FbBookBuilder::addSceneBreak()
{
    // A break separates two pieces of text, so none is added at the start of the book, right after
    // a heading or after another break: three "* * *" paragraphs in a row leave one.
    if (m_items.isEmpty() || m_items.last().level > 0 || isSceneBreak(m_items.last().element))
        return;
    QDomElement subtitle = element(QStringLiteral("subtitle"));
    subtitle.appendChild(m_doc.createTextNode(QStringLiteral("* * *")));
    m_items.append({0, subtitle});
}

void FbBookBuilder::setBodyTitle(const QDomElement &title)
{
    m_bodyTitle = title;
}

// The first block given for a key keeps it. A block has one id however many keys point to it: if
// "x" gives it "a1", a later "y" is mapped to "a1" as well.
void FbBookBuilder::anchor(const QString &key, QDomElement block)
{
    if (key.isEmpty() || m_anchorIds.contains(key) || block.isNull())
        return;
    QString id = block.attribute(QStringLiteral("id"));
    if (id.isEmpty()) {
        id = QStringLiteral("a%1").arg(++m_nextAnchor);
        block.setAttribute(QStringLiteral("id"), id);
    }
    m_anchorIds.insert(key, id);
}

// The target may come later in the source than the link, so the key is only marked here and
// resolveLinks() looks it up at the end. The control character in the marker is not allowed in
// XML, which keeps it apart from real addresses.
QString FbBookBuilder::internalHref(const QString &key)
{
    return QLatin1String(keyPrefix) + key;
}

// The first call for a key creates the note's section with its title; later calls return the same
// id and ignore `number`. Ids count from "n1", and the order of first calls is the order of the
// notes in the book.
QString FbBookBuilder::noteId(const QString &key, const QString &number)
{
    auto it = m_noteIds.constFind(key);
    if (it != m_noteIds.constEnd())
        return it.value();
    const QString id = QStringLiteral("n%1").arg(m_noteIds.size() + 1);
    m_noteIds.insert(key, id);
    m_noteOrder.append(key);
    QDomElement section = element(QStringLiteral("section"));
    section.setAttribute(QStringLiteral("id"), id);
    QDomElement title = element(QStringLiteral("title"));
    QDomElement p = element(QStringLiteral("p"));
    // The key is already in the map here, so a note without a number of its own takes its
    // position: "1" for the first.
    p.appendChild(
            m_doc.createTextNode(number.isEmpty() ? QString::number(m_noteIds.size()) : number));
    title.appendChild(p);
    section.appendChild(title);
    m_notes.insert(key, section);
    return id;
}

QDomElement FbBookBuilder::noteSection(const QString &key)
{
    // A null element for a key noteId() has not seen. Otherwise the handle shares the stored node,
    // so what is appended to it ends up in the note.
    return m_notes.value(key);
}

// Stores a picture once and returns the id of its binary, or an empty string when it cannot be
// read. It looks first for the key, then for the same source bytes under another key, and converts
// only when both fail.
QString FbBookBuilder::picture(const QString &key, const QByteArray &bytes, const QString &place)
{
    auto known = m_pictureIds.constFind(key);
    if (known != m_pictureIds.constEnd())
        return known.value();
    const QByteArray hash = QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
    auto same = m_pictureByHash.constFind(hash);
    if (same != m_pictureByHash.constEnd()) {
        m_pictureIds.insert(key, same.value());
        return same.value();
    }
    const FbPictureConverter::Result result = FbPictureConverter::convert(bytes);
    if (result.contentType.isEmpty()) {
        m_log.warning(tr("The picture %1 cannot be read and is left out.").arg(key), place);
        // The failure is remembered under the key, so a picture used many times is converted and
        // reported once.
        m_pictureIds.insert(key, QString());
        return QString();
    }
    if (result.sourceFormat != QLatin1String("jpeg") && result.sourceFormat != QLatin1String("png"))
        m_log.info(tr("The picture %1 (%2) was converted to PNG.").arg(key, result.sourceFormat),
                   place);
    // The number is the position among the stored binaries and the ending follows the converted
    // type, not the source: a JPEG and then a converted GIF become "img1.jpg" and "img2.png".
    const QString id = QStringLiteral("img%1.%2")
                               .arg(m_binaries.size() + 1)
                               .arg(result.contentType == QLatin1String("image/jpeg")
                                            ? QStringLiteral("jpg")
                                            : QStringLiteral("png"));
    m_binaries.append({id, result.contentType, result.data});
    m_pictureIds.insert(key, id);
    m_pictureByHash.insert(hash, id);
    return id;
}

// The deepest heading level in use, 0 without headings. A larger `maxLevel` in outline() or
// bytes() changes nothing.
int FbBookBuilder::headingLevels() const
{
    int levels = 0;
    for (const Item &item : m_items)
        levels = qMax(levels, item.level);
    return levels;
}

// Foretells the sections buildBody() would make for `maxLevel` without touching the items, so it
// can be asked for several levels in turn. Both must treat levels alike, or the preview departs
// from the book.
QVector<FbBookBuilder::OutlineItem> FbBookBuilder::outline(int maxLevel) const
{
    QVector<OutlineItem> items;
    QVector<int> levels; // the open sections' heading levels
    for (const Item &item : m_items) {
        if (item.level > 0 && item.level <= maxLevel) {
            while (!levels.isEmpty() && levels.last() >= item.level)
                levels.removeLast();
            levels.append(item.level);
            // The depth is the number of open sections, not the heading's own level: headings of
            // levels 1, 3 and 2 get depths 1, 2 and 2.
            items.append({levels.size(), plainText(item.element), 0});
            continue;
        }
        // Text before the first heading is counted under an untitled entry, matching the untitled
        // section it gets in the book.
        if (items.isEmpty())
            items.append({1, QString(), 0});
        items.last().paragraphs += 1;
    }
    return items;
}

// Turns the flat items into nested sections, with `open` as the chain of sections from the
// outermost to the current one. The elements are moved, not copied, and the list is emptied at the
// end.
QDomElement FbBookBuilder::buildBody(int maxLevel)
{
    QDomElement body = element(QStringLiteral("body"));
    if (!m_bodyTitle.isNull())
        body.appendChild(m_bodyTitle);
    struct Open
    {
        // The level of the heading that opened the section, or 0 for an untitled one.
        int level;
        QDomElement section;
    };
    QVector<Open> open;
    for (Item &item : m_items) {
        if (item.level > 0 && item.level <= maxLevel) {
            // The untitled section of the text before the first heading is closed too.
            while (!open.isEmpty() && (open.last().level >= item.level || open.last().level == 0))
                open.removeLast();
            QDomElement section = element(QStringLiteral("section"));
            // The anchor moves from the title to its section, with the same id, so links made for
            // the heading lead to the section.
            const QString id = item.element.attribute(QStringLiteral("id"));
            if (!id.isEmpty()) {
                item.element.removeAttribute(QStringLiteral("id"));
                section.setAttribute(QStringLiteral("id"), id);
            }
            section.appendChild(item.element);
            (open.isEmpty() ? body : open.last().section).appendChild(section);
            open.append({item.level, section});
            continue;
        }
        QDomElement block = item.element;
        if (item.level > 0) {
            // A heading below the rule's levels stays as a subtitle of its paragraphs.
            QDomElement subtitle = element(QStringLiteral("subtitle"));
            const QString id = block.attribute(QStringLiteral("id"));
            if (!id.isEmpty())
                subtitle.setAttribute(QStringLiteral("id"), id);
            QDomElement p = block.firstChildElement();
            // A title of several paragraphs becomes one line with spaces between them: "Part One"
            // and "Dawn" give "Part One Dawn".
            for (bool first = true; !p.isNull(); p = p.nextSiblingElement(), first = false) {
                if (!first)
                    subtitle.appendChild(m_doc.createTextNode(QStringLiteral(" ")));
                // Appending a node takes it out of the paragraph, so the loop ends when the
                // paragraph is empty.
                while (p.hasChildNodes())
                    subtitle.appendChild(p.firstChild());
            }
            block = subtitle;
        }
        if (open.isEmpty()) {
            QDomElement section = element(QStringLiteral("section"));
            body.appendChild(section);
            open.append({0, section});
        }
        open.last().section.appendChild(block);
    }
    m_items.clear();
    // A body needs at least one section, even when nothing was collected; fixSection() puts an
    // empty line into it.
    if (body.firstChildElement(QStringLiteral("section")).isNull())
        body.appendChild(element(QStringLiteral("section")));
    return body;
}

// Repairs the content of one cite, epigraph, poem or table in place; an element of another kind is
// left as it is. A cite may be split, which adds siblings after it or removes it from its parent,
// so a caller walking the siblings must take the next one beforehand.
void FbBookBuilder::fixContainer(QDomElement element)
{
    const QString tag = element.tagName();
    // An epigraph holds paragraphs, poems, cites and empty lines; one holding anything
    // else is a cite.
    if (tag == QLatin1String("epigraph")) {
        for (QDomElement child = element.firstChildElement(); !child.isNull();
             child = child.nextSiblingElement()) {
            const QString name = child.tagName();
            if (name != QLatin1String("p") && name != QLatin1String("poem")
                && name != QLatin1String("cite") && name != QLatin1String("empty-line")
                && name != QLatin1String("text-author")) {
                element.setTagName(QStringLiteral("cite"));
                break;
            }
        }
    }
    // The tag is read again because an epigraph may just have become a cite, and then needs the
    // cite rules.
    if (element.tagName() == QLatin1String("cite")
        || element.tagName() == QLatin1String("epigraph")) {
        const bool cite = element.tagName() == QLatin1String("cite");
        QDomElement child = element.firstChildElement();
        while (!child.isNull()) {
            QDomElement next = child.nextSiblingElement();
            const QString name = child.tagName();
            if (name == QLatin1String("cite") && cite) {
                // A quote inside a quote is one quote.
                next = child.firstChildElement().isNull() ? next : child.firstChildElement();
                unwrap(child);
            } else if (name == QLatin1String("image") && cite) {
                // A picture cannot stand in a cite: the cite is split around it.
                QDomElement after = m_doc.createElement(QStringLiteral("cite"));
                // Everything behind the picture moves to a second cite: p1, image, p2 becomes
                // cite(p1), image, cite(p2). Either cite is left out if it would be empty.
                while (!child.nextSibling().isNull())
                    after.appendChild(child.nextSibling());
                QDomNode parent = element.parentNode();
                parent.insertAfter(child, element);
                if (after.hasChildNodes())
                    parent.insertAfter(after, child);
                if (!element.hasChildNodes())
                    parent.removeChild(element);
                // The second cite may hold more pictures or quotes. It is repaired here because
                // the walk in fixSection() has already chosen its next element and passes over the
                // new pieces.
                if (after.hasChildNodes())
                    fixContainer(after);
                return;
            } else if (name == QLatin1String("text-author")) {
                // Only the last elements may be authors.
                QDomElement later = child.nextSiblingElement();
                // Further authors directly behind this one are fine; if anything else follows
                // them, this one becomes a paragraph. In p, text-author, p the author is renamed,
                // in p, text-author, text-author both stay.
                while (!later.isNull() && later.tagName() == QLatin1String("text-author"))
                    later = later.nextSiblingElement();
                if (!later.isNull())
                    child.setTagName(QStringLiteral("p"));
            } else if (name == QLatin1String("poem")) {
                fixContainer(child);
            }
            child = next;
        }
        return;
    }
    if (tag == QLatin1String("poem")) {
        // A poem needs a stanza and each stanza a line, so empty ones are filled with an empty
        // element.
        if (element.firstChildElement(QStringLiteral("stanza")).isNull())
            element.appendChild(m_doc.createElement(QStringLiteral("stanza")));
        for (QDomElement stanza = element.firstChildElement(QStringLiteral("stanza"));
             !stanza.isNull(); stanza = stanza.nextSiblingElement(QStringLiteral("stanza"))) {
            if (stanza.firstChildElement(QStringLiteral("v")).isNull())
                stanza.appendChild(m_doc.createElement(QStringLiteral("v")));
        }
        return;
    }
    if (tag == QLatin1String("table")) {
        // Likewise a table gets at least one row, and each row at least one cell.
        if (element.firstChildElement(QStringLiteral("tr")).isNull())
            element.appendChild(m_doc.createElement(QStringLiteral("tr")));
        for (QDomElement tr = element.firstChildElement(QStringLiteral("tr")); !tr.isNull();
             tr = tr.nextSiblingElement(QStringLiteral("tr"))) {
            if (tr.firstChildElement().isNull())
                tr.appendChild(m_doc.createElement(QStringLiteral("td")));
        }
    }
}

// Brings one section into schema order and then its subsections by recursion. It first steps over
// the head, next separates loose blocks from subsections, since a section holds one or the other,
// and finally walks the children to repair each.
void FbBookBuilder::fixSection(QDomElement section)
{
    // The head: title?, epigraph*, image?, annotation?.
    QDomElement child = section.firstChildElement();
    // From here `child` is the first element not yet accepted as part of the head; it becomes null
    // when the section ends there.
    if (isTag(child, "title"))
        child = child.nextSiblingElement();
    while (isTag(child, "epigraph")) {
        fixContainer(child);
        child = child.nextSiblingElement();
    }
    if (isTag(child, "image")) {
        QDomElement next = child.nextSiblingElement();
        // The section's picture must be followed by content that does not start
        // with a picture, or by sections.
        if (next.isNull() || isTag(next, "image"))
            section.insertAfter(emptyLine(m_doc), child);
        child = child.nextSiblingElement();
    }
    const QDomElement contentStart = child;
    bool hasSections = false;
    bool hasContent = false;
    for (QDomElement e = contentStart; !e.isNull(); e = e.nextSiblingElement()) {
        if (isTag(e, "section"))
            hasSections = true;
        else
            hasContent = true;
    }
    // Title, epigraphs and the head's picture stay with the outer section, because the new one
    // takes elements from `contentStart` on. With p1, section A, section B, the result is
    // section(p1), A, B.
    if (hasSections && hasContent) {
        // Content before the first subsection goes into an untitled section of its own;
        // blocks never follow sections, since a heading opens a section for them.
        QDomElement lead = m_doc.createElement(QStringLiteral("section"));
        QDomElement e = contentStart;
        while (!e.isNull() && !isTag(e, "section")) {
            QDomElement next = e.nextSiblingElement();
            lead.appendChild(e);
            e = next;
        }
        section.insertBefore(lead, e);
        // A block behind a subsection moves to the end of the subsection before it. The next
        // sibling is taken before the move, which would otherwise lead the walk into that
        // subsection.
        QDomElement rest = e;
        while (!rest.isNull()) {
            QDomElement next = rest.nextSiblingElement();
            if (!isTag(rest, "section")) {
                QDomElement previous = rest.previousSiblingElement(QStringLiteral("section"));
                previous.appendChild(rest);
            }
            rest = next;
        }
    }
    // A section with nothing after its head, such as a lone title, gets an empty line as its
    // content.
    if (!hasSections && !hasContent) {
        section.appendChild(emptyLine(m_doc));
        return;
    }
    QDomElement e = section.firstChildElement();
    // Stays true until the first content element. An epigraph met later is no longer allowed as
    // such and becomes a cite, and only one picture can belong to the head.
    bool head = true;
    bool sawImage = false;
    while (!e.isNull()) {
        // Taken before the repairs, since fixContainer() may split this element or remove it from
        // the section.
        QDomElement next = e.nextSiblingElement();
        const QString tag = e.tagName();
        if (tag == QLatin1String("section")) {
            fixSection(e);
        } else if (tag == QLatin1String("epigraph")) {
            if (!head) {
                e.setTagName(QStringLiteral("cite"));
                fixContainer(e);
            }
        } else if (tag == QLatin1String("title")) {
        } else if (tag == QLatin1String("image") && head && !sawImage) {
            sawImage = true;
        } else {
            head = false;
            if (tag == QLatin1String("image")) {
                // A picture cannot begin the content: it follows an empty line.
                const QDomElement before = e.previousSiblingElement();
                if (before.isNull() || isTag(before, "title") || isTag(before, "epigraph"))
                    section.insertBefore(emptyLine(m_doc), e);
            }
            fixContainer(e);
        }
        e = next;
    }
}

// Works in two passes: the first gathers the ids really present and the links, the second rewrites
// the links. It has to run on the complete tree, notes included, because a target not found in it
// costs the link its element.
void FbBookBuilder::resolveLinks(QDomElement root)
{
    QSet<QString> ids;
    QVector<QDomElement> links;
    QVector<QDomElement> stack{root};
    while (!stack.isEmpty()) {
        QDomElement e = stack.takeLast();
        const QString id = e.attribute(QStringLiteral("id"));
        if (!id.isEmpty())
            ids.insert(id);
        if (e.tagName() == QLatin1String("a"))
            links.append(e);
        // Children are pushed from last to first, so they are taken in document order and an outer
        // link is handled before one inside it. If the outer one is dropped, the inner one is no
        // longer nested and can stay.
        for (QDomElement c = e.lastChildElement(); !c.isNull(); c = c.previousSiblingElement())
            stack.append(c);
    }
    for (QDomElement a : links) {
        QString href = a.attribute(QStringLiteral("l:href"));
        if (href.startsWith(QLatin1String(keyPrefix))) {
            // Drops the two characters of the marker, leaving the source key.
            const QString key = href.mid(2);
            const QString id = m_anchorIds.value(key);
            // A key may have got an id on a block that did not reach the book, so the id must also
            // be found in the tree.
            if (!id.isEmpty() && ids.contains(id)) {
                a.setAttribute(QStringLiteral("l:href"), QLatin1Char('#') + id);
            } else {
                m_log.warning(tr("A link to %1, a place that is not in the book, is kept as "
                                 "text.")
                                      .arg(key));
                // The link's text and markup stay in its place. The element itself has left the
                // tree, so the nesting check below is skipped.
                unwrap(a);
                continue;
            }
        } else {
            // A link out of the book keeps only what an XML attribute can hold.
            const QString clean = FbInlineBuilder::xmlText(href);
            if (clean != href)
                a.setAttribute(QStringLiteral("l:href"), clean);
        }
        // A link cannot hold a link.
        for (QDomNode p = a.parentNode(); !p.isNull(); p = p.parentNode()) {
            if (isTag(p, "a")) {
                unwrap(a);
                break;
            }
        }
    }
}

// The same book as a string. It goes through bytes() and uses up the content just the same.
QString FbBookBuilder::text(int maxLevel, Counts *counts)
{
    return QString::fromUtf8(bytes(maxLevel, counts));
}

// Builds, repairs and serializes the whole book; `counts` may be null. The order matters: sections
// exist before they are repaired, the notes are in the tree before links are resolved, and the
// tree is released before the pictures are added.
QByteArray FbBookBuilder::bytes(int maxLevel, Counts *counts)
{
    QByteArray out;
    {
        // The inner block ends the life of the local node handles, which would otherwise keep
        // parts of the tree in memory after `m_doc` is replaced.
        Counts c;
        QDomElement root = element(QStringLiteral("FictionBook"));
        root.setAttribute(QStringLiteral("xmlns"), QLatin1String(fb2Namespace));
        root.setAttribute(QStringLiteral("xmlns:l"), QLatin1String(xlinkNamespace));
        m_doc.appendChild(root);

        QDomElement body = buildBody(maxLevel);
        // The body is built first because the description is given the start of its text, at most
        // 200000 characters, yet the description stands before the body in the file.
        root.appendChild(m_info.description(m_doc, m_log, leadingText(body, 200000)));
        root.appendChild(body);
        for (QDomElement s = body.firstChildElement(QStringLiteral("section")); !s.isNull();
             s = s.nextSiblingElement(QStringLiteral("section")))
            fixSection(s);
        if (!m_noteOrder.isEmpty()) {
            QDomElement notes = element(QStringLiteral("body"));
            notes.setAttribute(QStringLiteral("name"), QStringLiteral("notes"));
            for (const QString &key : qAsConst(m_noteOrder)) {
                // Note sections have been outside the tree until now and join it in the order
                // noteId() first saw them.
                QDomElement section = m_notes.value(key);
                notes.appendChild(section);
                fixSection(section);
            }
            root.appendChild(notes);
        }
        resolveLinks(root);
        // Counts of what the book holds.
        QVector<QDomElement> stack{body};
        while (!stack.isEmpty()) {
            QDomElement e = stack.takeLast();
            if (e.tagName() == QLatin1String("section"))
                ++c.sections;
            else if (e.tagName() == QLatin1String("table"))
                ++c.tables;
            for (QDomElement ch = e.firstChildElement(); !ch.isNull(); ch = ch.nextSiblingElement())
                stack.append(ch);
        }
        c.notes = m_noteOrder.size();
        // Stored pictures, not places that show them: one picture used twice counts once.
        c.pictures = m_binaries.size();
        m_log.info(tr("%n section(s)", nullptr, c.sections) + QLatin1String(", ")
                   + tr("%n note(s)", nullptr, c.notes) + QLatin1String(", ")
                   + tr("%n picture(s)", nullptr, c.pictures) + QLatin1String(", ")
                   + tr("%n table(s)", nullptr, c.tables) + QLatin1Char('.'));
        if (counts)
            *counts = c;
        // Written as UTF-8 straight into the bytes (the declaration names UTF-8), with no
        // text of the whole book beside them.
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        // The stream is destroyed before the buffer at the end of the block and writes out what it
        // still holds, so `out` is complete only after it.
        QTextStream stream(&buffer);
        // An indent of -1 adds no whitespace, which inside paragraphs would become part of the
        // text.
        m_doc.save(stream, -1);
    }
    // The tree is not needed beside its bytes while the pictures are added: every handle
    // to its nodes goes, and with the last one the nodes.
    m_items.clear();
    m_bodyTitle = QDomElement();
    m_notes.clear();
    m_doc = QDomDocument();

    // The pictures' base64 needs no escaping: it goes into the bytes as it is, not
    // through the document, and each picture's bytes go as soon as they are written.
    const int end = out.lastIndexOf("</FictionBook>");
    if (end < 0) {
        m_binaries.clear();
        return out;
    }
    const QByteArray tail = out.mid(end);
    out.truncate(end);
    // Base64 writes 4 characters for each 3 bytes begun, so 10 bytes take (10 + 2) / 3 * 4 = 16;
    // the 64 covers the fixed part of the tag pair. The sum is 64-bit because many pictures could
    // overflow an int, and the reservation, which spares repeated copying as the array grows, is
    // made only when the size fits one.
    qint64 size = out.size() + tail.size();
    for (const Binary &binary : qAsConst(m_binaries))
        size += 64 + binary.id.size() + binary.type.size() + (binary.data.size() + 2) / 3 * 4;
    if (size < std::numeric_limits<int>::max())
        out.reserve(int(size));
    for (Binary &binary : m_binaries) {
        out += QStringLiteral("<binary id=\"%1\" content-type=\"%2\">")
                       .arg(binary.id, binary.type)
                       .toUtf8();
        out += binary.data.toBase64();
        out += "</binary>";
        binary.data = QByteArray();
    }
    m_binaries.clear();
    out += tail;
    return out;
}
