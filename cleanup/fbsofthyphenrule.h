#ifndef FBSOFTHYPHENRULE_H
#define FBSOFTHYPHENRULE_H

#include "fbcleanuprule.h"

// Soft hyphens (U+00AD) left from a printed page's line breaks are removed.
class FbSoftHyphenRule : public FbCleanupRule
{
    Q_DECLARE_TR_FUNCTIONS(FbSoftHyphenRule)

public:
    QString id() const override { return QStringLiteral("soft-hyphens"); }
    QString group() const override { return QStringLiteral("ocr"); }
    QString title() const override { return tr("Soft hyphens"); }
    QString example() const override { return QStringLiteral("сло\u00adво → слово"); }
    void findText(const QString &text, QVector<Edit> *edits) const override;
};

#endif // FBSOFTHYPHENRULE_H
