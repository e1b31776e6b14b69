/*
 * Pins down what FbSchemaElement reports about the description part of the FictionBook schema:
 * child names, editability, types, documentation, titles, occurrence limits and required
 * attributes. Most tables give a slash-separated path, which lookup() resolves by one element()
 * call per name, and the answers of the resulting element are compared with the row. The schema
 * document is shared by all lookups, so initTestCase checks it first; if that fails, Qt Test runs
 * none of the other tests.
 */
#include "fbschemaelement.h"

#include <QDomDocument>
#include <QtTest>

namespace {

// Follows a slash-separated path of element names from the document root, the way the
// description editor walks from an item to its children.
FbSchemaElement lookup(const QString &path)
{
    // The walk starts from a default-constructed element, whose element() finds top-level names
    // such as "description". An empty path returns this start element unchanged.
    FbSchemaElement e;
    const QStringList names = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // No step is checked, so an undeclared name does not end the walk with an error. What comes
    // back in that case is fixed by undeclaredName_data.
    for (const QString &name : names)
        e = e.element(name);
    return e;
}

// FbSchemaElement::childNames adds to the caller's list, so this wrapper starts with an empty one
// to get the names of a single element.
QStringList childNames(const QString &path)
{
    QStringList list;
    lookup(path).childNames(list);
    return list;
}

} // namespace

class TestFbSchemaElement : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void childNames_data();
    void childNames();
    void childNamesKeepEarlierEntries();
    void canEdit_data();
    void canEdit();
    void type_data();
    void type();
    void undeclaredName_data();
    void undeclaredName();
    void documentation();
    void title_data();
    void title();
    void occursAndRequired_data();
    void occursAndRequired();
};

void TestFbSchemaElement::initTestCase()
{
    QVERIFY2(!FbSchemaElement::schema().documentElement().isNull(),
             "the schema resource did not load");
    // tagName() includes the namespace prefix, so this comparison and the later ones with
    // "xs:complexType" and "xs:element" depend on the schema file using "xs".
    QCOMPARE(FbSchemaElement::schema().documentElement().tagName(), QStringLiteral("xs:schema"));
}

void TestFbSchemaElement::childNames_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("expected");

    // Lists are compared entry by entry, so each row fixes the order of the names as well as the
    // set.
    QTest::newRow("description in schema order")
            << "description" << QStringList{"title-info",   "src-title-info", "document-info",
                                            "publish-info", "custom-info",    "output"};
    QTest::newRow("title-info") << "description/title-info"
                                << QStringList{"genre",    "author",     "book-title", "annotation",
                                               "keywords", "date",       "coverpage",  "lang",
                                               "src-lang", "translator", "sequence"};
    QTest::newRow("author of title-info: both choice branches, each name once")
            << "description/title-info/author"
            << QStringList{"first-name", "middle-name", "last-name",
                           "nickname",   "home-page",   "email"};
    // Same six names as in the author row, although the element has another name: the children
    // come from the type.
    QTest::newRow("translator typed as author")
            << "description/title-info/translator"
            << QStringList{"first-name", "middle-name", "last-name",
                           "nickname",   "home-page",   "email"};
    QTest::newRow("document-info") << "description/document-info"
                                   << QStringList{"author",  "program-used", "date",    "src-url",
                                                  "src-ocr", "id",           "version", "history"};
    QTest::newRow("publish-info") << "description/publish-info"
                                  << QStringList{"book-name", "publisher", "city",
                                                 "year",      "isbn",      "sequence"};
    QTest::newRow("coverpage holds images")
            << "description/title-info/coverpage" << QStringList{"image"};
    // Only direct children are listed, so an element that may contain itself gives one entry and
    // no endless descent.
    QTest::newRow("sequence nests sequences")
            << "description/title-info/sequence" << QStringList{"sequence"};
    QTest::newRow("annotation: block elements")
            << "description/title-info/annotation"
            << QStringList{"p", "poem", "cite", "subtitle", "table", "empty-line"};
    // The type of genre cannot be resolved to a declaration, as type_data expects too, so there is
    // nothing to take names from.
    QTest::newRow("genre: type from the genre schema, no children")
            << "description/title-info/genre" << QStringList();
    QTest::newRow("first name is a leaf")
            << "description/title-info/author/first-name" << QStringList();
    QTest::newRow("custom-info extends a text field") << "description/custom-info" << QStringList();
}

void TestFbSchemaElement::childNames()
{
    QFETCH(QString, path);
    QFETCH(QStringList, expected);
    // The leading :: picks the helper at the top. Inside this class the plain name would find the
    // test slot, which takes no arguments.
    QCOMPARE(::childNames(path), expected);
}

void TestFbSchemaElement::childNamesKeepEarlierEntries()
{
    // "x-first" is foreign to the schema, while "email" is also a child of author. Two entries
    // plus six names less the one duplicate make seven, and "email" keeps its place at index 1
    // instead of moving behind "home-page".
    QStringList list{"x-first", "email"};
    lookup("description/title-info/author").childNames(list);
    // The parentheses around the expected list are needed because the preprocessor would otherwise
    // split the macro arguments at the commas inside the braces.
    QCOMPARE(list,
             (QStringList{"x-first", "email", "first-name", "middle-name", "last-name", "nickname",
                          "home-page"}));
}

void TestFbSchemaElement::canEdit_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("editable");

    QTest::newRow("book-title") << "description/title-info/book-title" << true;
    QTest::newRow("date of the book") << "description/title-info/date" << true;
    QTest::newRow("date of the file") << "description/document-info/date" << true;
    QTest::newRow("lang (built-in type)") << "description/title-info/lang" << true;
    // Editable even though the type is not found: a type that cannot be resolved does not make an
    // element read-only.
    QTest::newRow("genre (imported type)") << "description/title-info/genre" << true;
    QTest::newRow("custom-info (inline extension)") << "description/custom-info" << true;
    // Having children does not decide the answer. This element has a child declaration and is
    // still editable, while title-info and author below are not.
    QTest::newRow("sequence despite nested sequences") << "description/title-info/sequence" << true;
    QTest::newRow("image of the cover") << "description/title-info/coverpage/image" << true;
    QTest::newRow("first-name") << "description/title-info/author/first-name" << true;
    QTest::newRow("title-info") << "description/title-info" << false;
    QTest::newRow("author") << "description/title-info/author" << false;
    QTest::newRow("annotation") << "description/title-info/annotation" << false;
    // The container is not editable, but the image inside it is, as the row for the cover image
    // shows.
    QTest::newRow("coverpage (inline sequence)") << "description/title-info/coverpage" << false;
    QTest::newRow("document-info") << "description/document-info" << false;
    QTest::newRow("description") << "description" << false;
    QTest::newRow("history") << "description/document-info/history" << false;
}

void TestFbSchemaElement::canEdit()
{
    QFETCH(QString, path);
    QFETCH(bool, editable);
    const FbSchemaElement e = lookup(path);
    // A null element also answers true to canEdit(), as the test without the schema resource
    // expects. Without this check a path that leads nowhere could pass as editable.
    QVERIFY(!e.isNull());
    QCOMPARE(e.canEdit(), editable);
}

// The rows separate three outcomes. A named type that is found gives both a name and its
// declaration; a type from elsewhere gives a name and a null typeElement(); inline content gives
// an empty name and a typeElement() that is not null.
void TestFbSchemaElement::type_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("typeElementName"); // the named type found, "" for inline
    QTest::addColumn<bool>("typeElementNull");

    QTest::newRow("genre extends the imported genre type") << "description/title-info/genre"
                                                           << "genre:genreType"
                                                           << "" << true;
    // Here the type is reached through an extension, in the document-info row below through an
    // attribute; both must give the same answer.
    QTest::newRow("author of title-info extends authorType") << "description/title-info/author"
                                                             << "authorType"
                                                             << "authorType" << false;
    QTest::newRow("author of document-info by attribute") << "description/document-info/author"
                                                          << "authorType"
                                                          << "authorType" << false;
    QTest::newRow("custom-info extends textFieldType") << "description/custom-info"
                                                       << "textFieldType"
                                                       << "textFieldType" << false;
    QTest::newRow("title-info by attribute") << "description/title-info"
                                             << "title-infoType"
                                             << "title-infoType" << false;
    // The name of a built-in type is reported as written, but the schema holds no declaration for
    // it, so typeElement() is null.
    QTest::newRow("lang has a built-in type") << "description/title-info/lang"
                                              << "xs:language"
                                              << "" << true;
    QTest::newRow("description is inline") << "description"
                                           << ""
                                           << "" << false;
    QTest::newRow("coverpage is inline") << "description/title-info/coverpage"
                                         << ""
                                         << "" << false;
}

void TestFbSchemaElement::type()
{
    QFETCH(QString, path);
    QFETCH(QString, type);
    QFETCH(QString, typeElementName);
    QFETCH(bool, typeElementNull);

    const FbSchemaElement e = lookup(path);
    QVERIFY(!e.isNull());
    QCOMPARE(e.type(), type);
    const FbSchemaElement t = e.typeElement();
    QCOMPARE(t.isNull(), typeElementNull);
    // With a null typeElement() there is no DOM node left to compare.
    if (typeElementNull)
        return;
    // Comparing two QDomElements tests whether they refer to the same node, so the inline case
    // demands the very declaration and not merely one that looks alike.
    if (typeElementName.isEmpty()) {
        // Inline content: the declaration itself.
        QCOMPARE(t.domElement(), e.domElement());
    } else {
        QCOMPARE(t.domElement().tagName(), QStringLiteral("xs:complexType"));
        QCOMPARE(t.domElement().attribute("name"), typeElementName);
    }
}

// An undeclared name does not simply give null: element() falls back to the type element of the
// parent. For "description/title-info/no-such-field" that is the complexType named title-infoType.
// So a result that is not null does not prove that the child is declared; maxOccurs() does tell,
// by returning 0.
void TestFbSchemaElement::undeclaredName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isNull");

    QTest::newRow("under author: the author type") << "description/title-info/author/no-such-field"
                                                   << "xs:complexType"
                                                   << "authorType" << false;
    QTest::newRow("under title-info: the title-info type") << "description/title-info/no-such-field"
                                                           << "xs:complexType"
                                                           << "title-infoType" << false;
    // description has no named type, so the fallback ends at its own xs:element.
    QTest::newRow("under inline description: the description itself") << "description/no-such-field"
                                                                      << "xs:element"
                                                                      << "description" << false;
    // The fallback has nothing to return here, because typeElement() of genre is already null.
    QTest::newRow("under genre: imported type not found")
            << "description/title-info/genre/no-such-field"
            << ""
            << "" << true;
    QTest::newRow("at the root: null") << "no-such-field"
                                       << ""
                                       << "" << true;
}

void TestFbSchemaElement::undeclaredName()
{
    QFETCH(QString, path);
    QFETCH(QString, tag);
    QFETCH(QString, name);
    QFETCH(bool, isNull);

    const FbSchemaElement e = lookup(path);
    QCOMPARE(e.isNull(), isNull);
    // The tag and name columns of such rows are only placeholders.
    if (isNull)
        return;
    QCOMPARE(e.domElement().tagName(), tag);
    QCOMPARE(e.domElement().attribute("name"), name);
}

// The first lookup uses the fallback for undeclared names on purpose: the invented last step leads
// to the authorType declaration, whose text is wanted, and not to the author element.
void TestFbSchemaElement::documentation()
{
    // The author type carries the documented example text.
    QCOMPARE(lookup("description/title-info/author/no-such-field").documentation(),
             QStringLiteral("Information about a single author"));
    // Declarations without an annotation have no documentation.
    QCOMPARE(lookup("description/title-info/author/first-name").documentation(), QString());
    QCOMPARE(lookup("description").documentation(), QString());
    // A null element must give an empty string as well, so callers need not test for it first.
    QCOMPARE(FbSchemaElement().documentation(), QString());
    // Declarations with one give their own text, not the parent's or the type's.
    const QString titleInfo = lookup("description/title-info").documentation();
    // Needed before the two inequalities: an empty text would differ from any other text and let
    // them pass without proof.
    QVERIFY(!titleInfo.isEmpty());
    QVERIFY(titleInfo != lookup("description/src-title-info").documentation());
    QVERIFY(titleInfo != lookup("description/title-info/genre").documentation());
}

// title() is static and takes a bare element name, not a path, so these rows need no lookup in the
// schema.
void TestFbSchemaElement::title_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");

    QTest::newRow("title-info") << "title-info"
                                << "Book";
    QTest::newRow("document-info") << "document-info"
                                   << "File";
    QTest::newRow("custom-info") << "custom-info"
                                 << "Add-ons";
    QTest::newRow("book-title") << "book-title"
                                << "Title";
    QTest::newRow("program-used") << "program-used"
                                  << "Editor";
    QTest::newRow("middle-name") << "middle-name"
                                 << "Middle name";
    QTest::newRow("history") << "history"
                             << "History";
    // keywords is a declared child of title-info, yet has no title: an empty result means that no
    // title is known, not that the element is unknown.
    QTest::newRow("keywords has none") << "keywords"
                                       << "";
    // The prefix is not stripped before the title is looked up.
    QTest::newRow("prefixed name has none") << "fb:genre"
                                            << "";
}

void TestFbSchemaElement::title()
{
    QFETCH(QString, name);
    QFETCH(QString, title);
    QCOMPARE(FbSchemaElement::title(name), title);
}

// The generated main() needs only the class declaration above, so the remaining member functions
// can be defined after it.
QTEST_GUILESS_MAIN(TestFbSchemaElement)
void TestFbSchemaElement::occursAndRequired_data()
{
    QTest::addColumn<QString>("path"); // the parent; the last step is the child asked about
    // -1 stands for no upper limit and 0 for a child that the parent does not declare; other
    // values are the limit itself.
    QTest::addColumn<int>("maxOccurs");
    QTest::addColumn<QString>("required"); // "name=value" pairs, comma-separated

    QTest::newRow("one title information") << "description/title-info" << 1 << "";
    QTest::newRow("genres without end") << "description/title-info/genre" << -1 << "";
    QTest::newRow("a sequence needs its name")
            << "description/title-info/sequence" << -1 << "name=";
    // Two required attributes, in the order in which requiredAttributes() returns them. The text
    // after each equals sign is the second half of the pair and is empty in rows such as "name=".
    QTest::newRow("two outputs at most, with mode and include-all")
            << "description/output" << 2 << "mode=free,include-all=require";
    QTest::newRow("custom information needs its type")
            << "description/custom-info" << -1 << "info-type=";
    QTest::newRow("an author's first name once")
            << "description/title-info/author/first-name" << 1 << "";
    QTest::newRow("e-mails without end") << "description/title-info/author/email" << -1 << "";
    // isbn is declared under publish-info, so this row shows that the limit is looked up in the
    // given parent and not in the whole schema.
    QTest::newRow("not declared there") << "description/title-info/isbn" << 0 << "";
}

void TestFbSchemaElement::occursAndRequired()
{
    QFETCH(QString, path);
    QFETCH(int, maxOccurs);
    QFETCH(QString, required);

    // "description/title-info/genre" splits into the parent "description/title-info" and the child
    // "genre". Each path therefore needs at least two steps.
    const QString parent = path.section(QLatin1Char('/'), 0, -2);
    const QString child = path.section(QLatin1Char('/'), -1);
    // The limit is asked of the parent by child name, while the required attributes further down
    // are asked of the child itself.
    QCOMPARE(lookup(parent).maxOccurs(child), maxOccurs);
    // For an undeclared child lookup() would return the type of the parent, and its attributes
    // would say nothing about the child.
    if (maxOccurs == 0)
        return;
    QStringList attributes;
    for (const auto &attribute : lookup(path).requiredAttributes())
        attributes << attribute.first + QLatin1Char('=') + attribute.second;
    // An element without required attributes leaves the list empty, which joins to the empty
    // string used in those rows.
    QCOMPARE(attributes.join(QLatin1Char(',')), required);
}

#include "tst_fbschemaelement.moc"
