/*
 * Brings words that mix Latin and Cyrillic letters to a single script by proposing one-character
 * replacements. The constructor loads the letter pairs and a list of languages from a table;
 * setLanguage then notes whether the book's language is in that list, which settles words made of
 * paired letters alone. findText drops text that lacks either script, then counts the letters of
 * each word and adds edits in text order.
 */
#include "fblookalikerule.h"

#include "fbcleanuptable.h"

namespace {

const QString lookAlikesTable = QStringLiteral(":/cleanup/lookalikes.txt");

bool isCyrillic(QChar c)
{
    return c.script() == QChar::Script_Cyrillic;
}

bool isLatin(QChar c)
{
    return c.script() == QChar::Script_Latin;
}

} // namespace

FbLookAlikeRule::FbLookAlikeRule()
{
    const QStringList pairs = FbCleanupTable::values(lookAlikesTable, QStringLiteral("pairs"));
    for (const QString &pair : pairs) {
        // A pair is a Latin letter and then its Cyrillic twin; entries of another length are
        // skipped.
        if (pair.size() != 2)
            continue;
        m_toCyrillic.insert(pair.at(0), pair.at(1));
        m_toLatin.insert(pair.at(1), pair.at(0));
    }
    m_cyrillicLanguages = FbCleanupTable::values(lookAlikesTable, QStringLiteral("cyrillic"));
}

void FbLookAlikeRule::setLanguage(const QString &language)
{
    FbCleanupRule::setLanguage(language);
    m_cyrillicBook = m_cyrillicLanguages.contains(m_language);
}

void FbLookAlikeRule::findText(const QString &text, QVector<Edit> *edits) const
{
    const int size = text.size();
    // Only a paragraph with letters of both scripts can mix them in a word.
    bool latin = false, cyrillic = false;
    // Rough code ranges are enough here: × (U+00D7) passes as Latin, which costs only the full
    // scan, since that goes by script.
    for (const QChar c : text) {
        const ushort u = c.unicode();
        latin = latin || (u < 0x80 && c.isLetter()) || (u >= 0xc0 && u < 0x250);
        cyrillic = cyrillic || (u >= 0x400 && u < 0x530);
        if (latin && cyrillic)
            break;
    }
    if (!latin || !cyrillic)
        return;
    for (int i = 0; i < size;) {
        if (!text.at(i).isLetter()) {
            ++i;
            continue;
        }
        int end = i;
        int latin = 0, cyrillic = 0; // letters of the script that have no look-alike
        int latinLike = 0, cyrillicLike = 0;
        while (end < size && (text.at(end).isLetter() || text.at(end).isMark())) {
            const QChar c = text.at(end);
            if (isLatin(c))
                ++(m_toCyrillic.contains(c) ? latinLike : latin);
            else if (isCyrillic(c))
                ++(m_toLatin.contains(c) ? cyrillicLike : cyrillic);
            ++end;
        }
        const bool mixed = (latin + latinLike) > 0 && (cyrillic + cyrillicLike) > 0;
        if (mixed && !(latin > 0 && cyrillic > 0)) {
            // If к has no pair but M, o, c and a do, Mocквa has cyrillic > 0 and its Latin letters
            // change.
            const bool toCyrillic = cyrillic > 0 || (latin == 0 && m_cyrillicBook);
            const QHash<QChar, QChar> &map = toCyrillic ? m_toCyrillic : m_toLatin;
            for (int k = i; k < end; ++k) {
                const QChar c = text.at(k);
                if ((toCyrillic ? isLatin(c) : isCyrillic(c)) && map.contains(c))
                    *edits << Edit{k, k + 1, QString(map.value(c)), false, false, QString()};
            }
        }
        i = end;
    }
}
