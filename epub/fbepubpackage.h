#ifndef FBEPUBPACKAGE_H
#define FBEPUBPACKAGE_H

#include <QCoreApplication>
#include <QDateTime>
#include <QStringList>

class FbEpubNode;
class FbEpubPlan;
class FbEpubXhtml;

// The files that describe an EPUB rather than hold its text: the package document
// (metadata from title-info and publish-info, manifest, spine), the EPUB 3 navigation
// document with contents and landmarks, the EPUB 2 NCX for older readers, the cover
// page and META-INF/container.xml.
class FbEpubPackage
{
    Q_DECLARE_TR_FUNCTIONS(FbEpubPackage)

public:
    static constexpr const char *packagePath = "OEBPS/content.opf";

    FbEpubPackage(const FbEpubPlan &plan, const QDateTime &modified);

    // The identifier the package and the NCX share: "urn:uuid:..." for a document-info
    // id that is a UUID, the id itself otherwise, and a UUID made from the book's title
    // and authors when it has none.
    QString identifier() const { return m_identifier; }

    static QByteArray container();
    QByteArray opf() const;
    QByteArray ncx() const;
    QByteArray nav(FbEpubXhtml &xhtml) const;
    // Null when the book has no cover picture.
    QByteArray coverPage(FbEpubXhtml &xhtml) const;

    // The readable name of a person: first, middle and last name, or the nickname.
    static QString personName(const FbEpubNode *person);
    // "Last, First Middle", for sorting.
    static QString fileAs(const FbEpubNode *person);

private:
    const FbEpubPlan &m_plan;
    QDateTime m_modified;
    QString m_identifier;
};

#endif // FBEPUBPACKAGE_H
