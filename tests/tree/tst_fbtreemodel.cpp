/*
 * Checks the rows that a tree model shows for a book's page, and how edits made through the model
 * reach that page. Test books are loaded into a text view, a model is built over it, and update()
 * brings the rows in line with the page's elements. Rows are named by paths such as "0/1/2", page
 * structure by compact shape strings, and a second model made afresh over the same page serves as
 * the reference for the first. Edits are also followed on the page's undo stack: an accepted move,
 * removal or drop must add its commands there, and a refused one must leave page and stack as they
 * were. The drop tests go further and validate the written book against the FictionBook schema.
 */
#include "fbtestsupport.h"
#include "fbtesttree.h"
#include "fbtextedit.h"
#include "fbtextelement.h"
#include "fbtextpage.h"
#include "fbtreeitem.h"
#include "fbtreemodel.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QMimeData>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QUndoStack>
#include <QtTest>

using namespace FbTestTree;
using FbTestPage::bodyShape;

namespace {

// A section with a title naming it, so that every row has a text of its own.
QString section(const QString &id)
{
    // The single arg() call fills all three places of %1: for "a" the id is a, the title reads "a"
    // and the paragraph "Text a", so the row shows "<section> a " and has one child row for the
    // title.
    return QStringLiteral("<fb:section id=\"%1\"><fb:title><p>%1</p></fb:title><p>Text %1</p>"
                          "</fb:section>")
            .arg(id);
}

// The body has an id, by which refresh() finds it again, and no title, so row n below it is the
// section of ids[n].
QString sections(const QStringList &ids)
{
    QString markup;
    for (const QString &id : ids)
        markup += section(id);
    return QStringLiteral("<fb:body id=\"main\">%1</fb:body>").arg(markup);
}

// A view with its model over a small book, checked by the model tester throughout.
struct Fixture
{
    // Members are destroyed in reverse order: the tester goes first, then the model, and the view
    // that both depend on goes last. Keep this order of declaration.
    FbTextEdit edit{nullptr, nullptr};
    QScopedPointer<FbTreeModel> model;
    QScopedPointer<QAbstractItemModelTester> tester;

    // On failure there may be no model yet, so callers wrap the call in QVERIFY before they touch
    // `model`.
    bool open(const QString &body)
    {
        if (!load(edit, body))
            return false;
        model.reset(new FbTreeModel(&edit));
        // The tester is attached while the model still has no rows, so the insertions of the first
        // update() are checked as well. In QtTest mode a broken model rule fails the running test.
        tester.reset(new QAbstractItemModelTester(
                model.data(), QAbstractItemModelTester::FailureReportingMode::QtTest));
        model->update();
        return true;
    }

    FbTextPage &page() { return *edit.page(); }

    // What a model made afresh over the page shows now.
    QStringList fresh()
    {
        // This model has no earlier items to match against the page, so its rows come from the
        // page alone. That makes them the measure for a model that has lived through changes.
        FbTreeModel other(&edit);
        other.update();
        return dump(other);
    }
};

// The sections of the drop book, as the writer saves them.
const QString sectionA
        = QStringLiteral("<section id=\"a\"><title><p>A</p></title><p>a</p></section>");
// The markup of these pieces has no white space between tags, because the tests compare it
// literally with the result of savedBodies().
const QString sectionB1 = QStringLiteral("<section id=\"b1\"><p>b1</p></section>");
const QString sectionB2 = QStringLiteral("<section id=\"b2\"><p>b2</p></section>");
const QString sectionC = QStringLiteral("<section id=\"c\"><p>c</p></section>");
const QString sectionN = QStringLiteral("<section id=\"n1\"><p>n</p></section>");
const QString bookTitle = QStringLiteral("<title><p>Book</p></title>");

// The subsections are a parameter so that an expected book can state what is left in b or added to
// it: sectionB(sectionB2) is b after b1 was taken out.
QString sectionB(const QString &inner)
{
    return QStringLiteral("<section id=\"b\"><title><p>B</p></title>%1</section>").arg(inner);
}

// Both texts are filled in by one arg() call, which does not look for places inside the inserted
// text.
QString bodies(const QString &main, const QString &notes)
{
    return QStringLiteral("<body>%1</body><body name=\"notes\">%2</body>").arg(main, notes);
}

// The rows of the main drop book: 0 body, 0/0 its title, 0/1 a (0/1/0 its title), 0/2 b
// (0/2/0 its title, 0/2/1 b1, 0/2/2 b2), 0/3 c; 1 the notes body, 1/0 n1.
QString mainBodies()
{
    return bodies(bookTitle + sectionA + sectionB(sectionB1 + sectionB2) + sectionC, sectionN);
}

// A section with a head of two parts over one subsection (rows 0/0/0 title, 0/0/1
// epigraph, 0/0/2 h1), an empty section (0/1) and a section of text (0/2).
const QString headOfTwo
        = QStringLiteral("<section id=\"h\"><title><p>H</p></title><epigraph><p>e</p></epigraph>"
                         "<section id=\"h1\"><p>h1</p></section></section>");
// This spelling is also expected back from the writer: the drop after the head of h leaves e
// untouched and compares with this very text.
const QString emptySection = QStringLiteral("<section id=\"e\"/>");
const QString sectionT = QStringLiteral("<section id=\"t\"><p>t</p></section>");

QString headBodies()
{
    return bodies(headOfTwo + emptySection + sectionT, sectionN);
}

// The description is filled in because drop() validates the book before dragging anything; only
// the bodies differ between the test rows.
QString dropBook(const QString &bodies)
{
    return QStringLiteral(
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\""
                   " xmlns:l=\"http://www.w3.org/1999/xlink\">\n"
                   "<description><title-info><genre>prose_classic</genre>"
                   "<author><first-name>Ann</first-name><last-name>Lee</last-name></author>"
                   "<book-title>Drops</book-title><lang>en</lang></title-info>"
                   "<document-info><author><nickname>ann</nickname></author><date>2020</date>"
                   "<id>quillfold-drop-test</id><version>1.0</version></document-info>"
                   "</description>\n%1\n</FictionBook>\n")
            .arg(bodies);
}

// A failed save gives an empty array.
QByteArray save(FbTextEdit &edit)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    return edit.save(&buffer) ? buffer.data() : QByteArray();
}

// The book as the XML view shows it: written as saved, but no save (the document keeps
// its modified state and its document information).
QByteArray written(FbTextEdit &edit)
{
    // The overload that writes to a string also takes two positions; their values are not used
    // here.
    QString text;
    int anchor = 0;
    int focus = 0;
    return edit.save(&text, anchor, focus) ? text.toUtf8() : QByteArray();
}

// The bodies of a saved book without the white space between tags.
QString savedBodies(const QByteArray &saved)
{
    // Keeps the text from the first "<body" to the end of the last "</body>", whose length is the
    // 7 added below. Then ">\n  <" becomes "><", while blanks next to letters stay, so the words
    // of a paragraph are still compared exactly.
    QString text = QString::fromUtf8(saved);
    text = text.mid(text.indexOf(QLatin1String("<body")));
    text.truncate(text.lastIndexOf(QLatin1String("</body>")) + 7);
    return text.replace(QRegularExpression(QStringLiteral(">\\s+<")), QStringLiteral("><"));
}

// The order of the paths is kept. The drop of "0/3" and "0/1" relies on that to hand the model its
// rows in the wrong document order.
QModelIndexList indexesAt(const QAbstractItemModel &model, const QStringList &paths)
{
    QModelIndexList indexes;
    for (const QString &path : paths)
        indexes << at(model, path);
    return indexes;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot whose name ends in _data supplies the rows
// for its namesake. Each test builds its own view and model, so none depends on the order in which
// they run.
class TestFbTreeModel : public QObject
{
    Q_OBJECT

private slots:
    void walk_data();
    void walk();
    void noRowsBeforeTheFirstUpdate();
    void refresh_data();
    void refresh();
    void refreshTexts();
    void refreshNewDocument();
    void location_data();
    void location();
    void locationOfCaret_data();
    void locationOfCaret();
    void move_data();
    void move();
    void removeRows_data();
    void removeRows();
    void append_data();
    void append();
    void selectText_data();
    void selectText();
    void drop_data();
    void drop();
    void dropFromAnotherModel();
    void dropsKeepRealBooksValid_data();
    void dropsKeepRealBooksValid();
    void dragFlags();
};

// An expected line is the indentation from dump(), the element name in angle brackets, a space,
// and then the text of the row. Text that comes from a title ends in a space of its own, which is
// why "<section> Chapter One " has a blank at the end.
void TestFbTreeModel::walk_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("expected");

    // The annotation and book title inside the description bring no rows either, so the first body
    // is row 0 even though it is the second element of the page.
    QTest::newRow("description is skipped")
            << "<fb:description><fb:title-info><fb:book-title>Book</fb:book-title>"
               "<fb:annotation><p>About</p></fb:annotation></fb:title-info></fb:description>"
               "<fb:body><fb:section><p>Text</p></fb:section></fb:body>"
            << QStringList{"<body> ", "  <section> "};
    // Block pictures have rows; a picture inside a paragraph is part of its text.
    QTest::newRow("a picture in a paragraph has no row, a block picture has")
            << "<fb:body><fb:section><img src=\"#cover.jpg\"/><p>One <img src=\"#krug.png\"/> "
               "two</p></fb:section></fb:body>"
            << QStringList{"<body> ", "  <section> ", "    <image> cover.jpg"};
    // Here the picture stands in the cell itself, not in a paragraph, and still gets no row.
    QTest::newRow("picture in a table cell has no row")
            << "<fb:body><fb:section><table><tr><td><img src=\"#a.png\"/></td></tr></table>"
               "</fb:section></fb:body>"
            << QStringList{"<body> ", "  <section> "};
    // The section becomes a row right below the body although its parent element is a table cell.
    // A row's parent is thus the nearest element above that has a row, not the parent element; the
    // refused moves of sections inside a div depend on this.
    QTest::newRow("other elements are looked through")
            << "<fb:body><div><table><tr><td><fb:section><p>x</p></fb:section></td></tr>"
               "</table></div><span><fb:poem><fb:stanza><p>v</p></fb:stanza></fb:poem></span>"
               "</fb:body>"
            << QStringList{"<body> ", "  <section> ", "  <poem> ", "    <stanza> "};
    // Runs of blanks shrink to one and the outer ones vanish, also across the inline b element.
    // The title's row and its parent's row show the same text.
    QTest::newRow("title text goes to its parent with one space")
            << "<fb:body><fb:section><fb:title><p>  Chapter   <b>One</b>  </p></fb:title>"
               "<p>Text</p></fb:section></fb:body>"
            << QStringList{"<body> ", "  <section> Chapter One ", "    <title> Chapter One "};
    // The paragraph boundary has to count as a blank, or the row would read "PartTwo".
    QTest::newRow("title paragraphs are joined by one space")
            << "<fb:body><fb:title><p>Part</p><p>Two</p></fb:title></fb:body>"
            << QStringList{"<body> Part Two ", "  <title> Part Two "};
    // Each title adds its text with the closing space, so "A " and "B " give "A B ".
    QTest::newRow("texts of several titles add up")
            << "<fb:body><fb:section><fb:title><p>A</p></fb:title><p>t</p>"
               "<fb:title><p>B</p></fb:title></fb:section></fb:body>"
            << QStringList{"<body> ", "  <section> A B ", "    <title> A ", "    <title> B "};
    // Unlike a title, a subtitle does not pass its text to the section, and its own text has no
    // closing space.
    QTest::newRow("subtitle keeps its text to itself")
            << "<fb:body><fb:section><fb:subtitle><p>Sub  one</p></fb:subtitle></fb:section>"
               "</fb:body>"
            << QStringList{"<body> ", "  <section> ", "    <subtitle> Sub one"};
    // A paragraph with the class "subtitle" gets the same row as a subtitle element. The class
    // alone is not enough: "text-author" brings no row.
    QTest::newRow("subtitle as the reader writes it")
            << "<fb:body><fb:section><p>a</p><p fb:class=\"subtitle\">Sub  two</p><p>b</p>"
               "<p fb:class=\"text-author\">A</p></fb:section></fb:body>"
            << QStringList{"<body> ", "  <section> ", "    <subtitle> Sub two"};
    QTest::newRow("named body without title")
            << "<fb:body name=\"notes\"><fb:section id=\"n1\"><p>1</p></fb:section></fb:body>"
            << QStringList{"<body name=notes> ", "  <section> "};
    QTest::newRow("named body with title")
            << "<fb:body name=\"notes\"><fb:title><p>Notes</p></fb:title></fb:body>"
            << QStringList{"<body name=notes> Notes ", "  <title> Notes "};
    // The poem's title names the poem and goes no further up, so the section's row stays without
    // text. The date has a row, but its content is not shown.
    QTest::newRow("blocks of a section")
            << "<fb:body><fb:section><fb:epigraph><p>e</p><p fb:class=\"text-author\">A</p>"
               "</fb:epigraph><fb:annotation><p>a</p></fb:annotation><fb:poem><fb:title>"
               "<p>Song</p></fb:title><fb:stanza><p>v</p></fb:stanza><fb:date>1900</fb:date>"
               "</fb:poem><fb:cite><p>c</p></fb:cite></fb:section></fb:body>"
            << QStringList{"<body> ",           "  <section> ",     "    <epigraph> ",
                           "    <annotation> ", "    <poem> Song ", "      <title> Song ",
                           "      <stanza> ",   "      <date> ",    "    <cite> "};
    // 254 letters and the blank make 255 characters, so the cut falls right after the blank.
    // Simplifying then drops that blank and the closing space is added. In the other order the row
    // would end in two blanks.
    const QString a254(254, QLatin1Char('a'));
    QTest::newRow("title cut to 255 characters before blanks are simplified")
            << "<fb:body><fb:title><p>" + a254 + " bbbbbbbbbb</p></fb:title></fb:body>"
            << QStringList{"<body> " + a254 + " ", "  <title> " + a254 + " "};
    // 200 letters a and the blank take 201 of the 255 characters, which leaves room for 54 of the
    // 100 letters b.
    const QString a200(200, QLatin1Char('a'));
    QTest::newRow("long title keeps its first 255 characters")
            << "<fb:body><fb:title><p>" + a200 + " " + QString(100, QLatin1Char('b'))
                    + "</p></fb:title></fb:body>"
            << QStringList{"<body> " + a200 + " " + QString(54, QLatin1Char('b')) + " ",
                           "  <title> " + a200 + " " + QString(54, QLatin1Char('b')) + " "};
}

void TestFbTreeModel::walk()
{
    QFETCH(QString, body);
    QFETCH(QStringList, expected);
    Fixture f;
    QVERIFY(f.open(body));
    // The dump covers the whole tree, so a row under the wrong parent shows up as a wrong
    // indentation.
    QCOMPARE(dump(*f.model), expected);
}

// Built by hand instead of with Fixture, whose open() already calls update() and would hide the
// state before it.
void TestFbTreeModel::noRowsBeforeTheFirstUpdate()
{
    FbTextEdit edit(nullptr, nullptr);
    QVERIFY(load(edit, QString::fromLatin1(flatBook)));
    FbTreeModel model(&edit);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 0);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.update();
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.rowCount(model.index(0, 0)), 4);
    // One signal for the body and one for each of its four rows: rows are announced one at a time,
    // not as a range.
    QCOMPARE(inserted.count(), 5);
}

// The counts are those of one pass along the wanted order: at each place the right row is moved up
// or a new one inserted, and what is left over at the end goes in one removal. For "order
// reversed", c moves to the front (c, a, b), then b before a (c, b, a), which makes two moves.
void TestFbTreeModel::refresh_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("moved");
    QTest::addColumn<int>("inserted");
    QTest::addColumn<int>("removed");

    // A new section brings two rows: its own and its title's.
    QTest::newRow("unchanged") << QStringList{"a", "b", "c"} << QStringList{"a", "b", "c"} << 0 << 0
                               << 0;
    QTest::newRow("first two swapped")
            << QStringList{"a", "b", "c"} << QStringList{"b", "a", "c"} << 1 << 0 << 0;
    QTest::newRow("order reversed")
            << QStringList{"a", "b", "c"} << QStringList{"c", "b", "a"} << 2 << 0 << 0;
    // c is moved in front of b, giving a, c, b, and then b is removed from the end. So a deletion
    // in the middle costs one move as well.
    QTest::newRow("middle one deleted")
            << QStringList{"a", "b", "c"} << QStringList{"a", "c"} << 1 << 0 << 1;
    // The leftover row already stands at the end, so no move is needed.
    QTest::newRow("last one deleted")
            << QStringList{"a", "b", "c"} << QStringList{"a", "b"} << 0 << 0 << 1;
    QTest::newRow("new one in front")
            << QStringList{"a", "b"} << QStringList{"x", "a", "b"} << 0 << 2 << 0;
    // x and y go in front with two rows each, four insertions in all; a and b are then leftovers
    // side by side and are taken out together.
    QTest::newRow("all replaced: one removal at the end")
            << QStringList{"a", "b"} << QStringList{"x", "y"} << 0 << 4 << 1;
}

void TestFbTreeModel::refresh()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(int, moved);
    QFETCH(int, inserted);
    QFETCH(int, removed);
    Fixture f;
    QVERIFY(f.open(sections(before)));
    const QModelIndex body = f.model->index(0, 0);
    // The items are remembered by section id before the page changes, so that the end of the test
    // can compare pointers and not merely texts.
    QHash<QString, FbTreeItem *> items;
    for (int row = 0; row < f.model->rowCount(body); ++row) {
        FbTreeItem *item = f.model->item(f.model->index(row, 0, body));
        items.insert(item->element().attribute(QStringLiteral("id")), item);
    }

    // The page gets the sections of `after`, in that order: kept ones are moved, new
    // ones made, the others deleted.
    FbTextElement owner = f.page().doc().findFirst(QStringLiteral("#main"));
    // Each section is appended in turn, so those of `after` end up in order at the end of the
    // body. Sections that are to go stand in front of them until the next loop.
    for (const QString &id : qAsConst(after)) {
        QWebElement e = owner.findFirst(QLatin1Char('#') + id);
        if (e.isNull()) {
            owner.appendInside(section(id));
        } else {
            // takeFromDocument() detaches the element but keeps it alive, so the same element is
            // put back at its new place. A copy would be a new element, and the check for kept
            // items would lose its meaning.
            e.takeFromDocument();
            owner.appendInside(e);
        }
    }
    for (const QString &id : qAsConst(before)) {
        if (!after.contains(id))
            owner.findFirst(QLatin1Char('#') + id).removeFromDocument();
    }

    // The spies start after open(), so the rows inserted by the first update() are not counted.
    QSignalSpy movedSpy(f.model.data(), &QAbstractItemModel::rowsMoved);
    QSignalSpy insertedSpy(f.model.data(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removedSpy(f.model.data(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy resetSpy(f.model.data(), &QAbstractItemModel::modelReset);
    QSignalSpy changedSpy(f.model.data(), &QAbstractItemModel::dataChanged);
    f.model->update();

    QCOMPARE(movedSpy.count(), moved);
    QCOMPARE(insertedSpy.count(), inserted);
    QCOMPARE(removedSpy.count(), removed);
    // A reset would make a view forget its selection and open branches. The index `body`, taken
    // before the update, is also used again below and must still be good.
    QCOMPARE(resetSpy.count(), 0);
    // The kept sections have the texts they had, and new rows are announced by their insertion
    // alone, without a change signal on top.
    QCOMPARE(changedSpy.count(), 0);
    QCOMPARE(f.model->rowCount(body), after.size());
    for (int row = 0; row < after.size(); ++row) {
        FbTreeItem *item = f.model->item(f.model->index(row, 0, body));
        QCOMPARE(item->element().attribute(QStringLiteral("id")), after.at(row));
        // The blank at the end comes with the title text, see walk_data().
        QCOMPARE(item->text(), QStringLiteral("<section> %1 ").arg(after.at(row)));
        // Rows of sections that stayed are the same items as before.
        if (items.contains(after.at(row)))
            QCOMPARE(item, items.value(after.at(row)));
        // A row that was moved or inserted must also name the body's item as its parent, or going
        // up from it would lead astray.
        QCOMPARE(item->parent(), f.model->item(body));
    }
    QCOMPARE(dump(*f.model), f.fresh());
}

// Changes a text without touching the structure, so that update() has to signal changed rows but
// must not make any.
void TestFbTreeModel::refreshTexts()
{
    Fixture f;
    QVERIFY(f.open(sections({"a", "b"})));
    QSignalSpy changed(f.model.data(), &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(f.model.data(), &QAbstractItemModel::rowsInserted);
    // The colon belongs to the element name and is escaped, since CSS would otherwise read
    // ":title" as a pseudo-class.
    QWebElement title = f.page().doc().findFirst(QStringLiteral("#b fb\\:title p"));
    // Only the content of the paragraph is replaced; the title element stays, and so does its row.
    title.setPlainText(QStringLiteral("Renamed"));
    f.model->update();

    // The title's row and its section's row changed, nothing else.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(inserted.count(), 0);
    QStringList rows;
    for (const QList<QVariant> &signal : qAsConst(changed)) {
        const QModelIndex from = signal.at(0).toModelIndex();
        // Both corners are the same index, so each signal covers exactly one row.
        QCOMPARE(signal.at(1).toModelIndex(), from);
        rows << path(from);
    }
    // The order of the two signals is left open; sorting puts "0/1" before "0/1/0".
    rows.sort();
    QCOMPARE(rows, QStringList({"0/1", "0/1/0"}));
    QCOMPARE(at(*f.model, "0/1").data().toString(), QStringLiteral("<section> Renamed "));
    QCOMPARE(at(*f.model, "0/1/0").data().toString(), QStringLiteral("<title> Renamed "));
}

// Loading replaces the whole document, so the elements held by the old items are no longer those
// of the page. One update() must carry the model over to the new body.
void TestFbTreeModel::refreshNewDocument()
{
    Fixture f;
    QVERIFY(f.open(sections({"a", "b"})));
    QVERIFY(load(f.edit,
                 QStringLiteral("<fb:body name=\"notes\"><fb:section id=\"n\"><p>n</p>"
                                "</fb:section></fb:body>")));
    QSignalSpy reset(f.model.data(), &QAbstractItemModel::modelReset);
    f.model->update();
    // Even a new document is taken over by inserting and removing rows, not by a reset.
    QCOMPARE(reset.count(), 0);
    // The invalid index stands for the root item, which has to point at the body of the new
    // document, not at that of the old one.
    QCOMPARE(f.model->item(QModelIndex())->element(), QWebElement(f.page().body()));
    QCOMPARE(dump(*f.model), QStringList({"<body name=notes> ", "  <section> "}));
}

// A location is a list of steps, and each number is the position of a child element. In the first
// row HTML=1 leads to the page body after the head, BODY=1 to fb:body after the description,
// FB:BODY=1 to s1 after the title, and FB:SECTION=1 to the paragraph "First". That paragraph has
// no row, so the answer is the row of s1, the nearest one above it.
void TestFbTreeModel::location_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("expected");

    // Rows: body 0, its title 0/0, section s1 0/1 (title 0/1/0, subsection 0/1/1), s3 0/2.
    QTest::newRow("paragraph after a section's title")
            << "HTML=1,BODY=1,FB:BODY=1,FB:SECTION=1,P=-1"
            << "0/1";
    QTest::newRow("inside a title") << "HTML=1,BODY=1,FB:BODY=1,FB:SECTION=0,FB:TITLE=0,P=-1"
                                    << "0/1/0";
    // Positions count all child elements, rows only those that have one: s2 is child 2 of s1,
    // after the title and the paragraph, but its row 1.
    QTest::newRow("nested section") << "HTML=1,BODY=1,FB:BODY=1,FB:SECTION=2,FB:SECTION=0,P=-1"
                                    << "0/1/1";
    QTest::newRow("second section") << "HTML=1,BODY=1,FB:BODY=2,FB:SECTION=0,P=-1"
                                    << "0/2";
    // The step ends on child 0 of s1, its title.
    QTest::newRow("negative position is the first child") << "HTML=1,BODY=1,FB:BODY=1,FB:SECTION=-1"
                                                          << "0/1/0";
    // "zz" is read as 0 and leads to the first child of the body, its title.
    QTest::newRow("not a number counts as zero") << "HTML=1,BODY=1,FB:BODY=zz"
                                                 << "0/0";
    // The numbers alone decide: 1 leads to the body and 2 to its third child s3, although the last
    // two parts give no names.
    QTest::newRow("part without equals sign") << "HTML=1,1,2"
                                              << "0/2";
    // The comma at the end makes a third, empty part. It steps from the body to child 0, the
    // title, so the result is not the body itself.
    QTest::newRow("empty last part counts as zero") << "HTML=1,BODY=1,"
                                                    << "0/0";
    // Neither the description nor anything above it has a row, so the index is invalid and its
    // path empty.
    QTest::newRow("description has no item") << "HTML=1,BODY=0,FB:DESCRIPTION=0"
                                             << "";
    // The page body has just two children here. A position beyond them gives no index at all, not
    // the nearest row.
    QTest::newRow("past the last child") << "HTML=1,BODY=7"
                                         << "";
    QTest::newRow("empty location") << ""
                                    << "";
}

namespace {

// The description in front and the paragraph between title and subsection are there to make
// element positions differ from row numbers. Changing this markup shifts the numbers in
// location_data().
const char *const locationBook
        = "<fb:description><fb:title-info><p>i</p></fb:title-info></fb:description>"
          "<fb:body><fb:title><p>Book</p></fb:title>"
          "<fb:section id=\"s1\"><fb:title><p>One</p></fb:title><p>First</p>"
          "<fb:section id=\"s2\"><p>Inner</p></fb:section></fb:section>"
          "<fb:section id=\"s3\"><p>Two</p></fb:section></fb:body>";

} // namespace

void TestFbTreeModel::location()
{
    QFETCH(QString, location);
    QFETCH(QString, expected);
    Fixture f;
    QVERIFY(f.open(QString::fromLatin1(locationBook)));
    const QModelIndex index = f.model->index(location);
    QCOMPARE(path(index), expected);
    // path() looks at row numbers only; comparing the indexes also covers the column, the item and
    // the model.
    if (index.isValid())
        QCOMPARE(index, at(*f.model, expected));
}

void TestFbTreeModel::locationOfCaret_data()
{
    QTest::addColumn<QString>("selector");
    QTest::addColumn<QString>("expected");
    // The child selector picks the paragraph "First" and leaves out those of the title and of s2,
    // which have rows of their own around them.
    QTest::newRow("paragraph of a section") << "#s1 > p"
                                            << "0/1";
    QTest::newRow("subsection") << "#s2 p"
                                << "0/1/1";
    QTest::newRow("title of the body") << "fb\\:body > fb\\:title p"
                                       << "0/0";
}

// Takes the location from the page itself instead of a written one, which shows that the page and
// the model agree on the format.
void TestFbTreeModel::locationOfCaret()
{
    QFETCH(QString, selector);
    QFETCH(QString, expected);
    Fixture f;
    QVERIFY(f.open(QString::fromLatin1(locationBook)));
    QVERIFY(FbTestPage::placeCaret(f.page(), selector, 1));
    QCOMPARE(path(f.model->index(f.page().location())), expected);
}

// dx -1 takes a section out of its parent and 1 puts it into the section before; dy -1 and 1 swap
// it with the row above or below. `shape` lists elements with their ids and their children in
// brackets, and `result` is the path of the row after the move.
void TestFbTreeModel::move_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("row");
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");
    QTest::addColumn<QString>("shape"); // empty: refused
    QTest::addColumn<QString>("result");

    const QString flat = QString::fromLatin1(flatBook);
    const QString nested = QString::fromLatin1(nestedBook);
    QTest::newRow("up: section with the section above")
            << flat << "0/2" << 0 << -1 << "body(title(p),section#b(p),section#a(p),section#c(p))"
            << "0/1";
    QTest::newRow("down: section with the section below")
            << flat << "0/2" << 0 << 1 << "body(title(p),section#a(p),section#c(p),section#b(p))"
            << "0/3";
    // The row above section a is the title, which has to stay in front of the sections.
    QTest::newRow("up: section with a title refused") << flat << "0/1" << 0 << -1 << ""
                                                      << "";
    QTest::newRow("down: title with a section refused") << flat << "0/0" << 0 << 1 << ""
                                                        << "";
    QTest::newRow("up: first row refused") << flat << "0/0" << 0 << -1 << ""
                                           << "";
    QTest::newRow("down: last row refused") << flat << "0/3" << 0 << 1 << ""
                                            << "";
    QTest::newRow("no direction refused") << flat << "0/2" << 0 << 0 << ""
                                          << "";
    // Two rows below a there is a section, c, so it is the size of the step that is refused, not
    // the target.
    QTest::newRow("two rows at once refused") << flat << "0/1" << 0 << 2 << ""
                                              << "";
    QTest::newRow("up: section with an epigraph refused")
            << "<fb:body><fb:section><fb:epigraph><p>e</p></fb:epigraph>"
               "<fb:section id=\"t\"><p>t</p></fb:section></fb:section></fb:body>"
            << "0/0/1" << 0 << -1 << ""
            << "";
    // Bodies can change places as well, and they take their sections along.
    QTest::newRow("down: two bodies")
            << "<fb:body id=\"main\"><fb:section id=\"a\"><p>a</p></fb:section></fb:body>"
               "<fb:body id=\"notes\" name=\"notes\"><fb:section id=\"n\"><p>n</p></fb:section>"
               "</fb:body>"
            << "0" << 0 << 1 << "body#notes(section#n(p)),body#main(section#a(p))"
            << "1";
    // b is a row right below a, but its element stands in a div and is no sibling of a. The rows
    // look like neighbours while the elements are not, so the move is refused.
    QTest::newRow("up: section standing in another element refused")
            << "<fb:body><fb:section id=\"a\"><p>a</p></fb:section>"
               "<div><fb:section id=\"b\"><p>b</p></fb:section></div></fb:body>"
            << "0/1" << 0 << -1 << ""
            << "";
    // y leaves p and becomes the row right after it. The later subsection z stays in p and does
    // not come along.
    QTest::newRow("left: second of three subsections follows its parent")
            << nested << "0/0/2" << -1 << 0
            << "body(section#p(title(p),section#x(p),section#z(p)),section#y(p))"
            << "0/1";
    // The section's parent is the body itself, and one step left would take it out of that body.
    QTest::newRow("left: section in a body refused") << flat << "0/2" << -1 << 0 << ""
                                                     << "";
    QTest::newRow("left: top-level row refused") << flat << "0" << -1 << 0 << ""
                                                 << "";
    QTest::newRow("left: title refused") << nested << "0/0/0" << -1 << 0 << ""
                                         << "";
    // b is put after the paragraph of a. Paragraphs have no rows, so b becomes row 0 of a.
    QTest::newRow("right: section into the section before")
            << flat << "0/2" << 1 << 0 << "body(title(p),section#a(p,section#b(p)),section#c(p))"
            << "0/1/0";
    // Here a already has the subsection a1 as row 0, so b joins behind it as row 1.
    QTest::newRow("right: last subsection after the others")
            << "<fb:body><fb:section id=\"a\"><p>a</p><fb:section id=\"a1\"><p>1</p></fb:section>"
               "</fb:section><fb:section id=\"b\"><p>b</p></fb:section></fb:body>"
            << "0/1" << 1 << 0 << "body(section#a(p,section#a1(p),section#b(p)))"
            << "0/0/1";
    // Only a section can take another one in, and the row before a is the title.
    QTest::newRow("right: section after a title refused") << flat << "0/1" << 1 << 0 << ""
                                                          << "";
    QTest::newRow("right: first row refused") << nested << "0/0" << 1 << 0 << ""
                                              << "";
    QTest::newRow("right: section standing in another element refused")
            << "<fb:body><fb:section id=\"a\"><p>a</p></fb:section>"
               "<div><fb:section id=\"b\"><p>b</p></fb:section></div></fb:body>"
            << "0/1" << 1 << 0 << ""
            << "";
}

void TestFbTreeModel::move()
{
    QFETCH(QString, body);
    QFETCH(QString, row);
    QFETCH(int, dx);
    QFETCH(int, dy);
    QFETCH(QString, shape);
    QFETCH(QString, result);
    Fixture f;
    QVERIFY(f.open(body));
    const QString before = f.page().body().toOuterXml();
    const QString shapeBefore = bodyShape(f.page());
    const QStringList rowsBefore = dump(*f.model);
    QUndoStack *stack = f.page().undoStack();
    // Commands are counted from the state after loading, so the checks below look at what the move
    // itself added.
    const int commands = stack->count();
    const QModelIndex index = at(*f.model, row);
    QVERIFY(index.isValid());
    // Kept to check that the move carries the same item along and does not make a new one for the
    // new place.
    FbTreeItem *item = f.model->item(index);
    QSignalSpy moved(f.model.data(), &QAbstractItemModel::rowsMoved);

    const QModelIndex moved_to = f.model->move(index, dx, dy);

    // A refusal must leave no trace: no index, no change of the page, no undo step and no signal.
    if (shape.isEmpty()) {
        QVERIFY(!moved_to.isValid());
        QCOMPARE(bodyShape(f.page()), shapeBefore);
        QCOMPARE(stack->count(), commands);
        QCOMPARE(moved.count(), 0);
        QCOMPARE(dump(*f.model), rowsBefore);
        return;
    }
    QCOMPARE(path(moved_to), result);
    QCOMPARE(f.model->item(moved_to), item);
    // update() is not called here: the model has to move its own row along with the element, and
    // to announce it once.
    QCOMPARE(moved.count(), 1);
    QCOMPARE(bodyShape(f.page()), shape);
    // The rows changed as the page did.
    QCOMPARE(dump(*f.model), f.fresh());
    QCOMPARE(stack->count(), commands + 1);
    QCOMPARE(stack->text(stack->count() - 1), QStringLiteral("Move section"));
    FbTestPage::checkUndoRedo(f.page(), before);
}

// In these rows the shape "-" marks a refusal. An empty shape is a page on which no body is left,
// as after the removal of row 0 at the top.
void TestFbTreeModel::removeRows_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("shape"); // empty: refused

    const QString flat = QString::fromLatin1(flatBook);
    QTest::newRow("one section") << flat << "0" << 2 << 1
                                 << "body(title(p),section#a(p),section#c(p))";
    // Rows 1 and 2 are a and b, since the title is row 0.
    QTest::newRow("two rows, one step each")
            << flat << "0" << 1 << 2 << "body(title(p),section#c(p))";
    QTest::newRow("a title") << flat << "0" << 0 << 1
                             << "body(section#a(p),section#b(p),section#c(p))";
    QTest::newRow("a whole body with all inside") << flat << "" << 0 << 1 << "";
    const QString single = QStringLiteral("<fb:body><fb:section id=\"s\"><fb:section id=\"only\">"
                                          "<p>o</p></fb:section></fb:section></fb:body>");
    // s has one child row. Asking for two is refused as a whole; the row that does exist is not
    // removed either.
    QTest::newRow("two rows from one child refused") << single << "0/0" << 0 << 2 << "-";
    QTest::newRow("negative row refused") << flat << "0" << -1 << 1 << "-";
    QTest::newRow("no rows refused") << flat << "0" << 0 << 0 << "-";
    // The rows of the body are 0 to 3, so 4 is the first one that does not exist.
    QTest::newRow("row past the end refused") << flat << "0" << 4 << 1 << "-";
}

void TestFbTreeModel::removeRows()
{
    QFETCH(QString, body);
    QFETCH(QString, parent);
    QFETCH(int, row);
    QFETCH(int, count);
    QFETCH(QString, shape);
    const bool refused = shape == QLatin1String("-");
    Fixture f;
    QVERIFY(f.open(body));
    const QString before = f.page().body().toOuterXml();
    const QString shapeBefore = bodyShape(f.page());
    QUndoStack *stack = f.page().undoStack();
    const int commands = stack->count();
    QSignalSpy removed(f.model.data(), &QAbstractItemModel::rowsRemoved);

    const bool ok = f.model->removeRows(row, count, at(*f.model, parent));

    QCOMPARE(ok, !refused);
    if (refused) {
        QCOMPARE(bodyShape(f.page()), shapeBefore);
        QCOMPARE(stack->count(), commands);
        QCOMPARE(removed.count(), 0);
        return;
    }
    // The range goes in a single signal, although the page gets one undo step per row.
    QCOMPARE(removed.count(), 1);
    QCOMPARE(bodyShape(f.page()), shape);
    // The rows are already those of the page: a refresh only recomputes the texts.
    QSignalSpy inserted(f.model.data(), &QAbstractItemModel::rowsInserted);
    // Had the model and the page come apart during the removal, this update() would have to insert
    // or remove rows to mend it.
    f.model->update();
    QCOMPARE(removed.count(), 1);
    QCOMPARE(inserted.count(), 0);
    QCOMPARE(dump(*f.model), f.fresh());
    // Each row is its own undo step; undoing them all gives the book back exactly.
    QCOMPARE(stack->count(), commands + count);
    for (int i = commands; i < stack->count(); ++i)
        QCOMPARE(stack->text(i), QStringLiteral("Delete element"));
    // Taken before the undo steps, to compare with the page after the same number of redo steps.
    const QString after = f.page().body().toOuterXml();
    for (int i = 0; i < count; ++i)
        stack->undo();
    QCOMPARE(f.page().body().toOuterXml(), before);
    for (int i = 0; i < count; ++i)
        stack->redo();
    QCOMPARE(f.page().body().toOuterXml(), after);
}

void TestFbTreeModel::append_data()
{
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("expected"); // empty: refused

    // p has the rows title, x, y and z, 0 to 3, so the new section becomes row 4.
    QTest::newRow("section at the end of a section") << "0/0"
                                                     << "section"
                                                     << "0/0/4";
    // x holds a paragraph only, which has no row, so the new title is the first row there.
    QTest::newRow("title at the start of a section") << "0/0/1"
                                                     << "title"
                                                     << "0/0/1/0";
    QTest::newRow("section at the end of the body") << "0"
                                                    << "section"
                                                    << "0/1";
    // The page itself does append a section in this case; it is the model that gives no row for
    // it.
    QTest::newRow("root refused") << ""
                                  << "section"
                                  << "";
}

void TestFbTreeModel::append()
{
    QFETCH(QString, parent);
    QFETCH(QString, what);
    QFETCH(QString, expected);
    Fixture f;
    QVERIFY(f.open(QString::fromLatin1(nestedBook)));
    const QModelIndex owner = at(*f.model, parent);
    const FbTextElement element = f.model->item(owner)->element();
    // The element is made on the page first, and the model is told of it afterwards. append() adds
    // a row for an element that already exists.
    const FbTextElement added = what == QLatin1String("title") ? f.page().appendTitle(element)
                                                               : f.page().appendSection(element);
    QVERIFY(!added.isNull());
    QSignalSpy inserted(f.model.data(), &QAbstractItemModel::rowsInserted);

    const QModelIndex index = f.model->append(owner, added);

    QCOMPARE(path(index), expected);
    if (expected.isEmpty()) {
        QCOMPARE(inserted.count(), 0);
        return;
    }
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(f.model->item(index)->element(), QWebElement(added));
    // Only the row of the new element itself is added. Rows for what it contains come with the
    // next update().
    QCOMPARE(f.model->rowCount(index), 0);
    // The next refresh keeps the item and fills it.
    FbTreeItem *item = f.model->item(index);
    // The update must recognise the element and keep its item. A second item for it would break
    // any index taken from append().
    f.model->update();
    QCOMPARE(f.model->item(at(*f.model, expected)), item);
    QCOMPARE(dump(*f.model), f.fresh());
}

void TestFbTreeModel::selectText_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("selector");
    QTest::newRow("subsection") << "0/0/2"
                                << "#y";
    QTest::newRow("title") << "0/0/0"
                           << "#p > fb\\:title";
    QTest::newRow("no row: the page body") << ""
                                           << "body";
}

void TestFbTreeModel::selectText()
{
    QFETCH(QString, row);
    QFETCH(QString, selector);
    Fixture f;
    QVERIFY(f.open(QString::fromLatin1(nestedBook)));
    // The caret starts in z, which none of the test rows selects, so it is selectText() that has
    // to bring it to the expected place.
    QVERIFY(FbTestPage::placeCaret(f.page(), QStringLiteral("#z p"), 1));
    f.model->selectText(at(*f.model, row));
    QVERIFY(FbTestPage::caretAtStart(f.page().doc().findFirst(selector)));
    // The way back: the caret's location must lead to the row that was selected. Without a row
    // there is no path to compare.
    if (!row.isEmpty())
        QCOMPARE(path(f.model->index(f.page().location())), row);
}

// `row` is the place before which the sections land, counted among the rows as they stand before
// the drag, titles included. Row 1 of "0" is thus between the body's title and a, and row 4 is the
// end, behind c.
void TestFbTreeModel::drop_data()
{
    QTest::addColumn<QString>("book"); // the bodies
    QTest::addColumn<QStringList>("dragged"); // paths of the dragged rows
    QTest::addColumn<int>("row"); // -1: onto the parent
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("expected"); // the saved bodies; empty: refused
    QTest::addColumn<QString>("note"); // a word of the refusal; empty: unchanged, no note

    const QString notes = sectionN;
    QTest::newRow("before: the last section first")
            << mainBodies() << QStringList{"0/3"} << 1 << "0"
            << bodies(bookTitle + sectionC + sectionA + sectionB(sectionB1 + sectionB2), notes)
            << "";
    // a is still counted at its old place, so the end is row 4, although a itself becomes row 3
    // once it has left row 1.
    QTest::newRow("after: the first section last")
            << mainBodies() << QStringList{"0/1"} << 4 << "0"
            << bodies(bookTitle + sectionB(sectionB1 + sectionB2) + sectionC + sectionA, notes)
            << "";
    QTest::newRow("into a section of sections, as its last child")
            << mainBodies() << QStringList{"0/1"} << -1 << "0/2"
            << bodies(bookTitle + sectionB(sectionB1 + sectionB2 + sectionA) + sectionC, notes)
            << "";
    QTest::newRow("before a sibling inside a section")
            << mainBodies() << QStringList{"0/2/2"} << 1 << "0/2"
            << bodies(bookTitle + sectionA + sectionB(sectionB2 + sectionB1) + sectionC, notes)
            << "";
    QTest::newRow("out of a section to the end of the body")
            << mainBodies() << QStringList{"0/2/1"} << 4 << "0"
            << bodies(bookTitle + sectionA + sectionB(sectionB2) + sectionC + sectionB1, notes)
            << "";
    // The rows are given as c, then a, but land as a, then c.
    QTest::newRow("several, taken in document order")
            << mainBodies() << QStringList{"0/3", "0/1"} << -1 << "0/2"
            << bodies(bookTitle + sectionB(sectionB1 + sectionB2 + sectionA + sectionC), notes)
            << "";
    // a stands before b and so before b2, which puts it first although it is named second here.
    QTest::newRow("several from two levels")
            << mainBodies() << QStringList{"0/2/2", "0/1"} << 4 << "0"
            << bodies(bookTitle + sectionB(sectionB1) + sectionC + sectionA + sectionB2, notes)
            << "";
    // b1 is inside b and travels with it. Taken on its own as well, it would be torn out of its
    // section.
    QTest::newRow("a section with one of its own: it moves whole")
            << mainBodies() << QStringList{"0/2/1", "0/2"} << 4 << "0"
            << bodies(bookTitle + sectionA + sectionC + sectionB(sectionB1 + sectionB2), notes)
            << "";
    QTest::newRow("onto a body: its last section")
            << mainBodies() << QStringList{"0/3"} << -1 << "1"
            << bodies(bookTitle + sectionA + sectionB(sectionB1 + sectionB2), notes + sectionC)
            << "";
    // Row 1 is the place before a and row 2, in the next case, the place after it. Both leave the
    // order as it is, so the drop is declined without a message or an undo step.
    QTest::newRow("before its own place changes nothing")
            << mainBodies() << QStringList{"0/1"} << 1 << "0"
            << ""
            << "";
    QTest::newRow("after its own place changes nothing")
            << mainBodies() << QStringList{"0/1"} << 2 << "0"
            << ""
            << "";

    // a holds a paragraph, and a FictionBook section contains either text or subsections, not
    // both.
    QTest::newRow("refused: into a section of text")
            << mainBodies() << QStringList{"0/3"} << -1 << "0/1"
            << ""
            << "text";
    QTest::newRow("refused: into itself") << mainBodies() << QStringList{"0/2"} << -1 << "0/2"
                                          << ""
                                          << "itself";
    // Row 3 is the end of b's own children, so b would land inside itself, just as when it is
    // dropped onto itself.
    QTest::newRow("refused: into its own section")
            << mainBodies() << QStringList{"0/2"} << 3 << "0/2"
            << ""
            << "itself";
    QTest::newRow("refused: onto a title") << mainBodies() << QStringList{"0/3"} << -1 << "0/0"
                                           << ""
                                           << "body";
    QTest::newRow("refused: before the body's title")
            << mainBodies() << QStringList{"0/3"} << 0 << "0"
            << ""
            << "title";
    QTest::newRow("refused: before a section's title")
            << mainBodies() << QStringList{"0/3"} << 0 << "0/2"
            << ""
            << "title";
    QTest::newRow("refused: beside the bodies") << mainBodies() << QStringList{"0/3"} << 1 << ""
                                                << ""
                                                << "body";
    // n1 is the only section of the notes, and taking it away would leave that body without one.
    // The target is not the reason: b does take sections.
    QTest::newRow("refused: the last section of a body")
            << mainBodies() << QStringList{"1/0"} << -1 << "0/2"
            << ""
            << "without";
    // Without b1 and b2, the section b would be left with nothing but its title.
    QTest::newRow("refused: a title left alone")
            << mainBodies() << QStringList{"0/2/1", "0/2/2"} << 1 << "0"
            << ""
            << "nothing after";
    QTest::newRow("into an empty section")
            << headBodies() << QStringList{"0/2"} << -1 << "0/1"
            << bodies(headOfTwo + "<section id=\"e\">" + sectionT + "</section>", notes) << "";
    // Title and epigraph are rows 0 and 1 of h, so row 2 is the first place a section can take.
    QTest::newRow("after the head, before the first subsection")
            << headBodies() << QStringList{"0/2"} << 2 << "0/0"
            << bodies("<section id=\"h\"><title><p>H</p></title><epigraph><p>e</p></epigraph>"
                              + sectionT + "<section id=\"h1\"><p>h1</p></section></section>"
                              + emptySection,
                      notes)
            << "";
    QTest::newRow("refused: between a title and an epigraph")
            << headBodies() << QStringList{"0/2"} << 1 << "0/0"
            << ""
            << "title";
    // The empty section would take h1, as "into an empty section" shows with t. The refusal comes
    // from h, which would keep only its title and epigraph.
    QTest::newRow("refused: a title left with an epigraph")
            << headBodies() << QStringList{"0/0/2"} << -1 << "0/1"
            << ""
            << "nothing after";
    // The dragged row is a title, which the model does not carry, so the drop arrives without any
    // sections.
    QTest::newRow("refused: a title is no section")
            << mainBodies() << QStringList{"0/0"} << 4 << "0"
            << ""
            << "sections";
}

void TestFbTreeModel::drop()
{
    QFETCH(QString, book);
    QFETCH(QStringList, dragged);
    QFETCH(int, row);
    QFETCH(QString, parent);
    QFETCH(QString, expected);
    QFETCH(QString, note);
    FB_REQUIRE_REFERENCE_SCHEMA();
    FbReferenceSchema schema(FbTest::referenceSchemaDir() + QLatin1String("/FictionBook2.1.xsd"));
    QVERIFY(schema.isValid());

    // Fixture is not used, because the book is read here as a complete file with its description,
    // and the saved result has to be a complete book too.
    FbTextEdit edit(nullptr, nullptr);
    QVERIFY(FbTestPage::readBook(*edit.page(), dropBook(book)));
    FbTreeModel model(&edit);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.update();
    // Saving first fixes the state to which the undo steps at the end must lead back.
    const QByteArray before = save(edit);
    const QString markup = edit.page()->body().toOuterXml();
    QStringList messages;
    // The book must be valid before the drop, so that an error found afterwards can be put down to
    // the drop.
    QVERIFY2(FbTest::validate(schema, before, QUrl(), &messages), qPrintable(messages.join('\n')));

    // Only section rows are carried: a title's path stays out of the drag.
    QScopedPointer<QMimeData> data(model.mimeData(indexesAt(model, dragged)));
    // mimeData() gives null when no section is among the rows. An empty object takes its place so
    // that the calls below can be made in that case too.
    if (!data)
        data.reset(new QMimeData);
    const QModelIndex target = at(model, parent);
    QSignalSpy status(edit.page(), &FbTextPage::status);
    QUndoStack *stack = edit.page()->undoStack();
    const bool accepted = !expected.isEmpty();
    // The model has to give the same answer when asked beforehand as when the drop is made, since
    // a view shows the one and carries out the other.
    QCOMPARE(model.canDropMimeData(data.data(), Qt::MoveAction, row, 0, target), accepted);
    QCOMPARE(model.dropRefusal(data.data(), row, target).contains(note), true);
    QCOMPARE(model.dropMimeData(data.data(), Qt::MoveAction, row, 0, target), accepted);
    if (!accepted) {
        QCOMPARE(stack->count(), 0);
        QCOMPARE(save(edit), before);
        // The three calls above together send at most one message, and a drop that would change
        // nothing sends none.
        QCOMPARE(status.count(), note.isEmpty() ? 0 : 1);
        if (!note.isEmpty())
            QVERIFY2(status.first().first().toString().contains(note),
                     qPrintable(status.first().first().toString()));
        return;
    }
    QCOMPARE(status.count(), 0);
    // One step however many sections were dragged, so a single undo takes the whole drop back.
    QCOMPARE(stack->count(), 1);
    // written() is used here because a real save would change the modified state and document
    // information, and the undo below has to come back to the first save.
    const QByteArray after = written(edit);
    QCOMPARE(savedBodies(after), expected);
    QVERIFY2(FbTest::validate(schema, after, QUrl(), &messages), qPrintable(messages.join('\n')));
    // The rows moved with the sections: a model made afresh shows the same.
    FbTreeModel fresh(&edit);
    fresh.update();
    QCOMPARE(dump(model), dump(fresh));

    // Back at the saved state, the page holds the same markup, white space included,
    // and the book saves to the same bytes.
    stack->undo();
    QCOMPARE(edit.page()->body().toOuterXml(), markup);
    QCOMPARE(save(edit), before);
    stack->redo();
    QCOMPARE(written(edit), after);
    stack->undo();
    QCOMPARE(save(edit), before);
}

void TestFbTreeModel::dropsKeepRealBooksValid_data()
{
    QTest::addColumn<QString>("path");
    // Schema-valid books with sections at several levels, titles and epigraphs.
    for (const FbCorpusBook &book : FbTest::corpus()) {
        if (book.schemaValid
            && (book.name == QLatin1String("crengine-ng/structured-doc.fb2")
                || book.name == QLatin1String("fictionbook-java/test2.1.fb2")
                || book.name == QLatin1String("fbreaderj/QuickGuide.ru.fb2")))
            QTest::newRow(qPrintable(book.name)) << book.path;
    }
}

// Drops of one or two sections at places picked at random (the same ones every run):
// the model takes exactly those it says it can take, each of them leaves a valid book
// whose rows are those a refresh makes, and its undo gives back the markup exactly.
void TestFbTreeModel::dropsKeepRealBooksValid()
{
    // QFETCH needs a data row to read from, so the checks for the corpus and the schema come
    // before it.
    FB_REQUIRE_CORPUS();
    FB_REQUIRE_REFERENCE_SCHEMA();
    QFETCH(QString, path);
    FbReferenceSchema schema(FbTest::referenceSchemaDir() + QLatin1String("/FictionBook2.1.xsd"));
    QVERIFY(schema.isValid());
    FbTextEdit edit(nullptr, nullptr);
    // The spy is made before read() starts, so that the signal cannot be missed.
    QSignalSpy loaded(edit.page(), &QWebPage::loadFinished);
    edit.page()->read(FbTest::readBuffer(FbTest::readFile(path)));
    QVERIFY(loaded.wait(60000));
    FbTreeModel model(&edit);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.update();
    QUndoStack *stack = edit.page()->undoStack();

    // The fixed seed gives the same picks in each run, so a failing trial can be repeated.
    QRandomGenerator random(20270104);
    int accepted = 0;
    for (int trial = 0; trial < 60; ++trial) {
        // The lists are built anew in each trial: a drop that was taken moves rows, and plain
        // indexes from before it can no longer be relied on.
        QModelIndexList all;
        QModelIndexList sections;
        QModelIndexList containers; // sections and bodies
        // A std::function, because the lambda calls itself through the captured name.
        std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
            for (int row = 0; row < model.rowCount(parent); ++row) {
                const QModelIndex index = model.index(row, 0, parent);
                all << index;
                const QString name = model.item(index)->name();
                if (name == QLatin1String("section"))
                    sections << index;
                if (name == QLatin1String("section") || name == QLatin1String("body"))
                    containers << index;
                walk(index);
            }
        };
        walk(QModelIndex());
        QVERIFY(!sections.isEmpty());
        QModelIndexList dragged{sections.at(random.bounded(sections.size()))};
        // Half of the trials drag a second section. It may be the same one again or lie inside the
        // first, and the model has to cope with both.
        if (random.bounded(2))
            dragged << sections.at(random.bounded(sections.size()));
        // Mostly where sections may go, now and then anywhere.
        const QModelIndexList &places = random.bounded(4) ? containers : all;
        const QModelIndex target = places.at(random.bounded(places.size()));
        // The upper bound is excluded, so the row runs from -1, onto the target, to rowCount,
        // behind its last child. With three children that is -1 to 3.
        const int row = random.bounded(-1, model.rowCount(target) + 1);
        QScopedPointer<QMimeData> data(model.mimeData(dragged));
        // All picks are sections, so there is always something to carry.
        QVERIFY(data);

        const QString markup = edit.page()->body().toOuterXml();
        // index() and not count(): an undone drop stays on the stack until the next one replaces
        // it. After one undone drop the index is 0 and the count 1; the next drop makes both 1, so
        // the count would not show it.
        const int steps = stack->index();
        // Names the trial in failure messages. The local `path` is the file of the book and hides
        // the helper of that name, hence the qualified calls.
        const QString where = QStringLiteral("trial %1: %2 at row %3 of %4")
                                      .arg(trial)
                                      .arg(FbTestTree::path(dragged.first()))
                                      .arg(row)
                                      .arg(FbTestTree::path(target));
        const bool can = model.canDropMimeData(data.data(), Qt::MoveAction, row, 0, target);
        QCOMPARE(model.dropMimeData(data.data(), Qt::MoveAction, row, 0, target), can);
        if (!can) {
            QVERIFY2(edit.page()->body().toOuterXml() == markup, qPrintable(where));
            QCOMPARE(stack->index(), steps);
            continue;
        }
        ++accepted;
        QCOMPARE(stack->index(), steps + 1);
        QStringList messages;
        QVERIFY2(FbTest::validate(schema, written(edit), QUrl(), &messages),
                 qPrintable(where + QLatin1Char('\n') + messages.join('\n')));
        // dropMimeData() must have moved the rows itself, since update() has not been called on
        // `model` after this drop.
        FbTreeModel fresh(&edit);
        fresh.update();
        QCOMPARE(dump(model), dump(fresh));
        // Every other drop is undone; the others stay, so later ones start elsewhere.
        if (trial % 2) {
            stack->undo();
            QVERIFY2(edit.page()->body().toOuterXml() == markup, qPrintable(where));
            // The undo changed the page, and the next trial picks from the rows, so they are
            // brought back in line first.
            model.update();
        }
    }
    qInfo("%d of 60 drops taken", accepted);
    // The picks reach both outcomes.
    QVERIFY(accepted > 0 && accepted < 60);
}

// Two models stand over the same page, so the path "0/2" exists in both and means the same
// section. The drop is refused all the same, because it did not start in the model that receives
// it.
void TestFbTreeModel::dropFromAnotherModel()
{
    Fixture f;
    QVERIFY(f.open(sections({"a", "b", "c"})));
    FbTreeModel other(&f.edit);
    other.update();
    // The same rows, but dragged from another model: its paths mean nothing here.
    QScopedPointer<QMimeData> data(other.mimeData({at(other, "0/2")}));
    QVERIFY(data);
    QVERIFY(!f.model->canDropMimeData(data.data(), Qt::MoveAction, 0, 0, at(*f.model, "0")));
    const QString markup = f.page().body().toOuterXml();
    QVERIFY(!f.model->dropMimeData(data.data(), Qt::MoveAction, 0, 0, at(*f.model, "0")));
    QCOMPARE(f.page().body().toOuterXml(), markup);
    // From this model the same drop is taken.
    data.reset(f.model->mimeData({at(*f.model, "0/2")}));
    // The body has no title, so row 0 is open to sections and c lands in front of a. This shows
    // that the refusal above came from the source of the drag, not from the target.
    QVERIFY(f.model->dropMimeData(data.data(), Qt::MoveAction, 0, 0, at(*f.model, "0")));
    QCOMPARE(bodyShape(f.page()),
             QStringLiteral("body#main(section#c(title(p),p),"
                            "section#a(title(p),p),section#b(title(p),p))"));
    QCOMPARE(f.page().undoStack()->undoText(), QStringLiteral("Move section"));
}

void TestFbTreeModel::dragFlags()
{
    Fixture f;
    QVERIFY(f.open(sections({"a"})));
    const Qt::ItemFlags body = f.model->flags(at(*f.model, "0"));
    const Qt::ItemFlags section = f.model->flags(at(*f.model, "0/0"));
    const Qt::ItemFlags title = f.model->flags(at(*f.model, "0/0/0"));
    // A body takes drops but cannot be dragged, a section does both, and a title does neither,
    // though it can still be selected.
    QVERIFY(!(body & Qt::ItemIsDragEnabled) && (body & Qt::ItemIsDropEnabled));
    QVERIFY((section & Qt::ItemIsDragEnabled) && (section & Qt::ItemIsDropEnabled));
    QVERIFY(!(title & Qt::ItemIsDragEnabled) && !(title & Qt::ItemIsDropEnabled));
    QVERIFY(title & Qt::ItemIsSelectable);
    // Moving is the one action offered; sections are not copied by a drag.
    QCOMPARE(f.model->supportedDropActions(), Qt::MoveAction);
    QCOMPARE(f.model->mimeTypes(), QStringList{FbTreeModel::dragMimeType()});
    // With only a title among the rows there is nothing to carry, and the result is null instead
    // of an empty object.
    QVERIFY(!f.model->mimeData({at(*f.model, "0/0/0")}));
}

// Supplies main() with the application object that the view needs. The moc file is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestFbTreeModel)
#include "tst_fbtreemodel.moc"
