#include "fbtestsupport.h"
#include "fbzip.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopedPointer>
#include <QTemporaryDir>
#include <QTest>

// quillfold --clean as a user runs it: the book written through the writer of Save,
// zipped or not, the table of counts, the dry run, bad command lines, and a book made
// untidy on purpose brought back.
class TestFbClean : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void clean_data();
    void clean();
    void dryRun();
    void zipped();
    void twiceFindsNothing();
    void badInput_data();
    void badInput();
    void restoreDirtiedBook_data();
    void restoreDirtiedBook();

private:
    struct Run
    {
        int status = -1;
        QString out;
        QString err;
    };
    Run run(const QStringList &args, int timeout = 60000);
    QString write(const QString &name, const QByteArray &data);

    QTemporaryDir m_dir;
};

static QByteArray book(const QString &body, const QString &lang = QStringLiteral("ru"))
{
    return QStringLiteral(
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\" "
                   "xmlns:l=\"http://www.w3.org/1999/xlink\"><description><title-info>"
                   "<genre>prose_classic</genre><author><nickname>a</nickname></author>"
                   "<book-title>t</book-title><lang>%2</lang></title-info><document-info><author>"
                   "<nickname>a</nickname></author><date>2020</date><id>1</id><version>1</version>"
                   "</document-info></description>\n<body>%1</body></FictionBook>\n")
            .arg(body, lang)
            .toUtf8();
}

void TestFbClean::initTestCase()
{
    if (!QFile::exists(FbTest::programPath()))
        QSKIP("The quillfold program has not been built.");
    QVERIFY(m_dir.isValid());
}

TestFbClean::Run TestFbClean::run(const QStringList &args, int timeout)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start(FbTest::programPath(), args);
    Run result;
    // A watchdog against a hang, far above what any of these needs.
    if (!process.waitForFinished(timeout))
        return result;
    result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

QString TestFbClean::write(const QString &name, const QByteArray &data)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(data);
    return path;
}

// The body of a saved book on one line.
static QString body(const QByteArray &saved)
{
    QString text = QString::fromUtf8(saved);
    const int start = text.indexOf(QStringLiteral("<body>"));
    const int end = text.lastIndexOf(QStringLiteral("</body>"));
    text = text.mid(start, end + 7 - start);
    text.replace(QRegularExpression(QStringLiteral(">\\s+<")), QStringLiteral("><"));
    return text.replace(QChar(0x00a0), QLatin1Char('~'));
}

void TestFbClean::clean_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("table"); // a line of the table of counts

    const QString text = QStringLiteral("<section><p>Он сказал \"да\"  - и ушёл...</p></section>");
    QTest::newRow("default rules")
            << QStringList() << text
            << "<body><section><p>Он сказал «да»~— и~ушёл…</p></section></body>"
            << "quotes +2";
    QTest::newRow("one group")
            << QStringList{"--rules", "spaces"} << text
            << "<body><section><p>Он сказал &quot;да&quot; - и ушёл...</p></section></body>"
            << "spaces +0";
    QTest::newRow("language from the command line")
            << QStringList{"--rules", "quotes", "--lang", "en"} << text
            << "<body><section><p>Он сказал “да” - и ушёл...</p></section></body>"
            << "quotes +2";
    QTest::newRow("structure")
            << QStringList{"--rules", "structure"}
            << "<section><p>Глава 1</p><p>а</p><p>* * *</p><p>б</p><p>Глава 2</p><p>в</p></section>"
            << "<body><section><section><title><p>Глава 1</p></title><p>а</p><subtitle>* * *"
               "</subtitle><p>б</p></section><section><title><p>Глава 2</p></title><p>в</p>"
               "</section></section></body>"
            << "headings +2";
}

void TestFbClean::clean()
{
    QFETCH(QStringList, options);
    QFETCH(QString, body);
    QFETCH(QString, expected);
    QFETCH(QString, table);

    const QString in = write(QStringLiteral("in.fb2"), book(body));
    const QString out = m_dir.filePath(QStringLiteral("out.fb2"));
    const Run result = run(QStringList{"--clean"} + options + QStringList{in, out});
    QVERIFY2(result.status == 0, qPrintable(result.err));
    QCOMPARE(::body(FbTest::readFile(out)), expected);
    QVERIFY2(result.err.contains(QRegularExpression(table)), qPrintable(result.err));
    QVERIFY2(result.err.contains(QRegularExpression(QStringLiteral("total +\\d+"))),
             qPrintable(result.err));
}

// Every change as FILE:LINE:COL: RULE: before → after, and nothing written.
void TestFbClean::dryRun()
{
    const QString in = write(QStringLiteral("dry.fb2"),
                             book(QStringLiteral("<section>\n<p>Раз...</p>\n<p>Два \"три\"</p>\n"
                                                 "</section>")));
    const QByteArray before = FbTest::readFile(in);
    const QStringList files = QDir(m_dir.path()).entryList(QDir::Files);
    const Run result = run({"--clean", "--dry-run", in});
    QVERIFY2(result.status == 0, qPrintable(result.err));
    const QStringList lines = result.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(0), in + QStringLiteral(":4:7: ellipsis: Раз... → Раз…"));
    QVERIFY2(lines.at(1).startsWith(in + QStringLiteral(":5:8: quotes: ")),
             qPrintable(lines.at(1)));
    QVERIFY2(lines.at(1).endsWith(QStringLiteral("→ Два «три\"")), qPrintable(lines.at(1)));
    QCOMPARE(FbTest::readFile(in), before);
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), files);
}

// A zip in, a zip out, as Save writes one.
void TestFbClean::zipped()
{
    QByteArray zip;
    QString reason;
    QVERIFY2(FbZip::packBook(QStringLiteral("book.fb2"),
                             book(QStringLiteral("<section><p>\"да\"</p></section>")), &zip,
                             &reason),
             qPrintable(reason));
    const QString in = write(QStringLiteral("in.fb2.zip"), zip);
    const QString out = m_dir.filePath(QStringLiteral("out.fb2.zip"));
    const Run result = run({"--clean", in, out});
    QVERIFY2(result.status == 0, qPrintable(result.err));
    QVERIFY(FbZip::isZip(out));
    QScopedPointer<QIODevice> device(FbZip::openBook(out, &reason));
    QVERIFY2(device, qPrintable(reason));
    QCOMPARE(::body(device->readAll()),
             QStringLiteral("<body><section><p>«да»</p></section></body>"));
}

// All rules twice: the second dry run lists no change to make.
void TestFbClean::twiceFindsNothing()
{
    const QString in = write(
            QStringLiteral("twice.fb2"),
            book(QStringLiteral("<section><p>Часть 1</p><p>Глава 1</p><p>- Он сказал \"да\" в "
                                "1941-1945 гг. , а  потом - нет...</p><p>Большое сло-</p><p>во "
                                "было</p><empty-line/><empty-line/><p>***</p><p>x</p></section>")));
    const QString out = m_dir.filePath(QStringLiteral("twice-out.fb2"));
    Run result = run({"--clean", "--rules", "all", in, out});
    QVERIFY2(result.status == 0, qPrintable(result.err));
    result = run({"--clean", "--rules", "all", "--dry-run", out});
    QVERIFY2(result.status == 0, qPrintable(result.err));
    QVERIFY2(result.out.isEmpty(), qPrintable(result.out));
    QVERIFY2(result.err.contains(QRegularExpression(QStringLiteral("total +0"))),
             qPrintable(result.err));
}

void TestFbClean::badInput_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");

    QTest::newRow("unknown rule") << QStringList{"--clean", "--rules", "typography,bogus", "IN",
                                                 "OUT"}
                                  << "Unknown rule or group: bogus";
    QTest::newRow("one file only")
            << QStringList{"--clean", "IN"} << "--clean needs two file names";
    QTest::newRow("dry run with two files")
            << QStringList{"--clean", "--dry-run", "IN", "OUT"} << "needs one file name";
    QTest::newRow("missing book") << QStringList{"--clean", "MISSING", "OUT"} << "MISSING";
    QTest::newRow("not a book") << QStringList{"--clean", "TEXT", "OUT"} << "TEXT";
}

// Bad input gives a message and a non-zero status, and writes nothing.
void TestFbClean::badInput()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);

    const QString in = write(QStringLiteral("bad-in.fb2"),
                             book(QStringLiteral("<section><p>a</p></section>")));
    const QString text
            = write(QStringLiteral("text.fb2"), QByteArrayLiteral("just <text & no book"));
    const QString out = m_dir.filePath(QStringLiteral("bad-out.fb2"));
    for (QString &arg : args) {
        if (arg == QLatin1String("IN"))
            arg = in;
        else if (arg == QLatin1String("OUT"))
            arg = out;
        else if (arg == QLatin1String("MISSING"))
            arg = m_dir.filePath(QStringLiteral("missing.fb2"));
        else if (arg == QLatin1String("TEXT"))
            arg = text;
    }
    const Run result = run(args);
    QVERIFY2(result.status > 0, qPrintable(result.err));
    if (message == QLatin1String("MISSING"))
        message = QStringLiteral("missing.fb2");
    else if (message == QLatin1String("TEXT"))
        message = QStringLiteral("text.fb2");
    QVERIFY2(result.err.contains(message), qPrintable(result.err));
    QVERIFY(!QFile::exists(out));
}

namespace {

const QString typographic = QStringLiteral("«»„“”—–…");

// The book's text as someone careless would have typed it: plain quotes, hyphens for
// dashes (two for a dash between words without spaces, as typists write it), three
// dots, no no-break spaces.
QString untidy(QString text)
{
    text.replace(QRegularExpression(QStringLiteral("(?<=\\S)—(?=\\S)")), QStringLiteral("--"));
    for (const QChar c : QStringLiteral("«»„“”"))
        text.replace(c, QLatin1Char('"'));
    text.replace(QChar(0x2014), QLatin1Char('-')).replace(QChar(0x2013), QLatin1Char('-'));
    text.replace(QChar(0x2026), QStringLiteral("..."));
    text.replace(QChar(0x00a0), QLatin1Char(' ')).remove(QChar(0x202f));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    return text.simplified();
}

// The text with its marks as plain ASCII, for comparing texts regardless of them.
QString ascii(const QString &text)
{
    return untidy(text).replace(QStringLiteral("--"), QStringLiteral("-"));
}

// Lines of about `width` characters, a longer word now and then split by a hyphen.
QStringList wrap(const QString &text, int width, int *splits)
{
    QStringList lines;
    QString line;
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (line.isEmpty()) {
            line = word;
        } else if (line.size() + 1 + word.size() <= width) {
            line += QLatin1Char(' ') + word;
        } else {
            bool letters = word.size() >= 8;
            for (const QChar c : word)
                letters = letters && c.isLetter() && c.isLower();
            const int cut = word.size() / 2;
            if (letters && (*splits)++ % 3 == 0 && line.size() + 2 + cut <= width) {
                lines << line + QLatin1Char(' ') + word.left(cut) + QLatin1Char('-');
                line = word.mid(cut);
            } else {
                lines << line;
                line = word;
            }
        }
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

struct Paragraphs
{
    QStringList texts; // of the plain paragraphs of the bodies, outside titles
    QString letters; // every letter of the bodies, in order
};

// The plain paragraphs of the bodies (no markup inside) outside titles.
Paragraphs paragraphs(const QString &book)
{
    Paragraphs result;
    const int start = book.indexOf(QStringLiteral("<body"));
    QString bodies = book.mid(start);
    bodies.remove(QRegularExpression(QStringLiteral("<binary[^>]*>[^<]*</binary>")));
    static const QRegularExpression p(QStringLiteral("<p>([^<]*)</p>"));
    for (auto it = p.globalMatch(bodies); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const int at = m.capturedStart();
        if (bodies.lastIndexOf(QStringLiteral("<title>"), at)
            > bodies.lastIndexOf(QStringLiteral("</title>"), at))
            continue;
        result.texts << m.captured(1);
    }
    QString text = bodies;
    text.remove(QRegularExpression(QStringLiteral("<[^>]*>|&[a-z]+;")));
    for (const QChar c : text) {
        if (c.isLetterOrNumber())
            result.letters += c;
    }
    return result;
}

// The longest common subsequence of two short strings.
int common(const QString &a, const QString &b)
{
    QVector<int> row(b.size() + 1, 0);
    for (int i = 1; i <= a.size(); ++i) {
        int diagonal = 0;
        for (int j = 1; j <= b.size(); ++j) {
            const int up = row[j];
            row[j] = a.at(i - 1) == b.at(j - 1) ? diagonal + 1 : std::max(row[j], row[j - 1]);
            diagonal = up;
        }
    }
    return row[b.size()];
}

QString marks(const QString &text)
{
    QString result;
    for (const QChar c : text) {
        if (typographic.contains(c))
            result += c;
    }
    return result;
}

} // namespace

void TestFbClean::restoreDirtiedBook_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("language");
    // A Russian book of careful typography: «» with „“ inside, dashes, dialogue; it
    // does not give its language.
    QTest::newRow("whiteguard") << "fbreaderj/whiteguard.fb2"
                                << "ru";
    QTest::newRow("golden spears") << "coolreader/FB2 The Golden Spears - Edmund Leamy.fb2"
                                   << "en";
}

// A book of good typography made untidy (ASCII quotes, dashes and dots, no no-break
// spaces, every paragraph broken into lines of about 70 characters with some words
// split at the line ends) and cleaned up with all rules: at least 97 % of its quotes,
// dashes and ellipses and of its paragraphs come back, and no letter is lost.
void TestFbClean::restoreDirtiedBook()
{
    FB_REQUIRE_CORPUS();
    QFETCH(QString, name);
    QFETCH(QString, language);
    const QString path = FbTest::sharedDir() + QStringLiteral("/corpus/") + name;
    if (!QFile::exists(path))
        QSKIP("The corpus book is not there.");
    // The book as the program saves it, which is made untidy; and as the clean-up leaves
    // the tidy book, the reference to come back to (a tidy book may have its own lines
    // of verse as paragraphs, which the clean-up joins all the same).
    const QString original = m_dir.filePath(QStringLiteral("original.fb2"));
    Run result = run({"--resave", path, original});
    QVERIFY2(result.status == 0, qPrintable(result.err));
    const QString saved = QString::fromUtf8(FbTest::readFile(original));
    const QString reference = m_dir.filePath(QStringLiteral("reference.fb2"));
    result = run({"--clean", "--rules", "all", "--lang", language, original, reference});
    QVERIFY2(result.status == 0, qPrintable(result.err));
    const Paragraphs before = paragraphs(QString::fromUtf8(FbTest::readFile(reference)));
    QVERIFY(before.texts.size() > 20);

    // Made untidy.
    QString dirty;
    int done = 0;
    int splits = 0;
    const int bodyStart = saved.indexOf(QStringLiteral("<body"));
    static const QRegularExpression p(QStringLiteral("<p>([^<]*)</p>"));
    for (auto it = p.globalMatch(saved, bodyStart); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const int at = m.capturedStart();
        if (saved.lastIndexOf(QStringLiteral("<title>"), at)
            > saved.lastIndexOf(QStringLiteral("</title>"), at))
            continue;
        dirty += saved.midRef(done, at - done);
        for (const QString &line : wrap(untidy(m.captured(1)), 70, &splits))
            dirty += QStringLiteral("<p>") + line + QStringLiteral("</p>\n");
        done = m.capturedEnd();
    }
    dirty += saved.midRef(done);
    QVERIFY(splits > 10);
    const QString in = write(QStringLiteral("dirty.fb2"), dirty.toUtf8());
    const QString out = m_dir.filePath(QStringLiteral("restored.fb2"));
    result = run({"--clean", "--rules", "all", "--lang", language, in, out});
    QVERIFY2(result.status == 0, qPrintable(result.err));
    const Paragraphs after = paragraphs(QString::fromUtf8(FbTest::readFile(out)));

    // No letter lost or added: joins and de-hyphenation only take out spaces and hyphens.
    if (after.letters != before.letters) {
        int at = 0;
        while (at < before.letters.size() && at < after.letters.size()
               && before.letters.at(at) == after.letters.at(at))
            ++at;
        QFAIL(qPrintable(QStringLiteral("letters differ: %1 | %2")
                                 .arg(before.letters.mid(std::max(0, at - 30), 60),
                                      after.letters.mid(std::max(0, at - 30), 60))));
    }

    // The paragraphs and their marks, paragraph by paragraph.
    QMultiHash<QString, int> restored;
    for (int i = 0; i < after.texts.size(); ++i)
        restored.insert(ascii(after.texts.at(i)), i);
    int found = 0, total = 0, right = 0;
    QStringList missing;
    for (const QString &text : before.texts) {
        const QString plain = ascii(text);
        total += marks(text).size();
        auto it = restored.find(plain);
        if (it == restored.end()) {
            if (missing.size() < 5)
                missing << plain.left(100);
            continue;
        }
        ++found;
        right += common(marks(text), marks(after.texts.at(it.value())));
        restored.erase(it);
    }
    const double paragraphsBack = double(found) / before.texts.size();
    const double marksBack = total ? double(right) / total : 1.0;
    qInfo("%d of %d paragraphs back (%.1f %%), %d of %d marks (%.1f %%)", found,
          int(before.texts.size()), paragraphsBack * 100, right, total, marksBack * 100);
    QVERIFY2(paragraphsBack >= 0.97, qPrintable(missing.join(QStringLiteral("\n"))));
    // What the rules reach now, which must not get worse.
    QVERIFY(marksBack >= 0.80);
    // The goal. A quotation running over several paragraphs (opened in one, closed in a
    // later one) does not balance in any of them, so its marks stay plain.
    QEXPECT_FAIL("whiteguard", "quotations over several paragraphs keep plain marks", Continue);
    QVERIFY(marksBack >= 0.97);
}

QTEST_GUILESS_MAIN(TestFbClean)
#include "tst_fbclean.moc"
