/*
 * Unpacks single entries of a zip archive held in memory, with one limit on the bytes unpacked
 * over the object's whole life. The constructor opens the archive and lists its names, read()
 * checks and inflates an entry, and resolve() turns a link inside one entry into the name of
 * another. A failure leaves its reason in m_error.
 */
#include "fbimportzip.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>

#include <QDir>
#include <QUrl>

FbImportZip::FbImportZip(const QByteArray &data, qint64 limit)
    : m_data(data)
    , m_zip(nullptr)
    , m_limit(limit)
{
    // QBuffer points at m_data rather than copying it, so m_data must stay unchanged while the
    // archive is open.
    m_buffer.setBuffer(&m_data);
    m_buffer.open(QIODevice::ReadOnly);
    // The mark of a first entry, so a zip without entries is refused too.
    if (!m_data.startsWith("PK\x03\x04")) {
        m_error = tr("it is not a zip archive");
        return;
    }
    m_zip = new QuaZip(&m_buffer);
    if (!m_zip->open(QuaZip::mdUnzip)) {
        m_error = tr("the zip archive is damaged (QuaZip error %1)").arg(m_zip->getZipError());
        return;
    }
    m_names = m_zip->getFileNameList();
    m_open = true;
}

FbImportZip::~FbImportZip()
{
    if (m_zip)
        m_zip->close();
    delete m_zip;
}

bool FbImportZip::contains(const QString &name) const
{
    return m_names.contains(name);
}

bool FbImportZip::read(const QString &name, QByteArray *data)
{
    data->clear();
    if (!m_open || !m_names.contains(name)) {
        m_error = tr("the archive has no entry %1").arg(name);
        return false;
    }
    // Selects the entry that both the info and the QuaZipFile below work on.
    if (!m_zip->setCurrentFile(name)) {
        m_error = tr("the entry %1 cannot be found").arg(name);
        return false;
    }
    QuaZipFileInfo64 info;
    if (m_zip->getCurrentFileInfo(&info)) {
        // Bit 0 of a zip entry's flags marks encryption.
        if (info.flags & 1) {
            m_error = tr("the entry %1 is encrypted").arg(name);
            return false;
        }
        // Refuses by the claimed size before unpacking: with a limit of 100 MB and 90 MB already
        // out, an entry of 20 MB fails. An entry read twice counts twice.
        if (qint64(info.uncompressedSize) > m_limit - m_inflated) {
            m_error = tr("the archive unpacks to more than %1 MB").arg(m_limit / (1024 * 1024));
            return false;
        }
    }
    QuaZipFile file(m_zip);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = tr("the entry %1 cannot be unpacked (QuaZip error %2)")
                          .arg(name)
                          .arg(file.getZipError());
        return false;
    }
    // The claimed size may lie: the bytes are counted as they come.
    char chunk[65536];
    for (;;) {
        const qint64 got = file.read(chunk, sizeof chunk);
        if (got < 0) {
            m_error = tr("the entry %1 is damaged").arg(name);
            data->clear();
            return false;
        }
        if (got == 0)
            break;
        m_inflated += got;
        if (m_inflated > m_limit) {
            m_error = tr("the archive unpacks to more than %1 MB").arg(m_limit / (1024 * 1024));
            data->clear();
            return false;
        }
        data->append(chunk, int(got));
    }
    // A wrong checksum shows up only on closing, so the error is asked for afterwards and the
    // bytes are dropped.
    file.close();
    if (file.getZipError() != 0) {
        m_error = tr("the entry %1 is damaged (QuaZip error %2)").arg(name).arg(file.getZipError());
        data->clear();
        return false;
    }
    return true;
}

QByteArray FbImportZip::read(const QString &name)
{
    // An empty result means a failure or an empty entry; the other read() tells them apart.
    QByteArray data;
    read(name, &data);
    return data;
}

QString FbImportZip::resolve(const QString &base, const QString &href)
{
    const QUrl url(href);
    if (!url.isValid() || !url.scheme().isEmpty() || !url.host().isEmpty())
        return QString();
    // Decoded, because "my%20map.png" in a link names the entry "my map.png".
    const QString path = url.path(QUrl::FullyDecoded);
    // A bare "#note" points into the entry itself.
    if (path.isEmpty())
        return base;
    if (path.startsWith(QLatin1Char('/')))
        return QString();
    const int slash = base.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash >= 0 ? base.left(slash + 1) : QString();
    // From "text/ch1.xhtml", "../img/a.png" gives "img/a.png", while "../../a.png" climbs out of
    // the archive and gives an empty name.
    const QString clean = QDir::cleanPath(folder + path);
    if (clean.startsWith(QLatin1String("../")) || clean == QLatin1String("..")
        || clean.startsWith(QLatin1Char('/')))
        return QString();
    return clean;
}
