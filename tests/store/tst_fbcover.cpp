#include "fbcover.h"

#include "fbheadedit.h"
#include "fbheaditem.h"
#include "fbheadmodel.h"
#include "fbtestsupport.h"
#include "tst_fbimgs.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QUrl>
#include <QWebElement>
#include <QWebFrame>
#include <QtTest>

namespace {

// The row of the description element `name` (searched depth first), or an invalid index.
QModelIndex rowOf(QAbstractItemModel *model, const QString &name,
                  const QModelIndex &parent = QModelIndex())
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        auto *head = static_cast<FbHeadModel *>(model);
        if (head->item(index) && head->item(index)->name() == name)
            return index;
        const QModelIndex inner = rowOf(model, name, index);
        if (inner.isValid())
            return inner;
    }
    return QModelIndex();
}

QString coverMarkup(QWebPage *page)
{
    return page->mainFrame()
            ->documentElement()
            .findFirst(QStringLiteral("fb\\:title-info fb\\:coverpage"))
            .toOuterXml();
}

QByteArray saved(FbTextEdit &view)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    return view.save(&buffer) ? buffer.data() : QByteArray();
}

} // namespace

class TestFbCover : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void drop_data();
    void drop();

private:
    QTemporaryDir m_dir;
};

void TestFbCover::initTestCase()
{
    QVERIFY(m_dir.isValid());
    FbHeadModel::setCoverFileSetter(&FbCover::setFile);
    const QList<QPair<QString, QByteArray>> files = {
            {QStringLiteral("photo.png"), FbTest::pngImage(5, 3)},
            {QStringLiteral("second.png"), FbTest::pngImage(4, 4)},
            // A picture whose name does not say it is one: the content decides.
            {QStringLiteral("scan.dat"),
             FbTest::imageBytes(QImage(6, 2, QImage::Format_RGB32), "BMP")},
            {QStringLiteral("notes.txt"), QByteArrayLiteral("not a picture at all\n")},
            {QStringLiteral("broken.png"), FbTest::pngImage(5, 3).left(30)},
    };
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("folder.png")));
    for (const auto &file : files) {
        QFile out(m_dir.filePath(file.first));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(file.second);
    }
}

void TestFbCover::drop_data()
{
    QTest::addColumn<QString>("info"); // the children of title-info
    QTest::addColumn<QString>("target"); // the row dropped on
    QTest::addColumn<QStringList>("files"); // names in the folder, or URLs
    QTest::addColumn<QString>("cover"); // coverpage's markup after the drop
    QTest::addColumn<QStringList>("pictures"); // the store's names after it
    QTest::addColumn<QString>("note"); // part of the status note; empty: none

    const QString old = QStringLiteral("<fb:genre>prose</fb:genre><fb:book-title>T</fb:book-title>"
                                       "<fb:coverpage><img src=\"#old.png\"></fb:coverpage>"
                                       "<fb:lang>en</fb:lang>");
    const QString bare
            = QStringLiteral("<fb:genre>prose</fb:genre><fb:book-title>T</fb:book-title>"
                             "<fb:annotation><p>a</p></fb:annotation><fb:lang>en</fb:lang>");
    const QString replaced
            = QStringLiteral("<fb:coverpage><img src=\"#photo.png\"></fb:coverpage>");
    const QString unchanged = QStringLiteral("<fb:coverpage><img src=\"#old.png\"></fb:coverpage>");

    QTest::newRow("picture on the cover's picture: replaces it, the old one goes")
            << old << "image" << QStringList{"photo.png"} << replaced << QStringList{"photo.png"}
            << "";
    QTest::newRow("picture on the coverpage row") << old << "coverpage" << QStringList{"photo.png"}
                                                  << replaced << QStringList{"photo.png"} << "";
    QTest::newRow("picture named as no picture: read by its content")
            << old << "image" << QStringList{"scan.dat"}
            << "<fb:coverpage><img src=\"#scan.dat\"></fb:coverpage>" << QStringList{"scan.dat"}
            << "";
    QTest::newRow("no cover yet: dropped on title-info, made at its place")
            << bare << "title-info" << QStringList{"photo.png"} << replaced
            << QStringList{"old.png", "photo.png"} << "";
    QTest::newRow("not a picture: refused")
            << old << "image" << QStringList{"notes.txt"} << unchanged << QStringList{"old.png"}
            << "notes.txt is not a picture";
    QTest::newRow("broken picture: refused")
            << old << "image" << QStringList{"broken.png"} << unchanged << QStringList{"old.png"}
            << "broken.png is not a picture";
    QTest::newRow("two files: refused")
            << old << "image" << QStringList{"photo.png", "second.png"} << unchanged
            << QStringList{"old.png"} << "Drop one picture file";
    QTest::newRow("a file that is not there: refused")
            << old << "image" << QStringList{"missing.png"} << unchanged << QStringList{"old.png"}
            << "Cannot read the picture missing.png: there is no such file";
    QTest::newRow("a folder: refused")
            << old << "image" << QStringList{"folder.png"} << unchanged << QStringList{"old.png"}
            << "Cannot read the picture folder.png: there is no such file";
    QTest::newRow("remote address: refused, nothing fetched")
            << old << "image" << QStringList{"http://127.0.0.1:9/cover.png"} << unchanged
            << QStringList{"old.png"} << "Only a picture file of this computer";
    QTest::newRow("another row takes no picture") << old << "book-title" << QStringList{"photo.png"}
                                                  << unchanged << QStringList{"old.png"} << "";
    QTest::newRow("title-info with a cover takes no picture")
            << old << "title-info" << QStringList{"photo.png"} << unchanged
            << QStringList{"old.png"} << "";
}

// Drops through the view as a file manager does: enter, move, drop on the row's middle.
void TestFbCover::drop()
{
    QFETCH(QString, info);
    QFETCH(QString, target);
    QFETCH(QStringList, files);
    QFETCH(QString, cover);
    QFETCH(QStringList, pictures);
    QFETCH(QString, note);

    FbTextEdit view(nullptr, nullptr);
    FbStore *store = new FbStore;
    store->binary(QStringLiteral("old.png"), FbTest::pngImage(2, 2));
    QSignalSpy loaded(&view, &QWebView::loadFinished);
    view.page()->html(
            FbTestPage::markup(
                    QStringLiteral(
                            "<fb:description><fb:title-info>%1</fb:title-info></fb:description>"
                            "<fb:body><fb:section><p>x</p></fb:section></fb:body>")
                            .arg(info)),
            store);
    QVERIFY(!loaded.isEmpty() || loaded.wait(10000));
    const QByteArray before = saved(view);
    QVERIFY(!before.isEmpty());
    const QString beforeCover = coverMarkup(view.page());

    FbHeadEdit head(nullptr, &view);
    head.resize(600, 600);
    head.updateTree();
    head.expandAll();
    head.show();
    QVERIFY(QTest::qWaitForWindowExposed(&head));
    QAbstractItemModelTester tester(head.model());
    auto *model = qobject_cast<FbHeadModel *>(head.model());
    QVERIFY(model);
    QSignalSpy status(model, &FbHeadModel::status);
    // The view shows the model's notes in the status bar.
    QSignalSpy shown(&head, &FbHeadEdit::status);

    const QModelIndex row = rowOf(head.model(), target);
    QVERIFY(row.isValid());
    // The value column, where the thumbnail is.
    const QRect rect = head.visualRect(row.sibling(row.row(), 1));
    QVERIFY(rect.isValid());
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString &file : files)
        urls << (file.contains(QLatin1Char(':')) ? QUrl(file)
                                                 : QUrl::fromLocalFile(m_dir.filePath(file)));
    mime.setUrls(urls);
    const QPoint at = rect.center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(head.viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(head.viewport(), &move);
    // The cover's rows take the drag (a file is looked at only when dropped); others not.
    const bool coverRow = !(note.isEmpty() && cover == beforeCover);
    QCOMPARE(move.isAccepted(), coverRow);
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(head.viewport(), &drop);

    QCOMPARE(coverMarkup(view.page()), cover);
    QCOMPARE(FbImgsTest::names(store), pictures);
    QUndoStack *stack = view.page()->undoStack();
    if (cover == beforeCover) {
        // Refused: nothing changed and no step was made.
        QCOMPARE(stack->count(), 0);
        QCOMPARE(saved(view), before);
    } else {
        QCOMPARE(stack->count(), 1);
        // The coverpage stands between the tags around it in the schema's order.
        const QWebElement made = view.page()->mainFrame()->documentElement().findFirst(
                QStringLiteral("fb\\:title-info fb\\:coverpage"));
        QCOMPARE(made.previousSibling().tagName().toLower(),
                 info.contains(QLatin1String("annotation")) ? QStringLiteral("fb:annotation")
                                                            : QStringLiteral("fb:book-title"));
        QCOMPARE(made.nextSibling().tagName().toLower(), QStringLiteral("fb:lang"));
        // The cover row shows the new picture's thumbnail.
        const QModelIndex image = rowOf(head.model(), QStringLiteral("image"));
        QVERIFY(!head.model()->data(image.sibling(image.row(), 1), Qt::DecorationRole).isNull());
        // One step: undo gives back the saved bytes.
        stack->undo();
        QCOMPARE(coverMarkup(view.page()), beforeCover);
        QCOMPARE(saved(view), before);
    }
    if (note.isEmpty()) {
        QVERIFY(status.isEmpty());
    } else {
        QCOMPARE(status.size(), 1);
        QVERIFY2(status.first().first().toString().contains(note),
                 qPrintable(status.first().first().toString()));
        QVERIFY(shown.contains(status.first()));
    }
}

QTEST_MAIN(TestFbCover)
#include "tst_fbcover.moc"
