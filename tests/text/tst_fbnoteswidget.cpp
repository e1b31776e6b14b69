/*
 * Checks the panel that lists a book's links as rows and previews the note the current row points
 * to. init() gives each test a fresh view with the same four-link book, builds the panel on it and
 * finds the list and the preview among the panel's children, so the tests drive the real widgets.
 * Selecting a row through makeCurrent() loads the preview, which previewNote() then reads. After a
 * change to the book, a different model pointer means the list was rebuilt, the same one that it
 * was kept. Edits the panel notices with a delay need waitForLook() between edit and check.
 */
#include "fbnoteswidget.h"

#include "fblistview.h"
#include "fbnotes.h"
#include "fbnotesmodel.h"
#include "fbtestpage.h"
#include "fbtextbase.h"
#include "fbtextedit.h"
#include "fbtextelement.h"
#include "fbtextpage.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QPointer>
#include <QUndoStack>
#include <QWebFrame>
#include <QAction>
#include <QtTest>

using namespace FbTestPage;

namespace {

// Three links: to two notes (the second one formatted) and to a target that matches
// nothing; the last note carries an id a selector would trip over.
const char *book = "<fb:body><fb:section>"
                   "<p>One<a href=\"#note1\" type=\"note\">1</a></p>"
                   "<p>Two<a href=\"#note2\" type=\"note\">2</a></p>"
                   "<p>Three<a href=\"#nowhere\" type=\"note\">3</a></p>"
                   "<p>Odd <a href=\"#x&quot;],p[id\">4</a></p>"
                   "</fb:section></fb:body>"
                   "<fb:body name=\"notes\">"
                   "<fb:section id=\"note1\"><fb:title><p>1</p></fb:title><p>First</p></fb:section>"
                   "<fb:section id=\"note2\"><fb:title><p>2</p></fb:title>"
                   "<p>Second <b>bold</b> note</p></fb:section>"
                   "<fb:section id=\"x&quot;],p[id\"><p>Odd note</p></fb:section>"
                   "</fb:body>";

// Whether the selection is a caret at the start of the element: no character stands
// between the two, whichever of the equivalent positions the engine reports.
bool caretAtLink(const QWebElement &element)
{
    // evaluateJavaScript() isn't const, hence the copy, which still refers to the same element.
    // The script spans a range from whichever of caret and element start comes first to the other
    // and reads its text. The order matters: setting a range's end before its start collapses it,
    // so a caret on the wrong side of the element would yield an empty text and pass.
    QWebElement e = element;
    return e
            .evaluateJavaScript(QStringLiteral(
                    "(function (e) {"
                    "  var s = window.getSelection();"
                    "  if (!s.rangeCount || !s.isCollapsed) return false;"
                    "  var caret = s.getRangeAt(0);"
                    "  var start = document.createRange();"
                    "  start.setStart(e, 0);"
                    "  var between = document.createRange();"
                    "  if (caret.compareBoundaryPoints(Range.START_TO_START, start) <= 0) {"
                    "    between.setStart(caret.startContainer, caret.startOffset);"
                    "    between.setEnd(e, 0);"
                    "  } else {"
                    "    between.setStart(e, 0);"
                    "    between.setEnd(caret.startContainer, caret.startOffset);"
                    "  }"
                    "  return between.toString() === '';"
                    "})(this)"))
            .toBool();
}

} // namespace

// The private slots are the tests. QtTest runs init() and cleanup() around each of them, once per
// data row, and takes the rows from the slot of the same name ending in _data.
class TestFbNotesWidget : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void layout();
    void preview_data();
    void preview();
    void activation();
    void contextMenuActsOnTheNotes_data();
    void contextMenuActsOnTheNotes();
    void rebuiltAfterLoad();
    void rebuiltAfterInsertion();
    void keptForOtherEdits();
    void followsLinkChanges_data();
    void followsLinkChanges();

private:
    FbNotesModel *model() const;
    // The section of the preview that shows the note; null before the preview is set.
    QWebElement previewNote() const;
    void makeCurrent(int row);
    // Waits for the panel's next look at the page's links.
    bool waitForLook();

    FbTextEdit *m_view = nullptr;
    FbNotesWidget *m_panel = nullptr;
    // Found inside the panel and deleted with it, as is the preview; cleanup() leaves both
    // pointers as they are and the next init() sets them anew.
    FbListView *m_list = nullptr;
    FbTextBase *m_preview = nullptr;
};

void TestFbNotesWidget::init()
{
    m_view = new FbTextEdit(nullptr, nullptr);
    QVERIFY(load(*m_view->page(), QLatin1String(book)));
    // Made once load() has reported success, so the first list has to come from a book that is
    // already there, not from a later load.
    m_panel = new FbNotesWidget(m_view);
    m_list = m_panel->findChild<FbListView *>();
    m_preview = m_panel->findChild<FbTextBase *>();
    QVERIFY(m_list);
    QVERIFY(m_preview);
}

void TestFbNotesWidget::cleanup()
{
    // The panel goes first, as it was built on the view. Were it the view's child, deleting the
    // view first would take the panel along and leave m_panel dangling for the second delete.
    delete m_panel;
    delete m_view;
    m_panel = nullptr;
    m_view = nullptr;
}

FbNotesModel *TestFbNotesWidget::model() const
{
    return qobject_cast<FbNotesModel *>(m_list->model());
}

QWebElement TestFbNotesWidget::previewNote() const
{
    // The colon of the tag names is escaped, since CSS would otherwise read what follows it as a
    // pseudo-class.
    return m_preview->page()->mainFrame()->findFirstElement(
            QStringLiteral("fb\\:body[name=notes] > fb\\:section"));
}

void TestFbNotesWidget::makeCurrent(int row)
{
    // The spy has to exist before the row changes, because the preview may finish loading inside
    // setCurrentIndex(). In that case the signal is already recorded, and wait(), which looks for
    // a further one, would time out. A failing QVERIFY leaves only this helper; the calling test
    // goes on.
    QSignalSpy loaded(m_preview, &QWebView::loadFinished);
    m_list->setCurrentIndex(model()->index(row, 1));
    QVERIFY(!loaded.isEmpty() || loaded.wait(5000));
}

void TestFbNotesWidget::layout()
{
    QVERIFY(model());
    QAbstractItemModelTester tester(model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Rows stand for links, not notes: the book has three notes but four links, and the link to
    // #nowhere and the one without a type count too.
    QCOMPARE(model()->rowCount(), 4);
    QCOMPARE(m_panel->sizeHint(), QSize(200, 200));
    QVERIFY(m_list->isColumnHidden(0));
    for (int column = 1; column < 4; ++column)
        QVERIFY(!m_list->isColumnHidden(column));
    QCOMPARE(m_list->header()->defaultSectionSize(), 50);
    // The preview shares the document's pictures and runs nothing of the book.
    QCOMPARE(m_preview->page()->networkAccessManager(), m_view->page()->networkAccessManager());
    QVERIFY(!m_preview->page()->settings()->testAttribute(QWebSettings::JavascriptEnabled));
}

void TestFbNotesWidget::preview_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("expected"); // the preview note's content
    QTest::newRow("first note") << 0 << "<fb:title><p>1</p></fb:title><p>First</p>";
    QTest::newRow("formatted note") << 1
                                    << "<fb:title><p>2</p></fb:title>"
                                       "<p>Second <b>bold</b> note</p>";
    // A section is still expected in the preview, only an empty one: preview() fails on a null
    // note before it compares the content.
    QTest::newRow("target matching nothing") << 2 << QString();
    // Pasted unescaped into [id="..."], this id would give [id="x"],p[id"], which ends the
    // attribute test early and starts a second selector. The row shows that such a note is still
    // found.
    QTest::newRow("target no selector could take") << 3 << "<p>Odd note</p>";
}

void TestFbNotesWidget::preview()
{
    QFETCH(int, row);
    QFETCH(QString, expected);
    makeCurrent(row);
    const QWebElement note = previewNote();
    QVERIFY(!note.isNull());
    QCOMPARE(note.toInnerXml(), expected);
    // Formatted as a note body: the note's section inside a notes body.
    QCOMPARE(note.parent().tagName(), QStringLiteral("FB:BODY"));
    QCOMPARE(note.parent().parent().tagName(), QStringLiteral("BODY"));
}

void TestFbNotesWidget::activation()
{
    FbTextElement link = model()->element(model()->index(1, 0));
    QVERIFY(!link.isNull());
    // Rules out that the caret stands at the link from the start, which would make the check after
    // the activation prove nothing.
    QVERIFY(!caretAtLink(link));
    // Emitted by hand, so the test needs neither a shown window nor a double click. The link comes
    // from hidden column 0 above, the activation from a visible column of the same row.
    emit m_list->activated(model()->index(1, 1));
    QVERIFY(caretAtLink(link));
    // A row without a link does nothing.
    emit m_list->activated(QModelIndex());
    QVERIFY(caretAtLink(link));
    QCOMPARE(link.attribute(QStringLiteral("href")), QStringLiteral("#note2"));
}

void TestFbNotesWidget::contextMenuActsOnTheNotes_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("ids"); // the notes afterwards, in order

    // The odd note is referenced by a plain link, before the note links' targets.
    QTest::newRow("renumber") << "Renumber Notes"
                              << QStringList { "note1", "note2", "x\"],p[id" };
    QTest::newRow("renumber with ids") << "Renumber Notes and Their Ids"
                                       << QStringList { "n1", "n2", "n3" };
    // Nothing goes, since each of the three notes has a link to it; for the odd one it is a link
    // without type="note", which must count as a use as well.
    QTest::newRow("remove unused") << "Remove Unused Notes"
                                   << QStringList { "note1", "note2", "x\"],p[id" };
}

void TestFbNotesWidget::contextMenuActsOnTheNotes()
{
    QFETCH(QString, action);
    QFETCH(QStringList, ids);
    QAction *found = nullptr;
    // With ActionsContextMenu the menu consists of the list's own actions(), so an entry can be
    // found by its text and triggered without opening a popup.
    for (QAction *a : m_list->actions()) {
        if (a->text() == action)
            found = a;
    }
    QVERIFY(found);
    QCOMPARE(m_list->contextMenuPolicy(), Qt::ActionsContextMenu);
    found->trigger();
    QStringList after;
    for (const QWebElement &note : m_view->page()->mainFrame()->findAllElements(
                 QStringLiteral("fb\\:body[name=notes] > fb\\:section")))
        after << note.attribute(QStringLiteral("id"));
    QCOMPARE(after, ids);
}

void TestFbNotesWidget::rebuiltAfterLoad()
{
    makeCurrent(1);
    QVERIFY(!m_preview->page()->mainFrame()->toPlainText().trimmed().isEmpty());
    // Becomes null when the old model is deleted. That lets the end of the test see the deletion,
    // and a new model at the same address can't be mistaken for the old one.
    QPointer<QAbstractItemModel> old = m_list->model();
    QSignalSpy loaded(m_view, &QWebView::loadFinished);
    m_view->page()->html(markup(QStringLiteral("<fb:body><fb:section>"
                                               "<p><a href=\"#n\" type=\"note\">only</a></p>"
                                               "</fb:section></fb:body>")),
                         nullptr);
    QVERIFY(loaded.wait(10000));
    QVERIFY(model());
    QVERIFY(model() != old);
    QCOMPARE(model()->rowCount(), 1);
    QCOMPARE(model()->index(0, 1).data().toString(), QStringLiteral("only"));
    QVERIFY(m_list->isColumnHidden(0));
    // The old preview is cleared, and the old model goes.
    QTRY_VERIFY(m_preview->page()->mainFrame()->toPlainText().trimmed().isEmpty());
    QTRY_VERIFY(old.isNull());
}

void TestFbNotesWidget::rebuiltAfterInsertion()
{
    FbTextPage *page = m_view->page();
    QVERIFY(placeCaret(*page, QStringLiteral("p"), 1));
    // The book already uses note1 and note2, so the next free number is 3. The link lands in the
    // first paragraph ahead of link "1", which makes it row 0 below although its note is the
    // newest.
    QCOMPARE(FbNotes::insert(page, QString(), QStringLiteral("New"), QWebElement()),
             QStringLiteral("note3"));
    // Checked without waitForLook(): an inserted note has to show in the list at once, and so do
    // its undo and redo below.
    QCOMPARE(model()->rowCount(), 5);
    QCOMPARE(model()->index(0, 1).data().toString(), QStringLiteral("New"));
    makeCurrent(0);
    QCOMPARE(previewNote().toInnerXml(),
             QStringLiteral("<fb:title><p>New</p></fb:title><p><br></p>"));

    page->undoStack()->undo();
    QCOMPARE(model()->rowCount(), 4);
    QCOMPARE(model()->index(0, 1).data().toString(), QStringLiteral("1"));
    page->undoStack()->redo();
    QCOMPARE(model()->rowCount(), 5);
}

void TestFbNotesWidget::keptForOtherEdits()
{
    QPointer<QAbstractItemModel> old = m_list->model();
    FbTextPage *page = m_view->page();
    // Adds a section and takes it back, so the page has changed twice while its links are the same
    // as before.
    page->appendSection(page->body().findFirst(QStringLiteral("fb\\:body")));
    page->undoStack()->undo();
    QCOMPARE(m_list->model(), old.data());
    // The panel looks at the links, finds them as they were and keeps its list.
    QVERIFY(waitForLook());
    QCOMPARE(m_list->model(), old.data());
    QVERIFY(placeCaret(*page, QStringLiteral("p"), 1));
    // Typing into the paragraph's text alters the page but no link, so the look that follows must
    // again leave the model in place.
    m_view->execCommand(QStringLiteral("insertText"), QStringLiteral("typed"));
    QVERIFY(waitForLook());
    QCOMPARE(m_list->model(), old.data());
}

bool TestFbNotesWidget::waitForLook()
{
    // The timer is found by its object name, so renaming it in the panel makes this return false.
    // An idle timer means no look is due; call this right after the edit, before the event loop
    // has had a chance to run the timer out.
    QTimer *timer = m_panel->findChild<QTimer *>(QStringLiteral("linksRefresh"));
    if (!timer || !timer->isActive())
        return false;
    // wait() returns only after the timeout signal has been delivered, so slots connected directly
    // to it have run by then and the caller can check the list.
    QSignalSpy looked(timer, &QTimer::timeout);
    return looked.wait(10000);
}

void TestFbNotesWidget::followsLinkChanges_data()
{
    QTest::addColumn<QString>("script"); // run in the page, the caret in the first paragraph
    QTest::addColumn<bool>("undo"); // then undone, after the panel's look
    QTest::addColumn<QStringList>("titles"); // the Title column afterwards

    const QStringList before{"1", "2", "3", "4"};
    // Selects the first three characters of the first paragraph, "One", and turns them into a
    // link. It stands before link "1", so its title comes first.
    QTest::newRow("link typed")
            << "var r=document.createRange();r.setStart(document.querySelector('p').firstChild,0);"
               "r.setEnd(document.querySelector('p').firstChild,3);"
               "var s=getSelection();s.removeAllRanges();s.addRange(r);"
               "document.execCommand('createLink',false,'#note2')"
            << false << QStringList{"One", "1", "2", "3", "4"};
    QTest::newRow("link pasted")
            << "document.execCommand('insertHTML',false,'<a href=\"#note1\">pasted</a>')" << false
            << QStringList{"pasted", "1", "2", "3", "4"};
    QTest::newRow("link pasted, then undone")
            << "document.execCommand('insertHTML',false,'<a href=\"#note1\">pasted</a>')" << true
            << before;
    // Selects the first link as a whole and deletes it, which takes row "1" away and leaves the
    // other three in order.
    QTest::newRow("link removed")
            << "var r=document.createRange();r.selectNode(document.querySelector('a'));"
               "var s=getSelection();s.removeAllRanges();s.addRange(r);"
               "document.execCommand('delete',false,null)"
            << false << QStringList{"2", "3", "4"};
}

void TestFbNotesWidget::followsLinkChanges()
{
    QFETCH(QString, script);
    QFETCH(bool, undo);
    QFETCH(QStringList, titles);

    FbTextPage *page = m_view->page();
    QVERIFY(placeCaret(*page, QStringLiteral("p"), 0));
    QAbstractItemModel *old = m_list->model();
    page->mainFrame()->evaluateJavaScript(script);
    // Not at every keystroke: the list is looked at again a while later.
    QCOMPARE(m_list->model(), old);
    QVERIFY(waitForLook());
    if (undo) {
        // Makes sure the pasted link had reached the list before it is undone; otherwise the final
        // titles would match even if the panel had never looked.
        QVERIFY(m_list->model() != old);
        page->undoStack()->undo();
        QVERIFY(waitForLook());
    }
    QStringList shown;
    for (int row = 0; row < m_list->model()->rowCount(); ++row)
        shown << m_list->model()->index(row, 1).data().toString();
    QCOMPARE(shown, titles);
    // The tester checks the model as soon as it is constructed, so this covers the consistency of
    // the list after the change.
    QAbstractItemModelTester tester(m_list->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
}

QTEST_MAIN(TestFbNotesWidget)
#include "tst_fbnoteswidget.moc"
