#ifndef FBCONTENTMODEL_H
#define FBCONTENTMODEL_H

#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVector>

struct FbContentModelData;

// The child elements an XML Schema allows each element to have, in order, compiled from
// the schema's own file (imports are not followed). libxml2's validator stops looking at
// an element's children after the first one out of place; this model checks the rest.
// Only element declarations (named or with an inline type), sequences, choices, named
// complex types and their extensions are understood; an element whose content uses
// anything else (groups, xs:all, xs:any, references) has no model, and is not checked.
//
// A model is read-only once loaded and may be used from any thread.
class FbContentModel
{
public:
    // One child of an element as the document has it.
    struct Child
    {
        QString namespaceUri;
        QString name;
    };
    // A child the content does not allow where it stands: its index among the children
    // and the element names the content allows there instead, in schema order.
    struct Misplaced
    {
        int index;
        QStringList expected;
    };

    // The model of the schema in the resource file `path` (":/fb2/FictionBook2.1.xsd"),
    // loaded on first use and kept; a null model when the file cannot be read.
    static FbContentModel forResource(const QString &path);

    FbContentModel() = default;
    bool isNull() const { return !m_data; }

    // Identifies an element declaration: -1 for none (unknown, or no model).
    using Declaration = int;
    // The declaration of the root element `name`.
    Declaration root(const QString &namespaceUri, const QString &name) const;
    // The declaration of the child `name` inside an element of `parent`.
    Declaration child(Declaration parent, const QString &namespaceUri, const QString &name) const;

    // Every child of an element of `declaration` that the content does not allow where it
    // stands. A misplaced child is passed over, and the ones after it are checked as if it
    // were not there. Nothing is listed for a declaration without a model.
    QVector<Misplaced> check(Declaration declaration, const QVector<Child> &children) const;

private:
    explicit FbContentModel(QSharedPointer<const FbContentModelData> data)
        : m_data(std::move(data))
    { }
    QSharedPointer<const FbContentModelData> m_data;
};

#endif // FBCONTENTMODEL_H
