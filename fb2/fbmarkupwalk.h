#ifndef FBMARKUPWALK_H
#define FBMARKUPWALK_H

#include <QString>

class FbHtmlHandler;

// Reports the reader's page markup to a handler exactly as the page walk (export.js)
// reports the page the web engine builds from it, without building the page: for a
// batch resave, where nobody looks at the book.
//
// The engine reads the markup as HTML, and its parser moves and drops elements that
// stand where HTML does not allow them (a paragraph inside a paragraph, text directly
// in a table, a link in a link), adds the tbody of a table and takes every inline
// style away after the load. The walk knows the shapes the reader writes and what the
// parser makes of them; markup it cannot vouch for (anything else, or a shape the
// parser would rebuild) is refused as a whole before anything is reported, and the
// caller takes the page's way. Typical use:
//
//     FbMarkupWalk walk(html);
//     if (!walk.isPlain())
//         ... load the markup into a page and walk that ...
//     FbXmlWriter writer(store, walk.style(), device);
//     FbSaveHandler handler(&writer);
//     handler.begin() && walk.walk(&handler) && handler.end();
class FbMarkupWalk
{
public:
    // When the markup is checked: all of it before walk() reports anything, or by
    // walk() itself as it goes (one pass instead of two), for a caller that throws away
    // what was reported when walk() returns false and isPlain() says the markup was not
    // plain. The page's style is known before the walk either way.
    enum Checking { CheckFirst, CheckWhileWalking };

    explicit FbMarkupWalk(const QString &html, Checking checking = CheckFirst);

    // Whether the page would hold what walk() reports; with CheckWhileWalking, true
    // until a walk() found otherwise.
    bool isPlain() const { return m_plain; }
    // Why the markup was refused (with the character offset), for diagnostics.
    QString reason() const { return m_reason; }
    // The text of the page's style element ("html>head>style#origin"), or empty.
    QString style() const { return m_style; }

    // Sends the nodes of the page to `handler` in document order: the attributes of an
    // element, its start, its content, its end; text and comments. False (and nothing
    // sent) for markup that is not plain.
    bool walk(FbHtmlHandler *handler) const;

private:
    class Parser;

    const QString m_html;
    const Checking m_checking;
    mutable bool m_plain = false;
    mutable QString m_reason;
    QString m_style;
};

#endif // FBMARKUPWALK_H
