#ifndef FBTREEITEM_H
#define FBTREEITEM_H

#include <QList>
#include <QObject>
#include <QWebElement>

// One entry of the contents tree: a structural element of the editing page (a body,
// section, title, epigraph, picture ...) with the short text the tree shows for it.
// An item owns its children; it is never given a QObject parent.
class FbTreeItem : public QObject
{
public:
    explicit FbTreeItem(QWebElement element, FbTreeItem *parent = nullptr);
    ~FbTreeItem() override;

    // Recomputes the kind, the text and the body name from the element. A title adds
    // its text, followed by one space, to its parent's text.
    void init();

    // The element's plain text: its first 255 characters, white space simplified.
    QString title() const;
    // "<kind> text", or "<body name=notes> text" for a named body.
    QString text() const;
    QString name() const { return m_name; }

    QWebElement element() const { return m_element; }
    void setElement(QWebElement element) { m_element = element; }

    FbTreeItem *parent() const { return m_parent; }
    int childCount() const { return m_list.size(); }
    bool hasChildren() const { return !m_list.isEmpty(); }
    FbTreeItem *item(int row) const;
    int index(FbTreeItem *child) const { return m_list.indexOf(child); }

    void insert(FbTreeItem *child, int row);
    FbTreeItem *takeAt(int row);

    // The child item that stands for the element child reached from the first one in
    // `number` steps (no step for zero or less); null when no child item holds it.
    FbTreeItem *content(int number) const;

private:
    QList<FbTreeItem *> m_list;
    QWebElement m_element;
    QString m_name;
    QString m_text;
    QString m_body;
    FbTreeItem *m_parent;
};

#endif // FBTREEITEM_H
