/*
 * Keeps each recovery copy as a book, a description and a lock that share one id in one folder. A
 * new copy starts with ensureFolder, newId and claim, and FbRecoveryWriter then writes its files.
 * To find copies left behind, unclaimed goes by the descriptions and returns, removes or sets
 * aside what it could claim. The lock travels in FbRecoveryCopy as a shared pointer, so a copy
 * stays claimed until its last holder lets go. Claiming comes before any look at the files, since
 * another window may still be writing them.
 */
#include "fbrecoverystore.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QStandardPaths>
#include <QXmlStreamReader>

namespace {

const char bookSuffix[] = ".fb2";
const char metaSuffix[] = ".json";
const char lockSuffix[] = ".lock";

QString inFolder(const QString &id, const char *suffix)
{
    return FbRecoveryStore::folder() + QLatin1Char('/') + id + QLatin1String(suffix);
}

// The copies are the user's unsaved work: their folders are the user's alone, whatever
// the umask they were made under.
const QFileDevice::Permissions ownerOnly
        = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

bool makePrivateFolder(const QString &path)
{
    // mkpath also succeeds for a folder that already exists, so its permissions are narrowed again
    // on each call.
    return QDir().mkpath(path) && QFile::setPermissions(path, ownerOnly);
}

} // namespace

QString FbRecoveryCopy::bookPath() const
{
    return inFolder(id, bookSuffix);
}

QString FbRecoveryCopy::metaPath() const
{
    return inFolder(id, metaSuffix);
}

QString FbRecoveryStore::folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
            + QLatin1String("/recovery");
}

QString FbRecoveryStore::damagedFolder()
{
    return folder() + QLatin1String("/damaged");
}

bool FbRecoveryStore::ensureFolder(QString *error)
{
    const QString path = folder();
    if (!makePrivateFolder(path)) {
        *error = tr("the folder cannot be created");
        return false;
    }
    const QFileInfo info(path);
    if (!info.isDir() || !info.isWritable()) {
        *error = tr("the folder cannot be written");
        return false;
    }
    return true;
}

// The counter separates ids made within one second, the process id those of two running instances:
// the third id of process 812 ends in -812-3.
QString FbRecoveryStore::newId()
{
    static QAtomicInt counter;
    return QStringLiteral("%1-%2-%3")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss")))
            .arg(QCoreApplication::applicationPid())
            .arg(counter.fetchAndAddRelaxed(1) + 1);
}

// The folder must exist already: without it the lock file cannot be made, and the result is null
// just as for a copy held elsewhere. There is no waiting for a held lock.
std::shared_ptr<QLockFile> FbRecoveryStore::claim(const QString &id)
{
    auto lock = std::make_shared<QLockFile>(inFolder(id, lockSuffix));
    // Held as long as the copy is worked on, however long that is: only a lock whose
    // program is gone counts as stale.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return nullptr;
    QFile::setPermissions(inFolder(id, lockSuffix),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return lock;
}

QByteArray FbRecoveryStore::describe(const FbRecoveryCopy &copy)
{
    QJsonObject object;
    object.insert(QStringLiteral("original"), copy.original);
    object.insert(QStringLiteral("codec"), copy.codec);
    object.insert(QStringLiteral("time"), copy.time.toString(Qt::ISODateWithMs));
    return QJsonDocument(object).toJson();
}

// Fills in the three described fields only after all of them passed, so a failure leaves the copy
// untouched; id and lock are not set here.
bool FbRecoveryStore::readDescription(const QByteArray &data, FbRecoveryCopy *copy, QString *error)
{
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(data, &parse);
    if (!document.isObject()) {
        *error = parse.error == QJsonParseError::NoError ? tr("the description is not an object")
                                                         : parse.errorString();
        return false;
    }
    const QJsonObject object = document.object();
    const QJsonValue original = object.value(QStringLiteral("original"));
    const QJsonValue codec = object.value(QStringLiteral("codec"));
    const QDateTime time = QDateTime::fromString(object.value(QStringLiteral("time")).toString(),
                                                 Qt::ISODateWithMs);
    // An untitled book has an empty string as its original, which passes; a missing key does not.
    if (!original.isString() || !codec.isString() || !time.isValid()) {
        *error = tr("the description lacks the file name, the encoding or the time");
        return false;
    }
    copy->original = original.toString();
    copy->codec = codec.toString();
    copy->time = time;
    return true;
}

bool FbRecoveryStore::checkBook(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    // A copy is written whole or not at all; one that does not parse to its end has
    // been damaged on disk and is not opened.
    QXmlStreamReader xml(&file);
    bool root = false;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && !root) {
            root = true;
            if (xml.name().compare(QLatin1String("FictionBook"), Qt::CaseInsensitive) != 0) {
                *error = tr("it is not an FB2 book");
                return false;
            }
        }
    }
    // The loop also ends at the first error, so damage after the root shows here: a file cut off
    // inside its body has a valid root and still fails.
    if (xml.hasError()) {
        *error = tr("line %1: %2").arg(xml.lineNumber()).arg(xml.errorString());
        return false;
    }
    if (!root) {
        *error = tr("it is empty");
        return false;
    }
    return true;
}

QString FbRecoveryStore::keepAside(const FbRecoveryCopy &copy)
{
    makePrivateFolder(damagedFolder());
    // A name not taken yet: copies kept aside earlier stay as they are.
    QString target = damagedFolder() + QLatin1Char('/') + copy.id;
    // Both suffixes are tried so that book and description keep a common name: with ID and ID-2
    // taken, the pair becomes ID-3.
    for (int n = 2; QFile::exists(target + QLatin1String(bookSuffix))
         || QFile::exists(target + QLatin1String(metaSuffix));
         ++n)
        target = damagedFolder() + QLatin1Char('/') + copy.id + QLatin1Char('-')
                + QString::number(n);
    // Once the description is moved, unclaimed no longer finds the copy: it neither looks for lone
    // books nor enters subfolders.
    QFile::rename(copy.metaPath(), target + QLatin1String(metaSuffix));
    if (QFile::exists(copy.bookPath())) {
        QFile::rename(copy.bookPath(), target + QLatin1String(bookSuffix));
        return target + QLatin1String(bookSuffix);
    }
    return target + QLatin1String(metaSuffix);
}

QList<FbRecoveryCopy> FbRecoveryStore::unclaimed(const QString &original, QStringList *problems)
{
    QList<FbRecoveryCopy> copies;
    const QDir dir(folder());
    if (!dir.exists())
        return copies;
    const QStringList metas = dir.entryList({QLatin1String("*") + QLatin1String(metaSuffix)},
                                            QDir::Files, QDir::Name);
    for (const QString &meta : metas) {
        FbRecoveryCopy copy;
        copy.id = meta.left(meta.length() - int(strlen(metaSuffix)));
        copy.lock = claim(copy.id);
        if (!copy.lock)
            continue;
        QFile file(copy.metaPath());
        QString error;
        const bool described
                = file.open(QIODevice::ReadOnly) && readDescription(file.readAll(), &copy, &error);
        // An empty original asks for the copies of all books. A copy passed over drops its lock
        // with the loop variable, so others can claim it.
        if (described && !original.isEmpty() && !sameFile(copy.original, original))
            continue;
        // Tested before checkBook, which would fail on the missing file and have the copy reported
        // as damaged.
        if (described && !QFile::exists(copy.bookPath())) {
            // Only the description was written before the program stopped: there is
            // nothing to restore.
            remove(copy);
            continue;
        }
        // A description that cannot be read does not tell its book, so such a copy is set aside
        // even when only one book was asked for.
        if (!described || !checkBook(copy.bookPath(), &error)) {
            const QString kept = keepAside(copy);
            problems->append(tr("The recovery copy %1 cannot be read (%2); it is kept in %3.")
                                     .arg(QDir::toNativeSeparators(copy.bookPath()), error,
                                          QDir::toNativeSeparators(kept)));
            continue;
        }
        copies.append(copy);
    }
    std::sort(copies.begin(), copies.end(),
              [](const FbRecoveryCopy &a, const FbRecoveryCopy &b) { return a.time < b.time; });
    return copies;
}

void FbRecoveryStore::remove(const FbRecoveryCopy &copy)
{
    if (copy.isNull())
        return;
    // The book goes first: a stop between the two leaves a lone description, which unclaimed
    // clears away, and not a lone book, which it would never find.
    QFile::remove(copy.bookPath());
    QFile::remove(copy.metaPath());
}

bool FbRecoveryStore::sameFile(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    // canonicalFilePath resolves links but is empty for a file that does not exist; if either is
    // missing, the absolute paths decide, with links unresolved.
    const QString left = QFileInfo(a).canonicalFilePath();
    const QString right = QFileInfo(b).canonicalFilePath();
    if (!left.isEmpty() && !right.isEmpty())
        return left == right;
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}
