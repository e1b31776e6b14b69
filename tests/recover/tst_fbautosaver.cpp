/*
 * Runs an autosaver on a live text view and checks the recovery folder: when a copy appears, what
 * it holds and when it goes. A test loads a book into the view that init built, makes a saver on
 * it, marks it modified, then calls writeNow or lets the typing pause run out. Writing goes on
 * after writeNow returns, so tests wait for copyWritten, or for isBusy to turn false, before they
 * read files. The folder is emptied before a test, but the switched-off state after a failed write
 * is shared by all savers and stays, so test order matters.
 */
#include "fbautosaver.h"
#include "fbrecoverystore.h"
#include "fbtestsupport.h"
#include "fbtextedit.h"
#include "fbtextframe.h"
#include "fbtextpage.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QLayout>
#include <QLockFile>
#include <QMainWindow>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWebElement>
#include <QWebFrame>
#include <QtTest>

namespace {

// Other code here searches this text: copyOfTheXmlView replaces the encoding and "First
// paragraph.", and PICTURE is a placeholder that fixtureWithPicture swaps for real image data.
// Change those parts in both places.
const QByteArray fixture
        = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\" "
          "xmlns:l=\"http://www.w3.org/1999/xlink\">\n"
          "<description><title-info><genre>prose</genre><author><first-name>Anna</first-name>"
          "<last-name>Test</last-name></author><book-title>Fixture</book-title><lang>en</lang>"
          "</title-info><document-info><program-used>Other 1</program-used>"
          "<date value=\"2001-01-01\">2001</date></document-info></description>\n"
          "<body><section><title><p>Chapter</p></title><p>First paragraph.</p>"
          "<!-- a comment --><p>Second <emphasis>one</emphasis> with <a l:href=\"#n1\">a "
          "note</a>.</p><empty-line/><image l:href=\"#pic.png\"/></section></body>\n"
          "<body name=\"notes\"><section id=\"n1\"><p>The note.</p></section></body>\n"
          "<binary id=\"pic.png\" content-type=\"image/png\">PICTURE</binary>\n"
          "</FictionBook>\n";

QByteArray fixtureWithPicture()
{
    QByteArray book = fixture;
    book.replace("PICTURE", FbTest::pngImage(3, 2).toBase64());
    return book;
}

} // namespace

// Recovery copies of a document in a text view: when they are written, what they hold,
// and when they go.
class TestFbAutosaver : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs these slots in the order declared here, with init and cleanup around each row of
    // a data-driven test and not just around the whole of it.
    void init();
    void cleanup();
    void copyAfterPauseNotWhileTyping();
    void copyIsTheSavedBook_data();
    void copyIsTheSavedBook();
    void copyOfTheXmlView();
    void copyRemoved_data();
    void copyRemoved();
    void changeDuringWalkDropsIt();
    void savedWhileWritingLeavesNothing();
    void intervalOffWritesNothing();
    // Last: after it, autosave is off for the rest of the run.
    void unwritableFolder();

private:
    void load(const QByteArray &book);
    QByteArray writerOutput();
    QStringList folderFiles() const;

    QScopedPointer<QMainWindow> m_window;
    FbTextEdit *m_edit = nullptr;
};

void TestFbAutosaver::init()
{
    QDir(FbRecoveryStore::folder()).removeRecursively();
    m_window.reset(new QMainWindow);
    auto *frame = new FbTextFrame(m_window.data());
    m_edit = new FbTextEdit(frame, m_window.data());
    frame->layout()->addWidget(m_edit);
    m_window->setCentralWidget(frame);
    m_window->resize(800, 600);
    m_window->show();
}

void TestFbAutosaver::cleanup()
{
    // Deletes the frame and the view along with the window, so m_edit would dangle if it kept its
    // value.
    m_window.reset();
    m_edit = nullptr;
}

void TestFbAutosaver::load(const QByteArray &book)
{
    // The spy must exist before read is called, or a page that loads at once would be missed and
    // the wait would run its full 30 seconds.
    QSignalSpy loaded(m_edit->page(), &QWebPage::loadFinished);
    m_edit->page()->read(FbTest::readBuffer(book));
    QVERIFY(loaded.wait(30000));
    QTest::qWait(50);
}

// What Save writes into a string for the page as it is.
QByteArray TestFbAutosaver::writerOutput()
{
    QString text;
    int anchor = 0;
    int focus = 0;
    // This form of save asks for the two positions; they are ignored here. A failed save gives an
    // empty array, which copyIsTheSavedBook rejects before it compares.
    if (!m_edit->save(&text, anchor, focus))
        return QByteArray();
    return text.toUtf8();
}

QStringList TestFbAutosaver::folderFiles() const
{
    return QDir(FbRecoveryStore::folder()).entryList(QDir::Files);
}

void TestFbAutosaver::copyAfterPauseNotWhileTyping()
{
    load(fixtureWithPicture());
    FbAutosaver saver(m_edit, nullptr);
    saver.setInterval(1);
    // The 12 characters typed below take about 12 x 20 = 240 ms, well inside one pause of 1500 ms,
    // so the check after each key would hold even if the pause were counted from the first key.
    saver.setPauseDelay(1500);
    QSignalSpy written(&saver, &FbAutosaver::copyWritten);
    saver.setModified(true);

    // Puts the caret at the end of the first paragraph and types there, a key every
    // few milliseconds: far less than the pause, so no copy may start meanwhile.
    m_edit->setFocus();
    // Index 1, because the first p of the page is the chapter title. Collapsing the range to its
    // end makes the selection a bare caret, so the keys add text and replace none.
    m_edit->page()->mainFrame()->evaluateJavaScript(QStringLiteral(
            "var p = document.getElementsByTagName('p')[1]; var r = document.createRange();"
            "r.selectNodeContents(p); r.collapse(false); var s = window.getSelection();"
            "s.removeAllRanges(); s.addRange(r);"));
    const QString typed = QStringLiteral(" Typed later");
    for (const QChar c : typed) {
        QTest::keyClicks(m_edit, QString(c));
        QTest::qWait(20);
        QCOMPARE(written.count(), 0);
        QVERIFY(saver.copyPath().isEmpty() || !QFile::exists(saver.copyPath()));
    }
    QVERIFY(written.wait(20000));
    const QString path = written.first().first().toString();
    QCOMPARE(path, saver.copyPath());
    QVERIFY(path.startsWith(FbRecoveryStore::folder()));
    const QByteArray copy = FbTest::readFile(path);
    QVERIFY2(copy.contains("First paragraph. Typed later</p>"), copy.constData());
    // A whole book, with its picture.
    QVERIFY(copy.contains("<binary id=\"pic.png\" content-type=\"image/png\">"));
    QVERIFY(copy.trimmed().endsWith("</FictionBook>"));

    // With it the description: what the book was and how it is saved.
    saver.setDocument(QStringLiteral("/books/book.fb2"), QStringLiteral("KOI8-R"));
    saver.writeNow();
    QVERIFY(written.wait(20000));
    FbRecoveryCopy described;
    QString error;
    // The description lies beside the book under the same name: cutting the four characters of
    // ".fb2" turns x.fb2 into x.json.
    const QString meta = path.left(path.length() - 4) + QLatin1String(".json");
    QVERIFY(FbRecoveryStore::readDescription(FbTest::readFile(meta), &described, &error));
    QCOMPARE(described.original, QStringLiteral("/books/book.fb2"));
    QCOMPARE(described.codec, QStringLiteral("KOI8-R"));
    QVERIFY(qAbs(described.time.secsTo(QDateTime::currentDateTime())) < 3600);
}

void TestFbAutosaver::copyIsTheSavedBook_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("budget");
    QTest::newRow("fixture, one step") << QString() << 1000;
    QTest::newRow("fixture, smallest steps") << QString() << 0;
    for (const FbCorpusBook &book : FbTest::corpus()) {
        if (!book.wellFormed)
            continue;
        // Size alone admits a book between 100000 and 400000 bytes, both ends excluded; one of
        // 50000 bytes gets in by the prefix of its name or not at all.
        const qint64 size = QFileInfo(book.path).size();
        // A few books of every kind of size, walked in the smallest steps.
        if (book.name.startsWith(QLatin1String("fb2document/_Test_1"))
            || book.name.startsWith(QLatin1String("coolreader/"))
            || (size > 100000 && size < 400000))
            QTest::newRow(qPrintable(book.name)) << book.path << 0;
    }
}

void TestFbAutosaver::copyIsTheSavedBook()
{
    QFETCH(QString, path);
    QFETCH(int, budget);
    load(path.isEmpty() ? fixtureWithPicture() : FbTest::readFile(path));
    // The page is unchanged, so Save's output has the same document information.
    const QByteArray expected = writerOutput();
    QVERIFY(!expected.isEmpty());

    FbAutosaver saver(m_edit, nullptr);
    saver.setStepBudget(budget);
    QSignalSpy written(&saver, &FbAutosaver::copyWritten);
    saver.setModified(true);
    saver.writeNow();
    QVERIFY(written.wait(60000));
    const QByteArray copy = FbTest::readFile(saver.copyPath());
    if (copy != expected) {
        // Finds the first differing byte: "abc" against "abd" stops at 2. If one is a prefix of
        // the other, it stops at the shorter length, and the message shows an empty string for
        // that side.
        int at = 0;
        while (at < copy.size() && at < expected.size() && copy.at(at) == expected.at(at))
            ++at;
        QFAIL(qPrintable(QStringLiteral("differs at %1: copy \"%2\", save \"%3\"")
                                 .arg(at)
                                 .arg(QString::fromUtf8(copy.mid(at, 60)),
                                      QString::fromUtf8(expected.mid(at, 60)))));
    }
}

void TestFbAutosaver::copyOfTheXmlView()
{
    load(fixture);
    // The XML view's text is the document while it is shown, whatever its declaration
    // names: the copy is UTF-8 and says so.
    const QString xml
            = QString::fromUtf8(fixture)
                      .replace(QStringLiteral("encoding=\"UTF-8\""),
                               QStringLiteral("encoding='windows-1251'"))
                      .replace(QStringLiteral("First paragraph."), QStringLiteral("Правка в XML."));
    FbAutosaver saver(m_edit, nullptr);
    saver.setXmlSource([xml] { return xml; });
    QSignalSpy written(&saver, &FbAutosaver::copyWritten);
    saver.setModified(true);
    saver.writeNow();
    QVERIFY(written.wait(20000));
    const QByteArray copy = FbTest::readFile(saver.copyPath());
    QVERIFY2(copy.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
             copy.left(60).constData());
    // Compares what follows the declarations, which differ by design. The UTF-8 one checked above
    // is 38 characters long; the source's own is 45, so its end is searched for. The copy is
    // decoded first, since a Cyrillic letter takes two bytes in it.
    QCOMPARE(QString::fromUtf8(copy).mid(38), xml.mid(xml.indexOf(QLatin1String("?>")) + 2));
}

void TestFbAutosaver::copyRemoved_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("document saved") << "saved";
    QTest::newRow("window closed") << "closed";
}

void TestFbAutosaver::copyRemoved()
{
    QFETCH(QString, how);
    load(fixture);
    // On the heap, so that the test can destroy it and then look at the folder. In the "closed"
    // row nothing but the destructor can have removed the files.
    auto *saver = new FbAutosaver(m_edit, nullptr);
    QSignalSpy written(saver, &FbAutosaver::copyWritten);
    saver->setModified(true);
    saver->writeNow();
    QVERIFY(written.wait(20000));
    QVERIFY(QFile::exists(saver->copyPath()));
    QCOMPARE(folderFiles().size(), 3); // book, description, lock
    if (how == QLatin1String("saved")) {
        // No wait follows: the files must be gone by the time this call returns.
        saver->setModified(false);
        QVERIFY(saver->copyPath().isEmpty());
        QVERIFY2(folderFiles().isEmpty(), qPrintable(folderFiles().join(' ')));
    }
    delete saver;
    QVERIFY2(folderFiles().isEmpty(), qPrintable(folderFiles().join(' ')));
}

void TestFbAutosaver::changeDuringWalkDropsIt()
{
    FB_REQUIRE_CORPUS();
    load(FbTest::readFile(FbTest::sharedDir() + QStringLiteral("/corpus/fb2document/_Test_1.fb2")));
    FbAutosaver saver(m_edit, nullptr);
    // Budget 0 leaves the walk of this book unfinished when writeNow returns, as the checks after
    // it confirm; with a larger one there might be nothing left to interrupt.
    saver.setStepBudget(0);
    saver.setPauseDelay(200);
    saver.setInterval(1);
    QSignalSpy written(&saver, &FbAutosaver::copyWritten);
    QSignalSpy abandoned(&saver, &FbAutosaver::copyAbandoned);
    saver.setModified(true);
    saver.writeNow();
    QVERIFY(saver.isBusy());
    QCOMPARE(written.count(), 0);
    // Typing between two steps of the walk: that copy is dropped, the next one has it.
    m_edit->setFocus();
    m_edit->page()->mainFrame()->evaluateJavaScript(QStringLiteral(
            "var p = document.getElementsByTagName('p')[0]; var r = document.createRange();"
            "r.selectNodeContents(p); r.collapse(false); var s = window.getSelection();"
            "s.removeAllRanges(); s.addRange(r);"));
    QTest::keyClicks(m_edit, QStringLiteral("EDITED"));
    // Six keys but one abandoned copy: the first drops the walk and the others find none. No
    // second writeNow follows, so the copy awaited next has to be started by the saver itself.
    QCOMPARE(abandoned.count(), 1);
    QVERIFY(written.wait(60000));
    QVERIFY(FbTest::readFile(saver.copyPath()).contains("EDITED"));
}

void TestFbAutosaver::savedWhileWritingLeavesNothing()
{
    load(fixtureWithPicture());
    auto *saver = new FbAutosaver(m_edit, nullptr);
    saver->setModified(true);
    saver->writeNow();
    // Saved before the copy's thread is done: the copy goes as soon as it is written.
    saver->setModified(false);
    // The folder is looked at once the late copy has come and gone. The saver is still alive then,
    // so its destructor cannot be what emptied the folder.
    QTRY_VERIFY_WITH_TIMEOUT(!saver->isBusy(), 20000);
    QVERIFY2(folderFiles().isEmpty(), qPrintable(folderFiles().join(' ')));
    delete saver;
}

void TestFbAutosaver::intervalOffWritesNothing()
{
    load(fixture);
    FbAutosaver saver(m_edit, nullptr);
    saver.setInterval(0);
    saver.setPauseDelay(10);
    saver.setModified(true);
    saver.documentChanged();
    // 30 times the pause delay: enough for a copy to have started if the interval of 0 did not
    // forbid it.
    QTest::qWait(300);
    QVERIFY(!saver.isBusy());
    QVERIFY(folderFiles().isEmpty());
}

void TestFbAutosaver::unwritableFolder()
{
    load(fixture);
    // A file where the folder should be: nothing can be written there.
    QDir().mkpath(QFileInfo(FbRecoveryStore::folder()).path());
    QFile blocker(FbRecoveryStore::folder());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    // Must be set up before writeNow. QtTest fails the test if the message does not come, so this
    // also checks that the failure is reported. The path is escaped because a dot in it would
    // otherwise match any character.
    QTest::ignoreMessage(QtCriticalMsg,
                         QRegularExpression(QStringLiteral("^Recovery copies cannot be written .*%1"
                                                           ".*Autosave is off")
                                                    .arg(QRegularExpression::escape(
                                                            FbRecoveryStore::folder()))));
    FbAutosaver first(m_edit, nullptr);
    first.setModified(true);
    first.writeNow();
    // Asked without a wait: the failure is known when writeNow returns. The state is static, so it
    // also holds for savers made later.
    QVERIFY(FbAutosaver::isDisabled());
    // Reported once: another document's autosave says nothing and writes nothing.
    FbAutosaver second(m_edit, nullptr);
    second.setModified(true);
    second.writeNow();
    QVERIFY(!second.isBusy());
    QVERIFY(QFileInfo(FbRecoveryStore::folder()).isFile());
    QFile::remove(FbRecoveryStore::folder());
}

int main(int argc, char **argv)
{
    // The recovery folder of this run, never the user's own (nor one that tests running
    // beside it share).
    QTemporaryDir data;
    // Must come before the first test, since init deletes the whole folder that this variable
    // leads to. The temporary folder is declared first and so outlives the application and the
    // tests.
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    QApplication app(argc, argv);
    app.setOrganizationName(QStringLiteral("Tarnwell"));
    app.setApplicationName(QStringLiteral("Quillfold"));
    TestFbAutosaver test;
    const int result = QTest::qExec(&test, argc, argv);
    QDir(FbRecoveryStore::folder()).removeRecursively();
    return result;
}

#include "tst_fbautosaver.moc"
