#include "fbsaxhandler.h"

int FbXmlAttributes::index(const QString &qName) const
{
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).qName == qName)
            return i;
    }
    return -1;
}

QString FbXmlAttributes::value(const QString &qName) const
{
    const int i = index(qName);
    return i < 0 ? QString() : m_items.at(i).value;
}

FbXmlLocator::~FbXmlLocator() = default;

FbSaxHandler::~FbSaxHandler() = default;

void FbSaxHandler::setDocumentLocator(FbXmlLocator *) { }

bool FbSaxHandler::startDocument()
{
    return true;
}

bool FbSaxHandler::endDocument()
{
    return true;
}

bool FbSaxHandler::startPrefixMapping(const QString &, const QString &)
{
    return true;
}

bool FbSaxHandler::endPrefixMapping(const QString &)
{
    return true;
}

bool FbSaxHandler::startElement(const QString &, const QString &, const QString &,
                                const FbXmlAttributes &)
{
    return true;
}

bool FbSaxHandler::endElement(const QString &, const QString &, const QString &)
{
    return true;
}

bool FbSaxHandler::characters(const QString &)
{
    return true;
}

bool FbSaxHandler::processingInstruction(const QString &, const QString &)
{
    return true;
}

bool FbSaxHandler::skippedEntity(const QString &)
{
    return true;
}

bool FbSaxHandler::comment(const QString &)
{
    return true;
}

bool FbSaxHandler::startCDATA()
{
    return true;
}

bool FbSaxHandler::endCDATA()
{
    return true;
}

bool FbSaxHandler::startDTD(const QString &, const QString &, const QString &)
{
    return true;
}

bool FbSaxHandler::endDTD()
{
    return true;
}

bool FbSaxHandler::startEntity(const QString &)
{
    return true;
}

bool FbSaxHandler::endEntity(const QString &)
{
    return true;
}

bool FbSaxHandler::internalEntityDecl(const QString &, const QString &)
{
    return true;
}

bool FbSaxHandler::externalEntityDecl(const QString &, const QString &, const QString &)
{
    return true;
}

bool FbSaxHandler::warning(const FbXmlParseError &)
{
    return true;
}

bool FbSaxHandler::error(const FbXmlParseError &)
{
    return true;
}

bool FbSaxHandler::fatalError(const FbXmlParseError &)
{
    return false;
}

QString FbSaxHandler::errorString() const
{
    return QString();
}
