#ifndef FBLIBRARYOUTPUT_H
#define FBLIBRARYOUTPUT_H

#include "fblibrarybook.h"

#include <QCoreApplication>

// How a book's result is written: the lines --check prints for a single book
// ("PATH: valid", "PATH:LINE:COLUMN: message", "PATH: reason"), or one JSON object on
// one line with the path, size, encoding, status, errors, warnings, findings and the
// time taken.
class FbLibraryOutput
{
    Q_DECLARE_TR_FUNCTIONS(FbLibraryOutput)

public:
    static QByteArray textLines(const FbLibraryResult &result);
    static QByteArray jsonLine(const FbLibraryResult &result);

    // A path or message as it may stand in a line: characters that are not printable
    // (a line break in an entry's name, say) would break it into lines that look
    // like others.
    static QString printable(const QString &text);
};

#endif // FBLIBRARYOUTPUT_H
