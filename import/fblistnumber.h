#ifndef FBLISTNUMBER_H
#define FBLISTNUMBER_H

#include <QString>

// The markers of numbered lists as documents write them, and the fonts that mark code,
// shared by the readers of Word, OpenDocument and HTML.
class FbListNumber
{
public:
    enum Style { Decimal, LowerLetter, UpperLetter, LowerRoman, UpperRoman };

    // `n` (from 1) in the style: 3 is "c", "C", "iii", "III" or "3".
    static QString text(int n, Style style);
    // Whether a font is a monospaced one, which marks code.
    static bool isMonospace(const QString &font);
};

#endif // FBLISTNUMBER_H
