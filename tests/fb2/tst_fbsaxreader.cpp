// The reader on libxml2's SAX2 parser: the markup of the shapes where a parser's events
// could come differently (text over the parser's buffers, CDATA, references, prefixes,
// instructions), every corpus book read or refused as its well-formedness says, mutated
// copies of them read or refused with a place, line ends that do not change a reading;
// names by namespace, entities, the limits kept while parsing, and the events a handler
// gets.
#include "fbreadthread.h"
#include "fbsaxhandler.h"
#include "fbsaxreader.h"
#include "fbstore.h"
#include "fbtestreader.h"
#include "fbtestsupport.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

namespace {

// The default state means "not read, nothing reported", and readWith() returns it as it stands
// when the reader doesn't finish in time. A refusal differs from that by its entry in problems,
// which is why the tests of refused books count the problems as well as looking at read.
struct Reading
{
    bool read = false;
    QString markup;
    // Every binary as name and data, in the order of the store.
    QList<QPair<QString, QByteArray>> binaries;
    // Each entry is the argument list of one signal: line at index 0, column at 1, message at 2,
    // which is how difference() and the tests take them apart.
    QList<QList<QVariant>> warnings;
    // Errors come first and fatal errors after them, whatever order they were emitted in.
    QList<QList<QVariant>> problems;
};

// Runs a whole read through FbReadThread, as opposed to events(), which drives the parser
// directly. The call blocks but keeps the event loop turning, so what the thread sends to the page
// can arrive meanwhile.
Reading readWith(const QByteArray &fb2)
{
    Reading result;
    FbTestReaderPage page;
    // The spies have to be connected before the thread starts, or a message emitted early would be
    // missed. Declared after the page, they are also destroyed before it.
    QSignalSpy warnings(&page, &FbTestReaderPage::warning);
    QSignalSpy errors(&page, &FbTestReaderPage::error);
    QSignalSpy fatals(&page, &FbTestReaderPage::fatal);
    // The QPointer goes null when the thread object is deleted, and that deletion is the sign that
    // the read is over. A plain pointer would dangle here and could not be polled.
    QPointer<FbReadThread> thread
            = FbReadThread::prepare(&page, QString(), FbTest::readBuffer(fb2));
    thread->start();
    // After 60 seconds without that deletion the empty Reading is returned: read is false and
    // problems is empty, so a hang passes neither for a success nor for a refusal.
    if (!QTest::qWaitFor([&]() { return thread.isNull(); }, 60000))
        return result;
    // Events still queued when the thread object went away are delivered now, before the page's
    // fields are looked at.
    QCoreApplication::processEvents();
    // Exactly one delivery of markup counts as a read; none, or a second one, leaves read false.
    result.read = page.htmlCount == 1;
    result.markup = page.text;
    // A page may end up without a store, and then the list of binaries stays empty.
    if (page.store) {
        for (int i = 0; i < page.store->count(); ++i) {
            const QString name = page.store->at(i)->name();
            result.binaries.append({name, page.store->data(name)});
        }
    }
    for (const QList<QVariant> &w : qAsConst(warnings))
        result.warnings.append(w);
    for (const QSignalSpy *spy : {&errors, &fatals}) {
        for (const QList<QVariant> &p : *spy)
            result.problems.append(p);
    }
    return result;
}

// What differs between two readings, or an empty string.
QString difference(const Reading &a, const Reading &b)
{
    // The comparisons run from the coarsest to the finest and stop at the first that fails, so the
    // message names one difference even where several exist.
    if (a.read != b.read)
        return QStringLiteral("only one of them was read");
    if (a.markup != b.markup) {
        // Walks to the first character that differs. Where one markup is the beginning of the
        // other, the walk ends at the length of the shorter one.
        int at = 0;
        while (at < a.markup.size() && at < b.markup.size() && a.markup.at(at) == b.markup.at(at))
            ++at;
        // The excerpts start up to 60 characters before the difference and are at most 160 long: a
        // difference at 100 shows characters 40 to 199, one at 10 shows 0 to 159.
        return QStringLiteral("markup differs at %1: \"%2\" against \"%3\"")
                .arg(at)
                .arg(a.markup.mid(qMax(0, at - 60), 160), b.markup.mid(qMax(0, at - 60), 160));
    }
    if (a.binaries != b.binaries)
        return QStringLiteral("the binaries differ");
    if (a.warnings != b.warnings) {
        // Runs to the longer of the two lists. value() gives an empty entry past the end of the
        // shorter one, so a missing warning is reported as "0:0: " with no words instead of
        // reading out of range.
        for (int i = 0; i < qMax(a.warnings.size(), b.warnings.size()); ++i) {
            const QList<QVariant> x = a.warnings.value(i);
            const QList<QVariant> y = b.warnings.value(i);
            if (x != y)
                return QStringLiteral("warning %1 differs: %2:%3: %4 against %5:%6: %7")
                        .arg(i)
                        .arg(x.value(0).toInt())
                        .arg(x.value(1).toInt())
                        .arg(x.value(2).toString())
                        .arg(y.value(0).toInt())
                        .arg(y.value(1).toInt())
                        .arg(y.value(2).toString());
        }
    }
    if (a.problems != b.problems)
        return QStringLiteral("the problems differ");
    return QString();
}

// The content of the book's first section in the markup, without the white space around
// it; the whole markup when there is none.
QString sectionOf(const QString &markup)
{
    // The tag is matched literally, so a section with attributes is passed over. The content ends
    // at the first closing tag after it, which for nested sections is the end of the inner one.
    const QString open = QStringLiteral("<fb:section>");
    const int start = markup.indexOf(open);
    const int end = markup.indexOf(QLatin1String("</fb:section>"), start);
    if (start < 0 || end < 0)
        return markup;
    // Skips the 12 characters of the opening tag: with the tag at 100 and the closing tag at 130,
    // the 18 characters from 112 are taken and then trimmed.
    return markup.mid(start + open.size(), end - start - open.size()).trimmed();
}

// Elements of a section as the markup has them, one a line with the section's indentation.
QString elements(const QStringList &lines)
{
    // The separator has to equal the line break and indentation the reader writes between blocks
    // in a section, here eight spaces. If the reader's indentation changes, this is the place to
    // follow it.
    return lines.join(QLatin1String("\n        "));
}

// Mutations of a book of the kinds tools/fuzz.py makes, each with its name.
QList<QPair<QString, QByteArray>> mutations(const QByteArray &fb2, quint32 randomState)
{
    // A fixed seed gives the same mutations on each run, so a failing row can be repeated. The
    // draws come from one sequence: a new mutation that draws numbers ahead of the existing ones
    // changes what those produce.
    QRandomGenerator random(randomState);
    QList<QPair<QString, QByteArray>> result;
    // Picks a position from "from" to the last byte: with 1000 bytes and from at 400, bounded(600)
    // gives 0 to 599 and so 400 to 999. It needs at least one byte after "from".
    auto at = [&](int from) { return from + int(random.bounded(quint32(fb2.size() - from))); };
    // Keeps the cut and the changed bytes out of the description before the body. Without a
    // "<body" indexOf() gives -1, and the whole book becomes the range.
    const int body = qMax(0, fb2.indexOf("<body"));
    result.append({QStringLiteral("cut short"), fb2.left(at(body))});
    QByteArray flipped = fb2;
    // The new bytes are 32 to 126, as the upper bound is exclusive. They may land in text, in a
    // tag or inside a multi-byte character, so the result may or may not be well-formed; mutated()
    // accepts both outcomes.
    for (int i = 0; i < 3; ++i)
        flipped[at(body)] = char(random.bounded(32, 127));
    result.append({QStringLiteral("bytes changed"), flipped});
    // QByteArray::replace() changes the array it is called on, so this mutation and those below
    // start from their own copy of the book.
    QByteArray crlf = fb2;
    result.append({QStringLiteral("CR LF line ends"), crlf.replace("\n", "\r\n")});
    // Aims at link targets such as href="#n1". XML turns a literal tab or line break in an
    // attribute value into a space, so the value now begins with two spaces.
    QByteArray spaced = fb2;
    result.append({QStringLiteral("tabs and line breaks in attribute values"),
                   spaced.replace("=\"#", "=\"\t\n#")});
    // The replacements run one after another, and none inserts text that a later one looks for.
    // Start tags with attributes don't match "<p>" and stay as they were.
    QByteArray comments = fb2;
    result.append({QStringLiteral("comments in odd places"),
                   comments.replace("</p>", "<!--c--></p><!-- -->")
                           .replace("<p>", "<p><!---->")
                           .replace("</title>", "</title><?pi data?>")});
    // The "<x>" and the "&" would be a tag and a broken reference outside CDATA; here they have to
    // arrive as plain text.
    QByteArray cdata = fb2;
    result.append({QStringLiteral("CDATA in paragraphs"),
                   cdata.replace("<p>", "<p><![CDATA[<x> & ]]> ")});
    // U+1F600 is written twice, once as one reference and once as the two halves of its surrogate
    // pair, D83D and DE00. XML allows no reference to a lone half, but the reader joins the two,
    // as the row on astral characters in shapes_data() expects.
    QByteArray references = fb2;
    result.append({QStringLiteral("references"),
                   references.replace("</p>", "&#x1F600;&#160;&#xD83D;&#xDE00;&lt;&#38;</p>")});
    // XML names are case-sensitive. A start tag with attributes, such as <p id="x">, keeps its
    // small letter while its end tag becomes </P>, so a book with such a paragraph turns into one
    // to be refused.
    QByteArray upper = fb2;
    result.append({QStringLiteral("names in upper case"),
                   upper.replace("<p>", "<P>").replace("</p>", "</P>")});
    QByteArray whitespace = fb2;
    result.append({QStringLiteral("white space runs"),
                   whitespace.replace("> <", ">\n\t \n<").replace(". ", ".  \t ")});
    return result;
}

const char fb2Namespace[] = "http://www.gribuser.ru/xml/fictionbook/2.0";

// The content goes in as raw markup, without escaping. The end tag is fixed, so root must open an
// unprefixed FictionBook, unless the caller rewrites the tags afterwards as byNamespace_data()
// does. That function matches pieces of this text literally and has to be changed along with it.
QByteArray smallBook(const QByteArray &root, const QByteArray &content)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + root
            + "<description><title-info><book-title>T</book-title></title-info></description>"
              "<body><section>"
            + content + "</section></body></FictionBook>";
}

// Logs the events the reader hands a handler, one a line: text as it comes (its length
// when it is long), names with their namespace URI, places of start tags.
class EventLog : public FbSaxHandler
{
public:
    QStringList log;
    // Null until the reader hands over its locator, and not owned here; startElement() leaves the
    // place out as long as it is null.
    FbXmlLocator *locator = nullptr;

    void setDocumentLocator(FbXmlLocator *l) override { locator = l; }
    bool startPrefixMapping(const QString &prefix, const QString &uri) override
    {
        return add(QStringLiteral("xmlns:%1=%2").arg(prefix, uri));
    }
    bool endPrefixMapping(const QString &prefix) override
    {
        return add(QStringLiteral("/xmlns:") + prefix);
    }
    bool startElement(const QString &uri, const QString &localName, const QString &qName,
                      const FbXmlAttributes &attributes) override
    {
        // A tag reads as qualified name, namespace in braces, local name, then the attributes in
        // the same form and the place. So <r m:a="1"> with m bound to urn:m gives "<r {}r
        // m:a={urn:m}a=1 @line:column".
        QString line = QStringLiteral("<%1 {%2}%3").arg(qName, uri, localName);
        for (int i = 0; i < attributes.count(); ++i)
            line += QStringLiteral(" %1={%2}%3=%4")
                            .arg(attributes.qName(i), attributes.uri(i), attributes.localName(i),
                                 attributes.value(i));
        if (locator)
            line += QStringLiteral(" @%1:%2")
                            .arg(locator->lineNumber())
                            .arg(locator->columnNumber());
        return add(line);
    }
    bool endElement(const QString &, const QString &, const QString &qName) override
    {
        return add(QStringLiteral("</") + qName);
    }
    bool characters(const QString &text) override
    {
        // Text of up to 40 UTF-16 units is logged in quotes, so white space at its ends shows in a
        // failed comparison; longer text is logged by its length, not its content.
        return add(text.size() > 40 ? QStringLiteral("text of %1").arg(text.size())
                                    : QStringLiteral("\"%1\"").arg(text));
    }
    bool processingInstruction(const QString &target, const QString &data) override
    {
        return add(QStringLiteral("?%1 %2").arg(target, data));
    }
    bool comment(const QString &text) override { return add(QStringLiteral("!--") + text); }
    bool startCDATA() override { return add(QStringLiteral("[CDATA")); }
    bool endCDATA() override { return add(QStringLiteral("CDATA]")); }
    bool startDTD(const QString &name, const QString &, const QString &) override
    {
        return add(QStringLiteral("!DOCTYPE ") + name);
    }
    bool endDTD() override { return add(QStringLiteral("!DOCTYPE]")); }
    bool internalEntityDecl(const QString &name, const QString &value) override
    {
        return add(QStringLiteral("!ENTITY %1=%2").arg(name, value));
    }
    bool startEntity(const QString &name) override { return add(QStringLiteral("&") + name); }
    bool warning(const FbXmlParseError &e) override
    {
        // Logs the place without the message, so the expected logs don't depend on the wording.
        // The line doesn't start with "<stop", so add() returns true and the parse goes on.
        return add(QStringLiteral("warning %1:%2").arg(e.lineNumber()).arg(e.columnNumber()));
    }
    bool fatalError(const FbXmlParseError &e) override
    {
        // The answer of add() is dropped, since a fatal error is answered with false whatever was
        // logged.
        add(QStringLiteral("fatal %1:%2 %3")
                    .arg(e.lineNumber())
                    .arg(e.columnNumber())
                    .arg(e.message()));
        return false;
    }
    // The reader takes these words as the message of the fatal error that follows a refusal, hence
    // "fatal 1:10 refused" in the last row of events_data().
    QString errorString() const override { return QStringLiteral("refused"); }

private:
    // The line is logged before the decision, so a refused tag still shows in the log. Its return
    // value is what the event methods pass back to the reader, and false there ends the parse.
    bool add(const QString &line)
    {
        log.append(line);
        // A start tag named "stop" is refused, as a handler refuses a document.
        return !line.startsWith(QLatin1String("<stop"));
    }
};

} // namespace

// Qt Test runs a slot once for each row that the slot of the same name with "_data" adds. Except
// for events(), the tests go through readWith() and so cover the thread and the page as well as
// the parser.
class TestFbSaxReader : public QObject
{
    Q_OBJECT

private slots:
    void shapes_data();
    void shapes();
    void corpus_data();
    void corpus();
    void mutated_data();
    void mutated();
    void lineEnds_data();
    void lineEnds();
    void byNamespace_data();
    void byNamespace();
    void entities_data();
    void entities();
    void limits_data();
    void limits();
    void events_data();
    void events();
};

// Small books in the shapes where a parser's events could come otherwise than the
// handlers expect: the content of their section, and the data of the binary "a" where
// there is one.
void TestFbSaxReader::shapes_data()
{
    QTest::addColumn<QByteArray>("fb2");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QByteArray>("binary");
    const QByteArray root = QByteArray("<FictionBook xmlns=\"") + fb2Namespace
            + "\" xmlns:l=\"http://www.w3.org/1999/xlink\">";
    // The length of the XML declaration with its line break, 39 bytes. Rows that put something of
    // their own before the root cut it off with mid(), because an XML declaration is allowed only
    // at the very start of a document.
    const int declaration = smallBook(root, QByteArray()).indexOf(root);
    // 32000 characters go in and 20000 come out: each run of three spaces and a tab becomes one
    // space, also where a run falls on the border between two pieces of text.
    QTest::newRow("text pieces longer than the parser's buffers")
            << smallBook(root, "<p>" + QByteArray("word   \t").repeated(4000) + "</p>")
            << "<p>" + QString("word ").repeated(4000) + "</p>" << QByteArray();
    // 400000 bytes, which make 533336 characters of base64. Groups of four characters that are
    // split between chunks must still decode to the same bytes.
    const QByteArray picture = QByteArray("picture ").repeated(50000);
    QTest::newRow("long base64 over chunk ends")
            << smallBook(root, "<p>x</p>")
                       .replace("</FictionBook>",
                                "<binary id=\"a\">\n" + picture.toBase64()
                                        + "\n</binary></FictionBook>")
            << QString("<p>x</p>") << picture;
    // White space is not folded across the border of a CDATA section: the space before it and the
    // one it begins with both stay, which gives the two spaces after "a". Neighbouring sections
    // join without a gap, as in "xy".
    QTest::newRow("CDATA next to text")
            << smallBook(root, "<p>a <![CDATA[ b <c> ]]> d</p><p><![CDATA[x]]><![CDATA[y]]></p>")
            << elements({"<p>a  b &lt;c&gt;  d</p>", "<p>xy</p>"}) << QByteArray();
    QTest::newRow("comments and instructions around the root")
            << "<?xml version=\"1.0\"?><!-- before -->"
                    + smallBook(root, "<p>a<!--in-->b</p>").mid(declaration)
                    + "<!--after--><?pi y?>"
            << QString("<p>a<!--in-->b</p>") << QByteArray();
    // Literal white space becomes spaces, with CR LF giving a single one. A tab or line break
    // written as a reference is a real character of the value and has to be written as a reference
    // again, or the next parse would make it a space.
    QTest::newRow("attribute values with white space and references")
            << smallBook(root, "<p id=\"a\tb\r\nc\nd\" title=\"&#9;&#10;&quot;&lt;\">x</p>")
            << QString("<p id=\"a b c d\" title=\"&#9;&#10;&quot;&lt;\">x</p>") << QByteArray();
    // A prefix without a declaration doesn't get the book refused: the element keeps its whole
    // qualified name behind "fb:", as an element unknown to the page does.
    QTest::newRow("undeclared prefix")
            << smallBook(root, "<p>a<x:y z:w=\"1\">b</x:y></p>")
            << QString("<p>a<fb:x:y z:w=\"1\">b</fb:x:y></p>") << QByteArray();
    QTest::newRow("xml prefix") << smallBook(root, "<p xml:lang=\"ru\">a</p>")
                                << QString("<p xml:lang=\"ru\">a</p>") << QByteArray();
    // The "p" of another namespace must not become a paragraph of the page. The declaration of "m"
    // is written again on the inner element although the source has it on the outer one alone.
    QTest::newRow("foreign namespaces")
            << smallBook(root,
                         "<p>a<m:x xmlns:m=\"urn:m\" m:y=\"1\">b<m:z/></m:x></p>"
                         "<q:p xmlns:q=\"urn:q\">c</q:p>")
            << elements({"<p>a<fb:m:x m:y=\"1\" xmlns:m=\"urn:m\">b<fb:m:z xmlns:m=\"urn:m\">"
                         "</fb:m:z></fb:m:x></p>",
                         "<fb:q:p xmlns:q=\"urn:q\">c</fb:q:p>"})
            << QByteArray();
    // An instruction is carried in the markup as a comment that begins with "?".
    QTest::newRow("instructions inside the root")
            << smallBook(root, "<p>a<?pi in a paragraph?>b</p><?pi between?><p>c</p>")
            << elements({"<p>a<!--?pi in a paragraph-->b</p>", "<!--?pi between-->", "<p>c</p>"})
            << QByteArray();
    // Inside code the line break, the tab and the double spaces are kept, while ordinary
    // paragraphs have theirs folded.
    QTest::newRow("white space of code")
            << smallBook(root, "<p><code>  a\n\t b  </code> c</p>")
            << QString("<p><tt>  a\n\t b  </tt> c</p>") << QByteArray();
    QTest::newRow("line ends") << smallBook(root, "<p>a\r\nb\rc</p>\r\n<p>d</p>")
                               << elements({"<p>a b c</p>", "<p>d</p>"}) << QByteArray();
    // The same character four times: as UTF-8, as a hexadecimal reference, as a decimal one
    // (128512 is 0x1F600) and as two references to the halves of its surrogate pair.
    QTest::newRow("astral characters and references")
            << smallBook(root, "<p>\xF0\x9F\x98\x80 &#x1F600; &#128512; &#xD83D;&#xDE00;</p>")
            << QString::fromUtf8("<p>\xF0\x9F\x98\x80 \xF0\x9F\x98\x80 \xF0\x9F\x98\x80 "
                                 "\xF0\x9F\x98\x80</p>")
            << QByteArray();
    // One entity is used inside the value of another, and both in text and in an attribute. The
    // expected literal is broken after \xA0 because a hexadecimal escape would swallow the "f" of
    // "fold" or the "b" that follows.
    QTest::newRow("declared entities")
            << "<!DOCTYPE FictionBook [<!ENTITY n \"&#160;\"><!ENTITY q \"Quill&n;fold\">]>"
                    + smallBook(root, "<p id=\"&q;\">a&n;b &q;</p>").mid(declaration)
            << QString::fromUtf8("<p id=\"Quill\xC2\xA0"
                                 "fold\">a\xC2\xA0"
                                 "b Quill\xC2\xA0"
                                 "fold</p>")
            << QByteArray();
}

void TestFbSaxReader::shapes()
{
    QFETCH(QByteArray, fb2);
    QFETCH(QString, section);
    QFETCH(QByteArray, binary);
    const Reading reading = readWith(fb2);
    // value() instead of at() keeps the message harmless when there is no problem to quote, as
    // after a timeout.
    QVERIFY2(reading.read, qPrintable(reading.problems.value(0).value(2).toString()));
    QCOMPARE(sectionOf(reading.markup), section);
    // Checked for the rows without a binary too, so a binary that appears from nowhere fails the
    // test.
    QCOMPARE(reading.binaries.size(), binary.isEmpty() ? 0 : 1);
    if (!binary.isEmpty())
        QVERIFY(reading.binaries.first() == qMakePair(QStringLiteral("a"), binary));
}

// Every corpus book is read when it is well-formed XML, and refused with a place
// otherwise.
void TestFbSaxReader::corpus_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("wellFormed");
    const auto books = FbTest::corpus();
    for (const FbCorpusBook &book : books)
        QTest::newRow(qPrintable(book.name)) << book.path << book.xmlWellFormed;
    // Keeps the table from being empty. corpus() asks for the corpus before it fetches these
    // values, so the empty path isn't meant to be read.
    if (books.isEmpty())
        QTest::newRow("no corpus") << QString() << false;
}

void TestFbSaxReader::corpus()
{
    FB_REQUIRE_CORPUS();
    QFETCH(QString, path);
    QFETCH(bool, wellFormed);
    const Reading reading = readWith(FbTest::readFile(path));
    QCOMPARE(reading.read, wellFormed);
    if (wellFormed) {
        QVERIFY(reading.markup.contains(QLatin1String("<body>")));
        QVERIFY2(reading.problems.isEmpty(),
                 qPrintable(reading.problems.value(0).value(2).toString()));
    } else {
        // Errors and fatal errors count together, so a refusal must be reported once. A timeout
        // reports nothing and fails here.
        QCOMPARE(reading.problems.size(), 1);
        QVERIFY(reading.problems.first().at(0).toInt() >= 1);
        QVERIFY(!reading.problems.first().at(2).toString().isEmpty());
    }
}

// Mutated copies of the corpus books: each is read, or refused with one problem that
// has a place and words, and nothing is half read.
void TestFbSaxReader::mutated_data()
{
    QTest::addColumn<QByteArray>("fb2");
    // Also the seed of each book's mutations, raised by one for each book taken. A change in the
    // corpus or in the size limit below shifts the seeds of the books after it.
    quint32 randomState = 1;
    for (const FbCorpusBook &book : FbTest::corpus()) {
        // A book that isn't well-formed is refused before any mutation matters. The size limit
        // bounds the memory and time spent, as nine changed copies of each book are kept as rows.
        if (!book.xmlWellFormed || QFileInfo(book.path).size() > 1000000)
            continue;
        const QByteArray fb2 = FbTest::readFile(book.path);
        for (const auto &mutation : mutations(fb2, randomState++))
            QTest::addRow("%s, %s", qPrintable(book.name), qPrintable(mutation.first))
                    << mutation.second;
    }
    // The seed still at 1 means that no book was taken.
    if (randomState == 1)
        QTest::newRow("no corpus") << QByteArray();
}

void TestFbSaxReader::mutated()
{
    FB_REQUIRE_CORPUS();
    QFETCH(QByteArray, fb2);
    const Reading reading = readWith(fb2);
    if (reading.read) {
        QVERIFY(reading.problems.isEmpty());
        // The closing tag shows that the markup was written to its end.
        QVERIFY(reading.markup.endsWith(QLatin1String("</html>")));
        return;
    }
    // A refused book must leave the page without any markup, even when the error comes late in the
    // file.
    QVERIFY(reading.markup.isEmpty());
    QCOMPARE(reading.problems.size(), 1);
    QVERIFY(reading.problems.first().at(0).toInt() >= 1);
    QVERIFY(!reading.problems.first().at(2).toString().isEmpty());
}

// XML reads CR LF and CR as LF: a corpus book with its line ends so written reads as
// it does with LF, markup, binaries, warnings and their places alike.
void TestFbSaxReader::lineEnds_data()
{
    QTest::addColumn<QByteArray>("fb2");
    for (const FbCorpusBook &book : FbTest::corpus()) {
        const QByteArray fb2 = FbTest::readFile(book.path);
        // In a book that already has CR LF the replacement in lineEnds() would make CR CR LF,
        // which XML reads as two line ends, and the two readings would rightly differ.
        if (!book.xmlWellFormed || fb2.contains('\r') || QFileInfo(book.path).size() > 1000000)
            continue;
        QTest::newRow(qPrintable(book.name)) << fb2;
    }
    if (FbTest::corpus().isEmpty())
        QTest::newRow("no corpus") << QByteArray();
}

void TestFbSaxReader::lineEnds()
{
    FB_REQUIRE_CORPUS();
    QFETCH(QByteArray, fb2);
    const Reading lf = readWith(fb2);
    QVERIFY(lf.read);
    for (const char *ends : {"\r\n", "\r"}) {
        // replace() works in place, so it gets a copy and fb2 stays as it was for the next kind of
        // line end.
        const QString diff = difference(lf, readWith(QByteArray(fb2).replace("\n", ends)));
        QVERIFY2(diff.isEmpty(),
                 qPrintable(QStringLiteral("%1 (%2)").arg(diff, ends[1] ? "CR LF" : "CR")));
    }
}

// Names count by namespace: a book with prefixed FB2 elements or another prefix for
// xlink reads as the one written the usual way, with a warning for the prefix.
void TestFbSaxReader::byNamespace_data()
{
    QTest::addColumn<QByteArray>("fb2");
    QTest::addColumn<bool>("warned");
    const QByteArray content = "<p id=\"x\">a <a l:href=\"#x\" l:type=\"note\">b</a></p>"
                               "<image l:href=\"#pic\"/>";
    // Built by replacing literal pieces of smallBook()'s text. A piece that no longer matched
    // would stay without its prefix, and the start and end tags would not pair up.
    QTest::newRow("FB2 under a prefix")
            << QByteArray(smallBook(QByteArray("<fb:FictionBook xmlns:fb=\"") + fb2Namespace
                                            + "\" xmlns:l=\"http://www.w3.org/1999/xlink\">",
                                    QByteArray(content)
                                            .replace("<p", "<fb:p")
                                            .replace("</p", "</fb:p")
                                            .replace("<a ", "<fb:a ")
                                            .replace("</a", "</fb:a")
                                            .replace("<image", "<fb:image"))
                                  .replace("<description><title-info><book-title>",
                                           "<fb:description><fb:title-info><fb:book-title>")
                                  .replace("</book-title></title-info></description><body>"
                                           "<section>",
                                           "</fb:book-title></fb:title-info></fb:description>"
                                           "<fb:body><fb:section>")
                                  .replace("</section></body></FictionBook>",
                                           "</fb:section></fb:body></fb:FictionBook>"))
            << true;
    // The attributes are still written as "l:" in the markup, whatever prefix the book uses, and a
    // prefix on attributes alone brings no warning.
    QTest::newRow("xlink under another prefix")
            << smallBook(QByteArray("<FictionBook xmlns=\"") + fb2Namespace
                                 + "\" xmlns:xl=\"http://www.w3.org/1999/xlink\">",
                         QByteArray(content).replace("l:", "xl:"))
            << false;
    // One prefixed paragraph among unprefixed elements of the same namespace is enough for the
    // warning.
    QTest::newRow("FB2 prefix declared on the root beside the default") << smallBook(
            QByteArray("<FictionBook xmlns=\"") + fb2Namespace + "\" xmlns:f=\"" + fb2Namespace
                    + "\" xmlns:l=\"http://www.w3.org/1999/xlink\">",
            QByteArray(content).replace("<p id", "<f:p id").replace("b</a></p>", "b</a></f:p>"))
                                                                        << true;
}

void TestFbSaxReader::byNamespace()
{
    QFETCH(QByteArray, fb2);
    QFETCH(bool, warned);
    // Its content must stay the same as the content in byNamespace_data(), since the two markups
    // are compared whole.
    const QByteArray plain = smallBook(QByteArray("<FictionBook xmlns=\"") + fb2Namespace
                                               + "\" xmlns:l=\"http://www.w3.org/1999/xlink\">",
                                       "<p id=\"x\">a <a l:href=\"#x\" l:type=\"note\">b</a></p>"
                                       "<image l:href=\"#pic\"/>");
    const Reading expected = readWith(plain);
    QVERIFY(expected.read);
    const Reading reading = readWith(fb2);
    QVERIFY2(reading.read, qPrintable(reading.problems.value(0).value(2).toString()));
    QCOMPARE(reading.markup, expected.markup);
    // One warning for the whole book, however many elements carry the prefix; in the first row
    // they all do.
    QCOMPARE(reading.warnings.size(), warned ? 1 : 0);
    if (warned)
        QVERIFY(reading.warnings.first().at(2).toString().contains(QLatin1String("prefix")));
}

// Entities of a type declaration: what they expand to, and what is refused with the
// words of the reader.
void TestFbSaxReader::entities_data()
{
    QTest::addColumn<QByteArray>("doctype");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("markup");
    QTest::addColumn<QString>("refusal");
    // The declaration expands "&#38;#38;" once, to "&#38;", and the use of the entity expands that
    // to "&". With a single reference the value would hold a bare "&", which is an error where the
    // entity is used.
    QTest::newRow("ampersand reference inside an entity's value")
            << QByteArray("<!DOCTYPE FictionBook [<!ENTITY t \"Tom &#38;#38; Jerry\">]>")
            << QByteArray("&t;") << QString("<p>Tom &amp; Jerry</p>") << QString();
    // Markup in an entity's value is parsed where the entity is used, so "strong" arrives as an
    // element and becomes "b".
    QTest::newRow("markup inside an entity's value")
            << QByteArray("<!DOCTYPE FictionBook [<!ENTITY s \"<strong>b</strong>\">]>")
            << QByteArray("a &s;") << QString("<p>a <b>b</b></p>") << QString();
    // A file of entity declarations on disk: were it read, the book would be read too.
    static QTemporaryDir dir;
    // The directory is static because the rows run after this function has returned. With a local
    // one the file would be gone by then, and a refusal could come from its absence instead of
    // from the reader leaving it alone.
    const QString dtd = dir.filePath(QStringLiteral("entities.dtd"));
    QFile file(dtd);
    // The rows below prove something only if the file exists with its entities in it, so a failed
    // write ends the whole run.
    if (!file.open(QIODevice::WriteOnly)
        || file.write("<!ENTITY e \"secret\"><!ENTITY % q \"<!ENTITY e 'secret'>\">") < 0)
        qFatal("The test's entity file cannot be written.");
    file.close();
    const QByteArray url = QUrl::fromLocalFile(dtd).toEncoded();
    QTest::newRow("external parameter entity")
            << "<!DOCTYPE FictionBook [<!ENTITY % p SYSTEM \"" + url + "\">%p;]>"
            << QByteArray("&e;") << QString() << QString("\"%p\"");
    // The subset itself is no error. The book is refused because "e", declared nowhere else, is
    // used, and the message quotes its name; the next row uses no entity and is read.
    QTest::newRow("external subset is not read")
            << "<!DOCTYPE FictionBook SYSTEM \"" + url + "\">" << QByteArray("&e;") << QString()
            << QString("\"e\"");
    QTest::newRow("external subset with a public id is not read")
            << "<!DOCTYPE FictionBook PUBLIC \"-//x//y\" \"" + url + "\">" << QByteArray("x")
            << QString("<p>x</p>") << QString();
    QTest::newRow("external general entity")
            << "<!DOCTYPE FictionBook [<!ENTITY x SYSTEM \"" + url + "\">]>" << QByteArray("&x;")
            << QString() << QString("\"x\"");
}

void TestFbSaxReader::entities()
{
    QFETCH(QByteArray, doctype);
    QFETCH(QByteArray, text);
    QFETCH(QString, markup);
    QFETCH(QString, refusal);
    // The root has no namespace at all, and the rows without a refusal show that such a book is
    // read.
    const QByteArray fb2 = doctype + "<FictionBook><body><p>" + text + "</p></body></FictionBook>";
    const Reading reading = readWith(fb2);
    if (refusal.isEmpty()) {
        QVERIFY2(reading.read, qPrintable(reading.problems.value(0).value(2).toString()));
        QVERIFY2(reading.markup.contains(markup), qPrintable(reading.markup));
    } else {
        QVERIFY(!reading.read);
        QCOMPARE(reading.problems.size(), 1);
        QVERIFY2(reading.problems.first().at(2).toString().contains(refusal),
                 qPrintable(reading.problems.first().at(2).toString()));
    }
}

// The limits on a book's shape, kept while it is parsed: the message of the limit a
// book breaks, or none for one that keeps them all. A word broken off inside one of the
// parser's pieces of text, with more text after it, was once read on after the parse had
// let go of that text.
void TestFbSaxReader::limits_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("refusal");
    // One character over the longest word accepted; the row "word at the limit" shows that 100000
    // still pass.
    const QByteArray word(100001, 'w');
    QTest::newRow("word too long, text after it") << "<p>" + word + " more text</p>"
                                                  << "without white space";
    // Neither part is too long alone, but together they make 110000: an inline tag is no white
    // space and doesn't start the count again.
    QTest::newRow("word too long across inline elements")
            << "<p>" + word.left(60000) + "<strong>" + word.left(50000) + "</strong></p>"
            << "without white space";
    QTest::newRow("word too long in CDATA") << "<p><![CDATA[" + word + " x]]></p>"
                                            << "without white space";
    QTest::newRow("word at the limit") << "<p>" + word.left(100000) + " x</p>" << QString();
    // The content closes the section and the body to place the binary beside them, then opens new
    // ones for the end tags that limits() adds.
    QTest::newRow("long base64 is no word")
            << QByteArray("<p>x</p></section></body><binary id=\"b\">") + word
                    + "</binary><body><section>"
            << QString();
    // The names run from a0 to a1000 and must differ, because a repeated attribute would already
    // be a well-formedness error with other words.
    QByteArray attributes;
    for (int i = 0; i < 1001; ++i)
        attributes += " a" + QByteArray::number(i) + "=\"1\"";
    QTest::newRow("too many attributes") << "<p" + attributes + ">x</p>"
                                         << "attributes";
    QTest::newRow("name too long") << "<p " + QByteArray(1001, 'n') + "=\"1\">x</p>"
                                   << "longer than";
    // The space after each element ends the word, so the count of elements is what gets the book
    // refused, not the length of a word.
    QTest::newRow("too many inline elements")
            << "<p>" + QByteArray("<emphasis>a</emphasis> ").repeated(5001) + "</p>"
            << "elements";
}

void TestFbSaxReader::limits()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, refusal);
    const QByteArray fb2
            = "<FictionBook><body><section>" + content + "</section></body></FictionBook>";
    const Reading reading = readWith(fb2);
    if (refusal.isEmpty()) {
        QVERIFY2(reading.read, qPrintable(reading.problems.value(0).value(2).toString()));
        return;
    }
    QVERIFY(!reading.read);
    QCOMPARE(reading.problems.size(), 1);
    QVERIFY2(reading.problems.first().at(2).toString().contains(refusal),
             qPrintable(reading.problems.first().at(2).toString()));
}

// The events a handler gets, in order: text whole between two other events (also over
// the parser's chunks), CDATA, prefix mappings around their element, names by namespace,
// the type declaration and entity uses, instructions and comments, places, and the end
// of the parse at a handler's refusal.
void TestFbSaxReader::events_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QStringList>("log");
    // Two chunks and seven characters more force the text over chunk borders, and it must still
    // reach the handler in a single call.
    QTest::newRow("text over the parser's chunks")
            << "<r>" + QString(FbSaxReader::chunkSize * 2 + 7, QLatin1Char('a')) + "</r>"
            << QStringList{"<r {}r @1:3",
                           QStringLiteral("text of %1").arg(FbSaxReader::chunkSize * 2 + 7), "</r"};
    QTest::newRow("CDATA between text")
            << QString("<r>a<![CDATA[<b> & ]]>c</r>")
            << QStringList{"<r {}r @1:3", "\"a\"", "[CDATA", "\"<b> & \"",
                           "CDATA]",      "\"c\"", "</r"};
    // The mapping is announced before the start tag that declares it and withdrawn after the
    // matching end tag.
    QTest::newRow("prefix mapped around its element")
            << QString("<r xmlns:m=\"urn:m\" m:a=\"1\"><m:x/></r>")
            << QStringList{"xmlns:m=urn:m",
                           "<r {}r m:a={urn:m}a=1 @1:27",
                           "<m:x {urn:m}x @1:32",
                           "</m:x",
                           "</r",
                           "/xmlns:m"};
    // The names a handler sees are brought to the usual form: "f:r" comes as "r" and "x:href" as
    // "l:href". The warning comes before the mappings, at the place of the root's tag, and the
    // mappings end in reverse order.
    QTest::newRow("FB2 and xlink by their namespaces")
            << QString("<f:r xmlns:f=\"http://www.gribuser.ru/xml/fictionbook/2.0\" "
                       "xmlns:x=\"http://www.w3.org/1999/xlink\"><f:a x:href=\"#n\"/></f:r>")
            << QStringList{"warning 1:97",
                           "xmlns:f=http://www.gribuser.ru/xml/fictionbook/2.0",
                           "xmlns:x=http://www.w3.org/1999/xlink",
                           "<r {http://www.gribuser.ru/xml/fictionbook/2.0}r @1:97",
                           "<a {http://www.gribuser.ru/xml/fictionbook/2.0}a "
                           "l:href={http://www.w3.org/1999/xlink}href=#n @1:114",
                           "</a",
                           "</r",
                           "/xmlns:x",
                           "/xmlns:f"};
    // The declared value is logged with its references expanded once, "x&#38;y". Using the entity
    // gives its name first and then the text "x&y" in one piece.
    QTest::newRow("type declaration and an entity")
            << QString("<!DOCTYPE r [<!ENTITY e \"x&#38;#38;y\">]><r>&e;</r>")
            << QStringList{"!DOCTYPE r", "!ENTITY e=x&#38;y", "!DOCTYPE]", "<r {}r @1:43",
                           "&e",         "\"x&y\"",           "</r"};
    QTest::newRow("instructions and comments")
            << QString("<?pi data?><!--c--><r><?in x?>a<!--d-->b</r><!--e-->")
            << QStringList{"?pi data", "!--c",  "<r {}r @1:22", "?in x", "\"a\"",
                           "!--d",     "\"b\"", "</r",          "!--e"};
    // CR LF and a lone CR each count as one line end, and the text comes with LF for either.
    QTest::newRow("rows and columns on later lines")
            << QString("<r>\n  <s/>\r\n\t<t/>\r<u/></r>")
            << QStringList{"<r {}r @1:3", "\"\n  \"",    "<s {}s @2:5", "</s",
                           "\"\n\t\"",    "<t {}t @3:4", "</t",         "\"\n\"",
                           "<u {}u @4:3", "</u",         "</r"};
    // After the refused tag come the fatal error and nothing else: no text, and no end tag for the
    // open "r".
    QTest::newRow("a handler's refusal ends the parse")
            << QString("<r>a<stop/>b</r>")
            << QStringList{"<r {}r @1:3", "\"a\"", "<stop {}stop @1:10", "fatal 1:10 refused"};
}

void TestFbSaxReader::events()
{
    QFETCH(QString, xml);
    QFETCH(QStringList, log);
    // The reader keeps a pointer to the handler, so the handler is declared first and outlives it.
    EventLog handler;
    FbSaxReader reader(&handler);
    // The last expected line says how the parse must end, which saves the table a column: a row
    // that ends in "fatal" expects parse() to return false.
    const bool refused = log.last().startsWith(QLatin1String("fatal"));
    // This call also fills the handler's log, so it has to come before the comparison of the logs.
    QCOMPARE(reader.parse(xml), !refused);
    QCOMPARE(handler.log, log);
}

// Supplies the application object whose event loop readWith() needs for its waiting.
QTEST_MAIN(TestFbSaxReader)
#include "tst_fbsaxreader.moc"
