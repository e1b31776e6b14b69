#ifndef FBEPUBXHTML_H
#define FBEPUBXHTML_H

#include <QCoreApplication>
#include <QStringList>
#include <QXmlStreamWriter>

#include <functional>

class FbEpubNode;
class FbEpubPlan;

// Writes the XHTML files of an EPUB: each FB2 element as its XHTML form with a class
// named after it (title, epigraph, poem, stanza, v, cite, text-author...), links and
// pictures pointing at their files, notes as pop-up footnotes with a link back to their
// first reference. Whatever the FB2 holds, the XHTML is valid: an element standing where
// XHTML does not allow it takes a form that does, and its text is kept.
class FbEpubXhtml
{
    Q_DECLARE_TR_FUNCTIONS(FbEpubXhtml)

public:
    explicit FbEpubXhtml(const FbEpubPlan &plan);

    // The file of the plan's chunk `index`.
    QByteArray chunk(int index);
    // A page of the book's language and title whose body `content` writes.
    QByteArray page(const QString &bodyClass,
                    const std::function<void(QXmlStreamWriter &)> &content);

    // What had to change (links leading nowhere), in plain words.
    const QStringList &messages() const { return m_messages; }

private:
    void blocks(const FbEpubNode *node);
    // The children [from, to) of `parent` as blocks; sections as footnotes in `notes`.
    void blockRange(const FbEpubNode *parent, int from, int to, bool notes);
    void block(const FbEpubNode *node);
    void inlines(const FbEpubNode *node);
    void inlineNode(const FbEpubNode *node);
    void paragraph(const FbEpubNode *node, const char *tag, const QString &cls);
    void title(const FbEpubNode *node);
    void note(const FbEpubNode *section);
    void link(const FbEpubNode *node);
    void image(const FbEpubNode *node, bool inlineImage);
    void tableCell(const FbEpubNode *node);
    void start(const char *tag, const QString &cls, const FbEpubNode *node);
    void writeId(const FbEpubNode *node);

    const FbEpubPlan &m_plan;
    QXmlStreamWriter m_xml;
    QStringList m_messages;
    int m_chunk = -1;
    int m_linkDepth = 0;
};

#endif // FBEPUBXHTML_H
