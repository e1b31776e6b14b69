/*
 * Gives each SAX event a default that lets the parse go on, so a subclass overrides just what it
 * needs; only fatalError() answers false.
 */
#include "fbsaxhandler.h"

FbXmlLocator::~FbXmlLocator() = default;

FbSaxHandler::~FbSaxHandler() = default;

// Called before startDocument(); the reader owns the locator, which gives 0 for line and column
// once parse() has returned.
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

// Accepting does not save the parse: FbSaxReader fails right after this call. Returning false only
// puts errorString() in place of its message.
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

bool FbSaxHandler::internalEntityDecl(const QString &, const QString &)
{
    return true;
}

bool FbSaxHandler::externalEntityDecl(const QString &, const QString &, const QString &)
{
    return true;
}

// FbSaxReader ignores this result, so false does not stop the parse.
bool FbSaxHandler::warning(const FbXmlParseError &)
{
    return true;
}

bool FbSaxHandler::error(const FbXmlParseError &)
{
    return true;
}

// FbSaxReader::parse() returns false after this whatever the result.
bool FbSaxHandler::fatalError(const FbXmlParseError &)
{
    return false;
}

// Passed to fatalError() when a callback refuses, so without an override that message is empty.
QString FbSaxHandler::errorString() const
{
    return QString();
}
