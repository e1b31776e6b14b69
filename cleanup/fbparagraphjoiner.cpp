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
    QVector<int> lengths;
    lengths.reserve(paragraphs.size());
    for (const QString &paragraph : paragraphs) {
        const int length = paragraph.trimmed().size();
        if (length > 0)
            lengths << length;
    }
    // Too few lines to tell a width from chance.
    if (lengths.size() < 8)
        return 0;
    std::sort(lengths.begin(), lengths.end());
    const int p90 = lengths.at(lengths.size() * 9 / 10);
    // Printed lines are neither very short nor very long.
    if (p90 < 20 || p90 > 200)
        return 0;
    // The width: the longest line, leaving out the few much longer than the rest
    // (a paragraph of the source that was never wrapped).
    int width = p90;
    for (int length : qAsConst(lengths)) {
        if (length <= p90 * 6 / 5)
            width = std::max(width, length);
    }
    // Wrapped when most lines are within a word or so of the width.
    const int nearlyFull = int(std::count_if(lengths.cbegin(), lengths.cend(), [&](int length) {
        return length >= width * 3 / 4 && length <= width;
    }));
    return nearlyFull * 2 >= lengths.size() ? width : 0;
}

bool FbParagraphJoiner::known(const QString &word, const QSet<QString> &words) const
{
    if (words.contains(word.toLower()))
        return true;
    return m_dictionary && m_dictionary(word);
}

bool FbParagraphJoiner::joins(const QString &first, const QString &second, int width,
                              const QSet<QString> &words, Break *result) const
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
        } else if (known(stem + rest, words)) {
            result->kind = Dehyphenated;
            result->word = stem + rest;
        } else {
            result->kind = HyphenKept;
            result->word = stem + QLatin1Char('-') + rest;
            result->review = !known(result->word, words);
        }
        return true;
    }

    result->kind = Space;
    const bool open = last.isLetterOrNumber() || QStringLiteral(",;:").contains(last);
    if (open && startsLower(right))
        return true;
    // A full line of wrapped text: the next word would not have fit on it.
    if (width > 0 && left.size() + 1 + firstTokenLength(right) > width) {
        if (endsSentence(left) && startsDialogue(right))
            return false;
        return true;
    }
    return false;
}

QVector<FbParagraphJoiner::Join> FbParagraphJoiner::join(const QStringList &paragraphs) const
{
    QSet<QString> taken;
    const QSet<QString> *words = &m_bookWords;
    if (m_bookWords.isEmpty()) {
        for (const QString &paragraph : paragraphs)
            collectWords(paragraph, &taken);
        words = &taken;
    }
    const int width = wrapWidth(paragraphs);

    QVector<Join> result;
    Join current;
    for (int i = 0; i + 1 < paragraphs.size(); ++i) {
        Break join;
        // Each line is tested on its own: the width is that of the printed line.
        if (joins(paragraphs.at(i), paragraphs.at(i + 1), width, *words, &join)) {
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
