/*
 * Turns straight apostrophes into curly ones and gives the quotation marks the shapes the language
 * uses at each level of nesting. findText first settles the apostrophes that are certain, then
 * walks the remaining marks, deciding from the neighbouring characters whether each opens or
 * closes. The marks are only collected during that walk and are replaced once the whole text has
 * proved balanced; otherwise the apostrophe edits are kept and a finding over the whole text is
 * added. setLanguage must come first, as it supplies the marks, elisions and flags that findText
 * reads.
 */
#include "fbquotesrule.h"

#include <QMap>

namespace {

const QChar apostrophe(0x2019);
const QChar nbsp(0x00a0);

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c.isMark();
}

bool isSpace(QChar c)
{
    return c.isSpace() || c == nbsp || c == QChar(0x202f);
}

// The double quotation marks of any language, whose direction the context tells.
bool isDoubleMark(QChar c)
{
    return c == QLatin1Char('"') || c == QChar(0x00ab) || c == QChar(0x00bb) || c == QChar(0x201e)
            || c == QChar(0x201c) || c == QChar(0x201d);
}

} // namespace

QString FbQuotesRule::example() const
{
    if (m_quotes.size() < 4)
        return QStringLiteral("don't → don’t");
    return QStringLiteral("\"a \"b\" c\" → %1a %3b%4 c%2")
            .arg(m_quotes.at(0), m_quotes.at(1), m_quotes.at(2), m_quotes.at(3));
}

bool FbQuotesRule::supports(const QString &language) const
{
    // Four marks are needed, in this order: outer opening, outer closing, inner opening, inner
    // closing.
    return table(language, QStringLiteral("quotes")).size() == 4;
}

void FbQuotesRule::setLanguage(const QString &language)
{
    FbCleanupRule::setLanguage(language);
    m_quotes = table(language, QStringLiteral("quotes"));
    // The list holds four marks or none, so findText can index it after a mere isEmpty() test.
    // With none, only the apostrophe passes run.
    if (m_quotes.size() != 4)
        m_quotes.clear();
    m_elisions = table(language, QStringLiteral("elisions"));
    m_singles = tableFlag(language, QStringLiteral("singles"));
    m_spaced = tableFlag(language, QStringLiteral("quotespace"));
}

void FbQuotesRule::findText(const QString &text, QVector<Edit> *edits) const
{
    const int size = text.size();
    bool any = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('\'') || isDoubleMark(c)) {
            any = true;
            break;
        }
    }
    if (!any)
        return;
    // Edits by place; a map keeps them in order as the passes add them, an insertion
    // before a replacement at the same place.
    QMap<int, Edit> found;
    // Doubling the position leaves room for two edits at one place: at 5, an insertion gets key 10
    // and a replacement 11. A second edit with the same key overwrites the first.
    auto key = [](int at, int length) { return at * 2 + (length > 0 ? 1 : 0); };
    auto replace = [&](int at, int length, const QString &with) {
        if (text.midRef(at, length) != with)
            found.insert(key(at, length), Edit{at, at + length, with, false, false, QString()});
    };

    // Apostrophes: a straight one between letters (don't, д'Артаньян), and the
    // language's elisions ('n', 'em).
    QVector<bool> taken(size, false);
    // An elision changes nothing but the straight apostrophes in it.
    const bool straight = text.contains(QLatin1Char('\''));
    for (const QString &elision : straight ? m_elisions : QStringList()) {
        for (int at = text.indexOf(elision, 0, Qt::CaseInsensitive); at >= 0;
             at = text.indexOf(elision, at + 1, Qt::CaseInsensitive)) {
            const int end = at + elision.size();
            // An elision counts only as a separate word. In "rock 'n' roll" it spans 5 to 8 with
            // spaces on both sides, so both of its apostrophes are changed.
            if ((at > 0 && isWordChar(text.at(at - 1))) || (end < size && isWordChar(text.at(end))))
                continue;
            for (int i = at; i < end; ++i) {
                if (text.at(i) == QLatin1Char('\'')) {
                    replace(i, 1, QString(apostrophe));
                    // Apostrophes marked here are skipped by the quote walk, which could otherwise
                    // take them for single quotation marks.
                    taken[i] = true;
                }
            }
        }
    }
    for (int i = 1; i + 1 < size; ++i) {
        if (text.at(i) == QLatin1Char('\'') && text.at(i - 1).isLetter()
            && text.at(i + 1).isLetter()) {
            replace(i, 1, QString(apostrophe));
            taken[i] = true;
        }
    }

    if (!m_quotes.isEmpty()) {
        struct Mark
        {
            int at;
            bool single;
            bool open;
            int depth;
        };
        QVector<Mark> marks;
        QVector<int> stack; // indexes into marks
        // Only one single quote can be open at a time, and it is kept apart from the stack of
        // double marks.
        int openSingle = -1;
        bool balanced = true;
        // The start of the text counts as a space before it, and in closes() the end counts as a
        // space after it. Dashes and slashes stand in both lists, so a mark between two of them is
        // left undecided by its neighbours.
        auto opens = [&](int i) {
            if (i == 0)
                return true;
            const QChar before = text.at(i - 1);
            return isSpace(before) || QStringLiteral("([{—–-/").contains(before)
                    || isDoubleMark(before) || before == QChar(0x2018);
        };
        auto closes = [&](int i) {
            if (i + 1 >= size)
                return true;
            const QChar after = text.at(i + 1);
            return isSpace(after) || QStringLiteral(".,;:!?…)]}—–-/").contains(after)
                    || isDoubleMark(after) || after == apostrophe;
        };
        for (int i = 0; i < size && balanced; ++i) {
            const QChar c = text.at(i);
            const bool single = m_singles && c == QLatin1Char('\'') && !taken.at(i);
            if (!isDoubleMark(c) && !single)
                continue;
            if (single) {
                // A single quote opens before a word and closes an open one; any other
                // is an apostrophe (the dogs' bones).
                if (openSingle < 0 && opens(i) && !closes(i)) {
                    openSingle = marks.size();
                    marks << Mark{i, true, true, 2};
                } else if (openSingle >= 0 && closes(i)) {
                    marks << Mark{i, true, false, 2};
                    openSingle = -1;
                } else {
                    replace(i, 1, QString(apostrophe));
                }
                continue;
            }
            bool open;
            // The guillemets carry their own direction. The other marks do not, since “ opens in
            // English but closes in German, so their neighbours decide; when both sides or neither
            // fit, the mark opens if nothing is open and closes otherwise.
            if (c == QChar(0x00ab))
                open = true;
            else if (c == QChar(0x00bb))
                open = false;
            else if (opens(i) != closes(i))
                open = opens(i);
            else
                open = stack.isEmpty();
            if (open) {
                stack << marks.size();
                // The depth is read after the push here and before the pop below, so both marks of
                // a pair carry the same number. In "a "b" c" the depths are 1, 2, 2, 1.
                marks << Mark{i, false, true, int(stack.size())};
            } else if (stack.isEmpty()) {
                balanced = false;
            } else {
                marks << Mark{i, false, false, int(stack.size())};
                stack.removeLast();
            }
        }
        // A closing mark with nothing open stops the walk above; a mark still open at the end is
        // caught here.
        if (!stack.isEmpty() || openSingle >= 0)
            balanced = false;
        if (!balanced) {
            edits->clear();
            for (auto it = found.cbegin(); it != found.cend(); ++it)
                *edits << it.value();
            Edit finding;
            finding.start = 0;
            finding.end = size;
            finding.finding = true;
            finding.note = tr("The quotation marks do not balance: left as they are.");
            *edits << finding;
            return;
        }
        for (const Mark &mark : qAsConst(marks)) {
            // Odd depths take the outer marks and even ones the inner, so a third level looks like
            // the first again. Single quotes always take the inner pair.
            const int pair = mark.single || mark.depth % 2 == 0 ? 2 : 0;
            const QString wanted = m_quotes.at(pair + (mark.open ? 0 : 1));
            replace(mark.at, 1, wanted);
            if (!m_spaced || pair != 0)
                continue;
            // French: one no-break space inside the marks.
            if (mark.open) {
                int end = mark.at + 1;
                while (end < size && isSpace(text.at(end)))
                    ++end;
                // With no space after the mark the length is 0 and this becomes an insertion; a
                // run of several spaces shrinks to one. Nothing is added where the text ends.
                if (end < size)
                    replace(mark.at + 1, end - mark.at - 1, QString(nbsp));
            } else {
                int start = mark.at;
                while (start > 0 && isSpace(text.at(start - 1)))
                    --start;
                // An insertion here lands at the mark's own position, and its lower key puts it
                // ahead of the mark's replacement. If only spaces lie between the two marks, both
                // sides produce the same key and so a single edit.
                if (start > 0)
                    replace(start, mark.at - start, QString(nbsp));
            }
        }
    }
    edits->clear();
    for (auto it = found.cbegin(); it != found.cend(); ++it)
        *edits << it.value();
}
