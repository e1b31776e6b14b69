/*
 * Keeps a document's binaries as temporary files, with their names, hashes and types in memory;
 * each access to the content opens the file and closes it again. The store is itself the list of
 * pointers and is searched from the front by name or hash. For a given name binary() must come
 * first: the slots for comments, declared type and broken text act only on an existing entry, and
 * new content wipes what they set. Adding, renaming, taking out or restoring an entry emits
 * changed() once the list is in its new state.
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

// The result is cached in a mutable member. setData() does not reset it, so whoever replaces the
// content must also call setHash().
QString FbBinary::hash() const
{
    // Computed when first asked for: most binaries are only read and written again.
    if (m_hash.isEmpty())
        m_hash = md5Base64(const_cast<FbBinary *>(this)->data());
    return m_hash;
}

qint64 FbBinary::setData(const QByteArray &data)
{
    if (!open(QIODevice::ReadWrite))
        return m_size = 0;
    // A reopened temporary file still holds the previous content.
    resize(0);
    m_size = write(data);
    m_type = QString::fromLatin1(imageFormat(data));
    m_contentType.clear();
    // clear() leaves the string null, not just empty, which is what isBroken() tests.
    m_brokenText.clear();
    close();
    return m_size;
}

QByteArray FbBinary::imageFormat(const QByteArray &data)
{
    // The formats of nearly every book's pictures, by the signatures their image
    // handlers look for; anything else is left to the image reader's plugins, which
    // are loaded only then.
    if (data.startsWith("\xFF\xD8"))
        return QByteArrayLiteral("jpeg");
    if (data.startsWith("\x89PNG\r\n\x1A\n"))
        return QByteArrayLiteral("png");
    if (data.startsWith("GIF87a") || data.startsWith("GIF89a"))
        return QByteArrayLiteral("gif");
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader::imageFormat(&buffer);
}

QString FbBinary::mimeType(const QByteArray &data)
{
    const QByteArray format = imageFormat(data);
    // Unrecognised bytes give a null string instead of a bare "image/".
    if (format.isEmpty())
        return QString();
    // The image reader's format names that are not the subtype of the registered type.
    if (format == "svg" || format == "svgz")
        return QStringLiteral("image/svg+xml");
    if (format == "ico" || format == "cur")
        return QStringLiteral("image/x-icon");
    return QStringLiteral("image/") + QString::fromLatin1(format);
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

// The list holds plain pointers, so the entries are deleted here, and their files with them. A
// binary handed out by take() is no longer in the list and stays with its caller.
FbStore::~FbStore()
{
    qDeleteAll(*this);
}

// Equal bytes under two names stay two entries, unlike in add(), since the text may refer to
// either name.
void FbStore::binary(const QString &name, const QByteArray &data)
{
    FbBinary *item = find(name);
    if (!item) {
        item = new FbBinary(name);
        append(item);
    }
    // Drops the hash of the old content; hash() computes the new one if asked.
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

void FbStore::binaryContentType(const QString &name, const QString &type)
{
    if (FbBinary *item = find(name))
        item->setContentType(type);
}

void FbStore::binaryText(const QString &name, const QString &text)
{
    if (FbBinary *item = find(name)) {
        item->setBrokenText(text);
        emit changed();
    }
}

QString FbStore::add(const QString &path, const QByteArray &data)
{
    const QString hash = md5Base64(data);
    // The first such search reads every file up to the match whose hash is not yet cached.
    const QString known = nameByHash(hash);
    if (!known.isEmpty())
        return known;
    const QString name = uniqueName(path);
    FbBinary *item = new FbBinary(name);
    // Already computed for the search, so the file need not be read again for it.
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
    // baseName() stops at the first dot and suffix() starts after the last: when "a.b.png" is
    // taken, the first candidate is "a(1).png".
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
    // Renaming a binary to its present name also returns false, as that name exists.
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
    // The row is found before removal, so that restore() can use it; `row` is left untouched when
    // nothing is found.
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
    // The list may have changed since take(), so the row is clamped: row 5 in a list of 3 appends
    // at 3. The store owns the binary again.
    insert(qBound(0, row, count()), binary);
    emit changed();
}
