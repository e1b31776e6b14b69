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
    const QXmlAttributes atts = m_atts;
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
