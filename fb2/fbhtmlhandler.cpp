/*
 * Turns the reports of a page walk into SAX calls. Attributes are reported one at a time ahead of
 * their element, so they gather in a shared list until the element's start takes them all. Reports
 * come as single calls or as a flat list of strings, which is unpacked into those same calls in
 * order.
 */
#include "fbhtmlhandler.h"

FbHtmlHandler::FbHtmlHandler() { }

QString FbHtmlHandler::localName(const QString &name)
{
    const int colon = name.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? name : name.mid(colon + 1);
}

void FbHtmlHandler::onAttr(const QString &name, const QString &value)
{
    m_atts.append(name, QString(), localName(name), value);
}

void FbHtmlHandler::onNew(const QString &name)
{
    // Taken out first so that nothing the start tag triggers can see them again.
    const FbXmlAttributes atts = m_atts;
    m_atts.clear();
    startElement(QString(), localName(name), name, atts);
}

void FbHtmlHandler::onEnd(const QString &name)
{
    endElement(QString(), localName(name), name);
}

void FbHtmlHandler::onTxt(const QString &text)
{
    characters(text);
}

void FbHtmlHandler::onCom(const QString &text)
{
    comment(text);
}

void FbHtmlHandler::onBatch(const QStringList &events)
{
    const int count = events.size();
    // A kind without a value at the end of the list is ignored.
    for (int i = 0; i + 1 < count; i += 2) {
        const QString &kind = events.at(i);
        const QString &value = events.at(i + 1);
        // An empty kind becomes 0 and, like an unknown letter, is skipped together with its value.
        switch (kind.isEmpty() ? 0 : kind.at(0).unicode()) {
        case 'a':
            onAnchor(value.toInt());
            break;
        case 'f':
            onFocus(value.toInt());
            break;
        case 't':
            onTxt(value);
            break;
        case 'c':
            onCom(value);
            break;
        case '@':
            // An attribute takes three strings: with its kind at 4, the name is at 5 and the value
            // at 6, and the extra step makes the loop go on at 7. One cut off before its value is
            // dropped.
            if (i + 2 < count)
                onAttr(value, events.at(i + 2));
            ++i;
            break;
        case 'n':
            onNew(value);
            break;
        case 'e':
            onEnd(value);
            break;
        default:
            break;
        }
    }
}

void FbHtmlHandler::onAnchor(int offset)
{
    Q_UNUSED(offset)
}

void FbHtmlHandler::onFocus(int offset)
{
    Q_UNUSED(offset)
}
