#ifndef FBCLEANUPRULES_H
#define FBCLEANUPRULES_H

#include <memory>
#include <vector>

class FbCleanupRule;

// The table of every clean-up rule, in the order they run: a new rule is one file pair
// and one row here.
namespace FbCleanupRules {
std::vector<std::unique_ptr<FbCleanupRule>> create();
}

#endif // FBCLEANUPRULES_H
