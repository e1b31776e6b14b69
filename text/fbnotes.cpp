/*
 * Inserts, renumbers and removes a book's footnotes, and makes them from plain-text markers. A
 * note is a section with an id inside a body named "notes", and a link reaches it through an href
 * of "#" and that id, so every change has to keep the two in step. The editing methods work on the
 * page's DOM and push what they did to its undo stack inside one macro, so that the user undoes it
 * in one step. Scripts handle what depends on the caret and the cleaning of a note's formatted
 * text.
 */
#include "fbnotes.h"

#include "fbnotemarkers.h"
#include "fbnetworkaccessmanager.h"
#include "fbresources.h"
#include "fbstore.h"
#include "fbtextcommands.h"
#include "fbtextelement.h"
#include "fbtextpage.h"

#include <QDebug>

#include <algorithm>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QUndoStack>
#include <QWebElementCollection>

namespace {

// The script is read once and kept. Callers append a call such as ";notePlace(this) !== null" to
// it, and the value of that last expression is what evaluateJavaScript() returns.
const QString &linkScript()
{
    static const QString script = readScript(QStringLiteral("note_link.js"));
    return script;
}

// The name has to be exactly "notes"; a body with another name counts as ordinary text.
bool isNotesBody(const FbTextElement &element)
{
    return element.isBody() && element.attribute(QStringLiteral("name")) == QLatin1String("notes");
}

// The note sections, in document order; a section whose id repeats an earlier one's
// cannot be told apart from it by a link and is left out.
QList<FbTextElement> noteSections(FbTextPage *page)
{
    QList<FbTextElement> result;
    if (!page)
        return result;
    QSet<QString> seen;
    const QWebElementCollection sections
            = page->body().findAll(QStringLiteral("fb\\:body[name=notes] fb\\:section[id]"));
    for (const QWebElement &section : sections) {
        const QString id = section.attribute(QStringLiteral("id"));
        if (id.isEmpty() || seen.contains(id))
            continue;
        seen.insert(id);
        result.append(section);
    }
    return result;
}

// The text a link shows for an existing note whose title the user left empty: the
// note's own title, as the book numbers or marks it.
QString titleText(const FbTextElement &note)
{
    // Only a title that is the section's first child counts. Without one the result is empty, and
    // insert() falls back to the note's position.
    const FbTextElement title = note.firstChild();
    return title.isTitle() ? title.toPlainText().simplified() : QString();
}

// Where a new note goes: the last notes body, or a new one right after the last body
// (at the end of the document when it has no body at all).
FbTextElement targetBody(FbTextElement body, bool &created)
{
    FbTextElement last;
    FbTextElement notes;
    // Only direct children of the page's body are looked at, and both variables end up with the
    // last match.
    for (FbTextElement c = body.firstChild(); !c.isNull(); c = c.nextSibling()) {
        if (isNotesBody(c))
            notes = c;
        if (c.isBody())
            last = c;
    }
    // Callers need this to record the right thing for undo: the whole body when it is new,
    // otherwise just the sections added to it.
    created = notes.isNull();
    if (!created)
        return notes;
    const QString markup = FbTextPage::div(QStringLiteral("body"), QString());
    if (last.isNull()) {
        body.appendInside(markup);
        notes = body.lastChild();
    } else {
        // The append call returns nothing, so the new element is fetched again as the next sibling
        // of the old last body.
        last.appendOutside(markup);
        notes = last.nextSibling();
    }
    notes.setAttribute(QStringLiteral("name"), QStringLiteral("notes"));
    return notes;
}

} // namespace

QStringList FbNotes::ids(FbTextPage *page)
{
    QStringList result;
    for (const FbTextElement &section : noteSections(page))
        result.append(section.attribute(QStringLiteral("id")));
    return result;
}

// Collects the names that are in use and takes the first free number. With an element called
// "note1" and a link to "#note2", the result is "note3".
QString FbNotes::freeId(FbTextPage *page)
{
    QSet<QString> taken;
    if (page) {
        for (const QWebElement &e : page->doc().findAll(QStringLiteral("[id]")))
            taken.insert(e.attribute(QStringLiteral("id")));
        // A link left behind by a deleted note would lead to the new one.
        for (const QWebElement &e : page->doc().findAll(QStringLiteral("a[href^=\"#\"]")))
            taken.insert(e.attribute(QStringLiteral("href")).mid(1));
        // Binaries are addressed by name with "#" as well, so a note must not share a name with
        // one of them.
        if (FbNetworkAccessManager *manager = page->manager()) {
            if (FbStore *store = manager->store()) {
                for (const FbBinary *binary : qAsConst(*store))
                    taken.insert(binary->name());
            }
        }
    }
    // The set is finite, so the loop comes to a free number without an upper limit.
    for (int n = 1;; ++n) {
        const QString id = QStringLiteral("note%1").arg(n);
        if (!taken.contains(id))
            return id;
    }
}

// Asks the script whether there is a place for a link. A missing page or body means no.
bool FbNotes::canInsert(FbTextPage *page)
{
    if (!page)
        return false;
    FbTextElement body = page->body();
    if (body.isNull())
        return false;
    return body.evaluateJavaScript(linkScript() + QStringLiteral(";notePlace(this) !== null"))
            .toBool();
}

// Gives markup of at least one paragraph, whatever the input: an empty paragraph for a null
// element or one without text. The result is ready to be appended to a section.
QString FbNotes::paragraphs(const QWebElement &text)
{
    const QString empty = FbTextPage::p();
    if (text.isNull())
        return empty;
    static const QString script = readScript(QStringLiteral("note_clean.js"));
    QWebElement source = text;
    const QVariant result = source.evaluateJavaScript(script);
    // A script that fails or returns an empty string falls through to the plain text below.
    if (result.type() == QVariant::String && !result.toString().isEmpty())
        return result.toString();
    // Without the script only the plain text can be taken over, as one paragraph.
    qWarning().noquote() << tr("The footnote's formatting could not be read; its plain text "
                               "is used.");
    const QString plain = source.toPlainText().simplified();
    // p() takes markup, so plain text has to be escaped first, or a "<" in it would start a tag.
    return plain.isEmpty() ? empty : FbTextPage::p(plain.toHtmlEscaped());
}

// With an empty key a new note is made from the title and text; otherwise only a link to the
// existing note with that id is added, and the text is not used. Returns the note's id, or an
// empty string when nothing was inserted.
QString FbNotes::insert(FbTextPage *page, const QString &key, const QString &title,
                        const QWebElement &text)
{
    if (!page)
        return QString();
    FbTextElement body = page->body();
    if (body.isNull())
        return QString();

    // Counted before anything is added: in a book with three notes, a new one without a title is
    // labelled "4".
    const QList<FbTextElement> notes = noteSections(page);
    QString label = title.simplified();
    QString id = key;
    if (key.isEmpty()) {
        id = freeId(page);
        if (label.isEmpty())
            label = QString::number(notes.size() + 1);
    } else {
        // A search by position rather than by a set, since n + 1 is also the label of last resort
        // for a note that has no title text.
        int n = 0;
        while (n < notes.size() && notes.at(n).attribute(QStringLiteral("id")) != key)
            ++n;
        if (n == notes.size()) {
            qWarning().noquote() << tr("The book has no footnote \"%1\".").arg(key);
            return QString();
        }
        if (label.isEmpty())
            label = titleText(notes.at(n));
        if (label.isEmpty())
            label = QString::number(n + 1);
    }

    // The link first: when the caret is in no paragraph nothing at all is inserted.
    bool ok = false;
    // The script hands back a number, not an element: the link's index among all "a" elements of
    // the document. A result that is no number, or a negative one, leaves the link null and ends
    // the method before a note section is made.
    const int position
            = body.evaluateJavaScript(linkScript() + QStringLiteral(";noteLink(this)")).toInt(&ok);
    FbTextElement link;
    if (ok && position >= 0)
        link = page->doc().findAll(QStringLiteral("a")).at(position);
    if (link.isNull()) {
        qWarning().noquote() << noPlaceText();
        return QString();
    }
    // Everything from the user goes in as attribute values and text of the DOM.
    link.setAttribute(QStringLiteral("href"), QLatin1Char('#') + id);
    link.setAttribute(QStringLiteral("type"), QStringLiteral("note"));
    link.setPlainText(label);

    FbTextElement inserted;
    if (key.isEmpty()) {
        bool created = false;
        FbTextElement notesBody = targetBody(body, created);
        // The section starts as a title holding one empty paragraph. The label is then set as
        // plain text on that paragraph, reached by the two firstChild() calls, so characters such
        // as "<" in a title stay text.
        notesBody.appendInside(FbTextPage::div(
                QStringLiteral("section"),
                FbTextPage::div(QStringLiteral("title"), FbTextPage::p(QString()))));
        FbTextElement section = notesBody.lastChild();
        section.setAttribute(QStringLiteral("id"), id);
        section.firstChild().firstChild().setPlainText(label);
        // Markup of new elements and escaped text only (see paragraphs()).
        section.appendInside(paragraphs(text));
        // A new notes body is recorded whole, its section included, so undoing the step does not
        // leave an empty body behind.
        inserted = created ? notesBody : section;
    }

    // The elements are already in the document when their commands are pushed. The macro joins
    // note and link, so one undo takes back both.
    QUndoStack *stack = page->undoStack();
    stack->beginMacro(undoText());
    if (!inserted.isNull())
        stack->push(new FbInsertCmd(inserted));
    stack->push(new FbInsertCmd(link));
    stack->endMacro();
    // Typing goes on behind the link, not inside it.
    link.evaluateJavaScript(linkScript() + QStringLiteral(";caretAfter(this)"));
    return id;
}

QString FbNotes::undoText()
{
    return tr("Insert footnote");
}

QString FbNotes::noPlaceText()
{
    return tr("A footnote link goes into a paragraph of the text: put the caret into one.");
}

namespace {

// The notes bodies of the page and their note sections, each direct child of its body.
QList<FbTextElement> notesBodies(FbTextPage *page)
{
    QList<FbTextElement> result;
    for (FbTextElement c = page->body().firstChild(); !c.isNull(); c = c.nextSibling()) {
        if (isNotesBody(c))
            result.append(c);
    }
    return result;
}

// The text of a link to a renumbered note: its first run of digits replaced.
QString renumbered(const QString &text, int number)
{
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    QString result = text;
    const QRegularExpressionMatch match = digits.match(text);
    // "[3]" with number 12 becomes "[12]"; a text without digits, such as "*", is returned as it
    // was.
    if (match.hasMatch())
        result.replace(match.capturedStart(), match.capturedLength(), QString::number(number));
    return result;
}

// Renumbers the first run of digits of a link's text in the innermost element holding
// it, so that formatting inside the link (a <sup>, say) stays.
bool renumberText(QWebElement element, int number)
{
    // Goes down to elements without child elements and changes the text there. The first change
    // ends the search at every level, so no second run of digits is touched after it.
    QWebElement child = element.firstChild();
    if (child.isNull()) {
        const QString text = element.toPlainText();
        const QString changed = renumbered(text, number);
        if (changed == text)
            return false;
        element.setPlainText(changed);
        return true;
    }
    for (; !child.isNull(); child = child.nextSibling()) {
        if (renumberText(child, number))
            return true;
    }
    return false;
}

} // namespace

// Numbers the notes by their first reference, sorts them within each notes body and, with
// renameIds, gives them ids to match. With notes a, b, c and links to c and then a, the order is
// c, a, b. Returns the number of notes, whether or not the markup changed; 0 means that there is
// no page or no note.
int FbNotes::renumber(FbTextPage *page, bool renameIds)
{
    if (!page)
        return 0;
    const QList<FbTextElement> bodies = notesBodies(page);
    QHash<QString, QWebElement> notes;
    QStringList order; // note ids in document order
    for (const FbTextElement &body : bodies) {
        for (FbTextElement c = body.firstChild(); !c.isNull(); c = c.nextSibling()) {
            const QString id = c.attribute(QStringLiteral("id"));
            // Of sections that share an id only the first is numbered, as a link could not tell
            // them apart.
            if (c.isSection() && !id.isEmpty() && !notes.contains(id)) {
                notes.insert(id, c);
                order.append(id);
            }
        }
    }
    if (notes.isEmpty())
        return 0;
    // The order of first references, then the notes nobody refers to.
    QStringList numbered;
    // Links inside notes bodies count too, so a note that is mentioned only in another note gets
    // its place from there.
    const QWebElementCollection links = page->body().findAll(QStringLiteral("a[href^=\"#\"]"));
    for (const QWebElement &link : links) {
        const QString id = link.attribute(QStringLiteral("href")).mid(1);
        if (notes.contains(id) && !numbered.contains(id))
            numbered.append(id);
    }
    for (const QString &id : qAsConst(order)) {
        if (!numbered.contains(id))
            numbered.append(id);
    }
    // New ids avoid every name the book uses for something else.
    QHash<QString, QString> ids;
    if (renameIds) {
        QSet<QString> taken;
        for (const QWebElement &e : page->doc().findAll(QStringLiteral("[id]"))) {
            // The notes' present ids are left out because all of them are about to be replaced;
            // counted as taken, an existing "n1" would force the first note to "n1_2".
            if (!notes.contains(e.attribute(QStringLiteral("id"))))
                taken.insert(e.attribute(QStringLiteral("id")));
        }
        if (FbNetworkAccessManager *manager = page->manager()) {
            if (FbStore *store = manager->store()) {
                for (const FbBinary *binary : qAsConst(*store))
                    taken.insert(binary->name());
            }
        }
        for (int i = 0; i < numbered.size(); ++i) {
            QString id = QStringLiteral("n%1").arg(i + 1);
            // When "n2" belongs to something else the second note becomes "n2_2", then "n2_3" and
            // so on until a name is free.
            for (int k = 2; taken.contains(id); ++k)
                id = QStringLiteral("n%1_%2").arg(i + 1).arg(k);
            taken.insert(id);
            ids.insert(numbered.at(i), id);
        }
    }

    QUndoStack *stack = page->undoStack();
    stack->beginMacro(tr("Renumber notes"));
    // Links outside the notes bodies are replaced one by one by edited copies; the
    // notes bodies, links inside included, as a whole.
    auto editLink = [&](QWebElement link) {
        const QString id = link.attribute(QStringLiteral("href")).mid(1);
        // indexOf() gives -1 for an unknown id, so 0 here means that the link does not lead to a
        // numbered note.
        const int number = numbered.indexOf(id) + 1;
        if (number <= 0)
            return;
        // Only a link marked as a note shows a number; another link to the same section keeps its
        // words and just gets the new target.
        if (link.attribute(QStringLiteral("type")) == QLatin1String("note"))
            renumberText(link, number);
        // The map leads from old ids to new ones, and two notes may swap names, so each link must
        // pass through here only once.
        if (ids.contains(id))
            link.setAttribute(QStringLiteral("href"), QLatin1Char('#') + ids.value(id));
    };
    for (const QWebElement &link : links) {
        bool inNotes = false;
        // Climbs through all ancestors, since a link may be nested deep inside a note.
        for (QWebElement e = link.parent(); !e.isNull() && !inNotes; e = e.parent())
            inNotes = isNotesBody(FbTextElement(e));
        const QString id = link.attribute(QStringLiteral("href")).mid(1);
        if (inNotes || !notes.contains(id))
            continue;
        FbTextElement original = link;
        // The edits go into a clone, so the original keeps the old state for undo. If both have
        // the same markup, no command is pushed for them.
        FbTextElement copy = original.clone();
        editLink(copy);
        if (copy.toOuterXml() == original.toOuterXml())
            continue;
        // The clone takes its place next to the original before that is taken out; the other way
        // round the place would be lost. The command is pushed once the exchange is done.
        original.appendOutside(copy);
        original.takeFromDocument();
        stack->push(new FbReplaceCmd(original, copy));
    }
    for (const FbTextElement &body : bodies) {
        FbTextElement original = body;
        FbTextElement copy = original.clone();
        // The clone's notes, by id, in the new order.
        QHash<QString, QWebElement> sections;
        // The notes hash refers to sections of the original, so the clone's own sections have to
        // be looked up again. They are keyed by their old ids, which is why the new ids are set
        // only at the end of the loop below.
        for (QWebElement c = copy.firstChild(); !c.isNull(); c = c.nextSibling()) {
            const QString id = c.attribute(QStringLiteral("id"));
            if (FbTextElement(c).isSection() && notes.contains(id) && !sections.contains(id))
                sections.insert(id, c);
        }
        for (QWebElement link : copy.findAll(QStringLiteral("a[href^=\"#\"]")))
            editLink(link);
        QWebElement last;
        // The first numbered note found in this body stays where it is and the others line up
        // behind it. Sections b, a, c in the order c, a, b become b, c, a and then c, a, b.
        for (const QString &id : qAsConst(numbered)) {
            QWebElement section = sections.value(id);
            // The note stands in another notes body. Numbers run on through all bodies, so this
            // one may show 1 and 3 while another holds 2.
            if (section.isNull())
                continue;
            // Each note after the one before it, ahead of the rest of the body.
            if (!last.isNull())
                last.appendOutside(section.takeFromDocument());
            last = section;
            const int number = numbered.indexOf(id) + 1;
            FbTextElement title = FbTextElement(section).firstChild();
            // An existing title is replaced by the bare number, whatever it said; a section
            // without a title gets one in front of its text.
            if (title.isTitle())
                title.setInnerXml(FbTextPage::p(QString::number(number)));
            else
                section.prependInside(FbTextPage::div(QStringLiteral("title"),
                                                      FbTextPage::p(QString::number(number))));
            if (ids.contains(id))
                section.setAttribute(QStringLiteral("id"), ids.value(id));
        }
        if (copy.toOuterXml() == original.toOuterXml())
            continue;
        original.appendOutside(copy);
        original.takeFromDocument();
        stack->push(new FbReplaceCmd(original, copy));
    }
    stack->endMacro();
    return numbered.size();
}

// Deletes the note sections that no link in the page's body leads to and returns how many. A link
// inside a note counts as a reference, so a note mentioned only by an unused one stays in this
// run. Sections without an id are left alone.
int FbNotes::removeUnused(FbTextPage *page)
{
    if (!page)
        return 0;
    QSet<QString> referenced;
    for (const QWebElement &link : page->body().findAll(QStringLiteral("a[href^=\"#\"]")))
        referenced.insert(link.attribute(QStringLiteral("href")).mid(1));
    QList<FbTextElement> unused;
    for (const FbTextElement &body : notesBodies(page)) {
        for (FbTextElement c = body.firstChild(); !c.isNull(); c = c.nextSibling()) {
            const QString id = c.attribute(QStringLiteral("id"));
            if (c.isSection() && !id.isEmpty() && !referenced.contains(id))
                unused.append(c);
        }
    }
    // Leaving before the macro begins keeps an empty step off the undo stack.
    if (unused.isEmpty())
        return 0;
    QUndoStack *stack = page->undoStack();
    stack->beginMacro(tr("Remove unused notes"));
    // Unlike the inserts above, nothing is done to the document beforehand; the removal is left to
    // the command.
    for (const FbTextElement &note : qAsConst(unused))
        stack->push(new FbDeleteCmd(note));
    stack->endMacro();
    return unused.size();
}

// Gives the paragraphs that are direct children of a section, in document order and outside the
// notes bodies. Paragraphs of a title, for example, are not among them. Positions in this list are
// what the marker finder and makeFromMarkers() use to name a paragraph.
QVector<FbTextElement> FbNotes::markerParagraphs(FbTextPage *page)
{
    QVector<FbTextElement> result;
    if (!page)
        return result;
    for (FbTextElement body = page->body().firstChild(); !body.isNull(); body = body.nextSibling()) {
        if (!body.isBody() || isNotesBody(body))
            continue;
        for (const QWebElement &p : body.findAll(QStringLiteral("fb\\:section > p")))
            result.append(p);
    }
    return result;
}

// Turns the accepted pairs into links and note sections in one undo step. The paragraphs must be
// those the finder was given, in the same order and with unchanged markup, as its indexes and
// offsets are applied to them directly. Returns the number of notes made, not of links: two
// markers that lead to one note count once.
int FbNotes::makeFromMarkers(FbTextPage *page, const QVector<FbTextElement> &paragraphs,
                             const FbNoteMarkers &found, const QVector<int> &accepted)
{
    if (!page || accepted.isEmpty())
        return 0;
    // The notes in the order of their first accepted reference, each with its id.
    QVector<int> notes;
    QHash<int, QString> ids;
    QSet<QString> taken;
    for (const QWebElement &e : page->doc().findAll(QStringLiteral("[id]")))
        taken.insert(e.attribute(QStringLiteral("id")));
    for (const QWebElement &e : page->doc().findAll(QStringLiteral("a[href^=\"#\"]")))
        taken.insert(e.attribute(QStringLiteral("href")).mid(1));
    int next = 1;
    QHash<int, QVector<FbNoteMarkers::Marker>> markersOf; // by paragraph
    QHash<int, QString> linkTexts; // by note
    for (int index : accepted) {
        // Indexes outside the pairs, and pairs that point past the paragraphs, are skipped rather
        // than ending the whole run.
        if (index < 0 || index >= found.pairs().size())
            continue;
        const FbNoteMarkers::Pair &pair = found.pairs().at(index);
        if (pair.marker.paragraph >= paragraphs.size()
            || found.notes().at(pair.note).paragraph >= paragraphs.size())
            continue;
        // The first accepted marker of a note settles its id and its place among the new sections;
        // later ones only add links. The marker's markup is read now, while the paragraph still
        // holds it.
        if (!ids.contains(pair.note)) {
            QString id;
            // The counter runs on from note to note. If "note1" is taken, the first note gets
            // "note2" and the search for the next starts at 3.
            do
                id = QStringLiteral("note%1").arg(next++);
            while (taken.contains(id));
            taken.insert(id);
            ids.insert(pair.note, id);
            notes.append(pair.note);
            linkTexts.insert(pair.note,
                             paragraphs.at(pair.marker.paragraph)
                                     .toInnerXml()
                                     .mid(pair.marker.offset, pair.marker.length));
        }
        markersOf[pair.marker.paragraph].append(pair.marker);
    }
    // Every pair was skipped, so nothing has been changed and no macro is opened.
    if (notes.isEmpty())
        return 0;

    QUndoStack *stack = page->undoStack();
    stack->beginMacro(tr("Make notes from markers"));
    // Markers become links, from the end of each paragraph so that places stay right.
    for (auto it = markersOf.begin(); it != markersOf.end(); ++it) {
        FbTextElement original = paragraphs.at(it.key());
        QString markup = original.toInnerXml();
        QVector<FbNoteMarkers::Marker> markers = it.value();
        // A link is longer than the marker it replaces and shifts everything behind it. With
        // markers at 5 and 20, replacing the one at 20 first leaves offset 5 valid.
        std::sort(markers.begin(), markers.end(),
                  [](const FbNoteMarkers::Marker &a, const FbNoteMarkers::Marker &b) {
                      return a.offset > b.offset;
                  });
        for (const FbNoteMarkers::Marker &marker : qAsConst(markers)) {
            // A marker does not carry the index of its note, so the pair is found again by
            // paragraph and offset, which together name one place.
            int note = -1;
            for (const FbNoteMarkers::Pair &pair : found.pairs()) {
                if (pair.marker.paragraph == marker.paragraph && pair.marker.offset == marker.offset)
                    note = pair.note;
            }
            // Ids are made here and are names; the marker's text comes from the markup.
            markup.replace(marker.offset, marker.length,
                           QStringLiteral("<a href=\"#%1\" type=\"note\">%2</a>")
                                   .arg(ids.value(note), markup.mid(marker.offset, marker.length)));
        }
        // The paragraph is exchanged for an edited clone as in renumber(), so the original keeps
        // its markup for undo.
        FbTextElement copy = original.clone();
        copy.setInnerXml(markup);
        original.appendOutside(copy);
        original.takeFromDocument();
        stack->push(new FbReplaceCmd(original, copy));
    }
    // The notes' paragraphs leave the text for sections of the notes body.
    QString sections;
    // Follows the order of first references collected above, so the sections come out in the order
    // of their ids.
    for (int n : qAsConst(notes)) {
        const FbNoteMarkers::Note &note = found.notes().at(n);
        QString inner;
        for (int k = 0; k < note.count; ++k) {
            QString markup = paragraphs.at(note.paragraph + k).toInnerXml();
            // Cuts out the marker and the space after it: "[1] Text" with start 0 and prefix 4
            // leaves "Text". Markup ahead of the marker stays, and continuing paragraphs are taken
            // whole.
            if (k == 0)
                markup.remove(note.start, note.prefix - note.start);
            inner += FbTextPage::p(markup);
        }
        // A numbered note is titled with its bare key, "1" for "[1]"; a note with an asterisk
        // takes the marker as it stands at its first reference.
        const QString title = note.key.contains(QLatin1Char('*')) ? linkTexts.value(n) : note.key;
        sections += QStringLiteral("<fb:section id=\"%1\">").arg(ids.value(n))
                + FbTextPage::div(QStringLiteral("title"), FbTextPage::p(title.toHtmlEscaped()))
                + inner + QStringLiteral("</fb:section>");
    }
    for (int n : qAsConst(notes)) {
        const FbNoteMarkers::Note &note = found.notes().at(n);
        for (int k = 0; k < note.count; ++k)
            stack->push(new FbDeleteCmd(paragraphs.at(note.paragraph + k)));
    }
    bool created = false;
    FbTextElement notesBody = targetBody(page->body(), created);
    // Remembered before the append, because the new sections are then simply all siblings after
    // it. In a body with three sections that gets two more, the loop below starts at the fourth.
    // An empty body has no last child, so there it starts at the first.
    FbTextElement last = notesBody.lastChild();
    notesBody.appendInside(sections);
    if (created) {
        // One command for the new body covers the sections inside it.
        stack->push(new FbInsertCmd(notesBody));
    } else {
        FbTextElement section = last.isNull() ? notesBody.firstChild() : last.nextSibling();
        // The siblings are gathered before the first push, so the walk does not depend on what a
        // command does to the tree.
        QList<FbTextElement> inserted;
        for (; !section.isNull(); section = section.nextSibling())
            inserted.append(section);
        for (const FbTextElement &e : qAsConst(inserted))
            stack->push(new FbInsertCmd(e));
    }
    stack->endMacro();
    return notes.size();
}
