/*
 * Runs one edit command at a caret in a small book, reads the computed style of the text it
 * produced, then saves the book, reads the result into the same page and compares the two styles.
 * Each data row names a caret, a command and the text typed after it. The typed text, or the
 * caret's own text when nothing is typed, is the marker by which styleOf() finds the place before
 * and after the reload. The style of an untouched paragraph is read before the command, so that a
 * command with no visible effect does not pass.
 */
#include "fbtestpage.h"
#include "fbtestsupport.h"
#include "fbtextedit.h"
#include "fbtextpage.h"

#include <QMainWindow>
#include <QWebFrame>
#include <QtTest>

using namespace FbTestPage;

// Elements made by the Insert and Format commands look as they will after the book is
// saved and read again: the same computed style, through the page, for the text typed
// into them.
class TestFbTextStyle : public QObject
{
    Q_OBJECT

private slots:
    void insertedLooksReloaded_data();
    void insertedLooksReloaded();
};

namespace {

// The ids p1, e and v are the carets of the data rows. p0 is the caret of none: its text, "first
// text", gives the style of a plain paragraph to compare with. The letters "Qz" that the rows type
// occur nowhere in this book, so a search for them finds only typed text.
const char *const book
        = "<?xml version='1.0' encoding='UTF-8'?>"
          "<FictionBook xmlns='http://www.gribuser.ru/xml/fictionbook/2.0'"
          " xmlns:l='http://www.w3.org/1999/xlink'>"
          "<description><title-info><genre>prose_classic</genre><author><first-name>Ann</"
          "first-name><last-name>Lee</last-name></author><book-title>Book</book-title>"
          "<lang>en</lang></title-info></description>"
          "<body><section><title><p>One</p></title><epigraph><p id='e'>said</p></epigraph>"
          "<p id='p0'>first text</p><p id='p1'>some plain text</p>"
          "<poem><stanza><v id='v'>verse</v></stanza></poem>"
          "<cite><p id='c'>cited</p></cite></section></body></FictionBook>";

// The computed style of the block boxes around the first text node holding `text`, from
// the innermost out, and the inherited text properties of the text's own element.
const char *const styleScript = R"(
(function (text) {
    var walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT, null, false);
    var node;
    while ((node = walker.nextNode())) {
        if (node.data.indexOf(text) < 0)
            continue;
        var own = node.parentNode;
        var out = [];
        var blockProps = ['display', 'color', 'background-color', 'text-align', 'font-family',
            'font-size', 'font-weight', 'font-style', 'margin-left', 'margin-right',
            'margin-top', 'margin-bottom', 'padding-left', 'border-left-style',
            'border-left-color'];
        var depth = 0;
        for (var block = own; block && block != document.body; block = block.parentNode) {
            var s = getComputedStyle(block);
            if (s.display == 'inline')
                continue;
            blockProps.forEach(function (p) {
                out.push('block ' + depth + ' ' + p + ': ' + s.getPropertyValue(p));
            });
            ++depth;
        }
        var t = getComputedStyle(own);
        ['color', 'font-family', 'font-size', 'font-weight', 'font-style', 'text-decoration',
         'vertical-align'].forEach(function (p) { out.push('text ' + p + ': ' + t.getPropertyValue(p)); });
        return out.join('\n');
    }
    return '';
})
)";

// Gives one "name: value" line per property, so two styles compare as plain strings. The script
// takes the first text node in document order that contains the text, and gives an empty string
// when there is none.
QString styleOf(FbTextPage &page, const QString &text)
{
    // The script is a function in parentheses, so the quoted text appended in its own parentheses
    // calls it, and the value of that call is the result.
    return page.mainFrame()
            ->evaluateJavaScript(QString::fromUtf8(styleScript) + "(" + FbTextEdit::quote(text)
                                 + ")")
            .toString();
}

} // namespace

void TestFbTextStyle::insertedLooksReloaded_data()
{
    QTest::addColumn<QString>("caret"); // the element the caret stands in, at its start
    QTest::addColumn<QString>("command"); // a slot of the page, or a web action's command
    QTest::addColumn<QString>("typed"); // typed after the command; empty: the caret's text

    QTest::newRow("subtitle") << "#p1"
                              << "insertSubtitle"
                              << "Qz";
    QTest::newRow("subtitle, caret in a verse") << "#v"
                                                << "insertSubtitle"
                                                << "Qz";
    // Nothing is typed here, so the marker is the text p1 already has, "some plain text", which
    // the command turns into a subtitle.
    QTest::newRow("make title of later text: a subtitle") << "#p1"
                                                          << "createTitle"
                                                          << "";
    QTest::newRow("text author of an epigraph") << "#e"
                                                << "insertAuthor"
                                                << "Qz";
    QTest::newRow("text author of a poem") << "#v"
                                           << "insertAuthor"
                                           << "Qz";
    QTest::newRow("date of a poem") << "#v"
                                    << "insertDate"
                                    << "Qz";
    QTest::newRow("stanza") << "#v"
                            << "insertStanza"
                            << "Qz";
    QTest::newRow("poem") << "#p1"
                          << "insertPoem"
                          << "Qz";
    QTest::newRow("cite") << "#p1"
                          << "insertCite"
                          << "Qz";
    QTest::newRow("epigraph") << "#p1"
                              << "insertEpigraph"
                              << "Qz";
    QTest::newRow("annotation") << "#p1"
                                << "insertAnnot"
                                << "Qz";
    QTest::newRow("section") << "#p1"
                             << "insertSection"
                             << "Qz";
    // The one row whose result may look like the plain paragraph; the test leaves out that
    // comparison for this command.
    QTest::newRow("simple text: a plain paragraph") << "#p1"
                                                    << "insertText"
                                                    << "Qz";
    // The "exec:" rows go through execCommand() of the view instead of a slot of the page, and the
    // typed letters show the format switched on at the caret.
    QTest::newRow("bold") << "#p1"
                          << "exec:bold"
                          << "Qz";
    QTest::newRow("italic") << "#p1"
                            << "exec:italic"
                            << "Qz";
    QTest::newRow("strikethrough") << "#p1"
                                   << "exec:strikethrough"
                                   << "Qz";
    QTest::newRow("superscript") << "#p1"
                                 << "exec:superscript"
                                 << "Qz";
    QTest::newRow("subscript") << "#p1"
                               << "exec:subscript"
                               << "Qz";
}

void TestFbTextStyle::insertedLooksReloaded()
{
    QFETCH(QString, caret);
    QFETCH(QString, command);
    QFETCH(QString, typed);

    QMainWindow window;
    FbTextEdit *edit = new FbTextEdit(&window, &window);
    window.setCentralWidget(edit);
    FbTextPage &page = *edit->page();
    QVERIFY(readBook(page, book));
    // Read before the command runs, because the selector may no longer find the same element
    // afterwards.
    const QString marker = typed.isEmpty() ? page.doc().findFirst(caret).toPlainText() : typed;
    const QString plain = styleOf(page, QStringLiteral("first text"));
    QVERIFY(placeCaret(page, caret));

    const int steps = page.undoStack()->count();
    // Five characters are cut off, so "exec:bold" runs "bold". A misspelt slot name fails here,
    // since invokeMethod() then returns false.
    if (command.startsWith("exec:"))
        edit->execCommand(command.mid(5), QString());
    else
        QVERIFY(QMetaObject::invokeMethod(&page, command.toLatin1().constData()));
    // Typed where the command left the caret, so the marker ends up in the new element only if the
    // command put the caret there.
    if (!typed.isEmpty())
        edit->execCommand(QStringLiteral("insertText"), typed);
    // Checked after the typing. A slot command must have left the undo stack longer than it was;
    // the "exec:" rows are let through without that.
    QVERIFY(page.undoStack()->count() > steps || command.startsWith("exec:"));

    const QString made = styleOf(page, marker);
    // Without this check a marker missing both now and after the reload would give two equal empty
    // strings, and the last comparison would pass.
    QVERIFY(!made.isEmpty());
    // The command gave the text a style of its own, unlike the plain paragraph.
    if (command != QLatin1String("insertText"))
        QVERIFY2(made != plain, qPrintable(made));

    QString xml;
    int anchor = 0;
    int focus = 0;
    QVERIFY(edit->save(&xml, anchor, focus));
    // The saved text replaces the edited book in the same page, so both styles are computed in the
    // same view and window.
    QVERIFY(readBook(page, xml));
    const QString reloaded = styleOf(page, marker);
    QCOMPARE(made, reloaded);
}

// The test class is declared in a source file with Q_OBJECT, so its generated moc code has to be
// included at the end of that file.
QTEST_MAIN(TestFbTextStyle)
#include "tst_fbtextstyle.moc"
