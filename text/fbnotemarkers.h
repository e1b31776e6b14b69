#ifndef FBNOTEMARKERS_H
#define FBNOTEMARKERS_H

#include <QString>
#include <QVector>

// Finds footnotes that a book holds as plain text: markers in the text ("[1]", "{1}",
// "*", "**", superscript digits "¹²") and, at the end of a section, a chapter or the book,
// a list of paragraphs that start with the same markers. Each marker is paired with the
// note of the same marker in the nearest such list after it; what has no partner is
// listed too. Works on the markup of paragraphs (their inner XML), so that a marker is
// found only in text, never inside a tag, and its place can be replaced in the markup.
class FbNoteMarkers
{
public:
    struct Paragraph
    {
        QString markup; // the paragraph's inner XML
        int section = 0; // the section it stands in, numbered in document order
    };
    struct Marker
    {
        int paragraph = 0;
        int offset = 0; // in the paragraph's markup
        int length = 0;
        QString key; // "1" for "[1]", "{1}" and "¹"; "*" and "**" as they are
    };
    struct Note
    {
        int paragraph = 0; // the first paragraph, which starts with the marker
        int count = 1; // with the paragraphs that continue it
        int start = 0; // where the marker starts in the first paragraph's markup
        int prefix = 0; // where the text after the marker (and its space) starts
        QString key;
    };
    struct Pair
    {
        Marker marker;
        int note = 0; // index into notes()
    };

    void find(const QVector<Paragraph> &paragraphs);

    const QVector<Note> &notes() const { return m_notes; }
    const QVector<Pair> &pairs() const { return m_pairs; }
    const QVector<Marker> &unpairedMarkers() const { return m_unpairedMarkers; }
    // Notes no marker leads to, as indexes into notes().
    const QVector<int> &unpairedNotes() const { return m_unpairedNotes; }

    // A note may run over this many paragraphs after its first.
    static constexpr int maxContinuation = 2;

private:
    QVector<Note> m_notes;
    QVector<Pair> m_pairs;
    QVector<Marker> m_unpairedMarkers;
    QVector<int> m_unpairedNotes;
};

#endif // FBNOTEMARKERS_H
