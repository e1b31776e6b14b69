#include "fbreadlimits.h"

#include <QStringView>

#include <cstring>

namespace {

bool isXmlSpace(uint c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The code units of a text: UTF-16 (a QString's) or UTF-8 (a document's bytes, read as
// they stand). Positions are unit offsets; lengths of runs are counted in UTF-16 units
// either way, so that both give the same limits and the same places.
struct Utf16Units
{
    using Unit = ushort;
    static int find(const Unit *data, int size, int from, char c)
    {
        return QStringView(reinterpret_cast<const QChar *>(data), size).indexOf(QLatin1Char(c), from);
    }
    // UTF-16 units the unit stands for in the text (0 for none).
    static int width(Unit) { return 1; }
};

struct Utf8Units
{
    using Unit = uchar;
    static int find(const Unit *data, int size, int from, char c)
    {
        if (from >= size)
            return -1;
        const void *at = std::memchr(data + from, c, size_t(size - from));
        return at ? int(static_cast<const Unit *>(at) - data) : -1;
    }
    // A continuation byte adds nothing; a sequence of four bytes is two UTF-16 units.
    static int width(Unit c) { return (c & 0xC0) == 0x80 ? 0 : c >= 0xF0 ? 2 : 1; }
};

// Elements inside running text: a word goes on across their tags. `name` is the local
// name as written; upper-case letters match as lower-case ones, as everywhere the reader
// compares names.
template<typename Unit>
bool isInline(const Unit *name, int length)
{
    static const char *const names[]
            = {"strong", "emphasis", "style", "a", "strikethrough", "sub", "sup", "code", "image"};
    for (const char *inlineName : names) {
        if (int(std::strlen(inlineName)) != length)
            continue;
        int i = 0;
        while (i < length) {
            uint c = name[i];
            if (c >= 'A' && c <= 'Z')
                c += 'a' - 'A';
            if (c != uint(uchar(inlineName[i])))
                break;
            ++i;
        }
        if (i == length)
            return true;
    }
    return false;
}

template<typename Unit>
bool isBinary(const Unit *name, int length)
{
    static const char binary[] = "binary";
    if (length != 6)
        return false;
    for (int i = 0; i < length; ++i) {
        uint c = name[i];
        if (c >= 'A' && c <= 'Z')
            c += 'a' - 'A';
        if (c != uint(uchar(binary[i])))
            return false;
    }
    return true;
}

const int maxInlineDepth = 1000;

template<typename Units>
class Scanner
{
public:
    using Unit = typename Units::Unit;

    Scanner(const Unit *data, int size)
        : m_data(data)
        , m_size(size)
    { }

    // The position of the first broken limit, or -1.
    int scan(QString *message);

    // Where attribute values hold a tab or a line break, when asked for.
    QVector<int> *m_valueSpaces = nullptr;
    // Units of character data in binary elements.
    int m_binaryCharacters = 0;

private:
    bool startsWith(int pos, const char *literal) const
    {
        for (; *literal; ++literal, ++pos) {
            if (pos >= m_size || m_data[pos] != Unit(uchar(*literal)))
                return false;
        }
        return true;
    }
    int find(int from, char c) const { return Units::find(m_data, m_size, from, c); }
    // The position of `literal` (of two or three characters) from `from` on, or -1.
    int find(int from, const char *literal) const
    {
        for (int at = find(from, literal[0]); at >= 0; at = find(at + 1, literal[0])) {
            if (startsWith(at, literal))
                return at;
        }
        return -1;
    }
    int skipSpace(int pos) const
    {
        while (pos < m_size && isXmlSpace(m_data[pos]))
            ++pos;
        return pos;
    }
    // Counts one unit of running text at `pos`; false when the word grew too long.
    bool addText(int pos)
    {
        const Unit c = m_data[pos];
        if (isXmlSpace(c)) {
            m_run = 0;
            return true;
        }
        const int width = Units::width(c);
        if (width == 0)
            return true;
        if (m_run == 0)
            m_runStart = pos;
        m_run += width;
        return m_run <= FbReadLimits::maxWordLength;
    }

    // Counts the running text from `from` to `to`; false when a word grew too long.
    bool addText(int from, int to)
    {
        if (m_run + (to - from) > FbReadLimits::maxWordLength) {
            for (int pos = from; pos < to; ++pos) {
                if (!addText(pos))
                    return false;
            }
            return true;
        }
        // No word can grow too long here: only the one the text ends in counts on.
        int last = to;
        while (last > from && !isXmlSpace(m_data[last - 1]))
            --last;
        if (last > from) {
            m_run = 0;
            from = last;
        }
        for (int pos = from; pos < to; ++pos)
            addText(pos);
        return true;
    }

    const Unit *const m_data;
    const int m_size;
    int m_run = 0;
    int m_runStart = 0;
    int m_inlines = 0;
    // Unlike m_inlines, this is not reset by the tags of other elements; only inline end tags
    // lower it.
    int m_inlineDepth = 0;
};

template<typename Units>
int Scanner<Units>::scan(QString *message)
{
    bool inBinary = false;
    int i = 0;
    while (i < m_size) {
        if (m_data[i] != '<') {
            if (inBinary) {
                const int end = find(i, '<');
                if (end < 0)
                    return -1;
                m_binaryCharacters += end - i;
                i = end;
                continue;
            }
            int end = find(i, '<');
            if (end < 0)
                end = m_size;
            if (!addText(i, end)) {
                *message = FbReadLimits::tr("The text runs on for more than %1 characters "
                                            "without white space; such a book cannot be edited.")
                                   .arg(FbReadLimits::maxWordLength);
                return m_runStart;
            }
            i = end;
            continue;
        }
        if (startsWith(i, "<!--")) {
            const int end = find(i + 4, "-->");
            if (end < 0)
                return -1;
            i = end + 3;
            continue;
        }
        if (startsWith(i, "<![CDATA[")) {
            const int end = find(i + 9, "]]>");
            if (end < 0)
                return -1;
            if (!inBinary && !addText(i + 9, end)) {
                *message = FbReadLimits::tr("The text runs on for more than %1 characters "
                                            "without white space; such a book cannot be edited.")
                                   .arg(FbReadLimits::maxWordLength);
                return m_runStart;
            }
            i = end + 3;
            continue;
        }
        if (startsWith(i, "<?")) {
            const int end = find(i + 2, "?>");
            if (end < 0)
                return -1;
            i = end + 2;
            continue;
        }
        if (startsWith(i, "<!")) {
            // A document type declaration, perhaps with an internal subset in brackets.
            int depth = 0;
            uint quote = 0;
            int j = i + 2;
            for (; j < m_size; ++j) {
                const uint c = m_data[j];
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '[') {
                    ++depth;
                } else if (c == ']') {
                    --depth;
                } else if (c == '>' && depth <= 0) {
                    break;
                }
            }
            i = j + 1;
            continue;
        }

        // A start or end tag.
        const bool endTag = i + 1 < m_size && m_data[i + 1] == '/';
        int j = i + (endTag ? 2 : 1);
        const int nameStart = j;
        while (j < m_size) {
            const uint c = m_data[j];
            if (isXmlSpace(c) || c == '>' || c == '/' || c == '<')
                break;
            ++j;
        }
        if (j - nameStart > FbReadLimits::maxNameLength) {
            *message = FbReadLimits::tr("A name is longer than %1 characters.")
                               .arg(FbReadLimits::maxNameLength);
            return nameStart;
        }
        // The local name: a prefix makes no other element of it.
        int localStart = j;
        while (localStart > nameStart && m_data[localStart - 1] != ':')
            --localStart;
        const bool inlineElement = isInline(m_data + localStart, j - localStart);
        const bool binaryElement = isBinary(m_data + localStart, j - localStart);
        if (!inlineElement) {
            m_run = 0;
            m_inlines = 0;
        } else if (!endTag && ++m_inlines > FbReadLimits::maxInlineElements) {
            *message = FbReadLimits::tr("A paragraph holds more than %1 elements; such a book "
                                        "cannot be edited.")
                               .arg(FbReadLimits::maxInlineElements);
            return i;
        }
        if (endTag) {
            if (binaryElement)
                inBinary = false;
            if (inlineElement && m_inlineDepth > 0)
                --m_inlineDepth;
            const int end = find(j, '>');
            if (end < 0)
                return -1;
            i = end + 1;
            continue;
        }

        int attributes = 0;
        bool empty = false;
        for (;;) {
            j = skipSpace(j);
            if (j >= m_size)
                return -1;
            const uint c = m_data[j];
            if (c == '>') {
                ++j;
                break;
            }
            if (c == '<')
                break; // broken markup: the parser reports it
            if (c == '/') {
                empty = true;
                ++j;
                continue;
            }
            empty = false;
            const int attributeStart = j;
            while (j < m_size) {
                const uint a = m_data[j];
                if (isXmlSpace(a) || a == '=' || a == '>' || a == '/' || a == '<')
                    break;
                ++j;
            }
            if (j == attributeStart) {
                ++j; // a stray "=" or quote
                continue;
            }
            if (j - attributeStart > FbReadLimits::maxNameLength) {
                *message = FbReadLimits::tr("A name is longer than %1 characters.")
                                   .arg(FbReadLimits::maxNameLength);
                return attributeStart;
            }
            if (++attributes > FbReadLimits::maxAttributes) {
                *message = FbReadLimits::tr("An element has more than %1 attributes.")
                                   .arg(FbReadLimits::maxAttributes);
                return attributeStart;
            }
            j = skipSpace(j);
            if (j < m_size && m_data[j] == '=') {
                j = skipSpace(j + 1);
                if (j < m_size
                    && (m_data[j] == '"' || m_data[j] == '\'')) {
                    const int close = find(j + 1, char(m_data[j]));
                    if (close < 0)
                        return -1;
                    if (m_valueSpaces) {
                        for (int k = j + 1; k < close; ++k) {
                            const uint v = m_data[k];
                            if (v == '\t' || v == '\n' || v == '\r')
                                m_valueSpaces->append(k);
                        }
                    }
                    j = close + 1;
                }
            }
        }
        if (binaryElement && !empty)
            inBinary = true;
        // Inline elements nested this deep are refused by the depth limit of the
        // reader and of the schema check, which say so more precisely.
        if (!empty && inlineElement && ++m_inlineDepth > maxInlineDepth)
            return -1;
        i = j;
    }
    return -1;
}

} // namespace

bool FbReadLimits::check(const QString &text, int *row, int *col, QString *message,
                         QVector<int> *valueSpaces, int *binaryCharacters)
{
    Scanner<Utf16Units> scanner(reinterpret_cast<const ushort *>(text.constData()), text.size());
    scanner.m_valueSpaces = valueSpaces;
    const int pos = scanner.scan(message);
    if (binaryCharacters)
        *binaryCharacters = scanner.m_binaryCharacters;
    if (pos < 0)
        return true;
    const QStringRef before = text.leftRef(pos);
    *row = before.count(QLatin1Char('\n')) + 1;
    *col = pos - before.lastIndexOf(QLatin1Char('\n'));
    return false;
}

bool FbReadLimits::checkUtf8(const QByteArray &bytes, int start, int *row, int *col,
                             QString *message)
{
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData()) + start;
    const int size = bytes.size() - start;
    Scanner<Utf8Units> scanner(data, size);
    const int pos = scanner.scan(message);
    if (pos < 0)
        return true;
    // The place as in the decoded text: lines and UTF-16 units.
    int lineStart = 0;
    *row = 1;
    for (int at = Utf8Units::find(data, pos, 0, '\n'); at >= 0;
         at = Utf8Units::find(data, pos, at + 1, '\n')) {
        ++*row;
        lineStart = at + 1;
    }
    int units = 0;
    for (int at = lineStart; at < pos; ++at)
        units += Utf8Units::width(data[at]);
    *col = units + 1;
    return false;
}

void FbReadLimits::normalizeValueSpaces(QString &text, const QVector<int> &valueSpaces)
{
    if (valueSpaces.isEmpty())
        return;
    QString out;
    out.reserve(text.size());
    int copied = 0;
    for (const int pos : valueSpaces) {
        // The LF of a CR LF pair already replaced: for places 1 and 2 in "a\r\nb", the first moves
        // `copied` to 3, the second is skipped, and the result is "a b".
        if (pos < copied)
            continue;
        out += text.midRef(copied, pos - copied);
        out += QLatin1Char(' ');
        copied = pos + 1;
        // A line ends in CR LF as in LF alone: one space.
        if (text.at(pos) == QLatin1Char('\r') && copied < text.size()
            && text.at(copied) == QLatin1Char('\n'))
            ++copied;
    }
    out += text.midRef(copied);
    // Assigned only at the end, because the places refer to the text as it was before any pair
    // shrank.
    text = out;
}
