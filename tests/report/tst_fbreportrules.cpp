// Each rule of the book report on a small book with one fault, and on near misses.
#include "fbfifowatch.h"
#include "fbreport.h"
#include "fbreportcatalogue.h"
#include "fbtestreport.h"

#include <QBuffer>
#include <QImageWriter>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QThread>
#include <QTranslator>

using FbTestReport::Edits;

// Lets the edits travel as a column of the data table.
Q_DECLARE_METATYPE(FbTestReport::Edits)

namespace {

// Base64 uses neither '@' nor '%', so picture data cannot be taken for the place marker of a row
// or for a placeholder of arg().
QString base64(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

// The three values go in with one arg() call, which does not look for placeholders inside the
// values it inserts. The picture counts as used when another edit adds an image element with this
// id.
QString shownPicture(const QString &id, const QString &type, const QByteArray &bytes)
{
    return QStringLiteral("<binary id=\"%1\" content-type=\"%2\">%3</binary>\n")
            .arg(id, type, base64(bytes));
}

// Ends the section of the main body. The start of the notes body belongs to it so that it matches
// in one place.
const QString sectionEnd = QStringLiteral("</section>\n</body>\n<body name=\"notes\">");
const QString sectionText = QStringLiteral("<p>Второй абзац (со скобками) и «кавычками».</p>\n");
// The end of the book, before which a row adds its binaries.
const QString binaryEnd = QStringLiteral("</FictionBook>\n");

// Adds text at the end of the first section.
QPair<QString, QString> inSection(const QString &text)
{
    return {sectionEnd, text + sectionEnd};
}

// One case of the table: a name, the edits that make the book, and what one rule must then find in
// it.
struct Row
{
    QString name;
    // The inserted text may hold one '@', which marks the spot where the first finding has to be.
    Edits edits;
    QString rule;
    // The exact number of findings of this rule. Zero makes the row a near miss that the rule must
    // leave alone.
    int count;
    // The fix offered with the first finding, or empty where none is offered.
    QString fix;
};

void add(QVector<Row> &rows, const char *name, const Edits &edits, const char *rule, int count,
         const char *fix)
{
    rows.append({QString::fromUtf8(name), edits, QString::fromLatin1(rule), count,
                 QString::fromLatin1(fix)});
}

} // namespace

// Runs the report directly on bytes, without a page. The table from rows() serves three tests: the
// check of each case, the check that no rule lacks a case, and the list of fixes whose labels must
// be translated.
class TestFbReportRules : public QObject
{
    Q_OBJECT

private slots:
    void cleanBook();
    void rules_data();
    void rules();
    void everyRuleHasAFixture();
    void catalogueKnowsEveryRule();
    void catalogueIsTranslated();
    void notWellFormed();
    void detailsAreNotFilledTwice();
    void threads();
    void extremeBooks_data();
    void extremeBooks();
    void svgNamesNothingOutside();

private:
    static QVector<Row> rows();
};

// The base of the other tests: a fault here would add to their counts. The findings are compared
// as text lines, so a failure shows what was found.
void TestFbReportRules::cleanBook()
{
    const FbReportResult result = FbReport::run(FbTestReport::cleanBook().toUtf8());
    QVERIFY(result.wellFormed);
    QStringList found;
    for (const FbReportFinding &f : result.findings)
        found.append(FbReport::textLine(QStringLiteral("clean"), f));
    QCOMPARE(found, QStringList());
}

// A row names just the finding it is about; other rules may report the same book, as the schema
// can when a required element is removed. A new rule needs a row with a count above zero here, or
// everyRuleHasAFixture() fails.
QVector<Row> TestFbReportRules::rows()
{
    QVector<Row> rows;
    const QString png = base64(FbTest::pngImage(4, 4));
    // Wide enough for the large-picture rule. It is already Base64 text, so its row writes the
    // binary out instead of calling shownPicture(), which would encode it again.
    const QString wide = base64(FbTest::pngImage(3001, 2));
    const QByteArray bmp = FbTest::imageBytes(QImage(4, 4, QImage::Format_RGB32), "BMP");
    // Names x.pic, so the binary a row adds under that id is a picture in use.
    const QString shown = QStringLiteral("<image l:href=\"#x.pic\"/>\n");

    // A title after paragraphs and an unknown element: two errors, so the check has to go on after
    // the first.
    add(rows, "schema: every misplaced child",
        Edits{inSection("@<title><p>Поздно</p></title>\n<blink>?</blink>\n")}, "schema", 2, "");
    // The marker is before the second section, so the repeated id is reported and not its first
    // use.
    add(rows, "duplicate id",
        Edits{{"</section>\n</body>\n<body",
               "</section>\n@<section id=\"s1\"><p>Ещё.</p></section>\n</body>\n<body"}},
        "duplicate-id", 1, "");
    // The place is the link itself and not the start of its paragraph.
    add(rows, "broken link", Edits{inSection("<p>@<a l:href=\"#nowhere\">там</a></p>\n")},
        "broken-link", 1, "");
    add(rows, "external link is no broken link",
        Edits{inSection("<p><a l:href=\"https://example.org/\">там</a></p>\n")}, "broken-link", 0,
        "");
    // The search text matches the end of the notes body only, because the main body is followed by
    // another body.
    add(rows, "unreferenced note",
        Edits{{"</body>\n<binary",
               "@<section id=\"n2\"><p>Ничья.</p></section>\n</body>\n<binary"}},
        "unreferenced-note", 1, "remove-note");
    // The target s1 exists, so the link is not broken, but it lies outside the notes.
    add(rows, "note link to the main body",
        Edits{inSection("<p>@<a l:href=\"#s1\" type=\"note\">2</a></p>\n")}, "note-outside-notes",
        1, "");
    add(rows, "note link without its type", Edits{inSection("<p>@<a l:href=\"#n1\">1</a></p>\n")},
        "note-type-missing", 1, "add-note-type");
    add(rows, "missing picture", Edits{inSection("@<image l:href=\"#nope.png\"/>\n")},
        "missing-picture", 1, "");
    add(rows, "remote picture",
        Edits{inSection("@<image l:href=\"https://example.org/a.png\"/>\n")}, "remote-picture", 1,
        "");
    add(rows, "unused picture",
        Edits{{binaryEnd,
               "@<binary id=\"spare.png\" content-type=\"image/png\">" + png + "</binary>\n"
                       + binaryEnd}},
        "unused-picture", 1, "");
    // The declared type is a common one; it is the bytes that no reader can decode.
    add(rows, "undecodable picture",
        Edits{inSection(shown),
              {binaryEnd, "@" + shownPicture("x.pic", "image/png", "not a picture") + binaryEnd}},
        "picture-undecodable", 1, "");
    add(rows, "uncommon format",
        Edits{inSection(shown),
              {binaryEnd, "@" + shownPicture("x.pic", "image/bmp", bmp) + binaryEnd}},
        "picture-format", 1, "convert-png");
    // A decodable picture whose bytes are PNG under the name of JPEG, so the offered fix changes
    // the type and not the data.
    add(rows, "content type not the bytes'",
        Edits{inSection(shown),
              {binaryEnd,
               "@" + shownPicture("x.pic", "image/jpeg", FbTest::pngImage()) + binaryEnd}},
        "picture-type-mismatch", 1, "set-picture-type");
    add(rows, "picture wider than the limit",
        Edits{inSection(shown),
              {binaryEnd,
               "@<binary id=\"x.pic\" content-type=\"image/png\">" + wide + "</binary>\n"
                       + binaryEnd}},
        "large-picture", 1, "scale-picture");
    // The second edit adds nothing but the marker: an absent cover has no place of its own, so
    // title-info is reported.
    add(rows, "no cover",
        Edits{{"<coverpage><image l:href=\"#cover.png\"/></coverpage>\n", ""},
              {"<title-info>", "@<title-info>"}},
        "missing-cover", 1, "");
    add(rows, "no annotation",
        Edits{{"<annotation><p>О книге.</p></annotation>\n", ""},
              {"<title-info>", "@<title-info>"}},
        "missing-annotation", 1, "");
    // An annotation with nothing but a space counts as missing. Without a marker the place is not
    // checked.
    add(rows, "empty annotation", Edits{{"<p>О книге.</p>", "<p> </p>"}}, "missing-annotation", 1,
        "");
    add(rows, "no genre", Edits{{"<genre>prose_classic</genre>\n", ""}}, "missing-genre", 1, "");
    add(rows, "no language", Edits{{"<lang>ru</lang>\n", ""}}, "missing-lang", 1, "");
    add(rows, "no document id",
        Edits{{"<id>clean-1</id>\n", ""}, {"<document-info>", "@<document-info>"}},
        "missing-document-id", 1, "generate-id");
    add(rows, "no version", Edits{{"<version>1.0</version>\n", ""}}, "missing-version", 1, "");
    add(rows, "author without a name",
        Edits{{"<author><nickname>maker</nickname></author>",
               "@<author><nickname> </nickname></author>"}},
        "nameless-author", 1, "");
    // A title alone does not fill a section, while the next row shows that a picture does.
    add(rows, "empty section",
        Edits{{"</section>\n</body>\n<body",
               "</section>\n@<section><title><p>Пусто</p></title></section>\n</body>\n<body"}},
        "empty-section", 1, "");
    add(rows, "section with a picture only is not empty",
        Edits{{"</section>\n</body>\n<body",
               "</section>\n<section><image l:href=\"#cover.png\"/></section>\n</body>\n<body"}},
        "empty-section", 0, "");
    add(rows, "empty title",
        Edits{{"<title><p>Глава первая</p></title>", "@<title><p> </p></title>"}}, "empty-title", 1,
        "");
    // Three in a row give one finding, at the first of them; the line breaks between them do not
    // end the run.
    add(rows, "run of empty lines",
        Edits{inSection("@<empty-line/><empty-line/>\n<empty-line/>\n<p>Дальше.</p>\n")},
        "empty-lines", 1, "");
    add(rows, "one empty line is no run", Edits{inSection("<empty-line/>\n<p>Дальше.</p>\n")},
        "empty-lines", 0, "");
    // The letters "o" of the first word are Latin, which cannot be seen in the source.
    add(rows, "Latin letters in a Russian word", Edits{inSection("@<p>Мoлoкo и хлеб.</p>\n")},
        "mixed-script", 1, "");
    // The parts around a hyphen are judged apart: "IT" is all Latin and the rest all Cyrillic.
    add(rows, "hyphenated words of both alphabets",
        Edits{inSection("<p>IT-отдел и PDF-файл.</p>\n")}, "mixed-script", 0, "");
    add(rows, "quote not closed", Edits{inSection("@<p>Он сказал «привет.</p>\n")}, "unbalanced", 1,
        "");
    // One bracket of each kind, so counting them would find nothing; the order is what is wrong.
    add(rows, "bracket closed before opened", Edits{inSection("@<p>Так) и (так.</p>\n")},
        "unbalanced", 1, "");
    // A bracket after the number that starts a paragraph is a list mark and needs no partner.
    add(rows, "numbered list item", Edits{inSection("<p>1) Первое.</p>\n")}, "unbalanced", 0, "");
    // Here “ closes what „ opened, so the rule has to know this pair as well as the one the
    // Russian text uses.
    add(rows, "German quotes", Edits{inSection("<p>Er sagte „ja“ und (ging).</p>\n")}, "unbalanced",
        0, "");
    // The first paragraph ends without punctuation and the second starts with a small letter. The
    // finding is on the second.
    add(rows, "broken line",
        Edits{inSection("<p>Строка оборвалась на</p>\n@<p>полуслове и дальше.</p>\n")},
        "broken-line", 1, "");
    add(rows, "verse lines are not broken lines",
        Edits{inSection("<poem><stanza><v>Мороз и солнце</v><v>день чудесный</v></stanza>"
                        "</poem>\n")},
        "broken-line", 0, "");
    add(rows, "double space", Edits{inSection("@<p>Два  пробела.</p>\n")}, "double-space", 1, "");
    // A line break with indentation is white space of the file and does not count as a double
    // space.
    add(rows, "line breaks of the source are no double space",
        Edits{inSection("<p>Перенос\n    строки.</p>\n")}, "double-space", 0, "");
    // The book's language is Russian, so a whole paragraph in Latin letters stands out, while the
    // single name in the next row does not.
    add(rows, "paragraph in another script",
        Edits{inSection("@<p>This paragraph is written in English words only.</p>\n")},
        "foreign-script", 1, "");
    add(rows, "a foreign name is no paragraph in another script",
        Edits{inSection("<p>Он читал Shakespeare по вечерам.</p>\n")}, "foreign-script", 0, "");
    return rows;
}

void TestFbReportRules::rules_data()
{
    QTest::addColumn<Edits>("edits");
    QTest::addColumn<QString>("rule");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("fix");
    for (const Row &row : rows())
        QTest::newRow(qPrintable(row.name)) << row.edits << row.rule << row.count << row.fix;
}

// Makes the row's book, takes the marker out while keeping its position, and compares the findings
// of the row's rule with what the row expects.
void TestFbReportRules::rules()
{
    QFETCH(Edits, edits);
    QFETCH(QString, rule);
    QFETCH(int, count);
    QFETCH(QString, fix);

    QString book = FbTestReport::edited(edits);
    // Catches rows whose search text no longer occurs after a change to the clean book, instead of
    // testing an empty one.
    QVERIFY2(!book.isEmpty(), "an edit does not apply to the clean book");
    // '@' marks where the first finding is.
    const int at = book.indexOf(QLatin1Char('@'));
    const int line = at < 0 ? 0 : book.leftRef(at).count(QLatin1Char('\n')) + 1;
    const int column = at < 0 ? 0 : at - book.lastIndexOf(QLatin1Char('\n'), at);
    // Removed after the positions are taken, so the marked element moves to exactly that spot. One
    // '@' is removed, so a row may hold no more.
    if (at >= 0)
        book.remove(at, 1);

    const FbReportResult result = FbReport::run(book.toUtf8());
    QVERIFY(result.wellFormed);
    QVector<FbReportFinding> found;
    for (const FbReportFinding &f : result.findings) {
        if (f.rule == rule)
            found.append(f);
    }
    QStringList lines;
    for (const FbReportFinding &f : qAsConst(found))
        lines.append(FbReport::textLine(QStringLiteral("book"), f));
    // On a failure the lines name the findings of this rule that were made.
    QVERIFY2(found.size() == count, qPrintable(lines.join(QLatin1Char('\n'))));
    // A near miss is done here; the list is empty and has no first finding.
    if (count == 0)
        return;
    QCOMPARE(found.first().fix, fix);
    QVERIFY(!found.first().message.isEmpty());
    // The severity has one source, the catalogue, and the finding has to carry it unchanged.
    QCOMPARE(found.first().severity, FbReportCatalogue::instance().rule(rule).severity);
    if (at >= 0) {
        QCOMPARE(found.first().line, line);
        QCOMPARE(found.first().column, column);
    }
}

void TestFbReportRules::everyRuleHasAFixture()
{
    // Each kind of finding a rule makes has a row of the table that shows its fault.
    QSet<QString> shown;
    for (const Row &row : rows()) {
        // A near miss does not count, since it shows the rule silent and would pass for a rule
        // that never reports.
        if (row.count > 0)
            shown.insert(row.rule);
    }
    for (const FbReportRule *rule : FbReport::rules()) {
        // One rule object can make several kinds of findings, so the keys are checked and not the
        // rules.
        for (const QString &key : rule->keys())
            QVERIFY2(shown.contains(key), qPrintable(key + " has no fixture"));
    }
}

// A rule whose key has no entry would have no title and no help text to show, so both are asked
// for under each key.
void TestFbReportRules::catalogueKnowsEveryRule()
{
    const FbReportCatalogue &catalogue = FbReportCatalogue::instance();
    QVERIFY(!catalogue.keys().isEmpty());
    for (const FbReportRule *rule : FbReport::rules()) {
        for (const QString &key : rule->keys()) {
            QVERIFY2(catalogue.keys().contains(key), qPrintable(key));
            QVERIFY(!catalogue.rule(key).title.isEmpty());
            QVERIFY(!catalogue.rule(key).help.isEmpty());
        }
    }
}

// The catalogue's texts are data the translation tools do not find in the sources: with
// the Russian catalogue installed, every title, message, help text and fix label of it
// comes out in Russian.
void TestFbReportRules::catalogueIsTranslated()
{
    const FbReportCatalogue &catalogue = FbReportCatalogue::instance();
    // Collected from the table, so the label of a fix that no row expects is not checked.
    QStringList fixes;
    for (const Row &row : rows()) {
        if (!row.fix.isEmpty() && !fixes.contains(row.fix))
            fixes << row.fix;
    }
    QVERIFY(!fixes.isEmpty());
    // Called once in English and once in Russian. It asks the catalogue again each time, so the
    // texts must be translated when they are asked for.
    const auto texts = [&] {
        QMap<QString, QString> all;
        for (const QString &key : catalogue.keys()) {
            const FbReportCatalogue::Rule rule = catalogue.rule(key);
            all.insert(key + QLatin1String(" title"), rule.title);
            all.insert(key + QLatin1String(" help"), rule.help);
            // A message that is only its argument has nothing to translate.
            if (rule.message.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))))
                all.insert(key + QLatin1String(" message"), rule.message);
        }
        for (const QString &fix : qAsConst(fixes))
            all.insert(fix + QLatin1String(" fix"), catalogue.fixLabel(fix));
        return all;
    };
    const QMap<QString, QString> english = texts();
    QTranslator translator;
    // Loads the "ru" translation from the program's built-in resources, which have to be linked
    // into this test.
    QVERIFY(translator.load(QStringLiteral("ru"), QStringLiteral(":ts")));
    QVERIFY(QCoreApplication::installTranslator(&translator));
    const QMap<QString, QString> russian = texts();
    // Taken out before the checks, so a failure cannot leave later tests in Russian; one of them
    // compares an English message.
    QCoreApplication::removeTranslator(&translator);
    QStringList untranslated;
    for (auto it = english.cbegin(); it != english.cend(); ++it) {
        // A text missing from the Russian map gives an empty string, which differs from the
        // English one. That happens to a Russian message without Latin letters, which the filter
        // above leaves out.
        if (russian.value(it.key()) == it.value())
            untranslated << it.key();
    }
    QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join(QLatin1String(", "))));
}

// The body is never closed. Such a book still gives a result: an error under the schema's key with
// a line to go to. Empty input has to be an error too and not a book without faults.
void TestFbReportRules::notWellFormed()
{
    const FbReportResult result = FbReport::run("<FictionBook><body></FictionBook>");
    QVERIFY(!result.wellFormed);
    QVERIFY(result.hasErrors());
    QCOMPARE(result.findings.first().rule, QStringLiteral("schema"));
    QVERIFY(result.findings.first().line > 0);
    QVERIFY(FbReport::run(QByteArray()).hasErrors());
}

// Guards the way a message's placeholders are filled: filled one after another, a "%2" from the
// link could take the next value. The clean book's own placeholder is filled before the edits, so
// the target reaches the report unchanged.
void TestFbReportRules::detailsAreNotFilledTwice()
{
    // A link target that itself holds "%2" is shown as it stands.
    const QString book = FbTestReport::edited({inSection("<p><a l:href=\"#%2x\">там</a></p>\n")});
    const FbReportResult result = FbReport::run(book.toUtf8());
    // Without this the test would also pass if the link were not reported at all.
    bool seen = false;
    for (const FbReportFinding &f : result.findings) {
        if (f.rule == QLatin1String("broken-link")) {
            QCOMPARE(f.message, QStringLiteral("The link '#%2x' leads to no element of the book."));
            seen = true;
        }
    }
    QVERIFY(seen);
}

void TestFbReportRules::threads()
{
    // The same book on several threads at once gives what it gives on one.
    const QByteArray book
            = FbTestReport::edited({inSection("<p>Мoлoкo  «и <a l:href=\"#no\">хлеб</a>.</p>\n"
                                              "<title>x</title><blink/>\n")})
                      .toUtf8();
    const FbReportResult single = FbReport::run(book);
    // Each thread keeps the findings of its every round.
    QVector<QList<QStringList>> lines(4);
    // The list of results has its full size before any thread starts, and each thread adds to its
    // own entry alone, so they share no entry and need no lock.
    QList<QThread *> threads;
    for (int i = 0; i < lines.size(); ++i) {
        // The number is captured by value because the loop goes on changing it. The book and the
        // results are captured by reference and must outlive the threads.
        threads.append(QThread::create([&book, &lines, i] {
            for (int round = 0; round < 5; ++round) {
                QStringList out;
                for (const FbReportFinding &f : FbReport::run(book).findings)
                    out.append(FbReport::textLine(QString(), f));
                lines[i].append(out);
            }
        }));
    }
    // Started together after all are made, so that their runs overlap.
    for (QThread *thread : threads)
        thread->start();
    for (QThread *thread : threads) {
        // A thread must have finished before it is deleted, and its lines may be read only then.
        QVERIFY(thread->wait(60000));
        delete thread;
    }
    QStringList expected;
    for (const FbReportFinding &f : single.findings)
        expected.append(FbReport::textLine(QString(), f));
    // The paragraph alone has four faults: mixed letters, a double space, an open quote and a
    // broken link. A shorter list would make the comparison below prove little.
    QVERIFY(expected.size() >= 4);
    for (const QList<QStringList> &rounds : qAsConst(lines)) {
        // Four threads with five rounds make 20 lists, each equal to the single run in content and
        // order.
        QCOMPARE(rounds.size(), 5);
        for (const QStringList &out : rounds)
            QCOMPARE(out, expected);
    }
}

// The rows hold finished books instead of edits. Their sizes show work that grows too fast, a
// limit on the number of findings, or a stack that runs out.
void TestFbReportRules::extremeBooks_data()
{
    QTest::addColumn<QString>("book");
    QTest::addColumn<QString>("rule");
    QTest::addColumn<int>("count");

    QString ids;
    // All the ids differ, so none of them may be reported.
    for (int i = 0; i < 100000; ++i)
        ids += QStringLiteral("<p id=\"i%1\">x.</p>").arg(i);
    QTest::newRow("100,000 ids") << FbTestReport::edited({inSection(ids)}) << "duplicate-id" << 0;
    QString links;
    // Each link has its own missing target, and all 10,000 must be listed.
    for (int i = 0; i < 10000; ++i)
        links += QStringLiteral("<p><a l:href=\"#gone%1\">x</a>.</p>").arg(i);
    QTest::newRow("10,000 broken links")
            << FbTestReport::edited({inSection(links)}) << "broken-link" << 10000;
    // Big enough for the paragraphs to be looked at on two threads: every second one is a
    // broken line, also where the two halves meet.
    QString broken;
    // A round adds two paragraphs, 120,000 in all. The second ends with a full stop and the next
    // round starts with a capital, so there is no finding between rounds, which leaves 60,000.
    for (int i = 0; i < 60000; ++i)
        broken += QStringLiteral("<p>Строка оборвалась на</p><p>полуслове.</p>");
    QTest::newRow("60,000 broken lines")
            << FbTestReport::edited({inSection(broken)}) << "broken-line" << 60000;
    QString images;
    QString binaries;
    const QString png = base64(FbTest::pngImage(2, 2));
    // Picture and binary get the same number, so each binary is used and each picture found. The
    // two rows below ask this from both sides.
    for (int i = 0; i < 5000; ++i) {
        images += QStringLiteral("<image l:href=\"#p%1.png\"/>").arg(i);
        binaries
                += QStringLiteral("<binary id=\"p%1.png\" content-type=\"image/png\">%2</binary>\n")
                           .arg(i)
                           .arg(png);
    }
    const QString pictures
            = FbTestReport::edited({inSection(images), {binaryEnd, binaries + binaryEnd}});
    QTest::newRow("5,000 pictures: none unused") << pictures << "unused-picture" << 0;
    QTest::newRow("5,000 pictures: none missing") << pictures << "missing-picture" << 0;
    // Bytes that are no picture under a picture's type: listed, and offered no fix.
    QString liars;
    // mid(6) cuts "image/" off, so "image/jpeg" gives the id jpeg.pic that the row's image
    // elements name. The data starts like a GIF, so looking at the first bytes is not enough to
    // tell that it is no picture.
    for (const char *type : {"image/jpeg", "image/png", "image/gif"})
        liars += QStringLiteral("<binary id=\"%1.pic\" content-type=\"%1\">%2</binary>\n")
                         .arg(QLatin1String(type).mid(6), base64("GIF89a but not really"));
    QTest::newRow("pictures that are not what their type says") << FbTestReport::edited(
            {inSection("<image l:href=\"#jpeg.pic\"/><image l:href=\"#png.pic\"/>"
                       "<image l:href=\"#gif.pic\"/>"),
             {binaryEnd, liars + binaryEnd}}) << "picture-undecodable"
                                                                << 3;
    // Depth must end in a single finding, neither in a crash nor in one finding per level.
    QTest::newRow("nested 100,000 deep") << FbTestReport::edited(
            {inSection("<p>" + QStringLiteral("<strong>").repeated(100000) + "x"
                       + QStringLiteral("</strong>").repeated(100000) + "</p>")})
                                         << "schema" << 1;
    QString attributes;
    // The attributes a0 to a1999 are all unknown, yet the paragraph gets one finding and not
    // 2,000.
    for (int i = 0; i < 2000; ++i)
        attributes += QStringLiteral(" a%1=\"v\"").arg(i);
    QTest::newRow("2,000 attributes on a paragraph")
            << FbTestReport::edited({inSection("<p" + attributes + ">x</p>")}) << "schema" << 1;
}

// Counts the findings of one rule in a book that is already made; the places are not compared
// here.
void TestFbReportRules::extremeBooks()
{
    QFETCH(QString, book);
    QFETCH(QString, rule);
    QFETCH(int, count);

    // Empty means that an edit found no match, and an empty book would make the rows that expect
    // no finding pass for nothing.
    QVERIFY(!book.isEmpty());
    const FbReportResult result = FbReport::run(book.toUtf8());
    int found = 0;
    for (const FbReportFinding &f : result.findings) {
        if (f.rule == rule) {
            ++found;
            // Holds by itself for the other rules. For an undecodable picture the fix must be
            // empty, since there is no picture to convert.
            QVERIFY2(f.fix.isEmpty() || rule != QLatin1String("picture-undecodable"),
                     qPrintable(f.fix));
        }
    }
    QCOMPARE(found, count);
    // Where reading broke off, the first finding still has to name a line.
    if (rule == QLatin1String("schema") && !result.wellFormed)
        QVERIFY(result.findings.first().line > 0);
}

void TestFbReportRules::svgNamesNothingOutside()
{
    // An SVG picture is judged as the views draw it: without the file it names.
    FbFifoWatch watch;
    // Without a path there would be nothing to open, and the last check would prove nothing.
    QVERIFY(!watch.path().isEmpty());
    // The rectangle can be drawn without the named file, so leaving that file out does not make
    // the picture undecodable.
    const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" "
                           "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"6\" height=\"4\">"
                           "<rect width=\"6\" height=\"4\" fill=\"red\"/><image xlink:href=\""
            + QFile::encodeName(watch.path()) + "\" width=\"2\" height=\"2\"/></svg>";
    const QString book = FbTestReport::edited(
            {inSection(QStringLiteral("<image l:href=\"#x.svg\"/>\n")),
             {binaryEnd, shownPicture("x.svg", "image/svg+xml", svg) + binaryEnd}});
    QVERIFY(!book.isEmpty());
    const FbReportResult result = FbReport::run(book.toUtf8());
    // Shows that the picture was accepted; otherwise a report that refused all SVG would also
    // leave the file unopened.
    for (const FbReportFinding &f : result.findings)
        QVERIFY2(f.rule != QLatin1String("picture-undecodable"), qPrintable(f.message));
    QVERIFY2(!watch.opened(), "the report opened the file the picture names");
}

QTEST_MAIN(TestFbReportRules)
#include "tst_fbreportrules.moc"
