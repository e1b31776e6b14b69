#ifndef FBXMLDECODER_H
#define FBXMLDECODER_H

#include <QCoreApplication>
#include <QString>
#include <QStringList>

class QTextCodec;

// Turns the bytes of an XML document into its text without losing a word quietly.
//
// The encoding is the one a byte-order mark names, else the one the XML declaration
// names, else UTF-8; or the one the caller forces, whatever the document declares.
// Bytes that are not valid in that encoding, which a decoder would turn into U+FFFD
// without a word, are reported with the line and column where they stand:
//
//     FbXmlDecoder decoder;
//     if (!decoder.decode(bytes))
//         report(decoder.row(), decoder.column(), decoder.message());
//     use(decoder.text());
//
// After a failed decode text() still holds the document, each invalid sequence
// replaced by U+FFFD, so that the place can be shown.
class FbXmlDecoder
{
    Q_DECLARE_TR_FUNCTIONS(FbXmlDecoder)

public:
    enum Problem { NoProblem, UnknownEncoding, InvalidBytes };

    explicit FbXmlDecoder(QTextCodec *codec = nullptr);

    bool decode(const QByteArray &data);

    const QString &text() const { return m_text; }
    // Hands the text over, leaving the decoder empty.
    QString takeText();
    // The name of the encoding the bytes were read in.
    QString encoding() const { return m_encoding; }
    Problem problem() const { return m_problem; }
    int row() const { return m_row; }
    int column() const { return m_column; }
    // Where in the bytes the first invalid one stands, or -1 when that is not known.
    int offset() const { return m_offset; }
    QString message() const { return m_message; }

    // After a successful decode in a single-byte encoding the document declares: its
    // bytes are valid UTF-8 too, with many two-byte sequences of Cyrillic letters, as
    // a book saved in UTF-8 under a wrong declaration has; read as declared, every
    // such letter turns into two others. Such a book is still read as declared, and
    // the reader is warned (utf8Warning(), at utf8Row() and utf8Column(), the first
    // such letter).
    bool looksLikeUtf8() const { return m_utf8Row > 0; }
    int utf8Row() const { return m_utf8Row; }
    int utf8Column() const { return m_utf8Column; }
    int utf8Offset() const { return m_utf8Offset; }
    QString utf8Warning() const;
    // The byte test of looksLikeUtf8() alone, without decoding: false for every book
    // that looksLikeUtf8() would not flag.
    static bool mayLookLikeUtf8(const QByteArray &data);

    // Checks the decoded text of a document for what XML forbids and a parser would
    // drop or mangle without a word: characters outside the XML character range (NUL
    // and the other control characters but tab and line breaks, U+FFFE, U+FFFF, a
    // half of a surrogate pair standing alone) and character references to such
    // characters (&#0;, &#xD800;). Returns false with the line, column and a message
    // of the first one. References as halves of one pair (&#xD83D;&#xDE00;) are the
    // character they make.
    //
    // Two references making one pair become one reference to their character, the form
    // the parser reads (libxml2 refuses a reference to a half); `changed` tells whether
    // any was rewritten. Comments, CDATA sections and processing instructions hold
    // references as plain text and are left alone.
    static bool checkText(QString &text, bool *changed, int *row, int *column, QString *message);

    // Whether the bytes of a document are read as UTF-8 and need neither decode() nor
    // checkText() to be told apart from a book with a problem: valid UTF-8 holding no
    // character XML forbids, and character references only to characters XML allows
    // (none to a half of a surrogate pair, which checkText() would rewrite). A parser
    // can read such bytes as they are. `size` receives the length of their text in
    // UTF-16 and `bomSize` that of the byte-order mark. False says nothing but that the
    // whole way (decode() and checkText()) must be taken.
    static bool isPlainUtf8(const QByteArray &data, int *size, int *bomSize);

    // Encodings in which a document whose bytes were not valid in `failed` may be
    // read, the likeliest first: windows-1251 or KOI8-R first when the bytes above
    // 127 look like Cyrillic letters in them, windows-1252 first otherwise. `failed`
    // itself is left out.
    static QStringList suggestedEncodings(const QByteArray &data, const QString &failed);

private:
    QTextCodec *detect(const QByteArray &data, int *bomSize);
    bool decodeUtf8(const QByteArray &data, int start);
    void decodeOther(QTextCodec *codec, const QByteArray &data, int start);
    void checkUtf8(const QByteArray &data, int start);
    // The offset of the first Cyrillic letter of bytes from `start` that read as Cyrillic
    // text in UTF-8 (see looksLikeUtf8()), or -1.
    static int cyrillicUtf8(const QByteArray &data, int start);

    QTextCodec *m_forced;
    QString m_text;
    QString m_encoding;
    Problem m_problem = NoProblem;
    int m_row = 0;
    int m_column = 0;
    int m_offset = -1;
    QString m_message;
    int m_utf8Row = 0;
    int m_utf8Column = 0;
    int m_utf8Offset = -1;
};

#endif // FBXMLDECODER_H
