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
        QString word = m.captured();
        word.remove(QLatin1Char(' '));
        word.remove(QChar(0x00a0));
        if (known(word) || known(word.toLower()))
            *edits << Edit{
                    int(m.capturedStart()), int(m.capturedEnd()), word, false, false, QString()};
    }
}
