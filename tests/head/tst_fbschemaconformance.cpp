/*
 * Checks that two validators agree on FictionBook files: FbSchemaHandler, which uses the program's
 * own schema, and FbTest::validate, which uses a reference schema. The reference is loaded once in
 * initTestCase, which Qt Test runs before the other slots, and is shared through m_reference. A
 * fixture states the verdict expected of the program, and that is tested before the reference is
 * consulted. A corpus book states none, so for it only agreement counts.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QtTest>

#include "fbschemahandler.h"
#include "fbtestsupport.h"

namespace {

QString dataDir()
{
    return QStringLiteral(FB_HEAD_TEST_DATA);
}

} // namespace

class TestFbSchemaConformance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void ourSchemaLoads();
    void fixtures_data();
    void fixtures();
    void corpus_data();
    void corpus();

private:
    // The program's own check with its schema, and the reference schema's verdict.
    bool validateOurs(const QString &path, QString *message = nullptr);
    bool validateReference(const QString &path, QString *message = nullptr);
    void compareWithReference(const QString &path);

    FbReferenceSchema m_reference;
};

void TestFbSchemaConformance::initTestCase()
{
    // With no directory configured m_reference stays as constructed. A load that fails is not
    // reported here but in compareWithReference, which prints the collected messages.
    const QString refDir = FbTest::referenceSchemaDir();
    if (!refDir.isEmpty())
        m_reference.load(refDir + QStringLiteral("/FictionBook2.1.xsd"));
}

void TestFbSchemaConformance::ourSchemaLoads()
{
    FbSchemaHandler handler;
    // "<x/>" is no FictionBook, so a verdict against the document is fine here; only a schema that
    // cannot be used fails the test.
    QVERIFY2(handler.validate("<x/>") != FbSchemaHandler::SchemaInvalid,
             qPrintable(handler.statusMessage()));
}

bool TestFbSchemaConformance::validateOurs(const QString &path, QString *message)
{
    FbSchemaHandler handler;
    // Every result other than Valid becomes false, SchemaInvalid included, which is why
    // ourSchemaLoads tests that case separately.
    const bool ok = handler.validate(FbTest::readFile(path)) == FbSchemaHandler::Valid;
    if (message)
        *message = handler.statusMessage();
    return ok;
}

bool TestFbSchemaConformance::validateReference(const QString &path, QString *message)
{
    QStringList messages;
    const bool ok = FbTest::validate(m_reference, FbTest::readFile(path), QUrl::fromLocalFile(path),
                                     &messages);
    // value(0) yields an empty string when the list is empty, where at(0) would assert.
    if (message)
        *message = messages.value(0);
    return ok;
}

// A failing QVERIFY2 returns from this helper only, not from the test function that called it, so
// both callers make this call their last step.
void TestFbSchemaConformance::compareWithReference(const QString &path)
{
    FB_REQUIRE_REFERENCE_SCHEMA();
    QVERIFY2(m_reference.isValid(), qPrintable(m_reference.messages.join(QLatin1Char('\n'))));
    QString oursMessage;
    QString referenceMessage;
    const bool ours = validateOurs(path, &oursMessage);
    const bool reference = validateReference(path, &referenceMessage);
    // Only the verdicts must match. Two rejections for different reasons pass, and the messages
    // serve the failure text alone.
    QVERIFY2(
            ours == reference,
            qPrintable(QStringLiteral("ours: %1 (%2), reference: %3 (%4)")
                               .arg(ours ? QStringLiteral("valid") : QStringLiteral("invalid"),
                                    oursMessage,
                                    reference ? QStringLiteral("valid") : QStringLiteral("invalid"),
                                    referenceMessage)));
}

void TestFbSchemaConformance::fixtures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("valid");

    // Each invalid fixture breaks one rule of the format in an otherwise valid book.
    QTest::newRow("valid book with nested sequence and picture") << "valid-book.fb2" << true;
    QTest::newRow("author known by nickname only") << "author-nickname-only.fb2" << true;
    QTest::newRow("poem, cite, typed link and notes body") << "poem-and-notes.fb2" << true;
    QTest::newRow("title-info without genre") << "missing-genre.fb2" << false;
    QTest::newRow("genre code not in the list") << "unknown-genre.fb2" << false;
    // Counterpart of the nickname row above: a nickname alone is enough, but a first name then
    // needs a last name.
    QTest::newRow("author with first name but no last name")
            << "author-without-last-name.fb2" << false;
    QTest::newRow("book-title before author") << "title-before-author.fb2" << false;
    QTest::newRow("sequence number not an integer") << "sequence-number-word.fb2" << false;
    QTest::newRow("section opening with two pictures")
            << "section-starts-with-two-images.fb2" << false;
    QTest::newRow("output given three times") << "three-outputs.fb2" << false;
    QTest::newRow("binary without id") << "binary-without-id.fb2" << false;
    QTest::newRow("link type other than simple") << "link-type-not-simple.fb2" << false;
    QTest::newRow("table cell aligned justify") << "table-cell-align-justify.fb2" << false;
    QTest::newRow("custom-info without info-type") << "custom-info-without-type.fb2" << false;
}

void TestFbSchemaConformance::fixtures()
{
    QFETCH(QString, file);
    QFETCH(bool, valid);

    const QString path = dataDir() + QLatin1Char('/') + file;
    // Reports a wrong file name with its path, before it can be taken for a verdict on a book.
    QVERIFY2(QFileInfo(path).isFile(), qPrintable(path));
    QString message;
    QCOMPARE(validateOurs(path, &message), valid);
    if (!valid)
        QVERIFY(!message.isEmpty());
    compareWithReference(path);
}

void TestFbSchemaConformance::corpus_data()
{
    QTest::addColumn<QString>("path");
    const QList<FbCorpusBook> books = FbTest::corpus();
    for (const FbCorpusBook &book : books)
        QTest::newRow(qPrintable(book.name)) << book.path;
}

void TestFbSchemaConformance::corpus()
{
    // Must come before QFETCH: without corpus books the table has no rows, and there would be no
    // path to fetch.
    FB_REQUIRE_CORPUS();
    QFETCH(QString, path);
    compareWithReference(path);
}

QTEST_GUILESS_MAIN(TestFbSchemaConformance)
#include "tst_fbschemaconformance.moc"
