/*
 * Tests a text view inside a real main window with its actions registered: binding, zoom, the
 * modified state, links, pictures, the note preview, docks, the context menu, saving and the find
 * dialog. The tests build a Window, in most cases bind the actions to its toolbar, then trigger
 * actions or emit page signals and read the outcome from the DOM, the undo stack or the docks.
 * Dialogs and the menu block their caller, so the code that answers them is put on a timer
 * beforehand. Panel factories are static state of the view class, so the tests that set one clear
 * it at their end.
 */
#include "fbtextedit.h"

#include "fbactions.h"
#include "fbnetworkaccessmanager.h"
#include "fbnoteview.h"
#include "fbtextaction.h"
#include "fbtextelement.h"
#include "fbtextframe.h"
#include "fbtextpage.h"

#include <QApplication>
#include <QBuffer>
#include <QDockWidget>
#include <QInputDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QToolBar>
#include <QUndoCommand>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QWebFrame>
#include <QWebInspector>
#include <QtTest>

namespace {

// Actions that can tell how many connections their signals still have.
template<class Base>
class Probe : public Base
{
public:
    using Base::Base;
    // QObject::receivers() is protected, so the count has to be taken inside a subclass.
    // Connections to the four signals are summed; one to another signal, such as destroyed(), does
    // not show up here.
    int connections() const
    {
        return this->receivers(SIGNAL(triggered(bool))) + this->receivers(SIGNAL(toggled(bool)))
                + this->receivers(SIGNAL(changed())) + this->receivers(SIGNAL(hovered()));
    }
};
using ProbeAction = Probe<QAction>;
using ProbeTextAction = Probe<FbTextAction>;

// The webAction field decides which class Window creates for the key: zero or above gives a
// ProbeTextAction tied to that page action, -1 gives a ProbeAction.
struct KeyInfo
{
    int key;
    const char *name;
    int webAction; // -1 for a plain action
    bool checkable;
};

// Read twice: Window registers one action for each row, and binding_data() makes one test row of
// each. The name becomes the action's text, which toolbar() compares, so renaming an entry can
// change the list expected there.
const KeyInfo keyTable[] = {
        {actUndo, "undo", QWebPage::Undo, false},
        {actRedo, "redo", QWebPage::Redo, false},
        {actCut, "cut", QWebPage::Cut, false},
        {actCopy, "copy", QWebPage::Copy, false},
        {actPaste, "paste", QWebPage::Paste, false},
        {actPasteText, "paste text", QWebPage::PasteAndMatchStyle, false},
        {actFind, "find", -1, false},
        {actReplace, "replace", -1, false},
        {actImage, "image", -1, false},
        {actNote, "note", -1, false},
        {actLink, "link", -1, false},
        {actBody, "body", -1, false},
        {actTitle, "title", -1, false},
        {actEpigraph, "epigraph", -1, false},
        {actSubtitle, "subtitle", -1, false},
        {actAnnot, "annotation", -1, false},
        {actCite, "cite", -1, false},
        {actPoem, "poem", -1, false},
        {actDate, "date", -1, false},
        {actStanza, "stanza", -1, false},
        {actAuthor, "author", -1, false},
        {actSection, "section", -1, false},
        {actSimpleText, "simple text", -1, false},
        {actParagraph, "paragraph", QWebPage::InsertParagraphSeparator, false},
        {actClearFormat, "clear format", QWebPage::RemoveFormat, false},
        {actTextBold, "bold", QWebPage::ToggleBold, true},
        {actTextItalic, "italic", QWebPage::ToggleItalic, true},
        {actTextStrike, "strike", QWebPage::ToggleStrikethrough, true},
        {actTextSub, "sub", QWebPage::ToggleSubscript, true},
        {actTextSup, "sup", QWebPage::ToggleSuperscript, true},
        {actTextCode, "code", -1, true},
        {actCreateTitle, "make title", -1, false},
        {actCreateSection, "create section", -1, false},
        {actDeleteSection, "remove section", -1, false},
        {actContents, "contents", -1, true},
        {actPictures, "pictures", -1, true},
        {actFootnotes, "footnotes", -1, true},
        {actInspect, "inspector", -1, true},
        {actZoomIn, "zoom in", -1, false},
        {actZoomOut, "zoom out", -1, false},
        {actZoomReset, "zoom reset", -1, false},
};

// The %1 is the content of the tall note: empty by default, 80 paragraphs in notePreview(). The
// script in the short note would change the page title to "ran", which is how notePreview() finds
// out whether the preview runs scripts. The ids first, second, note1 and tall are used by the
// tests, and other texts are compared too.
const char *const markup
        = "<html><head>"
          "<script type='text/javascript' src='qrc:/js/jquery.js'></script>"
          "<script type='text/javascript' src='qrc:/js/location.js'></script>"
          "</head><body>"
          "<fb:body><fb:section><p id=first>The first paragraph</p>"
          "<p id=second>See the note<a href='#note1'>1</a>.</p></fb:section></fb:body>"
          "<fb:body name=notes><fb:section id=note1><fb:title><p>1</p></fb:title>"
          "<p>Short note.<script>document.title = 'ran';</script></p></fb:section>"
          "<fb:section id=tall><fb:title><p>2</p></fb:title>%1</fb:section>"
          "</fb:body></body></html>";

// A panel factory that uses neither of its arguments. The label is made without a parent, and
// panels() expects to find it as the widget of the dock.
QWidget *labelPanel(FbTextEdit *, QWidget *)
{
    return new QLabel(QStringLiteral("panel"));
}

// A main window holding one text view in its frame, with every action registered as
// the main window does it.
struct Window
{
    // Held by value and declared first, so it exists before the constructor makes the frame, the
    // view and the toolbar from it.
    QMainWindow window;
    FbTextFrame *frame;
    FbTextEdit *edit;
    QToolBar *tool;
    // Plain pointers under the keys of keyTable. A test that deletes an action itself has to take
    // it out of the map, as actionsDeletedFirst() does.
    QMap<int, QAction *> actions;

    Window()
    {
        frame = new FbTextFrame(&window);
        edit = new FbTextEdit(frame, &window);
        frame->layout()->addWidget(edit);
        window.setCentralWidget(frame);
        tool = window.addToolBar(QStringLiteral("Edit"));
        for (const KeyInfo &info : keyTable) {
            // The two branches have unrelated Probe types, so the first is cast to QAction * to
            // give the conditional expression one type.
            QAction *action = info.webAction >= 0
                    ? static_cast<QAction *>(
                            new ProbeTextAction(QString::fromLatin1(info.name),
                                                QWebPage::WebAction(info.webAction), edit))
                    : new ProbeAction(QString::fromLatin1(info.name), &window);
            action->setCheckable(info.checkable);
            actions.insert(info.key, action);
            edit->setAction(info.key, action);
        }
        window.resize(800, 600);
    }

    // The two Probe classes share no base that has connections(), so the type is found at run
    // time. What is not a ProbeTextAction must be a ProbeAction, which the constructor ensures.
    // The key has to be in the map, since a missing one would give a null pointer here.
    int connections(int key) const
    {
        QAction *action = actions.value(key);
        if (auto probe = dynamic_cast<ProbeTextAction *>(action))
            return probe->connections();
        return static_cast<ProbeAction *>(action)->connections();
    }

    bool load(const QString &html = QString::fromLatin1(markup).arg(QString()))
    {
        // The spy is set up before html(), so that a loadFinished emitted during that call is
        // counted too; waiting for it afterwards would time out. The result tells that loading
        // ended within five seconds, as the success flag carried by the signal is not looked at.
        QSignalSpy loaded(edit->page(), &QWebPage::loadFinished);
        edit->page()->html(html, nullptr);
        return !loaded.isEmpty() || loaded.wait(5000);
    }

    QVariant eval(const QString &script)
    {
        return edit->page()->mainFrame()->evaluateJavaScript(script);
    }

    // Selects the whole text of the paragraph with the id.
    void selectText(const QString &id)
    {
        // The id goes into a quoted script literal as it is, so it must be a plain one such as
        // "first". The old ranges are removed before the new one is added, which leaves the
        // paragraph as the only selection.
        eval(QStringLiteral("var p = document.getElementById('%1'); p.focus();"
                            "var r = document.createRange(); r.selectNodeContents(p);"
                            "var s = window.getSelection(); s.removeAllRanges(); s.addRange(r);")
                     .arg(id));
    }
};

// Answers the next modal input dialog with the text, or cancels it.
void answerInputDialog(const QString &text, bool accept)
{
    // This must run before the action that opens the dialog is triggered, because the trigger does
    // not return until the dialog closes. The timer then fires inside the dialog's own event loop.
    // Every tick without an active QInputDialog does nothing, so if no dialog opens, the timer
    // goes on polling and would answer a later one.
    QTimer *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, text, accept]() {
        auto dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // The lambda is running from this timer's own signal, so the timer is released through the
        // event loop and not deleted on the spot.
        timer->deleteLater();
        dialog->setTextValue(text);
        if (accept)
            dialog->accept();
        else
            dialog->reject();
    });
    timer->start(10);
}

// A command without children inherits undo() and redo() that do nothing. Pushing it moves the
// index of the undo stack, and with it the clean state, while the document stays as it was.
class Command : public QUndoCommand
{
public:
    Command()
        : QUndoCommand(QStringLiteral("step"))
    { }
};

} // namespace

// Qt Test calls the private slots in the order of declaration, and a test with a matching _data
// slot once for each of its rows. Each test makes its own Window, so the panel factories are the
// state that could leak from one test to the next.
class TestFbTextEdit : public QObject
{
    Q_OBJECT

private slots:
    void binding_data();
    void binding();
    void toolbar();
    void webActionsFollowPage();
    void zoom_data();
    void zoom();
    void modification_data();
    void modification();
    void hyperlink_data();
    void hyperlink();
    void hyperlinkCancelled_data();
    void hyperlinkCancelled();
    void pictureCommand_data();
    void pictureCommand();
    void notePreview_data();
    void notePreview();
    void noteHidden_data();
    void noteHidden();
    void panels_data();
    void panels();
    void inspector();
    void leavingTextMode();
    void contextMenu();
    void save();
    void saveCaret_data();
    void saveCaret();
    void actionsDeletedFirst();
    void findDialog();
};

void TestFbTextEdit::binding_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("checkable");
    QTest::addColumn<bool>("web");
    QTest::addColumn<bool>("slot");
    // Connected to a slot of the view, or shown as a button of its toolbar.
    const QList<int> slotKeys
            = {actFind,        actReplace,    actImage,     actLink,          actNote,
               actContents,    actPictures,   actFootnotes, actInspect,       actZoomIn,
               actZoomOut,     actZoomReset,  actSection,   actCreateSection, actDeleteSection,
               actCreateTitle, actBody,       actTitle,     actEpigraph,      actSubtitle,
               actAnnot,       actCite,       actPoem,      actDate,          actStanza,
               actAuthor,      actSimpleText, actTextCode};
    // As the table and the list stand, each key is either a web action or in slotKeys, so
    // binding() expects more than its own connection everywhere. A plain action added to keyTable
    // alone would be expected to have no connection made by the view.
    for (const KeyInfo &info : keyTable) {
        QTest::newRow(info.name) << info.key << info.checkable << (info.webAction >= 0)
                                 << slotKeys.contains(info.key);
    }
}

// Bound actions are enabled (web actions as their page action is) and connected;
// unbound ones are unchecked, disabled and have no connection left at all, even one
// that somebody else made.
void TestFbTextEdit::binding()
{
    QFETCH(int, key);
    QFETCH(bool, checkable);
    QFETCH(bool, web);
    QFETCH(bool, slot);

    Window w;
    QVERIFY(w.load());
    QAction *action = w.edit->act(key);
    QCOMPARE(action, w.actions.value(key));
    // Disabled first, so that finding it enabled after binding shows that connectActions() did it.
    action->setEnabled(false);

    int others = 0;
    // This plays the part of somebody else's connection. It must survive binding, be removed by
    // unbinding, and leave the counter at 0 when the action is triggered at the end.
    QObject::connect(action, &QAction::triggered, &w.window, [&others]() { ++others; });
    w.edit->connectActions(w.tool);
    if (web) {
        QAction *pageAction = static_cast<FbTextAction *>(action)->pageAction();
        QVERIFY(pageAction);
        QCOMPARE(action->isEnabled(), pageAction->isEnabled());
    } else {
        QVERIFY(action->isEnabled());
    }
    // Besides the test's own connection: the view's slot, or the page action.
    QCOMPARE(w.connections(key) > 1, web || slot);

    // Gives unbinding a check mark to clear; an action that was never checked would pass the test
    // below in any case.
    if (checkable)
        action->setChecked(true);
    w.edit->disconnectActions();
    QVERIFY(!action->isEnabled());
    QVERIFY(!action->isChecked());
    QCOMPARE(w.connections(key), 0);
    // A disabled QAction emits nothing when triggered. It is enabled by hand so that a counter of
    // 0 proves the connection gone, and not merely the action disabled.
    action->setEnabled(true);
    action->trigger();
    QCOMPARE(others, 0);
}

void TestFbTextEdit::toolbar()
{
    Window w;
    // The expected list starts with a separator and has no place for this entry, so binding has to
    // empty the toolbar before filling it.
    w.tool->addAction(QStringLiteral("left over from another view"));
    w.edit->connectActions(w.tool);
    QStringList items;
    for (QAction *action : w.tool->actions())
        items << (action->isSeparator() ? QStringLiteral("|") : action->text());
    // The order counts, and each "|" stands for a separator, including the one at the very start.
    // The other names are the texts from keyTable; note that sup comes before sub here, the
    // reverse of that table.
    const QStringList expected
            = QStringLiteral("|,undo,redo,|,cut,copy,paste,|,bold,italic,strike,sup,sub,|,"
                             "create section,remove section,make title,|,image,note,link,section")
                      .split(QLatin1Char(','));
    QCOMPARE(items, expected);

    // Binding again gives the same toolbar, not a second copy.
    w.edit->disconnectActions();
    w.edit->connectActions(w.tool);
    QCOMPARE(w.tool->actions().size(), expected.size());
}

// The registered Bold follows the page's own action while bound.
void TestFbTextEdit::webActionsFollowPage()
{
    Window w;
    QVERIFY(w.load(QStringLiteral("<body><fb:body><fb:section><p id=plain>plain</p>"
                                  "<p id=bold><b>strong</b></p></fb:section></fb:body></body>")));
    w.window.show();
    w.edit->connectActions(w.tool);
    QAction *bold = w.edit->act(actTextBold);
    w.selectText(QStringLiteral("bold"));
    // The state is polled, since the action need not have changed by the time the script that
    // moves the selection returns.
    QTRY_VERIFY(bold->isChecked());
    w.selectText(QStringLiteral("plain"));
    QTRY_VERIFY(!bold->isChecked());
    // The paragraph "plain" is still selected from the step above, so the trigger wraps its whole
    // text in a b element.
    bold->trigger();
    QCOMPARE(w.eval(QStringLiteral("document.getElementById('plain').innerHTML")).toString(),
             QStringLiteral("<b>plain</b>"));
    QVERIFY(bold->isChecked());
}

void TestFbTextEdit::zoom_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<bool>("bound");
    QTest::addColumn<qreal>("factor");

    QTest::newRow("in") << QList<int>{actZoomIn} << true << 1.1;
    QTest::newRow("out") << QList<int>{actZoomOut} << true << 0.9;
    // Zooming multiplies the current factor: in by 1.1, out by 0.9. Two steps in and one out give
    // 1.1 * 1.1 * 0.9 = 1.089, and one each way gives 0.99, which is why only the reset action
    // leads back to exactly 1.
    QTest::newRow("in, in, out") << QList<int>{actZoomIn, actZoomIn, actZoomOut} << true << 1.089;
    QTest::newRow("in then out is not the original")
            << QList<int>{actZoomIn, actZoomOut} << true << 0.99;
    QTest::newRow("original after zooming")
            << QList<int>{actZoomIn, actZoomIn, actZoomReset} << true << 1.0;
    QTest::newRow("unbound actions do not zoom")
            << QList<int>{actZoomIn, actZoomIn} << false << 1.0;
}

void TestFbTextEdit::zoom()
{
    QFETCH(QList<int>, keys);
    QFETCH(bool, bound);
    QFETCH(qreal, factor);

    Window w;
    w.edit->connectActions(w.tool);
    if (!bound)
        w.edit->disconnectActions();
    for (int key : keys) {
        // Unbinding leaves the actions disabled, and a disabled action ignores trigger(). Enabling
        // it makes the unbound row test the missing connection.
        w.edit->act(key)->setEnabled(true);
        w.edit->act(key)->trigger();
    }
    // The engine keeps the factor in single precision.
    QVERIFY2(qAbs(w.edit->zoomFactor() - factor) < 1e-6,
             qPrintable(QString::number(w.edit->zoomFactor())));
    // With this setting the factor scales the text and leaves pictures at their size.
    QVERIFY(w.edit->page()->settings()->testAttribute(QWebSettings::ZoomTextOnly));
}

void TestFbTextEdit::modification_data()
{
    // Steps are separated by commas and run from left to right. The list beside them holds the
    // values modificationChanged must report, in order, so a step that leaves the state as it was
    // adds nothing to it.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QList<bool>>("changes");
    QTest::addColumn<bool>("modified");

    QTest::newRow("one edit") << "push" << QList<bool>{true} << true;
    QTest::newRow("edit undone") << "push,undo" << QList<bool>{true, false} << false;
    QTest::newRow("edit undone and redone")
            << "push,undo,redo" << QList<bool>{true, false, true} << true;
    QTest::newRow("second edit reports nothing new") << "push,push" << QList<bool>{true} << true;
    // The clean state is at index 0 of the undo stack. Two pushes lead to index 2 and the undo to
    // index 1, which is still not clean, so no second signal is expected.
    QTest::newRow("undo to a state after the clean one")
            << "push,push,undo" << QList<bool>{true} << true;
    QTest::newRow("saved") << "push,save" << QList<bool>{true, false} << false;
    QTest::newRow("edited after saving")
            << "push,save,push" << QList<bool>{true, false, true} << true;
    // Saving moves the clean mark to index 1. The undo goes back to index 0, away from the mark,
    // and the document counts as modified again although its stack is at the start.
    QTest::newRow("undo past the save")
            << "push,save,undo" << QList<bool>{true, false, true} << true;
    // Two characters are typed over a selection, yet the state changes from clean to modified just
    // once.
    QTest::newRow("typing") << "type" << QList<bool>{true} << true;
}

void TestFbTextEdit::modification()
{
    QFETCH(QString, steps);
    QFETCH(QList<bool>, changes);
    QFETCH(bool, modified);

    Window w;
    QVERIFY(w.load());
    w.window.show();
    QUndoStack *stack = w.edit->page()->undoStack();
    // Created after the load, so that nothing the load may emit gets into the list.
    QSignalSpy spy(w.edit, &FbTextEdit::modificationChanged);
    for (const QString &step : steps.split(QLatin1Char(','))) {
        if (step == QLatin1String("push")) {
            w.edit->page()->push(new Command, QStringLiteral("step"));
        } else if (step == QLatin1String("undo")) {
            stack->undo();
        } else if (step == QLatin1String("redo")) {
            stack->redo();
        } else if (step == QLatin1String("save")) {
            // A save to a device is the kind that marks the document clean; save() below shows
            // that the one into a string does not.
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            QVERIFY(w.edit->save(&buffer));
        } else if (step == QLatin1String("type")) {
            w.edit->setFocus();
            // Selecting the paragraph puts the selection into editable text, and the keys then
            // replace it.
            w.selectText(QStringLiteral("first"));
            QTest::keyClicks(w.edit, QStringLiteral("xy"));
        }
    }
    QList<bool> received;
    for (const QList<QVariant> &args : qAsConst(spy))
        received << args.at(0).toBool();
    QCOMPARE(received, changes);
    QCOMPARE(!stack->isClean(), modified);
    QCOMPARE(w.edit->isModified(), modified);
}

void TestFbTextEdit::hyperlink_data()
{
    QTest::addColumn<QString>("url");

    QTest::newRow("plain address") << "http://example.org/book?id=1&x=2";
    QTest::newRow("note reference") << "#note1";
    QTest::newRow("double quotation mark") << "a\"b";
    QTest::newRow("single quotation mark") << "it's";
    // This row and its neighbours hold characters that would end or break a quoted script literal
    // if the address were pasted into one unescaped. The test passes when they come back unchanged
    // from the href attribute.
    QTest::newRow("both quotation marks closing the literal") << "\"');alert(1);('\"";
    QTest::newRow("backslash") << "C:\\books\\";
    QTest::newRow("backslash before a quotation mark") << "\\\"";
    QTest::newRow("trailing backslash") << "end\\";
    QTest::newRow("line feed") << "one\ntwo";
    QTest::newRow("carriage return and line feed") << "one\r\ntwo";
    // U+2028 and U+2029 count as line terminators in JavaScript, and before ECMAScript 2019 they
    // were not allowed unescaped in a string literal.
    QTest::newRow("line separator") << QString::fromUtf8("one\u2028two");
    QTest::newRow("paragraph separator") << QString::fromUtf8("one\u2029two");
    QTest::newRow("end of a script element") << "</script><script>window.hacked=1</script>";
    QTest::newRow("markup comment") << "<!--x-->";
    // The rows that try to run script set window.hacked, which hyperlink() later expects to be
    // undefined.
    QTest::newRow("breaking out to set a flag") << "\"); window.hacked = 1; (\"";
    QTest::newRow("non-Latin text") << QString::fromUtf8("http://пример.рф/книга");
}

// The text typed into the dialog becomes the link's address unchanged, and nothing in
// it ever runs as script.
void TestFbTextEdit::hyperlink()
{
    QFETCH(QString, url);

    Window w;
    QVERIFY(w.load());
    w.window.show();
    w.edit->connectActions(w.tool);
    w.selectText(QStringLiteral("first"));
    // The sample page has script elements of its own, so the number is compared with the one
    // before the edit and not with zero.
    const int scripts
            = w.eval(QStringLiteral("document.querySelectorAll('script').length")).toInt();
    answerInputDialog(url, true);
    w.edit->act(actLink)->trigger();

    QCOMPARE(w.eval(QStringLiteral("document.querySelectorAll('#first a').length")).toInt(), 1);
    // getAttribute() gives the address as it was stored. The href property would give it resolved
    // against the page's address, which would differ for "#note1".
    QCOMPARE(w.eval(QStringLiteral("document.querySelector('#first a').getAttribute('href')"))
                     .toString(),
             url);
    QCOMPARE(w.eval(QStringLiteral("typeof window.hacked")).toString(),
             QStringLiteral("undefined"));
    QCOMPARE(w.eval(QStringLiteral("document.querySelectorAll('script').length")).toInt(), scripts);
}

void TestFbTextEdit::hyperlinkCancelled_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("accept");

    QTest::newRow("cancelled") << "http://example.org" << false;
    QTest::newRow("confirmed empty") << "" << true;
}

// A cancelled dialog and an empty address confirmed with OK must both leave the document alone.
// The XML is compared for the content, and the clean undo stack shows that no command was left
// behind.
void TestFbTextEdit::hyperlinkCancelled()
{
    QFETCH(QString, url);
    QFETCH(bool, accept);

    Window w;
    QVERIFY(w.load());
    w.window.show();
    w.edit->connectActions(w.tool);
    w.selectText(QStringLiteral("first"));
    const QString before = w.edit->body().toOuterXml();
    answerInputDialog(url, accept);
    w.edit->act(actLink)->trigger();
    QCOMPARE(w.edit->body().toOuterXml(), before);
    QVERIFY(w.edit->page()->undoStack()->isClean());
}

void TestFbTextEdit::pictureCommand_data()
{
    QTest::addColumn<QString>("source");

    QTest::newRow("picture name") << "#cover.jpg";
    QTest::newRow("name with quotation marks") << "#a\"b'c";
    QTest::newRow("name with a backslash and a line break") << "#a\\b\nc";
    QTest::newRow("name ending a script element") << "#</script>";
}

// The command is called on the view directly, so neither a bound action nor a visible window is
// needed. As with links, the source has to arrive in the attribute character for character,
// quotation marks, backslash and line break included.
void TestFbTextEdit::pictureCommand()
{
    QFETCH(QString, source);

    Window w;
    QVERIFY(w.load());
    w.selectText(QStringLiteral("first"));
    w.edit->execCommand(QStringLiteral("insertImage"), source);
    QCOMPARE(w.eval(QStringLiteral("document.querySelector('#first img').getAttribute('src')"))
                     .toString(),
             source);
}

void TestFbTextEdit::notePreview_data()
{
    QTest::addColumn<QString>("note");
    QTest::addColumn<int>("mouseY");
    QTest::addColumn<QString>("place");

    // The mouse height decides the placement. At 5 there is no room over the pointer for even a
    // short note, so it goes below; at 400 it fits above.
    QTest::newRow("short note below the mouse") << "note1" << 5 << "below";
    QTest::newRow("short note above the mouse") << "note1" << 400 << "above";
    QTest::newRow("tall note cut to half the view") << "tall" << 40 << "cut";
}

void TestFbTextEdit::notePreview()
{
    QFETCH(QString, note);
    QFETCH(int, mouseY);
    QFETCH(QString, place);

    Window w;
    QString paragraphs;
    // Eighty paragraphs make the tall note higher than half the view, which the "cut" branch below
    // checks before it relies on it.
    for (int i = 0; i < 80; ++i)
        paragraphs += QStringLiteral("<p>A line of the tall note.</p>");
    QVERIFY(w.load(QString::fromLatin1(markup).arg(paragraphs)));
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));

    // The preview is placed by the last mouse position the view has seen, so the event is sent
    // before the link is hovered. Only the height matters to the checks below, since the preview
    // is centred across.
    QMouseEvent move(QEvent::MouseMove, QPointF(100, mouseY), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(w.edit, &move);
    const QUrl base = w.edit->url();
    // The page's signal is emitted by hand, with the full address built from the view's own one,
    // so no real pointer has to rest on a link.
    emit w.edit->page()->linkHovered(base.resolved(QUrl(QLatin1Char('#') + note)).toString(),
                                     QString(), QStringLiteral("1"));

    FbNoteView *preview = w.edit->noteView();
    QVERIFY(preview->isVisible());
    // The preview is a child of the frame and a sibling of the view. Their geometries are
    // therefore in the same coordinates, and the checks below add g.top() to a height measured
    // inside the view.
    QCOMPARE(preview->parentWidget(), static_cast<QWidget *>(w.frame));
    QCOMPARE(preview->page()->networkAccessManager(),
             static_cast<QNetworkAccessManager *>(w.edit->page()->manager()));
    QVERIFY(!preview->page()->isContentEditable());
    // The visible state is checked at once above, but the content is waited for, as it may arrive
    // later than the widget.
    QTRY_VERIFY(preview->page()->mainFrame()->toPlainText().contains(
            note == QLatin1String("note1") ? QStringLiteral("Short note.")
                                           : QStringLiteral("A line of the tall note.")));
    QCOMPARE(preview->page()
                     ->mainFrame()
                     ->findFirstElement(QStringLiteral("body"))
                     .attribute(QStringLiteral("bgcolor")),
             QStringLiteral("lightyellow"));
    // A one-pixel black border around the light-yellow note.
    QTRY_VERIFY(preview->isVisible());
    const QImage image = preview->grab().toImage();
    QCOMPARE(image.pixelColor(0, 0), QColor(Qt::black));
    QCOMPARE(image.pixelColor(image.width() - 1, image.height() - 1), QColor(Qt::black));
    QCOMPARE(image.pixelColor(0, image.height() / 2), QColor(Qt::black));
    QVERIFY(image.pixelColor(1, 1) != QColor(Qt::black));
    // The note is shown, never run.
    QVERIFY(preview->page()->mainFrame()->title() != QLatin1String("ran"));
    // Shown as text: no pilcrow after its paragraphs, as the text view has them. (The
    // preview runs no script; the style is asked for with scripts on a moment.)
    QWebSettings *settings = preview->page()->settings();
    settings->setAttribute(QWebSettings::JavascriptEnabled, true);
    const QString after
            = preview->page()
                      ->mainFrame()
                      ->evaluateJavaScript(QStringLiteral(
                              "(function () { var c = getComputedStyle(document.querySelector("
                              "'fb\\\\:body p'), ':after'); return '[' + (c ? c.content : '') + "
                              "']';"
                              " })()"))
                      .toString();
    settings->setAttribute(QWebSettings::JavascriptEnabled, false);
    // The script always puts its answer in brackets. Without the opening one the script gave no
    // answer, and the missing pilcrow tested next would prove nothing.
    QVERIFY2(after.startsWith(QLatin1Char('[')), "the style could not be asked for");
    QVERIFY2(!after.contains(QChar(0xB6)), qPrintable(after));
    // The same selector asked in the text view must give some content; otherwise the check on the
    // preview could pass merely because the selector is wrong.
    QVERIFY(!w.edit->page()
                     ->mainFrame()
                     ->evaluateJavaScript(QStringLiteral("getComputedStyle(document.querySelector("
                                                         "'fb\\\\:body p'), ':after').content"))
                     .toString()
                     .isEmpty());

    const QRect g = w.edit->geometry();
    // The place the note itself takes in the text document, from which the expected width is
    // worked out.
    const QRect e = w.edit->doc().findFirst(QStringLiteral("fb\\:section#") + note).geometry();
    // The preview is at least half as wide as the view, so that a note laid out narrow
    // in the text still has room, and as tall as the note is there, up to the limit.
    QTRY_VERIFY(preview->page()->mainFrame()->scrollBarPolicy(Qt::Vertical)
                == Qt::ScrollBarAlwaysOff);
    QCOMPARE(preview->page()->mainFrame()->scrollBarPolicy(Qt::Horizontal), Qt::ScrollBarAlwaysOff);
    const QRect r = preview->geometry();
    // The 2 is one pixel of border on each side. In a view 800 wide, a note 700 wide gives 702,
    // while a note 300 wide gives the lower limit of 400.
    QCOMPARE(r.width(), qMax(e.width() + 2, g.width() / 2));
    // The margins left and right may differ by one pixel when the space left over is odd.
    QVERIFY2(qAbs((r.left() - g.left()) - (g.right() - r.right())) <= 1, "centred");
    const QRect shown = preview->page()->mainFrame()->findFirstElement("fb\\:body").geometry();
    QVERIFY(shown.height() > 10);
    // QRect::bottom() is the last row inside the rectangle, so 1 is added to get the edge below
    // it. A body from row 0 to row 59 gives 60, and with the further 4 a preview height of 64.
    const int h = shown.bottom() + 1 + 4;
    if (place == QLatin1String("below")) {
        // The relational operator binds tighter, so this reads (h < mouseY) == false: the preview
        // does not fit over the pointer. With the mouse at 5 its top is then 15 below the top of
        // the view.
        QVERIFY(h < mouseY == false);
        QCOMPARE(r.top(), g.top() + mouseY + 10);
        QCOMPARE(r.height(), h);
    } else if (place == QLatin1String("above")) {
        QVERIFY(h < mouseY);
        // A gap of 10 is kept to the pointer. With the mouse at 400 and a height of 64 the top is
        // at 326 and the lower edge at 390.
        QCOMPARE(r.top(), g.top() + mouseY - h - 10);
        QCOMPARE(r.height(), h);
    } else {
        QVERIFY(h > g.height() / 2);
        // In a view 560 high the limit is 270. The preview still starts 10 below the pointer, at
        // 50 for the mouse at 40.
        QCOMPARE(r.height(), g.height() / 2 - 10);
        QCOMPARE(r.top(), g.top() + mouseY + 10);
    }

    // Leaving the link hides the preview, which is kept for the next time.
    emit w.edit->page()->linkHovered(QString(), QString(), QString());
    QVERIFY(!preview->isVisible());
    QCOMPARE(w.edit->noteView(), preview);
}

void TestFbTextEdit::noteHidden_data()
{
    QTest::addColumn<QString>("link");

    QTest::newRow("link without fragment") << "http://example.org/";
    QTest::newRow("fragment naming no section") << "#nowhere";
    // The id exists in the page but belongs to a paragraph; a preview is made for sections.
    QTest::newRow("fragment naming a paragraph") << "#first";
    // Pasted into a selector as it is, this would be a list whose second part matches any
    // paragraph. The next row would not even parse as a selector.
    QTest::newRow("fragment with a selector list") << "#none,p";
    QTest::newRow("fragment with selector syntax") << "#x]'\"{";
}

void TestFbTextEdit::noteHidden()
{
    QFETCH(QString, link);

    Window w;
    QVERIFY(w.load());
    w.window.show();
    // A preview is shown first, so that the check at the end sees it being hidden and not one that
    // never appeared.
    emit w.edit->page()->linkHovered(
            w.edit->url().resolved(QUrl(QStringLiteral("#note1"))).toString(), QString(),
            QString());
    FbNoteView *preview = w.edit->noteView();
    QVERIFY(preview->isVisible());
    emit w.edit->page()->linkHovered(w.edit->url().resolved(QUrl(link)).toString(), QString(),
                                     QString());
    QVERIFY(!preview->isVisible());
}

void TestFbTextEdit::panels_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("area");
    QTest::addColumn<QString>("title");

    QTest::newRow("contents") << int(actContents) << int(Qt::LeftDockWidgetArea) << "Contents";
    QTest::newRow("pictures") << int(actPictures) << int(Qt::RightDockWidgetArea) << "Pictures";
    QTest::newRow("footnotes") << int(actFootnotes) << int(Qt::RightDockWidgetArea) << "Footnotes";
}

// A panel exists only while it is shown; its action follows the dock.
void TestFbTextEdit::panels()
{
    QFETCH(int, key);
    QFETCH(int, area);
    QFETCH(QString, title);

    Window w;
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    w.edit->connectActions(w.tool);
    QAction *action = w.edit->act(key);

    // Without a panel of this kind in the program, checking the action shows nothing.
    FbTextEdit::setPanelFactory(key, nullptr);
    // Triggering a checkable action checks it first, so the view has to take the mark back when no
    // panel can be made.
    action->trigger();
    QVERIFY(!action->isChecked());
    QVERIFY(w.window.findChildren<QDockWidget *>().isEmpty());

    FbTextEdit::setPanelFactory(key, labelPanel);
    action->trigger();
    QList<QDockWidget *> docks = w.window.findChildren<QDockWidget *>();
    QCOMPARE(docks.size(), 1);
    // The dock may be destroyed later, from the event loop. The guarded pointer turns null at that
    // moment, which lets the test wait for it without touching a dead object.
    QPointer<QDockWidget> dock = docks.first();
    QCOMPARE(dock->windowTitle(), title);
    QCOMPARE(int(w.window.dockWidgetArea(dock)), area);
    QVERIFY(qobject_cast<QLabel *>(dock->widget()));
    QVERIFY(dock->features().testFlag(QDockWidget::DockWidgetClosable));
    QVERIFY(dock->features().testFlag(QDockWidget::DockWidgetMovable));
    QVERIFY(dock->features().testFlag(QDockWidget::DockWidgetFloatable));
    QTRY_VERIFY(action->isChecked());

    // Closing the dock destroys it and unchecks the action.
    dock->close();
    QTRY_VERIFY(dock.isNull());
    QVERIFY(!action->isChecked());

    // Checking again makes a new panel; unchecking destroys it.
    action->trigger();
    docks = w.window.findChildren<QDockWidget *>();
    QCOMPARE(docks.size(), 1);
    dock = docks.first();
    QTRY_VERIFY(action->isChecked());
    // The mark goes at once, while the destruction of the dock may come later; hence one plain
    // check and one that polls.
    action->trigger();
    QVERIFY(!action->isChecked());
    QTRY_VERIFY(dock.isNull());

    // Unchecked and checked again before the old dock is gone: one live dock remains
    // and the late destruction of the old one does not uncheck the new one.
    action->trigger();
    action->trigger();
    action->trigger();
    QTRY_COMPARE(w.window.findChildren<QDockWidget *>().size(), 1);
    // Gives the event loop time to deliver a late signal from the old dock, which could otherwise
    // clear the mark only after the check.
    QTest::qWait(10);
    QVERIFY(action->isChecked());
    // The factory belongs to the class and would outlive this window, so it is taken out again for
    // the tests that follow.
    FbTextEdit::setPanelFactory(key, nullptr);
}

void TestFbTextEdit::inspector()
{
    Window w;
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    w.edit->connectActions(w.tool);
    QAction *action = w.edit->act(actInspect);

    action->trigger();
    QList<QDockWidget *> docks = w.window.findChildren<QDockWidget *>();
    QCOMPARE(docks.size(), 1);
    QDockWidget *dock = docks.first();
    QCOMPARE(int(w.window.dockWidgetArea(dock)), int(Qt::BottomDockWidgetArea));
    QWebInspector *inspector = qobject_cast<QWebInspector *>(dock->widget());
    QVERIFY(inspector);
    QCOMPARE(inspector->page(), static_cast<QWebPage *>(w.edit->page()));
    QTRY_VERIFY(dock->isVisible());
    QTRY_VERIFY(action->isChecked());

    // Unlike the panels, the inspector keeps its dock: unchecking hides it, and checking again
    // shows the same one. The later comparisons are by pointer, so a second dock made in its place
    // would fail them.
    action->trigger();
    QVERIFY(!dock->isVisible());
    QVERIFY(!action->isChecked());
    action->trigger();
    QCOMPARE(w.window.findChildren<QDockWidget *>(), QList<QDockWidget *>{dock});
    QTRY_VERIFY(dock->isVisible());
    QVERIFY(action->isChecked());

    // Closing the inspector's dock only hides it.
    dock->close();
    QTRY_VERIFY(!action->isChecked());
    action->trigger();
    QCOMPARE(w.window.findChildren<QDockWidget *>(), QList<QDockWidget *>{dock});
}

// Leaving text mode closes Contents and Pictures, hides the inspector and keeps the
// Footnotes panel.
void TestFbTextEdit::leavingTextMode()
{
    Window w;
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    for (int key : {actContents, actPictures, actFootnotes})
        FbTextEdit::setPanelFactory(key, labelPanel);
    w.edit->connectActions(w.tool);
    // The actions start unchecked, so one trigger each opens the three panels and the inspector,
    // four docks in all.
    for (int key : {actContents, actPictures, actFootnotes, actInspect})
        w.edit->act(key)->trigger();
    QTRY_COMPARE(w.window.findChildren<QDockWidget *>().size(), 4);

    w.edit->disconnectActions();
    // All four marks are cleared, even that of Footnotes, whose dock stays open. The state of the
    // action and that of the dock part here.
    for (int key : {actContents, actPictures, actFootnotes, actInspect})
        QVERIFY2(!w.edit->act(key)->isChecked(), qPrintable(QString::number(key)));
    // Waits until Contents and Pictures are destroyed. The two left are Footnotes and the
    // inspector, and the latter is hidden, so the list of visible titles has one entry.
    QTRY_COMPARE(w.window.findChildren<QDockWidget *>().size(), 2);
    QStringList visible;
    for (QDockWidget *dock : w.window.findChildren<QDockWidget *>()) {
        if (dock->isVisible())
            visible << dock->windowTitle();
    }
    QCOMPARE(visible, QStringList{QStringLiteral("Footnotes")});
    for (int key : {actContents, actPictures, actFootnotes})
        FbTextEdit::setPanelFactory(key, nullptr);
}

void TestFbTextEdit::contextMenu()
{
    Window w;
    QVERIFY(w.load());
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));

    // The menu and its own entries are gone once it closes, so it is described while
    // it is open: "|" for a separator, the web action's number for a page action.
    const auto describe = [&w](QMenu *menu) {
        QStringList items;
        for (QAction *action : menu->actions()) {
            if (action->isSeparator())
                items << QStringLiteral("|");
            else if (action->menu())
                items << action->menu()->title();
            else {
                int found = -1;
                // There is no way back from a QAction to its web action number, so the numbers are
                // tried until the view's page action is this very object. An entry that is no page
                // action keeps -1 and spoils the comparison.
                for (int a = 0; a < QWebPage::WebActionCount && found < 0; ++a) {
                    if (w.edit->pageAction(QWebPage::WebAction(a)) == action)
                        found = a;
                }
                items << QString::number(found);
            }
        }
        return items;
    };
    QStringList main;
    QStringList format;
    // Scheduled before the request, because the menu runs its own event loop and the emit below
    // returns only when it is closed. If no popup is open after 50 ms, both lists stay empty and
    // the comparisons fail.
    QTimer::singleShot(50, w.edit, [&]() {
        QMenu *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        main = describe(menu);
        // The formatting entries are in a submenu behind the first entry, which has to be read in
        // the same visit, before the menu closes.
        if (!menu->actions().isEmpty() && menu->actions().first()->menu())
            format = describe(menu->actions().first()->menu());
        menu->close();
    });
    emit w.edit->customContextMenuRequested(QPoint(10, 10));

    const auto number = [](QWebPage::WebAction action) { return QString::number(action); };
    QCOMPARE(main,
             QStringList({QStringLiteral("Fo&rmat"), QStringLiteral("|"), number(QWebPage::Cut),
                          number(QWebPage::Copy), number(QWebPage::Paste),
                          number(QWebPage::PasteAndMatchStyle)}));
    QCOMPARE(format,
             QStringList({number(QWebPage::RemoveFormat), QStringLiteral("|"),
                          number(QWebPage::ToggleBold), number(QWebPage::ToggleItalic),
                          number(QWebPage::ToggleStrikethrough),
                          number(QWebPage::ToggleSuperscript), number(QWebPage::ToggleSubscript)}));
}

// Saving into a file marks the document clean; filling the XML view does not, and an
// unknown encoding writes nothing.
void TestFbTextEdit::save()
{
    Window w;
    QVERIFY(w.load());
    // The stack must be away from its clean state, or the checks that follow could not tell which
    // kind of save resets it.
    w.edit->page()->push(new Command, QStringLiteral("step"));

    QString text;
    int anchor = -1;
    int focus = -1;
    // The overload that fills a string also takes the two integers by name, not by value alone:
    // saveCaret() reads the offsets of the selection back from them.
    QVERIFY(w.edit->save(&text, anchor, focus));
    QVERIFY(text.startsWith(QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")));
    QVERIFY(text.contains(QLatin1String("The first paragraph")));
    QVERIFY(!w.edit->page()->undoStack()->isClean());

    QBuffer unknown;
    unknown.open(QIODevice::WriteOnly);
    // Has to be announced before the call that warns. Qt Test also fails the test if the announced
    // message never comes, so this checks that the unknown encoding is reported.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no-such-encoding")));
    QVERIFY(!w.edit->save(&unknown, QStringLiteral("no-such-encoding")));
    QVERIFY(unknown.data().isEmpty());
    QVERIFY(!w.edit->page()->undoStack()->isClean());

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // Created after the two earlier saves, so the single signal expected below comes from the save
    // to the buffer.
    QSignalSpy spy(w.edit, &FbTextEdit::modificationChanged);
    QVERIFY(w.edit->save(&buffer, QStringLiteral("windows-1251")));
    // The XML declaration must name the encoding that was asked for, while the save into a string
    // above names UTF-8.
    QVERIFY(buffer.data().startsWith("<?xml version=\"1.0\" encoding=\"windows-1251\"?>"));
    QVERIFY(w.edit->page()->undoStack()->isClean());
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first().first().toBool(), false);
}

void TestFbTextEdit::saveCaret_data()
{
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("focus");
    QTest::addColumn<QString>("selected");

    // Offsets count characters in "The first paragraph": "first" fills 4 to 8, so its end is 9,
    // and "paragraph" fills 10 to 18, with its end at 19. The second row puts the anchor at that
    // end to make the selection run backwards.
    QTest::newRow("selection forwards") << 4 << 9 << "first";
    QTest::newRow("selection backwards") << 19 << 10 << "paragraph";
}

// The offsets of the selection in the FB2 text point at the selected text.
void TestFbTextEdit::saveCaret()
{
    QFETCH(int, anchor);
    QFETCH(int, focus);
    QFETCH(QString, selected);

    Window w;
    QVERIFY(w.load());
    // setBaseAndExtent() takes the anchor and the focus separately and so keeps the direction,
    // which a range passed to addRange() cannot express.
    w.eval(QStringLiteral("var t = document.getElementById('first').firstChild;"
                          "window.getSelection().setBaseAndExtent(t, %1, t, %2);")
                   .arg(anchor)
                   .arg(focus));
    QString text;
    int anchorOffset = -1;
    int focusOffset = -1;
    QVERIFY(w.edit->save(&text, anchorOffset, focusOffset));
    QVERIFY2(anchorOffset > 0 && focusOffset > 0, qPrintable(text));
    // The sign counts: the backward row must give 10 - 19 = -9 in the saved text as well. The
    // distance is the same because the selection lies within one text node with no markup or
    // escaped characters in it.
    QCOMPARE(focusOffset - anchorOffset, focus - anchor);
    QCOMPARE(text.mid(qMin(anchorOffset, focusOffset), selected.size()), selected);
}

// The main window may delete its actions before the view; closing a panel or unbinding
// afterwards must not touch them.
void TestFbTextEdit::actionsDeletedFirst()
{
    Window w;
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    FbTextEdit::setPanelFactory(actContents, labelPanel);
    w.edit->connectActions(w.tool);
    w.edit->act(actContents)->trigger();
    QPointer<QDockWidget> dock = w.window.findChild<QDockWidget *>();
    QVERIFY(dock);
    // The action is taken out of the map as it is deleted, so the map keeps no dangling pointer.
    // The view has to notice the deletion by itself, and the next line expects null from it.
    delete w.actions.take(actContents);
    QVERIFY(!w.edit->act(actContents));
    dock->close();
    QTRY_VERIFY(dock.isNull());
    w.edit->disconnectActions();
    // Binding must also cope with the key that has no action any more and still reach the others,
    // for which zooming in is the sample.
    w.edit->connectActions(w.tool);
    QVERIFY(w.edit->act(actZoomIn)->isEnabled());
    FbTextEdit::setPanelFactory(actContents, nullptr);
}

// Find opens the text find dialog over the view, modally.
void TestFbTextEdit::findDialog()
{
    Window w;
    QVERIFY(w.load());
    w.window.show();
    w.edit->connectActions(w.tool);
    QString found;
    // Owned by the view, so it goes away with the window even if no dialog ever opens.
    QTimer *timer = new QTimer(w.edit);
    connect(timer, &QTimer::timeout, timer, [&found, timer]() {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        // Stopped before the dialog is rejected, so that it does not fire again and answer some
        // other dialog.
        timer->stop();
        // The class name comes from the meta object, so the dialog's header is not needed. The
        // parent's name is added after a space, giving "FbTextFindDlg FbTextEdit" when the view is
        // the parent; an empty string means that nothing modal appeared.
        found = QString::fromLatin1(modal->metaObject()->className());
        if (modal->parentWidget())
            found += QLatin1Char(' ') + modal->parentWidget()->metaObject()->className();
        static_cast<QDialog *>(modal)->reject();
    });
    timer->start(10);
    // Returns only after the timer has rejected the dialog, so the name is already set when it is
    // compared.
    w.edit->act(actFind)->trigger();
    QCOMPARE(found, QStringLiteral("FbTextFindDlg FbTextEdit"));
}

QTEST_MAIN(TestFbTextEdit)
#include "tst_fbtextedit.moc"
