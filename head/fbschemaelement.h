#ifndef FBSCHEMAELEMENT_H
#define FBSCHEMAELEMENT_H

#include <QDomElement>
#include <QList>
#include <QPair>
#include <QString>

class QDomDocument;
class QStringList;

// A read-only handle on one declaration of the FB2 schema that the program carries as
// ":/fb2/FictionBook2.1.xsd". The description editor asks it which child elements an
// element may have, what the element's documentation says and whether the element
// holds a plain value. The walks understand only the few constructs that schema uses:
// element declarations, sequences, choices, complex types and their extensions; they
// do not follow imports, groups or references. A null handle stands for "no
// declaration" and, as the context of a lookup, for the document root.
class FbSchemaElement
{
public:
    // The parsed schema, loaded on first use; empty when the resource cannot be read.
    static const QDomDocument &schema();

    // The display title of a description element, or an empty string.
    static QString title(const QString &name);

    FbSchemaElement() { }
    FbSchemaElement(const QDomElement &element)
        : m_element(element)
    { }

    bool isNull() const { return m_element.isNull(); }
    QDomElement domElement() const { return m_element; }

    // The declaration of the child element `name` within this declaration's content.
    // A name the content does not declare gives this declaration itself, or the named
    // type it is based on, so that callers still have documentation and children to
    // offer. On a null handle the lookup starts at the root element's content.
    FbSchemaElement element(const QString &name) const;

    // The name of the type: the `type` attribute, or the base of an inline extension.
    QString type() const;

    // Where the content model is: this declaration for an inline type, otherwise the
    // named complex type (null for simple and imported types).
    FbSchemaElement typeElement() const;

    QString documentation() const;

    // Whether the element holds a value (text or attributes) rather than child elements.
    bool canEdit() const;

    // Appends the allowed child names in schema order, each once, keeping what the list
    // already holds in front.
    void childNames(QStringList &list) const;

    // How many `name` children the content allows: -1 for any number, 0 when it does
    // not declare one. The bounds of the groups around the declaration count too.
    int maxOccurs(const QString &name) const;

    // The attributes an element of this declaration must have, each with a value the
    // schema accepts: the first of an enumeration, an empty text otherwise.
    QList<QPair<QString, QString>> requiredAttributes() const;

private:
    static int findOccurs(const QDomElement &context, const QString &name);
    static QDomElement find(const QDomElement &context, const QString &name);
    static QDomElement namedType(const QString &name);
    static void collectNames(const QDomElement &context, QStringList &list);

    QDomElement m_element;
};

#endif // FBSCHEMAELEMENT_H
