#ifndef FBJOINRULE_H
#define FBJOINRULE_H

#include "fbcleanuprule.h"

// Paragraphs broken at printed line ends are joined, and words split by a hyphen there
// made one where the dictionary or the book knows them (FbParagraphJoiner). Only
// paragraphs side by side in one element are joined; verse, titles and cells never.
class FbJoinRule : public FbCleanupRule
{
    Q_DECLARE_TR_FUNCTIONS(FbJoinRule)

public:
    QString id() const override { return QStringLiteral("joins"); }
    QString group() const override { return QStringLiteral("ocr"); }
    QString title() const override { return tr("Paragraphs broken at line ends"); }
    QString example() const override { return QStringLiteral("сло- ¶ во было → слово было"); }
    bool isBlockRule() const override { return true; }
    void findBlocks(const QVector<FbCleanupBlock> &blocks,
                    QVector<FbCleanupBlockEdit> *edits) const override;
};

#endif // FBJOINRULE_H
