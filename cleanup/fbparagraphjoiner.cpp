#include "fbparagraphjoiner.h"

#include "fbheadingdetector.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

const QChar softHyphen(0x00AD);

bool isHyphen(QChar c)
{
    return c == QLatin1Char('-') || c == QChar(0x2010) || c == softHyphen;
}

bool isDash(QChar c)
{
    return c == QLatin1Char('-') || c == QChar(0x2013) || c == QChar(0x2014);
}

// The text without white space at its end; soft hyphens count as text.
QString rightTrimmed(const QString &text)
{
    int end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

QString leftTrimmed(const QString &text)
{
    int start = 0;
    while (start < text.size() && text.at(start).isSpace())
        ++start;
    return text.mid(start);
}

// Whether the text ends a sentence: . ! ? … perhaps followed by closing quotes or brackets.
bool endsSentence(const QString &text)
{
    static const QString closers = QStringLiteral("\"'»“”’)]");
    int i = text.size() - 1;
    while (i >= 0 && closers.contains(text.at(i)))
        --i;
    return i >= 0 && QStringLiteral(".!?…").contains(text.at(i));
}

// Whether the text goes on in lower case, after opening quotes or brackets.
bool startsLower(const QString &text)
{
    static const QString openers = QStringLiteral("\"'«„“‘([");
    int i = 0;
    while (i < text.size() && openers.contains(text.at(i)))
        ++i;
    return i < text.size() && text.at(i).isLower();
}

// Whether the text starts a line of dialogue: a dash and a space.
bool startsDialogue(const QString &text)
{
    return text.size() > 1 && isDash(text.at(0)) && text.at(1).isSpace();
}

bool startsQuote(const QString &text)
{
    return QStringLiteral("\"«„“").contains(text.at(0));
}

int firstTokenLength(const QString &text)
{
    int i = 0;
    while (i < text.size() && !text.at(i).isSpace())
        ++i;
    return i;
}

bool isWordLetter(QChar c)
{
    return c.isLetter() || c.isMark();
}

} // namespace

void FbParagraphJoiner::collectWords(const QString &text, QSet<QString> *words)
{
    // Letters, with inner hyphens and apostrophes kept: кто-то, don't.
    const int size = text.size();
    int i = 0;
    while (i < size) {
        if (!isWordLetter(text.at(i))) {
            ++i;
            continue;
        }
        int end = i;
        while (end < size) {
            if (isWordLetter(text.at(end))) {
                ++end;
            } else if (end + 1 < size
                       && (text.at(end) == QLatin1Char('-') || text.at(end) == QLatin1Char('\'')
                           || text.at(end) == QChar(0x2019))
                       && isWordLetter(text.at(end + 1))) {
                end += 2;
            } else {
                break;
            }
        }
        words->insert(text.mid(i, end - i).toLower());
        i = end;
    }
}

QString FbParagraphJoiner::joined(const QString &first, const QString &second, Kind kind)
{
    const QString left = rightTrimmed(first);
    const QString right = leftTrimmed(second);
    switch (kind) {
    case Space:
        return left + QLatin1Char(' ') + right;
    case Dehyphenated:
    case SoftHyphen:
        return left.left(left.size() - 1) + right;
    case HyphenKept:
        return left + right;
    }
    return left + right;
}

int FbParagraphJoiner::wrapWidth(const QStringList &paragraphs)
{
    // How many lines have each length; paragraphs that were never wrapped (longer than
    // any printed line) stand among the lines and are left out.
    constexpr int shortest = 20, longest = 200;
    QVector<int> counts(longest + 4, 0);
    int lines = 0;
    for (const QString &paragraph : paragraphs) {
        const int length = paragraph.trimmed().size();
        if (length == 0)
            continue;
        ++lines;
        if (length < counts.size())
            ++counts[length];
    }
    // Too few lines to tell a width from chance.
    if (lines < 8)
        return 0;
    QVector<int> upTo(counts.size() + 1, 0); // lines shorter than the index
    for (int i = 0; i < counts.size(); ++i)
        upTo[i + 1] = upTo[i] + counts.at(i);
    // The width: the length most lines come up to within a word or so, with hardly
    // any line just longer.
    int width = 0, best = 0;
    for (int w = shortest; w <= longest; ++w) {
        const int full = upTo[w + 1] - upTo[(w * 3 + 3) / 4];
        const int above = upTo[w + 4] - upTo[w + 1];
        if (above * 10 <= full && full >= best) {
            best = full;
            width = w;
        }
    }
    // Wrapped when such full lines are a good part of all, and most of them break off
    // inside a sentence, as printed lines do and paragraphs do not.
    if (best < 8 || best * 5 < lines * 2)
        return 0;
    int open = 0;
    for (const QString &paragraph : paragraphs) {
        const QString line = paragraph.trimmed();
        if (line.size() >= (width * 3 + 3) / 4 && line.size() <= width && !endsSentence(line))
            ++open;
    }
    return open * 2 >= best ? width : 0;
}

bool FbParagraphJoiner::known(const QString &word, const QSet<QString> &words) const
{
    if (words.contains(word.toLower()))
        return true;
    return m_dictionary && m_dictionary(word);
}

bool FbParagraphJoiner::joins(const QString &first, const QString &second, int width,
                              const std::function<const QSet<QString> &()> &words,
                              Break *result) const
{
    const QString left = rightTrimmed(first);
    const QString right = leftTrimmed(second);
    if (left.isEmpty() || right.isEmpty() || FbHeadingDetector::isSceneBreak(left)
        || FbHeadingDetector::isSceneBreak(right))
        return false;

    // A word split at the line end: letters, a hyphen, and letters in lower case.
    const QChar last = left.at(left.size() - 1);
    if (isHyphen(last) && left.size() > 1 && isWordLetter(left.at(left.size() - 2))
        && right.at(0).isLower()) {
        int stemStart = left.size() - 1;
        while (stemStart > 0 && isWordLetter(left.at(stemStart - 1)))
            --stemStart;
        int restEnd = 0;
        while (restEnd < right.size() && isWordLetter(right.at(restEnd)))
            ++restEnd;
        const QString stem = left.mid(stemStart, left.size() - 1 - stemStart);
        const QString rest = right.left(restEnd);
        if (last == softHyphen) {
            result->kind = SoftHyphen;
            result->word = stem + rest;
        } else if (known(stem + rest, words())) {
            result->kind = Dehyphenated;
            result->word = stem + rest;
        } else {
            result->kind = HyphenKept;
            result->word = stem + QLatin1Char('-') + rest;
            result->review = !known(result->word, words());
        }
        return true;
    }

    result->kind = Space;
    const bool open = last.isLetterOrNumber() || QStringLiteral(",;:").contains(last);
    if (open && startsLower(right))
        return true;
    // A full line of wrapped text: the next word would not have fit on it. A paragraph
    // longer than the width was never wrapped.
    if (width > 0 && left.size() <= width && left.size() + 1 + firstTokenLength(right) > width) {
        // A line of dialogue or a quotation after a sentence starts a paragraph of its
        // own.
        // Where dialogue is written in quotation marks, a full line ending a sentence and
        // a quotation ends the paragraph of that speech.
        const bool speechEnds = m_quotedDialogue && right.at(0).isUpper()
                && QStringLiteral("\"”»").contains(last);
        if (endsSentence(left) && (startsDialogue(right) || startsQuote(right) || speechEnds))
            return false;
        return true;
    }
    return false;
}

QVector<FbParagraphJoiner::Join> FbParagraphJoiner::join(const QStringList &paragraphs) const
{
    // The book's words are gathered only when a split word needs them.
    QSet<QString> taken;
    bool gathered = !m_bookWords.isEmpty();
    auto words = [&]() -> const QSet<QString> & {
        if (!gathered) {
            for (const QString &paragraph : paragraphs)
                collectWords(paragraph, &taken);
            gathered = true;
        }
        return m_bookWords.isEmpty() ? taken : m_bookWords;
    };
    const int width = wrapWidth(paragraphs);

    QVector<Join> result;
    Join current;
    for (int i = 0; i + 1 < paragraphs.size(); ++i) {
        Break join;
        // Each line is tested on its own: the width is that of the printed line.
        if (joins(paragraphs.at(i), paragraphs.at(i + 1), width, words, &join)) {
            if (current.count == 0) {
                current.first = i;
                current.count = 1;
                current.text = paragraphs.at(i);
            }
            join.paragraph = i + 1;
            current.text = joined(current.text, paragraphs.at(i + 1), join.kind);
            current.breaks << join;
            ++current.count;
        } else if (current.count > 0) {
            result << current;
            current = Join();
        }
    }
    if (current.count > 0)
        result << current;
    return result;
}
