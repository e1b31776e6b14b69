/*
 * Turns typed hyphens and misfit dashes into edits that cover only the dash and the spaces round
 * it. setLanguage takes a style from the language's table and prepare counts the dashes of the
 * book's texts, a count that matters for the "em" style alone; wordDash combines the two, so both
 * have to run before findText. findText tries its patterns in turn, dialogue first, and gathers
 * the edits in a map that refuses overlaps.
 */
#include "fbdashesrule.h"

#include <QMap>

namespace {
const QString emDash = QStringLiteral("—");
const QString enDash = QStringLiteral("–");
const QString nbsp = QStringLiteral("\u00a0");
} // namespace

// The neighbours are tested by lookaround and so stay out of the match. m_range refuses a pair
// that touches a letter, a slash or another hyphen, so 01-02-2003 is left as it is.
FbDashesRule::FbDashesRule()
    : m_spaced(QStringLiteral("(?<=\\S)[ \\t\\x{00a0}]+(?:-{1,3}|–)[ \\t]+(?=\\S)"))
    , m_double(QStringLiteral("(?<=[\\p{L}\\p{N}.,:;!?…»”\"'])-{2,3}(?=[\\p{L}\\p{N}«“„\"']| |$)"))
    , m_trailing(QStringLiteral("(?<=[\\p{L},.:;!?…])-{1,3}$"))
    , m_range(QStringLiteral("(?<![\\p{L}\\p{N}.,/:\\x{fffc}\\x{202f}-])(\\d{1,4})-(\\d{1,4})"
                             "(?![\\p{L}\\p{N}/\\x{fffc}-]|[.,]\\d)"))
    , m_dialogue(QStringLiteral("^[ \\t\\x{00a0}]*(?:-{1,3}|–|—)[ \\t\\x{00a0}]+(?=\\S)"))
{ }

QString FbDashesRule::example() const
{
    return QStringLiteral("a - b → a%1b; 1941-1945 → 1941–1945").arg(wordDash());
}

bool FbDashesRule::supports(const QString &language) const
{
    return !table(language, QStringLiteral("dash")).isEmpty();
}

void FbDashesRule::setLanguage(const QString &language)
{
    FbCleanupRule::setLanguage(language);
    // With no table entry the style is empty and wordDash gives nothing; findText then handles
    // only dialogue lines and number ranges.
    m_style = table(language, QStringLiteral("dash")).value(0);
}

void FbDashesRule::prepare(const QStringList &texts)
{
    // Dashes between words only: those opening lines of dialogue tell nothing of style.
    static const QRegularExpression em(QStringLiteral("\\S—\\S|\\S —\\s"));
    int spacedEn = 0;
    int words = 0;
    for (const QString &text : texts) {
        if (text.contains(QChar(0x2013)))
            spacedEn += text.count(QStringLiteral(" – "));
        if (!text.contains(QChar(0x2014)))
            continue;
        for (auto it = em.globalMatch(text); it.hasNext(); it.next())
            ++words;
    }
    // A tie, as in a book with neither dash, keeps the em dash.
    m_spacedEnBook = spacedEn > words;
}

QString FbDashesRule::wordDash() const
{
    if (m_style == QLatin1String("nbsp-em"))
        return nbsp + emDash + QLatin1Char(' ');
    if (m_style == QLatin1String("spaced-en") || (m_style == QLatin1String("em") && m_spacedEnBook))
        return QLatin1Char(' ') + enDash + QLatin1Char(' ');
    if (m_style == QLatin1String("em"))
        return emDash;
    return QString();
}

void FbDashesRule::findText(const QString &text, QVector<Edit> *edits) const
{
    bool any = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('-') || c == QChar(0x2013) || c == QChar(0x2014)) {
            any = true;
            break;
        }
    }
    // Without one of these three characters none of the patterns can match.
    if (!any)
        return;
    const QString dash = wordDash();
    QMap<int, Edit> found;
    auto add = [&](int start, int end, const QString &with) {
        if (text.midRef(start, end - start) == with)
            return;
        // The first rule to claim a stretch keeps it.
        auto next = found.lowerBound(start);
        // Edits in the map never overlap, so the next one and the one before are all that need
        // checking. In "— - b" the dialogue edit holds 0 to 2, and the spaced hyphen at 1 to 4 is
        // refused.
        if (next != found.end() && next.key() < end)
            return;
        if (next != found.begin() && std::prev(next).value().end > start)
            return;
        found.insert(start, Edit{start, end, with, false, false, QString()});
    };

    // A dialogue line: a dash, then a no-break space.
    const QRegularExpressionMatch dialogue = m_dialogue.match(text);
    if (dialogue.hasMatch())
        add(dialogue.capturedStart(), dialogue.capturedEnd(), emDash + nbsp);

    if (!dash.isEmpty()) {
        // The dash where a space follows anyway, or nothing does.
        QString bare = dash;
        while (bare.endsWith(QLatin1Char(' ')))
            bare.chop(1);
        for (auto it = m_spaced.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            // The lookarounds ensure a character on both sides, so start - 1 and end are valid
            // indexes. "10 - 12" matches 2 to 5 and becomes "10–12".
            const int start = m.capturedStart();
            const int end = m.capturedEnd();
            // Between numbers a spaced hyphen is a range.
            const bool numbers = text.at(start - 1).isDigit() && text.at(end).isDigit();
            add(start, end, numbers ? enDash : dash);
        }
        for (auto it = m_double.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const int start = m.capturedStart();
            // Here end may equal the text's size, hence the size tests before at(end).
            const int end = m.capturedEnd();
            // Between numbers a range; before a space or the end the dash alone.
            if (text.at(start - 1).isDigit() && end < text.size() && text.at(end).isDigit())
                add(start, end, enDash);
            else if (end == text.size() || text.at(end) == QLatin1Char(' '))
                add(start, end, bare);
            else
                add(start, end, dash);
        }
        // A dash that breaks a paragraph off, typed as hyphens.
        const QRegularExpressionMatch trailing = m_trailing.match(text);
        // "But--" is matched by m_double too; that edit came first, so add refuses this one.
        // "But-" is caught only here.
        if (trailing.hasMatch())
            add(trailing.capturedStart(), trailing.capturedEnd(), bare);
    }
    for (auto it = m_range.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Only the hyphen is replaced, 4 to 5 in "1941-1945".
        add(m.capturedEnd(1), m.capturedStart(2), enDash);
    }
    // The map is sorted by start, which gives the order FbCleanupText::apply asks for.
    for (auto it = found.cbegin(); it != found.cend(); ++it)
        *edits << it.value();
}
