/*
 * Cuts a text into words for the dictionary, each with its place in the text as given. Segments
 * from Qt's boundary finder are kept if they hold a letter, joined across single hyphens, and
 * dropped if they hold a digit. Stress marks and soft hyphens are removed last and only from the
 * copy to be looked up, so start and length still fit the original text.
 */
#include "fbspellwords.h"

#include <QTextBoundaryFinder>

namespace {

const ushort combiningAcute = 0x0301;
const ushort softHyphen = 0x00AD;

bool hasLetter(const QString &text, int start, int end)
{
    for (int i = start; i < end; ++i) {
        if (text.at(i).isLetter())
            return true;
    }
    return false;
}

bool hasDigit(const QString &text, int start, int end)
{
    for (int i = start; i < end; ++i) {
        if (text.at(i).isDigit())
            return true;
    }
    return false;
}

struct Segment
{
    int start;
    int end;
};

} // namespace

bool FbSpellWords::isInnerHyphen(QChar c)
{
    const ushort u = c.unicode();
    return u == '-' || u == 0x2010 || u == 0x2011;
}

QString FbSpellWords::lookupForm(const QString &word)
{
    QString result;
    result.reserve(word.size());
    for (const QChar c : word) {
        if (c.unicode() != combiningAcute && c.unicode() != softHyphen)
            result += c;
    }
    return result;
}

QVector<FbSpellWord> FbSpellWords::find(const QString &text)
{
    // Most stretches between tags of an indented book are blanks.
    if (!hasLetter(text, 0, text.size()))
        return {};
    // Word segments by the Unicode rules; a soft hyphen or a stress mark stays inside
    // its word there already.
    QVector<Segment> segments;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    int previous = 0;
    // The finder returns -1 after the last boundary. Blanks and punctuation add no segment, but
    // `previous` must still move past them.
    for (int pos = finder.toNextBoundary(); pos > 0; pos = finder.toNextBoundary()) {
        if (hasLetter(text, previous, pos))
            segments.append({previous, pos});
        previous = pos;
    }

    // "well-known": two word segments with one hyphen between them are one word.
    QVector<Segment> joined;
    for (const Segment &segment : qAsConst(segments)) {
        if (!joined.isEmpty()) {
            Segment &last = joined.last();
            // In "well-known" the segments are 0 to 4 and 5 to 10, with the hyphen at 4, so the
            // first grows to 0 to 10 and can take in a further part. Two hyphens in a row do not
            // join.
            if (segment.start == last.end + 1 && isInnerHyphen(text.at(last.end))) {
                last.end = segment.end;
                continue;
            }
        }
        joined.append(segment);
    }

    QVector<FbSpellWord> words;
    words.reserve(joined.size());
    for (const Segment &segment : qAsConst(joined)) {
        // Tested after joining, so "mp3-player" is skipped as a whole.
        if (hasDigit(text, segment.start, segment.end))
            continue;
        FbSpellWord word;
        word.start = segment.start;
        word.length = segment.end - segment.start;
        word.word = text.mid(segment.start, word.length);
        // The word may become shorter than `length`, which goes on counting the removed
        // characters.
        if (word.word.contains(QChar(combiningAcute)) || word.word.contains(QChar(softHyphen)))
            word.word = lookupForm(word.word);
        words.append(word);
    }
    return words;
}
