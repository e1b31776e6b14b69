#include "fbpictureconverter.h"

#include "fbsafesvg.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <atomic>

namespace {

std::atomic<bool> undrawn{false};

} // namespace

FbPictureConverter::Result FbPictureConverter::convert(const QByteArray &bytes)
{
    Result result;
    // Whole JPEG and PNG files are kept as they are; one cut short is decoded below,
    // as any other picture, and kept only when it can be read.
    const bool wholeJpeg = bytes.startsWith("\xFF\xD8\xFF")
            && bytes.right(32).contains(QByteArray("\xFF\xD9", 2));
    const bool wholePng = bytes.startsWith("\x89PNG\r\n\x1A\n")
            && bytes.right(64).contains(QByteArray("IEND\xAE\x42\x60\x82", 8));
    if (wholeJpeg) {
        result.data = bytes;
        result.contentType = QStringLiteral("image/jpeg");
        result.sourceFormat = QStringLiteral("jpeg");
        return result;
    }
    if (wholePng) {
        result.data = bytes;
        result.contentType = QStringLiteral("image/png");
        result.sourceFormat = QStringLiteral("png");
        return result;
    }
    // The SVG renderer would open the files an SVG picture names: it gets the copy that
    // names nothing outside the document.
    QBuffer buffer;
    buffer.setData(FbSafeSvg::forViews(bytes));
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    result.sourceFormat = QString::fromLatin1(reader.format());
    if (result.sourceFormat.startsWith(QLatin1String("svg"))
        && !qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        undrawn = true;
        return result;
    }
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > maxPixels)
        return result;
    const QImage image = reader.read();
    if (image.isNull())
        return result;
    QBuffer out(&result.data);
    out.open(QIODevice::WriteOnly);
    QImageWriter writer(&out, "PNG");
    if (!writer.write(image)) {
        result.data.clear();
        return result;
    }
    result.contentType = QStringLiteral("image/png");
    return result;
}

bool FbPictureConverter::missedDrawing()
{
    return undrawn;
}
