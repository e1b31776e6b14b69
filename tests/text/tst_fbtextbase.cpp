/*
 * Tests two behaviours of a web view class: it passes a new size to its page only after a burst of
 * resizes has ended, and it keeps certain keys from the dialog around it. The resize test times
 * the burst against a clock, while the key test puts a view, a line edit and a default button into
 * one dialog, sends a key to the focused widget and reads the dialog's state afterwards.
 */
#include "fbtextbase.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWebFrame>
#include <QWebPage>
#include <QtTest>

class TestFbTextBase : public QObject
{
    Q_OBJECT

private slots:
    void resizeBurst_data();
    void resizeBurst();
    void keys_data();
    void keys();
};

void TestFbTextBase::resizeBurst_data()
{
    QTest::addColumn<QList<QSize>>("steps");
    // The last size of each row differs from the starting 300 x 200; otherwise the final
    // comparison would hold at once and measure no delay.
    QTest::newRow("one resize") << QList<QSize>{QSize(500, 400)};
    QTest::newRow("border dragged in small steps")
            << QList<QSize>{QSize(301, 200), QSize(303, 201), QSize(306, 203),
                            QSize(310, 206), QSize(315, 210), QSize(321, 215)};
    QTest::newRow("shrinking") << QList<QSize>{QSize(250, 180), QSize(200, 150), QSize(150, 120)};
    QTest::newRow("grown and back to a new size") << QList<QSize>{QSize(800, 600), QSize(290, 190)};
}

// The page only learns the new size once the burst is over, and then the final one.
void TestFbTextBase::resizeBurst()
{
    QFETCH(QList<QSize>, steps);

    FbTextBase view;
    view.resize(300, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The first layout must be through before the burst starts, as the old size is the baseline
    // for the steps.
    QTRY_COMPARE(view.page()->viewportSize(), QSize(300, 200));

    QElapsedTimer clock;
    clock.start();
    for (const QSize &size : steps) {
        view.resize(size);
        QCOMPARE(view.page()->viewportSize(), QSize(300, 200));
    }
    const qint64 lastStep = clock.elapsed();
    // Runs the event loop for a moment, so that a timer set too short would show up in the next
    // comparison.
    QTest::qWait(20);
    // Only meaningful while the debounce interval has surely not passed.
    if (clock.elapsed() - lastStep < 80)
        QCOMPARE(view.page()->viewportSize(), QSize(300, 200));

    QTRY_COMPARE(view.page()->viewportSize(), steps.last());
    // The layout comes one interval after the last step (coarse timers may be 5% early).
    QVERIFY2(clock.elapsed() - lastStep >= 90, qPrintable(QString::number(clock.elapsed())));
}

void TestFbTextBase::keys_data()
{
    QTest::addColumn<bool>("inView");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("typed");

    QTest::newRow("escape in the view keeps the dialog open")
            << true << true << int(Qt::Key_Escape) << "open" << QString();
    QTest::newRow("escape in a read-only view keeps the dialog open")
            << true << false << int(Qt::Key_Escape) << "open" << QString();
    QTest::newRow("escape in a line edit rejects the dialog")
            << false << true << int(Qt::Key_Escape) << "rejected" << QString();
    QTest::newRow("a letter in the view is typed") << true << true << int(Qt::Key_X) << "open"
                                                   << "x";
    QTest::newRow("enter in the view stays in the text")
            << true << true << int(Qt::Key_Return) << "open" << QString();
    QTest::newRow("enter in a line edit presses the default button")
            << false << true << int(Qt::Key_Return) << "accepted" << QString();
}

void TestFbTextBase::keys()
{
    QFETCH(bool, inView);
    QFETCH(bool, editable);
    QFETCH(int, key);
    QFETCH(QString, dialog);
    QFETCH(QString, typed);

    QDialog box;
    QVBoxLayout *layout = new QVBoxLayout(&box);
    QLineEdit *edit = new QLineEdit(&box);
    FbTextBase *view = new FbTextBase(&box);
    QPushButton *ok = new QPushButton(QStringLiteral("OK"), &box);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
    layout->addWidget(edit);
    layout->addWidget(view);
    layout->addWidget(ok);
    view->setHtml(QStringLiteral("<body><p id=p></p></body>"));
    view->page()->setContentEditable(editable);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));

    QWidget *target = inView ? static_cast<QWidget *>(view) : edit;
    target->setFocus();
    QTRY_VERIFY(target->hasFocus());
    // Focusing the widget need not give the page a caret, so one is set in the empty paragraph for
    // the letter and Enter rows.
    if (inView) {
        view->page()->mainFrame()->evaluateJavaScript(
                QStringLiteral("var p = document.getElementById('p'); p.focus();"
                               "window.getSelection().collapse(p, 0);"));
    }

    // The key goes to the target widget; what it leaves unhandled travels on to the dialog, which
    // closes on Escape.
    QTest::keyClick(target, Qt::Key(key), Qt::NoModifier);
    // Visibility is asked first, since a dialog that was not closed has the result 0, which equals
    // Rejected.
    const QString state = box.isVisible()       ? QStringLiteral("open")
            : box.result() == QDialog::Accepted ? QStringLiteral("accepted")
                                                : QStringLiteral("rejected");
    QCOMPARE(state, dialog);
    // An empty value means the text is not compared, so the Enter row checks just that the dialog
    // stays open.
    if (!typed.isEmpty()) {
        QCOMPARE(view->page()
                         ->mainFrame()
                         ->evaluateJavaScript(QStringLiteral("document.body.textContent"))
                         .toString(),
                 typed);
    }
}

QTEST_MAIN(TestFbTextBase)
#include "tst_fbtextbase.moc"
