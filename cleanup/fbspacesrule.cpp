/*
 * Normalises runs of blanks: setLanguage() loads the characters that take no blank before them,
 * and findText() proposes one edit for each run that differs from its normal form, leaving the
 * text itself untouched.
 */
#include "fbspacesrule.h"

namespace {

// Spaces the rule works on: the narrow no-break space of number groups is left alone.
bool isSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QChar(0x00a0)
            || c == QChar(0x2002) || c == QChar(0x2003) || c == QChar(0x2009);
}

} // namespace

void FbSpacesRule::setLanguage(const QString &language)
{
    FbCleanupRule::setLanguage(language);
    // Joined into one string, so that contains() can test a single character.
    m_noSpaceBefore = table(language, QStringLiteral("nospacebefore")).join(QString());
}

void FbSpacesRule::findText(const QString &text, QVector<Edit> *edits) const
{
    const int size = text.size();
    for (int i = 0; i < size; ++i) {
        if (!isSpace(text.at(i)))
            continue;
        int end = i + 1;
        while (end < size && isSpace(text.at(end)))
            ++end;
        // The common case first: one plain space between two words.
        if (end == i + 1 && text.at(i) == QLatin1Char(' ') && i > 0 && end < size
            && !m_noSpaceBefore.contains(text.at(end)) && text.at(i - 1) != QLatin1Char('(')
            && text.at(i - 1) != QLatin1Char('['))
            continue;
        const QStringRef run = text.midRef(i, end - i);
        QString with;
        // The edges are tested first: they keep text.at(end) and text.at(i - 1) below inside the
        // text.
        if (i == 0 || end == size)
            with = QString();
        else if (m_noSpaceBefore.contains(text.at(end)))
            with = QString();
        else if (text.at(i - 1) == QLatin1Char('(') || text.at(i - 1) == QLatin1Char('['))
            with = QString();
        else if (run.contains(QChar(0x00a0)))
            with = QString(QChar(0x00a0));
        else
            with = QStringLiteral(" ");
        // In "a  , b" the run 1 to 3 stands before a comma and is replaced by nothing.
        if (run != with)
            *edits << Edit{i, end, with, false, false, QString()};
        // The loop's own ++i then lands on end.
        i = end - 1;
    }
}
