#ifndef FBCOVER_H
#define FBCOVER_H

#include <QCoreApplication>
#include <QString>

class FbTextEdit;

// The book's cover: the picture title-info's coverpage shows.
class FbCover
{
    Q_DECLARE_TR_FUNCTIONS(FbCover)

public:
    // The name of the cover picture, or empty.
    static QString current(FbTextEdit *view);
    // Makes the picture `picture` of the book its cover, in one undo step: coverpage is
    // created at its schema place when missing, and the picture it showed before is
    // taken out of the book when nothing else uses it. False, with the reason, when the
    // description has no place for a cover.
    static bool set(FbTextEdit *view, const QString &picture, QString *reason = nullptr);
    // Makes the picture file `path` the cover as set() does, the file's bytes going into
    // the book's store under its file name (made unique). False, with the reason, when
    // the file cannot be read or is no picture the image plug-ins can read; the book
    // stays as it was. A file dropped on the Head view's cover comes here.
    static bool setFile(FbTextEdit *view, const QString &path, QString *reason = nullptr);
    // Edit > Book Cover...: a picture file or one of the book's pictures, opening on the
    // current cover, made the cover. Returns the cover's name, or empty when cancelled.
    static QString runDialog(FbTextEdit *view);
};

#endif // FBCOVER_H
