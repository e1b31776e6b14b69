/*
 * Runs the Pictures panel and the insert-picture dialog the way the text view opens them, after
 * registerTextPanels() has been called. One test shows the panel in a main window and checks that
 * it docks on the right and follows the loaded document. The other lets the view open its modal
 * dialog, answers it from a callback and then looks at both the text and the store.
 */
#include "fbactions.h"
#include "fbcomboctrl.h"
#include "fbimagedlg.h"
#include "fbimgswidget.h"
#include "fblistview.h"
#include "fbnetworkaccessmanager.h"
#include "fbpanels.h"
#include "fbtestsupport.h"
#include "tst_fbimgs.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QFile>
#include <QMainWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWebElement>
#include <QtTest>

// The program's own registration of the Pictures panel and the insert-picture dialog
// with the text view.
class TestFbImgsPanels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void picturesPanelDocksIntoTheWindow();
    void insertImageRunsTheDialog_data();
    void insertImageRunsTheDialog();
};

void TestFbImgsPanels::initTestCase()
{
    // Qt Test calls initTestCase() once before the other slots, so the registration is in place
    // when the view is asked for a panel or a dialog.
    registerTextPanels();
}

void TestFbImgsPanels::picturesPanelDocksIntoTheWindow()
{
    QMainWindow window;
    FbTextEdit *view = new FbTextEdit(&window, &window);
    window.setCentralWidget(view);
    QAction pictures(QStringLiteral("Pictures"));
    pictures.setCheckable(true);
    view->setAction(actPictures, &pictures);
    window.show();
    QVERIFY(FbImgsTest::loadDocument(*view, {{QStringLiteral("cover.png"), FbTest::pngImage()}}));

    view->viewPictures(true);
    QDockWidget *dock = window.findChild<QDockWidget *>();
    QVERIFY(dock);
    QCOMPARE(window.dockWidgetArea(dock), Qt::RightDockWidgetArea);
    FbImgsWidget *panel = qobject_cast<FbImgsWidget *>(dock->widget());
    QVERIFY(panel);
    FbListView *list = panel->findChild<FbListView *>();
    QCOMPARE(list->model()->rowCount(), 1);
    QCOMPARE(list->model()->index(0, 1).data().toString(), QStringLiteral("cover.png"));

    // The list widget found earlier is expected to survive the load, but its model is asked for
    // again, since a load may put another model in its place.
    QVERIFY(FbImgsTest::loadDocument(*view, {}));
    QCOMPARE(list->model()->rowCount(), 0);
}

void TestFbImgsPanels::insertImageRunsTheDialog_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("source");

    QTest::newRow("accepted") << true << QStringLiteral("#added.png");
    QTest::newRow("cancelled") << false << QString();
}

void TestFbImgsPanels::insertImageRunsTheDialog()
{
    QFETCH(bool, accept);
    QFETCH(QString, source);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("added.png"));
    {
        // The inner block closes the file, which flushes the picture to disk before the dialog is
        // given its path.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(FbTest::pngImage(5, 5, Qt::blue));
    }

    FbTextEdit view(nullptr, nullptr);
    view.show();
    QVERIFY(FbImgsTest::loadDocument(view, {}));
    view.setFocus();
    QVERIFY(FbTestPage::placeCaret(*view.page(), QStringLiteral("#p"), 1));

    QWidget *parent = nullptr;
    // The answer is set up before insertImage(), because that call does not come back until the
    // modal dialog is closed. The callback fills in the path in both cases, so only the button
    // pressed differs.
    FbImgsTest::answerModal<FbImageDlg>([&](FbImageDlg *dialog) {
        parent = dialog->parentWidget();
        dialog->findChild<FbComboCtrl *>()->setText(path);
        QDialogButtonBox *box = dialog->findChild<QDialogButtonBox *>();
        QTest::mouseClick(box->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel),
                          Qt::LeftButton);
    });
    view.insertImage();
    // The variable starts as null, so this also proves that the callback ran and a dialog did
    // appear.
    QCOMPARE(parent, static_cast<QWidget *>(&view));

    const QWebElementCollection images = view.page()->doc().findAll(QStringLiteral("img"));
    // An empty source stands for the cancelled case: no image in the text and nothing added to the
    // store. When accepted, one of each is expected, and the image refers to the store entry as
    // "#added.png", not to the file's path.
    QCOMPARE(images.count(), source.isEmpty() ? 0 : 1);
    QCOMPARE(view.page()->manager()->count(), source.isEmpty() ? 0 : 1);
    if (!source.isEmpty())
        QCOMPARE(images.at(0).attribute(QStringLiteral("src")), source);
}

QTEST_MAIN(TestFbImgsPanels)
#include "tst_fbimgspanels.moc"
