#ifndef FBRECOVERYSTORE_H
#define FBRECOVERYSTORE_H

#include <QCoreApplication>
#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>

class QLockFile;

// One recovery copy in the recovery folder: the book itself ("ID.fb2", a complete FB2
// book in UTF-8) and what is needed to restore it ("ID.json": the original file name,
// its encoding, the time of the copy). Whoever works with a copy holds its lock
// ("ID.lock"), so that two windows or two running instances never share one.
struct FbRecoveryCopy
{
    QString id;
    QString original; // the book's file; empty for a book that was never saved
    QString codec; // the encoding the book is saved in
    QDateTime time; // when the copy was written
    std::shared_ptr<QLockFile> lock;

    QString bookPath() const;
    QString metaPath() const;
    bool isNull() const { return id.isEmpty(); }
};

// The recovery folder in the user's data folder and the copies in it.
class FbRecoveryStore
{
    Q_DECLARE_TR_FUNCTIONS(FbRecoveryStore)

public:
    // The folder of the copies, "recovery" in the application's data folder.
    static QString folder();
    // Where damaged copies are kept aside: they are neither opened nor deleted.
    static QString damagedFolder();
    // Creates the folder; false, with the reason, when it cannot be written.
    static bool ensureFolder(QString *error);

    // A fresh copy name, unique for this process and time.
    static QString newId();
    // The lock of the copy, held; null when another window or a running instance holds
    // it. A lock left by a program that died is taken over.
    static std::shared_ptr<QLockFile> claim(const QString &id);

    // The copies that nobody holds, each claimed for the caller, oldest first; with a
    // file name, only the copies of that book. A copy that cannot be read is moved to
    // the damaged folder and reported with its path in `problems`; a description
    // without a book (a copy that never got written) is removed.
    static QList<FbRecoveryCopy> unclaimed(const QString &original, QStringList *problems);

    // The description of a copy as written next to it.
    static QByteArray describe(const FbRecoveryCopy &copy);
    // Reads a description; false, with the reason, when it is not one.
    static bool readDescription(const QByteArray &data, FbRecoveryCopy *copy, QString *error);

    // Deletes the copy's files; its lock stays with the caller.
    static void remove(const FbRecoveryCopy &copy);
    // Whether the file names the same book (canonical paths compared when they exist).
    static bool sameFile(const QString &a, const QString &b);

private:
    static bool checkBook(const QString &path, QString *error);
    static QString keepAside(const FbRecoveryCopy &copy);
};

#endif // FBRECOVERYSTORE_H
