#ifndef FBCLEANUPMARKUP_H
#define FBCLEANUPMARKUP_H

#include "fbcleanupblock.h"

class FbMarkupTree;
struct FbCleanupPlan;

// The clean-up of a book in no page (the command line): the page's paragraphs taken
// from the tree of the reader's markup and the plan made on that tree, the way the page
// script cleanup.js collects and changes them in a page, so that saving the tree writes
// the same book as saving the cleaned-up page does.
class FbCleanupMarkup
{
public:
    explicit FbCleanupMarkup(FbMarkupTree *tree);

    // The book's title-info/lang.
    QString language() const;
    // The paragraphs of the bodies, the annotation and history too when `description`
    // is set, in the order the page's collect gives them.
    QVector<FbCleanupBlock> collect(bool description);
    // Makes the plan (blocks of the last collect); false, with the tree unchanged, when
    // it names blocks or text nodes that collect did not give.
    bool apply(const FbCleanupPlan &plan);

private:
    QVector<int> textNodes(int p) const;
    bool inCode(int node, int p) const;

    FbMarkupTree *m_tree;
    QVector<int> m_blocks; // the paragraphs of the last collect
};

#endif // FBCLEANUPMARKUP_H
