#include "fbimgswidget.h"

#include "fblistview.h"
#include "fbnetworkaccessmanager.h"
#include "fbtestsupport.h"
#include "fbtextbase.h"
#include "tst_fbimgs.h"

#include <QAbstractItemModelTester>
#include <QPointer>
#include <QWebElement>
#include <QWebFrame>
#include <QtTest>

using FbImgsTest::Pictures;

namespace {

FbListView *listOf(FbImgsWidget &panel)
{
    return panel.findChild<FbListView *>();
}

FbTextBase *previewOf(FbImgsWidget &panel)
{
    return panel.findChild<FbTextBase *>();
}

QStringList listedNames(FbListView *list)
{
    QStringList names;
    QAbstractItemModel *model = list->model();
    for (int row = 0; row < model->rowCount(); ++row)
        names << model->index(row, 1).data().toString();
    return names;
}

} // namespace

class TestFbImgsWidget : public QObject
{
    Q_OBJECT

private slots:
    void listsTheDocument();
    void rebuiltAfterEachLoad();
    void previewSharesTheDocumentManager();
    void previewShowsThePicture_data();
    void previewShowsThePicture();
    void selectingARowPreviewsIt();
    void noCurrentRowClearsThePreview();
};

void TestFbImgsWidget::listsTheDocument()
{
    FbTextEdit view(nullptr, nullptr);
    QVERIFY(FbImgsTest::loadDocument(view,
                                     {{QStringLiteral("cover.png"), FbTest::pngImage(2, 2)},
                                      {QStringLiteral("map.png"), FbTest::pngImage(3, 3)}}));
    FbImgsWidget panel(&view);
    FbListView *list = listOf(panel);
    QVERIFY(list);
    QVERIFY(list->model());
    QCOMPARE(listedNames(list),
             QStringList({QStringLiteral("cover.png"), QStringLiteral("map.png")}));
    // The key column only names the row for the signal; the user sees the other three.
    QVERIFY(list->isColumnHidden(0));
    for (int column = 1; column < 4; ++column)
        QVERIFY2(!list->isColumnHidden(column), qPrintable(QString::number(column)));
    QCOMPARE(panel.sizeHint(), QSize(200, 200));
}

void TestFbImgsWidget::rebuiltAfterEachLoad()
{
    FbTextEdit view(nullptr, nullptr);
    QVERIFY(FbImgsTest::loadDocument(view, {{QStringLiteral("first.png"), FbTest::pngImage()}}));
    FbImgsWidget panel(&view);
    FbListView *list = listOf(panel);
    QPointer<QAbstractItemModel> firstModel = list->model();
    QCOMPARE(listedNames(list), QStringList(QStringLiteral("first.png")));

    // A second document through the same view: the panel follows without being made anew.
    QVERIFY(FbImgsTest::loadDocument(view,
                                     {{QStringLiteral("second.png"), FbTest::pngImage(1, 2)},
                                      {QStringLiteral("third.png"), FbTest::pngImage(2, 1)}}));
    QVERIFY(list->model() != firstModel.data());
    QCOMPARE(listedNames(list),
             QStringList({QStringLiteral("second.png"), QStringLiteral("third.png")}));
    QVERIFY(list->isColumnHidden(0));
    QAbstractItemModelTester tester(list->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The old model goes once the event loop runs.
    QTRY_VERIFY(firstModel.isNull());

    QVERIFY(FbImgsTest::loadDocument(view, {}));
    QCOMPARE(list->model()->rowCount(), 0);
}

void TestFbImgsWidget::previewSharesTheDocumentManager()
{
    FbTextEdit view(nullptr, nullptr);
    QVERIFY(FbImgsTest::loadDocument(view, {{QStringLiteral("cover.png"), FbTest::pngImage()}}));
    FbImgsWidget panel(&view);
    FbTextBase *preview = previewOf(panel);
    QVERIFY(preview);
    QVERIFY(preview->page()->networkAccessManager());
    QCOMPARE(preview->page()->networkAccessManager(), view.page()->networkAccessManager());
    // Still the same after another load: the page keeps its manager, the panel its link.
    QVERIFY(FbImgsTest::loadDocument(view, {}));
    QCOMPARE(preview->page()->networkAccessManager(), view.page()->networkAccessManager());
}

void TestFbImgsWidget::previewShowsThePicture_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("plain name") << QStringLiteral("cover.png");
    QTest::newRow("space in the name") << QStringLiteral("my cover.png");
    QTest::newRow("percent escape in the name") << QStringLiteral("a%41b.png");
    QTest::newRow("hash in the name") << QStringLiteral("a#b.png");
    QTest::newRow("non-latin name") << QString::fromUtf8("обложка.png");
    QTest::newRow("quote and markup in the name")
            << QStringLiteral("x\"><b id=\"injected\">bold</b><img src=\"y");
    QTest::newRow("apostrophe and ampersand") << QStringLiteral("it's&amp;.png");
}

void TestFbImgsWidget::previewShowsThePicture()
{
    QFETCH(QString, name);

    // A decoy of another size under a similar name tells a wrong lookup from a right one.
    FbTextEdit view(nullptr, nullptr);
    QVERIFY(FbImgsTest::loadDocument(view,
                                     {{QStringLiteral("decoy.png"), FbTest::pngImage(3, 3)},
                                      {name, FbTest::pngImage(7, 5)}}));
    FbImgsWidget panel(&view);
    FbTextBase *preview = previewOf(panel);

    panel.showCurrent(name);
    QWebFrame *frame = preview->page()->mainFrame();
    QCOMPARE(frame->findAllElements(QStringLiteral("img")).count(), 1);
    QVERIFY(frame->findFirstElement(QStringLiteral("#injected")).isNull());
    QVERIFY(frame->findFirstElement(QStringLiteral("b")).isNull());
    const QUrl src(frame->findFirstElement(QStringLiteral("img")).attribute(QStringLiteral("src")));
    QCOMPARE(src.scheme(), QStringLiteral("fb2"));
    QCOMPARE(src.path(), view.url().path());
    QCOMPARE(src.fragment(QUrl::FullyDecoded), name);
    // Served from the document's store: the picture has its own width.
    QTRY_COMPARE(FbImgsTest::pictureWidth(preview), 7);
}

void TestFbImgsWidget::selectingARowPreviewsIt()
{
    FbTextEdit view(nullptr, nullptr);
    QVERIFY(FbImgsTest::loadDocument(view,
                                     {{QStringLiteral("narrow.png"), FbTest::pngImage(2, 2)},
                                      {QStringLiteral("wide.png"), FbTest::pngImage(9, 2)}}));
    FbImgsWidget panel(&view);
    FbListView *list = listOf(panel);
    FbTextBase *preview = previewOf(panel);

    list->setCurrentIndex(list->model()->index(1, 1));
    QTRY_COMPARE(FbImgsTest::pictureWidth(preview), 9);
    list->setCurrentIndex(list->model()->index(0, 2));
    QTRY_COMPARE(FbImgsTest::pictureWidth(preview), 2);
}

void TestFbImgsWidget::noCurrentRowClearsThePreview()
{
    FbTextEdit view(nullptr, nullptr);
    QVERIFY(FbImgsTest::loadDocument(view,
                                     {{QStringLiteral("cover.png"), FbTest::pngImage(4, 4)}}));
    FbImgsWidget panel(&view);
    FbListView *list = listOf(panel);
    FbTextBase *preview = previewOf(panel);
    list->setCurrentIndex(list->model()->index(0, 1));
    QTRY_COMPARE(FbImgsTest::pictureWidth(preview), 4);

    list->setCurrentIndex(QModelIndex());
    QCOMPARE(preview->page()->mainFrame()->findAllElements(QStringLiteral("img")).count(), 0);

    // A new load empties the preview as well.
    list->setCurrentIndex(list->model()->index(0, 1));
    QTRY_COMPARE(FbImgsTest::pictureWidth(preview), 4);
    QVERIFY(FbImgsTest::loadDocument(view,
                                     {{QStringLiteral("cover.png"), FbTest::pngImage(4, 4)}}));
    QTRY_COMPARE(preview->page()->mainFrame()->findAllElements(QStringLiteral("img")).count(), 0);
}

QTEST_MAIN(TestFbImgsWidget)
#include "tst_fbimgswidget.moc"
