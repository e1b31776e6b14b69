/*
 * Answers questions about the schema by walking its parsed DOM tree, without building a model of
 * its own. A handle wraps one node of the shared document; type() and typeElement() lead from a
 * declaration to the complex type that holds its content, and recursive walks over that content
 * find child declarations, names and counts. The walks go through nested groupings but stop at an
 * element declaration, so they see direct children, not grandchildren. Missing nodes are null
 * elements on which the DOM calls give empty results, so a failed lookup simply ends a walk.
 */
#include "fbschemaelement.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QStringList>

namespace {

// Tags are compared as written, prefix included, because the file is parsed without namespace
// processing; a schema with another prefix than xs would match nothing.
const QString tagElement = QStringLiteral("xs:element");

// Element groupings the walks step into; every other schema construct is passed over.
bool isContainer(const QString &tag)
{
    static const QSet<QString> containers = {
            QStringLiteral("xs:choice"),
            QStringLiteral("xs:complexType"),
            QStringLiteral("xs:sequence"),
    };
    return containers.contains(tag);
}

QDomDocument loadSchema()
{
    QDomDocument doc;
    QFile file(QStringLiteral(":/fb2/FictionBook2.1.xsd"));
    if (file.open(QIODevice::ReadOnly))
        doc.setContent(&file);
    return doc;
}

} // namespace

const QDomDocument &FbSchemaElement::schema()
{
    // Parsed once and kept until the program ends. Handles refer to nodes of this one document
    // rather than to copies, so a change made through domElement() would show in later lookups.
    static const QDomDocument doc = loadSchema();
    return doc;
}

QString FbSchemaElement::title(const QString &name)
{
    static const QHash<QString, const char *> titles = {
            {QStringLiteral("title-info"), QT_TRANSLATE_NOOP("FbHeadItem", "Book")},
            {QStringLiteral("document-info"), QT_TRANSLATE_NOOP("FbHeadItem", "File")},
            {QStringLiteral("publish-info"), QT_TRANSLATE_NOOP("FbHeadItem", "Publish")},
            {QStringLiteral("custom-info"), QT_TRANSLATE_NOOP("FbHeadItem", "Add-ons")},
            {QStringLiteral("genre"), QT_TRANSLATE_NOOP("FbHeadItem", "Genre")},
            {QStringLiteral("author"), QT_TRANSLATE_NOOP("FbHeadItem", "Author")},
            {QStringLiteral("book-title"), QT_TRANSLATE_NOOP("FbHeadItem", "Title")},
            {QStringLiteral("annotation"), QT_TRANSLATE_NOOP("FbHeadItem", "Annotation")},
            {QStringLiteral("coverpage"), QT_TRANSLATE_NOOP("FbHeadItem", "Cover")},
            {QStringLiteral("program-used"), QT_TRANSLATE_NOOP("FbHeadItem", "Editor")},
            {QStringLiteral("date"), QT_TRANSLATE_NOOP("FbHeadItem", "Date")},
            {QStringLiteral("lang"), QT_TRANSLATE_NOOP("FbHeadItem", "Language")},
            {QStringLiteral("translator"), QT_TRANSLATE_NOOP("FbHeadItem", "Translator")},
            {QStringLiteral("sequence"), QT_TRANSLATE_NOOP("FbHeadItem", "Sequence")},
            {QStringLiteral("first-name"), QT_TRANSLATE_NOOP("FbHeadItem", "First name")},
            {QStringLiteral("middle-name"), QT_TRANSLATE_NOOP("FbHeadItem", "Middle name")},
            {QStringLiteral("last-name"), QT_TRANSLATE_NOOP("FbHeadItem", "Last name")},
            {QStringLiteral("history"), QT_TRANSLATE_NOOP("FbHeadItem", "History")},
    };
    // An unknown name gives a null pointer here and so an empty title. Translating at the call,
    // not in the static table, lets a title follow a change of the translator.
    const char *text = titles.value(name);
    return text ? QCoreApplication::translate("FbHeadItem", text) : QString();
}

// Depth first, in document order: a name met inside a sequence wins over the same name declared
// after that sequence. Other element declarations are passed over without looking inside, or a
// grandchild could be taken for a child.
QDomElement FbSchemaElement::find(const QDomElement &context, const QString &name)
{
    for (QDomElement e = context.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString tag = e.tagName();
        if (tag == tagElement) {
            if (e.attribute(QStringLiteral("name")) == name)
                return e;
        } else if (isContainer(tag)) {
            const QDomElement found = find(e, name);
            if (!found.isNull())
                return found;
        }
    }
    return QDomElement();
}

QDomElement FbSchemaElement::namedType(const QString &name)
{
    const QDomElement root = schema().documentElement();
    const QString complexType = QStringLiteral("xs:complexType");
    for (QDomElement e = root.firstChildElement(complexType); !e.isNull();
         e = e.nextSiblingElement(complexType)) {
        if (e.attribute(QStringLiteral("name")) == name)
            return e;
    }
    return QDomElement();
}

// Looks in the inline content first, then in the named type. If that type lacks the name too, the
// recursion ends there, since a named xs:complexType has neither a type attribute nor an inline
// type, and the type itself is returned. So a non-null result is no proof that the name was
// declared.
FbSchemaElement FbSchemaElement::element(const QString &name) const
{
    QDomElement context = m_element;
    if (context.isNull()) {
        // The lookup of FictionBook runs on the schema root, a handle that is not null. With no
        // schema loaded the root is null as well, and without the check below the method would
        // call itself forever.
        const FbSchemaElement root(schema().documentElement());
        if (root.isNull())
            return FbSchemaElement();
        context = root.element(QStringLiteral("FictionBook")).m_element;
    }

    const QDomElement found = find(context, name);
    if (!found.isNull())
        return found;

    const QString base = type();
    if (base.isEmpty())
        return *this;

    const QDomElement typeDecl = namedType(base);
    if (typeDecl.isNull())
        return FbSchemaElement();
    return FbSchemaElement(typeDecl).element(name);
}

QString FbSchemaElement::type() const
{
    if (m_element.isNull())
        return QString();

    const QString attr = m_element.attribute(QStringLiteral("type"));
    if (!attr.isEmpty())
        return attr;

    // An inline type that extends a named one, as in <author> of title-info or
    // <custom-info>: the base names the content.
    const QDomElement inlineType = m_element.firstChildElement(QStringLiteral("xs:complexType"));
    for (QDomElement e = inlineType.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString tag = e.tagName();
        if (tag == QLatin1String("xs:complexContent") || tag == QLatin1String("xs:simpleContent"))
            return e.firstChildElement(QStringLiteral("xs:extension"))
                    .attribute(QStringLiteral("base"));
    }
    return QString();
}

FbSchemaElement FbSchemaElement::typeElement() const
{
    const QString base = type();
    if (base.isEmpty())
        return *this;
    return namedType(base);
}

QString FbSchemaElement::documentation() const
{
    return m_element.firstChildElement(QStringLiteral("xs:annotation"))
            .firstChildElement(QStringLiteral("xs:documentation"))
            .text();
}

// A plain value is content in which no element declaration turns up at any depth of groupings. A
// simple type has no complex type to walk, so the loop does not run and the answer is true; one
// sequence holding an xs:element is enough for false.
bool FbSchemaElement::canEdit() const
{
    // A sequence entry keeps its name and number in attributes, although its type
    // allows nested sequences.
    if (type() == QLatin1String("sequenceType"))
        return true;

    const QDomElement content = typeElement().m_element;
    for (QDomElement e = content.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString tag = e.tagName();
        if (tag == tagElement)
            return false;
        if (isContainer(tag) && !FbSchemaElement(e).canEdit())
            return false;
    }
    return true;
}

void FbSchemaElement::collectNames(const QDomElement &context, QStringList &list)
{
    for (QDomElement e = context.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString tag = e.tagName();
        if (tag == tagElement) {
            const QString name = e.attribute(QStringLiteral("name"));
            if (!list.contains(name))
                list.append(name);
        } else if (isContainer(tag)) {
            collectNames(e, list);
        }
    }
}

void FbSchemaElement::childNames(QStringList &list) const
{
    collectNames(typeElement().m_element, list);
}

namespace {

// The maxOccurs of a particle: -1 for unbounded, 1 when absent.
int occurs(const QDomElement &particle)
{
    const QString max = particle.attribute(QStringLiteral("maxOccurs"));
    if (max.isEmpty())
        return 1;
    if (max == QLatin1String("unbounded"))
        return -1;
    return max.toInt();
}

// Multiplies nested bounds, with -1 standing for unbounded: 2 inside 3 gives 6, 1 inside unbounded
// gives -1. A plain product would turn two unbounded bounds into 1.
int times(int a, int b)
{
    return a < 0 || b < 0 ? -1 : a * b;
}

} // namespace

// The bound is built on the way out of the recursion. Take an element without maxOccurs in an
// unbounded choice inside a plain sequence: occurs() gives 1, the choice makes it times(1, -1) =
// -1, and the sequence keeps it at times(-1, 1) = -1. Zero from a grouping means not found there,
// so the search goes on with the next sibling.
int FbSchemaElement::findOccurs(const QDomElement &context, const QString &name)
{
    for (QDomElement e = context.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString tag = e.tagName();
        if (tag == tagElement) {
            if (e.attribute(QStringLiteral("name")) == name)
                return occurs(e);
        } else if (isContainer(tag)) {
            const int inner = findOccurs(e, name);
            if (inner != 0)
                return times(inner, tag == QLatin1String("xs:complexType") ? 1 : occurs(e));
        }
    }
    return 0;
}

int FbSchemaElement::maxOccurs(const QString &name) const
{
    return findOccurs(typeElement().m_element, name);
}

namespace {

// The first value of a named enumeration of the schema; empty for other types.
QString firstValue(const QDomDocument &schema, const QString &type)
{
    // A restriction without enumerations, or a type that is not a named simple type of this
    // schema, ends in an empty string; the attribute is still listed, with that empty value.
    const QDomElement root = schema.documentElement();
    const QString simpleType = QStringLiteral("xs:simpleType");
    for (QDomElement e = root.firstChildElement(simpleType); !e.isNull();
         e = e.nextSiblingElement(simpleType)) {
        if (e.attribute(QStringLiteral("name")) == type)
            return e.firstChildElement(QStringLiteral("xs:restriction"))
                    .firstChildElement(QStringLiteral("xs:enumeration"))
                    .attribute(QStringLiteral("value"));
    }
    return QString();
}

// The required attributes declared right in a complex type or in its extension.
void collectRequired(const QDomDocument &schema, const QDomElement &type,
                     QList<QPair<QString, QString>> &list)
{
    for (QDomElement e = type.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString tag = e.tagName();
        if (tag == QLatin1String("xs:attribute")) {
            const QString name = e.attribute(QStringLiteral("name"));
            if (!name.isEmpty() && e.attribute(QStringLiteral("use")) == QLatin1String("required"))
                list.append(
                        qMakePair(name, firstValue(schema, e.attribute(QStringLiteral("type")))));
        } else if (tag == QLatin1String("xs:complexContent")
                   || tag == QLatin1String("xs:simpleContent")) {
            // The attributes of an extension stand inside it, deeper than those of a plain type; a
            // missing extension is null and adds nothing.
            collectRequired(schema, e.firstChildElement(QStringLiteral("xs:extension")), list);
        }
    }
}

} // namespace

QList<QPair<QString, QString>> FbSchemaElement::requiredAttributes() const
{
    QList<QPair<QString, QString>> list;
    const QDomElement inlineType = m_element.firstChildElement(QStringLiteral("xs:complexType"));
    if (!inlineType.isNull())
        collectRequired(schema(), inlineType, list);
    const QString named = m_element.attribute(QStringLiteral("type"));
    if (!named.isEmpty())
        collectRequired(schema(), namedType(named), list);
    return list;
}
