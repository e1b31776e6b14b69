/*
 * Checks the pictures of a book: whether images and binaries match each other, and whether each
 * binary can be decoded, has a common format, declares the right type and keeps within the size
 * limits. The first rule compares the ids images refer to with the ids of the pictures. The second
 * looks at each picture's bytes and tries to decode them; a failure ends the checks for that
 * picture, while otherwise one picture may get several findings. Both report pictures through
 * addPicture(), which supplies the place.
 */
#include "fbreportpicturerules.h"

#include "fbsafesvg.h"

#include <QBuffer>
#include <QImageReader>
#include <QLocale>
#include <QSet>

namespace {

// Pictures are kept apart from the tree, so the finding is added without a node and its place is
// filled in here. The index counts from 0 and the path from 1: picture 0 is binary[1].
FbReportFinding &addPicture(FbReportContext &context, const QString &rule, int index,
                            const QStringList &arguments, const QString &fix = QString())
{
    const FbReportDocument::Picture &picture = context.document().pictures().at(index);
    FbReportFinding &finding
            = context.add(rule, FbReportDocument::none, arguments, fix, picture.id);
    finding.line = picture.line;
    finding.column = picture.column;
    finding.path = QStringLiteral("/FictionBook/binary[%1]").arg(index + 1);
    return finding;
}

// Units go by 1024 with one decimal, so 1536 bytes read as 1.5 kB, written in the way of the
// current locale.
QString bytesText(qint64 bytes)
{
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

} // namespace

void FbPictureUseRule::check(FbReportContext &context) const
{
    const FbReportDocument &document = context.document();
    QSet<QString> pictures;
    // Built before the nodes are walked, because an image usually comes earlier in a book than its
    // binary.
    for (const FbReportDocument::Picture &picture : document.pictures())
        pictures.insert(picture.id);
    QSet<QString> shown;
    // The walk covers the description as well, so a picture used only as the cover counts as
    // shown.
    for (FbReportDocument::Node node = 0; node < document.size(); ++node) {
        if (!document.is(node, "image"))
            continue;
        const QString href = document.link(node, QStringLiteral("href")).trimmed();
        if (href.startsWith(QLatin1Char('#'))) {
            const QString id = href.mid(1);
            shown.insert(id);
            // Tested against the pictures rather than byId(), since the id may belong to a section
            // or another element that is no picture.
            if (!pictures.contains(id))
                context.add(QStringLiteral("missing-picture"), node, {href}, QString(), id);
        } else if (href.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
                   || href.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
            context.add(QStringLiteral("remote-picture"), node, {href}, QString(), href);
        }
    }
    const QVector<FbReportDocument::Picture> &all = document.pictures();
    // Can only run after the whole walk, when the set of shown ids is complete.
    for (int i = 0; i < all.size(); ++i) {
        if (!shown.contains(all.at(i).id))
            addPicture(context, QStringLiteral("unused-picture"), i, {all.at(i).id});
    }
}

// Goes by the leading bytes alone and ignores the declared type. An empty string means that no
// known beginning matched.
QString FbPictureFormatRule::formatOf(const QByteArray &bytes)
{
    if (bytes.startsWith("\xFF\xD8\xFF"))
        return QStringLiteral("jpeg");
    if (bytes.startsWith("\x89PNG\r\n\x1A\n"))
        return QStringLiteral("png");
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return QStringLiteral("gif");
    if (bytes.startsWith("BM"))
        return QStringLiteral("bmp");
    // RIFF is a container for other kinds of data too, so the name at offset 8 decides.
    if (bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP")
        return QStringLiteral("webp");
    if (bytes.startsWith("II*\0") || bytes.startsWith("MM\0*"))
        return QStringLiteral("tiff");
    // SVG is text without a fixed signature. Leading white space is skipped, and after an XML
    // declaration the svg tag must begin within these first 512 bytes.
    const QByteArray head = bytes.left(512).trimmed();
    if (head.startsWith("<svg") || (head.startsWith("<?xml") && head.contains("<svg")))
        return QStringLiteral("svg");
    return QString();
}

void FbPictureFormatRule::check(FbReportContext &context) const
{
    const FbReportDocument &document = context.document();
    const FbReportOptions &options = context.options();
    const QVector<FbReportDocument::Picture> &all = document.pictures();
    for (int i = 0; i < all.size(); ++i) {
        const FbReportDocument::Picture &picture = all.at(i);
        const QString format = formatOf(picture.bytes);
        // The picture is decoded whole, but into a small image: a decoder that scales
        // as it goes (JPEG's does) reads all of its bytes without drawing them full size.
        // An SVG picture is drawn as the views draw it, from the copy that names nothing
        // outside the book: the renderer would open the files it names.
        QByteArray bytes = FbSafeSvg::forViews(picture.bytes);
        // The buffer reads straight from this array, which therefore has to outlive both it and
        // the reader.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        bool decodes = !bytes.isEmpty() && reader.canRead();
        // The full size, asked for before scaling is set; the side limit below is checked against
        // it.
        const QSize size = decodes ? reader.size() : QSize();
        if (decodes) {
            // A long thin picture would round down to nothing: 4000×10 scales to 64×0, and
            // expandedTo() makes it 64×1.
            if (size.isValid())
                reader.setScaledSize(size.scaled(64, 64, Qt::KeepAspectRatio).expandedTo({1, 1}));
            decodes = !reader.read().isNull();
        }
        if (!decodes) {
            addPicture(context, QStringLiteral("picture-undecodable"), i,
                       {picture.id, picture.contentType});
            // Without a decoded image, advice to convert or scale the picture would be of no use.
            continue;
        }
        const bool common = format == QLatin1String("jpeg") || format == QLatin1String("png");
        if (!common) {
            addPicture(
                    context, QStringLiteral("picture-format"), i,
                    {picture.id, format.isEmpty() ? QString::fromLatin1(reader.format()) : format},
                    QStringLiteral("convert-png"));
        }
        // Case and outer spaces do not matter, so " Image/PNG" matches a PNG. The common spelling
        // image/jpg is accepted for a JPEG, and an unrecognised format is not compared at all.
        const QString declared = picture.contentType.trimmed().toLower();
        if (!format.isEmpty() && declared != QLatin1String("image/") + format
            && !(format == QLatin1String("jpeg") && declared == QLatin1String("image/jpg"))
            && !(format == QLatin1String("svg") && declared == QLatin1String("image/svg+xml"))) {
            addPicture(context, QStringLiteral("picture-type-mismatch"), i,
                       {picture.id, picture.contentType, QLatin1String("image/") + format},
                       QStringLiteral("set-picture-type"));
        }
        // Measures the bytes stored in the book, not the copy made for decoding. A picture exactly
        // at a limit passes.
        const bool tooBig = picture.bytes.size() > options.maxPictureBytes;
        const bool tooWide
                = size.isValid() && qMax(size.width(), size.height()) > options.maxPictureSide;
        // Other formats have already been offered conversion above. A picture over both limits
        // still gets a single finding, which shows both.
        if (common && (tooBig || tooWide)) {
            addPicture(context, QStringLiteral("large-picture"), i,
                       {picture.id, bytesText(picture.bytes.size()),
                        QStringLiteral("%1×%2").arg(size.width()).arg(size.height()),
                        bytesText(options.maxPictureBytes),
                        QString::number(options.maxPictureSide)},
                       QStringLiteral("scale-picture"));
        }
    }
}
