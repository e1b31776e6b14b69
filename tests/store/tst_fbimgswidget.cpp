/*
 * Drives the picture panel as a user would and checks what becomes of the document, its store of
 * binaries and its undo stack. A test loads markup together with a store into a text view, builds
 * the panel on that view, then picks a row or triggers an action found by its text. The panel's
 * list and preview are reached through its object tree, while the store is reached through the
 * page's network manager, which the preview shares. Actions that open a modal dialog need their
 * answer registered before the trigger, since the trigger does not return until the dialog is
 * closed. Steps that change the book are expected to be single undo steps that restore names,
 * references and bytes.
 */
#include "fbimgscaledlg.h"
#include "fbimgswidget.h"

#include "fbfifowatch.h"
#include "fbimgscommands.h"
#include "fbtestserver.h"

#include "fblistview.h"
#include "fbnetworkaccessmanager.h"
#include "fbtestsupport.h"
#include "fbtextbase.h"
#include "tst_fbimgs.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QAction>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QWebElement>
#include <QWebFrame>
#include <QLabel>
#include <QSpinBox>
#include <QtTest>

using FbImgsTest::Pictures;

namespace {

// Searches by type and returns the first match, or null, so it relies on the panel holding a
// single list.
FbListView *listOf(FbImgsWidget &panel)
{
    return panel.findChild<FbListView *>();
}

FbTextBase *previewOf(FbImgsWidget &panel)
{
    return panel.findChild<FbTextBase *>();
}

// Reads column 1, the visible file name, and asks the list for its model on each call, so it still
// works after a load has replaced the model.
QStringList listedNames(FbListView *list)
{
    QStringList names;
    QAbstractItemModel *model = list->model();
    for (int row = 0; row < model->rowCount(); ++row)
        names << model->index(row, 1).data().toString();
    return names;
}

// A document whose text and cover refer to cover.png, and that links to it too; map.png
// is in the store but not used.
bool loadReferencing(FbTextEdit &view)
{
    FbStore *store = new FbStore;
    store->binary(QStringLiteral("cover.png"), FbTest::pngImage(2, 2));
    store->binary(QStringLiteral("map.png"), FbTest::pngImage(3, 3));
    // The spy has to exist before html() is called, or a load that finishes at once would be
    // missed. wait() only reacts to a further signal, so it is called only when none has come yet;
    // it gives up after ten seconds.
    QSignalSpy loaded(&view, &QWebView::loadFinished);
    // The link to "#map.png.old" begins with the name of a stored picture but names something
    // else. Code that matched references by prefix would take map.png for a used picture, or
    // change this link by mistake.
    view.page()->html(
            FbTestPage::markup(QStringLiteral(
                    "<fb:description><fb:title-info><fb:coverpage><img src=\"#cover.png\">"
                    "</fb:coverpage></fb:title-info></fb:description><fb:body><fb:section>"
                    "<p id=\"p\">text <img src=\"#cover.png\"> <a href=\"#cover.png\">see</a>"
                    " <a href=\"#map.png.old\">other</a></p></fb:section></fb:body>")),
            store);
    return !loaded.isEmpty() || loaded.wait(10000);
}

// Lists all the pictures first and the links after them, not in mixed document order. For
// loadReferencing() that gives "#cover.png" three times (cover, text, link) and then
// "#map.png.old".
QStringList references(FbTextEdit &view)
{
    QStringList result;
    const QWebElement doc = view.page()->mainFrame()->documentElement();
    for (const QWebElement &e : doc.findAll(QStringLiteral("img")))
        result << e.attribute(QStringLiteral("src"));
    for (const QWebElement &e : doc.findAll(QStringLiteral("a")))
        result << e.attribute(QStringLiteral("href"));
    return result;
}

// The text must match exactly, including the dots of "Rename...". The result is null when no
// action has that text, so callers check it before use.
QAction *panelAction(FbImgsWidget &panel, const QString &text)
{
    for (QAction *action : listOf(panel)->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Goes through the list view rather than calling the panel, so that the signal from the list to
// the panel is exercised too.
void makeCurrent(FbImgsWidget &panel, int row)
{
    FbListView *list = listOf(panel);
    list->setCurrentIndex(list->model()->index(row, 1));
}

} // namespace

// Tests share no state: each builds its own view, and its panel after it. That order matters, as
// the panel works on the view and must be destroyed first.
class TestFbImgsWidget : public QObject
{
    Q_OBJECT

private slots:
    void listsTheDocument();
    void rebuiltAfterEachLoad();
    void previewSharesTheDocumentManager();
    void previewShowsThePicture_data();
    void previewShowsThePicture();
    void svgNamesNothingOutside_data();
    void svgNamesNothingOutside();
    void selectingARowPreviewsIt();
    void unreadablePictureSaysSo();
    void noCurrentRowClearsThePreview();
    void followsTheStore();
    void rename_data();
    void rename();
    void convert_data();
    void convert();
    void scale();
    void useAsCover_data();
    void useAsCover();
    void deleteOnlyUnused();
    void saveAs();
    void embedRemotePictures();
    void downloadAsksFirst_data();
    void downloadAsksFirst();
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
    // A QPointer turns null when its object is destroyed. That lets the test compare the old model
    // with the new one first and wait for its deletion later.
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

    // A document without pictures must leave the list with an empty model, not without one.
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
    // Checked on its own because the comparison that follows would also hold for two null
    // pointers.
    QVERIFY(preview->page()->networkAccessManager());
    QCOMPARE(preview->page()->networkAccessManager(), view.page()->networkAccessManager());
    // Still the same after another load: the page keeps its manager, the panel its link.
    QVERIFY(FbImgsTest::loadDocument(view, {}));
    QCOMPARE(preview->page()->networkAccessManager(), view.page()->networkAccessManager());
}

void TestFbImgsWidget::previewShowsThePicture_data()
{
    QTest::addColumn<QString>("name");

    // Each name breaks a different shortcut. If "a%41b.png" were decoded once too often, the
    // lookup would ask for "aAb.png"; an unescaped "#" would start a fragment too early; a raw
    // quote would end the src attribute and let the rest of the name become elements; and an
    // unescaped "&amp;" would shrink to "&".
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
    // The name with markup carries an img and a b element of its own, so exactly one img, no b and
    // no #injected show that the name stayed text inside the attribute.
    QCOMPARE(frame->findAllElements(QStringLiteral("img")).count(), 1);
    QVERIFY(frame->findFirstElement(QStringLiteral("#injected")).isNull());
    QVERIFY(frame->findFirstElement(QStringLiteral("b")).isNull());
    const QUrl src(frame->findFirstElement(QStringLiteral("img")).attribute(QStringLiteral("src")));
    // The address must be the document's own path with the picture name as its fragment. Decoding
    // the fragment fully has to give back the exact name, however the preview encoded it.
    QCOMPARE(src.scheme(), QStringLiteral("fb2"));
    QCOMPARE(src.path(), view.url().path());
    QCOMPARE(src.fragment(QUrl::FullyDecoded), name);
    // Served from the document's store: the picture has its own width.
    QTRY_COMPARE(FbImgsTest::pictureWidth(preview), 7);
}

void TestFbImgsWidget::svgNamesNothingOutside_data()
{
    // An SVG picture that names a FIFO (%1): whoever opens it blocks until it is written.
    QTest::addColumn<QString>("svg");

    // The red 7 by 5 rectangle is the part that must survive: the test expects a width of 7 from
    // each variant, whatever happens to the reference added after it.
    const QString start = QStringLiteral(
            "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\""
            " width=\"7\" height=\"5\"><rect width=\"7\" height=\"5\" fill=\"red\"/>");
    const QString end = QStringLiteral("</svg>");
    QTest::newRow("image by path")
            << start + "<image xlink:href=\"%1\" width=\"2\" height=\"2\"/>" + end;
    QTest::newRow("image by file URL")
            << start + "<image href=\"file://%1\" width=\"2\" height=\"2\"/>" + end;
    QTest::newRow("use of another file") << start + "<use xlink:href=\"file://%1#a\"/>" + end;
    QTest::newRow("filter image") << start
                    + "<filter id=\"f\"><feImage xlink:href=\"%1\"/></filter>" + end;
    QTest::newRow("stylesheet") << start + "<style>rect { fill: url(file://%1#p) }</style>" + end;
    QTest::newRow("style attribute") << start + "<g style=\"fill:url('%1')\"/>" + end;
    // This instruction belongs before the root element, so it is put in front of the svg tag
    // instead of inside it.
    QTest::newRow("stylesheet processing instruction")
            << "<?xml-stylesheet href=\"file://%1\"?>" + start + end;
}

void TestFbImgsWidget::svgNamesNothingOutside()
{
    QFETCH(QString, svg);
    FbFifoWatch watch;
    // With an empty path the pictures would name nothing, and the final check would pass without
    // testing anything.
    QVERIFY(!watch.path().isEmpty());
    const QString fifo = watch.path();

    FbTextEdit view(nullptr, nullptr);
    auto *store = new FbStore;
    // arg() puts the FIFO path in place of %1 in the markup; the same expression rebuilds the
    // expected bytes at the end.
    store->binary(QStringLiteral("pic.svg"), svg.arg(fifo).toUtf8());
    QSignalSpy loaded(&view, &QWebView::loadFinished);
    view.page()->html(
            FbTestPage::markup(QStringLiteral("<fb:body><fb:section><p>a <img src=\"#pic.svg\"></p>"
                                              "</fb:section></fb:body>")),
            store);
    QVERIFY(!loaded.isEmpty() || loaded.wait(10000));
    // The document view is shown as well as the panel, since both draw the same picture and either
    // could follow the reference.
    view.resize(300, 200);
    view.show();
    FbImgsWidget panel(&view);
    panel.showCurrent(QStringLiteral("pic.svg"));
    panel.show();
    // Both views draw the picture, from its own shapes.
    QTRY_COMPARE(FbImgsTest::pictureWidth(&view), 7);
    QTRY_COMPARE(FbImgsTest::pictureWidth(previewOf(panel)), 7);
    // grab() forces each view to paint, so a reference that is followed only while drawing has had
    // its chance before the watch is asked.
    view.grab();
    previewOf(panel)->grab();
    QVERIFY2(!watch.opened(), "a view opened the file the picture names");
    // The book keeps the picture as it came.
    QCOMPARE(view.page()->manager()->store()->data(QStringLiteral("pic.svg")),
             svg.arg(fifo).toUtf8());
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

    // The two selections use different columns, 1 and then 2, to show that the row alone decides
    // what is previewed. Widths 9 and 2 tell the pictures apart.
    list->setCurrentIndex(list->model()->index(1, 1));
    QTRY_COMPARE(FbImgsTest::pictureWidth(preview), 9);
    list->setCurrentIndex(list->model()->index(0, 2));
    QTRY_COMPARE(FbImgsTest::pictureWidth(preview), 2);
}

// A binary whose text in the book was not base64 has no picture to show: the preview
// says why, rather than showing a broken picture.
void TestFbImgsWidget::unreadablePictureSaysSo()
{
    FbTextEdit view(nullptr, nullptr);
    QVERIFY(FbImgsTest::loadDocument(view,
                                     {{QStringLiteral("cover.png"), FbTest::pngImage(4, 4)},
                                      {QStringLiteral("broken.png"), QByteArray()}}));
    // Attached after the load, to a binary that was loaded with no bytes, and before the panel is
    // built, so the panel starts with the unreadable entry in place.
    view.page()->manager()->store()->binaryText(QStringLiteral("broken.png"),
                                                QStringLiteral("AB!C"));
    FbImgsWidget panel(&view);
    FbTextBase *preview = previewOf(panel);
    panel.showCurrent(QStringLiteral("broken.png"));
    QWebFrame *frame = preview->page()->mainFrame();
    // Even a picture that fails to load would leave an img element, so the count must be zero and
    // the reason must be in the page's text.
    QVERIFY(frame->findAllElements(QStringLiteral("img")).count() == 0);
    QVERIFY2(frame->toPlainText().contains(QLatin1String("not valid base64")),
             qPrintable(frame->toPlainText()));
    // The other picture still shows.
    panel.showCurrent(QStringLiteral("cover.png"));
    QTRY_COMPARE(FbImgsTest::pictureWidth(preview), 4);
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

    // An invalid index clears the current row. The count is compared at once, with no waiting, so
    // the preview has to be emptied while the signal is handled; after the load further down it is
    // given time.
    list->setCurrentIndex(QModelIndex());
    QCOMPARE(preview->page()->mainFrame()->findAllElements(QStringLiteral("img")).count(), 0);

    // A new load empties the preview as well.
    list->setCurrentIndex(list->model()->index(0, 1));
    QTRY_COMPARE(FbImgsTest::pictureWidth(preview), 4);
    // The same picture under the same name is loaded again, so an empty preview can only be due to
    // the load and not to a missing picture.
    QVERIFY(FbImgsTest::loadDocument(view,
                                     {{QStringLiteral("cover.png"), FbTest::pngImage(4, 4)}}));
    QTRY_COMPARE(preview->page()->mainFrame()->findAllElements(QStringLiteral("img")).count(), 0);
}

void TestFbImgsWidget::followsTheStore()
{
    FbTextEdit view(nullptr, nullptr);
    QVERIFY(FbImgsTest::loadDocument(view, {{QStringLiteral("first.png"), FbTest::pngImage()}}));
    FbImgsWidget panel(&view);
    FbListView *list = listOf(panel);
    // Watches the model while a row is added, which checks that the change is announced with the
    // proper row signals.
    QAbstractItemModelTester tester(list->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);

    // A picture inserted into the text shows up at once.
    const QString name
            = view.page()->manager()->add(QStringLiteral("/tmp/new.png"), FbTest::pngImage(4, 4));
    // The expected name is the one add() returned, as the picture was passed in with a whole path.
    QCOMPARE(listedNames(list), QStringList({QStringLiteral("first.png"), name}));
    // The insert command works at the caret, so the caret has to stand in the paragraph first.
    FbTestPage::placeCaret(*view.page(), QStringLiteral("#p"));
    view.execCommand(QStringLiteral("insertImage"), QLatin1Char('#') + name);
    // Makes sure the insertion did enter the undo stack; otherwise the undo below would do nothing
    // and the list would look right anyway.
    QVERIFY(view.page()->undoStack()->canUndo());
    // Undoing the insertion keeps the picture, as the store does.
    view.page()->undoStack()->undo();
    QCOMPARE(listedNames(list), QStringList({QStringLiteral("first.png"), name}));
}

void TestFbImgsWidget::convert_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QString>("renamedTo");

    // An empty format marks a row where the action must be disabled; convert() then stops early
    // and never uses the new name. For the other row the extension has to follow the format, from
    // cover.png to cover.jpg.
    QTest::newRow("to JPEG, name follows") << "Convert to JPEG" << QByteArray("jpeg") << "cover.jpg";
    QTest::newRow("to PNG offered only for other formats") << "Convert to PNG" << QByteArray() << "";
}

void TestFbImgsWidget::convert()
{
    QFETCH(QString, action);
    QFETCH(QByteArray, format);
    QFETCH(QString, renamedTo);

    FbTextEdit view(nullptr, nullptr);
    QVERIFY(loadReferencing(view));
    FbImgsWidget panel(&view);
    // Rows follow the order in which the store was filled: 0 is cover.png and 1 is map.png.
    makeCurrent(panel, 0);
    FbStore *store = view.page()->manager()->store();
    const QByteArray original = store->data(QStringLiteral("cover.png"));
    // The type the book declared goes with the old bytes, and comes back with them.
    store->binaryContentType(QStringLiteral("cover.png"), QStringLiteral("image/x-declared"));
    const QStringList before = references(view);
    QAction *act = panelAction(panel, action);
    QVERIFY(act);
    // Calling by name through the meta-object works even if the test has no access to the slot. It
    // brings the enabled states up to date before they are read, as the declared type was changed
    // after the row was selected.
    QMetaObject::invokeMethod(&panel, "updateActions");
    if (format.isEmpty()) {
        QVERIFY(!act->isEnabled());
        return;
    }
    QVERIFY(act->isEnabled());
    act->trigger();
    // Looks at the bytes themselves, so giving the old PNG data a .jpg name would not pass.
    QCOMPARE(FbBinary::imageFormat(store->data(renamedTo)), format);
    QVERIFY(store->find(renamedTo)->contentType().isNull());
    QStringList after = before;
    // Anchored at both ends with the dot escaped, so only whole references change: the three
    // "#cover.png" become "#cover.jpg" and "#map.png.old" stays as it is.
    after.replaceInStrings(QRegularExpression("^#cover\\.png$"), QLatin1Char('#') + renamedTo);
    QCOMPARE(references(view), after);
    // One step; undo gives back the name, the references and the very bytes.
    QUndoStack *stack = view.page()->undoStack();
    QCOMPARE(stack->count(), 1);
    stack->undo();
    QCOMPARE(references(view), before);
    // JPEG loses detail, so converting back could not give these bytes; undo has to bring back the
    // data kept from before.
    QCOMPARE(store->data(QStringLiteral("cover.png")), original);
    QCOMPARE(store->find(QStringLiteral("cover.png"))->contentType(),
             QStringLiteral("image/x-declared"));
    QVERIFY(!store->exists(renamedTo));
    stack->redo();
    QCOMPARE(references(view), after);
}

void TestFbImgsWidget::scale()
{
    FbTextEdit view(nullptr, nullptr);
    FbStore *store = new FbStore;
    // Twice as wide as high, so that the height expected later shows whether the proportions were
    // kept.
    QImage photo(800, 400, QImage::Format_RGB32);
    photo.fill(Qt::darkGreen);
    const QByteArray jpeg = FbTest::imageBytes(photo, "JPEG");
    store->binary(QStringLiteral("photo.jpg"), jpeg);
    QSignalSpy loaded(&view, &QWebView::loadFinished);
    view.page()->html(FbTestPage::markup(QStringLiteral(
                              "<fb:body><fb:section><p>a <img src=\"#photo.jpg\"></p>"
                              "</fb:section></fb:body>")),
                      store);
    QVERIFY(!loaded.isEmpty() || loaded.wait(10000));
    FbImgsWidget panel(&view);
    makeCurrent(panel, 0);
    QString shown;
    // Registered before the trigger, which blocks inside the dialog until this handler accepts it.
    // The label texts are copied into shown while the dialog is still open, and checked after it
    // has closed.
    FbImgsTest::answerModal<FbImgScaleDlg>([&shown](FbImgScaleDlg *dialog) {
        // A width of 200 is a quarter of 800, so the height has to drop from 400 to 100 without
        // being entered.
        dialog->findChild<QSpinBox *>()->setValue(200);
        // The new size in bytes is shown before anything is applied.
        QTRY_VERIFY(!dialog->result().isEmpty());
        const QList<QLabel *> labels = dialog->findChildren<QLabel *>();
        for (QLabel *label : labels)
            shown += label->text();
        dialog->accept();
    });
    QAction *act = panelAction(panel, QStringLiteral("Scale..."));
    QVERIFY(act && act->isEnabled());
    act->trigger();
    QVERIFY2(shown.contains(QLatin1String("(now ")), qPrintable(shown));
    QImage scaled;
    // Naming the format makes the load fail if scaling had changed the type of the file.
    QVERIFY(scaled.loadFromData(store->data(QStringLiteral("photo.jpg")), "JPEG"));
    QCOMPARE(scaled.size(), QSize(200, 100));
    view.page()->undoStack()->undo();
    // Compares the bytes and not just the size in pixels: scaling the small picture up again would
    // not pass.
    QCOMPARE(store->data(QStringLiteral("photo.jpg")), jpeg);
}

void TestFbImgsWidget::useAsCover_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("after"); // the store's names after the step
    QTest::addColumn<QString>("around"); // the tags before and after the coverpage

    // The %1 marks the place of the coverpage, between book-title and lang. When an annotation
    // fills it instead, the new coverpage has to go after the annotation and before lang.
    const QString info = QStringLiteral("<fb:genre>prose</fb:genre><fb:book-title>T</fb:book-title>"
                                        "%1<fb:lang>en</fb:lang>");
    QTest::newRow("old cover used in the text stays")
            << info.arg(QStringLiteral("<fb:coverpage><img src=\"#cover.png\"></fb:coverpage>"))
            << QStringLiteral("<img src=\"#cover.png\">")
            << QStringList({"cover.png", "map.png"}) << "fb:book-title fb:lang";
    QTest::newRow("old cover used nowhere else goes")
            << info.arg(QStringLiteral("<fb:coverpage><img src=\"#cover.png\"></fb:coverpage>"))
            << QString() << QStringList({"map.png"}) << "fb:book-title fb:lang";
    // Here cover.png is used nowhere but was never the cover, so it stays: only the cover that is
    // being replaced may be dropped.
    QTest::newRow("coverpage made at its place")
            << info.arg(QStringLiteral("<fb:annotation><p>a</p></fb:annotation>"))
            << QString() << QStringList({"cover.png", "map.png"}) << "fb:annotation fb:lang";
}

void TestFbImgsWidget::useAsCover()
{
    QFETCH(QString, description);
    QFETCH(QString, text);
    QFETCH(QStringList, after);
    QFETCH(QString, around);

    FbTextEdit view(nullptr, nullptr);
    FbStore *store = new FbStore;
    store->binary(QStringLiteral("cover.png"), FbTest::pngImage(2, 2));
    store->binary(QStringLiteral("map.png"), FbTest::pngImage(3, 3));
    QSignalSpy loaded(&view, &QWebView::loadFinished);
    view.page()->html(FbTestPage::markup(QStringLiteral(
                              "<fb:description><fb:title-info>%1</fb:title-info></fb:description>"
                              "<fb:body><fb:section><p>x %2</p></fb:section></fb:body>")
                                                 .arg(description, text)),
                      store);
    QVERIFY(!loaded.isEmpty() || loaded.wait(10000));
    // The whole document is kept as text, so the check after undo notices any leftover in the
    // markup, not just the cover.
    const QString before = view.page()->mainFrame()->documentElement().toOuterXml();
    FbImgsWidget panel(&view);
    makeCurrent(panel, 1);
    QCOMPARE(panel.currentName(), QStringLiteral("map.png"));
    QAction *act = panelAction(panel, QStringLiteral("Use as Cover"));
    QMetaObject::invokeMethod(&panel, "updateActions");
    QVERIFY(act && act->isEnabled());
    act->trigger();

    const QWebElement doc = view.page()->mainFrame()->documentElement();
    // The colon of the tag name is escaped because CSS would otherwise read it as the start of a
    // pseudo-class.
    const QWebElement cover = doc.findFirst(QStringLiteral("fb\\:title-info fb\\:coverpage"));
    QVERIFY(!cover.isNull());
    QCOMPARE(cover.findAll(QStringLiteral("img")).count(), 1);
    QCOMPARE(cover.findFirst(QStringLiteral("img")).attribute(QStringLiteral("src")), QStringLiteral("#map.png"));
    // Neighbouring tags show that the coverpage sits at its proper place. They are turned to lower
    // case so that the case in which the DOM reports tag names does not matter.
    QCOMPARE(cover.previousSibling().tagName().toLower() + QLatin1Char(' ')
                     + cover.nextSibling().tagName().toLower(),
             around);
    QCOMPARE(FbImgsTest::names(store), after);
    // One step: undo gives back the description and the pictures.
    QUndoStack *stack = view.page()->undoStack();
    QCOMPARE(stack->count(), 1);
    stack->undo();
    QCOMPARE(view.page()->mainFrame()->documentElement().toOuterXml(), before);
    // The order counts too: a dropped cover.png has to return to the front, not to the end.
    QCOMPARE(FbImgsTest::names(store), QStringList({"cover.png", "map.png"}));
    // The cover is not offered again for the picture that is the cover already.
    stack->redo();
    // Redo has made map.png the cover again while its row is still current, so the action has to
    // be off once the states are worked out anew.
    QMetaObject::invokeMethod(&panel, "updateActions");
    QVERIFY(!act->isEnabled());
}

void TestFbImgsWidget::rename_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("renamed");

    // Accepted names may use letters of any script, with a dot, an underscore or digits after the
    // first letter. A name is refused when it is empty, taken, starts with a digit, or holds a
    // space, a quote or a colon.
    QTest::newRow("a new name") << "front.jpg" << true;
    QTest::newRow("a name with letters of another script") << "обложка_1" << true;
    QTest::newRow("the name of another picture") << "map.png" << false;
    QTest::newRow("a space") << "front page" << false;
    QTest::newRow("a leading digit") << "1cover" << false;
    QTest::newRow("a quote") << "a\"b" << false;
    QTest::newRow("a colon") << "fb:cover" << false;
    QTest::newRow("empty") << "" << false;
}

void TestFbImgsWidget::rename()
{
    QFETCH(QString, typed);
    QFETCH(bool, renamed);

    FbTextEdit view(nullptr, nullptr);
    QVERIFY(loadReferencing(view));
    FbImgsWidget panel(&view);
    makeCurrent(panel, 0);
    QCOMPARE(panel.currentName(), QStringLiteral("cover.png"));
    const QStringList before = references(view);
    QUndoStack *stack = view.page()->undoStack();

    QAction *action = panelAction(panel, QStringLiteral("Rename..."));
    QVERIFY(action && action->isEnabled());
    // Set by the nested handler through a reference. It outlives both handlers, as they run while
    // the trigger is still in progress.
    bool warned = false;
    FbImgsTest::answerModal<QInputDialog>([typed, renamed, &warned](QInputDialog *dialog) {
        // The dialog has to open with the current name, ready to be edited.
        QCOMPARE(dialog->textValue(), QStringLiteral("cover.png"));
        dialog->setTextValue(typed);
        // A refused name is explained in a message box.
        if (!renamed) {
            // Registered before the input dialog is accepted, because the message box opens as a
            // result of that and would otherwise stay without an answer.
            FbImgsTest::answerModal<QMessageBox>([&warned](QMessageBox *box) {
                warned = true;
                box->accept();
            });
        }
        dialog->accept();
    });
    action->trigger();

    FbStore *store = view.page()->manager()->store();
    if (!renamed) {
        QVERIFY(warned);
        // A refused name must leave no trace: the same references, the same store and no undo
        // step.
        QCOMPARE(references(view), before);
        QCOMPARE(FbImgsTest::names(store), QStringList({"cover.png", "map.png"}));
        QCOMPARE(stack->count(), 0);
        return;
    }
    QVERIFY(!warned);
    QStringList after = before;
    after.replaceInStrings(QRegularExpression("^#cover\\.png$"), QLatin1Char('#') + typed);
    QCOMPARE(references(view), after);
    // The renamed picture keeps its place in front of map.png, in the store as well as in the
    // list.
    QCOMPARE(FbImgsTest::names(store), QStringList({typed, "map.png"}));
    QCOMPARE(listedNames(listOf(panel)), QStringList({typed, "map.png"}));
    // One step, undone as a whole.
    QCOMPARE(stack->count(), 1);
    stack->undo();
    QCOMPARE(references(view), before);
    QCOMPARE(FbImgsTest::names(store), QStringList({"cover.png", "map.png"}));
    stack->redo();
    QCOMPARE(references(view), after);
}

void TestFbImgsWidget::deleteOnlyUnused()
{
    FbTextEdit view(nullptr, nullptr);
    QVERIFY(loadReferencing(view));
    FbImgsWidget panel(&view);
    QAction *action = panelAction(panel, QStringLiteral("Delete"));
    QVERIFY(action);
    FbStore *store = view.page()->manager()->store();
    QUndoStack *stack = view.page()->undoStack();

    // The cover is used, by the text and the description.
    makeCurrent(panel, 0);
    QVERIFY(!action->isEnabled());
    // Switched on by force to show that the deletion itself refuses a picture in use and does not
    // rely on the action being disabled.
    action->setEnabled(true);
    action->trigger();
    QCOMPARE(FbImgsTest::names(store), QStringList({"cover.png", "map.png"}));
    QCOMPARE(stack->count(), 0);

    // The map is not: it goes, as one step, and comes back at its place.
    makeCurrent(panel, 1);
    // The link to "#map.png.old" must not count as a use of map.png.
    QVERIFY(action->isEnabled());
    action->trigger();
    QCOMPARE(FbImgsTest::names(store), QStringList({"cover.png"}));
    QCOMPARE(listedNames(listOf(panel)), QStringList({"cover.png"}));
    QCOMPARE(stack->count(), 1);
    stack->undo();
    QCOMPARE(FbImgsTest::names(store), QStringList({"cover.png", "map.png"}));
    // Undo has to bring back the contents as well as the name.
    QCOMPARE(store->data(QStringLiteral("map.png")), FbTest::pngImage(3, 3));
    stack->redo();
    QCOMPARE(FbImgsTest::names(store), QStringList({"cover.png"}));
}

void TestFbImgsWidget::saveAs()
{
    FbTextEdit view(nullptr, nullptr);
    QVERIFY(loadReferencing(view));
    FbImgsWidget panel(&view);
    makeCurrent(panel, 1);
    QAction *action = panelAction(panel, QStringLiteral("Save As..."));
    QVERIFY(action && action->isEnabled());

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("saved.png"));
    // The file is written by calling savePicture() directly, which avoids the file dialog; the
    // action is only checked for being enabled.
    QVERIFY(panel.savePicture(panel.currentName(), path));
    QCOMPARE(FbTest::readFile(path), FbTest::pngImage(3, 3));
    // An existing file is replaced as a whole.
    QVERIFY(panel.savePicture(QStringLiteral("cover.png"), path));
    // The path held the 3 by 3 picture a moment ago; equality with the 2 by 2 one shows that
    // nothing of the old contents was left behind.
    QCOMPARE(FbTest::readFile(path), FbTest::pngImage(2, 2));

    // A folder that is not there: nothing written, and the reason told.
    QString error;
    const QString missing = dir.filePath(QStringLiteral("no/such/folder/x.png"));
    // The error argument is optional: this call passes it to get the reason, the others leave it
    // out.
    QVERIFY(!panel.savePicture(panel.currentName(), missing, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFile::exists(missing));
    // A name that the store does not hold must be reported as a failure even though the target
    // path can be written.
    QVERIFY(!panel.savePicture(QStringLiteral("not-in-the-book.png"), path));
    // Saving a copy changes nothing in the book.
    QCOMPARE(view.page()->undoStack()->count(), 0);
}

namespace {

// A document whose pictures point at `urls`, in order.
bool loadRemote(FbTextEdit &view, const QStringList &urls)
{
    QString images;
    // Escaping lets an address contain "&" or quotes without upsetting the markup; reading the src
    // attribute then gives back the address as it was passed in.
    for (const QString &url : urls)
        images += QStringLiteral("<img src=\"%1\">").arg(url.toHtmlEscaped());
    QSignalSpy loaded(&view, &QWebView::loadFinished);
    view.page()->html(FbTestPage::markup(QStringLiteral("<fb:body><fb:section><p>a %1</p>"
                                                        "</fb:section></fb:body>")
                                                 .arg(images)),
                      new FbStore);
    return !loaded.isEmpty() || loaded.wait(10000);
}

// Keeps document order and repeats, so a test can see what became of each single use of a picture.
QStringList sources(FbTextEdit &view)
{
    QStringList result;
    for (const QWebElement &e :
         view.page()->mainFrame()->documentElement().findAll(QStringLiteral("img")))
        result << e.attribute(QStringLiteral("src"));
    return result;
}

} // namespace

void TestFbImgsWidget::embedRemotePictures()
{
    FbTextEdit view(nullptr, nullptr);
    const QString a = QStringLiteral("http://example.com/pics/a.png");
    const QString b = QStringLiteral("https://example.org/b.png?size=2");
    QVERIFY(loadRemote(view, {a, b, a, QStringLiteral("#local.png")}));
    // The address used twice is listed once, at its first use, and "#local.png" is left out
    // because it already points into the book.
    QCOMPARE(fbRemotePictures(view.page()), QStringList({a, b}));
    FbStore *store = view.page()->manager()->store();

    // Only the first address gets bytes, as if the other could not be fetched. Both uses of it
    // turn into "#a.png", the last part of its path, while the second address stays remote.
    view.page()->push(new FbImgEmbedCmd(view.page(), {{a, FbTest::pngImage(4, 4)}}));
    QCOMPARE(sources(view), QStringList({"#a.png", b, "#a.png", "#local.png"}));
    QCOMPARE(store->data(QStringLiteral("a.png")), FbTest::pngImage(4, 4));
    view.page()->undoStack()->undo();
    QCOMPARE(sources(view), QStringList({a, b, a, "#local.png"}));
    // The picture came in with the command, so undo takes it out of the store as well. That
    // differs from followsTheStore(), where it was added before the edit and stays.
    QVERIFY(!store->exists(QStringLiteral("a.png")));
    view.page()->undoStack()->redo();
    QCOMPARE(sources(view), QStringList({"#a.png", b, "#a.png", "#local.png"}));
    QCOMPARE(store->data(QStringLiteral("a.png")), FbTest::pngImage(4, 4));
}

void TestFbImgsWidget::downloadAsksFirst_data()
{
    QTest::addColumn<bool>("agree");
    QTest::newRow("the user declines") << false;
    QTest::newRow("the user agrees: this computer's address is refused") << true;
}

void TestFbImgsWidget::downloadAsksFirst()
{
    QFETCH(bool, agree);
    // Listens on this computer, whose addresses the panel refuses. Agreeing therefore ends in a
    // report instead of a download, and the server can count any connection that is made.
    FbTestServer server;
    QVERIFY(server.isListening());
    const QString url = server.base() + QStringLiteral("/a.png");
    FbTextEdit view(nullptr, nullptr);
    QVERIFY(loadRemote(view, {url}));
    FbImgsWidget panel(&view);
    QAction *download = panelAction(panel, QStringLiteral("Download Remote Pictures..."));
    QVERIFY(download);

    QString asked;
    QString told;
    // The handlers capture by reference, so the strings they fill are declared outside and live
    // until the test ends.
    FbImgsTest::answerModal<QMessageBox>([&](QMessageBox *box) {
        asked = box->informativeText();
        if (!agree) {
            box->reject();
            return;
        }
        // The answer to the question; then the report of what could not be had.
        FbImgsTest::answerModal<QMessageBox>([&](QMessageBox *report) {
            told = report->text();
            report->accept();
        });
        // The answer to the report is registered before this click, as the click may lead straight
        // to it. The button is found by its object name, not by its text.
        box->findChild<QAbstractButton *>(QStringLiteral("download"))->click();
    });
    download->trigger();
    // The report may come after the trigger has returned, so the test keeps the event loop running
    // until the text is there.
    if (agree)
        QTRY_VERIFY(!told.isEmpty());
    // The addresses are shown before anything happens.
    QCOMPARE(asked, url);
    QVERIFY2(!agree || told.contains("is an address of this computer or of a private network"),
             qPrintable(told));
    // Holds for both answers: no connection is made after a refusal, and none to this address
    // after consent. The document and its store stay unchanged as well.
    QCOMPARE(server.connections(), 0);
    QCOMPARE(sources(view), QStringList{url});
    QCOMPARE(view.page()->manager()->store()->count(), 0);
}

QTEST_MAIN(TestFbImgsWidget)
#include "tst_fbimgswidget.moc"
