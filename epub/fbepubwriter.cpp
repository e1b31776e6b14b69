/*
 * Turns an FB2 tree into the bytes of an EPUB archive and, on request, saves them to disk. The
 * plan comes first and fixes names and order; the text files are then written from it in parallel,
 * gathered in chunk order on the calling thread, deflated in parallel and added to the ZIP one by
 * one. The overloads that take bytes parse them and pass the tree on, and write() goes through
 * convert(), whose error and messages it keeps.
 */
#include "fbepubwriter.h"

#include "fbepubpackage.h"
#include "fbepubplan.h"
#include "fbepubtree.h"
#include "fbepubxhtml.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>
#include <QtConcurrent>

#include <functional>
#include <numeric>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>
#include <zlib.h>

namespace {

// An entry deflated ahead of writing, so that the entries of a book are compressed on
// every core at once and then written as they are.
struct Packed
{
    QByteArray data;
    quint32 crc = 0;
    bool ok = false;
};

Packed deflateRaw(const QByteArray &data)
{
    Packed packed;
    z_stream stream {};
    // Negative window bits make zlib write a bare deflate stream without its own header and
    // checksum, the form a ZIP entry holds.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8,
                     Z_DEFAULT_STRATEGY)
        != Z_OK)
        return packed;
    // deflateBound() gives the largest size the result can have, so one deflate() call with
    // Z_FINISH is enough; the array is cut to the real length afterwards.
    packed.data.resize(int(deflateBound(&stream, uLong(data.size()))));
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(packed.data.data());
    stream.avail_out = uInt(packed.data.size());
    packed.ok = deflate(&stream, Z_FINISH) == Z_STREAM_END;
    packed.data.resize(int(stream.total_out));
    deflateEnd(&stream);
    // ZIP records the checksum of the uncompressed bytes, hence `data` and not `packed.data`.
    packed.crc = quint32(crc32(0L, reinterpret_cast<const Bytef *>(data.constData()),
                               uInt(data.size())));
    return packed;
}

// Pictures of these kinds are compressed already: they are stored as they are.
bool isCompressed(const QString &name)
{
    return name.endsWith(QLatin1String(".jpg")) || name.endsWith(QLatin1String(".png"))
            || name.endsWith(QLatin1String(".gif"));
}

QByteArray styleSheet()
{
    QFile file(QStringLiteral(":/epub/style.css"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

bool FbEpubWriter::convert(const QByteArray &fb2, QByteArray *epub)
{
    FbEpubTree tree;
    if (!tree.read(fb2)) {
        // The overload for trees, which resets the messages, is not reached on this path, so those
        // of an earlier book are cleared here.
        m_error = tree.errorString();
        m_messages.clear();
        return false;
    }
    return convert(tree, epub);
}

bool FbEpubWriter::convert(const FbEpubTree &tree, QByteArray *epub)
{
    m_error.clear();
    m_messages.clear();
    if (!tree.root()) {
        m_error = tr("The book has not been read.");
        return false;
    }
    const FbEpubPlan plan(tree.root());
    FbEpubXhtml xhtml(plan);
    const FbEpubPackage package(plan, m_modified.isValid() ? m_modified
                                                           : QDateTime::currentDateTimeUtc());

    // The text files are written, and every file deflated, on all cores at once: each
    // chunk has a writer of its own, and the plan is only read meanwhile.
    QVector<int> chunks(plan.chunks().size());
    // The chunks are mapped by index, and blockingMapped() keeps the order of its input, so
    // texts.at(i) belongs to plan.chunks().at(i).
    std::iota(chunks.begin(), chunks.end(), 0);
    struct Written
    {
        QByteArray data;
        QStringList messages;
    };
    const std::function<Written(int)> write = [&plan](int index) {
        FbEpubXhtml writer(plan);
        Written written;
        written.data = writer.chunk(index);
        written.messages = writer.messages();
        return written;
    };
    const QVector<Written> texts = QtConcurrent::blockingMapped<QVector<Written>>(chunks, write);

    QList<QPair<QString, QByteArray>> files;
    const QString dir = QStringLiteral("OEBPS/");
    files.append({ QStringLiteral("META-INF/container.xml"), FbEpubPackage::container() });
    if (plan.cover())
        files.append({ dir + QStringLiteral("cover.xhtml"), package.coverPage(xhtml) });
    m_messages = plan.messages();
    // Messages are merged here, after the parallel part, so m_messages needs no lock and their
    // order follows the book.
    for (int i = 0; i < texts.size(); ++i) {
        files.append({ dir + plan.chunks().at(i).fileName, texts.at(i).data });
        m_messages += texts.at(i).messages;
    }
    files.append({ dir + QStringLiteral("nav.xhtml"), package.nav(xhtml) });
    files.append({ dir + QStringLiteral("toc.ncx"), package.ncx() });
    files.append({ dir + QStringLiteral("style.css"), styleSheet() });
    for (const FbEpubPlan::Picture &picture : plan.pictures())
        files.append({ dir + picture.href, picture.data });
    files.append({ QLatin1String(FbEpubPackage::packagePath), package.opf() });
    m_messages.removeDuplicates();

    // From here on a failure can leave `epub` empty or holding part of an archive, so callers must
    // go by the return value.
    epub->clear();
    QBuffer buffer(epub);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdCreate)) {
        m_error = tr("The EPUB archive cannot be made (QuaZip error %1).").arg(zip.getZipError());
        return false;
    }
    // A picture that is compressed already gets an empty placeholder, so that packed.at(i) still
    // matches files.at(i). If file 3 is a JPEG, packed.at(3) exists but is not used: the loop
    // below stores file.second instead.
    QVector<QByteArray> payloads;
    for (const auto &file : files)
        payloads.append(isCompressed(file.first) ? QByteArray() : file.second);
    const QVector<Packed> packed = QtConcurrent::blockingMapped(payloads, deflateRaw);
    const QDateTime now = QDateTime::currentDateTime();
    // Method 0 and level 0 store the bytes without compression.
    auto store = [&](const QString &name, const QByteArray &data) {
        QuaZipFile entry(&zip);
        QuaZipNewInfo info(name);
        info.dateTime = now;
        if (!entry.open(QIODevice::WriteOnly, info, nullptr, 0, 0, 0))
            return false;
        const bool ok = entry.write(data) == data.size();
        entry.close();
        return ok && entry.getZipError() == ZIP_OK;
    };
    // The last argument of open() selects raw mode: QuaZip copies the bytes as they are and cannot
    // work out the checksum and original size itself, so both are supplied.
    auto addPacked = [&](const QString &name, const QByteArray &data, const Packed &deflated) {
        if (!deflated.ok)
            return false;
        QuaZipFile entry(&zip);
        QuaZipNewInfo info(name);
        info.dateTime = now;
        info.uncompressedSize = ulong(data.size());
        if (!entry.open(QIODevice::WriteOnly, info, nullptr, deflated.crc, Z_DEFLATED,
                        Z_DEFAULT_COMPRESSION, true))
            return false;
        const bool ok = entry.write(deflated.data) == deflated.data.size();
        entry.close();
        return ok && entry.getZipError() == ZIP_OK;
    };
    // Readers find the type of the archive in its first entry, stored uncompressed.
    bool ok = store(QStringLiteral("mimetype"), QByteArrayLiteral("application/epub+zip"));
    for (int i = 0; i < files.size() && ok; ++i) {
        const auto &file = files.at(i);
        ok = isCompressed(file.first) ? store(file.first, file.second)
                                      : addPacked(file.first, file.second, packed.at(i));
    }
    // Closing writes the central directory, without which the archive cannot be read, so the error
    // is looked at only afterwards.
    zip.close();
    if (!ok || zip.getZipError() != ZIP_OK) {
        m_error = tr("The EPUB archive cannot be written (QuaZip error %1).").arg(zip.getZipError());
        return false;
    }
    return true;
}

bool FbEpubWriter::write(const QByteArray &fb2, const QString &fileName)
{
    FbEpubTree tree;
    if (!tree.read(fb2)) {
        m_error = tree.errorString();
        m_messages.clear();
        return false;
    }
    return write(tree, fileName);
}

bool FbEpubWriter::write(const FbEpubTree &tree, const QString &fileName)
{
    QByteArray epub;
    if (!convert(tree, &epub))
        return false;
    // QSaveFile writes to a temporary file and commit() renames it over the target. On an early
    // return nothing is committed and an existing file keeps its content.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(epub) != epub.size() || !file.commit()) {
        m_error = tr("%1: %2").arg(fileName, file.errorString());
        return false;
    }
    return true;
}
