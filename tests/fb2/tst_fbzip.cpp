/*
 * Checks how FB2 books are read out of zip archives and packed into them. The helpers build
 * archives in memory with QuaZip, and some of these then have header fields or packed bytes
 * changed. The tests are data-driven: a function ending in _data fills a table, and the function
 * it is named after runs once for each row. Most write the bytes to a file in a temporary folder,
 * call FbZip on its path and compare the data and the message that come back.
 */
#include "fbzip.h"

#include "fbtestsupport.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>
#include <quazipnewinfo.h>

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QScopedPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <zlib.h>

namespace {

// A small book whose text names the entry it was stored under.
QByteArray bookFor(const QString &entry)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<FictionBook><body><section><p>"
            + entry.toUtf8() + "</p></section></body></FictionBook>\n";
}

// An archive made by the zip library directly, one entry per name; a name ending with
// "/" is a folder. Each file holds bookFor(its name).
QByteArray makeZip(const QStringList &names)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdCreate))
        return QByteArray();
    for (const QString &name : names) {
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(name)))
            return QByteArray();
        if (!name.endsWith('/'))
            file.write(bookFor(name));
        // An archive takes one entry at a time: this one has to be closed before the next pass
        // opens another.
        file.close();
    }
    // Closing writes the central directory, so the error code is checked only afterwards. An empty
    // list of names still gives the end record of a zip; an empty array is returned only on
    // failure.
    zip.close();
    return zip.getZipError() == UNZ_OK ? bytes : QByteArray();
}

// An archive of one entry with the given content.
QByteArray makeZip(const QString &name, const QByteArray &content)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdCreate))
        return QByteArray();
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(name)))
        return QByteArray();
    file.write(content);
    file.close();
    zip.close();
    return bytes;
}

// An archive of one entry locked with a password.
QByteArray makeLockedZip(const QString &name, const QByteArray &content)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdCreate))
        return QByteArray();
    QuaZipFile file(&zip);
    // Classic zip encryption puts a check byte taken from the CRC in front of the data, so the CRC
    // has to be known when the entry is opened, before any content is written.
    const quint32 crc = quint32(
            crc32(0, reinterpret_cast<const Bytef *>(content.constData()), uInt(content.size())));
    if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(name), "secret", crc))
        return QByteArray();
    file.write(content);
    file.close();
    zip.close();
    return bytes;
}

quint32 readLe32(const QByteArray &bytes, int at)
{
    quint32 value = 0;
    // Starts at the highest byte, which little-endian order stores last: 78 56 34 12 gives
    // 0x12345678. The cast to quint8 keeps a char of 0x80 or more from being sign-extended over
    // the other bytes.
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

void writeLe32(QByteArray &bytes, int at, quint32 value)
{
    // Overwrites four bytes in place, lowest first, so nothing after them moves: 100 is stored as
    // 64 00 00 00.
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xff);
}

// The archive with the uncompressed size of its first entry changed, in the local
// header and in the central directory alike, as a crafted archive would have it.
QByteArray withDeclaredSize(QByteArray zip, quint32 size)
{
    // In the zip format the uncompressed size is at offset 22 of a local header, and the first
    // local header starts at byte 0 here. In a central directory header it is at offset 24. The
    // field is unsigned, so a size such as 3000000000 fits.
    writeLe32(zip, 22, size);
    const int central = zip.indexOf(QByteArray("PK\x01\x02", 4));
    if (central < 0)
        return QByteArray();
    writeLe32(zip, central + 24, size);
    return zip;
}

// Text that deflates to a stream long enough to damage in the middle.
QByteArray variedText(int size)
{
    QByteArray text;
    quint32 state = 12345;
    // The fixed start value gives the same text on every run. The state wraps modulo 2^32: the
    // first step gives 3554416254, so the text begins with "16254 ".
    while (text.size() < size) {
        state = state * 1103515245u + 12345u;
        text += QByteArray::number(state % 100000) + ' ';
    }
    // The last number may run past the requested size; cutting it makes the length exact, which
    // sizeLimit() counts on.
    text.truncate(size);
    return text;
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    // Opening for writing truncates an existing file, so tests can reuse a name. The QFile
    // destructor closes the file on return, before the caller reads it. A short write counts as
    // failure.
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// Every file under `dir`, as paths relative to it.
QStringList filesUnder(const QString &dir)
{
    QStringList files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(dir).relativeFilePath(it.next()));
    // The iterator promises no order; sorting lets two listings be compared directly.
    files.sort();
    return files;
}

} // namespace

class tst_FbZip : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void names_data();
    void names();
    void readBook_data();
    void readBook();
    void namesNeverBecomePaths_data();
    void namesNeverBecomePaths();
    void damaged_data();
    void damaged();
    void sizeLimit_data();
    void sizeLimit();
    void openBook_data();
    void openBook();
    void packBook_data();
    void packBook();

private:
    QTemporaryDir m_dir;
};

void tst_FbZip::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void tst_FbZip::names_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("zipName");
    QTest::addColumn<QString>("entry");

    // The rows spell out one rule: drop the folders, drop a final .zip in either letter case, then
    // add .fb2 unless the name already ends with it. Book.txt.zip becomes Book.txt and then
    // Book.txt.fb2.
    QTest::newRow("usual zipped book") << "Book.fb2.zip" << true << "Book.fb2";
    QTest::newRow("zip without .fb2 before it") << "Book.zip" << true << "Book.fb2";
    QTest::newRow("letter case of the suffixes is kept") << "BOOK.FB2.ZIP" << true << "BOOK.FB2";
    QTest::newRow("folders of the archive's path are not part of the entry")
            << "/home/reader/books/Book.fb2.zip" << true << "Book.fb2";
    QTest::newRow("other suffix inside") << "Book.txt.zip" << true << "Book.txt.fb2";
    QTest::newRow("plain book") << "Book.fb2" << false << "Book.fb2";
    QTest::newRow(".zip not at the end") << "Book.zip.fb2" << false << "Book.zip.fb2";
    QTest::newRow("zip in the middle of a word") << "Bookzip" << false << "Bookzip.fb2";
    QTest::newRow("non-ASCII name") << "Книга.fb2.zip" << true << "Книга.fb2";
}

void tst_FbZip::names()
{
    QFETCH(QString, fileName);
    QFETCH(bool, zipName);
    QFETCH(QString, entry);
    QCOMPARE(FbZip::hasZipName(fileName), zipName);
    QCOMPARE(FbZip::entryName(fileName), entry);
}

void tst_FbZip::readBook_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("book"); // the entry whose book comes out, or empty
    QTest::addColumn<QString>("error"); // a pattern of the message, when none does

    // What counts as a book in these rows is a file entry ending in .fb2, in either letter case.
    // Folders and the entry under __MACOSX do not count, and exactly one book must remain.
    QTest::newRow("one entry") << QStringList{"Book.fb2"} << "Book.fb2" << QString();
    QTest::newRow("entry in a folder") << QStringList{"library/", "library/author/Book.fb2"}
                                       << "library/author/Book.fb2" << QString();
    QTest::newRow("upper-case extension") << QStringList{"BOOK.FB2"} << "BOOK.FB2" << QString();
    QTest::newRow("other files beside the book")
            << QStringList{"readme.txt", "cover.jpg", "Book.fb2", "notes.fb2.txt"} << "Book.fb2"
            << QString();
    QTest::newRow("Mac resource file does not count as a second book")
            << QStringList{"Book.fb2", "__MACOSX/._Book.fb2"} << "Book.fb2" << QString();
    QTest::newRow("folder named like a book holds the book")
            << QStringList{"Book.fb2/", "Book.fb2/text.fb2"} << "Book.fb2/text.fb2" << QString();
    // The pattern can name none.zip because readBook() stores the archive under that name when no
    // book is expected.
    QTest::newRow("none: other files only")
            << QStringList{"readme.txt", "Book.fb2.bak"} << QString()
            << "^The archive .*none\\.zip holds no FB2 book\\.$";
    QTest::newRow("none: empty archive")
            << QStringList() << QString() << "^The archive .* holds no FB2 book\\.$";
    QTest::newRow("several books")
            << QStringList{"first.fb2", "second/second.fb2"} << QString()
            << "^The archive .* holds several FB2 books \\(first\\.fb2, second/second\\.fb2\\)";
    // The pattern wants U+FFFD where the line break was and no line break from there to the end,
    // so the message stays on one line whatever the entry is called.
    QTest::newRow("a line break in a name stays out of the message")
            << QStringList{"a.fb2", "b\nforged line.fb2"} << QString()
            << "^The archive .* holds several FB2 books \\(a\\.fb2, b\\x{FFFD}forged line\\.fb2\\);"
               "[^\\n]*$";
    QTest::newRow("the same name twice")
            << QStringList{"Book.fb2", "Book.fb2"} << QString() << "holds several FB2 books";
}

void tst_FbZip::readBook()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, book);
    QFETCH(QString, error);

    const QByteArray zip = makeZip(entries);
    QVERIFY(!zip.isEmpty());
    const QString path = m_dir.filePath(book.isEmpty() ? "none.zip" : "book.zip");
    QVERIFY(writeFile(path, zip));

    // The preset value shows whether a failed read leaves the caller's buffer alone.
    QByteArray data = "untouched";
    QString message;
    const bool ok = FbZip::readBook(path, &data, &message);
    if (book.isEmpty()) {
        QVERIFY(!ok);
        QCOMPARE(data, QByteArray("untouched"));
        QVERIFY2(QRegularExpression(error).match(message).hasMatch(), qPrintable(message));
    } else {
        QVERIFY2(ok, qPrintable(message));
        QCOMPARE(data, bookFor(book));
    }
}

void tst_FbZip::namesNeverBecomePaths_data()
{
    QTest::addColumn<QString>("entry");
    // From a/b, ../../escaped.fb2 would land at the top of the temporary folder, and so would
    // sub/../../../escaped.fb2, which goes down one level and up three.
    QTest::newRow("climbs out of the folder") << "../../escaped.fb2";
    QTest::newRow("climbs out from a subfolder") << "sub/../../../escaped.fb2";
    QTest::newRow("absolute path") << "/tmp/escaped.fb2";
    QTest::newRow("backslashes") << "..\\..\\escaped.fb2";
}

void tst_FbZip::namesNeverBecomePaths()
{
    QFETCH(QString, entry);
    // The archive sits two folders deep, so that a name that climbs would land inside
    // the temporary folder, where it is looked for.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath("a/b"));
    const QString path = dir.filePath("a/b/book.zip");
    QVERIFY(writeFile(path, makeZip({entry})));
    const QStringList before = filesUnder(dir.path());

    QByteArray data;
    QString message;
    QVERIFY2(FbZip::readBook(path, &data, &message), qPrintable(message));
    QCOMPARE(data, bookFor(entry));
    QCOMPARE(filesUnder(dir.path()), before);
    // The absolute name lies outside the listed folder, so it needs a check of its own.
    QVERIFY(!QFile::exists("/tmp/escaped.fb2"));
}

void tst_FbZip::damaged_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("error");

    const QByteArray good = makeZip("Book.fb2", variedText(20000));
    const QByteArray plainBook = bookFor("Book.fb2");
    QTest::newRow("not a zip at all") << plainBook
                                      << "^The archive .* cannot be read: .*"
                                         "QuaZip error -?\\d+\\)\\.$";
    QTest::newRow("empty file") << QByteArray() << "^The archive .* cannot be read: ";
    // The central directory stands at the end of a zip, so keeping the first six tenths loses it:
    // of 8000 bytes, 4800 stay.
    QTest::newRow("cut short: no directory")
            << good.left(good.size() * 6 / 10) << "^The archive .* cannot be read: ";
    QByteArray flipped = good;
    // Inverting all bits is certain to change each of the 400 bytes, which a fixed filler value
    // would not. The headers stay intact, so the failure comes while unpacking.
    for (int i = 2000; i < 2400; ++i)
        flipped[i] = char(~flipped.at(i));
    QTest::newRow("packed data damaged")
            << flipped << "^The book Book\\.fb2 in the archive .* cannot be unpacked: .*QuaZip";
    QByteArray crc = good;
    const int central = crc.indexOf(QByteArray("PK\x01\x02", 4));
    QVERIFY(central > 0);
    // The checksum of the entry, in both headers, no longer matches its data.
    writeLe32(crc, 14, readLe32(crc, 14) ^ 1);
    // Flipping the lowest bit gives a different value whatever the checksum was. The packed stream
    // is untouched, so only the comparison with the checksum can fail.
    writeLe32(crc, central + 16, readLe32(crc, central + 16) ^ 1);
    QTest::newRow("wrong checksum") << crc << "cannot be unpacked: .*checksum";
    // Methods the zip library cannot unpack, set in both headers as an archiver would.
    using Method = QPair<int, const char *>;
    for (const Method &method : {Method(14, "LZMA"), Method(12, "bzip2"), Method(93, "Zstandard"),
                                 Method(99, "method 99")}) {
        QByteArray packed = good;
        // The method field has two bytes, at offset 8 of the local header and 10 of the central
        // one. Setting the low byte is enough, as the values are below 256 and Deflate, being 8,
        // left the high byte 0. The data stays deflated, so the refusal has to come from the
        // method number.
        packed[8] = char(method.first);
        packed[central + 10] = char(method.first);
        QTest::addRow("packed with %s", method.second)
                << packed
                << QStringLiteral("^The book Book\\.fb2 in the archive .* is packed with a "
                                  "compression method this program cannot unpack \\(%1\\); "
                                  "it is not opened\\.$")
                           .arg(QLatin1String(method.second));
    }
    QTest::newRow("locked with a password")
            << makeLockedZip("Book.fb2", bookFor("Book.fb2"))
            << "^The book Book\\.fb2 in the archive .* is protected by a password\\.$";
}

void tst_FbZip::damaged()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, error);

    // The .zip ending matters for the row with a plain book: openBook() must fail on it with the
    // archive error too, rather than hand it out as plain text.
    const QString path = m_dir.filePath("damaged.fb2.zip");
    QVERIFY(writeFile(path, content));
    QByteArray data = "untouched";
    QString message;
    QVERIFY(!FbZip::readBook(path, &data, &message));
    QCOMPARE(data, QByteArray("untouched"));
    QVERIFY2(QRegularExpression(error).match(message).hasMatch(), qPrintable(message));

    // Opened as a book, the same: no device, the same reason.
    QString reason;
    QScopedPointer<QIODevice> device(FbZip::openBook(path, &reason));
    QVERIFY(device.isNull());
    QCOMPARE(reason, message);
}

void tst_FbZip::sizeLimit_data()
{
    QTest::addColumn<QByteArray>("zip");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");

    const QByteArray text = variedText(5000);
    const QByteArray zip = makeZip("Book.fb2", text);
    // The limit is inclusive: 5000 bytes pass at 5000 and fail at 4999. The messages count a
    // megabyte as 1048576 bytes and show one decimal, so 5000 bytes read 0.0 MB, 3000000000 read
    // 2861.0 and 5000000 read 4.8.
    QTest::newRow("book exactly at the limit") << zip << qint64(5000) << true << QString();
    QTest::newRow("book one byte over the limit")
            << zip << qint64(4999) << false
            << "^The book Book\\.fb2 in the archive .* is 0\\.0 MB unpacked, more than the "
               "limit of 0\\.0 MB; it is not opened\\.$";
    // A directory that understates the size must not let a larger book through, nor
    // hand out the first bytes of it as if they were the book.
    QTest::newRow("declared size understated")
            << withDeclaredSize(zip, 100) << qint64(1000) << false << "cannot be unpacked";
    // An entry that claims more than the real limit is refused before anything is
    // unpacked: 3 GB declared.
    QTest::newRow("declared size beyond the default limit")
            << withDeclaredSize(zip, 3000000000u) << FbZip::maxBookSize << false
            << "is 2861\\.0 MB unpacked, more than the limit of 200\\.0 MB; it is not opened\\.$";
    // A bomb in small: 6 MB of zeros pack into a few kilobytes.
    QTest::newRow("small archive, huge book") << makeZip("Book.fb2", QByteArray(6000000, '\0'))
                                              << qint64(5000000) << false << "more than the limit of 4\\.8 MB";
}

void tst_FbZip::sizeLimit()
{
    QFETCH(QByteArray, zip);
    QFETCH(qint64, limit);
    QFETCH(bool, ok);
    QFETCH(QString, error);

    QVERIFY(!zip.isEmpty());
    const QString path = m_dir.filePath("limit.fb2.zip");
    QVERIFY(writeFile(path, zip));
    QByteArray data;
    QString message;
    QCOMPARE(FbZip::readBook(path, &data, &message, limit), ok);
    if (ok) {
        QCOMPARE(data.size(), int(limit));
    } else {
        // The buffer starts empty, so partly unpacked bytes handed out with a refusal would show
        // here.
        QVERIFY(data.isEmpty());
        QVERIFY2(QRegularExpression(error).match(message).hasMatch(), qPrintable(message));
    }
}

void tst_FbZip::openBook_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("zip");
    QTest::addColumn<QByteArray>("book");

    const QByteArray plain = bookFor("plain");
    const QByteArray zipped = makeZip({"Inside.fb2"});
    QTest::newRow("plain book") << "plain.fb2" << plain << false << plain;
    QTest::newRow("zipped book") << "zipped.fb2.zip" << zipped << true << bookFor("Inside.fb2");
    QTest::newRow("upper-case zip name") << "ZIPPED.ZIP" << zipped << true << bookFor("Inside.fb2");
    // The bytes decide here, not the name: the same archive is recognised under a name without
    // .zip.
    QTest::newRow("misnamed: a zip called .fb2")
            << "misnamed.fb2" << zipped << true << bookFor("Inside.fb2");
    QTest::newRow("misnamed without any suffix")
            << "misnamed" << zipped << true << bookFor("Inside.fb2");
    // Only the full signature counts, not a text that happens to start with "PK".
    const QByteArray pk = "PK and then a text that is no archive";
    QTest::newRow("text starting with PK") << "pk.fb2" << pk << false << pk;
    // The length is given because the plain constructor would stop at the first zero byte, after
    // three bytes. The carriage return in this UTF-16 text would be lost if the device were opened
    // in text mode.
    const QByteArray utf16 = QByteArray("\xff\xfe<\0?\0x\0m\0l\0\r\0\n\0", 16);
    QTest::newRow("bytes kept as they are") << "utf16.fb2" << utf16 << false << utf16;
}

void tst_FbZip::openBook()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(bool, zip);
    QFETCH(QByteArray, book);

    const QString path = m_dir.filePath(fileName);
    QVERIFY(writeFile(path, content));
    QCOMPARE(FbZip::isZip(path), zip);
    QString reason;
    QScopedPointer<QIODevice> device(FbZip::openBook(path, &reason));
    QVERIFY2(device, qPrintable(reason));
    QVERIFY(device->isOpen());
    QVERIFY(device->isReadable());
    QCOMPARE(device->readAll(), book);
}

void tst_FbZip::packBook_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QByteArray>("book");

    QTest::newRow("small book") << "Book.fb2" << bookFor("Book.fb2");
    QTest::newRow("non-ASCII name") << "Книга.fb2" << bookFor("Книга");
    QTest::newRow("empty book") << "Empty.fb2" << QByteArray();
    QTest::newRow("every byte value") << "Bytes.fb2" << [] {
        QByteArray bytes;
        // 7 and 256 have no common factor, so every run of 256 steps gives each byte value once:
        // 0, 7, 14 and on to 252, then 3. 4096 steps make 16 such runs.
        for (int i = 0; i < 4096; ++i)
            bytes += char(i * 7 % 256);
        return bytes;
    }();
}

void tst_FbZip::packBook()
{
    QFETCH(QString, entry);
    QFETCH(QByteArray, book);

    QByteArray zip;
    QString message;
    QVERIFY2(FbZip::packBook(entry, book, &zip, &message), qPrintable(message));
    QVERIFY(zip.startsWith(QByteArray("PK\x03\x04", 4)));

    // Read back by the zip library itself: one entry, deflated, dated now.
    QBuffer buffer(&zip);
    QuaZip archive(&buffer);
    QVERIFY(archive.open(QuaZip::mdUnzip));
    const QList<QuaZipFileInfo64> entries = archive.getFileInfoList64();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().name, entry);
    QCOMPARE(int(entries.first().method), Z_DEFLATED);
    QCOMPARE(entries.first().uncompressedSize, quint64(book.size()));
    // Zip times have a resolution of two seconds.
    const qint64 age = entries.first().dateTime.secsTo(QDateTime::currentDateTime());
    // Rounding may put the stored time up to two seconds ahead of the clock, hence the lower
    // bound; the upper one leaves room for a slow machine.
    QVERIFY2(age >= -2 && age < 120, qPrintable(QString::number(age)));
    // QuaZipFile opens the archive's current entry, so one has to be selected first.
    QVERIFY(archive.goToFirstFile());
    QuaZipFile file(&archive);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), book);
    file.close();
    // The CRC is compared when an entry that was read to its end is closed, so the error code is
    // asked for after close().
    QCOMPARE(file.getZipError(), UNZ_OK);
    archive.close();

    // And through the reading path, from a file.
    const QString path = m_dir.filePath("packed.zip");
    QVERIFY(writeFile(path, zip));
    QByteArray back;
    QVERIFY2(FbZip::readBook(path, &back, &message), qPrintable(message));
    QCOMPARE(back, book);

    // Another unpacker agrees that the archive is sound.
    const QString python = QStandardPaths::findExecutable("python3");
    if (python.isEmpty())
        QSKIP("python3, the second unpacker, is not installed.");
    QProcess check;
    // The path is an argument of its own, so no shell quoting is involved. testzip() reads every
    // entry and returns the name of the first bad one, or None; a failed assert gives a non-zero
    // exit code.
    check.start(python,
                {"-c",
                 "import sys, zipfile\n"
                 "z = zipfile.ZipFile(sys.argv[1])\n"
                 "assert z.testzip() is None\n"
                 "print(len(z.namelist()), z.infolist()[0].compress_type, z.namelist()[0])",
                 path});
    QVERIFY(check.waitForFinished(30000));
    QCOMPARE(check.exitCode(), 0);
    // For Book.fb2 the line is "1 8 Book.fb2": one entry, method 8, which is Z_DEFLATED, and the
    // name. trimmed() drops the newline that print adds.
    QCOMPARE(QString::fromUtf8(check.readAllStandardOutput()).trimmed(),
             QStringLiteral("1 %1 %2").arg(Z_DEFLATED).arg(entry));
}

// Q_OBJECT stands in a .cpp file here, so the code moc generates for it has to be included below
// the class.
QTEST_MAIN(tst_FbZip)
#include "tst_fbzip.moc"
