#include "fbxmldecoder.h"

#include <QRegularExpression>
#include <QSet>
#include <QTextCodec>

#include <algorithm>
#include <cstring>
#include <limits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

bool isUnicodeMib(int mib)
{
    return mib == 106 || (mib >= 1013 && mib <= 1019);
}

// The offset of the first byte from `start` on that does not belong to a valid UTF-8
// sequence (an overlong form, a surrogate, a code point above U+10FFFF or a sequence
// cut short count as invalid), or -1.
int invalidUtf8(const uchar *p, int size, int start)
{
    int i = start;
    while (i < size) {
        // Eight ASCII bytes at a time: most of the markup and of many books.
        if (size - i >= 8) {
            quint64 word;
            std::memcpy(&word, p + i, 8);
            if (!(word & Q_UINT64_C(0x8080808080808080))) {
                i += 8;
                continue;
            }
        }
        const uchar c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int n;
        uint code;
        uint min;
        if (c >= 0xc2 && c <= 0xdf) {
            n = 1;
            code = c & 0x1f;
            min = 0x80;
        } else if (c >= 0xe0 && c <= 0xef) {
            n = 2;
            code = c & 0x0f;
            min = 0x800;
        } else if (c >= 0xf0 && c <= 0xf4) {
            n = 3;
            code = c & 0x07;
            min = 0x10000;
        } else {
            return i;
        }
        for (int k = 1; k <= n; ++k) {
            if (i + k >= size || (p[i + k] & 0xc0) != 0x80)
                return i;
            code = code << 6 | (p[i + k] & 0x3f);
        }
        if (code < min || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return i;
        i += n + 1;
    }
    return -1;
}

// Characters XML 1.0 allows nowhere (surrogates are looked at separately).
bool forbidden(uint u)
{
    return (u < 0x20 && u != '\t' && u != '\n' && u != '\r') || u == 0xfffe || u == 0xffff
            || u > 0x10ffff;
}

// The number of characters from `i` on, in whole groups of eight, that need no look:
// in the range U+0020-U+D7FF and neither "<" nor "&".
int plainRun(const QChar *in, int i, int size)
{
    const int start = i;
#ifdef __SSE2__
    const __m128i bias = _mm_set1_epi16(short(0x8000));
    const __m128i low = _mm_set1_epi16(0x20);
    const __m128i limit = _mm_set1_epi16(short((0xd800 - 0x20) ^ 0x8000));
    const __m128i lt = _mm_set1_epi16('<');
    const __m128i amp = _mm_set1_epi16('&');
    for (; size - i >= 8; i += 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i));
        // Unsigned a - 0x20 < 0xD800 - 0x20, as a signed compare of biased values.
        const __m128i shifted = _mm_xor_si128(_mm_sub_epi16(a, low), bias);
        const __m128i inRange = _mm_cmplt_epi16(shifted, limit);
        const __m128i special = _mm_or_si128(_mm_cmpeq_epi16(a, lt), _mm_cmpeq_epi16(a, amp));
        if (_mm_movemask_epi8(_mm_andnot_si128(special, inRange)) != 0xffff)
            break;
    }
#else
    Q_UNUSED(in)
    Q_UNUSED(size)
#endif
    return i - start;
}

QString hex(uint value)
{
    return QString::number(value, 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

// The line and column (both from 1, the column in UTF-16 units) of `offset` in `text`.
void position(const QString &text, int offset, int *row, int *column)
{
    const QChar *begin = text.constData();
    const QChar *at = begin + offset;
    *row = 1 + int(std::count(begin, at, QLatin1Char('\n')));
    const int lineStart = text.lastIndexOf(QLatin1Char('\n'), offset - 1) + 1;
    *column = offset - lineStart + 1;
}

} // namespace

FbXmlDecoder::FbXmlDecoder(QTextCodec *codec)
    : m_forced(codec)
{ }

QString FbXmlDecoder::takeText()
{
    QString text;
    text.swap(m_text);
    return text;
}

QTextCodec *FbXmlDecoder::detect(const QByteArray &data, int *bomSize)
{
    *bomSize = 0;
    const auto starts = [&data](const char *bytes, int size) {
        return data.size() >= size && std::memcmp(data.constData(), bytes, size) == 0;
    };
    // By the byte-order mark, or by how the first "<" is written in the wider Unicode
    // encodings; the mark decides whatever the declaration says.
    struct Mark
    {
        const char *bytes;
        int size;
        int bom;
        const char *codec;
    };
    static const Mark marks[] = {
            {"\x00\x00\xFE\xFF", 4, 4, "UTF-32BE"},
            {"\xFF\xFE\x00\x00", 4, 4, "UTF-32LE"},
            {"\xEF\xBB\xBF", 3, 3, "UTF-8"},
            {"\xFE\xFF", 2, 2, "UTF-16BE"},
            {"\xFF\xFE", 2, 2, "UTF-16LE"},
            {"<\x00\x00\x00", 4, 0, "UTF-32LE"},
            {"\x00\x00\x00<", 4, 0, "UTF-32BE"},
            {"<\x00", 2, 0, "UTF-16LE"},
            {"\x00<", 2, 0, "UTF-16BE"},
    };
    for (const Mark &mark : marks) {
        if (starts(mark.bytes, mark.size)) {
            *bomSize = mark.bom;
            return QTextCodec::codecForName(mark.codec);
        }
    }
    QTextCodec *utf8 = QTextCodec::codecForMib(106);
    if (!data.startsWith("<?xml"))
        return utf8;
    const int end = data.indexOf("?>");
    if (end < 0)
        return utf8;
    const QString declaration = QString::fromLatin1(data.constData(), end);
    static const QRegularExpression re(QStringLiteral("\\sencoding\\s*=\\s*([\"'])([^\"']*)\\1"));
    const QRegularExpressionMatch match = re.match(declaration);
    if (!match.hasMatch())
        return utf8;
    const QString name = match.captured(2);
    QTextCodec *codec = QTextCodec::codecForName(name.toLatin1());
    if (!codec) {
        // Decoding it as UTF-8 instead would read a book in an encoding it is not in.
        m_problem = UnknownEncoding;
        m_message = tr("The encoding \"%1\" is not known.").arg(name);
        const int start = match.capturedStart(2);
        m_row = declaration.leftRef(start).count(QLatin1Char('\n')) + 1;
        m_column = start - declaration.lastIndexOf(QLatin1Char('\n'), start - 1);
        return nullptr;
    }
    // Bytes that spell "<?xml" one byte a character are in no wider encoding, whatever
    // the declaration says.
    if (isUnicodeMib(codec->mibEnum()))
        return utf8;
    return codec;
}

bool FbXmlDecoder::decode(const QByteArray &data)
{
    m_text.clear();
    m_problem = NoProblem;
    m_row = m_column = 0;
    m_offset = -1;
    m_message.clear();
    m_utf8Row = m_utf8Column = 0;
    m_utf8Offset = -1;
    int bomSize = 0;
    QTextCodec *codec = detect(data, &bomSize);
    if (m_forced) {
        // A mark of the forced encoding itself is still a mark; any other is text.
        if (!codec || codec->mibEnum() != m_forced->mibEnum())
            bomSize = 0;
        codec = m_forced;
        m_problem = NoProblem;
        m_message.clear();
    }
    if (!codec) {
        m_encoding.clear();
        return false;
    }
    m_encoding = QString::fromLatin1(codec->name());
    if (codec->mibEnum() == 106)
        return decodeUtf8(data, bomSize);
    decodeOther(codec, data, bomSize);
    // An encoding the user chose is not second-guessed.
    if (m_problem == NoProblem && !m_forced)
        checkUtf8(data, bomSize);
    return m_problem == NoProblem;
}

void FbXmlDecoder::checkUtf8(const QByteArray &data, int start)
{
    // Only what one byte a character decodes: the byte offset is the text offset.
    if (m_text.size() != data.size() - start)
        return;
    const int first = cyrillicUtf8(data, start);
    if (first < 0)
        return;
    m_utf8Offset = first;
    position(m_text, first - start, &m_utf8Row, &m_utf8Column);
}

bool FbXmlDecoder::mayLookLikeUtf8(const QByteArray &data)
{
    return cyrillicUtf8(data, 0) >= 0;
}

int FbXmlDecoder::cyrillicUtf8(const QByteArray &data, int start)
{
    // Cyrillic letters in UTF-8 are D0 or D1 followed by 80-BF. A text in a single-byte
    // encoding has such pairs by chance at most here and there, and hardly ever
    // without a byte that UTF-8 refuses.
    const auto *bytes = reinterpret_cast<const uchar *>(data.constData());
    const int size = data.size();
    qint64 high = 0;
    qint64 pairs = 0;
    int first = -1;
    for (int i = start; i < size; ++i) {
        if (bytes[i] < 0x80)
            continue;
        ++high;
        if ((bytes[i] == 0xd0 || bytes[i] == 0xd1) && i + 1 < size && bytes[i + 1] >= 0x80
            && bytes[i + 1] <= 0xbf) {
            if (first < 0)
                first = i;
            ++pairs;
            ++high;
            ++i;
        }
    }
    if (pairs < 4 || pairs * 2 * 10 < high * 8 || invalidUtf8(bytes, size, start) >= 0)
        return -1;
    return first;
}

QString FbXmlDecoder::utf8Warning() const
{
    return tr("The book says it is in %1, but its bytes read as Cyrillic text in UTF-8; read "
              "in %1 its letters may come out garbled. If they do, reopen it in UTF-8.")
            .arg(m_encoding);
}

bool FbXmlDecoder::decodeUtf8(const QByteArray &data, int start)
{
    const auto *bytes = reinterpret_cast<const uchar *>(data.constData());
    const int size = data.size();
    // The toolkit's decoder counts what it replaces (overlong forms, surrogates and cut
    // sequences included); only then is the place looked for, byte by byte.
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    m_text = QTextCodec::codecForMib(106)->toUnicode(data.constData() + start, size - start,
                                                     &state);
    if (state.invalidChars == 0 && state.remainingChars == 0)
        return true;
    if (state.remainingChars > 0)
        m_text += QChar(QChar::ReplacementCharacter);
    const int bad = invalidUtf8(bytes, size, start);
    if (bad < 0) {
        // Something the toolkit's decoder refuses beyond the rules above: the place is
        // that of the first character it put in.
        m_problem = InvalidBytes;
        position(m_text, qMax(0, m_text.indexOf(QChar(QChar::ReplacementCharacter))), &m_row,
                 &m_column);
        m_message = tr("The bytes here are not valid in %1, the encoding in which the book is "
                       "read.")
                            .arg(m_encoding);
        return false;
    }
    m_problem = InvalidBytes;
    m_offset = bad;
    m_message = tr("Byte 0x%1 is not valid in %2, the encoding in which the book is read.")
                        .arg(QString::number(bytes[bad], 16).toUpper().rightJustified(2, '0'),
                             m_encoding);
    // The bytes before it are valid, so their UTF-16 length is counted directly.
    const uchar *begin = bytes + start;
    const uchar *at = bytes + bad;
    m_row = 1 + int(std::count(begin, at, uchar('\n')));
    const uchar *line = at;
    while (line > begin && line[-1] != '\n')
        --line;
    int column = 1;
    for (const uchar *p = line; p < at; ++p) {
        if ((*p & 0xc0) != 0x80)
            column += *p >= 0xf0 ? 2 : 1;
    }
    m_column = column;
    return false;
}

void FbXmlDecoder::decodeOther(QTextCodec *codec, const QByteArray &data, int start)
{
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    m_text = codec->toUnicode(data.constData() + start, data.size() - start, &state);
    // Decoders put U+FFFD where the bytes mean nothing (not all of them count it): in
    // an encoding that has no such character, each one stands for invalid bytes.
    const bool counted = state.invalidChars > 0;
    if (!counted && codec->canEncode(QChar(QChar::ReplacementCharacter)))
        return;
    const int bad = m_text.indexOf(QChar(QChar::ReplacementCharacter));
    if (bad < 0 && !counted)
        return;
    m_problem = InvalidBytes;
    const int offset = qMax(0, bad);
    position(m_text, offset, &m_row, &m_column);
    // One character a byte: the byte is known.
    if (bad >= 0 && m_text.size() == data.size() - start) {
        m_offset = start + bad;
        m_message = tr("Byte 0x%1 is not valid in %2, the encoding in which the book is read.")
                            .arg(QString::number(uchar(data.at(start + bad)), 16)
                                         .toUpper()
                                         .rightJustified(2, '0'),
                                 m_encoding);
    } else {
        m_message = tr("The bytes here are not valid in %1, the encoding in which the book is "
                       "read.")
                            .arg(m_encoding);
    }
}

bool FbXmlDecoder::checkText(QString &text, bool *changed, int *row, int *column, QString *message)
{
    if (changed)
        *changed = false;
    const int size = text.size();
    const QChar *in = text.constData();
    QString out;
    int copied = 0;
    const auto fail = [&](int offset, const QString &msg) {
        int r = 0;
        int c = 0;
        position(text, offset, &r, &c);
        if (row)
            *row = r;
        if (column)
            *column = c;
        if (message)
            *message = msg;
        return false;
    };
    const auto rawFailure = [&](int i) {
        return fail(i, tr("The character U+%1 is not allowed in XML.").arg(hex(in[i].unicode())));
    };
    // A raw character at `i` that XML does not allow; a valid surrogate pair advances i.
    const auto badRaw = [&](int &i) {
        const ushort u = in[i].unicode();
        if (QChar::isHighSurrogate(u)) {
            if (i + 1 < size && in[i + 1].isLowSurrogate()) {
                ++i;
                return false;
            }
            return true;
        }
        return QChar::isLowSurrogate(u) || forbidden(u);
    };
    const auto digitValue = [](QChar c, int base) {
        const ushort u = c.unicode();
        int digit = -1;
        if (u >= '0' && u <= '9')
            digit = u - '0';
        else if (u >= 'a' && u <= 'f')
            digit = u - 'a' + 10;
        else if (u >= 'A' && u <= 'F')
            digit = u - 'A' + 10;
        return digit < base ? digit : -1;
    };
    // A character reference at `i` ("&#"): its value and the offset after its ";", or
    // false when it is not one (the parser reports what is wrong with it).
    const auto reference = [&](int i, uint *value, int *end) {
        int j = i + 2;
        const bool isHex = j < size && in[j] == QLatin1Char('x');
        const int base = isHex ? 16 : 10;
        if (isHex)
            ++j;
        const int digits = j;
        uint v = 0;
        for (; j < size; ++j) {
            const int digit = digitValue(in[j], base);
            if (digit < 0)
                break;
            // Past the last character the exact value no longer matters.
            v = qMin<uint>(v * uint(base) + uint(digit), 0x110000);
        }
        if (j == digits || j >= size || in[j] != QLatin1Char(';'))
            return false;
        *value = v;
        *end = j + 1;
        return true;
    };

    struct Verbatim
    {
        const char *open;
        const char *close;
    };
    static const Verbatim verbatims[] = {{"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}};

    int i = 0;
    while (i < size) {
        i += plainRun(in, i, size);
        if (i >= size)
            break;
        const ushort u = in[i].unicode();
        if (u >= 0x20 && u < 0xd800 && u != '<' && u != '&') {
            ++i;
            continue;
        }
        if (u == '<') {
            const Verbatim *found = nullptr;
            for (const Verbatim &v : verbatims) {
                if (text.midRef(i, int(std::strlen(v.open))) == QLatin1String(v.open)) {
                    found = &v;
                    break;
                }
            }
            if (!found) {
                ++i;
                continue;
            }
            // References are plain text here; only raw characters are looked at.
            const int from = i + int(std::strlen(found->open));
            int end = text.indexOf(QLatin1String(found->close), from);
            end = end < 0 ? size : end + int(std::strlen(found->close));
            for (int k = from; k < end; ++k) {
                const ushort c = in[k].unicode();
                if (c >= 0x20 && c < 0xd800)
                    continue;
                if (badRaw(k))
                    return rawFailure(k);
            }
            i = end;
            continue;
        }
        if (u == '&') {
            uint value = 0;
            int end = 0;
            if (i + 1 >= size || in[i + 1] != QLatin1Char('#') || !reference(i, &value, &end)) {
                ++i;
                continue;
            }
            const auto refFailure = [&]() {
                return fail(i,
                            tr("The character reference %1 stands for a character not allowed "
                               "in XML.")
                                    .arg(text.mid(i, end - i)));
            };
            if (value >= 0xd800 && value <= 0xdbff) {
                // Two references making one pair are the character of the pair.
                uint low = 0;
                int lowEnd = 0;
                if (end + 1 < size && in[end] == QLatin1Char('&') && in[end + 1] == QLatin1Char('#')
                    && reference(end, &low, &lowEnd) && low >= 0xdc00 && low <= 0xdfff) {
                    out += text.midRef(copied, i - copied);
                    out += QStringLiteral("&#x%1;").arg(
                            QChar::surrogateToUcs4(ushort(value), ushort(low)), 0, 16);
                    copied = lowEnd;
                    i = lowEnd;
                    continue;
                }
                return refFailure();
            }
            if ((value >= 0xdc00 && value <= 0xdfff) || forbidden(value))
                return refFailure();
            i = end;
            continue;
        }
        if (badRaw(i))
            return rawFailure(i);
        ++i;
    }
    if (copied > 0) {
        out += text.midRef(copied);
        text = out;
        if (changed)
            *changed = true;
    }
    return true;
}

bool FbXmlDecoder::isPlainUtf8(const QByteArray &data, int *size, int *bomSize)
{
    FbXmlDecoder decoder;
    QTextCodec *codec = decoder.detect(data, bomSize);
    if (!codec || codec->mibEnum() != 106 || decoder.m_problem != NoProblem)
        return false;
    const auto *p = reinterpret_cast<const uchar *>(data.constData()) + *bomSize;
    const uchar *end = reinterpret_cast<const uchar *>(data.constData()) + data.size();
    qint64 units = 0;
    while (p < end) {
#ifdef __SSE2__
        // Sixteen bytes at a time while all are ASCII from the space on and no "&".
        const __m128i space = _mm_set1_epi8(0x20);
        const __m128i amp = _mm_set1_epi8('&');
        while (end - p >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            // Bytes from 0x80 on are negative, as signed bytes: below the space too.
            if (_mm_movemask_epi8(_mm_or_si128(_mm_cmplt_epi8(v, space), _mm_cmpeq_epi8(v, amp))))
                break;
            p += 16;
            units += 16;
        }
        if (p >= end)
            break;
#endif
        const uchar c = *p;
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
                return false;
            if (c == '&' && end - p > 1 && p[1] == '#') {
                // A character reference: the character it stands for must be one XML allows.
                const uchar *q = p + 2;
                const bool hex = q < end && *q == 'x';
                if (hex)
                    ++q;
                uint value = 0;
                const uchar *digits = q;
                for (; q < end; ++q) {
                    int digit = -1;
                    if (*q >= '0' && *q <= '9')
                        digit = *q - '0';
                    else if (hex && *q >= 'a' && *q <= 'f')
                        digit = *q - 'a' + 10;
                    else if (hex && *q >= 'A' && *q <= 'F')
                        digit = *q - 'A' + 10;
                    if (digit < 0)
                        break;
                    value = qMin<uint>(value * (hex ? 16 : 10) + uint(digit), 0x110000);
                }
                // One the parser refuses (it says where) is not this check's to judge.
                if (q > digits && q < end && *q == ';'
                    && ((value >= 0xd800 && value <= 0xdfff) || forbidden(value)))
                    return false;
            }
            ++p;
            ++units;
            continue;
        }
        // A sequence of UTF-8: its length by its first byte, the range of the second
        // byte where the first limits it (no overlong form, no surrogate, nothing past
        // U+10FFFF).
        int length = 0;
        uchar low = 0x80;
        uchar high = 0xbf;
        if (c >= 0xc2 && c <= 0xdf) {
            length = 2;
        } else if (c >= 0xe0 && c <= 0xef) {
            length = 3;
            if (c == 0xe0)
                low = 0xa0;
            else if (c == 0xed)
                high = 0x9f;
        } else if (c >= 0xf0 && c <= 0xf4) {
            length = 4;
            if (c == 0xf0)
                low = 0x90;
            else if (c == 0xf4)
                high = 0x8f;
        } else {
            return false;
        }
        if (end - p < length || p[1] < low || p[1] > high)
            return false;
        for (int i = 2; i < length; ++i) {
            if ((p[i] & 0xc0) != 0x80)
                return false;
        }
        // U+FFFE and U+FFFF.
        if (c == 0xef && p[1] == 0xbf && (p[2] == 0xbe || p[2] == 0xbf))
            return false;
        units += length == 4 ? 2 : 1;
        p += length;
    }
    if (units > std::numeric_limits<int>::max() / 2)
        return false;
    *size = int(units);
    return true;
}

QStringList FbXmlDecoder::suggestedEncodings(const QByteArray &data, const QString &failed)
{
    // Cyrillic letters in windows-1251 are C0-FF (lower case from E0) with Ё and ё at A8
    // and B8; KOI8-R has them at C0-FF too, but lower case first. Running text is
    // mostly lower case. Accented Latin letters are there too in the Western code
    // pages, but one at a time among ASCII letters, while Cyrillic words are runs of
    // such bytes.
    qint64 high = 0;
    qint64 upper = 0;
    qint64 lower = 0;
    qint64 yo = 0;
    qint64 runs = 0;
    bool inRun = false;
    const int scanned = qMin(data.size(), 4 << 20);
    for (int i = 0; i < scanned; ++i) {
        const uchar c = uchar(data.at(i));
        if (c < 0x80) {
            inRun = false;
            continue;
        }
        if (!inRun)
            ++runs;
        inRun = true;
        ++high;
        if (c >= 0xe0)
            ++lower;
        else if (c >= 0xc0)
            ++upper;
        else if (c == 0xa8 || c == 0xb8)
            ++yo;
    }
    QStringList names;
    const auto *bytes = reinterpret_cast<const uchar *>(data.constData());
    if (invalidUtf8(bytes, data.size(), 0) < 0)
        names << QStringLiteral("UTF-8");
    const bool cyrillic = high > 0 && (upper + lower + yo) * 10 >= high * 7 && high >= runs * 5 / 2;
    if (cyrillic) {
        if (lower >= upper)
            names << QStringLiteral("windows-1251") << QStringLiteral("KOI8-R");
        else
            names << QStringLiteral("KOI8-R") << QStringLiteral("windows-1251");
        names << QStringLiteral("IBM866") << QStringLiteral("ISO-8859-5")
              << QStringLiteral("KOI8-U") << QStringLiteral("windows-1252");
    } else {
        names << QStringLiteral("windows-1252") << QStringLiteral("ISO-8859-1")
              << QStringLiteral("windows-1250") << QStringLiteral("ISO-8859-2")
              << QStringLiteral("windows-1251") << QStringLiteral("KOI8-R");
    }
    QTextCodec *failedCodec = QTextCodec::codecForName(failed.toLatin1());
    QSet<int> seen;
    if (failedCodec)
        seen.insert(failedCodec->mibEnum());
    QStringList result;
    for (const QString &name : qAsConst(names)) {
        QTextCodec *codec = QTextCodec::codecForName(name.toLatin1());
        if (!codec || seen.contains(codec->mibEnum()))
            continue;
        seen.insert(codec->mibEnum());
        result << QString::fromLatin1(codec->name());
    }
    return result;
}
