#ifndef FBXMLWRITER_H
#define FBXMLWRITER_H

#include "fbstore.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextCodec>
#include <QVector>
#include <QXmlStreamWriter>

class FbStore;
class QIODevice;
class QUrl;
class QWebPage;
class QWebView;

// Writes FB2 for the page of a text view, either into a device in a chosen encoding
// (saving a file) or into a string (the XML view, with the caret's offsets).
//
// Formatting is never automatic: every line break and indentation comes from the
// explicit layout operations below. Output meant for a device is collected as text
// and encoded by the writer itself, so a character that the chosen encoding cannot
// represent is written as a numeric character reference instead of being lost, and
// a failed write of the device is reported through hasError().
class FbXmlWriter : public QXmlStreamWriter
{
    Q_DECLARE_TR_FUNCTIONS(FbXmlWriter)

public:
    FbXmlWriter(QWebView *view, QIODevice *device);
    FbXmlWriter(QWebView *view, QString *text);
    // For a book that is in no page (a batch resave): its pictures are in `store`, and
    // `style` is the text of the page's style element the reader wrote.
    FbXmlWriter(FbStore *store, const QString &style, QIODevice *device);
    ~FbXmlWriter();

    QWebView *view() const { return m_view; }
    // Whether the output is a string (the XML view's text), not a file.
    bool writesString() const { return m_text != nullptr; }
    // The view's page, or null.
    QWebPage *page() const;
    // The store of the page's network manager, or null when the page has none.
    FbStore *store() const;

    // The encoding of device output, by codec name; UTF-8 unless set. Into a string,
    // only the declaration names it. An unknown
    // name, or an encoding whose files no XML parser could read (one that does not
    // write the markup as ASCII does, such as EBCDIC), returns false, keeps the
    // previous codec and makes the save fail.
    bool setCodec(const QByteArray &name);
    static bool readableXml(QTextCodec *codec);
    void setCodec(QTextCodec *codec);
    QTextCodec *codec() const { return m_codec; }

    // A comment cannot hold a character reference: with `refuse`, a comment holding a
    // character the codec cannot encode makes the save fail, naming the character and
    // the comment; without, it is written as a reference (which stays literal text),
    // with a warning.
    void setRefuseUnencodableComments(bool refuse) { m_refuseComments = refuse; }

    // True after a device write failed or an unknown codec was asked for.
    bool hasError() const;
    QString errorString() const { return m_errorString; }
    // Whether the error is the device's own (a full disk, say), which the caller
    // reports with the file's name.
    bool deviceFailed() const { return m_deviceFailed; }

    // The XML declaration, naming the codec.
    void writeDocumentStart();
    // Closes every open element, writes the final line break and flushes the device.
    void writeDocumentEnd();

    // Tags at a level above 0 start on a new line indented by level - 1 units of two
    // spaces; at level 0 they follow the preceding output directly.
    void startElementAt(const QString &name, int level);
    void endElementAt(int level);
    void newLine();
    // A comment of the page: the book's comment, or the processing instruction it stands
    // for (FbXmlHandler::bookComment).
    void writeCommentLine(const QString &page);
    // Character data of the book's text (caret offsets pending for it are resolved).
    void writeText(const QString &text);
    // An attribute of the book. Characters XML cannot carry at all (control
    // characters other than tab and line breaks) are left out of text, attributes
    // and comments, with a warning, so the saved book can always be read again.
    void writeAttribute(const QString &qualifiedName, const QString &value);

    void writeStyle();
    void writeBinaries();
    // The content-type attribute: the one the book declared (`declared`, not null) as it
    // stands, otherwise the type the bytes show.
    void writeContentType(const QString &name, const QByteArray &data,
                          const QString &declared = QString());

    // With deferred binaries, writeBinaries() writes nothing: it takes the bytes of the
    // referenced pictures from the store and notes where their elements belong. Into a
    // string, another thread can then encode them (binaryElements()) and put them in at
    // binariesOffset(); into a device, writeNextBinary() writes them one at a time, and
    // what the document has after them waits until they are all written.
    void setBinariesDeferred(bool deferred) { m_deferBinaries = deferred; }
    // Writes the next deferred picture into the device; false when none is left.
    bool writeNextBinary();
    int deferredCount() const { return m_deferred.size(); }
    struct Binary
    {
        QString name;
        QByteArray data;
        FbBinaryComments comments;
        // The declared content-type, or null; the text of broken base64, or null.
        QString contentType;
        QString text;
    };
    QVector<Binary> deferredBinaries() const { return m_deferred; }
    int binariesOffset() const { return m_binariesOffset; }
    // The binary elements for the pictures as writeBinaries() writes them; touches no
    // page or store, so it may run on any thread.
    static QString binaryElements(const QVector<Binary> &binaries);

    // The binary name an image source refers to (recorded for writeBinaries()), or
    // empty when the source cannot be resolved or is not to be put into the book
    // (anything but "#name", data: and fb2:; a remote picture stays a link).
    QString binaryName(const QString &src);
    QString addName(const QString &name);
    // The bytes behind a URL, fetched through the page's network manager.
    QByteArray downloadData(const QUrl &url);

    // The walk reports the caret just before the text of its node; the offset is
    // taken where that text lands in the output string. Ignored for a device.
    void setAnchorOffset(int offset);
    void setFocusOffset(int offset);
    int anchorOffset() const { return m_anchor; }
    int focusOffset() const { return m_focus; }

    // The binary names that images referred to so far, in order of first reference.
    QStringList names() const { return m_names; }

    // While inline content (a paragraph, a table cell) is open, comments are
    // written where they stand, without a line break that would become text.
    void enterInline() { ++m_inline; }
    void leaveInline() { --m_inline; }

private:
    FbXmlWriter(QWebView *view, QIODevice *device, QString *buffer);
    void init();
    void flush(bool force);
    void encodeChunk(const QString &chunk);
    void writeIndent(int level);
    QString xmlChars(const QString &text);
    // Appends `text` escaped to the output; with `stopAtInvalid`, only up to the first
    // character XML cannot carry. Returns how many characters were taken.
    int appendEscaped(const QString &text, bool stopAtInvalid);
    // The comments of the book that stood inside the base64 text go back after as
    // many base64 characters as stood before them.
    void writeBinary(const Binary &binary);
    // A comment of the page inside a binary, as the book had it.
    void writeBookComment(const QString &text);
    // A binary whose text is not valid base64, written back as it stood.
    void writeBrokenBinary(const Binary &binary);

    QWebView *m_view;
    FbStore *m_store = nullptr;
    QStringList m_names;
    QString *m_text;
    QString m_style;
    int m_anchor = 0;
    int m_focus = 0;
    // Offsets reported for the next piece of text, or -1.
    int m_pendingAnchor = -1;
    int m_pendingFocus = -1;

    QIODevice *m_device;
    bool m_deviceFailed = false;
    // Output not yet encoded to the device; the string itself when writing to one.
    QString *m_buffer;
    int m_inline = 0;
    // Text of the book was the last thing written.
    bool m_afterText = false;
    QTextCodec *m_codec;
    QTextCodec::ConverterState m_state;
    bool m_error = false;
    bool m_droppedChars = false;
    bool m_refuseComments = false;
    QString m_errorString;
    bool m_deferBinaries = false;
    QVector<Binary> m_deferred;
    int m_binariesOffset = -1;
    // Deferred pictures already written into the device.
    int m_nextBinary = 0;
    // Device output waits while deferred pictures are still to come before it.
    bool m_holding = false;
    // The writer whose device takes this one's output as it comes (a picture written
    // apart from the document's own writer, in that writer's encoding state).
    FbXmlWriter *m_drain = nullptr;
};

#endif // FBXMLWRITER_H
