#include "fbsofthyphenrule.h"

void FbSoftHyphenRule::findText(const QString &text, QVector<Edit> *edits) const
{
    const QChar softHyphen(0x00ad);
    for (int i = text.indexOf(softHyphen); i >= 0; i = text.indexOf(softHyphen, i + 1)) {
        // A run of them is one edit, since edits of one rule must not touch.
        int end = i + 1;
        while (end < text.size() && text.at(end) == softHyphen)
            ++end;
        *edits << Edit{i, end, QString(), false, false, QString()};
        i = end - 1;
    }
}
