/*
 * Keeps the binaries of a document as a list of objects, each with its bytes in a temporary file.
 * Bytes come in by two ways: binary() goes by name and replaces what that name held, while add()
 * goes by content and makes up a name only for bytes not yet held. Both write through
 * FbBinary::setData(), which settles size, type and, where none was set, the hash. Changes made
 * through the store to its list, names or contents end in changed(), emitted once the list is up
 * to date.
 */
#include "fbstore.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QImageReader>

static QString md5Base64(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toBase64());
}

FbBinary::FbBinary(const QString &name)
    : m_name(name)
    , m_size(0)
{ }

qint64 FbBinary::setData(const QByteArray &data)
{
    if (!open(QIODevice::ReadWrite))
        return m_size = 0;
    // A hash set beforehand is kept, so add(), which has already hashed these bytes, spares a
    // second digest; binary() clears it first to have it computed anew.
    if (m_hash.isEmpty())
        m_hash = md5Base64(data);
    // A reopened temporary file still holds the previous content.
    resize(0);
    m_size = write(data);
    // The type comes from the bytes, not from the name; the image reader needs a device, hence the
    // buffer.
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    m_type = QString::fromLatin1(QImageReader::imageFormat(&buffer));
    close();
    return m_size;
}

QByteArray FbBinary::data()
{
    if (!open(QIODevice::ReadWrite))
        return QByteArray();
    const QByteArray content = readAll();
    close();
    return content;
}

qint64 FbBinary::size() const
{
    return m_size;
}

FbStore::FbStore(QObject *parent)
    : QObject(parent)
{ }

FbStore::~FbStore()
{
    // Deletes what is still in the list; a binary handed out by take() stays with its caller.
    qDeleteAll(*this);
}

void FbStore::binary(const QString &name, const QByteArray &data)
{
    FbBinary *item = find(name);
    if (!item) {
        item = new FbBinary(name);
        append(item);
    }
    item->setHash(QString());
    item->setData(data);
    item->clearComments();
    emit changed();
}

void FbStore::binaryComment(const QString &name, int offset, const QString &text)
{
    if (FbBinary *item = find(name))
        item->addComment(offset, text);
}

QString FbStore::add(const QString &path, const QByteArray &data)
{
    const QString hash = md5Base64(data);
    const QString known = nameByHash(hash);
    if (!known.isEmpty())
        return known;
    const QString name = uniqueName(path);
    FbBinary *item = new FbBinary(name);
    item->setHash(hash);
    item->setData(data);
    append(item);
    emit changed();
    return name;
}

FbBinary *FbStore::find(const QString &name) const
{
    for (FbBinary *item : *this) {
        if (item->name() == name)
            return item;
    }
    return nullptr;
}

QByteArray FbStore::data(const QString &name) const
{
    FbBinary *item = find(name);
    return item ? item->data() : QByteArray();
}

bool FbStore::exists(const QString &name) const
{
    return find(name) != nullptr;
}

QString FbStore::nameByHash(const QString &hash) const
{
    for (FbBinary *item : *this) {
        if (item->hash() == hash)
            return item->name();
    }
    return QString();
}

QString FbStore::uniqueName(const QString &path) const
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (!exists(name))
        return name;
    // baseName() stops at the first dot and suffix() starts after the last: with "a.b.png" taken,
    // the candidates are "a(1).png", "a(2).png" and so on.
    const QString base = info.baseName();
    const QString suffix = info.suffix();
    for (int i = 1;; ++i) {
        const QString candidate = QStringLiteral("%1(%2).%3").arg(base, QString::number(i), suffix);
        if (!exists(candidate))
            return candidate;
    }
}

bool FbStore::rename(const QString &from, const QString &to)
{
    FbBinary *item = find(from);
    // Renaming a binary to its own name also gives false, since exists() finds the binary itself.
    if (!item || exists(to))
        return false;
    item->setName(to);
    emit changed();
    return true;
}

FbBinary *FbStore::take(const QString &name, int *row)
{
    FbBinary *item = find(name);
    if (!item)
        return nullptr;
    const int at = indexOf(item);
    removeAt(at);
    if (row)
        *row = at;
    emit changed();
    return item;
}

void FbStore::restore(FbBinary *binary, int row)
{
    if (!binary)
        return;
    // The list may have shrunk since take(): with 2 binaries left, row 5 becomes 2, the end.
    insert(qBound(0, row, count()), binary);
    emit changed();
}
