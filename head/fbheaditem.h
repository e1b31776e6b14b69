#ifndef FBHEADITEM_H
#define FBHEADITEM_H

#include <QList>
#include <QObject>
#include <QWebElement>

class FbSchemaElement;

// One element of the book description in the page, as a node of the description tree.
// Values are read from the element each time they are asked for, so the item always
// shows what the page holds. Child items are the `fb:` elements and pictures below the
// element; paragraphs and other page elements in between are looked through.
class FbHeadItem : public QObject
{
    Q_OBJECT

public:
    explicit FbHeadItem(QWebElement element, FbHeadItem *parent = nullptr);

    // Cell texts: 0 the key "<name> title", 1 the value, 2 the extra value,
    // 3 the documentation of the schema declaration.
    QString data(int column) const;
    QString text() const;
    QString sub() const;

    // Write straight into the page, without undo.
    void setText(const QString &text);
    void setSub(const QString &text);

    // Where a kind keeps its value and its extra value: an attribute name, or an empty
    // string for the element's content. textAttribute() is empty for content kinds;
    // subAttribute() is a null string for kinds without an extra value.
    QString textAttribute() const;
    QString subAttribute() const;
    bool canEditSub() const;

    FbSchemaElement declaration() const;

    // Inserts a new element `name` and its item at the first place the schema allows
    // among this element's children: before the first child the schema puts after it.
    FbHeadItem *append(const QString &name);
    // The row the item of such a new element gets.
    int insertRow(const QString &name) const;
    // The names the schema allows as new children here: declared by the content and
    // not yet there as often as the content allows.
    QStringList allowedChildren() const;
    // Removes the child's element from the page and the child item.
    void remove(int row);
    // Deletes the child item only; the caller has dealt with the page.
    void takeItem(int row);
    // Deletes every child item, or rebuilds them from the page.
    void clear();
    void rebuild();

    FbHeadItem *parent() const { return m_parent; }
    int childCount() const { return m_list.size(); }
    FbHeadItem *item(int row) const;
    int index(FbHeadItem *child) const { return m_list.indexOf(child); }

    QWebElement element() const { return m_element; }
    QString name() const { return m_name; }

    // The value of the first child item with that name; empty when there is none.
    QString childText(const QString &name) const;

private:
    int rank(const QStringList &order, const QString &name) const;
    FbHeadItem *nextItem(const QString &name) const;
    void addChildren(const QWebElement &parent);
    QString elementText() const;

    QList<FbHeadItem *> m_list;
    QWebElement m_element;
    FbHeadItem *m_parent;
    QString m_name;
};

#endif // FBHEADITEM_H
