#ifndef FBCLEANUPBLOCK_H
#define FBCLEANUPBLOCK_H

#include <QString>
#include <QStringList>
#include <QVector>

// One paragraph of a book as the clean-up sees it: its text, cut into the text nodes it
// is made of (inline formatting starts and ends between them), and where it stands.
// Made by an adapter (the page's or a file's); the engine and the rules read it.
struct FbCleanupBlock
{
    enum Kind {
        Paragraph, // p of a section, cite, epigraph, annotation; empty-line
        Verse, // v: never joined
        Subtitle,
        TextAuthor,
        Title, // p of a title: never made a heading again
        Other // td, th and the like: text rules only
    };
    enum NodeFlag {
        Protected = 0x1, // code: no rule changes it
        JoinedToPrevious = 0x2, // a text node right after the previous one, no element between
    };

    Kind kind = Paragraph;
    QStringList nodes; // the texts of its text nodes
    QVector<int> flags; // NodeFlag of each node
    int parent = -1; // blocks with the same parent stand in one element
    int body = 0; // the body it is in
    bool notes = false; // in a body of notes or comments
    bool inSection = false; // its parent is a section (not a cite, epigraph or cell)
    bool adjacent = false; // directly after the previous block in the same parent
    bool first = false; // no content before it in its parent but a title, epigraph, image
    bool last = false; // nothing after it in its parent
    bool startsWithText = false; // its first child is its first text node
    bool endsWithText = false; // its last child is its last text node
    bool anchored = false; // it has an id, which links may point to: it stays a paragraph

    QString text() const { return nodes.join(QString()); }
};

// A change of the paragraphs themselves rather than of their text.
struct FbCleanupBlockEdit
{
    enum Type {
        Join, // blocks block .. block + count - 1 become one; `breaks` says how
        Remove, // block goes
        SceneBreak, // block becomes a subtitle "* * *"
        Heading // block becomes the title of a new section of `level`
    };
    // How two joined paragraphs meet: the same as FbParagraphJoiner::Kind.
    struct Break
    {
        int kind = 0;
        bool review = false;
        QString word;
    };

    Type type = Remove;
    int block = -1;
    int count = 1;
    QVector<Break> breaks;
    int level = 1;
    QStringList title;
    bool review = false;
    QString rule;
};

#endif // FBCLEANUPBLOCK_H
