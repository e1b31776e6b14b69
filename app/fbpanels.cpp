/*
 * Hooks the panels and dialogs into the text view and the head model through static setters, keyed
 * by action, so that the view reaches them through callbacks. That registration is shared by the
 * whole process, while the two attach functions build a new session for one document's pair of
 * views on each call.
 */
#include "fbpanels.h"

#include "fbactions.h"
#include "fbannotdlg.h"
#include "fbcleanupdlg.h"
#include "fbcover.h"
#include "fbheadmodel.h"
#include "fbimagedlg.h"
#include "fbimgswidget.h"
#include "fbnotedlg.h"
#include "fbnotemarkersdlg.h"
#include "fbnoteswidget.h"
#include "fbproblemssession.h"
#include "fbrenumberdlg.h"
#include "fbspellsession.h"
#include "fbtextedit.h"
#include "fbtreeview.h"

void registerTextPanels()
{
    // Outlives the call, so a later call returns early and leaves the first registration in place.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    FbTextEdit::setPanelFactory(actContents, [](FbTextEdit *view, QWidget *owner) -> QWidget * {
        return new FbTreeWidget(view, owner);
    });
    FbTextEdit::setPanelFactory(actPictures, [](FbTextEdit *view, QWidget *owner) -> QWidget * {
        return new FbImgsWidget(view, owner);
    });
    // The runner's result is the chosen picture's name, or a null string when the dialog is
    // cancelled.
    FbTextEdit::setDialogRunner(actImage, [](FbTextEdit *view) {
        FbImageDlg dialog(view);
        return dialog.exec() == QDialog::Accepted ? dialog.pictureName() : QString();
    });
    FbTextEdit::setPanelFactory(actFootnotes, &FbNotesWidget::create);
    FbTextEdit::setDialogRunner(actNote, &FbNoteDlg::run);
    FbTextEdit::setDialogRunner(actBookAnnot, &FbAnnotDlg::run);
    FbTextEdit::setPanelFactory(actProblems, &FbProblemsSession::createPanel);
    FbTextEdit::setDialogRunner(actCleanUp, &FbCleanupDlg::run);
    FbTextEdit::setDialogRunner(actBookCover, &FbCover::runDialog);
    FbHeadModel::setCoverFileSetter(&FbCover::setFile);
    FbTextEdit::setDialogRunner(actNotesFromMarkers, &FbNoteMarkersDlg::run);
    FbTextEdit::setDialogRunner(actRenumberTitles, [](FbTextEdit *view) {
        // Stays empty when the view gives no contents panel, as the cast then yields null; the
        // dialog runs all the same.
        QList<QWebElement> selected;
        if (auto *contents = qobject_cast<FbTreeWidget *>(view->panel(actContents)))
            selected = contents->tree()->selectedSections();
        FbRenumberDlg::run(view, selected);
        // There is no text to hand back, whatever the dialog did.
        return QString();
    });
}

QObject *attachDocumentTools(FbTextEdit *text, FbCodeEdit *code)
{
    return new FbSpellSession(text, code);
}

FbProblemsSession *attachProblems(FbTextEdit *text, FbCodeEdit *code)
{
    return new FbProblemsSession(text, code);
}
