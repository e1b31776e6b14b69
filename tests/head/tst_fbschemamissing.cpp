#include "fbschemaelement.h"

#include <QDomDocument>
#include <QFile>
#include <QtTest>

// The catalogue when the program is built without its schema resource: every answer
// is null or empty, and nothing breaks.
class TestFbSchemaMissing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void lookups_data();
    void lookups();
};

void TestFbSchemaMissing::initTestCase()
{
    // Unregister the compiled resources before the catalogue first looks at them.
    Q_CLEANUP_RESOURCE(quillfold);
    QVERIFY(!QFile::exists(QStringLiteral(":/fb2/FictionBook2.1.xsd")));
    QVERIFY(FbSchemaElement::schema().documentElement().isNull());
}

void TestFbSchemaMissing::lookups_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("description") << "description";
    QTest::newRow("FictionBook") << "FictionBook";
    QTest::newRow("title-info") << "title-info";
}

void TestFbSchemaMissing::lookups()
{
    QFETCH(QString, name);
    const FbSchemaElement e = FbSchemaElement().element(name);
    QVERIFY(e.isNull());
    QCOMPARE(e.type(), QString());
    QVERIFY(e.typeElement().isNull());
    QCOMPARE(e.documentation(), QString());
    QVERIFY(e.canEdit());
    QVERIFY(e.element(QStringLiteral("author")).isNull());

    QStringList list{"kept"};
    e.childNames(list);
    QCOMPARE(list, QStringList{"kept"});
}

QTEST_GUILESS_MAIN(TestFbSchemaMissing)
#include "tst_fbschemamissing.moc"
