/*
 * Replaces plain spaces by no-break ones, and splits long numbers with narrow ones, by the rules
 * of the book's language. setLanguage turns the language's table entries into patterns and a set
 * of short words, so it has to run before findText; until then the patterns are empty and nothing
 * is found. findText scans the text once to learn which patterns can match, runs those, and
 * gathers the edits in a map keyed by position. The map keeps them from overlapping and hands them
 * out in text order.
 */
#include "fbnbsprule.h"

#include <QMap>

namespace {

const QChar nbsp(0x00a0);
const QChar narrow(0x202f);

// Words are escaped so that a dot or a bracket in a table entry is matched literally. The longest
// come first, so a word that begins with another one is tried before it.
QString alternatives(const QStringList &words)
{
    QStringList escaped;
    for (const QString &word : words)
        escaped << QRegularExpression::escape(word);
    std::sort(escaped.begin(), escaped.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
    return escaped.join(QLatin1Char('|'));
}

} // namespace

QString FbNbspRule::example() const
{
    if (m_language == QLatin1String("ru") || m_language == QLatin1String("uk")
        || m_language == QLatin1String("be"))
        return QStringLiteral("в доме, 5 кг → в·доме, 5·кг");
    return QStringLiteral("5 kg, § 2 → 5·kg, §·2");
}

bool FbNbspRule::supports(const QString &language) const
{
    // A language counts as supported when it has any quotes entry, though this rule makes no other
    // use of that entry.
    return !table(language, QStringLiteral("quotes")).isEmpty();
}

void FbNbspRule::setLanguage(const QString &language)
{
    FbCleanupRule::setLanguage(language);
    const auto options = QRegularExpression::UseUnicodePropertiesOption;
    const QStringList shortWords = table(language, QStringLiteral("short"));
    // Group 1 holds the spaces to be bound, here and in the four patterns that follow; bind() in
    // findText relies on that. An empty pattern is how a rule is switched off for a language.
    m_short = shortWords.isEmpty()
            ? QRegularExpression()
            : QRegularExpression(QStringLiteral("(?<![\\p{L}\\p{M}\\p{N}\\x{fffc}'’-])(?:%1)( "
                                                "+)(?=[\\p{L}\\p{N}«„“\"(])")
                                         .arg(alternatives(shortWords)),
                                 options | QRegularExpression::CaseInsensitiveOption);
    m_shortWords.clear();
    m_shortLength = 0;
    // One entry with anything but letters and marks, such as a dot or a hyphen, empties the set,
    // because the plain scan in bindShort steps back over letters and marks only. findText then
    // falls back to m_short, so both ways must accept the same contexts.
    bool letters = true;
    for (const QString &word : shortWords) {
        for (const QChar c : word)
            letters = letters && (c.isLetter() || c.isMark()) && !c.isSurrogate();
        m_shortWords.insert(word.toCaseFolded());
        m_shortLength = std::max(m_shortLength, int(word.size()));
    }
    if (!letters)
        m_shortWords.clear();
    const QString dash = table(language, QStringLiteral("dash")).value(0);
    m_beforeDash = dash == QLatin1String("nbsp-em") || dash == QLatin1String("spaced-en")
            ? QRegularExpression(QStringLiteral("(?<=\\S)( +)(?=[—–] )"), options)
            : QRegularExpression();
    // The second capital is only looked at, not consumed, so it can start the next match: in "А.
    // С. Пушкин" the first match ends before С, and the second binds the space after "С.".
    m_initials = QRegularExpression(QStringLiteral("(?<![\\p{L}\\p{M}])\\p{Lu}\\.( +)(?=\\p{Lu})"),
                                    options);
    const QStringList units = table(language, QStringLiteral("units"));
    // The lookahead after the unit stops a unit from matching as the beginning of a longer word or
    // code.
    m_units = units.isEmpty()
            ? QRegularExpression()
            : QRegularExpression(
                    QStringLiteral("(?<=\\d)( +)(?:%1)(?![\\p{L}\\p{N}])").arg(alternatives(units)),
                    options);
    m_prefixes = QRegularExpression(QStringLiteral("(?<![\\p{L}\\p{M}])(?:%1)( +)(?=\\d)")
                                            .arg(alternatives(table(language, "prefixes"))),
                                    options);
    m_numberGroups = tableFlag(language, QStringLiteral("numbergroups"));
    // Numbers inside codes and standards (EN 62209-1:2006, 12:30) are no amounts.
    m_groups = QRegularExpression(QStringLiteral("(?<![\\p{L}\\p{N}.,/:\\x{fffc}-])\\d{1,3}(?: "
                                                 "\\d{3})+(?![\\p{L}\\p{N}/:\\x{fffc}-]|[.,]\\d)"));
    // Five digits is the least that is split, so a year such as 1998 stays whole. The narrow space
    // before a number is excluded as well, so the tail of a number already grouped is not taken
    // for a new one.
    m_long = QRegularExpression(
            QStringLiteral("(?<![\\p{L}\\p{N}.,/:\\x{fffc}\\x{202f}-])\\d{5,}(?![\\p{L}\\p{N}/:"
                           "\\x{fffc}-]|[.,]\\d)"));
}

namespace {

// The code point ending right before `at`, or 0 at the start.
uint codeBefore(const QString &text, int at)
{
    // 0 cannot be confused with a letter, so the caller reads it as nothing standing before the
    // word.
    if (at <= 0)
        return 0;
    const QChar c = text.at(at - 1);
    if (c.isLowSurrogate() && at >= 2 && text.at(at - 2).isHighSurrogate())
        return QChar::surrogateToUcs4(text.at(at - 2), c);
    return c.unicode();
}

uint codeAt(const QString &text, int at)
{
    const QChar c = text.at(at);
    if (c.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(c, text.at(at + 1));
    return c.unicode();
}

// As the short words' pattern: a short word (no letter, mark, digit, masked text,
// apostrophe or hyphen before it) and the spaces after it, when a word, a number, a
// quote or a bracket follows; `add` takes the spaces.
template<typename Add>
void bindShort(const QString &text, const QSet<QString> &words, int longest, Add &add)
{
    const int size = text.size();
    for (int i = 1; i < size; ++i) {
        if (text.at(i) != QLatin1Char(' ') || text.at(i - 1) == QLatin1Char(' '))
            continue;
        int end = i + 1;
        while (end < size && text.at(end) == QLatin1Char(' '))
            ++end;
        // Spaces that run to the end of the text have nothing after them to bind to, and codeAt
        // below needs a valid index.
        if (end == size)
            return;
        int start = i;
        // The walk back stops one letter past the longest short word, which is enough to tell that
        // the word is too long without reading all of it.
        while (start > 0 && i - start <= longest
               && (text.at(start - 1).isLetter() || text.at(start - 1).isMark())
               && !text.at(start - 1).isSurrogate())
            --start;
        // Most words are longer than the short ones.
        if (start == i || i - start > longest) {
            i = end - 1;
            continue;
        }
        const uint before = codeBefore(text, start);
        const uint after = codeAt(text, end);
        // These two tests repeat the lookahead and the lookbehind of m_short; a character added to
        // one place has to be added to the other. In "в доме" the space is at 1, the word starts
        // at 0 with nothing before it, and д follows, so the range 1 to 2 is bound.
        const bool opens = QChar::isLetter(after) || QChar::isNumber(after) || after == 0x00ab
                || after == 0x201e || after == 0x201c || after == '"' || after == '(';
        const bool free = before == 0
                || !(QChar::isLetter(before) || QChar::isMark(before) || QChar::isNumber(before)
                     || before == 0xfffc || before == '\'' || before == 0x2019 || before == '-');
        if (opens && free && words.contains(text.mid(start, i - start).toCaseFolded()))
            add(i, end, QString(nbsp));
        i = end - 1;
    }
}

} // namespace

void FbNbspRule::findText(const QString &text, QVector<Edit> *edits) const
{
    QMap<int, Edit> found;
    // The first edit to claim a range wins: a later one is dropped if a stored edit starts inside
    // it or the one before it reaches past its start. The order of the calls below is therefore an
    // order of priority.
    auto add = [&](int start, int end, const QString &with) {
        if (text.midRef(start, end - start) == with)
            return;
        auto next = found.lowerBound(start);
        if (next != found.end() && next.key() < end)
            return;
        if (next != found.begin() && std::prev(next).value().end > start)
            return;
        found.insert(start, Edit{start, end, with, false, false, QString()});
    };
    // The spaces of group 1 of every match become one no-break space.
    auto bind = [&](const QRegularExpression &pattern) {
        if (pattern.pattern().isEmpty())
            return;
        for (auto it = pattern.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            add(m.capturedStart(1), m.capturedEnd(1), QString(nbsp));
        }
    };
    // Each pattern only where its text can be: most paragraphs have no digit or dash.
    // (an initial: a capital, a dot and a space; a unit or a prefix: a digit after or
    // before a space).
    bool digits = false, dashes = false, dots = false, spacedDigits = false;
    const int size = text.size();
    for (int i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c.isDigit()) {
            digits = true;
            spacedDigits = spacedDigits || (i + 1 < size && text.at(i + 1) == QLatin1Char(' '))
                    || (i > 0 && text.at(i - 1) == QLatin1Char(' '));
        }
        dashes = dashes || c == QChar(0x2014) || c == QChar(0x2013);
        // A low surrogate counts as a possible capital, since one QChar cannot tell the case of a
        // letter outside the basic plane; the pattern decides.
        dots = dots
                || (c == QLatin1Char('.') && i > 0
                    && (text.at(i - 1).isUpper() || text.at(i - 1).isLowSurrogate()) && i + 1 < size
                    && text.at(i + 1) == QLatin1Char(' '));
    }
    if (!m_shortWords.isEmpty())
        bindShort(text, m_shortWords, m_shortLength, add);
    else
        bind(m_short);
    if (dashes)
        bind(m_beforeDash);
    if (dots)
        bind(m_initials);
    if (spacedDigits) {
        bind(m_units);
        bind(m_prefixes);
    }
    if (m_numberGroups && digits) {
        for (auto it = m_groups.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            // The pattern allows just one space between groups, so each space in the match is a
            // separator of its own.
            for (int i = m.capturedStart(); i < m.capturedEnd(); ++i) {
                if (text.at(i) == QLatin1Char(' '))
                    add(i, i + 1, QString(narrow));
            }
        }
        for (auto it = m_long.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            // Zero-length edits insert a space, counted from the right: 1234567 gets them at 4 and
            // 1, giving 1 234 567. The strict bound keeps 123456 from getting one before its first
            // digit.
            for (int i = m.capturedEnd() - 3; i > m.capturedStart(); i -= 3)
                add(i, i, QString(narrow));
        }
    }
    for (auto it = found.cbegin(); it != found.cend(); ++it)
        *edits << it.value();
}
