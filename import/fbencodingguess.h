#ifndef FBENCODINGGUESS_H
#define FBENCODINGGUESS_H

#include <QByteArray>
#include <QString>

// The encoding of a plain text: the one a byte-order mark names, else UTF-8 when the
// bytes are valid UTF-8, else the Cyrillic single-byte encoding (windows-1251, KOI8-R,
// CP866) whose letters look most like Russian text, else windows-1252.
class FbEncodingGuess
{
public:
    // The name QTextCodec knows the encoding by.
    static QString detect(const QByteArray &bytes);
    static bool isUtf8(const QByteArray &bytes);
    // The text of `bytes` in `encoding` (a byte-order mark taken off); false when
    // Qt knows no such encoding.
    static bool decode(const QByteArray &bytes, const QString &encoding, QString *text);

private:
    static int russianScore(const QString &text);
};

#endif // FBENCODINGGUESS_H
