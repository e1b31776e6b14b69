/*
 * Lays a parsed book tree out as the files of an EPUB: which pictures go in, which file and id a
 * node ends up with, where links lead and what the contents list. The constructor does the work in
 * a fixed order, since later passes read the tables of earlier ones: pictures, ids, file ranges,
 * note links, contents. A file is a range of one parent's children, cut between children and never
 * inside one, so an oversized section is descended into instead. Afterwards the const lookups
 * answer from those tables, which are keyed by pointers to tree nodes.
 */
#include "fbepubplan.h"

#include "fbepubtree.h"
#include "fbsafesvg.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>

namespace {

// The first body is the main text whatever its name, so a book whose only body is called "notes"
// still gets readable chapters. Callers must pass bodies in document order with the same flag, or
// layout and contents would disagree.
bool isNotesBody(const FbEpubNode *body, bool first)
{
    if (first)
        return false;
    const QString name = body->attribute(QStringLiteral("name")).toLower();
    return name == QLatin1String("notes") || name == QLatin1String("comments")
            || name == QLatin1String("footnotes") || name == QLatin1String("endnotes");
}

// An XHTML id that any reader and the package schema accept: an XML name of letters,
// digits, '-', '_' and '.', starting with a letter or '_'.
QString validId(const QString &id)
{
    QString result;
    result.reserve(id.size());
    for (const QChar c : id) {
        if (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_')
            || c == QLatin1Char('.'))
            result += c;
        else
            result += QLatin1Char('_');
    }
    // A digit, '-' or '.' may stand inside an id but not begin it: "12 a" becomes "12_a" above and
    // "id-12_a" here. An empty id becomes "id-".
    if (result.isEmpty() || !(result.at(0).isLetter() || result.at(0) == QLatin1Char('_')))
        result.prepend(QLatin1String("id-"));
    return result;
}

// The picture format the bytes show: EPUB readers must show JPEG, PNG, GIF and SVG.
struct Format
{
    const char *mediaType;
    const char *extension;
};

// Only the first 4096 bytes are searched, so an SVG with a longer preamble before its root element
// is not recognised here and goes the way of unknown formats.
bool looksLikeSvg(const QByteArray &data)
{
    const QByteArray head = data.left(4096).trimmed();
    return head.startsWith('<') && head.contains("<svg");
}

// Judges by leading bytes, not by the declared content-type, so a PNG labelled as JPEG still gets
// the right media type and extension. The result points to static data and is null for anything
// else.
const Format *formatOf(const QByteArray &data)
{
    static const Format jpeg { "image/jpeg", "jpg" };
    static const Format png { "image/png", "png" };
    static const Format gif { "image/gif", "gif" };
    static const Format svg { "image/svg+xml", "svg" };
    if (data.startsWith("\xFF\xD8\xFF"))
        return &jpeg;
    if (data.startsWith("\x89PNG\r\n\x1A\n"))
        return &png;
    if (data.startsWith("GIF87a") || data.startsWith("GIF89a"))
        return &gif;
    if (looksLikeSvg(data))
        return &svg;
    return nullptr;
}

bool isElement(const FbEpubNode *node, const char *name)
{
    return !node->isText() && node->name == QLatin1String(name);
}

} // namespace

// The plan keeps pointers into the tree, so root must be non-null, outlive the plan and stay
// unchanged. Ids are collected for every body before any layout, because assignFiles() records
// nodes by their ids; links wait until all bodies are laid out, because a link in the text usually
// leads to a notes body further on.
FbEpubPlan::FbEpubPlan(const FbEpubNode *root) : m_root(root)
{
    collectPictures();
    const QVector<const FbEpubNode *> bodies = root->elements(QStringLiteral("body"));
    for (const FbEpubNode *body : bodies)
        collectIds(body);
    bool first = true;
    for (const FbEpubNode *body : bodies) {
        layoutBody(body, isNotesBody(body, first));
        first = false;
    }
    if (m_chunks.isEmpty()) {
        // A book with no text still needs one page to read: its title.
        Chunk chunk;
        chunk.fileName = QStringLiteral("text-001.xhtml");
        m_chunks.append(chunk);
    }
    for (const FbEpubNode *body : bodies)
        collectLinks(body);
    buildContents();
}

void FbEpubPlan::collectPictures()
{
    QSet<QString> names;
    for (const FbEpubNode *binary : m_root->elements(QStringLiteral("binary"))) {
        const QString id = binary->attribute(QStringLiteral("id"));
        // Only accepted pictures enter m_pictureIds, so the first readable binary of an id wins: a
        // later duplicate is skipped, but one that follows an unreadable binary of the same id is
        // still tried.
        if (id.isEmpty() || m_pictureIds.contains(id))
            continue;
        QByteArray base64 = binary->plainText().toLatin1();
        // The decoder below stops at any character outside the Base64 alphabet, so spaces left
        // from wrapped lines have to go first.
        base64.replace(' ', QByteArray());
        const auto decoded = QByteArray::fromBase64Encoding(
                base64, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
        Picture picture;
        picture.data = decoded.decoded;
        // A failed decode also ends with a null format; the image then stays null too, and the
        // binary is reported and skipped.
        const Format *format = decoded ? formatOf(picture.data) : nullptr;
        if (!format) {
            // The SVG renderer would open the files an SVG picture names (one the test
            // above misses: its <svg> far down, or compressed): it gets the copy that
            // names nothing outside the book.
            const QImage image
                    = decoded ? QImage::fromData(FbSafeSvg::forViews(picture.data)) : QImage();
            if (image.isNull()) {
                m_messages.append(tr("The binary \"%1\" is not a picture that can be read; "
                                     "it is left out.")
                                          .arg(id));
                continue;
            }
            QBuffer buffer(&picture.data);
            picture.data.clear();
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            static const Format png { "image/png", "png" };
            format = &png;
            m_messages.append(tr("The picture \"%1\" (%2) is converted to PNG.")
                                      .arg(id, binary->attribute(QStringLiteral("content-type"))));
        }
        picture.mediaType = QString::fromLatin1(format->mediaType);
        QString name = validId(id);
        // The dot would read as an extension: "cover.jpg" holding a JPEG becomes
        // "images/cover_jpg.jpg".
        name.replace(QLatin1Char('.'), QLatin1Char('_'));
        QString unique = name;
        // Names are compared in lower case, so that files differing only in case do not collide
        // when unpacked on a case-insensitive file system: "Cover" and "cover" become "Cover" and
        // "cover-2".
        for (int n = 2; names.contains(unique.toLower()); ++n)
            unique = name + QLatin1Char('-') + QString::number(n);
        names.insert(unique.toLower());
        picture.href = QStringLiteral("images/%1.%2").arg(unique, QLatin1String(format->extension));
        picture.manifestId = QStringLiteral("img-%1").arg(m_pictures.size() + 1);
        m_pictureIds.insert(id, m_pictures.size());
        m_pictures.append(picture);
    }
    const FbEpubNode *image = m_root->find(QStringLiteral("description/title-info/coverpage/image"));
    if (image) {
        const QString href = image->attribute(QStringLiteral("href"));
        // The pointer is taken only now that the list is complete; appending more pictures could
        // move them and leave it dangling.
        if (href.startsWith(QLatin1Char('#')) && m_pictureIds.contains(href.mid(1)))
            m_cover = &m_pictures.at(m_pictureIds.value(href.mid(1)));
        else
            m_messages.append(tr("The cover picture \"%1\" is not in the book; the EPUB has no "
                                 "cover.")
                                      .arg(href));
    }
}

// Null for an href that is not a "#id" reference, and for a picture that is absent or was left
// out.
const FbEpubPlan::Picture *FbEpubPlan::picture(const QString &href) const
{
    if (href.startsWith(QLatin1Char('#'))) {
        const auto it = m_pictureIds.constFind(href.mid(1));
        if (it != m_pictureIds.constEnd())
            return &m_pictures.at(*it);
    }
    return nullptr;
}

// Reserves the id it returns. With "n1" taken the next callers get "n1-2", then "n1-3".
QString FbEpubPlan::uniqueId(const QString &wanted)
{
    QString id = wanted;
    for (int n = 2; m_usedIds.contains(id); ++n)
        id = wanted + QLatin1Char('-') + QString::number(n);
    m_usedIds.insert(id);
    return id;
}

void FbEpubPlan::collectIds(const FbEpubNode *body)
{
    // Ids that are valid and unique keep their name; the others are renamed after them,
    // so that a renamed id never takes a name the book uses.
    QVector<const FbEpubNode *> nodes;
    QVector<const FbEpubNode *> unnamed;
    QVector<const FbEpubNode *> stack { body };
    while (!stack.isEmpty()) {
        const FbEpubNode *node = stack.takeLast();
        if (!node->attribute(QStringLiteral("id")).isEmpty())
            nodes.append(node);
        else if (node->name == QLatin1String("section"))
            unnamed.append(node);
        // Children are pushed last to first so that they are popped in document order; "the first"
        // holder of a repeated id depends on it.
        for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) {
            if (!(*it)->isText())
                stack.append(it->get());
        }
    }
    QVector<const FbEpubNode *> renamed;
    for (const FbEpubNode *node : nodes) {
        const QString id = node->attribute(QStringLiteral("id"));
        // Bodies are handled one after another, so an id can also be taken by a name made for an
        // earlier body, such as a generated "section-5"; it is then renamed like an invalid one.
        if (m_bookIds.contains(id) || m_usedIds.contains(id) || validId(id) != id) {
            renamed.append(node);
            continue;
        }
        m_bookIds.insert(id, node);
        m_usedIds.insert(id);
        m_nodeIds.insert(node, id);
    }
    for (const FbEpubNode *node : renamed) {
        const QString id = node->attribute(QStringLiteral("id"));
        const QString fresh = uniqueId(validId(id));
        m_nodeIds.insert(node, fresh);
        // m_bookIds is keyed by the id as the book writes it, so links to a renamed node still
        // resolve: "1a" leads to the node whose XHTML id is "id-1a". For a repeated id the entry
        // stays with the first node.
        if (m_bookIds.contains(id)) {
            m_messages.append(tr("The id \"%1\" is used more than once; a later one is "
                                 "renamed \"%2\", and links lead to the first.")
                                      .arg(id, fresh));
        } else {
            m_bookIds.insert(id, node);
            m_messages.append(tr("The id \"%1\" is renamed \"%2\" for XHTML.").arg(id, fresh));
        }
    }
    // Sections without an id get one, for the contents to lead to.
    for (const FbEpubNode *section : unnamed)
        m_nodeIds.insert(section, uniqueId(QStringLiteral("section-%1").arg(m_nodeIds.size() + 1)));
}

// An estimate of output size: characters of text plus 16 for each element's markup. A paragraph of
// 100 characters weighs 116, a section holding only it 132. Totals are cached because the layout
// asks again at each level it descends, so the tree must not change in between.
qint64 FbEpubPlan::weight(const FbEpubNode *node) const
{
    if (node->isText())
        return node->text.size();
    const auto it = m_weights.constFind(node);
    if (it != m_weights.constEnd())
        return *it;
    qint64 total = 16;
    for (const auto &child : node->children)
        total += weight(child.get());
    m_weights.insert(node, total);
    return total;
}

// Makes one file from the children in [from, to) of parent; an empty range makes none, so callers
// need not test for it. The open list holds the split sections around the range, outermost first.
void FbEpubPlan::addChunk(const FbEpubNode *parent, int from, int to, bool notes,
                          const QVector<const FbEpubNode *> &open)
{
    bool empty = true;
    for (int i = from; i < to && empty; ++i) {
        const FbEpubNode *child = parent->children.at(i).get();
        empty = child->isText() && child->text.trimmed().isEmpty();
    }
    // White space between sections makes no file.
    if (empty)
        return;
    Chunk chunk;
    const int index = m_chunks.size();
    if (notes) {
        int count = 0;
        for (const Chunk &c : m_chunks)
            count += c.notes ? 1 : 0;
        chunk.fileName = count == 0 ? QStringLiteral("notes.xhtml")
                                    : QStringLiteral("notes-%1.xhtml").arg(count + 1);
    } else {
        // The number is the place among all files, notes included: after two text files and
        // "notes.xhtml" the next is "text-004.xhtml".
        chunk.fileName = QStringLiteral("text-%1.xhtml").arg(index + 1, 3, 10, QLatin1Char('0'));
    }
    chunk.parent = parent;
    chunk.from = from;
    chunk.to = to;
    chunk.notes = notes;
    chunk.open = open;
    for (const FbEpubNode *section : open) {
        // A split section spans several files, but its id can stand in only one; the first file
        // made inside it is where links to it lead.
        if (!m_firstChunk.contains(section)) {
            m_firstChunk.insert(section, index);
            m_files.insert(section, chunk.fileName);
        }
    }
    for (int i = from; i < to; ++i)
        assignFiles(parent->children.at(i).get(), chunk.fileName);
    m_chunks.append(chunk);
}

// Records only nodes that are looked up directly: those with an id, links and sections. For the
// rest fileOf() climbs to a recorded ancestor.
void FbEpubPlan::assignFiles(const FbEpubNode *node, const QString &fileName)
{
    if (node->isText())
        return;
    if (m_nodeIds.contains(node) || node->name == QLatin1String("a")
        || node->name == QLatin1String("section"))
        m_files.insert(node, fileName);
    for (const auto &child : node->children)
        assignFiles(child.get(), fileName);
}

void FbEpubPlan::layoutBody(const FbEpubNode *body, bool notes)
{
    const int count = int(body->children.size());
    if (notes) {
        // Notes go into as few files as the size allows, whole notes each.
        int start = 0;
        qint64 size = 0;
        for (int i = 0; i < count; ++i) {
            const FbEpubNode *child = body->children.at(i).get();
            m_notes.insert(isElement(child, "section") ? child : nullptr);
            size += weight(child);
            // Cuts before the child that would exceed the limit. The test on i keeps a single note
            // larger than the limit whole, in a file of its own, instead of making an empty range.
            if (size > splitSize && i > start) {
                addChunk(body, start, i, true, {});
                start = i;
                size = weight(child);
            }
        }
        // Children that are not sections were entered as null. It must go, because isNote() looks
        // up null for an unknown id and would take every broken link for a note.
        m_notes.remove(nullptr);
        addChunk(body, start, count, true, {});
        return;
    }
    // The body's head (picture, title, epigraphs) is a file of its own before the
    // sections, each of which starts a file.
    int start = 0;
    for (int i = 0; i < count; ++i) {
        const FbEpubNode *child = body->children.at(i).get();
        if (!isElement(child, "section"))
            continue;
        // Closes whatever stood before this section: the head, or loose content between two
        // sections.
        addChunk(body, start, i, false, {});
        if (weight(child) <= splitSize)
            addChunk(body, i, i + 1, false, {});
        else
            layoutSection(child, {}, false);
        start = i + 1;
    }
    addChunk(body, start, count, false, {});
}

// Splits a section too large for one file, descending only into subsections that are too large
// themselves. The open list is passed by value, so each level adds its own section without showing
// it to siblings.
void FbEpubPlan::layoutSection(const FbEpubNode *section, QVector<const FbEpubNode *> open,
                               bool notes)
{
    open.append(section);
    const int count = int(section->children.size());
    int start = 0;
    qint64 size = 0;
    for (int i = 0; i < count; ++i) {
        const FbEpubNode *child = section->children.at(i).get();
        if (isElement(child, "section")) {
            addChunk(section, start, i, notes, open);
            if (weight(child) <= splitSize)
                addChunk(section, i, i + 1, notes, open);
            else
                layoutSection(child, open, notes);
            start = i + 1;
            // The subsection has files of its own, so counting starts afresh for what follows it.
            size = 0;
            continue;
        }
        size += weight(child);
        if (size > splitSize && i > start) {
            addChunk(section, start, i, notes, open);
            start = i;
            size = weight(child);
        }
    }
    addChunk(section, start, count, notes, open);
    if (!m_firstChunk.contains(section)) {
        // An empty section still needs a place for links to it.
        m_firstChunk.insert(section, m_chunks.size() - 1);
        m_files.insert(section, m_chunks.isEmpty() ? QString() : m_chunks.last().fileName);
    }
}

// Gives each link to a note an id to return to. Two links to note "n1" become "ref-n1" and
// "ref-n1-2", unless those are taken, and the note's way back leads to the first. Only sections
// directly under a notes body count as notes; a link to a paragraph within one gets no such id.
void FbEpubPlan::collectLinks(const FbEpubNode *node)
{
    if (node->isText())
        return;
    if (node->name == QLatin1String("a")) {
        const QString href = node->attribute(QStringLiteral("href"));
        const FbEpubNode *target = href.startsWith(QLatin1Char('#'))
                ? m_bookIds.value(href.mid(1)) : nullptr;
        if (target && m_notes.contains(target)) {
            const QString id = uniqueId(QStringLiteral("ref-") + m_nodeIds.value(target));
            m_refIds.insert(node, id);
            if (!m_backLinks.contains(target))
                m_backLinks.insert(target, fileOf(node) + QLatin1Char('#') + id);
        }
    }
    for (const auto &child : node->children)
        collectLinks(child.get());
}

// Climbs from the node to the nearest ancestor with a recorded file. A null node gives an empty
// string, which buildContents() relies on for an empty notes body.
QString FbEpubPlan::fileOf(const FbEpubNode *node) const
{
    for (; node; node = node->parent) {
        const auto it = m_files.constFind(node);
        if (it != m_files.constEnd())
            return *it;
    }
    return QString();
}

// Turns a link of the book into file and final id, say "#1a" into "text-002.xhtml#id-1a". Empty
// for external links and unknown ids, so the caller must handle these itself.
QString FbEpubPlan::target(const QString &href) const
{
    if (!href.startsWith(QLatin1Char('#')))
        return QString();
    const FbEpubNode *node = m_bookIds.value(href.mid(1));
    if (!node)
        return QString();
    return fileOf(node) + QLatin1Char('#') + m_nodeIds.value(node);
}

bool FbEpubPlan::isNote(const QString &href) const
{
    return href.startsWith(QLatin1Char('#')) && m_notes.contains(m_bookIds.value(href.mid(1)));
}

// The words of a title for the contents: without its note references ("[18]").
static void titleWords(const FbEpubNode *node, const FbEpubPlan &plan, QString &out)
{
    if (node->isText()) {
        out += node->text;
        return;
    }
    if (node->name == QLatin1String("a") && plan.isNote(node->attribute(QStringLiteral("href"))))
        return;
    // Keeps the paragraphs of a title apart: "Part One" and "The Road" would otherwise run
    // together as "Part OneThe Road". titleText() removes the surplus spaces.
    if (node->name == QLatin1String("p") || node->name == QLatin1String("empty-line"))
        out += QLatin1Char(' ');
    for (const auto &child : node->children)
        titleWords(child.get(), plan, out);
}

static QString titleText(const FbEpubNode *section, const FbEpubPlan &plan)
{
    const FbEpubNode *title = section->child(QStringLiteral("title"));
    QString text;
    if (title)
        titleWords(title, plan, text);
    return text.simplified();
}

// Appends to lifted, which must not be null, either this section with its children nested or, when
// it has no title, just the children. An untitled section holding "A" and "B" thus adds those two
// to its parent's list, in order, through any number of untitled levels.
FbEpubPlan::Entry FbEpubPlan::entryOf(const FbEpubNode *node, QVector<Entry> *lifted) const
{
    Entry entry;
    entry.title = titleText(node, *this);
    if (!m_nodeIds.value(node).isEmpty())
        entry.href = fileOf(node) + QLatin1Char('#') + m_nodeIds.value(node);
    else
        entry.href = fileOf(node);
    QVector<Entry> children;
    for (const FbEpubNode *section : node->elements(QStringLiteral("section")))
        entryOf(section, &children);
    if (entry.title.isEmpty()) {
        // An untitled section is not listed; its titled subsections stand in its place.
        *lifted += children;
    } else {
        entry.children = children;
        lifted->append(entry);
    }
    return entry;
}

// Repeats the constructor's walk over the bodies, so isNotesBody() gives the same verdicts as
// during layout. A notes body gets one entry for the whole, not one per note.
void FbEpubPlan::buildContents()
{
    bool first = true;
    for (const FbEpubNode *body : m_root->elements(QStringLiteral("body"))) {
        if (isNotesBody(body, first)) {
            Entry entry;
            entry.title = titleText(body, *this);
            if (entry.title.isEmpty())
                entry.title = tr("Notes");
            entry.href = fileOf(body->elements().value(0));
            if (!entry.href.isEmpty())
                m_contents.append(entry);
        } else {
            for (const FbEpubNode *section : body->elements(QStringLiteral("section")))
                entryOf(section, &m_contents);
        }
        first = false;
    }
    // Without any titled section the contents would be empty; one entry with the book's title then
    // leads to the first file.
    if (m_contents.isEmpty() && !m_chunks.isEmpty()) {
        Entry entry;
        entry.title = bookTitle();
        entry.href = m_chunks.first().fileName;
        m_contents.append(entry);
    }
}

QString FbEpubPlan::bookTitle() const
{
    const QString title = m_root->plainText(QStringLiteral("description/title-info/book-title"));
    return title.isEmpty() ? tr("Untitled") : title;
}

QString FbEpubPlan::language() const
{
    // Checks only the shape of a language tag: "ru" and "en-US" pass, while "english", "en_US" and
    // an empty value become "und", the standard code for an undetermined language.
    static const QRegularExpression tag(QStringLiteral("^[A-Za-z]{2,3}(-[A-Za-z0-9]{1,8})*$"));
    const QString lang = m_root->plainText(QStringLiteral("description/title-info/lang"));
    return tag.match(lang).hasMatch() ? lang : QStringLiteral("und");
}

// Counts the sections from the node up to its body, the node included: 1 for a section directly in
// the body, 2 for the title of a section inside that one.
int FbEpubPlan::depth(const FbEpubNode *node) const
{
    int depth = 0;
    for (; node && node->name != QLatin1String("body"); node = node->parent) {
        if (node->name == QLatin1String("section"))
            ++depth;
    }
    return depth;
}
