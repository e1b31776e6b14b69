/*
 * Gives the detector the plain section paragraphs of each body and turns the headings it finds
 * into block edits. Notes and other kinds of block are left out beforehand, so they take no part
 * in number sequences or levels.
 */
#include "fbheadingrule.h"

#include "fbcleanupblock.h"

void FbHeadingRule::findBlocks(const QVector<FbCleanupBlock> &blocks,
                               QVector<FbCleanupBlockEdit> *edits) const
{
    // One body at a time, so that levels are told within a body.
    for (int i = 0; i < blocks.size();) {
        const int body = blocks.at(i).body;
        QStringList texts;
        QVector<int> indexes;
        int end = i;
        for (; end < blocks.size() && blocks.at(end).body == body; ++end) {
            const FbCleanupBlock &block = blocks.at(end);
            if (block.notes || !block.inSection || block.kind != FbCleanupBlock::Paragraph)
                continue;
            texts << (block.nodes.size() == 1 ? block.nodes.first() : block.text());
            indexes << end;
        }
        for (const FbHeadingDetector::Heading &heading : m_detector.detect(texts)) {
            FbCleanupBlockEdit edit;
            edit.type = FbCleanupBlockEdit::Heading;
            // heading.index counts the texts passed, not the blocks; indexes grows together with
            // texts and leads back to the block.
            edit.block = indexes.at(heading.index);
            edit.level = heading.level;
            edit.title = heading.title;
            edit.rule = id();
            *edits << edit;
        }
        i = end;
    }
}
