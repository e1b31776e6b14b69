#include "fbletterspacingrule.h"

FbLetterSpacingRule::FbLetterSpacingRule()
    : m_spaced(
            QStringLiteral("(?<![\\p{L}\\p{M}])\\p{L}(?:[ \\x{00a0}]\\p{L}){3,}(?![\\p{L}\\p{M}])"),
            QRegularExpression::UseUnicodePropertiesOption)
{ }

void FbLetterSpacingRule::findText(const QString &text, QVector<Edit> *edits) const
{
    if (!hasDictionary())
        return;
    // Four letters each followed by a space, before the pattern is asked.
    int run = 0;
    bool found = false;
    for (int i = 0; i + 1 < text.size() && !found; ++i) {
        if (text.at(i).isLetter()
            && (text.at(i + 1) == QLatin1Char(' ') || text.at(i + 1) == QChar(0x00a0))
            && (i == 0 || !text.at(i - 1).isLetter())) {
            ++run;
            ++i;
            found = run >= 3;
        } else {
            run = 0;
        }
    }
    if (!found)
        return;
    for (auto it = m_spaced.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // The letters of the run; single-letter words standing beside the spaced word
        // (и с л о в о) belong to the run too, so the longest known word is looked for
        // from each letter on.
        QVector<int> at;
        for (int i = m.capturedStart(); i < m.capturedEnd(); ++i) {
            if (text.at(i).isLetter())
                at << i;
        }
        for (int i = 0; i + 4 <= at.size();) {
            int found = 0;
            for (int length = at.size() - i; length >= 4 && !found; --length) {
                QString word;
                for (int k = i; k < i + length; ++k)
                    word += text.at(at.at(k));
                if (known(word) || known(word.toLower()))
                    found = length;
            }
            if (!found) {
                ++i;
                continue;
            }
            QString word;
            for (int k = i; k < i + found; ++k)
                word += text.at(at.at(k));
            *edits << Edit{at.at(i),  at.at(i + found - 1) + 1, word, false, false, QString(),
                           m_emphasis};
            i += found;
        }
    }
}
