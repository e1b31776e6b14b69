#ifndef FBREADLIMITS_H
#define FBREADLIMITS_H

#include <QCoreApplication>
#include <QByteArray>
#include <QString>
#include <QVector>

// Limits on the shape of a document. An element with a hundred thousand attributes or a
// name of megabytes takes a parser (Qt's SAX parser most of all) and the schema check a
// long time; and the web page takes time that grows with the square of a run of text
// without white space whenever the caret is placed in it, as it does with the number of
// inline elements of a paragraph. No real book comes near these limits; a document
// built to reach them is refused with a message at the place where it breaks one.
// The reader keeps them while it parses (FbSaxReader); check() looks at a whole text
// before it is parsed or validated (the command line's check, the XML view's check,
// the reader on Qt's parser).
//
// The scan is one pass over the text. It knows just enough of XML to tell markup from
// character data (comments, CDATA sections, processing instructions, the document type
// declaration, quoted attribute values); anything it cannot make sense of is left to
// the parser, which reports it properly.
class FbReadLimits
{
    Q_DECLARE_TR_FUNCTIONS(FbReadLimits)

public:
    static constexpr int maxAttributes = 1000;
    static constexpr int maxNameLength = 1000;
    // Characters of running text (entity references count as they are written) with
    // no white space between them; the content of `binary` elements does not count.
    static constexpr int maxWordLength = 100000;
    // Inline elements (emphasis, links, pictures and the like) in one paragraph.
    static constexpr int maxInlineElements = 5000;

    // True when `text` keeps every limit. Otherwise false, with the line and column
    // (both from 1) of the offending place and a message for the user.
    // `valueSpaces`, when given, receives the places of the tabs and line breaks
    // written inside attribute values, which XML reads as spaces; Qt's parser keeps
    // them as they are, and a saved book would then hold a real line break there.
    // `binaryCharacters`, when given, receives how many characters of character data
    // stand in `binary` elements: about what a reader may take out of the document
    // before parsing it (see FbBinaryText).
    static bool check(const QString &text, int *row, int *col, QString *message,
                      QVector<int> *valueSpaces = nullptr, int *binaryCharacters = nullptr);
    // The same for a document's UTF-8 bytes from `start` on (after a byte-order mark),
    // read as they stand, without decoding them first: the bytes must be valid UTF-8
    // (FbXmlDecoder::isPlainUtf8()). Lines and columns are those of the decoded text.
    static bool checkUtf8(const QByteArray &bytes, int start, int *row, int *col,
                          QString *message);
    // Puts a space in each of those places (one for CR LF), as an XML parser reads them.
    static void normalizeValueSpaces(QString &text, const QVector<int> &valueSpaces);
};

#endif // FBREADLIMITS_H
