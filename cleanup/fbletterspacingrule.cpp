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
