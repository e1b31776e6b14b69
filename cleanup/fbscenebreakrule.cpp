#include "fbscenebreakrule.h"

#include "fbcleanupblock.h"
#include "fbheadingdetector.h"

void FbSceneBreakRule::findBlocks(const QVector<FbCleanupBlock> &blocks,
                                  QVector<FbCleanupBlockEdit> *edits) const
{
    for (int i = 0; i < blocks.size(); ++i) {
        const FbCleanupBlock &block = blocks.at(i);
        // A subtitle is only a place in a section; in a cite or a cell it stays a line.
        if (!block.inSection)
            continue;
        const bool paragraph = block.kind == FbCleanupBlock::Paragraph;
        if (!paragraph && block.kind != FbCleanupBlock::Subtitle)
            continue;
        const QString text = block.text();
        if (!FbHeadingDetector::isSceneBreak(text))
            continue;
        if (!paragraph && text == FbHeadingDetector::sceneBreakText() && block.nodes.size() == 1)
            continue;
        FbCleanupBlockEdit edit;
        edit.type = FbCleanupBlockEdit::SceneBreak;
        edit.block = i;
        edit.rule = id();
        *edits << edit;
    }
}
