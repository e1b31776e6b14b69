#ifndef FBBLOCKPLACER_H
#define FBBLOCKPLACER_H

#include <QDomElement>
#include <QStringList>

class FbBookBuilder;

// Where the paragraphs of a word processor's document go in the book, for the readers
// of Word and OpenDocument: headings become titles, consecutive quotes, epigraphs and
// verse lines one cite, epigraph or poem, a picture alone in its paragraph a block
// picture, and anchors waiting for their element are set on it.
class FbBlockPlacer
{
protected:
    enum Kind { Normal, Heading, Title, Subtitle, Quote, Verse, Epigraph, Code };

    // A paragraph of the kind (a heading of `level`) into the book, or into `container`
    // (a note or table cell) when that is not null.
    void placeParagraph(QDomElement container, QDomElement element, Kind kind, int level);
    // A block as it is, into the container or the book, taking the waiting anchors.
    void place(QDomElement container, const QDomElement &block);
    // The cite, epigraph or poem being filled goes into the book.
    void flushGroup();
    // An empty paragraph in verse starts a new stanza.
    void breakStanza();

    FbBookBuilder *m_book = nullptr;
    QStringList m_pendingAnchors;
    QDomElement m_group; // the cite, poem or epigraph consecutive paragraphs go into
    QDomElement m_stanza;
    Kind m_groupKind = Normal;
};

#endif // FBBLOCKPLACER_H
