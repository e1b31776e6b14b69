/*
 * Runs whole documents through the importer and checks the FictionBook text, the counts, the log
 * and the errors that come back. Fixtures are made by pandoc, written by hand, or taken from a
 * folder of samples; pandoc also serves as the reference for which words, notes, tables and
 * pictures a source holds. Archives are altered entry by entry to get documents pandoc does not
 * write. A book is also checked against the reference schema if initTestCase() could load one, and
 * tests that need pandoc are skipped where it is not installed.
 */
#include "fbencodingguess.h"
#include "fbhtmlmapper.h"
#include "fbimporter.h"
#include "fbimportzip.h"
#include "fbtestsupport.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <QBuffer>
#include <QDir>
#include <QDomDocument>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>
#include <QXmlStreamReader>

namespace {

// Searches the PATH on each call and gives an empty string when pandoc is not there, which is what
// the skips and the optional rows below test for.
QString pandocPath()
{
    return QStandardPaths::findExecutable(QStringLiteral("pandoc"));
}

// A macro and not a function, because QSKIP returns from the function it stands in: inside a
// helper it would leave the helper only, and the test would go on. The do/while makes it one
// statement that takes a semicolon.
#define REQUIRE_PANDOC() \
    do { \
        if (pandocPath().isEmpty()) \
            QSKIP("pandoc is not installed (tools/install-deps.sh installs it)."); \
    } while (false)

// pandoc's output for `args`, the input written to it.
QByteArray pandoc(const QStringList &args, const QByteArray &input = QByteArray())
{
    // An empty array stands for a failed start and for an exit code other than 0, as well as for
    // no output, so callers that need the result check that it is not empty.
    QProcess process;
    process.start(pandocPath(), args);
    if (!process.waitForStarted(30000))
        return QByteArray();
    process.write(input);
    // Pandoc reads its input up to the end, so the channel has to be closed before the wait; left
    // open, both sides would wait until the timeout.
    process.closeWriteChannel();
    process.waitForFinished(120000);
    return process.exitCode() == 0 ? process.readAllStandardOutput() : QByteArray();
}

// A document of `format` that pandoc makes of a Markdown text.
QByteArray made(const QString &markdown, const QString &format, QTemporaryDir &dir)
{
    const QString out = dir.filePath(QStringLiteral("fixture.") + format);
    // Fixtures of one format share a file name. Without the removal a failed run would leave the
    // document of an earlier row in place, and the test would read that one as its own.
    QFile::remove(out);
    // Pandoc takes the output format from the extension of the -o file, so `format` has to be an
    // extension it knows, such as "docx" or "epub".
    pandoc({QStringLiteral("-f"), QStringLiteral("markdown"), QStringLiteral("-o"), out},
           markdown.toUtf8());
    return FbTest::readFile(out);
}

// The words of a text, in lower case: runs of letters (numbers are note marks and list
// markers as often as text).
QStringList words(const QString &text)
{
    // Digits and punctuation part words and are dropped: "H2O, Chapter 1" gives "h", "o",
    // "chapter". Both sides of a comparison have to go through this function to be cut the same
    // way.
    static const QRegularExpression word(QStringLiteral("\\p{L}+"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    QStringList result;
    QRegularExpressionMatchIterator it = word.globalMatch(text);
    while (it.hasNext())
        result << it.next().captured().toLower();
    return result;
}

// The text of pandoc's HTML: words go on across inline elements, other tags part them.
QString htmlText(QString html)
{
    // Scripts and styles go first and with their content; the later steps take away tags only and
    // would leave the code behind as words. The pattern crosses line ends and stops at the first
    // closing tag of the same name.
    html.remove(QRegularExpression(QStringLiteral("<(script|style)[^>]*>.*?</\\1>"),
                                   QRegularExpression::DotMatchesEverythingOption));
    // Inline tags vanish without a space, before the other tags turn into spaces:
    // "<em>Un</em>important" stays one word, while "<p>a</p><p>b</p>" gives two. A name has to be
    // followed by white space or ">", so "b" does not match "<body>" or "<br>".
    html.remove(QRegularExpression(QStringLiteral(
            "</?(strong|em|b|i|span|a|sup|sub|code|s|del|u|small|big|mark)(\\s[^>]*)?>")));
    html.replace(QRegularExpression(QStringLiteral("<[^>]+>")), QStringLiteral(" "));
    // Entities are decoded after the tags are gone, or an escaped "<" in the text would be taken
    // for the start of a tag.
    html.replace(QLatin1String("&lt;"), QLatin1String("<"));
    html.replace(QLatin1String("&gt;"), QLatin1String(">"));
    html.replace(QLatin1String("&quot;"), QLatin1String("\""));
    // The ampersand comes last: "&amp;lt;" has to end as the text "&lt;". Decoded first, it would
    // turn into "&lt;" and then into "<".
    html.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return html;
}

// The words of a book's bodies, in order.
QStringList bookWords(const QString &fb2)
{
    // Words go on across inline markup ("<emphasis>Un</emphasis>important").
    static const QSet<QString> inlineTags
            = {"strong", "emphasis", "strikethrough", "sub", "sup", "code", "style", "a"};
    QXmlStreamReader xml(fb2);
    QString text;
    int inBody = 0;
    // Text counts only inside a body, so titles and names in the description do not hide a word
    // lost from the text. The end of an element that is not inline adds a space, which keeps
    // "<p>one</p><p>two</p>" from reading as "onetwo". The loop also ends at an XML error, with
    // the text gathered up to there.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("body"))
            ++inBody;
        else if (xml.isEndElement() && xml.name() == QLatin1String("body"))
            --inBody;
        else if (xml.isCharacters() && inBody > 0)
            text += xml.text();
        else if (xml.isEndElement() && !inlineTags.contains(xml.name().toString()))
            text += QLatin1Char(' ');
    }
    return words(text);
}

QDomDocument parsed(const QString &fb2)
{
    // Namespace processing is switched on, because count() looks elements up by namespace and
    // would find none without it.
    QDomDocument doc;
    doc.setContent(fb2, true);
    return doc;
}

int count(QDomDocument doc, const QString &tag)
{
    // Looks through the whole document, description and notes included; an element of the same
    // name in another namespace is not counted.
    return doc
            .elementsByTagNameNS(QStringLiteral("http://www.gribuser.ru/xml/fictionbook/2.0"), tag)
            .size();
}

// Where `needle` goes missing as a subsequence of `hay`: -1 when every word is there in
// order. Words of `hay` between two of `needle` (markers, note numbers' titles) may be
// at most `gap` apart, so that a lost word shows where it is lost.
int firstMissing(const QStringList &needle, const QStringList &hay, int gap = 400,
                 int *place = nullptr)
{
    // `at` is the place after the last word found. With needle a, b and hay a, x, b the search
    // finds a at 0, goes on from 1 and finds b at 2, so the result is -1. With a gap of 1 it may
    // look at place 1 only, where x stands, and returns 1, the index of b. An empty needle gives
    // -1.
    int at = 0;
    for (int i = 0; i < needle.size(); ++i) {
        const int end = qMin(hay.size(), at + gap);
        int found = at;
        while (found < end && hay.at(found) != needle.at(i))
            ++found;
        // The search also ends here when `hay` is used up, since `end` is never past its size.
        // `place` is written only on a loss, so the caller sets its first value.
        if (found == end) {
            if (place)
                *place = at;
            return i;
        }
        at = found + 1;
    }
    return -1;
}

// The words before the one at `index`, then that word marked.
QString around(const QStringList &list, int index)
{
    // Takes up to eight words of context: index 3 in a, b, c, d gives "a b c >>d<<". value() gives
    // an empty string for an index outside the list, so -1, for nothing lost, can be passed in
    // when a message is built ahead of a check that holds.
    return QStringList(list.mid(qMax(0, index - 8), qMin(index, 8))).join(QLatin1Char(' '))
            + QStringLiteral(" >>") + list.value(index) + QStringLiteral("<<");
}

// A copy of an archive with entries replaced, added (a name not there) or left out (an
// empty replacement).
QByteArray rezipped(const QByteArray &zip, const QHash<QString, QByteArray> &changes)
{
    // QBuffer needs an array it may write to, so the constant argument is copied.
    QByteArray data = zip;
    QBuffer in(&data);
    QuaZip source(&in);
    QByteArray out;
    QBuffer outBuffer(&out);
    QuaZip target(&outBuffer);
    if (!source.open(QuaZip::mdUnzip) || !target.open(QuaZip::mdCreate))
        return QByteArray();
    // Holds the changes not yet used. An entry met in the archive takes its change out, so what is
    // left after the loop are the names the archive does not have.
    QHash<QString, QByteArray> rest = changes;
    // Writes one entry and closes it at once, because an archive can have just one entry open for
    // writing at a time.
    auto write = [&target](const QString &name, const QByteArray &bytes) {
        QuaZipFile file(&target);
        if (file.open(QIODevice::WriteOnly, QuaZipNewInfo(name)))
            file.write(bytes);
        file.close();
    };
    // The entries keep their order in the copy, and added ones come after them. An archive without
    // entries skips the loop.
    for (bool more = source.goToFirstFile(); more; more = source.goToNextFile()) {
        const QString name = source.getCurrentFileName();
        QuaZipFile file(&source);
        file.open(QIODevice::ReadOnly);
        QByteArray bytes = file.readAll();
        file.close();
        // take() removes the change as it is used; with value() the entry would be written a
        // second time by the loop below.
        if (rest.contains(name)) {
            bytes = rest.take(name);
            if (bytes.isEmpty())
                continue;
        }
        write(name, bytes);
    }
    for (auto it = rest.constBegin(); it != rest.constEnd(); ++it)
        write(it.key(), it.value());
    // Closing writes the archive's directory, so `out` is a readable zip only after this line.
    target.close();
    return out;
}

// Passes bytes to the importer with a name beside them, so a test can pair any content with any
// extension. Headings and encoding left empty mean the importer's own rule and its own guess.
FbImporter::Result importBytes(const QByteArray &data, const QString &name,
                               const QString &headings = QString(),
                               const QString &encoding = QString())
{
    FbImportOptions options;
    options.fileName = name;
    options.headings = headings;
    options.encoding = encoding;
    return FbImporter::importData(data, options);
}

} // namespace

// Qt Test runs a slot once for each row its "_data" partner adds, and looks the partner up by
// name, so the two have to be renamed together. The schema and the directory are shared by the
// whole run.
class TestFbImporter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void samples_data();
    void samples();
    void docx_data();
    void docx();
    void mergedCells_data();
    void mergedCells();
    void headingStyleBasedOnHeading();
    void strictDocx();
    void docxCommentsListed();
    void deepNesting_data();
    void deepNesting();
    void epubCoverAndPeople();
    void description_data();
    void description();
    void htmlLog();
    void html_data();
    void html();
    void forbiddenCharacters_data();
    void forbiddenCharacters();
    void htmlTextLines_data();
    void htmlTextLines();
    void text_data();
    void text();
    void epubSpineAndContents();
    void hugeText();
    void epubMissingFile();
    void badInput_data();
    void badInput();
    void format_data();
    void format();

private:
    // Stands outside the private slots, where Qt Test would try to run it as a test.
    void checkValid(const QString &fb2);
    // Stays unloaded when there is no schema directory; checkValid() then passes without checking
    // anything.
    FbReferenceSchema m_schema;
    // Removed with its files when the test object goes. Tests reuse names in it, such as
    // "fixture.docx", so a file left by one test may be overwritten by the next.
    QTemporaryDir m_dir;
};

// A failure here stops the run before the other tests. A missing schema directory is accepted, but
// a directory whose schema does not load is a failure.
void TestFbImporter::initTestCase()
{
    QVERIFY(m_dir.isValid());
    if (!FbTest::referenceSchemaDir().isEmpty())
        QVERIFY(m_schema.load(FbTest::referenceSchemaDir() + "/FictionBook2.1.xsd"));
}

void TestFbImporter::checkValid(const QString &fb2)
{
    if (!m_schema.isValid())
        return;
    QStringList problems;
    // A failed check returns from this function only. The test is marked as failed, but the caller
    // goes on with its next line.
    QVERIFY2(FbTest::validate(m_schema, fb2.toUtf8(), QUrl(), &problems),
             qPrintable(problems.join(QLatin1Char('\n'))));
}

void TestFbImporter::samples_data()
{
    QTest::addColumn<QString>("path");
    const QString shared = FbTest::sharedDir();
    const QDir samples(shared + "/import-samples");
    if (shared.isEmpty() || !samples.exists()) {
        // One row, to say why there is nothing to compare.
        QTest::newRow("no samples") << QString();
        return;
    }
    // A row is named by folder and file, as in "epub/pandoc-features.epub". The list of known
    // differences in samples() uses these names, so renaming a sample means changing it there too.
    for (const QString &folder : samples.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QDir dir(samples.filePath(folder));
        for (const QString &file : dir.entryList(QDir::Files))
            QTest::newRow(qPrintable(folder + "/" + file)) << dir.filePath(file);
    }
}

// Compares a book with its source in two ways. A plain text is compared with its own decoded words
// and the test ends there; the other formats are compared with pandoc's HTML of the same file,
// first the words, then notes, tables, pictures and headings.
void TestFbImporter::samples()
{
    QFETCH(QString, path);
    if (path.isEmpty())
        QSKIP("The import samples (../shared/import-samples) are not available.");
    const FbImporter::Result result = FbImporter::importFile(path);
    QVERIFY2(result.ok, qPrintable(result.error));
    checkValid(result.text);
    const QStringList ours = bookWords(result.text);
    const QDomDocument doc = parsed(result.text);
    if (result.format == FbImporter::Text) {
        // Every word of the decoded text, in order, and no other.
        QString text;
        // Decodes with the encoding the importer chose, so this checks that no word is lost after
        // the guess, not that the guess is right.
        QVERIFY(FbEncodingGuess::decode(FbTest::readFile(path), result.encoding, &text));
        const QStringList source = words(text);
        const int missing = firstMissing(source, ours);
        QVERIFY2(missing < 0, qPrintable("lost: " + around(source, missing)));
        // firstMissing() accepts extra words in the book. The source's words being there in order
        // and both lists having the same length together mean that the two are equal.
        QCOMPARE(ours.size(), source.size());
        return;
    }
    if (pandocPath().isEmpty())
        QSKIP("pandoc is not installed: the words are not compared.");
    // Indexed by the importer's format value: html has to be 2, docx 3, odt 4 and epub 5. A change
    // in the order of that enum has to be made here as well, or pandoc reads the file as another
    // format. Plain text has already returned.
    const char *formats[] = {"", "", "html", "docx", "odt", "epub"};
    // pandoc's HTML of the source: its text in reading order (a plain text output lays
    // tables out line by line, mixing the cells' words), pictures by their files.
    const QByteArray html = pandoc({QStringLiteral("-f"), QLatin1String(formats[result.format]),
                                    QStringLiteral("-t"), QStringLiteral("html5"), path});
    QVERIFY(!html.isEmpty());
    const QString reference = htmlText(QString::fromUtf8(html));
    const QStringList source = words(reference);
    // Known differences, each a fault to fix or a word pandoc makes up itself.
    const struct
    {
        const char *tag;
        const char *why;
    } known[] = {
            {"epub/pandoc-features.epub", "pandoc writes MathML as TeX words"},
            {"epub/idpf-internallinks.epub",
             "the notes file in the spine lists its notes under headings; the notes move to the "
             "notes body, the headings stay"},
    };
    // An expected failure applies to the next check that runs, so no other check may come between
    // this loop and the comparison of the words. If a listed sample stops failing, Qt Test reports
    // the unexpected pass as a failure, and its entry has to go. Continue lets the checks after it
    // run.
    for (const auto &k : known) {
        if (QLatin1String(QTest::currentDataTag()) == QLatin1String(k.tag))
            QEXPECT_FAIL(k.tag, k.why, Continue);
    }
    // Where the search stood in the book when a word was not found. The message shows both places:
    // the lost word in the source and the last words matched in the book.
    int place = 0;
    const int missing = firstMissing(source, ours, 400, &place);
    QVERIFY2(missing < 0,
             qPrintable("lost: " + around(source, missing) + " after: " + around(ours, place)));
    // The notes pandoc finds are notes here too.
    const int pandocNotes = QString::fromUtf8(html).count(QStringLiteral("role=\"doc-endnote\""));
    // When pandoc marks no notes the counts are not compared, so notes that only the importer
    // finds pass here.
    if (pandocNotes > 0)
        QCOMPARE(result.counts.notes, pandocNotes);
    // Tables, pictures and headings as pandoc finds them.
    const QString page = QString::fromUtf8(html);
    QCOMPARE(result.counts.tables, page.count(QStringLiteral("<table")));
    // The importer's count has to agree with pandoc's and with the tables really written to the
    // book; the first check alone would miss a table counted and then dropped.
    QCOMPARE(count(doc, QStringLiteral("table")), result.counts.tables);
    // A set, because a picture shown in several places is one file and is to be counted once.
    QSet<QString> pictures;
    QRegularExpressionMatchIterator img
            = QRegularExpression(QStringLiteral("<img[^>]*src=\"([^\"]*)\"")).globalMatch(page);
    while (img.hasNext())
        pictures.insert(img.next().captured(1));
    int unavailable = 0;
    // Pictures the source names but does not hold are added back from the log: three files in
    // pandoc's page, of which one is missing, have to give 2 pictures and 1 message. The check
    // depends on the wording of that message.
    for (const FbImportMessage &message : result.log.messages())
        unavailable += message.text.startsWith(QLatin1String("The picture"))
                && message.text.contains(QLatin1String("is not in the source"));
    QCOMPARE(result.counts.pictures + unavailable, pictures.size());
    // Titles of sections and of the body; the notes' titles are their numbers.
    const int headings = page.count(QRegularExpression(QStringLiteral("<h[1-6][ >]")));
    // Everything before the notes body. Without such a body the separator is not found and
    // section() gives the whole text.
    const QString bodies = result.text.section(QStringLiteral("<body name=\"notes\""), 0, 0);
    // A title directly in the first body belongs to the book and not to a section, so it is taken
    // off: five titles, one of them the body's, leave four to compare with the headings.
    const int titles = bodies.count(QStringLiteral("<title>"))
            - (bodies.contains(QStringLiteral("<body><title>")) ? 1 : 0);
    if (result.format == FbImporter::Html || result.format == FbImporter::Odt)
        QCOMPARE(titles, headings);
    else
        // DOCX headings deeper than 6, and EPUB files titled from the contents, are
        // headings pandoc does not make.
        QVERIFY2(titles >= headings,
                 qPrintable(QStringLiteral("%1 < %2").arg(titles).arg(headings)));
}

// Gives seven Markdown fixtures in four formats, 28 rows, so the same markup is expected whichever
// format carried the text. An expected value starting with "re:" is a regular expression; any
// other is looked for as it stands.
void TestFbImporter::docx_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<QString>("xpathish"); // a piece of markup the book must hold
    QTest::addColumn<int>("notes");
    QTest::addColumn<int>("sections");
    const QStringList formats = {QStringLiteral("docx"), QStringLiteral("odt"),
                                 QStringLiteral("epub"), QStringLiteral("html")};
    for (const QString &format : formats) {
        const QByteArray f = format.toLatin1();
        // The note's link cannot stay inside the bold run, so the run has to close before it and
        // open again after it. The optional spaces allow for formats that put the space on one
        // side or the other.
        QTest::newRow(f + ": footnote inside bold")
                << format << "Start **bold[^1] still bold** end.\n\n[^1]: The *note* text.\n"
                << "re:<strong>bold</strong><a [^>]*type=\"note\"[^>]*>\\[1\\]</a> ?<strong> "
                   "?still bold</strong>"
                << 1 << 1;
        QTest::newRow(f + ": note keeps its formatting")
                << format << "Text[^1].\n\n[^1]: The *note* text.\n"
                << "The <emphasis>note</emphasis> text." << 1 << 1;
        // Four sections for three headings: a FictionBook section holds either text or other
        // sections, so "First text." needs an untitled section of its own beside "Two".
        QTest::newRow(f + ": nested headings")
                << format
                << "# One\n\nFirst text.\n\n## Two\n\nSecond text.\n\n# Three\n\nThird text.\n"
                << "re:<section[^>]*><title><p>Two</p></title><p>Second text.</p></section>" << 0
                << 4;
        QTest::newRow(f + ": styles")
                << format << "Some ~~struck~~ and H~2~O and x^2^ and `code` here.\n"
                << "<strikethrough>struck</strikethrough> and H<sub>2</sub>O and x<sup>2</sup> and "
                   "<code>code</code>"
                << 0 << 1;
        QTest::newRow(f + ": block quote") << format << "Before.\n\n> Quoted words.\n\nAfter.\n"
                                           << "<cite><p>Quoted words.</p></cite>" << 0 << 1;
        // The marker in front of the inner item may be one of several signs, so the pattern takes
        // a small set of them.
        QTest::newRow(f + ": nested lists") << format << "1. first\n    - inner\n2. second\n"
                                            << "re:<p>[•◦–-] inner</p>" << 0 << 1;
        QTest::newRow(f + ": external link")
                << format << "See [the site](https://example.org/x) now.\n"
                << "<a l:href=\"https://example.org/x\">the site</a>" << 0 << 1;
    }
}

void TestFbImporter::docx()
{
    QFETCH(QString, format);
    QFETCH(QString, markdown);
    QFETCH(QString, xpathish);
    QFETCH(int, notes);
    QFETCH(int, sections);
    REQUIRE_PANDOC();
    QByteArray data;
    // HTML is text and is read from pandoc's output directly. The -s option asks for a whole page
    // with a head, and the title is given because such a page is meant to have one. The other
    // formats go through a file.
    if (format == QLatin1String("html"))
        data = pandoc({QStringLiteral("-f"), QStringLiteral("markdown"), QStringLiteral("-t"),
                       QStringLiteral("html5"), QStringLiteral("-s"),
                       QStringLiteral("--metadata=title:T")},
                      markdown.toUtf8());
    else
        data = made(markdown, format, m_dir);
    QVERIFY(!data.isEmpty());
    const FbImporter::Result result = importBytes(data, "fixture." + format);
    QVERIFY2(result.ok, qPrintable(result.error));
    checkValid(result.text);
    // The prefix is three characters long, so mid(3) leaves the pattern itself.
    if (xpathish.startsWith("re:"))
        QVERIFY2(result.text.contains(QRegularExpression(xpathish.mid(3))),
                 qPrintable(result.text.section("<body", 1)));
    else
        QVERIFY2(result.text.contains(xpathish), qPrintable(result.text.section("<body", 1)));
    QCOMPARE(result.counts.notes, notes);
    // EPUBs and pages made by pandoc add a title of their own.
    if (format == QLatin1String("docx") || format == QLatin1String("odt"))
        QCOMPARE(result.counts.sections, sections);
    // Every word pandoc reads in the fixture, in order.
    const QStringList source = words(QString::fromUtf8(
            pandoc({"-f", "markdown", "-t", "plain", "--wrap=none"}, markdown.toUtf8())));
    // Plain output puts the notes after the text, where the book has its notes body too, so one
    // search in order covers both. The note marks are digits, which words() drops.
    const int missing = firstMissing(source, bookWords(result.text));
    QVERIFY2(missing < 0, qPrintable(around(source, missing)));
}

void TestFbImporter::mergedCells_data()
{
    QTest::addColumn<QString>("format");
    for (const char *format : {"docx", "odt", "epub"})
        QTest::newRow(format) << QString::fromLatin1(format);
}

void TestFbImporter::mergedCells()
{
    QFETCH(QString, format);
    REQUIRE_PANDOC();
    const QString out = m_dir.filePath("cells." + format);
    // "tall" covers the third column of the first two rows, so the second row has just two cells
    // of its own and the third has three again. The importer has to put the spans back without
    // adding empty cells for the covered places.
    pandoc({"-f", "html", "-o", out},
           "<table><tr><td colspan='2'>wide</td><td rowspan='2'>tall</td></tr>"
           "<tr><td>a</td><td>b</td></tr><tr><td>c</td><td>d</td><td>e</td></tr></table>");
    const FbImporter::Result result = importBytes(FbTest::readFile(out), out);
    QVERIFY2(result.ok, qPrintable(result.error));
    checkValid(result.text);
    QVERIFY2(result.text.contains(QRegularExpression(
                     "<tr><td colspan=\"2\">wide</td><td rowspan=\"2\">tall</td></tr>"
                     "<tr><td>a</td><td>b</td></tr><tr><td>c</td><td>d</td><td>e</td></tr>")),
             qPrintable(result.text.section("<body", 1)));
}

void TestFbImporter::headingStyleBasedOnHeading()
{
    REQUIRE_PANDOC();
    // A style of the document's own, based on a heading style, makes headings of that
    // level: pandoc's custom style is put on Heading 2 in the document's styles.
    const QByteArray docx = made(QStringLiteral("# Part\n\nIntro text.\n\n"
                                                "::: {custom-style=\"Chapter Head\"}\n"
                                                "The chapter\n:::\n\nChapter text.\n"),
                                 QStringLiteral("docx"), m_dir);
    QVERIFY(!docx.isEmpty());
    FbImportZip zip(docx);
    QString styles = QString::fromUtf8(zip.read("word/styles.xml"));
    // Group 1 runs from the start of the ChapterHead style to the opening quote of its parent's
    // name, group 2 is that name and group 3 the closing quote. The lookahead stops the match at
    // the end of the style, so the parent of a later style cannot be changed by mistake.
    const QRegularExpression custom(
            "(<w:style [^>]*w:styleId=\"ChapterHead\"[^>]*>(?:(?!</w:style>).)*?<w:basedOn "
            "w:val=\")"
            "([^\"]*)(\")",
            QRegularExpression::DotMatchesEverythingOption);
    // Checked before the replacement: with no match, replace() would change nothing and the test
    // would fail further on with a message that does not show the reason.
    QVERIFY2(custom.match(styles).hasMatch(), qPrintable(styles.left(3000)));
    styles.replace(custom, "\\1Heading2\\3");
    const FbImporter::Result result
            = importBytes(rezipped(docx, {{"word/styles.xml", styles.toUtf8()}}), "styled.docx");
    QVERIFY2(result.ok, qPrintable(result.error));
    checkValid(result.text);
    QVERIFY2(result.text.contains(
                     QRegularExpression("<section[^>]*><title><p>The chapter</p></title><p>Chapter "
                                        "text.</p></section>")),
             qPrintable(result.text.section("<body", 1)));
}

void TestFbImporter::description_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("expected");
    // What the four formats have in common. "Jane Quinn Doe" has to be split into first, middle
    // and last name, and "de-DE" cut down to "de".
    const QStringList common
            = {"<author><first-name>Jane</first-name><middle-name>Quinn</middle-name>"
               "<last-name>Doe</last-name></author>",
               "<book-title>The Long Road</book-title>", "<lang>de</lang>",
               "<annotation><p>A book about roads.</p></annotation>"};
    // Each piece is looked for by itself, so their order in the list does not matter. The rows
    // differ because the documents pandoc makes carry different parts of the metadata; the EPUB
    // row expects the date, ISBN, publisher and series as well.
    QTest::newRow("epub") << "epub"
                          << (QStringList(common) << "<genre>sf</genre>"
                                                  << "<date value=\"2001-05-06\">2001-05-06</date>"
                                                  << "<isbn>978-3-16-148410-0</isbn>"
                                                  << "<publisher>Roadhouse</publisher>"
                                                  << "name=\"Roads\""
                                                  << "number=\"2\"");
    QTest::newRow("docx") << "docx" << (QStringList(common) << "<genre>sf</genre>");
    QTest::newRow("odt") << "odt" << (QStringList(common) << "<genre>sf</genre>");
    QTest::newRow("html") << "html" << common;
}

void TestFbImporter::description()
{
    QFETCH(QString, format);
    QFETCH(QStringList, expected);
    REQUIRE_PANDOC();
    const QByteArray markdown
            = "---\ntitle: The Long Road\nauthor:\n- Jane Quinn Doe\nlang: de-DE\n"
              "date: 2001-05-06\nsubject: Science fiction\n"
              "description: A book about roads.\npublisher: Roadhouse\n"
              "identifier:\n- scheme: ISBN-13\n  text: 978-3-16-148410-0\n"
              "belongs-to-collection: Roads\ngroup-position: 2\n---\n\n"
              "# One\n\nText.\n";
    const QString out = m_dir.filePath("meta." + format);
    // The test reads this file whatever pandoc returns, so one from an earlier run must not be
    // there.
    QFile::remove(out);
    QStringList args = {"-f", "markdown", "-o", out};
    // Without -s pandoc writes a fragment with no head, and title, author and language would be
    // missing from the page.
    if (format == QLatin1String("html"))
        args << "-s";
    pandoc(args, markdown);
    const FbImporter::Result result = importBytes(FbTest::readFile(out), out);
    QVERIFY2(result.ok, qPrintable(result.error));
    checkValid(result.text);
    // Cuts out the description, so that words found in the text of the book cannot satisfy the
    // checks.
    const QString description
            = result.text.section("<description>", 1).section("</description>", 0, 0);
    for (const QString &part : expected)
        QVERIFY2(description.contains(part), qPrintable(part + " not in " + description));
}

void TestFbImporter::strictDocx()
{
    REQUIRE_PANDOC();
    // Strict OOXML is transitional with other namespaces: pandoc's document is given them.
    const QByteArray docx
            = made(QStringLiteral("# Head\n\nSome **bold** text[^1].\n\n[^1]: A note.\n"),
                   QStringLiteral("docx"), m_dir);
    QVERIFY(!docx.isEmpty());
    FbImportZip zip(docx);
    QHash<QString, QByteArray> strict;
    // The .rels parts are changed too, since they name the relationship types. These addresses
    // begin with the second namespace, so replacing that beginning changes the longer ones as
    // well. Entries not collected here, such as media, are copied as they are by rezipped().
    for (const QString &name : zip.names()) {
        if (!name.endsWith(".xml") && !name.endsWith(".rels"))
            continue;
        QByteArray xml = zip.read(name);
        xml.replace("http://schemas.openxmlformats.org/wordprocessingml/2006/main",
                    "http://purl.oclc.org/ooxml/wordprocessingml/main");
        xml.replace("http://schemas.openxmlformats.org/officeDocument/2006/relationships",
                    "http://purl.oclc.org/ooxml/officeDocument/relationships");
        strict.insert(name, xml);
    }
    const QByteArray document = strict.value("word/document.xml");
    // Makes sure the fixture has really changed. If pandoc wrote another namespace, the
    // replacement would do nothing and the test would pass on an ordinary document.
    QVERIFY(document.contains("purl.oclc.org/ooxml/wordprocessingml/main"));
    const FbImporter::Result result = importBytes(rezipped(docx, strict), "strict.docx");
    QVERIFY2(result.ok, qPrintable(result.error));
    checkValid(result.text);
    QVERIFY2(result.text.contains(QRegularExpression(
                     "<section[^>]*><title><p>Head</p></title><p>Some <strong>bold</strong> "
                     "text<a [^>]*type=\"note\"[^>]*>\\[1\\]</a>\\.</p></section>")),
             qPrintable(result.text.section("<body", 1)));
    QCOMPARE(result.counts.notes, 1);
    QVERIFY(result.text.contains("<p>A note.</p>"));
}

void TestFbImporter::epubCoverAndPeople()
{
    REQUIRE_PANDOC();
    const QString cover = m_dir.filePath("cover.png");
    QImage image(4, 6, QImage::Format_RGB32);
    image.fill(Qt::green);
    QVERIFY(image.save(cover));
    const QString out = m_dir.filePath("people.epub");
    // The author has three names and the translator two, so both ways of splitting a name are
    // covered, and each role has to reach its own element.
    pandoc({"-f", "markdown", "--epub-cover-image=" + cover, "-o", out},
           "---\ntitle: T\nlang: C\ncreator:\n- role: author\n  text: Anna Maria Schmidt\n"
           "- role: translator\n  text: John Smith\n---\n\nLe texte est court.\n");
    const FbImporter::Result result = importBytes(FbTest::readFile(out), out);
    QVERIFY2(result.ok, qPrintable(result.error));
    checkValid(result.text);
    QVERIFY(result.text.contains(
            "<author><first-name>Anna</first-name><middle-name>Maria</middle-name>"
            "<last-name>Schmidt</last-name></author>"));
    QVERIFY(result.text.contains(
            "<translator><first-name>John</first-name><last-name>Smith</last-name>"
            "</translator>"));
    // The picture's id is the importer's choice, so it is read from the cover page and then used
    // to find the binary. This also checks that the link leads to a binary of that name and type.
    const QRegularExpressionMatch coverpage
            = QRegularExpression("<coverpage><image l:href=\"#([^\"]+)\"/></coverpage>")
                      .match(result.text);
    QVERIFY2(coverpage.hasMatch(), qPrintable(result.text.left(2000)));
    const QString id = coverpage.captured(1);
    const QString binary
            = result.text
                      .section(QStringLiteral("<binary id=\"%1\" content-type=\"image/png\">")
                                       .arg(id),
                               1)
                      .section("</binary>", 0, 0);
    // Compares the bytes and not the picture: the cover has to be carried over as it is, without
    // being encoded anew. Line breaks in the Base64 text do not matter, as fromBase64() skips
    // them.
    QCOMPARE(QByteArray::fromBase64(binary.toLatin1()), FbTest::readFile(cover));
    // "C" names no language: the text's letters give one.
    QVERIFY(result.text.contains("<lang>en</lang>"));
}

void TestFbImporter::htmlLog()
{
    // What is left out is listed with its line.
    const FbImporter::Result result = importBytes(
            "<html><body>\n<p>One</p>\n<p><img src='https://example.org/x.png'/></p>\n"
            "<p><img src='missing.png'/><script>x()</script></p>\n</body></html>",
            "page.html");
    QVERIFY2(result.ok, qPrintable(result.error));
    const QStringList lines = result.log.lines();
    QVERIFY2(
            lines.contains("line 3: The picture https://example.org/x.png is on the network and is "
                           "not fetched."),
            qPrintable(lines.join('\n')));
    QVERIFY(lines.contains(
            "line 4: The picture missing.png is not in the source and is left out."));
    QVERIFY(lines.contains("line 4: The script elements are left out (not run, not fetched)."));
    QVERIFY(result.log.warningCount() >= 2);

    // Past the parser's limit on nesting the rest of a page is lost: that is said too.
    const FbImporter::Result deep
            = importBytes("<html><body><p>Before.</p>" + QByteArray("<div>").repeated(5000)
                                  + "deep</body></html>",
                          "deep.html");
    // The import still succeeds: the book holds what came before the limit, and the loss is a
    // warning and not an error.
    QVERIFY2(deep.ok, qPrintable(deep.error));
    checkValid(deep.text);
    QVERIFY(deep.text.contains("Before."));
    // Both the type and the text have to fit in one message, so a plain note with these words
    // would not be enough.
    bool said = false;
    for (const FbImportMessage &message : deep.log.messages())
        said = said
                || (message.type == QtWarningMsg
                    && message.text.contains("cannot be read past line"));
    QVERIFY(said);
}

void TestFbImporter::deepNesting_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QByteArray>("open");
    QTest::addColumn<QByteArray>("close");
    QTest::addColumn<QByteArray>("before"); // where the nesting goes in
    // The controls go in before the last section properties, which stand at the end of the body,
    // so they nest as blocks. The spans of the other row go in before the end of the last
    // paragraph and nest inside its text.
    QTest::newRow("docx content controls")
            << "docx"
            << "word/document.xml" << QByteArray("<w:sdt><w:sdtContent>")
            << QByteArray("</w:sdtContent></w:sdt>") << QByteArray("<w:sectPr");
    QTest::newRow("odt spans") << "odt"
                               << "content.xml" << QByteArray("<text:span>")
                               << QByteArray("</text:span>") << QByteArray("</text:p>");
}

void TestFbImporter::deepNesting()
{
    QFETCH(QString, format);
    QFETCH(QString, entry);
    QFETCH(QByteArray, open);
    QFETCH(QByteArray, close);
    QFETCH(QByteArray, before);
    REQUIRE_PANDOC();
    // A document nesting elements far deeper than any real one: the text around the
    // nesting is kept, the nesting is left out and listed, and the stack holds.
    const QByteArray document = made(QStringLiteral("Kept words.\n"), format, m_dir);
    QVERIFY(!document.isEmpty());
    FbImportZip zip(document);
    QByteArray xml = zip.read(entry);
    // lastIndexOf() gives -1 when the mark is not there, and inserting at that place would not
    // build the document meant here.
    const int at = xml.lastIndexOf(before);
    QVERIFY(at > 0);
    // Opening and closing tags are repeated equally often, so the XML stays well formed and only
    // its depth is unusual. A content control is two elements, which makes 200,000 levels; the
    // spans make 100,000.
    xml.insert(at, open.repeated(100000) + "deep" + close.repeated(100000));
    const FbImporter::Result result
            = importBytes(rezipped(document, {{entry, xml}}), "deep." + format);
    QVERIFY2(result.ok, qPrintable(result.error));
    checkValid(result.text);
    QVERIFY(result.text.contains("Kept words."));
    bool listed = false;
    for (const FbImportMessage &message : result.log.messages())
        listed = listed || message.text.contains("nested more than");
    QVERIFY(listed);
}

void TestFbImporter::docxCommentsListed()
{
    REQUIRE_PANDOC();
    const QByteArray docx
            = made(QStringLiteral("Some [commented]{.comment-start id=\"0\" author=\"Me\"} "
                                  "words[]{.comment-end id=\"0\"} here.\n"),
                   QStringLiteral("docx"), m_dir);
    const FbImporter::Result result = importBytes(docx, "comments.docx");
    QVERIFY2(result.ok, qPrintable(result.error));
    // The comment's own text ("commented") is in the comments part, not the text.
    QVERIFY(result.text.contains("<p>Some words here.</p>"));
    // The place in front of the message is the part inside the archive, where a message about an
    // HTML page has a line number.
    QVERIFY2(result.log.lines().contains(
                     "word/document.xml: 1 comment(s) of the document are left out."),
             qPrintable(result.log.lines().join('\n')));
}

// The rows are page bodies without their html and body tags, which html() adds. The expected text
// is a piece of the book, or a pattern after "re:", and the last column is the number of notes.
void TestFbImporter::html_data()
{
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("notes");
    QTest::newRow("merged cells") << QByteArray(
            "<table><tr><td colspan=2>wide</td><td rowspan=2>tall</td></tr>"
            "<tr><td>a</td><td>b</td></tr></table>")
                                  << "<tr><td colspan=\"2\">wide</td><td "
                                     "rowspan=\"2\">tall</td></tr><tr><td>a</td><td>b</td></tr>"
                                  << 0;
    // The table stands before the first heading and so falls into a section of its own; the link
    // has to reach from there into the next one. Ids are given anew, "c1" becoming "a1", and the
    // link has to follow.
    QTest::newRow("links in a table of contents")
            << QByteArray("<table><tr><td><a href='#c1'>One</a></td></tr></table><h1 "
                          "id='c1'>One</h1><p>x</p>")
            << "<td><a l:href=\"#a1\">One</a></td></tr></table></section><section "
               "id=\"a1\"><title><p>One</p></title>"
            << 0;
    // Two links lead to one list item, which has to become a single note, so the count is 1 and
    // not 2.
    QTest::newRow("note referenced twice")
            << QByteArray("<p>One<a href='#n'><sup>1</sup></a> and again<a "
                          "href='#n'><sup>1</sup></a>.</p>"
                          "<ol><li id='n'><p>The note.</p></li></ol>")
            << "<section id=\"n1\"><title><p>1</p></title><p>The note.</p></section>" << 1;
    // The mark in the source is kept as the link's text, here a star in brackets and not a number.
    QTest::newRow("epub noteref and aside")
            << QByteArray("<p>Text<a epub:type='noteref' href='#a1'>*</a>.</p>"
                          "<aside epub:type='footnote' id='a1'><p>Aside note.</p></aside>")
            << "re:<a [^>]*type=\"note\"[^>]*>\\[\\*\\]</a>" << 1;
    QTest::newRow("verse by class")
            << QByteArray("<div class='poem'><div class='stanza'><span>Line one</span><br/>"
                          "<span>Line two</span></div><div class='stanza'>Three</div></div>")
            << "<poem><stanza><v>Line one</v><v>Line "
               "two</v></stanza><stanza><v>Three</v></stanza></poem>"
            << 0;
    // Two groups standing side by side make two poems of one stanza each, unlike the row above,
    // where one poem holds two stanzas.
    QTest::newRow("verse by line groups")
            << QByteArray("<div class='linegroup'><div>First line</div><div>Second line</div></div>"
                          "<div class='linegroup'><div>Third</div></div>")
            << "<poem><stanza><v>First line</v><v>Second line</v></stanza></poem>"
               "<poem><stanza><v>Third</v></stanza></poem>"
            << 0;
    QTest::newRow("epigraph by class")
            << QByteArray(
                       "<h1>Chapter</h1><div class='epigraph'><p>Wise words.</p></div><p>Text.</p>")
            << "<title><p>Chapter</p></title><epigraph><p>Wise words.</p></epigraph><p>Text.</p>"
            << 0;
    QTest::newRow("script never runs, remote picture not fetched")
            << QByteArray("<p>Safe<script>document.write('evil')</script> text"
                          "<img src='http://example.org/x.png'/></p>")
            << "<p>Safe text</p>" << 0;
    // An id is written for a paragraph that a link leads to. The link to "gone" has no target, so
    // its words stay and the link goes, as a link to nowhere would make the book invalid.
    QTest::newRow("internal link kept, missing target left as text")
            << QByteArray(
                       "<p id='top'>Top.</p><p><a href='#top'>up</a> <a href='#gone'>lost</a></p>")
            << "<p id=\"a1\">Top.</p><p><a l:href=\"#a1\">up</a> lost</p>" << 0;
    // A picture alone in its paragraph takes the paragraph's place, while one among words stays
    // inside it. The names follow the order in which the pictures are met.
    QTest::newRow("picture alone is a block, in text inline")
            << QByteArray("<p><img src='data:image/png;base64,") + FbTest::pngImage().toBase64()
                    + "'/></p><p>In <img src='data:image/png;base64,"
                    + FbTest::pngImage(3, 3).toBase64() + "'/> text</p>"
            << "<image l:href=\"#img1.png\"/><p>In <image l:href=\"#img2.png\"/> text</p>" << 0;
    // A paragraph of stars and a rule both have to come out as the same subtitle.
    QTest::newRow("scene break paragraph")
            << QByteArray("<p>A</p><p>* * *</p><p>B</p><hr/><p>C</p>")
            << "<p>A</p><subtitle>* * *</subtitle><p>B</p><subtitle>* * *</subtitle><p>C</p>" << 0;
    // The words inside the frame are meant for readers without frames; they go with the element
    // and must not end up in the text.
    QTest::newRow("embedded programs listed")
            << QByteArray("<p>A<iframe src='http://example.org/'>no frames</iframe></p>")
            << "<p>A</p>" << 0;
    // A quote cannot hold a picture in FictionBook, so it is closed before the picture and a new
    // one opened after it. With nothing after the quote, the end of the page has to close the
    // second one.
    QTest::newRow("page ends in a quote")
            << QByteArray("<p>A</p><blockquote><p>B</p><img src='data:image/png;base64,")
                    + FbTest::pngImage().toBase64() + "'/><p>C</p></blockquote>"
            << "<cite><p>B</p></cite><image l:href=\"#img1.png\"/><cite><p>C</p></cite>" << 0;
}

void TestFbImporter::html()
{
    QFETCH(QByteArray, html);
    QFETCH(QString, expected);
    QFETCH(int, notes);
    const FbImporter::Result result
            = importBytes("<html><body>" + html + "</body></html>", "page.html");
    QVERIFY2(result.ok, qPrintable(result.error));
    checkValid(result.text);
    if (expected.startsWith("re:"))
        QVERIFY2(result.text.contains(QRegularExpression(expected.mid(3))),
                 qPrintable(result.text.section("<body", 1)));
    else
        QVERIFY2(result.text.contains(expected), qPrintable(result.text.section("<body", 1)));
    QCOMPARE(result.counts.notes, notes);
    // Runs for every row, though only the script row has the word in its source.
    QVERIFY(!result.text.contains("evil"));
}

// Characters an XML document cannot hold, where the source has them outside the text
// of its paragraphs: the book keeps the rest and stays valid.
void TestFbImporter::forbiddenCharacters_data()
{
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<QString>("expected");
    // The character is dropped without a space in its place, so "a=1" and "&b=2" join up. A
    // hexadecimal escape runs on over following hex digits, so the character after it in these
    // literals has to be another one. A zero byte cannot be put in this way, as the array would
    // end there.
    QTest::newRow("in a link") << QByteArray("<html><body><p><a href='http://example.com/?a=1\x0b"
                                             "&amp;b=2'>link</a></p></body></html>")
                               << "<a l:href=\"http://example.com/?a=1&amp;b=2\">link</a>";
    QTest::newRow("in the title") << QByteArray(
            "<html><head><title>The\x01 Title</title></head><body><p>x</p></body>"
            "</html>") << "<book-title>The Title</book-title>";
    QTest::newRow("in the author")
            << QByteArray("<html><head><meta name='author' content='Ann\x1f Lee'/></head>"
                          "<body><p>x</p></body></html>")
            << "<first-name>Ann</first-name>";
}

void TestFbImporter::forbiddenCharacters()
{
    QFETCH(QByteArray, html);
    QFETCH(QString, expected);
    const FbImporter::Result result = importBytes(html, "page.html");
    QVERIFY2(result.ok, qPrintable(result.error));
    checkValid(result.text);
    QVERIFY2(result.text.contains(expected), qPrintable(result.text));
}

// The lines of a description given as HTML (an EPUB's dc:description), made without a
// GUI application and without a word from the toolkit: this test runs on a core
// application, as the batch program does.
void TestFbImporter::htmlTextLines_data()
{
    // The lines are expected trimmed and without empty ones. A line end in the source is only
    // white space, so "A plain", a line end and "  description" make one line; blocks, breaks,
    // list items and cells each begin a new one.
    QTest::addColumn<QString>("html");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("blocks and sizes")
            << "<h2>About</h2><p>It is <big>big</big> and <small>small</small>.</p>"
            << QStringList{"About", "It is big and small."};
    QTest::newRow("line breaks, lists and cells")
            << "one<br/>two<ul><li>three</li></ul><table><tr><td>a</td><td>b</td></tr></table>"
            << QStringList{"one", "two", "three", "a", "b"};
    QTest::newRow("plain text with line ends")
            << "A plain\n  description\n" << QStringList{"A plain description"};
    // White space is joined to single spaces, but a no-break space is a character of the text and
    // has to come through.
    QTest::newRow("entities, no-break space kept")
            << "Tom &amp; Jerry&nbsp;&mdash; <b>bold</b>"
            << QStringList{QStringLiteral("Tom & Jerry\u00a0\u2014 bold")};
    QTest::newRow("a script is no text")
            << "<p>Kept</p><script>lost()</script><p>Also</p>" << QStringList{"Kept", "Also"};
}

namespace {

// Outside the class because a message handler is a plain function with no pointer to an object. It
// keeps its content from row to row, so the test clears it first.
QStringList toolkitWarnings;

void collectWarning(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Debug and information messages are let go; warnings and anything more serious are kept.
    if (type != QtDebugMsg && type != QtInfoMsg)
        toolkitWarnings << message;
}

} // namespace

void TestFbImporter::htmlTextLines()
{
    QFETCH(QString, html);
    QFETCH(QStringList, lines);
    toolkitWarnings.clear();
    // The handler is in place for this one call. The previous one is Qt Test's way of getting
    // messages and has to be back before the checks, or their output could end up in the list.
    const QtMessageHandler previous = qInstallMessageHandler(collectWarning);
    const QStringList found = FbHtmlMapper::textLines(html);
    qInstallMessageHandler(previous);
    QCOMPARE(found, lines);
    QVERIFY2(toolkitWarnings.isEmpty(), qPrintable(toolkitWarnings.join('\n')));
}

void TestFbImporter::text_data()
{
    // The text comes as bytes, since finding the encoding is part of the test; the last column is
    // the name the importer has to report.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("encoding");
    const QString russian = QStringLiteral(
            "Глава 1\n\nЖили-были дед да баба.\n\nГлава 2\n\nИ была у них курочка Ряба.\n");
    QTest::newRow("koi8-r with chapters")
            << QTextCodec::codecForName("KOI8-R")->fromUnicode(russian) << QString()
            << QStringLiteral("<section><title><p>Глава 2</p></title><p>И была у них курочка "
                              "Ряба.</p></section>")
            << "KOI8-R";
    // A hyphen at a line end joins the two halves: "wrap-" and "ped" give "wrapped", "con-" and
    // "tinues" give "continues". The other line ends in the paragraph turn into spaces. Text of
    // plain ASCII letters is reported as UTF-8.
    QTest::newRow("hard-wrapped with hyphens")
            << QByteArray("The first line of a long paragraph that goes on and on and is wrap-\n"
                          "ped at the end of the line, as printed texts are, and then it con-\n"
                          "tinues until it ends here.\n"
                          "\n"
                          "A wrapped word, wrapped again. It continues.\n")
            << QString()
            << QStringLiteral("wrapped at the end of the line, as printed texts are, and then it "
                              "continues until")
            << "UTF-8";
    // The carriage returns must not reach the title or stop the pattern from matching the line.
    QTest::newRow("crlf and a user pattern")
            << QByteArray("Intro.\r\n\r\n== Start ==\r\n\r\nBody text.\r\n")
            << QStringLiteral("re:== .* ==")
            << QStringLiteral(
                       "<section><title><p>== Start ==</p></title><p>Body text.</p></section>")
            << "UTF-8";
    QTest::newRow("no headings") << QByteArray(
            "Some text.\n\nChapter 1\n\nText.\n\nChapter 2\n\nMore.\n")
                                 << QStringLiteral("none")
                                 << QStringLiteral("<p>Chapter 1</p><p>Text.</p><p>Chapter 2</p>")
                                 << "UTF-8";
    QTest::newRow("scene break") << QByteArray("One.\n\n* * *\n\nTwo.\n") << QString()
                                 << QStringLiteral(
                                            "<p>One.</p><subtitle>* * *</subtitle><p>Two.</p>")
                                 << "UTF-8";
    // One short line gives no title and no author, so the book keeps the placeholder texts; the
    // language comes out as "en".
    QTest::newRow("placeholders of a new book")
            << QByteArray("some words.\n") << QString()
            << QStringLiteral("<book-title>Book title</book-title><annotation><p>Annotation "
                              "text</p></annotation><lang>en</lang>")
            << "UTF-8";
    // Two short lines before the text are read as author and title; the row checks the title only.
    QTest::newRow("title and author from the first lines")
            << QByteArray("Jane Austen\n\nPride and Prejudice\n\nIt is a truth.\n") << QString()
            << QStringLiteral("<book-title>Pride and Prejudice</book-title>") << "UTF-8";
}

void TestFbImporter::text()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, rule);
    QFETCH(QString, expected);
    QFETCH(QString, encoding);
    const FbImporter::Result result = importBytes(bytes, "text.txt", rule);
    QVERIFY2(result.ok, qPrintable(result.error));
    checkValid(result.text);
    // No encoding is passed in, so this is the importer's guess from the bytes.
    QCOMPARE(result.encoding, encoding);
    QVERIFY2(result.text.contains(expected), qPrintable(result.text));
}

void TestFbImporter::epubSpineAndContents()
{
    REQUIRE_PANDOC();
    const QByteArray epub = made(QStringLiteral("# First\n\nAlpha.\n\n# Second\n\nBeta.\n"),
                                 QStringLiteral("epub"), m_dir);
    QVERIFY(!epub.isEmpty());
    // The spine leaves the second chapter out; the contents still name it.
    FbImportZip zip(epub);
    QVERIFY(zip.isOpen());
    QString opfName;
    // The package document is found by its extension, so the test does not depend on the folder
    // pandoc puts it in.
    for (const QString &name : zip.names()) {
        if (name.endsWith(".opf"))
            opfName = name;
    }
    QString opf = QString::fromUtf8(zip.read(opfName));
    const QRegularExpression second(QStringLiteral("<itemref idref=\"ch002_xhtml\"\\s*/>"));
    // The id of the second chapter is pandoc's choice. If it changes, this check fails and shows
    // the package, instead of the test going on with a spine that is still whole.
    QVERIFY2(opf.contains(second), qPrintable(opf));
    opf.remove(second);
    const FbImporter::Result result
            = importBytes(rezipped(epub, {{opfName, opf.toUtf8()}}), "book.epub");
    QVERIFY2(result.ok, qPrintable(result.error));
    checkValid(result.text);
    QVERIFY(result.text.indexOf("Alpha.") < result.text.indexOf("Beta."));
    // Needed beside the line above: if "Alpha." were lost, its index would be -1, which is less
    // than any index of "Beta.", and the order alone would pass.
    QVERIFY(result.text.indexOf("Alpha.") > 0);
    bool listed = false;
    for (const FbImportMessage &message : result.log.messages())
        listed = listed || message.text.contains("spine leaves out");
    QVERIFY(listed);
}

void TestFbImporter::hugeText()
{
    // A sparse file: refused by its size before a byte of it is read.
    const QString path = m_dir.filePath("huge.txt");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Sets the size to 104,857,600 bytes without writing them. The test uses importFile(), because
    // the size has to be looked at on disk; importBytes() would need the data in memory first.
    QVERIFY(file.resize(100LL * 1024 * 1024));
    file.close();
    const FbImporter::Result result = FbImporter::importFile(path);
    QVERIFY(!result.ok);
    QVERIFY2(result.error.contains("too large to import"), qPrintable(result.error));
    QVERIFY(result.text.isEmpty());
}

void TestFbImporter::epubMissingFile()
{
    REQUIRE_PANDOC();
    const QByteArray epub = made(QStringLiteral("# First\n\nAlpha.\n\n# Second\n\nBeta.\n"),
                                 QStringLiteral("epub"), m_dir);
    QVERIFY(!epub.isEmpty());
    const FbImporter::Result result
            = importBytes(rezipped(epub, {{"EPUB/text/ch001.xhtml", QByteArray()}}), "book.epub");
    QVERIFY2(result.ok, qPrintable(result.error));
    checkValid(result.text);
    QVERIFY(result.text.contains("Beta."));
    QVERIFY(!result.text.contains("Alpha."));
    bool listed = false;
    // The file is looked for in line(), the message with its place in front, as the name may stand
    // in the place and not in the text.
    for (const FbImportMessage &message : result.log.messages())
        listed = listed || message.line().contains("EPUB/text/ch001.xhtml");
    QVERIFY(listed);
}

void TestFbImporter::badInput_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("message");
    QByteArray epub;
    // No REQUIRE_PANDOC here: skipping in a data function would take the rows away that need no
    // pandoc. Without it only the rows made from an EPUB are left out.
    if (!pandocPath().isEmpty())
        epub = made(QStringLiteral("# A\n\nText.\n"), QStringLiteral("epub"), m_dir);
    QTest::newRow("broken zip") << "x.docx" << QByteArray("PK\x03\x04garbage that is no zip")
                                << "damaged";
    QTest::newRow("not a zip") << "x.epub" << QByteArray("plain words") << "not a zip";
    QTest::newRow("password-protected docx")
            << "x.docx" << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 rest of it")
            << "password-protected";
    if (!epub.isEmpty()) {
        QTest::newRow("drm epub")
                << "x.epub"
                << rezipped(epub,
                            {{"META-INF/encryption.xml",
                              "<encryption xmlns='urn:oasis:names:tc:opendocument:xmlns:container'>"
                              "<EncryptedData xmlns='http://www.w3.org/2001/04/xmlenc#'>"
                              "<EncryptionMethod "
                              "Algorithm='http://www.w3.org/2001/04/xmlenc#aes128-cbc'/>"
                              "</EncryptedData></encryption>"}})
                << "This EPUB is encrypted and cannot be imported.";
        // The container still names the package that is no longer in the archive.
        QTest::newRow("epub without its package")
                << "x.epub" << rezipped(epub, {{"EPUB/content.opf", QByteArray()}})
                << "package document";
        // The path climbs out of the archive. The real package is left out too, so the import
        // cannot succeed by finding that one instead.
        QTest::newRow("package outside the archive")
                << "x.epub"
                << rezipped(epub,
                            {{"EPUB/content.opf", QByteArray()},
                             {"META-INF/container.xml",
                              "<container><rootfiles><rootfile full-path='../../etc/x.opf'/>"
                              "</rootfiles></container>"}})
                << "package document";
    }
    // A deflated run of zeros that unpacks past the limit.
    {
        QByteArray zip;
        QBuffer buffer(&zip);
        QuaZip archive(&buffer);
        archive.open(QuaZip::mdCreate);
        QuaZipFile file(&archive);
        file.open(QIODevice::WriteOnly, QuaZipNewInfo("word/document.xml"));
        // One block of 1,048,576 zeros is written 210 times, 220,200,960 bytes in all and so past
        // the limit of 200 MB. The test keeps just the one block and the packed result, which is a
        // small fraction of that size.
        const QByteArray zeros(1 << 20, '\0');
        for (int i = 0; i < 210; ++i)
            file.write(zeros);
        // The entry has to be closed before the archive, whose closing writes the directory; the
        // bytes in `zip` are complete only after both.
        file.close();
        archive.close();
        QTest::newRow("zip bomb") << "bomb.docx" << zip << "more than 200 MB";
    }
}

void TestFbImporter::badInput()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, data);
    QFETCH(QString, message);
    const FbImporter::Result result = importBytes(data, name);
    // A refusal gives no text at all, not a part of a book, and its message has to name the
    // reason, since these inputs fail for different ones.
    QVERIFY(!result.ok);
    QVERIFY(result.text.isEmpty());
    QVERIFY2(result.error.contains(message), qPrintable(result.error));
}

void TestFbImporter::format_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("data");
    // The format is kept as an int, which Qt Test can store and print without the enum being
    // declared to its type system.
    QTest::addColumn<int>("format");
    // The extension says nothing of the format here, so the opening bytes decide.
    QTest::newRow("epub by content")
            << "book.zip" << QByteArray("PK\x03\x04....mimetypeapplication/epub+zip")
            << int(FbImporter::Epub);
    QTest::newRow("html by content")
            << "page" << QByteArray("<!DOCTYPE html><html>") << int(FbImporter::Html);
    // A known extension comes before the content, and its case does not matter: a text file that
    // starts with a tag stays a text.
    QTest::newRow("text by name") << "a.TXT" << QByteArray("<html>") << int(FbImporter::Text);
    QTest::newRow("docx by name") << "a.docx" << QByteArray("PK\x03\x04") << int(FbImporter::Docx);
    QTest::newRow("fb2 is no import") << "a.fb2" << QByteArray() << int(FbImporter::Unknown);
}

void TestFbImporter::format()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, data);
    QFETCH(int, format);
    QCOMPARE(int(FbImporter::formatOf(name, data)), format);
}

// Starts a core application without a GUI, which htmlTextLines() relies on: with a GUI application
// it could no longer show that the mapper works without one. The generated file is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestFbImporter)
#include "tst_fbimporter.moc"
