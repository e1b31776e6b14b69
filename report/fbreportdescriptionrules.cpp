/*
 * Checks a book's description for parts that are absent or hold no text and adds a finding for
 * each. The first rule looks up one element after another and passes the result on even when it is
 * none, which relies on child() answering none for none. The second goes through the authors and
 * translators and wants a name for each.
 */
#include "fbreportdescriptionrules.h"

namespace {

using Node = FbReportDocument::Node;

bool hasText(const FbReportDocument &document, Node node)
{
    return node != FbReportDocument::none && !document.plainText(node).isEmpty();
}

// The nearest of the elements that exist, for the place of what is missing.
Node placeOf(const FbReportDocument &document, Node preferred, Node fallback)
{
    if (preferred != FbReportDocument::none)
        return preferred;
    // With neither element there, the root is the place; check() has returned already if there is
    // no root.
    return fallback != FbReportDocument::none ? fallback : document.root();
}

} // namespace

void FbDescriptionRule::check(FbReportContext &context) const
{
    const FbReportDocument &document = context.document();
    if (document.root() == FbReportDocument::none)
        return;
    const Node description = document.child(document.root(), "description");
    const Node titleInfo = document.child(description, "title-info");
    const Node documentInfo = document.child(description, "document-info");
    const Node title = placeOf(document, titleInfo, description);

    const Node coverpage = document.child(titleInfo, "coverpage");
    // The image is what counts: a coverpage element without one is reported as a missing cover
    // too.
    if (document.child(coverpage, "image") == FbReportDocument::none)
        context.add(QStringLiteral("missing-cover"), title);
    if (!hasText(document, document.child(titleInfo, "annotation")))
        context.add(QStringLiteral("missing-annotation"), title);
    bool genre = false;
    if (titleInfo != FbReportDocument::none) {
        // All the children are gone through because an empty genre may stand before a filled one;
        // a single genre with text is enough.
        for (Node child : document.children(titleInfo))
            genre = genre || (document.is(child, "genre") && hasText(document, child));
    }
    if (!genre)
        context.add(QStringLiteral("missing-genre"), title);
    if (!hasText(document, document.child(titleInfo, "lang")))
        context.add(QStringLiteral("missing-lang"), title);
    const Node info = placeOf(document, documentInfo, description);
    // The only finding of this rule that names a fix. The empty braces are the message's
    // arguments, of which it has none.
    if (!hasText(document, document.child(documentInfo, "id")))
        context.add(QStringLiteral("missing-document-id"), info, {}, QStringLiteral("generate-id"));
    if (!hasText(document, document.child(documentInfo, "version")))
        context.add(QStringLiteral("missing-version"), info);
}

void FbNamelessAuthorRule::check(FbReportContext &context) const
{
    const FbReportDocument &document = context.document();
    const Node description = document.child(document.root(), "description");
    if (description == FbReportDocument::none)
        return;
    // Each element under the description is searched, not title-info alone, but only its direct
    // children are taken as authors or translators.
    for (Node info : document.children(description)) {
        if (document.isText(info))
            continue;
        for (Node author : document.children(info)) {
            if (!document.is(author, "author") && !document.is(author, "translator"))
                continue;
            // One of the three with text is enough; a middle name alone is not. The name of the
            // enclosing element goes into the message, to tell a book's author from a document's.
            if (!hasText(document, document.child(author, "first-name"))
                && !hasText(document, document.child(author, "last-name"))
                && !hasText(document, document.child(author, "nickname")))
                context.add(QStringLiteral("nameless-author"), author, {document.name(info)});
        }
    }
}
