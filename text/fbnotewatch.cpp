/*
 * Finds the notes that lose their last reference in an edit and deletes them on request. begin()
 * starts a collecting script inside the page and end() asks that script for the ids, so the state
 * between the two calls lives in the page's JavaScript and not here. The ids then go to question()
 * for the wording and to remove() for the deletion. Each of these steps looks the ids up again
 * through notesOf(), so an id whose note has gone in the meantime does no harm.
 */
#include "fbnotewatch.h"

#include "fbresources.h"
#include "fbtextcommands.h"
#include "fbtextelement.h"
#include "fbtextpage.h"

#include <QHash>
#include <QSettings>
#include <QUndoStack>
#include <QWebFrame>

#include <algorithm>

namespace {

bool isNotesBody(const FbTextElement &element)
{
    return element.isBody() && element.attribute(QStringLiteral("name")) == QLatin1String("notes");
}

// The notes of the notes bodies that have one of the ids, by id.
QHash<QString, FbTextElement> notesOf(FbTextPage *page, const QStringList &ids)
{
    QHash<QString, FbTextElement> notes;
    for (FbTextElement body = page->body().firstChild(); !body.isNull();
         body = body.nextSibling()) {
        if (!isNotesBody(body))
            continue;
        // Only sections directly under the notes body count. When two sections share an id, the
        // first in document order is kept; remove() compares with that same element.
        for (FbTextElement c = body.firstChild(); !c.isNull(); c = c.nextSibling()) {
            const QString id = c.attribute(QStringLiteral("id"));
            if (c.isSection() && ids.contains(id) && !notes.contains(id))
                notes.insert(id, c);
        }
    }
    return notes;
}

} // namespace

const char FbNoteWatch::offerKey[] = "offerNoteDeletion";

bool FbNoteWatch::offerConfigured()
{
    return QSettings().value(QLatin1String(offerKey), true).toBool();
}

void FbNoteWatch::begin(FbTextPage *page)
{
    QWebFrame *frame = page ? page->mainFrame() : nullptr;
    if (!frame)
        return;
    // The functions stay in the page once installed, until the next book comes in.
    const QString start
            = QStringLiteral("typeof fbNoteWatchStart === 'function' && fbNoteWatchStart()");
    // A page without the function answers false, just as a failed start does. Either way the
    // script is installed and the start is tried once more.
    if (frame->evaluateJavaScript(start).toBool())
        return;
    static const QString script = readScript(QStringLiteral("note_watch.js"));
    frame->evaluateJavaScript(script);
    frame->evaluateJavaScript(start);
}

QStringList FbNoteWatch::end(FbTextPage *page)
{
    QWebFrame *frame = page ? page->mainFrame() : nullptr;
    if (!frame)
        return QStringList();
    // The test for the function gives an empty list, not a script error, in a page where the
    // script was never installed.
    const QVariant ids = frame->evaluateJavaScript(
            QStringLiteral("typeof fbNoteWatchEnd === 'function' ? fbNoteWatchEnd() : []"));
    // Only ids of notes that are there are offered.
    QStringList result = ids.toStringList();
    const QHash<QString, FbTextElement> notes = notesOf(page, result);
    result.erase(std::remove_if(result.begin(), result.end(),
                                [&notes](const QString &id) { return !notes.contains(id); }),
                 result.end());
    return result;
}

QString FbNoteWatch::question(FbTextPage *page, const QStringList &ids)
{
    const QHash<QString, FbTextElement> notes = notesOf(page, ids);
    QStringList names;
    for (const QString &id : ids) {
        // An id without a note gives a null element here. Such an id, an untitled note and a note
        // with a blank title are all named by the id itself.
        const FbTextElement note = notes.value(id);
        const FbTextElement title = note.isNull() ? FbTextElement() : note.child(0);
        QString name = title.isTitle() ? title.toPlainText().simplified() : QString();
        if (name.isEmpty())
            name = id;
        names << tr("“%1”").arg(name);
    }
    if (names.size() == 1)
        return tr("The deleted text held the last reference to the note %1. Delete the note too?")
                .arg(names.first());
    return tr("The deleted text held the last references to the notes %1. Delete these notes too?")
            .arg(names.join(QLatin1String(", ")));
}

int FbNoteWatch::remove(FbTextPage *page, const QStringList &ids)
{
    if (!page)
        return 0;
    // Returning before the macro is opened keeps an empty step off the undo stack when none of the
    // ids names a note.
    const QHash<QString, FbTextElement> notes = notesOf(page, ids);
    if (notes.isEmpty())
        return 0;
    // Document order, body by body: a body none of whose sections stays goes whole.
    QList<FbTextElement> doomed;
    for (FbTextElement body = page->body().firstChild(); !body.isNull();
         body = body.nextSibling()) {
        if (!isNotesBody(body))
            continue;
        QList<FbTextElement> sections;
        bool keeps = false;
        for (FbTextElement c = body.firstChild(); !c.isNull(); c = c.nextSibling()) {
            if (!c.isSection())
                continue;
            const QString id = c.attribute(QStringLiteral("id"));
            // The element is compared, not just the id, so a second section with the same id
            // counts as one that stays. With sections a, b and c and the ids a and b, c sets
            // `keeps` and two sections are deleted; with all three ids the body is deleted
            // instead.
            if (notes.value(id) == c)
                sections << c;
            else
                keeps = true;
        }
        if (sections.isEmpty())
            continue;
        if (keeps)
            doomed << sections;
        else
            doomed << body;
    }
    // Deleting starts only now that the walk is over, because taking out an element during it
    // would cut the chain of siblings.
    QUndoStack *stack = page->undoStack();
    stack->beginMacro(tr("Delete %n note(s)", nullptr, notes.size()));
    for (const FbTextElement &element : qAsConst(doomed))
        stack->push(new FbDeleteCmd(element));
    stack->endMacro();
    // The number of notes, not of commands: a body deleted whole with three notes counts as three.
    return notes.size();
}
