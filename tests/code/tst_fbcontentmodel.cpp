/*
 * Checks a content model built from the FB2 schema, which tells where child elements may stand.
 * Declarations are looked up by walking from a root element down through its children, and a list
 * of children is then checked against the declaration reached. The table-driven test compares the
 * indexes of misplaced children and what was expected at the first of them. The other tests pin
 * down the answers for unknown names, foreign namespaces and a schema that cannot be loaded: -1
 * for a declaration, an empty list for a check.
 */
#include "fbcontentmodel.h"

#include <QTest>

namespace {

const char fb2Namespace[] = "http://www.gribuser.ru/xml/fictionbook/2.0";

using Names = QStringList;

FbContentModel fb2()
{
    return FbContentModel::forResource(QStringLiteral(":/fb2/FictionBook2.1.xsd"));
}

// The declaration at the end of a path of FB2 element names from the root.
FbContentModel::Declaration declarationAt(const FbContentModel &model, const QString &path)
{
    // A path without a slash gives a list of one name, so names.first() is valid and the loop
    // below doesn't run.
    const QStringList names = path.split(QLatin1Char('/'));
    const QString ns = QLatin1String(fb2Namespace);
    FbContentModel::Declaration declaration = model.root(ns, names.first());
    for (int i = 1; i < names.size(); ++i)
        declaration = model.child(declaration, ns, names.at(i));
    return declaration;
}

} // namespace

class TestFbContentModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void check_data();
    void check();
    void unknownDeclarations();
    void missingResource();
};

void TestFbContentModel::initTestCase()
{
    // When initTestCase fails, Qt Test runs none of the other tests, so an unloadable schema shows
    // up here once instead of as a failure in every row.
    QVERIFY(!fb2().isNull());
}

void TestFbContentModel::check_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<Names>("children");
    // Zero-based positions in the children column, in ascending order.
    QTest::addColumn<QList<int>>("misplaced");
    // Compared only when something is misplaced, so rows with an empty index list leave it empty.
    QTest::addColumn<Names>("firstExpected");

    const Names body{"p", "image", "poem", "subtitle", "cite", "empty-line", "table"};
    QTest::newRow("valid section")
            << "FictionBook/body/section" << Names{"title", "epigraph", "p", "p", "empty-line", "p"}
            << QList<int>() << Names();
    // The check goes on after an error: title at 1 and blink at 3 are reported, while the
    // paragraphs at 2 and 4 are still accepted. The expected names are those allowed at index 1,
    // after the first p.
    QTest::newRow("title after paragraph, unknown element")
            << "FictionBook/body/section" << Names{"p", "title", "p", "blink", "p"}
            << QList<int>{1, 3} << body;
    QTest::newRow("section after paragraphs")
            << "FictionBook/body/section" << Names{"p", "section"} << QList<int>{1} << body;
    QTest::newRow("nested sections")
            << "FictionBook/body/section/section" << Names{"title", "section", "section"}
            << QList<int>() << Names();
    // After one title the section's content is still undecided, so both section and the text
    // elements are expected.
    QTest::newRow("two titles") << "FictionBook/body/section" << Names{"title", "title", "p"}
                                << QList<int>{1}
                                << Names{"epigraph", "image", "annotation", "section", "p", "poem",
                                         "subtitle", "cite",  "empty-line", "table"};
    // Only lang at 2 is reported. It doesn't use up the place of book-title, which is accepted at
    // 3; author is expected too because it may repeat.
    QTest::newRow("title-info order") << "FictionBook/description/title-info"
                                      << Names{"genre", "author", "lang", "book-title"}
                                      << QList<int>{2} << Names{"author", "book-title"};
    QTest::newRow("description starts with title-info")
            << "FictionBook/description" << Names{"document-info", "title-info"} << QList<int>{0}
            << Names{"title-info"};
    QTest::newRow("root: binary before body")
            << "FictionBook" << Names{"description", "binary", "body", "binary"} << QList<int>{1}
            << Names{"body"};
    // The document-info author is an extension of the author type.
    QTest::newRow("extended type")
            << "FictionBook/description/document-info/author"
            << Names{"first-name", "last-name", "nickname"} << QList<int>() << Names();
    QTest::newRow("inline markup in a paragraph")
            << "FictionBook/body/section/p" << Names{"strong", "emphasis", "a", "p"}
            << QList<int>{3} << Names{"strong", "emphasis", "style", "a",    "strikethrough",
                                      "sub",    "sup",      "code",  "image"};
    // No child is allowed at all, so the list of expected names is empty although p is misplaced.
    QTest::newRow("element with text only") << "FictionBook/description/title-info/book-title"
                                            << Names{"p"} << QList<int>{0} << Names();
}

void TestFbContentModel::check()
{
    QFETCH(QString, path);
    QFETCH(Names, children);
    QFETCH(QList<int>, misplaced);
    QFETCH(Names, firstExpected);

    const FbContentModel model = fb2();
    const FbContentModel::Declaration declaration = declarationAt(model, path);
    // Zero is a valid declaration; only negative values mean that the path led nowhere.
    QVERIFY(declaration >= 0);
    QVector<FbContentModel::Child> list;
    for (const QString &name : qAsConst(children))
        list.append({QLatin1String(fb2Namespace), name});
    const QVector<FbContentModel::Misplaced> found = model.check(declaration, list);
    QList<int> indexes;
    for (const FbContentModel::Misplaced &m : found)
        indexes.append(m.index);
    QCOMPARE(indexes, misplaced);
    if (!found.isEmpty())
        QCOMPARE(found.first().expected, firstExpected);
}

void TestFbContentModel::unknownDeclarations()
{
    const FbContentModel model = fb2();
    const QString ns = QLatin1String(fb2Namespace);
    // The schema has body, but only below FictionBook, so it can't be a root.
    QCOMPARE(model.root(ns, QStringLiteral("body")), -1);
    QCOMPARE(model.root(QStringLiteral("urn:other"), QStringLiteral("FictionBook")), -1);
    const FbContentModel::Declaration section = declarationAt(model, "FictionBook/body/section");
    QCOMPARE(model.child(section, ns, QStringLiteral("blink")), -1);
    // A child of another namespace is never in place.
    const QVector<FbContentModel::Misplaced> found
            = model.check(section, {{QStringLiteral("urn:other"), QStringLiteral("p")}});
    QCOMPARE(found.size(), 1);
    // Without a declaration there is nothing to check against, so no child is reported.
    QVERIFY(model.check(-1, {{ns, QStringLiteral("p")}}).isEmpty());
}

void TestFbContentModel::missingResource()
{
    const FbContentModel model = FbContentModel::forResource(QStringLiteral(":/no/such.xsd"));
    QVERIFY(model.isNull());
    QCOMPARE(model.root(QString(), QStringLiteral("x")), -1);
    // A null model reports nothing even for declaration 0, which would be valid in a loaded one.
    QVERIFY(model.check(0, {{QString(), QStringLiteral("x")}}).isEmpty());
}

QTEST_GUILESS_MAIN(TestFbContentModel)
#include "tst_fbcontentmodel.moc"
