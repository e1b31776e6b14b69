#ifndef FBHTMLMAPPER_H
#define FBHTMLMAPPER_H

#include <QCoreApplication>
#include <QDomElement>
#include <QHash>
#include <QSet>
#include <QString>
#include <QVector>

#include <functional>

class FbBookBuilder;
class FbInlineBuilder;
struct _xmlDoc;
struct _xmlNode;

// Maps HTML (a web page, or the XHTML files of an EPUB) onto an FB2 book: h1-h6 to
// headings, p and div to paragraphs, blockquote to cite, pre to code lines, tables
// with their merged cells, lists to paragraphs with their markers written out,
// b/i/s/sub/sup/code (and the same by CSS) to FB2 styles, verse and epigraph classes
// to poem and epigraph, hr to a scene break, img and SVG image to pictures. Note
// references (epub:type noteref, a footnote-ref class, or a superscript link to an
// anchor) and the elements they point at become FB2 notes, whichever file of a book
// holds them; scan() every document first, then map() each.
//
// The documents are parsed by libxml2's HTML parser with recovery: no script runs, no
// entity or DTD is loaded and nothing is fetched from the network.
class FbHtmlMapper
{
    Q_DECLARE_TR_FUNCTIONS(FbHtmlMapper)

public:
    explicit FbHtmlMapper(FbBookBuilder &book);
    ~FbHtmlMapper();

    // Parses a document; `data` in its declared encoding, else UTF-8 when valid, else
    // windows-1252. Null when nothing could be made of it. Free with freeDocument().
    // A fatal fault of the parser, after which the rest of the page is lost, goes to
    // `problem`.
    static _xmlDoc *parse(const QByteArray &data, QString *problem = nullptr);
    static void freeDocument(_xmlDoc *doc);

    // The bytes of a picture the source names (relative to the document `docKey`), or
    // false when the source holds none by that name. Without it, pictures other than
    // data: URLs are listed as missing.
    std::function<bool(const QString &docKey, const QString &src, QByteArray *bytes, QString *key)>
            pictureSource;
    // The key of the place an internal link names ("file#id", "#id"); empty for a
    // link that leaves the book.
    std::function<QString(const QString &docKey, const QString &href)> linkKey;

    // Finds the note references of a document and the places they point at; after the
    // last document, finishScan() finds the notes, whichever document holds them.
    void scan(_xmlDoc *doc, const QString &docKey);
    void finishScan();
    // Maps the document's body onto the book; `place` names it in messages.
    void map(_xmlDoc *doc, const QString &docKey);
    // Headings in this document start at this level (EPUB files below a TOC entry).
    void setHeadingOffset(int offset) { m_headingOffset = offset; }
    // The lines of text of a piece of HTML (a description in a package file), one for
    // each block and line break, white space collapsed, empty lines left out.
    static QStringList textLines(const QString &html);
    // The title of the page (its title element).
    static QString title(_xmlDoc *doc);
    // The value of a meta element of the head, by name.
    static QString meta(_xmlDoc *doc, const char *name);
    static QString language(_xmlDoc *doc);
    // Whether the body holds an h1-h6.
    static bool hasHeading(_xmlDoc *doc);
    // Notes referenced but never found.
    void reportMissingNotes();

private:
    struct Context;
    void walk(_xmlNode *node, Context &ctx);
    void element(_xmlNode *node, Context &ctx);
    void blockChildren(_xmlNode *node, Context &ctx);
    void openParagraph(Context &ctx, const char *tag = "p");
    void closeParagraph(Context &ctx);
    void emitBlock(Context &ctx, const QDomElement &block);
    void heading(_xmlNode *node, int level, Context &ctx);
    void table(_xmlNode *node, Context &ctx);
    void inlineOnly(_xmlNode *node, FbInlineBuilder &builder, int styles);
    void picture(_xmlNode *node, const QString &src, Context &ctx);
    void note(_xmlNode *node, const QString &key, Context &ctx);
    void verse(_xmlNode *node, Context &ctx);
    void addAnchor(_xmlNode *node, Context &ctx);
    QString keyOf(const QString &href) const;
    // "file, line N" of a node, for messages.
    QString placeOf(_xmlNode *node) const;

    FbBookBuilder &m_book;
    QString m_docKey;
    int m_headingOffset = 0;
    // Notes: the key of each target, the number its first reference shows.
    QHash<QString, QString> m_noteNumbers;
    QHash<_xmlNode *, QString> m_refNodes; // references found by scan()
    QHash<_xmlNode *, QString> m_targetNodes; // the elements that are notes
    QSet<QString> m_notesFound;
    QSet<QString> m_reportedSkips;
    QStringList m_pendingAnchors;
    QHash<QString, _xmlNode *> m_ids; // of every document scanned
    QVector<QPair<_xmlNode *, QString>> m_refs;
};

#endif // FBHTMLMAPPER_H
