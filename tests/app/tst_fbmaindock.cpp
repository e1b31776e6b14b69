/*
 * Drives the main dock through its text, description and XML views and checks what reaches the
 * page, the XML text, the signals and the files on disk. A test typically builds a harness with a
 * window of its own, writes a book into a temporary folder, loads it and waits for the page, since
 * reading into the text view goes on in the event loop. It then switches views, edits or saves,
 * and compares the results. Helpers make archives, noisy pictures and mixed-script books, and
 * answer the modal question that would otherwise block the test.
 */
#include "fbactions.h"
#include "fbcodeedit.h"
#include "fbencodingdialog.h"
#include "fbheadedit.h"
#include "fbmaindock.h"
#include "fbtestsupport.h"
#include "fbtextedit.h"
#include "fbtextpage.h"
#include "fbzip.h"

#include "../head/fbtesthead.h"

#include <QBuffer>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSaveFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCodec>
#include <QTextCursor>
#include <QToolBar>
#include <QUndoStack>
#include <QWebFrame>
#include <QtTest>

#include <algorithm>

// Lets a value of this type travel in a QVariant, which is how QSignalSpy keeps signal arguments.
// checkFromEveryView() also registers the type at run time before it spies on checkMessage.
Q_DECLARE_METATYPE(QtMsgType)

namespace {

// The layout matters to the tests: the body is the fourth line, so an error in it is expected at
// block number 3, and 18 characters of tags stand before the first paragraph's text. "marker word"
// and "Second one." occur once each, so replacing or finding them hits one place. The text is
// plain ASCII, so it reads the same as Latin-1 and as UTF-8.
const char fixture[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\">\n"
                       "<description><title-info><genre>prose</genre><book-title>Fixture</"
                       "book-title><lang>en</lang></title-info></description>\n"
                       "<body><section><p>First paragraph with a marker word.</p><p>Second "
                       "one.</p></section></body>\n"
                       "</FictionBook>\n";

// A book with no-break spaces (U+00A0) and narrow ones (U+202F) in its text and its
// description, and paragraph and line separators (U+2029, U+2028) in its text, which
// the XML view must hand on as they are.
const char spaces[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\">\n"
                      "<description><title-info><genre>prose</genre><book-title>No\xC2\xA0"
                      "break</book-title><lang>en</lang></title-info></description>\n"
                      "<body><section><p>One\xC2\xA0two \xC2\xA0three\xE2\x80\xAF"
                      "four.</p><p>Second one.</p><p>Para\xE2\x80\xA9graph line\xE2\x80\xA8"
                      "separators</p></section></body>\n"
                      "</FictionBook>\n";

// Clicks the button with this text in the next message box once it is up; the box's
// text goes to `text`.
void answerBox(const QString &button, QString *text)
{
    // A modal box runs its own event loop and does not return to the test until it is closed, so
    // the answer has to come from a timer started beforehand. The timer has no parent and frees
    // itself once it has met a box; `text` must live until then.
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, button, text] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // Stopped before the click, because closing the box lets the caller go on; a timer still
        // running could answer the next box as well.
        timer->stop();
        timer->deleteLater();
        *text = box->text();
        // The caption is compared exactly, so a changed wording of the button falls through to the
        // reject below.
        for (QAbstractButton *b : box->buttons()) {
            if (b->text() == button) {
                b->click();
                return;
            }
        }
        // No button has this caption: the box is closed all the same, so the test goes on to fail
        // in a comparison and does not hang in the box's loop.
        box->reject();
    });
    // The function returns at once with the timer running, so it is called before the code that
    // opens the box. `text` stays empty if no box comes up, which confirmSave() uses to tell that
    // nothing was asked.
    timer->start();
}

// The book packed into an archive of one entry.
QByteArray zipped(const QByteArray &book, const QString &entry = QStringLiteral("book.fb2"))
{
    // A failure to pack gives an empty array and drops the error text; the test then fails where
    // it loads or compares the archive.
    QByteArray zip;
    QString error;
    return FbZip::packBook(entry, book, &zip, &error) ? zip : QByteArray();
}

// The name of the first entry, as its local header at the start of the archive gives it.
QString firstEntryName(const QByteArray &zip)
{
    // A local file header has 30 fixed bytes before the name, so anything shorter, or without the
    // signature, has no name to give and yields a null string.
    if (zip.size() < 30 || !zip.startsWith(QByteArray("PK\x03\x04", 4)))
        return QString();
    // The name's length is a little-endian 16-bit number at offset 26: the bytes 08 00 give 8, the
    // length of "book.fb2". The casts to quint8 keep a byte above 0x7F from turning negative where
    // char is signed.
    const int length = quint8(zip.at(26)) | (quint8(zip.at(27)) << 8);
    return QString::fromUtf8(zip.mid(30, length));
}

// Creates the file or replaces what it held. A short write counts as a failure, and the file is
// closed as the function returns, so a caller can load the path straight away.
bool writeFile(const QString &path, const QByteArray &data)
{
    // The local object closes the file in its destructor; nothing else has to be done before the
    // path is read.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// A picture of noise, so that its PNG is about as big as its pixels.
QByteArray noisePicture(int size, quint32 start)
{
    // The picture is square, `size` pixels a side, and the same `start` gives the same pixels on
    // every run, so a failing comparison can be repeated.
    QImage image(size, size, QImage::Format_RGB32);
    quint32 state = start;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Unsigned arithmetic wraps at 32 bits, which the generator relies on. The shift below
            // drops the low eight bits, which vary least in such a sequence, and leaves a 24-bit
            // colour.
            state = state * 1664525u + 1013904223u;
            image.setPixel(x, y, state >> 8);
        }
    }
    // Noise hardly compresses, so the size of the encoded picture grows with the pixel count,
    // where a plain area would shrink to a few bytes.
    return FbTest::pngBytes(image);
}

// A book with text in many scripts (windows-1251 holds only some of it), a comment and
// pictures, three of them far bigger than the pieces the writer hands on at a time.
QByteArray mixedBook()
{
    // Declares the l: prefix as well, since the image elements further down refer to their
    // pictures through l:href.
    QByteArray book = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\" "
                      "xmlns:l=\"http://www.w3.org/1999/xlink\"><description><title-info>"
                      "<genre>prose</genre><book-title>Mixed</book-title><lang>ru</lang>"
                      "</title-info></description><body><section><p>marker word</p>";
    // Each round adds a Cyrillic word, two Chinese characters, an emoji outside the basic plane,
    // an escaped ampersand, an inline element and a comment. In windows-1251 the Cyrillic stays as
    // bytes while the Chinese and the emoji need character references, so one paragraph covers
    // both paths of the writer.
    for (int i = 0; i < 200; ++i)
        book += "<p>\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82 " + QByteArray::number(i)
                + " \xe6\xbc\xa2\xe5\xad\x97 \xf0\x9f\x98\x80 &amp; <emphasis>a</emphasis></p>"
                  "<!-- note -->";
    // The references #p0.png to #p3.png match the ids of the binaries written below; both loops
    // have to run over the same numbers.
    for (int i = 0; i < 4; ++i)
        book += "<image l:href=\"#p" + QByteArray::number(i) + ".png\"/>";
    // The binaries are children of FictionBook after the body, so the body is closed before they
    // are added.
    book += "</section></body>";
    // Picture 0 is the small one from the test support; the others are 180, 200 and 220 pixels a
    // side (160 + 20 * i). The index is also the seed, so the three differ in content as well as
    // in size.
    for (int i = 0; i < 4; ++i)
        book += "<binary id=\"p" + QByteArray::number(i) + ".png\" content-type=\"image/png\">"
                + (i == 0 ? FbTest::pngImage() : noisePicture(160 + 20 * i, i)).toBase64()
                + "</binary>";
    // Closes the root opened in the first literal; without it the book would be taken for one cut
    // short.
    return book + "</FictionBook>";
}

} // namespace

// The dock inside a bare main window, as a window would hold it, with two menus and
// the mode actions registered.
class DockHarness
{
public:
    // Everything is made with `window` as parent, which is declared first and so exists before the
    // dock, the menus and the toolbar. The mode actions are registered before the first setMode(),
    // so that call already finds actions to check.
    DockHarness()
        : dock(new FbMainDock(&window))
        , insert(new QMenu(QStringLiteral("Insert"), &window))
        , format(new QMenu(QStringLiteral("Format"), &window))
        , toolbar(window.addToolBar(QStringLiteral("Edit")))
    {
        // The window takes the dock as its central widget and deletes it with itself, so the raw
        // pointers here need no cleaning up.
        window.setCentralWidget(dock);
        dock->addMenu(insert);
        dock->addMenu(format);
        dock->setToolbar(toolbar);
        // The actions are appended in the order text, description, XML. The tests index `modes` by
        // the mode's own number, which holds as long as the modes count from 0 in this order;
        // stack() and setMode() check the same order in the dock.
        for (int mode : {FbMainDock::ModeText, FbMainDock::ModeHead, FbMainDock::ModeXml}) {
            auto *action = new FbModeAction(dock, mode, QIcon(), QString::number(mode));
            group.addAction(action);
            modes.append(action);
            dock->addModeAction(mode, action);
        }
        // Tests start in the text view; one that wants to load into another view calls setMode()
        // before loading.
        dock->setMode(FbMainDock::ModeText);
        window.resize(600, 400);
        // Shown so that widgets have real visibility and focus, which the focus and key events in
        // saveInStepsRefusesChanges() depend on.
        window.show();
    }

    // Asked anew from the page on every call and not kept, so a caller gets the frame of the page
    // the text view has at that moment.
    QWebFrame *frame() const { return dock->textEdit()->page()->mainFrame(); }
    bool waitForText(const QString &text)
    {
        // Runs the event loop while it waits, which is what lets the reading finish; it gives up
        // and returns false after 10 seconds.
        return QTest::qWaitFor([&] { return frame()->toPlainText().contains(text); }, 10000);
    }
    // Writes the book as book.fb2 in `dir` and loads it; several tests later read that file back
    // or count it among the folder's files. True means that loading was accepted: in the text view
    // the page may still be reading, so callers wait for its text next.
    bool loadFixture(QTemporaryDir &dir, const QByteArray &content = fixture)
    {
        QFile file(dir.filePath(QStringLiteral("book.fb2")));
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            return false;
        // Closed before the load, so that buffered bytes are on disk when the dock opens the same
        // path through its own file object.
        file.close();
        return dock->load(file.fileName());
    }

    // Owner of the widgets below. As members go in reverse order, the list and the action group
    // are destroyed before it.
    QMainWindow window;
    // A child of the window, as are the two menus and the toolbar; they become invalid together
    // when the window goes.
    FbMainDock *dock;
    QMenu *insert;
    QMenu *format;
    QToolBar *toolbar;
    // Made without a parent and held by value, so it is not deleted a second time by the window.
    QActionGroup group{nullptr};
    // Pointers in mode order, so modes.at(FbMainDock::ModeXml) is the action that switches to the
    // XML view.
    QList<QAction *> modes;
};

// Qt Test runs the private slots as tests, and a slot named with the suffix _data fills the table
// whose rows the slot of the same name then runs through. A test builds its own harness and
// folder, so no document or setting passes from one row to the next. QVERIFY and QCOMPARE return
// from the function on failure, and local objects then clean up by their destructors.
class TestFbMainDock : public QObject
{
    Q_OBJECT

private slots:
    // Fixes the order of the stacked views, which the later tests rely on when they compare
    // currentIndex() with a mode.
    void stack();
    void setMode_data();
    void setMode();
    void sameModeChangesNothing();
    void textToXmlCarriesSelection();
    void xmlBackToPage_data();
    void xmlBackToPage();
    void xmlSyntaxErrorReturns();
    void checkFromEveryView_data();
    void checkFromEveryView();
    void badFileShowsItsOwnText();
    void undecodableBookOffersAnotherEncoding_data();
    void undecodableBookOffersAnotherEncoding();
    // Runs without a table, in contrast to its neighbours on encodings: it looks at one timing, an
    // offer accepted while the page is busy.
    void reopenWaitsForTheTextView();
    void utf8BookDeclaredSingleByte_data();
    void utf8BookDeclaredSingleByte();
    void singleByteBookIsNotSuspected();
    void modificationCarriedOver();
    void unreadableFile();
    void bookXmlForExport_data();
    void bookXmlForExport();
    void saveFromText();
    void failedSaveKeepsModified();
    void saveCommitsFile();
    void savedFromXmlStaysSaved();
    void saveFromXml_data();
    void saveFromXml();
    void saveFromXmlInSteps_data();
    void saveFromXmlInSteps();
    void saveInDeclaredEncoding_data();
    void saveInDeclaredEncoding();
    void declaredCodec_data();
    void declaredCodec();
    void unencodableCharacters_data();
    void unencodableCharacters();
    void loadZip_data();
    void loadZip();
    void unreadableZipChangesNothing_data();
    void unreadableZipChangesNothing();
    void zippedBookWithParseError();
    void saveZip_data();
    void saveZip();
    void everyCharacterKept_data();
    void everyCharacterKept();
    void unchangedXmlKeepsPage();
    void changedXmlSaysUndoEnds();
    void headShowsCurrentDocument_data();
    void headShowsCurrentDocument();
    void confirmSave_data();
    void confirmSave();
    void notABook_data();
    void notABook();
    void failedZipSaveKeepsOldFile_data();
    void failedZipSaveKeepsOldFile();
    void zipRoundTrip_data();
    void zipRoundTrip();
    void saveInSteps_data();
    void saveInSteps();
    void saveInStepsRefusesChanges();
    void saveInStepsFails_data();
    void saveInStepsFails();
};

void TestFbMainDock::stack()
{
    // No book is loaded here: the dock of a new window has its three views and counts as
    // unmodified.
    DockHarness h;
    QCOMPARE(h.dock->count(), 3);
    // The text view sits inside a container widget, so the stack holds its parent; the other two
    // views are in the stack themselves.
    QCOMPARE(h.dock->widget(0), h.dock->textEdit()->parentWidget());
    QCOMPARE(h.dock->widget(1), static_cast<QWidget *>(h.dock->headEdit()));
    QCOMPARE(h.dock->widget(2), static_cast<QWidget *>(h.dock->codeEdit()));
    QVERIFY(!h.dock->isModified());
}

void TestFbMainDock::setMode_data()
{
    // The mode goes into the table as an int, because the column type has to be one that QTest can
    // store and the stack's index is compared with it directly.
    QTest::addColumn<int>("mode");
    QTest::newRow("text") << int(FbMainDock::ModeText);
    QTest::newRow("head") << int(FbMainDock::ModeHead);
    QTest::newRow("xml") << int(FbMainDock::ModeXml);
}

void TestFbMainDock::setMode()
{
    QFETCH(int, mode);
    DockHarness h;
    // Starts from a different view than the target, so the call under test is a real change: the
    // XML row starts in the description view, the other two in the XML view.
    h.dock->setMode(mode == FbMainDock::ModeXml ? FbMainDock::ModeHead : FbMainDock::ModeXml);
    // Created after the preparing switch, so its message is not counted below.
    QSignalSpy status(h.dock, &FbMainDock::status);
    h.dock->setMode(mode);
    QCOMPARE(h.dock->mode(), mode);
    QCOMPARE(h.dock->currentIndex(), mode);
    // Insert and Format act on the text of the page, so the dock disables both in the description
    // and XML views.
    QCOMPARE(h.insert->isEnabled(), mode == FbMainDock::ModeText);
    QCOMPARE(h.format->isEnabled(), mode == FbMainDock::ModeText);
    for (int i = 0; i < h.modes.size(); ++i)
        QCOMPARE(h.modes.at(i)->isChecked(), i == mode);
    // One switch clears the status bar exactly once: a single signal with an empty string.
    QCOMPARE(status.count(), 1);
    QCOMPARE(status.at(0).at(0).toString(), QString());
}

void TestFbMainDock::sameModeChangesNothing()
{
    QTemporaryDir dir;
    DockHarness h;
    QVERIFY(h.loadFixture(dir));
    QVERIFY(h.waitForText(QStringLiteral("marker word")));
    QSignalSpy status(h.dock, &FbMainDock::status);
    // Triggers the action of the view already shown, as a click on the checked button would. The
    // empty XML editor below shows that no XML was produced, and the action has to stay checked
    // though it was triggered.
    h.modes.at(FbMainDock::ModeText)->trigger();
    QCOMPARE(status.count(), 0);
    QVERIFY(h.dock->codeEdit()->toPlainText().isEmpty());
    QVERIFY(h.modes.at(FbMainDock::ModeText)->isChecked());
}

void TestFbMainDock::textToXmlCarriesSelection()
{
    QTemporaryDir dir;
    DockHarness h;
    QVERIFY(h.loadFixture(dir));
    QVERIFY(h.waitForText(QStringLiteral("marker word")));
    // findText() selects what it finds, so this is the selection that the switch has to carry over
    // into the XML text.
    QVERIFY(h.dock->textEdit()->page()->findText(QStringLiteral("marker")));
    h.modes.at(FbMainDock::ModeXml)->trigger();
    QCOMPARE(h.dock->mode(), int(FbMainDock::ModeXml));
    // Read at once without waiting: going from the page to the XML view is finished when the
    // trigger returns.
    const QString xml = h.dock->codeEdit()->toPlainText();
    QVERIFY2(xml.contains(QLatin1String("<p>First paragraph with a marker word.</p>")),
             qPrintable(xml));
    // "marker" stands once in the fixture, so the right word selected also means the right place.
    QCOMPARE(h.dock->codeEdit()->textCursor().selectedText(), QStringLiteral("marker"));
}

void TestFbMainDock::xmlBackToPage_data()
{
    QTest::addColumn<int>("target");
    // Both targets need the page to be read again, since the description is taken from the same
    // document as the text.
    QTest::newRow("to the text view") << int(FbMainDock::ModeText);
    QTest::newRow("to the description view also reads") << int(FbMainDock::ModeHead);
}

void TestFbMainDock::xmlBackToPage()
{
    QFETCH(int, target);
    QTemporaryDir dir;
    DockHarness h;
    QVERIFY(h.loadFixture(dir));
    QVERIFY(h.waitForText(QStringLiteral("marker word")));
    // The switch fills the editor from the page; the edit below is made on that output and not on
    // the fixture, whose formatting may differ.
    h.dock->switchMode(FbMainDock::ModeXml);
    QString xml = h.dock->codeEdit()->toPlainText();
    xml.replace(QStringLiteral("Second one."), QStringLiteral("Edited as XML."));
    h.dock->codeEdit()->setPlainText(xml);
    // Starts the reading of the edited XML. The mode changes at once, while the new text comes
    // later and is waited for.
    h.dock->switchMode(target);
    QCOMPARE(h.dock->mode(), target);
    QVERIFY(h.waitForText(QStringLiteral("Edited as XML.")));
    QVERIFY(!h.frame()->toPlainText().contains(QStringLiteral("Second one.")));
    // Compared a second time after the reading, because a failed one sends the dock back to the
    // XML view; an early check alone would miss that.
    QCOMPARE(h.dock->mode(), target);
}

void TestFbMainDock::xmlSyntaxErrorReturns()
{
    QTemporaryDir dir;
    DockHarness h;
    QVERIFY(h.loadFixture(dir));
    QVERIFY(h.waitForText(QStringLiteral("marker word")));
    h.dock->switchMode(FbMainDock::ModeXml);
    // The paragraph opened by <p> is closed by </b>, so the reader meets a mismatched tag and
    // cannot build a page.
    const QString broken = QString::fromUtf8(fixture).replace(QStringLiteral("<p>Second one.</p>"),
                                                              QStringLiteral("<p>Second one.</b>"));
    h.dock->codeEdit()->setPlainText(broken);
    h.dock->switchMode(FbMainDock::ModeText);
    // The switch begins normally and the error turns up while reading, so the return to the XML
    // view is waited for and not expected at once.
    QTRY_COMPARE_WITH_TIMEOUT(h.dock->mode(), int(FbMainDock::ModeXml), 10000);
    // The mismatched tag is on the fourth line.
    QCOMPARE(h.dock->codeEdit()->textCursor().blockNumber(), 3);
    // The user's faulty text is kept as typed for mending, and the page still holds the last good
    // document.
    QCOMPARE(h.dock->codeEdit()->toPlainText(), broken);
    QVERIFY(h.frame()->toPlainText().contains(QStringLiteral("Second one.")));
    QVERIFY(h.modes.at(FbMainDock::ModeXml)->isChecked());
}

void TestFbMainDock::checkFromEveryView_data()
{
    QTest::addColumn<int>("mode");

    // There is no row for the XML view; the end of the test goes there and triggers the same
    // action again.
    QTest::newRow("text view") << int(FbMainDock::ModeText);
    QTest::newRow("description view") << int(FbMainDock::ModeHead);
}

void TestFbMainDock::checkFromEveryView()
{
    QFETCH(int, mode);

    QTemporaryDir dir;
    DockHarness harness;
    // The window registers Check with the XML view only.
    QAction check(QStringLiteral("Check"));
    // The action is handed to the XML editor alone, before the book is loaded, and must
    // nevertheless work while another view is shown.
    harness.dock->codeEdit()->setAction(actCheck, &check);
    QVERIFY(harness.loadFixture(dir));
    QVERIFY(harness.waitForText(QStringLiteral("marker word")));
    // An edit made in the page: both paragraphs get the same id.
    harness.frame()->evaluateJavaScript(
            QStringLiteral("var ps = document.getElementsByTagName('p'); ps[0].id = 'twice'; "
                           "ps[1].id = 'twice';"));
    // The ids were set straight in the page by script, so Check can know of them only by taking
    // the document afresh from the page.
    harness.dock->setMode(mode);
    QVERIFY2(check.isEnabled(), "Check is served outside the XML view");

    // Needed before the spy below is created: it records the arguments of checkMessage as
    // QVariants, and a queued or spied argument of an unregistered type would be lost.
    qRegisterMetaType<QtMsgType>();
    QSignalSpy found(harness.dock->codeEdit(), &FbCodeEdit::checkMessage);
    QSignalSpy status(harness.dock->codeEdit(), &FbCodeEdit::status);
    check.trigger();
    // Checking must not bring the XML view to the front by itself; that happens only when a
    // finding is activated further down.
    QCOMPARE(harness.dock->mode(), mode);
    QCOMPARE(status.count(), 1);
    QVERIFY2(status.first().first().toString().contains(QLatin1String("errors; first: ")),
             qPrintable(status.first().first().toString()));
    // The findings point into the XML text of the document as it is now.
    int line = 0;
    // Lines and columns of findings count from 1, so 0 in `line` after the loop means that the
    // finding did not come.
    int column = 0;
    // Argument 1 of the signal is the text, 2 the line and 3 the column. Other findings may come
    // as well, so the one wanted is picked by its text.
    for (const QList<QVariant> &args : qAsConst(found)) {
        if (args.at(1).toString().contains(QLatin1String("The id 'twice' is already used"))) {
            line = args.at(2).toInt();
            column = args.at(3).toInt();
        }
    }
    QVERIFY2(line > 0, "the duplicate id is found");

    // Activating the finding shows it in the XML view.
    harness.dock->showXmlPosition(line, column);
    // showXmlPosition() is called from another view here, so it has to switch to the XML view and
    // fill it before it can place the caret.
    QCOMPARE(harness.dock->mode(), int(FbMainDock::ModeXml));
    const QTextCursor cursor = harness.dock->codeEdit()->textCursor();
    QCOMPARE(cursor.blockNumber(), line - 1);
    QCOMPARE(cursor.positionInBlock(), column - 1);
    QVERIFY2(cursor.block().text().mid(column - 1).startsWith(QLatin1String("<p id=\"twice\"")),
             qPrintable(cursor.block().text()));

    // In the XML view Check is the editor's own again, served once.
    status.clear();
    // Triggered with the XML view in front: one status message shows that the dock does not run a
    // second check beside the editor's.
    check.trigger();
    QCOMPARE(status.count(), 1);
}

void TestFbMainDock::badFileShowsItsOwnText()
{
    QTemporaryDir dir;
    DockHarness h;
    // The misspelt end tag stands in the body, on the fourth line, which is where the caret is
    // expected below.
    const QByteArray broken = QByteArray(fixture).replace("</section>", "</sectio>");
    QVERIFY(h.loadFixture(dir, broken));
    QTRY_COMPARE_WITH_TIMEOUT(h.dock->mode(), int(FbMainDock::ModeXml), 10000);
    // The editor has to hold the file's own bytes decoded, not XML written from a page, as no page
    // could be made of this book.
    QCOMPARE(h.dock->codeEdit()->toPlainText(), QString::fromUtf8(broken));
    QCOMPARE(h.dock->codeEdit()->textCursor().blockNumber(), 3);
    // Showing the broken text is not an edit; there is nothing to save until the user changes it.
    QVERIFY(!h.dock->isModified());
}

// A book declared UTF-8 whose text is in a single-byte encoding: the place is shown,
// and the encoding the user picks (the likeliest first) reads it right.
void TestFbMainDock::reopenWaitsForTheTextView()
{
    // The offer may be accepted while the text view is still busy (the failed read
    // winding down): the view changes once it is free, not never.
    const QString words = QString::fromUtf8("Первая строка с маркером");
    // The declaration still says UTF-8 while these words are windows-1251 bytes, so the read fails
    // and the offer follows.
    const QByteArray book = QByteArray(fixture).replace(
            "First paragraph with a marker word.",
            QTextCodec::codecForName("windows-1251")->fromUnicode(words));
    QTemporaryDir dir;
    DockHarness h;
    QVERIFY(h.loadFixture(dir, book));
    QPointer<FbEncodingDialog> offer;
    // The dialog comes up by itself as a child of the dock, so it is looked for repeatedly. The
    // lambda assigns the QPointer and returns whether it points to anything.
    QVERIFY(QTest::qWaitFor([&] { return (offer = h.dock->findChild<FbEncodingDialog *>()); },
                            30000));
    QTRY_VERIFY(!h.dock->isLoading());
    // Makes the page busy again on purpose with another document; the check after it confirms that
    // the offer is accepted during a read.
    h.dock->textEdit()->page()->read(QString::fromLatin1(fixture));
    QVERIFY(h.dock->isLoading());
    offer->accept();
    // The words can appear only after the busy read has ended and the book decoded in the chosen
    // encoding has been read in its place.
    QVERIFY(h.waitForText(words));
    QCOMPARE(h.dock->mode(), int(FbMainDock::ModeText));
}

void TestFbMainDock::undecodableBookOffersAnotherEncoding_data()
{
    QTest::addColumn<QByteArray>("codec");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("accept");

    // Rows differ in the real encoding of the words, the view the book is opened in and whether
    // the user takes the offer.
    QTest::newRow("windows-1251, opened in the text view")
            << QByteArray("windows-1251") << int(FbMainDock::ModeText) << true;
    QTest::newRow("KOI8-R, opened in the text view")
            << QByteArray("KOI8-R") << int(FbMainDock::ModeText) << true;
    QTest::newRow("windows-1251, opened in the XML view")
            << QByteArray("windows-1251") << int(FbMainDock::ModeXml) << true;
    QTest::newRow("offer declined")
            << QByteArray("windows-1251") << int(FbMainDock::ModeText) << false;
}

void TestFbMainDock::undecodableBookOffersAnotherEncoding()
{
    QFETCH(QByteArray, codec);
    QFETCH(int, mode);
    QFETCH(bool, accept);

    const QString words = QString::fromUtf8("Первая строка с маркером");
    const QByteArray book
            = QByteArray(fixture).replace("First paragraph with a marker word.",
                                          QTextCodec::codecForName(codec)->fromUnicode(words));
    QTemporaryDir dir;
    DockHarness h;
    h.dock->setMode(mode);
    // Loaded into the XML view, the error is also reported as a critical message. ignoreMessage()
    // expects it as well: the test fails if it does not come.
    if (mode == FbMainDock::ModeXml)
        QTest::ignoreMessage(
                QtCriticalMsg,
                QRegularExpression(QStringLiteral(
                        "book\\.fb2: Line 4, column 19: Byte 0x.. is not valid in UTF-8")));
    QVERIFY(h.loadFixture(dir, book));
    QPointer<FbEncodingDialog> offer;
    QVERIFY(QTest::qWaitFor([&] { return (offer = h.dock->findChild<FbEncodingDialog *>()); },
                            30000));
    // Whichever view the book was opened in, the XML view is in front while the offer is up, since
    // it can show the faulty place.
    QCOMPARE(h.dock->mode(), int(FbMainDock::ModeXml));
    // The XML view shows the first invalid byte.
    QCOMPARE(h.dock->codeEdit()->textCursor().blockNumber(), 3);
    // <body><section><p> is 6 + 9 + 3 = 18 characters, so the first letter of the words is at
    // position 18, column 19 in the message above. Its byte starts a longer UTF-8 sequence that
    // the next byte does not continue, in windows-1251 as in KOI8-R.
    QCOMPARE(h.dock->codeEdit()->textCursor().positionInBlock(), 18);
    // The encoding preselected is the one the words were really written in, so accepting without a
    // choice reads them right.
    QCOMPARE(offer->encoding(), QString::fromLatin1(codec));
    QVERIFY(offer->findChild<QPlainTextEdit *>()->toPlainText().contains(words));
    // UTF-8 has just failed on these bytes, so it is not among the encodings to try instead.
    QVERIFY(!FbEncodingDialog::encodings(book, QStringLiteral("UTF-8")).contains("UTF-8"));

    if (!accept) {
        // Declining leaves the XML view as it is; the QPointer turns null when the dialog has been
        // deleted.
        offer->reject();
        QTRY_VERIFY(offer.isNull());
        QCOMPARE(h.dock->mode(), int(FbMainDock::ModeXml));
        QVERIFY(!h.dock->isModified());
        return;
    }
    offer->accept();
    QTRY_VERIFY(offer.isNull());
    QVERIFY(h.dock->codeEdit()->toPlainText().contains(words));
    // The text differs from the file's bytes until it is saved.
    QVERIFY(h.dock->isModified());
    // After the offer the dock returns to the view the book was opened in: the text view reads the
    // new text first, while the XML view has it at once.
    if (mode == FbMainDock::ModeText) {
        QVERIFY(h.waitForText(words));
        QCOMPARE(h.dock->mode(), int(FbMainDock::ModeText));
    } else {
        QCOMPARE(h.dock->mode(), int(FbMainDock::ModeXml));
    }
}

// A book declared in windows-1251 whose bytes are Cyrillic text in UTF-8 is read as
// declared, and reopening it in UTF-8 is offered first.
void TestFbMainDock::utf8BookDeclaredSingleByte_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("text view") << int(FbMainDock::ModeText);
    QTest::newRow("XML view") << int(FbMainDock::ModeXml);
}

void TestFbMainDock::utf8BookDeclaredSingleByte()
{
    QFETCH(int, mode);

    const QString words = QString::fromUtf8("Первая строка с маркером");
    // Turns the usual mismatch around: the declaration says windows-1251 and the bytes are UTF-8.
    // Such bytes decode without an error in a single-byte encoding, so the book can be recognised
    // only by what they say.
    const QByteArray book = QByteArray(fixture)
                                    .replace("UTF-8", "windows-1251")
                                    .replace("First paragraph with a marker word.", words.toUtf8());
    QTemporaryDir dir;
    DockHarness h;
    h.dock->setMode(mode);
    // Opened in the XML view, the suspicion is a warning and not the critical message of an
    // undecodable book, because the text could be read.
    if (mode == FbMainDock::ModeXml)
        QTest::ignoreMessage(
                QtWarningMsg,
                QRegularExpression(QStringLiteral(
                        "book\\.fb2: Line 4, column 19: The book says it is in "
                        "windows-1251, but its bytes read as Cyrillic text in UTF-8")));
    QVERIFY(h.loadFixture(dir, book));
    // As declared first: every letter two others.
    const QString garbled = QTextCodec::codecForName("windows-1251")->toUnicode(words.toUtf8());
    if (mode == FbMainDock::ModeText)
        QVERIFY(h.waitForText(garbled.left(8)));
    QPointer<FbEncodingDialog> offer;
    // The offer comes after the book has been shown as declared, so the garbled text above is
    // checked first.
    QVERIFY(QTest::qWaitFor([&] { return (offer = h.dock->findChild<FbEncodingDialog *>()); },
                            30000));
    QCOMPARE(offer->encoding(), QStringLiteral("UTF-8"));
    QVERIFY(offer->findChild<QPlainTextEdit *>()->toPlainText().contains(words));
    offer->accept();
    QTRY_VERIFY(offer.isNull());
    // Checked in the XML editor for both rows; the text view then gets the same text by reading
    // it.
    QVERIFY(h.dock->codeEdit()->toPlainText().contains(words));
    if (mode == FbMainDock::ModeText)
        QVERIFY(h.waitForText(words));
}

// A book truly in windows-1251 is read without an offer.
void TestFbMainDock::singleByteBookIsNotSuspected()
{
    const QString words = QString::fromUtf8("Первая строка с маркером");
    // The same words as in the test before, but with bytes and declaration in agreement.
    const QByteArray book
            = QByteArray(fixture)
                      .replace("UTF-8", "windows-1251")
                      .replace("First paragraph with a marker word.",
                               QTextCodec::codecForName("windows-1251")->fromUnicode(words));
    QTemporaryDir dir;
    DockHarness h;
    QVERIFY(h.loadFixture(dir, book));
    QVERIFY(h.waitForText(words));
    // An offer would come after the text is shown, so the event loop gets a little time to bring
    // one up before its absence is checked.
    QTest::qWait(100);
    QVERIFY(!h.dock->findChild<FbEncodingDialog *>());
}

void TestFbMainDock::modificationCarriedOver()
{
    QTemporaryDir dir;
    DockHarness h;
    QVERIFY(h.loadFixture(dir));
    QVERIFY(h.waitForText(QStringLiteral("marker word")));
    // Created after the load, so that it records the edit and not the signals of opening the book.
    QSignalSpy changed(h.dock, &FbMainDock::modificationChanged);
    // An empty command changes no text but moves the undo stack off its clean state, which is what
    // marks the page as modified. The stack owns the command. Other tests use the same means.
    h.dock->textEdit()->page()->undoStack()->push(new QUndoCommand(QStringLiteral("edit")));
    QVERIFY(h.dock->isModified());
    QVERIFY(!changed.isEmpty());
    QCOMPARE(changed.last().at(0).toBool(), true);
    h.dock->switchMode(FbMainDock::ModeHead);
    QVERIFY(h.dock->isModified());
    h.dock->switchMode(FbMainDock::ModeXml);
    // The XML view's own text is unchanged, yet the document is still modified.
    QVERIFY(!h.dock->codeEdit()->document()->isModified());
    QVERIFY(h.dock->isModified());
    // The way back with unchanged XML must not lose the mark either, though the XML document
    // itself was never modified.
    h.dock->switchMode(FbMainDock::ModeText);
    QVERIFY(h.dock->isModified());
}

void TestFbMainDock::bookXmlForExport_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("text view") << int(FbMainDock::ModeText);
    QTest::newRow("xml view") << int(FbMainDock::ModeXml);
}

void TestFbMainDock::bookXmlForExport()
{
    // An export takes the book as it stands and leaves it changed and undoable.
    QFETCH(int, mode);
    QTemporaryDir dir;
    DockHarness h;
    QVERIFY(h.loadFixture(dir));
    QVERIFY(h.waitForText(QStringLiteral("marker word")));
    h.dock->textEdit()->page()->undoStack()->push(new QUndoCommand(QStringLiteral("edit")));
    // For the text row this asks for the view already shown; for the XML row bookXml() has to take
    // its text from the editor.
    h.dock->switchMode(mode);
    QString xml;
    QString reason;
    // Unlike save(), this gives out the text without marking anything as saved, so the two checks
    // at the end still find the document changed.
    QVERIFY2(h.dock->bookXml(&xml, &reason), qPrintable(reason));
    QVERIFY(xml.contains(QStringLiteral("marker word")));
    QVERIFY(h.dock->isModified());
    QVERIFY(!h.dock->textEdit()->page()->undoStack()->isClean());
}

void TestFbMainDock::unreadableFile()
{
    QTemporaryDir dir;
    DockHarness h;
    // Expects the message in full, with the path and a reason before the final full stop.
    QTest::ignoreMessage(
            QtCriticalMsg,
            QRegularExpression(QStringLiteral("^Cannot read file .*missing\\.fb2: .+\\.$")));
    QVERIFY(!h.dock->load(dir.filePath(QStringLiteral("missing.fb2"))));
    h.dock->setMode(FbMainDock::ModeXml);
    h.dock->codeEdit()->setPlainText(QStringLiteral("kept"));
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^Cannot read file")));
    // A folder exists but cannot be read as a file, so this takes the failure by another way than
    // the missing name did.
    QVERIFY(!h.dock->load(dir.path()));
    // The old text stays because a failed load must not clear the editor first.
    QCOMPARE(h.dock->codeEdit()->toPlainText(), QStringLiteral("kept"));
}

void TestFbMainDock::saveFromText()
{
    QTemporaryDir dir;
    DockHarness h;
    QVERIFY(h.loadFixture(dir));
    QVERIFY(h.waitForText(QStringLiteral("marker word")));
    // Makes the document modified, so that the last check shows the save clearing the mark.
    h.dock->textEdit()->page()->undoStack()->push(new QUndoCommand(QStringLiteral("edit")));
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    // An empty encoding name leaves the choice of the encoding to the dock.
    QVERIFY(h.dock->save(&buffer, QString()));
    QVERIFY(buffer.data().contains("<p>First paragraph with a marker word.</p>"));
    QVERIFY(!h.dock->isModified());
}

void TestFbMainDock::failedSaveKeepsModified()
{
    QTemporaryDir dir;
    DockHarness h;
    QVERIFY(h.loadFixture(dir));
    QVERIFY(h.waitForText(QStringLiteral("marker word")));
    h.dock->textEdit()->page()->undoStack()->push(new QUndoCommand(QStringLiteral("edit")));
    QSignalSpy changed(h.dock, &FbMainDock::modificationChanged);
    QBuffer readOnly;
    // Opened for reading only, so nothing can be written to it and the save has to fail.
    QVERIFY(readOnly.open(QIODevice::ReadOnly));
    // One call covers one message, so the second failing save further down has its own. The
    // pattern takes any warning, since its wording is not what is tested.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(".*")));
    QVERIFY(!h.dock->save(&readOnly, QString()));
    QVERIFY(h.dock->isModified());
    QVERIFY(!changed.isEmpty());
    // Whatever signals the attempt sends, the last one has to say that the document is modified; a
    // window showing the state would otherwise be left wrong.
    QCOMPARE(changed.last().at(0).toBool(), true);

    // The same from the XML view.
    h.dock->switchMode(FbMainDock::ModeXml);
    // Changes the XML document itself, so that its own mark can be checked after the failed save
    // as well as the dock's.
    h.dock->codeEdit()->insertPlainText(QStringLiteral(" "));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(".*")));
    QVERIFY(!h.dock->save(&readOnly, QString()));
    QVERIFY(h.dock->isModified());
    QVERIFY(h.dock->codeEdit()->document()->isModified());
}

void TestFbMainDock::saveCommitsFile()
{
    QTemporaryDir dir;
    DockHarness h;
    QVERIFY(h.loadFixture(dir));
    QVERIFY(h.waitForText(QStringLiteral("marker word")));
    const QString path = dir.filePath(QStringLiteral("out.fb2"));
    // QSaveFile writes to a temporary file and puts it in place when it is committed. The test
    // itself never commits, so the text found at the path shows that save() did.
    QSaveFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(h.dock->save(&file, QString()));
    QVERIFY(FbTest::readFile(path).contains("marker word"));
}

void TestFbMainDock::savedFromXmlStaysSaved()
{
    QTemporaryDir dir;
    DockHarness h;
    QVERIFY(h.loadFixture(dir));
    QVERIFY(h.waitForText(QStringLiteral("marker word")));
    // Modifies the page before the switch, and the XML is changed after it: the save below has to
    // clear both marks.
    h.dock->textEdit()->page()->undoStack()->push(new QUndoCommand(QStringLiteral("edit")));
    h.dock->switchMode(FbMainDock::ModeXml);
    h.dock->codeEdit()->insertPlainText(QStringLiteral("\n"));
    QVERIFY(h.dock->isModified());
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(h.dock->save(&buffer, QString()));
    QVERIFY(!h.dock->isModified());
    // Back in the text view the page holds what was saved; nothing is left to save.
    QSignalSpy changed(h.dock, &FbMainDock::modificationChanged);
    h.dock->switchMode(FbMainDock::ModeText);
    // The signal may already have come during switchMode(), when wait() would run out without a
    // new one; the second condition accepts that case.
    QVERIFY(changed.wait(10000) || !changed.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!h.dock->isModified(), 5000);
    // The reading may pass through other states, so the last signal is the one that counts.
    QVERIFY(!changed.last().at(0).toBool());
}

void TestFbMainDock::saveFromXml_data()
{
    QTest::addColumn<QString>("declaration");
    QTest::addColumn<QByteArray>("codec");
    // The codec column is the encoding expected in the bytes. The test asks for ISO-8859-1 in all
    // rows, so a row passes only if the declaration, or UTF-8 without a usable one, wins over it.
    QTest::newRow("no declaration is UTF-8") << "" << QByteArray("UTF-8");
    QTest::newRow("declared windows-1251") << "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
                                           << QByteArray("windows-1251");
    QTest::newRow("declared KOI8-R in single quotes") << "<?xml version='1.0' encoding='koi8-r'?>\n"
                                                      << QByteArray("KOI8-R");
    QTest::newRow("unknown encoding falls back to UTF-8")
            << "<?xml version=\"1.0\" encoding=\"x-no-such-codec\"?>\n"
            << QByteArray("UTF-8");
    // Encoded as UTF-16 the bytes start with a byte-order mark; the decoder takes it off again, so
    // the comparison with the text still holds.
    QTest::newRow("declared UTF-16") << "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
                                     << QByteArray("UTF-16");
}

void TestFbMainDock::saveFromXml()
{
    QFETCH(QString, declaration);
    QFETCH(QByteArray, codec);
    DockHarness h;
    h.dock->setMode(FbMainDock::ModeXml);
    const QString text = declaration
            + QStringLiteral("<FictionBook><body><section><p>Книга, текст</p></section></body>"
                             "</FictionBook>\n");
    h.dock->codeEdit()->setPlainText(text);
    // Marks the text as changed by hand, so the save has a mark to clear.
    h.dock->codeEdit()->document()->setModified(true);
    QVERIFY(h.dock->isModified());
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(h.dock->save(&buffer, QStringLiteral("ISO-8859-1")));
    QTextCodec *expected = QTextCodec::codecForName(codec);
    QVERIFY(expected);
    // Decoding with the expected codec must give back the whole text, Cyrillic included, which the
    // ISO-8859-1 asked for could not hold.
    QCOMPARE(expected->toUnicode(buffer.data()), text);
    QVERIFY(!h.dock->isModified());
    QVERIFY(!h.dock->codeEdit()->document()->isModified());
}

// The window's save from the XML view: the text is encoded away from the window's thread
// and written as the declaration says; a save cancelled before the file is in place
// leaves the old file.
void TestFbMainDock::saveFromXmlInSteps_data()
{
    QTest::addColumn<QString>("declaration");
    QTest::addColumn<QByteArray>("codec");
    QTest::addColumn<bool>("cancel");
    QTest::newRow("windows-1251 declared") << "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
                                           << QByteArray("windows-1251") << false;
    QTest::newRow("no declaration") << QString() << QByteArray("UTF-8") << false;
    QTest::newRow("cancelled while written") << QString() << QByteArray("UTF-8") << true;
}

void TestFbMainDock::saveFromXmlInSteps()
{
    QFETCH(QString, declaration);
    QFETCH(QByteArray, codec);
    QFETCH(bool, cancel);
    QTemporaryDir dir;
    DockHarness h;
    QVERIFY(h.loadFixture(dir));
    QVERIFY(h.waitForText(QStringLiteral("marker word")));
    h.dock->switchMode(FbMainDock::ModeXml);
    // repeated() applies to the literal alone, so the declaration is put in front once. The
    // cancelled row gets 20000 copies of 79 characters, about 1.6 million, so that the work is
    // still going on when the cancel comes.
    const QString text = declaration
            + QStringLiteral("<FictionBook><body><section><p>Книга, текст</p></section></body>"
                             "</FictionBook>\n")
                      .repeated(cancel ? 20000 : 1);
    h.dock->codeEdit()->setPlainText(text);
    h.dock->codeEdit()->document()->setModified(true);
    const QString path = dir.filePath(QStringLiteral("book.fb2"));
    // Read before the save starts, as the file saved over is the very one that was loaded.
    const QByteArray old = FbTest::readFile(path);
    QSignalSpy finished(h.dock, &FbMainDock::saveFinished);
    QString reason;
    QVERIFY2(h.dock->startSave(path, QString(), &reason), qPrintable(reason));
    QVERIFY(h.dock->isSaving());
    if (cancel) {
        // The cancel reports at once: saveFinished with false is there when the call returns,
        // without the event loop.
        h.dock->cancelSave();
        QCOMPARE(finished.count(), 1);
        QVERIFY(!finished.first().at(0).toBool());
        // Gives work still running in another thread the time to end. It must neither replace the
        // file nor report a second time.
        QTest::qWait(200);
        QCOMPARE(FbTest::readFile(path), old);
        QVERIFY(h.dock->isModified());
        QCOMPARE(finished.count(), 1);
        return;
    }
    QVERIFY(finished.wait(30000));
    QVERIFY2(finished.first().at(0).toBool(), qPrintable(finished.first().at(1).toString()));
    // Compares the whole file, so text missing from the end or put there twice would be noticed.
    QCOMPARE(QTextCodec::codecForName(codec)->toUnicode(FbTest::readFile(path)), text);
    QVERIFY(!h.dock->isModified());
}

void TestFbMainDock::saveInDeclaredEncoding_data()
{
    QTest::addColumn<QString>("declared"); // the declaration's encoding
    QTest::addColumn<QString>("asked"); // the encoding the save asks for (the book's)
    QTest::addColumn<QString>("text"); // a paragraph on the view's third line
    QTest::addColumn<QByteArray>("bytes"); // the paragraph as written; empty: refused
    QTest::addColumn<QString>("said"); // in the status bar or the reason
    // Here the declaration and the encoding asked for agree, so the status bar has nothing to
    // report.
    QTest::newRow("book's own encoding") << "windows-1251"
                                         << "windows-1251"
                                         << "<p>Ж</p>" << QByteArray("<p>\xc6</p>") << "";
    // In the book's own encoding a missing character becomes a reference: U+20AC is 8364 in
    // decimal. In an encoding the user has just typed in, it stops the save, as the last row
    // shows.
    QTest::newRow("book's own encoding without a letter: reference")
            << "KOI8-R"
            << "KOI8-R"
            << "<p>5 €</p>" << QByteArray("<p>5 &#8364;</p>") << "";
    QTest::newRow("declaration edited to KOI8-R")
            << "KOI8-R"
            << "windows-1251"
            << "<p>Ж</p>" << QByteArray("<p>\xf6</p>") << "Saved in KOI8-R";
    QTest::newRow("declaration edited to UTF-8")
            << "UTF-8"
            << "windows-1251"
            << "<p>Ж</p>" << QByteArray("<p>\xd0\x96</p>") << "Saved in UTF-8";
    // In "<p>ab Ж</p>" the tag takes columns 1 to 3 and "ab " columns 4 to 6, so the letter is at
    // column 7.
    QTest::newRow("edited encoding cannot hold a letter")
            << "ISO-8859-1"
            << "windows-1251"
            << "<p>ab Ж</p>" << QByteArray() << "\"Ж\" (U+0416) at line 3, column 7";
}

// The XML view's text is written in the encoding its declaration names. One the user
// wrote there instead of the book's is said in the status bar; a character it has no
// form for stops the save, with the caret at that character.
void TestFbMainDock::saveInDeclaredEncoding()
{
    QFETCH(QString, declared);
    QFETCH(QString, asked);
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, said);
    DockHarness h;
    h.dock->setMode(FbMainDock::ModeXml);
    // The line break after <section> puts the paragraph on the third line, where the refused row
    // looks for the caret.
    const QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\n<FictionBook>"
                                       "<body><section>\n%2</section></body></FictionBook>\n")
                                .arg(declared, text);
    h.dock->codeEdit()->setPlainText(xml);
    h.dock->codeEdit()->document()->setModified(true);
    QSignalSpy status(h.dock, &FbMainDock::status);
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    // The expected text holds a plus sign and parentheses, which would mean something else in a
    // pattern, so it is escaped.
    if (bytes.isEmpty())
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QRegularExpression::escape(said)));
    QCOMPARE(h.dock->save(&buffer, asked), !bytes.isEmpty());
    if (bytes.isEmpty()) {
        // Refused before anything was written, so a target would not be left with half a book.
        QVERIFY(buffer.data().isEmpty());
        QVERIFY(h.dock->isModified());
        const QTextCursor cursor = h.dock->codeEdit()->textCursor();
        QCOMPARE(cursor.blockNumber() + 1, 3);
        QCOMPARE(cursor.positionInBlock() + 1, 7);
        return;
    }
    QVERIFY2(buffer.data().contains(bytes), buffer.data().constData());
    // The status may be set more than once during a save, so all messages are gathered and
    // searched.
    QStringList messages;
    for (const QList<QVariant> &signal : qAsConst(status))
        messages << signal.value(0).toString();
    if (said.isEmpty())
        QVERIFY2(messages.filter(QStringLiteral("Saved in")).isEmpty(),
                 qPrintable(messages.join('|')));
    else
        QVERIFY2(!messages.filter(said).isEmpty(), qPrintable(messages.join('|')));
}

void TestFbMainDock::declaredCodec_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("codec");
    // The rows fix the rule: the name counts if it is in an XML declaration at the very start,
    // after at most a byte-order mark, and in any other case the result is UTF-8.
    QTest::newRow("empty text") << "" << QByteArray("UTF-8");
    QTest::newRow("declaration without encoding")
            << "<?xml version=\"1.0\"?><a/>" << QByteArray("UTF-8");
    QTest::newRow("byte-order mark before the declaration")
            << QStringLiteral("\uFEFF<?xml version=\"1.0\" encoding=\"windows-1251\"?>")
            << QByteArray("windows-1251");
    QTest::newRow("encoding named later in the text does not count")
            << "<a encoding=\"koi8-r\"/>" << QByteArray("UTF-8");
    QTest::newRow("declaration not at the start does not count")
            << " <?xml version=\"1.0\" encoding=\"koi8-r\"?>" << QByteArray("UTF-8");
    QTest::newRow("spaces around the equals sign")
            << "<?xml version=\"1.0\" encoding = \"ISO-8859-1\" ?>" << QByteArray("ISO-8859-1");
    QTest::newRow("unknown name") << "<?xml version=\"1.0\" encoding=\"utf-9\"?>"
                                  << QByteArray("UTF-8");
}

void TestFbMainDock::declaredCodec()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, codec);
    QTextCodec *found = FbMainDock::declaredCodec(text);
    // The result is used without a check elsewhere, so an unknown name has to give a codec and not
    // null.
    QVERIFY(found);
    // Both sides are compared by the codec's own name, so differences in spelling, such as koi8-r
    // and KOI8-R, do not matter.
    QCOMPARE(found->name(), QTextCodec::codecForName(codec)->name());
}

void TestFbMainDock::unencodableCharacters_data()
{
    QTest::addColumn<QByteArray>("codec");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("euro sign in KOI8-R") << QByteArray("KOI8-R") << QStringLiteral("<p>5 €</p>")
                                         << QByteArray("<p>5 &#8364;</p>");
    // The emoji is two UTF-16 units in a QString but one character: it has to become one
    // reference, 0x1F600 = 128512, and not one for each half.
    QTest::newRow("character beyond the BMP in windows-1251")
            << QByteArray("windows-1251") << QStringLiteral("<p>\U0001F600</p>")
            << QByteArray("<p>&#128512;</p>");
    QTest::newRow("encodable text stays as it is")
            << QByteArray("ISO-8859-1") << QStringLiteral("<p>café</p>")
            << QByteArray("<p>caf\xe9</p>");
}

void TestFbMainDock::unencodableCharacters()
{
    QFETCH(QByteArray, codec);
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    // encodeXml() is static and works on plain text, so no dock is needed. The tags pass through
    // untouched and only a character missing from the codec is replaced.
    QCOMPARE(FbMainDock::encodeXml(text, QTextCodec::codecForName(codec)), bytes);
}

void TestFbMainDock::loadZip_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("mode");

    QTest::newRow("zipped book into the text view") << "book.fb2.zip" << int(FbMainDock::ModeText);
    QTest::newRow("zipped book into the XML view") << "book.fb2.zip" << int(FbMainDock::ModeXml);
    QTest::newRow("upper-case name into the XML view") << "BOOK.ZIP" << int(FbMainDock::ModeXml);
    // The content decides here: an archive is recognised though its name says it is a plain book.
    QTest::newRow("zip misnamed .fb2 into the text view")
            << "book.fb2" << int(FbMainDock::ModeText);
    QTest::newRow("zip misnamed .fb2 into the XML view") << "book.fb2" << int(FbMainDock::ModeXml);
}

void TestFbMainDock::loadZip()
{
    QFETCH(QString, fileName);
    QFETCH(int, mode);

    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    QVERIFY(writeFile(path, zipped(fixture)));
    DockHarness h;
    // The view is chosen before the load, which decides where the book goes.
    h.dock->setMode(mode);
    QVERIFY(h.dock->load(path));
    if (mode == FbMainDock::ModeXml) {
        // The XML view is filled by the time load() returns, so the text is compared without
        // waiting, and it has to be the packed book byte for byte.
        QCOMPARE(h.dock->codeEdit()->toPlainText(), QString::fromUtf8(fixture));
    } else {
        QVERIFY(h.waitForText(QStringLiteral("marker word")));
        QCOMPARE(h.dock->mode(), mode);
    }
    QVERIFY(!h.dock->isModified());
}

void TestFbMainDock::unreadableZipChangesNothing_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");

    // The archive itself is sound but its one entry is no .fb2 file, so the message differs from
    // that for a damaged archive.
    QTest::newRow("archive without a book")
            << "nobook.fb2.zip" << zipped(fixture, QStringLiteral("readme.txt"))
            << "^The archive .*nobook\\.fb2\\.zip holds no FB2 book\\.$";
    QTest::newRow("damaged archive")
            << "damaged.zip" << QByteArray("PK\x03\x04 and nothing of an archive after it")
            << "^The archive .*damaged\\.zip cannot be read: .*QuaZip error";
    QTest::newRow("damaged archive misnamed .fb2")
            << "damaged.fb2" << QByteArray("PK\x03\x04 and nothing of an archive after it")
            << "^The archive .*damaged\\.fb2 cannot be read: ";
    // Starts from a valid archive and changes only the size it claims, so the refusal has to come
    // from the stated size. The unpacked size is at offset 22 of the local header and at offset 24
    // of the entry in the central directory.
    QByteArray large = zipped(fixture);
    // The sizes in both headers say 3 GB.
    for (int at : {22, large.indexOf(QByteArray("PK\x01\x02", 4)) + 24}) {
        // The four bytes are little-endian: 00 5E D0 B2 is 0xB2D05E00, or 3,000,000,000.
        large[at] = char(0x00);
        large[at + 1] = char(0x5e);
        large[at + 2] = char(0xd0);
        large[at + 3] = char(0xb2);
    }
    QTest::newRow("book too large unpacked")
            << "large.fb2.zip" << large << "more than the limit of 200.0 MB; it is not opened";
}

void TestFbMainDock::unreadableZipChangesNothing()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);

    QTemporaryDir dir;
    DockHarness h;
    QVERIFY(h.loadFixture(dir));
    QVERIFY(h.waitForText(QStringLiteral("marker word")));
    // The whole HTML is kept and not just the text, so a change to the page's structure would be
    // noticed too.
    const QString before = h.frame()->toHtml();
    const QString path = dir.filePath(fileName);
    QVERIFY(writeFile(path, content));

    // In the text view: the message, and the page as it was, not switched to XML.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(message));
    QVERIFY(!h.dock->load(path));
    // A page read by mistake would change only later in the event loop, so it gets time to show
    // before the comparison.
    QTest::qWait(200);
    QCOMPARE(h.dock->mode(), int(FbMainDock::ModeText));
    QCOMPARE(h.frame()->toHtml(), before);
    QVERIFY(!h.dock->isModified());

    // In the XML view: its text stays.
    h.dock->switchMode(FbMainDock::ModeXml);
    // Replaces the book's XML by a word no load would produce, so that finding it again proves the
    // editor untouched.
    h.dock->codeEdit()->setPlainText(QStringLiteral("kept"));
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(message));
    QVERIFY(!h.dock->load(path));
    QCOMPARE(h.dock->codeEdit()->toPlainText(), QStringLiteral("kept"));
}

void TestFbMainDock::zippedBookWithParseError()
{
    // The XML view shows the book's own text from inside the archive, at the error.
    QTemporaryDir dir;
    DockHarness h;
    const QByteArray broken = QByteArray(fixture).replace("</section>", "</sectio>");
    const QString path = dir.filePath(QStringLiteral("broken.fb2.zip"));
    QVERIFY(writeFile(path, zipped(broken)));
    // The archive can be unpacked, so the load is accepted; the error in the book comes up only
    // while it is read.
    QVERIFY(h.dock->load(path));
    QTRY_COMPARE_WITH_TIMEOUT(h.dock->mode(), int(FbMainDock::ModeXml), 10000);
    // Compares with the unpacked text: neither the archive's bytes nor XML written from a page may
    // appear here.
    QCOMPARE(h.dock->codeEdit()->toPlainText(), QString::fromUtf8(broken));
    QCOMPARE(h.dock->codeEdit()->textCursor().blockNumber(), 3);
    QVERIFY(!h.dock->isModified());
}

void TestFbMainDock::saveZip_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("existing"); // the file saved over, if any
    QTest::addColumn<bool>("fromXml");
    QTest::addColumn<QString>("entry"); // empty: a plain FB2 file

    // Whether a zip is written follows from the name or from the file saved over, and the entry is
    // named after the new file: "Book.zip" gives "Book.fb2", and "BOOK.FB2.ZIP" just loses its
    // last suffix.
    QTest::newRow("new .fb2.zip") << "Book.fb2.zip" << QByteArray() << false << "Book.fb2";
    QTest::newRow("new .zip") << "Book.zip" << QByteArray() << false << "Book.fb2";
    QTest::newRow("upper-case name") << "BOOK.FB2.ZIP" << QByteArray() << false << "BOOK.FB2";
    // The old archive's entry is called Old.fb2, so the row also shows that its name is not taken
    // over.
    QTest::newRow("zip saved over stays a zip")
            << "Book.fb2.zip" << zipped("old", "Old.fb2") << false << "Book.fb2";
    QTest::newRow("zip misnamed .fb2 stays a zip")
            << "Book.fb2" << zipped("old") << false << "Book.fb2";
    QTest::newRow("new .fb2 is plain") << "Book.fb2" << QByteArray() << false << QString();
    QTest::newRow("plain .fb2 saved over stays plain")
            << "Book.fb2" << QByteArray("<FictionBook/>") << false << QString();
    QTest::newRow("from the XML view into a zip")
            << "Book.fb2.zip" << QByteArray() << true << "Book.fb2";
    QTest::newRow("from the XML view into a plain file")
            << "Book.fb2" << QByteArray() << true << QString();
}

void TestFbMainDock::saveZip()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, existing);
    QFETCH(bool, fromXml);
    QFETCH(QString, entry);

    QTemporaryDir dir;
    DockHarness h;
    QVERIFY(h.loadFixture(dir));
    QVERIFY(h.waitForText(QStringLiteral("marker word")));
    if (fromXml)
        h.dock->switchMode(FbMainDock::ModeXml);
    // Pushed to the page's stack even when the XML view is in front; the document counts as
    // modified all the same.
    h.dock->textEdit()->page()->undoStack()->push(new QUndoCommand(QStringLiteral("edit")));
    const QString path = dir.filePath(fileName);
    if (!existing.isEmpty())
        QVERIFY(writeFile(path, existing));

    // As the main window saves: through a file that is committed at the end.
    QSaveFile file(path);
    // Opening the QSaveFile leaves the old file in place, so the dock can still see what kind of
    // file is being saved over.
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(h.dock->save(&file, QString()));
    QVERIFY(!h.dock->isModified());

    const QByteArray saved = FbTest::readFile(path);
    // For a plain file this is already the book; for an archive readBook() replaces it by the
    // unpacked one, so the two checks at the end serve both cases.
    QByteArray book = saved;
    if (entry.isEmpty()) {
        QVERIFY2(!saved.startsWith("PK"), saved.left(20).constData());
    } else {
        QCOMPARE(firstEntryName(saved), entry);
        QString error;
        QVERIFY2(FbZip::readBook(path, &book, &error), qPrintable(error));
    }
    QVERIFY2(book.startsWith("<?xml"), book.left(40).constData());
    QVERIFY(book.contains("<p>First paragraph with a marker word.</p>"));
}

void TestFbMainDock::failedZipSaveKeepsOldFile_data()
{
    QTest::addColumn<QString>("codec");
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<QString>("warning");

    // An empty warning column means that no message is expected; the row with the unknown encoding
    // accepts any.
    QTest::newRow("the writer refuses the encoding") << "x-no-such-codec" << false << ".+";
    QTest::newRow("the file is not committed") << QString() << true << QString();
}

void TestFbMainDock::failedZipSaveKeepsOldFile()
{
    QFETCH(QString, codec);
    QFETCH(bool, cancelled);
    QFETCH(QString, warning);

    QTemporaryDir dir;
    DockHarness h;
    QVERIFY(h.loadFixture(dir));
    QVERIFY(h.waitForText(QStringLiteral("marker word")));
    h.dock->textEdit()->page()->undoStack()->push(new QUndoCommand(QStringLiteral("edit")));
    const QString path = dir.filePath(QStringLiteral("Book.fb2.zip"));
    // Holds text different from the loaded book, so a file replaced by mistake cannot compare
    // equal.
    const QByteArray old = zipped("<FictionBook><body><p>old</p></body></FictionBook>");
    QVERIFY(writeFile(path, old));

    {
        // In a block of its own, so that the object is destroyed, and its temporary file with it,
        // before the folder is examined.
        QSaveFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // What a disk that fills up or goes away does: the new file cannot be committed.
        if (cancelled)
            file.cancelWriting();
        if (!warning.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
        QVERIFY(!h.dock->save(&file, codec));
    }
    QCOMPARE(FbTest::readFile(path), old);
    QVERIFY(h.dock->isModified());
    // The two are book.fb2, written by loadFixture(), and Book.fb2.zip. Hidden files are counted
    // too, so a temporary file left behind would make it three.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

void TestFbMainDock::zipRoundTrip_data()
{
    QTest::addColumn<QString>("path");
    // The small books the schema accepts: they keep everything through a save.
    for (const FbCorpusBook &book : FbTest::corpus()) {
        // The rows come from the corpus at run time: without one there are none. The limit of
        // 100000 bytes keeps the many loads and comparisons short.
        if (book.schemaValid && QFileInfo(book.path).size() < 100000)
            QTest::newRow(qPrintable(book.name)) << book.path;
    }
}

void TestFbMainDock::zipRoundTrip()
{
    // Comes before QFETCH, as without a corpus the table has no row to fetch from.
    FB_REQUIRE_CORPUS();
    QFETCH(QString, path);
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        QSKIP("python3, which runs the comparison tool, is not installed.");
    // Looked up relative to the test's source or build folder, so the test does not depend on the
    // directory it is started in.
    const QString compareTool = QFINDTESTDATA("../../tools/fb2-compare.py");
    QVERIFY(!compareTool.isEmpty());

    // A corpus book zipped as books are shipped, opened in the text view and saved
    // into a zip again, as the main window saves.
    QTemporaryDir dir;
    DockHarness h;
    QVERIFY(h.loadFixture(dir));
    QVERIFY(h.waitForText(QStringLiteral("marker word")));
    const QString shipped = dir.filePath(QStringLiteral("shipped.fb2.zip"));
    QVERIFY(writeFile(shipped, zipped(FbTest::readFile(path), QFileInfo(path).fileName())));
    // Created before the load and after the fixture was shown, so the signal waited for belongs to
    // the corpus book.
    QSignalSpy loaded(h.dock->textEdit()->page(), &QWebPage::loadFinished);
    QVERIFY(h.dock->load(shipped));
    QVERIFY(loaded.wait(10000));
    // The fixture was loaded first for this check: its words being gone shows that the page now
    // holds the other book.
    QVERIFY(!h.frame()->toPlainText().contains(QStringLiteral("marker word")));

    const QString saved = dir.filePath(QStringLiteral("saved.fb2.zip"));
    {
        QSaveFile file(saved);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(h.dock->save(&file, QString()));
    }
    // The book keeps the name of its entry in the zip it was read from.
    QCOMPARE(firstEntryName(FbTest::readFile(saved)), QFileInfo(path).fileName());
    QByteArray book;
    QString error;
    QVERIFY2(FbZip::readBook(saved, &book, &error), qPrintable(error));
    // The tool compares two files, so the saved book is unpacked to a plain one next to the
    // archive.
    const QString copy = dir.filePath(QStringLiteral("copy.fb2"));
    QVERIFY(writeFile(copy, book));

    QProcess compare;
    compare.start(python, {compareTool, path, copy});
    // False if the tool does not start or takes more than a minute, so a hanging process cannot
    // hold up the tests.
    QVERIFY(compare.waitForFinished(60000));
    // A crash can leave any exit code, so the kind of exit is checked as well. What the tool
    // printed becomes the failure message.
    QVERIFY2(compare.exitStatus() == QProcess::NormalExit && compare.exitCode() == 0,
             qPrintable(QString::fromUtf8(compare.readAllStandardOutput()
                                          + compare.readAllStandardError())));
}

void TestFbMainDock::everyCharacterKept_data()
{
    // The views to go through after the text view, in which the book is loaded; the save happens
    // in the last one.
    QTest::addColumn<QList<int>>("route");
    const int text = FbMainDock::ModeText;
    const int head = FbMainDock::ModeHead;
    const int xml = FbMainDock::ModeXml;
    QTest::newRow("text, XML, text") << QList<int>{xml, text};
    QTest::newRow("saved from the XML view") << QList<int>{xml};
    QTest::newRow("XML, then head") << QList<int>{xml, head};
    QTest::newRow("text, XML, text, head, XML, text") << QList<int>{xml, text, head, xml, text};
}

void TestFbMainDock::everyCharacterKept()
{
    QFETCH(QList<int>, route);
    QTemporaryDir dir;
    DockHarness h;
    QVERIFY(h.loadFixture(dir, spaces));
    QVERIFY(h.waitForText(QStringLiteral("Second one.")));
    for (int mode : qAsConst(route)) {
        h.dock->switchMode(mode);
        // Uses text() and not toPlainText(), which in Qt turns no-break spaces into ordinary ones
        // and would hide the very thing tested.
        if (mode == FbMainDock::ModeXml)
            QVERIFY(h.dock->codeEdit()->text().contains(QString::fromUtf8("No\u00A0break")));
    }
    // Nothing was edited: nothing is to be saved, and the page kept what it had.
    QVERIFY(!h.dock->isModified());
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(h.dock->save(&buffer, QString()));
    // Decoded before the search, so the characters can be written by their code points. They have
    // to be there as characters, neither turned into ordinary spaces or line breaks nor into
    // references.
    const QString saved = QString::fromUtf8(buffer.data());
    QVERIFY2(saved.contains(QString::fromUtf8("One\u00A0two \u00A0three\u202Ffour.")),
             qPrintable(saved));
    QVERIFY2(saved.contains(QString::fromUtf8("No\u00A0break")), qPrintable(saved));
    QVERIFY2(saved.contains(QString::fromUtf8("<p>Para\u2029graph line\u2028separators</p>")),
             qPrintable(saved));
}

void TestFbMainDock::unchangedXmlKeepsPage()
{
    QTemporaryDir dir;
    DockHarness h;
    QVERIFY(h.loadFixture(dir));
    QVERIFY(h.waitForText(QStringLiteral("marker word")));
    FbTextPage *page = h.dock->textEdit()->page();
    // Puts a single command on the stack, the one that has to be there after the way through the
    // XML view.
    page->push(new QUndoCommand(QStringLiteral("typing")), QStringLiteral("typing"));
    h.dock->switchMode(FbMainDock::ModeXml);
    // Typed and taken back: the text is what the page gave.
    h.dock->codeEdit()->insertPlainText(QStringLiteral("x"));
    // The text is as before, so the dock has to go by the content and not by the editor having
    // been touched.
    h.dock->codeEdit()->undo();
    h.dock->switchMode(FbMainDock::ModeText);
    // No reading started, so the page and its undo history stay.
    QVERIFY(page->findChildren<QThread *>().isEmpty());
    // The same command is still there and can be undone; a newly read page would have an empty
    // stack.
    QCOMPARE(page->undoStack()->count(), 1);
    QVERIFY(page->undoStack()->canUndo());
    QVERIFY(h.dock->isModified());
}

void TestFbMainDock::changedXmlSaysUndoEnds()
{
    QTemporaryDir dir;
    DockHarness h;
    QVERIFY(h.loadFixture(dir));
    QVERIFY(h.waitForText(QStringLiteral("marker word")));
    FbTextPage *page = h.dock->textEdit()->page();
    // Gives the page an undo history to lose, which is what the status message has to announce.
    page->push(new QUndoCommand(QStringLiteral("typing")), QStringLiteral("typing"));
    h.dock->switchMode(FbMainDock::ModeXml);
    QString xml = h.dock->codeEdit()->text();
    xml.replace(QStringLiteral("Second one."), QStringLiteral("Changed here."));
    h.dock->codeEdit()->setPlainText(xml);
    QSignalSpy status(h.dock, &FbMainDock::status);
    h.dock->switchMode(FbMainDock::ModeText);
    QVERIFY(!status.isEmpty());
    // The last message is taken, as the switch itself may first clear the status bar.
    QVERIFY2(status.last().at(0).toString().contains(QLatin1String("undo history")),
             qPrintable(status.last().at(0).toString()));
    // While the page reads, the old page takes no edits; then the new one does.
    QVERIFY(!h.dock->textEdit()->isEnabled() || h.frame()->toPlainText().contains("Changed"));
    QVERIFY(h.waitForText(QStringLiteral("Changed here.")));
    QTRY_VERIFY_WITH_TIMEOUT(h.dock->textEdit()->isEnabled(), 10000);
    // Reading the changed XML must not pass for a freshly opened file: the change is not saved
    // yet.
    QVERIFY(h.dock->isModified());
}

void TestFbMainDock::headShowsCurrentDocument_data()
{
    QTest::addColumn<QString>("xmlTitle");
    QTest::newRow("XML view left unchanged") << QString();
    QTest::newRow("title changed in the XML view") << QStringLiteral("Named in XML");
}

void TestFbMainDock::headShowsCurrentDocument()
{
    QFETCH(QString, xmlTitle);
    QTemporaryDir dir;
    DockHarness h;
    QVERIFY(h.loadFixture(dir));
    QVERIFY(h.waitForText(QStringLiteral("marker word")));
    h.dock->switchMode(FbMainDock::ModeXml);
    if (!xmlTitle.isEmpty()) {
        QString xml = h.dock->codeEdit()->text();
        // The title is looked for with its surrounding brackets, so that only the element's text
        // is replaced.
        xml.replace(QStringLiteral(">Fixture<"), QStringLiteral(">%1<").arg(xmlTitle));
        h.dock->codeEdit()->setPlainText(xml);
    }
    // Goes from the XML view straight to the description, without a stop in the text view, so the
    // document has to be read on the way.
    h.dock->switchMode(FbMainDock::ModeHead);
    const QString shown = xmlTitle.isEmpty() ? QStringLiteral("Fixture") : xmlTitle;
    auto title = [&h] {
        // The model is asked for on every call, since reading a document may put another in its
        // place; while there is none, the empty string makes the wait below try again.
        auto *model = qobject_cast<FbHeadModel *>(h.dock->headEdit()->model());
        return model ? FbTestHead::find(model, QStringLiteral("title-info/book-title"), 1)
                               .data()
                               .toString()
                     : QString();
    };
    // With unchanged XML the title is there soon, with changed XML only after the reading; the
    // same wait covers both.
    QTRY_COMPARE_WITH_TIMEOUT(title(), shown, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(h.dock->headEdit()->isEnabled(), 10000);

    // An edit in the description view reaches the saved book and every other view.
    auto *model = qobject_cast<FbHeadModel *>(h.dock->headEdit()->model());
    QVERIFY(model->setData(FbTestHead::find(model, QStringLiteral("title-info/book-title"), 1),
                           QStringLiteral("Named in Head")));
    QVERIFY(h.dock->isModified());
    h.dock->switchMode(FbMainDock::ModeText);
    // Leaves the description view and comes back, so the title is read anew from the document and
    // not left over in the view.
    h.dock->switchMode(FbMainDock::ModeHead);
    QCOMPARE(title(), QStringLiteral("Named in Head"));
    h.dock->switchMode(FbMainDock::ModeXml);
    QVERIFY(h.dock->codeEdit()->text().contains(QLatin1String(">Named in Head<")));
    // Saved from the text view, so the title in the file comes by way of the page and not from the
    // XML editor.
    h.dock->switchMode(FbMainDock::ModeText);
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(h.dock->save(&buffer, QString()));
    QVERIFY2(buffer.data().contains("<book-title>Named in Head</book-title>"),
             buffer.data().constData());
}

void TestFbMainDock::confirmSave_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("saves");
    // Text of the line the error is reported on, and where the caret goes.
    QTest::addColumn<QString>("errorLine");

    QTest::newRow("well-formed: nothing asked") << "Second one."
                                                << "Edited." << QString() << true << QString();
    // Well-formedness is judged without regard to namespaces, so a prefix that was never declared
    // raises no question.
    QTest::newRow("undeclared prefix is well-formed XML")
            << "<p>Second one.</p>"
            << "<p><x:b>Second</x:b></p>" << QString() << true << QString();
    QTest::newRow("misspelt end tag, go back") << "</section>"
                                               << "</sectio>"
                                               << "Go back" << false << "</sectio>";
    QTest::newRow("misspelt end tag, save anyway") << "</section>"
                                                   << "</sectio>"
                                                   << "Save anyway" << true << "</sectio>";
    // With the last end tag gone the error is at the end of the text, so the last line left, the
    // one with </body>, is expected.
    QTest::newRow("cut short, go back") << "</FictionBook>"
                                        << ""
                                        << "Go back" << false << "</body>";
}

void TestFbMainDock::confirmSave()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, answer);
    QFETCH(bool, saves);
    QFETCH(QString, errorLine);
    QTemporaryDir dir;
    DockHarness h;
    QVERIFY(h.loadFixture(dir));
    QVERIFY(h.waitForText(QStringLiteral("marker word")));
    // Outside the XML view the page is always well-formed.
    QVERIFY(h.dock->confirmSave());
    h.dock->switchMode(FbMainDock::ModeXml);
    QString xml = h.dock->codeEdit()->text();
    QVERIFY(xml.contains(from));
    xml.replace(from, to);
    // Trimmed so that the text does not end in a line break: in the row cut short, the end would
    // otherwise be on an empty line after </body>.
    h.dock->codeEdit()->setPlainText(xml.trimmed());

    QString asked;
    // Set up before confirmSave(), which does not return while its box is open.
    if (!answer.isEmpty())
        answerBox(answer, &asked);
    QCOMPARE(h.dock->confirmSave(), saves);
    // A box must come up exactly in the rows that name an answer: `asked` stays empty without one.
    QCOMPARE(asked.isEmpty(), answer.isEmpty());
    if (answer.isEmpty())
        return;
    // The message names the place, and the caret stands there.
    const QTextCursor cursor = h.dock->codeEdit()->textCursor();
    // Built from the caret's place, one added to both numbers, so message and caret are checked
    // against each other. This holds for going back as well as for saving anyway.
    const QString place = QStringLiteral("(line %1, column %2)")
                                  .arg(cursor.blockNumber() + 1)
                                  .arg(cursor.positionInBlock() + 1);
    QVERIFY2(asked.contains(place), qPrintable(asked + QLatin1Char(' ') + place));
    QVERIFY2(cursor.block().text().contains(errorLine), qPrintable(cursor.block().text()));
}

void TestFbMainDock::notABook_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("shownAsXml");
    QTest::addColumn<QString>("start"); // how the message starts

    const QString notFb2 = QStringLiteral("The file is not an FB2 book: ");
    QTest::newRow("a picture") << FbTest::pngImage() << "binary data" << false << notFb2;
    QTest::newRow("plain text") << QByteArray("Just some words,\nnot a book.\n") << "not XML markup"
                                << true << notFb2;
    // A book that stops in the middle is said to be one, cut short.
    QTest::newRow("cut short") << QByteArray(fixture).left(int(qstrlen(fixture)) - 40)
                               << "not well-formed XML" << true
                               << "The book ends too early, the file may be cut short: ";
    QTest::newRow("another kind of XML")
            << QByteArray("<?xml version=\"1.0\"?>\n<html><body/></html>\n")
            << "outermost element is not FictionBook" << true << notFb2;
}

void TestFbMainDock::notABook()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QFETCH(bool, shownAsXml);
    QFETCH(QString, start);
    QTemporaryDir dir;
    DockHarness h;
    const QString path = dir.filePath(QStringLiteral("book.fb2"));
    QVERIFY(writeFile(path, bytes));
    // In the text view load() accepts the file and the verdict comes later by this signal, so the
    // spies are set up before loading.
    QSignalSpy failed(h.dock, &FbMainDock::loadFailed);
    QSignalSpy status(h.dock, &FbMainDock::status);
    QVERIFY(h.dock->load(path));
    QVERIFY(failed.wait(10000));
    QCOMPARE(failed.first().at(0).toString(), path);
    QVERIFY(!status.isEmpty());
    // The status message is put together from the opening in `start`, the reason and, at its end,
    // the place; the checks take the three apart.
    const QString message = status.last().at(0).toString();
    QVERIFY2(message.startsWith(start), qPrintable(message));
    QVERIFY2(message.contains(reason), qPrintable(message));
    QVERIFY2(QRegularExpression(QStringLiteral("\\(line \\d+, column \\d+\\)\\.$"))
                     .match(message)
                     .hasMatch(),
             qPrintable(message));
    // Text is shown at the error for mending; binary data is not shown at all.
    QCOMPARE(h.dock->mode(), int(shownAsXml ? FbMainDock::ModeXml : FbMainDock::ModeText));
    QCOMPARE(h.dock->codeEdit()->text().isEmpty(), !shownAsXml);
    QVERIFY(!h.dock->isModified());

    // Loaded straight into the XML view, binary data is refused there too.
    if (!shownAsXml) {
        h.dock->setMode(FbMainDock::ModeXml);
        // Gives the editor a text to lose, as it is still empty after the refusal in the text
        // view.
        h.dock->codeEdit()->setPlainText(QStringLiteral("kept"));
        QTest::ignoreMessage(QtCriticalMsg,
                             QRegularExpression(QStringLiteral("^The file is not an FB2 book: ")));
        QString why;
        // Here the refusal is immediate: load() returns false and hands the reason back, where the
        // text view sent loadFailed.
        QVERIFY(!h.dock->load(path, &why));
        QVERIFY(why.contains(reason));
        QCOMPARE(h.dock->codeEdit()->text(), QStringLiteral("kept"));
    }
}

void TestFbMainDock::saveInSteps_data()
{
    QTest::addColumn<QByteArray>("book");
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("modified");
    const int text = FbMainDock::ModeText;
    // Built once and shared by the rows; it has text the single-byte encodings lack and pictures
    // that do not fit into one piece.
    const QByteArray mixed = mixedBook();
    QTest::newRow("UTF-8") << mixed << QString() << "book.fb2" << text << false;
    QTest::newRow("changed: the document information is refreshed")
            << mixed << QString() << "book.fb2" << text << true;
    QTest::newRow("windows-1251, references for what it lacks") << mixed << "windows-1251"
                                                                << "book.fb2" << text << false;
    // The text is encoded in pieces, and a mark put in front of each piece would show up in the
    // comparison with the save at once.
    QTest::newRow("UTF-16, one byte-order mark") << mixed << "UTF-16"
                                                 << "book.fb2" << text << false;
    QTest::newRow("zip") << mixed << QString() << "book.fb2.zip" << text << true;
    QTest::newRow("from the description view")
            << mixed << QString() << "book.fb2" << int(FbMainDock::ModeHead) << true;
    QTest::newRow("from the XML view")
            << mixed << QString() << "book.fb2" << int(FbMainDock::ModeXml) << true;
    // 300 and 20 set the size of the generated book; it is here so that the writer has to return
    // to the event loop many times.
    QTest::newRow("a long book, many steps") << FbTest::bigBook(300, 20) << "KOI8-R"
                                             << "book.fb2" << text << false;
}

void TestFbMainDock::saveInSteps()
{
    QFETCH(QByteArray, book);
    QFETCH(QString, codec);
    QFETCH(QString, fileName);
    QFETCH(int, mode);
    QFETCH(bool, modified);

    QTemporaryDir dir;
    DockHarness h;
    QVERIFY(h.loadFixture(dir, book));
    // Waits for the end of the reading and not just for some text: part of a long book may be
    // shown before the rest has arrived.
    QVERIFY(QTest::qWaitFor([&] { return !h.dock->isLoading(); }, 30000));
    QVERIFY(h.frame()->toPlainText().contains(QStringLiteral("Paragraph 1"))
            || h.frame()->toPlainText().contains(QStringLiteral("marker word")));
    h.dock->switchMode(mode);
    if (modified) {
        if (mode == FbMainDock::ModeXml)
            h.dock->codeEdit()->appendPlainText(QStringLiteral("<!-- typed -->"));
        else
            h.dock->textEdit()->page()->undoStack()->push(new QUndoCommand(QStringLiteral("x")));
    }
    // Also shows that the switch alone did not mark the document as modified.
    QCOMPARE(h.dock->isModified(), modified);

    QSignalSpy finished(h.dock, &FbMainDock::saveFinished);
    QSignalSpy progress(h.dock, &FbMainDock::progress);
    const QString path = dir.filePath(fileName);
    QString reason;
    // A true result means only that the save has started; success or failure comes with
    // saveFinished.
    QVERIFY2(h.dock->startSave(path, codec, &reason), qPrintable(reason));
    QVERIFY(h.dock->isSaving());
    QVERIFY(finished.wait(60000));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().at(0).toBool(), true);
    QVERIFY(!h.dock->isSaving());
    QVERIFY(!h.dock->isModified());
    // "Saving" with the amount done, growing, then the note goes.
    QList<int> percents;
    for (const QList<QVariant> &report : qAsConst(progress)) {
        // Reports with a negative amount, where the extent is unknown, are left out, since they
        // would break the growing order.
        if (report.at(0).toString() == QLatin1String("Saving") && report.at(1).toInt() >= 0)
            percents << report.at(1).toInt();
    }
    QVERIFY(!percents.isEmpty());
    QVERIFY(std::is_sorted(percents.begin(), percents.end()));
    QCOMPARE(percents.last(), 100);
    // An empty text is the sign to take the note away, so it has to be the last report.
    QCOMPARE(progress.last().at(0).toString(), QString());

    // Exactly what the save at once writes of the same document, which is not modified
    // now, so that the document information stays as the save in steps wrote it.
    QBuffer once;
    QVERIFY(once.open(QIODevice::WriteOnly));
    // A modified document would have its information refreshed by this second save and the two
    // could differ; that is why isModified() is checked to be false above.
    QVERIFY(h.dock->save(&once, codec));
    QByteArray saved = FbTest::readFile(path);
    // The buffer has no file name and receives a plain book, so the zip is unpacked before the two
    // are compared.
    if (fileName.endsWith(QLatin1String(".zip"))) {
        QString error;
        QVERIFY2(FbZip::readBook(path, &saved, &error), qPrintable(error));
    }
    // Guards the comparison below: two empty results would also be equal.
    QVERIFY(saved.size() > 1000);
    QVERIFY2(saved == once.data(), saved.left(200).constData());
}

void TestFbMainDock::saveInStepsRefusesChanges()
{
    QTemporaryDir dir;
    DockHarness h;
    QVERIFY(h.loadFixture(dir, FbTest::bigBook(200, 20)));
    QVERIFY(QTest::qWaitFor([&] { return !h.dock->isLoading(); }, 30000));
    // The last chapter is waited for, so the whole book is in the page before it is saved.
    QVERIFY(h.waitForText(QStringLiteral("Chapter 199")));
    FbTextEdit *edit = h.dock->textEdit();
    h.dock->textEdit()->page()->undoStack()->push(new QUndoCommand(QStringLiteral("x")));
    QSignalSpy finished(h.dock, &FbMainDock::saveFinished);
    QSignalSpy saving(h.dock, &FbMainDock::saving);
    const QString path = dir.filePath(QStringLiteral("saved.fb2"));
    QString reason;
    // Returns before any part is written. The event loop is first run for the save by
    // finished.wait() further down, which keeps the save open for the attempts in between.
    QVERIFY2(h.dock->startSave(path, QString(), &reason), qPrintable(reason));
    const QString before = h.frame()->toPlainText();

    // The walk has not taken its first step yet: everything below happens while the save
    // is under way, and none of it may reach the document.
    QCOMPARE(saving.count(), 1);
    QVERIFY(!h.insert->isEnabled());
    for (QAction *mode : qAsConst(h.modes))
        QVERIFY(!mode->isEnabled());
    // Called directly, as the disabled actions could not do it; the dock itself has to refuse.
    h.dock->switchMode(FbMainDock::ModeXml);
    QCOMPARE(h.dock->mode(), int(FbMainDock::ModeText));
    edit->setFocus();
    // Goes to the widget as real key events, so it tests that the page takes no typing and not
    // just that menus are disabled. Backspace covers removal as well.
    QTest::keyClicks(edit, QStringLiteral("typed"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(h.frame()->toPlainText(), before);
    QString why;
    // load() and the save at once both warn, so one expected message is set up before each;
    // startSave() hands its refusal back in `why`.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("being saved"));
    QVERIFY(!h.dock->load(dir.filePath(QStringLiteral("book.fb2")), &why));
    QVERIFY2(why.contains(QStringLiteral("being saved")), qPrintable(why));
    QVERIFY(!h.dock->startSave(dir.filePath(QStringLiteral("other.fb2")), QString(), &why));
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("being saved"));
    QVERIFY(!h.dock->save(&buffer, QString()));

    QVERIFY(finished.wait(60000));
    QVERIFY(finished.first().at(0).toBool());
    QCOMPARE(saving.count(), 2);
    // The refused second save must not have been kept for later and carried out after the first.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("other.fb2"))));
    QVERIFY(!h.dock->isModified());
    // The file holds the page as it was; now the document takes changes again.
    QVERIFY(FbTest::readFile(path).contains("Chapter 199"));
    QVERIFY(!FbTest::readFile(path).contains("typed"));
    QVERIFY(h.insert->isEnabled());
    for (QAction *mode : qAsConst(h.modes))
        QVERIFY(mode->isEnabled());
    // The same switch that was refused during the save now works, so the refusal did not leave the
    // dock locked.
    h.dock->switchMode(FbMainDock::ModeXml);
    QCOMPARE(h.dock->mode(), int(FbMainDock::ModeXml));
}

void TestFbMainDock::saveInStepsFails_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("codec");
    QTest::addColumn<bool>("starts");
    QTest::addColumn<QString>("error");
    // Two kinds of failure: with `starts` false startSave() itself refuses and gives the reason,
    // with true the save begins and the reason comes with saveFinished.
    QTest::newRow("a folder that is not there")
            << "missing/book.fb2" << QString() << false << QString();
    QTest::newRow("an unknown encoding")
            << "book.fb2"
            << "x-no-such-codec" << false << "Unknown encoding: x-no-such-codec";
    // Linux's /dev/full can be opened, but writing to it fails as on a full disk, so the error
    // arises after the start.
    QTest::newRow("a full disk") << "/dev/full" << QString() << true << "No space left on device";
    // Stopped by the user before its first step.
    QTest::newRow("cancelled") << "book.fb2"
                               << "cancel" << true << QString();
}

void TestFbMainDock::saveInStepsFails()
{
    QFETCH(QString, target);
    QFETCH(QString, codec);
    QFETCH(bool, starts);
    QFETCH(QString, error);
    // Systems without the device skip the row.
    if (target.startsWith(QLatin1Char('/')) && !QFileInfo(target).exists())
        QSKIP("This system has no /dev/full.");

    QTemporaryDir dir;
    DockHarness h;
    QVERIFY(h.loadFixture(dir));
    QVERIFY(h.waitForText(QStringLiteral("marker word")));
    h.dock->textEdit()->page()->undoStack()->push(new QUndoCommand(QStringLiteral("x")));
    const QByteArray old = FbTest::readFile(dir.filePath(QStringLiteral("book.fb2")));
    // Names from the table are relative to the temporary folder; joining one that starts with a
    // slash to the folder would give another file, so it is taken as it is.
    const QString path = target.startsWith(QLatin1Char('/')) ? target : dir.filePath(target);
    QSignalSpy finished(h.dock, &FbMainDock::saveFinished);
    QString reason;
    // The word "cancel" in the codec column is a mark for this test and is never passed on; the
    // save itself gets an empty encoding name.
    const bool cancel = codec == QLatin1String("cancel");
    QCOMPARE(h.dock->startSave(path, cancel ? QString() : codec, &reason), starts);
    if (cancel) {
        QVERIFY(h.dock->isSaving());
        h.dock->cancelSave();
        // As in the XML view, the report comes before cancelSave() returns. Its reason is empty,
        // so that a window has no error to show for what the user wanted.
        QCOMPARE(finished.count(), 1);
        QVERIFY(!finished.first().at(0).toBool());
        QCOMPARE(finished.first().at(1).toString(), QString());
    } else if (starts) {
        QVERIFY(finished.wait(30000));
        QCOMPARE(finished.count(), 1);
        QVERIFY(!finished.first().at(0).toBool());
        // Moves the late reason into the same variable that an immediate refusal fills, so both
        // are checked alike below.
        reason = finished.first().at(1).toString();
    } else {
        QVERIFY(!h.dock->isSaving());
        // A save that never began must not report an end: the caller already has its answer from
        // the return value.
        QVERIFY(finished.isEmpty());
    }
    QVERIFY(cancel || !reason.isEmpty());
    if (!error.isEmpty())
        QCOMPARE(reason, error);
    // The document is still to be saved, and the views take changes again.
    QVERIFY(h.dock->isModified());
    QVERIFY(!h.dock->isSaving());
    QVERIFY(h.insert->isEnabled());
    // In two rows the target is this very file, so its old content shows that a failed or
    // cancelled save leaves it in place.
    QCOMPARE(FbTest::readFile(dir.filePath(QStringLiteral("book.fb2"))), old);
    // What was written of the new file goes once its thread is done with it.
    QTRY_COMPARE_WITH_TIMEOUT(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                              QStringList{QStringLiteral("book.fb2")}, 10000);
    // Counted again after the cleaning up, so a late second report from the writing thread would
    // be noticed.
    QCOMPARE(finished.count(), starts ? 1 : 0);
}

// Supplies main() with the application object the widgets need. The moc output is included after
// it because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestFbMainDock)
#include "tst_fbmaindock.moc"
