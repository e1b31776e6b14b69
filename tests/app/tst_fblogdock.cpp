/*
 * Puts a log panel and its list model through their paces: messages and findings of a check are
 * appended, and the tests read back rows, roles, signals and the list's current row. Tests that
 * fill the model for its own sake attach a QAbstractItemModelTester first, so that a wrong row
 * notification fails the run. A function ending in _data supplies the rows for the test of the
 * same name. initTestCase() runs before the tests and skips the whole program when icons cannot be
 * recognised by name.
 */
#include "fblogdock.h"

#include <QAbstractItemModelTester>
#include <QIcon>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

class TestFbLogDock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void entries_data();
    void entries();
    void outsideRows();
    void newestBecomesCurrent();
    void findingsMakeWay_data();
    void findingsMakeWay();
    void activatingFinding();
    void panel();
    void closingDeletesPanel();
};

void TestFbLogDock::initTestCase()
{
    // A theme that has all three severity pictures, so that the icons carry their names.
    QIcon::setThemeName(QStringLiteral("breeze"));
    // An icon missing from the theme comes back without a name. entries() compares icon names, so
    // without the theme it could not tell one severity from another.
    if (QIcon::fromTheme(QStringLiteral("dialog-warning")).name().isEmpty())
        QSKIP("The breeze icon theme is not installed.");
}

// The two lists go together position by position and need the same length, since entries() reads
// both with one counter. Message types travel as int and are cast back when they are appended.
void TestFbLogDock::entries_data()
{
    QTest::addColumn<QList<int>>("types");
    QTest::addColumn<QStringList>("icons");
    QTest::newRow("one debug message")
            << QList<int>{QtDebugMsg} << QStringList{"dialog-information"};
    QTest::newRow("warning shows the warning icon")
            << QList<int>{QtWarningMsg} << QStringList{"dialog-warning"};
    QTest::newRow("critical and fatal both show the error icon")
            << QList<int>{QtCriticalMsg, QtFatalMsg} << QStringList{"dialog-error", "dialog-error"};
    QTest::newRow("mixed, kept in arrival order")
            << QList<int>{QtWarningMsg, QtDebugMsg, QtCriticalMsg, QtWarningMsg}
            << QStringList{"dialog-warning", "dialog-information", "dialog-error",
                           "dialog-warning"};
}

void TestFbLogDock::entries()
{
    QFETCH(QList<int>, types);
    QFETCH(QStringList, icons);
    FbLogModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Attached before the first append, so that entry i of the spy belongs to message i.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    for (int i = 0; i < types.size(); ++i)
        model.append(QtMsgType(types.at(i)), QStringLiteral("message %1").arg(i));
    QCOMPARE(model.rowCount(), types.size());
    QCOMPARE(inserted.count(), types.size());
    for (int i = 0; i < types.size(); ++i) {
        const QModelIndex index = model.index(i, 0);
        // Argument 1 of rowsInserted is the first new row. Message i has to arrive at row i, which
        // shows that messages are added at the end.
        QCOMPARE(inserted.at(i).at(1).toInt(), i);
        QCOMPARE(model.data(index).toString(), QStringLiteral("message %1").arg(i));
        QCOMPARE(model.data(index, Qt::DecorationRole).value<QIcon>().name(), icons.at(i));
        QVERIFY(!model.data(index, Qt::ToolTipRole).isValid());
    }
}

void TestFbLogDock::outsideRows()
{
    FbLogModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.append(QtWarningMsg, QStringLiteral("only"));
    QCOMPARE(model.rowCount(model.index(0, 0)), 0);
    QVERIFY(!model.index(1, 0).isValid());
    QVERIFY(!model.data(QModelIndex()).isValid());
    // sibling() asks the model for row 1 of a one-row list and gets an invalid index, so data() is
    // tried with a row past the end as well as with no row.
    QVERIFY(!model.data(model.index(0, 0).sibling(1, 0)).isValid());
}

void TestFbLogDock::newestBecomesCurrent()
{
    FbLogDock dock(QStringLiteral("Message log"), nullptr);
    QAbstractItemModelTester tester(dock.model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The model announces the new row and the list follows it. After the third append, with i = 2,
    // there must be three signals, the last one for row 2, and row 2 must be current.
    QSignalSpy current(dock.model(), &FbLogModel::changeCurrent);
    for (int i = 0; i < 5; ++i) {
        dock.append(QtWarningMsg, QStringLiteral("line %1").arg(i));
        QCOMPARE(current.count(), i + 1);
        QCOMPARE(current.last().at(0).value<QModelIndex>().row(), i);
        QCOMPARE(dock.list()->currentIndex().row(), i);
    }
}

void TestFbLogDock::panel()
{
    FbLogDock dock(QStringLiteral("Message log"), nullptr);
    QCOMPARE(dock.windowTitle(), QStringLiteral("Message log"));
    // QCOMPARE needs the same type on both sides, hence the casts to the base class.
    QCOMPARE(dock.widget(), static_cast<QWidget *>(dock.list()));
    QCOMPARE(dock.list()->model(), static_cast<QAbstractItemModel *>(dock.model()));
    QCOMPARE(dock.features(),
             QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable
                     | QDockWidget::DockWidgetFloatable);
    QVERIFY(dock.testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(dock.list()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(dock.list()->viewMode(), QListView::ListMode);
    QCOMPARE(dock.list()->sizeHint().height(), 40);
    QVERIFY(dock.list()->sizeHint().width() > 0);
}

void TestFbLogDock::closingDeletesPanel()
{
    // Created on the heap because closing deletes it; the QPointer turns null when that happens.
    QPointer<FbLogDock> dock = new FbLogDock(QStringLiteral("Message log"), nullptr);
    dock->append(QtCriticalMsg, QStringLiteral("gone with the panel"));
    dock->show();
    QVERIFY(dock->close());
    // Deletion on close is deferred to the event loop, so the test keeps the loop running until
    // the pointer is null.
    QTRY_VERIFY(dock.isNull());
}

void TestFbLogDock::findingsMakeWay_data()
{
    QTest::addColumn<QString>("entries"); // m: a message, f: a finding of a check
    QTest::addColumn<int>("removals"); // one for each run of findings

    QTest::newRow("findings only") << "fff" << 1;
    QTest::newRow("messages only") << "mm" << 0;
    QTest::newRow("findings after a message") << "mff" << 1;
    // The runs are f, ff and f: neighbouring findings go in one removal, which makes three.
    QTest::newRow("messages between findings") << "fmffmf" << 3;
    QTest::newRow("empty log") << "" << 0;
}

void TestFbLogDock::findingsMakeWay()
{
    QFETCH(QString, entries);
    QFETCH(int, removals);
    FbLogModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QStringList kept;
    for (int i = 0; i < entries.size(); ++i) {
        const QString text = QStringLiteral("entry %1").arg(i);
        if (entries.at(i) == QLatin1Char('f')) {
            model.appendFinding(QtCriticalMsg, text, i + 1, 2);
        } else {
            model.append(QtWarningMsg, text);
            kept.append(text);
        }
    }
    for (int i = 0; i < entries.size(); ++i) {
        const bool finding = entries.at(i) == QLatin1Char('f');
        QCOMPARE(model.index(i, 0).data(FbLogModel::LineRole).toInt(), finding ? i + 1 : 0);
        QCOMPARE(model.index(i, 0).data(FbLogModel::ColumnRole).toInt(), finding ? 2 : 0);
    }
    // Attached after filling and reading, just before the removal it is to count.
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    model.removeFindings();
    QCOMPARE(removed.count(), removals);
    QStringList left;
    for (int i = 0; i < model.rowCount(); ++i)
        left.append(model.index(i, 0).data().toString());
    QCOMPARE(left, kept);
}

void TestFbLogDock::activatingFinding()
{
    QWidget window;
    auto *dock = new FbLogDock(QStringLiteral("Log"), &window);
    dock->append(QtWarningMsg, QStringLiteral("a message"));
    dock->appendFinding(QtCriticalMsg, QStringLiteral("Line 7, column 3: a fault"), 7, 3);
    dock->appendFinding(QtCriticalMsg, QStringLiteral("and 4 more"), 0, 0);
    QSignalSpy activated(dock, &FbLogDock::positionActivated);
    // The list's signal is emitted directly, which spares the test a mouse click. Of the three
    // rows, the message and the finding at 0, 0 have no place to go to, so one signal remains,
    // with 7 and 3.
    for (int row = 0; row < 3; ++row)
        emit dock->list()->activated(dock->model()->index(row, 0));
    QCOMPARE(activated.count(), 1);
    QCOMPARE(activated.first().at(0).toInt(), 7);
    QCOMPARE(activated.first().at(1).toInt(), 3);
}

QTEST_MAIN(TestFbLogDock)
#include "tst_fblogdock.moc"
