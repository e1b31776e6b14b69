/*
 * Tells headings from body text in two passes. classify looks at one paragraph by itself and gives
 * it a rank, its title lines and, for a bare number, its value; it tries the user's pattern, a
 * word with a number, named headings and bare numbers in that order, and the first that fits wins.
 * detect runs it over the list, then settles what needs the whole list: which bare numbers form a
 * sequence and which level each rank gets. The patterns are built once, from the word table, in
 * the constructor. isSceneBreak uses none of this.
 */
#include "fbheadingdetector.h"

#include "fbcleanuptable.h"

#include <QHash>
#include <QSet>
#include <QThread>

#include <thread>

namespace {

const QString headingsTable = QStringLiteral(":/cleanup/headings.txt");

// Headings longer than this are sentences that happen to start with "Часть 2".
constexpr int maxHeadingLength = 100;

QString alternatives(const QStringList &words)
{
    // Table words are taken literally, so a full stop or bracket in one has no special meaning.
    QStringList escaped;
    for (const QString &word : words)
        escaped << QRegularExpression::escape(word);
    // Longer words first, so that "Книга" is not cut short by a shorter alternative.
    std::sort(escaped.begin(), escaped.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
    return escaped.join(QLatin1Char('|'));
}

// The value of an upper-case roman numeral, or 0 when the text is none.
int romanValue(const QString &text)
{
    // Each group may be empty, so the pattern matches an empty text too; hence the separate test.
    // Lower case and forms such as IIII are refused.
    static const QRegularExpression valid(
            QStringLiteral("^M{0,3}(CM|CD|D?C{0,3})(XC|XL|L?X{0,3})(IX|IV|V?I{0,3})$"));
    if (text.isEmpty() || !valid.match(text).hasMatch())
        return 0;
    static const QHash<QChar, int> digits{{'I', 1},   {'V', 5},   {'X', 10},  {'L', 50},
                                          {'C', 100}, {'D', 500}, {'M', 1000}};
    int value = 0;
    for (int i = 0; i < text.size(); ++i) {
        const int digit = digits.value(text.at(i));
        const int next = i + 1 < text.size() ? digits.value(text.at(i + 1)) : 0;
        // A digit smaller than the next is subtracted: XIV is 10 - 1 + 5 = 14.
        value += digit < next ? -digit : digit;
    }
    return value;
}

} // namespace

FbHeadingDetector::FbHeadingDetector()
{
    const QHash<QString, QStringList> table = FbCleanupTable::read(headingsTable);
    m_partWords = table.value(QStringLiteral("part"));
    m_chapterWords = table.value(QStringLiteral("chapter"));
    const QString words = alternatives(m_partWords + m_chapterWords);
    const QString numberWord
            = QStringLiteral("(?:%1)").arg(alternatives(table.value(QStringLiteral("numbers"))));
    const QString number
            = QStringLiteral("\\d{1,4}|[IVXLCDM]{1,8}|%1(?:[\\s-]+%1)*").arg(numberWord);
    // The word, the number, then either nothing (a full stop at most) or a separator
    // and the heading's name.
    const QString tail = QStringLiteral("(?:\\s*\\.?|(?:\\s*[.:]|\\s+[—–-])\\s*(\\S.*))");
    const auto options = QRegularExpression::CaseInsensitiveOption
            | QRegularExpression::UseUnicodePropertiesOption;
    // classify relies on the group numbers: word 1, number 2 and name 3 here, word 1 and name 2 in
    // m_named. A further group in the number or the tail must therefore be non-capturing. A dash
    // needs a space before it, so "Chapter 5-6" does not fit.
    m_wordNumber = QRegularExpression(QStringLiteral("^(%1)\\s+(%2)%3$").arg(words, number, tail),
                                      options);
    m_named = QRegularExpression(
            QStringLiteral("^(%1)%2$")
                    .arg(alternatives(table.value(QStringLiteral("named"))), tail),
            options);
    // Case matters here, so "xii" does not fit; nor do four digits, which leaves out a year on its
    // own line.
    m_alone = QRegularExpression(QStringLiteral("^(\\d{1,3}|[IVXLCDM]{1,8})\\.?$"));
}

bool FbHeadingDetector::setUserPattern(const QString &pattern, QString *error)
{
    // Cleared first, so that an invalid pattern leaves none in use rather than the former one.
    m_user = QRegularExpression();
    if (pattern.isEmpty())
        return true;
    // anchoredPattern groups the pattern as a whole, so in a|b either side has to match the full
    // text.
    QRegularExpression user(QRegularExpression::anchoredPattern(pattern),
                            QRegularExpression::UseUnicodePropertiesOption);
    if (!user.isValid()) {
        if (error)
            *error = user.errorString();
        return false;
    }
    m_user = user;
    return true;
}

bool FbHeadingDetector::titleOrUpperCase(const QString &word)
{
    // The heading patterns ignore case, so the word's own case is checked here: "Chapter" and
    // "CHAPTER" pass, "chapter" and "ChapTer" do not.
    if (word.isEmpty() || !word.at(0).isUpper())
        return false;
    const QString rest = word.mid(1);
    return rest == rest.toLower() || rest == rest.toUpper();
}

FbHeadingDetector::Rank FbHeadingDetector::classify(const QString &text, QStringList *title,
                                                    int *number) const
{
    *number = 0;
    // With NoRank the title is left unset; the number stays 0 for every rank but AloneRank.
    if (text.isEmpty() || text.size() > maxHeadingLength)
        return NoRank;
    // A default QRegularExpression is valid and its empty pattern matches any text, so emptiness
    // has to be tested as well.
    if (m_user.isValid() && !m_user.pattern().isEmpty() && m_user.match(text).hasMatch()) {
        *title = QStringList{text};
        return ChapterRank;
    }
    // The name after a separator makes a second title line.
    auto split = [&](const QRegularExpressionMatch &match, int nameGroup) {
        const QString name = match.captured(nameGroup);
        // The first line ends where the group before the name ends, which drops the separator: in
        // "Глава 5. Встреча" group 2 ends at 7, giving "Глава 5" and "Встреча".
        if (name.isEmpty())
            *title = QStringList{text};
        else
            *title = QStringList{text.left(match.capturedEnd(nameGroup - 1)).trimmed(), name};
    };

    if (m_presets & (WordNumber | WordNumberWord)) {
        const QRegularExpressionMatch match = m_wordNumber.match(text);
        if (match.hasMatch() && titleOrUpperCase(match.captured(1))) {
            const QString value = match.captured(2);
            bool digits = false;
            value.toInt(&digits);
            const bool roman = romanValue(value) > 0;
            // Letters that only look like a roman numeral ("Part mix") are none.
            static const QRegularExpression romanLetters(QStringLiteral("^[IVXLCDM]+$"),
                                                         QRegularExpression::CaseInsensitiveOption);
            const bool numeral = digits || roman;
            // A value is a numeral, a number word or neither. "One" is a number word; "IIII" is
            // made of roman letters but has no value, so it is neither and is refused.
            const bool numberWord = !numeral && !romanLetters.match(value).hasMatch();
            const bool accepted = (numeral && (m_presets & WordNumber))
                    || (numberWord && (m_presets & WordNumberWord));
            if (accepted) {
                split(match, 3);
                const QString word = match.captured(1);
                for (const QString &part : m_partWords) {
                    if (part.compare(word, Qt::CaseInsensitive) == 0)
                        return PartRank;
                }
                return ChapterRank;
            }
        }
    }
    if (m_presets & Named) {
        const QRegularExpressionMatch match = m_named.match(text);
        if (match.hasMatch() && titleOrUpperCase(match.captured(1))) {
            split(match, 2);
            return NamedRank;
        }
    }
    if (m_presets & (RomanAlone | NumberAlone)) {
        const QRegularExpressionMatch match = m_alone.match(text);
        if (match.hasMatch()) {
            const QString value = match.captured(1);
            bool digits = false;
            const int arabic = value.toInt(&digits);
            // Zero is not accepted: the sign of the number tells arabic from roman, and 0 has
            // none.
            if (digits && arabic > 0 && (m_presets & NumberAlone)) {
                *number = arabic;
                *title = QStringList{text};
                return AloneRank;
            }
            const int roman = romanValue(value);
            if (!digits && roman > 0 && (m_presets & RomanAlone)) {
                // Roman numbers are told from arabic ones in the sequence check.
                *number = -roman;
                *title = QStringList{text};
                return AloneRank;
            }
        }
    }
    return NoRank;
}

QVector<FbHeadingDetector::Heading> FbHeadingDetector::detect(const QStringList &paragraphs) const
{
    struct Candidate
    {
        Heading heading;
        Rank rank;
        int number;
    };
    // Each paragraph on its own, those of a long book in parts on a few threads (the
    // patterns are only read), the parts then one after another.
    const int count = paragraphs.size();
    const int threads = count < 4096 ? 1 : std::max(1, std::min(4, QThread::idealThreadCount()));
    // Sized before the threads start and not resized after, so each thread can append to its own
    // element without a lock.
    QVector<QVector<Candidate>> parts(threads);
    const auto classifyPart = [&](int part) {
        // Each part ends where the next begins: 10000 paragraphs on 4 threads give 0 to 2500, 2500
        // to 5000 and so on. qint64 keeps the product from overflowing.
        const int from = int(qint64(count) * part / threads);
        const int to = int(qint64(count) * (part + 1) / threads);
        for (int i = from; i < to; ++i) {
            // Long paragraphs are no headings, whatever their white space.
            if (paragraphs.at(i).size() > 2 * maxHeadingLength)
                continue;
            Candidate candidate;
            const QString text = paragraphs.at(i).simplified();
            candidate.rank = classify(text, &candidate.heading.title, &candidate.number);
            if (candidate.rank == NoRank)
                continue;
            candidate.heading.index = i;
            parts[part] << candidate;
        }
    };
    std::vector<std::thread> pool;
    for (int part = 1; part < threads; ++part)
        pool.emplace_back(classifyPart, part);
    // Part 0 runs on the calling thread. The others use this function's locals by reference, so
    // they must be joined before those are read or go out of scope.
    classifyPart(0);
    for (std::thread &thread : pool)
        thread.join();
    // Adding the parts in their order restores the paragraph order, which the chain search and the
    // result depend on.
    QVector<Candidate> candidates;
    for (const QVector<Candidate> &part : qAsConst(parts))
        candidates += part;

    // Numbers alone: the longest chain of consecutive values (1, 2, 3 or I, II, III),
    // in order, of two or more.
    QHash<int, int> chainEnd; // value -> candidate ending the longest chain so far
    QVector<int> chainLength(candidates.size(), 0), previous(candidates.size(), -1);
    int best = -1;
    for (int i = 0; i < candidates.size(); ++i) {
        if (candidates.at(i).rank != AloneRank)
            continue;
        const int value = candidates.at(i).number;
        // The value one nearer to zero: 2 for 3, and -2 for -3 (III). Arabic and roman numbers
        // thus never share a chain.
        const int before = value > 0 ? value - 1 : value + 1;
        chainLength[i] = 1;
        auto found = chainEnd.constFind(before);
        if (found != chainEnd.constEnd()) {
            chainLength[i] = chainLength.at(*found) + 1;
            previous[i] = *found;
        }
        // A later candidate replaces an equal value only with a longer chain, so on a tie the
        // earlier one stays.
        if (!chainEnd.contains(value) || chainLength.at(chainEnd.value(value)) < chainLength[i])
            chainEnd[value] = i;
        if (best < 0 || chainLength[i] > chainLength.at(best))
            best = i;
    }
    QSet<int> inChain;
    // For 1, 7, 2, 3 the lengths are 1, 1, 2, 3; walking back from the 3 keeps 1, 2, 3 and leaves
    // out the 7.
    if (best >= 0 && chainLength.at(best) >= 2) {
        for (int i = best; i >= 0; i = previous.at(i))
            inChain.insert(i);
    }

    QVector<Candidate> kept;
    QSet<Rank> ranks;
    for (int i = 0; i < candidates.size(); ++i) {
        if (candidates.at(i).rank == AloneRank && !inChain.contains(i))
            continue;
        kept << candidates.at(i);
        // Named headings are left out of the ranks, so a prologue adds no level. Stray numbers
        // were dropped above and add none either.
        if (candidates.at(i).rank != NamedRank)
            ranks.insert(candidates.at(i).rank);
    }
    // Levels follow the order of the Rank enum, so its order matters. With chapters and bare
    // numbers but no parts, chapters get level 1 and numbers level 2.
    QList<Rank> order = ranks.values();
    std::sort(order.begin(), order.end());

    QVector<Heading> headings;
    headings.reserve(kept.size());
    for (Candidate &candidate : kept) {
        candidate.heading.level
                = candidate.rank == NamedRank ? 1 : int(order.indexOf(candidate.rank)) + 1;
        headings << candidate.heading;
    }
    return headings;
}

bool FbHeadingDetector::isSceneBreak(const QString &paragraph)
{
    static const QString breakMarks = QStringLiteral("*xXхХ#~•·⁂");
    int first = 0;
    while (first < paragraph.size() && paragraph.at(first).isSpace())
        ++first;
    // A quick way out for ordinary text, before the marks are collected; an empty or blank
    // paragraph ends here too.
    if (first == paragraph.size() || !breakMarks.contains(paragraph.at(first))
        || paragraph.size() > 64)
        return false;
    QString marks;
    for (const QChar c : paragraph) {
        if (!c.isSpace())
            marks += c;
    }
    if (marks == QStringLiteral("⁂"))
        return true;
    // White space is already gone, so "* * *" and "***" both count as three marks.
    if (marks.size() < 3 || marks.size() > 12)
        return false;
    const QChar mark = marks.at(0);
    if (!breakMarks.contains(mark))
        return false;
    // The marks must be the very same character: Latin x and Cyrillic х, or x and X, do not mix.
    for (const QChar c : marks) {
        if (c != mark)
            return false;
    }
    return true;
}
