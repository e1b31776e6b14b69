/*
 * Drives two find dialogs through their own widgets and checks where the selection ends up:
 * FbCodeFindDlg works on an FbCodeEdit, FbTextFindDlg on a QWebView. Form picks the widgets out of
 * a dialog; a test sets text and options there, searches with the button or find(), then reads the
 * editor's cursor or asks the page by script. The two differ at the ends of the text: the code
 * search stops at the last match, the page search wraps round. The last test compares rendered
 * images to see the marks.
 */
#include "fbcodeedit.h"
#include "fbcodefinddlg.h"
#include "fbtextfinddlg.h"

#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QWebFrame>
#include <QWebView>

namespace {

// findChild() returns null for a name or type that is not there, so complete() has to hold before
// the pointers are used. The dialog owns the widgets; a Form must not be used after it is gone.
struct Form
{
    explicit Form(QDialog *dlg)
        : editText(dlg->findChild<QLineEdit *>("editText"))
        , radioUp(dlg->findChild<QRadioButton *>("radioUp"))
        , radioDown(dlg->findChild<QRadioButton *>("radioDown"))
        , checkCase(dlg->findChild<QCheckBox *>("checkCase"))
        , checkHigh(dlg->findChild<QCheckBox *>("checkHigh"))
        , btnFind(dlg->findChild<QPushButton *>("btnFind"))
    { }
    bool complete() const
    {
        return editText && radioUp && radioDown && checkCase && checkHigh && btnFind;
    }

    QLineEdit *editText;
    QRadioButton *radioUp;
    QRadioButton *radioDown;
    QCheckBox *checkCase;
    QCheckBox *checkHigh;
    QPushButton *btnFind;
};

// Where the page's selection starts in its text node, or -1 when nothing is selected.
int selectionStart(QWebView *view)
{
    // A selection made backwards has its focus before its anchor, so the smaller offset is the
    // start in both directions. Offsets count inside one node, which fits a page with a single
    // paragraph.
    const QVariant v = view->page()->mainFrame()->evaluateJavaScript(
            QStringLiteral("(function() { var s = window.getSelection();"
                           " if (s.rangeCount == 0 || s.isCollapsed) return -1;"
                           " return Math.min(s.anchorOffset, s.focusOffset); })()"));
    return v.toInt();
}

QImage render(QWebView *view)
{
    QImage image(view->page()->viewportSize(), QImage::Format_RGB32);
    // A new QImage holds undefined pixels; without the fill, areas the page leaves unpainted could
    // differ between equal renderings.
    image.fill(Qt::white);
    QPainter painter(&image);
    view->page()->mainFrame()->render(&painter);
    return image;
}

// The selection is painted too, so it has to go before two renderings are compared for the marks
// alone.
void clearSelection(QWebView *view)
{
    view->page()->mainFrame()->evaluateJavaScript(
            QStringLiteral("window.getSelection().removeAllRanges()"));
}

} // namespace

// Qt Test runs a slot once for each row of the slot with the same name plus _data.
class TestFbFindDlg : public QObject
{
    Q_OBJECT

private slots:
    void codeForm();
    void codeFind_data();
    void codeFind();
    void codeChangeDirection();
    void textForm();
    void textFind_data();
    void textFind();
    void textMarks();
};

void TestFbFindDlg::codeForm()
{
    FbCodeEdit edit;
    FbCodeFindDlg dlg(&edit);
    Form form(&dlg);
    QVERIFY(form.complete());
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Find"));
    QCOMPARE(form.checkHigh->text(), QStringLiteral("Complete words"));
    QVERIFY(!form.checkHigh->isHidden());
    QVERIFY(form.radioDown->isChecked());
    QVERIFY(!form.checkCase->isChecked());
    QVERIFY(form.btnFind->isDefault());
}

void TestFbFindDlg::codeFind_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("up");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<bool>("wholeWords");
    QTest::addColumn<int>("start");
    QTest::addColumn<QList<int>>("found"); // selection start after each step; -1: none

    // Text: "one Two one two\nnone one"
    QTest::newRow("down in order, stops at the last match")
            << "one" << false << false << false << 0 << QList<int>{0, 8, 17, 21, 21};
    // "one" stands at 0, 8, 17 (inside "none") and 21; with complete words the step from 8 goes to
    // 21.
    QTest::newRow("complete words skip the word inside 'none'")
            << "one" << false << false << true << 0 << QList<int>{0, 8, 21, 21};
    QTest::newRow("up from the end, stops at the first match")
            << "one" << true << false << false << 24 << QList<int>{21, 17, 8, 0, 0};
    QTest::newRow("case ignored") << "two" << false << false << false << 0 << QList<int>{4, 12, 12};
    QTest::newRow("case sensitive") << "Two" << false << true << false << 0 << QList<int>{4, 4};
    QTest::newRow("case sensitive, no such spelling")
            << "TWO" << false << true << false << 2 << QList<int>{-1};
    // The match at 8 begins before the cursor, so the first hit is at 17.
    QTest::newRow("starts at the cursor")
            << "one" << false << false << false << 9 << QList<int>{17};
    QTest::newRow("empty text does nothing")
            << "" << false << false << false << 3 << QList<int>{-1, -1};
    QTest::newRow("no match changes nothing")
            << "zzz" << false << false << false << 5 << QList<int>{-1};
}

void TestFbFindDlg::codeFind()
{
    QFETCH(QString, query);
    QFETCH(bool, up);
    QFETCH(bool, caseSensitive);
    QFETCH(bool, wholeWords);
    QFETCH(int, start);
    QFETCH(QList<int>, found);

    FbCodeEdit edit;
    edit.setPlainText(QStringLiteral("one Two one two\nnone one"));
    QTextCursor cursor = edit.textCursor();
    cursor.setPosition(start);
    edit.setTextCursor(cursor);

    FbCodeFindDlg dlg(&edit);
    Form form(&dlg);
    QVERIFY(form.complete());
    form.editText->setText(query);
    // Unchecking Up changes nothing on a new dialog, which starts with Down checked, so the false
    // rows search down.
    form.radioUp->setChecked(up);
    form.checkCase->setChecked(caseSensitive);
    form.checkHigh->setChecked(wholeWords);

    for (int i = 0; i < found.size(); ++i) {
        form.btnFind->click();
        const QTextCursor c = edit.textCursor();
        // A -1 step expects the cursor still at its first position, so it fits only a row without
        // an earlier hit. A miss after a hit is written as the same start again, as in 21, 21.
        if (found.at(i) < 0) {
            QVERIFY2(!c.hasSelection(), qPrintable(QString::number(i)));
            QCOMPARE(c.position(), start);
            continue;
        }
        QCOMPARE(c.selectionStart(), found.at(i));
        QCOMPARE(c.selectedText().compare(query, Qt::CaseInsensitive), 0);
    }
}

void TestFbFindDlg::codeChangeDirection()
{
    FbCodeEdit edit;
    edit.setPlainText(QStringLiteral("<a/> <a/> <a/>"));
    FbCodeFindDlg dlg(&edit);
    Form form(&dlg);
    form.editText->setText(QStringLiteral("<a/>"));
    // The matches lie at 0, 5 and 10; the fourth search finds nothing and keeps the last one.
    for (int i = 0; i < 4; ++i)
        dlg.find();
    QCOMPARE(edit.textCursor().selectionStart(), 10);
    // The upward search goes on from the start of the selection at 10 and so reaches 5, not 10
    // again.
    form.radioUp->setChecked(true);
    dlg.find();
    QCOMPARE(edit.textCursor().selectionStart(), 5);
    dlg.find();
    QCOMPARE(edit.textCursor().selectionStart(), 0);
}

void TestFbFindDlg::textForm()
{
    QWebView view;
    FbTextFindDlg dlg(&view);
    Form form(&dlg);
    QVERIFY(form.complete());
    QVERIFY2(form.checkHigh->isHidden(), "all matches are marked anyway");
    QVERIFY(form.radioDown->isChecked());
}

void TestFbFindDlg::textFind_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("up");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<QList<int>>("found");

    // Text: "cat dog Cat bird cat"
    QTest::newRow("down wraps to the first occurrence")
            << "cat" << false << false << QList<int>{0, 8, 17, 0, 8};
    // "cat" stands at 0, 8 and 17. With nothing selected, the upward search begins with the last
    // one.
    QTest::newRow("up wraps to the last occurrence")
            << "cat" << true << false << QList<int>{17, 8, 0, 17};
    QTest::newRow("case sensitive") << "Cat" << false << true << QList<int>{8, 8};
    QTest::newRow("empty text does nothing") << "" << false << false << QList<int>{-1};
    QTest::newRow("no match") << "fish" << false << false << QList<int>{-1};
}

void TestFbFindDlg::textFind()
{
    QFETCH(QString, query);
    QFETCH(bool, up);
    QFETCH(bool, caseSensitive);
    QFETCH(QList<int>, found);

    QWebView view;
    // The spy comes before setHtml() so that a load finishing at once is counted; wait() alone
    // would miss a signal already sent.
    QSignalSpy loaded(&view, &QWebView::loadFinished);
    view.setHtml(QStringLiteral("<html><body><p>cat dog Cat bird cat</p></body></html>"));
    QVERIFY(loaded.count() || loaded.wait());

    FbTextFindDlg dlg(&view);
    Form form(&dlg);
    form.editText->setText(query);
    form.radioUp->setChecked(up);
    form.checkCase->setChecked(caseSensitive);
    for (int i = 0; i < found.size(); ++i) {
        form.btnFind->click();
        QCOMPARE(selectionStart(&view), found.at(i));
    }
}

void TestFbFindDlg::textMarks()
{
    QWebView view;
    view.resize(400, 200);
    QSignalSpy loaded(&view, &QWebView::loadFinished);
    view.setHtml(QStringLiteral(
            "<html><body style='font-size: 30px'><p>cat dog cat</p><p>bird cat</p></body></html>"));
    QVERIFY(loaded.count() || loaded.wait());
    const QImage plain = render(&view);

    {
        // The inner block ends the dialog's life before the last comparison, which needs its
        // destructor to have run.
        FbTextFindDlg dlg(&view);
        Form form(&dlg);
        form.editText->setText(QStringLiteral("cat"));
        dlg.find();
        clearSelection(&view);
        const QImage marked = render(&view);
        QVERIFY2(marked != plain, "the occurrences are marked");

        // Further steps keep every mark.
        dlg.find();
        dlg.find();
        clearSelection(&view);
        QCOMPARE(render(&view), marked);
    }
    clearSelection(&view);
    QVERIFY2(render(&view) == plain, "closing the dialog removes the marks");
}

QTEST_MAIN(TestFbFindDlg)
#include "tst_fbfinddlg.moc"
