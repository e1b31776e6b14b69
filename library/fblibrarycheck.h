#ifndef FBLIBRARYCHECK_H
#define FBLIBRARYCHECK_H

#include "fblibrarybook.h"

#include <QCoreApplication>

// The check of one book of a library, as --check does it for a single book: the
// book read within the size limit, decoded (warning about UTF-8 bytes under a
// single-byte declaration), refused for shapes no real book has, and validated against
// the FB2 schema with every error. No page and no window is built. Any number of
// checks may run at once, on threads of their own, once prepare() has run.
//
// A failed step ends the check with a result that says so; the steps are shared by
// the schema check and the report.
class FbLibraryCheck
{
    Q_DECLARE_TR_FUNCTIONS(FbLibraryCheck)

public:
    // Loads what all checks share (the compiled schema and libxml2's settings), on the
    // calling thread and before any other thread checks. False, with the reason, when
    // the schema cannot be loaded.
    static bool prepare(QString *error);

    // Checks the book; its bytes are let go of as soon as they are no longer needed.
    static FbLibraryResult check(FbLibraryBook &&book);
    // Reads the book in the same way and runs the book report over it (FbReport): the
    // result holds its findings and statistics, and is an error when a finding is. A
    // book that cannot be read or breaks a limit gives a finding of its own.
    static FbLibraryResult report(FbLibraryBook &&book);
};

#endif // FBLIBRARYCHECK_H
