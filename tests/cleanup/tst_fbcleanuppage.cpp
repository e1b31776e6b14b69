/*
 * Loads books into a web view, cleans them on the editing page and checks the saved text and the
 * undo stack. The helper clean() carries the usual path: collect blocks from the page, find
 * changes, make a plan, apply it. The tests then save the page and compare it with the expected
 * body or with the text saved before the change. The emphasis test builds its own engine, because
 * it needs a word check and an option of its own, and the corpus test repeats the search by hand
 * so that it can name what was left. The schema is loaded once, and the tests that use it do
 * without it if it is not there.
 */
#include "fbcleanupengine.h"
#include "fbcleanupjob.h"
#include "fbcleanuppage.h"
#include "fbsavefixture.h"
#include "fbtestsupport.h"
#include "fbtextpage.h"

#include <QRegularExpression>
#include <QScopedPointer>
#include <QTest>
#include <QUndoStack>
#include <QWebFrame>
#include <QWebView>

// The clean-up of an editing page: the paragraphs collected by the page script, the
// plan made as one undo step keeping formatting, undo giving back the same saved book.
class TestFbCleanupPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void apply_data();
    void apply();
    void scope();
    void emphasis();
    void corpus_data();
    void corpus();

private:
    // Filled by initTestCase if a schema directory is known. Tests ask isValid() first, so without
    // a schema they skip the validation and still check the rest.
    FbReferenceSchema m_schema;
};

// The annotation holds a quoted word on purpose: it lies outside the body, so scope() can tell
// whether the description was collected. Both values go in by one arg() call, which does not look
// for place markers inside the inserted body.
static QByteArray book(const QString &body, const QString &lang = QStringLiteral("ru"))
{
    return QStringLiteral(
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\" "
                   "xmlns:l=\"http://www.w3.org/1999/xlink\"><description><title-info>"
                   "<genre>prose_classic</genre><author><nickname>a</nickname></author>"
                   "<book-title>t</book-title><annotation><p>\"Аннотация\"</p></annotation>"
                   "<lang>%2</lang></title-info><document-info><author><nickname>a</nickname>"
                   "</author><date>2020</date><id>1</id><version>1</version></document-info>"
                   "</description><body>%1</body></FictionBook>")
            .arg(body, lang)
            .toUtf8();
}

// The saved body, on one line, with no-break spaces as '~'.
static QString savedBody(QWebView *view)
{
    QString saved = FbSaveFixture::saveToString(view);
    const int start = saved.indexOf(QStringLiteral("<body>"));
    const int end = saved.lastIndexOf(QStringLiteral("</body>"));
    // The 7 is the length of the closing body tag, so the cut keeps both the opening and the
    // closing tag.
    saved = saved.mid(start, end + 7 - start);
    // Takes out white space that stands alone between two tags, so the layout of the saved file
    // does not matter. A single space between two inline elements goes as well, and expected texts
    // have to be written without it.
    saved.replace(QRegularExpression(QStringLiteral(">\\s+<")), QStringLiteral("><"));
    return saved.replace(QChar(0x00a0), QLatin1Char('~'));
}

static FbTextPage *textPage(QWebView *view)
{
    return FbSaveFixture::page(view);
}

// Collects, finds and applies; the number of rows made.
static int clean(QWebView *view, const QString &rules,
                 FbCleanupPage::Scope scope = FbCleanupPage::Book, bool description = false)
{
    // Returns 0 for an empty plan, -1 if the page does not take the plan, and otherwise the number
    // of changes, so callers check for a negative value first.
    FbCleanupPage page(textPage(view));
    FbCleanupJob job;
    job.rules = rules;
    job.language = page.language();
    job.dictionary = false;
    // Plan entries name their block by its index in the collected list, so the same page object
    // collects and applies, with no edit in between.
    const FbCleanupResult result = job.run(page.collect(scope, description));
    const FbCleanupPlan plan = result.plan();
    // Leaving before apply() keeps the undo stack as it was; the apply test counts on that when
    // nothing was made.
    if (plan.isEmpty())
        return 0;
    return page.apply(plan, QStringLiteral("Clean Up")) ? plan.changes : -1;
}

void TestFbCleanupPage::initTestCase()
{
    const QString dir = FbTest::referenceSchemaDir();
    // No directory is accepted and leaves validation out, but a directory whose schema does not
    // load fails the whole test program.
    if (!dir.isEmpty())
        QVERIFY(m_schema.load(dir + QStringLiteral("/FictionBook2.1.xsd")));
}

void TestFbCleanupPage::apply_data()
{
    QTest::addColumn<QString>("rules");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("expected");

    // The straight quotes, the hyphen and the three dots are replaced, and two spaces become
    // no-break ones, shown as '~': the one before the dash and the one after the one-letter word.
    QTest::newRow("typography")
            << "typography,nbsp"
            << "<section><p>Он сказал \"да\" - и ушёл...</p></section>"
            << "<body><section><p>Он сказал «да»~— и~ушёл…</p></section></body>";
    QTest::newRow("inside bold stays bold")
            << "quotes"
            << "<section><p>a <strong>\"b\"</strong> c</p></section>"
            << "<body><section><p>a <strong>«b»</strong> c</p></section></body>";
    // The code element, the id and the link target hold quotes, double hyphens or dots and come
    // back unchanged. The text of the link and the space before it are ordinary prose and do
    // change.
    QTest::newRow("code and link targets stay")
            << "all"
            << "<section><p id=\"x-y\"><code>\"a\"--b...</code> и <a "
               "l:href=\"http://a-b.example/x--y\">"
               "\"ссылка\"</a></p></section>"
            << "<body><section><p id=\"x-y\"><code>&quot;a&quot;--b...</code> и~<a "
               "l:href=\"http://a-b.example/x--y\">«ссылка»</a></p></section></body>";
    // Two kinds of join in one row: the first puts a space between the paragraphs, the second
    // drops the hyphen, so "сло-" and "ву" become "слову". The last paragraph stays apart, as the
    // text before it ends in a full stop.
    QTest::newRow("joined paragraphs keep their formatting")
            << "ocr"
            << "<section><p>Он <emphasis>шёл</emphasis> по</p><p>дороге и сло-</p><p>ву верил.</p>"
               "<p>Слову.</p></section>"
            << "<body><section><p>Он <emphasis>шёл</emphasis> по дороге и слову верил.</p>"
               "<p>Слову.</p></section></body>";
    // An id may be the target of a link, so its element has to survive: the second paragraph is
    // not merged into the first. The empty line with an id is saved as an empty paragraph that
    // carries it, and the plain empty line after it stays too.
    QTest::newRow("a paragraph with an id is not joined away")
            << "ocr,spaces"
            << "<section><p>Он шёл по</p><p id=\"target\">дороге домой</p><empty-line id=\"e\"/>"
               "<empty-line/><p>и пел.</p></section>"
            << "<body><section><p>Он шёл по</p><p id=\"target\">дороге домой</p>"
               "<p id=\"e\"/><empty-line/><p>и пел.</p></section></body>";
    // The lines have the shape that is joined between ordinary paragraphs, with no end mark and
    // then a lower-case letter, so only their place in a stanza keeps them apart. The plan is
    // empty and the loaded book itself is compared.
    QTest::newRow("verse is never joined")
            << "ocr"
            << "<section><poem><stanza><v>Мороз и солнце</v><v>и день чудесный</v>"
               "</stanza></poem></section>"
            << "<body><section><poem><stanza><v>Мороз и солнце</v><v>и день чудесный</v>"
               "</stanza></poem></section></body>";
    // Empty lines at the edges of the section go, and two in a row become one.
    QTest::newRow("empty lines") << "spaces"
                                 << "<section><empty-line/><p>а</p><empty-line/><empty-line/>"
                                    "<p>б</p><empty-line/></section>"
                                 << "<body><section><p>а</p><empty-line/><p>б</p></section></body>";
    // The old section stays as the outer one, and each heading opens a section inside it. The
    // stars are not a heading: they become a subtitle within the chapter where they stand.
    QTest::newRow("scene break and chapters")
            << "structure"
            << "<section><p>Пролог</p><p>а</p><p>Глава 1</p><p>б</p><p>***</p><p>в</p>"
               "<p>Глава 2</p><p>г</p></section>"
            << "<body><section><section><title><p>Пролог</p></title><p>а</p></section>"
               "<section><title><p>Глава 1</p></title><p>б</p><subtitle>* * *</subtitle><p>в</p>"
               "</section><section><title><p>Глава "
               "2</p></title><p>г</p></section></section></body>";
    // The chapters go one level below the part. The text before the first heading gets a section
    // without a title, because a FictionBook section that holds sections cannot hold loose
    // paragraphs beside them.
    QTest::newRow("parts and chapters nest")
            << "structure"
            << "<section><p>вступление</p><p>Часть 1</p><p>Глава 1</p><p>а</p><p>Глава 2</p>"
               "<p>б</p></section>"
            << "<body><section><section><p>вступление</p></section><section><title><p>Часть 1</p>"
               "</title><section><title><p>Глава 1</p></title><p>а</p></section><section><title>"
               "<p>Глава 2</p></title><p>б</p></section></section></section></body>";
    // The heading is already in a title, so the rule must leave it alone; otherwise each further
    // run would nest the chapter deeper.
    QTest::newRow("titles are not made sections again")
            << "structure"
            << "<section><title><p>Глава 1</p></title><p>а</p></section>"
            << "<body><section><title><p>Глава 1</p></title><p>а</p></section></body>";
}

// Apply is one undo step: undo gives back the saved bytes of before, redo the edits.
void TestFbCleanupPage::apply()
{
    QFETCH(QString, rules);
    QFETCH(QString, body);
    QFETCH(QString, expected);

    QScopedPointer<QWebView> view(FbSaveFixture::createView());
    QString error;
    QVERIFY2(FbSaveFixture::loadBook(view.data(), book(body), &error), qPrintable(error));
    const QString before = FbSaveFixture::saveToString(view.data());
    QUndoStack *stack = textPage(view.data())->undoStack();
    // Counted after loading, so the check below is about the difference and does not assume an
    // empty stack.
    const int steps = stack->count();

    const int made = clean(view.data(), rules);
    QVERIFY(made >= 0);
    QCOMPARE(stack->count(), steps + (made > 0 ? 1 : 0));
    if (made > 0) {
        QVERIFY(!stack->isClean());
        stack->undo();
        QCOMPARE(FbSaveFixture::saveToString(view.data()), before);
        // The expected text is compared after this redo, so the row tests the redone edits and not
        // just the first application.
        stack->redo();
    }
    QCOMPARE(savedBody(view.data()), expected);
    if (m_schema.isValid()) {
        QStringList problems;
        const QString after = FbSaveFixture::saveToString(view.data());
        QVERIFY2(m_schema.validate(after.toUtf8(), QUrl(), &problems),
                 qPrintable(problems.join('\n')));
    }
    // Nothing more to do the second time.
    QCOMPARE(clean(view.data(), rules), 0);
}

// The section holding the caret, the selection, and the annotation only when asked.
void TestFbCleanupPage::scope()
{
    QScopedPointer<QWebView> view(FbSaveFixture::createView());
    QString error;
    QVERIFY2(FbSaveFixture::loadBook(view.data(),
                                     book("<section><p>\"один\"</p></section>"
                                          "<section><p id=\"two\">\"два\"</p></section>"),
                                     &error),
             qPrintable(error));
    FbTextPage *page = textPage(view.data());
    // Puts a collapsed caret at the start of the second section's paragraph. It decides what the
    // Section scope takes, and being empty it also serves the Selection check further down.
    page->mainFrame()->evaluateJavaScript(QStringLiteral(
            "var r = document.createRange(); r.selectNodeContents(document.getElementById('two'));"
            "r.collapse(true); getSelection().removeAllRanges(); getSelection().addRange(r);"));
    // The opening and the closing quote count as one change each, which makes 2 for the one word
    // in this section.
    QCOMPARE(clean(view.data(), QStringLiteral("quotes"), FbCleanupPage::Section), 2);
    QString saved = FbSaveFixture::saveToString(view.data());
    QVERIFY2(saved.contains(QStringLiteral("<p>&quot;один&quot;</p>")), qPrintable(saved));
    QVERIFY2(saved.contains(QStringLiteral("«два»")), qPrintable(saved));
    QVERIFY2(saved.contains(QStringLiteral("&quot;Аннотация&quot;")), qPrintable(saved));

    // A collapsed selection holds nothing.
    QCOMPARE(clean(view.data(), QStringLiteral("quotes"), FbCleanupPage::Selection), 0);
    // The second section is done already, so 4 is made up of two quotes in the first section and
    // two in the annotation, which is collected because the last argument is true.
    QCOMPARE(clean(view.data(), QStringLiteral("quotes"), FbCleanupPage::Book, true), 4);
    saved = FbSaveFixture::saveToString(view.data());
    QVERIFY2(saved.contains(QStringLiteral("«Аннотация»")), qPrintable(saved));
    QVERIFY2(saved.contains(QStringLiteral("«один»")), qPrintable(saved));
}

// Letter-spaced words made whole in an emphasis of their own, inside bold too.
void TestFbCleanupPage::emphasis()
{
    QScopedPointer<QWebView> view(FbSaveFixture::createView());
    QString error;
    QVERIFY2(FbSaveFixture::loadBook(view.data(),
                                     book("<section><p>Это с л о в о и <strong>вот с л о в "
                                          "о</strong></p></section>"),
                                     &error),
             qPrintable(error));
    const QString before = FbSaveFixture::saveToString(view.data());
    // One page object is used for collecting and applying. clean() would not do here, since its
    // job offers no place for the word check given to the engine below.
    FbCleanupPage page(textPage(view.data()));
    FbCleanupEngine engine;
    QVERIFY(engine.select(QStringLiteral("letter-spacing")));
    engine.setLanguage(QStringLiteral("ru"));
    engine.setDictionary([](const QString &word) { return word == QStringLiteral("слово"); });
    engine.setLetterSpacingEmphasis(true);
    const FbCleanupPlan plan = engine.find(page.collect(FbCleanupPage::Book, false)).plan();
    QVERIFY(page.apply(plan, QStringLiteral("Clean Up")));
    // Undo must take out the new emphasis elements as well as restore the spaced letters, also
    // within the bold text; the redo after it brings back what is compared last.
    textPage(view.data())->undoStack()->undo();
    QCOMPARE(FbSaveFixture::saveToString(view.data()), before);
    textPage(view.data())->undoStack()->redo();
    QCOMPARE(savedBody(view.data()),
             QStringLiteral("<body><section><p>Это <emphasis>слово</emphasis> и <strong>вот "
                            "<emphasis>слово</emphasis></strong></p></section></body>"));
}

void TestFbCleanupPage::corpus_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("schemaValid");
    for (const FbCorpusBook &book : FbTest::corpus()) {
        // Books that are not well-formed get no row here. The schema flag goes along so that only
        // a book that was valid before is required to be valid afterwards.
        if (book.xmlWellFormed)
            QTest::newRow(qPrintable(book.name)) << book.path << book.schemaValid;
    }
}

// The letters and digits of the bodies in order, look-alike letters taken as Latin:
// what no rule may change (joins and de-hyphenation change only what stands between).
static QString letters(const QString &saved)
{
    QString text = saved.mid(saved.indexOf(QStringLiteral("<body")));
    // Has to come before the tags are removed: without its tags the encoded data of a picture
    // would be taken for letters of the text.
    text.remove(QRegularExpression(QStringLiteral("<binary[^>]*>[^<]*</binary>")));
    text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    // Named entities are spelled with letters. Were they kept, turning &quot; into a typographic
    // quote would look like the loss of "quot".
    text.remove(QRegularExpression(QStringLiteral("&[a-z]+;")));
    // The two strings are read in parallel and must keep the same length and order: the Cyrillic С
    // at index 9 stands for the Latin C at index 9.
    static const QString cyrillic = QStringLiteral("аеорсхуАВСЕНКМОРТХіІ");
    static const QString latin = QStringLiteral("aeopcxyABCEHKMOPTXiI");
    QString result;
    // With tags, spaces and hyphens gone, "сло-" and "ву" in two paragraphs give the same five
    // characters as the joined "слову", so a join does not count as a difference.
    for (const QChar c : text) {
        if (!c.isLetterOrNumber())
            continue;
        const int k = cyrillic.indexOf(c);
        result += k >= 0 ? latin.at(k) : c;
    }
    return result;
}

// Every rule on every book: undo gives back the saved bytes of before, the letters
// stay, a valid book stays valid, a second run finds nothing.
void TestFbCleanupPage::corpus()
{
    FB_REQUIRE_CORPUS();
    QFETCH(QString, path);
    QFETCH(bool, schemaValid);

    QScopedPointer<QWebView> view(FbSaveFixture::createView());
    QString error;
    // A book the page cannot load says nothing about the clean-up, so the row is skipped with the
    // reason and not failed.
    if (!FbSaveFixture::loadBook(view.data(), FbTest::readFile(path), &error))
        QSKIP(qPrintable(QStringLiteral("The book does not open: ") + error));
    const QString before = FbSaveFixture::saveToString(view.data());
    const int made = clean(view.data(), QStringLiteral("all"));
    QVERIFY(made >= 0);
    if (made > 0) {
        textPage(view.data())->undoStack()->undo();
        QCOMPARE(FbSaveFixture::saveToString(view.data()), before);
        // What follows looks at the redone page, so the letters, the schema and the second search
        // also test redo.
        textPage(view.data())->undoStack()->redo();
    }
    const QString after = FbSaveFixture::saveToString(view.data());
    const QString lettersBefore = letters(before);
    const QString lettersAfter = letters(after);
    if (lettersBefore != lettersAfter) {
        int at = 0;
        // Stops at the first difference, or at the end of the shorter text if one is the beginning
        // of the other.
        while (at < lettersBefore.size() && at < lettersAfter.size()
               && lettersBefore.at(at) == lettersAfter.at(at))
            ++at;
        // Shows 40 characters of both texts, starting 20 before the difference: for a difference
        // at 50 that is 30 to 69. The lower bound of 0 serves differences near the start.
        QFAIL(qPrintable(QStringLiteral("letters differ: %1 | %2")
                                 .arg(lettersBefore.mid(std::max(0, at - 20), 40),
                                      lettersAfter.mid(std::max(0, at - 20), 40))));
    }
    if (schemaValid && m_schema.isValid()) {
        QStringList problems;
        QVERIFY2(m_schema.validate(after.toUtf8(), QUrl(), &problems),
                 qPrintable(problems.join('\n')));
    }

    // A second Find lists nothing to make (findings and changes left out aside).
    FbCleanupPage page(textPage(view.data()));
    // The same settings as in clean(), but nothing is applied, so the blocks and edits are still
    // at hand for the message.
    FbCleanupJob job;
    job.rules = QStringLiteral("all");
    job.language = page.language();
    job.dictionary = false;
    const FbCleanupResult again = job.run(page.collect(FbCleanupPage::Book, false));
    const FbCleanupPlan plan = again.plan();
    // Gathered for the failure message only; whether the test passes is decided by the plan being
    // empty.
    QString left;
    for (const FbCleanupPlan::Text &text : plan.texts)
        left += again.blocks.at(text.block).text() + QStringLiteral(" -> ") + text.text + '\n';
    for (const FbCleanupBlockEdit &edit : again.blockEdits)
        left += edit.rule + QStringLiteral(": ") + again.blocks.at(edit.block).text() + '\n';
    QVERIFY2(plan.isEmpty(), qPrintable(QString::number(plan.changes) + " left:\n" + left));
}

QTEST_MAIN(TestFbCleanupPage)
#include "tst_fbcleanuppage.moc"
