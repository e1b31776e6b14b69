/*
 * Checks the model that turns a document's embedded pictures into table rows, and the signal by
 * which the list view names its current row. The model tests load a document into a text view
 * first and build the model afterwards, because the rows are expected to come from the store
 * behind the page at that moment. The list view test uses a plain item model instead, so it does
 * not depend on a document. Where a slot has a partner ending in _data, QtTest runs it once for
 * each row of that table, and QFETCH picks the values by column name.
 */
#include "fbimgsmodel.h"

#include "fblistview.h"
#include "fbnetworkaccessmanager.h"
#include "fbtestsupport.h"
#include "tst_fbimgs.h"

#include <QAbstractItemModelTester>
#include <QNetworkAccessManager>
#include <QStandardItemModel>
#include <QtTest>

using FbImgsTest::Pictures;

class TestFbImgsModel : public QObject
{
    Q_OBJECT

private slots:
    void columns_data();
    void columns();
    void headers_data();
    void headers();
    void otherRolesAndIndexes();
    void emptyDocument();
    void foreignManager();
    void followsTheDocument();
    void listViewNamesCurrentRow_data();
    void listViewNamesCurrentRow();

private:
    // Made once and shared, so that the size expected by columns_data() is that of the very bytes
    // which columns() loads.
    const QByteArray m_cover = FbTest::pngImage(3, 4, Qt::red);
    // Readable bytes in no picture format: the type column must stay empty for them while the size
    // is still shown.
    const QByteArray m_text = QByteArrayLiteral("not a picture");
};

void TestFbImgsModel::columns_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("display");
    QTest::addColumn<int>("alignment");

    // Kept as plain ints because QTest checks that the type of each streamed value matches the
    // type declared for its column.
    const int left = Qt::AlignLeft;
    const int right = Qt::AlignRight;
    QTest::newRow("picture: key") << 0 << 0 << QVariant(QStringLiteral("cover.png")) << left;
    QTest::newRow("picture: file name") << 0 << 1 << QVariant(QStringLiteral("cover.png")) << left;
    QTest::newRow("picture: type") << 0 << 2 << QVariant(QStringLiteral("png")) << left;
    // Wrapped as qint64 on purpose: columns() compares the type of the variant too, so an int of
    // equal value would fail.
    QTest::newRow("picture: size right-aligned")
            << 0 << 3 << QVariant(qint64(m_cover.size())) << right;
    QTest::newRow("text file: name") << 1 << 1 << QVariant(QStringLiteral("notes.txt")) << left;
    QTest::newRow("text file: no type") << 1 << 2 << QVariant(QString()) << left;
    QTest::newRow("text file: size right-aligned")
            << 1 << 3 << QVariant(qint64(m_text.size())) << right;
    // Row 2 is not part of the loaded document; columns() adds it to the store before it makes the
    // model.
    QTest::newRow("text that is not base64: unreadable")
            << 2 << 2 << QVariant(QStringLiteral("unreadable (not valid base64)")) << left;
    QTest::newRow("text that is not base64: no bytes") << 2 << 3 << QVariant(qint64(0)) << right;
}

void TestFbImgsModel::columns()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QVariant, display);
    QFETCH(int, alignment);

    FbTextEdit view(nullptr, nullptr);
    QVERIFY(FbImgsTest::loadDocument(
            view, {{QStringLiteral("cover.png"), m_cover}, {QStringLiteral("notes.txt"), m_text}}));
    // A binary of the book whose text was not base64, as the reader sends it.
    FbStore *store = view.page()->manager()->store();
    // The name is entered with no bytes first, then the text is attached to it. The "!" lies
    // outside the base64 alphabet. Both calls come before the model is made, which gives the three
    // rows counted below: cover.png, notes.txt, broken.png.
    store->binary(QStringLiteral("broken.png"), QByteArray());
    store->binaryText(QStringLiteral("broken.png"), QStringLiteral("AB!C"));
    FbImgsModel model(&view);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.columnCount(), 4);
    const QModelIndex index = model.index(row, column);
    QVERIFY(index.isValid());
    const QVariant value = model.data(index, Qt::DisplayRole);
    // Compared before the value because QVariant may convert between number types when it
    // compares, which would hide a wrong type.
    QCOMPARE(value.userType(), display.userType());
    QCOMPARE(value, display);
    QCOMPARE(model.data(index, Qt::TextAlignmentRole).toInt(), alignment);
}

void TestFbImgsModel::headers_data()
{
    QTest::addColumn<int>("section");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("expected");

    const int h = Qt::Horizontal;
    const int v = Qt::Vertical;
    QTest::newRow("key column has no title") << 0 << h << int(Qt::DisplayRole) << QVariant();
    QTest::newRow("file name") << 1 << h << int(Qt::DisplayRole)
                               << QVariant(QStringLiteral("File name"));
    QTest::newRow("type") << 2 << h << int(Qt::DisplayRole) << QVariant(QStringLiteral("Type"));
    QTest::newRow("size") << 3 << h << int(Qt::DisplayRole) << QVariant(QStringLiteral("Size"));
    // With four columns the valid sections are 0 to 3, so 4 is the first one outside.
    QTest::newRow("past the last column") << 4 << h << int(Qt::DisplayRole) << QVariant();
    QTest::newRow("vertical header") << 1 << v << int(Qt::DisplayRole) << QVariant();
    QTest::newRow("tool tip role") << 1 << h << int(Qt::ToolTipRole) << QVariant();
}

void TestFbImgsModel::headers()
{
    QFETCH(int, section);
    QFETCH(int, orientation);
    QFETCH(int, role);
    QFETCH(QVariant, expected);

    FbTextEdit view(nullptr, nullptr);
    QVERIFY(FbImgsTest::loadDocument(view, {{QStringLiteral("cover.png"), m_cover}}));
    FbImgsModel model(&view);
    QCOMPARE(model.headerData(section, Qt::Orientation(orientation), role), expected);
}

void TestFbImgsModel::otherRolesAndIndexes()
{
    FbTextEdit view(nullptr, nullptr);
    QVERIFY(FbImgsTest::loadDocument(view, {{QStringLiteral("cover.png"), m_cover}}));
    FbImgsModel model(&view);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

    const QModelIndex first = model.index(0, 1);
    QVERIFY(!model.data(first, Qt::DecorationRole).isValid());
    QVERIFY(!model.data(first, Qt::ToolTipRole).isValid());
    QVERIFY(!model.data(QModelIndex(), Qt::DisplayRole).isValid());
    // One picture gives only row 0, so row 1 is already out of range.
    QVERIFY(!model.index(1, 0).isValid());
    // A table has no rows below a cell; any other answer would make it a tree.
    QCOMPARE(model.rowCount(first), 0);
    // Called through the base class, where hasChildren() is public; QAbstractTableModel, for one,
    // makes it private.
    QVERIFY(!static_cast<QAbstractItemModel &>(model).hasChildren(first));
}

void TestFbImgsModel::emptyDocument()
{
    FbTextEdit view(nullptr, nullptr);
    QVERIFY(FbImgsTest::loadDocument(view, {}));
    FbImgsModel model(&view);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!model.index(0, 0).isValid());
}

void TestFbImgsModel::foreignManager()
{
    // A page whose manager is not the document's one has no store to list.
    FbTextEdit view(nullptr, nullptr);
    QVERIFY(FbImgsTest::loadDocument(view, {{QStringLiteral("cover.png"), m_cover}}));
    QNetworkAccessManager other;
    // Swapped only after the load, so the document does have a picture and the zero rows below
    // come from the manager alone.
    view.page()->setNetworkAccessManager(&other);
    FbImgsModel model(&view);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 0);
    // The columns do not depend on a store.
    QCOMPARE(model.columnCount(), 4);
}

void TestFbImgsModel::followsTheDocument()
{
    // A model made after a second load lists the second document's pictures only.
    FbTextEdit view(nullptr, nullptr);
    QVERIFY(FbImgsTest::loadDocument(view, {{QStringLiteral("first.png"), m_cover}}));
    QVERIFY(FbImgsTest::loadDocument(view,
                                     {{QStringLiteral("a.png"), FbTest::pngImage(1, 1)},
                                      {QStringLiteral("b.png"), FbTest::pngImage(2, 1)}}));
    FbImgsModel model(&view);
    QStringList shown;
    for (int row = 0; row < model.rowCount(); ++row)
        shown << model.index(row, 1).data().toString();
    QCOMPARE(shown, QStringList({QStringLiteral("a.png"), QStringLiteral("b.png")}));
}

void TestFbImgsModel::listViewNamesCurrentRow_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("name");

    // The name must come from column 0 whichever column is current: at row 1, column 2 the cell
    // itself holds "4", yet "beta" is expected. Row -1 gives an invalid index, which clears the
    // current row and must send an empty name.
    QTest::newRow("first row by its name") << 0 << 0 << QStringLiteral("alpha");
    QTest::newRow("second row by another column") << 1 << 2 << QStringLiteral("beta");
    QTest::newRow("last row") << 2 << 1 << QStringLiteral("gamma");
    QTest::newRow("no current row") << -1 << 0 << QString();
}

void TestFbImgsModel::listViewNamesCurrentRow()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, name);

    // Declared before the view so that it outlives it.
    QStandardItemModel model(0, 3);
    for (const char *key : {"alpha", "beta", "gamma"}) {
        const QString text = QString::fromLatin1(key);
        model.appendRow({new QStandardItem(text), new QStandardItem(text.toUpper()),
                         new QStandardItem(QString::number(text.size()))});
    }
    FbListView view;
    view.setModel(&model);
    // Start from a row other than the one under test, so that every row is a change.
    view.setCurrentIndex(model.index(row == 1 ? 0 : 1, 0));

    // Created after the starting row is set, so that only the change under test is counted.
    QSignalSpy spy(&view, &FbListView::showCurrent);
    view.setCurrentIndex(model.index(row, column));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), name);
}

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// here as well.
QTEST_MAIN(TestFbImgsModel)
#include "tst_fbimgsmodel.moc"
