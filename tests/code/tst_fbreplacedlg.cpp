/*
 * Runs the find and replace dialog against both views it serves: a plain-text code editor and a
 * web page in which the book is edited. Most tests fill in the dialog's widgets through a small
 * helper, call its search or replace methods or click its button, and then compare the text, the
 * selection, the message and the undo history. The pattern and replacement-expansion functions are
 * tested on their own first. Every test builds its own view and dialog, so no state passes from
 * one to the next. The view must hold its text before a search, and the fields must be set before
 * each first call.
 */
#include "fbreplacedlg.h"

#include "fbactions.h"
#include "fbcodeedit.h"
#include "fbtestpage.h"
#include "fbtestsupport.h"
#include "fbtextedit.h"
#include "fbtextpage.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUndoStack>
#include <QWebFrame>
#include <QWebView>

namespace {

// Options of one row, as the user sets them in the dialog.
enum Option { Case = 1, Words = 2, RegExp = 4, Up = 8 };

// The dialog's fields, found by their object names.
struct Form
{
    // findChild gives null for a name or type that doesn't match, so renaming a widget in the
    // dialog breaks this lookup at run time and not at compile time. The pointers belong to the
    // dialog and are valid only as long as it lives.
    explicit Form(FbReplaceDlg *dlg)
        : editFind(dlg->findChild<QLineEdit *>("editFind"))
        , editReplace(dlg->findChild<QLineEdit *>("editReplace"))
        , checkCase(dlg->findChild<QCheckBox *>("checkCase"))
        , checkWords(dlg->findChild<QCheckBox *>("checkWords"))
        , checkRegExp(dlg->findChild<QCheckBox *>("checkRegExp"))
        , radioUp(dlg->findChild<QRadioButton *>("radioUp"))
        , radioDown(dlg->findChild<QRadioButton *>("radioDown"))
        , btnReplaceAll(dlg->findChild<QPushButton *>("btnReplaceAll"))
        , message(dlg->findChild<QLabel *>("message"))
    { }

    // To be checked before the pointers are used; the form() test does it once for the whole
    // suite.
    bool complete() const
    {
        return editFind && editReplace && checkCase && checkWords && checkRegExp && radioUp
                && radioDown && btnReplaceAll && message;
    }

    // Writes every field on each call, so nothing from an earlier call stays set. The options are
    // Option bits combined with |: 6, for example, means whole words with a regular expression,
    // searching down.
    void set(const QString &find, const QString &replacement, int options)
    {
        editFind->setText(find);
        editReplace->setText(replacement);
        checkCase->setChecked(options & Case);
        checkWords->setChecked(options & Words);
        checkRegExp->setChecked(options & RegExp);
        (options & Up ? radioUp : radioDown)->setChecked(true);
    }

    QLineEdit *editFind;
    QLineEdit *editReplace;
    QCheckBox *checkCase;
    QCheckBox *checkWords;
    QCheckBox *checkRegExp;
    QRadioButton *radioUp;
    QRadioButton *radioDown;
    QPushButton *btnReplaceAll;
    QLabel *message;
};

// The exact wording expected both in the dialog's label and in the view's status signal; zero
// gives "0 replacement(s)".
QString replacements(int n)
{
    return n == 1 ? QStringLiteral("1 replacement(s)") : QStringLiteral("%1 replacement(s)").arg(n);
}

// Selects from start to end, leaving the caret at end; equal positions give a bare caret.
void selectCode(FbCodeEdit &edit, int start, int end)
{
    // textCursor() returns a copy, so the moves below have no effect on the editor until
    // setTextCursor() hands the cursor back.
    QTextCursor cursor = edit.textCursor();
    cursor.setPosition(start);
    // KeepAnchor leaves the anchor at start; without it the selection would collapse to a caret at
    // end.
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    edit.setTextCursor(cursor);
}

// A web view showing an editing page, as the text view does.
struct TextView
{
    TextView()
        : page(new FbTextPage(&view))
    {
        view.setPage(page);
    }

    // Gives an empty string both for a caret and for no selection at all, since neither holds
    // text.
    QString selected() const
    {
        return page->mainFrame()
                ->evaluateJavaScript(QStringLiteral("window.getSelection().toString()"))
                .toString();
    }

    // The id of the element around the selection's start.
    QString selectedId() const
    {
        // A match starts in a text node, which has no id, so the loop climbs to the nearest
        // ancestor with one. A match in "one cat" inside the paragraph with id a gives "a". An
        // empty string means no selection, or no id up to the document.
        return page->mainFrame()
                ->evaluateJavaScript(QStringLiteral("(function () { var s = window.getSelection();"
                                                    " if (!s.rangeCount) return '';"
                                                    " var n = s.getRangeAt(0).startContainer;"
                                                    " while (n && !n.id) n = n.parentNode;"
                                                    " return n ? n.id : ''; })()"))
                .toString();
    }

    // Must stay declared before page: members are initialised in this order, and the page is
    // constructed with the address of the view.
    QWebView view;
    FbTextPage *page;
};

// The notes body keeps its own attributes; the description is the head editor's.
const QString textBook = QStringLiteral(
        "<fb:description><fb:title-info><fb:book-title>cat</fb:book-title>"
        "</fb:title-info></fb:description>"
        "<fb:body><fb:section id=\"cat\"><fb:title><p id=\"t\">The cat</p></fb:title>"
        "<p id=\"a\">one cat</p><p id=\"b\">two cat</p><p id=\"c\">three cat</p>"
        "</fb:section></fb:body>");

// Binds a Replace action to the view, triggers it and returns the class of the
// dialog's parent, the dialog being rejected at once; the action must be enabled only
// while it is bound.
template<class View>
QString replaceActionOpensOn(View &view)
{
    QAction replace(QStringLiteral("Replace"), nullptr);
    // Starts disabled so that finding it enabled after connectActions() proves that the view did
    // it.
    replace.setEnabled(false);
    view.setAction(actReplace, &replace);
    view.connectActions(nullptr);
    if (!replace.isEnabled())
        return QStringLiteral("(not enabled)");
    QString shown;
    // Queued before the trigger, because a modal dialog keeps trigger() from returning. The timer
    // then fires inside the dialog's own event loop, where the dialog is the active modal widget.
    QTimer::singleShot(0, &view, [&shown]() {
        if (auto dlg = qobject_cast<FbReplaceDlg *>(QApplication::activeModalWidget())) {
            // metaObject() is virtual, so this is the name of the parent's real class and not that
            // of the pointer's type.
            shown = dlg->parentWidget()->metaObject()->className();
            // Ends the dialog's event loop; without it trigger() would wait for a user.
            dlg->reject();
        }
    });
    replace.trigger();
    view.disconnectActions();
    if (replace.isEnabled())
        return QStringLiteral("(still enabled)");
    // Stays empty if the active modal widget was no replace dialog when the timer fired, so the
    // caller's comparison with a class name fails.
    return shown;
}

} // namespace

// Qt Test runs the private slots in the order of declaration and calls a slot once for each row of
// the slot with the same name and the suffix _data.
class TestFbReplaceDlg : public QObject
{
    Q_OBJECT

private slots:
    void form();
    void pattern_data();
    void pattern();
    void expand_data();
    void expand();

    void wholeWords_data();
    void wholeWords();
    void codeFind_data();
    void codeFind();
    void codeReplace_data();
    void codeReplace();
    void codeReplaceAll_data();
    void codeReplaceAll();
    void codeInvalid_data();
    void codeInvalid();
    void codeActions();

    void textReplaceAll_data();
    void textReplaceAll();
    void textSplitNodes_data();
    void textSplitNodes();
    void textFind_data();
    void textFind();
    void textReplace();
    void textValues_data();
    void textValues();
    void textInvalid_data();
    void textInvalid();
    void textModified();
    void textAction();
    void textReloaded();
    void textCorpus();
};

void TestFbReplaceDlg::form()
{
    FbCodeEdit edit(nullptr);
    FbReplaceDlg dlg(&edit);
    Form form(&dlg);
    // Comes first, since the checks below use the pointers.
    QVERIFY(form.complete());
    // Every run starts afresh: down, every option off.
    QVERIFY(form.radioDown->isChecked());
    QVERIFY(!form.checkCase->isChecked());
    QVERIFY(!form.checkWords->isChecked());
    QVERIFY(!form.checkRegExp->isChecked());
    // The name is passed on as the failure message, so a missing button can be told from the log.
    for (const char *name : {"btnFind", "btnReplace", "btnReplaceAll", "btnClose"})
        QVERIFY2(dlg.findChild<QPushButton *>(name), name);
}

// Each row lists every match in order, so a match too many fails just as one too few does.
void TestFbReplaceDlg::pattern_data()
{
    QTest::addColumn<QString>("find");
    QTest::addColumn<int>("options");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("matches");

    // Read as a regular expression, a.b* would match axbb as well.
    QTest::newRow("plain text keeps regex characters literal")
            << "a.b*" << 0 << "a.b* axbb" << QStringList{"a.b*"};
    QTest::newRow("case off") << "Cat" << 0 << "cat CAT Cat" << QStringList{"cat", "CAT", "Cat"};
    QTest::newRow("case on") << "Cat" << int(Case) << "cat CAT Cat" << QStringList{"Cat"};
    QTest::newRow("case off, cyrillic")
            << QString::fromUtf8("кот") << 0 << QString::fromUtf8("Кот и КОТ")
            << QStringList{QString::fromUtf8("Кот"), QString::fromUtf8("КОТ")};
    QTest::newRow("whole words skip parts of words")
            << "cat" << int(Words) << "cat cats concat (cat)" << QStringList{"cat", "cat"};
    QTest::newRow("whole words: digits are word characters")
            << "cat" << int(Words) << "cat1 1cat cat" << QStringList{"cat"};
    // Differs from the usual \b of regular expressions, which counts the underscore as part of a
    // word and would miss the match in cat_x.
    QTest::newRow("whole words: underscore and hyphen end a word")
            << "cat" << int(Words) << "cat_x y-cat" << QStringList{"cat", "cat"};
    QTest::newRow("whole words, cyrillic")
            << QString::fromUtf8("кот") << int(Words) << QString::fromUtf8("котик кот")
            << QStringList{QString::fromUtf8("кот")};
    QTest::newRow("regular expression")
            << "c[aou]t" << int(RegExp) << "cat cot cut cit" << QStringList{"cat", "cot", "cut"};
    // The word boundaries must enclose the alternation as a whole. Put around a|b without a group,
    // they would bind to one alternative each and also find the a and the b inside "ab".
    QTest::newRow("regular expression, whole words around an alternative")
            << "a|b" << int(RegExp | Words) << "a ab b" << QStringList{"a", "b"};
    // The ^ has to match after each line break, not just at the start of the text. The x of x3
    // follows a space and is left out.
    QTest::newRow("regular expression: lines of a multi-line text")
            << "^x" << int(RegExp) << "x1\nx2 x3" << QStringList{"x", "x"};
}

void TestFbReplaceDlg::pattern()
{
    QFETCH(QString, find);
    QFETCH(int, options);
    QFETCH(QString, text);
    QFETCH(QStringList, matches);

    const QRegularExpression re
            = FbReplaceDlg::pattern(find, options & Case, options & Words, options & RegExp);
    // Checked before matching, so that a bad pattern fails with its own error text and not as a
    // list of missing matches.
    QVERIFY2(re.isValid(), qPrintable(re.errorString()));
    QStringList found;
    for (auto it = re.globalMatch(text); it.hasNext();)
        found << it.next().captured();
    QCOMPARE(found, matches);
}

void TestFbReplaceDlg::expand_data()
{
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<bool>("regExp");
    QTest::addColumn<QString>("result");

    QTest::newRow("captures by backslash") << "(\\w+)-(\\w+)"
                                           << "ab-cd"
                                           << "\\2-\\1" << true << "cd-ab";
    QTest::newRow("captures by dollar") << "(\\w+)-(\\w+)"
                                        << "ab-cd"
                                        << "$2+$1" << true << "cd+ab";
    QTest::newRow("whole match") << "b+"
                                 << "abbc"
                                 << "<\\0>" << true << "<bb>";
    // The pattern has one group, so \5 refers to nothing and expands to nothing instead of staying
    // in the text.
    QTest::newRow("missing group is empty") << "(a)"
                                            << "a"
                                            << "[\\5]" << true << "[]";
    // Without the C++ escapes the replacement is \\1 \$1. The first backslash escapes the second,
    // so the 1 after it is a plain digit and no group reference; likewise \$ leaves a literal $1.
    QTest::newRow("escaped backslash and dollar") << "a"
                                                  << "a"
                                                  << "\\\\1 \\$1" << true << "\\1 $1";
    QTest::newRow("line break and tab") << "a"
                                        << "a"
                                        << "x\\ny\\tz" << true << "x\ny\tz";
    // An unknown escape, a dollar without a digit and a lone backslash at the end all come through
    // unchanged.
    QTest::newRow("other escapes stay") << "a"
                                        << "a"
                                        << "\\q $x \\" << true << "\\q $x \\";
    // With the flag off, neither group references nor \n are interpreted, although the pattern
    // does have a group.
    QTest::newRow("plain replacement taken as it stands") << "(a)"
                                                          << "a"
                                                          << "\\1 $1 \\n"
                                                          << false << "\\1 $1 \\n";
}

void TestFbReplaceDlg::expand()
{
    QFETCH(QString, find);
    QFETCH(QString, text);
    QFETCH(QString, replacement);
    QFETCH(bool, regExp);
    QFETCH(QString, result);

    // Built directly and not through pattern(), so a failure here points to expand() alone.
    const QRegularExpressionMatch match = QRegularExpression(find).match(text);
    QVERIFY(match.hasMatch());
    QCOMPARE(FbReplaceDlg::expand(replacement, match, regExp), result);
}

// The rows hold no positions, because the editor's own search supplies them.
void TestFbReplaceDlg::wholeWords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("word");

    QTest::newRow("spaces and punctuation") << "cat, cat. (cat) cats"
                                            << "cat";
    QTest::newRow("underscore") << "cat_1 _cat cat"
                                << "cat";
    QTest::newRow("digits") << "cat1 2cat cat"
                            << "cat";
    QTest::newRow("hyphen and apostrophe") << "cat-fish cat's o'cat"
                                           << "cat";
    QTest::newRow("cyrillic") << QString::fromUtf8("кот котик скот кот.")
                              << QString::fromUtf8("кот");
    QTest::newRow("accented letters") << QString::fromUtf8("caté écat cat") << "cat";
    QTest::newRow("phrase") << "a cat sat, a cats at"
                            << "a cat";
}

// "Whole words" finds what the XML view's find dialog finds with "Complete words".
void TestFbReplaceDlg::wholeWords()
{
    QFETCH(QString, text);
    QFETCH(QString, word);

    FbCodeEdit edit(nullptr);
    edit.setPlainText(text);
    QList<int> found;
    selectCode(edit, 0, 0);
    // Each successful find() selects its match and the next one goes on from there; at the end of
    // the text it returns false and doesn't wrap, which ends the loop. Case is ignored, as it is
    // in the dialog with only Words set.
    while (edit.find(word, QTextDocument::FindWholeWords))
        found << edit.textCursor().selectionStart();

    FbReplaceDlg dlg(&edit);
    Form(&dlg).set(word, QString(), Words);
    QList<int> ours;
    // The first loop left the cursor on the last match, so the dialog needs a fresh start.
    selectCode(edit, 0, 0);
    while (dlg.findNext())
        ours << edit.textCursor().selectionStart();
    QCOMPARE(ours, found);
    // Two empty lists would compare as equal, so this makes sure that the row tests something.
    QVERIFY(!found.isEmpty());
}

// In the shared text "cat" stands at 3, 14 (as "Cat"), 18 (within "cats") and 30. The start and
// end columns are offsets into that text, with the line breaks counted at 10 and 26.
void TestFbReplaceDlg::codeFind_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("find");
    QTest::addColumn<int>("options");
    QTest::addColumn<int>("from"); // the cursor, before the search
    QTest::addColumn<int>("start"); // the selection after it; -1: unchanged
    QTest::addColumn<int>("end");

    const QString text = QStringLiteral("<p>cat</p>\n<p>Cat cats</p>\n<p>cat</p>");
    QTest::newRow("down from the start") << text << "cat" << 0 << 0 << 3 << 6;
    // Position 4 is inside the first match, which starts before the cursor and is passed over; the
    // next one starts at 14.
    QTest::newRow("down from inside a match") << text << "cat" << 0 << 4 << 14 << 17;
    // The "Cat" at 14 differs in case, so the search goes on to the start of "cats" at 18.
    QTest::newRow("down, case on") << text << "cat" << int(Case) << 4 << 18 << 21;
    QTest::newRow("down, whole words") << text << "cats" << int(Words) << 0 << 18 << 22;
    QTest::newRow("up from the end") << text << "cat" << int(Up) << text.size() << 30 << 33;
    // Going up, a match must lie before the cursor. The one starting right at 14 doesn't count, so
    // 3 to 6 is selected.
    QTest::newRow("up from the second line") << text << "cat" << int(Up) << 14 << 3 << 6;
    QTest::newRow("down past the last: nothing, no wrap") << text << "cat" << 0 << 33 << -1 << -1;
    QTest::newRow("up before the first: nothing") << text << "cat" << int(Up) << 3 << -1 << -1;
    // The match covers the end of the first line, the break at 10 and the start of the second
    // line, so the search can't work line by line.
    QTest::newRow("regex across a line break") << text << "p>\\n<p" << int(RegExp) << 0 << 8 << 13;
    QTest::newRow("no-break space is found as itself")
            << QString::fromUtf8("a\u00a0b a b") << QString::fromUtf8("a\u00a0b") << 0 << 0 << 0
            << 3;
}

void TestFbReplaceDlg::codeFind()
{
    QFETCH(QString, text);
    QFETCH(QString, find);
    QFETCH(int, options);
    QFETCH(int, from);
    QFETCH(int, start);
    QFETCH(int, end);

    FbCodeEdit edit(nullptr);
    edit.setPlainText(text);
    // Read back from the editor instead of using text, since Qt's toPlainText() turns no-break
    // spaces into plain ones and the last row holds one.
    const QString plain = edit.toPlainText();
    selectCode(edit, from, from);
    FbReplaceDlg dlg(&edit);
    Form form(&dlg);
    form.set(find, QString(), options);

    // The return value tells whether a match was selected; -1 in the start column stands for no
    // match.
    QCOMPARE(dlg.findNext(), start >= 0);
    if (start < 0) {
        // After a failed search the caret must be where it was, so the checks below expect an
        // empty selection at from.
        start = end = from;
        QVERIFY(!form.message->text().isEmpty());
    }
    QCOMPARE(edit.textCursor().selectionStart(), start);
    QCOMPARE(edit.textCursor().selectionEnd(), end);
    QCOMPARE(edit.toPlainText(), plain);
}

// replace() returns true only if the current selection was itself a match and has been replaced.
// In both cases it goes on to select the next match in the chosen direction.
void TestFbReplaceDlg::codeReplace_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<int>("options");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selEnd");
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("next"); // the text selected afterwards

    QTest::newRow("selected match is replaced, the next one selected")
            << "x cat y cat"
            << "cat"
            << "dog" << 0 << 2 << 5 << true << "x dog y cat"
            << "cat";
    // The selected x doesn't match, so the text stays as it is and the call acts as a plain
    // search.
    QTest::newRow("selection that is no match: only the next is found")
            << "x cat y cat"
            << "cat"
            << "dog" << 0 << 0 << 1 << false << "x cat y cat"
            << "cat";
    QTest::newRow("a caret is no match") << "x cat y cat"
                                         << "cat"
                                         << "dog" << 0 << 2 << 2 << false << "x cat y cat"
                                         << "cat";
    QTest::newRow("up: replaced, then the one before selected")
            << "cat y cat"
            << "cat"
            << "dog" << int(Up) << 6 << 9 << true << "cat y dog"
            << "cat";
    // The selection 0 to 3 reads "cat" but is followed by an s. The match has to be judged in its
    // surroundings, not from the selected text alone.
    QTest::newRow("part of a word is no whole word")
            << "cats cat"
            << "cat"
            << "dog" << int(Words) << 0 << 3 << false << "cats cat"
            << "cat";
    // Group 1 is a and group 2 is 1, so a=1 becomes 1=a. The next match is only selected, and its
    // text is not yet expanded.
    QTest::newRow("regex capture") << "a=1; b=2"
                                   << "(\\w)=(\\d)"
                                   << "\\2=\\1" << int(RegExp) << 0 << 3 << true << "1=a; b=2"
                                   << "b=2";
    // The search continues behind the inserted text. Otherwise the cat in "cat cat" would be
    // selected, and repeated presses would never come to an end.
    QTest::newRow("replacement holding the find text is not found again")
            << "cat"
            << "cat"
            << "cat cat" << 0 << 0 << 3 << true << "cat cat"
            << "";
}

void TestFbReplaceDlg::codeReplace()
{
    QFETCH(QString, text);
    QFETCH(QString, find);
    QFETCH(QString, replacement);
    QFETCH(int, options);
    QFETCH(int, selStart);
    QFETCH(int, selEnd);
    QFETCH(bool, replaced);
    QFETCH(QString, result);
    QFETCH(QString, next);

    FbCodeEdit edit(nullptr);
    edit.setPlainText(text);
    selectCode(edit, selStart, selEnd);
    FbReplaceDlg dlg(&edit);
    Form(&dlg).set(find, replacement, options);

    QCOMPARE(dlg.replace(), replaced);
    QCOMPARE(edit.toPlainText(), result);
    QCOMPARE(edit.textCursor().selectedText(), next);
    // A replacement must be one undo step: a single undo has to restore the text.
    if (replaced) {
        edit.undo();
        QCOMPARE(edit.toPlainText(), text);
    }
}

// The count is the number of replacements made, which the dialog and the status signal both
// report.
void TestFbReplaceDlg::codeReplaceAll_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<int>("options");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("count");

    QTest::newRow("plain") << "<p>cat</p><p>a cat</p>"
                           << "cat"
                           << "dog" << 0 << "<p>dog</p><p>a dog</p>" << 2;
    QTest::newRow("markup is text in the XML view") << "<p a=\"x\">x</p>"
                                                    << "x"
                                                    << "y" << 0 << "<p a=\"y\">y</p>" << 2;
    QTest::newRow("case off") << "Cat cat CAT"
                              << "cat"
                              << "dog" << 0 << "dog dog dog" << 3;
    QTest::newRow("case on") << "Cat cat CAT"
                             << "cat"
                             << "dog" << int(Case) << "Cat dog CAT" << 1;
    QTest::newRow("whole words") << "cat cats concat cat."
                                 << "cat"
                                 << "dog" << int(Words) << "dog cats concat dog." << 2;
    // The \1 inside the pattern makes the closing tag agree with the opening one, while the
    // replacement uses both notations for its groups. On the second line they are b and 22.
    QTest::newRow("regex with captures")
            << "<a>1</a>\n<b>22</b>"
            << "<(\\w)>(\\d+)</\\1>"
            << "<\\1 n=\"$2\"/>" << int(RegExp) << "<a n=\"1\"/>\n<b n=\"22\"/>" << 2;
    // The ^ matches at three line starts but with zero length, so nothing is inserted and the
    // count stays 0.
    QTest::newRow("empty matches are not replaced") << "a\nb\nc"
                                                    << "^"
                                                    << "> " << int(RegExp) << "a\nb\nc" << 0;
    QTest::newRow("regex: replacement with line breaks") << "a,b"
                                                         << ","
                                                         << "\\n"
                                                         << int(RegExp) << "a\nb" << 1;
    // The pattern is an escaped line break, so the match is the break between two lines, and
    // removing both breaks joins three lines into one.
    QTest::newRow("line breaks removed") << "a\nb\nc"
                                         << "\\n"
                                         << "" << int(RegExp) << "abc" << 2;
    // The inserted text isn't searched again: two matches give two replacements.
    QTest::newRow("replacement holding the find text") << "a a"
                                                       << "a"
                                                       << "aa" << 0 << "aa aa" << 2;
    QTest::newRow("quotes and backslashes as they stand")
            << "x"
            << "x"
            << "\"'\\</script>" << 0 << "\"'\\</script>" << 1;
    // The emoji takes two UTF-16 units in a QString, yet the dot must match it whole; matching
    // half of it would find nothing here.
    QTest::newRow("a character outside the basic plane is one character")
            << QString::fromUtf8("a\U0001F600b") << "a.b"
            << "x" << int(RegExp) << "x" << 1;
    // An unpaired surrogate isn't valid UTF-16, and by default QRegularExpression refuses to match
    // in such a string. The matches on both sides of it must be found all the same, and the
    // surrogate itself kept.
    QTest::newRow("a broken surrogate stays")
            << QString("a") + QChar(0xD800) + "b a"
            << "a"
            << "x" << 0 << QString("x") + QChar(0xD800) + "b x" << 2;
    QTest::newRow("no match") << "abc"
                              << "z"
                              << "y" << 0 << "abc" << 0;
}

void TestFbReplaceDlg::codeReplaceAll()
{
    QFETCH(QString, text);
    QFETCH(QString, find);
    QFETCH(QString, replacement);
    QFETCH(int, options);
    QFETCH(QString, result);
    QFETCH(int, count);

    FbCodeEdit edit(nullptr);
    edit.setPlainText(text);
    // Makes sure that the undo history checked below holds nothing but the replacement.
    edit.document()->clearUndoRedoStacks();
    // The caret stands at the very end, where a search down would find nothing, so the whole text
    // must be covered wherever the caret is.
    selectCode(edit, text.size(), text.size());
    FbReplaceDlg dlg(&edit);
    Form form(&dlg);
    // The direction does not matter to "Replace all".
    form.set(find, replacement, options | Up);
    QSignalSpy status(&edit, &FbCodeEdit::status);

    // Clicks the button instead of calling replaceAll(), which tests its connection and the
    // message as well.
    form.btnReplaceAll->click();
    QCOMPARE(edit.toPlainText(), result);
    QCOMPARE(form.message->text(), replacements(count));
    // One signal for the whole run, also when nothing was replaced, and not one for each match.
    QCOMPARE(status.size(), 1);
    QCOMPARE(status.at(0).at(0).toString(), replacements(count));

    // One undo step takes back every replacement; redo does them all again.
    QCOMPARE(edit.document()->isUndoAvailable(), count > 0);
    if (count) {
        edit.undo();
        QCOMPARE(edit.toPlainText(), text);
        // If the replacements were separate steps, undo would still be available here.
        QVERIFY(!edit.document()->isUndoAvailable());
        edit.redo();
        QCOMPARE(edit.toPlainText(), result);
    }
}

void TestFbReplaceDlg::codeInvalid_data()
{
    QTest::addColumn<QString>("find");
    QTest::addColumn<int>("options");
    QTest::addColumn<bool>("message");

    QTest::newRow("unclosed group") << "(cat" << int(RegExp) << true;
    QTest::newRow("nothing to repeat") << "*cat" << int(RegExp) << true;
    // Wrapped in a group for whole words, cat)( would become (?:cat)(), which is valid. The find
    // text has to be rejected for what it is before anything is put around it.
    QTest::newRow("unclosed group, whole words") << "cat)(" << int(RegExp | Words) << true;
    // An empty find text is no error: nothing happens and no message appears, unlike with a broken
    // expression.
    QTest::newRow("empty find text") << "" << 0 << false;
    QTest::newRow("empty find text, regex") << "" << int(RegExp) << false;
}

void TestFbReplaceDlg::codeInvalid()
{
    QFETCH(QString, find);
    QFETCH(int, options);
    QFETCH(bool, message);

    // Holds the broken expressions as literal text, and "(cat" is selected below. If the dialog
    // fell back to a plain search, it would find and replace them, and the checks would fail.
    const QString text = QStringLiteral("(cat *cat cat)(");
    FbCodeEdit edit(nullptr);
    edit.setPlainText(text);
    edit.document()->clearUndoRedoStacks();
    selectCode(edit, 0, 4);
    FbReplaceDlg dlg(&edit);
    Form form(&dlg);
    form.set(find, QStringLiteral("dog"), options);
    QSignalSpy status(&edit, &FbCodeEdit::status);

    QVERIFY(!dlg.findNext());
    QVERIFY(!dlg.replace());
    QCOMPARE(dlg.replaceAll(), 0);
    QCOMPARE(edit.toPlainText(), text);
    QCOMPARE(edit.textCursor().selectionStart(), 0);
    QCOMPARE(edit.textCursor().selectionEnd(), 4);
    QVERIFY(!edit.document()->isUndoAvailable());
    // Even replaceAll() must stay silent here, although it reports a count of 0 when a valid
    // pattern has no match.
    QVERIFY(status.isEmpty());
    QCOMPARE(!form.message->text().isEmpty(), message);
}

void TestFbReplaceDlg::codeActions()
{
    FbCodeEdit edit(nullptr);
    QCOMPARE(replaceActionOpensOn(edit), QStringLiteral("FbCodeEdit"));
}

// The result column is markup that gets loaded into a second page, so it is written like the body
// and not as the engine would serialise it.
void TestFbReplaceDlg::textReplaceAll_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<int>("options");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("count");

    const QString section = QStringLiteral("<fb:body><fb:section>%1</fb:section></fb:body>");
    QTest::newRow("plain, in title and paragraphs")
            << section.arg("<fb:title><p>A cat</p></fb:title><p>cat and cat</p>") << "cat"
            << "dog" << 0 << section.arg("<fb:title><p>A dog</p></fb:title><p>dog and dog</p>")
            << 3;
    QTest::newRow("text inside strong stays strong")
            << section.arg("<p>a <b>cat</b> b</p>") << "cat"
            << "dog" << 0 << section.arg("<p>a <b>dog</b> b</p>") << 1;
    // Of the many occurrences of cat, only the two in text nodes are replaced; the id, title, href
    // and alt values must come out unchanged.
    QTest::newRow("attributes keep the search text")
            << section.arg("<p id=\"cat\" title=\"cat\">cat <a href=\"#cat\">cat</a></p>"
                           "<img src=\"#cat\" alt=\"cat\">")
            << "cat"
            << "dog" << 0
            << section.arg("<p id=\"cat\" title=\"cat\">dog <a href=\"#cat\">dog</a></p>"
                           "<img src=\"#cat\" alt=\"cat\">")
            << 2;
    QTest::newRow("tag names are no text") << section.arg("<p>section</p>") << "section"
                                           << "part" << 0 << section.arg("<p>part</p>") << 1;
    // The first cat is split between the paragraph and its bold part. Replacing it would need a
    // choice of which formatting to keep, so only the second one is counted.
    QTest::newRow("a match across formatting is skipped")
            << section.arg("<p>ca<b>t</b> cat</p>") << "cat"
            << "dog" << 0 << section.arg("<p>ca<b>t</b> dog</p>") << 1;
    // The word before a note reference, whose number is no part of it.
    const QString note = QStringLiteral("<p>Облонских<a href=\"#n1\" type=\"note\"><sup>1</sup>"
                                        "</a> и Облонский</p>");
    // The group must capture the rest of the word without the 1 of the note. The second match is
    // the other form of the name at the end of the paragraph.
    QTest::newRow("regex: the word right before a note link")
            << section.arg(note) << "Облонск(\\w+)"
            << "ОБЛОНСК\\1" << int(RegExp)
            << section.arg(QString(note).replace("Облонск", "ОБЛОНСК")) << 2;
    // Digits count as word characters elsewhere, so the number of the note would make this no
    // whole word if it were read as part of the text.
    QTest::newRow("whole words: the word right before a note link")
            << section.arg(note) << "Облонских"
            << "X" << int(Words) << section.arg(QString(note).replace("Облонских", "X")) << 1;
    QTest::newRow("regex: the word right after a link")
            << section.arg("<p><a href=\"#n1\">см</a>далее</p>") << "\\w+"
            << "w" << int(RegExp) << section.arg("<p><a href=\"#n1\">w</a>w</p>") << 2;
    // The expression could match "cats" as one word, but a match is confined to one formatting
    // run. So "cat", "s" and "dog" are replaced one by one, which makes three.
    QTest::newRow("regex: the part of a match before formatting")
            << section.arg("<p>cat<i>s</i> dog</p>") << "\\w+"
            << "w" << int(RegExp) << section.arg("<p>w<i>w</i> w</p>") << 3;
    QTest::newRow("no match across paragraphs")
            << section.arg("<p>ca</p><p>t</p>") << "cat"
            << "dog" << 0 << section.arg("<p>ca</p><p>t</p>") << 0;
    // The opposite case to the note link: the s after the bold part does belong to the word, so
    // the bold cat isn't a whole word and only the last one is replaced.
    QTest::newRow("whole words see past formatting")
            << section.arg("<p><b>cat</b>s cat</p>") << "cat"
            << "dog" << int(Words) << section.arg("<p><b>cat</b>s dog</p>") << 1;
    QTest::newRow("case on") << section.arg("<p>Cat cat</p>") << "cat"
                             << "dog" << int(Case) << section.arg("<p>Cat dog</p>") << 1;
    QTest::newRow("case off") << section.arg("<p>Cat cAT</p>") << "cat"
                              << "dog" << 0 << section.arg("<p>dog dog</p>") << 2;
    QTest::newRow("regex with captures")
            << section.arg("<p>Smith, John; Doe, Jane</p>") << "(\\w+), (\\w+)"
            << "$2 \\1" << int(RegExp) << section.arg("<p>John Smith; Jane Doe</p>") << 2;
    // Each paragraph has one match at its start and one at its end, four in all. In the second one
    // the start lies inside the italics, which must not hide it.
    QTest::newRow("regex: a line is a paragraph, formatting included")
            << section.arg("<p>cat cat</p><p><i>cat</i> cat</p>") << "^cat|cat$"
            << "dog" << int(RegExp) << section.arg("<p>dog dog</p><p><i>dog</i> dog</p>") << 4;
    QTest::newRow("the description is left to its editor")
            << "<fb:description><fb:title-info><fb:book-title>cat</fb:book-title>"
               "</fb:title-info></fb:description>"
                    + section.arg("<p>cat</p>")
            << "cat"
            << "dog" << 0
            << "<fb:description><fb:title-info><fb:book-title>cat</fb:book-title>"
               "</fb:title-info></fb:description>"
                    + section.arg("<p>dog</p>")
            << 1;
    QTest::newRow("the notes body is text too") << section.arg("<p>cat</p>")
                    + "<fb:body name=\"notes\"><fb:section id=\"n1\"><p>cat</p></fb:section>"
                      "</fb:body>"
                                                << "cat"
                                                << "dog" << 0
                                                << section.arg("<p>dog</p>")
                    + "<fb:body name=\"notes\"><fb:section id=\"n1\"><p>dog</p></fb:section>"
                      "</fb:body>" << 2;
    // The spaces in the indentation between paragraphs would match too, but only the one within "a
    // b" is counted.
    QTest::newRow("white space between blocks is kept")
            << section.arg("\n  <p>a b</p>\n  <p>c</p>\n") << " "
            << "_" << 0 << section.arg("\n  <p>a_b</p>\n  <p>c</p>\n") << 1;
    // The emptied italic element stays in place, because only text is changed.
    QTest::newRow("text made empty") << section.arg("<p>x<i>cat</i>y</p>") << "cat"
                                     << "" << 0 << section.arg("<p>x<i></i>y</p>") << 1;
    QTest::newRow("no match") << section.arg("<p>cat</p>") << "cow"
                              << "dog" << 0 << section.arg("<p>cat</p>") << 0;
    // Browsers expose elements with an id, and some with a name, as properties of the window, so
    // these could stand in the way of script objects with the same names.
    QTest::newRow("elements named like the page script's objects")
            << section.arg("<p id=\"fbReplace\">cat</p><a name=\"fbReplaceData\">cat</a>") << "cat"
            << "dog" << 0
            << section.arg("<p id=\"fbReplace\">dog</p><a name=\"fbReplaceData\">dog</a>") << 2;
}

void TestFbReplaceDlg::textReplaceAll()
{
    QFETCH(QString, body);
    QFETCH(QString, find);
    QFETCH(QString, replacement);
    QFETCH(int, options);
    QFETCH(QString, result);
    QFETCH(int, count);

    TextView text;
    QVERIFY(FbTestPage::load(*text.page, body));
    // What the engine makes of the expected markup, for comparison.
    TextView expected;
    // Loading the expected markup into a second page puts it through the same parser and
    // serialiser, so the two outer XML strings can be compared directly.
    QVERIFY(FbTestPage::load(*expected.page, result));
    const QString before = text.page->body().toOuterXml();

    FbReplaceDlg dlg(&text.view);
    Form form(&dlg);
    form.set(find, replacement, options);
    QSignalSpy status(text.page, &FbTextPage::status);
    QUndoStack *stack = text.page->undoStack();
    // Taken after loading, so that only steps added by the dialog are counted.
    const int steps = stack->count();

    form.btnReplaceAll->click();
    QCOMPARE(text.page->body().toOuterXml(), expected.page->body().toOuterXml());
    QCOMPARE(form.message->text(), replacements(count));
    QVERIFY(!status.isEmpty());
    // The page may have sent other status messages before, so only the last one is compared.
    QCOMPARE(status.last().at(0).toString(), replacements(count));

    // One step for the whole run, or none if nothing matched.
    QCOMPARE(stack->count(), steps + (count ? 1 : 0));
    if (count) {
        QCOMPARE(stack->undoText(), QStringLiteral("Replace all"));
        FbTestPage::checkUndoRedo(*text.page, before);
    }
}

// Plain text of one paragraph may stand in several text nodes side by side: an edit
// that took an element out of the text (an undone footnote link) leaves the text
// split where the element stood. The words are whole all the same.
void TestFbReplaceDlg::textSplitNodes_data()
{
    QTest::addColumn<QString>("body");
    // The split is always made in the first text node, so the offsets of a row must go down: each
    // has to lie within what the previous split left there.
    QTest::addColumn<QList<int>>("splits"); // where the first text node is split, in turn
    QTest::addColumn<QString>("find");
    QTest::addColumn<int>("options");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("count");

    const QString section = QStringLiteral("<fb:body><fb:section>%1</fb:section></fb:body>");
    // Gives the nodes "Hello wo" and "rld".
    QTest::newRow("word in two text nodes") << section.arg("<p>Hello world</p>") << QList<int>{8}
                                            << "world" << 0 << section.arg("<p>Hello dog</p>") << 1;
    // The split at 9 gives "Hello wor" and "ld", and the one at 7 then cuts the first into "Hello
    // w" and "or", so the word is spread over three nodes.
    QTest::newRow("word in three text nodes")
            << section.arg("<p>Hello world</p>") << QList<int>{9, 7} << "world" << 0
            << section.arg("<p>Hello dog</p>") << 1;
    // The nodes are "cat", " cat c" and "at": the first match ends exactly at a split and the last
    // one runs across the other.
    QTest::newRow("split next to a match, and in another")
            << section.arg("<p>cat cat cat</p>") << QList<int>{9, 3} << "cat" << 0
            << section.arg("<p>dog dog dog</p>") << 3;
    // The nodes are "ca", "ts c" and "at". The s of "cats" must be seen across the split, and the
    // second word is whole only when its two parts are joined.
    QTest::newRow("whole words across the split")
            << section.arg("<p>cats cat</p>") << QList<int>{6, 2} << "cat" << int(Words)
            << section.arg("<p>cats dog</p>") << 1;
    QTest::newRow("regular expression across the split")
            << section.arg("<p>Smith, John</p>") << QList<int>{3} << "(\\w+), (\\w+)" << int(RegExp)
            << section.arg("<p>dog</p>") << 1;
}

void TestFbReplaceDlg::textSplitNodes()
{
    QFETCH(QString, body);
    QFETCH(QList<int>, splits);
    QFETCH(QString, find);
    QFETCH(int, options);
    QFETCH(QString, result);
    QFETCH(int, count);

    TextView text;
    QVERIFY(FbTestPage::load(*text.page, body));
    TextView expected;
    QVERIFY(FbTestPage::load(*expected.page, result));
    for (int offset : splits)
        text.page->mainFrame()->evaluateJavaScript(
                QStringLiteral("document.querySelector('p').firstChild.splitText(%1)").arg(offset));
    // Confirms that the splits took effect; with a single text node the test would pass without
    // trying anything.
    QCOMPARE(text.page->mainFrame()
                     ->evaluateJavaScript(QStringLiteral("document.querySelector('p')"
                                                         ".childNodes.length"))
                     .toInt(),
             splits.size() + 1);
    const QString before = text.page->body().toOuterXml();

    FbReplaceDlg dlg(&text.view);
    Form form(&dlg);
    form.set(find, QStringLiteral("dog"), options);
    // Found as one match, and selected as one.
    QVERIFY(dlg.findNext());
    QVERIFY(!text.selected().isEmpty());

    form.btnReplaceAll->click();
    QCOMPARE(form.message->text(), replacements(count));
    QCOMPARE(text.page->mainFrame()->toPlainText(), expected.page->mainFrame()->toPlainText());
    // Only text nodes changed: the elements are those of the page before.
    QCOMPARE(FbTestPage::bodyShape(*text.page), FbTestPage::bodyShape(*expected.page));
    FbTestPage::checkUndoRedo(*text.page, before);
}

// The rows use the notes of the shared book: the title t is followed by the paragraphs a, b and c,
// each with one match, and the description before them holds one more.
void TestFbReplaceDlg::textFind_data()
{
    QTest::addColumn<QString>("caret"); // the element the caret starts in, at its start
    QTest::addColumn<int>("options");
    QTest::addColumn<QString>("found"); // the element of the selected match; empty: none

    QTest::newRow("down from the title finds the title's match") << "#t" << 0 << "t";
    QTest::newRow("down from the second paragraph") << "#b" << 0 << "b";
    // The caret is at the start of b, so the match within b lies behind it for a search up, and
    // the one in a is the nearest.
    QTest::newRow("up from the second paragraph") << "#b" << int(Up) << "a";
    QTest::newRow("up from the first paragraph finds the title") << "#a" << int(Up) << "t";
    // The book title in the description comes before this caret and does contain cat, so a search
    // through the whole page would find it.
    QTest::newRow("up from the title: nothing, the description is not searched")
            << "#t" << int(Up) << "";
    QTest::newRow("case on: the title's word is not found") << "#t" << int(Case | Up) << "";
}

void TestFbReplaceDlg::textFind()
{
    QFETCH(QString, caret);
    QFETCH(int, options);
    QFETCH(QString, found);

    TextView text;
    // Gives the title a capital C, so its match differs in case from the find text.
    QVERIFY(FbTestPage::load(*text.page, QString(textBook).replace("The cat", "The Cat")));
    QVERIFY(FbTestPage::placeCaret(*text.page, caret, 0));
    FbReplaceDlg dlg(&text.view);
    Form form(&dlg);
    form.set(QStringLiteral("cat"), QString(), options);
    const QString before = text.page->body().toOuterXml();

    QCOMPARE(dlg.findNext(), !found.isEmpty());
    if (found.isEmpty()) {
        QVERIFY(!form.message->text().isEmpty());
        // A failed search leaves no text selected.
        QCOMPARE(text.selected(), QString());
    } else {
        // Lower case on purpose, as the match in the title reads "Cat".
        QCOMPARE(text.selected().toLower(), QStringLiteral("cat"));
        QCOMPARE(text.selectedId(), found);
    }
    // Selecting a match must neither leave marks in the page nor add an undo step.
    QCOMPARE(text.page->body().toOuterXml(), before);
    QCOMPARE(text.page->undoStack()->count(), 0);
}

void TestFbReplaceDlg::textReplace()
{
    TextView text;
    QVERIFY(FbTestPage::load(*text.page, textBook));
    QVERIFY(FbTestPage::placeCaret(*text.page, "#a", 0));
    FbReplaceDlg dlg(&text.view);
    Form(&dlg).set(QStringLiteral("cat"), QStringLiteral("dog"), 0);
    const QString before = text.page->body().toOuterXml();
    // A handle on the live element. Reading the new and the restored text through it further down
    // shows that the paragraph was edited in place and not swapped for a copy.
    const QWebElement b = text.page->doc().findFirst(QStringLiteral("#b"));

    // A caret is no match: the first press only selects the first match after it.
    QVERIFY(!dlg.replace());
    QCOMPARE(text.selectedId(), QStringLiteral("a"));
    QCOMPARE(text.page->body().toOuterXml(), before);

    // Now the selection is a match, so this press replaces it and moves on to paragraph b.
    QVERIFY(dlg.replace());
    QCOMPARE(text.page->doc().findFirst(QStringLiteral("#a")).toPlainText(),
             QStringLiteral("one dog"));
    QCOMPARE(text.selectedId(), QStringLiteral("b"));
    QCOMPARE(text.selected(), QStringLiteral("cat"));
    // Distinct from "Replace all", so the undo menu can tell the two apart.
    QCOMPARE(text.page->undoStack()->undoText(), QStringLiteral("Replace"));

    QVERIFY(dlg.replace());
    QCOMPARE(b.toPlainText(), QStringLiteral("two dog"));
    QCOMPARE(text.selectedId(), QStringLiteral("c"));
    // One undo step for each replacement.
    QCOMPARE(text.page->undoStack()->count(), 2);
    // The latest step goes first, so b is restored while a still reads "one dog"; the second undo
    // restores a.
    text.page->undoStack()->undo();
    QCOMPARE(b.toPlainText(), QStringLiteral("two cat"));
    text.page->undoStack()->undo();
    QCOMPARE(text.page->body().toOuterXml(), before);
}

// Replacement texts that would do harm if they were pasted unescaped into a script or into markup;
// each must appear in the page as the very characters typed.
void TestFbReplaceDlg::textValues_data()
{
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<bool>("regExp");
    QTest::addColumn<QString>("inserted");

    QTest::newRow("quotation marks") << "\"a\" 'b'" << false << "\"a\" 'b'";
    QTest::newRow("backslashes") << "\\\\n \\' \\" << false << "\\\\n \\' \\";
    // Must neither end a script element nor create a new one.
    QTest::newRow("end of a script") << "</script><script>alert(1)</script>" << false
                                     << "</script><script>alert(1)</script>";
    QTest::newRow("markup is text")
            << "<b onclick=\"x()\">&amp;</b>" << false << "<b onclick=\"x()\">&amp;</b>";
    QTest::newRow("script syntax")
            << "\"); fbReplace = null; (\"" << false << "\"); fbReplace = null; (\"";
    // JavaScript long treated U+2028 and U+2029 as line ends, which are not allowed inside a
    // string literal, so passing them to the page unescaped can break the script.
    QTest::newRow("line separators") << QString::fromUtf8("a\u2028b\u2029c") << false
                                     << QString::fromUtf8("a\u2028b\u2029c");
    // The replacement reads \\"\0" without the C++ escapes. It expands to a backslash, a quotation
    // mark, the match and another mark: \"cat".
    QTest::newRow("regex: escaped backslash and quote") << "\\\\\"\\0\"" << true << "\\\"cat\"";
}

void TestFbReplaceDlg::textValues()
{
    QFETCH(QString, replacement);
    QFETCH(bool, regExp);
    QFETCH(QString, inserted);

    TextView text;
    QVERIFY(FbTestPage::load(*text.page,
                             QStringLiteral("<fb:body><fb:section><p id=\"a\">x cat y</p>"
                                            "<p id=\"b\">cat</p></fb:section></fb:body>")));
    // The element structure before the replacement, to show afterwards that no inserted text was
    // parsed as markup.
    const QString shape = FbTestPage::bodyShape(*text.page);
    FbReplaceDlg dlg(&text.view);
    Form(&dlg).set(QStringLiteral("cat"), replacement, regExp ? int(RegExp) : 0);

    QCOMPARE(dlg.replaceAll(), 2);
    QCOMPARE(text.page->doc().findFirst(QStringLiteral("#a")).toPlainText(),
             QStringLiteral("x %1 y").arg(inserted));
    // Nothing the text holds became an element, and the page script still works.
    QCOMPARE(FbTestPage::bodyShape(*text.page), shape);
    text.page->undoStack()->undo();
    QCOMPARE(text.page->doc().findFirst(QStringLiteral("#b")).toPlainText(), QStringLiteral("cat"));
    // The same result a second time shows that undo restored both matches and that the page can
    // still run the replacement.
    QCOMPARE(dlg.replaceAll(), 2);
}

void TestFbReplaceDlg::textInvalid_data()
{
    QTest::addColumn<QString>("find");
    QTest::addColumn<int>("options");
    QTest::addColumn<bool>("message");

    QTest::newRow("unclosed group") << "(cat" << int(RegExp) << true;
    // The find text ends in a single backslash, which escapes nothing and is therefore an error in
    // a regular expression.
    QTest::newRow("bad escape") << "cat\\" << int(RegExp) << true;
    QTest::newRow("empty find text") << "" << 0 << false;
}

void TestFbReplaceDlg::textInvalid()
{
    QFETCH(QString, find);
    QFETCH(int, options);
    QFETCH(bool, message);

    TextView text;
    QVERIFY(FbTestPage::load(*text.page, textBook));
    QVERIFY(FbTestPage::placeCaret(*text.page, "#a", 0));
    const QString before = text.page->body().toOuterXml();
    FbReplaceDlg dlg(&text.view);
    Form form(&dlg);
    form.set(find, QStringLiteral("dog"), options);

    QVERIFY(!dlg.findNext());
    QVERIFY(!dlg.replace());
    QCOMPARE(dlg.replaceAll(), 0);
    // All three calls must leave page and history alone; the caret placed above would otherwise
    // give a search somewhere to start.
    QCOMPARE(text.page->body().toOuterXml(), before);
    QCOMPARE(text.page->undoStack()->count(), 0);
    QCOMPARE(!form.message->text().isEmpty(), message);
}

void TestFbReplaceDlg::textModified()
{
    // Declared before the view that is given its address, so it is destroyed after it.
    QWidget frame;
    FbTextEdit view(&frame, nullptr);
    QVERIFY(FbTestPage::load(*view.page(), textBook));
    // Created after loading, so signals sent while the book was loaded aren't counted.
    QSignalSpy modified(&view, &FbTextEdit::modificationChanged);
    FbReplaceDlg dlg(&view);
    Form(&dlg).set(QStringLiteral("cat"), QStringLiteral("dog"), 0);

    // The title and the three paragraphs; the cat in the description is left out.
    QCOMPARE(dlg.replaceAll(), 4);
    QVERIFY(view.isModified());
    // Four replacements change the state from saved to modified just once, so there is one signal.
    QCOMPARE(modified.size(), 1);
    QCOMPARE(modified.at(0).at(0).toBool(), true);
    // The page's own Undo, which the Edit menu runs, brings the document back to its
    // saved state.
    QVERIFY(view.page()->action(QWebPage::Undo)->isEnabled());
    view.page()->triggerAction(QWebPage::Undo);
    QCOMPARE(view.page()->doc().findFirst(QStringLiteral("#a")).toPlainText(),
             QStringLiteral("one cat"));
    // Follows from undo reaching the state in which the book was loaded, not from a call that
    // resets the flag.
    QVERIFY(!view.isModified());
    QCOMPARE(modified.size(), 2);
    QCOMPARE(modified.at(1).at(0).toBool(), false);
}

void TestFbReplaceDlg::textAction()
{
    QWidget frame;
    FbTextEdit view(&frame, nullptr);
    QCOMPARE(replaceActionOpensOn(view), QStringLiteral("FbTextEdit"));
}

void TestFbReplaceDlg::textReloaded()
{
    TextView text;
    QVERIFY(FbTestPage::load(*text.page, textBook));
    FbReplaceDlg dlg(&text.view);
    // The same dialog is used for both texts, so it must not hold on to anything from the first
    // page content.
    Form(&dlg).set(QStringLiteral("cat"), QStringLiteral("dog"), 0);
    QCOMPARE(dlg.replaceAll(), 4);

    // Another text in the page (as when the XML view hands its text back): the steps of
    // the old text are gone with it, and the new text is replaced and restored alone.
    const QString other = QStringLiteral("<fb:body><fb:section><p>cat</p></fb:section></fb:body>");
    QVERIFY(FbTestPage::load(*text.page, other));
    // Steps kept from the old text would refer to nodes that are no longer in the page.
    QCOMPARE(text.page->undoStack()->count(), 0);
    const QString before = text.page->body().toOuterXml();
    QCOMPARE(dlg.replaceAll(), 1);
    QCOMPARE(text.page->undoStack()->count(), 1);
    FbTestPage::checkUndoRedo(*text.page, before);
}

// Real books: every occurrence of a letter in the bodies is replaced, as one undo step,
// while the description, the elements and their attributes stay as they were.
void TestFbReplaceDlg::textCorpus()
{
    FB_REQUIRE_CORPUS();
    int books = 0;
    int replaced = 0;
    for (const FbCorpusBook &book : FbTest::corpus()) {
        // Limits the run to at most six well-formed UTF-8 books of up to 200000 bytes each, which
        // keeps it short.
        if (!book.xmlWellFormed || book.encoding != QLatin1String("UTF-8")
            || QFileInfo(book.path).size() > 200000 || books == 6)
            continue;
        ++books;
        TextView text;
        QVERIFY2(FbTestPage::readBook(*text.page, QString::fromUtf8(FbTest::readFile(book.path))),
                 qPrintable(book.name));
        // The backslash passes through three layers: four in C++ become two in the script, and one
        // in the selector, where it keeps the colon from starting a pseudo-class. Only bodies
        // directly under the HTML body are taken.
        const QString bodies = QStringLiteral(
                "Array.prototype.map.call(document.querySelectorAll('body > fb\\\\:body'),"
                " function (e) { return e.textContent; }).join('')");
        // Counts in the page's current text at each call, so the same function serves before and
        // after the replacement.
        const auto letters = [&text, &bodies]() {
            return text.page->mainFrame()->evaluateJavaScript(bodies).toString().count(
                    QLatin1Char('e'));
        };
        const auto description = [&text]() {
            // Here the selector goes straight to Qt without a script around it, so two backslashes
            // in C++ are enough.
            return text.page->doc().findFirst(QStringLiteral("fb\\:description")).toOuterXml();
        };
        const int expected = letters();
        const QString head = description();
        const QString shape = FbTestPage::bodyShape(*text.page);
        const QString before = text.page->body().toOuterXml();

        FbReplaceDlg dlg(&text.view);
        // Case is on because count() above tells e from E. The replacement holds no e, so the
        // count must drop to zero, and its quotation mark and backslash test the escaping on real
        // text.
        Form(&dlg).set(QStringLiteral("e"), QStringLiteral("\"\\"), int(Case));
        QCOMPARE(dlg.replaceAll(), expected);
        replaced += expected;
        QCOMPARE(letters(), 0);
        QCOMPARE(description(), head);
        QCOMPARE(FbTestPage::bodyShape(*text.page), shape);
        // A single undo for what may be thousands of replacements.
        text.page->undoStack()->undo();
        QCOMPARE(text.page->body().toOuterXml(), before);
    }
    // Without this the test would pass if the filter let no book through.
    QVERIFY(books > 0);
    QVERIFY(replaced > 0);
}

// Creates a full QApplication, which the widgets and web views need. The moc file is included
// below because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestFbReplaceDlg)
#include "tst_fbreplacedlg.moc"
