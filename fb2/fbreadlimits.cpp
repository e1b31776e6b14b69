/*
 * Walks once over the decoded text of a book, finds the first place that breaks a shape limit, and
 * turns it into a row, a column and a message. A scanner steps from markup to character data and
 * back, carrying counts of the current word and of inline elements across tags. On the way it can
 * also collect the places of tabs and line breaks in attribute values and the amount of text in
 * binary elements. The collected places fit only the text that was scanned, so they must be
 * applied to that text before anything else changes it.
 */
#include "fbreadlimits.h"

#include <QSet>

namespace {

// Just the four characters XML calls white space: a no-break space does not end a word here,
// though QChar::isSpace() would accept it.
bool isXmlSpace(ushort c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Elements inside running text: a word goes on across their tags.
bool isInline(const QString &localName)
{
    // Names are in lower case without a prefix, which is how scan() prepares them before asking.
    static const QSet<QString> names
            = {QStringLiteral("strong"), QStringLiteral("emphasis"),      QStringLiteral("style"),
               QStringLiteral("a"),      QStringLiteral("strikethrough"), QStringLiteral("sub"),
               QStringLiteral("sup"),    QStringLiteral("code"),          QStringLiteral("image")};
    return names.contains(localName);
}

const int maxInlineDepth = 1000;

// Good for one scan: the counts start at zero here and scan() does not reset them. It keeps a
// reference and a raw pointer into the text, which must outlive it unchanged.
class Scanner
{
public:
    explicit Scanner(const QString &text)
        : m_text(text)
        , m_data(text.constData())
        , m_size(text.size())
    { }

    // The position of the first broken limit, or -1.
    int scan(QString *message);

    // Where attribute values hold a tab or a line break, when asked for.
    QVector<int> *m_valueSpaces = nullptr;
    // Characters of character data in binary elements.
    int m_binaryCharacters = 0;

private:
    bool startsWith(int pos, const char *literal) const
    {
        // Near the end of the text midRef() gives a shorter piece, which simply compares unequal.
        return m_text.midRef(pos, int(qstrlen(literal))) == QLatin1String(literal);
    }
    int skipSpace(int pos) const
    {
        while (pos < m_size && isXmlSpace(m_data[pos].unicode()))
            ++pos;
        return pos;
    }
    // Counts one character of running text at `pos`; false when the word grew too long.
    bool addText(int pos)
    {
        if (isXmlSpace(m_data[pos].unicode())) {
            m_run = 0;
            return true;
        }
        // With the limit at 100000, the 100001st character in a row returns false, and m_runStart
        // still points to the first one, which is the place reported.
        if (m_run++ == 0)
            m_runStart = pos;
        return m_run <= FbReadLimits::maxWordLength;
    }

    const QString &m_text;
    const QChar *m_data;
    const int m_size;
    int m_run = 0;
    int m_runStart = 0;
    int m_inlines = 0;
    // Unlike m_inlines, this is not reset by the tags of other elements; only inline end tags
    // lower it.
    int m_inlineDepth = 0;
};

int Scanner::scan(QString *message)
{
    bool inBinary = false;
    int i = 0;
    while (i < m_size) {
        if (m_data[i] != QLatin1Char('<')) {
            if (inBinary) {
                // Binary text is jumped over whole, so its long unbroken lines never reach
                // addText().
                const int end = m_text.indexOf(QLatin1Char('<'), i);
                if (end < 0)
                    return -1;
                m_binaryCharacters += end - i;
                i = end;
                continue;
            }
            if (!addText(i)) {
                *message = FbReadLimits::tr("The text runs on for more than %1 characters "
                                            "without white space; such a book cannot be edited.")
                                   .arg(FbReadLimits::maxWordLength);
                return m_runStart;
            }
            ++i;
            continue;
        }
        // Comments and CDATA sections must be recognised before the general "<!" case below, which
        // would take them for a declaration. None of these branches resets m_run, so a word goes
        // on across a comment.
        if (startsWith(i, "<!--")) {
            // Searching starts after the opening four characters, so the dashes of "<!-->" do not
            // close the comment they open.
            const int end = m_text.indexOf(QLatin1String("-->"), i + 4);
            if (end < 0)
                return -1;
            i = end + 3;
            continue;
        }
        if (startsWith(i, "<![CDATA[")) {
            const int end = m_text.indexOf(QLatin1String("]]>"), i + 9);
            if (end < 0)
                return -1;
            for (int j = i + 9; j < end && !inBinary; ++j) {
                if (!addText(j)) {
                    *message = FbReadLimits::tr("The text runs on for more than %1 characters "
                                                "without white space; such a book cannot be "
                                                "edited.")
                                       .arg(FbReadLimits::maxWordLength);
                    return m_runStart;
                }
            }
            i = end + 3;
            continue;
        }
        if (startsWith(i, "<?")) {
            const int end = m_text.indexOf(QLatin1String("?>"), i + 2);
            if (end < 0)
                return -1;
            i = end + 2;
            continue;
        }
        if (startsWith(i, "<!")) {
            // A document type declaration, perhaps with an internal subset in brackets.
            int depth = 0;
            ushort quote = 0;
            int j = i + 2;
            for (; j < m_size; ++j) {
                const ushort c = m_data[j].unicode();
                // Brackets and ">" inside quotes are plain text. In <!DOCTYPE a [<!ENTITY b "c">]>
                // the first ">" is met at depth 1 and passed over; the last one, at depth 0, ends
                // the declaration.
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
        const bool endTag = i + 1 < m_size && m_data[i + 1] == QLatin1Char('/');
        int j = i + (endTag ? 2 : 1);
        const int nameStart = j;
        while (j < m_size) {
            const ushort c = m_data[j].unicode();
            if (isXmlSpace(c) || c == '>' || c == '/' || c == '<')
                break;
            ++j;
        }
        if (j - nameStart > FbReadLimits::maxNameLength) {
            *message = FbReadLimits::tr("A name is longer than %1 characters.")
                               .arg(FbReadLimits::maxNameLength);
            return nameStart;
        }
        QString localName = m_text.mid(nameStart, j - nameStart).toLower();
        // "FB:Strong" becomes "strong"; without a colon lastIndexOf() gives -1 and the whole name
        // stays.
        localName = localName.mid(localName.lastIndexOf(QLatin1Char(':')) + 1);
        // Start and end tags alike end the word and the paragraph's count here. In
        // <p>ab<strong>cd</strong></p> the run reaches 4, since the inline tags leave it alone.
        if (!isInline(localName)) {
            m_run = 0;
            m_inlines = 0;
        } else if (!endTag && ++m_inlines > FbReadLimits::maxInlineElements) {
            *message = FbReadLimits::tr("A paragraph holds more than %1 elements; such a book "
                                        "cannot be edited.")
                               .arg(FbReadLimits::maxInlineElements);
            return i;
        }
        if (endTag) {
            if (localName == QLatin1String("binary"))
                inBinary = false;
            // A stray end tag must not take the depth below zero.
            if (isInline(localName) && m_inlineDepth > 0)
                --m_inlineDepth;
            const int end = m_text.indexOf(QLatin1Char('>'), j);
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
            const ushort c = m_data[j].unicode();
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
            // A slash counts only when nothing but white space or another slash stands between it
            // and ">".
            empty = false;
            const int attributeStart = j;
            while (j < m_size) {
                const ushort a = m_data[j].unicode();
                if (isXmlSpace(a) || a == '=' || a == '>' || a == '/' || a == '<')
                    break;
                ++j;
            }
            // Only "=" can stop the name loop at once, the other stop characters being handled
            // above; without the step forward this loop would never end.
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
            if (j < m_size && m_data[j] == QLatin1Char('=')) {
                j = skipSpace(j + 1);
                if (j < m_size
                    && (m_data[j] == QLatin1Char('"') || m_data[j] == QLatin1Char('\''))) {
                    // The value ends at the same quote that opened it, so a ">" or "<" inside does
                    // not end the tag.
                    const int close = m_text.indexOf(m_data[j], j + 1);
                    if (close < 0)
                        return -1;
                    if (m_valueSpaces) {
                        for (int k = j + 1; k < close; ++k) {
                            const ushort v = m_data[k].unicode();
                            // Places are added in ascending order, which normalizeValueSpaces()
                            // relies on; CR LF adds two.
                            if (v == '\t' || v == '\n' || v == '\r')
                                m_valueSpaces->append(k);
                        }
                    }
                    j = close + 1;
                }
            }
        }
        // An empty <binary/> has no end tag to clear the flag, and the text after it would be
        // taken for binary data.
        if (localName == QLatin1String("binary") && !empty)
            inBinary = true;
        // Inline elements nested this deep are refused by the depth limit of the
        // reader and of the schema check, which say so more precisely.
        if (!empty && isInline(localName) && ++m_inlineDepth > maxInlineDepth)
            return -1;
        i = j;
    }
    return -1;
}

} // namespace

bool FbReadLimits::check(const QString &text, int *row, int *col, QString *message,
                         QVector<int> *valueSpaces, int *binaryCharacters)
{
    Scanner scanner(text);
    scanner.m_valueSpaces = valueSpaces;
    const int pos = scanner.scan(message);
    if (binaryCharacters)
        *binaryCharacters = scanner.m_binaryCharacters;
    // Also reached when markup is left unclosed, where the scan stops early without a message.
    if (pos < 0)
        return true;
    // For "ab\ncd" and position 4 there is one line feed before it, at 2, giving row 2, column 2.
    // On the first line lastIndexOf() gives -1, so position 0 is column 1.
    const QStringRef before = text.leftRef(pos);
    *row = before.count(QLatin1Char('\n')) + 1;
    *col = pos - before.lastIndexOf(QLatin1Char('\n'));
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
