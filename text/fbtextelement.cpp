#include "fbtextelement.h"

#include "fbresources.h"

#include <QHash>
#include <QStringList>

namespace {

// Parents whose children have a fixed order, mapped to the child tags in that order.
// Children of other tags (paragraphs, for instance) have no fixed place.
const QHash<QString, QStringList> &childOrder()
{
    static const QHash<QString, QStringList> table = {
            {QStringLiteral("BODY"), {QStringLiteral("FB:DESCRIPTION"), QStringLiteral("FB:BODY")}},
            {QStringLiteral("FB:DESCRIPTION"),
             {QStringLiteral("FB:TITLE-INFO"), QStringLiteral("FB:SRC-TITLE-INFO"),
              QStringLiteral("FB:DOCUMENT-INFO"), QStringLiteral("FB:PUBLISH-INFO"),
              QStringLiteral("FB:CUSTOM-INFO")}},
            // All of document-info's children, so that program-used and date, created
            // when a changed book is saved, go before an id or version that is there.
            {QStringLiteral("FB:DOCUMENT-INFO"),
             {QStringLiteral("FB:AUTHOR"), QStringLiteral("FB:PROGRAM-USED"),
              QStringLiteral("FB:DATE"), QStringLiteral("FB:SRC-URL"), QStringLiteral("FB:SRC-OCR"),
              QStringLiteral("FB:ID"), QStringLiteral("FB:VERSION"), QStringLiteral("FB:HISTORY"),
              QStringLiteral("FB:PUBLISHER")}},
            {QStringLiteral("FB:BODY"),
             {QStringLiteral("IMG"), QStringLiteral("FB:TITLE"), QStringLiteral("FB:EPIGRAPH"),
              QStringLiteral("FB:SECTION")}},
            {QStringLiteral("FB:SECTION"),
             {QStringLiteral("FB:TITLE"), QStringLiteral("FB:EPIGRAPH"), QStringLiteral("IMG"),
              QStringLiteral("FB:ANNOTATION"), QStringLiteral("FB:SECTION")}},
            {QStringLiteral("FB:POEM"),
             {QStringLiteral("FB:TITLE"), QStringLiteral("FB:EPIGRAPH"),
              QStringLiteral("FB:STANZA")}},
            {QStringLiteral("FB:STANZA"), {QStringLiteral("FB:TITLE")}},
    };
    return table;
}

// The structural elements below `element` as the contents tree sees them: fb: elements
// and pictures count, the description is skipped, anything else is looked through.
bool findContentChild(const QWebElement &element, const QWebElement &target, int &count)
{
    for (QWebElement child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
        const QString tag = child.tagName();
        if (tag == QLatin1String("FB:DESCRIPTION"))
            continue;
        if (tag.startsWith(QLatin1String("FB:")) || tag == QLatin1String("IMG")) {
            if (child == target)
                return true;
            ++count;
            continue;
        }
        if (findContentChild(child, target, count))
            return true;
    }
    return false;
}

} // namespace

bool FbTextElement::isBody() const
{
    return tagName() == QLatin1String("FB:BODY");
}

bool FbTextElement::isSection() const
{
    return tagName() == QLatin1String("FB:SECTION");
}

bool FbTextElement::isTitle() const
{
    return tagName() == QLatin1String("FB:TITLE");
}

bool FbTextElement::isStanza() const
{
    return tagName() == QLatin1String("FB:STANZA");
}

bool FbTextElement::hasChild(const QString &tag) const
{
    for (QWebElement child = QWebElement::firstChild(); !child.isNull();
         child = child.nextSibling()) {
        if (child.tagName() == tag)
            return true;
    }
    return false;
}

bool FbTextElement::hasTitle() const
{
    return hasChild(QStringLiteral("FB:TITLE"));
}

int FbTextElement::index() const
{
    if (isNull())
        return -1;
    int result = 0;
    for (QWebElement prev = QWebElement::previousSibling(); !prev.isNull();
         prev = prev.previousSibling())
        ++result;
    return result;
}

int FbTextElement::childIndex() const
{
    const QWebElement owner = QWebElement::parent();
    if (isNull() || owner.isNull())
        return -1;
    int count = 0;
    return findContentChild(owner, *this, count) ? count : -1;
}

FbTextElement FbTextElement::child(int n) const
{
    if (n < 0)
        return FbTextElement();
    QWebElement result = QWebElement::firstChild();
    while (n-- > 0 && !result.isNull())
        result = result.nextSibling();
    return result;
}

void FbTextElement::select()
{
    if (isNull())
        return;
    evaluateJavaScript(readScript(QStringLiteral("set_cursor.js")));
}

bool FbTextElement::canContain(const QString &tag) const
{
    const auto &table = childOrder();
    const auto it = table.constFind(tagName());
    return it != table.constEnd() && it->contains(tag);
}

FbTextElement FbTextElement::insertChild(const QString &tag, const QString &html)
{
    if (isNull())
        return FbTextElement();
    const auto &table = childOrder();
    const auto it = table.constFind(tagName());
    if (it == table.constEnd())
        return FbTextElement();
    const QStringList &order = *it;
    const int place = order.indexOf(tag);
    if (place < 0) {
        appendInside(html);
        return lastChild();
    }
    const auto comesLater
            = [&order, place](const QWebElement &e) { return order.indexOf(e.tagName()) > place; };
    QWebElement c = QWebElement::firstChild();
    if (c.isNull() || comesLater(c)) {
        prependInside(html);
        return firstChild();
    }
    for (;; c = c.nextSibling()) {
        const QWebElement next = c.nextSibling();
        if (next.isNull() || comesLater(next)) {
            c.appendOutside(html);
            return c.nextSibling();
        }
    }
}

FbTextElement FbTextElement::child(const QString &tag)
{
    const QString upper = tag.toUpper();
    for (QWebElement c = QWebElement::firstChild(); !c.isNull(); c = c.nextSibling()) {
        if (c.tagName() == upper)
            return c;
    }
    return insertChild(upper, QStringLiteral("<%1></%1>").arg(tag));
}
