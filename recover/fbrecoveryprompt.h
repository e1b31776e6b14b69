#ifndef FBRECOVERYPROMPT_H
#define FBRECOVERYPROMPT_H

#include <QCoreApplication>

class QWidget;
struct FbRecoveryCopy;

// Asks what to do with a recovery copy that no running Quillfold holds: Recover (open
// it), Discard (delete it, after a confirmation) or Later (keep it for another time).
class FbRecoveryPrompt
{
    Q_DECLARE_TR_FUNCTIONS(FbRecoveryPrompt)

public:
    enum Choice { Recover, Discard, Later };

    // A Discard that the user does not confirm counts as Later. The buttons carry the
    // object names "recover", "discard" and "later".
    static Choice ask(QWidget *parent, const FbRecoveryCopy &copy);
    // The book's name for the user: its file name, or "a new book" when it had none.
    static QString bookName(const FbRecoveryCopy &copy);
};

#endif // FBRECOVERYPROMPT_H
