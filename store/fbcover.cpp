/*
 * Reads and changes the cover of the book open in a text view. The dialog and a picture file both
 * end in set(), which edits the description through FbHeadModel inside a macro on the page's undo
 * stack. A file is read and decoded first, and its bytes enter the store just before set() runs.
 * Nothing is kept between calls: the state is in the page, its store and the undo stack.
 */
#include "fbcover.h"

#include "fbheadmodel.h"
#include "fbimagedlg.h"
#include "fbimgconvert.h"
#include "fbimgscommands.h"
#include "fbnetworkaccessmanager.h"
#include "fbstore.h"
#include "fbtextedit.h"
#include "fbtextpage.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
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
    // Choosing the present cover again succeeds without putting an empty step on the undo stack.
    if (old == picture)
        return true;
    QUndoStack *stack = page->undoStack();
    stack->beginMacro(tr("Set cover"));
    const bool ok = model.setCover(picture);
    // The old cover is looked up only after setCover(), as until then the cover itself may count
    // as a reference to it. A picture still shown or linked elsewhere stays in the store.
    if (ok && !old.isEmpty() && fbPictureReferences(page, old).isEmpty())
        page->push(new FbImgDeleteCmd(page, old), tr("Delete picture"));
    // The macro is closed on failure too, since the undo below takes it back as one step.
    stack->endMacro();
    if (!ok) {
        // Whatever part was made goes again.
        stack->undo();
        if (reason)
            *reason = tr("The description has no place for a cover.");
    }
    return ok;
}

bool FbCover::setFile(FbTextEdit *view, const QString &path, QString *reason)
{
    QString why;
    // From here on the reason can be written without a null check, and set() gets it as well.
    if (!reason)
        reason = &why;
    FbTextPage *page = view ? view->page() : nullptr;
    FbNetworkAccessManager *manager = page ? page->manager() : nullptr;
    if (!manager || !manager->store()) {
        *reason = tr("The document keeps no pictures.");
        return false;
    }
    const QString name = QFileInfo(path).fileName();
    if (!QFileInfo(path).isFile()) {
        *reason = tr("Cannot read the picture %1: there is no such file.").arg(name);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *reason = tr("Cannot read the picture %1: %2").arg(name, file.errorString());
        return false;
    }
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *reason = tr("Cannot read the picture %1: %2").arg(name, file.errorString());
        return false;
    }
    if (FbImgConvert::decode(data).isNull()) {
        *reason = tr("%1 is not a picture; the cover stays as it was.").arg(name);
        return false;
    }
    const QString added = manager->add(path, data);
    if (!set(view, added, reason)) {
        // Nothing refers to the new picture: it leaves the store again.
        delete manager->store()->take(added);
        return false;
    }
    return true;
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
