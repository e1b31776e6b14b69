#ifndef FBCLEANUPDICTIONARY_H
#define FBCLEANUPDICTIONARY_H

#include "fbcleanuprule.h"

#include <QString>

// A Hunspell dictionary of its own for a clean-up run. The clean-up asks about words on
// a worker thread, while the spell checker of the window asks on the window's thread; a
// Hunspell object must not be used from two threads, so the clean-up loads its own.
class FbCleanupDictionary
{
public:
    // The dictionary's callback for the book language `language`; null when no
    // dictionary of the language is installed. Loading takes a while: call it where the
    // rules run.
    static FbCleanupRule::Dictionary load(const QString &language);
};

#endif // FBCLEANUPDICTIONARY_H
