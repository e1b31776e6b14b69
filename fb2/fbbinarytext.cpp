#include "fbbinarytext.h"

#include <array>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

bool isXmlSpace(ushort c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Base64 characters (padding included) and XML white space, by character code below 128.
const std::array<bool, 128> &base64OrSpace()
{
    static const std::array<bool, 128> table = [] {
        std::array<bool, 128> t{};
        for (int c = 'A'; c <= 'Z'; ++c)
            t[c] = t[c + 'a' - 'A'] = true;
        for (int c = '0'; c <= '9'; ++c)
            t[c] = true;
        for (const char c : {'+', '/', '=', ' ', '\t', '\n', '\r'})
            t[uchar(c)] = true;
        return t;
    }();
    return table;
}

// The first character from `p` on that is not of the base64 alphabet (white space is
// not), eight at a time; the caller goes on one by one from there.
const QChar *skipBase64(const QChar *p, const QChar *end)
{
#ifdef __SSE2__
    auto within = [](__m128i a, short low, short high) {
        return _mm_and_si128(_mm_cmpgt_epi16(a, _mm_set1_epi16(short(low - 1))),
                             _mm_cmplt_epi16(a, _mm_set1_epi16(short(high + 1))));
    };
    for (; end - p >= 8; p += 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i letters = _mm_or_si128(within(a, 'A', 'Z'), within(a, 'a', 'z'));
        const __m128i signs = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(a, _mm_set1_epi16('+')),
                                                        _mm_cmpeq_epi16(a, _mm_set1_epi16('/'))),
                                           _mm_cmpeq_epi16(a, _mm_set1_epi16('=')));
        const __m128i ok = _mm_or_si128(_mm_or_si128(letters, within(a, '0', '9')), signs);
        if (_mm_movemask_epi8(ok) != 0xffff)
            break;
    }
#else
    Q_UNUSED(end);
#endif
    return p;
}

// The end of the construct that starts with `open` at `pos` and ends with `close`, or -1.
int skipPast(const QString &text, int pos, QLatin1String open, QLatin1String close)
{
    const int end = text.indexOf(close, pos + open.size());
    return end < 0 ? -1 : end + close.size();
}

} // namespace

QString FbBinaryText::lift(const QString &document)
{
    m_texts.clear();
    m_widths.clear();
    m_breaks.clear();
    m_lifted = false;
    const QChar *data = document.constData();
    const int size = document.size();
    // Stretches of the document to copy, between the texts taken out.
    struct Cut
    {
        int start;
        int end;
        int lineFeeds; // all its line breaks are line feeds when not negative
    };
    const std::array<bool, 128> &allowed = base64OrSpace();
    QVector<Cut> cuts;
    int depth = 0;
    int i = 0;
    while ((i = document.indexOf(QLatin1Char('<'), i)) >= 0) {
        const QStringRef at = document.midRef(i, 9);
        if (at.startsWith(QLatin1String("<!--"))) {
            i = skipPast(document, i, QLatin1String("<!--"), QLatin1String("-->"));
        } else if (at.startsWith(QLatin1String("<![CDATA["))) {
            i = skipPast(document, i, QLatin1String("<![CDATA["), QLatin1String("]]>"));
        } else if (at.startsWith(QLatin1String("<?"))) {
            i = skipPast(document, i, QLatin1String("<?"), QLatin1String("?>"));
        } else if (at.startsWith(QLatin1String("<!"))) {
            // A type declaration: entities may change the shape of the document.
            m_texts.clear();
            m_widths.clear();
            m_breaks.clear();
            return document;
        } else if (at.startsWith(QLatin1String("</"))) {
            --depth;
            i = document.indexOf(QLatin1Char('>'), i);
        } else {
            int j = i + 1;
            while (j < size && !isXmlSpace(data[j].unicode()) && data[j] != QLatin1Char('>')
                   && data[j] != QLatin1Char('/'))
                ++j;
            // Named as the handler names it: the qualified name in lower case.
            const bool binaryName
                    = j - i - 1 == 6 && document.mid(i + 1, 6).toLower() == QLatin1String("binary");
            // To the end of the tag, past quoted attribute values.
            ushort quote = 0;
            for (; j < size; ++j) {
                const ushort c = data[j].unicode();
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>' || c == '<') {
                    break;
                }
            }
            if (j >= size || data[j] != QLatin1Char('>'))
                break; // broken markup: the parser reports it
            const bool empty = data[j - 1] == QLatin1Char('/');
            if (binaryName) {
                m_texts.append(QString());
                m_widths.append(0);
                m_breaks.append(0);
            }
            i = j + 1;
            if (empty)
                continue;
            if (++depth != 2 || !binaryName)
                continue;
            int end = i;
            int lineFeeds = 0;
            // Line breaks as the parser counts rows: CR LF, a lone CR or a lone LF.
            int breaks = 0;
            int lastLine = 0;
            ushort previous = 0;
            for (; end < size; ++end) {
                const QChar *run = skipBase64(data + end, data + size);
                if (run != data + end) {
                    lastLine += int(run - data) - end;
                    end = int(run - data);
                    previous = 0;
                    if (end == size)
                        break;
                }
                const ushort c = data[end].unicode();
                if (c >= 128 || !allowed[c])
                    break;
                if (c == '\n') {
                    ++lineFeeds;
                    if (previous != '\r')
                        ++breaks;
                    lastLine = 0;
                } else if (c == '\r') {
                    lineFeeds = -size;
                    ++breaks;
                    lastLine = 0;
                } else {
                    ++lastLine;
                }
                previous = c;
            }
            if (end < size && end > i && document.midRef(end, 2) == QLatin1String("</")) {
                m_texts.last() = document.mid(i, end - i);
                m_widths.last() = lastLine;
                m_breaks.last() = breaks;
                cuts.append({i, end, lineFeeds});
            }
            i = end;
        }
        if (i < 0)
            break;
    }
    if (cuts.isEmpty())
        return document;
    m_lifted = true;
    QString out;
    int kept = size;
    for (const Cut &cut : qAsConst(cuts))
        kept -= cut.end - cut.start;
    out.reserve(kept + 64);
    int copied = 0;
    for (const Cut &cut : qAsConst(cuts)) {
        out.append(data + copied, cut.start - copied);
        // The line breaks alone.
        if (cut.lineFeeds >= 0) {
            out.append(QString(cut.lineFeeds, QLatin1Char('\n')));
        } else {
            for (int k = cut.start; k < cut.end; ++k) {
                const QChar c = data[k];
                if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
                    out.append(c);
            }
        }
        copied = cut.end;
    }
    out.append(data + copied, size - copied);
    return out;
}

bool FbBinaryText::allTaken() const
{
    for (const QString &text : m_texts) {
        if (!text.isNull())
            return false;
    }
    return true;
}

int FbBinaryText::width(int n) const
{
    return m_widths.value(n);
}

int FbBinaryText::breaks(int n) const
{
    return m_breaks.value(n);
}

QString FbBinaryText::take(int n)
{
    if (n < 0 || n >= m_texts.size())
        return QString();
    QString text = m_texts.at(n);
    m_texts[n] = QString();
    return text;
}
