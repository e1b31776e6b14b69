/*
 * Turns a number into the text of a list marker and tells from a font's name whether it is
 * monospaced.
 */
#include "fblistnumber.h"

#include <QRegularExpression>

namespace {

QString letters(int n, char base)
{
    QString s;
    // There is no zero digit, hence the decrement before each step: 28 becomes 27, gives "b" and
    // leaves 1, which gives "a", so the result is "ab".
    while (n > 0) {
        --n;
        s.prepend(QLatin1Char(char(base + n % 26)));
        n /= 26;
    }
    return s;
}

QString roman(int n)
{
    static const struct
    {
        int value;
        const char *text;
    } table[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"},
                 {90, "xc"},  {50, "l"},   {40, "xl"}, {10, "x"},   {9, "ix"},
                 {5, "v"},    {4, "iv"},   {1, "i"}};
    QString s;
    // Largest value first, with pairs such as "cm" as rows of their own: 1994 gives "mcmxciv".
    for (const auto &row : table) {
        while (n >= row.value) {
            s += QLatin1String(row.text);
            n -= row.value;
        }
    }
    return s;
}

} // namespace

QString FbListNumber::text(int n, Style style)
{
    // Letters and Roman numerals would come out empty for these.
    if (n <= 0)
        return QString::number(n);
    switch (style) {
    case LowerLetter:
        return letters(n, 'a');
    case UpperLetter:
        return letters(n, 'A');
    case LowerRoman:
        return roman(n);
    case UpperRoman:
        return roman(n).toUpper();
    case Decimal:
        break;
    }
    return QString::number(n);
}

bool FbListNumber::isMonospace(const QString &font)
{
    static const QRegularExpression mono(
            QStringLiteral("courier|consolas|mono|menlo|monaco|lucida console|fixedsys|typewriter"),
            QRegularExpression::CaseInsensitiveOption);
    // A match anywhere in the name counts, so "DejaVu Sans Mono" passes.
    return mono.match(font).hasMatch();
}
