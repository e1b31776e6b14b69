#ifndef FBEPUBPLAN_H
#define FBEPUBPLAN_H

#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QVector>

class FbEpubNode;

// Where every part of an FB2 book goes in its EPUB: which XHTML file holds which
// elements, the id each element keeps or gets, the pictures with their files and media
// types, the notes and the contents tree. Made once from the tree before anything is
// written, so that links can point across files.
class FbEpubPlan
{
    Q_DECLARE_TR_FUNCTIONS(FbEpubPlan)

public:
    // Above this much text a file is split: at its subsections, or else between
    // paragraphs.
    static constexpr int splitSize = 300 * 1024;

    struct Picture
    {
        QString manifestId;
        QString href; // "images/<name>.<ext>"
        QString mediaType;
        QByteArray data;
    };

    // One XHTML file of the spine: the children [from, to) of `parent`, each rendered
    // in turn. `parent` is a body or a section; a section's own wrapper and head are
    // written when `from` is 0 (`head`), so that a split section stays one section.
    struct Chunk
    {
        QString fileName;
        const FbEpubNode *parent = nullptr;
        int from = 0;
        int to = 0;
        bool notes = false;
        // Sections open around the range in this file, outermost first: a section split
        // over several files is opened again in each.
        QVector<const FbEpubNode *> open;
    };

    // An entry of the contents: a titled section (or body) and its titled descendants.
    struct Entry
    {
        QString title;
        QString href;
        QVector<Entry> children;
    };

    explicit FbEpubPlan(const FbEpubNode *root);

    const FbEpubNode *root() const { return m_root; }
    const QVector<Chunk> &chunks() const { return m_chunks; }
    const QVector<Entry> &contents() const { return m_contents; }
    // What was changed or left out to make a valid EPUB, in plain words.
    const QStringList &messages() const { return m_messages; }

    // The picture a reference ("#id") names, or null.
    const Picture *picture(const QString &href) const;
    const QVector<Picture> &pictures() const { return m_pictures; }
    const Picture *cover() const { return m_cover; }

    // The XHTML id of an element, or empty when it needs none.
    QString idOf(const FbEpubNode *node) const { return m_nodeIds.value(node); }
    // "file#id" for a link to "#id" of the book, or empty when nothing has that id.
    QString target(const QString &href) const;
    // Whether the link leads to a note.
    bool isNote(const QString &href) const;
    // The id given to the n-th reference of a link to `href` (n from 0), and where a
    // note's back link leads: its first reference.
    QString referenceId(const FbEpubNode *link) const { return m_refIds.value(link); }
    QString backLink(const FbEpubNode *note) const { return m_backLinks.value(note); }
    // The file an element of the bodies is written into.
    QString fileOf(const FbEpubNode *node) const;
    // Whether a section split over several files carries its id in chunk `index`: only
    // in the first file it opens in.
    bool opensIn(const FbEpubNode *section, int index) const
    {
        return m_firstChunk.value(section, -1) == index;
    }

    QString bookTitle() const;
    QString language() const;
    // How deep a section stands: 1 for a section of a body, 2 for its subsections.
    int depth(const FbEpubNode *node) const;

private:
    void collectPictures();
    void collectIds(const FbEpubNode *node);
    void layoutBody(const FbEpubNode *body, bool notes);
    void layoutSection(const FbEpubNode *section, QVector<const FbEpubNode *> open, bool notes);
    void addChunk(const FbEpubNode *parent, int from, int to, bool notes,
                  const QVector<const FbEpubNode *> &open);
    void assignFiles(const FbEpubNode *node, const QString &fileName);
    void collectLinks(const FbEpubNode *node);
    void buildContents();
    Entry entryOf(const FbEpubNode *node, QVector<Entry> *lifted) const;
    QString uniqueId(const QString &wanted);
    qint64 weight(const FbEpubNode *node) const;

    const FbEpubNode *m_root;
    QVector<Chunk> m_chunks;
    QVector<Entry> m_contents;
    QStringList m_messages;
    QVector<Picture> m_pictures;
    QHash<QString, int> m_pictureIds;
    const Picture *m_cover = nullptr;
    QSet<QString> m_usedIds;
    QHash<QString, const FbEpubNode *> m_bookIds;
    QHash<const FbEpubNode *, QString> m_nodeIds;
    QHash<const FbEpubNode *, QString> m_files;
    QHash<const FbEpubNode *, int> m_firstChunk;
    mutable QHash<const FbEpubNode *, qint64> m_weights;
    QSet<const FbEpubNode *> m_notes;
    QHash<const FbEpubNode *, QString> m_refIds;
    QHash<const FbEpubNode *, QString> m_backLinks;
};

#endif // FBEPUBPLAN_H
