/*
 * Drives the XML editor widget through its public interface and checks what a user would see:
 * gutter, line marks, font size, cursor, text, actions and the findings of a check. Most tests
 * build a fresh editor, fill it by setPlainText() or load(), act on it and read the state back;
 * marks() turns its extra selections into colours and block numbers for comparison. Lines and
 * columns given to the editor or reported by it count from 1, while blocks and positions in a
 * block count from 0. The clipboard is shared by the whole process, so tests that depend on it set
 * its content first.
 */
#include "fbcodeedit.h"

#include "fbactions.h"
#include "fbcodefinddlg.h"
#include "fbschemahandler.h"
#include "fbtestcode.h"
#include "fbtestsupport.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCodec>
#include <QTimer>

#include <QToolBar>
#include <cmath>

namespace {

// Compared exactly with the backgrounds the editor sets, so a change of colour there must be made
// here too.
const QColor currentLineColor(0xff, 0xff, 0x99);
const QColor errorLineColor(0xff, 0x99, 0x99);

// No line feed follows the last line, so the document gets as many blocks as asked for: lines(2)
// is "<p>1</p>", a line feed, "<p>2</p>". With 0 the text is empty, which the document still holds
// as one block.
QString lines(int count)
{
    QStringList list;
    for (int i = 1; i <= count; ++i)
        list << QStringLiteral("<p>%1</p>").arg(i);
    return list.join(QLatin1Char('\n'));
}

// The line marks of the editor: background colour and the block each one is on.
QList<QPair<QRgb, int>> marks(const FbCodeEdit &edit)
{
    QList<QPair<QRgb, int>> result;
    for (const QTextEdit::ExtraSelection &s : edit.extraSelections()) {
        // Only a selection painted over the full width marks a line; other extra selections are
        // passed over.
        if (!s.format.boolProperty(QTextFormat::FullWidthSelection))
            continue;
        result << qMakePair(s.format.background().color().rgb(), s.cursor.blockNumber());
    }
    return result;
}

} // namespace

using FbTestCode::dataPath;

// The findings of a check carry their message type.
Q_DECLARE_METATYPE(QtMsgType)

class TestFbCodeEdit : public QObject
{
    Q_OBJECT

private slots:
    void gutterDigits_data();
    void gutterDigits();
    void gutterPainting();
    void currentLine();
    void zoomLimits_data();
    void zoomLimits();
    void zoomReset();
    void gotoPosition_data();
    void gotoPosition();
    void gotoPositionWrappedLine();
    void gotoPositionFarIntoOneLine();
    void load_data();
    void load();
    void loadNothing();
    void textKeepsEveryCharacter_data();
    void textKeepsEveryCharacter();
    void bindActions();
    void unbindActions();
    void clipboardRule_data();
    void clipboardRule();
    void findOpensDialog();
    void validate_data();
    void validate();
    void validateListsEveryError();
    void validateRefusesExtremeShapes_data();
    void validateRefusesExtremeShapes();
    void validateCorpus_data();
    void validateCorpus();
};

void TestFbCodeEdit::gutterDigits_data()
{
    QTest::addColumn<int>("lineCount");
    QTest::addColumn<int>("digits");

    QTest::newRow("empty document counts as one line") << 0 << 1;
    QTest::newRow("one line") << 1 << 1;
    QTest::newRow("nine lines") << 9 << 1;
    QTest::newRow("ten lines") << 10 << 2;
    QTest::newRow("99 lines") << 99 << 2;
    QTest::newRow("100 lines") << 100 << 3;
    QTest::newRow("1000 lines") << 1000 << 4;
}

void TestFbCodeEdit::gutterDigits()
{
    QFETCH(int, lineCount);
    QFETCH(int, digits);

    FbCodeEdit edit;
    edit.setPlainText(lines(lineCount));
    // The gutter is 3 pixels plus the width of a "9" for each digit of the line count: 100 lines
    // give 3 + 3 times that width.
    const int expected = 3 + digits * edit.fontMetrics().horizontalAdvance(QLatin1Char('9'));
    QCOMPARE(edit.lineNumberAreaWidth(), expected);
    // The text starts right of the gutter, which follows the line count.
    QCOMPARE(edit.viewport()->x() - edit.contentsRect().left(), expected);
}

void TestFbCodeEdit::gutterPainting()
{
    FbCodeEdit edit;
    edit.resize(300, 200);
    // Twelve lines make the gutter two digits wide while the first lines have one-digit numbers,
    // which the last check of this test needs.
    edit.setPlainText(lines(12));
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));

    const QImage image = edit.grab().toImage();
    const int gutter = edit.lineNumberAreaWidth();
    const int x0 = edit.contentsRect().left();
    const int y0 = edit.contentsRect().top();
    int gray = 0, dark = 0;
    // Looks at the top 60 pixel rows of the gutter only. Smoothed edges of the digits that are
    // neither the exact gray nor dark enough count for neither side.
    for (int y = y0; y < y0 + 60; ++y) {
        for (int x = x0; x < x0 + gutter; ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c == QColor(0xc0, 0xc0, 0xc0))
                ++gray;
            else if (qGray(c.rgb()) < 0x80)
                ++dark;
        }
    }
    QVERIFY2(gray > dark, "the gutter is light gray");
    QVERIFY2(dark > 0, "line numbers are drawn in black");
    // The digits sit at the right: the leftmost pixel column stays empty for one-digit
    // numbers in a two-digit gutter.
    for (int y = y0; y < y0 + edit.fontMetrics().height(); ++y)
        QCOMPARE(image.pixelColor(x0, y), QColor(0xc0, 0xc0, 0xc0));
}

void TestFbCodeEdit::currentLine()
{
    FbCodeEdit edit;
    edit.setPlainText(lines(3));
    QTextCursor cursor = edit.textCursor();
    // Two characters into the second line, so that the mark has to come from the line and not from
    // a cursor at its start.
    cursor.setPosition(edit.document()->findBlockByNumber(1).position() + 2);
    edit.setTextCursor(cursor);
    QCOMPARE(marks(edit), (QList<QPair<QRgb, int>>{{currentLineColor.rgb(), 1}}));
    QVERIFY(!edit.extraSelections().first().cursor.hasSelection());

    // A selection does not widen the mark.
    cursor.movePosition(QTextCursor::Down, QTextCursor::KeepAnchor);
    edit.setTextCursor(cursor);
    QCOMPARE(marks(edit), (QList<QPair<QRgb, int>>{{currentLineColor.rgb(), 2}}));
    QVERIFY(!edit.extraSelections().first().cursor.hasSelection());

    edit.setReadOnly(true);
    // The cursor leaves the third line after the switch to read-only, so a mark that still
    // followed it would show up here.
    edit.moveCursor(QTextCursor::Start);
    QVERIFY2(edit.extraSelections().isEmpty(), "a read-only editor shows no current line");
}

void TestFbCodeEdit::zoomLimits_data()
{
    QTest::addColumn<bool>("in");
    QTest::addColumn<int>("steps");
    QTest::addColumn<double>("pointSize");

    QTest::newRow("one step in") << true << 1 << 11.0;
    QTest::newRow("16 steps in stay below the cap") << true << 16 << 10 * std::pow(1.1, 16);
    QTest::newRow("17th step in reaches the cap") << true << 17 << 50.0;
    QTest::newRow("steps past the cap change nothing") << true << 25 << 50.0;
    QTest::newRow("one step out") << false << 1 << 10 / 1.1;
    QTest::newRow("16 steps out stay above the floor") << false << 16 << 10 * std::pow(1.1, -16);
    QTest::newRow("17th step out reaches the floor") << false << 17 << 2.0;
    QTest::newRow("steps past the floor change nothing") << false << 25 << 2.0;
}

void TestFbCodeEdit::zoomLimits()
{
    QFETCH(bool, in);
    QFETCH(int, steps);
    QFETCH(double, pointSize);

    FbCodeEdit edit;
    // The expected sizes are all worked out from 10 points, so the starting size is checked before
    // any step.
    QCOMPARE(edit.font().pointSizeF(), 10.0);
    QCOMPARE(edit.font().family(), QStringLiteral("Monospace"));
    for (int i = 0; i < steps; ++i) {
        if (in)
            edit.zoomIn();
        else
            edit.zoomOut();
    }
    // Repeated steps and std::pow() round differently, hence a tolerance and not an exact
    // comparison.
    QVERIFY2(qAbs(edit.font().pointSizeF() - pointSize) < 1e-6,
             qPrintable(QString::number(edit.font().pointSizeF())));
}

void TestFbCodeEdit::zoomReset()
{
    FbCodeEdit edit;
    const int narrow = edit.lineNumberAreaWidth();
    for (int i = 0; i < 5; ++i)
        edit.zoomIn();
    // Five steps in give about 16.1 points, enough for the gutter to become measurably wider.
    QVERIFY(edit.font().pointSizeF() > 16);
    QVERIFY2(edit.lineNumberAreaWidth() > narrow, "the gutter grows with the font");
    edit.zoomReset();
    QCOMPARE(edit.font().pointSizeF(), 10.0);
    QCOMPARE(edit.lineNumberAreaWidth(), narrow);

    // Back at the floor, zooming in again starts from the floor.
    for (int i = 0; i < 30; ++i)
        edit.zoomOut();
    // The 30 steps out end at 2 points, and one step in must give 2 * 1.1 = 2.2. An editor that
    // counted the steps past the floor would still be stuck at 2.
    edit.zoomIn();
    QVERIFY(qAbs(edit.font().pointSizeF() - 2.2) < 1e-6);
}

// The column is an offset from the start of the line, and the line feed takes one place. In "abc"
// column 5 is offset 4, one past the line feed at offset 3, and so the start of "defgh"; column 7
// is two characters further on.
void TestFbCodeEdit::gotoPosition_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("block");
    QTest::addColumn<int>("positionInBlock");

    // The text is "abc", "defgh", "ij".
    QTest::newRow("first line, first column") << 1 << 1 << 0 << 0;
    QTest::newRow("inside the second line") << 2 << 3 << 1 << 2;
    QTest::newRow("end of a line") << 2 << 6 << 1 << 5;
    QTest::newRow("column past the end goes on to the next line") << 1 << 5 << 1 << 0;
    QTest::newRow("column far past the end") << 1 << 7 << 1 << 2;
    QTest::newRow("no position known") << 0 << 0 << 0 << 0;
    QTest::newRow("line past the end stays on the last line") << 9 << 1 << 2 << 0;
}

void TestFbCodeEdit::gotoPosition()
{
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(int, block);
    QFETCH(int, positionInBlock);

    QWidget window;
    FbCodeEdit *edit = new FbCodeEdit(&window);
    // A second widget holds the focus at first, so that the editor can be seen to take it.
    QLineEdit *other = new QLineEdit(&window);
    other->move(0, 300);
    window.resize(400, 400);
    edit->setPlainText(QStringLiteral("abc\ndefgh\nij"));
    window.show();
    // Only an active window can give a widget the focus, which the check further down waits for.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    QTextCursor start = edit->textCursor();
    // The very end of the text is the target of no row, so each row has to move the cursor to
    // pass.
    start.movePosition(QTextCursor::End);
    edit->setTextCursor(start);

    edit->gotoPosition(line, column);
    const QTextCursor cursor = edit->textCursor();
    QCOMPARE(cursor.blockNumber(), block);
    QCOMPARE(cursor.positionInBlock(), positionInBlock);
    QVERIFY(!cursor.hasSelection());
    QCOMPARE(marks(*edit), (QList<QPair<QRgb, int>>{{errorLineColor.rgb(), block}}));
    // The focus may arrive only once events have been processed, so this waits for it.
    QTRY_VERIFY(edit->hasFocus());

    // The error mark lasts until the cursor moves.
    const bool atStart = edit->textCursor().atStart();
    // Goes to the opposite end, as a move to the place where the cursor already is would change
    // nothing. From the start it lands on block 2, from elsewhere on block 0.
    edit->moveCursor(atStart ? QTextCursor::End : QTextCursor::Start);
    QCOMPARE(marks(*edit), (QList<QPair<QRgb, int>>{{currentLineColor.rgb(), atStart ? 2 : 0}}));
}

void TestFbCodeEdit::gotoPositionWrappedLine()
{
    // A long line wraps on screen, but positions count text lines.
    FbCodeEdit edit;
    edit.resize(200, 300);
    edit.setPlainText(QString(400, QLatin1Char('x')) + QStringLiteral("\n<p>second</p>\nthird"));
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    // Makes sure that the first line really wraps; otherwise counting screen lines and counting
    // text lines would give the same answer.
    QVERIFY(edit.document()->firstBlock().layout()->lineCount() > 1);

    edit.gotoPosition(3, 2);
    QCOMPARE(edit.textCursor().blockNumber(), 2);
    QCOMPARE(edit.textCursor().positionInBlock(), 1);
}

void TestFbCodeEdit::gotoPositionFarIntoOneLine()
{
    // A broken book written on one line: the error lies millions of characters in.
    QString line = QStringLiteral("<p>");
    while (line.size() < 3000000)
        line += QStringLiteral("word ");
    const int length = line.size();
    FbCodeEdit edit;
    edit.resize(400, 300);
    edit.setPlainText(line + QStringLiteral("\nend"));
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));

    edit.gotoPosition(1, length);
    QCOMPARE(edit.textCursor().blockNumber(), 0);
    QCOMPARE(edit.textCursor().positionInBlock(), length - 1);
    // The line feed is at offset length and "end" begins at length + 1. Column length + 3 is
    // offset length + 2, the second character of "end".
    edit.gotoPosition(1, length + 3);
    QCOMPARE(edit.textCursor().blockNumber(), 1);
    QCOMPARE(edit.textCursor().positionInBlock(), 1);
}

// The expected text keeps its XML declaration as written, whatever encoding it names, but a
// byte-order mark is not part of it.
void TestFbCodeEdit::load_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    const QString body = QStringLiteral("<p>Привет, мир</p>");
    const QString utf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body;
    QTest::newRow("UTF-8 declared") << utf8.toUtf8() << utf8;
    QTest::newRow("no declaration is UTF-8") << body.toUtf8() << body;
    QTest::newRow("UTF-8 with byte-order mark")
            << QByteArray("\xef\xbb\xbf") + body.toUtf8() << body;

    const QString cp = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n" + body;
    QTest::newRow("windows-1251 declared")
            << QTextCodec::codecForName("windows-1251")->fromUnicode(cp) << cp;
    const QString koi = "<?xml version='1.0' encoding='KOI8-R'?>\n" + body;
    QTest::newRow("KOI8-R declared") << QTextCodec::codecForName("KOI8-R")->fromUnicode(koi) << koi;
    const QString u16 = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n" + body;
    QByteArray le("\xff\xfe");
    // Writes each UTF-16 unit with its low byte first, as the mark ff fe announces: the letter П,
    // U+041F, becomes 1f 04.
    for (const QChar c : u16) {
        le.append(char(c.unicode() & 0xff));
        le.append(char(c.unicode() >> 8));
    }
    QTest::newRow("UTF-16 little-endian with byte-order mark") << le << u16;
}

void TestFbCodeEdit::load()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);

    FbCodeEdit edit;
    // Text that is already there must be replaced by the loaded text, not added to.
    edit.setPlainText(QStringLiteral("old text"));
    QPointer<QBuffer> buffer = new QBuffer;
    buffer->setData(bytes);
    QVERIFY(buffer->open(QIODevice::ReadOnly));
    QVERIFY(edit.load(buffer));
    // load() takes over the device, which therefore has to be on the heap. It is gone as soon as
    // load() returns, not at some later turn of the event loop.
    QVERIFY2(buffer.isNull(), "the device is deleted");
    QCOMPARE(edit.toPlainText(), text);
}

// Qt's text document uses U+2029 itself to part blocks, and its plain text turns both separators
// into line feeds and a no-break space into a space. The line counts here follow from the line
// feeds alone: a text that ends in one has an empty last line, which counts.
void TestFbCodeEdit::textKeepsEveryCharacter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("lines");

    QTest::newRow("paragraph separator in a paragraph")
            << QString::fromUtf8("<p>a\u2029b</p>\n<p>c</p>") << 2;
    QTest::newRow("line separator in a paragraph") << QString::fromUtf8("<p>a\u2028b</p>") << 1;
    QTest::newRow("both, in an attribute and a comment")
            << QString::fromUtf8("<p id=\"x\u2029\u2028y\"><!--\u2029--></p>\n") << 2;
    QTest::newRow("separator at the start and at the end")
            << QString::fromUtf8("\u2029<p/>\u2029") << 1;
    QTest::newRow("no-break space") << QString::fromUtf8("<p>a\u00a0b</p>") << 1;
}

// What the view is given comes back from text() as it was, while only line feeds make
// lines of the view.
void TestFbCodeEdit::textKeepsEveryCharacter()
{
    QFETCH(QString, text);
    QFETCH(int, lines);

    FbCodeEdit edit;
    edit.setPlainText(text);
    // Read by text() and not by toPlainText(), which does not give these characters back.
    QCOMPARE(edit.text(), text);
    QCOMPARE(edit.blockCount(), lines);
    // Loaded from bytes the same.
    auto *buffer = new QBuffer;
    buffer->setData(text.toUtf8());
    QVERIFY(buffer->open(QIODevice::ReadOnly));
    QVERIFY(edit.load(buffer));
    QCOMPARE(edit.text(), text);
}

// A null device counts as success and leaves the present text alone.
void TestFbCodeEdit::loadNothing()
{
    FbCodeEdit edit;
    edit.setPlainText(QStringLiteral("<p>kept</p>"));
    QVERIFY(edit.load(nullptr));
    QCOMPARE(edit.toPlainText(), QStringLiteral("<p>kept</p>"));
}

void TestFbCodeEdit::bindActions()
{
    QObject owner;
    QMap<int, QAction *> actions;
    for (int key : {actUndo, actRedo, actCut, actCopy, actPaste, actFind, actCheck, actZoomIn,
                    actZoomOut, actZoomReset, actTextBold}) {
        actions[key] = new QAction(QString::number(key), &owner);
        // All actions start disabled, so any that is enabled later was switched on by the editor.
        actions[key]->setEnabled(false);
    }
    actions[actTextBold]->setCheckable(true);

    FbCodeEdit edit;
    for (auto it = actions.cbegin(); it != actions.cend(); ++it)
        edit.setAction(it.key(), it.value());
    QCOMPARE(edit.act(actFind), actions[actFind]);
    // A key for which no action was set gives a null pointer.
    QCOMPARE(edit.act(actImage), nullptr);

    edit.setPlainText(QStringLiteral("<p>one</p>"));
    QToolBar tool;
    // This entry must be gone after binding: the bar is emptied before the editor's own actions
    // are put in.
    tool.addAction(QStringLiteral("left over"));
    edit.connectActions(&tool);

    for (int key : {actFind, actCheck, actZoomIn, actZoomOut, actZoomReset})
        QVERIFY2(actions[key]->isEnabled(), qPrintable(QString::number(key)));
    QVERIFY(!actions[actUndo]->isEnabled());
    QVERIFY(!actions[actRedo]->isEnabled());
    QVERIFY2(!actions[actCut]->isEnabled() && !actions[actCopy]->isEnabled(), "no selection yet");

    QList<QAction *> shown;
    int separators = 0;
    for (QAction *a : tool.actions()) {
        if (a->isSeparator())
            ++separators;
        else
            shown << a;
    }
    QCOMPARE(separators, 3);
    // The order on the bar comes from the editor, not from the order in which the actions were
    // set. Find and check are enabled but have no place on the bar, and neither has the bold
    // action.
    QCOMPARE(shown,
             (QList<QAction *>{actions[actUndo], actions[actRedo], actions[actCut],
                               actions[actCopy], actions[actPaste], actions[actZoomIn],
                               actions[actZoomOut], actions[actZoomReset]}));
    QVERIFY(tool.actions().first()->isSeparator());

    // Typing makes undo available; the action undoes it, then redo comes alive.
    edit.moveCursor(QTextCursor::End);
    edit.insertPlainText(QStringLiteral("x"));
    QVERIFY(actions[actUndo]->isEnabled());
    actions[actUndo]->trigger();
    QCOMPARE(edit.toPlainText(), QStringLiteral("<p>one</p>"));
    QVERIFY(actions[actRedo]->isEnabled());
    actions[actRedo]->trigger();
    QCOMPARE(edit.toPlainText(), QStringLiteral("<p>one</p>x"));

    // A selection enables cut and copy; copy puts it in the clipboard.
    edit.selectAll();
    QVERIFY(actions[actCut]->isEnabled());
    QVERIFY(actions[actCopy]->isEnabled());
    actions[actCopy]->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("<p>one</p>x"));
    actions[actCut]->trigger();
    QCOMPARE(edit.toPlainText(), QString());
    // The clipboard now holds what the cut put there, so the paste brings the same text back.
    actions[actPaste]->trigger();
    QCOMPARE(edit.toPlainText(), QStringLiteral("<p>one</p>x"));

    actions[actZoomIn]->trigger();
    QCOMPARE(edit.font().pointSizeF(), 11.0);
    actions[actZoomReset]->trigger();
    QCOMPARE(edit.font().pointSizeF(), 10.0);
    actions[actZoomOut]->trigger();
    QCOMPARE(edit.font().pointSizeF(), 10 / 1.1);

    // A selection made while the actions were unbound counts when they are bound.
    edit.disconnectActions();
    // No signal about this selection reaches the actions while they are unbound, so binding has to
    // read the state of the editor by itself.
    edit.selectAll();
    edit.connectActions(&tool);
    QVERIFY(actions[actCopy]->isEnabled());
    QVERIFY(actions[actCut]->isEnabled());
    edit.moveCursor(QTextCursor::End);
    QVERIFY(!actions[actCopy]->isEnabled());

    // Binding again does not double the connections: one trigger, one step.
    edit.connectActions(&tool);
    // The font is still at 10 / 1.1 from the zoom out above, so it is reset first. One step then
    // gives 11 points, where a doubled connection would give 12.1.
    actions[actZoomReset]->trigger();
    actions[actZoomIn]->trigger();
    QCOMPARE(edit.font().pointSizeF(), 11.0);
}

// Unlike in the test above, the actions start enabled and the bold one checked, so that the loss
// of both states can be seen.
void TestFbCodeEdit::unbindActions()
{
    QObject owner;
    QMap<int, QAction *> actions;
    for (int key : {actUndo, actCut, actCopy, actPaste, actZoomIn, actTextBold})
        actions[key] = new QAction(QString::number(key), &owner);
    actions[actTextBold]->setCheckable(true);
    actions[actTextBold]->setChecked(true);

    FbCodeEdit edit;
    for (auto it = actions.cbegin(); it != actions.cend(); ++it)
        edit.setAction(it.key(), it.value());
    QToolBar tool;
    edit.connectActions(&tool);
    edit.disconnectActions();
    // Shows that the action did fire, without which an unchanged font size would prove nothing.
    QSignalSpy fired(actions[actZoomIn], &QAction::triggered);

    for (QAction *a : qAsConst(actions))
        QVERIFY2(!a->isEnabled(), qPrintable(a->text()));
    QVERIFY(!actions[actTextBold]->isChecked());

    // Nothing reaches the editor any more...
    actions[actZoomIn]->setEnabled(true);
    actions[actZoomIn]->trigger();
    QCOMPARE(fired.count(), 1);
    QCOMPARE(edit.font().pointSizeF(), 10.0);

    // ...and the hidden editor no longer switches the actions of the view now shown.
    for (QAction *a : qAsConst(actions))
        a->setEnabled(false);
    // The text, the selection and then the clipboard text would switch on undo, copy and paste in
    // turn if the editor were still bound.
    edit.insertPlainText(QStringLiteral("typed"));
    edit.selectAll();
    QVERIFY(!actions[actUndo]->isEnabled());
    QVERIFY(!actions[actCopy]->isEnabled());
    QApplication::clipboard()->setText(QStringLiteral("text"));
    QVERIFY(!actions[actPaste]->isEnabled());
}

// Text on the clipboard enables paste and other data disables it, while an empty clipboard leaves
// the action as it was. That is why the empty case is tried from both states.
void TestFbCodeEdit::clipboardRule_data()
{
    QTest::addColumn<QStringList>("formats"); // empty: the clipboard is cleared
    QTest::addColumn<bool>("enabledBefore");
    QTest::addColumn<bool>("enabledAfter");

    QTest::newRow("text enables paste") << QStringList{"text/plain"} << false << true;
    QTest::newRow("text among other data enables paste")
            << QStringList{"image/png", "text/plain"} << false << true;
    QTest::newRow("data without text disables paste") << QStringList{"image/png"} << true << false;
    QTest::newRow("empty clipboard leaves paste enabled") << QStringList() << true << true;
    QTest::newRow("empty clipboard leaves paste disabled") << QStringList() << false << false;
}

void TestFbCodeEdit::clipboardRule()
{
    QFETCH(QStringList, formats);
    QFETCH(bool, enabledBefore);
    QFETCH(bool, enabledAfter);

    QAction paste(QStringLiteral("paste"));
    FbCodeEdit edit;
    edit.setAction(actPaste, &paste);
    QApplication::clipboard()->clear();
    // Binding works without a tool bar as well.
    edit.connectActions(nullptr);
    // Set after binding, which may itself switch the action according to the clipboard.
    paste.setEnabled(enabledBefore);

    if (formats.isEmpty()) {
        // Gives clear() something to remove. The text may switch paste on, so the starting state
        // is set once more before the clear.
        QApplication::clipboard()->setText(QStringLiteral("something"));
        paste.setEnabled(enabledBefore);
        QApplication::clipboard()->clear();
    } else {
        auto data = new QMimeData;
        // Only the format name matters to the rule; the bytes under image/png are no real picture.
        for (const QString &format : formats)
            data->setData(format, format == QLatin1String("text/plain") ? "words" : "\x89PNG");
        QApplication::clipboard()->setMimeData(data);
    }
    // News of a clipboard change may come through the event loop, so the check keeps trying for a
    // while.
    QTRY_COMPARE(paste.isEnabled(), enabledAfter);
    edit.disconnectActions();
}

void TestFbCodeEdit::findOpensDialog()
{
    FbCodeEdit edit;
    edit.show();
    QPointer<QWidget> seen;
    bool findDialog = false;
    bool ownedByEditor = false;
    // find() does not return while the dialog is open, so the look at it is queued beforehand and
    // runs inside the dialog's own event loop. The results go into variables because a failing
    // QVERIFY here would leave only the lambda, with the dialog still open.
    QTimer::singleShot(0, &edit, [&] {
        seen = QApplication::activeModalWidget();
        findDialog = qobject_cast<FbCodeFindDlg *>(seen.data()) != nullptr;
        ownedByEditor = seen && seen->parentWidget() == &edit;
        // Closing the dialog is what lets find() return; without it the test would hang.
        if (seen)
            seen->close();
    });
    edit.find();
    QVERIFY2(findDialog, "find() runs the find dialog modally");
    QVERIFY(ownedByEditor);
    QVERIFY2(seen.isNull(), "the dialog is gone when find() returns");
}

void TestFbCodeEdit::validate_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("findings"); // the log lines, in order
    QTest::addColumn<int>("line"); // 0: the cursor stays
    QTest::addColumn<int>("column");

    QTest::newRow("valid book") << "valid-book.fb2"
                                << "The document is valid." << QStringList() << 0 << 0;
    const QString lang = QStringLiteral(
            "Element 'lang' is not expected here; expected: 'author', 'book-title'");
    // The log lists the error and the warning about the link, but the status counts errors only,
    // hence "1 error". The cursor goes to the error.
    QTest::newRow("book-title missing")
            << "missing-title.fb2"
            << "1 error: " + lang
            << QStringList{"Line 10, column 7: " + lang,
                           "Line 26, column 47: The link '#n1' leads to no element of the "
                           "document."}
            << 10 << 7;
}

void TestFbCodeEdit::validate()
{
    QFETCH(QString, file);
    QFETCH(QString, status);
    QFETCH(QStringList, findings);
    QFETCH(int, line);
    QFETCH(int, column);

    auto f = new QFile(dataPath(file));
    QVERIFY(f->open(QIODevice::ReadOnly));

    FbCodeEdit edit;
    edit.load(f);
    QTextCursor cursor = edit.textCursor();
    // A place away from the start and from the reported error, so that both a cursor that stays
    // and one that moves can be told.
    cursor.setPosition(edit.document()->findBlockByNumber(2).position() + 1);
    edit.setTextCursor(cursor);
    const auto before = marks(edit);

    // The spy can record an argument of this type only once it is registered at run time.
    qRegisterMetaType<QtMsgType>();
    QSignalSpy spy(&edit, &FbCodeEdit::status);
    QSignalSpy started(&edit, &FbCodeEdit::checkStarted);
    QSignalSpy found(&edit, &FbCodeEdit::checkMessage);
    edit.validate();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first().first().toString(), status);
    QCOMPARE(started.count(), 1);
    QStringList texts;
    // The arguments of checkMessage are the message type, the text, the line and the column, in
    // this order.
    for (const QList<QVariant> &args : qAsConst(found))
        texts.append(args.at(1).toString());
    QCOMPARE(texts, findings);
    // A valid document must leave both the cursor and the line mark as they were.
    if (line == 0) {
        QCOMPARE(edit.textCursor().position(), cursor.position());
        QCOMPARE(marks(edit), before);
        return;
    }
    QCOMPARE(found.first().at(2).toInt(), line);
    QCOMPARE(found.first().at(3).toInt(), column);
    QCOMPARE(found.at(1).at(0).value<QtMsgType>(), QtWarningMsg);
    QCOMPARE(edit.textCursor().blockNumber(), line - 1);
    QCOMPARE(edit.textCursor().positionInBlock(), column - 1);
    QCOMPARE(marks(edit), (QList<QPair<QRgb, int>>{{errorLineColor.rgb(), line - 1}}));
}

void TestFbCodeEdit::validateListsEveryError()
{
    // More errors than the log lists: the rest are counted in one line.
    QString text = QStringLiteral(
            "<?xml version=\"1.0\"?>\n<FictionBook xmlns=\"http://www.gribuser.ru/xml/"
            "fictionbook/2.0\">\n<description><title-info><genre>prose_classic</genre><author>"
            "<nickname>a</nickname></author><book-title>T</book-title><lang>en</lang>"
            "</title-info><document-info><author><nickname>a</nickname></author><date/>"
            "<id>1</id><version>1</version></document-info></description>\n<body><section>\n");
    // Tied to the limit of the handler, so that exactly 5 errors are left over whatever the limit
    // is.
    const int faults = FbSchemaHandler::listLimit + 5;
    for (int i = 0; i < faults; ++i)
        text += QStringLiteral("<p align=\"left\">x</p>\n");
    text += QStringLiteral("</section></body></FictionBook>\n");

    FbCodeEdit edit;
    edit.setPlainText(text);
    qRegisterMetaType<QtMsgType>();
    QSignalSpy spy(&edit, &FbCodeEdit::status);
    QSignalSpy found(&edit, &FbCodeEdit::checkMessage);
    edit.validate();
    // The extra message is the closing one that counts the errors not listed.
    QCOMPARE(found.count(), FbSchemaHandler::listLimit + 1);
    for (int i = 0; i < FbSchemaHandler::listLimit; ++i) {
        QCOMPARE(found.at(i).at(2).toInt(), i + 5);
        QCOMPARE(found.at(i).at(3).toInt(), 1);
    }
    QCOMPARE(found.last().at(1).toString(), QStringLiteral("and 5 more"));
    QCOMPARE(found.last().at(2).toInt(), 0);
    // The status counts all the errors, also those the log leaves out.
    QCOMPARE(spy.first().first().toString(),
             QStringLiteral("%1 errors; first: Element 'p' may not have the attribute 'align'.")
                     .arg(faults));
    QCOMPARE(edit.textCursor().blockNumber(), 4);
}

// Shapes that would keep the validator busy for minutes, with the window waiting, are
// refused at their place, as the reader refuses them; a watchdog, not a timer, guards.
void TestFbCodeEdit::validateRefusesExtremeShapes_data()
{
    QTest::addColumn<QString>("inside");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("message");

    // Just past the limits: the place is the first attribute over the count, the start of
    // the long name.
    QString attributes;
    for (int i = 0; i <= 1000; ++i)
        attributes += QStringLiteral(" a%1=\"1\"").arg(i, 4, 10, QLatin1Char('0'));
    // "<p" takes 2 columns and each attribute 10, a space included, as the number is padded to
    // four digits. The 1,001st begins after 2 + 10000 columns with its space, so its name starts
    // at column 10004.
    QTest::newRow("1,001 attributes") << "<p" + attributes + ">x</p>" << 2 + 1000 * 10 + 2
                                      << "An element has more than 1000 attributes.";
    QTest::newRow("an attribute name of 1,001 characters")
            << "<p " + QString(1001, QLatin1Char('n')) + "=\"1\">x</p>" << 4
            << "A name is longer than 1000 characters.";
}

void TestFbCodeEdit::validateRefusesExtremeShapes()
{
    QFETCH(QString, inside);
    QFETCH(int, column);
    QFETCH(QString, message);

    FbCodeEdit edit;
    edit.setPlainText("<?xml version=\"1.0\"?>\n<FictionBook><body><section>\n" + inside
                      + "</section></body></FictionBook>\n");
    qRegisterMetaType<QtMsgType>();
    QSignalSpy spy(&edit, &FbCodeEdit::status);
    QSignalSpy found(&edit, &FbCodeEdit::checkMessage);
    edit.validate();
    // The refusal is the sole finding: no schema errors are listed beside it, though the root
    // element here has no namespace.
    QCOMPARE(found.count(), 1);
    QCOMPARE(found.first().at(0).value<QtMsgType>(), QtCriticalMsg);
    QCOMPARE(found.first().at(1).toString(),
             QStringLiteral("Line 3, column %1: ").arg(column) + message);
    QCOMPARE(found.first().at(2).toInt(), 3);
    QCOMPARE(found.first().at(3).toInt(), column);
    QCOMPARE(spy.first().first().toString(), message);
    QCOMPARE(edit.textCursor().blockNumber(), 2);
    QCOMPARE(edit.textCursor().positionInBlock(), column - 1);
}

// The expected verdict comes with each corpus book; the editor has to reach the same one.
void TestFbCodeEdit::validateCorpus_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("valid");

    FB_REQUIRE_CORPUS();
    for (const FbCorpusBook &book : FbTest::corpus())
        QTest::newRow(qPrintable(book.name)) << book.path << book.schemaValid;
}

void TestFbCodeEdit::validateCorpus()
{
    QFETCH(QString, path);
    QFETCH(bool, valid);

    // Without the schema in the resources there is nothing to check against, so the row is skipped
    // and not failed.
    if (!QFile::exists(QStringLiteral(":/fb2/FictionBook2.1.xsd")))
        QSKIP("The FictionBook schema is not among the compiled resources.");
    // As shown in the XML view: decoded from the file's own encoding, checked as UTF-8.
    FbCodeEdit edit;
    auto file = new QFile(path);
    QVERIFY(file->open(QIODevice::ReadOnly));
    edit.load(file);
    QSignalSpy spy(&edit, &FbCodeEdit::status);
    edit.validate();
    QCOMPARE(spy.count(), 1);
    const QString message = spy.first().first().toString();
    // Only this exact status counts as valid. Any other, a refusal included, is taken as invalid
    // and shown when the verdicts differ.
    QVERIFY2((message == QLatin1String("The document is valid.")) == valid, qPrintable(message));
}

// Widgets, focus and the clipboard need a full application object, unlike the test of the command
// line.
QTEST_MAIN(TestFbCodeEdit)
#include "tst_fbcodeedit.moc"
