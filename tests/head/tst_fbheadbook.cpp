/*
 * Loads FictionBook data into a text view, puts a description model over the loaded page, and
 * checks what the model shows, what its edits write to the saved XML and what its cover cell
 * draws. A test starts with the fresh window and view from init(), then calls read(), which loads
 * the book and creates the model. Cells are reached by slash-separated element paths. The editing
 * tests end by saving the view and passing the XML to validates(). The model exists only after a
 * successful read(), so nothing may look up a cell before that.
 */
#include "fbfifowatch.h"
#include "fbheaditem.h"
#include "fbheadmodel.h"
#include "fbschemahandler.h"
#include "fbtesthead.h"
#include "fbtestsupport.h"
#include "fbtextedit.h"
#include "fbtextpage.h"

#include <QAbstractItemModelTester>
#include <QMainWindow>
#include <QSignalSpy>
#include <QUndoStack>
#include <QWebElement>
#include <QWebFrame>
#include <QtTest>

#include <memory>

namespace {

// FB_HEAD_TEST_DATA must expand to a string literal, because it is joined with the slash at
// compile time.
QString dataFile(const QString &name)
{
    return QStringLiteral(FB_HEAD_TEST_DATA "/") + name;
}

} // namespace

// The description model over pages made by the FB2 reader, and the books the writer
// makes after description edits.
class TestFbHeadBook : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void readerMarkup_data();
    void readerMarkup();
    void editsSaveValid_data();
    void editsSaveValid();
    void buildFromEmpty_data();
    void buildFromEmpty();
    void corpus_data();
    void corpus();
    void svgCoverThumbnail();

private:
    bool read(const QByteArray &data);
    QModelIndex find(const QString &path, int column = 0) const;
    bool validates(const QString &xml, QString *message);

    // Declared ahead of m_model, so that even without cleanup() the members are destroyed in the
    // right order: the model first, then the window.
    std::unique_ptr<QMainWindow> m_window;
    // The class never deletes this pointer. Do not use it between cleanup() and the next init().
    FbTextEdit *m_view = nullptr;
    // Null until read() succeeds, and replaced by each later successful read().
    std::unique_ptr<FbHeadModel> m_model;
};

// Qt Test runs this before each test function and each data row, so no row sees the edits or the
// undo history of the row before it.
void TestFbHeadBook::init()
{
    m_window.reset(new QMainWindow);
    m_view = new FbTextEdit(m_window.get(), m_window.get());
}

// The model was made from the view, so it goes first, while the view is still there.
void TestFbHeadBook::cleanup()
{
    m_model.reset();
    m_window.reset();
}

// Waits until the page has loaded and then makes the model. On false m_model is left as it was,
// which after init() means null, so callers must stop there.
bool TestFbHeadBook::read(const QByteArray &data)
{
    // The spies are connected before the read starts, so a signal sent during the call itself is
    // counted too.
    QSignalSpy loaded(m_view->page(), &QWebPage::loadFinished);
    QSignalSpy fatal(m_view->page(), &FbTextPage::fatal);
    QSignalSpy error(m_view->page(), &FbTextPage::error);
    m_view->page()->read(FbTest::readBuffer(data));
    // At most 100 waits of 100 ms, so about ten seconds. A wait ends early only for loadFinished;
    // fatal and error are noticed when the current wait runs out.
    for (int i = 0; i < 100 && loaded.isEmpty() && fatal.isEmpty() && error.isEmpty(); ++i)
        loaded.wait(100);
    // Only loadFinished decides. A fatal or error signal merely ends the waiting, and if the page
    // finished as well, the read still counts as done.
    if (loaded.isEmpty())
        return false;
    // Created after the load, so that the model is built from the finished page.
    m_model.reset(new FbHeadModel(m_view));
    return true;
}

// Column 0 holds the element's key, column 1 its value and column 2 the extra value, such as a
// genre's match or a sequence's number.
QModelIndex TestFbHeadBook::find(const QString &path, int column) const
{
    return FbTestHead::find(m_model.get(), path, column);
}

// Returns whether the XML passed, and always overwrites *message, so the caller can print it when
// the result is false.
bool TestFbHeadBook::validates(const QString &xml, QString *message)
{
    // The program's own Check, and the published schema when it is there.
    FbSchemaHandler handler;
    bool ok = handler.validate(xml.toUtf8()) == FbSchemaHandler::Valid;
    *message = handler.statusMessage();
    const QString reference = FbTest::referenceSchemaDir();
    // The second check runs only after the first has passed; otherwise its text would replace the
    // message that explains the first failure.
    if (ok && !reference.isEmpty()) {
        FbReferenceSchema schema(reference + QStringLiteral("/FictionBook2.1.xsd"));
        QStringList messages;
        // If the schema itself did not load, nothing is validated against it and the result is
        // false. The message then consists of the schema's own messages.
        ok = schema.isValid() && FbTest::validate(schema, xml.toUtf8(), QUrl(), &messages);
        *message = schema.messages.join(QLatin1Char('\n')) + messages.join(QLatin1Char('\n'));
    }
    return ok;
}

void TestFbHeadBook::readerMarkup_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("extra");

    QTest::newRow("genre and match") << "title-info/genre"
                                     << "sf_space"
                                     << "90";
    QTest::newRow("author") << "title-info/author"
                            << "Lee Ann"
                            << "";
    QTest::newRow("sequence") << "title-info/sequence"
                              << "Sky"
                              << "2";
    // The path repeats the name because the inner sequence is a child of the outer one: "Moons"
    // lies inside "Sky".
    QTest::newRow("nested sequence") << "title-info/sequence/sequence"
                                     << "Moons"
                                     << "";
    // A date has two parts: the text for people goes in the value column and the machine-readable
    // day in the extra column.
    QTest::newRow("file date") << "document-info/date"
                               << "May 2024"
                               << "2024-05-01";
    QTest::newRow("file author by nickname") << "document-info/author/nickname"
                                             << "maker"
                                             << "";
}

void TestFbHeadBook::readerMarkup()
{
    QFETCH(QString, path);
    QFETCH(QString, value);
    QFETCH(QString, extra);

    QVERIFY(read(FbTest::readFile(dataFile("valid-book.fb2"))));
    // The tester checks the model's structure when it is attached and after each change signal,
    // and reports problems as test failures. Being local, it is gone before cleanup() deletes the
    // model.
    QAbstractItemModelTester tester(m_model.get(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    // This is the cell in column 0; the two comparisons step sideways from it to columns 1 and 2
    // of the same row.
    const QModelIndex index = find(path);
    QVERIFY(index.isValid());
    QCOMPARE(index.sibling(index.row(), 1).data().toString(), value);
    QCOMPARE(index.sibling(index.row(), 2).data().toString(), extra);
}

void TestFbHeadBook::editsSaveValid_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("value");
    // Compared as a literal piece of the saved XML, so attribute order and quoting count too.
    QTest::addColumn<QString>("written"); // what the saved book must hold

    QTest::newRow("book title with markup characters")
            << "title-info/book-title" << 1 << "Stars & <moons>"
            << "<book-title>Stars &amp; &lt;moons&gt;</book-title>";
    // Only the code is edited, so the match of 90 that the book already had must survive.
    QTest::newRow("genre code") << "title-info/genre" << 1 << "sf_humor"
                                << "<genre match=\"90\">sf_humor</genre>";
    // An empty extra value has to remove the attribute altogether; match="" in the output would
    // fail this row.
    QTest::newRow("genre match left out") << "title-info/genre" << 2 << ""
                                          << "<genre>sf_space</genre>";
    // The expected tag ends in ">" and not "/>" because this sequence still contains the nested
    // one.
    QTest::newRow("sequence number") << "title-info/sequence" << 2 << "7"
                                     << "<sequence name=\"Sky\" number=\"7\">";
    QTest::newRow("language") << "title-info/lang" << 1 << "ru"
                              << "<lang>ru</lang>";
}

void TestFbHeadBook::editsSaveValid()
{
    QFETCH(QString, path);
    QFETCH(int, column);
    QFETCH(QString, value);
    QFETCH(QString, written);

    QVERIFY(read(FbTest::readFile(dataFile("valid-book.fb2"))));
    QVERIFY(m_model->setData(find(path, column), value));
    // An edit must arrive on the page's undo stack, which is what marks the book as changed.
    QVERIFY(!m_view->page()->undoStack()->isClean());

    QString xml;
    int anchor = 0;
    int focus = 0;
    // save() also takes two position variables; this test has no use for them afterwards.
    QVERIFY(m_view->save(&xml, anchor, focus));
    QVERIFY2(xml.contains(written), qPrintable(xml.left(1500)));
    QString message;
    QVERIFY2(validates(xml, &message), qPrintable(message));
}

// Steps "parent path|name|value": the element is appended under the item the path
// names, then given the value (for an author "first-name=A;last-name=B").
void TestFbHeadBook::buildFromEmpty_data()
{
    QTest::addColumn<QStringList>("steps");

    // The schema wants genre, author, book-title, lang. These steps bring lang first, so appending
    // blindly at the end would give an invalid book.
    const QStringList titleInfo{"title-info|lang|en", "title-info|book-title|Stars",
                                "title-info|genre|sf_space",
                                "title-info|author|first-name=Ann;last-name=Lee"};
    // Exactly the reverse of the schema's order, which is author, date, id, version.
    const QStringList documentInfo{"document-info|version|1.0", "document-info|id|book-1",
                                   "document-info|date|2024",
                                   "document-info|author|nickname=maker"};
    // The two sections come before their contents, because each step looks up its parent among the
    // elements added so far.
    QTest::newRow("required elements, last first")
            << QStringList{"|document-info|", "|title-info|"} + titleInfo + documentInfo;

    // The first five steps create the sections under the description. They must stay first and
    // stay five, since the sort below skips exactly that many.
    QStringList everything{"|custom-info|Notes",
                           "|publish-info|",
                           "|document-info|",
                           "|src-title-info|",
                           "|title-info|",
                           "title-info|sequence|Sky",
                           "title-info|translator|nickname=tr",
                           "title-info|src-lang|de"};
    everything += titleInfo;
    everything += QStringList{"title-info|coverpage|",
                              "title-info/coverpage|image|#cover.png",
                              "title-info|date|2001",
                              "title-info|keywords|space",
                              "title-info|annotation|",
                              "title-info|genre|sf_humor",
                              "title-info|author|nickname=second",
                              "src-title-info|lang|de",
                              "src-title-info|book-title|Sterne",
                              "src-title-info|author|last-name=Lee;first-name=Ann",
                              "src-title-info|genre|sf",
                              "document-info|history|",
                              "document-info|src-ocr|scan",
                              "document-info|src-url|http://example.org/",
                              "document-info|program-used|Quillfold"};
    everything += documentInfo;
    everything += QStringList{"publish-info|sequence|Series", "publish-info|isbn|978-3-16-148410-0",
                              "publish-info|year|2001",       "publish-info|city|Town",
                              "publish-info|publisher|House", "publish-info|book-name|Stars"};
    QTest::newRow("every element, against schema order") << everything;

    // The same steps by element name: each kind lands among others already there.
    QStringList byName = everything;
    // Sorting starts at the sixth step, so the sections are still made first. The key is the
    // middle field, the element name: "coverpage" sorts before "image", so the cover page exists
    // when its image is added. Being stable, the sort keeps steps with equal names in their
    // earlier order, such as sf_space before sf_humor.
    std::stable_sort(byName.begin() + 5, byName.end(), [](const QString &a, const QString &b) {
        return a.section(QLatin1Char('|'), 1, 1) < b.section(QLatin1Char('|'), 1, 1);
    });
    QTest::newRow("every element, by name") << byName;
}

void TestFbHeadBook::buildFromEmpty()
{
    QFETCH(QStringList, steps);

    // A book whose description is empty; the cover picture is in the book.
    const QByteArray book = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                            "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\" "
                            "xmlns:l=\"http://www.w3.org/1999/xlink\"><description/>"
                            "<body><section><p>Text</p></section></body>"
                            "<binary id=\"cover.png\" content-type=\"image/png\">"
            + FbTest::pngImage().toBase64() + "</binary></FictionBook>";
    // The empty description still has to give the model a root item, as the first steps append to
    // it.
    QVERIFY(read(book));
    QAbstractItemModelTester tester(m_model.get(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QUndoStack *stack = m_view->page()->undoStack();
    for (const QString &step : qAsConst(steps)) {
        const QStringList parts = step.split(QLatin1Char('|'));
        const QString name = parts.at(1);
        const QString value = parts.at(2);
        // Looked up again for every step, since earlier appends may have moved rows. A step that
        // begins with a bar has an empty path, which must lead to the description itself.
        const QModelIndex parent = find(parts.at(0));
        QVERIFY2(parent.isValid(), qPrintable(step));
        const int count = stack->count();
        const QModelIndex added = m_model->append(parent, name);
        QVERIFY2(added.isValid(), qPrintable(step));
        // One append must be exactly one undo command, so that a single undo takes the element
        // away.
        QCOMPARE(stack->count(), count + 1);
        // An equals sign marks a list of fields: "first-name=Ann;last-name=Lee" becomes two map
        // entries. Each field is cut at its first equals sign only. A plain value in the steps
        // must therefore not contain one.
        if (value.contains(QLatin1Char('='))) {
            QMap<QString, QString> fields;
            for (const QString &field : value.split(QLatin1Char(';')))
                fields.insert(field.section(QLatin1Char('='), 0, 0),
                              field.section(QLatin1Char('='), 1));
            QVERIFY(m_model->setFields(added, fields));
        } else if (!value.isEmpty()) {
            // Steps with an empty value, such as the sections, skip this and leave the element as
            // append() made it.
            QVERIFY2(m_model->setData(added.sibling(added.row(), 1), value), qPrintable(step));
        }
    }

    QString xml;
    int anchor = 0;
    int focus = 0;
    QVERIFY(m_view->save(&xml, anchor, focus));
    QString message;
    // Validity is judged once, after all the steps, because the half-built description lacks
    // required elements.
    QVERIFY2(validates(xml, &message), qPrintable(message + "\n" + xml.left(3000)));
}

void TestFbHeadBook::corpus_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("wellFormed");
    const QList<FbCorpusBook> books = FbTest::corpus();
    for (const FbCorpusBook &book : books)
        QTest::newRow(qPrintable(book.name)) << book.path << book.xmlWellFormed;
}

void TestFbHeadBook::corpus()
{
    // Must stand before the QFETCH lines: with an empty corpus corpus_data() adds no row, and
    // there would be nothing to fetch.
    FB_REQUIRE_CORPUS();
    QFETCH(QString, path);
    QFETCH(bool, wellFormed);

    const QByteArray data = FbTest::readFile(path);
    // A book may be refused only if it is listed as not well-formed. A malformed book that loads
    // anyway goes through the same checks as the others.
    if (!read(data)) {
        QVERIFY2(!wellFormed, "a well-formed book did not load");
        return;
    }
    QAbstractItemModelTester tester(m_model.get(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Searches the raw bytes, before any parsing. The second pattern catches a prefixed tag such
    // as "<fb:description".
    const bool hasDescription = data.contains("<description") || data.contains(":description");
    QCOMPARE(m_model->rowCount(), hasDescription ? 1 : 0);
    if (!hasDescription)
        return;
    // Every cell can be read, and the key names the element.
    const QModelIndex root = m_model->index(0, 0);
    // The key ends in a space after the bracket, and the comparison includes it.
    QCOMPARE(root.data().toString(), QStringLiteral("<description> "));
    for (int row = 0; row < m_model->rowCount(root); ++row) {
        const QModelIndex child = m_model->index(row, 0, root);
        QVERIFY(child.data().toString().startsWith(QLatin1Char('<')));
        // Column 3 must exist in every row, so the model has at least four columns.
        QVERIFY(m_model->index(row, 3, root).isValid());
    }
}

void TestFbHeadBook::svgCoverThumbnail()
{
    // The cover's thumbnail draws an SVG picture without opening the file it names.
    FbFifoWatch watch;
    // Without a path the picture would name no file, and the last check would pass without proving
    // anything.
    QVERIFY(!watch.path().isEmpty());
    // The picture is 40 by 20 and refers to the watched file by its path, so following that
    // reference would open the file.
    const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" "
                           "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"40\" "
                           "height=\"20\"><rect width=\"40\" height=\"20\" fill=\"red\"/>"
                           "<image xlink:href=\""
            + QFile::encodeName(watch.path()) + "\" width=\"2\" height=\"2\"/></svg>";
    const QByteArray book
            = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<FictionBook "
              "xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\" "
              "xmlns:l=\"http://www.w3.org/1999/xlink\"><description><title-info>"
              "<book-title>T</book-title><coverpage><image l:href=\"#cover.svg\"/></coverpage>"
              "</title-info></description><body><section><p>x</p></section></body>"
              "<binary id=\"cover.svg\" content-type=\"image/svg+xml\">"
            + svg.toBase64() + "</binary></FictionBook>\n";
    QVERIFY(read(book));
    const QModelIndex image = find(QStringLiteral("title-info/coverpage/image"), 1);
    QVERIFY(image.isValid());
    // Asking for the decoration is what makes the thumbnail, so this has to happen before the
    // watch is questioned.
    const QPixmap thumbnail = image.data(Qt::DecorationRole).value<QPixmap>();
    // The 2:1 shape is kept while the picture is enlarged: 40 by 20 times 1.2 gives 48 by 24.
    QCOMPARE(thumbnail.size(), QSize(48, 24));
    QVERIFY2(!watch.opened(), "the thumbnail opened the file the picture names");
}

// Supplies main() with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestFbHeadBook)
#include "tst_fbheadbook.moc"
