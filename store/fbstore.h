#ifndef FBSTORE_H
#define FBSTORE_H

#include <QList>
#include <QObject>
#include <QTemporaryFile>
#include <QVector>

// A comment written inside the base64 text of a binary element: where it stood, as
// the number of base64 characters (padding included) before it, and its text. The
// writer puts it back after as many characters of the text it writes, which for the
// same bytes is the same place.
struct FbBinaryComment
{
    int offset;
    QString text;
};
using FbBinaryComments = QVector<FbBinaryComment>;

// One binary object of a document (in practice a picture): its bytes live in a
// temporary file in the system's temporary folder, removed when the object is
// destroyed. The name is the FB2 `id` the text refers to it by; the hash is the
// Base64 text of the MD5 digest of the content; the type is the image format the
// image reader detects in the bytes (empty when they are not a known image).
class FbBinary : public QTemporaryFile
{
public:
    explicit FbBinary(const QString &name);

    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    QString hash() const;
    QString type() const { return m_type; }

    // The content-type the book declared for the binary, kept as it stands; null when
    // it declared none or the bytes came from elsewhere (then the type its bytes show
    // is written, see mimeType()).
    QString contentType() const { return m_contentType; }
    void setContentType(const QString &type) { m_contentType = type; }
    // The MIME type of `data` as a picture ("image/png", "image/svg+xml"), or empty.
    static QString mimeType(const QByteArray &data);

    // The binary's text in the book when it is not valid base64: kept exactly, to be
    // written back as it stood, while the content is empty (the panel shows the
    // picture as unreadable). Null for every binary that decoded.
    QString brokenText() const { return m_brokenText; }
    void setBrokenText(const QString &text) { m_brokenText = text; }
    bool isBroken() const { return !m_brokenText.isNull(); }

    // Sets the hash of the content; an empty hash has it computed when asked for.
    void setHash(const QString &hash) { m_hash = hash; }

    // Replaces the content; returns the number of bytes written. The declared type and
    // a broken text belong to the old content and go with it.
    qint64 setData(const QByteArray &data);
    QByteArray data();

    // The image format of `data` as the image reader names it ("jpeg", "png"...), or
    // empty when it is not a known image.
    static QByteArray imageFormat(const QByteArray &data);

    // The size of the content as the last setData() wrote it.
    qint64 size() const override;

    // The comments of the book inside this binary's base64 text, in order.
    const FbBinaryComments &comments() const { return m_comments; }
    void addComment(int offset, const QString &text) { m_comments.append({offset, text}); }
    void clearComments() { m_comments.clear(); }

private:
    QString m_name;
    mutable QString m_hash;
    QString m_type;
    QString m_contentType;
    QString m_brokenText;
    qint64 m_size;
    FbBinaryComments m_comments;
};

// The binaries of one document, in order of first insertion. The store owns them;
// names are unique (compared exactly), and add() never keeps the same bytes twice.
// Lookups scan from the front and take the first exact match.
class FbStore : public QObject, public QList<FbBinary *>
{
    Q_OBJECT

public:
    explicit FbStore(QObject *parent = nullptr);
    ~FbStore() override;

    // Stores bytes that come from outside the document (a picture file, an external
    // image source) and returns the name they are kept under: the name of a binary
    // with the same content when there is one, otherwise a fresh one from `path`.
    QString add(const QString &path, const QByteArray &data);

    FbBinary *find(const QString &name) const;
    QByteArray data(const QString &name) const;
    bool exists(const QString &name) const;
    QString nameByHash(const QString &hash) const;

    // The file name of `path` when no binary has it, otherwise the first free
    // "base(n).suffix" with n counting from 1.
    QString uniqueName(const QString &path) const;

    // Gives a binary another name; false when there is none called `from` or another
    // one is already called `to`.
    bool rename(const QString &from, const QString &to);
    // Takes a binary out of the store, for the caller to own, and tells where it stood;
    // null when there is none of that name.
    FbBinary *take(const QString &name, int *row = nullptr);
    // Puts a taken binary back at its place.
    void restore(FbBinary *binary, int row);

signals:
    // A binary was added, renamed, taken out or put back, or its content replaced.
    void changed();

public slots:
    // Keeps `data` under `name`, replacing the content of a binary of that name in
    // its place in the list. The reader sends every FB2 binary here. New content
    // drops the comments the old content had.
    void binary(const QString &name, const QByteArray &data);
    // Keeps a comment that stood inside the base64 text of the binary `name`, which
    // the reader sends right after the binary itself.
    void binaryComment(const QString &name, int offset, const QString &text);
    // The content-type the book declared for the binary `name`, and the text of one
    // that is not valid base64; the reader sends them right after the binary.
    void binaryContentType(const QString &name, const QString &type);
    void binaryText(const QString &name, const QString &text);
};

#endif // FBSTORE_H
