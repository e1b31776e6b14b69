#include "fbepubwriter.h"

#include "fbepubpackage.h"
#include "fbepubplan.h"
#include "fbepubtree.h"
#include "fbepubxhtml.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>
#include <zlib.h>

namespace {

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

    QList<QPair<QString, QByteArray>> files;
    const QString dir = QStringLiteral("OEBPS/");
    files.append({ QStringLiteral("META-INF/container.xml"), FbEpubPackage::container() });
    if (plan.cover())
        files.append({ dir + QStringLiteral("cover.xhtml"), package.coverPage(xhtml) });
    for (int i = 0; i < plan.chunks().size(); ++i)
        files.append({ dir + plan.chunks().at(i).fileName, xhtml.chunk(i) });
    files.append({ dir + QStringLiteral("nav.xhtml"), package.nav(xhtml) });
    files.append({ dir + QStringLiteral("toc.ncx"), package.ncx() });
    files.append({ dir + QStringLiteral("style.css"), styleSheet() });
    for (const FbEpubPlan::Picture &picture : plan.pictures())
        files.append({ dir + picture.href, picture.data });
    files.append({ QLatin1String(FbEpubPackage::packagePath), package.opf() });

    m_messages = plan.messages() + xhtml.messages();
    m_messages.removeDuplicates();

    epub->clear();
    QBuffer buffer(epub);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdCreate)) {
        m_error = tr("The EPUB archive cannot be made (QuaZip error %1).").arg(zip.getZipError());
        return false;
    }
    const QDateTime now = QDateTime::currentDateTime();
    auto add = [&](const QString &name, const QByteArray &data, bool stored) {
        QuaZipFile entry(&zip);
        QuaZipNewInfo info(name);
        info.dateTime = now;
        if (!entry.open(QIODevice::WriteOnly, info, nullptr, 0, stored ? 0 : Z_DEFLATED,
                        stored ? 0 : Z_BEST_COMPRESSION))
            return false;
        const bool ok = entry.write(data) == data.size();
        entry.close();
        return ok && entry.getZipError() == ZIP_OK;
    };
    // Readers find the type of the archive in its first entry, stored uncompressed.
    bool ok = add(QStringLiteral("mimetype"), QByteArrayLiteral("application/epub+zip"), true);
    for (const auto &file : files)
        ok = ok && add(file.first, file.second, false);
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
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(epub) != epub.size() || !file.commit()) {
        m_error = tr("%1: %2").arg(fileName, file.errorString());
        return false;
    }
    return true;
}
