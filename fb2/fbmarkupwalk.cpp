#include "fbmarkupwalk.h"

#include "fbhtmlhandler.h"

#include <QUrl>
#include <QVector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// What an open element is to the HTML parser, as far as the walk needs to know.
enum Kind {
    KindHtml,
    KindHead,
    KindBody,
    KindTable,
    // The parser's own tbody around the rows of a table, and colgroup around its
    // columns.
    KindRowGroup,
    KindColumnGroup,
    KindRow,
    KindCell,
    KindParagraph,
    // b, i, strike, tt: formatting elements, which the parser reopens and moves about
    // when they are not closed in order (never, in the reader's markup).
    KindFormat,
    KindLink,
    // span, sub, sup and every fb: element: "any other" element of HTML.
    KindPlain
};

// Where the parser stands: its insertion mode, for the part of the page outside the
// body's content.
enum Mode { BeforeHtml, BeforeHead, InHead, AfterHead, InBody, AfterBody, AfterAfterBody };

struct Open
{
    QString name;
    // The DOM's nodeName: the tag name in ASCII capitals.
    QString node;
    Kind kind;
};

struct Attribute
{
    QString name;
    QString value;
};

bool isHtmlSpace(ushort u)
{
    return u == ' ' || u == '\t' || u == '\n' || u == '\f' || u == '\r';
}

bool isAsciiLetter(ushort u)
{
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

bool isSpaceOnly(const QString &text)
{
    for (const QChar c : text) {
        if (!isHtmlSpace(c.unicode()))
            return false;
    }
    return true;
}

QString asciiUpper(const QString &name)
{
    QString result = name;
    for (QChar &c : result) {
        if (c.unicode() >= 'a' && c.unicode() <= 'z')
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return result;
}

// The parser reads CR LF and a lone CR as one line feed, everywhere in the page.
QString lineFeeds(QString text)
{
    if (!text.contains(QLatin1Char('\r')))
        return text;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// A character that a numeric reference gives the same in HTML as in XML: HTML maps
// 0x80-0x9F to windows-1252 and replaces NUL and surrogates.
bool isPlainCharacter(uint code)
{
    if (code == '\t' || code == '\n' || code == '\r')
        return true;
    if (code < 0x20 || (code >= 0x7f && code <= 0x9f))
        return false;
    if (code >= 0xd800 && code <= 0xdfff)
        return false;
    return code <= 0x10ffff && code != 0xfffe && code != 0xffff;
}

// The engine's parser keeps a text node to 65,536 characters, starting another one
// beyond (at a character boundary of its own choosing); the walk stays below that. The
// parser also nests elements no deeper than 512 levels, putting deeper ones beside their
// parent, and then grows slow beyond measure: there the walk is the one route that keeps
// the book as it is, and it takes every depth the reader lets through (a few levels of
// page markup above the reader's limit of 1000).
const int maxText = 60000;
const int maxDepth = 1100;

} // namespace

// One pass over the markup: an HTML tokenizer for the forms the reader writes (and
// nothing else), and the part of HTML tree building those forms meet. With a handler it
// reports the nodes; without one it only checks.
class FbMarkupWalk::Parser
{
public:
    Parser(const QString &html, FbHtmlHandler *handler)
        : m_begin(html.constData())
        , m_p(m_begin)
        , m_end(m_begin + html.size())
        , m_handler(handler)
    { }

    bool run();

    QString m_reason;
    QString m_style;
    // Only the html element's start and the head are read (for the style).
    bool m_headOnly = false;

private:
    bool fail(const char *why)
    {
        m_reason = QStringLiteral("%1 (at character %2)")
                           .arg(QLatin1String(why))
                           .arg(int(m_p - m_begin));
        return false;
    }
    bool at(const char *text) const;

    bool readText(QString *out);
    bool readSpecial(QString *out);
    bool readReference(QString *out);
    bool readComment(QString *out);
    bool readEndTag(QString *name);
    bool readStartTag(QString *name, QVector<Attribute> *attributes, bool *selfClosing);
    bool readName(QString *name, bool attribute);
    bool readRawText(const char *endTag, QString *out);

    bool text(const QString &text);
    bool comment(const QString &data);
    bool startTag(const QString &name, const QVector<Attribute> &attributes, bool selfClosing);
    bool bodyStartTag(const QString &name, const QVector<Attribute> &attributes, bool selfClosing);
    bool endTag(const QString &name);

    void push(const QString &name, Kind kind, const QVector<Attribute> &attributes);
    void pop();
    void element(const QString &name, const QVector<Attribute> &attributes,
                 const QString &content = QString());
    void flushText();

    const QChar *m_begin;
    const QChar *m_p;
    const QChar *m_end;
    FbHtmlHandler *m_handler;
    Mode m_mode = BeforeHtml;
    QVector<Open> m_open;
    // Text not reported yet: the DOM joins neighbouring pieces into one node.
    QString m_text;
    bool m_styleFound = false;
    // The body's last child is text that is more than white space (text straight in
    // the book's root, at its end).
    bool m_bodyEndsInText = false;
};

bool FbMarkupWalk::Parser::at(const char *text) const
{
    const QChar *p = m_p;
    for (; *text; ++text, ++p) {
        if (p == m_end || p->unicode() != ushort(*text))
            return false;
    }
    return true;
}

bool FbMarkupWalk::Parser::run()
{
    if (m_handler)
        m_handler->onNew(QStringLiteral("#document"));
    while (m_p != m_end) {
        if (m_headOnly && m_mode >= AfterHead)
            return true;
        const ushort u = m_p->unicode();
        if (u != '<') {
            QString data;
            if (!readText(&data) || !text(data))
                return false;
            continue;
        }
        if (at("<!--")) {
            QString data;
            if (!readComment(&data) || !comment(data))
                return false;
            continue;
        }
        if (at("</")) {
            QString name;
            if (!readEndTag(&name) || !endTag(name))
                return false;
            continue;
        }
        if (m_p + 1 != m_end && isAsciiLetter(m_p[1].unicode())) {
            QString name;
            QVector<Attribute> attributes;
            bool selfClosing = false;
            if (!readStartTag(&name, &attributes, &selfClosing)
                || !startTag(name, attributes, selfClosing))
                return false;
            continue;
        }
        return fail("markup of another kind");
    }
    if (m_mode != AfterAfterBody)
        return fail("the page ends before its html element does");
    if (m_handler)
        m_handler->onEnd(QStringLiteral("#document"));
    return true;
}

bool FbMarkupWalk::Parser::readText(QString *out)
{
    const QChar *run = m_p;
    while (m_p != m_end) {
#ifdef __SSE2__
        // Eight characters at a time while none of them ends or interrupts the run.
        const __m128i lt = _mm_set1_epi16('<');
        const __m128i amp = _mm_set1_epi16('&');
        const __m128i cr = _mm_set1_epi16('\r');
        const __m128i nul = _mm_setzero_si128();
        while (m_end - m_p >= 8) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(m_p));
            const __m128i hit
                    = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(a, lt), _mm_cmpeq_epi16(a, amp)),
                                   _mm_or_si128(_mm_cmpeq_epi16(a, cr), _mm_cmpeq_epi16(a, nul)));
            if (_mm_movemask_epi8(hit))
                break;
            m_p += 8;
        }
        if (m_p == m_end)
            break;
#endif
        const ushort u = m_p->unicode();
        if (u == '<')
            break;
        if (u == '&' || u == '\r' || u == 0) {
            out->append(run, int(m_p - run));
            if (!readSpecial(out))
                return false;
            run = m_p;
            continue;
        }
        ++m_p;
    }
    out->append(run, int(m_p - run));
    return true;
}

bool FbMarkupWalk::Parser::readSpecial(QString *out)
{
    // At a character that interrupts a run of text or of an attribute value.
    const ushort u = m_p->unicode();
    if (u == 0)
        return fail("a NUL character");
    if (u == '&')
        return readReference(out);
    // The parser reads CR LF and a lone CR as one line feed.
    out->append(QLatin1Char('\n'));
    ++m_p;
    if (m_p != m_end && m_p->unicode() == '\n')
        ++m_p;
    return true;
}

bool FbMarkupWalk::Parser::readReference(QString *out)
{
    // The references the writers of the markup make: the four named ones and numbers.
    static const struct
    {
        const char *text;
        char c;
    } named[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}};
    for (const auto &entity : named) {
        if (at(entity.text)) {
            out->append(QLatin1Char(entity.c));
            m_p += qstrlen(entity.text);
            return true;
        }
    }
    if (!at("&#"))
        return fail("an unknown character reference");
    const QChar *p = m_p + 2;
    const bool hex = p != m_end && (p->unicode() == 'x' || p->unicode() == 'X');
    if (hex)
        ++p;
    uint code = 0;
    int digits = 0;
    for (; p != m_end && digits < 8; ++p, ++digits) {
        const ushort u = p->unicode();
        int value;
        if (u >= '0' && u <= '9')
            value = u - '0';
        else if (hex && u >= 'a' && u <= 'f')
            value = u - 'a' + 10;
        else if (hex && u >= 'A' && u <= 'F')
            value = u - 'A' + 10;
        else
            break;
        code = code * (hex ? 16 : 10) + uint(value);
    }
    if (digits == 0 || p == m_end || p->unicode() != ';' || !isPlainCharacter(code))
        return fail("a character reference HTML reads otherwise");
    m_p = p + 1;
    if (code >= 0x10000) {
        out->append(QChar(QChar::highSurrogate(code)));
        out->append(QChar(QChar::lowSurrogate(code)));
    } else {
        out->append(QChar(ushort(code)));
    }
    return true;
}

bool FbMarkupWalk::Parser::readComment(QString *out)
{
    m_p += 4;
    // "<!-->" and "<!--->" end at once in HTML.
    if (at(">") || at("->"))
        return fail("a comment HTML ends early");
    const QChar *start = m_p;
    for (; m_p + 1 < m_end; ++m_p) {
        if (m_p[0].unicode() == '-' && m_p[1].unicode() == '-') {
            // XML comments hold no "--": this is their end.
            if (m_p + 2 == m_end || m_p[2].unicode() != '>')
                return fail("a comment with \"--\" inside");
            const QString data(start, int(m_p - start));
            if (data.contains(QChar(0)))
                return fail("a NUL character");
            *out = lineFeeds(data);
            m_p += 3;
            return true;
        }
    }
    return fail("an unclosed comment");
}

bool FbMarkupWalk::Parser::readName(QString *name, bool attribute)
{
    const QChar *start = m_p;
    for (; m_p != m_end; ++m_p) {
        const ushort u = m_p->unicode();
        if (isHtmlSpace(u) || u == '/' || u == '>' || (attribute && u == '='))
            break;
        // Outside ASCII the engine's case rules for names are not the walk's.
        if (u >= 0x80 || u == 0 || u == '"' || u == '\'' || u == '<' || u == '=')
            return fail("a name HTML reads otherwise");
    }
    if (m_p == start)
        return fail("an empty name");
    // HTML lower-cases ASCII letters of names; others were refused above.
    *name = QString(start, int(m_p - start)).toLower();
    return true;
}

bool FbMarkupWalk::Parser::readEndTag(QString *name)
{
    m_p += 2;
    if (m_p == m_end || !isAsciiLetter(m_p->unicode()))
        return fail("an end tag HTML reads otherwise");
    if (!readName(name, false))
        return false;
    if (m_p == m_end || m_p->unicode() != '>')
        return fail("an end tag with more than its name");
    ++m_p;
    return true;
}

bool FbMarkupWalk::Parser::readStartTag(QString *name, QVector<Attribute> *attributes,
                                        bool *selfClosing)
{
    ++m_p;
    if (!readName(name, false))
        return false;
    for (;;) {
        while (m_p != m_end && isHtmlSpace(m_p->unicode()))
            ++m_p;
        if (m_p == m_end)
            return fail("an unclosed start tag");
        if (m_p->unicode() == '>') {
            ++m_p;
            return true;
        }
        if (at("/>")) {
            *selfClosing = true;
            m_p += 2;
            return true;
        }
        Attribute attribute;
        if (!readName(&attribute.name, true))
            return false;
        if (!at("=\""))
            return fail("an attribute without a quoted value");
        m_p += 2;
        const QChar *run = m_p;
        while (m_p != m_end && m_p->unicode() != '"') {
            const ushort u = m_p->unicode();
            if (u == '&' || u == '\r' || u == 0) {
                attribute.value.append(run, int(m_p - run));
                if (!readSpecial(&attribute.value))
                    return false;
                run = m_p;
                continue;
            }
            ++m_p;
        }
        if (m_p == m_end)
            return fail("an unclosed attribute value");
        attribute.value.append(run, int(m_p - run));
        ++m_p;
        if (m_p != m_end && !isHtmlSpace(m_p->unicode()) && m_p->unicode() != '/'
            && m_p->unicode() != '>')
            return fail("an attribute run into the next one");
        // HTML keeps the first of two attributes of one name.
        bool twice = false;
        for (const Attribute &other : qAsConst(*attributes))
            twice = twice || other.name == attribute.name;
        if (!twice)
            attributes->append(attribute);
    }
}

bool FbMarkupWalk::Parser::readRawText(const char *endTag, QString *out)
{
    // The content of style and script: everything up to the end tag, taken literally.
    const QChar *start = m_p;
    for (; m_p != m_end; ++m_p) {
        if (m_p->unicode() == '<' && at(endTag))
            break;
        if (m_p->unicode() == '<' && m_p + 1 != m_end && m_p[1].unicode() == '/')
            return fail("an end tag inside a style or script");
        if (m_p->unicode() == 0)
            return fail("a NUL character");
    }
    if (m_p == m_end)
        return fail("an unclosed style or script");
    *out = lineFeeds(QString(start, int(m_p - start)));
    m_p += qstrlen(endTag);
    return true;
}

void FbMarkupWalk::Parser::flushText()
{
    if (m_text.isEmpty())
        return;
    if (m_handler)
        m_handler->onTxt(m_text);
    m_text.clear();
}

void FbMarkupWalk::Parser::push(const QString &name, Kind kind,
                                const QVector<Attribute> &attributes)
{
    flushText();
    Open open{name, asciiUpper(name), kind};
    if (m_handler) {
        for (const Attribute &attribute : attributes)
            m_handler->onAttr(attribute.name, attribute.value);
        m_handler->onNew(open.node);
    }
    m_open.append(open);
}

void FbMarkupWalk::Parser::pop()
{
    flushText();
    if (m_handler)
        m_handler->onEnd(m_open.last().node);
    m_open.removeLast();
}

void FbMarkupWalk::Parser::element(const QString &name, const QVector<Attribute> &attributes,
                                   const QString &content)
{
    push(name, KindPlain, attributes);
    m_text = content;
    pop();
}

bool FbMarkupWalk::Parser::text(const QString &text)
{
    switch (m_mode) {
    case BeforeHtml:
        return fail("text before the html element");
    case BeforeHead:
    case AfterBody:
    case AfterAfterBody:
        // White space the parser drops here, or (after the body) puts at the end of the
        // body, where it is nothing to the walk's handlers unless it joins the text the
        // body ends in.
        if (!isSpaceOnly(text))
            return fail("text outside the body");
        return !m_bodyEndsInText || fail("white space after a body that ends in text");
    case InHead:
    case AfterHead:
        if (!isSpaceOnly(text))
            return fail("text outside the body");
        break;
    case InBody:
        switch (m_open.last().kind) {
        case KindTable:
        case KindRowGroup:
        case KindColumnGroup:
        case KindRow:
            // Text between the rows and cells of a table goes out ahead of the table.
            if (!isSpaceOnly(text))
                return fail("text directly in a table");
            break;
        default:
            break;
        }
        break;
    }
    m_text += text;
    return m_text.size() <= maxText || fail("a text the engine would split");
}

bool FbMarkupWalk::Parser::comment(const QString &data)
{
    if (m_mode == BeforeHtml)
        return fail("a comment before the html element");
    flushText();
    if (m_handler)
        m_handler->onCom(data);
    return true;
}

bool FbMarkupWalk::Parser::startTag(const QString &name, const QVector<Attribute> &attributes,
                                    bool selfClosing)
{
    // Inline styles are taken away by the page after its load; the reader writes the
    // book's own as fb:style, so a style attribute is a name in other letters.
    for (const Attribute &attribute : attributes) {
        if (attribute.name == QLatin1String("style"))
            return fail("a style attribute");
    }
    switch (m_mode) {
    case BeforeHtml:
        if (name != QLatin1String("html") || selfClosing)
            return fail("no html element first");
        push(name, KindHtml, attributes);
        m_mode = BeforeHead;
        return true;
    case BeforeHead:
        if (name != QLatin1String("head") || selfClosing || !attributes.isEmpty())
            return fail("no head after the html element");
        push(name, KindHead, attributes);
        m_mode = InHead;
        return true;
    case InHead: {
        QString content;
        if (name == QLatin1String("script") && !selfClosing) {
            // Only an empty script: its content would be script data.
            if (!at("</script>"))
                return fail("a script with content");
            m_p += 9;
        } else if (name == QLatin1String("style") && !selfClosing) {
            if (!readRawText("</style>", &content))
                return false;
            bool origin = false;
            for (const Attribute &attribute : attributes)
                origin = origin
                        || (attribute.name == QLatin1String("id")
                            && attribute.value == QLatin1String("origin"));
            // The writer takes the first style element of that id.
            if (origin && !m_styleFound) {
                m_style = content;
                m_styleFound = true;
            }
        } else {
            return fail("an element in the head that the reader does not write");
        }
        element(name, attributes, content);
        return true;
    }
    case AfterHead:
        if (name != QLatin1String("body") || selfClosing || !attributes.isEmpty())
            return fail("no body after the head");
        push(name, KindBody, attributes);
        m_mode = InBody;
        return true;
    case InBody:
        return bodyStartTag(name, attributes, selfClosing);
    case AfterBody:
    case AfterAfterBody:
        break;
    }
    return fail("an element after the body");
}

bool FbMarkupWalk::Parser::bodyStartTag(const QString &name, const QVector<Attribute> &attributes,
                                        bool selfClosing)
{
    if (m_open.size() >= maxDepth)
        return fail("elements nested deeper than the reader lets through");
    const Kind top = m_open.last().kind;
    if (top == KindTable || top == KindRowGroup || top == KindColumnGroup) {
        // Rows and columns are the only content of a table the parser keeps in place;
        // it puts rows into a tbody of its own, and columns into a colgroup, each
        // group ending where one of the other kind starts.
        if (name == QLatin1String("col")) {
            if (top == KindRowGroup)
                pop();
            if (top != KindColumnGroup)
                push(QStringLiteral("colgroup"), KindColumnGroup, {});
            // A column is a void element; its end tag means nothing to the parser.
            if (!selfClosing && !at("</col>"))
                return fail("a column with content");
            if (!selfClosing)
                m_p += 6;
            element(name, attributes);
            return true;
        }
        if (name != QLatin1String("tr") || selfClosing)
            return fail("an element other than a row directly in a table");
        if (top == KindColumnGroup)
            pop();
        if (top != KindRowGroup)
            push(QStringLiteral("tbody"), KindRowGroup, {});
        push(name, KindRow, attributes);
        return true;
    }
    if (top == KindRow) {
        if ((name != QLatin1String("td") && name != QLatin1String("th")) || selfClosing)
            return fail("an element other than a cell directly in a row");
        push(name, KindCell, attributes);
        return true;
    }

    if (name == QLatin1String("img") || name == QLatin1String("br")) {
        if (name == QLatin1String("img")) {
            // Pictures of the book's own store, and remote ones, which stay links; any
            // other source (data:, fb2:) is resolved through the page on saving.
            bool own = true;
            for (const Attribute &attribute : attributes) {
                if (attribute.name == QLatin1String("src")) {
                    const QString scheme = QUrl(attribute.value).scheme().toLower();
                    own = attribute.value.startsWith(QLatin1Char('#'))
                            || scheme == QLatin1String("http") || scheme == QLatin1String("https");
                }
            }
            if (!own)
                return fail("a picture from outside the book");
        }
        // Void elements: an end tag right after one is dropped by the parser, except
        // that </br> would be another br.
        if (!selfClosing && name == QLatin1String("img") && at("</img>"))
            m_p += 6;
        element(name, attributes);
        return true;
    }
    if (selfClosing)
        return fail("a self-closing tag HTML leaves open");

    if (name == QLatin1String("p")) {
        // A paragraph start closes an open paragraph up to the nearest table or cell.
        for (int i = m_open.size() - 1; i >= 0; --i) {
            const Kind kind = m_open.at(i).kind;
            if (kind == KindParagraph)
                return fail("a paragraph inside a paragraph");
            if (kind == KindTable || kind == KindCell || kind == KindHtml)
                break;
        }
        push(name, KindParagraph, attributes);
        return true;
    }
    if (name == QLatin1String("a")) {
        // A link start closes an open link up to the nearest cell.
        for (int i = m_open.size() - 1; i >= 0; --i) {
            const Kind kind = m_open.at(i).kind;
            if (kind == KindLink)
                return fail("a link inside a link");
            if (kind == KindCell)
                break;
        }
        push(name, KindLink, attributes);
        return true;
    }
    if (name == QLatin1String("b") || name == QLatin1String("i") || name == QLatin1String("strike")
        || name == QLatin1String("tt")) {
        push(name, KindFormat, attributes);
        return true;
    }
    if (name == QLatin1String("table")) {
        // The page has no doctype: in that (quirks) mode a table does not end an
        // open paragraph.
        push(name, KindTable, attributes);
        return true;
    }
    if (name.startsWith(QLatin1String("fb:")) || name == QLatin1String("span")
        || name == QLatin1String("sub") || name == QLatin1String("sup")) {
        push(name, KindPlain, attributes);
        return true;
    }
    return fail("an element the reader does not write there");
}

bool FbMarkupWalk::Parser::endTag(const QString &name)
{
    switch (m_mode) {
    case InHead:
        if (name != QLatin1String("head"))
            return fail("an end tag in the head");
        pop();
        m_mode = AfterHead;
        return true;
    case InBody: {
        const Open &top = m_open.last();
        if ((top.kind == KindRowGroup || top.kind == KindColumnGroup)
            && name == QLatin1String("table")) {
            pop();
            pop();
            return true;
        }
        if (top.name != name)
            return fail("an end tag of another element than the open one");
        const bool body = name == QLatin1String("body");
        if (body)
            m_bodyEndsInText = !isSpaceOnly(m_text);
        pop();
        if (body)
            m_mode = AfterBody;
        return true;
    }
    case AfterBody:
        if (name != QLatin1String("html"))
            return fail("an end tag after the body");
        pop();
        m_mode = AfterAfterBody;
        return true;
    default:
        break;
    }
    return fail("an end tag outside the body");
}

FbMarkupWalk::FbMarkupWalk(const QString &html, Checking checking)
    : m_html(html)
    , m_checking(checking)
{
    // The page's style stands in its head, before anything of the book.
    Parser check(m_html, nullptr);
    check.m_headOnly = checking == CheckWhileWalking;
    m_plain = check.run();
    m_reason = check.m_reason;
    m_style = check.m_style;
}

bool FbMarkupWalk::walk(FbHtmlHandler *handler) const
{
    if (!m_plain)
        return false;
    // The handler only listens: the walk refuses the same markup at the same place with
    // one as without.
    Parser parser(m_html, handler);
    const bool walked = parser.run();
    if (!walked && m_checking == CheckWhileWalking) {
        m_plain = false;
        m_reason = parser.m_reason;
    }
    return walked;
}
