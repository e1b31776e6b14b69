#ifndef FBIMGSCOMMANDS_H
#define FBIMGSCOMMANDS_H

#include <QList>
#include <QPair>
#include <QPointer>
#include <QStringList>
#include <QUndoCommand>
#include <QVector>
#include <QWebElement>

class FbBinary;
class FbStore;
class FbTextPage;

// Undoable edits of a document's pictures, pushed on the page's undo stack.

// The elements of the page that refer to the picture `name`: pictures by their `src`,
// links by their `href`, each with the attribute that names it.
QList<QPair<QWebElement, QString>> fbPictureReferences(FbTextPage *page, const QString &name);

// Whether the text is a valid id for a picture (an XML name without a colon).
bool fbIsPictureId(const QString &name);

// Renames a picture of the store, and every reference of the page follows.
class FbImgRenameCmd : public QUndoCommand
{
public:
    FbImgRenameCmd(FbTextPage *page, const QString &from, const QString &to);
    void redo() override;
    void undo() override;

private:
    void apply(const QString &from, const QString &to);

    QPointer<FbStore> m_store;
    QList<QPair<QWebElement, QString>> m_references;
    QString m_from;
    QString m_to;
};

// Takes a picture no element refers to out of the store; undo puts it back.
class FbImgDeleteCmd : public QUndoCommand
{
public:
    FbImgDeleteCmd(FbTextPage *page, const QString &name);
    ~FbImgDeleteCmd() override;
    void redo() override;
    void undo() override;

private:
    QPointer<FbStore> m_store;
    QString m_name;
    FbBinary *m_binary; // owned while it is out of the store
    int m_row;
};

// Replaces the content of a picture (converted or scaled), and gives it another name
// when `to` differs, every reference of the page following; undo gives back the bytes,
// the name and the comments the picture had.
class FbImgReplaceCmd : public QUndoCommand
{
public:
    FbImgReplaceCmd(FbTextPage *page, const QString &name, const QByteArray &data,
                    const QString &to, const QString &text);
    ~FbImgReplaceCmd() override;
    void redo() override;
    void undo() override;

private:
    void setContent(const QByteArray &data);
    // Pictures shown in the page are fetched again, with their new content.
    void reloadPictures(const QString &name);

    QPointer<FbStore> m_store;
    QPointer<FbTextPage> m_page;
    QString m_name;
    QString m_to;
    QByteArray m_old;
    QByteArray m_new;
    QVector<QPair<int, QString>> m_comments;
    // The content-type the book declared for the old content (null: none); undo gives it
    // back with the bytes.
    QString m_oldType;
    FbImgRenameCmd *m_rename = nullptr;
};

// The http(s) sources of the page's pictures, each once, in order of first use.
QStringList fbRemotePictures(FbTextPage *page);

// Puts downloaded pictures into the store and points the page's pictures that showed
// their URL at them; undo gives those pictures their URL back and takes out what was
// new to the store.
class FbImgEmbedCmd : public QUndoCommand
{
public:
    // Each picture is its source URL and its bytes.
    FbImgEmbedCmd(FbTextPage *page, const QVector<QPair<QString, QByteArray>> &pictures);
    ~FbImgEmbedCmd() override;
    void redo() override;
    void undo() override;

private:
    struct Picture
    {
        QString url;
        QByteArray data;
        QList<QWebElement> images;
        QString name;
        FbBinary *taken = nullptr; // a binary new to the store, owned while undone
        int row = 0;
        bool added = false;
    };

    QPointer<FbStore> m_store;
    QVector<Picture> m_pictures;
    bool m_done = false;
};

#endif // FBIMGSCOMMANDS_H
