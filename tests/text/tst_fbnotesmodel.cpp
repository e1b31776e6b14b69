/*
 * Checks the model that lists a page's links, one row for each link in document order, against a
 * small page with three of them. init() loads a fresh page before a test function runs and
 * cleanup() deletes it afterwards. The tests build their models on the stack, so a model is gone
 * before its page is. A model reads the links when it is built and does not follow the page, so a
 * test that edits the page needs a second model to see the change.
 */
#include "fbnotesmodel.h"

#include "fbtestpage.h"
#include "fbtextelement.h"
#include "fbtextpage.h"

#include <QAbstractItemModelTester>
#include <QStandardItemModel>
#include <QtTest>

using namespace FbTestPage;

namespace {

// Three links in a body with a notes body: two notes and a link to a web page.
const char *threeLinks = "<fb:body><fb:section>"
                         "<p>One<a href=\"#note1\" type=\"note\">1</a> two</p>"
                         "<p><a href=\"http://example.org/\">site <b>here</b></a></p>"
                         "<p>Three<a href=\"#note2\" type=\"note\">[2]</a></p>"
                         "</fb:section></fb:body>"
                         "<fb:body name=\"notes\">"
                         "<fb:section id=\"note1\"><p>First note</p></fb:section>"
                         "<fb:section id=\"note2\"><p>Second note</p></fb:section>"
                         "</fb:body>";

} // namespace

class TestFbNotesModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void shape();
    void headers_data();
    void headers();
    void data_data();
    void data();
    void otherRoles();
    void element_data();
    void element();
    void snapshot();
    void noPage();

private:
    FbTextPage *m_page = nullptr;
};

void TestFbNotesModel::init()
{
    // Qt Test calls init() before each test function and again for each data row, so the link
    // added in snapshot() never reaches another test.
    m_page = new FbTextPage;
    QVERIFY(load(*m_page, QLatin1String(threeLinks)));
}

void TestFbNotesModel::cleanup()
{
    delete m_page;
    m_page = nullptr;
}

void TestFbNotesModel::shape()
{
    FbNotesModel model(m_page);
    // The tester probes indexes, parents and counts by itself and reports a broken model rule as a
    // failure of this test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The link to the web page counts as well, though it has no type attribute.
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.columnCount(), 4);
    // A flat list: no row has children.
    QCOMPARE(model.rowCount(model.index(0, 0)), 0);
    // Rows run from 0 to 2, so 3 is the first one past the end.
    QVERIFY(!model.index(3, 0).isValid());
}

void TestFbNotesModel::headers_data()
{
    QTest::addColumn<int>("section");
    QTest::addColumn<QVariant>("expected");
    // Column 0 has no header although it does hold data: data() expects the link target there, the
    // same as in column 3.
    QTest::newRow("column 0 has none") << 0 << QVariant();
    QTest::newRow("title") << 1 << QVariant(QStringLiteral("Title"));
    QTest::newRow("type") << 2 << QVariant(QStringLiteral("Type"));
    QTest::newRow("link") << 3 << QVariant(QStringLiteral("Link"));
    QTest::newRow("past the last column") << 4 << QVariant();
}

void TestFbNotesModel::headers()
{
    QFETCH(int, section);
    QFETCH(QVariant, expected);
    FbNotesModel model(m_page);
    QCOMPARE(model.headerData(section, Qt::Horizontal), expected);
    QVERIFY(!model.headerData(section, Qt::Vertical).isValid());
    QVERIFY(!model.headerData(section, Qt::Horizontal, Qt::ToolTipRole).isValid());
}

void TestFbNotesModel::data_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("type");
    QTest::newRow("first note link") << 0 << "#note1"
                                     << "1"
                                     << "note";
    // The title is the text without markup: "site <b>here</b>" becomes "site here".
    QTest::newRow("web link with formatted text, no type") << 1 << "http://example.org/"
                                                           << "site here" << QString();
    QTest::newRow("second note link") << 2 << "#note2"
                                      << "[2]"
                                      << "note";
}

void TestFbNotesModel::data()
{
    QFETCH(int, row);
    QFETCH(QString, target);
    QFETCH(QString, title);
    QFETCH(QString, type);
    FbNotesModel model(m_page);
    // toString() makes an empty string of an invalid variant, so the missing type passes whether
    // the model returns nothing or an empty string.
    QCOMPARE(model.index(row, 0).data().toString(), target);
    QCOMPARE(model.index(row, 1).data().toString(), title);
    QCOMPARE(model.index(row, 2).data().toString(), type);
    QCOMPARE(model.index(row, 3).data().toString(), target);
    for (int column = 0; column < 4; ++column)
        QCOMPARE(model.index(row, column).data(Qt::TextAlignmentRole), QVariant(1));
}

void TestFbNotesModel::otherRoles()
{
    FbNotesModel model(m_page);
    for (int role :
         {int(Qt::DecorationRole), int(Qt::ToolTipRole), int(Qt::EditRole), int(Qt::UserRole)})
        QVERIFY2(!model.index(0, 1).data(role).isValid(), qPrintable(QString::number(role)));
    // An invalid index has row -1, which must not be used to pick a link.
    QVERIFY(!model.data(QModelIndex()).isValid());
    QVERIFY(!model.data(QModelIndex(), Qt::TextAlignmentRole).isValid());
}

void TestFbNotesModel::element_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("expected"); // outer markup, empty for a null element
    QTest::newRow("first row") << 0 << "<a href=\"#note1\" type=\"note\">1</a>";
    QTest::newRow("last row") << 2 << "<a href=\"#note2\" type=\"note\">[2]</a>";
    // -1 is only a mark for element(), which then passes a default index.
    QTest::newRow("invalid index") << -1 << QString();
    QTest::newRow("row past the end") << 3 << QString();
}

void TestFbNotesModel::element()
{
    QFETCH(int, row);
    QFETCH(QString, expected);
    FbNotesModel model(m_page);
    // An index of another model can carry any row.
    QStandardItemModel other(5, 1);
    // The other model has rows 0 to 4, so row 3 gives a valid index that the notes model with its
    // three links could not make. element() therefore has to check the row against its own links
    // and not rely on the index being valid.
    const QModelIndex index = row < 0 ? QModelIndex() : other.index(row, 0);
    const FbTextElement link = model.element(index);
    QCOMPARE(link.isNull(), expected.isEmpty());
    QCOMPARE(link.toOuterXml(), expected);
}

void TestFbNotesModel::snapshot()
{
    FbNotesModel model(m_page);
    FbTextElement p = m_page->body().findFirst(QStringLiteral("p"));
    // The new link goes to the end of the first paragraph, behind "#note1" and ahead of the web
    // link, so a fresh model shows it in row 1 of 4.
    p.appendInside(QStringLiteral("<a href=\"#later\">later</a>"));
    QCOMPARE(model.rowCount(), 3);
    FbNotesModel fresh(m_page);
    QCOMPARE(fresh.rowCount(), 4);
    QCOMPARE(fresh.index(1, 0).data().toString(), QStringLiteral("#later"));
}

void TestFbNotesModel::noPage()
{
    FbNotesModel model(nullptr);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 0);
    // An empty model returns an invalid index here, so both the missing page and the missing row
    // are covered.
    QVERIFY(model.element(model.index(0, 0)).isNull());
}

// The class is declared in a source file, so the moc output has to be included below it.
QTEST_MAIN(TestFbNotesModel)
#include "tst_fbnotesmodel.moc"
