#ifndef FBACTIONS_H
#define FBACTIONS_H

#include <QAction>

// Keys under which the main window registers its actions in the action tables of the
// text view and the XML view. The values are fixed: 0, 1 and 8 are not used.
enum FbActions {
    actUndo = 2,
    actRedo = 3,
    actCut = 4,
    actCopy = 5,
    actPaste = 6,
    actPasteText = 7,
    actFind = 9,
    actReplace = 10,
    actCheck = 11,
    actImage = 12,
    actNote = 13,
    actLink = 14,
    actBody = 15,
    actTitle = 16,
    actEpigraph = 17,
    actSubtitle = 18,
    actAnnot = 19,
    actCite = 20,
    actPoem = 21,
    actDate = 22,
    actStanza = 23,
    actAuthor = 24,
    actSection = 25,
    actSimpleText = 26,
    actParagraph = 27,
    actClearFormat = 28,
    actTextBold = 29,
    actTextItalic = 30,
    actTextStrike = 31,
    actTextSub = 32,
    actTextSup = 33,
    actTextCode = 34,
    actCreateTitle = 35,
    actCreateSection = 36,
    actDeleteSection = 37,
    actContents = 38,
    actPictures = 39,
    actFootnotes = 40,
    actInspect = 41,
    actZoomIn = 42,
    actZoomOut = 43,
    actZoomReset = 44,
    // Spell checking of the text view: "Check Spelling as You Type", "Next Misspelling"
    // and the menu of the dictionaries.
    actSpellCheck = 45,
    actNextMisspelling = 46,
    actSpellLanguage = 47,
    // The annotation of the book, edited in its own small editor.
    actBookAnnot = 48,
    // The book's cover picture, chosen in a dialog.
    actBookCover = 49,
    // Notes written as text (markers and a list of notes) made real notes.
    actNotesFromMarkers = 50,
    // Tools > Clean Up...: the clean-up of the book's typography and structure.
    actCleanUp = 51,
    // The Problems panel: the book report's findings and the book's statistics.
    actProblems = 52,
    // Format > Split Section (at the caret) and Merge with Next Section.
    actSplitSection = 53,
    actMergeSection = 54,
    // Format > Renumber Titles...: numbered titles for the selected sections.
    actRenumberTitles = 55
};

// Unbinds an action the way every view does when it stops being the current one:
// unchecked if checkable, disabled, and none of its signals connected any more.
inline void unbindAction(QAction *action)
{
    if (action->isCheckable())
        action->setChecked(false);
    action->setEnabled(false);
    action->disconnect();
}

#endif // FBACTIONS_H
