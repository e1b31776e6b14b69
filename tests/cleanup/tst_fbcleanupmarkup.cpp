/*
 * Cleans one book twice, once over the markup tree and once with the page route forced by an
 * environment variable, and requires the same exit status and the same output bytes. Small books
 * and corpus books go through compareRoutes, which drives FbClean; the emphasis test drives
 * FbResave itself, because the option it needs is set on the engine. The files live in one
 * temporary directory under fixed names, so a row has to clear what the last one left. The
 * variable belongs to the whole process and is unset right after the forced run.
 */
#include "fbclean.h"
#include "fbcleanupengine.h"
#include "fbcleanupmarkup.h"
#include "fbcleanuppage.h"
#include "fbresave.h"
#include "fbtestsupport.h"
#include "fbtextpage.h"

#include <QWebView>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The clean-up of a book in no page: --clean over the tree of the reader's markup
// (FbCleanupMarkup) writes the same bytes as over the loaded page (FbCleanupPage), for
// books whose paragraphs each rule changes in its own way and for every corpus book.
class TestFbCleanupMarkup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void routes_data();
    void routes();
    void corpus_data();
    void corpus();
    void emphasis();

private:
    // An empty path means that content is written to a file first; with a path given, content is
    // ignored. pageFree adds the demand that the first run loads no page. A failed check returns
    // from this method only, so callers make it their last call.
    void compareRoutes(QString path, const QByteArray &content, const QString &rules,
                       bool pageFree);

    QTemporaryDir m_dir;
};

namespace {

QByteArray book(const QByteArray &bodies, const QByteArray &description = QByteArray())
{
    // The test is for null, not for empty: a caller that passes no description gets the full
    // default one, while an empty but non-null array would be put in as it stands.
    const QByteArray info = description.isNull()
            ? QByteArray("<description><title-info><genre>prose</genre><author><nickname>a"
                         "</nickname></author><book-title>t</book-title><lang>ru</lang>"
                         "</title-info><document-info><author><nickname>a</nickname></author>"
                         "<date>2020</date><id>1</id><version>1</version></document-info>"
                         "</description>")
            : description;
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\" "
           "xmlns:l=\"http://www.w3.org/1999/xlink\">"
            + info + bodies + "</FictionBook>\n";
}

QByteArray readAll(const QString &path)
{
    // A file that cannot be opened reads as empty, so two runs that both failed without writing
    // compare as equal. compareRoutes therefore asks separately for a non-empty result where one
    // is due.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void TestFbCleanupMarkup::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TestFbCleanupMarkup::routes_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("rules");
    QTest::addColumn<bool>("pageFree"); // known to take the tree's way

    // The empty path makes compareRoutes write the content out, and the last column holds these
    // rows to the tree route: a fall back to the page fails them even if the bytes agree.
    const auto fixture = [](const char *name, const char *rules, const QByteArray &content) {
        QTest::newRow(name) << QString() << content << QString::fromLatin1(rules) << true;
    };
    fixture("texts across formatting", "typography,nbsp,spaces",
            book("<body><section><p>Он сказал <strong>\"да\"</strong> - и  ушёл...</p>"
                 "<p>a <code>\"x\" - y</code> <a l:href=\"#n\">\"ссылка\"</a> в лес</p>"
                 "</section></body>"));
    fixture("headings in two levels", "structure",
            book("<body><section><p>Часть 1</p><p>Глава 1</p><p>Текст один.</p>"
                 "<p>Глава 2</p><p>Текст два.</p><p>Часть 2</p><p>Глава 3</p>"
                 "<p>Текст три.</p></section></body>"));
    fixture("text before the first heading", "structure",
            book("<body><section><title><p>Книга</p></title><p>Было тихо утром.</p>"
                 "<p>Глава 1</p><p>Текст.</p><p>Глава 2</p><p>Ещё текст.</p>"
                 "</section></body>"));
    fixture("scene breaks and empty lines", "all",
            book("<body><section><empty-line/><p>Начало.</p><p>* * *</p><empty-line/>"
                 "<empty-line/><p>***</p><p>Конец.</p><empty-line/></section></body>"));
    fixture("joins of broken lines", "ocr",
            book("<body><section><p>Он шёл по дороге и думал о</p><p>том, как <emphasis>"
                 "хорошо</emphasis> бы</p><p>было до-</p><p>ма.</p><p>Новое предложение.</p>"
                 "</section></body>"));
    fixture("verse, notes, a table", "all",
            book("<body><section><poem><stanza><v>Строка \"раз\"</v><v>и два...</v></stanza>"
                 "</poem><table><tr><td>\"ячейка\" - да</td></tr></table><cite><p>\"Цитата\""
                 "</p><text-author>Автор - он</text-author></cite></section></body>"
                 "<body name=\"notes\"><section id=\"n\"><title><p>1</p></title><p>"
                 "\"Примечание\" - вот</p></section></body>"));
    // The only row with its own description: it has no document-info element and its language is
    // en, so both routes must cope with the missing part in the same way.
    fixture("no document information", "typography",
            book("<body><section><p>\"да\"</p></section></body>",
                 "<description><title-info><genre>prose</genre><book-title>t</book-title>"
                 "<lang>en</lang></title-info></description>"));
    // No particular status is expected here, only the same one by both routes. An output file is
    // demanded only if that status is 0.
    fixture("nothing to change", "all", book("<body><section><p>Всё хорошо.</p></section></body>"));
}

void TestFbCleanupMarkup::routes()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, content);
    QFETCH(QString, rules);
    QFETCH(bool, pageFree);
    compareRoutes(path, content, rules, pageFree);
}

void TestFbCleanupMarkup::corpus_data()
{
    QTest::addColumn<QString>("path");
    for (const FbCorpusBook &corpusBook : FbTest::corpus())
        QTest::newRow(qPrintable(corpusBook.name)) << corpusBook.path;
}

// Every rule on every book of the corpus, the broken ones too (same status).
void TestFbCleanupMarkup::corpus()
{
    FB_REQUIRE_CORPUS();
    QFETCH(QString, path);
    // With pageFree false the first run may load the page or not. What is left to check is that
    // status and bytes agree, which also covers books that fail to open.
    compareRoutes(path, QByteArray(), QStringLiteral("all"), false);
}

// Letter-spaced words made whole into an emphasis (a choice of the dialog, not of the
// command line): the tree splits the text nodes as the page script does.
void TestFbCleanupMarkup::emphasis()
{
    const QString path = m_dir.filePath(QStringLiteral("spaced.fb2"));
    {
        // The inner block destroys the QFile, which flushes and closes it before the book is read
        // back from the path.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(book("<body><section><p>с л о в о и <strong>вот с л о в о</strong> "
                        "и <emphasis>с л о в о</emphasis>, с л о в о</p><p>с л о в о и с л о в о"
                        "</p></section></body>"));
    }
    // Both passes share this one set-up, so a difference in the output can only come from how the
    // blocks are collected or how the plan is applied. The stand-alone word check accepts a single
    // word, which keeps the result independent of any installed dictionary.
    const auto plan = [](const QVector<FbCleanupBlock> &blocks) {
        FbCleanupEngine engine;
        engine.select(QStringLiteral("letter-spacing"));
        engine.setLanguage(QStringLiteral("ru"));
        engine.setDictionary([](const QString &word) { return word == QStringLiteral("слово"); });
        engine.setLetterSpacingEmphasis(true);
        return engine.find(blocks).plan();
    };
    QByteArray byTree, byPage;
    int wraps = 0;
    // The first pass fills byTree and the second byPage; the address of the output tells which
    // pass is running.
    for (QByteArray *out : {&byTree, &byPage}) {
        const bool page = out == &byPage;
        FbResave resave(path, QString(), QString());
        resave.setOutputBytes(out);
        resave.setMarkupStep([&](FbMarkupTree *tree, bool *changed) {
            FbCleanupMarkup cleanup(tree);
            const FbCleanupPlan made = plan(cleanup.collect(false));
            wraps = made.wraps.size();
            *changed = cleanup.apply(made);
            // The steps answer -1 when they changed the book and 1 when they did not, while the
            // run as a whole must still end with 0.
            return *changed ? -1 : 1;
        });
        resave.setPageStep([&](QWebView *view) {
            FbCleanupPage cleanup(qobject_cast<FbTextPage *>(view->page()));
            return cleanup.apply(plan(cleanup.collect(FbCleanupPage::Book, false)),
                                 QStringLiteral("Clean Up"))
                    ? -1
                    : 1;
        });
        if (page)
            qputenv("QUILLFOLD_RESAVE_PAGE", "1");
        const int status = resave.run();
        // Unset before the checks: a failing QCOMPARE returns at once and would leave the variable
        // set for the tests that follow.
        qunsetenv("QUILLFOLD_RESAVE_PAGE");
        QCOMPARE(status, 0);
        // Proves that the two passes took different routes; without it the final comparison could
        // be of one route with itself.
        QCOMPARE(resave.loadedPage(), page);
    }
    // Four spaced words in the first paragraph, counting the one that is already in an emphasis,
    // and two in the second make 6.
    QCOMPARE(wraps, 6);
    // Equal bytes alone would also hold if both routes were wrong in the same way, so the start of
    // the text is checked against a known result.
    QVERIFY2(byTree.contains("<p><emphasis>слово</emphasis> и <strong>вот <emphasis>слово"
                             "</emphasis></strong>"),
             byTree.constData());
    QCOMPARE(byTree, byPage);
}

void TestFbCleanupMarkup::compareRoutes(QString path, const QByteArray &content,
                                        const QString &rules, bool pageFree)
{
    if (path.isEmpty()) {
        path = m_dir.filePath(QStringLiteral("book.fb2"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), content.size());
    }
    const QString tree = m_dir.filePath(QStringLiteral("tree.fb2"));
    const QString page = m_dir.filePath(QStringLiteral("page.fb2"));
    // Without this a run that fails before writing would be compared by the output of an earlier
    // row.
    QFile::remove(tree);
    QFile::remove(page);

    FbClean byTree(path, tree, QString());
    byTree.setRules(rules);
    const int treeStatus = byTree.run();
    if (pageFree)
        QVERIFY(!byTree.tookPage());

    qputenv("QUILLFOLD_RESAVE_PAGE", "1");
    FbClean byPage(path, page, QString());
    byPage.setRules(rules);
    const int pageStatus = byPage.run();
    qunsetenv("QUILLFOLD_RESAVE_PAGE");
    // A forced run may fail before it gets as far as the page, so a non-zero status excuses it
    // from having taken that route.
    QVERIFY(byPage.tookPage() || pageStatus != 0);

    QCOMPARE(treeStatus, pageStatus);
    const QByteArray written = readAll(tree);
    QCOMPARE(written, readAll(page));
    if (treeStatus == 0 && pageFree)
        QVERIFY(!written.isEmpty());
}

QTEST_MAIN(TestFbCleanupMarkup)
#include "tst_fbcleanupmarkup.moc"
