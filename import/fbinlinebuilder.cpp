/*
 * Turns text runs, given with style bits, into nested DOM nodes under one paragraph element.
 * Callers add text, links, note references and pictures in reading order and then call finish(),
 * which trims the end. m_open is the stack of style elements still open, outermost first, and
 * m_lastText is the text node that further text may join. White space is settled across calls
 * through m_lastSpace and m_pendingSpace, so the result of a call depends on the calls before it.
 */
#include "fbinlinebuilder.h"

#include <QDomDocument>

namespace {

// The order styles nest in when several begin at once.
const struct
{
    int style;
    const char *tag;
} styleTags[] = {
        {FbInlineBuilder::Strong, "strong"},
        {FbInlineBuilder::Emphasis, "emphasis"},
        {FbInlineBuilder::Strike, "strikethrough"},
        {FbInlineBuilder::Sub, "sub"},
        {FbInlineBuilder::Sup, "sup"},
        {FbInlineBuilder::Code, "code"},
};

} // namespace

FbInlineBuilder::FbInlineBuilder(const QDomElement &paragraph)
    : m_root(paragraph)
{ }

bool FbInlineBuilder::isXmlChar(uint c)
{
    // Surrogates fall in a gap between these ranges, so half of a UTF-16 pair is refused and
    // callers must look for pairs first.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF)
            || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

QString FbInlineBuilder::xmlText(const QString &text)
{
    // Nothing is copied while every character so far is kept.
    QString clean;
    bool copying = false;
    // Copying begins at the first dropped character: for "a", 0x1, "b" it starts with "a" at index
    // 1 and then adds "b". A valid pair is two units, kept together and stepped over as one.
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool pair
                = c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const bool kept = pair || (isXmlChar(c.unicode()) && !c.isSurrogate());
        if (!kept && !copying) {
            clean = text.left(i);
            copying = true;
        } else if (kept && copying) {
            clean += c;
            if (pair)
                clean += text.at(i + 1);
        }
        if (pair)
            ++i;
    }
    return copying ? clean : text;
}

QDomElement FbInlineBuilder::base() const
{
    return m_link.isNull() ? m_root : m_link;
}

// Brings the open elements in line with the bits and returns the element to write into. Elements
// close from the first style that ends, along with those nested in it: with strong and emphasis
// open, asking for emphasis alone closes both and opens a new emphasis.
QDomElement FbInlineBuilder::styled(int styles)
{
    // Keep the open elements whose styles all go on; close the rest.
    int keep = 0;
    while (keep < m_open.size() && (styles & m_open.at(keep).style))
        ++keep;
    if (keep < m_open.size()) {
        m_open.resize(keep);
        m_lastText.clear();
    }
    int have = 0;
    for (const Open &open : qAsConst(m_open))
        have |= open.style;
    for (const auto &tag : styleTags) {
        if ((styles & tag.style) && !(have & tag.style)) {
            QDomElement parent = m_open.isEmpty() ? base() : m_open.last().element;
            QDomElement element = m_root.ownerDocument().createElement(QLatin1String(tag.tag));
            parent.appendChild(element);
            m_open.append({tag.style, element});
            m_lastText.clear();
        }
    }
    return m_open.isEmpty() ? base() : m_open.last().element;
}

void FbInlineBuilder::addText(const QString &text, int styles)
{
    QString clean;
    clean.reserve(text.size());
    const bool keepSpaces = styles & Code;
    for (int i = 0; i < text.size(); ++i) {
        uint c = text.at(i).unicode();
        if (text.at(i).isHighSurrogate() && i + 1 < text.size()
            && text.at(i + 1).isLowSurrogate()) {
            clean += text.at(i);
            clean += text.at(++i);
            m_lastSpace = false;
            continue;
        }
        if (!isXmlChar(c) || (c >= 0xD800 && c <= 0xDFFF))
            continue;
        // A no-break space is the author's and stays.
        const bool space
                = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029;
        // m_lastSpace carries over from the run before and starts as true, so spaces at the start
        // of a paragraph go and those on both sides of a run boundary become one.
        if (space && !keepSpaces) {
            if (m_lastSpace)
                continue;
            clean += QLatin1Char(' ');
            m_lastSpace = true;
        } else {
            clean += space ? QChar(QLatin1Char(' ')) : text.at(i);
            m_lastSpace = space;
        }
    }
    if (clean.isEmpty())
        return;
    if (clean.trimmed().isEmpty() && !m_hasContent)
        return;
    int current = 0;
    for (const Open &open : qAsConst(m_open))
        current |= open.style;
    // A space between runs of other styles waits for the next run, to go outside them.
    if (clean.trimmed().isEmpty() && styles != current) {
        // Bold "a", plain " ", bold "b" ends as one strong holding "a b", since the waiting space
        // is put in front of "b" when that run arrives.
        m_pendingSpace = true;
        return;
    }
    if (m_pendingSpace) {
        m_pendingSpace = false;
        if (!clean.startsWith(QLatin1Char(' ')))
            clean.prepend(QLatin1Char(' '));
    }
    // A run's leading space goes outside the styles that begin with the run.
    if (clean.startsWith(QLatin1Char(' ')) && clean.size() > 1 && !m_open.isEmpty()) {
        // This acts only when a style open now ends with this run: bold "a" then italic " b"
        // leaves the space between the strong and the emphasis element.
        if ((current & styles) != current) {
            QDomElement outer = styled(styles & current);
            outer.appendChild(m_root.ownerDocument().createTextNode(QStringLiteral(" ")));
            m_lastText.clear();
            clean.remove(0, 1);
        }
    }
    // White space between runs goes where the previous run ended.
    QDomElement parent = !clean.trimmed().isEmpty() ? styled(styles)
            : m_open.isEmpty()                      ? base()
                                                    : m_open.last().element;
    // Joining is right only while nothing follows that node in its parent; otherwise the text
    // would land before a later sibling.
    if (!m_lastText.isNull() && m_lastText.parentNode() == parent
        && parent.lastChild() == m_lastText) {
        m_lastText.appendData(clean);
    } else {
        m_lastText = m_root.ownerDocument().createTextNode(clean);
        parent.appendChild(m_lastText);
    }
    m_hasContent = true;
}

void FbInlineBuilder::beginLink(const QString &href)
{
    // The waiting space belongs where the last run ended, so it is written while m_open still
    // knows that place. The styles are then forgotten, as their elements lie outside the link and
    // must be opened again within it.
    flushSpace();
    endLink();
    m_open.clear();
    m_lastText.clear();
    m_link = m_root.ownerDocument().createElement(QStringLiteral("a"));
    m_link.setAttribute(QStringLiteral("l:href"), href);
    m_root.appendChild(m_link);
}

void FbInlineBuilder::endLink()
{
    if (m_link.isNull())
        return;
    // A link that got no text is no link.
    if (!m_link.hasChildNodes())
        m_root.removeChild(m_link);
    m_link = QDomElement();
    m_open.clear();
    m_lastText.clear();
}

void FbInlineBuilder::flushSpace()
{
    if (!m_pendingSpace)
        return;
    m_pendingSpace = false;
    QDomElement parent = m_open.isEmpty() ? base() : m_open.last().element;
    parent.appendChild(m_root.ownerDocument().createTextNode(QStringLiteral(" ")));
    m_lastText.clear();
}

void FbInlineBuilder::addNoteRef(const QString &id, const QString &text)
{
    flushSpace();
    const bool inLink = !m_link.isNull();
    // This handle keeps the href even if endLink() takes an empty link out of the tree, so the
    // link can be opened again behind the note. A link with a note in its middle becomes two, and
    // no a element holds another.
    QDomElement link = m_link;
    endLink();
    m_open.clear();
    m_lastText.clear();
    QDomElement a = m_root.ownerDocument().createElement(QStringLiteral("a"));
    a.setAttribute(QStringLiteral("l:href"), QLatin1Char('#') + id);
    a.setAttribute(QStringLiteral("type"), QStringLiteral("note"));
    a.appendChild(m_root.ownerDocument().createTextNode(text));
    m_root.appendChild(a);
    m_lastSpace = false;
    m_hasContent = true;
    if (inLink)
        beginLink(link.attribute(QStringLiteral("l:href")));
}

void FbInlineBuilder::addImage(const QString &id, int styles)
{
    flushSpace();
    QDomElement image = m_root.ownerDocument().createElement(QStringLiteral("image"));
    image.setAttribute(QStringLiteral("l:href"), QLatin1Char('#') + id);
    styled(styles).appendChild(image);
    m_lastText.clear();
    m_lastSpace = false;
    m_hasContent = true;
}

void FbInlineBuilder::finish()
{
    m_pendingSpace = false;
    endLink();
    m_open.clear();
    // The last text node of the paragraph, wherever it is nested.
    QDomNode node = m_root.lastChild();
    // When the paragraph ends with a picture this stops at a null node and nothing is trimmed.
    while (!node.isNull() && node.isElement())
        node = node.lastChild();
    if (node.isText()) {
        QDomText text = node.toText();
        QString data = text.data();
        while (data.endsWith(QLatin1Char(' ')))
            data.chop(1);
        if (data.isEmpty()) {
            QDomNode parent = text.parentNode();
            parent.removeChild(text);
        } else {
            text.setData(data);
        }
    }
    m_lastText.clear();
}
