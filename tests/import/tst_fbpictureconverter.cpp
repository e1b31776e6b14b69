/*
 * Feeds pictures to FbPictureConverter::convert and checks the content type, the bytes and the
 * decoded size that come back. A table of rows drives the main test: PNG and JPEG must return byte
 * for byte, other formats must return as PNG, and bytes that are no whole picture must give an
 * empty content type. A separate test converts an SVG that names a file and checks that the file
 * was not opened.
 */
#include "fbfifowatch.h"
#include "fbpictureconverter.h"
#include "fbtestsupport.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QTest>

class TestFbPictureConverter : public QObject
{
    Q_OBJECT

private slots:
    void convert_data();
    void convert();
    void svgNamesNothingOutside();
};

void TestFbPictureConverter::convert_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("contentType");
    // False both for a picture that is converted and for one that is refused; an empty contentType
    // tells the two apart.
    QTest::addColumn<bool>("kept");
    QTest::addColumn<QSize>("size");
    QImage image(5, 3, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QTest::newRow("png kept") << FbTest::pngBytes(image) << "image/png" << true << QSize(5, 3);
    QTest::newRow("jpeg kept") << FbTest::imageBytes(image, "JPEG") << "image/jpeg" << true
                               << QSize(5, 3);
    QTest::newRow("bmp to png") << FbTest::imageBytes(image, "BMP") << "image/png" << false
                                << QSize(5, 3);
    // A format for which imageBytes gives no bytes gets no row, so it cannot fail the test.
    for (const char *format : {"WEBP", "TIFF"}) {
        const QByteArray bytes = FbTest::imageBytes(image, format);
        if (!bytes.isEmpty())
            QTest::newRow(QByteArray(format).toLower() + " to png")
                    << bytes << "image/png" << false << QSize(5, 3);
    }
    // The smallest GIF: one transparent pixel (Qt reads GIF but does not write it).
    QTest::newRow("gif to png") << QByteArray::fromBase64(
            "R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7")
                                << "image/png" << false << QSize(1, 1);
    QTest::newRow("svg to png") << QByteArray(
            "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='4'>"
            "<rect width='8' height='4' fill='red'/></svg>")
                                << "image/png" << false << QSize(8, 4);
    QTest::newRow("not a picture")
            << QByteArray("just some words") << QString() << false << QSize();
    // The PNG signature and the IHDR chunk up to its checksum take 8 + 4 + 4 + 13 = 29 bytes, so
    // these 30 hold the picture's size but no pixels.
    QTest::newRow("truncated png")
            << FbTest::pngBytes(image).left(30) << QString() << false << QSize();
    QTest::newRow("truncated jpeg")
            << FbTest::imageBytes(image, "JPEG").left(20) << QString() << false << QSize();
}

void TestFbPictureConverter::convert()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, contentType);
    QFETCH(bool, kept);
    QFETCH(QSize, size);
    const FbPictureConverter::Result result = FbPictureConverter::convert(bytes);
    // Only rows that expect a conversion may be skipped: imageFormat returns an empty name when no
    // plug-in recognises the bytes. Kept and refused rows must pass with whatever plug-ins there
    // are.
    if (contentType == QLatin1String("image/png") && !kept) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        if (QImageReader::imageFormat(&buffer).isEmpty())
            QSKIP("Qt has no image plug-in for this format here.");
    }
    QCOMPARE(result.contentType, contentType);
    if (contentType.isEmpty())
        return;
    if (kept)
        QCOMPARE(result.data, bytes);
    QImage decoded;
    QVERIFY(decoded.loadFromData(result.data));
    QCOMPARE(decoded.size(), size);
}

void TestFbPictureConverter::svgNamesNothingOutside()
{
    // An SVG of an imported document is drawn without the file it names.
    FbFifoWatch watch;
    QVERIFY(!watch.path().isEmpty());
    // The rectangle covers the whole 6 by 4 picture, so a PNG is still due when the named file is
    // left out.
    const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" "
                           "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"6\" height=\"4\">"
                           "<rect width=\"6\" height=\"4\" fill=\"red\"/><image xlink:href=\""
            + QFile::encodeName(watch.path()) + "\" width=\"2\" height=\"2\"/></svg>";
    const FbPictureConverter::Result result = FbPictureConverter::convert(svg);
    QCOMPARE(result.contentType, QStringLiteral("image/png"));
    QImage decoded;
    QVERIFY(decoded.loadFromData(result.data));
    QCOMPARE(decoded.size(), QSize(6, 4));
    QVERIFY2(!watch.opened(), "the import opened the file the picture names");
}

QTEST_MAIN(TestFbPictureConverter)
#include "tst_fbpictureconverter.moc"
