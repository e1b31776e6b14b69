#ifndef FBPICTURECONVERTER_H
#define FBPICTURECONVERTER_H

#include <QByteArray>
#include <QString>

// Makes the bytes of a source's picture into what an FB2 binary may hold: JPEG and
// PNG are kept byte for byte; any other format Qt's image plug-ins read (GIF, BMP,
// WebP, TIFF, SVG...) is converted to PNG.
class FbPictureConverter
{
public:
    struct Result
    {
        QByteArray data;
        QString contentType; // "image/jpeg" or "image/png"; empty when unreadable
        QString sourceFormat; // what the bytes were ("jpeg", "gif", "svg"...)
    };

    // The largest picture, in pixels, that is decoded to be converted.
    static constexpr qint64 maxPixels = 100LL * 1000 * 1000;

    static Result convert(const QByteArray &bytes);

    // Whether convert() met a picture it could not draw for want of a GUI application:
    // an SVG picture takes the fonts one loads, and a process with only a core
    // application (quillfold-batch) gets it unconverted. Such a process hands the
    // import to the full program instead.
    static bool missedDrawing();
};

#endif // FBPICTURECONVERTER_H
