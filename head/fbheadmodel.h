#ifndef FBHEADMODEL_H
#define FBHEADMODEL_H

#include <QAbstractItemModel>
#include <QHash>
#include <QMap>
#include <QPixmap>
#include <QPointer>

class FbHeadItem;
class FbTextEdit;
class QMimeData;
class QUndoCommand;
class QWebPage;

// The book description of a page as a three-column tree: key, value, extra value.
// Edits go straight into the page's `fb:description` element, each as one step on the
// page's undo stack, so they can be undone and mark the document modified. When the
// stack moves for any other reason (an undo, an edit in the text view) the model
// reads the description again.
class FbHeadModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    FbHeadModel(FbTextEdit *view, QObject *parent = nullptr);
    FbHeadModel(QWebPage *page, QObject *parent = nullptr);
    ~FbHeadModel() override;

    FbHeadItem *item(const QModelIndex &index) const;

    QModelIndex index(int row, int column,
                      const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Inserts a new element `name` into the parent's element at the first place the
    // schema allows (one undo step); returns the new index, or an invalid one when the
    // parent has no item or the schema allows no such element there.
    QModelIndex append(const QModelIndex &parent, const QString &name);
    void remove(const QModelIndex &index);

    // Writes the fields of an author (element name to value) into its child elements:
    // an existing child gets the new value, a missing one is created at its place in
    // schema order, a child whose field is empty is removed. One undo step.
    bool setFields(const QModelIndex &index, const QMap<QString, QString> &fields);

    // Replaces the content of a rich-text element (annotation, history) by markup of
    // the page; one undo step. False when the index has no item.
    bool setMarkup(const QModelIndex &index, const QString &markup);

    // Makes `picture` the book's cover: the first picture of title-info's coverpage, which
    // is created at its schema place when the book has none. Each change is a step on
    // the page's stack (the caller groups them). False when the description has no place
    // for a cover.
    bool setCover(const QString &picture);
    // The picture the cover shows ("#name" taken off), or empty.
    QString cover() const;

    // Makes the picture file `path` the cover of the view's book in one undo step, or
    // says why not in `reason`. The pictures' library, which builds on this one,
    // registers it (FbCover::setFile); without one no file is taken.
    using CoverFileSetter = bool (*)(FbTextEdit *view, const QString &path, QString *reason);
    static void setCoverFileSetter(CoverFileSetter setter);

    // A picture file dropped on the cover's rows (coverpage, its pictures, or a
    // title-info without a coverpage) becomes the cover: one local file, read through
    // the image plug-ins. Anything else is refused with a status() note.
    QStringList mimeTypes() const override;
    Qt::DropActions supportedDropActions() const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

    // Whether the text is a valid XML element name without a prefix; nothing else may
    // reach the page as the name of a new element.
    static bool isElementName(const QString &name);

signals:
    void status(const QString &text);

private slots:
    void stackChanged();

private:
    void load();
    void push(QUndoCommand *command, const QString &text);
    QModelIndex indexOf(FbHeadItem *item, int column = 0) const;
    // The first child of `parent` named `name`, or an invalid index.
    QModelIndex childIndex(const QModelIndex &parent, const QString &name) const;
    QVariant thumbnail(FbHeadItem *item) const;
    // Whether a picture dropped on the row of `item` is meant for the cover.
    bool isCoverTarget(FbHeadItem *item) const;
    // The item a drop at (row, parent) lands on, or null.
    FbHeadItem *dropTarget(int row, const QModelIndex &parent) const;

    FbTextEdit *m_view;
    QPointer<QWebPage> m_page;
    FbHeadItem *m_root;
    bool m_pushing;
    // Thumbnails of cover pictures by name and content hash.
    mutable QHash<QString, QPixmap> m_thumbnails;
};

#endif // FBHEADMODEL_H
