#include "fbellipsisrule.h"

FbEllipsisRule::FbEllipsisRule()
    : m_dots(QStringLiteral("(?<![.?!])(?:\\.\\.\\.|\\. \\. \\.)(?![.])"))
{ }

void FbEllipsisRule::findText(const QString &text, QVector<Edit> *edits) const
{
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
