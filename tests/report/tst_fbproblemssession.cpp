// The Problems panel's session on a real editing page: the report over the page, going
// to a finding's place, and each fix made and undone.
#include "fbproblemssession.h"

#include "fbcodeedit.h"
#include "fbheadedit.h"
#include "fbheaditem.h"
#include "fbheadmodel.h"
#include "fbproblemsmodel.h"
#include "fbproblemswidget.h"
#include "fbsavehandler.h"
#include "fbtestreport.h"
#include "fbtextedit.h"
#include "fbtextelement.h"
#include "fbtextpage.h"
#include "fbxmlwriter.h"

#include <QAbstractItemModelTester>
#include <QImage>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTreeView>
#include <QUndoStack>

using FbTestReport::Edits;

// addColumn() and QFETCH pass the edits through Qt's meta-type system, which has to know this list
// type.
Q_DECLARE_METATYPE(FbTestReport::Edits)

namespace {

// Long enough to match once: the note's section is also followed by </body>, but then by the
// binary and not by another body.
const QString sectionEnd = QStringLiteral("</section>\n</body>\n<body name=\"notes\">");

// Puts the text before the closing tag and the matched text back behind it. The anchor survives,
// so several of these in one list insert their texts one after another.
QPair<QString, QString> inSection(const QString &text)
{
    return {sectionEnd, text + sectionEnd};
}

// Keeps the order and the repeats of the findings, so an index in this list is also an index into
// result.findings. Two of the tests pick their finding that way.
QStringList rulesOf(const FbReportResult &result)
{
    QStringList rules;
    for (const FbReportFinding &f : result.findings)
        rules.append(f.rule);
    return rules;
}

} // namespace

// Drives one session over a real page. A test loads a book with open(), asks for a report with
// waitForReport() and then reads result(); after a change it waits for updated() before reading
// again, since the result is replaced later from the event loop.
class TestFbProblemsSession : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void reportOfThePage();
    void fixes_data();
    void fixes();
    void fixAllIsOneStep();
    void activate();
    void refreshAfterEdits();
    void panel();
    void descriptionPlace();

private:
    bool open(const QString &book);
    bool waitForReport();
    QString pageXml() const;

    FbTextEdit *m_view = nullptr;
    FbCodeEdit *m_code = nullptr;
    FbProblemsSession *m_session = nullptr;
};

// Qt Test runs this before each test function and each data row, so the undo stack and the result
// of one row do not reach the next.
void TestFbProblemsSession::init()
{
    m_view = new FbTextEdit(nullptr, nullptr);
    m_code = new FbCodeEdit;
    m_session = new FbProblemsSession(m_view, m_code);
}

void TestFbProblemsSession::cleanup()
{
    delete m_view;
    delete m_code;
    m_view = nullptr;
    m_code = nullptr;
    m_session = nullptr;
}

// QSignalSpy::wait() counts just the signals that arrive while it waits. This relies on read()
// returning before the load finishes; false means that nothing came within ten seconds.
bool TestFbProblemsSession::open(const QString &book)
{
    QSignalSpy loaded(m_view->page(), &QWebPage::loadFinished);
    m_view->page()->read(book);
    return loaded.wait(10000);
}

// Any updated() ends the wait, so call this when no other report is pending, or the result read
// afterwards may be that of the other one.
bool TestFbProblemsSession::waitForReport()
{
    QSignalSpy updated(m_session, &FbProblemsSession::updated);
    m_session->refresh();
    return updated.wait(20000);
}

// Writes the current page anew at each call, so two calls around a change can be compared as text.
// A failed save gives an empty string.
QString TestFbProblemsSession::pageXml() const
{
    // What the document holds, as Save writes it, without the program and date that a
    // save of a changed book stamps into the page.
    QString xml;
    FbXmlWriter writer(m_view, &xml);
    FbSaveHandler handler(&writer);
    handler.setRefreshInfo(false);
    return handler.save() ? xml : QString();
}

// Follows one broken link from the page through the result to the tree, where a top row stands for
// a rule and the rows under it for that rule's findings.
void TestFbProblemsSession::reportOfThePage()
{
    QCOMPARE(FbProblemsSession::of(m_view), m_session);
    QVERIFY(open(FbTestReport::edited({inSection("<p><a l:href=\"#nowhere\">x</a></p>\n")})));
    QVERIFY(waitForReport());
    QCOMPARE(rulesOf(m_session->result()), QStringList{"broken-link"});
    // Checks the model's own consistency while the test reads it and reports a breach as a test
    // failure.
    QAbstractItemModelTester tester(m_session->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(m_session->model()->rowCount(), 1);
    const QModelIndex group = m_session->model()->index(0, 0);
    QCOMPARE(m_session->model()->rowCount(group), 1);
    // The group's label ends with the number of its findings, here one.
    QVERIFY(group.data().toString().endsWith(QLatin1String("(1)")));
    // Column 1 holds the place: the title of the section and the line. The line is taken from the
    // finding, because the page's XML need not be laid out like the text that was loaded.
    const QModelIndex row = m_session->model()->index(0, 1, group);
    QCOMPARE(
            row.data().toString(),
            QStringLiteral("Глава первая, line %1").arg(m_session->result().findings.first().line));
}

// Each row gives a book with one fault, the rule that must find it and a text the repaired XML
// must hold. Where that text is in the book from the start, the proof lies in the empty report
// that fixes() asks for.
void TestFbProblemsSession::fixes_data()
{
    QTest::addColumn<Edits>("edits");
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("after"); // what the fixed page's XML holds

    QTest::newRow("note link gets its type")
            << Edits{inSection("<p>См.<a l:href=\"#n1\">1</a></p>\n")} << "note-type-missing"
            << "<a l:href=\"#n1\" type=\"note\">1</a></p>";
    // The expected text is the other note, which has to stay. That n2 is gone shows in the report,
    // which no longer lists it.
    QTest::newRow("note nobody references is removed")
            << Edits{{"</body>\n<binary",
                      "<section id=\"n2\"><p>Ничья.</p></section>\n</body>\n<binary"}}
            << "unreferenced-note"
            << "<p>Сноска.</p>";
    // The width is what counts here; the tests of the rules already get a large-picture finding at
    // 3001 pixels.
    const QImage wide = QImage(3200, 40, QImage::Format_RGB32);
    // Two edits, because a binary that no image element names would be a second fault, an unused
    // picture, and fixes() accepts just one.
    QTest::newRow("picture in an uncommon format becomes PNG")
            << Edits{inSection("<image l:href=\"#x.bmp\"/>\n"),
                     {"</FictionBook>",
                      "<binary id=\"x.bmp\" content-type=\"image/bmp\">"
                              + QString::fromLatin1(
                                      FbTest::imageBytes(QImage(5, 5, QImage::Format_RGB32), "BMP")
                                              .toBase64())
                              + "</binary>\n</FictionBook>"}}
            << "picture-format"
            << "content-type=\"image/png\"";
    // The picture must keep its id, or the image element would lose it; the smaller width shows in
    // the empty report.
    QTest::newRow("picture wider than the limit is scaled")
            << Edits{inSection("<image l:href=\"#w.png\"/>\n"),
                     {"</FictionBook>",
                      "<binary id=\"w.png\" content-type=\"image/png\">"
                              + QString::fromLatin1(FbTest::pngBytes(wide).toBase64())
                              + "</binary>\n</FictionBook>"}}
            << "large-picture"
            << "<binary id=\"w.png\"";
    // PNG bytes declared as JPEG. The id is part of the expected text because the cover has the
    // same content type.
    QTest::newRow("picture gets the content type of its bytes")
            << Edits{inSection("<image l:href=\"#t.png\"/>\n"),
                     {"</FictionBook>",
                      "<binary id=\"t.png\" content-type=\"image/jpeg\">"
                              + QString::fromLatin1(FbTest::pngImage(6, 6).toBase64())
                              + "</binary>\n</FictionBook>"}}
            << "picture-type-mismatch"
            << "<binary id=\"t.png\" content-type=\"image/png\"";
    // The generated id is not known beforehand, so the text pins its place instead: directly
    // before the version, with the indentation the writer adds.
    QTest::newRow("document gets an id before its version")
            << Edits{{"<id>clean-1</id>\n", ""}} << "missing-document-id"
            << "</id>\n      <version>";
    // An id of one space counts as missing, and the element that is there gets filled.
    QTest::newRow("empty id is filled")
            << Edits{{"<id>clean-1</id>", "<id> </id>"}} << "missing-document-id"
            << "</id>\n      <version>";
}

// Takes one fault through its whole life: found, repaired in one undo step, gone from the next
// report, back after undo and away again after redo.
void TestFbProblemsSession::fixes()
{
    QFETCH(Edits, edits);
    QFETCH(QString, rule);
    QFETCH(QString, after);

    QVERIFY(open(FbTestReport::edited(edits)));
    QVERIFY(waitForReport());
    // The fault is the book's only one, but for the schema's word on the same fault.
    const QStringList faults = rulesOf(m_session->result());
    QCOMPARE(faults.count(rule), 1);
    // For a book without its id the list can be "schema" and "missing-document-id": two findings
    // less one schema finding leaves 1.
    QCOMPARE(faults.size() - faults.count(QStringLiteral("schema")), 1);
    // A copy, because the repair leads to a new result that no longer holds this finding.
    const FbReportFinding finding = m_session->result().findings.at(faults.indexOf(rule));
    const QString before = pageXml();
    QUndoStack *undo = m_view->page()->undoStack();
    // index() counts the commands in effect, so one command pushed by the repair makes it steps +
    // 1.
    const int steps = undo->index();

    QVERIFY(m_session->canFix(finding));
    // Nothing calls refresh() from here on: the session has to report again by itself after the
    // repair.
    QSignalSpy updated(m_session, &FbProblemsSession::updated);
    QVERIFY(m_session->fix(finding));
    QVERIFY(updated.wait(20000));
    QCOMPARE(undo->index(), steps + 1);
    QCOMPARE(rulesOf(m_session->result()), QStringList());
    const QString fixed = pageXml();
    QVERIFY2(fixed.contains(after), qPrintable(fixed));
    QVERIFY(fixed != before);
    // The fixed book is valid again.
    QCOMPARE(FbReport::run(fixed.toUtf8()).findings.size(), 0);

    undo->undo();
    QCOMPARE(pageXml(), before);
    // The text must match exactly, so redo has to bring back the same generated id and not make
    // another.
    undo->redo();
    QCOMPARE(pageXml(), fixed);
}

// Three links without a type are repaired by one call, which returns their number and leaves one
// command on the stack, so a single undo restores them together.
void TestFbProblemsSession::fixAllIsOneStep()
{
    QVERIFY(open(FbTestReport::edited({inSection("<p>Раз<a l:href=\"#n1\">1</a>.</p>\n"
                                                 "<p>Два<a l:href=\"#n1\">1</a>.</p>\n"
                                                 "<p>Три<a l:href=\"#n1\">1</a>.</p>\n")})));
    QVERIFY(waitForReport());
    QCOMPARE(rulesOf(m_session->result()),
             QStringList({"note-type-missing", "note-type-missing", "note-type-missing"}));
    const QString before = pageXml();
    QUndoStack *undo = m_view->page()->undoStack();
    const int steps = undo->index();
    QSignalSpy updated(m_session, &FbProblemsSession::updated);
    QCOMPARE(m_session->fixAll(QStringLiteral("note-type-missing")), 3);
    QVERIFY(updated.wait(20000));
    QCOMPARE(undo->index(), steps + 1);
    QCOMPARE(rulesOf(m_session->result()), QStringList());
    // The three repaired links and the one the clean book already has make 4.
    QCOMPARE(pageXml().count(QLatin1String("type=\"note\"")), 4);
    undo->undo();
    QCOMPARE(pageXml(), before);
}

// A finding can lead to three places: a line of the XML, an element of the description or a
// paragraph of the text. The book has a fault for each. The letters "o" in the first word are
// Latin, so retyping it in one alphabet removes its fault.
void TestFbProblemsSession::activate()
{
    QVERIFY(open(FbTestReport::edited({inSection("<p>Мoлoкo.</p>\n"),
                                       {"<annotation><p>О книге.</p></annotation>\n", ""},
                                       {"<title><p>Глава первая</p></title>",
                                        "<title><p>Глава первая</p></title><blink/>"}})));
    QVERIFY(waitForReport());
    QSignalSpy modes(m_session, &FbProblemsSession::showMode);
    QSignalSpy positions(m_session, &FbProblemsSession::xmlPosition);
    QSignalSpy heads(m_session, &FbProblemsSession::headElement);
    for (const FbReportFinding &finding : m_session->result().findings) {
        // Emptied for each finding, so that a count of 1 below speaks of this activation alone.
        modes.clear();
        positions.clear();
        heads.clear();
        m_session->activate(finding);
        if (finding.rule == QLatin1String("schema")) {
            QCOMPARE(positions.size(), 1);
            QCOMPARE(positions.first().at(0).toInt(), finding.line);
        } else if (finding.rule == QLatin1String("missing-annotation")) {
            QCOMPARE(modes.size(), 1);
            // The first argument of the first emission: mode 1 goes with the description here,
            // mode 0 with the text below.
            QCOMPARE(modes.first().first().toInt(), 1);
            // The description view is shown the title-info, which lacks the annotation.
            QCOMPARE(heads.size(), 1);
            QCOMPARE(heads.first().first().value<QWebElement>().tagName(),
                     QStringLiteral("FB:TITLE-INFO"));
        } else if (finding.rule == QLatin1String("mixed-script")) {
            QCOMPARE(modes.size(), 1);
            QCOMPARE(modes.first().first().toInt(), 0);
            // The caret is in the paragraph with the word.
            const FbTextElement element = m_session->element(finding);
            QCOMPARE(element.toPlainText(), QStringLiteral("Мoлoкo."));
            QCOMPARE(m_view->page()->current().toPlainText(), QStringLiteral("Мoлoкo."));
        }
    }
    // The branches above are skipped silently when their finding is absent; this makes sure the
    // one for the text has run.
    QCOMPARE(rulesOf(m_session->result()).count(QStringLiteral("mixed-script")), 1);
}

void TestFbProblemsSession::refreshAfterEdits()
{
    QVERIFY(open(FbTestReport::cleanBook()));
    // Set before the edit, because the two reports after it have to come from the session itself;
    // refresh() is called for the first one only.
    m_session->setPanelVisible(true);
    QVERIFY(waitForReport());
    QCOMPARE(rulesOf(m_session->result()), QStringList());
    // Typing into a paragraph: the paragraph is looked at first, by itself.
    FbTextElement paragraph = m_view->page()->body().findFirst(QStringLiteral("fb\\:section > p"));
    QVERIFY(!paragraph.isNull());
    // Moves the selection into the paragraph, as it would be when a user types there.
    paragraph.select();
    // Adds two faults of different reach: mixed letters show in the paragraph itself, while a link
    // is known to be broken only after comparing it with the ids of the whole book.
    paragraph.appendInside(QStringLiteral(" Мoлoкo <a href=\"#lost\">x</a>"));
    QSignalSpy updated(m_session, &FbProblemsSession::updated);
    // Announces the change by hand, since the test alters the element directly.
    emit m_view->page()->contentsChanged();
    QVERIFY(updated.wait(5000));
    QCOMPARE(rulesOf(m_session->result()), QStringList{"mixed-script"});
    // Kept to compare with the full report, which finds the paragraph by another route and must
    // name the same place.
    const QString quick = m_session->result().findings.first().indexPath;
    // After the pause the whole report comes, the link's fault with it, and the paragraph
    // is where the look at it said.
    QTRY_COMPARE_WITH_TIMEOUT(rulesOf(m_session->result()),
                              QStringList({"broken-link", "mixed-script"}), 10000);
    QCOMPARE(m_session->result().findings.last().indexPath, quick);
}

void TestFbProblemsSession::panel()
{
    QVERIFY(open(FbTestReport::edited({inSection("<p><a l:href=\"#nowhere\">x</a></p>\n")})));
    QWidget *panel = FbProblemsSession::createPanel(m_view, nullptr);
    QVERIFY(panel);
    auto widget = qobject_cast<FbProblemsWidget *>(panel);
    QVERIFY(widget);
    // No refresh() here: with the panel created, the report has to arrive without being asked for.
    QSignalSpy updated(m_session, &FbProblemsSession::updated);
    QVERIFY(updated.wait(20000));
    QCOMPARE(widget->tree()->model()->rowCount(), 1);
    widget->setCurrentWidget(widget->statistics());
    // Words of the book: the title, two paragraphs, the link, the note.
    QCOMPARE(widget->statistics()->item(0, 0)->text().toInt(),
             int(m_session->result().statistics.words));
    // The comparison above would also pass with zero on both sides; this asks for a real count.
    QVERIFY(m_session->result().statistics.words > 10);
    // Goes before cleanup() deletes the view the panel was made for.
    delete panel;
}

void TestFbProblemsSession::descriptionPlace()
{
    // The description view makes the finding's element its current row.
    QVERIFY(open(FbTestReport::edited({{"<version>1.0</version>\n", ""}})));
    QVERIFY(waitForReport());
    const QStringList rules = rulesOf(m_session->result());
    // Looked up by name, because the schema may report the same gap and shift the positions.
    const int at = rules.indexOf(QStringLiteral("missing-version"));
    QVERIFY(at >= 0);
    FbHeadEdit head(nullptr, m_view);
    // Fills the tree first; showElement() needs a row to make current.
    head.updateTree();
    // Both objects live in this thread, so the slot runs inside the emission and the row can be
    // checked as soon as activate() returns.
    connect(m_session, &FbProblemsSession::headElement, &head, &FbHeadEdit::showElement);
    m_session->activate(m_session->result().findings.at(at));
    auto model = qobject_cast<FbHeadModel *>(head.model());
    QVERIFY(model);
    FbHeadItem *item = model->item(head.currentIndex());
    QVERIFY(item);
    // A missing version has no element of its own, so the finding points to the parent that should
    // hold it.
    QCOMPARE(item->element().tagName(), QStringLiteral("FB:DOCUMENT-INFO"));
}

QTEST_MAIN(TestFbProblemsSession)
#include "tst_fbproblemssession.moc"
