#ifndef FBSCENEBREAKRULE_H
#define FBSCENEBREAKRULE_H

#include "fbcleanuprule.h"

// A paragraph that is only a scene break (* * *, ***, x x x) becomes a subtitle "* * *".
class FbSceneBreakRule : public FbCleanupRule
{
    Q_DECLARE_TR_FUNCTIONS(FbSceneBreakRule)

public:
    QString id() const override { return QStringLiteral("scene-breaks"); }
    QString group() const override { return QStringLiteral("structure"); }
    QString title() const override { return tr("Scene breaks"); }
    QString example() const override { return QStringLiteral("*** → subtitle * * *"); }
    bool isBlockRule() const override { return true; }
    void findBlocks(const QVector<FbCleanupBlock> &blocks,
                    QVector<FbCleanupBlockEdit> *edits) const override;
};

#endif // FBSCENEBREAKRULE_H
