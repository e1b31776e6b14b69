#ifndef FBREPORTPICTURERULES_H
#define FBREPORTPICTURERULES_H

#include "fbreportrule.h"

// The rules about a book's pictures: its binaries and the images that show them.

// Pictures no image shows, images of pictures the book lacks, and images of pictures on
// the web, which a reader cannot show offline and the editor never fetches. (A save from
// the editor leaves out the pictures nothing shows: they need no fix of their own.)
class FbPictureUseRule : public FbReportRule
{
public:
    QStringList keys() const override
    {
        return {QStringLiteral("unused-picture"), QStringLiteral("missing-picture"),
                QStringLiteral("remote-picture")};
    }
    void check(FbReportContext &context) const override;
};

// Pictures in a format common readers do not decode (anything but JPEG and PNG; fix:
// convert to PNG), pictures no decoder reads, pictures whose bytes are not what their
// content type says (fix: the type of the bytes), and pictures larger than the limits
// (fix: scale and recompress).
// A fix is offered only for a picture that decodes, so that none is ever damaged.
class FbPictureFormatRule : public FbReportRule
{
public:
    QStringList keys() const override
    {
        return {QStringLiteral("picture-format"), QStringLiteral("picture-undecodable"),
                QStringLiteral("picture-type-mismatch"), QStringLiteral("large-picture")};
    }
    void check(FbReportContext &context) const override;

    // The format the bytes are in by their signature ("jpeg", "png", "gif", "bmp",
    // "webp", "svg", "tiff"), or an empty string.
    static QString formatOf(const QByteArray &bytes);
};

#endif // FBREPORTPICTURERULES_H
