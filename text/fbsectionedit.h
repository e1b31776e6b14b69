#ifndef FBSECTIONEDIT_H
#define FBSECTIONEDIT_H

#include <QCoreApplication>
#include <QString>

class FbTextPage;

// Splitting a section at the caret and merging it with the next one, each one undo
// step that keeps a valid book valid.
class FbSectionEdit
{
    Q_DECLARE_TR_FUNCTIONS(FbSectionEdit)

public:
    // Whether the caret stands in a section of text that has something after the
    // caret's paragraph; otherwise `reason` says why not.
    static bool canSplit(FbTextPage *page, QString *reason = nullptr);
    // The blocks after the one holding the caret become a new section right after the
    // caret's section, titled `title` (no title when empty). False, changing nothing,
    // when it cannot be done (see canSplit()).
    static bool split(FbTextPage *page, const QString &title, QString *reason = nullptr);
    // The next section's content joins the caret's section: its title becomes
    // subtitles (or goes when empty), its epigraphs and annotation cites. Sections of
    // text merge with sections of text, sections of sections with sections of sections
    // (the second then must have no title). False, changing nothing, otherwise.
    static bool mergeWithNext(FbTextPage *page, QString *reason = nullptr);
};

#endif // FBSECTIONEDIT_H
