#ifndef FBREPORTDESCRIPTIONRULES_H
#define FBREPORTDESCRIPTIONRULES_H

#include "fbreportrule.h"

// What libraries and readers look for in the description and a book often lacks: the
// cover, the annotation, a genre, the language, the document's id (fix: generate one)
// and version.
class FbDescriptionRule : public FbReportRule
{
public:
    QStringList keys() const override
    {
        return {QStringLiteral("missing-cover"),       QStringLiteral("missing-annotation"),
                QStringLiteral("missing-genre"),       QStringLiteral("missing-lang"),
                QStringLiteral("missing-document-id"), QStringLiteral("missing-version")};
    }
    void check(FbReportContext &context) const override;
};

// An author with neither a first nor a last name nor a nickname.
class FbNamelessAuthorRule : public FbReportRule
{
public:
    QStringList keys() const override { return {QStringLiteral("nameless-author")}; }
    void check(FbReportContext &context) const override;
};

#endif // FBREPORTDESCRIPTIONRULES_H
