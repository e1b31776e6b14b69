/*
 * Colours a line of XML in one left-to-right pass and then underlines the stretches of its prose
 * that a marker picks out. highlightBlock() takes up the state left by the previous line, steps
 * through the characters with m_state and sends the pieces to paint(), which gathers equal
 * neighbours until flush() hands them on. Prose found on the way waits in m_textRuns for
 * markText(), which has to run after the last flush(), because setFormat() replaces what was set
 * before. Finally the state for the next line is stored, with m_inBinary folded into it.
 */
#include "fbhighlighter.h"

#include <QRegExp>

namespace {

// Scan states within one line.
enum ScanState {
    Outside = 0, // outside any tag
    AfterOpen = 1, // right after '<': an element name, '/' or '!'
    AfterClose = 2, // right after '</': an element name
    InTag = 3, // after a name inside a tag: an attribute name, '/' or '>'
    AfterAttribute = 4, // after an attribute name: '='
    AfterEquals = 5 // after '=': a quoted value
};

// Line states kept with each block.
enum LineState { NoLineState = -1, InComment = 0, InTagContinued = 1 };
// Added to the line state of a line that ends inside a binary element.
const int binaryOffset = 16;
const QString binaryName = QStringLiteral("binary");

const QColor markupColor(Qt::blue);
const QColor elementColor(Qt::darkRed);
const QColor commentColor(Qt::darkGray);
const QColor attributeColor(Qt::red);
const QColor valueColor(Qt::darkGreen);
const QColor nestedColor(Qt::darkMagenta);
const QColor textColor(Qt::black);

// Two dashes in a row can only be the start of the closing "-->", so the greedy match still stops
// at the first end: in "<!--a--><!--b-->" it takes 8 characters.
const QRegExp wholeComment("<!--[^-]*-([^-][^-]*-)*->");
const QRegExp commentStart("<!--");
const QRegExp commentEnd("[^-]*-([^-][^-]*-)*->");
// A '>' may stand inside a value; as the value is consumed whole, it does not end the tag.
const QRegExp quotedValue("\"[^<\"]*\"|'[^<']*'");
const QRegExp xmlName("([A-Za-z_:]|[^\\x00-\\x7F])([A-Za-z0-9_:.-]|[^\\x00-\\x7F])*");

// The length of the match of `rx` starting exactly at `pos`, or 0.
int matchAt(const QRegExp &rx, const QString &text, int pos)
{
    // indexIn() also finds matches further on, which count as none here. matchedLength() belongs
    // to the latest search on the same object, so the two calls stay together.
    return rx.indexIn(text, pos) == pos ? rx.matchedLength() : 0;
}

} // namespace

FbHighlighter::FbHighlighter(QObject *parent)
    : QSyntaxHighlighter(parent)
{
    m_markupFormat.setForeground(markupColor);
    m_elementFormat.setForeground(elementColor);
    m_commentFormat.setForeground(commentColor);
    m_attributeFormat.setForeground(attributeColor);
    m_valueFormat.setForeground(valueColor);
    m_nestedFormat.setForeground(nestedColor);
    m_textFormat.setForeground(textColor);
    // Starts from the text format because the underline format replaces the colour already set
    // instead of adding to it.
    m_spellFormat = m_textFormat;
    m_spellFormat.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    m_spellFormat.setUnderlineColor(Qt::red);
}

// The marker is not owned: it must stay alive while it is set here, and null turns marking off.
// Lines already highlighted keep their look until they are highlighted again.
void FbHighlighter::setTextMarker(TextMarker *marker)
{
    m_marker = marker;
}

void FbHighlighter::setLineState(int state)
{
    setCurrentBlockState(m_inBinary ? state + binaryOffset : state);
}

// Formats are compared and kept by address until flush(), so callers pass the member formats, not
// temporaries. An empty stretch, such as the inside of "<!---->", is dropped.
void FbHighlighter::paint(int start, int count, const QTextCharFormat &format)
{
    if (count <= 0)
        return;
    if (m_runFormat == &format && m_runStart + m_runLength == start) {
        m_runLength += count;
        return;
    }
    flush();
    m_runStart = start;
    m_runLength = count;
    m_runFormat = &format;
}

void FbHighlighter::flush()
{
    if (m_runFormat && m_runLength > 0)
        setFormat(m_runStart, m_runLength, *m_runFormat);
    m_runFormat = nullptr;
    m_runLength = 0;
}

// Tries to read a name at `pos` where the state expects one, and returns its length. Otherwise it
// paints one character as text, returns 0 and leaves m_state alone, so the spaces in `a = "x"` or
// the '?' of "<?xml" do not disturb the scan.
int FbHighlighter::nameStep(const QString &text, int pos)
{
    const QTextCharFormat *format = nullptr;
    int next = m_state;
    switch (m_state) {
    case AfterOpen:
    case AfterClose:
        format = &m_elementFormat;
        next = InTag;
        break;
    case InTag:
        format = &m_attributeFormat;
        next = AfterAttribute;
        break;
    default:
        break;
    }
    if (format) {
        if (const int n = matchAt(xmlName, text, pos)) {
            // Only an element name counts, not an attribute called the same; the name after "</"
            // switches the flag off again.
            if (format == &m_elementFormat && text.midRef(pos, n) == binaryName)
                m_inBinary = m_state == AfterOpen;
            paint(pos, n, *format);
            m_state = next;
            return n;
        }
    }
    paint(pos, 1, m_textFormat);
    return 0;
}

void FbHighlighter::highlightBlock(const QString &text)
{
    int previous = previousBlockState();
    // States -1, 0 and 1 become 15, 16 and 17 inside a binary element, so 15 is the lowest value
    // that tells of one.
    m_inBinary = previous >= NoLineState + binaryOffset;
    if (m_inBinary)
        previous -= binaryOffset;
    // A line that ends neither inside a comment nor inside a tag gets no line state, so
    // that closing a comment or a tag lets the following lines be coloured afresh.
    setLineState(NoLineState);
    m_textRuns.clear();
    int runStart = -1;
    m_state = previous == InTagContinued ? InTag : Outside;
    m_runFormat = nullptr;
    m_runLength = 0;

    int depth = 0;
    int pos = 0;
    const int size = text.size();

    if (previous == InComment) {
        const int index = commentEnd.indexIn(text, 0);
        if (index < 0) {
            paint(0, size, m_commentFormat);
            flush();
            setLineState(InComment);
            return;
        }
        // The match need not begin at the start of the line, hence the added index; its last three
        // characters are the "-->".
        const int end = index + commentEnd.matchedLength();
        paint(0, end - 3, m_commentFormat);
        paint(end - 3, 3, m_markupFormat);
        pos = end;
    }

    while (pos < size) {
        const QChar ch = text.at(pos);
        // Text content: outside every tag, and not the base64 of a picture.
        const bool content = m_state == Outside && depth <= 0 && ch != QLatin1Char('<')
                && ch != QLatin1Char('>') && !m_inBinary;
        // In "<p>ab <b>c</b></p>" the runs are {3, 3} and {9, 1}: inline tags split the prose.
        if (content && runStart < 0) {
            runStart = pos;
        } else if (!content && runStart >= 0) {
            m_textRuns.append({runStart, pos - runStart});
            runStart = -1;
        }
        switch (ch.unicode()) {
        case '<':
            ++depth;
            if (depth == 1) {
                paint(pos, 1, m_markupFormat);
                m_state = AfterOpen;
            } else {
                paint(pos, 1, m_nestedFormat);
            }
            break;
        case '>':
            --depth;
            paint(pos, 1, depth == 0 ? m_markupFormat : m_nestedFormat);
            m_state = Outside;
            break;
        case '/':
            if (m_state == AfterOpen) {
                paint(pos, 1, m_markupFormat);
                m_state = AfterClose;
            } else if (m_state == InTag) {
                paint(pos, 1, m_markupFormat);
            } else {
                nameStep(text, pos);
            }
            break;
        case '=':
            if (m_state == AfterAttribute) {
                paint(pos, 1, m_textFormat);
                m_state = AfterEquals;
            } else {
                nameStep(text, pos);
            }
            break;
        case '"':
        case '\'':
            if (m_state == AfterEquals) {
                if (const int n = matchAt(quotedValue, text, pos)) {
                    paint(pos, 1, m_textFormat);
                    paint(pos + 1, n - 2, m_valueFormat);
                    paint(pos + n - 1, 1, m_textFormat);
                    // Stops on the closing quote; the step at the end of the loop moves past it.
                    pos += n - 1;
                    m_state = InTag;
                    break;
                }
            }
            nameStep(text, pos);
            break;
        case '!':
            if (m_state == AfterOpen) {
                // The '<' before this '!' opened the tag.
                const int open = pos - 1;
                // For "<!--a-->" at 0, n is 8: four characters of markup, one of comment, three of
                // markup. The closing '>' is skipped with the rest, so the depth raised by the '<'
                // is taken back here.
                if (const int n = matchAt(wholeComment, text, open)) {
                    paint(open, 4, m_markupFormat);
                    paint(open + 4, n - 7, m_commentFormat);
                    paint(open + n - 3, 3, m_markupFormat);
                    pos = open + n - 1;
                    m_state = Outside;
                    --depth;
                    break;
                }
                if (commentStart.indexIn(text, open) >= 0) {
                    paint(pos, 3, m_markupFormat);
                    paint(pos + 3, size - pos - 3, m_commentFormat);
                    // This return bypasses the end of the method, so the prose before the comment
                    // is marked here; its run was already closed at the '<'.
                    flush();
                    markText(text);
                    setLineState(InComment);
                    return;
                }
            }
            nameStep(text, pos);
            break;
        default:
            // The other cases ignore the result, since none of their characters can begin a name.
            if (const int n = nameStep(text, pos))
                pos += n - 1;
            break;
        }
        ++pos;
    }
    if (runStart >= 0)
        m_textRuns.append({runStart, size - runStart});
    flush();
    markText(text);

    // Stored anew because m_inBinary may have changed during the scan: a first line `<binary
    // id="a">` starts with -1 and ends with 15.
    if (m_state == InTag)
        setLineState(InTagContinued);
    else
        setLineState(NoLineState);
}

// Marks count from the start of their run: mark {1, 2} in run {3, 5} underlines two characters
// from position 4 of the line.
void FbHighlighter::markText(const QString &text)
{
    if (!m_marker || m_textRuns.isEmpty() || !m_marker->marksLine(currentBlock().blockNumber()))
        return;
    for (const QPair<int, int> &run : qAsConst(m_textRuns)) {
        const QVector<QPair<int, int>> marks = m_marker->marks(text.mid(run.first, run.second));
        for (const QPair<int, int> &mark : marks)
            setFormat(run.first + mark.first, mark.second, m_spellFormat);
    }
}
