/*
 * Checks a three-column item model that presents the description markup of a QWebPage as a tree of
 * key, value and extra cells. A new page, model and model tester are built around every test run,
 * and rows are found by a slash-separated path while the matching page element is found by CSS
 * selector. The editing tests follow one path: change through the model, compare the signals, the
 * page markup and the undo stack, then undo and, in several tests, redo. Data functions supply the
 * rows for the test of the same name. Refused edits must leave page and undo stack as they were.
 */
#include "fbheaditem.h"
#include "fbheadmodel.h"
#include "fbtesthead.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QUndoStack>
#include <QWebElement>
#include <QWebFrame>
#include <QWebPage>
#include <QtTest>

#include <memory>

namespace {

// A page holding a description in the editing markup, hidden as the editing style
// sheet hides it, next to a body.
const char *const descriptionPage = R"(<html><head>
<style>body fb\:description { display: none; }</style></head><body>
<fb:description>
<fb:title-info>
<fb:genre match="80">sf_space</fb:genre>
<fb:author><fb:first-name>Ann</fb:first-name><fb:last-name>Lee</fb:last-name></fb:author>
<fb:book-title>Stars  and
   moons</fb:book-title>
<fb:annotation><p>First <b>bold</b> line.</p><p>Second   line.</p>
<fb:poem><fb:stanza><p>Verse one</p><p>Verse two</p></fb:stanza></fb:poem></fb:annotation>
<fb:keywords>space <b>stars</b></fb:keywords>
<fb:date value="2001-02-03">early 2001</fb:date>
<fb:coverpage><img src="#cover.jpg"></img><img src="#back.jpg"></img></fb:coverpage>
<fb:lang>en</fb:lang>
<fb:sequence name="Sky" number="2"></fb:sequence>
</fb:title-info>
<fb:document-info>
<fb:author><fb:nickname>maker</fb:nickname><fb:email>m@example.org</fb:email></fb:author>
<fb:id>book-1</fb:id>
</fb:document-info>
</fb:description>
<fb:body><fb:section><p>Text</p></fb:section></fb:body>
</body></html>)";

} // namespace

using FbTestHead::childTags;

// Qt Test calls the private slots by name: init() and cleanup() surround each data row as well as
// each plain test, so an edit made in one row cannot reach the next. A slot ending in _data runs
// first to fill the table that QFETCH reads.
class TestFbHeadModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void structure();
    void cells_data();
    void cells();
    void headers();
    void editable_data();
    void editable();
    void setData_data();
    void setData();
    void setDataRefused_data();
    void setDataRefused();
    void append_data();
    void append();
    void appendRefusesBadNames_data();
    void appendRefusesBadNames();
    void remove();
    void removeRoot();
    void undoRebuildsModel();
    void modifiedAfterEdit();
    void setFields_data();
    void setFields();
    void elementNames_data();
    void elementNames();
    void pageWithoutDescription();

private:
    // Returns the index for a path of element names below the root; an empty path gives the root
    // itself. A zero-based suffix picks among rows of the same name, so
    // "title-info/coverpage/image#1" is the second image.
    QModelIndex find(const QString &path, int column = 0) const;
    QWebElement dom(const QString &selector) const;
    // The backslash keeps the colon of the tag name from being read by the selector parser as the
    // start of a pseudo-class.
    QWebElement description() const { return dom(QStringLiteral("fb\\:description")); }

    // Declared in order of dependence: the model works on the page and the tester on the model, so
    // destruction in reverse order also suits them.
    std::unique_ptr<QWebPage> m_page;
    std::unique_ptr<FbHeadModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

// The description must be in the page before the model is constructed, and the tester is attached
// last so that it watches the finished model during the whole test. In QtTest mode a broken model
// rule counts as a test failure.
void TestFbHeadModel::init()
{
    m_page.reset(new QWebPage);
    m_page->mainFrame()->setHtml(QString::fromUtf8(descriptionPage));
    // Stops here if the markup did not load as expected, since a failure in init() keeps the test
    // function from running.
    QVERIFY(!description().isNull());
    m_model.reset(new FbHeadModel(m_page.get()));
    m_tester.reset(new QAbstractItemModelTester(
            m_model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest));
}

// Tears down in the reverse of the order used by init(), so neither the tester nor the model
// outlives the object it was given.
void TestFbHeadModel::cleanup()
{
    m_tester.reset();
    m_model.reset();
    m_page.reset();
}

// Passes the path to the shared helper together with this test's model. The lookup walks the
// current model, so call it again after an undo or redo rather than reusing an index from before.
QModelIndex TestFbHeadModel::find(const QString &path, int column) const
{
    return FbTestHead::find(m_model.get(), path, column);
}

// Searches from the document element and returns the first match, or a null element if there is
// none. Title-info and document-info both hold an author, which is why the selectors for authors
// name the parent as well.
QWebElement TestFbHeadModel::dom(const QString &selector) const
{
    return m_page->mainFrame()->documentElement().findFirst(selector);
}

// Pins the shape of the tree: one root with two sections, and nine rows under title-info, one for
// each of its child elements in the page.
void TestFbHeadModel::structure()
{
    QCOMPARE(m_model->rowCount(), 1);
    QCOMPARE(m_model->columnCount(), 3);
    const QModelIndex root = m_model->index(0, 0);
    QCOMPARE(m_model->item(root)->name(), QStringLiteral("description"));
    QVERIFY(!m_model->parent(root).isValid());
    QCOMPARE(m_model->rowCount(root), 2);
    QCOMPARE(m_model->rowCount(find("title-info")), 9);
    // Paragraphs of the annotation are part of its value, not rows.
    QCOMPARE(m_model->rowCount(find("title-info/annotation")), 0);
    QCOMPARE(m_model->rowCount(find("title-info/coverpage")), 2);
    // Children hang only from column 0; an index in the value column of the same row must report
    // none.
    QCOMPARE(m_model->rowCount(find("title-info", 1)), 0);
    QCOMPARE(m_model->parent(find("title-info/author/last-name")), find("title-info/author"));
    QVERIFY(!m_model->index(1, 0).isValid());
}

// Describes the three cells of a row. The key is the tag in angle brackets, a space and a title;
// where no title exists the space remains, as in "<keywords> ". Expected values have runs of white
// space reduced to one space, so "Stars  and", a line break and "moons" read "Stars and moons".
void TestFbHeadModel::cells_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("extra");

    QTest::newRow("description has no value") << ""
                                              << "<description> "
                                              << ""
                                              << "";
    QTest::newRow("title-info titled Book") << "title-info"
                                            << "<title-info> Book"
                                            << ""
                                            << "";
    QTest::newRow("book-title simplified") << "title-info/book-title"
                                           << "<book-title> Title"
                                           << "Stars and moons"
                                           << "";
    QTest::newRow("keywords without title") << "title-info/keywords"
                                            << "<keywords> "
                                            << "space stars"
                                            << "";
    QTest::newRow("genre with match") << "title-info/genre"
                                      << "<genre> Genre"
                                      << "sf_space"
                                      << "80";
    // The last name comes first although the page holds Ann before Lee. The missing middle name
    // must not leave a space at the end.
    QTest::newRow("author: last and first, no trailing space") << "title-info/author"
                                                               << "<author> Author"
                                                               << "Lee Ann"
                                                               << "";
    // The nickname is not used as a substitute for a name, so the value is empty here.
    QTest::newRow("author known by nickname only") << "document-info/author"
                                                   << "<author> Author"
                                                   << ""
                                                   << "";
    QTest::newRow("name part") << "title-info/author/first-name"
                               << "<first-name> First name"
                               << "Ann"
                               << "";
    QTest::newRow("date with value") << "title-info/date"
                                     << "<date> Date"
                                     << "early 2001"
                                     << "2001-02-03";
    QTest::newRow("coverpage joins its images") << "title-info/coverpage"
                                                << "<coverpage> Cover"
                                                << "#cover.jpg, #back.jpg"
                                                << "";
    // The page element is an img, yet the row is named image; its value is the src attribute.
    QTest::newRow("img becomes image") << "title-info/coverpage/image#1"
                                       << "<image> "
                                       << "#back.jpg"
                                       << "";
    QTest::newRow("sequence name and number") << "title-info/sequence"
                                              << "<sequence> Sequence"
                                              << "Sky"
                                              << "2";
    // Text from separate blocks must be parted by a space, or "line." and "Second" would run
    // together; the nested poem contributes its verses too.
    QTest::newRow("annotation: whole text, blocks apart, simplified")
            << "title-info/annotation"
            << "<annotation> Annotation"
            << "First bold line. Second line. Verse one Verse two"
            << "";
}

// Finds the key cell by path and reaches the other two through sibling(), so all three come from
// one row. The extra cell is read with the edit role, the text an editor would start from.
void TestFbHeadModel::cells()
{
    QFETCH(QString, path);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, extra);

    const QModelIndex index = find(path);
    QVERIFY(index.isValid());
    QCOMPARE(index.data().toString(), key);
    QCOMPARE(index.sibling(index.row(), 1).data().toString(), value);
    QCOMPARE(index.sibling(index.row(), 2).data(Qt::EditRole).toString(), extra);
    QVERIFY(!index.data(Qt::ToolTipRole).isValid());
}

// Titles exist for the three columns only: section 3 is one past the end, and vertical headers
// give an invalid QVariant.
void TestFbHeadModel::headers()
{
    QCOMPARE(m_model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Key"));
    QCOMPARE(m_model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Value"));
    QCOMPARE(m_model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Extra"));
    QVERIFY(!m_model->headerData(0, Qt::Vertical).isValid());
    QVERIFY(!m_model->headerData(3, Qt::Horizontal).isValid());
}

// Lists which cells accept typing. Values assembled from child elements, such as those of author,
// coverpage and annotation, are read-only; the extra column opens only for rows that keep an
// attribute there, such as match on genre.
void TestFbHeadModel::editable_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("value");
    QTest::addColumn<bool>("extra");

    QTest::newRow("book-title") << "title-info/book-title" << true << false;
    QTest::newRow("genre") << "title-info/genre" << true << true;
    QTest::newRow("date") << "title-info/date" << true << true;
    QTest::newRow("sequence") << "title-info/sequence" << true << true;
    QTest::newRow("lang") << "title-info/lang" << true << false;
    QTest::newRow("cover image") << "title-info/coverpage/image" << true << false;
    QTest::newRow("coverpage") << "title-info/coverpage" << false << false;
    QTest::newRow("annotation") << "title-info/annotation" << false << false;
    QTest::newRow("author") << "title-info/author" << false << false;
    QTest::newRow("title-info") << "title-info" << false << false;
}

// Compares the flags column by column. The key must be selectable but not editable in every row of
// the table, and an invalid index must carry no flags.
void TestFbHeadModel::editable()
{
    QFETCH(QString, path);
    QFETCH(bool, value);
    QFETCH(bool, extra);

    const QModelIndex index = find(path);
    QVERIFY(index.isValid());
    QVERIFY(!(m_model->flags(index) & Qt::ItemIsEditable));
    QVERIFY(m_model->flags(index) & Qt::ItemIsSelectable);
    QCOMPARE(bool(m_model->flags(find(path, 1)) & Qt::ItemIsEditable), value);
    QCOMPARE(bool(m_model->flags(find(path, 2)) & Qt::ItemIsEditable), extra);
    QCOMPARE(m_model->flags(QModelIndex()), Qt::NoItemFlags);
}

// Ties a cell to the place in the page that its edit must reach. The same column can lead to
// different places: column 1 writes the src of an image, the name of a sequence, but the text of a
// genre.
void TestFbHeadModel::setData_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("selector");
    QTest::addColumn<QString>("attribute"); // empty: the element's text
    QTest::addColumn<bool>("present"); // whether the attribute is there afterwards

    QTest::newRow("image reference") << "title-info/coverpage/image" << 1 << "#front.png"
                                     << "fb\\:coverpage > img"
                                     << "src" << true;
    QTest::newRow("sequence name") << "title-info/sequence" << 1 << "Stars"
                                   << "fb\\:sequence"
                                   << "name" << true;
    QTest::newRow("sequence number") << "title-info/sequence" << 2 << "5"
                                     << "fb\\:sequence"
                                     << "number" << true;
    QTest::newRow("genre code") << "title-info/genre" << 1 << "sf_humor"
                                << "fb\\:genre"
                                << "" << true;
    QTest::newRow("genre match") << "title-info/genre" << 2 << "50"
                                 << "fb\\:genre"
                                 << "match" << true;
    QTest::newRow("date value") << "title-info/date" << 2 << "2002-01-01"
                                << "fb\\:date"
                                << "value" << true;
    // An empty string deletes the attribute instead of leaving value="" behind, hence present is
    // false.
    QTest::newRow("empty date value removes it") << "title-info/date" << 2 << ""
                                                 << "fb\\:date"
                                                 << "value" << false;
    QTest::newRow("book title") << "title-info/book-title" << 1 << "New title"
                                << "fb\\:book-title"
                                << "" << true;
    // The typed characters must be stored as text, so reading the element back gives the same
    // string, angle brackets and ampersand included.
    QTest::newRow("markup typed as a title stays text")
            << "title-info/book-title" << 1 << "<b onclick=\"x()\">A</b> & <script>B</script>"
            << "fb\\:book-title"
            << "" << true;
}

// Makes one edit and checks it from three sides: the signal, the undo stack and the page. The
// element handle is taken beforehand and kept, because an edit of text or attribute changes the
// element in place.
void TestFbHeadModel::setData()
{
    QFETCH(QString, path);
    QFETCH(int, column);
    QFETCH(QString, value);
    QFETCH(QString, selector);
    QFETCH(QString, attribute);
    QFETCH(bool, present);

    QWebElement element = dom(selector);
    QVERIFY(!element.isNull());
    const QString before = element.toOuterXml();
    const QModelIndex index = find(path, column);
    QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
    QUndoStack *stack = m_page->undoStack();
    const int steps = stack->count();

    QVERIFY(m_model->setData(index, value));
    QVERIFY(changed.count() >= 1);
    QCOMPARE(changed.first().at(0).toModelIndex(), index);
    // One edit is one undo step, so a single undo() further down must bring back the whole former
    // markup.
    QCOMPARE(stack->count(), steps + 1);
    QCOMPARE(index.data().toString(), value);
    if (attribute.isEmpty()) {
        QCOMPARE(element.toPlainText(), value);
        // Text only: nothing typed becomes an element.
        QVERIFY(element.firstChild().isNull());
    } else {
        // attribute() gives an empty string both for a missing and for an empty attribute;
        // hasAttribute() tells the two apart.
        QCOMPARE(element.hasAttribute(attribute), present);
        QCOMPARE(element.attribute(attribute), value);
    }

    stack->undo();
    QCOMPARE(element.toOuterXml(), before);
    // The path is looked up anew because undo and redo can reset the model, after which an older
    // index is no longer valid.
    stack->redo();
    QCOMPARE(find(path, column).data().toString(), value);
}

// Covers the different grounds for refusal: a column the element does not use, a value composed
// from children, the key column, and a role other than the edit role on a cell that is otherwise
// editable.
void TestFbHeadModel::setDataRefused_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("role");

    QTest::newRow("extra of an ordinary element")
            << "title-info/book-title" << 2 << int(Qt::EditRole);
    QTest::newRow("value of an author") << "title-info/author" << 1 << int(Qt::EditRole);
    QTest::newRow("value of an annotation") << "title-info/annotation" << 1 << int(Qt::EditRole);
    QTest::newRow("key column") << "title-info/lang" << 0 << int(Qt::EditRole);
    QTest::newRow("display role") << "title-info/lang" << 1 << int(Qt::DisplayRole);
}

// setData() must return false and leave no trace. The page is new for each row, so the undo stack
// is expected to hold exactly zero steps, not merely the same number as before.
void TestFbHeadModel::setDataRefused()
{
    QFETCH(QString, path);
    QFETCH(int, column);
    QFETCH(int, role);

    const QString before = description().toOuterXml();
    const QModelIndex index = find(path, column);
    QVERIFY(index.isValid());
    QVERIFY(!m_model->setData(index, QStringLiteral("changed"), role));
    QCOMPARE(description().toOuterXml(), before);
    QCOMPARE(m_page->undoStack()->count(), 0);
}

// The row is counted from zero among the parent's items, and -1 marks a name that must be refused,
// either because a second one is not allowed or because the schema does not know it there.
void TestFbHeadModel::append_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("selector"); // the parent element in the page
    QTest::addColumn<QString>("inner"); // the new element's content
    QTest::addColumn<int>("row"); // where the schema puts it among the items

    // The fixture's title-info: genre, author, book-title, annotation, keywords, date,
    // coverpage, lang, sequence.
    QTest::newRow("second annotation refused") << "title-info"
                                               << "annotation"
                                               << "fb\\:title-info"
                                               << "" << -1;
    // Document-info holds author and id at rows 0 and 1, so history lands at 2. It starts with an
    // empty paragraph, while the other elements added here start with no content.
    QTest::newRow("history gets an empty paragraph") << "document-info"
                                                     << "history"
                                                     << "fb\\:document-info"
                                                     << "<p><br></p>" << 2;
    QTest::newRow("genre goes after the genres") << "title-info"
                                                 << "genre"
                                                 << "fb\\:title-info"
                                                 << "" << 1;
    // Lang is at row 7 and sequence at row 8; the translator takes 8 and pushes the sequence to 9.
    QTest::newRow("translator before the sequence") << "title-info"
                                                    << "translator"
                                                    << "fb\\:title-info"
                                                    << "" << 8;
    QTest::newRow("sequence goes last") << "title-info"
                                        << "sequence"
                                        << "fb\\:title-info"
                                        << "" << 9;
    // First-name is at row 0 and last-name at row 1, so the middle name goes in at 1: position
    // follows the schema, not the order of adding.
    QTest::newRow("middle name between the names") << "title-info/author"
                                                   << "middle-name"
                                                   << "fb\\:title-info > fb\\:author"
                                                   << "" << 1;
    QTest::newRow("src-title-info after title-info") << ""
                                                     << "src-title-info"
                                                     << "fb\\:description"
                                                     << "" << 1;
    QTest::newRow("second title-info refused") << ""
                                               << "title-info"
                                               << "fb\\:description"
                                               << "" << -1;
    QTest::newRow("name outside the schema refused") << ""
                                                     << "x-note"
                                                     << "fb\\:description"
                                                     << "" << -1;
}

// Covers both outcomes. A refusal must give a warning, an invalid index, no signal and no undo
// step; ignoreMessage() also fails the test if the announced warning does not arrive, and so has
// to be registered before the call.
void TestFbHeadModel::append()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QFETCH(QString, selector);
    QFETCH(QString, inner);
    QFETCH(int, row);

    QWebElement parent = dom(selector);
    const QStringList before = childTags(parent);
    const QModelIndex parentIndex = find(path);
    QSignalSpy inserted(m_model.get(), &QAbstractItemModel::rowsInserted);

    // Whatever column is current, rows go under the element's first column.
    if (row < 0)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("does not allow"));
    const QModelIndex added = m_model->append(parentIndex.sibling(parentIndex.row(), 1), name);
    if (row < 0) {
        QVERIFY(!added.isValid());
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(childTags(parent), before);
        QCOMPARE(m_page->undoStack()->count(), 0);
        return;
    }
    QVERIFY(added.isValid());
    QCOMPARE(inserted.count(), 1);
    // The signal must name the parent in column 0, although append() was given its column 1 index;
    // views look for child rows there.
    QCOMPARE(inserted.first().at(0).toModelIndex(), parentIndex);
    QCOMPARE(inserted.first().at(1).toInt(), row);
    QCOMPARE(inserted.first().at(2).toInt(), row);
    QCOMPARE(added.row(), row);
    QCOMPARE(m_model->item(added)->name(), name);
    QCOMPARE(m_model->index(row, 0, parentIndex), added);

    // The page gets the element at the same place among the element children.
    QStringList after = before;
    // The model row serves as the position in the list of page children, which works because the
    // parents used here have one row for each child element.
    after.insert(row, name);
    QCOMPARE(childTags(parent), after);
    QWebElement element = m_model->item(added)->element();
    // tagName() is in upper case for an HTML document, and the prefix is added by the model:
    // callers pass the bare name.
    QCOMPARE(element.tagName(), QStringLiteral("FB:") + name.toUpper());
    QCOMPARE(element.toInnerXml(), inner);

    // From here the checks go through the page element alone, since the index in added may not
    // survive the undo.
    m_page->undoStack()->undo();
    QCOMPARE(childTags(parent), before);
    m_page->undoStack()->redo();
    QCOMPARE(childTags(parent), after);
}

// These strings are not valid as bare element names, whatever the schema says. The prefixed one is
// refused because callers supply the name without a prefix.
void TestFbHeadModel::appendRefusesBadNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << "";
    QTest::newRow("space inside") << "book title";
    QTest::newRow("markup") << "b><script>alert(1)</script";
    QTest::newRow("quote") << "a\"b";
    QTest::newRow("leading digit") << "1st";
    QTest::newRow("prefixed") << "x:note";
    QTest::newRow("slash") << "a/b";
}

// The warning differs from the one for a name the schema does not allow, which shows that it was
// the form of the name that was rejected. The final search for a script element makes sure that no
// part of the name was parsed as markup.
void TestFbHeadModel::appendRefusesBadNames()
{
    QFETCH(QString, name);
    const QString before = description().toOuterXml();
    QSignalSpy inserted(m_model.get(), &QAbstractItemModel::rowsInserted);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("valid element name")));
    QVERIFY(!m_model->append(find("title-info"), name).isValid());
    QCOMPARE(inserted.count(), 0);
    QCOMPARE(description().toOuterXml(), before);
    QCOMPARE(m_page->undoStack()->count(), 0);
    QVERIFY(dom(QStringLiteral("script")).isNull());
}

// Removes a row through an index in its last column, which must take away the whole row and its
// page element, then follows undo and redo in the page.
void TestFbHeadModel::remove()
{
    QWebElement titleInfo = dom(QStringLiteral("fb\\:title-info"));
    const QStringList before = childTags(titleInfo);
    const QModelIndex keywords = find("title-info/keywords");
    QSignalSpy removed(m_model.get(), &QAbstractItemModel::rowsRemoved);

    m_model->remove(keywords.sibling(keywords.row(), 2));
    QCOMPARE(removed.count(), 1);
    // keywords can still be asked for its row after the removal, because a QModelIndex stores the
    // number itself; it must not be used to reach the model any more.
    QCOMPARE(removed.first().at(1).toInt(), keywords.row());
    QCOMPARE(removed.first().at(2).toInt(), keywords.row());
    QStringList expected = before;
    expected.removeOne(QStringLiteral("keywords"));
    QCOMPARE(childTags(titleInfo), expected);
    QCOMPARE(m_model->rowCount(find("title-info")), 8);

    m_page->undoStack()->undo();
    QCOMPARE(childTags(titleInfo), before);
    // The element comes back with its content, including the text inside the bold tag.
    QCOMPARE(dom(QStringLiteral("fb\\:keywords")).toPlainText(), QStringLiteral("space stars"));
    m_page->undoStack()->redo();
    QCOMPARE(childTags(titleInfo), expected);
}

// Neither the description itself nor an invalid index may be removed. Both calls must do nothing:
// no signal, the same page markup, and the root row still in place.
void TestFbHeadModel::removeRoot()
{
    const QString before = m_page->mainFrame()->toHtml();
    QSignalSpy removed(m_model.get(), &QAbstractItemModel::rowsRemoved);
    m_model->remove(m_model->index(0, 0));
    m_model->remove(QModelIndex());
    QCOMPARE(removed.count(), 0);
    QCOMPARE(m_page->mainFrame()->toHtml(), before);
    QCOMPARE(m_model->rowCount(), 1);
}

// Edits made through the model are reported as row changes, so no reset is seen after them. Undo
// changes the page behind the model's back, and the model answers by rebuilding itself, once for
// the first undo.
void TestFbHeadModel::undoRebuildsModel()
{
    QSignalSpy reset(m_model.get(), &QAbstractItemModel::modelReset);
    m_model->append(find("title-info"), QStringLiteral("src-lang"));
    m_model->remove(find("document-info/id"));
    QCOMPARE(reset.count(), 0);

    m_page->undoStack()->undo();
    QCOMPARE(reset.count(), 1);
    QVERIFY(find("document-info/id").isValid());
    // Steps are undone last first: the id came back above, now the added src-lang goes, taking
    // title-info from ten rows to nine again.
    m_page->undoStack()->undo();
    QVERIFY(!find("title-info/src-lang").isValid());
    QCOMPARE(m_model->rowCount(find("title-info")), 9);
}

// The undo stack's clean state serves as the sign of an unmodified document. It must turn false
// with a real change and true again once that change is undone.
void TestFbHeadModel::modifiedAfterEdit()
{
    QUndoStack *stack = m_page->undoStack();
    QVERIFY(stack->isClean());
    QSignalSpy clean(stack, &QUndoStack::cleanChanged);

    // Writing the value it already has changes nothing.
    QVERIFY(m_model->setData(find("title-info/lang", 1), QStringLiteral("en")));
    // setData() reported success above, yet no step may be pushed; otherwise opening and closing
    // an editor would mark the document as modified.
    QVERIFY(stack->isClean());

    QVERIFY(m_model->setData(find("title-info/lang", 1), QStringLiteral("fr")));
    QVERIFY(!stack->isClean());
    QCOMPARE(clean.count(), 1);
    QCOMPARE(clean.first().at(0).toBool(), false);
    stack->undo();
    QVERIFY(stack->isClean());
}

// A field with a value is set or created, one with an empty value is removed, and one not
// mentioned is left alone. New elements take the place the schema gives them.
void TestFbHeadModel::setFields_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("selector");
    QTest::addColumn<QStringList>("fields"); // name=value pairs
    QTest::addColumn<QStringList>("tags"); // the author's children afterwards
    QTest::addColumn<QString>("value");

    QTest::newRow("middle name placed between first and last")
            << "title-info/author"
            << "fb\\:title-info > fb\\:author"
            << QStringList{"first-name=Ann", "middle-name=May", "last-name=Lee"}
            << QStringList{"first-name", "middle-name", "last-name"} << "Lee Ann May";
    // The author starts with first-name and last-name. The empty first name is deleted and the
    // email is added behind last-name, leaving two children and the value "Lee".
    QTest::newRow("emptied field removed, new one appended")
            << "title-info/author"
            << "fb\\:title-info > fb\\:author"
            << QStringList{"first-name=", "last-name=Lee", "email=a@b.c"}
            << QStringList{"last-name", "email"} << "Lee";
    // This author starts with nickname and email. The email is not in the list and stays, and both
    // names go in front in schema order although last-name is listed first.
    QTest::newRow("names go before the nickname")
            << "document-info/author"
            << "fb\\:document-info > fb\\:author"
            << QStringList{"last-name=Roe", "first-name=Jo", "nickname=maker"}
            << QStringList{"first-name", "last-name", "nickname", "email"} << "Roe Jo";
}

// Turns the pairs into a map, applies them in one call, and compares the author's children, their
// texts and the model row. The text is cut at the first equals sign only, so a value may itself
// contain one.
void TestFbHeadModel::setFields()
{
    QFETCH(QString, path);
    QFETCH(QString, selector);
    QFETCH(QStringList, fields);
    QFETCH(QStringList, tags);
    QFETCH(QString, value);

    QMap<QString, QString> map;
    for (const QString &field : fields)
        map.insert(field.section(QLatin1Char('='), 0, 0), field.section(QLatin1Char('='), 1));

    QWebElement author = dom(selector);
    const QString before = author.toOuterXml();
    QVERIFY(m_model->setFields(find(path), map));
    QCOMPARE(childTags(author), tags);
    // Emptied fields are passed over here, as their elements should be gone; the list of tags
    // above already covers them.
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (!it.value().isEmpty())
            QCOMPARE(author.findFirst(QStringLiteral("fb\\:") + it.key()).toPlainText(),
                     it.value());
    }
    QCOMPARE(find(path, 1).data().toString(), value);
    QCOMPARE(m_model->rowCount(find(path)), tags.size());

    // All of it is one step.
    QCOMPARE(m_page->undoStack()->count(), 1);
    m_page->undoStack()->undo();
    QCOMPARE(author.toOuterXml(), before);
}

// A name starts with a letter or underscore, and letters, digits, hyphens and dots may follow.
// Letters need not be Latin. Spaces, quotes, markup characters and the colon are refused.
void TestFbHeadModel::elementNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");

    QTest::newRow("plain") << "genre" << true;
    QTest::newRow("hyphen, dot, digit") << "src-title.info2" << true;
    QTest::newRow("underscore first") << "_x" << true;
    QTest::newRow("non-Latin letters") << QString::fromUtf8("заметка") << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("leading space") << " genre" << false;
    QTest::newRow("inner space") << "book title" << false;
    QTest::newRow("angle brackets") << "<b>" << false;
    QTest::newRow("quote") << "a'b" << false;
    QTest::newRow("ampersand") << "a&b" << false;
    QTest::newRow("hyphen first") << "-a" << false;
    QTest::newRow("digit first") << "9a" << false;
    QTest::newRow("colon") << "fb:genre" << false;
}

void TestFbHeadModel::elementNames()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QCOMPARE(FbHeadModel::isElementName(name), valid);
}

// Uses a page and model of its own, as the one from init() has a description. Without one the
// model must stay empty: no root row, and append() under the invalid index returns an invalid
// index and pushes no undo step.
void TestFbHeadModel::pageWithoutDescription()
{
    QWebPage page;
    page.mainFrame()->setHtml(
            QStringLiteral("<html><body><fb:body><p>x</p></fb:body></body></html>"));
    FbHeadModel model(&page);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!model.index(0, 0).isValid());
    QVERIFY(!model.append(QModelIndex(), QStringLiteral("genre")).isValid());
    QCOMPARE(page.undoStack()->count(), 0);
}

// Supplies main() with the application object that the page needs. The moc output is included
// below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestFbHeadModel)
#include "tst_fbheadmodel.moc"
