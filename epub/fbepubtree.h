#ifndef FBEPUBTREE_H
#define FBEPUBTREE_H

#include <QCoreApplication>
#include <QString>
#include <QVector>

#include <memory>

class QByteArray;
class QXmlStreamReader;

// An FB2 document as a tree of elements and text, read from the bytes the FB2 writer
// writes (or any well-formed FB2 file). Only what an export needs is kept: element names
// without their prefix (FB2 and XLink names never clash), attributes by local name, and
// text. The tree lives only while one export runs.
class FbEpubNode
{
public:
    // An element, or a run of text when `name` is empty.
    QString name;
    QString text;
    QVector<QPair<QString, QString>> attributes;
    std::vector<std::unique_ptr<FbEpubNode>> children;
    FbEpubNode *parent = nullptr;
    qint64 line = 0;

    bool isText() const { return name.isEmpty(); }
    QString attribute(const QString &local) const;
    // The first child element of that name, or null.
    const FbEpubNode *child(const QString &childName) const;
    // Every child element of that name.
    QVector<const FbEpubNode *> elements(const QString &childName = QString()) const;
    // The text of the element and everything inside it, white space folded to single
    // spaces and trimmed.
    QString plainText() const;
    // The same, through a path of child element names ("title-info/book-title").
    QString plainText(const QString &path) const;
    const FbEpubNode *find(const QString &path) const;
};

class FbEpubTree
{
    Q_DECLARE_TR_FUNCTIONS(FbEpubTree)

public:
    // Reads `fb2`; false, with the reason in errorString(), when it is not well-formed
    // XML or its root is not FictionBook. Bytes are decoded as their declaration says;
    // text is taken as it is, whatever its declaration names.
    bool read(const QByteArray &fb2);
    bool read(const QString &fb2);
    QString errorString() const { return m_error; }
    const FbEpubNode *root() const { return m_root.get(); }

    // Elements nested deeper than this are refused: the export recurses over the tree.
    static constexpr int maxDepth = 2000;

private:
    bool read(QXmlStreamReader &reader);

    std::unique_ptr<FbEpubNode> m_root;
    QString m_error;
};

#endif // FBEPUBTREE_H
