#ifndef FBREPORTLINKRULES_H
#define FBREPORTLINKRULES_H

#include "fbreportrule.h"

// The rules about ids and the links between parts of a book.

// An id given to more than one element: links to it lead to the first only.
class FbDuplicateIdRule : public FbReportRule
{
public:
    QStringList keys() const override { return {QStringLiteral("duplicate-id")}; }
    void check(FbReportContext &context) const override;
};

// A link to "#id" where the book has no such id.
class FbBrokenLinkRule : public FbReportRule
{
public:
    QStringList keys() const override { return {QStringLiteral("broken-link")}; }
    void check(FbReportContext &context) const override;
};

// The notes: a note no link leads to (fix: remove it), a link marked as a note that
// leads outside the notes, and a link to a note without type="note" (fix: add it),
// which readers then show as a jump instead of a pop-up.
class FbNoteLinkRule : public FbReportRule
{
public:
    QStringList keys() const override
    {
        return {QStringLiteral("unreferenced-note"), QStringLiteral("note-outside-notes"),
                QStringLiteral("note-type-missing")};
    }
    void check(FbReportContext &context) const override;
};

#endif // FBREPORTLINKRULES_H
