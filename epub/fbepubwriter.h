#ifndef FBEPUBWRITER_H
#define FBEPUBWRITER_H

#include <QCoreApplication>
#include <QDateTime>
#include <QStringList>

class FbEpubTree;
class QByteArray;

// Turns an FB2 book, as the FB2 writer writes it, into an EPUB 3 with an EPUB 2 NCX:
// one XHTML file per section of the main body (longer ones split), the notes as pop-up
// footnotes, the cover, the contents and the metadata of the description.
//
//     FbEpubWriter writer;
//     if (!writer.write(fb2, "Book.epub"))            // the bytes of an FB2 file
//         qWarning() << writer.errorString();
//     for (const QString &line : writer.messages()) ...   // what had to change
//
// Nothing is fetched: pictures come from the book's binaries alone. The writer is not
// tied to a thread; one writer converts one book at a time.
class FbEpubWriter
{
    Q_DECLARE_TR_FUNCTIONS(FbEpubWriter)

public:
    // The time the package gives as its last change; now when not set.
    void setModified(const QDateTime &modified) { m_modified = modified; }

    // Builds the EPUB in memory; false, with errorString(), when the book cannot be read.
    bool convert(const QByteArray &fb2, QByteArray *epub);
    bool convert(const FbEpubTree &tree, QByteArray *epub);
    // Converts and writes the file (in place only once it is complete).
    bool write(const QByteArray &fb2, const QString &fileName);
    bool write(const FbEpubTree &tree, const QString &fileName);

    QString errorString() const { return m_error; }
    // What was changed or left out to make the EPUB valid (broken links, missing or
    // converted pictures, renamed ids), in plain words, each once.
    QStringList messages() const { return m_messages; }

private:
    QDateTime m_modified;
    QString m_error;
    QStringList m_messages;
};

#endif // FBEPUBWRITER_H
