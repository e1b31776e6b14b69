#ifndef FBREADHANDLER_H
#define FBREADHANDLER_H

#include "fbmarkupwriter.h"
#include "fbstore.h"
#include "fbxmlhandler.h"

#include <QHash>
#include <QList>
#include <QSet>

// Converts the SAX events of an FB2 document into the editing markup, written to a
// FbMarkupWriter, and sends every binary out through binary().
//
// Script safety: book content never becomes page code. An attribute that would run
// script in the page is kept under a neutral name so that no data is lost, and the
// writer restores it: "fb:unsafe-" followed by the name the attribute would have had
// in the page. So `onclick` is written as `fb:unsafe-onclick`, and an `l:href` of a
// link whose value is a javascript: URL as `fb:unsafe-href` (for a picture,
// `fb:unsafe-src`). Unsafe are event attributes (a local name starting with "on")
// and URL attributes (href, src, background, action, formaction, lowsrc, dynsrc,
// poster, data) whose value, with white space and control characters removed and
// compared case-insensitively, starts with "javascript:", "vbscript:", "livescript:"
// or "data:text/html" (also "data:application/xhtml" and "data:image/svg").
// A comment that begins with ">" or "->" (which would end an HTML comment early)
// gets one space in front.
//
// The book's `style` attribute is written as `fb:style`: the page takes every inline
// style away (styling pasted from elsewhere), while the book's attribute is data that
// the writer gives back under its own name.
class FbReadHandler : public FbXmlHandler
{
    Q_OBJECT

public:
    explicit FbReadHandler(FbMarkupWriter &writer);
    ~FbReadHandler() override;

    bool comment(const QString &text) override;
    // A processing instruction stands where it stood as a comment of the page, in the
    // form FbXmlHandler::pageInstruction gives; one before the root is not kept, with
    // a warning naming it.
    bool processingInstruction(const QString &target, const QString &data) override;
    // Stops the parse when the thread running it has been asked to stop, and at an
    // element nested deeper than maxDepth (no book comes near it; a document built to
    // exhaust the stack does).
    bool startElement(const QString &namespaceURI, const QString &localName, const QString &qName,
                      const FbXmlAttributes &attributes) override;
    bool endElement(const QString &namespaceURI, const QString &localName,
                    const QString &qName) override;
    static constexpr int maxDepth = 1000;
    // What a document nested deeper than maxDepth is told, by the reader and the check.
    static QString depthMessage();
    // The base64 text of a binary goes to it as it stands: the decoder skips white
    // space anyway, and this text is most of the bytes of an illustrated book.
    bool characters(const QString &text) override;
    // Entities the document does not declare, and external ones, are never read:
    // they stop the parse with an error at their position.
    bool skippedEntity(const QString &name) override;
    // Entities the document declares are counted as the parser expands them (it
    // reports each use, see FbSaxReader): once they have added more than maxExpansion
    // characters, the parse stops. The parser itself limits how far entities may
    // amplify the document, but not how often a document uses one of them.
    bool internalEntityDecl(const QString &name, const QString &value) override;
    bool startEntity(const QString &name) override;
    static constexpr qint64 maxExpansion = 4 * 1024 * 1024;

    void setDocumentLocator(FbXmlLocator *locator) override;

    // The neutral name for an attribute `name` (as written in the page) with `value`,
    // or `name` itself when the attribute is harmless.
    static QString safeAttributeName(const QString &name, const QString &value);

signals:
    void binary(const QString &name, const QByteArray &data);
    // A comment that stood inside the base64 text of the binary `name`, after
    // `offset` base64 characters; sent right after the binary.
    void binaryComment(const QString &name, int offset, const QString &text);
    // The content-type the binary `name` declares, as it stands; sent right after the
    // binary, only for one that declares it.
    void binaryContentType(const QString &name, const QString &type);
    // The text of a binary that is not valid base64 (sent with empty data): kept as it
    // stood, comments aside, for the writer to give back.
    void binaryText(const QString &name, const QString &text);

protected:
    NodeHandler *makeRootHandler(const QString &name, const FbXmlAttributes &attributes) override;

private:
    class BaseHandler;
    class RootHandler;
    class StyleHandler;
    class TextHandler;
    class BinaryHandler;

    // Paragraph-level content is written without automatic formatting, so that no
    // line break or indentation enters a paragraph between two inline elements. The
    // content of a paragraph (its text and inline elements) is collected as markup
    // in m_inline and written when the paragraph ends.
    // The attributes of an element with a declaration for each prefix its names use
    // (see the .cpp for which).
    static FbXmlAttributes withDeclarations(const QString &namespaceURI, const QString &qName,
                                            const FbXmlAttributes &attributes);
    // Writes a comment of the page (in its page form) where the reading is.
    bool addComment(const QString &text);
    void enterParagraph();
    void leaveParagraph();
    // Writes text of the book as character data.
    void writeText(const QString &text);
    // Sends a binary out. Of two binaries with one id the first keeps it, and the
    // later one is sent under a fresh id, with a warning, at the end of the root.
    struct Binary
    {
        QString id;
        QByteArray data;
        // The declared content-type (null: none), and the text of broken base64.
        QString type;
        QString text;
        FbBinaryComments comments;
        int row;
        int column;
    };
    void addBinary(const Binary &binary);
    void emitBinary(const QString &id, const Binary &binary);
    void addDuplicates();

    FbMarkupWriter &m_writer;
    int m_depth = 0;
    QHash<QString, int> m_entities;
    qint64 m_expanded = 0;
    int m_paragraphDepth = 0;
    // Elements open inside the outer paragraph whose tags stand in m_inline, and open
    // links.
    int m_openInline = 0;
    int m_links = 0;
    QString m_inline;
    // The binary element being read, while no element inside it is open.
    BinaryHandler *m_binary = nullptr;
    // The same for a stylesheet element.
    StyleHandler *m_stylesheet = nullptr;
    // The paragraph-level element whose content is being collected, if any.
    TextHandler *m_outerParagraph = nullptr;
    FbXmlLocator *m_locator = nullptr;
    // Text of an element outside paragraphs was the last thing written.
    bool m_afterText = false;
    // The root element has ended.
    bool m_afterRoot = false;
    QSet<QString> m_binaryIds;
    QList<Binary> m_duplicates;
};

#endif // FBREADHANDLER_H
