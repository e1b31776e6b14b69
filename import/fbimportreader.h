#ifndef FBIMPORTREADER_H
#define FBIMPORTREADER_H

#include <QByteArray>
#include <QString>

#include <functional>

class FbBookBuilder;

// What the user chose for an import.
struct FbImportOptions
{
    // The source's file name (for messages and names of places).
    QString fileName;
    // Whether a web page's local pictures are read from the folder of `fileName`; not so
    // for a source that is no file of its own (an entry of an archive), whose name
    // would be taken in the working folder.
    bool filePictures = true;
    // Reads a file beside the source, by its path relative to the source's folder (for an
    // entry of an archive: the entries beside it), instead of that folder on disk; false
    // when there is none.
    std::function<bool(const QString &name, QByteArray *bytes)> neighbour;
    // The encoding of a plain text; empty to detect it.
    QString encoding;
    // The heading rule: for structured sources the deepest heading level that makes a
    // section ("3"; "none" for no sections), for plain text a pattern name or "re:"
    // with a regular expression. Empty for the format's default.
    QString headings;
    // The book as UTF-8 bytes (FbImporter::Result::bytes) rather than as text: what is
    // written to a file, made without the text beside it.
    bool bytes = false;
};

// A reader of one outside format: turns the whole source file into the blocks,
// headings, notes, pictures and description of an FB2 book being built.
class FbImportReader
{
public:
    virtual ~FbImportReader() = default;

    // False, with a message for the user in `error`, when the source cannot be
    // imported at all; what only part of it lacks goes to the book's log. `data` is the
    // reader's to keep or drop: a reader that is done with the source's bytes before the
    // book is (a text once decoded, a page once parsed) lets them go, which frees them
    // when the import read them from a file.
    virtual bool read(QByteArray data, const FbImportOptions &options, FbBookBuilder &book,
                      QString *error)
            = 0;

    // The heading rule this reader used, for the log and the preview.
    virtual QString headingRule() const { return m_rule; }
    // For plain text: the encoding used.
    virtual QString encoding() const { return QString(); }

protected:
    QString m_rule;
};

#endif // FBIMPORTREADER_H
