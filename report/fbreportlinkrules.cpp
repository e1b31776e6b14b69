/*
 * Checks the ids of a book and the links that use them. Link targets are taken from href values of
 * the form "#id" and looked up in the document's id table, where the first holder of an id wins.
 * Each rule walks the nodes in book order, only reads the document and hands its findings to the
 * context.
 */
#include "fbreportlinkrules.h"

#include <QSet>

namespace {

// The id an internal link leads to, or an empty string for other links.
QString internalTarget(const FbReportDocument &document, FbReportDocument::Node node)
{
    // "#n1" gives "n1". A lone "#" gives an empty string, just as an outside link does, so the
    // rules pass over both.
    const QString href = document.link(node, QStringLiteral("href")).trimmed();
    return href.startsWith(QLatin1Char('#')) ? href.mid(1) : QString();
}

// Whether the node lies in a body of notes or comments.
bool inNotes(const FbReportDocument &document, FbReportDocument::Node node)
{
    // A node in the description has no body around it, and isNotesBody() must not be called with
    // none.
    FbReportDocument::Node body = document.ancestor(node, "body");
    return body != FbReportDocument::none && document.isNotesBody(body);
}

} // namespace

void FbDuplicateIdRule::check(FbReportContext &context) const
{
    const FbReportDocument &document = context.document();
    QSet<QString> seen;
    // The first holder of an id is not reported, each later one is: three elements with the id
    // "n1" give two findings.
    for (FbReportDocument::Node node : document.identified()) {
        const QString id = document.id(node);
        if (seen.contains(id))
            context.add(QStringLiteral("duplicate-id"), node, {id}, QString(), id);
        else
            seen.insert(id);
    }
}

void FbBrokenLinkRule::check(FbReportContext &context) const
{
    const FbReportDocument &document = context.document();
    for (FbReportDocument::Node node = 0; node < document.size(); ++node) {
        if (!document.is(node, "a"))
            continue;
        const QString target = internalTarget(document, node);
        // The table covers binaries too, so a link to a picture's id is not broken.
        if (!target.isEmpty() && document.byId(target) == FbReportDocument::none)
            context.add(QStringLiteral("broken-link"), node, {QLatin1Char('#') + target}, QString(),
                        target);
    }
}

// Works in two passes, since a note may be linked from anywhere in the book: the links are all
// gathered before any note is called unreferenced.
void FbNoteLinkRule::check(FbReportContext &context) const
{
    const FbReportDocument &document = context.document();
    QSet<QString> referenced;
    for (FbReportDocument::Node node = 0; node < document.size(); ++node) {
        if (!document.is(node, "a"))
            continue;
        const QString target = internalTarget(document, node);
        if (target.isEmpty())
            continue;
        // Recorded before the checks below, so a link of the wrong type, or one from within the
        // notes, still counts as a reference.
        referenced.insert(target);
        const FbReportDocument::Node to = document.byId(target);
        if (to == FbReportDocument::none)
            continue;
        // FB2 marks a note link by its own type attribute; xlink:type is "simple".
        const bool note = document.attribute(node, QStringLiteral("type")).trimmed()
                == QLatin1String("note");
        // A link from one note to another may go without the note type; only links coming from
        // outside the notes need it.
        const bool toNotes = inNotes(document, to);
        if (note && !toNotes)
            context.add(QStringLiteral("note-outside-notes"), node, {QLatin1Char('#') + target},
                        QString(), target);
        else if (!note && toNotes && !inNotes(document, node))
            context.add(QStringLiteral("note-type-missing"), node, {QLatin1Char('#') + target},
                        QStringLiteral("add-note-type"), target);
    }
    for (FbReportDocument::Node body : document.bodies()) {
        if (!document.isNotesBody(body))
            continue;
        // Only sections directly under the body are taken as notes; sections nested in them are
        // not checked.
        for (FbReportDocument::Node section : document.children(body)) {
            if (!document.is(section, "section"))
                continue;
            const QString id = document.id(section);
            // A section without an id cannot be linked to, so it is reported as well, named by its
            // title and with an empty target.
            if (id.isEmpty() || !referenced.contains(id)) {
                const FbReportDocument::Node heading = document.child(section, "title");
                const QString title = heading == FbReportDocument::none
                        ? QString()
                        : document.plainText(heading);
                context.add(QStringLiteral("unreferenced-note"), section,
                            {id.isEmpty() ? title : id}, QStringLiteral("remove-note"), id);
            }
        }
    }
}
