/*
 * Mirrors one page element as a tree entry and works out its kind and label. init() reads the
 * element anew, and a title also writes into its parent's label, so a parent must be initialised
 * before its children; the other way round it would wipe what the title added. insert() and
 * takeAt() change the items alone, not the page.
 */
#include "fbtreeitem.h"

#include <QUrl>

FbTreeItem::FbTreeItem(QWebElement element, FbTreeItem *parent)
    : m_element(element)
    , m_parent(parent)
{
    init();
}

FbTreeItem::~FbTreeItem()
{
    qDeleteAll(m_list);
}

void FbTreeItem::init()
{
    m_text.clear();
    m_body.clear();
    m_name = m_element.tagName().toLower();
    if (m_name.startsWith(QLatin1String("fb:")))
        m_name.remove(0, 3);
    // A subtitle as the reader writes it: a paragraph of that class.
    if (m_name == QLatin1String("p")
        && m_element.attribute(QStringLiteral("fb:class")) == QLatin1String("subtitle"))
        m_name = QStringLiteral("subtitle");

    if (m_name == QLatin1String("title")) {
        m_text = title();
        if (m_parent) {
            m_text += QLatin1Char(' ');
            m_parent->m_text += m_text;
        }
    } else if (m_name == QLatin1String("subtitle")) {
        m_text = title();
    } else if (m_name == QLatin1String("body")) {
        m_body = m_element.attribute(QStringLiteral("name"));
    } else if (m_name == QLatin1String("img")) {
        // The picture's src is "#" and the name of the binary.
        m_name = QStringLiteral("image");
        m_text = QUrl(m_element.attribute(QStringLiteral("src"))).fragment(QUrl::FullyDecoded);
    }
}

QString FbTreeItem::title() const
{
    return m_element.toPlainText().left(255).simplified();
}

QString FbTreeItem::text() const
{
    QString kind = m_name;
    if (!m_body.isEmpty())
        kind += QLatin1String(" name=") + m_body;
    return QStringLiteral("<%1> %2").arg(kind, m_text);
}

FbTreeItem *FbTreeItem::item(int row) const
{
    return row >= 0 && row < m_list.size() ? m_list.at(row) : nullptr;
}

void FbTreeItem::insert(FbTreeItem *child, int row)
{
    // Does not take the child out of a former parent. The caller does that first with takeAt(), or
    // two items would own and delete it.
    m_list.insert(row, child);
    child->m_parent = this;
}

FbTreeItem *FbTreeItem::takeAt(int row)
{
    return m_list.takeAt(row);
}

FbTreeItem *FbTreeItem::content(int number) const
{
    // Counts the page's elements, not the items: when an element without an item stands between
    // two sections, the second section is still number 2.
    QWebElement element = m_element.firstChild();
    for (int i = 0; i < number && !element.isNull(); ++i)
        element = element.nextSibling();
    if (element.isNull())
        return nullptr;
    for (FbTreeItem *child : m_list) {
        if (child->element() == element)
            return child;
    }
    return nullptr;
}
