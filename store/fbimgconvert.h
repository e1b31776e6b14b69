#ifndef FBIMGCONVERT_H
#define FBIMGCONVERT_H

#include <QByteArray>
#include <QImage>
#include <QString>

// Pictures made fit for readers: converted from formats many readers show badly or not
// at all (GIF, BMP, WebP, TIFF, SVG...) to PNG or JPEG, and scaled down. Qt's image
// plug-ins decode; nothing is fetched (an SVG is rendered without its outside
// references).
class FbImgConvert
{
public:
    // Whether readers show the picture as it is: JPEG and PNG.
    static bool isReaderFormat(const QByteArray &data);
    // The picture, decoded; a null image when the bytes are no picture Qt can read.
    static QImage decode(const QByteArray &data);
    // `image` as "PNG" or "JPEG" (`quality` 1-100 for JPEG), scaled down, keeping its
    // proportions, so that its longest side is at most `longestSide` (0 or a larger
    // value: its own size). JPEG has no transparency: transparent parts become white.
    static QByteArray encode(const QImage &image, const char *format, int quality = 90,
                             int longestSide = 0);
    // The name a picture converted to `format` takes: its extension replaced
    // ("cover.gif" becomes "cover.png"); a name without a picture extension is kept.
    static QString convertedName(const QString &name, const char *format);
};

#endif // FBIMGCONVERT_H
