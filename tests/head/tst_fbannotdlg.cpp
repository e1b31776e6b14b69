/*
 * Drives the small annotation editor as a user would and checks the result in the saved XML and on
 * the undo stack. A test gets a new window with a text view and a description view from init(),
 * loads a book through read(), and opens the dialog by activating a description row or by
 * editAnnotation(). Both block while the dialog is open, so the steps to carry out inside it are
 * queued with onModal() before the call that opens it; afterwards saved() gives the text to
 * compare.
 */
#include "fbannotdlg.h"
#include "fbheadedit.h"
#include "fbheaditem.h"
#include "fbheadmodel.h"
#include "fbpanels.h"
#include "fbtesthead.h"
#include "fbtestsupport.h"
#include "fbtextedit.h"
#include "fbtextpage.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QUndoStack>
#include <QWebElement>
#include <QWebFrame>
#include <QtTest>

#include <memory>

using FbTestHead::onModal;

// The small rich-text editor of annotations and histories, opened from the description
// view and by the text view's "Book annotation..." command.
class TestFbAnnotDlg : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void roundTrip_data();
    void roundTrip();
    void corpus_data();
    void corpus();
    void bookAnnotationCreated();
    void cancelAsks();
    void formatKeys_data();
    void formatKeys();

private:
    bool read(const QByteArray &data);
    QString saved();
    // Opens the editor on the description row at `path`; `typed` is typed at the start
    // of its text before it is accepted (nothing when empty).
    void editInHead(const QString &path, const QString &typed);

    std::unique_ptr<QMainWindow> m_window;
    // Set again by init() and not cleared by cleanup(), so both pointers are good only while a
    // test runs.
    FbTextEdit *m_view = nullptr;
    FbHeadEdit *m_head = nullptr;
};

namespace {

// A null array leaves the element out, while an empty but non-null one gives an empty element;
// hence isNull() and not isEmpty(). The l prefix is bound here, and the links in the test data use
// it.
QByteArray book(const QByteArray &annotation, const QByteArray &history = QByteArray())
{
    QByteArray result = "<?xml version='1.0' encoding='UTF-8'?>"
                        "<FictionBook xmlns='http://www.gribuser.ru/xml/fictionbook/2.0'"
                        " xmlns:l='http://www.w3.org/1999/xlink'>"
                        "<description><title-info><genre>prose_classic</genre>"
                        "<author><first-name>Ann</first-name><last-name>Lee</last-name></author>"
                        "<book-title>Book</book-title>";
    if (!annotation.isNull())
        result += "<annotation>" + annotation + "</annotation>";
    result += "<lang>en</lang></title-info><document-info><author><nickname>al</nickname>"
              "</author><date>2020</date><id>b1</id><version>1.0</version>";
    if (!history.isNull())
        result += "<history>" + history + "</history>";
    result += "</document-info></description><body><section><p>Text</p></section></body>"
              "</FictionBook>";
    return result;
}

// Waits for the editor's page, types at the start of its text, and accepts.
void typeAndAccept(QDialog *dlg, const QString &typed)
{
    // A failed QVERIFY returns only from this helper, with the dialog still open; onModal() then
    // rejects it, so the blocked caller comes back.
    auto *annot = qobject_cast<FbAnnotDlg *>(dlg);
    QVERIFY(annot);
    QWebView *view = dlg->findChild<QWebView *>(QStringLiteral("m_text"));
    QVERIFY(view);
    // The page loads while the dialog's event loop runs, so text typed before the body and the
    // markup exist would have nowhere to go.
    QTRY_VERIFY(!view->page()->mainFrame()->findFirstElement("body").isNull());
    QTRY_VERIFY(!annot->markup().isEmpty());
    if (!typed.isEmpty()) {
        // The text becomes part of a script, so quote() has to turn it into a JavaScript string
        // first. insertText puts it at the caret, which the tests expect at the start of the text.
        view->page()->mainFrame()->evaluateJavaScript(
                QStringLiteral("document.execCommand('insertText', false, %1)")
                        .arg(FbTextEdit::quote(typed)));
    }
    dlg->accept();
}

} // namespace

void TestFbAnnotDlg::init()
{
    // QtTest calls init() before every test function and every data row, so undo steps and loaded
    // books do not carry over from one to the next.
    registerTextPanels();
    m_window.reset(new QMainWindow);
    m_view = new FbTextEdit(m_window.get(), m_window.get());
    m_head = new FbHeadEdit(m_window.get(), m_view);
    m_window->setCentralWidget(m_head);
}

void TestFbAnnotDlg::cleanup()
{
    m_window.reset();
}

bool TestFbAnnotDlg::read(const QByteArray &data)
{
    // The spies are set up before read() so that a signal sent during the call itself is not
    // missed.
    QSignalSpy loaded(m_view->page(), &QWebPage::loadFinished);
    QSignalSpy fatal(m_view->page(), &FbTextPage::fatal);
    QSignalSpy error(m_view->page(), &FbTextPage::error);
    m_view->page()->read(FbTest::readBuffer(data));
    // Waits at most 300 times 100 ms, 30 seconds, and stops early when any of the three signals
    // arrives. Only loadFinished counts as success.
    for (int i = 0; i < 300 && loaded.isEmpty() && fatal.isEmpty() && error.isEmpty(); ++i)
        loaded.wait(100);
    if (loaded.isEmpty())
        return false;
    m_head->updateTree();
    return true;
}

QString TestFbAnnotDlg::saved()
{
    QString xml;
    int anchor = 0;
    int focus = 0;
    if (!m_view->save(&xml, anchor, focus))
        return QString();
    return xml;
}

void TestFbAnnotDlg::editInHead(const QString &path, const QString &typed)
{
    auto *model = qobject_cast<FbHeadModel *>(m_head->model());
    QVERIFY(model);
    const QModelIndex index = FbTestHead::find(model, path, 1);
    QVERIFY(index.isValid());
    m_head->setCurrentIndex(index);
    // Queued first, because activating the row opens the dialog and returns only once it is
    // closed. onModal() looks for it every 10 ms from the dialog's own event loop.
    onModal([typed](QDialog *dlg) { typeAndAccept(dlg, typed); });
    emit static_cast<QAbstractItemView *>(m_head)->activated(index);
}

void TestFbAnnotDlg::roundTrip_data()
{
    QTest::addColumn<QByteArray>("annotation");
    QTest::addColumn<QStringList>("kept"); // what the saved book still holds after an edit

    // Each fragment is looked for literally in the saved XML, so it must be written the way the
    // book is saved, with the l prefix on links.
    QTest::newRow("paragraphs and an empty line") << QByteArray("<p>One</p><empty-line/><p>Two</p>")
                                                  << QStringList{"<empty-line/>", "<p>Two</p>"};
    QTest::newRow("inline formatting")
            << QByteArray("<p>Plain <strong>b</strong> <emphasis>i</emphasis> "
                          "<strikethrough>s</strikethrough> x<sub>2</sub> y<sup>3</sup> "
                          "<code>c</code></p>")
            << QStringList{"<strong>b</strong>",
                           "<emphasis>i</emphasis>",
                           "<strikethrough>s</strikethrough>",
                           "<sub>2</sub>",
                           "<sup>3</sup>",
                           "<code>c</code>"};
    QTest::newRow("link") << QByteArray("<p>See <a l:href=\"http://example.org/\">site</a></p>")
                          << QStringList{"<a l:href=\"http://example.org/\">site</a>"};
    QTest::newRow("subtitle, poem, cite and table")
            << QByteArray("<p>Intro</p><subtitle>Sub</subtitle><poem><stanza><v>verse</v>"
                          "</stanza></poem><cite><p>cited</p><text-author>A</text-author></cite>"
                          "<table><tr><td>cell</td></tr></table>")
            << QStringList{"<subtitle>Sub</subtitle>", "<v>verse</v>",
                           "<text-author>A</text-author>", "<td>cell</td>"};
}

void TestFbAnnotDlg::roundTrip()
{
    QFETCH(QByteArray, annotation);
    QFETCH(QStringList, kept);

    for (const QString &path :
         {QStringLiteral("title-info/annotation"), QStringLiteral("document-info/history")}) {
        const bool history = path.endsWith(QLatin1String("history"));
        // The same content is tried in both places; the null annotation keeps it out of the title
        // information when the history is edited.
        QVERIFY(read(history ? book(QByteArray(), annotation) : book(annotation)));
        QUndoStack *stack = m_view->page()->undoStack();
        // The book as first saved is the reference, not the input bytes, so differences that come
        // from saving alone do not count.
        const QString before = saved();
        QVERIFY(!before.isEmpty());

        // Accepted untouched: nothing changes, nothing to undo.
        editInHead(path, QString());
        QCOMPARE(stack->count(), 0);
        QVERIFY(stack->isClean());
        QCOMPARE(saved(), before);

        // Accepted after typing: one step, the rest of the content kept.
        editInHead(path, QStringLiteral("Typed "));
        // The whole visit to the dialog makes a single step, so one undo() below has to remove the
        // typed text.
        QCOMPARE(stack->count(), 1);
        QVERIFY(m_view->isModified());
        const QString after = saved();
        QVERIFY2(after.contains(QLatin1String("Typed ")), qPrintable(after));
        for (const QString &part : kept)
            QVERIFY2(after.contains(part), qPrintable(part + QLatin1Char('\n') + after));
        // The description view shows the new text.
        auto *model = qobject_cast<FbHeadModel *>(m_head->model());
        QVERIFY(FbTestHead::find(model, path, 1).data().toString().startsWith("Typed "));

        stack->undo();
        QVERIFY(!saved().contains(QLatin1String("Typed ")));
    }
}

void TestFbAnnotDlg::corpus_data()
{
    QTest::addColumn<QString>("path");
    for (const FbCorpusBook &entry : FbTest::corpus()) {
        // A plain search for the tag, which also matches an annotation elsewhere in the book;
        // corpus() skips a book that has none in its title-info.
        if (entry.wellFormed && FbTest::readFile(entry.path).contains("<annotation"))
            QTest::newRow(qPrintable(entry.name)) << entry.path;
    }
}

void TestFbAnnotDlg::corpus()
{
    FB_REQUIRE_CORPUS();
    QFETCH(QString, path);
    QVERIFY(read(FbTest::readFile(path)));
    auto *model = qobject_cast<FbHeadModel *>(m_head->model());
    if (!FbTestHead::find(model, QStringLiteral("title-info/annotation")).isValid())
        QSKIP("The annotation is not in the title information.");
    const QString before = saved();
    editInHead(QStringLiteral("title-info/annotation"), QString());
    QCOMPARE(m_view->page()->undoStack()->count(), 0);
    QCOMPARE(saved(), before);
}

void TestFbAnnotDlg::bookAnnotationCreated()
{
    QVERIFY(read(book(QByteArray())));
    QUndoStack *stack = m_view->page()->undoStack();

    // Cancelled, or accepted without text: no annotation appears.
    onModal([](QDialog *dlg) { dlg->reject(); });
    // onModal() serves one dialog, so it is queued anew before each call.
    m_view->editAnnotation();
    onModal([](QDialog *dlg) { typeAndAccept(dlg, QString()); });
    m_view->editAnnotation();
    QCOMPARE(stack->count(), 0);

    onModal([](QDialog *dlg) { typeAndAccept(dlg, QStringLiteral("About the book")); });
    m_view->editAnnotation();
    QCOMPARE(stack->count(), 1);
    const QString xml = saved();
    // At its place after the title, and the book is still valid.
    QVERIFY2(QRegularExpression("</book-title>\\s*<annotation>\\s*<p>About the book</p>\\s*"
                                "</annotation>\\s*<lang>")
                     .match(xml)
                     .hasMatch(),
             qPrintable(xml));
    // The schema check runs only where the reference schema is present; the pattern above checks
    // the order of the elements either way.
    if (!FbTest::referenceSchemaDir().isEmpty()) {
        FbReferenceSchema schema(FbTest::referenceSchemaDir() + "/FictionBook2.1.xsd");
        QVERIFY2(schema.isValid(), qPrintable(schema.messages.join('\n')));
        QStringList messages;
        QVERIFY2(FbTest::validate(schema, xml.toUtf8(), QUrl(), &messages),
                 qPrintable(messages.join('\n')));
    }

    // Editing it again changes it in place, one more step; undo goes back one at a time.
    onModal([](QDialog *dlg) { typeAndAccept(dlg, QStringLiteral("New: ")); });
    m_view->editAnnotation();
    QCOMPARE(stack->count(), 2);
    QVERIFY(saved().contains(QLatin1String("<p>New: About the book</p>")));
    // The first undo takes back "New: ", the second the annotation itself, as the book had none at
    // the start.
    stack->undo();
    stack->undo();
    QVERIFY(!saved().contains(QLatin1String("<annotation")));
}

void TestFbAnnotDlg::formatKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("element"); // what the selected word is put in
    QTest::newRow("Ctrl+B makes it strong") << int(Qt::Key_B) << "strong";
    QTest::newRow("Ctrl+I makes it emphasis") << int(Qt::Key_I) << "emphasis";
}

// The editor takes the text view's format keys, as its toolbar buttons do.
void TestFbAnnotDlg::formatKeys()
{
    QFETCH(int, key);
    QFETCH(QString, element);
    QVERIFY(read(book(QByteArrayLiteral("<p>About the book</p>"))));
    onModal([key](QDialog *dlg) {
        QWebView *view = dlg->findChild<QWebView *>(QStringLiteral("m_text"));
        QVERIFY(view);
        QTRY_VERIFY(qobject_cast<FbAnnotDlg *>(dlg)->markup().contains("About"));
        // The key acts on the selection in the focused view. Offsets 0 to 5 of the paragraph's
        // text cover "About" and leave the space out, which is why the expected markup closes
        // before it.
        view->setFocus();
        // The word "About" selected.
        QVERIFY(view->page()
                        ->mainFrame()
                        ->evaluateJavaScript(QStringLiteral(
                                "(function () { var t = document.querySelector('p').firstChild;"
                                "  var r = document.createRange(); r.setStart(t, 0); r.setEnd(t, "
                                "5);"
                                "  var s = window.getSelection(); s.removeAllRanges(); "
                                "s.addRange(r);"
                                "  return true; })()"))
                        .toBool());
        dlg->activateWindow();
        // Key handling depends on the active window, so the test waits until the dialog is active
        // before it presses the key.
        QVERIFY(QTest::qWaitForWindowActive(dlg));
        QTest::keyClick(view, Qt::Key(key), Qt::ControlModifier);
        dlg->accept();
    });
    m_view->editAnnotation();
    const QString text = saved();
    QVERIFY2(text.contains(QStringLiteral("<p><%1>About</%1> the book</p>").arg(element)),
             qPrintable(text));
}

void TestFbAnnotDlg::cancelAsks()
{
    QVERIFY(read(book(QByteArrayLiteral("<p>About</p>"))));
    // A QVERIFY inside a callback returns only from that callback, so the outcome is carried out
    // in these flags and checked after the dialog has closed. They start false, so a callback that
    // stops early fails the test as well.
    bool closedUntouched = false;
    bool keptOnCancel = false;
    bool closedOnDiscard = false;
    onModal([&](QDialog *dlg) {
        // Untouched, Escape closes it at once.
        QTRY_VERIFY(qobject_cast<FbAnnotDlg *>(dlg)->markup().contains("About"));
        QTest::keyClick(dlg->focusWidget() ? dlg->focusWidget() : dlg, Qt::Key_Escape);
        closedUntouched = !dlg->isVisible();
    });
    m_view->editAnnotation();
    QVERIFY(closedUntouched);

    // reject() blocks while the question is open, so the answer is queued before it. By the time
    // the queued poll runs, the question is the active modal widget, not the editor under it.
    const auto answer = [](QMessageBox::StandardButton button) {
        onModal([button](QDialog *box) {
            auto *question = qobject_cast<QMessageBox *>(box);
            QVERIFY(question);
            question->button(button)->click();
        });
    };
    onModal([&](QDialog *dlg) {
        QWebView *view = dlg->findChild<QWebView *>(QStringLiteral("m_text"));
        QTRY_VERIFY(qobject_cast<FbAnnotDlg *>(dlg)->markup().contains("About"));
        view->page()->mainFrame()->evaluateJavaScript(
                QStringLiteral("document.execCommand('insertText', false, 'Typed')"));
        // After an edit it asks first; Cancel keeps the editor and its text.
        answer(QMessageBox::Cancel);
        dlg->reject();
        keptOnCancel = dlg->isVisible();
        answer(QMessageBox::Discard);
        dlg->reject();
        closedOnDiscard = !dlg->isVisible();
    });
    m_view->editAnnotation();
    QVERIFY(keptOnCancel);
    QVERIFY(closedOnDiscard);
    // Neither the untouched close nor the discarded edit may leave an undo step in the book.
    QCOMPARE(m_view->page()->undoStack()->count(), 0);
}

QTEST_MAIN(TestFbAnnotDlg)
#include "tst_fbannotdlg.moc"
