#include "fbloadprogress.h"

#include <QProgressBar>
#include <QtTest>

namespace {

// Counts the paint events of a widget and of its children.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *widget)
    {
        widget->installEventFilter(this);
        for (QWidget *child : widget->findChildren<QWidget *>())
            child->installEventFilter(this);
    }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace

// The status bar's progress of a book being read: it asks for a repaint and never paints
// while the reader's progress comes in, since painting at once would paint the whole
// window, the web view with the book included.
class tst_FbLoadProgress : public QObject
{
    Q_OBJECT

private slots:
    void paintsLater_data();
    void paintsLater();
};

void tst_FbLoadProgress::paintsLater_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("phase");
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("value");

    QTest::newRow("shown by the first progress") << QString() << "Reading" << 10 << 10;
    QTest::newRow("the amount grows") << "Reading"
                                      << "Reading" << 55 << 55;
    QTest::newRow("a new phase of unknown amount") << "Reading"
                                                   << "Laying out" << -1 << -1;
    QTest::newRow("more than all") << "Reading"
                                   << "Reading" << 140 << 100;
}

void tst_FbLoadProgress::paintsLater()
{
    QFETCH(QString, before);
    QFETCH(QString, phase);
    QFETCH(int, percent);
    QFETCH(int, value);

    QWidget window;
    window.resize(400, 40);
    auto progress = new FbLoadProgress(&window);
    progress->setGeometry(0, 0, 400, 40);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (!before.isEmpty())
        progress->setProgress(before, 5);
    QTest::qWait(50);

    PaintCounter counter(progress);
    progress->setProgress(phase, percent);
    QCOMPARE(counter.paints, 0);
    QVERIFY(progress->isVisible());
    auto bar = progress->findChild<QProgressBar *>();
    QVERIFY(bar);
    if (value < 0)
        QCOMPARE(bar->maximum(), 0);
    else
        QCOMPARE(bar->value(), value);
    // The repaint asked for comes with the next round of the event loop.
    QTRY_VERIFY(counter.paints > 0);
}

QTEST_MAIN(tst_FbLoadProgress)
#include "tst_fbloadprogress.moc"
