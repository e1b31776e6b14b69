/*
 * Checks an action that is tied to a web action of the view it has as parent: connected, it
 * mirrors the page's checked and enabled state and passes its trigger on; disconnected, it does
 * neither. Each test builds its own EditView, places a caret or selection by script where it needs
 * one, and then compares the action with the view's page action or with the markup of a paragraph.
 * States are often set by hand first, so that a value which was right already does not hide a
 * missing update.
 */
#include "fbtextaction.h"

#include <QWebFrame>
#include <QWebView>
#include <QtTest>

// A web view with an editable page holding plain, bold and italic text.
class EditView : public QWebView
{
public:
    EditView()
    {
        // The spy has to exist before setHtml(), which may finish loading before it returns. In
        // that case wait() would only sit out its timeout, so it is skipped.
        QSignalSpy loaded(this, &QWebView::loadFinished);
        setHtml(QStringLiteral("<body><p id=plain>plain text</p>"
                               "<p id=bold><b>bold text</b></p>"
                               "<p id=italic><i>italic text</i></p></body>"));
        if (loaded.isEmpty())
            loaded.wait();
        page()->setContentEditable(true);
    }

    QVariant eval(const QString &script) { return page()->mainFrame()->evaluateJavaScript(script); }

    // Puts a collapsed caret into the text of the paragraph, or selects all of its text.
    void caret(const QString &id, bool selectAll = false)
    {
        // The loop goes down to the first text node, for example p, b, then 'bold text'. A caret
        // sits at offset 2 on both ends, inside a word and away from the edge of the format; a
        // full selection runs from 0 to t.length.
        eval(QStringLiteral("var p = document.getElementById('%1'); p.focus();"
                            "var t = p.firstChild; while (t.firstChild) t = t.firstChild;"
                            "var r = document.createRange(); r.setStart(t, %2);"
                            "r.setEnd(t, %3);"
                            "var s = window.getSelection(); s.removeAllRanges(); s.addRange(r);")
                     .arg(id)
                     .arg(selectAll ? 0 : 2)
                     .arg(selectAll ? QStringLiteral("t.length") : QStringLiteral("2")));
    }

    QString html(const QString &id)
    {
        return eval(QStringLiteral("document.getElementById('%1').innerHTML").arg(id)).toString();
    }
};

class TestFbTextAction : public QObject
{
    Q_OBJECT

private slots:
    void followsCheckedState_data();
    void followsCheckedState();
    void followsEnabledState();
    void triggerRunsWebAction_data();
    void triggerRunsWebAction();
    void missingPageAction_data();
    void missingPageAction();
    void disconnected();
};

void TestFbTextAction::followsCheckedState_data()
{
    QTest::addColumn<int>("webAction");
    QTest::addColumn<QString>("paragraph");
    QTest::addColumn<bool>("checked");

    QTest::newRow("bold, caret in bold text") << int(QWebPage::ToggleBold) << "bold" << true;
    QTest::newRow("bold, caret in plain text") << int(QWebPage::ToggleBold) << "plain" << false;
    QTest::newRow("bold, caret in italic text") << int(QWebPage::ToggleBold) << "italic" << false;
    QTest::newRow("italic, caret in italic text")
            << int(QWebPage::ToggleItalic) << "italic" << true;
    QTest::newRow("italic, caret in bold text") << int(QWebPage::ToggleItalic) << "bold" << false;
}

void TestFbTextAction::followsCheckedState()
{
    QFETCH(int, webAction);
    QFETCH(QString, paragraph);
    QFETCH(bool, checked);

    EditView view;
    FbTextAction action(QStringLiteral("Format"), QWebPage::WebAction(webAction), &view);
    action.setCheckable(true);
    action.connectAction();

    // Start from the opposite state so that following the page is visible either way.
    view.caret(checked ? QStringLiteral("plain") : QStringLiteral("bold"));
    // In the italic row with the caret in bold text, both carets are in the bold paragraph and the
    // page's italic state is off each time, so the action must drop the state set here without a
    // change on the page.
    action.setChecked(!checked);
    view.caret(paragraph);
    // The page's own action is compared first, which tells a misplaced caret from a failure to
    // mirror.
    QCOMPARE(view.pageAction(QWebPage::WebAction(webAction))->isChecked(), checked);
    QCOMPARE(action.isChecked(), checked);
}

void TestFbTextAction::followsEnabledState()
{
    EditView view;
    FbTextAction undo(QStringLiteral("Undo"), QWebPage::Undo, &view);
    undo.setEnabled(true);
    undo.connectAction();
    // Checked without running the event loop: connecting has to take over the page's state at
    // once.
    QVERIFY(!undo.isEnabled()); // nothing to undo yet

    view.caret(QStringLiteral("plain"));
    view.setFocus();
    QTest::keyClicks(&view, QStringLiteral("abc"));
    QTRY_VERIFY(undo.isEnabled());

    undo.trigger();
    view.pageAction(QWebPage::Undo)->trigger();
    QTRY_VERIFY(!view.pageAction(QWebPage::Undo)->isEnabled());
    QVERIFY(!undo.isEnabled());
}

void TestFbTextAction::triggerRunsWebAction_data()
{
    QTest::addColumn<int>("webAction");
    QTest::addColumn<int>("connections");
    QTest::addColumn<QString>("result");

    QTest::newRow("bold") << int(QWebPage::ToggleBold) << 1 << "<b>plain text</b>";
    QTest::newRow("italic") << int(QWebPage::ToggleItalic) << 1 << "<i>plain text</i>";
    // Connecting again (each time the document is shown as text) must not make one
    // trigger toggle the format twice.
    QTest::newRow("bold, connected twice") << int(QWebPage::ToggleBold) << 2 << "<b>plain text</b>";
}

void TestFbTextAction::triggerRunsWebAction()
{
    QFETCH(int, webAction);
    QFETCH(int, connections);
    QFETCH(QString, result);

    EditView view;
    FbTextAction action(QStringLiteral("Format"), QWebPage::WebAction(webAction), &view);
    action.setCheckable(true);
    for (int i = 0; i < connections; ++i)
        action.connectAction();
    // The whole text is selected because toggling a format at a mere caret would leave the markup
    // as it is.
    view.caret(QStringLiteral("plain"), true);
    action.trigger();
    QCOMPARE(view.html(QStringLiteral("plain")), result);
    QVERIFY(action.isChecked());
}

void TestFbTextAction::missingPageAction_data()
{
    QTest::addColumn<bool>("onView");
    QTest::addColumn<bool>("checkable");

    QTest::newRow("no such web action, checkable") << true << true;
    QTest::newRow("no such web action, plain") << true << false;
    QTest::newRow("parent is no web view, checkable") << false << true;
}

void TestFbTextAction::missingPageAction()
{
    QFETCH(bool, onView);
    QFETCH(bool, checkable);

    EditView view;
    QObject other;
    // Either half alone leaves the action without a page action: a view asked for no web action,
    // or a real web action under a parent that is no view.
    FbTextAction action(QStringLiteral("Format"),
                        onView ? QWebPage::NoWebAction : QWebPage::ToggleBold,
                        onView ? static_cast<QObject *>(&view) : &other);
    action.setCheckable(checkable);
    action.setChecked(true);
    action.setEnabled(true);
    QVERIFY(!action.pageAction());
    action.connectAction();
    QVERIFY(!action.isEnabled());
    QVERIFY(!action.isChecked());
}

void TestFbTextAction::disconnected()
{
    EditView view;
    FbTextAction action(QStringLiteral("Bold"), QWebPage::ToggleBold, &view);
    action.setCheckable(true);
    action.connectAction();
    action.connectAction();
    // One call has to undo both connections made above.
    action.disconnectAction();

    // Neither direction is left: triggering does not format, the page state is not
    // mirrored any more.
    view.caret(QStringLiteral("plain"), true);
    action.setChecked(false);
    action.trigger();
    QCOMPARE(view.html(QStringLiteral("plain")), QStringLiteral("plain text"));
    // The trigger flipped the checkable action itself, so it is reset before the page's state
    // changes.
    action.setChecked(false);
    view.caret(QStringLiteral("bold"));
    // The page did turn bold, so the action staying unchecked shows that nothing mirrors it.
    QVERIFY(view.pageAction(QWebPage::ToggleBold)->isChecked());
    QVERIFY(!action.isChecked());
}

QTEST_MAIN(TestFbTextAction)
#include "tst_fbtextaction.moc"
