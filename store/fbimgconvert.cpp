/*
 * Decodes picture bytes to an image, writes an image back as JPEG or PNG bytes, and fits a file
 * name to the new format; a conversion goes through them in that order. The functions share no
 * state. A failure shows as a null image or an empty array, which the caller must test for.
 */
#include "fbimgconvert.h"

#include "fbsafesvg.h"
#include "fbstore.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

bool FbImgConvert::isReaderFormat(const QByteArray &data)
{
    const QByteArray format = FbBinary::imageFormat(data);
    return format == "jpeg" || format == "png";
}

QImage FbImgConvert::decode(const QByteArray &picture)
{
    // The SVG renderer would open the files an SVG picture names: it gets the copy that
    // names nothing outside the book, as the views do.
    const QByteArray data = FbSafeSvg::forViews(picture);
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // A photo stored sideways with an orientation tag is turned upright here: 4000 × 3000 may come
    // out as 3000 × 4000, and callers measure the picture as it is shown.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull()) {
        // The reader guesses by content; a second try names the format the bytes show.
        image = QImage::fromData(data, FbBinary::imageFormat(data).constData());
    }
    return image;
}

QByteArray FbImgConvert::encode(const QImage &image, const char *format, int quality,
                                int longestSide)
{
    if (image.isNull())
        return QByteArray();
    QImage result = image;
    const int longest = qMax(image.width(), image.height());
    // The picture is fitted into a square: 4000 × 3000 with a limit of 1600 becomes 1600 × 1200.
    // Smaller pictures are never enlarged.
    if (longestSide > 0 && longest > longestSide)
        result = image.scaled(QSize(longestSide, longestSide), Qt::KeepAspectRatio,
                              Qt::SmoothTransformation);
    const bool jpeg = qstricmp(format, "JPEG") == 0;
    if (jpeg && result.hasAlphaChannel()) {
        QImage opaque(result.size(), QImage::Format_RGB32);
        opaque.fill(Qt::white);
        QPainter painter(&opaque);
        painter.drawImage(0, 0, result);
        painter.end();
        result = opaque;
    }
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    // Quality counts for JPEG alone; -1 leaves PNG at the plug-in's default.
    if (!result.save(&buffer, jpeg ? "JPEG" : "PNG", jpeg ? qBound(1, quality, 100) : -1))
        return QByteArray();
    return data;
}

QString FbImgConvert::convertedName(const QString &name, const char *format)
{
    static const char *const extensions[] = { ".gif", ".bmp", ".webp", ".tif", ".tiff",
                                              ".svg", ".png", ".jpg", ".jpeg", ".ico" };
    const QString extension = qstricmp(format, "JPEG") == 0 ? QStringLiteral(".jpg")
                                                            : QStringLiteral(".png");
    // Only the last extension is replaced: "a.svg.PNG" converted to JPEG becomes "a.svg.jpg".
    for (const char *known : extensions) {
        if (name.endsWith(QLatin1String(known), Qt::CaseInsensitive))
            return name.left(name.size() - int(qstrlen(known))) + extension;
    }
    return name;
}
