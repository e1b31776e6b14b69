/*
 * Tests the folder where unsaved books are kept for recovery: how a copy's description is written
 * and read, how lock files keep a copy with one holder, what becomes of damaged or half-made
 * copies, and which permissions the files get. A copy is a description and a book under one id,
 * with a lock beside them while it is held. Most tests put such files on disk by hand and then ask
 * unclaimed(), which returns the readable copies already locked for the caller and reports damaged
 * ones as problems. The last two tests write through FbRecoveryWriter. main() must point
 * XDG_DATA_HOME at a temporary folder before anything asks for the store's folder.
 */
#include "fbrecoverystore.h"
#include "fbrecoverywriter.h"
#include "fbtestsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A small but complete FB2 book: unclaimed() offers a copy only if its book can be read, so the
// tests of locks and order need sound content.
const QByteArray book = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\">"
                        "<body><section><p>Recovered text.</p></section></body></FictionBook>\n";

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    // A short write counts as a failure too. The file is closed when the function returns, so the
    // content is on disk for whoever reads next.
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// A copy on disk as the autosaver leaves it, without its lock.
FbRecoveryCopy makeCopy(const QString &id, const QString &original,
                        const QByteArray &content = book,
                        const QDateTime &time = QDateTime::currentDateTime())
{
    FbRecoveryCopy copy;
    copy.id = id;
    copy.original = original;
    copy.codec = QStringLiteral("windows-1251");
    copy.time = time;
    // init() removes the folder before each test, so it may not be there yet.
    QDir().mkpath(FbRecoveryStore::folder());
    writeFile(copy.metaPath(), FbRecoveryStore::describe(copy));
    // Null and empty differ here: QByteArray() writes no book at all, while QByteArray("") would
    // write an empty one.
    if (!content.isNull())
        writeFile(copy.bookPath(), content);
    return copy;
}

// Keeps the order of the copies, so a comparison with a list of ids checks the sorting as well.
QStringList ids(const QList<FbRecoveryCopy> &copies)
{
    QStringList list;
    for (const FbRecoveryCopy &copy : copies)
        list << copy.id;
    return list;
}

} // namespace

// The recovery folder: the description of a copy, the locks that keep two windows or
// two programs from sharing a copy, and copies that cannot be read.
class TestFbRecoveryStore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void folderIsTheTestOne();
    void description();
    void locks();
    void staleLockTakenOver();
    void onlyCopiesOfTheBook();
    void damaged_data();
    void damaged();
    void descriptionWithoutBook();
    void privateToTheUser_data();
    void privateToTheUser();
    void fullDisk();
};

// Qt Test calls this before each test and each data row, so rows can use the same id again without
// meeting files of the row before.
void TestFbRecoveryStore::init()
{
    QDir(FbRecoveryStore::folder()).removeRecursively();
}

void TestFbRecoveryStore::folderIsTheTestOne()
{
    // The run's own data folder keeps the user's own out of reach.
    QVERIFY(FbRecoveryStore::folder().startsWith(qEnvironmentVariable("XDG_DATA_HOME")));
    const QString home = QDir::homePath() + QLatin1String("/.local/share/Tarnwell");
    QVERIFY2(!FbRecoveryStore::folder().startsWith(home), qPrintable(FbRecoveryStore::folder()));
    QString error;
    // init() has just removed the folder, so this has to make it anew.
    QVERIFY2(FbRecoveryStore::ensureFolder(&error), qPrintable(error));
}

void TestFbRecoveryStore::description()
{
    FbRecoveryCopy copy;
    // The quotation mark and the Cyrillic letters must survive the escaping and encoding of the
    // description.
    copy.original = QStringLiteral("/books/Кни\"га.fb2.zip");
    copy.codec = QStringLiteral("KOI8-R");
    // The 89 milliseconds are there on purpose: a time stored in whole seconds would not compare
    // equal.
    copy.time = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 89));
    FbRecoveryCopy read;
    QString error;
    QVERIFY2(FbRecoveryStore::readDescription(FbRecoveryStore::describe(copy), &read, &error),
             qPrintable(error));
    QCOMPARE(read.original, copy.original);
    QCOMPARE(read.codec, copy.codec);
    QCOMPARE(read.time, copy.time);
}

void TestFbRecoveryStore::locks()
{
    const FbRecoveryCopy copy = makeCopy(QStringLiteral("held"), QStringLiteral("/a.fb2"));
    // claim() gives an object that holds the lock for as long as it lives, or nothing if the copy
    // is already held.
    auto lock = FbRecoveryStore::claim(copy.id);
    QVERIFY(lock);
    // Another window of this program, or another program, gets neither the lock nor
    // the copy while it is held.
    QVERIFY(!FbRecoveryStore::claim(copy.id));
    QStringList problems;
    // A copy held elsewhere is in normal use, so it is passed over without a problem being
    // reported.
    QVERIFY(FbRecoveryStore::unclaimed(QString(), &problems).isEmpty());
    QVERIFY(problems.isEmpty());

    // Letting go of the object frees the copy, and the next call finds it.
    lock.reset();
    const QList<FbRecoveryCopy> copies = FbRecoveryStore::unclaimed(QString(), &problems);
    QCOMPARE(ids(copies), QStringList{copy.id});
    QCOMPARE(copies.first().codec, QStringLiteral("windows-1251"));
    // The copy offered is held for the caller until it lets it go.
    QVERIFY(copies.first().lock && copies.first().lock->isLocked());
    // The list is still alive and its copy carries the lock, so a second claim has to fail.
    QVERIFY(!FbRecoveryStore::claim(copy.id));
}

void TestFbRecoveryStore::staleLockTakenOver()
{
    const FbRecoveryCopy copy = makeCopy(QStringLiteral("stale"), QStringLiteral("/b.fb2"));
    // The lock of a program that was killed: its process is gone.
    QProcess process;
    // A program that ends at once, so that its process id belongs to nothing running by the time
    // the lock is written.
    process.start(QStringLiteral("true"));
    QVERIFY(process.waitForFinished(10000));
    // QProcess may give 0 once the program has ended. A lock needs some number, so a high one
    // takes its place.
    const qint64 pid = process.processId() ? process.processId() : 999999;
    const QString lockPath = FbRecoveryStore::folder() + QLatin1String("/stale.lock");
    // The lines are those of a QLockFile: process id, program name and host name. The host has to
    // be this machine, since whether a process still runs can be checked only here.
    QVERIFY(writeFile(lockPath,
                      QByteArray::number(pid) + '\n' + QCoreApplication::applicationName().toUtf8()
                              + '\n' + QSysInfo::machineHostName().toUtf8() + '\n'));
    QStringList problems;
    QCOMPARE(ids(FbRecoveryStore::unclaimed(QString(), &problems)), QStringList{copy.id});
}

void TestFbRecoveryStore::onlyCopiesOfTheBook()
{
    QTemporaryDir dir;
    const QString mine = dir.filePath(QStringLiteral("mine.fb2"));
    QVERIFY(writeFile(mine, book));
    const QDateTime now = QDateTime::currentDateTime();
    // The newer copy is written first, so finding "old" before "new" shows that the order comes
    // from the time in the description. Both times derive from one value, which keeps them exactly
    // 60 seconds apart.
    makeCopy(QStringLiteral("new"), mine, book, now);
    makeCopy(QStringLiteral("old"), mine, book, now.addSecs(-60));
    makeCopy(QStringLiteral("other"), dir.filePath(QStringLiteral("other.fb2")));
    // A book never saved has no path; its copy must not turn up when one book's copies are asked
    // for.
    makeCopy(QStringLiteral("untitled"), QString());
    QStringList problems;
    // The same book under another spelling of its path; oldest first.
    QCOMPARE(ids(FbRecoveryStore::unclaimed(dir.path() + QLatin1String("/./mine.fb2"), &problems)),
             (QStringList{QStringLiteral("old"), QStringLiteral("new")}));
    // The copies of other books were not kept locked.
    QVERIFY(FbRecoveryStore::claim(QStringLiteral("other")));
    // An empty path asks for all copies: new, old, other and untitled. This works because the
    // locks of the earlier calls went with their temporary results at the end of each statement.
    QCOMPARE(FbRecoveryStore::unclaimed(QString(), &problems).size(), 4);
}

// Each row spoils either the description or the book and leaves the other sound, so each is shown
// to be enough to set the copy aside.
void TestFbRecoveryStore::damaged_data()
{
    QTest::addColumn<QByteArray>("meta");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("kept");

    FbRecoveryCopy copy;
    copy.original = QStringLiteral("/c.fb2");
    copy.codec = QStringLiteral("UTF-8");
    copy.time = QDateTime::currentDateTime();
    const QByteArray meta = FbRecoveryStore::describe(copy);
    QTest::newRow("book cut short") << meta << book.left(book.size() / 2) << "damaged.fb2";
    // The length is given because the first byte is zero, which would otherwise end the string:
    // two bytes and the seven letters of "garbage" make 9.
    QTest::newRow("book is not XML") << meta << QByteArray("\x00\x01garbage", 9) << "damaged.fb2";
    QTest::newRow("book is empty") << meta << QByteArray("") << "damaged.fb2";
    QTest::newRow("not an FB2 book") << meta << QByteArray("<html><body/></html>") << "damaged.fb2";
    QTest::newRow("description is not JSON")
            << QByteArray("{\"original\": ") << book << "damaged.fb2";
    // Well-formed JSON is not enough: without a time the copy counts as damaged, although its book
    // is sound.
    QTest::newRow("description without time")
            << QByteArray("{\"original\": \"/c.fb2\", \"codec\": \"UTF-8\"}") << book
            << "damaged.fb2";
}

void TestFbRecoveryStore::damaged()
{
    QFETCH(QByteArray, meta);
    QFETCH(QByteArray, content);
    QFETCH(QString, kept);
    QDir().mkpath(FbRecoveryStore::folder());
    FbRecoveryCopy copy;
    copy.id = QStringLiteral("damaged");
    QVERIFY(writeFile(copy.metaPath(), meta));
    QVERIFY(writeFile(copy.bookPath(), content));

    QStringList problems;
    QVERIFY(FbRecoveryStore::unclaimed(QString(), &problems).isEmpty());
    // One problem for the copy as a whole, naming both where the book was and where it has been
    // put.
    QCOMPARE(problems.size(), 1);
    QVERIFY2(problems.first().contains(copy.bookPath()), qPrintable(problems.first()));
    // Kept aside, neither deleted nor offered again.
    const QString aside = FbRecoveryStore::damagedFolder() + QLatin1Char('/') + kept;
    QVERIFY2(problems.first().contains(aside), qPrintable(problems.first()));
    QCOMPARE(FbTest::readFile(aside), content);
    QVERIFY(!QFile::exists(copy.bookPath()));
    // Emptied so that the next call can show it adds nothing: what was set aside is not looked at
    // again.
    problems.clear();
    QVERIFY(FbRecoveryStore::unclaimed(QString(), &problems).isEmpty());
    QVERIFY(problems.isEmpty());

    // A second damaged copy of that name keeps the first one aside as it was.
    QVERIFY(writeFile(copy.metaPath(), meta));
    // The same id and so the same name aside, but other content, so that overwriting the first one
    // would show.
    QVERIFY(writeFile(copy.bookPath(), "second"));
    QVERIFY(FbRecoveryStore::unclaimed(QString(), &problems).isEmpty());
    QCOMPARE(problems.size(), 1);
    QCOMPARE(FbTest::readFile(aside), content);
    QVERIFY(!QFile::exists(copy.bookPath()));
}

void TestFbRecoveryStore::descriptionWithoutBook()
{
    // The program stopped between the description and the book of a first copy.
    const FbRecoveryCopy copy
            = makeCopy(QStringLiteral("unborn"), QStringLiteral("/d.fb2"), QByteArray());
    QStringList problems;
    QVERIFY(FbRecoveryStore::unclaimed(QString(), &problems).isEmpty());
    QVERIFY(problems.isEmpty());
    // With no book there is nothing to recover, so the description is removed and no problem is
    // raised.
    QVERIFY(!QFile::exists(copy.metaPath()));
}

int modeOf(const QString &path)
{
    struct stat info;
    // The mask keeps the permission bits with setuid, setgid and sticky, and drops the file type.
    // A failed stat gives -1, which equals no mode, so a missing file fails the comparison.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

void TestFbRecoveryStore::privateToTheUser_data()
{
    QTest::addColumn<int>("umask");
    QTest::newRow("umask 022") << 022;
    // With umask 0 the system takes no bits away, so the modes have to come from the code itself.
    // Under 022 a file made with 0666 would still be 0644, open to others for reading.
    QTest::newRow("umask 000") << 0;
}

void TestFbRecoveryStore::privateToTheUser()
{
    QFETCH(int, umask);
    // A folder left open by an earlier version is closed too.
    QVERIFY(QDir().mkpath(FbRecoveryStore::folder()));
    QVERIFY(::chmod(QFile::encodeName(FbRecoveryStore::folder()).constData(), 0755) == 0);
    // The umask belongs to the whole process, and a failing QVERIFY leaves the function at once.
    // So results are gathered first, the old umask is put back, and only then are they checked.
    const mode_t previous = ::umask(mode_t(umask));
    QString error;
    const bool made = FbRecoveryStore::ensureFolder(&error);
    FbRecoveryCopy copy;
    copy.id = FbRecoveryStore::newId();
    // Makes the lock file, so it has to come after ensureFolder() and under the test's umask.
    copy.lock = FbRecoveryStore::claim(copy.id);
    FbRecoveryJob job;
    job.text = QString::fromUtf8(book);
    job.bookPath = copy.bookPath();
    job.metaPath = copy.metaPath();
    job.meta = "{}";
    FbRecoveryWriter writer;
    // The spy must exist before write(). No event loop runs afterwards, so the signal has to
    // arrive during the call.
    QSignalSpy written(&writer, &FbRecoveryWriter::written);
    writer.write(job);
    const int lockMode = modeOf(FbRecoveryStore::folder() + "/" + copy.id + ".lock");
    // A copy that cannot be read goes aside into a folder of its own.
    makeCopy(QStringLiteral("damaged"), QStringLiteral("/d.fb2"), "<FictionBook><p>");
    QStringList problems;
    // The copy written above is still held through copy.lock and is passed over, so the damaged
    // one accounts for the single problem expected below.
    FbRecoveryStore::unclaimed(QString(), &problems);
    ::umask(previous);
    QVERIFY2(made, qPrintable(error));
    QVERIFY(copy.lock);
    QCOMPARE(written.size(), 1);
    // The second argument of the signal is the error text, empty when the write worked.
    QCOMPARE(written.first().at(1).toString(), QString());

    QCOMPARE(modeOf(FbRecoveryStore::folder()), 0700);
    QCOMPARE(lockMode, 0600);
    QCOMPARE(modeOf(copy.bookPath()), 0600);
    QCOMPARE(modeOf(copy.metaPath()), 0600);
    QCOMPARE(problems.size(), 1);
    QCOMPARE(modeOf(FbRecoveryStore::damagedFolder()), 0700);
}

void TestFbRecoveryStore::fullDisk()
{
    // A file system of 16 KB, mounted for the test: only root may.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray mountPoint = QFile::encodeName(dir.path());
    // From here on the temporary folder shows the small file system, so whatever the writer makes
    // there counts against the 16 KB.
    if (::geteuid() != 0 || ::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=16k") != 0)
        QSKIP("Mounting a small file system needs root; the test does not run as root.");
    FbRecoveryJob job;
    // 200,000 characters cannot fit into 16,384 bytes, while the two bytes of the description can.
    // So the description is written and the book fails.
    job.text = QString::fromUtf8(book).replace("Recovered text.", QString(200000, 'x'));
    job.bookPath = dir.filePath("copy.fb2");
    job.metaPath = dir.filePath("copy.json");
    job.meta = "{}";
    FbRecoveryWriter writer;
    QSignalSpy written(&writer, &FbRecoveryWriter::written);
    writer.write(job);
    // Listed before unmounting, because the files vanish with the file system. Hidden files are
    // included so that a temporary file left behind would show. The checks wait until after the
    // unmounting, since a failed one returns at once.
    const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    ::umount(mountPoint.constData());
    QCOMPARE(written.size(), 1);
    // The error names the book's path, then the system's own reason.
    QCOMPARE(written.first().at(1).toString(),
             job.bookPath + QStringLiteral(": No space left on device"));
    // The description is there; no half-written book.
    QCOMPARE(left, QStringList{"copy.json"});
}

int main(int argc, char **argv)
{
    // The recovery folder of this run, never the user's own (nor one that tests running
    // beside it share).
    QTemporaryDir data;
    // Has to come before anything asks for the store's folder, which lies below this path. The
    // temporary folder is declared first and so outlives the application and the test object.
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    QCoreApplication app(argc, argv);
    app.setOrganizationName(QStringLiteral("Tarnwell"));
    // staleLockTakenOver() writes this name into its lock file, so it has to be set before the
    // tests run.
    app.setApplicationName(QStringLiteral("Quillfold"));
    TestFbRecoveryStore test;
    const int result = QTest::qExec(&test, argc, argv);
    QDir(FbRecoveryStore::folder()).removeRecursively();
    return result;
}

#include "tst_fbrecoverystore.moc"
