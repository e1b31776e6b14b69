#ifndef FBEMPTYLINESRULE_H
#define FBEMPTYLINESRULE_H

#include "fbcleanuprule.h"

// Runs of empty lines become one, and none stays at the start or end of a section; an
// empty line that is all its section holds stays, since a section may not be empty.
class FbEmptyLinesRule : public FbCleanupRule
{
    Q_DECLARE_TR_FUNCTIONS(FbEmptyLinesRule)

public:
    QString id() const override { return QStringLiteral("empty-lines"); }
    QString group() const override { return QStringLiteral("spaces"); }
    QString title() const override { return tr("Empty lines"); }
    QString example() const override { return QStringLiteral("¶ ¶ ¶ → ¶"); }
    bool isBlockRule() const override { return true; }
    void findBlocks(const QVector<FbCleanupBlock> &blocks,
                    QVector<FbCleanupBlockEdit> *edits) const override;
};

#endif // FBEMPTYLINESRULE_H
