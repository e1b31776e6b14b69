/*
 * Tests a store of named binaries that keeps their contents in files under the temporary
 * directory. Two ways in are contrasted: add() looks for equal bytes first and may answer with a
 * name already in use, while binary() writes under exactly the name given and replaces what was
 * there. Hash, type, size, comments and declared type belong to the content, so the tests change
 * the content and check what follows it. The image format found from the first bytes is compared
 * with what Qt's own image reader says.
 */
#include "fbstore.h"

#include "fbtestsupport.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QImageReader>
#include <QFileInfo>
#include <QPointer>
#include <QtTest>

namespace {

// The picture is one colour and has no alpha channel, so JPEG, PNG and BMP can all hold it.
QByteArray imageBytes(const char *format)
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::blue);
    return FbTest::imageBytes(image, format);
}

// The form in which the store gives its hashes: the 16 raw MD5 bytes as base64, not as hex digits.
QString md5(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toBase64());
}

} // namespace

class TestFbStore : public QObject
{
    Q_OBJECT

private slots:
    void uniqueName_data();
    void uniqueName();
    void addReusesSameBytes();
    void binaryReplacesInPlace();
    void binaryKeepsEqualBytesUnderTwoNames();
    void shorterContentLeavesNothingBehind();
    void namesAreCaseSensitive();
    void commentsGoWithTheirContent();
    void declaredTypeAndTextGoWithTheirContent();
    void emptyStoreLookups();
    void typeAndHash_data();
    void typeAndHash();
    void imageFormatAgreesWithImageReader_data();
    void imageFormatAgreesWithImageReader();
    void filesGoWithTheStore();
};

// The taken names are put into an empty store first, then a name is asked for the path. The number
// goes between the base and the suffix and rises until a free name is found: with cover.jpg and
// cover(1).jpg taken, the answer is cover(2).jpg.
void TestFbStore::uniqueName_data()
{
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");

    QTest::newRow("free name is kept") << QStringList() << "cover.jpg"
                                       << "cover.jpg";
    QTest::newRow("taken name gets a counter") << QStringList{"cover.jpg"} << "cover.jpg"
                                               << "cover(1).jpg";
    QTest::newRow("counter goes on past taken numbers")
            << QStringList{"cover.jpg", "cover(1).jpg"} << "cover.jpg"
            << "cover(2).jpg";
    // The middle part is lost: a.b.png has the base "a" and the suffix "png", which gives
    // a(1).png.
    QTest::newRow("base up to the first dot, suffix after the last")
            << QStringList{"a.b.png"} << "a.b.png"
            << "a(1).png";
    QTest::newRow("no dot still gets the final dot") << QStringList{"pic"} << "pic"
                                                     << "pic(1).";
    QTest::newRow("url path is named by its file name") << QStringList() << "/images/cover.jpg"
                                                        << "cover.jpg";
    QTest::newRow("empty file name stays empty") << QStringList() << "/images/"
                                                 << "";
    QTest::newRow("case differs, so the name is free") << QStringList{"Cover.jpg"} << "cover.jpg"
                                                       << "cover.jpg";
    // Guards against building the name with repeated QString::arg() calls, where the %1 in the
    // base would itself be filled in.
    QTest::newRow("percent signs are taken literally") << QStringList{"a%1.png"} << "a%1.png"
                                                       << "a%1(1).png";
}

void TestFbStore::uniqueName()
{
    QFETCH(QStringList, taken);
    QFETCH(QString, path);
    QFETCH(QString, expected);

    FbStore store;
    int i = 0;
    // binary() is used and not add(), so each name is stored exactly as listed. The numbers merely
    // give every entry its own bytes.
    for (const QString &name : taken)
        store.binary(name, QByteArray::number(i++));
    QCOMPARE(store.uniqueName(path), expected);
}

void TestFbStore::addReusesSameBytes()
{
    FbStore store;
    const QByteArray bytes = FbTest::pngImage();
    // Only the file name of the path is kept, and the returned name is the one to use from then
    // on.
    QCOMPARE(store.add(QStringLiteral("/tmp/cover.png"), bytes), QStringLiteral("cover.png"));
    // The offered name is ignored because the bytes are already stored, so callers must use the
    // returned name and not the one they passed.
    QCOMPARE(store.add(QStringLiteral("other.png"), bytes), QStringLiteral("cover.png"));
    QCOMPARE(store.count(), 1);

    // Other bytes under a taken name get a fresh one.
    QCOMPARE(store.add(QStringLiteral("cover.png"), QByteArray("x")),
             QStringLiteral("cover(1).png"));
    QCOMPARE(store.count(), 2);
    QCOMPARE(store.data(QStringLiteral("cover(1).png")), QByteArray("x"));
    QCOMPARE(store.nameByHash(md5(bytes)), QStringLiteral("cover.png"));
}

void TestFbStore::binaryReplacesInPlace()
{
    FbStore store;
    store.binary(QStringLiteral("a"), QByteArray("first"));
    store.binary(QStringLiteral("b"), QByteArray("second"));
    const QByteArray png = FbTest::pngImage();
    // Replacing must keep the entry at row 0 and not remove it and append it at the end. The
    // checks on hash, type and size show that none of them is left over from the old content.
    store.binary(QStringLiteral("a"), png);

    QCOMPARE(store.count(), 2);
    QCOMPARE(store.at(0)->name(), QStringLiteral("a"));
    QCOMPARE(store.at(1)->name(), QStringLiteral("b"));
    QCOMPARE(store.data(QStringLiteral("a")), png);
    QCOMPARE(store.at(0)->hash(), md5(png));
    QCOMPARE(store.at(0)->type(), QStringLiteral("png"));
    QCOMPARE(store.at(0)->size(), qint64(png.size()));
}

void TestFbStore::binaryKeepsEqualBytesUnderTwoNames()
{
    FbStore store;
    store.binary(QStringLiteral("a"), QByteArray("same"));
    // Equal bytes are looked for only by add(). Here both names must remain, since each was asked
    // for explicitly.
    store.binary(QStringLiteral("b"), QByteArray("same"));
    QCOMPARE(store.count(), 2);
    QCOMPARE(store.at(0)->hash(), store.at(1)->hash());
    // add() finds the first of them.
    QCOMPARE(store.add(QStringLiteral("c"), QByteArray("same")), QStringLiteral("a"));
}

void TestFbStore::shorterContentLeavesNothingBehind()
{
    FbStore store;
    store.binary(QStringLiteral("a"), QByteArray(1000, 'x'));
    store.binary(QStringLiteral("a"), QByteArray("yz"));
    QCOMPARE(store.data(QStringLiteral("a")), QByteArray("yz"));
    QCOMPARE(store.find(QStringLiteral("a"))->size(), qint64(2));
    // The file on disk is checked as well as data(): if it were overwritten without being cut, 998
    // of the old 1000 bytes would still follow the new two.
    QCOMPARE(QFileInfo(store.find(QStringLiteral("a"))->fileName()).size(), qint64(2));
}

// The comments a binary's base64 text held belong to that content: they go with it
// and are dropped when new content replaces it.
void TestFbStore::commentsGoWithTheirContent()
{
    FbStore store;
    store.binary(QStringLiteral("a"), QByteArray("first"));
    store.binaryComment(QStringLiteral("a"), 0, QStringLiteral("start"));
    store.binaryComment(QStringLiteral("a"), 4, QStringLiteral("inside"));
    // One for a binary the store lacks is nobody's.
    store.binaryComment(QStringLiteral("b"), 1, QStringLiteral("lost"));
    QCOMPARE(store.count(), 1);
    const FbBinaryComments comments = store.find(QStringLiteral("a"))->comments();
    QCOMPARE(comments.size(), 2);
    QCOMPARE(comments.at(0).offset, 0);
    QCOMPARE(comments.at(0).text, QStringLiteral("start"));
    QCOMPARE(comments.at(1).offset, 4);
    QCOMPARE(comments.at(1).text, QStringLiteral("inside"));
    // Renamed, taken out and put back, a binary keeps them.
    QVERIFY(store.rename(QStringLiteral("a"), QStringLiteral("c")));
    int row = -1;
    // take() hands over the binary and its row, and restore() puts the same object back at that
    // row. As it is not copied, its comments come back with it.
    FbBinary *taken = store.take(QStringLiteral("c"), &row);
    store.restore(taken, row);
    QCOMPARE(store.find(QStringLiteral("c"))->comments().size(), 2);
    store.binary(QStringLiteral("c"), QByteArray("second"));
    QVERIFY(store.find(QStringLiteral("c"))->comments().isEmpty());
}

void TestFbStore::declaredTypeAndTextGoWithTheirContent()
{
    FbStore store;
    // The content is empty because the text could not be decoded; the text itself is kept beside
    // it through binaryText(), which is what makes the binary count as broken.
    store.binary(QStringLiteral("a"), QByteArray());
    store.binaryContentType(QStringLiteral("a"), QStringLiteral("font/ttf"));
    store.binaryText(QStringLiteral("a"), QStringLiteral("not base64!"));
    // For a binary the store lacks, nothing.
    store.binaryText(QStringLiteral("b"), QStringLiteral("lost"));
    QCOMPARE(store.count(), 1);
    // This pointer is used again after the content is replaced below, so binary() must refill the
    // existing object and not put a new one in its place.
    FbBinary *a = store.find(QStringLiteral("a"));
    QCOMPARE(a->contentType(), QStringLiteral("font/ttf"));
    QVERIFY(a->isBroken());
    QCOMPARE(a->brokenText(), QStringLiteral("not base64!"));
    // New content (a picture the user put in its place) is what its bytes show.
    store.binary(QStringLiteral("a"), FbTest::pngImage());
    // The type must be null, not merely empty: that is how a type that was not declared is told
    // apart.
    QVERIFY(a->contentType().isNull());
    QVERIFY(!a->isBroken());
    QCOMPARE(FbBinary::mimeType(a->data()), QStringLiteral("image/png"));
}

void TestFbStore::namesAreCaseSensitive()
{
    FbStore store;
    store.binary(QStringLiteral("Pic"), QByteArray("1"));
    store.binary(QStringLiteral("pic"), QByteArray("2"));
    QCOMPARE(store.count(), 2);
    QCOMPARE(store.data(QStringLiteral("Pic")), QByteArray("1"));
    QCOMPARE(store.data(QStringLiteral("pic")), QByteArray("2"));
    // Differs in case from both stored names, so neither may be found.
    QVERIFY(!store.exists(QStringLiteral("PIC")));
}

void TestFbStore::emptyStoreLookups()
{
    FbStore store;
    QVERIFY(!store.find(QStringLiteral("a")));
    QVERIFY(store.data(QStringLiteral("a")).isEmpty());
    QVERIFY(!store.exists(QStringLiteral("a")));
    // The hash is a valid one, that of empty content, yet an empty store must not report a name
    // for it.
    QVERIFY(store.nameByHash(md5(QByteArray())).isEmpty());
}

void TestFbStore::typeAndHash_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("type");

    QTest::newRow("png picture") << FbTest::pngImage() << "png";
    QTest::newRow("text is no picture") << QByteArray("plain text, not a picture") << "";
    QTest::newRow("empty content") << QByteArray() << "";
}

void TestFbStore::typeAndHash()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, type);

    // The binary is used here without a store. It must manage its own file, both for writing and
    // for reading back.
    FbBinary binary(QStringLiteral("x"));
    // setData() returns the number of bytes stored, so 0 is the right answer for the empty row and
    // no sign of failure.
    QCOMPARE(binary.setData(data), qint64(data.size()));
    QCOMPARE(binary.type(), type);
    QCOMPARE(binary.hash(), md5(data));
    // Sixteen bytes make five full groups of three, giving 20 characters, and one byte over,
    // giving two characters and two padding signs: 24 in all.
    QCOMPARE(binary.hash().size(), 24);
    QCOMPARE(binary.data(), data);
    // The file must be closed again after both the writing and the reading above.
    QVERIFY(!binary.isOpen());
}

void TestFbStore::filesGoWithTheStore()
{
    // The path is copied out because the binary it comes from is gone once the inner block ends.
    // Leaving that block destroys the store, and its file must go too.
    QString path;
    {
        FbStore store;
        store.binary(QStringLiteral("a"), QByteArray("content"));
        path = store.at(0)->fileName();
        QVERIFY(QFileInfo::exists(path));
        QVERIFY(path.startsWith(QDir::tempPath()));
    }
    QVERIFY(!QFileInfo::exists(path));
}


void TestFbStore::imageFormatAgreesWithImageReader_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("format");

    // A 1x1 GIF, which the toolkit reads but does not write.
    const QByteArray gif = QByteArray::fromBase64(
            "R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==");
    QTest::newRow("jpeg") << imageBytes("JPEG") << QByteArray("jpeg");
    QTest::newRow("png") << imageBytes("PNG") << QByteArray("png");
    QTest::newRow("gif89a") << gif << QByteArray("gif");
    // The first six bytes of a GIF are its signature and version. The replacement is done on a
    // copy, so the later rows still start from the original bytes.
    QTest::newRow("gif87a") << QByteArray(gif).replace(0, 6, "GIF87a") << QByteArray("gif");
    QTest::newRow("bmp, left to the reader") << imageBytes("BMP") << QByteArray("bmp");
    // Two bytes are enough to be called a JPEG, though no picture could be read from them; the
    // single byte further down is not.
    QTest::newRow("jpeg start only") << QByteArray("\xFF\xD8") << QByteArray("jpeg");
    // The full PNG signature has eight bytes and this row has six, so a partial match must not
    // count.
    QTest::newRow("png signature cut short") << QByteArray("\x89PNG\r\n") << QByteArray();
    QTest::newRow("gif of another version") << QByteArray(gif).replace(0, 6, "GIF88a")
                                            << QByteArray();
    QTest::newRow("one byte") << QByteArray("\xFF") << QByteArray();
    // The text begins with the letters GIF but no version follows, so those three letters alone
    // must not decide.
    QTest::newRow("text") << QByteArray("GIF, PNG or JPEG? None.") << QByteArray();
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void TestFbStore::imageFormatAgreesWithImageReader()
{
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, format);

    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray reader = QImageReader::imageFormat(&buffer);
    // Which formats the reader knows depends on the image plugins installed. If it disagrees with
    // the row, the row is skipped, because there is then nothing valid to compare with.
    if (reader != format)
        QSKIP(qPrintable(QStringLiteral("the image reader names these bytes \"%1\" here; its "
                                        "plugins differ from the ones this row expects")
                                 .arg(QString::fromLatin1(reader))));
    QCOMPARE(FbBinary::imageFormat(data), format);
    FbBinary binary(QStringLiteral("x"));
    binary.setData(data);
    // type() must name the format just as imageFormat() does, with an empty string for bytes that
    // are no known picture.
    QCOMPARE(binary.type(), QString::fromLatin1(format));
}

QTEST_MAIN(TestFbStore)
#include "tst_fbstore.moc"
