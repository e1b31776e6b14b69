#ifndef FBXMLERROR_H
#define FBXMLERROR_H

#include <QCoreApplication>
#include <QString>

class QByteArray;

// Words for a user about why a text could not be read as a book: the XML parser's
// terse messages put plainly, and a test for bytes that are no text at all.
class FbXmlError
{
    Q_DECLARE_TR_FUNCTIONS(FbXmlError)

public:
    // The parser's (or the reader's) message in plain words, in the user's language;
    // a message it does not know comes back as it is.
    static QString plainReason(const QString &message);

    // Whether the bytes are binary data (a picture, an archive, a program) rather
    // than text in some encoding: a text never holds NUL or most other control codes.
    // The line and column (from 1, in bytes) of the first such byte go to `line` and
    // `column`.
    static bool isBinary(const QByteArray &data, int *line = nullptr, int *column = nullptr);

    // "The file is not an FB2 book: <reason> (line L, column C)."
    static QString notABook(const QString &reason, int line, int column);
    // Why the parser's `message` at that place keeps a text from being read: a text that
    // ends too early is a book cut short, anything else is not an FB2 book.
    static QString cannotRead(const QString &message, int line, int column);
};

#endif // FBXMLERROR_H
