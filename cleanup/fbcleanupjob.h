#ifndef FBCLEANUPJOB_H
#define FBCLEANUPJOB_H

#include "fbcleanupengine.h"

// One Find of the clean-up as it runs on a worker thread: the engine made for the
// options, the dictionary of the language loaded, the rules run over the blocks.
struct FbCleanupJob
{
    QString rules = FbCleanupEngine::defaultRules(); // as --rules takes them
    QString language;
    QString headingPattern;
    bool dictionary = true; // whether to look for a dictionary at all
    bool emphasis = false; // letter-spaced words made whole go into an emphasis

    // False, with the reason in `error`, when the rules or the pattern are not valid.
    bool check(QString *error) const;
    FbCleanupResult run(const QVector<FbCleanupBlock> &blocks) const;
};

#endif // FBCLEANUPJOB_H
