#include "fbcleanuprules.h"

#include "fbdashesrule.h"
#include "fbellipsisrule.h"
#include "fbemptylinesrule.h"
#include "fbheadingrule.h"
#include "fbjoinrule.h"
#include "fbletterspacingrule.h"
#include "fblookalikerule.h"
#include "fbnbsprule.h"
#include "fbquotesrule.h"
#include "fbscenebreakrule.h"
#include "fbsofthyphenrule.h"
#include "fbspacesrule.h"

std::vector<std::unique_ptr<FbCleanupRule>> FbCleanupRules::create()
{
    std::vector<std::unique_ptr<FbCleanupRule>> rules;
    // Paragraph edits first: what becomes a title or a scene break is not joined.
    rules.emplace_back(new FbSceneBreakRule);
    rules.emplace_back(new FbHeadingRule);
    rules.emplace_back(new FbEmptyLinesRule);
    rules.emplace_back(new FbJoinRule);
    // Text edits: scanning faults before spaces, spaces before punctuation, no-break
    // spaces last, after the dashes they go before.
    rules.emplace_back(new FbSoftHyphenRule);
    rules.emplace_back(new FbLookAlikeRule);
    rules.emplace_back(new FbLetterSpacingRule);
    rules.emplace_back(new FbSpacesRule);
    rules.emplace_back(new FbEllipsisRule);
    rules.emplace_back(new FbDashesRule);
    rules.emplace_back(new FbQuotesRule);
    rules.emplace_back(new FbNbspRule);
    return rules;
}
