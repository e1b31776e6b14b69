#ifndef FBTESTSUPPORT_H
#define FBTESTSUPPORT_H

#include <QString>
#include <QStringList>

// One book of the shared corpus, as its manifest describes it.
struct FbCorpusBook
{
    QString path;        // absolute path of the file
    QString name;        // path relative to the corpus folder
    QString encoding;    // as the manifest gives it
    bool wellFormed = false; // parses as XML with namespaces (no undeclared prefixes)
    bool xmlWellFormed = false; // parses as XML, perhaps with an undeclared prefix
    bool schemaValid = false;   // the reference schema accepts it
};

namespace FbTest {

// The shared folder (real books, reference schema, tools), or empty when it is absent.
QString sharedDir();

// The books of the corpus; empty when the shared folder is absent.
QList<FbCorpusBook> corpus();

// The folder of the reference schema, or empty.
QString referenceSchemaDir();

// Reads a whole file; an empty array when it cannot be read.
QByteArray readFile(const QString &path);

} // namespace FbTest

// Skips the current test, saying why, when the shared corpus is not there.
#define FB_REQUIRE_CORPUS()                                                                         \
    do {                                                                                           \
        if (FbTest::corpus().isEmpty())                                                            \
            QSKIP("The shared corpus of FB2 books (../shared/corpus) is not available.");          \
    } while (false)

#endif // FBTESTSUPPORT_H
