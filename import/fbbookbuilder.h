#ifndef FBBOOKBUILDER_H
#define FBBOOKBUILDER_H

#include "fbbookinfo.h"
#include "fbimportlog.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QHash>
#include <QVector>

// Puts an FB2 book together from what a reader finds in its source, in source order:
// blocks (p, poem, cite, table, image, subtitle, empty-line, epigraph), headings with
// their level, notes, pictures and the description. The headings become nested
// sections only at the end, by the heading rule chosen then, and the result is
// brought to the shape the FB2 schema asks for (a section holds either sections or
// content, an epigraph only at a section's head, no picture inside a cite...)
// without losing any of its text. Links name places by the source's own keys
// (anchor()), resolved to ids at the end; a link to a place that is not in the book
// keeps its text and is listed.
class FbBookBuilder
{
    Q_DECLARE_TR_FUNCTIONS(FbBookBuilder)

public:
    FbBookBuilder();

    QDomDocument &document() { return m_doc; }
    FbBookInfo &info() { return m_info; }
    FbImportLog &log() { return m_log; }

    QDomElement element(const QString &tag) { return m_doc.createElement(tag); }

    // Blocks of the body, in order.
    void addBlock(const QDomElement &block);
    // A heading of `level` (1 the highest); `title` is a title element.
    void addHeading(int level, const QDomElement &title);
    // A break between scenes (also what a page break becomes): a "* * *" subtitle,
    // never two in a row nor at the start of a section.
    void addSceneBreak();
    // The body's own title (a "Title" style paragraph, for instance).
    void setBodyTitle(const QDomElement &title);
    bool hasBodyTitle() const { return !m_bodyTitle.isNull(); }

    // The place of the source called `key` is `block` (or the section of a title).
    void anchor(const QString &key, QDomElement block);
    // The l:href of a link to the place `key` of the source (resolved at the end).
    static QString internalHref(const QString &key);

    // The note of the source called `key`: its id, and its section (made with the
    // title `number` the first time; later references find the same section).
    bool hasNote(const QString &key) const { return m_noteIds.contains(key); }
    QString noteId(const QString &key, const QString &number);
    QDomElement noteSection(const QString &key);

    // A picture of the source called `key` (its path or name): the id of its binary,
    // made the first time from `bytes` (converted to PNG unless JPEG or PNG). Empty,
    // with a warning at `place`, when the bytes are no picture Qt can read.
    QString picture(const QString &key, const QByteArray &bytes, const QString &place);
    QString knownPicture(const QString &key) const { return m_pictureIds.value(key); }

    // The heading levels that become sections: those up to `maxLevel`; deeper
    // headings become subtitles. The number of levels the source has.
    int headingLevels() const;

    struct Counts
    {
        int sections = 0;
        int notes = 0;
        int pictures = 0;
        int tables = 0;
    };

    // The sections the rule makes, in order, for a preview: depth (1 for the top),
    // title and the count of paragraphs directly in the section.
    struct OutlineItem
    {
        int depth = 1;
        QString title;
        int paragraphs = 0;
    };
    QVector<OutlineItem> outline(int maxLevel) const;

    // The whole book as FB2 text. Takes the blocks: call it once. The counts go to
    // the log and to `counts`.
    QString text(int maxLevel, Counts *counts = nullptr);
    // The same book as UTF-8 bytes, the form a file gets, made without the text: the
    // document tree is freed once written, before the pictures are added to the bytes.
    // Takes the blocks, the document and the pictures: call one of the two, once.
    QByteArray bytes(int maxLevel, Counts *counts = nullptr);

private:
    struct Item
    {
        int level; // 0 for a block
        QDomElement element;
    };
    QDomElement buildBody(int maxLevel);
    void fixSection(QDomElement section);
    void fixContainer(QDomElement element);
    void resolveLinks(QDomElement root);

    QDomDocument m_doc;
    FbBookInfo m_info;
    FbImportLog m_log;
    QVector<Item> m_items;
    QDomElement m_bodyTitle;
    QHash<QString, QString> m_anchorIds;
    int m_nextAnchor = 0;
    QHash<QString, QString> m_noteIds;
    QStringList m_noteOrder;
    QHash<QString, QDomElement> m_notes;
    QHash<QString, QString> m_pictureIds;
    QHash<QByteArray, QString> m_pictureByHash;
    struct Binary
    {
        QString id;
        QString type;
        QByteArray data;
    };
    QVector<Binary> m_binaries;
};

#endif // FBBOOKBUILDER_H
