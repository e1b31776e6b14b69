/*
 * Maps a parser's message to a sentence for the user and tells binary data from text by its
 * control bytes. Messages are found by exact comparison with a fixed table, in English and in the
 * translation loaded at the time of the call, so one worded differently from its entry comes back
 * merely trimmed. cannotRead() deals with an early end of the text first and sends the rest
 * through plainReason() into the sentence of notABook().
 */
#include "fbxmlerror.h"

#include <QByteArray>

namespace {

// One row of the lookup table. Both strings are literals; `plain` is only marked for translation
// in the table and goes through tr() when its row is chosen.
struct Plain
{
    const char *parser; // as the reader says it, in the "QXml" context of Qt's translations
    const char *plain;
};

// The translation context of the not-FB2 message, which differs from the "QXml" context of the
// table's messages.
const char readerContext[] = "FbReadHandler";

// The reader's messages for broken XML (FbSaxReader), and their meaning.
const Plain plainTexts[] = {
        {"unexpected end of file",
         QT_TRANSLATE_NOOP("FbXmlError",
                           "the text ends before the book does (the file may be "
                           "cut short)")},
        {"tag mismatch",
         QT_TRANSLATE_NOOP("FbXmlError", "an end tag does not match the element it closes")},
        {"error occurred while parsing element",
         QT_TRANSLATE_NOOP("FbXmlError",
                           "the text is not XML markup here (a tag is broken, or "
                           "text stands outside the book's element)")},
        {"error occurred while parsing content",
         QT_TRANSLATE_NOOP("FbXmlError", "the markup inside an element is broken")},
        {"unexpected character",
         QT_TRANSLATE_NOOP("FbXmlError", "a character stands where XML does not allow it")},
        {"letter is expected",
         QT_TRANSLATE_NOOP("FbXmlError",
                           "a tag or attribute name is missing or starts with a "
                           "character a name may not start with")},
        {"error occurred while parsing reference",
         QT_TRANSLATE_NOOP("FbXmlError",
                           "an \"&\" does not start a valid entity or character "
                           "reference (write \"&amp;\" for the character)")},
        {"error occurred while parsing comment",
         QT_TRANSLATE_NOOP("FbXmlError", "a comment is not closed properly")},
        {"invalid name for processing instruction",
         QT_TRANSLATE_NOOP("FbXmlError",
                           "a processing instruction (\"<?...?>\") has a wrong "
                           "name")},
        {"version expected while reading the XML declaration",
         QT_TRANSLATE_NOOP("FbXmlError", "the XML declaration at the start is broken")},
        {"wrong value for standalone declaration",
         QT_TRANSLATE_NOOP("FbXmlError", "the XML declaration at the start is broken")},
        {"encoding declaration or standalone declaration expected while reading the XML "
         "declaration",
         QT_TRANSLATE_NOOP("FbXmlError", "the XML declaration at the start is broken")},
        {"standalone declaration expected while reading the XML declaration",
         QT_TRANSLATE_NOOP("FbXmlError", "the XML declaration at the start is broken")},
        {"more than one document type definition",
         QT_TRANSLATE_NOOP("FbXmlError", "the text has more than one document type declaration")},
        {"error occurred while parsing document type definition",
         QT_TRANSLATE_NOOP("FbXmlError", "the document type declaration is broken")},
        {"recursive entities", QT_TRANSLATE_NOOP("FbXmlError", "an entity refers to itself")},
        {"unparsed entity reference in wrong context",
         QT_TRANSLATE_NOOP("FbXmlError", "an entity is used where XML does not allow it")},
        {"internal general entity reference not allowed in DTD",
         QT_TRANSLATE_NOOP("FbXmlError", "an entity is used where XML does not allow it")},
        {"external parsed general entity reference not allowed in attribute value",
         QT_TRANSLATE_NOOP("FbXmlError", "an entity is used where XML does not allow it")},
        {"external parsed general entity reference not allowed in DTD",
         QT_TRANSLATE_NOOP("FbXmlError", "an entity is used where XML does not allow it")},
};

} // namespace

QString FbXmlError::plainReason(const QString &message)
{
    const QString text = message.trimmed();
    for (const Plain &entry : plainTexts) {
        // The toolkit's catalogue may have translated the parser's message already.
        if (text == QLatin1String(entry.parser)
            || text == QCoreApplication::translate("QXml", entry.parser))
            return tr(entry.plain);
    }
    const char *notFb2 = "The file is not an FB2 file.";
    if (text == QLatin1String(notFb2) || text == QCoreApplication::translate(readerContext, notFb2))
        return tr("it is XML, but its outermost element is not FictionBook");
    return text;
}

bool FbXmlError::isBinary(const QByteArray &data, int *line, int *column)
{
    // UTF-16 and UTF-32 texts are full of NUL bytes; their byte-order mark says so.
    if (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF")
        || data.startsWith(QByteArray("\x00\x00\xFE\xFF", 4)))
        return false;
    // A control byte past the first 64 KB goes unnoticed, which bounds the scan for a large file.
    const int length = qMin(data.size(), 64 * 1024);
    for (int i = 0; i < length; ++i) {
        // Without the cast a byte above 127 is negative where char is signed and would pass for a
        // control code, as Cyrillic letters in windows-1251 would.
        const uchar c = uchar(data.at(i));
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f') {
            // With no line feed before the byte lastIndexOf() gives -1, so the line starts at 0.
            const int lineStart = data.lastIndexOf('\n', i) + 1;
            if (line)
                *line = data.left(lineStart).count('\n') + 1;
            if (column)
                *column = i - lineStart + 1;
            return true;
        }
    }
    return false;
}

QString FbXmlError::cannotRead(const QString &message, int line, int column)
{
    // A book that stops in the middle is a book all the same: it is cut short.
    const char *end = "unexpected end of file";
    // This test has to come before plainReason(), whose table knows the message too: from there it
    // would end up in the sentence that denies the file is a book.
    const QString text = message.trimmed();
    if (text == QLatin1String(end) || text == QCoreApplication::translate("QXml", end))
        return tr("The book ends too early, the file may be cut short: it is not well-formed "
                  "XML (line %1, column %2).")
                .arg(line)
                .arg(column);
    return notABook(plainReason(message), line, column);
}

QString FbXmlError::notABook(const QString &reason, int line, int column)
{
    return tr("The file is not an FB2 book: %1 (line %2, column %3).")
            .arg(reason)
            .arg(line)
            .arg(column);
}
