#ifndef FBSAXREADER_H
#define FBSAXREADER_H

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

class FbSaxHandler;

// Parses the decoded text of a document with libxml2's SAX2 push parser and hands its
// events to an FbSaxHandler: namespace processing on, no xmlns attributes (their
// declarations come as prefix mappings), a locator, comments and CDATA, entity
// declarations and uses. Character data comes whole between two other events. The text
// goes to the parser in chunks, so that the handler sees the start of a book while the
// rest still waits.
//
// Safety: nothing is loaded from outside. No external subset, no external entity, no
// network (XML_PARSE_NONET); a reference to an undeclared or external entity ends the
// parse through the handler's skippedEntity(). Declared internal entities are expanded
// within libxml2's own limits, and the handler counts their uses.
//
// Names by namespace, not by prefix: an element or attribute of the FB2 namespace is
// reported by its local name, whatever prefix the book gives it (a book with prefixed FB2
// elements is warned about once, as it is written back with FB2 as the default
// namespace); an xlink attribute under any prefix is reported as "l:" and its local name,
// the prefix the writer declares; other names keep the prefix they are written with.
//
// The limits on a document's shape (FbReadLimits) are kept in the same pass: an element
// with too many attributes or too long a name, a run of text without white space too
// long, a paragraph with too many inline elements end the parse with a fatal error at
// the place.
//
// Parse errors are reported through the handler's fatalError() with the line and column
// and the words the reader has always had for them (which FbXmlError explains to the user). Where
// the text also breaks one of the limits (libxml2 refuses a name of megabytes itself),
// the limit's message is given instead, as it always was.
class FbSaxReader
{
    Q_DECLARE_TR_FUNCTIONS(FbSaxReader)

public:
    explicit FbSaxReader(FbSaxHandler *handler);
    ~FbSaxReader();

    // False after a fatal error, which the handler has been told of. `utf8`, when given,
    // is `text` in UTF-8 (the bytes of a book in UTF-8, a byte-order mark perhaps in
    // front): the parser reads them as they are instead of an encoding of the text, and
    // `text` may then be a null string.
    bool parse(const QString &text, const QByteArray &utf8 = QByteArray());

    // Characters of the text handed to the parser at a time: small enough that the
    // buffer of their UTF-8 is reused from the heap rather than mapped anew each time.
    static constexpr int chunkSize = 16 * 1024;

private:
    class Private;
    Private *d;
};

#endif // FBSAXREADER_H
