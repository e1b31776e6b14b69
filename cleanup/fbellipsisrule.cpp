#include "fbellipsisrule.h"

FbEllipsisRule::FbEllipsisRule()
    : m_dots(QStringLiteral("(?<![.?!])(?:\\.\\.\\.|\\. \\. \\.)(?![.])"))
{ }

void FbEllipsisRule::findText(const QString &text, QVector<Edit> *edits) const
{
    // Both forms start with a dot followed by a dot or a space and a dot.
    if (!text.contains(QLatin1String("..")) && !text.contains(QLatin1String(". .")))
        return;
    for (auto it = m_dots.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        *edits << Edit{int(m.capturedStart()),
                       int(m.capturedEnd()),
                       QStringLiteral("…"),
                       false,
                       false,
                       QString()};
    }
}
