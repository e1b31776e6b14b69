#include "fbreadhandler.h"

#include <QHash>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <array>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

enum RootKind { RootStyle = 0, RootDescription, RootBody, RootBinary, RootOther };

int rootKind(const QString &name)
{
    static const QHash<QString, int> kinds = {
            {QStringLiteral("stylesheet"), RootStyle},
            {QStringLiteral("description"), RootDescription},
            {QStringLiteral("body"), RootBody},
            {QStringLiteral("binary"), RootBinary},
    };
    return kinds.value(name, RootOther);
}

// FB2 names of the text, by what they become in the page. Strikethrough is the
// page element `strike`: it is what the web engine's own Strikethrough command
// produces (with styleWithCSS off) and what the writer reads back as strikethrough,
// so typed and read strikethrough are one and the same form.
enum TextKind {
    KindTable = 0, // table, tr, th, td, col: the same name
    KindLink, // a
    KindImage, // image -> img
    KindParag, // p, v, empty-line, subtitle, text-author -> p
    KindStyle, // style -> span
    KindStrong, // strong -> b
    KindEmphasis, // emphasis -> i
    KindStrike, // strikethrough -> strike
    KindSub, // sub
    KindSup, // sup
    KindCode, // code -> tt
    KindOther // anything else -> fb: + name
};

int textKind(const QString &name)
{
    static const QHash<QString, int> kinds = {
            {QStringLiteral("table"), KindTable},
            {QStringLiteral("td"), KindTable},
            {QStringLiteral("th"), KindTable},
            {QStringLiteral("tr"), KindTable},
            // Column properties of a table: HTML keeps a col inside its table, where
            // an element of another name would be moved out ahead of it.
            {QStringLiteral("col"), KindTable},
            {QStringLiteral("a"), KindLink},
            {QStringLiteral("image"), KindImage},
            {QStringLiteral("empty-line"), KindParag},
            {QStringLiteral("text-author"), KindParag},
            {QStringLiteral("subtitle"), KindParag},
            {QStringLiteral("p"), KindParag},
            {QStringLiteral("v"), KindParag},
            {QStringLiteral("style"), KindStyle},
            {QStringLiteral("strong"), KindStrong},
            {QStringLiteral("emphasis"), KindEmphasis},
            {QStringLiteral("strikethrough"), KindStrike},
            {QStringLiteral("sub"), KindSub},
            {QStringLiteral("sup"), KindSup},
            {QStringLiteral("code"), KindCode},
    };
    return kinds.value(name, KindOther);
}

QString pageTag(const QString &name, int kind)
{
    switch (kind) {
    case KindTable:
        return name;
    case KindLink:
        return QStringLiteral("a");
    case KindImage:
        return QStringLiteral("img");
    case KindParag:
        return QStringLiteral("p");
    case KindStyle:
        return QStringLiteral("span");
    case KindStrong:
        return QStringLiteral("b");
    case KindEmphasis:
        return QStringLiteral("i");
    case KindStrike:
        return QStringLiteral("strike");
    case KindSub:
        return QStringLiteral("sub");
    case KindSup:
        return QStringLiteral("sup");
    case KindCode:
        return QStringLiteral("tt");
    default:
        return QStringLiteral("fb:") + name;
    }
}

// Elements holding paragraph-level content, by kind; td and th among the table names.
bool isParagraphKind(int kind, const QString &name)
{
    switch (kind) {
    case KindTable:
        return name == QLatin1String("td") || name == QLatin1String("th");
    case KindImage:
        return false;
    case KindOther:
        return FbXmlHandler::isParagraphName(name);
    default:
        return true;
    }
}

// The book's `style` attribute (on p, v, subtitle, text-author, td, th, table) is
// data of the book, not styling of the page, which takes every inline style away.
QString styleAttribute()
{
    return QStringLiteral("fb:style");
}

QString localPart(const FbXmlAttributes &attributes, int i)
{
    // Namespace processing gives the local name; a name reported without it (the
    // page walk, an undeclared prefix) is cut at its colon.
    const QString local = attributes.localName(i);
    if (!local.isEmpty())
        return local;
    const QString qName = attributes.qName(i);
    return qName.mid(qName.lastIndexOf(QLatin1Char(':')) + 1);
}

bool isScriptUrl(const QString &value)
{
    // Browsers ignore white space and control characters inside a scheme.
    QString url;
    url.reserve(value.size());
    for (const QChar c : value) {
        if (c.unicode() > 0x20 && c.unicode() != 0x7f)
            url.append(c.toLower());
        if (url.size() >= 24)
            break;
    }
    static const char *const prefixes[] = {
            "javascript:",   "vbscript:", "livescript:", "data:text/html", "data:application/xhtml",
            "data:image/svg"};
    for (const char *prefix : prefixes) {
        if (url.startsWith(QLatin1String(prefix)))
            return true;
    }
    return false;
}

// Decodes base64 text into `data` when it is base64 that decodes to the bytes it was
// made from: characters of the alphabet, with XML white space anywhere, and "=" only at
// the end. Padding may be left out or overdone (real books end in "===="), but never a
// whole character may be missing (one left over of a group of four). False for any
// other text, which is then no picture's bytes. One pass, without first making a byte
// copy of the text: the pictures are most of the bytes of a book.
bool decodeBase64(const QString &text, QByteArray *data)
{
    enum : signed char { Other = -1, Space = -2, Padding = -3 };
    static const auto table = []() {
        std::array<signed char, 128> t;
        t.fill(Other);
        for (int i = 0; i < 26; ++i) {
            t['A' + i] = char(i);
            t['a' + i] = char(26 + i);
        }
        for (int i = 0; i < 10; ++i)
            t['0' + i] = char(52 + i);
        t['+'] = 62;
        t['/'] = 63;
        t[' '] = t['\t'] = t['\n'] = t['\r'] = Space;
        t['='] = Padding;
        return t;
    }();
    QByteArray result(text.size() / 4 * 3 + 3, Qt::Uninitialized);
    char *out = result.data();
    int n = 0;
    uint buffer = 0;
    int bits = 0;
    int characters = 0;
    bool padded = false;
    const ushort *in = reinterpret_cast<const ushort *>(text.constData());
    const ushort *end = in + text.size();
    auto value = [&](ushort u) { return u < 128 ? int(table[u]) : int(Other); };
    while (in != end) {
        // Whole groups of four characters, as long as the text runs without a break.
        if (bits == 0 && !padded) {
            const ushort *start = in;
            while (end - in >= 4) {
                const int a = value(in[0]), b = value(in[1]), c = value(in[2]), d = value(in[3]);
                if ((a | b | c | d) < 0)
                    break;
                const uint group = uint(a) << 18 | uint(b) << 12 | uint(c) << 6 | uint(d);
                out[n] = char(group >> 16);
                out[n + 1] = char(group >> 8);
                out[n + 2] = char(group);
                n += 3;
                in += 4;
            }
            characters += int(in - start);
            if (in == end)
                break;
        }
        const int v = value(*in++);
        if (v == Space)
            continue;
        if (v == Padding) {
            padded = true;
            continue;
        }
        if (v == Other || padded)
            return false;
        ++characters;
        buffer = (buffer << 6) | uint(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out[n++] = char(buffer >> bits);
            buffer &= (1u << bits) - 1;
        }
    }
    if (characters % 4 == 1)
        return false;
    result.truncate(n);
    *data = result;
    return true;
}

// A character of the base64 alphabet, padding included.
bool isBase64Char(ushort u)
{
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '+'
            || u == '/' || u == '=';
}

// Appends text escaped as XML character data (&, < and >) or, for an attribute value,
// also with quotation marks and white space as character references.
void appendEscaped(QString &out, const QString &text, bool attribute = false)
{
    const QChar *begin = text.constData();
    const QChar *end = begin + text.size();
    const QChar *run = begin;
    const QChar *p = begin;
#ifdef __SSE2__
    // Character data: skip eight characters at a time while none needs escaping.
    if (!attribute) {
        const __m128i amp = _mm_set1_epi16('&');
        const __m128i lt = _mm_set1_epi16('<');
        const __m128i gt = _mm_set1_epi16('>');
        for (; end - p >= 8; p += 8) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            const __m128i hit
                    = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(a, amp), _mm_cmpeq_epi16(a, lt)),
                                   _mm_cmpeq_epi16(a, gt));
            if (_mm_movemask_epi8(hit))
                break;
        }
    }
#endif
    for (; p != end; ++p) {
        const ushort u = p->unicode();
        if (u > '>')
            continue;
        QLatin1String entity;
        switch (u) {
        case '&':
            entity = QLatin1String("&amp;");
            break;
        case '<':
            entity = QLatin1String("&lt;");
            break;
        case '>':
            entity = QLatin1String("&gt;");
            break;
        case '"':
            entity = QLatin1String(attribute ? "&quot;" : nullptr);
            break;
        case '\t':
            entity = QLatin1String(attribute ? "&#9;" : nullptr);
            break;
        case '\n':
            entity = QLatin1String(attribute ? "&#10;" : nullptr);
            break;
        case '\r':
            entity = QLatin1String(attribute ? "&#13;" : nullptr);
            break;
        default:
            break;
        }
        if (entity.isNull())
            continue;
        out.append(run, int(p - run));
        out.append(entity);
        run = p + 1;
    }
    out.append(run, int(end - run));
}

// The book's stylesheet goes into the page's style element as it stands; only an
// end-tag opener could end that element early, so "</" is written as "<\/", which
// means the same in CSS.
QString styleText(const QString &text)
{
    QString result = text;
    return result.replace(QLatin1String("</"), QLatin1String("<\\/"));
}

} // namespace

class FbReadHandler::BaseHandler : public FbXmlHandler::NodeHandler
{
public:
    BaseHandler(FbReadHandler *owner, const QString &name)
        : NodeHandler(name)
        , m_owner(owner)
    { }

protected:
    FbMarkupWriter &writer() const { return m_owner->m_writer; }
    FbReadHandler *m_owner;
};

class FbReadHandler::RootHandler : public BaseHandler
{
public:
    RootHandler(FbReadHandler *owner, const QString &name)
        : BaseHandler(owner, name)
        , m_head(true)
    { }

    NodeHandler *createChild(const QString &name, const FbXmlAttributes &attributes) override;
    void addText(const QString &text) override;
    void finish(const QString &name) override;

private:
    void writeHead();

    QString m_style;
    bool m_head;
    QString m_early;
};

class FbReadHandler::StyleHandler : public BaseHandler
{
public:
    StyleHandler(FbReadHandler *owner, const QString &name, QString &style)
        : BaseHandler(owner, name)
        , m_style(style)
    { }

    ~StyleHandler() override
    {
        if (m_owner->m_stylesheet == this)
            m_owner->m_stylesheet = nullptr;
    }

    bool hasChild() const { return m_child != nullptr; }
    void addText(const QString &text) override { m_style.append(text); }
    void finish(const QString &) override { m_owner->m_stylesheet = nullptr; }

private:
    QString &m_style;
};

class FbReadHandler::TextHandler : public BaseHandler
{
public:
    TextHandler(FbReadHandler *owner, bool inParagraph, const QString &name,
                const FbXmlAttributes &attributes, const QString &tag, int kind);

    NodeHandler *createChild(const QString &name, const FbXmlAttributes &attributes) override;
    ~TextHandler() override;
    void addText(const QString &text) override;
    void finish(const QString &name) override;
    bool holdsParagraphContent() const override { return m_paragraph; }
    bool keepsSpace() const override { return m_keepSpace; }

private:
    void flushSpace();
    // Text and elements that stand straight in a table or a row, where the page
    // allows only rows and cells (anything else its parser moves out, ahead of the
    // table), go into a cell of their own, in a row of their own for a table: the
    // text stays where it was, in a form the book's schema allows.
    bool isStray(const QString &name) const;
    // The cell stray content goes into; `element` names stray content that is an element.
    TextHandler *strayCell(const QString &element = QString(), bool report = true);
    void closeStray();
    // The name an attribute of the book has in the page.
    static QString pageAttribute(const FbXmlAttributes &attributes, int i, int kind);
    // Of the outer paragraph: takes the attributes of a paragraph unwrapped into it
    // (`direct` when straight into it), those it has none of by name. When both have
    // an id, and the unwrapped one stands straight in it, the outer element is ended
    // and one of its kind with the inner attributes begins: true then.
    bool adoptAttributes(const FbXmlAttributes &attributes, bool direct);
    // The element has content, and so has the one it is unwrapped into.
    void markContent();

    const QString m_tag;
    bool m_empty;
    // Inside a paragraph (this element or one around it is paragraph-level).
    const bool m_paragraph;
    // The outermost paragraph-level element: white space at its ends means nothing.
    const bool m_outer;
    // A word break not written yet: it is written only when more content follows,
    // so that a paragraph holding nothing but white space still counts as empty.
    bool m_space;
    // For an unwrapped paragraph, the element whose content it is.
    TextHandler *m_unwrappedInto = nullptr;
    // Of a table or a row: the row or cell open for stray content.
    TextHandler *m_stray = nullptr;
    // Of the outer paragraph: the attributes written on it, under their page names.
    QVector<QPair<QString, QString>> m_attributes;
    // Code, or inside it: text is written exactly as it stands.
    bool m_keepSpace = false;
    // Of an inline element: its tag stands open in m_inline; of a link: it is open.
    bool m_openInline = false;
    bool m_link = false;
    // Of the outer paragraph: an empty line inside it ends it and a new one of its kind
    // goes on; where in m_inline that one begins, and the length of its start tag.
    int m_splitAt = -1;
    int m_splitTag = 0;
    // Of the outer paragraph: ends it where an empty line stands inside it, when no
    // inline element is open; false when it cannot.
    bool splitAt(const FbXmlAttributes &emptyLine);
};

class FbReadHandler::BinaryHandler : public BaseHandler
{
public:
    BinaryHandler(FbReadHandler *owner, const QString &name, const FbXmlAttributes &attributes)
        : BaseHandler(owner, name)
    {
        if (owner->m_locator) {
            m_row = owner->m_locator->lineNumber();
            m_column = owner->m_locator->columnNumber();
        }
        for (int i = 0; i < attributes.count(); ++i) {
            const QString local = localPart(attributes, i);
            if (local == QLatin1String("id") && m_id.isNull())
                m_id = attributes.value(i);
            else if (local == QLatin1String("content-type") && m_type.isNull())
                m_type = attributes.value(i).isNull() ? QStringLiteral("") : attributes.value(i);
        }
    }

    ~BinaryHandler() override
    {
        if (m_owner->m_binary == this)
            m_owner->m_binary = nullptr;
    }

    bool hasChild() const { return m_child != nullptr; }
    void addText(const QString &text) override { m_text.append(text); }
    // A comment inside the base64 text is kept with the number of base64 characters
    // before it, so that it can be put back at the same place of the same bytes.
    void addComment(const QString &text)
    {
        for (const QChar *p = m_text.constData() + m_counted,
                         *end = m_text.constData() + m_text.size();
             p != end; ++p) {
            if (isBase64Char(p->unicode()))
                ++m_characters;
        }
        m_counted = m_text.size();
        m_comments.append({m_characters, text});
    }
    void finish(const QString &) override
    {
        m_owner->m_binary = nullptr;
        if (m_id.isEmpty())
            return;
        const QString &text = m_text;
        Binary binary{m_id, QByteArray(), m_type, QString(), m_comments, m_row, m_column};
        if (!decodeBase64(text, &binary.data)) {
            // Decoding would make up bytes the book does not hold: the text is kept as
            // it stands, to be written back so.
            binary.text = text;
            emit m_owner->warning(m_row, m_column,
                                  tr("The picture \"%1\" is not valid base64; its text is kept "
                                     "as it stands, and it cannot be shown.")
                                          .arg(m_id));
        }
        m_owner->addBinary(binary);
        m_text.clear();
    }

private:
    QString m_id;
    // The declared content-type; null when the element has none.
    QString m_type;
    QString m_text;
    FbBinaryComments m_comments;
    // How much of m_text has been counted, and how many base64 characters it holds.
    int m_counted = 0;
    int m_characters = 0;
    int m_row = 0;
    int m_column = 0;
};

FbXmlHandler::NodeHandler *
FbReadHandler::RootHandler::createChild(const QString &name, const FbXmlAttributes &attributes)
{
    switch (rootKind(name)) {
    case RootStyle:
        m_owner->m_stylesheet = new StyleHandler(m_owner, name, m_style);
        return m_owner->m_stylesheet;
    case RootBinary:
        m_owner->m_binary = new BinaryHandler(m_owner, name, attributes);
        return m_owner->m_binary;
    default:
        if (m_head) {
            writeHead();
            m_head = false;
        }
        return new TextHandler(m_owner, false, name, attributes, QStringLiteral("fb:") + name,
                               textKind(name));
    }
}

void FbReadHandler::RootHandler::addText(const QString &text)
{
    // Text straight in the root belongs to no element of the book, yet it is text of
    // the book: it stays between the root's children, where the page body stands
    // for the root.
    if (text == QLatin1String(" "))
        return;
    // Before the first child the head is not written yet (a stylesheet may follow):
    // such text waits for the start of the page body.
    if (m_head)
        m_early.append(text);
    else
        m_owner->writeText(text);
}

void FbReadHandler::RootHandler::finish(const QString &)
{
    if (m_head && !m_early.isEmpty()) {
        writeHead();
        m_head = false;
    }
    if (!m_head)
        writer().writeEndElement();
    m_owner->m_afterRoot = true;
    m_owner->addDuplicates();
}

void FbReadHandler::RootHandler::writeHead()
{
    FbMarkupWriter &w = writer();
    w.writeStartElement(QStringLiteral("head"));
    for (const QString &src :
         {QStringLiteral("qrc:/js/jquery.js"), QStringLiteral("qrc:/js/location.js")}) {
        w.writeStartElement(QStringLiteral("script"));
        w.writeAttribute(QStringLiteral("type"), QStringLiteral("text/javascript"));
        w.writeAttribute(QStringLiteral("src"), src);
        w.writeCharacters(QString());
        w.writeEndElement();
    }
    if (!m_style.isEmpty()) {
        w.writeStartElement(QStringLiteral("style"));
        w.writeAttribute(QStringLiteral("type"), QStringLiteral("text/css"));
        w.writeAttribute(QStringLiteral("id"), QStringLiteral("origin"));
        // The page is parsed as HTML, where a style element's text is not unescaped:
        // it is written raw (writeDTD writes its argument unchanged, and without
        // formatting adds no line breaks around it).
        w.setAutoFormatting(false);
        w.writeDTD(styleText(m_style));
        w.writeEndElement();
        w.setAutoFormatting(true);
    }
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("body"));
    if (!m_early.isEmpty()) {
        m_owner->writeText(m_early);
        m_early.clear();
    }
}

FbReadHandler::TextHandler::TextHandler(FbReadHandler *owner, bool inParagraph, const QString &name,
                                        const FbXmlAttributes &attributes, const QString &tag,
                                        int kind)
    : BaseHandler(owner, name)
    , m_tag(tag)
    , m_empty(true)
    , m_paragraph(inParagraph || isParagraphKind(kind, name))
    , m_outer(m_paragraph && !inParagraph)
    , m_space(false)
{
    // An unwrapped paragraph writes no element of its own (see createChild).
    if (m_tag.isEmpty())
        return;
    FbMarkupWriter &w = writer();
    QString *inner = inParagraph ? &m_owner->m_inline : nullptr;
    if (inner) {
        inner->append(QLatin1Char('<'));
        inner->append(m_tag);
    } else {
        w.writeStartElement(m_tag);
    }
    auto attribute = [&](const QString &attr, const QString &value) {
        if (!inner) {
            w.writeAttribute(attr, value);
            return;
        }
        inner->append(QLatin1Char(' '));
        inner->append(attr);
        inner->append(QLatin1String("=\""));
        appendEscaped(*inner, value, true);
        inner->append(QLatin1Char('"'));
    };
    for (int i = 0; i < attributes.count(); ++i) {
        const QString attr = pageAttribute(attributes, i, kind);
        attribute(attr, attributes.value(i));
        if (m_outer)
            m_attributes.append({attr, attributes.value(i)});
    }
    if (m_tag == QLatin1String("p")
        && (name == QLatin1String("text-author") || name == QLatin1String("subtitle"))) {
        attribute(QStringLiteral("fb:class"), name);
        if (m_outer)
            m_attributes.append({QStringLiteral("fb:class"), name});
    }
    if (inner) {
        inner->append(QLatin1Char('>'));
        m_openInline = true;
        ++m_owner->m_openInline;
    }
    if (kind == KindLink) {
        m_link = true;
        ++m_owner->m_links;
    }
    if (m_outer) {
        m_owner->enterParagraph();
        m_owner->m_outerParagraph = this;
    }
}

QString FbReadHandler::TextHandler::pageAttribute(const FbXmlAttributes &attributes, int i,
                                                  int kind)
{
    QString attr = attributes.qName(i);
    const bool href = localPart(attributes, i) == QLatin1String("href");
    if (href && kind == KindLink)
        attr = QStringLiteral("href");
    else if (href && kind == KindImage)
        attr = QStringLiteral("src");
    else if (attr == QLatin1String("style"))
        attr = styleAttribute();
    return safeAttributeName(attr, attributes.value(i));
}

bool FbReadHandler::TextHandler::adoptAttributes(const FbXmlAttributes &attributes, bool direct)
{
    // Only the start tag of the outer paragraph has been written so far (its content
    // waits in m_inline), so attributes can still be added to it.
    QVector<QPair<QString, QString>> fresh;
    QVector<QPair<QString, QString>> conflicts;
    for (int i = 0; i < attributes.count(); ++i) {
        const QString attr = pageAttribute(attributes, i, KindParag);
        const QString value = attributes.value(i);
        auto known = std::find_if(
                m_attributes.cbegin(), m_attributes.cend(),
                [&attr](const QPair<QString, QString> &a) { return a.first == attr; });
        if (known == m_attributes.cend())
            fresh.append({attr, value});
        else if (known->second != value)
            conflicts.append({attr, value});
    }
    auto addFresh = [&]() {
        for (const auto &a : qAsConst(fresh)) {
            writer().writeAttribute(a.first, a.second);
            m_attributes.append(a);
        }
    };
    if (conflicts.isEmpty()) {
        addFresh();
        return false;
    }
    const bool hasId = std::any_of(
            conflicts.cbegin(), conflicts.cend(),
            [](const QPair<QString, QString> &a) { return a.first == QLatin1String("id"); });
    if (hasId && direct && m_tag == QLatin1String("p")) {
        // Both have an id, and either may be the target of a link: the outer element
        // ends here, and one of its kind carrying the inner one's attributes goes on
        // with the content, so both ids stay on elements a link can lead to.
        QVector<QPair<QString, QString>> next = conflicts + fresh;
        for (const auto &a : qAsConst(m_attributes)) {
            if (std::none_of(next.cbegin(), next.cend(),
                             [&a](const QPair<QString, QString> &b) { return a.first == b.first; }))
                next.append(a);
        }
        FbMarkupWriter &w = writer();
        if (!m_owner->m_inline.isEmpty()) {
            w.writeDTD(m_owner->m_inline);
            m_owner->m_inline.clear();
        }
        if (m_empty)
            w.writeCharacters(QString());
        w.writeEndElement();
        w.writeStartElement(m_tag);
        for (const auto &a : qAsConst(next))
            w.writeAttribute(a.first, a.second);
        m_attributes = next;
        m_empty = true;
        return true;
    }
    // Attributes the outer element has already, with another value: the outer one's
    // stays, and the user is told what could not be kept.
    addFresh();
    for (const auto &a : qAsConst(conflicts)) {
        if (m_owner->m_locator)
            emit m_owner->warning(m_owner->m_locator->lineNumber(),
                                  m_owner->m_locator->columnNumber(),
                                  tr("A paragraph inside another one has the attribute %1=\"%2\", "
                                     "which the outer element has with another value; the outer "
                                     "one's value is kept.")
                                          .arg(a.first, a.second));
    }
    return false;
}

FbReadHandler::TextHandler::~TextHandler()
{
    if (m_openInline)
        --m_owner->m_openInline;
    if (m_link)
        --m_owner->m_links;
    delete m_stray;
    if (m_owner->m_outerParagraph == this)
        m_owner->m_outerParagraph = nullptr;
}

bool FbReadHandler::TextHandler::splitAt(const FbXmlAttributes &emptyLine)
{
    // The paragraph's content is markup in m_inline until it ends, so the split is
    // written there: "</p>", the empty line, and the start tag of the second half with
    // the attributes of the first but its id. A first half without content stands for
    // the empty line itself; an empty second half is taken back when the paragraph
    // ends (see finish).
    if (m_tag != QLatin1String("p") || m_owner->m_openInline > 0)
        return false;
    QString &markup = m_owner->m_inline;
    if (m_empty && m_splitAt < 0 && m_attributes.isEmpty())
        markup.append(QLatin1String("<br/>"));
    markup.append(QLatin1String("</p>"));
    if (!m_empty) {
        markup.append(QLatin1String("<p"));
        for (int i = 0; i < emptyLine.count(); ++i) {
            markup.append(QLatin1Char(' '));
            markup.append(pageAttribute(emptyLine, i, KindParag));
            markup.append(QLatin1String("=\""));
            appendEscaped(markup, emptyLine.value(i), true);
            markup.append(QLatin1Char('"'));
        }
        markup.append(QLatin1String("></p>"));
    }
    const int start = markup.size();
    markup.append(QLatin1String("<p"));
    QVector<QPair<QString, QString>> kept;
    for (const auto &a : qAsConst(m_attributes)) {
        if (a.first == QLatin1String("id"))
            continue;
        kept.append(a);
        markup.append(QLatin1Char(' '));
        markup.append(a.first);
        markup.append(QLatin1String("=\""));
        appendEscaped(markup, a.second, true);
        markup.append(QLatin1Char('"'));
    }
    markup.append(QLatin1Char('>'));
    m_attributes = kept;
    m_splitAt = start;
    m_splitTag = markup.size() - start;
    m_empty = true;
    m_space = false;
    return true;
}

bool FbReadHandler::TextHandler::isStray(const QString &name) const
{
    if (m_tag == QLatin1String("tr"))
        return name != QLatin1String("td") && name != QLatin1String("th");
    if (m_tag == QLatin1String("table"))
        return name != QLatin1String("tr") && name != QLatin1String("col")
                && name != QLatin1String("td") && name != QLatin1String("th");
    return false;
}

FbReadHandler::TextHandler *FbReadHandler::TextHandler::strayCell(const QString &element,
                                                                  bool report)
{
    if (!m_stray) {
        // A table's stray content gets a row and, in it, a cell: one repair, told once.
        if (report && m_owner->m_locator)
            emit m_owner->warning(
                    m_owner->m_locator->lineNumber(), m_owner->m_locator->columnNumber(),
                    element.isEmpty()
                            ? tr("Text stands straight in a table, outside its cells; it is "
                                 "put into a cell of its own.")
                            : tr("The element <%1> stands straight in a table, outside its "
                                 "cells; it is put into a cell of its own.")
                                      .arg(element));
        m_empty = false;
        const bool row = m_tag == QLatin1String("table");
        const QString tag = row ? QStringLiteral("tr") : QStringLiteral("td");
        m_stray = new TextHandler(m_owner, m_paragraph, tag, FbXmlAttributes(), tag, KindTable);
    }
    return m_tag == QLatin1String("table") ? m_stray->strayCell(element, false) : m_stray;
}

void FbReadHandler::TextHandler::closeStray()
{
    if (!m_stray)
        return;
    m_stray->closeStray();
    m_stray->finish(m_stray->m_tag);
    delete m_stray;
    m_stray = nullptr;
}

FbXmlHandler::NodeHandler *
FbReadHandler::TextHandler::createChild(const QString &name, const FbXmlAttributes &attributes)
{
    if (isStray(name))
        return strayCell(name)->createChild(name, attributes);
    closeStray();
    const int kind = textKind(name);
    if (kind == KindLink && m_owner->m_links > 0 && m_owner->m_locator)
        emit m_owner->warning(m_owner->m_locator->lineNumber(), m_owner->m_locator->columnNumber(),
                              tr("A link stands inside another link, which the text view cannot "
                                 "hold: the outer link ends where the inner one begins, and what "
                                 "follows the inner link is no longer part of a link."));
    if (m_paragraph && kind == KindParag && name == QLatin1String("empty-line")) {
        TextHandler *outer = m_owner->m_outerParagraph;
        const bool split = outer && outer->splitAt(attributes);
        if (m_owner->m_locator)
            emit m_owner->warning(m_owner->m_locator->lineNumber(),
                                  m_owner->m_locator->columnNumber(),
                                  split ? tr("An empty line stands inside a paragraph; the "
                                             "paragraph is split in two there.")
                                        : tr("An empty line stands inside a paragraph, within "
                                             "an inline element; it is left out, and a space "
                                             "keeps the words apart."));
        if (split) {
            // Anything inside the empty line (it should hold nothing) goes on in the
            // second half.
            auto inner = new TextHandler(m_owner, true, name, FbXmlAttributes(), QString(), kind);
            inner->m_unwrappedInto = outer;
            inner->m_keepSpace = m_keepSpace;
            m_space = false;
            return inner;
        }
    }
    if (m_paragraph && kind == KindParag) {
        // A paragraph inside a paragraph (<text-author><p>X</p></text-author>, found in
        // real books) cannot be one in the page, where it would end the outer one and
        // take its text away: its content becomes the outer element's, a space keeping
        // apart the words where two such paragraphs meet.
        auto inner = new TextHandler(m_owner, true, name, attributes, QString(), kind);
        inner->m_unwrappedInto = this;
        inner->m_keepSpace = m_keepSpace;
        // Its attributes (an id a link may lead to) go to the outer paragraph.
        TextHandler *outer = m_owner->m_outerParagraph;
        if (outer && outer->adoptAttributes(attributes, outer == this)) {
            // A new element of the outer one's kind begins with this content.
            m_space = false;
            return inner;
        }
        // The edges of a paragraph separate words: a word break stands between it and
        // the content before it (and after it, see finish), in an inline element of a
        // paragraph with content too. It is written only if more content comes.
        inner->m_space = m_space || !m_empty || (outer && outer != this && !outer->m_empty);
        m_space = false;
        return inner;
    }
    flushSpace();
    markContent();
    auto child = new TextHandler(m_owner, m_paragraph, name, attributes, pageTag(name, kind), kind);
    child->m_keepSpace = m_keepSpace || kind == KindCode;
    return child;
}

void FbReadHandler::TextHandler::addText(const QString &text)
{
    if (m_keepSpace) {
        // White space of code is its content, a run of spaces and a line break too.
        flushSpace();
        m_owner->writeText(text);
        markContent();
        return;
    }
    if (isStray(QString())) {
        if (text != QLatin1String(" "))
            strayCell()->addText(text);
        return;
    }
    if (text == QLatin1String(" ")) {
        // At the start of a paragraph (an unwrapped one too) white space means nothing.
        if (!((m_outer || m_tag.isEmpty()) && m_empty))
            m_space = true;
        return;
    }
    flushSpace();
    m_owner->writeText(text);
    markContent();
}

void FbReadHandler::TextHandler::markContent()
{
    m_empty = false;
    if (m_unwrappedInto)
        m_unwrappedInto->markContent();
}

void FbReadHandler::TextHandler::flushSpace()
{
    if (!m_space)
        return;
    // One word break: none after text that ends with one already.
    if (!(m_owner->m_paragraphDepth > 0 && m_owner->m_inline.endsWith(QLatin1Char(' '))))
        m_owner->writeText(QStringLiteral(" "));
    m_space = false;
    markContent();
}

void FbReadHandler::TextHandler::finish(const QString &name)
{
    closeStray();
    // White space at the end of an unwrapped paragraph ends a paragraph: no content.
    // A word break follows it, written only if more content comes.
    if (m_tag.isEmpty()) {
        // A word break it did not write yet (it got no content) is the outer one's.
        if (m_unwrappedInto && (!m_empty || m_space))
            m_unwrappedInto->m_space = true;
        return;
    }
    if (!m_outer)
        flushSpace();
    if (m_paragraph && !m_outer) {
        QString &inner = m_owner->m_inline;
        if (m_empty && name == QLatin1String("p"))
            inner.append(QLatin1String("<br/>"));
        inner.append(QLatin1String("</"));
        inner.append(m_tag);
        inner.append(QLatin1Char('>'));
        return;
    }
    FbMarkupWriter &w = writer();
    if (m_outer && m_empty && m_splitAt >= 0
        && m_splitAt + m_splitTag == m_owner->m_inline.size()) {
        // Nothing after the last empty line: the second half is not made, and the end
        // tag written below ends the empty line.
        m_owner->m_inline.truncate(m_splitAt);
        if (m_owner->m_inline.endsWith(QLatin1String("></p>")))
            m_owner->m_inline.chop(4);
    }
    if (m_outer && !m_owner->m_inline.isEmpty()) {
        // writeDTD writes its argument unchanged; with formatting off (inside a
        // paragraph) it adds no line breaks.
        w.writeDTD(m_owner->m_inline);
        m_owner->m_inline.clear();
    }
    if (m_empty) {
        if (name == QLatin1String("p"))
            w.writeEmptyElement(QStringLiteral("br"));
        else
            w.writeCharacters(QString());
    }
    w.writeEndElement();
    if (m_outer) {
        m_owner->leaveParagraph();
        if (m_owner->m_outerParagraph == this)
            m_owner->m_outerParagraph = nullptr;
    }
}

FbReadHandler::FbReadHandler(FbMarkupWriter &writer)
    : m_writer(writer)
{
    // Formatting starts after the html tag, so that the page does not begin with a
    // line break.
    m_writer.setAutoFormattingIndent(2);
    m_writer.writeStartElement(QStringLiteral("html"));
    m_writer.setAutoFormatting(true);
}

FbReadHandler::~FbReadHandler()
{
    m_writer.writeEndElement();
    // A document that ends inside an element leaves its handlers open; they reach
    // back into this converter as they go.
    deleteHandlers();
}

FbXmlHandler::NodeHandler *FbReadHandler::makeRootHandler(const QString &name,
                                                          const FbXmlAttributes &)
{
    if (name == QLatin1String("fictionbook"))
        return new RootHandler(this, name);
    m_errorText = tr("The file is not an FB2 file.");
    return nullptr;
}

bool FbReadHandler::processingInstruction(const QString &target, const QString &data)
{
    // The parser reports the XML declaration as one; the writer writes its own.
    if (target.compare(QLatin1String("xml"), Qt::CaseInsensitive) == 0)
        return true;
    // Before the root the page has no place for it (the document type is not kept
    // either).
    if (!m_root) {
        const int row = m_locator ? m_locator->lineNumber() : 0;
        const int column = m_locator ? m_locator->columnNumber() : 0;
        emit warning(row, column,
                     tr("The processing instruction \"%1\" before the root element is not "
                        "kept.")
                             .arg(target));
        return true;
    }
    return addComment(pageInstruction(target, data));
}

bool FbReadHandler::comment(const QString &text)
{
    return addComment(pageComment(text));
}

bool FbReadHandler::addComment(const QString &text)
{
    // An XML comment may begin with ">" or "->", which the page's HTML parser takes
    // as the end of the comment, so that the rest of it would become live markup.
    QString safe = text;
    if (safe.startsWith(QLatin1Char('>')) || safe.startsWith(QLatin1String("->")))
        safe.prepend(QLatin1Char(' '));
    // Comments after the root stand after the page body. White space there would put
    // the HTML parser back into the body, and the comments with it, so nothing is
    // indented from the first of them on.
    if (m_afterRoot)
        m_writer.setAutoFormatting(false);
    if (m_binary && !m_binary->hasChild()) {
        // It stays inside the binary, where the writer puts it back.
        m_binary->addComment(text);
    } else if (m_paragraphDepth > 0) {
        m_inline.append(QLatin1String("<!--"));
        m_inline.append(safe);
        m_inline.append(QLatin1String("-->"));
    } else if (m_afterText) {
        // A comment inside the text of an element of the description (in the middle
        // of a word, even): it follows the text directly, and so does what comes after
        // it, so that no line break becomes a space of the text.
        m_writer.writeComment(safe);
        m_writer.writeCharacters(QString());
    } else {
        m_writer.writeComment(safe);
    }
    return true;
}

bool FbReadHandler::startElement(const QString &namespaceURI, const QString &localName,
                                 const QString &qName, const FbXmlAttributes &attributes)
{
    if (QThread::currentThread()->isInterruptionRequested()) {
        m_errorText = tr("Reading was cancelled.");
        return false;
    }
    m_afterText = false;
    // Every open element is one handler of the chain, walked recursively.
    if (++m_depth > maxDepth) {
        m_errorText = depthMessage();
        return false;
    }
    const FbXmlAttributes declared = withDeclarations(namespaceURI, qName, attributes);
    return FbXmlHandler::startElement(namespaceURI, localName, qName, declared);
}

FbXmlAttributes FbReadHandler::withDeclarations(const QString &namespaceURI, const QString &qName,
                                                const FbXmlAttributes &attributes)
{
    // The page keeps no namespace declaration, so an element whose name, or that of an
    // attribute, has a prefix of its own carries the declaration of that prefix, as an
    // attribute kept like any other: wherever the page moves the element, the saved
    // name stays bound. The writer binds "l" to XLink on the root itself, and "xml" is
    // bound in every document.
    bool prefixed = qName.contains(QLatin1Char(':'));
    for (int i = 0; !prefixed && i < attributes.count(); ++i)
        prefixed = attributes.qName(i).contains(QLatin1Char(':'));
    if (!prefixed)
        return attributes;
    FbXmlAttributes result;
    QSet<QString> prefixes;
    auto declare = [&](const QString &name, const QString &uri) {
        const int colon = name.indexOf(QLatin1Char(':'));
        if (colon <= 0 || uri.isEmpty())
            return;
        const QString prefix = name.left(colon);
        if (prefix == QLatin1String("l") || prefix == QLatin1String("xml")
            || prefix == QLatin1String("xmlns") || prefixes.contains(prefix))
            return;
        prefixes.insert(prefix);
        const QString declaration = QStringLiteral("xmlns:") + prefix;
        result.append(declaration, QString(), declaration, uri);
    };
    declare(qName, namespaceURI);
    // The link of a link or a picture is written back as l:href, whatever its prefix.
    const QString local = qName.mid(qName.indexOf(QLatin1Char(':')) + 1);
    const bool linking = local == QLatin1String("a") || local == QLatin1String("image");
    for (int i = 0; i < attributes.count(); ++i) {
        if (linking && localPart(attributes, i) == QLatin1String("href"))
            continue;
        declare(attributes.qName(i), attributes.uri(i));
    }
    if (prefixes.isEmpty())
        return attributes;
    FbXmlAttributes all = attributes;
    for (int i = 0; i < result.count(); ++i)
        all.append(result.qName(i), result.uri(i), result.localName(i), result.value(i));
    return all;
}

QString FbReadHandler::depthMessage()
{
    return tr("The elements are nested more than %1 levels deep.").arg(maxDepth);
}

bool FbReadHandler::endElement(const QString &namespaceURI, const QString &localName,
                               const QString &qName)
{
    --m_depth;
    m_afterText = false;
    return FbXmlHandler::endElement(namespaceURI, localName, qName);
}

bool FbReadHandler::internalEntityDecl(const QString &name, const QString &value)
{
    m_entities.insert(name, value.size());
    return true;
}

bool FbReadHandler::startEntity(const QString &name)
{
    m_expanded += m_entities.value(name);
    if (m_expanded <= maxExpansion)
        return true;
    m_errorText = tr("The entities of the document expand to more than %1 characters.")
                          .arg(maxExpansion);
    return false;
}

bool FbReadHandler::characters(const QString &text)
{
    if (m_binary && !m_binary->hasChild()) {
        m_binary->addText(text);
        return true;
    }
    // The stylesheet is the book's CSS: its line breaks and spaces are kept as written.
    if (m_stylesheet && !m_stylesheet->hasChild()) {
        m_stylesheet->addText(text);
        return true;
    }
    return FbXmlHandler::characters(text);
}

bool FbReadHandler::skippedEntity(const QString &name)
{
    m_errorText = tr("The entity \"%1\" is not declared or is external; it is not read.").arg(name);
    return false;
}

QString FbReadHandler::safeAttributeName(const QString &name, const QString &value)
{
    const QString local = name.mid(name.lastIndexOf(QLatin1Char(':')) + 1).toLower();
    // Attributes whose value the page may load or follow as a URL.
    static const QSet<QString> urls = {
            QStringLiteral("href"),   QStringLiteral("src"),        QStringLiteral("background"),
            QStringLiteral("action"), QStringLiteral("formaction"), QStringLiteral("lowsrc"),
            QStringLiteral("dynsrc"), QStringLiteral("poster"),     QStringLiteral("data"),
    };
    bool unsafe = local.startsWith(QLatin1String("on"));
    if (!unsafe && urls.contains(local))
        unsafe = isScriptUrl(value);
    return unsafe ? QStringLiteral("fb:unsafe-") + name : name;
}

void FbReadHandler::writeText(const QString &text)
{
    // The content of a paragraph is collected as markup here and written as a whole,
    // after the paragraph's own start tag and attributes, which may still change.
    if (m_paragraphDepth > 0) {
        appendEscaped(m_inline, text);
    } else {
        m_writer.writeCharacters(text);
        m_afterText = true;
    }
}

void FbReadHandler::setDocumentLocator(FbXmlLocator *locator)
{
    m_locator = locator;
}

void FbReadHandler::addBinary(const Binary &binary)
{
    // The first binary of an id is the one a reader shows for it; a later one of the
    // same id waits for the end, when every id of the book is known.
    if (m_binaryIds.contains(binary.id)) {
        m_duplicates.append(binary);
        return;
    }
    m_binaryIds.insert(binary.id);
    emitBinary(binary.id, binary);
}

void FbReadHandler::emitBinary(const QString &id, const Binary &binary)
{
    emit this->binary(id, binary.data);
    if (!binary.type.isNull())
        emit binaryContentType(id, binary.type);
    if (!binary.text.isNull())
        emit binaryText(id, binary.text);
    for (const FbBinaryComment &comment : binary.comments)
        emit binaryComment(id, comment.offset, comment.text);
}

void FbReadHandler::addDuplicates()
{
    for (const Binary &duplicate : qAsConst(m_duplicates)) {
        // "cover.jpg" becomes "cover_1.jpg", still a valid id of the schema.
        const QString &id = duplicate.id;
        const int dot = id.lastIndexOf(QLatin1Char('.'));
        const QString base = dot > 0 ? id.left(dot) : id;
        const QString suffix = dot > 0 ? id.mid(dot) : QString();
        QString fresh;
        for (int n = 1; fresh.isEmpty() || m_binaryIds.contains(fresh); ++n)
            fresh = base + QLatin1Char('_') + QString::number(n) + suffix;
        m_binaryIds.insert(fresh);
        emit warning(duplicate.row, duplicate.column,
                     tr("Another picture already has the id \"%1\"; this one is kept as \"%2\" "
                        "among the pictures of the book, and is saved with the book once the "
                        "text shows it.")
                             .arg(id, fresh));
        emitBinary(fresh, duplicate);
    }
    m_duplicates.clear();
}

void FbReadHandler::enterParagraph()
{
    if (m_paragraphDepth++ == 0)
        m_writer.setAutoFormatting(false);
}

void FbReadHandler::leaveParagraph()
{
    if (--m_paragraphDepth == 0)
        m_writer.setAutoFormatting(true);
}
