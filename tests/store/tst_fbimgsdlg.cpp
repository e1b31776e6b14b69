/*
 * Works the insert-picture dialog the way a user does, by typing paths, switching tabs, picking
 * from the collection and answering questions, and then compares the preview, the name the dialog
 * returns and the names in the document's store. Tests that build the dialog first load a document
 * into a view, because the collection tab is filled from that document's pictures. A modal dialog
 * holds up the test until it is closed, so answerModal() has to be called before the step that
 * opens one; its timer then acts from inside the dialog's event loop. One test goes through
 * FbTextEdit::insertImage() and looks at the page itself, and the last covers the path field with
 * its button alone.
 */
#include "fbimagedlg.h"
#include "fbimgscaledlg.h"

#include "fbactions.h"
#include "fbcomboctrl.h"
#include "fbnetworkaccessmanager.h"
#include "fbtestsupport.h"
#include "tst_fbimgs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QFileDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWebElement>
#include <QWebFrame>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

using FbImgsTest::Pictures;

Q_DECLARE_METATYPE(FbImgsTest::Pictures)

namespace {

QTabWidget *tabsOf(QWidget &dialog)
{
    return dialog.findChild<QTabWidget *>();
}

// Accepts the null that QTabWidget::widget() returns for a tab that does not exist, and passes it
// on as a null view.
QWebView *previewOf(QWidget *tab)
{
    return tab ? tab->findChild<QWebView *>() : nullptr;
}

// The decoded picture name the preview's image refers to; "-" when it shows no image.
QString shownName(QWebView *preview)
{
    const QWebElement img = preview->page()->mainFrame()->findFirstElement(QStringLiteral("img"));
    if (img.isNull())
        return QStringLiteral("-");
    // Only the part after "#" counts, whatever address stands before it: a src ending in
    // "#a%20b.png" gives "a b.png".
    return QUrl(img.attribute(QStringLiteral("src"))).fragment(QUrl::FullyDecoded);
}

// Gives the src exactly as written in the page. An empty string means that no image is shown.
QString shownSource(QWebView *preview)
{
    const QWebElement img = preview->page()->mainFrame()->findFirstElement(QStringLiteral("img"));
    return img.isNull() ? QString() : img.attribute(QStringLiteral("src"));
}

// A short write counts as failure. The file is closed when the function returns, so the bytes are
// on disk before a test goes on to use the path.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// Returns an empty name both for a cancelled dialog and for an accepted one that yields no
// picture, and the view inserts nothing in either case. The name is asked for only after
// acceptance, because pictureName() is the call that adds a new file to the store; asking earlier
// would leave a picture behind after Cancel.
QString runInsertPicture(FbTextEdit *view)
{
    FbImageDlg dialog(view);
    return dialog.exec() == QDialog::Accepted ? dialog.pictureName() : QString();
}

} // namespace

class TestFbImgsDlg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void tabs_data();
    void tabs();
    void collectionPreviewShownOnce();
    void typingAPathPreviewsTheFile_data();
    void typingAPathPreviewsTheFile();
    void fileTabName_data();
    void fileTabName();
    void collectionTabName();
    void fitForReaders_data();
    void fitForReaders();
    void insertImageThroughTheView_data();
    void insertImageThroughTheView();
    void browseButtonOpensTheFileDialog();
    void comboCtrlKeepsTextClearOfTheButton();

private:
    // The widths 3, 6 and 8 differ so that pictureWidth() can tell which picture a view has
    // loaded. The bytes differ too, which the tests of name clashes rely on.
    const QByteArray m_red = FbTest::pngImage(3, 2, Qt::red);
    const QByteArray m_blue = FbTest::pngImage(6, 2, Qt::blue);
    const QByteArray m_green = FbTest::pngImage(8, 2, Qt::green);
};

// QTest calls this once before the other tests. It ties the image action to runInsertPicture(), so
// that insertImage() on a view opens a real FbImageDlg.
void TestFbImgsDlg::initTestCase()
{
    FbTextEdit::setDialogRunner(actImage, &runInsertPicture);
}

void TestFbImgsDlg::tabs_data()
{
    QTest::addColumn<Pictures>("pictures");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("choices");

    const QStringList fileOnly = {QStringLiteral("Select file")};
    const QStringList both = {QStringLiteral("Select file"), QStringLiteral("From collection")};
    // An empty list of choices stands for a dialog without a collection tab, not for an empty
    // combo box.
    QTest::newRow("no pictures: file tab only") << Pictures() << fileOnly << QStringList();
    QTest::newRow("one picture") << Pictures({{QStringLiteral("cover.png"), m_red}}) << both
                                 << QStringList(QStringLiteral("cover.png"));
    // The names are deliberately out of alphabetical order, so a sorted list would fail this row.
    QTest::newRow("pictures in store order")
            << Pictures({{QStringLiteral("z.png"), m_red}, {QStringLiteral("a.png"), m_blue}})
            << both << QStringList({QStringLiteral("z.png"), QStringLiteral("a.png")});
}

void TestFbImgsDlg::tabs()
{
    QFETCH(Pictures, pictures);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, choices);

    FbTextEdit view(nullptr, nullptr);
    QVERIFY(FbImgsTest::loadDocument(view, pictures));
    FbImageDlg dialog(&view);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Insert picture"));
    QTabWidget *tabs = tabsOf(dialog);
    QVERIFY(tabs);
    QStringList shown;
    for (int i = 0; i < tabs->count(); ++i)
        shown << tabs->tabText(i);
    QCOMPARE(shown, titles);
    QCOMPARE(tabs->currentIndex(), 0);
    QVERIFY(tabs->widget(0)->findChild<FbComboCtrl *>());

    QComboBox *combo = dialog.findChild<QComboBox *>();
    // The path field on the file tab is not a QComboBox, so this search finds only the
    // collection's list. It must be null exactly when the row expects no choices.
    QCOMPARE(combo != nullptr, !choices.isEmpty());
    if (combo) {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        QCOMPARE(items, choices);
        QCOMPARE(combo->currentIndex(), 0);
        // The collection is previewed through the document's own manager.
        QCOMPARE(previewOf(tabs->widget(1))->page()->networkAccessManager(),
                 view.page()->networkAccessManager());
    }
}

// The first opening of the collection tab shows the first picture. Opening it again must not go
// back to that one once the user has picked another.
void TestFbImgsDlg::collectionPreviewShownOnce()
{
    FbTextEdit view(nullptr, nullptr);
    QVERIFY(FbImgsTest::loadDocument(
            view, {{QStringLiteral("first.png"), m_red}, {QStringLiteral("second.png"), m_blue}}));
    FbImageDlg dialog(&view);
    dialog.show();
    QTabWidget *tabs = tabsOf(dialog);
    QWebView *preview = previewOf(tabs->widget(1));
    QComboBox *combo = dialog.findChild<QComboBox *>();

    // Nothing is previewed until the tab is opened.
    QCOMPARE(shownName(preview), QStringLiteral("-"));
    tabs->setCurrentIndex(1);
    QCOMPARE(shownName(preview), QStringLiteral("first.png"));
    // The src is set at once but the image loads later, so the name is compared directly and the
    // width with retries. A width of 3 identifies m_red.
    QTRY_COMPARE(FbImgsTest::pictureWidth(preview), 3);

    // The user picks the second picture; later switches leave it shown.
    QTest::keyClick(combo, Qt::Key_Down);
    QCOMPARE(combo->currentText(), QStringLiteral("second.png"));
    QCOMPARE(shownName(preview), QStringLiteral("second.png"));
    QTRY_COMPARE(FbImgsTest::pictureWidth(preview), 6);
    tabs->setCurrentIndex(0);
    tabs->setCurrentIndex(1);
    QCOMPARE(shownName(preview), QStringLiteral("second.png"));
    QCOMPARE(combo->currentText(), QStringLiteral("second.png"));
}

void TestFbImgsDlg::typingAPathPreviewsTheFile_data()
{
    QTest::addColumn<QString>("file"); // relative to a temporary folder
    QTest::addColumn<bool>("shown");

    QTest::newRow("existing picture") << QStringLiteral("pic.png") << true;
    // The path has to survive being turned into a URL, where a space is written as %20.
    QTest::newRow("space in the path") << QStringLiteral("my pic.png") << true;
    QTest::newRow("missing file") << QStringLiteral("missing.png") << false;
    // A folder exists but is no picture, so finding something at the path is not enough for a
    // preview.
    QTest::newRow("folder") << QStringLiteral("folder") << false;
}

// Types a path key by key and checks the preview just before the path is complete, when it is
// complete and after one character is deleted again. The preview has to follow the text at every
// change, without Enter or a change of focus.
void TestFbImgsDlg::typingAPathPreviewsTheFile()
{
    QFETCH(QString, file);
    QFETCH(bool, shown);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeFile(dir.filePath(QStringLiteral("pic.png")), m_green));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("my pic.png")), m_green));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    const QString path = dir.filePath(file);

    FbTextEdit view(nullptr, nullptr);
    QVERIFY(FbImgsTest::loadDocument(view, {}));
    FbImageDlg dialog(&view);
    dialog.show();
    FbComboCtrl *edit = dialog.findChild<FbComboCtrl *>();
    QWebView *preview = previewOf(tabsOf(dialog)->widget(0));

    // Short of its last character the path names nothing yet.
    QTest::keyClicks(edit, path.chopped(1));
    QCOMPARE(shownSource(preview), QString());
    // This single key turns ".../pic.pn" into ".../pic.png", so the preview can only come from the
    // last change of the text.
    QTest::keyClicks(edit, path.right(1));
    QCOMPARE(edit->text(), path);
    if (shown) {
        // Compared as URLs, so that a space and %20 count as the same address.
        QCOMPARE(QUrl(shownSource(preview)), QUrl::fromLocalFile(path));
        QTRY_COMPARE(FbImgsTest::pictureWidth(preview), 8);
    } else {
        QCOMPARE(shownSource(preview), QString());
    }
    // The path names nothing again, and the picture shown a moment ago has to disappear.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(shownSource(preview), QString());
}

// Each row gives the pictures already in the book, the file chosen, and the name and store
// contents that must follow. Null bytes mean that no file is written, which leaves the path
// missing, a folder or empty.
void TestFbImgsDlg::fileTabName_data()
{
    QTest::addColumn<Pictures>("pictures");
    QTest::addColumn<QString>("file"); // relative to a temporary folder; "" for none
    QTest::addColumn<QByteArray>("bytes"); // written to the file unless null
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("after"); // the store's names afterwards
    QTest::addColumn<QString>("warning"); // a pattern of the expected warning, or ""

    const Pictures cover = {{QStringLiteral("cover.png"), m_red}};
    QTest::newRow("new picture keeps its file name")
            << cover << QStringLiteral("map.png") << m_blue << QStringLiteral("map.png")
            << QStringList({QStringLiteral("cover.png"), QStringLiteral("map.png")}) << QString();
    // The content decides before the name does: the file is called copy.png, but its bytes are
    // those of cover.png, so that name is returned and the store does not grow.
    QTest::newRow("same bytes as a picture of the book")
            << cover << QStringLiteral("copy.png") << m_red << QStringLiteral("cover.png")
            << QStringList(QStringLiteral("cover.png")) << QString();
    QTest::newRow("same name, other bytes")
            << cover << QStringLiteral("cover.png") << m_blue << QStringLiteral("cover(1).png")
            << QStringList({QStringLiteral("cover.png"), QStringLiteral("cover(1).png")})
            << QString();
    // The number goes up until a name is free: cover.png and cover(1).png are taken by other
    // pictures, so the new one becomes cover(2).png.
    QTest::newRow("same name taken twice")
            << Pictures({{QStringLiteral("cover.png"), m_red},
                         {QStringLiteral("cover(1).png"), m_blue}})
            << QStringLiteral("cover.png") << m_green << QStringLiteral("cover(2).png")
            << QStringList({QStringLiteral("cover.png"), QStringLiteral("cover(1).png"),
                            QStringLiteral("cover(2).png")})
            << QString();
    QTest::newRow("book without pictures")
            << Pictures() << QStringLiteral("first.png") << m_red << QStringLiteral("first.png")
            << QStringList(QStringLiteral("first.png")) << QString();
    QTest::newRow("not a picture is kept all the same")
            << cover << QStringLiteral("notes.txt") << QByteArray("plain text")
            << QStringLiteral("notes.txt")
            << QStringList({QStringLiteral("cover.png"), QStringLiteral("notes.txt")}) << QString();
    // The warning column goes into a regular expression, hence the escaped dot.
    QTest::newRow("missing file") << cover << QStringLiteral("gone.png") << QByteArray()
                                  << QString() << QStringList(QStringLiteral("cover.png"))
                                  << QStringLiteral("gone\\.png");
    QTest::newRow("folder") << cover << QStringLiteral("folder") << QByteArray() << QString()
                            << QStringList(QStringLiteral("cover.png")) << QStringLiteral("folder");
    // An empty path is no error: no name, no change to the store and no warning expected.
    QTest::newRow("nothing typed") << cover << QString() << QByteArray() << QString()
                                   << QStringList(QStringLiteral("cover.png")) << QString();
}

void TestFbImgsDlg::fileTabName()
{
    QFETCH(Pictures, pictures);
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QFETCH(QStringList, after);
    QFETCH(QString, warning);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    // filePath() would turn an empty name into a path to the temporary folder, and the row for
    // nothing typed would then test a folder.
    const QString path = file.isEmpty() ? QString() : dir.filePath(file);
    if (!bytes.isNull())
        QVERIFY(writeFile(path, bytes));

    FbTextEdit view(nullptr, nullptr);
    QVERIFY(FbImgsTest::loadDocument(view, pictures));
    FbImageDlg dialog(&view);
    dialog.findChild<FbComboCtrl *>()->setText(path);
    // Has to be set up before pictureName(), which is where the file is read. QTest also fails the
    // row if the announced message never arrives.
    if (!warning.isEmpty()) {
        // The log names the file and the reason.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("%1.*: .+").arg(warning)));
    }
    QCOMPARE(dialog.pictureName(), name);
    FbStore *store = view.page()->manager()->store();
    QCOMPARE(FbImgsTest::names(store), after);
    // Holds for a reused picture as well: copy.png comes back as cover.png, and the store has the
    // same bytes under that name.
    if (!name.isEmpty() && !bytes.isNull())
        QCOMPARE(store->data(name), bytes);
}

// An answer of "" means that no question may appear. An invalid size marks input that is no
// picture and has to come back unchanged.
void TestFbImgsDlg::fitForReaders_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("answer"); // to the question; "" when none may be asked
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QSize>("size");

    QImage small(30, 20, QImage::Format_RGB32);
    small.fill(Qt::red);
    QImage large(3200, 1600, QImage::Format_RGB32);
    large.fill(Qt::blue);
    const QByteArray bmp = FbTest::imageBytes(small, "BMP");
    QTest::newRow("small PNG goes in as it is") << FbTest::pngBytes(small) << "a.png" << QString()
                                                << "a.png" << QByteArray("png") << QSize(30, 20);
    QTest::newRow("BMP converted to PNG") << bmp << "a.bmp" << "Yes" << "a.png" << QByteArray("png")
                                          << QSize(30, 20);
    QTest::newRow("BMP kept when refused") << bmp << "a.bmp" << "No" << "a.bmp" << QByteArray("bmp")
                                           << QSize(30, 20);
    // The 3200x1600 picture is limited to 1000 in the scale dialog, so its height becomes 1600 *
    // 1000 / 3200 = 500. The name changes as well, from .jpeg to .jpg.
    QTest::newRow("large picture scaled") << FbTest::imageBytes(large, "JPEG") << "a.jpeg" << "Yes"
                                          << "a.jpg" << QByteArray("jpeg") << QSize(1000, 500);
    QTest::newRow("not a picture kept") << QByteArray("text") << "a.txt" << QString() << "a.txt"
                                        << QByteArray() << QSize();
}

// Calls the static function directly, without a dialog or document. The questions it asks are
// answered by timers set up beforehand, and their text is kept in asked to show that one really
// appeared.
void TestFbImgsDlg::fitForReaders()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, file);
    QFETCH(QString, answer);
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    QFETCH(QSize, size);

    QString asked;
    if (!answer.isEmpty()) {
        FbImgsTest::answerModal<QMessageBox>([&asked, answer](QMessageBox *box) {
            asked = box->text();
            // Agreeing to shrink a large picture opens a second modal dialog, so its answer is set
            // up before the button is clicked. Until then the new timer finds only the message
            // box, which is not an FbImgScaleDlg, and keeps waiting.
            if (answer == QLatin1String("Yes") && box->text().contains(QLatin1String("large"))) {
                FbImgsTest::answerModal<FbImgScaleDlg>([](FbImgScaleDlg *dialog) {
                    dialog->findChild<QSpinBox *>()->setValue(1000);
                    dialog->accept();
                });
            }
            box->button(answer == QLatin1String("Yes") ? QMessageBox::Yes : QMessageBox::No)->click();
        });
    }
    // Passed in and out: it starts as the chosen file's name and is changed when the picture is
    // converted.
    QString fileName = file;
    const QByteArray result = FbImageDlg::fitForReaders(nullptr, bytes, &fileName);
    QCOMPARE(fileName, name);
    // A question must have been asked exactly when the row supplies an answer for it.
    QCOMPARE(asked.isEmpty(), answer.isEmpty());
    QCOMPARE(FbBinary::imageFormat(result), format);
    if (size.isValid()) {
        QImage back;
        QVERIFY(back.loadFromData(result));
        QCOMPARE(back.size(), size);
    } else {
        QCOMPARE(result, bytes);
    }
}

// pictureName() goes by the tab that is open. The path typed on the other tab is a readable
// picture, yet it is neither returned nor added to the store.
void TestFbImgsDlg::collectionTabName()
{
    FbTextEdit view(nullptr, nullptr);
    QVERIFY(FbImgsTest::loadDocument(
            view, {{QStringLiteral("first.png"), m_red}, {QStringLiteral("second.png"), m_blue}}));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("typed.png"));
    QVERIFY(writeFile(path, m_green));

    FbImageDlg dialog(&view);
    // A path typed on the file tab does not count while the collection is chosen from.
    dialog.findChild<FbComboCtrl *>()->setText(path);
    tabsOf(dialog)->setCurrentIndex(1);
    QCOMPARE(dialog.pictureName(), QStringLiteral("first.png"));
    QTest::keyClick(dialog.findChild<QComboBox *>(), Qt::Key_Down);
    QCOMPARE(dialog.pictureName(), QStringLiteral("second.png"));
    QCOMPARE(FbImgsTest::names(view.page()->manager()->store()),
             QStringList({QStringLiteral("first.png"), QStringLiteral("second.png")}));
}

// The source column is the src expected in the page, "#" followed by the name in the store.
// Cancelling and accepting an unreadable file both leave the page without an image and the store
// as it was.
void TestFbImgsDlg::insertImageThroughTheView_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QString>("source"); // of the inserted image, "" for none

    const QString cover = QStringLiteral("cover.png");
    QTest::newRow("accepted new picture")
            << true << QStringLiteral("map.png") << QStringList({cover, QStringLiteral("map.png")})
            << QStringLiteral("#map.png");
    QTest::newRow("accepted same-named other picture")
            << true << cover << QStringList({cover, QStringLiteral("cover(1).png")})
            << QStringLiteral("#cover(1).png");
    // The file name contains the characters %20 themselves, and the src carries them as they are.
    // The width check at the end of the test shows that the picture is still found under that name
    // and not under "photo 1.png".
    QTest::newRow("accepted picture with a percent sign in its name")
            << true << QStringLiteral("photo%201.png")
            << QStringList({cover, QStringLiteral("photo%201.png")})
            << QStringLiteral("#photo%201.png");
    QTest::newRow("cancelled") << false << QStringLiteral("map.png") << QStringList(cover)
                               << QString();
    QTest::newRow("accepted unreadable file")
            << true << QStringLiteral("gone.png") << QStringList(cover) << QString();
}

void TestFbImgsDlg::insertImageThroughTheView()
{
    QFETCH(bool, accept);
    QFETCH(QString, file);
    QFETCH(QStringList, after);
    QFETCH(QString, source);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(file);
    // The name gone.png marks the row whose file is left out, and the warning about it is expected
    // instead.
    if (file != QLatin1String("gone.png"))
        QVERIFY(writeFile(path, m_blue));
    else
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("gone\\.png")));

    FbTextEdit view(nullptr, nullptr);
    view.show();
    QVERIFY(FbImgsTest::loadDocument(view, {{QStringLiteral("cover.png"), m_red}}));
    view.setFocus();
    // The image goes in at the caret, so the caret is put inside the paragraph that the test later
    // expects as the image's parent.
    QVERIFY(FbTestPage::placeCaret(*view.page(), QStringLiteral("#p"), 2));

    // Shows that the dialog did open. Without this the cancelled row, which expects no change,
    // would pass even if insertImage() did nothing.
    bool answered = false;
    // Capturing by reference works because insertImage() does not return until the dialog is
    // closed, so the locals are still alive when the timer fires.
    FbImgsTest::answerModal<FbImageDlg>([&](FbImageDlg *dialog) {
        answered = true;
        QTest::keyClicks(dialog->findChild<FbComboCtrl *>(), path);
        QDialogButtonBox *box = dialog->findChild<QDialogButtonBox *>();
        QTest::mouseClick(box->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel),
                          Qt::LeftButton);
    });
    view.insertImage();
    QVERIFY(answered);

    QCOMPARE(FbImgsTest::names(view.page()->manager()->store()), after);
    const QWebElementCollection images = view.page()->doc().findAll(QStringLiteral("img"));
    if (source.isEmpty()) {
        QCOMPARE(images.count(), 0);
    } else {
        QCOMPARE(images.count(), 1);
        QCOMPARE(images.at(0).attribute(QStringLiteral("src")), source);
        QCOMPARE(images.at(0).parent().attribute(QStringLiteral("id")), QStringLiteral("p"));
        // The width 6 belongs to m_blue. In the row with two pictures called cover.png it proves
        // that the new one is shown and not the old one, which is 3 wide.
        QTRY_COMPARE(FbImgsTest::pictureWidth(&view), 6);
    }
}

// Clicks the button in the path field, fills in the file dialog from a timer and checks that the
// chosen path reaches both the field and the preview. Caption, filters and parent are copied out
// while the file dialog exists and compared after it has closed.
void TestFbImgsDlg::browseButtonOpensTheFileDialog()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("chosen.png"));
    QVERIFY(writeFile(path, m_green));

    FbTextEdit view(nullptr, nullptr);
    QVERIFY(FbImgsTest::loadDocument(view, {}));
    FbImageDlg dialog(&view);
    dialog.show();
    FbComboCtrl *edit = dialog.findChild<FbComboCtrl *>();

    QString caption;
    QStringList filters;
    QWidget *parent = nullptr;
    FbImgsTest::answerModal<QFileDialog>([&](QFileDialog *files) {
        caption = files->windowTitle();
        filters = files->nameFilters();
        parent = files->parentWidget();
        // selectFile() leaves a focused name field empty until the dialog's model has
        // listed the folder, which a busy machine may not have done yet: type the path.
        QLineEdit *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->setText(path);
        // accept() is protected in QFileDialog, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(files, "accept");
    });
    QTest::mouseClick(edit->findChild<QToolButton *>(), Qt::LeftButton);

    QCOMPARE(caption, QStringLiteral("Insert image..."));
    QCOMPARE(filters,
             QStringList({QStringLiteral("Common Graphics (*.png *.jpg *.jpeg *.gif)"),
                          QStringLiteral("Portable Network Graphics (PNG) (*.png)"),
                          QStringLiteral("JPEG (*.jpg *.jpeg)"),
                          QStringLiteral("Graphics Interchange Format (*.gif)"),
                          QStringLiteral("All Files (*)")}));
    // The file dialog belongs to the text view, not to the picture dialog it was opened from.
    QCOMPARE(parent, static_cast<QWidget *>(&view));
    QCOMPARE(edit->text(), path);
    QCOMPARE(QUrl(shownSource(previewOf(tabsOf(dialog)->widget(0)))), QUrl::fromLocalFile(path));
}

void TestFbImgsDlg::comboCtrlKeepsTextClearOfTheButton()
{
    FbComboCtrl edit;
    edit.resize(200, 30);
    edit.show();
    // The button's size and place are read only after the window is on screen, when the layout has
    // been done.
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QToolButton *button = edit.findChild<QToolButton *>();
    QVERIFY(button);
    QVERIFY(button->width() > 0);
    // The right text margin equals the button's width, so typed text ends where the button begins;
    // the other margins stay 0.
    QCOMPARE(edit.textMargins(), QMargins(0, 0, button->width(), 0));
    // The button sits at the right end of the edit.
    QCOMPARE(button->geometry().right(), edit.rect().right());

    // Repeats the checks after a resize, because the button has to move with the right edge:
    // QRect::right() is 199 at a width of 200 and 299 at 300.
    edit.resize(300, 40);
    QCOMPARE(edit.textMargins(), QMargins(0, 0, button->width(), 0));
    QCOMPARE(button->geometry().right(), edit.rect().right());

    // The field only announces the click through popup() and leaves the reaction to its owner. One
    // click must give exactly one signal.
    QSignalSpy popup(&edit, &FbComboCtrl::popup);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(popup.count(), 1);
}

QTEST_MAIN(TestFbImgsDlg)
#include "tst_fbimgsdlg.moc"
