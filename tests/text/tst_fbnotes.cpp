/*
 * Runs the footnote functions and the footnote dialog against real web pages, each test building a
 * small book, placing the caret and comparing the markup that results. Tests of the page alone
 * load HTML with fb elements directly; those about saved output read an FB2 book into a text view
 * and look at the bytes it saves. Edits are checked in a fixed order: the state before is
 * recorded, the edit made, the undo stack counted, and then the edit is undone to see that the old
 * state returns. The dialog tests type into a shown window, so they first wait for exposure,
 * loading or focus. Every test makes its own pages, so none depends on what another left behind.
 */
#include "fbnotemarkers.h"
#include "fbnotes.h"

#include "fbnotedlg.h"
#include "fbnoteview.h"
#include "fbstore.h"
#include "fbtestpage.h"
#include "fbtestsupport.h"
#include "fbtextbase.h"
#include "fbtextedit.h"
#include "fbtextelement.h"
#include "fbtextpage.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTimer>
#include <QToolBar>
#include <QUndoStack>
#include <QWebFrame>
#include <QtTest>

using namespace FbTestPage;

namespace {

// Many tests place the caret at offset 5, between "Hello" and the space, and spell out the
// paragraph that follows from it; changing this text breaks their expected strings.
const char *mainBody = "<fb:body><fb:section><p>Hello world</p></fb:section></fb:body>";

// Two notes: the first with a title, the second without one.
const char *twoNotes = "<fb:body name=\"notes\">"
                       "<fb:section id=\"n1\"><fb:title><p>*</p></fb:title><p>Star</p></fb:section>"
                       "<fb:section id=\"n2\"><p>Plain</p></fb:section>"
                       "</fb:body>";

// A small book the reference schema accepts.
const char *validBook
        = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
          "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\""
          " xmlns:l=\"http://www.w3.org/1999/xlink\">"
          "<description><title-info><genre>prose_classic</genre>"
          "<author><first-name>Ann</first-name><last-name>Lee</last-name></author>"
          "<book-title>Notes</book-title><lang>en</lang></title-info>"
          "<document-info><author><nickname>ann</nickname></author><date>2020</date>"
          "<id>quillfold-notes-test</id><version>1.0</version></document-info></description>"
          "<body><section><p>Hello world</p></section></body>"
          "</FictionBook>";

// A page holding `body` as the footnote dialog's text does.
bool loadText(FbTextPage &page, const QString &body)
{
    // The spy exists before setHtml is called, so a load that finishes inside the call is counted
    // too; the wait of up to ten seconds is used only when no signal has come yet.
    QSignalSpy spy(&page, &QWebPage::loadFinished);
    page.mainFrame()->setHtml(QStringLiteral("<body>%1</body>").arg(body), QUrl());
    return !spy.isEmpty() || spy.wait(10000);
}

// Overload for tests that save through a view. Tests holding a bare page call the function of
// FbTestPage directly, hence the qualified name in the body.
bool readBook(FbTextEdit &view, const QString &fb2)
{
    return FbTestPage::readBook(*view.page(), fb2);
}

QByteArray save(FbTextEdit &view)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // A failed save is handed on as an empty array, which saveWritesNote tests for before it looks
    // for any markup.
    if (!view.save(&buffer))
        return QByteArray();
    return buffer.data();
}

// Shows the dialog and waits until its text holds the empty paragraph and has the
// keyboard focus; the text view, or null when that did not happen.
FbTextBase *showForTyping(FbNoteDlg &dialog)
{
    FbTextBase *text = dialog.findChild<FbTextBase *>(QStringLiteral("m_text"));
    dialog.show();
    // The conditions stop at the first failure, so the view is used below only when it was found.
    // The last one polls, because the dialog's text is loaded on its own time and keys typed
    // earlier would meet no paragraph.
    if (!text || !QTest::qWaitForWindowExposed(&dialog) || !QTest::qWaitFor([&] {
            return dialog.text().toInnerXml() == QLatin1String("<p><br></p>");
        }))
        return nullptr;
    text->setFocus();
    // A widget has the focus only once its window is active, which can come after setFocus
    // returns, so this waits instead of asking once.
    return QTest::qWaitFor([text] { return text->hasFocus(); }) ? text : nullptr;
}

} // namespace

// Qt Test runs each test slot once per row of the table filled by the slot of the same name with
// _data added, and once when there is no such slot. A column fetched in a test must match the name
// and type added in its table.
class TestFbNotes : public QObject
{
    Q_OBJECT

private slots:
    void ids_data();
    void ids();
    void freeId_data();
    void freeId();
    void paragraphs_data();
    void paragraphs();
    void insertNew_data();
    void insertNew();
    void insertExisting_data();
    void insertExisting();
    void refused_data();
    void refused();
    void exactOnReaderMarkup_data();
    void exactOnReaderMarkup();
    void userTextStaysText();
    void hoverShowsNewNote();
    void saveWritesNote();
    void renumber_data();
    void renumber();
    void removeUnused_data();
    void removeUnused();
    void makeFromMarkers_data();
    void makeFromMarkers();
    void saveValidates();

    void dialogLayout_data();
    void dialogLayout();
    void dialogCaretInParagraph();
    void dialogKeys_data();
    void dialogKeys();
    void dialogEditsStayInDialog();
    void run_data();
    void run();
};

void TestFbNotes::ids_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("no notes body") << QString::fromLatin1(mainBody) << QStringList();
    QTest::newRow("two notes") << QString::fromLatin1(mainBody) + QLatin1String(twoNotes)
                               << QStringList{"n1", "n2"};
    // Both bodies have sections with ids, but neither body is named "notes", so nothing may be
    // listed.
    QTest::newRow("sections of other bodies are no notes")
            << "<fb:body><fb:section id=\"a\"><p>x</p></fb:section></fb:body>"
               "<fb:body name=\"comments\"><fb:section id=\"c\"><p>x</p></fb:section></fb:body>"
            << QStringList();
    // An empty id counts as no id. The outer section has none, yet the search still goes into it
    // and finds the inner note.
    QTest::newRow("section without id skipped, nested note kept")
            << "<fb:body name=\"notes\"><fb:section><p>x</p>"
               "<fb:section id=\"inner\"><p>y</p></fb:section></fb:section>"
               "<fb:section id=\"\"><p>z</p></fb:section></fb:body>"
            << QStringList{"inner"};
    QTest::newRow("repeated id listed once")
            << "<fb:body name=\"notes\"><fb:section id=\"d\"><p>1</p></fb:section>"
               "<fb:section id=\"d\"><p>2</p></fb:section></fb:body>"
            << QStringList{"d"};
}

void TestFbNotes::ids()
{
    QFETCH(QString, body);
    QFETCH(QStringList, expected);
    FbTextPage page;
    QVERIFY(load(page, body));
    // The lists are compared in order, so the ids must come in the order of the sections on the
    // page.
    QCOMPARE(FbNotes::ids(&page), expected);
}

// The rows fix one rule: the answer is "note" with the lowest number from 1 up that nothing uses
// yet, be it an element, a picture or the target of a link. With note1 and note2 taken it is
// note3; with only note2 taken it is note1.
void TestFbNotes::freeId_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("picture"); // name of a picture in the store, or empty
    QTest::addColumn<QString>("expected");
    QTest::newRow("nothing taken") << QString::fromLatin1(mainBody) << QString() << "note1";
    QTest::newRow("first two taken by notes")
            << "<fb:body name=\"notes\"><fb:section id=\"note1\"><p>x</p></fb:section>"
               "<fb:section id=\"note2\"><p>x</p></fb:section></fb:body>"
            << QString() << "note3";
    QTest::newRow("taken by a paragraph of the text")
            << "<fb:body><fb:section><p id=\"note1\">x</p></fb:section></fb:body>" << QString()
            << "note2";
    QTest::newRow("a gap is used") << "<fb:body name=\"notes\"><fb:section id=\"note2\">"
                                      "<p>x</p></fb:section></fb:body>"
                                   << QString() << "note1";
    // Pictures are named by "#name" references just as notes are, so a note may not take the name
    // of a picture in the store.
    QTest::newRow("taken by a picture") << QString::fromLatin1(mainBody) << "note1"
                                        << "note2";
    // If note1 were given out again here, the link left behind would suddenly lead to the new,
    // unrelated note.
    QTest::newRow("named by a link whose note was deleted")
            << "<fb:body><fb:section><p>See <a href=\"#note1\" type=\"note\">1</a></p>"
               "</fb:section></fb:body>"
            << QString() << "note2";
}

void TestFbNotes::freeId()
{
    QFETCH(QString, body);
    QFETCH(QString, picture);
    QFETCH(QString, expected);
    FbTextPage page;
    // The picture is put into the store before the page gets it, so its name is already taken when
    // the free id is asked for.
    auto store = new FbStore;
    if (!picture.isEmpty())
        store->binary(picture, FbTest::pngImage());
    // The load is done by hand because the row's store has to go in together with the markup.
    // QSignalSpy::wait reports only signals that arrive while it runs, so this counts on the load
    // finishing after html() has returned.
    QSignalSpy spy(&page, &QWebPage::loadFinished);
    page.html(markup(body), store);
    QVERIFY(spy.wait(10000));
    QCOMPARE(FbNotes::freeId(&page), expected);
}

// Each row sets what may stand in the dialog's editor against the markup a note is given. Text and
// the known formatting pass, other elements give their text or nothing, blocks and line breaks end
// a paragraph, and at least one paragraph comes out even for empty input.
void TestFbNotes::paragraphs_data()
{
    QTest::addColumn<QString>("text"); // the dialog text's body
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain paragraph") << "<p>Hello</p>"
                                     << "<p>Hello</p>";
    QTest::newRow("formatting kept") << "<p>a <b>b</b> <i>c</i> <strike>d</strike> <sub>e</sub>"
                                        "<sup>f</sup> <tt>g</tt></p>"
                                     << "<p>a <b>b</b> <i>c</i> <strike>d</strike> <sub>e</sub>"
                                        "<sup>f</sup> <tt>g</tt></p>";
    // Different tags for the same look are brought to one name: strong becomes b, em becomes i and
    // s becomes strike.
    QTest::newRow("other names of formatting") << "<p><strong>x</strong><em>y</em><s>z</s></p>"
                                               << "<p><b>x</b><i>y</i><strike>z</strike></p>";
    QTest::newRow("nested formatting") << "<p><b>a<i>b</i>c</b></p>"
                                       << "<p><b>a<i>b</i>c</b></p>";
    // The inner strong counts as b, which is open already, so it adds its text but no second tag.
    QTest::newRow("formatting inside the same formatting") << "<p><b>a<strong>b</strong></b></p>"
                                                           << "<p><b>ab</b></p>";
    // The id must go along with the rest: copied into the book, it could repeat one that is in use
    // there.
    QTest::newRow("attributes dropped") << "<p class=\"x\" onclick=\"window.ran = 1\" id=\"q\">t "
                                           "<b style=\"color:red\">b</b></p>"
                                        << "<p>t <b>b</b></p>";
    // Unlike scripts and drawings, an unknown element around text still hands that text over. The
    // picture has none, and the space before "end" is kept.
    QTest::newRow("links and pictures give their text only")
            << "<p><a href=\"javascript:window.ran = 1\">link</a><img src=\"#x\"> end</p>"
            << "<p>link end</p>";
    QTest::newRow("scripts and styles give nothing")
            << "<p>a<script>var unused = 1;</script><style>p{color:red}</style>b</p>"
            << "<p>ab</p>";
    QTest::newRow("drawings give nothing") << "<p>a<svg><text>t</text></svg>b</p>"
                                           << "<p>ab</p>";
    // A title has no place inside a note's text, so its paragraph arrives as an ordinary one.
    QTest::newRow("markup pasted from the book") << "<fb:title><p>x</p></fb:title><p>y</p>"
                                                 << "<p>x</p><p>y</p>";
    // Loading turns the entities into plain characters, so the result has to escape them again;
    // otherwise the text would become a script element when the note is put into the page.
    QTest::newRow("markup characters stay text") << "<p>&lt;script&gt; &amp; \"q\"</p>"
                                                 << "<p>&lt;script&gt; &amp; \"q\"</p>";
    QTest::newRow("line break splits the paragraph") << "<p>a<br>b</p>"
                                                     << "<p>a</p><p>b</p>";
    // The first break ends the line "a" and the second ends a line with nothing in it. That line
    // is written as a paragraph holding a br, the same form the untouched editor has.
    QTest::newRow("two line breaks leave an empty line") << "<p>a<br><br>b</p>"
                                                         << "<p>a</p><p><br></p><p>b</p>";
    QTest::newRow("empty paragraph between kept") << "<p>a</p><p><br></p><p>b</p>"
                                                  << "<p>a</p><p><br></p><p>b</p>";
    // Only empty lines at the two ends are cut; the row above shows that one between two texts
    // stays.
    QTest::newRow("empty paragraphs at the ends dropped") << "<p><br></p><p>a</p><p><br></p>"
                                                          << "<p>a</p>";
    QTest::newRow("untouched text gives one empty paragraph") << "<p><br></p>"
                                                              << "<p><br></p>";
    QTest::newRow("nothing at all gives one empty paragraph") << QString() << "<p><br></p>";
    QTest::newRow("loose text becomes a paragraph") << "text <b>bold</b>"
                                                    << "<p>text <b>bold</b></p>";
    QTest::newRow("blocks become paragraphs") << "<div>a</div><h1>b</h1><ul><li>c</li></ul>"
                                              << "<p>a</p><p>b</p><p>c</p>";
    // Formatting open at the break is closed with the first paragraph and opened again in the
    // second, so each paragraph is complete in itself.
    QTest::newRow("formatting goes on in the next line") << "<p><b>a<br>b</b></p>"
                                                         << "<p><b>a</b></p><p><b>b</b></p>";
}

void TestFbNotes::paragraphs()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    FbTextPage source;
    QVERIFY(loadText(source, text));
    QCOMPARE(FbNotes::paragraphs(source.body()), expected);
    // The source is only read.
    QCOMPARE(source.body().toInnerXml().isEmpty(), text.isEmpty());
}

// In a shape, brackets hold the child elements, commas part siblings and # precedes an id. Thus
// section#note1(title(p),p(b),p) is a note with a title and two paragraphs, the first containing
// bold text. Each row ends with that form, because insertNew always supplies the same two
// paragraphs as the note's text.
void TestFbNotes::insertNew_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("caret"); // selector of the caret's element
    QTest::addColumn<int>("offset"); // in its first child node
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("shape"); // of the HTML body afterwards
    QTest::addColumn<QString>("paragraph"); // the caret's paragraph afterwards

    // The caret is in the first body, yet the notes body must come after the second one, at the
    // end of the book.
    QTest::newRow("notes body made after the last body")
            << QString::fromLatin1(mainBody)
                    + "<fb:body><fb:section><p>Second</p>"
                      "</fb:section></fb:body>"
            << "p" << 5 << "Note"
            << "note1"
            << "body(section(p(a))),body(section(p)),body(section#note1(title(p),p(b),p))"
            << "Hello<a href=\"#note1\" type=\"note\">Note</a> world";
    // The ids n1 and n2 do not use up any "note" number, so the new id is note1 although the
    // section comes third.
    QTest::newRow("notes body gets the section at its end")
            << QString::fromLatin1(mainBody) + QLatin1String(twoNotes) << "p" << 11 << "T"
            << "note1"
            << "body(section(p(a))),body(section#n1(title(p),p),section#n2(p),"
               "section#note1(title(p),p(b),p))"
            << "Hello world<a href=\"#note1\" type=\"note\">T</a>";
    // A paragraph of the text has note1 and a note has note2, so the first id free in the whole
    // page is note3.
    QTest::newRow("fresh id skips ids taken anywhere")
            << "<fb:body><fb:section><p id=\"note1\">Hello</p></fb:section></fb:body>"
               "<fb:body name=\"notes\"><fb:section id=\"note2\"><p>x</p></fb:section></fb:body>"
            << "p" << 0 << "T"
            << "note3"
            << "body(section(p#note1(a))),body(section#note2(p),section#note3(title(p),p(b),p))"
            << "<a href=\"#note3\" type=\"note\">T</a>Hello";
    // A title of blanks only counts as empty. Two notes exist already, so the label is 3, while
    // the id is still the first free one, note1.
    QTest::newRow("empty title numbers the note")
            << QString::fromLatin1(mainBody) + QLatin1String(twoNotes) << "p" << 5 << "  "
            << "note1"
            << "body(section(p(a))),body(section#n1(title(p),p),section#n2(p),"
               "section#note1(title(p),p(b),p))"
            << "Hello<a href=\"#note1\" type=\"note\">3</a> world";
    // A link cannot stand inside another link, so with the caret after "the" the new one goes
    // behind the whole old link and does not split it.
    QTest::newRow("caret in a link: after the link")
            << "<fb:body><fb:section><p>See <a href=\"http://example.org/\">the site</a> now</p>"
               "</fb:section></fb:body>"
            << "a" << 3 << "T"
            << "note1"
            << "body(section(p(a,a))),body(section#note1(title(p),p(b),p))"
            << "See <a href=\"http://example.org/\">the site</a>"
               "<a href=\"#note1\" type=\"note\">T</a> now";
    // Offset 4 is the end of "bold", so the link lands inside the b element and its paragraph is
    // one level further up.
    QTest::newRow("caret in formatting: inside it")
            << "<fb:body><fb:section><p>Very <b>bold</b></p></fb:section></fb:body>"
            << "b" << 4 << "T"
            << "note1"
            << "body(section(p(b(a)))),body(section#note1(title(p),p(b),p))"
            << "Very <b>bold<a href=\"#note1\" type=\"note\">T</a></b>";
    // With no body to follow, the notes body becomes the last child of the page's own body
    // element.
    QTest::newRow("book without body: notes body at the end")
            << "<fb:section><p>About</p></fb:section>"
            << "p" << 5 << "T"
            << "note1"
            << "section(p(a)),body(section#note1(title(p),p(b),p))"
            << "About<a href=\"#note1\" type=\"note\">T</a>";
}

void TestFbNotes::insertNew()
{
    QFETCH(QString, body);
    QFETCH(QString, caret);
    QFETCH(int, offset);
    QFETCH(QString, title);
    QFETCH(QString, id);
    QFETCH(QString, shape);
    QFETCH(QString, paragraph);

    FbTextPage page;
    QVERIFY(load(page, body));
    FbTextPage source;
    QVERIFY(loadText(source, QStringLiteral("<p>First <b>line</b></p><p>Second</p>")));
    QVERIFY(placeCaret(page, caret, offset));
    QVERIFY(FbNotes::canInsert(&page));
    const QString before = page.body().toOuterXml();
    // The count is taken before the edit and compared with one more afterwards, so the check does
    // not assume that the stack was empty.
    const int steps = page.undoStack()->count();

    QCOMPARE(FbNotes::insert(&page, QString(), title, source.body()), id);
    QCOMPARE(bodyShape(page), shape);
    const FbTextElement link = page.body().findFirst(QStringLiteral("a[type=note]"));
    // The link is either directly in the paragraph or inside one formatting element, as in the row
    // with the bold text; deeper nesting would need a longer climb.
    QCOMPARE(link.parent().tagName() == QLatin1String("P") ? link.parent().toInnerXml()
                                                           : link.parent().parent().toInnerXml(),
             paragraph);

    // For a new note both the notes body and the section in it are the last children, whichever of
    // the rows is run.
    const FbTextElement notes = page.body().lastChild();
    QCOMPARE(notes.attribute(QStringLiteral("name")), QStringLiteral("notes"));
    const FbTextElement note = notes.lastChild();
    QCOMPARE(note.attribute(QStringLiteral("id")), id);
    // The expected title is taken from the link's own text, which ties the two together: with an
    // empty title both must show the same number, 3 in that row.
    QCOMPARE(note.toInnerXml(),
             QStringLiteral("<fb:title><p>%1</p></fb:title><p>First <b>line</b></p><p>Second</p>")
                     .arg(link.toPlainText()));

    // One undo step, named for the edit.
    QCOMPARE(page.undoStack()->count(), steps + 1);
    QCOMPARE(page.undoStack()->undoText(), QStringLiteral("Insert footnote"));
    checkUndoRedo(page, before);

    // Right after the insertion typing goes on behind the link, not inside it.
    page.undoStack()->undo();
    // With the insertion undone, its id is free again and the same call must return the same one.
    // The caret is placed afresh, so nothing depends on where undo left it.
    QVERIFY(placeCaret(page, caret, offset));
    QCOMPARE(FbNotes::insert(&page, QString(), title, source.body()), id);
    const FbTextElement again = page.body().findFirst(QStringLiteral("a[type=note]"));
    // The label is kept to show that typing leaves it alone: the plus sign must stand directly
    // behind the link's closing tag, not become part of the label.
    const QString label = again.toPlainText();
    page.mainFrame()->evaluateJavaScript(
            QStringLiteral("document.execCommand('insertText', false, '+')"));
    QCOMPARE(again.toPlainText(), label);
    const FbTextElement block = again.parent().tagName() == QLatin1String("P")
            ? again.parent()
            : again.parent().parent();
    QVERIFY2(block.toInnerXml().contains(again.toOuterXml() + QLatin1Char('+')),
             qPrintable(block.toInnerXml()));
}

void TestFbNotes::insertExisting_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("paragraph");
    QTest::newRow("title given") << "n2"
                                 << "see"
                                 << "Hello<a href=\"#n2\" type=\"note\">see</a> world";
    // The title "*" wins over the note's position, which would have given 1. The next row has no
    // title to take, so there the position, 2, is used.
    QTest::newRow("empty title: the note's own title")
            << "n1" << QString() << "Hello<a href=\"#n1\" type=\"note\">*</a> world";
    QTest::newRow("empty title, untitled note: its number")
            << "n2" << QString() << "Hello<a href=\"#n2\" type=\"note\">2</a> world";
}

void TestFbNotes::insertExisting()
{
    QFETCH(QString, key);
    QFETCH(QString, title);
    QFETCH(QString, paragraph);
    FbTextPage page;
    QVERIFY(load(page, QLatin1String(mainBody) + QLatin1String(twoNotes)));
    FbTextPage source;
    // This text must not reach the book: for an existing note only the link is inserted, which the
    // unchanged notes body confirms below.
    QVERIFY(loadText(source, QStringLiteral("<p>Not used</p>")));
    QVERIFY(placeCaret(page, QStringLiteral("p"), 5));
    const QString before = page.body().toOuterXml();
    const QString notesBefore = page.body().lastChild().toOuterXml();

    // On success the id of the note linked to is returned, here the very key passed in.
    QCOMPARE(FbNotes::insert(&page, key, title, source.body()), key);
    QCOMPARE(page.body().findFirst(QStringLiteral("p")).toInnerXml(), paragraph);
    QCOMPARE(page.body().lastChild().toOuterXml(), notesBefore);
    // A freshly loaded page has nothing on its undo stack, so the 1 is the insertion itself.
    QCOMPARE(page.undoStack()->count(), 1);
    checkUndoRedo(page, before);
}

void TestFbNotes::refused_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("caret"); // empty: no selection at all
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("message");
    // The text is fetched from FbNotes and not spelled out, since refused() compares with it to
    // decide whether the caret or the key is at fault.
    const QString place = FbNotes::noPlaceText();
    QTest::newRow("no selection") << QString::fromLatin1(mainBody) << QString() << QString()
                                  << place;
    // "Loose" is the first child of the section itself, so the caret is in the book's text but in
    // no paragraph. The colon of the tag name has to be escaped in a selector.
    QTest::newRow("caret in text outside paragraphs")
            << "<fb:body><fb:section>Loose<p>Hello</p></fb:section></fb:body>"
            << "fb\\:section" << QString() << place;
    QTest::newRow("unknown note") << QString::fromLatin1(mainBody) + QLatin1String(twoNotes) << "p"
                                  << "n3"
                                  << "The book has no footnote \"n3\".";
    // The section exists and has that id, but it is in the main text, so it cannot serve as a
    // footnote.
    QTest::newRow("id of something that is no note")
            << "<fb:body><fb:section id=\"s\"><p>Hello</p></fb:section></fb:body>"
            << "p"
            << "s"
            << "The book has no footnote \"s\".";
}

void TestFbNotes::refused()
{
    QFETCH(QString, body);
    QFETCH(QString, caret);
    QFETCH(QString, key);
    QFETCH(QString, message);
    FbTextPage page;
    QVERIFY(load(page, body));
    if (caret.isEmpty())
        page.mainFrame()->evaluateJavaScript(
                QStringLiteral("window.getSelection().removeAllRanges()"));
    else
        QVERIFY(placeCaret(page, caret, 1));
    // canInsert looks only at the caret. For a wrong key the caret is fine, so it must answer yes
    // and the refusal comes from insert alone.
    QCOMPARE(FbNotes::canInsert(&page), message != FbNotes::noPlaceText());
    const QString before = page.body().toOuterXml();

    // Announced before the call, the warning is kept out of the log, and Qt Test fails the test if
    // exactly this message does not arrive.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(message));
    // A refused insertion returns an empty string, and the next two checks make sure it left
    // neither changed markup nor an undo step.
    QCOMPARE(FbNotes::insert(&page, key, QStringLiteral("T"), QWebElement()), QString());
    QCOMPARE(page.body().toOuterXml(), before);
    QCOMPARE(page.undoStack()->count(), 0);
}

// The rows cover the three sizes of the edit: a whole notes body added, one section added to an
// existing body, and a link alone.
void TestFbNotes::exactOnReaderMarkup_data()
{
    QTest::addColumn<QString>("notes"); // FB2 notes body of the book, or empty
    QTest::addColumn<QString>("key");
    QTest::newRow("new notes body") << QString() << QString();
    QTest::newRow("new note in the notes body")
            << "<body name=\"notes\"><section id=\"a\"><p>A</p></section></body>" << QString();
    QTest::newRow("link to an existing note")
            << "<body name=\"notes\"><section id=\"a\"><p>A</p></section></body>"
            << "a";
}

// The reader indents its markup: white space stands between the blocks, and undo and
// redo must put every element back among it exactly.
void TestFbNotes::exactOnReaderMarkup()
{
    QFETCH(QString, notes);
    QFETCH(QString, key);
    FbTextPage page;
    QString book = QString::fromLatin1(validBook);
    // The row's notes body goes just before the closing tag, so it follows the main body; an empty
    // string leaves the book as it is.
    book.replace(QLatin1String("</FictionBook>"), notes + QLatin1String("</FictionBook>"));
    QVERIFY(readBook(page, book));
    QVERIFY(placeCaret(page, QStringLiteral("fb\\:body > fb\\:section > p"), 5));
    const QString before = page.body().toOuterXml();
    QVERIFY(!FbNotes::insert(&page, key, QStringLiteral("T"), QWebElement()).isEmpty());
    // Without this, an insertion that did nothing would pass the undo check below without proving
    // anything.
    QVERIFY(page.body().toOuterXml() != before);
    checkUndoRedo(page, before);
}

// Script handlers are put into the note's text and into its title. Neither may arrive as elements
// or attributes: the title must appear letter by letter, and of the text only the words stay.
void TestFbNotes::userTextStaysText()
{
    FbTextPage page;
    QVERIFY(load(page, QLatin1String(mainBody)));
    FbTextPage source;
    QVERIFY(loadText(source,
                     QStringLiteral("<p>x<img src=\"#nothing\" onerror=\"window.ran = 1\">"
                                    "<a href=\"javascript:window.ran = 2\">y</a></p>")));
    QVERIFY(placeCaret(page, QStringLiteral("p"), 0));
    // The quotes and the closing paragraph tag are there to break the surrounding markup if the
    // title were ever pasted in without escaping.
    const QString title = QStringLiteral("<img src=x onerror=\"window.ran = 3\">'\"</p>");
    QCOMPARE(FbNotes::insert(&page, QString(), title, source.body()), QStringLiteral("note1"));

    const FbTextElement link = page.body().findFirst(QStringLiteral("a[type=note]"));
    QCOMPARE(link.toPlainText(), title);
    QCOMPARE(page.body().findFirst(QStringLiteral("#note1 > fb\\:title > p")).toPlainText(), title);
    QCOMPARE(page.body().findAll(QStringLiteral("img")).count(), 0);
    // The one link left is the reference just inserted; the one in the note's text has given only
    // its "y".
    QCOMPARE(page.body().findAll(QStringLiteral("a")).count(), 1);
    QCOMPARE(page.body().findAll(QStringLiteral("[onerror]")).count(), 0);
    // An image reports a failed load later, from the event loop, so the test gives such a handler
    // time to run. A variable that was never set comes back as an invalid value.
    QTest::qWait(50);
    QVERIFY(!page.mainFrame()->evaluateJavaScript(QStringLiteral("window.ran")).isValid());
}

void TestFbNotes::hoverShowsNewNote()
{
    FbTextEdit view(nullptr, nullptr);
    QVERIFY(load(*view.page(), QLatin1String(mainBody)));
    FbTextPage source;
    QVERIFY(loadText(source, QStringLiteral("<p>Shown at once</p>")));
    QVERIFY(placeCaret(*view.page(), QStringLiteral("p"), 5));
    QCOMPARE(FbNotes::insert(view.page(), QString(), QStringLiteral("T"), source.body()),
             QStringLiteral("note1"));

    // The signal is emitted directly, which spares the test from moving a mouse over the link. The
    // note did not exist when the page was loaded, so the preview has to take it from the page as
    // it is now.
    emit view.page()->linkHovered(QStringLiteral("#note1"), QString(), QString());
    FbNoteView *preview = view.noteView();
    QTRY_VERIFY(
            preview->page()->mainFrame()->toPlainText().contains(QLatin1String("Shown at once")));
}

namespace {

// A book with the text `text` (in one section) and the notes body `notes`.
QString notesBook(const QString &text, const QString &notes)
{
    QString book = QLatin1String(validBook);
    // The searched text must match the body in validBook exactly, or nothing is replaced and the
    // plain book is read. Both parts go into one arg call, so a "%2" within the text would not be
    // filled in a second time.
    book.replace(QStringLiteral("<body><section><p>Hello world</p></section></body>"),
                 QStringLiteral("<body><section>%1</section></body>%2").arg(text, notes));
    return book;
}

// The saved bodies: the description's document-info follows the save of a changed book,
// whatever the change.
QByteArray bodies(const QByteArray &saved)
{
    return saved.mid(saved.indexOf("<body"));
}

// Drops white space that stands between two tags, so expected pieces can be written without the
// saved indentation. A lone space between two inline elements is lost as well, which is why the
// rows keep letters between their links.
QString compact(const QByteArray &saved)
{
    return QString::fromUtf8(saved).replace(QRegularExpression(QStringLiteral(">\\s+<")),
                                            QStringLiteral("><"));
}

// Checks that the view saves every piece of `expected`, that the edit was one step, and
// that its undo gives back the bodies saved `before`; leaves the edit undone.
void verifyOneStep(FbTextEdit &view, const QByteArray &before, const QStringList &expected)
{
    // The save is taken before the undo below, while the edit is still in place.
    const QString saved = compact(save(view));
    for (const QString &piece : expected)
        QVERIFY2(saved.contains(piece), qPrintable(piece + QStringLiteral("\nin\n") + saved));
    QUndoStack *stack = view.page()->undoStack();
    // Counts on the caller having made a single edit since the book was read; any earlier step
    // would make this fail.
    QCOMPARE(stack->count(), 1);
    stack->undo();
    QCOMPARE(bodies(save(view)), bodies(before));
}

} // namespace

void TestFbNotes::renumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("notes");
    QTest::addColumn<bool>("ids");
    QTest::addColumn<QStringList>("expected"); // pieces of the saved book

    // The titles 7 and 3 are out of order and the third note has none, so a title that was not
    // renewed is easy to tell from the expected 1, 2 and 3.
    const QString notes = QStringLiteral(
            "<body name=\"notes\"><section id=\"a\"><title><p>7</p></title><p>A</p></section>"
            "<section id=\"b\"><title><p>3</p></title><p>B</p></section>"
            "<section id=\"c\"><p>C</p></section></body>");
    // The first link goes to b, which becomes 1, then a becomes 2; c has no link and follows as 3,
    // gaining a title. The sections move into that order. The third link leads to b again and so
    // repeats 1, and the square brackets around the numbers stay.
    QTest::newRow("order of first reference, titles and link numbers follow")
            << "<p>x<a l:href=\"#b\" type=\"note\">[3]</a> y<a l:href=\"#a\" type=\"note\">[7]</a>"
               " z<a l:href=\"#b\" type=\"note\">[3]</a></p>"
            << notes << false
            << QStringList { "<p>x<a l:href=\"#b\" type=\"note\">[1]</a> y<a l:href=\"#a\" type=\"note\">[2]</a> "
                             "z<a l:href=\"#b\" type=\"note\">[1]</a></p>",
                             "<section id=\"b\"><title><p>1</p></title><p>B</p></section>"
                             "<section id=\"a\"><title><p>2</p></title><p>A</p></section>"
                             "<section id=\"c\"><title><p>3</p></title><p>C</p></section>" };
    // The links name c first and a second, and the plain link counts as a reference too, so c
    // becomes n1, a n2 and the unused b n3. Their texts "*" and "see" are no numbers and stay,
    // while the targets follow the new ids.
    QTest::newRow("ids renamed, links following")
            << "<p>x<a l:href=\"#c\" type=\"note\">*</a> and <a l:href=\"#a\">see</a></p>" << notes << true
            << QStringList { "<p>x<a l:href=\"#n1\" type=\"note\">*</a> and <a l:href=\"#n2\">see</a></p>",
                             "<section id=\"n1\"><title><p>1</p></title><p>C</p></section>"
                             "<section id=\"n2\"><title><p>2</p></title><p>A</p></section>"
                             "<section id=\"n3\"><title><p>3</p></title><p>B</p></section>" };
    // Only the digit is replaced, 9 by 1, inside the sup element that holds it.
    QTest::newRow("formatting inside a link stays")
            << "<p>x<a l:href=\"#c\" type=\"note\"><sup>9</sup></a></p>" << notes << false
            << QStringList { "<a l:href=\"#c\" type=\"note\"><sup>1</sup></a>" };
}

void TestFbNotes::renumber()
{
    QFETCH(QString, text);
    QFETCH(QString, notes);
    QFETCH(bool, ids);
    QFETCH(QStringList, expected);
    FbTextEdit view(nullptr, nullptr);
    QVERIFY(readBook(view, notesBook(text, notes)));
    const QByteArray before = save(view);
    // The result is the number of notes in the book, not of links: it is 3 even for the row where
    // just one note is referenced.
    QCOMPARE(FbNotes::renumber(view.page(), ids), 3);
    verifyOneStep(view, before, expected);
    // A failed check inside verifyOneStep returns only from that helper, so the test has to ask
    // for itself and stop here.
    if (QTest::currentTestFailed())
        return;
    // The helper left the edit undone; the redo brings back the numbered book that the second run
    // is to start from.
    QUndoStack *stack = view.page()->undoStack();
    // Numbered already: a second run changes nothing it could undo.
    stack->redo();
    const QByteArray once = save(view);
    FbNotes::renumber(view.page(), ids);
    QCOMPARE(save(view), once);
}

void TestFbNotes::removeUnused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("removed");
    QTest::addColumn<QStringList>("kept");

    // Only b has a link to it, so a and c are removed, which makes 2.
    QTest::newRow("unreferenced notes go") << "<p>x<a l:href=\"#b\" type=\"note\">1</a></p>" << 2
                                           << QStringList { "b" };
    // The link to a lacks the note type but would lead nowhere without its target, so only b goes.
    QTest::newRow("a plain link keeps its note too") << "<p><a l:href=\"#a\">a</a><a l:href=\"#c\" type=\"note\">2</a></p>"
                                                     << 1 << QStringList { "a", "c" };
    QTest::newRow("all used") << "<p><a l:href=\"#a\" type=\"note\">1</a><a l:href=\"#b\" type=\"note\">2</a>"
                                 "<a l:href=\"#c\" type=\"note\">3</a></p>"
                              << 0 << QStringList { "a", "b", "c" };
}

void TestFbNotes::removeUnused()
{
    QFETCH(QString, text);
    QFETCH(int, removed);
    QFETCH(QStringList, kept);
    FbTextEdit view(nullptr, nullptr);
    QVERIFY(readBook(view, notesBook(text, QStringLiteral(
            "<body name=\"notes\"><section id=\"a\"><p>A</p></section>"
            "<section id=\"b\"><p>B</p></section><section id=\"c\"><p>C</p></section></body>"))));
    const QByteArray before = save(view);
    QCOMPARE(FbNotes::removeUnused(view.page()), removed);
    QCOMPARE(FbNotes::ids(view.page()), kept);
    QUndoStack *stack = view.page()->undoStack();
    // A run that finds nothing to remove must not leave an empty step on the stack, or the user's
    // next undo would appear to do nothing.
    QCOMPARE(stack->count(), removed > 0 ? 1 : 0);
    if (removed > 0) {
        stack->undo();
        QCOMPARE(bodies(save(view)), bodies(before));
    }
}

void TestFbNotes::makeFromMarkers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("notes");
    QTest::addColumn<int>("made");
    QTest::addColumn<QStringList>("expected"); // pieces of the saved book

    // The link keeps the marker as it was written, brackets included, while the note's title is
    // the bare key 1 and the leading "[1]" is cut from its text. The second note takes both of its
    // paragraphs along. The first piece runs up to the end of the body to show that the note
    // paragraphs have left the text.
    QTest::newRow("markers and a list at the section's end")
            << "<p>One<strong>[1]</strong> and two[2].</p><p>[1] First <emphasis>note</emphasis>.</p>"
               "<p>[2] Second note,</p><p>continued.</p>"
            << QString() << 2
            << QStringList { "<p>One<strong><a l:href=\"#note1\" type=\"note\">[1]</a></strong> and "
                             "two<a l:href=\"#note2\" type=\"note\">[2]</a>.</p></section></body>",
                             "<body name=\"notes\"><section id=\"note1\"><title><p>1</p></title>"
                             "<p>First <emphasis>note</emphasis>.</p></section>"
                             "<section id=\"note2\"><title><p>2</p></title><p>Second note,</p>"
                             "<p>continued.</p></section></body>" };
    // The old note has note1, so the new one gets note2 and goes behind it. The asterisk serves as
    // the title as well as the link's text.
    QTest::newRow("into the notes body there is, ids kept free")
            << "<p>Star*.</p><p>* A star note.</p>"
            << "<body name=\"notes\"><section id=\"note1\"><p>Old</p></section></body>" << 1
            << QStringList { "<p>Star<a l:href=\"#note2\" type=\"note\">*</a>.</p>",
                             "<section id=\"note1\"><p>Old</p></section><section id=\"note2\">"
                             "<title><p>*</p></title><p>A star note.</p></section>" };
}

void TestFbNotes::makeFromMarkers()
{
    QFETCH(QString, text);
    QFETCH(QString, notes);
    QFETCH(int, made);
    QFETCH(QStringList, expected);
    FbTextEdit view(nullptr, nullptr);
    QVERIFY(readBook(view, notesBook(text, notes)));
    const QByteArray before = save(view);
    // The finder names paragraphs by index, and makeFromMarkers uses the same indexes to get back
    // to the elements. So the input below must have one entry per element, in the same order.
    const QVector<FbTextElement> paragraphs = FbNotes::markerParagraphs(view.page());
    QVector<FbNoteMarkers::Paragraph> input;
    for (const FbTextElement &p : paragraphs)
        input.append({ p.toInnerXml(), 0 });
    FbNoteMarkers found;
    found.find(input);
    QVector<int> all;
    // The last argument lists the pairs to convert by their index; here that is all of them, so
    // the number made equals the number of pairs found.
    for (int i = 0; i < found.pairs().size(); ++i)
        all.append(i);
    QCOMPARE(FbNotes::makeFromMarkers(view.page(), paragraphs, found, all), made);
    verifyOneStep(view, before, expected);
}

// Follows a note from the editor into the saved file, where the page's names become those of FB2:
// b is written as strong, and the link's href gets the l prefix that the book declares for XLink.
void TestFbNotes::saveWritesNote()
{
    FbTextEdit view(nullptr, nullptr);
    QVERIFY(readBook(view, QLatin1String(validBook)));
    FbTextPage source;
    QVERIFY(loadText(source, QStringLiteral("<p>A <b>bold</b> note</p>")));
    QVERIFY(placeCaret(*view.page(), QStringLiteral("fb\\:body > fb\\:section > p"), 5));
    QCOMPARE(FbNotes::insert(view.page(), QString(), QStringLiteral("1"), source.body()),
             QStringLiteral("note1"));

    const QString saved = QString::fromUtf8(save(view));
    QVERIFY(!saved.isEmpty());
    const QString simple = QString(saved).replace(QRegularExpression(QStringLiteral(">\\s+<")),
                                                  QStringLiteral("><"));
    // The space after the link is part of the paragraph's text and must survive; only white space
    // between two tags was removed above.
    QVERIFY2(simple.contains(QLatin1String("<p>Hello<a l:href=\"#note1\" type=\"note\">1</a> "
                                           "world</p>")),
             qPrintable(saved));
    QVERIFY2(simple.contains(QLatin1String("<body name=\"notes\"><section id=\"note1\">"
                                           "<title><p>1</p></title>"
                                           "<p>A <strong>bold</strong> note</p></section></body>")),
             qPrintable(saved));
}

void TestFbNotes::saveValidates()
{
    FB_REQUIRE_REFERENCE_SCHEMA();
    FbReferenceSchema schema;
    QVERIFY2(schema.load(FbTest::referenceSchemaDir() + QLatin1String("/FictionBook2.1.xsd")),
             qPrintable(schema.messages.join(QLatin1Char('\n'))));

    FbTextEdit view(nullptr, nullptr);
    QVERIFY(readBook(view, QLatin1String(validBook)));
    QStringList messages;
    // The book is validated before anything is inserted, so a failure further down comes from the
    // note and not from the sample book.
    QVERIFY2(FbTest::validate(schema, save(view), QUrl(), &messages),
             qPrintable(messages.join(QLatin1Char('\n'))));

    // A new note with an empty text, and a second link to it.
    QVERIFY(placeCaret(*view.page(), QStringLiteral("fb\\:body > fb\\:section > p"), 5));
    // Empty key, empty title and no text element at all: the least a caller can pass must still
    // give a section that the schema accepts.
    QCOMPARE(FbNotes::insert(view.page(), QString(), QString(), QWebElement()),
             QStringLiteral("note1"));
    // The second link goes to the start of the paragraph, in front of the first one, and names the
    // note by its id, so no further section is made.
    QVERIFY(placeCaret(*view.page(), QStringLiteral("fb\\:body > fb\\:section > p"), 0));
    QCOMPARE(FbNotes::insert(view.page(), QStringLiteral("note1"), QString(), QWebElement()),
             QStringLiteral("note1"));
    const QByteArray saved = save(view);
    QVERIFY2(FbTest::validate(schema, saved, QUrl(), &messages),
             qPrintable(messages.join(QLatin1Char('\n')) + QLatin1Char('\n')
                        + QString::fromUtf8(saved)));
    QCOMPARE(saved.count("type=\"note\""), 2);
}

void TestFbNotes::dialogLayout_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("items");
    // The entry for a new note stands first even when the book has no notes, so the list is never
    // empty.
    QTest::newRow("book without notes")
            << QString::fromLatin1(mainBody) << QStringList{"<create new>"};
    QTest::newRow("book with notes") << QString::fromLatin1(mainBody) + QLatin1String(twoNotes)
                                     << QStringList{"<create new>", "n1", "n2"};
}

void TestFbNotes::dialogLayout()
{
    QFETCH(QString, body);
    QFETCH(QStringList, items);
    FbTextEdit view(nullptr, nullptr);
    QVERIFY(load(*view.page(), body));
    FbNoteDlg dialog(&view);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Insert footnote"));
    QCOMPARE(dialog.size(), QSize(460, 300));

    QComboBox *key = dialog.findChild<QComboBox *>();
    QVERIFY(key);
    QStringList texts;
    for (int i = 0; i < key->count(); ++i)
        texts << key->itemText(i);
    QCOMPARE(texts, items);
    QCOMPARE(key->currentIndex(), 0);
    // The first entry holds no data, and key() turns that into an empty string, the value for
    // which FbNotes::insert makes a new note.
    QVERIFY(!key->itemData(0).isValid());
    QCOMPARE(dialog.key(), QString());
    for (int i = 1; i < key->count(); ++i) {
        key->setCurrentIndex(i);
        QCOMPARE(dialog.key(), items.at(i));
    }

    QLineEdit *title = dialog.findChild<QLineEdit *>(QStringLiteral("m_title"));
    FbTextBase *text = dialog.findChild<FbTextBase *>(QStringLiteral("m_text"));
    QVERIFY(title);
    QVERIFY(text);
    QVERIFY(dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox")));
    // The text's page shares the document's pictures but not its undo history.
    QCOMPARE(text->page()->networkAccessManager(), view.page()->networkAccessManager());
    // With a shared stack, typing in the dialog would add steps to the document's history.
    QVERIFY(text->page()->undoStack() != view.page()->undoStack());
    QVERIFY(text->page()->isContentEditable());

    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The focus is asked of the dialog and not of the application, so the check does not need the
    // window to be the active one.
    QTRY_COMPARE(dialog.focusWidget(), title);
}

void TestFbNotes::dialogCaretInParagraph()
{
    FbTextEdit view(nullptr, nullptr);
    QVERIFY(load(*view.page(), QLatin1String(mainBody)));
    FbNoteDlg dialog(&view);
    FbTextBase *text = showForTyping(dialog);
    QVERIFY(text);
    QTest::keyClicks(text, QStringLiteral("abc"));
    // The letters must go into the paragraph that was there from the start: it is the first child,
    // has no sibling, and its text is just what was typed.
    const QWebElement p = dialog.text().firstChild();
    QCOMPARE(p.tagName(), QStringLiteral("P"));
    QVERIFY(p.nextSibling().isNull());
    QCOMPARE(p.toPlainText(), QStringLiteral("abc"));
}

// Escape in the text view must not reach the dialog, or a key pressed while writing would throw
// the note away. In the title field it works as in other dialogs and rejects.
void TestFbNotes::dialogKeys_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("open");
    QTest::newRow("escape in the text keeps the dialog open") << "m_text" << true;
    QTest::newRow("escape in the title closes it") << "m_title" << false;
}

void TestFbNotes::dialogKeys()
{
    QFETCH(QString, target);
    QFETCH(bool, open);
    FbTextEdit view(nullptr, nullptr);
    QVERIFY(load(*view.page(), QLatin1String(mainBody)));
    FbNoteDlg dialog(&view);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QWidget *widget = dialog.findChild<QWidget *>(target);
    QVERIFY(widget);
    widget->setFocus();
    QTRY_VERIFY(widget->hasFocus());
    QTest::keyClick(widget, Qt::Key_Escape);
    QCOMPARE(dialog.isVisible(), open);
    if (!open)
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

void TestFbNotes::dialogEditsStayInDialog()
{
    FbTextEdit view(nullptr, nullptr);
    QVERIFY(load(*view.page(), QLatin1String(mainBody)));
    // The document's markup is kept from before the dialog exists, so anything opening it or
    // typing in it changes would show at the end.
    const QString document = view.page()->body().toOuterXml();
    FbNoteDlg dialog(&view);
    FbTextBase *text = showForTyping(dialog);
    QVERIFY(text);
    QTest::keyClicks(text, QStringLiteral("word"));
    // The bold command works on the selection, so the whole word is selected first.
    text->page()->triggerAction(QWebPage::SelectAll);

    // The toolbar's Bold is the text's own page action.
    QToolBar *toolbar = dialog.findChild<QToolBar *>();
    QVERIFY(toolbar);
    // The action is looked for by its text, in which the ampersand marks the shortcut letter. If
    // no entry fits, the pointer stays null and the check after the loop fails.
    QAction *bold = nullptr;
    for (QAction *action : toolbar->actions()) {
        if (action->text() == QLatin1String("&Bold"))
            bold = action;
    }
    QVERIFY(bold);
    // Being the same object, the toolbar's action acts on the dialog's page and not on the
    // document behind it.
    QCOMPARE(bold, text->pageAction(QWebPage::ToggleBold));
    bold->trigger();
    // The comparison goes through FbNotes::paragraphs, which writes b for strong as well, so it
    // does not matter which of the two the editor uses.
    QCOMPARE(FbNotes::paragraphs(dialog.text()), QStringLiteral("<p><b>word</b></p>"));
    QCOMPARE(view.page()->body().toOuterXml(), document);
    QCOMPARE(view.page()->undoStack()->count(), 0);
}

// Choice 0 is the entry for a new note, and the ids n1 and n2 follow it, so 2 selects n2. The
// title typed in the dialog is used as the link's text for the existing note too.
void TestFbNotes::run_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<int>("choice"); // index in the identifier list
    QTest::addColumn<QString>("expected"); // the returned id
    QTest::addColumn<QString>("paragraph");
    QTest::newRow("accepted, new note") << true << 0 << "note1"
                                        << "Hello<a href=\"#note1\" type=\"note\">Typed</a> world";
    QTest::newRow("accepted, existing note")
            << true << 2 << "n2"
            << "Hello<a href=\"#n2\" type=\"note\">Typed</a> world";
    QTest::newRow("cancelled") << false << 0 << QString() << "Hello world";
}

void TestFbNotes::run()
{
    QFETCH(bool, accept);
    QFETCH(int, choice);
    QFETCH(QString, expected);
    QFETCH(QString, paragraph);
    FbTextEdit view(nullptr, nullptr);
    QVERIFY(load(*view.page(), QLatin1String(mainBody) + QLatin1String(twoNotes)));
    QVERIFY(placeCaret(*view.page(), QStringLiteral("p"), 5));

    // The dialog is modal; it is answered from the event loop it runs.
    bool answered = false;
    // The timer must be set before run() is called, since run() does not return until the dialog
    // is closed. Its zero delay makes it fire as soon as an event loop runs, which is then the
    // dialog's own.
    QTimer::singleShot(0, this, [&]() {
        FbNoteDlg *dialog = qobject_cast<FbNoteDlg *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Set only when the dialog was really found, so the check after run() tells an answered
        // dialog from one that never appeared.
        answered = true;
        dialog->findChild<QComboBox *>()->setCurrentIndex(choice);
        dialog->findChild<QLineEdit *>(QStringLiteral("m_title"))->setText(QStringLiteral("Typed"));
        if (accept)
            dialog->accept();
        else
            dialog->reject();
    });
    QCOMPARE(FbNoteDlg::run(&view), expected);
    QVERIFY(answered);
    QCOMPARE(view.page()->body().findFirst(QStringLiteral("p")).toInnerXml(), paragraph);
    // Cancelling must leave the history as untouched as the text; accepting adds one step, whether
    // a note was made or only linked to.
    QCOMPARE(view.page()->undoStack()->count(), accept ? 1 : 0);
}

// The macro supplies a main function with the application object that the widgets and pages need.
// The class with Q_OBJECT is declared in this source file, so its generated moc code has to be
// included after it.
QTEST_MAIN(TestFbNotes)
#include "tst_fbnotes.moc"
