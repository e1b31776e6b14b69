/*
 * Converts and shrinks pictures held as encoded bytes, and swaps a stored picture's bytes in a way
 * that can be undone. The conversions decode to a QImage and encode it anew; an empty array means
 * that no usable picture came out. The command takes finished bytes and keeps the former state
 * itself.
 */
#include "fbpicturefix.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

namespace {

QImage decode(const QByteArray &bytes, QByteArray *format = nullptr)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (format)
        *format = reader.format();
    return reader.read();
}

QByteArray encode(const QImage &image, const char *format, int quality = -1)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0)
        writer.setQuality(quality);
    if (!writer.write(image))
        return QByteArray();
    // Only bytes that decode again replace a picture.
    return decode(data).isNull() ? QByteArray() : data;
}

} // namespace

QByteArray FbPictureFix::toPng(const QByteArray &bytes)
{
    const QImage image = decode(bytes);
    return image.isNull() ? QByteArray() : encode(image, "png");
}

QSize FbPictureFix::scaledSize(const QByteArray &bytes, int maxSide)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || maxSide <= 0)
        return QSize();
    if (qMax(size.width(), size.height()) <= maxSide)
        return size;
    // 3000 by 2000 with a limit of 1500 gives 1500 by 1000. 5000 by 2 with a limit of 1000 would
    // come out with a height of 0, which expandedTo lifts to 1.
    return size.scaled(maxSide, maxSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QByteArray FbPictureFix::scaled(const QByteArray &bytes, int maxSide)
{
    QByteArray format;
    QImage image = decode(bytes, &format);
    const QSize size = scaledSize(bytes, maxSide);
    if (image.isNull() || !size.isValid())
        return QByteArray();
    // The size already has the right proportions, so they are not worked out again; a picture
    // within the limit is only encoded anew.
    if (size != image.size())
        image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (format == "jpeg" || format == "jpg")
        return encode(image, "jpeg", 85);
    return encode(image, "png");
}

// To be built before the store gets the new bytes: the old bytes and comments are read from it
// here.
FbPictureDataCmd::FbPictureDataCmd(FbStore *store, const QString &name, const QByteArray &data)
    : m_store(store)
    , m_name(name)
    , m_new(data)
{
    if (FbBinary *binary = store ? store->find(name) : nullptr) {
        m_old = binary->data();
        m_comments = binary->comments();
    }
}

void FbPictureDataCmd::redo()
{
    if (m_store)
        m_store->binary(m_name, m_new);
}

void FbPictureDataCmd::undo()
{
    if (!m_store)
        return;
    m_store->binary(m_name, m_old);
    for (const FbBinaryComment &comment : qAsConst(m_comments))
        m_store->binaryComment(m_name, comment.offset, comment.text);
}
