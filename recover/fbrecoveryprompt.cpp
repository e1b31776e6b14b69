/*
 * Asks the user in one or two modal boxes what is to become of a recovery copy and turns the
 * answer into a Choice. ask() just reports the decision: opening or deleting the copy is left to
 * the caller. Every answer other than Recover or a confirmed Discard comes back as Later, so
 * closing a box deletes nothing.
 */
#include "fbrecoveryprompt.h"

#include "fbrecoverystore.h"

#include <QDir>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>

QString FbRecoveryPrompt::bookName(const FbRecoveryCopy &copy)
{
    return copy.original.isEmpty() ? tr("a new book") : QDir::toNativeSeparators(copy.original);
}

FbRecoveryPrompt::Choice FbRecoveryPrompt::ask(QWidget *parent, const FbRecoveryCopy &copy)
{
    QMessageBox box(
            QMessageBox::Question, QCoreApplication::applicationName(),
            tr("Quillfold found a recovery copy of %1 with changes that were never "
               "saved. It was written on %2.")
                    .arg(bookName(copy), QLocale().toString(copy.time, QLocale::ShortFormat)),
            QMessageBox::NoButton, parent);
    box.setInformativeText(tr("Recover opens the copy; saving it then writes the book. Discard "
                              "deletes the copy. Later keeps it for another time."));
    QPushButton *recover = box.addButton(tr("&Recover"), QMessageBox::AcceptRole);
    recover->setObjectName(QStringLiteral("recover"));
    QPushButton *discard = box.addButton(tr("&Discard"), QMessageBox::DestructiveRole);
    discard->setObjectName(QStringLiteral("discard"));
    QPushButton *later = box.addButton(tr("&Later"), QMessageBox::RejectRole);
    later->setObjectName(QStringLiteral("later"));
    // Enter recovers and Escape postpones, so neither key discards the copy by accident.
    box.setDefaultButton(recover);
    box.setEscapeButton(later);
    box.exec();
    if (box.clickedButton() == recover)
        return Recover;
    if (box.clickedButton() != discard)
        return Later;
    // No is the default here: Discard followed by a hasty Enter still keeps the copy.
    const QMessageBox::StandardButton sure = QMessageBox::warning(
            parent, QCoreApplication::applicationName(),
            tr("Delete the recovery copy of %1? Its unsaved changes will be lost.")
                    .arg(bookName(copy)),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    return sure == QMessageBox::Yes ? Discard : Later;
}
