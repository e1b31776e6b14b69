#include "fboutputfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

// A save over an existing file keeps what the file is: owner, group, mode, its other
// names and the symbolic link it is reached through.
class tst_FbOutputFile : public QObject
{
    Q_OBJECT

private slots:
    void keepsIdentity_data();
    void keepsIdentity();
};

namespace {

bool writeAll(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Saves `data` into `path` as a book is saved.
QString save(const QString &path, const QByteArray &data)
{
    FbOutputFile out(path);
    if (!out.open())
        return out.errorString();
    if (out.device()->write(data) != data.size() || !out.commit())
        return out.errorString();
    return QString();
}

// A user id other than the test's, to give a file away to.
const uid_t otherUser = 65534;
const gid_t otherGroup = 65534;

} // namespace

void tst_FbOutputFile::keepsIdentity_data()
{
    QTest::addColumn<QString>("name"); // how the file is reached: "file", "hard link", "symlink"
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("givenAway"); // owned by another user, which only root can do

    QTest::newRow("mode 0640 under umask 022") << "file" << 0640 << false;
    QTest::newRow("mode 0604") << "file" << 0604 << false;
    QTest::newRow("setuid and setgid") << "file" << 06755 << false;
    QTest::newRow("read-only 0444") << "file" << 0444 << false;
    QTest::newRow("another user's file") << "file" << 0644 << true;
    QTest::newRow("another user's setuid file") << "file" << 04755 << true;
    QTest::newRow("hard link: both names get the book") << "hard link" << 0600 << false;
    QTest::newRow("hard link to another user's file") << "hard link" << 0640 << true;
    QTest::newRow("symlink: written through") << "symlink" << 0640 << false;
}

void tst_FbOutputFile::keepsIdentity()
{
    QFETCH(QString, name);
    QFETCH(int, mode);
    QFETCH(bool, givenAway);

    const bool root = ::geteuid() == 0;
    if (givenAway && !root)
        QSKIP("Giving a file to another user needs root; the test does not run as root.");
    if ((mode & 0200) == 0 && !root)
        QSKIP("Saving over a read-only file needs root; the test does not run as root.");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath("book.fb2");
    QVERIFY(writeAll(file, "old"));
    QVERIFY(::chmod(QFile::encodeName(file).constData(), mode_t(mode)) == 0);
    if (givenAway) {
        QVERIFY(::chown(QFile::encodeName(file).constData(), otherUser, otherGroup) == 0);
        // chown clears setuid and setgid.
        QVERIFY(::chmod(QFile::encodeName(file).constData(), mode_t(mode)) == 0);
    }
    QString saved = file;
    if (name == QLatin1String("hard link")) {
        saved = dir.filePath("other name.fb2");
        QVERIFY(::link(QFile::encodeName(file).constData(), QFile::encodeName(saved).constData())
                == 0);
    } else if (name == QLatin1String("symlink")) {
        saved = dir.filePath("link.fb2");
        QVERIFY(QFile::link("book.fb2", saved));
    }
    struct stat before;
    QVERIFY(::stat(QFile::encodeName(file).constData(), &before) == 0);

    const mode_t mask = ::umask(022);
    const QString error = save(saved, "new book");
    ::umask(mask);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    struct stat after;
    QVERIFY(::stat(QFile::encodeName(file).constData(), &after) == 0);
    QCOMPARE(readAll(file), QByteArray("new book"));
    QCOMPARE(readAll(saved), QByteArray("new book"));
    QCOMPARE(int(after.st_mode & 07777), mode);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    QCOMPARE(after.st_nlink, before.st_nlink);
    if (name == QLatin1String("hard link"))
        QCOMPARE(after.st_ino, before.st_ino);
    if (name == QLatin1String("symlink"))
        QVERIFY(QFileInfo(saved).isSymLink());
    // Nothing is left beside the file: no temporary file, no backup.
    const int names = name == QLatin1String("file") ? 1 : 2;
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), names);
}

QTEST_GUILESS_MAIN(tst_FbOutputFile)
#include "tst_fboutputfile.moc"
