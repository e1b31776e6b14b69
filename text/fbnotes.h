#ifndef FBNOTES_H
#define FBNOTES_H

#include <QCoreApplication>
#include <QStringList>
#include <QVector>

class FbNoteMarkers;
class FbTextElement;
class FbTextPage;
class QWebElement;

// The footnotes of a document: the sections with an id inside a notes body (an
// fb:body whose name is "notes"), and the insertion of a link to one of them at the
// caret, creating the note first when it is new.
class FbNotes
{
    Q_DECLARE_TR_FUNCTIONS(FbNotes)

public:
    // The ids of the notes, in document order.
    static QStringList ids(FbTextPage *page);

    // The first of "note1", "note2", ... that nothing in the document uses as its id
    // (pictures included, whose names are FB2 ids too) and no link of the document
    // leads to.
    static QString freeId(FbTextPage *page);

    // Whether the caret stands where a footnote link can go: in a paragraph of the
    // document's body.
    static bool canInsert(FbTextPage *page);

    // The content of `text` (the body of the footnote dialog's editor) as paragraphs of
    // the editing markup: paragraphs and inline formatting only, without attributes,
    // and at least one (empty) paragraph.
    static QString paragraphs(const QWebElement &text);

    // Inserts, as one undo step, a link to the note `key` at the caret. An empty key
    // makes a new note first: a section with a fresh id, a title holding `title` and
    // the paragraphs of `text`, appended to the notes body, which is created after the
    // last body when there is none. The link's text is `title`; when that is empty, the
    // note's title text for an existing note and otherwise the note's number among the
    // notes. Returns the note's id; empty (and the document unchanged) when the caret is
    // in no paragraph or `key` names no note.
    static QString insert(FbTextPage *page, const QString &key, const QString &title,
                          const QWebElement &text);

    // Numbers the notes 1, 2, 3... in the order of their first reference and puts them in
    // that order in their notes body; each note's title becomes its number, and the
    // number in the text of every link to it follows ("[3]" becomes "[1]"; a link
    // without digits, such as "*", keeps its text). With `renameIds` the notes' ids
    // become "n1", "n2"... too (or the next free name), their links following. Notes
    // nothing refers to come last, in their order. One undo step; returns how many
    // notes there are (0: nothing was changed).
    static int renumber(FbTextPage *page, bool renameIds = false);
    // Takes out, as one undo step, every note no link of the book leads to; returns how
    // many.
    static int removeUnused(FbTextPage *page);

    // The paragraphs that notes written as text are looked for in: those standing
    // directly in a section of a body other than the notes, in document order, with
    // their elements.
    static QVector<FbTextElement> markerParagraphs(FbTextPage *page);
    // Makes real notes of the pairs `accepted` (indexes into found.pairs()) that `found`
    // made of `paragraphs` (as markerParagraphs() gave them): each marker becomes a link
    // to a new note of the notes body, holding the note's paragraphs without their
    // marker, which leave the text. One undo step; returns how many notes were made.
    static int makeFromMarkers(FbTextPage *page, const QVector<FbTextElement> &paragraphs,
                               const FbNoteMarkers &found, const QVector<int> &accepted);

    // The name of the undo step of an insertion.
    static QString undoText();
    // The message for a caret where no footnote link can go.
    static QString noPlaceText();
};

#endif // FBNOTES_H
