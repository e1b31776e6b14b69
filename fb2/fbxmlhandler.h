#ifndef FBXMLHANDLER_H
#define FBXMLHANDLER_H

#include "fbsaxhandler.h"

#include <QObject>

// The SAX handler both conversion directions are built on: the FB2 reader gets its
// events from libxml2's parser (FbSaxReader), the writer from the script that walks the
// live page.
// Element names are lower-cased (a prefix stays part of the name) and every event is
// handed to a chain of NodeHandler objects, one per open element of interest; a
// concrete converter supplies the root handler and the handlers it understands, and
// everything else is swallowed by skipping handlers.
//
// Text is normalised the same way in both directions:
// - Only XML white space (space, tab, CR, LF) counts as white space. Each run of it
//   collapses to one space, so a piece keeps one space at an end where it had white
//   space. A no-break space (U+00A0) and the other Unicode spaces are characters of
//   the book and pass unchanged.
// - A piece that is white space only becomes a single space. It reaches the
//   innermost open handler only when that handler holds paragraph-level content
//   (NodeHandler::holdsParagraphContent), where it is the word break between two
//   inline elements (`<strong>Hello</strong> <emphasis>world</emphasis>`). Between
//   block elements it is dropped.
// - Inside an element whose handler keeps space (NodeHandler::keepsSpace) text is
//   handed on exactly as it came.
class FbXmlHandler : public QObject, public FbSaxHandler
{
    Q_OBJECT

public:
    // The handler of one open element. A plain NodeHandler(name) is the skipping
    // handler: it swallows its element and everything inside it.
    class NodeHandler
    {
    public:
        explicit NodeHandler(const QString &name);
        virtual ~NodeHandler();

        // The chain walkers: an event always reaches the innermost open handler.
        bool routeStart(const QString &name, const FbXmlAttributes &attributes);
        bool routeText(const QString &text);
        // Closes the innermost open handler called `name` with everything opened
        // inside it (finish runs innermost first). `found` tells, on the way down,
        // whether an outer handler has that name and, on the way back, whether the
        // end tag was matched.
        bool routeEnd(const QString &name, bool &found);

        const QString &name() const { return m_elementName; }
        bool isDone() const { return m_done; }
        // The innermost open handler of the chain from this one on (this one itself
        // when nothing is open inside it).
        NodeHandler *innermost();

        virtual NodeHandler *createChild(const QString &name, const FbXmlAttributes &attributes);
        virtual void addText(const QString &text);
        virtual void finish(const QString &name);
        // Whether the element holds paragraph-level content, where white space
        // between inline elements separates words. By default true for the
        // paragraph and inline names of FB2 and of the editing markup
        // (isParagraphName).
        virtual bool holdsParagraphContent() const;
        // Whether the element's text is kept exactly, white space and all (FB2 code and
        // the page's tt): the text reaches it without normalisation. False by default.
        virtual bool keepsSpace() const { return false; }
        // The innermost open handler: this one when no child is open.
        const NodeHandler *innermost() const;

    protected:
        QString m_elementName;
        NodeHandler *m_child;
        bool m_done;

    private:
        Q_DISABLE_COPY(NodeHandler)
    };

    FbXmlHandler();
    ~FbXmlHandler() override;

    bool startElement(const QString &namespaceURI, const QString &localName, const QString &qName,
                      const FbXmlAttributes &attributes) override;
    bool endElement(const QString &namespaceURI, const QString &localName,
                    const QString &qName) override;
    bool characters(const QString &text) override;
    bool warning(const FbXmlParseError &exception) override;
    bool error(const FbXmlParseError &exception) override;
    bool fatalError(const FbXmlParseError &exception) override;
    QString errorString() const override;

    // Collapses every run of XML white space (space, tab, CR, LF) into one space;
    // nothing else is touched.
    static QString normalizeSpace(const QString &text);
    static bool isXmlSpace(QChar c)
    {
        const ushort u = c.unicode();
        return u == ' ' || u == '\t' || u == '\n' || u == '\r';
    }
    // Lower-case names of paragraph-level elements: FB2 p, v, subtitle, text-author,
    // td, th, a, strong, emphasis, strikethrough, sub, sup, code, style, and the
    // page's p, a, b, i, strike, s, sub, sup, tt, span, td, th.
    static bool isParagraphName(const QString &name);

    // Processing instructions stand in the page as comments, the only markup of the
    // kind it keeps: "?" followed by the target and, after a space, the data, with
    // "%", "-" and ">" written as "%25", "%2D" and "%3E" so that nothing in them can
    // end the comment. A comment of the book that starts with "?" gets one more "?"
    // in front, which the way back takes off. pageComment() and pageInstruction()
    // give the page's text; bookComment() tells which it was and gives it back:
    // true, with the target and data, for an instruction.
    static QString pageComment(const QString &text);
    static QString pageInstruction(const QString &target, const QString &data);
    static bool bookComment(const QString &page, QString *comment, QString *target, QString *data);

signals:
    void warning(int row, int col, const QString &msg);
    void error(int row, int col, const QString &msg);
    void fatal(int row, int col, const QString &msg);

protected:
    // Called for the first start tag only: the root handler, or null (after setting
    // m_errorText) to refuse the document.
    virtual NodeHandler *makeRootHandler(const QString &name, const FbXmlAttributes &attributes)
            = 0;
    // Destroys the handler chain still open. A converter whose handlers use it calls
    // this in its own destructor, while it is still whole.
    void deleteHandlers();

    NodeHandler *m_root;
    QString m_errorText;
};

#endif // FBXMLHANDLER_H
