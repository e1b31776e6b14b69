#ifndef FBREPORTSCHEMARULE_H
#define FBREPORTSCHEMARULE_H

#include "fbreportrule.h"

// The schema check as a rule of the report: every error of it, each misplaced child of
// an element included. Duplicate ids and broken links, which the check finds as well,
// are left to their own rules.
class FbSchemaRule : public FbReportRule
{
public:
    QStringList keys() const override { return {QStringLiteral("schema")}; }
    void check(FbReportContext &context) const override;
};

#endif // FBREPORTSCHEMARULE_H
