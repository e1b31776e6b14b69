#include "fbpictureconverter.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

FbPictureConverter::Result FbPictureConverter::convert(const QByteArray &bytes)
{
    Result result;
    if (bytes.startsWith("\xFF\xD8\xFF")) {
        result.data = bytes;
        result.contentType = QStringLiteral("image/jpeg");
        result.sourceFormat = QStringLiteral("jpeg");
        return result;
    }
    if (bytes.startsWith("\x89PNG\r\n\x1A\n")) {
        result.data = bytes;
        result.contentType = QStringLiteral("image/png");
        result.sourceFormat = QStringLiteral("png");
        return result;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    result.sourceFormat = QString::fromLatin1(reader.format());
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
