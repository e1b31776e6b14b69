#ifndef FBNOTEWATCH_H
#define FBNOTEWATCH_H

#include <QCoreApplication>
#include <QStringList>

class FbTextPage;

// Note references that an edit of the user deletes. When the last link to a note goes
// with the text it stood in, the page offers to delete the note as well (see
// FbTextPage::setNoteQuestion), so that no note is left that nothing refers to.
//
// Around one edit:
//     FbNoteWatch::begin(page);
//     ... the engine carries out the key, Cut or Paste ...
//     const QStringList ids = FbNoteWatch::end(page);
class FbNoteWatch
{
    Q_DECLARE_TR_FUNCTIONS(FbNoteWatch)

public:
    // Starts collecting what the edit removes from the page's body.
    static void begin(FbTextPage *page);
    // Stops collecting: the ids of the notes whose references the edit removed and that no
    // link of the document leads to any more, in no particular order; empty when none.
    static QStringList end(FbTextPage *page);

    // The question naming the notes `ids` (their titles, or their ids when untitled).
    static QString question(FbTextPage *page, const QStringList &ids);
    // Deletes the notes `ids` of the notes bodies as one undo step; a notes body left
    // without a note goes with them. Returns how many notes were deleted.
    static int remove(FbTextPage *page, const QStringList &ids);

    // The settings store key of whether the offer is made (a bool; on when absent), and
    // that choice.
    static const char offerKey[];
    static bool offerConfigured();
};

#endif // FBNOTEWATCH_H
