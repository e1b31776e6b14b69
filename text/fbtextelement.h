#ifndef FBTEXTELEMENT_H
#define FBTEXTELEMENT_H

#include <QList>
#include <QWebElement>

// A handle to an element of the editing page. Tag names are compared as the web
// engine reports them for the editing markup: upper case with the prefix, such as
// FB:SECTION. Children and siblings are element nodes only; text nodes are skipped.
// A handle keeps its element alive while the element is out of the document.
class FbTextElement : public QWebElement
{
public:
    FbTextElement() { }
    FbTextElement(const QWebElement &other)
        : QWebElement(other)
    { }
    FbTextElement &operator=(const QWebElement &other)
    {
        QWebElement::operator=(other);
        return *this;
    }

    // Navigation returning handles of this type.
    FbTextElement firstChild() const { return QWebElement::firstChild(); }
    FbTextElement lastChild() const { return QWebElement::lastChild(); }
    FbTextElement nextSibling() const { return QWebElement::nextSibling(); }
    FbTextElement previousSibling() const { return QWebElement::previousSibling(); }
    FbTextElement parent() const { return QWebElement::parent(); }
    FbTextElement findFirst(const QString &selector) const
    {
        return QWebElement::findFirst(selector);
    }

    bool isBody() const;
    bool isSection() const;
    bool isTitle() const;
    bool isStanza() const;

    // Whether some element child has exactly this tag name.
    bool hasChild(const QString &tag) const;
    bool hasTitle() const;

    // Number of element siblings before this element; -1 for a null element.
    int index() const;

    // Position among the content children of the parent element (the structural
    // elements the contents tree shows, looking through paragraphs and the like);
    // -1 when it is not among them.
    int childIndex() const;
    // The content children in document order: fb: elements and pictures, found by
    // looking through every other element; the description and all inside it skipped.
    QList<QWebElement> contentChildren() const;

    // Element child at position n; null when n is negative or past the last child.
    FbTextElement child(int n) const;

    // Scrolls to this element and puts a collapsed caret at the start of its content.
    void select();

    // Whether the child-order table gives `tag` a fixed place inside this element.
    bool canContain(const QString &tag) const;

    // What the element stands for, as a page tag name: its tag name, except for a
    // paragraph marked as a subtitle or text author, which is FB:SUBTITLE or
    // FB:TEXT-AUTHOR like the element forms of those.
    QString kind() const;

    // Whether FB2 allows one more child of `kind` (a page tag name as kind() gives
    // it) in this element: the kind belongs here and, where only one is allowed,
    // there is none yet.
    bool canHold(const QString &kind) const;
    // Whether such a new child may stand right after `child`, one of this element's
    // children (at the very start for a null `child`), in FB2's order of children.
    bool canHoldAfter(const QWebElement &child, const QString &kind) const;

    // Inserts `html`, the markup of one element of kind `tag`, at that element's place
    // among the children and returns it: before the first child whose kind belongs
    // after it, otherwise after the last child. Tags without a fixed place go last.
    // Inserts nothing and returns null when this element's tag has no child order.
    FbTextElement insertChild(const QString &tag, const QString &html);

    // The first element child with the tag name `tag` (upper-cased before comparing);
    // an empty one is created at its place when there is none.
    FbTextElement child(const QString &tag);
};

#endif // FBTEXTELEMENT_H
