/*
 * Puts small pictures through decode() and encode() and loads the converted bytes again with Qt,
 * so that the size, format and colours are judged on finished output. The inputs are painted in
 * memory or kept as constants, and rows for WebP and TIFF exist only where Qt can write those
 * formats. A method ending in _data fills a table, and QTest runs the method it is named after
 * once for every row. Other tests cover input that cannot be decoded, SVG pictures that name
 * outside files, and the file name a converted picture gets.
 */
#include "fbfifowatch.h"
#include "fbimgconvert.h"
#include "fbstore.h"
#include "fbtestsupport.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QtTest>

namespace {

// Paints the left width / 2 columns red and leaves the rest blue, or clear when transparent is
// set: a width of 6 gives red columns 0 to 2. An odd width rounds down, so the middle column
// belongs to the right half.
QImage picture(int width, int height, bool transparent = false)
{
    // The clear half needs an alpha channel, which RGB32 does not have.
    QImage image(width, height, transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image.fill(transparent ? Qt::transparent : QColor(Qt::blue));
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height, Qt::red);
    return image;
}

// Red on the left like picture(), so that convert() can test the pixel at (0, 0) in the SVG row
// too.
const char svg[] = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"20\">"
                   "<rect width=\"40\" height=\"20\" fill=\"green\"/>"
                   "<rect width=\"20\" height=\"20\" fill=\"red\"/></svg>";

// One red pixel as a GIF (Qt reads GIF but cannot write it).
const QByteArray gif = QByteArray::fromHex("47494638396101000100800000ff000000000021f90400000000002c"
                                           "00000000010001000002024401003b");

} // namespace

class TestFbImgConvert : public QObject
{
    Q_OBJECT

private slots:
    void convert_data();
    void convert();
    void scale_data();
    void scale();
    void jpegHasNoTransparency();
    void notAPicture();
    void svgNamesNothingOutside();
    void convertedName_data();
    void convertedName();
};

void TestFbImgConvert::convert_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QSize>("size");

    const QImage image = picture(6, 4);
    QTest::newRow("GIF to PNG") << gif << QByteArray("PNG") << QSize(1, 1);
    QTest::newRow("BMP to JPEG") << FbTest::imageBytes(image, "BMP") << QByteArray("JPEG") << QSize(6, 4);
    QTest::newRow("PNG to JPEG") << FbTest::pngBytes(image) << QByteArray("JPEG") << QSize(6, 4);
    QTest::newRow("SVG to PNG at its own size") << QByteArray(svg) << QByteArray("PNG") << QSize(40, 20);
    // The input of this row has to be written before it can be converted, and the writer is an
    // optional Qt plugin, hence the test of the writers rather than the readers.
    if (QImageWriter::supportedImageFormats().contains("webp"))
        QTest::newRow("WebP to PNG") << FbTest::imageBytes(image, "WEBP") << QByteArray("PNG") << QSize(6, 4);
    if (QImageWriter::supportedImageFormats().contains("tiff"))
        QTest::newRow("TIFF to JPEG") << FbTest::imageBytes(image, "TIFF") << QByteArray("JPEG") << QSize(6, 4);
}

void TestFbImgConvert::convert()
{
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, format);
    QFETCH(QSize, size);
    // Stops a row whose input could not be produced before it looks like a failed conversion.
    QVERIFY(!data.isEmpty());
    // A row that ends in PNG must start from a format readers do not take. JPEG rows are let
    // through because one of them starts from PNG, which is a reader format already.
    QVERIFY(!FbImgConvert::isReaderFormat(data) || format == "JPEG");
    const QImage image = FbImgConvert::decode(data);
    QCOMPARE(image.size(), size);
    const QByteArray converted = FbImgConvert::encode(image, format.constData());
    // The two sides spell formats differently: encode() is given "PNG" or "JPEG", while
    // imageFormat() answers "png" or "jpeg".
    QCOMPARE(FbBinary::imageFormat(converted), format == "PNG" ? QByteArray("png") : QByteArray("jpeg"));
    QVERIFY(FbImgConvert::isReaderFormat(converted));
    QImage back;
    QVERIFY(back.loadFromData(converted));
    QCOMPARE(back.size(), size);
    // The left half stays red, the right blue (or green), in every format.
    QVERIFY(qRed(back.pixel(0, 0)) > 200);
}

void TestFbImgConvert::scale_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("longestSide");
    QTest::addColumn<QSize>("expected");

    // The longer side is brought down to the limit and the other follows in proportion: 400x200
    // with a limit of 100 is divided by 4 and gives 100x50. A limit above the longer side changes
    // nothing, and 0 switches scaling off.
    QTest::newRow("landscape") << QSize(400, 200) << 100 << QSize(100, 50);
    QTest::newRow("portrait") << QSize(300, 600) << 150 << QSize(75, 150);
    QTest::newRow("never scaled up") << QSize(40, 30) << 100 << QSize(40, 30);
    QTest::newRow("no limit") << QSize(40, 30) << 0 << QSize(40, 30);
}

void TestFbImgConvert::scale()
{
    QFETCH(QSize, size);
    QFETCH(int, longestSide);
    QFETCH(QSize, expected);
    // Scaling is part of encode(), so the size is read from the finished JPEG and not from an
    // image in between.
    const QByteArray data = FbImgConvert::encode(picture(size.width(), size.height()), "JPEG", 80,
                                                 longestSide);
    QImage back;
    QVERIFY(back.loadFromData(data, "JPEG"));
    QCOMPARE(back.size(), expected);
}

void TestFbImgConvert::jpegHasNoTransparency()
{
    const QByteArray data = FbImgConvert::encode(picture(10, 10, true), "JPEG");
    QImage back;
    QVERIFY(back.loadFromData(data, "JPEG"));
    // The transparent half is white, not black.
    const QRgb right = back.pixel(9, 5);
    // JPEG is lossy, so the test asks for nearly white instead of exactly 255. Column 9 is the one
    // farthest from the red half, which ends at column 4.
    QVERIFY2(qRed(right) > 240 && qGreen(right) > 240 && qBlue(right) > 240,
             qPrintable(QString::number(right, 16)));
}

// Failure is reported through the return value: decode() gives a null image and encode() turns a
// null image into empty bytes, so a caller can chain the two and test only the result.
void TestFbImgConvert::notAPicture()
{
    QVERIFY(FbImgConvert::decode("not a picture").isNull());
    QVERIFY(FbImgConvert::decode(QByteArray()).isNull());
    QVERIFY(FbImgConvert::encode(QImage(), "PNG").isEmpty());
    // An SVG that names an outside picture is drawn without it.
    const QByteArray outside = "<svg xmlns=\"http://www.w3.org/2000/svg\" "
                               "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"8\" height=\"8\">"
                               "<image width=\"8\" height=\"8\" xlink:href=\"/etc/passwd\"/></svg>";
    // Only the size is checked here, which shows that the unusable reference does not make the
    // whole picture fail.
    QCOMPARE(FbImgConvert::decode(outside).size(), QSize(8, 8));
}

void TestFbImgConvert::svgNamesNothingOutside()
{
    // Converting an SVG picture draws it without opening the file it names.
    FbFifoWatch watch;
    // Without a path the SVG would name no file, and the last check would pass without having
    // tested anything.
    QVERIFY(!watch.path().isEmpty());
    const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" "
                           "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"7\" height=\"5\">"
                           "<rect width=\"7\" height=\"5\" fill=\"red\"/><image xlink:href=\""
            + QFile::encodeName(watch.path()) + "\" width=\"2\" height=\"2\"/></svg>";
    const QImage image = FbImgConvert::decode(svg);
    // Proves that the picture really was drawn. A decode that gave up early would not open the
    // file either.
    QCOMPARE(image.size(), QSize(7, 5));
    QVERIFY2(!watch.opened(), "the SVG renderer opened the file the picture names");
}

void TestFbImgConvert::convertedName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QString>("expected");

    // A known picture extension is replaced in any letter case, and JPEG is always written as
    // .jpg, even when the name already ended in .jpeg. Anything else stays whole, so "a.b" does
    // not become "a.png".
    QTest::newRow("gif to png") << "map.gif" << QByteArray("PNG") << "map.png";
    QTest::newRow("upper case") << "MAP.BMP" << QByteArray("JPEG") << "MAP.jpg";
    QTest::newRow("tiff") << "scan.tiff" << QByteArray("PNG") << "scan.png";
    QTest::newRow("jpeg scaled stays jpeg") << "photo.jpeg" << QByteArray("JPEG") << "photo.jpg";
    QTest::newRow("no extension kept") << "picture1" << QByteArray("PNG") << "picture1";
    QTest::newRow("unknown extension kept") << "a.b" << QByteArray("PNG") << "a.b";
}

void TestFbImgConvert::convertedName()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    QFETCH(QString, expected);
    QCOMPARE(FbImgConvert::convertedName(name, format.constData()), expected);
}

// The class is declared in a .cpp file, so the code moc generates for it is included below, where
// the class is already known.
QTEST_MAIN(TestFbImgConvert)
#include "tst_fbimgconvert.moc"
