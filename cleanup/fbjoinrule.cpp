#include "fbjoinrule.h"

#include "fbcleanupblock.h"
#include "fbparagraphjoiner.h"

void FbJoinRule::findBlocks(const QVector<FbCleanupBlock> &blocks,
                            QVector<FbCleanupBlockEdit> *edits) const
{
    // The paragraphs as one list, an empty one standing wherever two may not be joined;
    // the book's words for de-hyphenation come from them.
    QStringList texts;
    QVector<int> indexes;
    for (int i = 0; i < blocks.size(); ++i) {
        const FbCleanupBlock &block = blocks.at(i);
        const QString text = block.text();
        if (block.kind != FbCleanupBlock::Paragraph) {
            if (!texts.isEmpty() && !texts.constLast().isEmpty()) {
                texts << QString();
                indexes << -1;
            }
            continue;
        }
        // A paragraph with an id is never joined to the one before: links point to it.
        const bool follows = i > 0 && block.adjacent && blocks.at(i - 1).parent == block.parent
                && blocks.at(i - 1).kind == FbCleanupBlock::Paragraph && !block.anchored;
        if (!follows && !texts.isEmpty() && !texts.constLast().isEmpty()) {
            texts << QString();
            indexes << -1;
        }
        texts << text;
        indexes << i;
    }
    FbParagraphJoiner joiner;
    joiner.setQuotedDialogue(tableFlag(m_language, QStringLiteral("quoteddialogue")));
    if (hasDictionary())
        joiner.setDictionary([this](const QString &word) { return known(word); });
    for (const FbParagraphJoiner::Join &join : joiner.join(texts)) {
        FbCleanupBlockEdit edit;
        edit.type = FbCleanupBlockEdit::Join;
        edit.block = indexes.at(join.first);
        edit.count = join.count;
        edit.rule = id();
        for (const FbParagraphJoiner::Break &line : join.breaks) {
            edit.breaks << FbCleanupBlockEdit::Break{line.kind, line.review, line.word};
            edit.review = edit.review || line.review;
        }
        *edits << edit;
    }
}
