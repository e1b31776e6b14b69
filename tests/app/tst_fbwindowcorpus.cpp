#include "fbcodeedit.h"
#include "fbencoding.h"
#include "fbmaindock.h"
#include "fbmainwindow.h"
#include "fbtestsupport.h"
#include "fbtextedit.h"
#include "fbtextpage.h"

#include <QBuffer>
#include <QFile>
#include <QMenuBar>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QWebFrame>
#include <QtTest>

// Every well-formed book of the corpus, opened in a window as a user opens it, shown in
// every view in turn and saved: the saved file means exactly what the original did.
class TestFbWindowCorpus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyViewKeepsTheBook_data();
    void everyViewKeepsTheBook();
    void xmlViewKeepsTheEncoding_data();
    void xmlViewKeepsTheEncoding();

private:
    QString m_python;
    QString m_compare;
};

namespace {

QAction *saveAction(FbMainWindow *window)
{
    for (QAction *menu : window->menuBar()->actions()) {
        if (menu->text() != QLatin1String("&File") || !menu->menu())
            continue;
        for (QAction *action : menu->menu()->actions()) {
            if (action->text() == QLatin1String("&Save"))
                return action;
        }
    }
    return nullptr;
}

} // namespace

void TestFbWindowCorpus::initTestCase()
{
    m_python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    m_compare = QFINDTESTDATA("../../tools/fb2-compare.py");
}

void TestFbWindowCorpus::everyViewKeepsTheBook_data()
{
    QTest::addColumn<QString>("path");
    for (const FbCorpusBook &book : FbTest::corpus()) {
        if (book.wellFormed)
            QTest::newRow(qPrintable(book.name)) << book.path;
    }
}

void TestFbWindowCorpus::everyViewKeepsTheBook()
{
    FB_REQUIRE_CORPUS();
    if (m_python.isEmpty())
        QSKIP("python3, which runs the comparison tool, is not installed.");
    QVERIFY(!m_compare.isEmpty());
    QFETCH(QString, path);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString copy = dir.filePath(QStringLiteral("book.fb2"));
    QVERIFY(QFile::copy(path, copy));
    QVERIFY(QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner));

    QScopedPointer<FbMainWindow> window(new FbMainWindow(copy));
    auto *dock = window->findChild<FbMainDock *>();
    QVERIFY(dock);
    QSignalSpy loaded(dock->textEdit()->page(), &QWebPage::loadFinished);
    window->show();
    QVERIFY(loaded.wait(60000));
    QCOMPARE(dock->mode(), int(FbMainDock::ModeText));
    // What saving straight after opening gives, in the encoding Save keeps: the views
    // must add nothing to it.
    QBuffer direct;
    QVERIFY(direct.open(QIODevice::WriteOnly));
    QVERIFY(dock->save(&direct, window->codec()));

    // The headless resave writes most books straight from the reader's markup, and
    // the others through a page built without styling or pictures (as every book with
    // QUILLFOLD_RESAVE_PAGE): both ways must write exactly what the window writes.
    for (const bool page : {false, true}) {
        const QString resaved = dir.filePath(QStringLiteral("resaved.fb2"));
        QProcess resave;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (page)
            environment.insert(QStringLiteral("QUILLFOLD_RESAVE_PAGE"), QStringLiteral("1"));
        else
            environment.remove(QStringLiteral("QUILLFOLD_RESAVE_PAGE"));
        resave.setProcessEnvironment(environment);
        resave.start(FbTest::programPath(),
                     {QStringLiteral("--resave"), path, resaved, QStringLiteral("--encoding"),
                      window->codec()});
        QVERIFY(resave.waitForFinished(120000));
        QCOMPARE(resave.exitCode(), 0);
        QVERIFY2(FbTest::readFile(resaved) == direct.data(),
                 page ? "--resave through the page differs from the window's save"
                      : "--resave differs from the window's save");
    }

    const int route[] = {FbMainDock::ModeXml, FbMainDock::ModeText, FbMainDock::ModeHead,
                         FbMainDock::ModeXml, FbMainDock::ModeText};
    for (int mode : route) {
        dock->switchMode(mode);
        QCOMPARE(dock->mode(), mode);
        // Nothing was edited: no view may have changed the book on the way.
        QVERIFY2(!dock->isModified(), qPrintable(QString::number(mode)));
    }
    QVERIFY(dock->textEdit()->isEnabled());

    // The window's Save walks the page in steps and writes the file on a thread of its
    // own: the file must hold exactly what the save at once wrote.
    QAction *save = saveAction(window.data());
    QVERIFY(save);
    save->trigger();
    QVERIFY(!window->isWindowModified());
    const QByteArray saved = FbTest::readFile(copy);
    QVERIFY(saved == direct.data());

    const FbTest::HtmlLimits limits = FbTest::htmlLimits(FbTest::readFile(path));
    const QString limit = limits.nesting.isEmpty() ? limits.attributeCase : limits.nesting;
    if (!limit.isEmpty()) {
        // Every word, attribute and comment is kept all the same.
        QProcess words;
        words.start(m_python, {m_compare, QStringLiteral("--text"), path, copy});
        QVERIFY(words.waitForFinished(120000));
        if (!limits.attributeCase.isEmpty())
            QEXPECT_FAIL("", qPrintable("The editing page cannot hold " + limits.attributeCase),
                         Continue);
        QVERIFY2(words.exitCode() == 0,
                 qPrintable(QString::fromUtf8(words.readAllStandardOutput()
                                              + words.readAllStandardError())));
    }
    QProcess compare;
    compare.start(m_python, {m_compare, path, copy});
    QVERIFY(compare.waitForFinished(120000));
    QCOMPARE(compare.exitStatus(), QProcess::NormalExit);
    if (!limit.isEmpty())
        QEXPECT_FAIL("", qPrintable("The editing page cannot hold " + limit), Continue);
    QVERIFY2(compare.exitCode() == 0,
             qPrintable(QString::fromUtf8(compare.readAllStandardOutput()
                                          + compare.readAllStandardError())));
}

void TestFbWindowCorpus::xmlViewKeepsTheEncoding_data()
{
    QTest::addColumn<QString>("path");
    for (const FbCorpusBook &book : FbTest::corpus()) {
        const QString encoding = book.encoding.toLower();
        if (book.wellFormed && !encoding.contains(QLatin1String("utf")))
            QTest::newRow(qPrintable(book.name)) << book.path;
    }
}

// A book in a single-byte encoding, edited in the text view and saved from the XML
// view: the view's declaration names the book's encoding and the file keeps it.
void TestFbWindowCorpus::xmlViewKeepsTheEncoding()
{
    FB_REQUIRE_CORPUS();
    QFETCH(QString, path);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString copy = dir.filePath(QStringLiteral("book.fb2"));
    QVERIFY(QFile::copy(path, copy));
    QVERIFY(QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner));
    const QString encoding = FbEncoding::ofFile(copy);
    QTextCodec *codec = QTextCodec::codecForName(encoding.toLatin1());
    QVERIFY(codec);

    QScopedPointer<FbMainWindow> window(new FbMainWindow(copy));
    auto *dock = window->findChild<FbMainDock *>();
    QVERIFY(dock);
    QSignalSpy loaded(dock->textEdit()->page(), &QWebPage::loadFinished);
    window->show();
    QVERIFY(loaded.wait(60000));

    // One letter typed into the book's first paragraph of text.
    QWebFrame *frame = dock->textEdit()->page()->mainFrame();
    QVERIFY(frame
                    ->evaluateJavaScript(QStringLiteral(
                            "(function () { var p = document.querySelector('fb\\\\:body p');"
                            "  if (!p) return false;"
                            "  var r = document.createRange(); r.selectNodeContents(p); "
                            "r.collapse(true);"
                            "  var s = window.getSelection(); s.removeAllRanges(); s.addRange(r);"
                            "  return true; })()"))
                    .toBool());
    dock->textEdit()->setFocus();
    QTest::sendKeyEvent(QTest::Click, dock->textEdit(), Qt::Key_unknown, QStringLiteral("Ж"),
                        Qt::NoModifier);
    QVERIFY(dock->isModified());

    dock->switchMode(FbMainDock::ModeXml);
    QCOMPARE(dock->mode(), int(FbMainDock::ModeXml));
    const QString xml = dock->codeEdit()->text();
    QCOMPARE(QString::fromLatin1(FbMainDock::declaredCodec(xml)->name()),
             QString::fromLatin1(codec->name()));
    QVERIFY(xml.contains(QStringLiteral("Ж")));

    QAction *save = saveAction(window.data());
    QVERIFY(save);
    save->trigger();
    QVERIFY(!window->isWindowModified());
    QCOMPARE(FbEncoding::ofFile(copy), encoding);
    const QByteArray bytes = FbTest::readFile(copy);
    // The view's text in the book's own encoding, the letter included; characters the
    // encoding cannot hold become character references (encodeXml() has its own test).
    QVERIFY(!bytes.contains(QStringLiteral("Ж").toUtf8()));
    QVERIFY(bytes == FbMainDock::encodeXml(xml, codec));
}

QTEST_MAIN(TestFbWindowCorpus)
#include "tst_fbwindowcorpus.moc"
