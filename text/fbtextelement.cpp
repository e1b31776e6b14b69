#include "fbtextelement.h"

#include "fbresources.h"

#include <QHash>
#include <QStringList>

namespace {

// Parents whose children have a fixed order, mapped to the groups of child kinds in
// that order; the kinds of one group share their place. Children of other kinds have
// no fixed place.
using ChildOrder = QList<QStringList>;

const QHash<QString, ChildOrder> &childOrder()
{
    const auto one = [](std::initializer_list<const char *> tags) {
        ChildOrder order;
        for (const char *tag : tags)
            order << QString::fromLatin1(tag).split(QLatin1Char('|'));
        return order;
    };
    static const QHash<QString, ChildOrder> table = {
            {QStringLiteral("BODY"), one({"FB:DESCRIPTION", "FB:BODY"})},
            {QStringLiteral("FB:DESCRIPTION"),
             one({"FB:TITLE-INFO", "FB:SRC-TITLE-INFO", "FB:DOCUMENT-INFO", "FB:PUBLISH-INFO",
                  "FB:CUSTOM-INFO"})},
            // All of document-info's children, so that program-used and date, created
            // when a changed book is saved, go before an id or version that is there.
            {QStringLiteral("FB:DOCUMENT-INFO"),
             one({"FB:AUTHOR", "FB:PROGRAM-USED", "FB:DATE", "FB:SRC-URL", "FB:SRC-OCR", "FB:ID",
                  "FB:VERSION", "FB:HISTORY", "FB:PUBLISHER"})},
            {QStringLiteral("FB:BODY"), one({"IMG", "FB:TITLE", "FB:EPIGRAPH", "FB:SECTION"})},
            // A section's text and its subsections share the last place: FB2 has
            // either of them after the title, epigraphs, picture and annotation. A
            // picture may also stand among the text.
            {QStringLiteral("FB:SECTION"),
             one({"FB:TITLE", "FB:EPIGRAPH", "IMG", "FB:ANNOTATION",
                  "FB:SECTION|P|FB:POEM|FB:SUBTITLE|FB:CITE|TABLE|IMG"})},
            {QStringLiteral("FB:POEM"),
             one({"FB:TITLE", "FB:EPIGRAPH", "FB:STANZA", "FB:TEXT-AUTHOR", "FB:DATE"})},
            // The verses come after a stanza's title and subtitle.
            {QStringLiteral("FB:STANZA"), one({"FB:TITLE", "FB:SUBTITLE", "P"})},
            // The text of these blocks comes before their authors.
            {QStringLiteral("FB:EPIGRAPH"), one({"P|FB:POEM|FB:CITE", "FB:TEXT-AUTHOR"})},
            {QStringLiteral("FB:CITE"), one({"P|FB:POEM|FB:SUBTITLE|TABLE", "FB:TEXT-AUTHOR"})},
            {QStringLiteral("FB:ANNOTATION"), one({"P|FB:POEM|FB:CITE|FB:SUBTITLE|TABLE"})},
            {QStringLiteral("FB:TITLE"), one({"P"})},
    };
    return table;
}

// The first place of a kind in the order; -1 when it has none.
int rank(const ChildOrder &order, const QString &kind)
{
    for (int i = 0; i < order.size(); ++i) {
        if (order.at(i).contains(kind))
            return i;
    }
    return -1;
}

// The last place of a kind in the order; -1 when it has none.
int lastRank(const ChildOrder &order, const QString &kind)
{
    for (int i = order.size() - 1; i >= 0; --i) {
        if (order.at(i).contains(kind))
            return i;
    }
    return -1;
}

// The kinds FB2 allows as children of the text blocks, with the most there may be of
// each (0: any number). Empty lines are paragraphs in the page.
const QHash<QString, QHash<QString, int>> &allowedChildren()
{
    const QHash<QString, int> text = {{QStringLiteral("P"), 0},
                                      {QStringLiteral("FB:POEM"), 0},
                                      {QStringLiteral("FB:SUBTITLE"), 0},
                                      {QStringLiteral("FB:CITE"), 0},
                                      {QStringLiteral("TABLE"), 0}};
    static const QHash<QString, QHash<QString, int>> table = [&text] {
        QHash<QString, QHash<QString, int>> t;
        t.insert(QStringLiteral("BODY"),
                 {{QStringLiteral("FB:DESCRIPTION"), 1}, {QStringLiteral("FB:BODY"), 0}});
        t.insert(QStringLiteral("FB:BODY"),
                 {{QStringLiteral("IMG"), 1},
                  {QStringLiteral("FB:TITLE"), 1},
                  {QStringLiteral("FB:EPIGRAPH"), 0},
                  {QStringLiteral("FB:SECTION"), 0}});
        QHash<QString, int> section = text;
        section.insert(QStringLiteral("FB:TITLE"), 1);
        section.insert(QStringLiteral("FB:EPIGRAPH"), 0);
        section.insert(QStringLiteral("IMG"), 0);
        section.insert(QStringLiteral("FB:ANNOTATION"), 1);
        section.insert(QStringLiteral("FB:SECTION"), 0);
        t.insert(QStringLiteral("FB:SECTION"), section);
        t.insert(QStringLiteral("FB:POEM"),
                 {{QStringLiteral("FB:TITLE"), 1},
                  {QStringLiteral("FB:EPIGRAPH"), 0},
                  {QStringLiteral("FB:STANZA"), 0},
                  {QStringLiteral("FB:TEXT-AUTHOR"), 0},
                  {QStringLiteral("FB:DATE"), 1}});
        t.insert(QStringLiteral("FB:STANZA"),
                 {{QStringLiteral("FB:TITLE"), 1},
                  {QStringLiteral("FB:SUBTITLE"), 1},
                  {QStringLiteral("P"), 0}});
        t.insert(QStringLiteral("FB:EPIGRAPH"),
                 {{QStringLiteral("P"), 0},
                  {QStringLiteral("FB:POEM"), 0},
                  {QStringLiteral("FB:CITE"), 0},
                  {QStringLiteral("FB:TEXT-AUTHOR"), 0}});
        QHash<QString, int> cite = text;
        cite.insert(QStringLiteral("FB:TEXT-AUTHOR"), 0);
        cite.remove(QStringLiteral("FB:CITE"));
        t.insert(QStringLiteral("FB:CITE"), cite);
        t.insert(QStringLiteral("FB:ANNOTATION"), text);
        t.insert(QStringLiteral("FB:TITLE"), {{QStringLiteral("P"), 0}});
        return t;
    }();
    return table;
}

// The structural elements below `element` as the contents tree sees them: fb: elements,
// subtitles (also as the paragraphs the reader makes of them) and block pictures count,
// the description is skipped, anything else is looked through. A picture inside a
// paragraph or a table cell is part of that text and has no row of its own.
void collectContentChildren(const QWebElement &element, QList<QWebElement> &list, bool top = true)
{
    for (QWebElement child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
        const QString tag = child.tagName();
        if (tag == QLatin1String("FB:DESCRIPTION"))
            continue;
        if (tag.startsWith(QLatin1String("FB:")))
            list.append(child);
        else if (tag == QLatin1String("IMG")) {
            if (top)
                list.append(child);
        } else if (tag == QLatin1String("P")
                   && child.attribute(QStringLiteral("fb:class")) == QLatin1String("subtitle"))
            list.append(child);
        else
            collectContentChildren(child, list, false);
    }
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
    return FbTextElement(owner).contentChildren().indexOf(*this);
}

QList<QWebElement> FbTextElement::contentChildren() const
{
    QList<QWebElement> list;
    collectContentChildren(*this, list);
    return list;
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
    return it != table.constEnd() && rank(*it, tag) >= 0;
}

QString FbTextElement::kind() const
{
    const QString tag = tagName();
    if (tag == QLatin1String("P")) {
        const QString cls = attribute(QStringLiteral("fb:class"));
        if (cls == QLatin1String("subtitle") || cls == QLatin1String("text-author"))
            return QLatin1String("FB:") + cls.toUpper();
    }
    return tag;
}

bool FbTextElement::canHold(const QString &kind) const
{
    const auto &table = allowedChildren();
    const auto it = table.constFind(tagName());
    if (it == table.constEnd() || !it->contains(kind))
        return false;
    const int most = it->value(kind);
    if (most == 0)
        return true;
    int count = 0;
    for (FbTextElement c = firstChild(); !c.isNull(); c = c.nextSibling()) {
        if (c.kind() == kind && ++count >= most)
            return false;
    }
    return true;
}

bool FbTextElement::canHoldAfter(const QWebElement &child, const QString &kind) const
{
    if (!canHold(kind) || (!child.isNull() && child.parent() != *this))
        return false;
    const auto &table = childOrder();
    const auto it = table.constFind(tagName());
    if (it == table.constEnd())
        return false;
    // Children without a place of their own never stand in the way.
    const FbTextElement before = child;
    const FbTextElement after = child.isNull() ? firstChild() : before.nextSibling();
    const int first = rank(*it, kind);
    const int last = lastRank(*it, kind);
    if (!before.isNull() && rank(*it, before.kind()) > last)
        return false;
    if (!after.isNull()) {
        const int next = lastRank(*it, after.kind());
        if (next >= 0 && next < first)
            return false;
    }
    return true;
}

FbTextElement FbTextElement::insertChild(const QString &tag, const QString &html)
{
    if (isNull())
        return FbTextElement();
    const auto &table = childOrder();
    const auto it = table.constFind(tagName());
    if (it == table.constEnd())
        return FbTextElement();
    const ChildOrder &order = *it;
    const int place = rank(order, tag);
    if (place < 0) {
        appendInside(html);
        return lastChild();
    }
    const auto comesLater
            = [&order, place](const FbTextElement &e) { return rank(order, e.kind()) > place; };
    FbTextElement c = firstChild();
    if (c.isNull() || comesLater(c)) {
        prependInside(html);
        return firstChild();
    }
    for (;; c = c.nextSibling()) {
        const FbTextElement next = c.nextSibling();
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
