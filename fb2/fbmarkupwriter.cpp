/*
 * Builds XML text by appending to a string the caller owns, which must outlive the writer. A start
 * tag is left without its closing bracket until the next call shows whether attributes, content or
 * an end follows. Each writing method except writeAttribute therefore goes through
 * finishStartElement or settles the open tag itself. The stack of open names supplies the end tags
 * and the indentation depth.
 */
#include "fbmarkupwriter.h"

FbMarkupWriter::FbMarkupWriter(QString *out)
    : m_out(*out)
    , m_indent(4, QLatin1Char(' '))
{ }

void FbMarkupWriter::setAutoFormattingIndent(int spaces)
{
    // The sign picks the character: 2 gives two spaces per level, -1 one tab.
    m_indent = QString(qAbs(spaces), spaces >= 0 ? QLatin1Char(' ') : QLatin1Char('\t'));
}

bool FbMarkupWriter::finishStartElement(bool contents)
{
    // Read before it is overwritten, since callers decide on a line break by what preceded them.
    const bool hadSomethingWritten = m_wroteSomething;
    m_wroteSomething = contents;
    if (!m_inStartElement)
        return hadSomethingWritten;
    if (m_inEmptyElement) {
        m_out.append(QLatin1String("/>"));
        // An empty element gets no writeEndElement of its own, so its name leaves the stack here.
        m_tags.removeLast();
        m_lastWasStartElement = false;
    } else {
        m_out.append(QLatin1Char('>'));
    }
    m_inStartElement = m_inEmptyElement = false;
    return hadSomethingWritten;
}

void FbMarkupWriter::indent(int level)
{
    m_out.append(QLatin1Char('\n'));
    for (int i = 0; i < level; ++i)
        m_out.append(m_indent);
}

void FbMarkupWriter::writeStartElement(const QString &qualifiedName)
{
    // Text just before suppresses the break, so no white space is added to it. The depth is taken
    // before the new name is pushed: inside one open element the tag is indented one level.
    if (!finishStartElement(false) && m_autoFormatting)
        indent(m_tags.size());
    m_tags.append(qualifiedName);
    m_out.append(QLatin1Char('<'));
    m_out.append(qualifiedName);
    m_inStartElement = m_lastWasStartElement = true;
}

void FbMarkupWriter::writeEmptyElement(const QString &qualifiedName)
{
    writeStartElement(qualifiedName);
    m_inEmptyElement = true;
}

void FbMarkupWriter::writeAttribute(const QString &qualifiedName, const QString &value)
{
    // Valid only while the start tag is still open, that is, before any content.
    m_out.append(QLatin1Char(' '));
    m_out.append(qualifiedName);
    m_out.append(QLatin1String("=\""));
    appendEscaped(m_out, value, true);
    m_out.append(QLatin1Char('"'));
}

void FbMarkupWriter::writeCharacters(const QString &text)
{
    // Even empty text closes the start tag, so the element ends as <a></a> and not <a/>.
    finishStartElement();
    appendEscaped(m_out, text, false);
}

void FbMarkupWriter::writeComment(const QString &text)
{
    if (!finishStartElement(false) && m_autoFormatting)
        indent(m_tags.size());
    m_out.append(QLatin1String("<!--"));
    m_out.append(text);
    m_out.append(QLatin1String("-->"));
    m_inStartElement = m_lastWasStartElement = false;
}

void FbMarkupWriter::writeDTD(const QString &text)
{
    finishStartElement();
    if (m_autoFormatting)
        m_out.append(QLatin1Char('\n'));
    m_out.append(text);
    if (m_autoFormatting)
        m_out.append(QLatin1Char('\n'));
}

void FbMarkupWriter::writeEndElement()
{
    if (m_tags.isEmpty())
        return;
    // Nothing written since the start tag: the element is closed as an empty one.
    if (m_inStartElement && !m_inEmptyElement) {
        m_out.append(QLatin1String("/>"));
        m_lastWasStartElement = m_inStartElement = false;
        m_tags.removeLast();
        return;
    }
    // This may pop a pending empty element, so the stack is measured, and checked again,
    // afterwards.
    if (!finishStartElement(false) && !m_lastWasStartElement && m_autoFormatting)
        indent(m_tags.size() - 1);
    if (m_tags.isEmpty())
        return;
    m_lastWasStartElement = false;
    m_out.append(QLatin1String("</"));
    m_out.append(m_tags.constLast());
    m_out.append(QLatin1Char('>'));
    m_tags.removeLast();
}

void FbMarkupWriter::appendEscaped(QString &out, const QString &text, bool attribute)
{
    const QChar *begin = text.constData();
    const QChar *end = begin + text.size();
    const QChar *run = begin;
    for (const QChar *p = begin; p != end; ++p) {
        const ushort u = p->unicode();
        // Lets nearly all letters skip the switch.
        if (u > '>' && u < 0xfffe)
            continue;
        QLatin1String replacement;
        bool drop = false;
        switch (u) {
        case '<':
            replacement = QLatin1String("&lt;");
            break;
        case '>':
            replacement = QLatin1String("&gt;");
            break;
        case '&':
            replacement = QLatin1String("&amp;");
            break;
        case '"':
            replacement = QLatin1String("&quot;");
            break;
        case '\t':
            if (attribute)
                replacement = QLatin1String("&#9;");
            break;
        case '\n':
            if (attribute)
                replacement = QLatin1String("&#10;");
            break;
        case '\r':
            if (attribute)
                replacement = QLatin1String("&#13;");
            break;
        default:
            drop = u < 0x20 || u >= 0xfffe;
            break;
        }
        if (!drop && replacement.size() == 0)
            continue;
        // Copies the untouched stretch first: for "a<b" this appends "a", then "&lt;", and "b" is
        // left for the end. A dropped character has an empty replacement.
        out.append(run, int(p - run));
        out.append(replacement);
        run = p + 1;
    }
    if (run == begin)
        out.append(text);
    else
        out.append(run, int(end - run));
}
