#ifndef FBENCODING_H
#define FBENCODING_H

#include <QString>

class QByteArray;

// The encoding a book is written in, as a reader finds it out: a byte-order mark
// first, then the encoding the XML declaration names, else UTF-8. The name is the
// toolkit's codec name, ready for the writer and the save dialog.
class FbEncoding
{
public:
    // From the first bytes of a book (a kilobyte is plenty).
    static QString ofBook(const QByteArray &head);
    // Of the book in the file, or of the book inside a zip; UTF-8 when it cannot be read.
    static QString ofFile(const QString &fileName);
};

#endif // FBENCODING_H
