#include "fbheaditem.h"

#include "fbschemaelement.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// Rich-text elements: their paragraphs are part of their value, not child items.
bool isRichText(const QString &name)
{
    return name == QLatin1String("annotation") || name == QLatin1String("history");
}

QString withoutSpaces(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("\\s+")));
    return text;
}

// The text of an element, with its block children (the paragraphs, poems and cites of
// an annotation) separated by spaces. The page hides the description, and the plain
// text of a hidden element runs its paragraphs together. An element with text of its
// own besides its children (a paragraph with inline formatting) is taken as a whole.
QString blockText(const QWebElement &element)
{
    const QString whole = element.toPlainText();
    if (element.tagName() == QLatin1String("P"))
        return whole.simplified();
    QStringList parts;
    QString children;
    for (QWebElement child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
        children += child.toPlainText();
        const QString text = blockText(child);
        if (!text.isEmpty())
            parts.append(text);
    }
    // White space between blocks is not text of the element's own.
    if (parts.isEmpty() || withoutSpaces(children) != withoutSpaces(whole))
        return whole.simplified();
    return parts.join(QLatin1Char(' '));
}

} // namespace

FbHeadItem::FbHeadItem(QWebElement element, FbHeadItem *parent)
    : QObject(parent)
    , m_element(element)
    , m_parent(parent)
{
    m_name = element.tagName().toLower();
    if (m_name.startsWith(QLatin1String("fb:"))) {
        m_name = m_name.mid(3);
        if (isRichText(m_name))
            return;
    } else if (m_name == QLatin1String("img")) {
        m_name = QStringLiteral("image");
    }
    addChildren(m_element);
}

void FbHeadItem::addChildren(const QWebElement &parent)
{
    for (QWebElement child = parent.firstChild(); !child.isNull(); child = child.nextSibling()) {
        const QString tag = child.tagName().toLower();
        if (tag.startsWith(QLatin1String("fb:")) || tag == QLatin1String("img"))
            m_list.append(new FbHeadItem(child, this));
        else
            addChildren(child);
    }
}

void FbHeadItem::clear()
{
    qDeleteAll(m_list);
    m_list.clear();
}

void FbHeadItem::rebuild()
{
    clear();
    if (!isRichText(m_name))
        addChildren(m_element);
}

FbHeadItem *FbHeadItem::item(int row) const
{
    return row >= 0 && row < m_list.size() ? m_list.at(row) : nullptr;
}

QString FbHeadItem::data(int column) const
{
    switch (column) {
    case 0:
        return QStringLiteral("<%1> %2").arg(m_name, FbSchemaElement::title(m_name));
    case 1:
        return text();
    case 2:
        return sub();
    case 3:
        return declaration().documentation();
    default:
        return QString();
    }
}

QString FbHeadItem::elementText() const
{
    if (!m_list.isEmpty())
        return QString();
    return blockText(m_element);
}

QString FbHeadItem::childText(const QString &name) const
{
    for (FbHeadItem *child : m_list) {
        if (child->m_name == name)
            return child->text();
    }
    return QString();
}

QString FbHeadItem::text() const
{
    if (m_name == QLatin1String("author")) {
        const QStringList parts{childText(QStringLiteral("last-name")),
                                childText(QStringLiteral("first-name")),
                                childText(QStringLiteral("middle-name"))};
        return parts.join(QLatin1Char(' ')).simplified();
    }
    if (m_name == QLatin1String("coverpage")) {
        QStringList images;
        for (FbHeadItem *child : m_list) {
            if (child->m_name == QLatin1String("image"))
                images.append(child->text());
        }
        return images.join(QStringLiteral(", "));
    }
    const QString attr = textAttribute();
    return attr.isEmpty() ? elementText() : m_element.attribute(attr);
}

QString FbHeadItem::sub() const
{
    const QString attr = subAttribute();
    return attr.isNull() ? QString() : m_element.attribute(attr);
}

QString FbHeadItem::textAttribute() const
{
    if (m_name == QLatin1String("sequence"))
        return QStringLiteral("name");
    if (m_name == QLatin1String("image"))
        return QStringLiteral("src");
    return QString();
}

QString FbHeadItem::subAttribute() const
{
    if (m_name == QLatin1String("genre"))
        return QStringLiteral("match");
    if (m_name == QLatin1String("date"))
        return QStringLiteral("value");
    if (m_name == QLatin1String("sequence"))
        return QStringLiteral("number");
    return QString();
}

bool FbHeadItem::canEditSub() const
{
    return !subAttribute().isNull();
}

void FbHeadItem::setText(const QString &text)
{
    const QString attr = textAttribute();
    if (attr.isEmpty())
        m_element.setPlainText(text);
    else
        m_element.setAttribute(attr, text);
}

void FbHeadItem::setSub(const QString &text)
{
    // The extra values are optional typed attributes (a date, a number, a percentage):
    // an empty one is left out rather than written as an invalid empty value.
    const QString attr = subAttribute();
    if (attr.isNull())
        return;
    if (text.isEmpty())
        m_element.removeAttribute(attr);
    else
        m_element.setAttribute(attr, text);
}

FbSchemaElement FbHeadItem::declaration() const
{
    if (!m_parent)
        return FbSchemaElement().element(m_name);
    return m_parent->declaration().element(m_name);
}

QStringList FbHeadItem::allowedChildren() const
{
    const FbSchemaElement schema = declaration();
    QStringList names;
    schema.childNames(names);
    QStringList result;
    for (const QString &name : qAsConst(names)) {
        const int max = schema.maxOccurs(name);
        int count = 0;
        for (FbHeadItem *child : m_list)
            count += child->m_name == name ? 1 : 0;
        if (max < 0 || count < max)
            result.append(name);
    }
    return result;
}

FbHeadItem *FbHeadItem::nextItem(const QString &name) const
{
    QStringList order;
    declaration().childNames(order);
    const int own = order.indexOf(name);
    if (own < 0)
        return nullptr;
    for (FbHeadItem *child : m_list) {
        if (order.indexOf(child->m_name) > own)
            return child;
    }
    return nullptr;
}

int FbHeadItem::insertRow(const QString &name) const
{
    FbHeadItem *next = nextItem(name);
    return next ? m_list.indexOf(next) : m_list.size();
}

FbHeadItem *FbHeadItem::append(const QString &name)
{
    // A picture of the cover is an image of the page, as the reader makes it. Other
    // elements get the attributes the schema requires (a sequence's name, an output's
    // mode), so that a new element leaves the book valid.
    QString markup;
    if (name == QLatin1String("image")) {
        markup = QStringLiteral("<img src=\"\">");
    } else {
        QString attributes;
        const auto required = declaration().element(name).requiredAttributes();
        for (const auto &attribute : required)
            attributes += QStringLiteral(" %1=\"%2\"")
                                  .arg(attribute.first, attribute.second.toHtmlEscaped());
        markup = QStringLiteral("<fb:%1%2></fb:%1>").arg(name, attributes);
    }
    FbHeadItem *next = nextItem(name);
    QWebElement element;
    if (next) {
        next->m_element.prependOutside(markup);
        element = next->m_element.previousSibling();
    } else {
        m_element.appendInside(markup);
        element = m_element.lastChild();
    }
    // Give a new rich-text element one empty paragraph to type into.
    if (isRichText(name))
        element.appendInside(QStringLiteral("<p><br></p>"));
    FbHeadItem *child = new FbHeadItem(element, this);
    m_list.insert(next ? m_list.indexOf(next) : m_list.size(), child);
    return child;
}

void FbHeadItem::remove(int row)
{
    FbHeadItem *child = item(row);
    if (!child)
        return;
    child->m_element.removeFromDocument();
    takeItem(row);
}

void FbHeadItem::takeItem(int row)
{
    if (row < 0 || row >= m_list.size())
        return;
    delete m_list.takeAt(row);
}
