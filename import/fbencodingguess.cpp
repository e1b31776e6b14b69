#include "fbencodingguess.h"

#include <QTextCodec>

namespace {

// Russian letters, most frequent first; a text decoded in the right encoding is
// mostly made of the first ones, in lower case.
const QString frequentLetters = QStringLiteral("оеаинтсрвлкмдпуяыьгзбчйхжшюцщэфъё");

} // namespace

bool FbEncodingGuess::isUtf8(const QByteArray &bytes)
{
    QTextCodec::ConverterState state;
    QTextCodec *codec = QTextCodec::codecForName("UTF-8");
    // A sequence cut at the end of a sample is not a fault.
    int end = bytes.size();
    int back = 0;
    while (back < 3 && end - back - 1 >= 0 && (uchar(bytes.at(end - back - 1)) & 0xC0) == 0x80)
        ++back;
    if (end - back - 1 >= 0 && uchar(bytes.at(end - back - 1)) >= 0xC0)
        end -= back + 1;
    codec->toUnicode(bytes.constData(), end, &state);
    return state.invalidChars == 0;
}

int FbEncodingGuess::russianScore(const QString &text)
{
    int score = 0;
    for (const QChar c : text) {
        const int rank = frequentLetters.indexOf(c);
        if (rank >= 0)
            score += 40 - rank;
        else if (c.unicode() >= 0x0410 && c.unicode() <= 0x042F)
            score -= 5; // capitals are rare in running text
        else if (c.unicode() >= 0x2500 && c.unicode() <= 0x25FF)
            score -= 40; // box drawing: the wrong DOS page
        else if (c.unicode() >= 0x80 && !c.isLetter())
            score -= 20;
    }
    return score;
}

QString FbEncodingGuess::detect(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QStringLiteral("UTF-8");
    if (bytes.startsWith(QByteArray("\xFF\xFE\x00\x00", 4)))
        return QStringLiteral("UTF-32LE");
    if (bytes.startsWith(QByteArray("\x00\x00\xFE\xFF", 4)))
        return QStringLiteral("UTF-32BE");
    if (bytes.startsWith("\xFF\xFE"))
        return QStringLiteral("UTF-16LE");
    if (bytes.startsWith("\xFE\xFF"))
        return QStringLiteral("UTF-16BE");
    const QByteArray sample = bytes.left(1 << 20);
    if (isUtf8(sample))
        return QStringLiteral("UTF-8");
    QByteArray high;
    // Russian words are all Cyrillic; a high byte between ASCII letters is an accented
    // letter of a Latin script.
    int mixed = 0;
    auto asciiLetter = [](char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; };
    for (int i = 0; i < sample.size(); ++i) {
        const char c = sample.at(i);
        if (uchar(c) < 0x80)
            continue;
        high.append(c);
        if ((i > 0 && asciiLetter(sample.at(i - 1)))
            || (i + 1 < sample.size() && asciiLetter(sample.at(i + 1))))
            ++mixed;
    }
    if (mixed * 3 > high.size())
        return QStringLiteral("windows-1252");
    const char *candidates[] = {"windows-1251", "KOI8-R", "IBM866"};
    QString best;
    int bestScore = 0;
    for (const char *name : candidates) {
        QTextCodec *codec = QTextCodec::codecForName(name);
        if (!codec)
            continue;
        const int score = russianScore(codec->toUnicode(high));
        if (score > bestScore) {
            bestScore = score;
            best = QString::fromLatin1(name);
        }
    }
    // Most of the high bytes must read as Russian letters.
    if (!best.isEmpty() && bestScore > high.size() * 10)
        return best;
    return QStringLiteral("windows-1252");
}

bool FbEncodingGuess::decode(const QByteArray &bytes, const QString &encoding, QString *text)
{
    QTextCodec *codec = QTextCodec::codecForName(encoding.toLatin1());
    if (!codec)
        return false;
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    *text = codec->toUnicode(bytes.constData(), bytes.size(), &state);
    if (!text->isEmpty() && text->at(0) == QChar(0xFEFF))
        text->remove(0, 1);
    return true;
}
