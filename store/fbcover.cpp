#include "fbcover.h"

#include "fbheadmodel.h"
#include "fbimagedlg.h"
#include "fbimgscommands.h"
#include "fbtextedit.h"
#include "fbtextpage.h"

#include <QApplication>
#include <QMessageBox>
#include <QUndoStack>

QString FbCover::current(FbTextEdit *view)
{
    FbHeadModel model(view);
    return model.cover();
}

bool FbCover::set(FbTextEdit *view, const QString &picture, QString *reason)
{
    FbTextPage *page = view ? view->page() : nullptr;
    if (!page || picture.isEmpty())
        return false;
    FbHeadModel model(view);
    const QString old = model.cover();
    if (old == picture)
        return true;
    QUndoStack *stack = page->undoStack();
    stack->beginMacro(tr("Set cover"));
    const bool ok = model.setCover(picture);
    if (ok && !old.isEmpty() && fbPictureReferences(page, old).isEmpty())
        page->push(new FbImgDeleteCmd(page, old), tr("Delete picture"));
    stack->endMacro();
    if (!ok) {
        // Whatever part was made goes again.
        stack->undo();
        if (reason)
            *reason = tr("The description has no place for a cover.");
    }
    return ok;
}

QString FbCover::runDialog(FbTextEdit *view)
{
    FbImageDlg dialog(view);
    dialog.setWindowTitle(tr("Book Cover"));
    dialog.showPicture(current(view));
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    const QString name = dialog.pictureName();
    QString reason;
    if (name.isEmpty() || !set(view, name, &reason)) {
        if (!reason.isEmpty())
            QMessageBox::warning(view, qApp->applicationName(), reason);
        return QString();
    }
    return name;
}
