/*
 * Walks the blocks run by run and removes surplus empty paragraphs: a run between other blocks
 * keeps its first, one at either end of its parent goes whole, and one that fills the parent keeps
 * its first.
 */
#include "fbemptylinesrule.h"

#include "fbcleanupblock.h"

namespace {

bool isEmpty(const FbCleanupBlock &block)
{
    // An empty line with an id is a link's target.
    if (block.kind != FbCleanupBlock::Paragraph || block.anchored)
        return false;
    for (const QString &node : block.nodes) {
        for (const QChar c : node) {
            // A no-break space counts as white space too.
            if (!c.isSpace())
                return false;
        }
    }
    return true;
}

} // namespace

void FbEmptyLinesRule::findBlocks(const QVector<FbCleanupBlock> &blocks,
                                  QVector<FbCleanupBlockEdit> *edits) const
{
    for (int i = 0; i < blocks.size();) {
        if (!isEmpty(blocks.at(i))) {
            ++i;
            continue;
        }
        int end = i + 1;
        while (end < blocks.size() && blocks.at(end).adjacent
               && blocks.at(end).parent == blocks.at(i).parent && isEmpty(blocks.at(end)))
            ++end;
        const bool atStart = blocks.at(i).first;
        const bool atEnd = blocks.at(end - 1).last;
        int keep = atStart || atEnd ? -1 : i;
        // All the parent holds: one stays.
        if (atStart && atEnd)
            keep = i;
        // Edits name blocks by their index in the unchanged list: empty blocks 4, 5 and 6 in
        // mid-section give removals of 5 and 6.
        for (int k = i; k < end; ++k) {
            if (k == keep)
                continue;
            FbCleanupBlockEdit edit;
            edit.type = FbCleanupBlockEdit::Remove;
            edit.block = k;
            edit.rule = id();
            *edits << edit;
        }
        i = end;
    }
}
