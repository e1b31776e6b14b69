/*
 * Exports FB2 books through FbEpubWriter and checks the EPUBs that come out. Most tests build a
 * small FB2 with book() and binary(), convert it in memory, read the archive back with readEpub()
 * and look for exact markup in its files. Beside the markup they compare words: words() reduces
 * the FB2 and the XHTML to plain word lists, so text lost, doubled or moved shows whatever the
 * elements became. The epubcheck runs are started in initTestCase(), which stores the verdicts in
 * m_checks or a reason in m_checkSkipped, and epubcheck_data() turns them into rows later.
 */
#include "fbblankbook.h"
#include "fbepubwriter.h"
#include "fbfifowatch.h"
#include "fbtestsupport.h"
#include "fbzip.h"

#include <QBuffer>
#include <QProcess>
#include <QRegularExpression>
#include <QScopedPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>

namespace {

// An EPUB read back: its entries in archive order, and the spine's files in order.
struct Epub
{
    // Kept beside the hash because a hash has no order: container() needs the first entry and the
    // number of entries.
    QStringList names;
    QHash<QString, QByteArray> files;
    // Stays false when the archive has no mimetype entry at all, so one check covers both a
    // missing and a compressed one.
    bool mimetypeStored = false;
    QStringList spine; // paths inside the archive

    // Takes a name as the package document writes it, such as "nav.xhtml". The entries outside
    // OEBPS, mimetype and META-INF/container.xml, have to be looked up in files by their full
    // path. A name that is not in the archive gives an empty array, not an error.
    QByteArray file(const QString &name) const { return files.value(QStringLiteral("OEBPS/") + name); }
    // Every XHTML file of the text (not the navigation), joined in spine order.
    QByteArray text() const
    {
        // The files are joined whole, each with its own XML declaration and head, so the result
        // suits substring searches but is not one XML document.
        QByteArray all;
        for (const QString &path : spine)
            all += files.value(path);
        return all;
    }
};

// Never reports an error: data that is no archive, such as the empty array convert() returns on
// failure, gives an Epub with nothing in it. The tests therefore need a check that fails on empty
// content.
Epub readEpub(const QByteArray &data)
{
    Epub epub;
    QBuffer buffer;
    buffer.setData(data);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdUnzip))
        return epub;
    // A QuaZipFile made from the archive reads the archive's current entry, so it is opened after
    // each step. It goes out of scope at the end of the round and is closed before the archive
    // moves on.
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        zip.getCurrentFileInfo(&info);
        QuaZipFile entry(&zip);
        entry.open(QIODevice::ReadOnly);
        epub.names.append(info.name);
        epub.files.insert(info.name, entry.readAll());
        // Method 0 means stored without compression. An extra field is ruled out as well, because
        // EPUB wants the type to be readable at a fixed offset from the start of the archive.
        if (info.name == QLatin1String("mimetype"))
            epub.mimetypeStored = info.method == 0 && info.extra.isEmpty();
    }
    // The spine, through the manifest of the package document.
    QXmlStreamReader opf(epub.files.value(QStringLiteral("OEBPS/content.opf")));
    // Manifest ids to file names. One pass is enough because the manifest comes before the spine
    // in a package document: when an itemref is reached, its item is already here. An idref
    // without an item would give the bare path "OEBPS/", which has no content.
    QHash<QString, QString> hrefs;
    while (!opf.atEnd()) {
        if (opf.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (opf.name() == QLatin1String("item"))
            hrefs.insert(opf.attributes().value(QLatin1String("id")).toString(),
                         opf.attributes().value(QLatin1String("href")).toString());
        else if (opf.name() == QLatin1String("itemref"))
            epub.spine.append(QStringLiteral("OEBPS/")
                              + hrefs.value(opf.attributes().value(QLatin1String("idref")).toString()));
    }
    return epub;
}

// The words of every text inside the elements named `scope` (FB2 bodies, XHTML bodies)
// in document order; a word may run across inline elements, as a reader shows it.
QStringList words(const QByteArray &xml, const QString &scope)
{
    // Gathers raw text with extra spaces put in where words must part; the split at the end drops
    // the surplus, so adding a space too many does no harm.
    QString text;
    QXmlStreamReader reader(xml);
    // A depth, not a flag, so an element of the same name nested in the scope does not end it
    // early. Text counts only while this is above zero, which keeps out the FB2 description and
    // binaries and the XHTML head.
    int inside = 0;
    // Also ends at the first XML error, so malformed input gives the words read up to that point.
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (reader.name() == scope)
                ++inside;
            // Elements that stand apart in both formats part words too.
            if (reader.name() == QLatin1String("p") || reader.name() == QLatin1String("v")
                || reader.name() == QLatin1String("br") || reader.name() == QLatin1String("td")
                || reader.name() == QLatin1String("th") || reader.name().startsWith(QLatin1Char('h')))
                text += QLatin1Char(' ');
            break;
        // Only the end of a paragraph adds a space. Inline elements add none: "See<a>[1]</a>"
        // gives the one word "See[1]" in both formats, whatever element the link has become.
        case QXmlStreamReader::EndElement:
            if (reader.name() == scope)
                --inside;
            text += reader.name() == QLatin1String("p") ? QStringLiteral(" ") : QString();
            break;
        case QXmlStreamReader::Characters:
            if (inside > 0)
                text += reader.text();
            break;
        default:
            break;
        }
    }
    // Any run of white space is one separator, so indentation and line breaks in the markup do not
    // count as differences. Changes in white space, as inside code, cannot be noticed here and
    // need a markup check.
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// Where two word sequences first differ, with a few words around; empty when equal.
QString firstDifference(const QStringList &actual, const QStringList &expected)
{
    // Only the common length can be compared word by word. If one list is the beginning of the
    // other, the loop stops at this length and the difference in size is what gets reported.
    const int size = qMin(actual.size(), expected.size());
    int i = 0;
    while (i < size && actual.at(i) == expected.at(i))
        ++i;
    if (i == size && actual.size() == expected.size())
        return QString();
    // Three words before the difference and up to three after it: at word 10 the excerpts hold
    // words 7 to 13. Near the start the window begins at word 0.
    const int from = qMax(0, i - 3);
    // Both excerpts go in with one call of arg(), which fills them at the same time. Filled one
    // after the other, a "%3" in the book's own text would be taken for a placeholder.
    return QStringLiteral("word %1: \"%2\" instead of \"%3\"")
            .arg(i)
            .arg(actual.mid(from, 7).join(QLatin1Char(' ')), expected.mid(from, 7).join(QLatin1Char(' ')));
}

// Each file is read separately, so a word always ends with its file. The scope is the XHTML body,
// which leaves the title in the head of each page out of the count.
QStringList epubWords(const Epub &epub)
{
    QStringList result;
    for (const QString &path : epub.spine)
        result += words(epub.files.value(path), QStringLiteral("body"));
    return result;
}

// Builds a complete FB2 around the given parts, which go in as raw XML, so badInput_data() can
// pass broken markup or no body at all. Other tests rely on the fixed values: metadata() replaces
// the id b1, the metadata rows count Ann Lee as the first person, and badInput() expects the title
// "Test". Links have to use the prefix l, the one declared here.
QByteArray book(const QByteArray &bodies, const QByteArray &titleInfo = QByteArray(),
                const QByteArray &binaries = QByteArray())
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\" "
           "xmlns:l=\"http://www.w3.org/1999/xlink\"><description><title-info>"
           "<genre>prose</genre><author><first-name>Ann</first-name><last-name>Lee</last-name>"
           "</author><book-title>Test</book-title>"
            + titleInfo
            + "<lang>en</lang></title-info><document-info><author><nickname>x</nickname>"
              "</author><date>2020</date><id>b1</id><version>1.0</version></document-info>"
              "</description>"
            + bodies + binaries + "</FictionBook>";
}

// The id and type are written without escaping, so they must hold no quotes or markup. The data
// may be any bytes, since it is encoded as Base64; pictures() passes plain text as a picture that
// cannot be read.
QByteArray binary(const QString &id, const QByteArray &type, const QByteArray &data)
{
    return "<binary id=\"" + id.toUtf8() + "\" content-type=\"" + type + "\">" + data.toBase64()
            + "</binary>";
}

// An empty result makes initTestCase() skip the checks. Further places to look can be added to the
// list; the first that exists is used.
QString epubcheckJar()
{
    for (const QString &path : { QStringLiteral("/usr/share/java/epubcheck.jar") }) {
        if (QFileInfo::exists(path))
            return path;
    }
    return QString();
}

} // namespace

// Qt Test runs the private slots in the order they are declared, initTestCase() before all others,
// and calls a slot's _data() function first to fill its rows.
class tst_FbEpubWriter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void container();
    void mapping_data();
    void mapping();
    void notes();
    void metadata_data();
    void metadata();
    void pictures();
    void svgNamesNothingOutside();
    void split_data();
    void split();
    void badInput_data();
    void badInput();
    void corpusWords_data();
    void corpusWords();
    void epubcheck_data();
    void epubcheck();

private:
    // A failed conversion gives an empty array and prints the reason as a warning; messages is
    // then left as it was.
    QByteArray convert(const QByteArray &fb2, QStringList *messages = nullptr);
    static QByteArray everyElement();

    // Holds the exports made for epubcheck and the file badInput() writes. It is removed together
    // with the test object, so the books last as long as the processes reading them.
    QTemporaryDir m_dir;
    // epubcheck's verdict on each export it was run on, by name.
    QHash<QString, QString> m_checks;
    // Why epubcheck was not run, shown as the reason for skipping; empty when the checks were
    // made.
    QString m_checkSkipped;
};

QByteArray tst_FbEpubWriter::convert(const QByteArray &fb2, QStringList *messages)
{
    // A new writer for each call, so the messages belong to this book alone.
    FbEpubWriter writer;
    QByteArray epub;
    if (!writer.convert(fb2, &epub)) {
        qWarning() << writer.errorString();
        return QByteArray();
    }
    if (messages)
        *messages = writer.messages();
    return epub;
}

// The container() test depends on the shape of this book. The cover, the head of the body, the
// sections s1 and s2 and the notes make its five spine files, and s2 is the third text file,
// text-003.xhtml. Adding a top-level section or a picture here means going through those
// expectations again.
QByteArray tst_FbEpubWriter::everyElement()
{
    return book("<body><image l:href=\"#pic\"/><title><p>Book</p></title>"
                "<epigraph><p>Motto</p><text-author>Sage</text-author></epigraph>"
                "<section id=\"s1\"><title><p>One</p><empty-line/><p>Start</p></title>"
                "<epigraph><poem><stanza><v>Short</v></stanza></poem></epigraph>"
                "<annotation><p>About it</p></annotation>"
                "<p>Plain <strong>bold</strong> <emphasis>italic</emphasis> "
                "<strikethrough>gone</strikethrough> H<sub>2</sub>O x<sup>2</sup> "
                "<code>a  b</code> <style name=\"small caps\">styled</style> "
                "<a l:href=\"#s2\">inside</a> <a l:href=\"https://example.org/\">outside</a>"
                "<a l:href=\"#n1\" type=\"note\">1</a> <image l:href=\"#pic\"/></p>"
                "<subtitle>* * *</subtitle><empty-line/>"
                "<poem><title><p>Verse</p></title><epigraph><p>Poem motto</p></epigraph>"
                "<stanza><title><p>I</p></title><subtitle>First</subtitle><v>Line one</v>"
                "<v>Line two</v></stanza><text-author>Poet</text-author><date value=\"2001-02-03\">"
                "Feb 2001</date></poem>"
                "<cite><p>Quoted</p><text-author>Someone</text-author></cite>"
                "<table><tr><th colspan=\"2\" align=\"center\">Head</th></tr>"
                "<tr><td rowspan=\"2\" valign=\"top\">A</td><td>B</td></tr><tr><td>C</td></tr>"
                "</table><image l:href=\"#pic\" title=\"Caption\"/></section>"
                "<section id=\"s2\"><title><p>Two</p></title><section><title><p>Two.One</p>"
                "</title><p>Deep</p></section><section><p>Untitled</p></section></section></body>"
                "<body name=\"notes\"><title><p>Notes</p></title>"
                "<section id=\"n1\"><title><p>1</p></title><p>A <emphasis>note</emphasis>.</p>"
                "</section></body>",
                "<annotation><p>A book of every element.</p></annotation>"
                "<coverpage><image l:href=\"#pic\"/></coverpage>"
                "<sequence name=\"Series\" number=\"2\"/>",
                binary(QStringLiteral("pic"), "image/png", FbTest::pngImage(4, 4)));
}

// The checks have to happen here and not in epubcheck_data(), because the rows are made from the
// names in m_checks. A return without them still lets the other tests run.
void tst_FbEpubWriter::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // epubcheck takes seconds for each book, most of it starting Java: every export it
    // judges is written now and checked in parallel, and the test rows read the verdicts.
    const QString jar = epubcheckJar();
    const QString java = QStandardPaths::findExecutable(QStringLiteral("java"));
    if (jar.isEmpty() || java.isEmpty()) {
        m_checkSkipped = QStringLiteral("epubcheck (Debian package epubcheck, run with java -jar) "
                                        "is not installed.");
        return;
    }
    // The two books made here are checked even when there is no corpus.
    QList<QPair<QString, QByteArray>> books {
        { QStringLiteral("new book"), FbBlankBook::text().toUtf8() },
        { QStringLiteral("every element"), everyElement() },
    };
    // Books that are not well-formed are left out, as the writer refuses them; badInput() covers
    // that case.
    for (const FbCorpusBook &corpusBook : FbTest::corpus()) {
        QString error;
        QScopedPointer<QIODevice> device(FbZip::openBook(corpusBook.path, &error));
        if (device && corpusBook.wellFormed)
            books.append({ corpusBook.name, device->readAll() });
    }
    QList<QProcess *> running;
    QList<QPair<QString, QProcess *>> all;
    int n = 0;
    for (const auto &entry : books) {
        // Numbered instead of named after the book, whose name need not be fit for a file name.
        const QString path = m_dir.filePath(QStringLiteral("check-%1.epub").arg(++n));
        FbEpubWriter writer;
        // A failed export is stored as the verdict, so the book keeps its row in the test and
        // fails there with the writer's reason.
        if (!writer.write(entry.second, path)) {
            m_checks.insert(entry.first, QStringLiteral("not exported: ") + writer.errorString());
            continue;
        }
        auto *process = new QProcess(this);
        // Puts the standard error output into the same stream, so the single readAll() below gets
        // every line epubcheck prints.
        process->setProcessChannelMode(QProcess::MergedChannels);
        all.append({ entry.first, process });
        // At most six Java processes at a time. The seventh book waits for the oldest one, even if
        // a later one has already ended, which keeps the bookkeeping to a simple queue.
        while (running.size() >= 6) {
            running.first()->waitForFinished(120000);
            running.removeFirst();
        }
        process->start(java, { QStringLiteral("-jar"), jar, path });
        running.append(process);
    }
    // Goes through all processes, including those already dropped from the queue. For one that has
    // ended the wait returns at once, and its output is still held by the QProcess.
    for (const auto &entry : all) {
        entry.second->waitForFinished(120000);
        const QString output = QString::fromUtf8(entry.second->readAll());
        QStringList problems;
        for (const QString &line : output.split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("ERROR")) || line.startsWith(QLatin1String("WARNING"))
                || line.startsWith(QLatin1String("FATAL")))
                problems.append(line);
        }
        // Covers a run that fails without a line of the expected form, as when Java cannot start
        // the jar: the whole output becomes the verdict, since an empty one counts as passed.
        if (entry.second->exitCode() != 0 && problems.isEmpty())
            problems.append(output.trimmed());
        m_checks.insert(entry.first, problems.join(QLatin1Char('\n')));
    }
}

// Checks the package around the text: the archive layout, the manifest, the spine and the two
// tables of contents.
void tst_FbEpubWriter::container()
{
    const Epub epub = readEpub(convert(everyElement()));
    QVERIFY(!epub.names.isEmpty());
    // The entry has to come first in the archive as well as being stored, so that the type sits at
    // the start of the file.
    QCOMPARE(epub.names.first(), QStringLiteral("mimetype"));
    QVERIFY(epub.mimetypeStored);
    QCOMPARE(epub.files.value(QStringLiteral("mimetype")), QByteArray("application/epub+zip"));
    QVERIFY(epub.files.value(QStringLiteral("META-INF/container.xml"))
                    .contains("full-path=\"OEBPS/content.opf\""));
    // Every file the package names is in the archive, and the other way round.
    const QByteArray opf = epub.file(QStringLiteral("content.opf"));
    // The manifest is read again here because readEpub() keeps only the files of the spine, while
    // this needs each item, pictures and style sheets included.
    QXmlStreamReader reader(opf);
    QStringList listed;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("item"))
            listed.append(QStringLiteral("OEBPS/") + reader.attributes().value(QLatin1String("href")));
    }
    for (const QString &name : listed)
        QVERIFY2(epub.files.contains(name), qPrintable(name));
    QCOMPARE(listed.size() + 3, epub.names.size()); // mimetype, container.xml, content.opf
    // The cover first, then the body's head (picture, title, epigraph), a file for each
    // top-level section and the notes.
    QCOMPARE(epub.spine.size(), 5);
    QVERIFY(epub.spine.last().endsWith(QLatin1String("notes.xhtml")));
    QVERIFY(epub.spine.first().endsWith(QLatin1String("cover.xhtml")));
    // The cover is marked in two ways: the property is the EPUB 3 form, the meta element below the
    // EPUB 2 form that names the picture by its manifest id.
    QVERIFY(opf.contains("properties=\"cover-image\""));
    QVERIFY(opf.contains("<meta name=\"cover\" content=\"img-1\"/>"));
    const QByteArray nav = epub.file(QStringLiteral("nav.xhtml"));
    QVERIFY(nav.contains("epub:type=\"toc\""));
    QVERIFY(nav.contains("epub:type=\"landmarks\""));
    // Nested contents: "Two.One" inside "Two"; the untitled section is not listed.
    QVERIFY(nav.contains(">Two</a><ol><li><a href=\"text-003.xhtml#section-"));
    // "Untitled" is the paragraph text of the section without a title. It would turn up here if
    // the contents fell back on a section's text.
    QVERIFY(!nav.contains("Untitled"));
    // The NCX is the EPUB 2 table of contents, written beside nav.xhtml, and has to reach the
    // nested sections too.
    QVERIFY(epub.file(QStringLiteral("toc.ncx")).contains("<text>Two.One</text>"));
}

// Each row is the content of one FB2 body, the pieces of XHTML that must appear in the export, and
// part of a message. The pieces are looked for one by one, so their order in the list does not
// matter.
void tst_FbEpubWriter::mapping_data()
{
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("message");

    // Leaving out the message is an assertion too: mapping() then requires that the writer
    // reported nothing.
    const auto row = [](const char *name, const char *section, const QStringList &expected,
                        const QString &message = QString()) {
        QTest::newRow(name) << QByteArray(section) << expected << message;
    };
    // The lines of a title share one heading, parted by a br. With a heading for each line, one
    // chapter would look like two. A top-level section has h2, and the next row goes down to h3.
    row("title with lines is one heading", "<section><title><p>Chapter 1</p><p>The start</p></title><p>x</p></section>",
        { "<h2 class=\"title\"><span>Chapter 1</span><br/><span>The start</span></h2>" });
    row("nested title goes a level down", "<section><section><title><p>Deep</p></title><p>x</p></section></section>",
        { "<h3 class=\"title\"><span>Deep</span></h3>" });
    row("verse", "<section><poem><stanza><v>Line</v></stanza></poem></section>",
        { "<div class=\"poem\"><div class=\"stanza\"><p class=\"v\">Line</p></div></div>" });
    row("epigraph and its author", "<section><epigraph><p>Motto</p><text-author>Sage</text-author></epigraph><p>x</p></section>",
        { "<blockquote class=\"epigraph\"><p>Motto</p><p class=\"text-author\">Sage</p></blockquote>" });
    // Two spaces and a tab must come through unchanged. The word comparison ignores white space,
    // so only this piece of markup proves it.
    row("code keeps its white space", "<section><p><code>a  b\tc</code></p></section>", { "<code>a  b\tc</code>" });
    row("inline markup", "<section><p><strong>b</strong> <emphasis>i</emphasis> <strikethrough>s</strikethrough> x<sub>1</sub><sup>2</sup></p></section>",
        { "<strong>b</strong> <em>i</em> <span class=\"strikethrough\">s</span> x<sub>1</sub><sup>2</sup>" });
    row("style name becomes a class", "<section><p><style name=\"small caps\">t</style></p></section>",
        { "<span class=\"style style-small_caps\">t</span>" });
    // A rowspan that is not a number is dropped without a message, while a valid colspan is kept
    // and the alignment turns into a class.
    row("table spans and alignment", "<section><table><tr><td colspan=\"2\" align=\"center\">a</td><td rowspan=\"x\">b</td></tr></table></section>",
        { "<td class=\"align-center\" colspan=\"2\">a</td>", "<td>b</td>" });
    row("empty line", "<section><p>a</p><empty-line/><p>b</p></section>", { "<div class=\"empty-line\"></div>" });
    row("ids are kept", "<section id=\"c1\"><p id=\"p.1\">a</p></section>", { "<div class=\"section\" id=\"c1\">", "<p id=\"p.1\">a</p>" });
    // An XML id cannot begin with a digit, so "1st" becomes "id-1st". The link is part of the row
    // because renaming the target alone would leave it pointing at nothing.
    row("an id XHTML cannot take is renamed", "<section><p id=\"1st\">a</p><p><a l:href=\"#1st\">to</a></p></section>",
        { "<p id=\"id-1st\">a</p>", "<a href=\"#id-1st\">to</a>" }, "renamed \"id-1st\"");
    // The first holder keeps the id and the second gets the suffix "-2", so links to "a" still
    // lead to the first paragraph.
    row("a second use of an id is renamed", "<section><p id=\"a\">one</p><p id=\"a\">two</p><p><a l:href=\"#a\">to</a></p></section>",
        { "<p id=\"a\">one</p>", "<p id=\"a-2\">two</p>", "<a href=\"#a\">to</a>" }, "used more than once");
    row("link leading nowhere becomes text", "<section><p><a l:href=\"#nowhere\">lost</a></p></section>",
        { "<span class=\"link\">lost</span>" }, "leads nowhere");
    row("script link becomes text", "<section><p><a l:href=\"javascript:alert(1)\">js</a></p></section>",
        { "<span class=\"link\">js</span>" }, "cannot be followed");
    // The ampersand in the address has to be escaped again on output; written bare, it would make
    // the XHTML malformed.
    row("outside link is kept", "<section><p><a l:href=\"https://example.org/a?b=1&amp;c=2\">web</a></p></section>",
        { "<a href=\"https://example.org/a?b=1&amp;c=2\">web</a>" });
    // XHTML does not allow a link within a link, so the outer one stays and the inner one becomes
    // a span with its words.
    row("link inside a link keeps its text", "<section id=\"t\"><p><a l:href=\"#t\">out <a l:href=\"#t\">in</a></a></p></section>",
        { "<a href=\"#t\">out <span class=\"link\">in</span></a>" });
    row("block inside a paragraph becomes a span", "<section><p>a <cite>b</cite></p></section>",
        { "<p>a <span class=\"cite\">b</span></p>" });
    row("text straight in a section gets a paragraph", "<section>loose<p>x</p></section>", { "<p>loose</p>" });
    row("unknown element keeps its text", "<section><thing><p>kept</p></thing></section>",
        { "<div class=\"thing\"><p>kept</p></div>" });
    row("missing picture is left out", "<section><image l:href=\"#nothing\"/><p>x</p></section>",
        { "<div class=\"image\"></div>" }, "missing from the book");
    // The markup is the same as for a missing picture; the message is what tells the two cases
    // apart.
    row("outside picture is not fetched", "<section><image l:href=\"http://127.0.0.1:9/x.png\"/><p>x</p></section>",
        { "<div class=\"image\"></div>" }, "not fetched");
}

void tst_FbEpubWriter::mapping()
{
    QFETCH(QByteArray, section);
    QFETCH(QStringList, expected);
    QFETCH(QString, message);
    QStringList messages;
    const Epub epub = readEpub(convert(book("<body>" + section + "</body>"), &messages));
    const QByteArray text = epub.text();
    // Catches a failed conversion first, with a clearer result than a missing piece of markup
    // would give.
    QVERIFY(!text.isEmpty());
    for (const QString &part : expected)
        QVERIFY2(text.contains(part.toUtf8()), qPrintable(part + QStringLiteral("\nin\n") + text));
    // Without this branch, a new and unwanted warning on plain input would go unnoticed.
    if (message.isEmpty())
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('\n'))));
    else
        QVERIFY2(messages.join(QLatin1Char('\n')).contains(message), qPrintable(messages.join(QLatin1Char('\n'))));
    // Every word of the section is there, in its order.
    QCOMPARE(epubWords(epub), words(book("<body>" + section + "</body>"), QStringLiteral("body")));
}

void tst_FbEpubWriter::notes()
{
    // Two references to one note: one footnote, its number leading back to the first.
    const QByteArray fb2 = book("<body><section><p>See<a l:href=\"#n1\" type=\"note\">[1]</a> "
                                "and again<a l:href=\"#n1\" type=\"note\">[1]</a>, "
                                "<a l:href=\"#c1\">comment</a>.</p></section></body>"
                                "<body name=\"notes\"><section id=\"n1\"><title><p>1</p></title>"
                                "<p>The <strong>note</strong>.</p></section></body>"
                                "<body name=\"comments\"><section id=\"c1\"><title><p>2</p></title>"
                                "<p>A comment.</p></section></body>");
    const Epub epub = readEpub(convert(fb2));
    const QByteArray text = epub.file(QStringLiteral("text-001.xhtml"));
    // The id of a reference is "ref-" and the note's id. The second reference to n1 gets
    // "ref-n1-2", because ids must be unique within a file.
    QVERIFY2(text.contains("<a epub:type=\"noteref\" class=\"noteref\" id=\"ref-n1\" href=\"notes.xhtml#n1\">[1]</a>"), text.constData());
    QVERIFY(text.contains("id=\"ref-n1-2\" href=\"notes.xhtml#n1\""));
    const QByteArray notes = epub.file(QStringLiteral("notes.xhtml"));
    // The whole note is matched in one piece: the title becomes the link back to the first
    // reference, "ref-n1", and the paragraphs stay inside the aside.
    QVERIFY2(notes.contains("<aside epub:type=\"footnote\" class=\"note\" id=\"n1\">"
                            "<p class=\"note-title\"><a href=\"text-001.xhtml#ref-n1\">1</a></p>"
                            "<p>The <strong>note</strong>.</p></aside>"),
             notes.constData());
    QCOMPARE(notes.count("<aside"), 1);
    // A comments body is a second notes file, referenced as a note too.
    QVERIFY(epub.file(QStringLiteral("notes-2.xhtml")).contains("id=\"c1\""));
    // The link to c1 has no type="note" in the FB2. It becomes a note reference all the same,
    // because its target lies in a comments body.
    QVERIFY(text.contains("epub:type=\"noteref\" class=\"noteref\" id=\"ref-c1\" href=\"notes-2.xhtml#c1\""));
    QCOMPARE(epubWords(epub), words(fb2, QStringLiteral("body")));
    // The notes are in the contents under their body's name, once.
    QVERIFY(epub.file(QStringLiteral("nav.xhtml")).contains("<a href=\"notes.xhtml\">Notes</a>"));
}

void tst_FbEpubWriter::metadata_data()
{
    QTest::addColumn<QByteArray>("titleInfo");
    QTest::addColumn<QByteArray>("documentId");
    QTest::addColumn<QStringList>("expected");

    // The fixture's book has an author of its own, Ann Lee, who comes first.
    QTest::newRow("authors, translator, series")
            << QByteArray("<author><first-name>Lev</first-name><middle-name>N.</middle-name>"
                          "<last-name>Tolstoy</last-name></author><translator><first-name>Ann"
                          "</first-name><last-name>Lee</last-name></translator>"
                          "<sequence name=\"Works\" number=\"3\"/>")
            << QByteArray("b1")
            << QStringList { "<dc:creator id=\"person-2\">Lev N. Tolstoy</dc:creator>",
                             "<meta refines=\"#person-2\" property=\"file-as\">Tolstoy, Lev N.</meta>",
                             "<meta refines=\"#person-2\" property=\"role\" scheme=\"marc:relators\">aut</meta>",
                             "<dc:contributor id=\"person-3\">Ann Lee</dc:contributor>",
                             "scheme=\"marc:relators\">trl</meta>",
                             "<meta property=\"belongs-to-collection\" id=\"series\">Works</meta>",
                             "<meta refines=\"#series\" property=\"collection-type\">series</meta>",
                             "<meta refines=\"#series\" property=\"group-position\">3</meta>",
                             "<meta name=\"calibre:series\" content=\"Works\"/>",
                             "<meta name=\"calibre:series_index\" content=\"3\"/>",
                             "<dc:identifier id=\"book-id\">b1</dc:identifier>" };
    // The date is taken from the value attribute, not from the text "May 1999". The genre code is
    // shown by its name. The id loses its braces, goes to lower case and gets the urn:uuid:
    // prefix, while the plain "b1" of the other row is kept as it is.
    QTest::newRow("nickname, genre name, date, uuid")
            << QByteArray("<genre>sf_fantasy</genre><author><nickname>Anon</nickname></author>"
                          "<date value=\"1999-05-01\">May 1999</date>")
            << QByteArray("{0C3A1B2D-1111-2222-3333-444455556666}")
            << QStringList { "<dc:creator id=\"person-2\">Anon</dc:creator>",
                             "<dc:subject>Fantasy</dc:subject>", "<dc:date>1999-05-01</dc:date>",
                             "<dc:identifier id=\"book-id\">urn:uuid:0c3a1b2d-1111-2222-3333-444455556666</dc:identifier>",
                             "<dc:language>en</dc:language>", "<meta property=\"dcterms:modified\">" };
}

void tst_FbEpubWriter::metadata()
{
    QFETCH(QByteArray, titleInfo);
    QFETCH(QByteArray, documentId);
    QFETCH(QStringList, expected);
    QByteArray fb2 = book("<body><section><p>x</p></section></body>", titleInfo);
    // Replaces the id that book() writes, so the two must stay in step: if it changed there, this
    // would replace nothing.
    fb2.replace("<id>b1</id>", "<id>" + documentId + "</id>");
    const QByteArray opf = readEpub(convert(fb2)).file(QStringLiteral("content.opf"));
    for (const QString &part : expected)
        QVERIFY2(opf.contains(part.toUtf8()), qPrintable(part + QStringLiteral("\nin\n") + opf));
}

void tst_FbEpubWriter::pictures()
{
    // Three by two, unlike the five by five PNG, so the size check on the converted BMP cannot be
    // met by the wrong picture.
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QByteArray png = FbTest::pngImage(5, 5);
    const QByteArray jpeg = FbTest::imageBytes(image, "JPEG");
    const QByteArray bmp = FbTest::imageBytes(image, "BMP");
    // The picture "d" claims to be a PNG but its data is plain text, so the declared type alone
    // must not decide what is exported.
    const QByteArray fb2 = book("<body><section><image l:href=\"#a.png\"/><image l:href=\"#b\"/>"
                                "<image l:href=\"#c\"/><image l:href=\"#d\"/></section></body>",
                                QByteArray(),
                                binary(QStringLiteral("a.png"), "image/png", png)
                                        + binary(QStringLiteral("b"), "image/jpeg", jpeg)
                                        + binary(QStringLiteral("c"), "image/bmp", bmp)
                                        + binary(QStringLiteral("d"), "image/png", "not a picture"));
    QStringList messages;
    const Epub epub = readEpub(convert(fb2, &messages));
    // JPEG and PNG byte for byte; anything else readers may not show becomes PNG.
    QCOMPARE(epub.file(QStringLiteral("images/a_png.png")), png);
    // The extension follows the type, so "b" becomes b.jpg. The id "a.png" becomes a_png.png: its
    // dot turns into an underscore and the extension is added.
    QCOMPARE(epub.file(QStringLiteral("images/b.jpg")), jpeg);
    QImage converted;
    QVERIFY(converted.loadFromData(epub.file(QStringLiteral("images/c.png")), "PNG"));
    QCOMPARE(converted.size(), image.size());
    const QByteArray opf = epub.file(QStringLiteral("content.opf"));
    QVERIFY(opf.contains("href=\"images/c.png\" media-type=\"image/png\""));
    // The unreadable picture has to be absent from the manifest and, below, from the text; a
    // reference left in either would name a file that does not exist.
    QVERIFY(!opf.contains("images/d."));
    const QString log = messages.join(QLatin1Char('\n'));
    QVERIFY2(log.contains(QLatin1String("\"c\" (image/bmp) is converted to PNG")), qPrintable(log));
    QVERIFY2(log.contains(QLatin1String("\"d\" is not a picture")), qPrintable(log));
    const QByteArray text = epub.text();
    QVERIFY(text.contains("<img src=\"images/a_png.png\" alt=\"\"/>"));
    QVERIFY(!text.contains("images/d"));
}

void tst_FbEpubWriter::svgNamesNothingOutside()
{
    // An SVG whose <svg> comes after a long comment is drawn to PNG, without the file
    // it names being opened.
    FbFifoWatch watch;
    // With an empty path the picture would name no file, and the last check would pass without
    // testing anything.
    QVERIFY(!watch.path().isEmpty());
    // The 5,000 byte comment means that a look at the first few bytes does not find the svg
    // element. The inner image names the watched file, so a renderer that follows references would
    // open it.
    const QByteArray svg = "<?xml version=\"1.0\"?><!--" + QByteArray(5000, 'c')
            + "--><svg xmlns=\"http://www.w3.org/2000/svg\" "
              "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"6\" height=\"4\">"
              "<rect width=\"6\" height=\"4\" fill=\"red\"/><image xlink:href=\""
            + QFile::encodeName(watch.path()) + "\" width=\"2\" height=\"2\"/></svg>";
    const QByteArray fb2 = book("<body><section><image l:href=\"#s\"/></section></body>",
                                QByteArray(), binary(QStringLiteral("s"), "image/svg+xml", svg));
    QStringList messages;
    const Epub epub = readEpub(convert(fb2, &messages));
    QImage converted;
    QVERIFY(converted.loadFromData(epub.file(QStringLiteral("images/s.png")), "PNG"));
    // The size comes from the svg element's width and height, which shows that the picture was
    // really drawn and not replaced by an empty one.
    QCOMPARE(converted.size(), QSize(6, 4));
    QVERIFY2(!watch.opened(), "the export opened the file the picture names");
}

void tst_FbEpubWriter::split_data()
{
    QTest::addColumn<int>("subsections");
    QTest::addColumn<int>("paragraphs");
    QTest::addColumn<int>("minFiles");

    // About 100 bytes a paragraph: 5,000 make a section of about 500 KB.
    QTest::newRow("small section stays one file") << 0 << 100 << 1;
    // A paragraph in split() is 102 bytes: 7 of tags, 90 letters and " word". 5,000 of them make
    // 510,000 bytes, against 10,200 in the row above.
    QTest::newRow("long section without subsections split between paragraphs") << 0 << 5000 << 2;
    // Four times 1,250 is again 5,000 paragraphs, so the size is the same and only the places to
    // cut differ. Each subsection is about 127,500 bytes and at least four files are expected.
    QTest::newRow("long section split at its subsections") << 4 << 1250 << 4;
}

void tst_FbEpubWriter::split()
{
    QFETCH(int, subsections);
    QFETCH(int, paragraphs);
    QFETCH(int, minFiles);
    QByteArray paragraph = "<p>" + QByteArray(90, 'w') + " word</p>";
    QByteArray content;
    if (subsections == 0) {
        content = paragraph.repeated(paragraphs);
    } else {
        for (int i = 0; i < subsections; ++i)
            content += "<section id=\"sub" + QByteArray::number(i) + "\"><title><p>Part " + QByteArray::number(i)
                    + "</p></title>" + paragraph.repeated(paragraphs) + "</section>";
    }
    // The second section links to the start of the split one and to its last subsection, so both
    // links must find the file their target ended up in. In the rows without subsections there is
    // no sub3 to lead to.
    const QByteArray fb2 = book("<body><section id=\"big\"><title><p>Big</p></title>" + content
                                + "</section><section><p><a l:href=\"#big\">back</a> <a l:href=\"#sub3\">"
                                  "three</a></p></section></body>");
    const Epub epub = readEpub(convert(fb2));
    // The one more is the second section, which has a file of its own.
    QVERIFY(epub.spine.size() >= minFiles + 1);
    for (const QString &path : epub.spine)
        QVERIFY2(epub.files.value(path).size() < 2 * 300 * 1024, qPrintable(path));
    QCOMPARE(epubWords(epub), words(fb2, QStringLiteral("body")));
    // The split section keeps its id once, in its first file, where links lead.
    const QByteArray text = epub.text();
    QCOMPARE(text.count("id=\"big\""), 1);
    QVERIFY(epub.file(QStringLiteral("text-001.xhtml")).contains("id=\"big\""));
    if (subsections > 0) {
        // The linking section is the last file of the spine, so the one before it ends the split
        // section and holds sub3. mid(6) cuts off "OEBPS/", since links between the text files are
        // relative to that folder.
        const QString last = epub.spine.at(epub.spine.size() - 2).mid(6);
        QVERIFY2(epub.files.value(epub.spine.last()).contains("href=\"" + last.toUtf8() + "#sub3\""),
                 epub.files.value(epub.spine.last()).constData());
    }
}

// Here ok says whether the export succeeds at all. Odd but readable books must be exported; only
// input that is not well-formed, not FB2, empty or nested too deep is refused.
void tst_FbEpubWriter::badInput_data()
{
    QTest::addColumn<QByteArray>("fb2");
    QTest::addColumn<bool>("ok");

    QTest::newRow("not well-formed") << book("<body><section><p>x</section></body>") << false;
    QTest::newRow("not FB2") << QByteArray("<html><body>x</body></html>") << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("no body") << book(QByteArray()) << true;
    QTest::newRow("empty body") << book("<body/>") << true;
    QTest::newRow("10000 sections") << book("<body>" + QByteArray("<section><title><p>T</p></title><p>x</p></section>").repeated(10000) + "</body>") << true;
    // Together with the next row this places the depth limit between 1,500 and 3,000 nested
    // sections: the first must work, and the second must end in an error and not in a crash from
    // deep recursion.
    QTest::newRow("sections 1500 deep")
            << book("<body>" + QByteArray("<section><title><p>T</p></title>").repeated(1500) + "<p>x</p>"
                    + QByteArray("</section>").repeated(1500) + "</body>")
            << true;
    QTest::newRow("deeper than the export allows")
            << book("<body>" + QByteArray("<section>").repeated(3000) + "<p>x</p>"
                    + QByteArray("</section>").repeated(3000) + "</body>")
            << false;
    // A missing cover does not stop the export; the book goes out without it.
    QTest::newRow("cover that is not there") << book("<body><section><p>x</p></section></body>", "<coverpage><image l:href=\"#none\"/></coverpage>") << true;
}

void tst_FbEpubWriter::badInput()
{
    QFETCH(QByteArray, fb2);
    QFETCH(bool, ok);
    const QString path = m_dir.filePath(QStringLiteral("bad.epub"));
    // All rows write to the same path, so a file left by the row before would spoil the check that
    // a refused book leaves none.
    QFile::remove(path);
    FbEpubWriter writer;
    // Uses write() and not convert(), because what is on the disk afterwards is part of the test:
    // a failure must not leave a file behind.
    QCOMPARE(writer.write(fb2, path), ok);
    QCOMPARE(QFileInfo::exists(path), ok);
    if (!ok) {
        QVERIFY(!writer.errorString().isEmpty());
        return;
    }
    const Epub epub = readEpub(FbTest::readFile(path));
    QVERIFY(!epub.spine.isEmpty());
    // A book without text gets one page with its title.
    const QStringList expected = words(fb2, QStringLiteral("body"));
    // "Test" is the title that book() sets. It stands in for the rows with no body or an empty
    // one, where the FB2 gives no words to compare.
    QCOMPARE(epubWords(epub), expected.isEmpty() ? QStringList { QStringLiteral("Test") } : expected);
    // Even a book without sections needs an entry here, as the list in an EPUB navigation document
    // may not be empty.
    QVERIFY(epub.file(QStringLiteral("nav.xhtml")).contains("<li>"));
}

void tst_FbEpubWriter::corpusWords_data()
{
    QTest::addColumn<QString>("path");
    FB_REQUIRE_CORPUS();
    // The writer refuses a book that is not well-formed, and corpusWords() takes an empty result
    // as a failure, so such books get no row.
    for (const FbCorpusBook &corpusBook : FbTest::corpus()) {
        if (corpusBook.wellFormed)
            QTest::newRow(qPrintable(corpusBook.name)) << corpusBook.path;
    }
}

void tst_FbEpubWriter::corpusWords()
{
    QFETCH(QString, path);
    QString error;
    QScopedPointer<QIODevice> device(FbZip::openBook(path, &error));
    QVERIFY2(device, qPrintable(error));
    const QByteArray fb2 = device->readAll();
    const QByteArray data = convert(fb2);
    QVERIFY(!data.isEmpty());
    const Epub epub = readEpub(data);
    const QStringList expected = words(fb2, QStringLiteral("body"));
    // A book without words gets a page with its title, which is not among the words of its bodies,
    // so comparing the two would fail.
    if (expected.isEmpty())
        return;
    // For a whole book, the place and a few words around it say more than a comparison of two long
    // lists.
    const QString difference = firstDifference(epubWords(epub), expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void tst_FbEpubWriter::epubcheck_data()
{
    QTest::addColumn<QString>("name");
    if (!m_checkSkipped.isEmpty())
        QSKIP(qPrintable(m_checkSkipped));
    // The order of a QHash can change from run to run; sorting gives the rows a fixed one.
    QStringList names = m_checks.keys();
    names.sort();
    for (const QString &name : names)
        QTest::newRow(qPrintable(name)) << name;
}

void tst_FbEpubWriter::epubcheck()
{
    QFETCH(QString, name);
    // The work was done in initTestCase(), so a row only reads its verdict, and an empty one means
    // epubcheck reported no problem.
    const QString problems = m_checks.value(name);
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
}

// The class is declared in a source file and not in a header, so the code moc makes for it has to
// be included here, after the class.
QTEST_MAIN(tst_FbEpubWriter)
#include "tst_fbepubwriter.moc"
