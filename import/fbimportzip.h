#ifndef FBIMPORTZIP_H
#define FBIMPORTZIP_H

#include <QBuffer>
#include <QCoreApplication>
#include <QStringList>

class QuaZip;

// A zip container (DOCX, ODT, EPUB) read in memory: entries are found by name and
// inflated into memory, never written to disk, so that no name inside (with "../" or
// an absolute path) ever becomes a path. Everything inflated from one archive counts
// against one limit, checked while inflating, so that a small archive cannot fill the
// memory however its entries claim their sizes.
class FbImportZip
{
    Q_DECLARE_TR_FUNCTIONS(FbImportZip)

public:
    static constexpr qint64 defaultLimit = 200 * 1024 * 1024;

    explicit FbImportZip(const QByteArray &data, qint64 limit = defaultLimit);
    ~FbImportZip();
    FbImportZip(const FbImportZip &) = delete;
    FbImportZip &operator=(const FbImportZip &) = delete;

    // False, with the reason in error(), when the bytes are no readable archive.
    bool isOpen() const { return m_open; }
    QString error() const { return m_error; }

    // The names of the entries, as the archive gives them.
    QStringList names() const { return m_names; }
    bool contains(const QString &name) const;

    // The inflated bytes of an entry; false, with the reason in error(), when it is not
    // there, is damaged or encrypted, or would pass the limit.
    bool read(const QString &name, QByteArray *data);
    // The same, empty when it cannot be read.
    QByteArray read(const QString &name);

    // `href` (percent-encoded, relative to the folder of the entry `base`) as an
    // entry name; empty when it leaves the archive or is no relative reference.
    static QString resolve(const QString &base, const QString &href);

private:
    QByteArray m_data;
    QBuffer m_buffer;
    QuaZip *m_zip;
    bool m_open = false;
    QString m_error;
    QStringList m_names;
    qint64 m_limit;
    qint64 m_inflated = 0;
};

#endif // FBIMPORTZIP_H
