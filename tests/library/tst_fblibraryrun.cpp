/*
 * Runs small made-up libraries of loose books and zip archives through FbLibraryRun and compares
 * the output lines, the exit status and the counters with what is expected. The tests write their
 * files below a temporary directory that is made the current one, fill an FbLibraryOptions and
 * mostly pass it to runLibrary(), which gives back the status and both streams. JSON lines go
 * through records(), which reports bad lines in a string the caller has to check afterwards. Tests
 * that replace steps or read peaks build the FbLibraryRun themselves and install their callbacks
 * before run(). Files stay in the shared directory from one test to the next.
 */
#include "fblibrarycheck.h"
#include "fblibraryresume.h"
#include "fblibraryrun.h"
#include "fblibraryshard.h"
#include "fbtestlibrary.h"
#include "fbtestsupport.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <algorithm>

using namespace FbTestLibrary;

namespace {

struct RunOutput
{
    // Starts at a value no test expects, so a status that was never set cannot pass for one.
    int status = -1;
    // Kept as bytes, because some tests compare the output byte for byte.
    QByteArray out;
    QString err;
};

// The options are a copy, so a test can change one field of its own and run again. The
// FbLibraryRun is gone on return; a test that needs its peaks has to build one itself.
RunOutput runLibrary(FbLibraryOptions options)
{
    QBuffer out;
    QBuffer err;
    // A QBuffer refuses writes until it is open, so both are opened before the run gets them.
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    FbLibraryRun run(options);
    RunOutput result;
    result.status = run.run(&out, &err);
    result.out = out.data();
    result.err = QString::fromLocal8Bit(err.data());
    return result;
}

// "path status" for each JSON line, checking that every line is a whole record.
QStringList records(const QByteArray &jsonl, QString *problem)
{
    // The problem string is written but never cleared, and a later fault replaces an earlier one.
    // A caller starts with an empty string, may pass it to several calls, and can check it once at
    // the end.
    QStringList list;
    const QList<QByteArray> lines = jsonl.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        // Output ending in a newline splits into one more piece than it has lines: "a\nb\n" gives
        // "a", "b" and an empty piece. Only an empty piece before the last is a blank line. Empty
        // output gives an empty list and no problem.
        if (lines.at(i).isEmpty()) {
            if (i != lines.size() - 1)
                *problem = "an empty line";
            continue;
        }
        QJsonParseError error;
        const QJsonObject object = QJsonDocument::fromJson(lines.at(i), &error).object();
        // Tested before the keys, because a line that does not parse gives an empty object, and
        // the missing keys would then hide the real cause. Such a line adds no entry to the list
        // either.
        if (error.error != QJsonParseError::NoError) {
            *problem = "not JSON: " + lines.at(i);
            continue;
        }
        for (const char *key :
             {"path", "size", "encoding", "status", "valid", "errors", "warnings", "seconds"}) {
            if (!object.contains(key))
                *problem = QString("no %1 in %2").arg(key, QString(lines.at(i)));
        }
        const QString status = object.value("status").toString();
        // The flag has to be true for "valid" and false for "invalid" and "unreadable" alike.
        if (object.value("valid").toBool() != (status == "valid"))
            *problem = "valid and status disagree: " + lines.at(i);
        if (status != "valid" && object.value("errors").toArray().isEmpty())
            *problem = "a book not valid without an error: " + lines.at(i);
        list.append(object.value("path").toString() + ' ' + status);
    }
    return list;
}

// The JSON lines without the time taken, which differs from run to run.
QByteArray withoutTimes(QByteArray jsonl)
{
    // The class takes in the minus sign and the exponent, so both 0.0123 and 1.2e-05 are replaced
    // whole by 0. Static, so that the pattern is built once for all calls.
    static const QRegularExpression seconds("\"seconds\":[-0-9.e]+");
    return QString::fromUtf8(jsonl).replace(seconds, "\"seconds\":0").toUtf8();
}

// A library of every kind of book and archive, below `root`: the paths as the run
// gives them when started in `root` with "lib" and the statuses.
QStringList writeMixedLibrary(const QString &root)
{
    const QString lib = root + "/lib";
    writeFile(lib + "/a.fb2", validBook());
    writeFile(lib + "/b/broken.fb2", brokenBook());
    writeFile(lib + "/b/invalid.fb2", invalidBook());
    writeFile(lib + "/b/undecodable.fb2", undecodableBook());
    // Expected below under the archive's own path, without "!c.fb2", unlike the entries of
    // many.zip.
    writeZip(lib + "/c.fb2.zip", {{"c.fb2", validBook("zipped")}});
    // Begins like a zip entry and then breaks off, so the archive itself gets a record, the only
    // unreadable one here.
    writeFile(lib + "/corrupt.zip", "PK\x03\x04 this archive is cut short");
    // The entries are written out of order on purpose: the list below has them sorted by name,
    // with "../up.fb2" first because a dot sorts before letters. The books of nested.zip stand
    // where that archive sorts, with one more "!" in their paths. A name that climbs upwards is
    // kept as it is.
    writeZip(lib + "/many.zip",
             {{"m2.fb2", invalidBook()},
              {"m1.fb2", validBook("one")},
              {"nested.zip", zipBytes({{"n1.fb2", validBook("n1")}, {"n2.fb2", brokenBook()}})},
              {"../up.fb2", validBook("up")},
              {"shape.fb2", overLimitsBook()}});
    // The order counts, as mixedLibrary() compares the output with this list unsorted. By status
    // it holds 5 valid, 6 invalid and 1 unreadable, the numbers that test looks for in the
    // summary; a change to the library has to change both.
    return {"lib/a.fb2 valid",
            "lib/b/broken.fb2 invalid",
            "lib/b/invalid.fb2 invalid",
            "lib/b/undecodable.fb2 invalid",
            "lib/c.fb2.zip valid",
            "lib/corrupt.zip unreadable",
            "lib/many.zip!../up.fb2 valid",
            "lib/many.zip!m1.fb2 valid",
            "lib/many.zip!m2.fb2 invalid",
            "lib/many.zip!nested.zip!n1.fb2 valid",
            "lib/many.zip!nested.zip!n2.fb2 invalid",
            "lib/many.zip!shape.fb2 invalid"};
}

} // namespace

// QtTest runs the private slots as tests in the order declared. It calls init() before each test
// and each data row, and takes the rows of a test from the slot of the same name ending in _data.
class tst_FbLibraryRun : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void mixedLibrary_data();
    void mixedLibrary();
    void statusOfAllValid();
    void textLines();
    void sameResultsOnAnyWorkers();
    void shardsCoverEveryBookOnce();
    void shardParse_data();
    void shardParse();
    void resumeSkipsWhatWasDone();
    void resumeRefusesOtherFiles();
    void walkStaysBounded();
    void toolkitMessagesBelongToTheBook();
    void conversionSteps_data();
    void conversionSteps();
    void waitingResultsStayBounded();
    void interruptedRunGoesOnWithResume();
    void entryClaimingTooMuch();
    void damagedEntry_data();
    void damagedEntry();
    void report();
    void corpusOnAnyWorkers_data();
    void corpusOnAnyWorkers();

private:
    // Lives as long as the test object, so files of earlier tests and rows are still there. Tests
    // use names of their own, or write the same content again as with "lib".
    QTemporaryDir m_dir;
};

void tst_FbLibraryRun::init()
{
    QVERIFY(m_dir.isValid());
    // Set again before each test, since mixedLibrary() leaves the current directory at one of its
    // own that is removed when it ends. The relative paths in the other tests rest on this.
    QVERIFY(QDir::setCurrent(m_dir.path()));
}

void tst_FbLibraryRun::mixedLibrary_data()
{
    QTest::addColumn<int>("jobs");
    QTest::newRow("one worker") << 1;
    // Several workers may finish in any order, yet the expected list is the same as for one.
    QTest::newRow("four workers") << 4;
}

void tst_FbLibraryRun::mixedLibrary()
{
    QFETCH(int, jobs);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QStringList expected = writeMixedLibrary(dir.path());
    QVERIFY(QDir::setCurrent(dir.path()));
    FbLibraryOptions options;
    // Relative, so that the paths in the output begin with "lib/" as in the expected list,
    // wherever the temporary directory is.
    options.inputs = QStringList{"lib"};
    options.jobs = jobs;
    options.json = true;
    const RunOutput run = runLibrary(options);
    QString problem;
    QCOMPARE(records(run.out, &problem), expected);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // A single book that is not valid is enough for status 1, though the run still covers the
    // whole library.
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains("12 books: 5 valid, 6 invalid, 1 unreadable."), qPrintable(run.err));
    // A book of a shape no real book has is refused at the place, and the run goes on.
    QVERIFY2(run.out.contains("\"path\":\"lib/many.zip!shape.fb2\"")
                     && run.out.contains("An element has more than 1000 attributes."),
             run.out.constData());
    // The undecodable book is found out where its bad byte stands.
    QVERIFY2(run.out.contains("\"path\":\"lib/b/undecodable.fb2\",\"size\":")
                     && run.out.contains("\"line\":4"),
             run.out.constData());
}

void tst_FbLibraryRun::statusOfAllValid()
{
    QVERIFY(writeFile("ok/a.fb2", validBook()));
    QVERIFY(writeZip("ok/z.zip", {{"x.fb2", validBook("x")}, {"y.fb2", validBook("y")}}));
    // A directory without books is no failure: below it gives status 0 and a summary of 0 books.
    QVERIFY(QDir().mkpath("empty"));
    FbLibraryOptions options;
    options.inputs = QStringList{"ok"};
    RunOutput run = runLibrary(options);
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out,
             QByteArray("ok/a.fb2: valid\nok/z.zip!x.fb2: valid\nok/z.zip!y.fb2: valid\n"));
    options.inputs = QStringList{"empty"};
    run = runLibrary(options);
    QCOMPARE(run.status, 0);
    QVERIFY2(run.err.startsWith("0 books: "), qPrintable(run.err));
    // One unreadable book among valid ones fails the run.
    options.inputs = QStringList{"ok", "missing.fb2"};
    run = runLibrary(options);
    QCOMPARE(run.status, 1);
    QVERIFY(run.out.endsWith(
            "\nmissing.fb2: Cannot read file missing.fb2: No such file or directory.\n"));
}

// Both findings of the bad book get a line of their own with line and column, while the valid book
// gets one line. The finding at 3:26 comes before the one at 3:1, so they are not sorted by
// column.
void tst_FbLibraryRun::textLines()
{
    QVERIFY(writeZip("t.zip", {{"bad.fb2", invalidBook()}, {"good.fb2", validBook()}}));
    FbLibraryOptions options;
    options.inputs = QStringList{"t.zip"};
    const RunOutput run = runLibrary(options);
    QCOMPARE(run.status, 1);
    QCOMPARE(run.out,
             QByteArray("t.zip!bad.fb2:3:26: Element 'book-title' is not expected here; expected: "
                        "'genre'\n"
                        "t.zip!bad.fb2:3:1: Element 'description' is incomplete; expected: "
                        "'src-title-info', 'document-info'\n"
                        "t.zip!good.fb2: valid\n"));
    // The summary counts a message without its list of expected elements: the text ends where the
    // output line goes on with a semicolon.
    QVERIFY2(run.err.contains("1  Element 'book-title' is not expected here\n"),
             qPrintable(run.err));
}

void tst_FbLibraryRun::sameResultsOnAnyWorkers()
{
    // Books of different sizes, so that they finish out of order on several workers.
    Entries entries;
    for (int i = 0; i < 40; ++i) {
        // The factor spreads the lengths without a pattern in i: books 1, 2 and 3 get 1919, 838
        // and 2757 words. The number in front makes the text of each valid book differ.
        const QByteArray word
                = QByteArray::number(i) + QByteArray(" word").repeated((i * 7919) % 3000);
        // The test for 5 comes first, so 0 and 35 are invalid rather than broken. Of the 40 books
        // 8 are invalid, 4 broken (7, 14, 21 and 28) and 28 valid.
        const QByteArray book = i % 5 == 0 ? invalidBook()
                : i % 7 == 0               ? brokenBook()
                                           : validBook(word);
        entries.append({QString("e%1.fb2").arg(i, 2, 10, QChar('0')), book});
        QVERIFY(writeFile(QString("many/f%1.fb2").arg(i), book));
    }
    QVERIFY(writeZip("many/archive.zip", entries));
    FbLibraryOptions options;
    options.inputs = QStringList{"many"};
    options.json = true;
    options.jobs = 1;
    // The output of one worker is the reference. With the times set to 0, the others have to match
    // it byte for byte, order included.
    const QByteArray one = withoutTimes(runLibrary(options).out);
    QString problem;
    // 40 loose files and the same 40 books again as archive entries.
    QCOMPARE(records(one, &problem).size(), 80);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    for (int jobs : {3, 8}) {
        options.jobs = jobs;
        QCOMPARE(withoutTimes(runLibrary(options).out), one);
    }
}

void tst_FbLibraryRun::shardsCoverEveryBookOnce()
{
    const QStringList all = writeMixedLibrary(m_dir.path());
    FbLibraryOptions options;
    options.inputs = QStringList{"lib"};
    options.json = true;
    QStringList together;
    // Counts the shards that got any book. Without it the test would also pass if one shard took
    // the whole library and the other two nothing.
    int nonEmpty = 0;
    for (int part = 1; part <= 3; ++part) {
        options.shard = FbLibraryShard(part, 3);
        QString problem;
        const QStringList got = records(runLibrary(options).out, &problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        nonEmpty += !got.isEmpty();
        together += got;
    }
    QVERIFY(nonEmpty > 1);
    // The shards were joined one after another, so both sides are sorted first. A book in two
    // shards makes the list too long, and a book in none makes it too short.
    together.sort();
    QStringList sorted = all;
    sorted.sort();
    QCOMPARE(together, sorted);

    // A shard is chosen by the path inside the library, not where the library is.
    const FbLibraryShard shard(2, 5);
    // Parts count from 1 and remainders from 0, so part 2 of 5 holds the paths whose hash leaves 1
    // when divided by 5.
    for (const QString &path : {QString("a/b.fb2"), QString("x.zip!y.fb2")})
        QCOMPARE(shard.contains(path), int(FbLibraryShard::hash(path) % 5) == 1);
    // The same book below a longer path: it has to fall into the shard of "a.fb2", its path below
    // the input, although the output names it with the whole path.
    QVERIFY(writeFile("elsewhere/deep/lib/a.fb2", validBook()));
    options.inputs = QStringList{"elsewhere/deep/lib"};
    for (int part = 1; part <= 3; ++part) {
        options.shard = FbLibraryShard(part, 3);
        const bool here = runLibrary(options).out.contains("a.fb2");
        QCOMPARE(here, FbLibraryShard(part, 3).contains("a.fb2"));
    }
}

void tst_FbLibraryRun::shardParse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("part"); // 0: refused
    QTest::addColumn<int>("parts");
    QTest::newRow("first of two") << "1/2" << 1 << 2;
    QTest::newRow("last of eight") << "8/8" << 8 << 8;
    QTest::newRow("spaces") << " 3 / 4 " << 3 << 4;
    QTest::newRow("zero part") << "0/4" << 0 << 0;
    QTest::newRow("part above parts") << "5/4" << 0 << 0;
    QTest::newRow("no parts") << "3" << 0 << 0;
    QTest::newRow("negative") << "-1/4" << 0 << 0;
    QTest::newRow("words") << "one/two" << 0 << 0;
    // Too large for a 32-bit int, so it has to be refused and not cut down to some other number of
    // parts.
    QTest::newRow("overflowing number") << "1/99999999999" << 0 << 0;
}

void tst_FbLibraryRun::shardParse()
{
    QFETCH(QString, text);
    QFETCH(int, part);
    QFETCH(int, parts);
    FbLibraryShard shard;
    QString error;
    QCOMPARE(FbLibraryShard::parse(text, &shard, &error), part > 0);
    if (part > 0) {
        QCOMPARE(shard.part(), part);
        QCOMPARE(shard.parts(), parts);
    } else {
        // The message has to quote the text as it was given, so that the user sees what was
        // refused.
        QVERIFY(error.contains(text));
    }
}

void tst_FbLibraryRun::resumeSkipsWhatWasDone()
{
    const QStringList all = writeMixedLibrary(m_dir.path());
    const QString report = m_dir.filePath("report.jsonl");
    // A run with resume goes on from whatever the report holds, so the test has to start without
    // one. The result is ignored, because a missing file is just as good.
    QFile::remove(report);
    FbLibraryOptions options;
    options.inputs = QStringList{"lib"};
    options.resume = report;
    // A first run stopped after part of the library, in the middle of a line.
    options.shard = FbLibraryShard(1, 2);
    RunOutput run = runLibrary(options);
    // With resume set the records go to the report and not to the output. They are JSON there
    // although the json option is off.
    QVERIFY(run.out.isEmpty());
    QString problem;
    const QStringList first = records(readFileBytes(report), &problem);
    // The first half has to be a real part of the library; with none or all of the books done, the
    // second run would prove nothing.
    QVERIFY(!first.isEmpty() && first.size() < all.size());
    {
        // The block closes the file, and so writes it out, before the next run opens the report.
        QFile file(report);
        QVERIFY(file.open(QIODevice::Append));
        // Half a record without a newline. If the next run appended straight after it, the joined
        // line would not be JSON and records() would say so. Nor may it count as done: the book
        // has to be in the report once at the end, whether or not the first shard held it.
        file.write("{\"path\":\"lib/a.fb2\",\"si");
    }
    // A default shard is the whole library, so this run meets the books of the first run again and
    // has to skip them.
    options.shard = FbLibraryShard();
    run = runLibrary(options);
    QCOMPARE(run.status, 1);
    const QStringList both = records(readFileBytes(report), &problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // The records of the first run stay at the front, unchanged and in their order.
    QCOMPARE(both.mid(0, first.size()), first);
    QStringList sorted = both;
    sorted.sort();
    QStringList expected = all;
    expected.sort();
    QCOMPARE(sorted, expected);
    QVERIFY2(run.err.contains(
                     QString("%1 books already in the report were skipped").arg(first.size())),
             qPrintable(run.err));

    // Nothing is left to do; the status still counts the books of the report.
    run = runLibrary(options);
    // Still one line for each of the 12 books, so the third run added nothing.
    QCOMPARE(readFileBytes(report).count('\n'), all.size());
    QVERIFY2(run.err.startsWith("0 books: "), qPrintable(run.err));
    QCOMPARE(run.status, 1);
}

void tst_FbLibraryRun::resumeRefusesOtherFiles()
{
    QVERIFY(writeFile("notes.txt", "a shopping list\nnot a report\n"));
    FbLibraryResume resume;
    QString error;
    QVERIFY(!resume.load("notes.txt", &error));
    QVERIFY(error.contains("line 1"));
    // Refusing must leave the file as it was: someone may have named the wrong file by mistake.
    QCOMPARE(readFileBytes("notes.txt"), QByteArray("a shopping list\nnot a report\n"));
    // A report that is not there yet is an empty one.
    QVERIFY(resume.load("no-report-yet.jsonl", &error));
    QCOMPARE(resume.books(), 0);
}

void tst_FbLibraryRun::walkStaysBounded()
{
    // 600 books are more than twice the 256 allowed below, so a walk that did not wait for the
    // writing would have room to go over the limit. The padded numbers keep the names in the order
    // they are made.
    for (int i = 0; i < 600; ++i)
        QVERIFY(writeFile(QString("big/%1.fb2").arg(i, 3, 10, QChar('0')), validBook()));
    FbLibraryOptions options;
    options.inputs = QStringList{"big"};
    options.jobs = 2;
    QBuffer out;
    QBuffer err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    FbLibraryRun run(options);
    QCOMPARE(run.run(&out, &err), 0);
    QCOMPARE(out.data().count('\n'), 600);
    // The walk runs a fixed number of books ahead of the writing, whatever the size of
    // the library.
    QVERIFY2(run.peakAhead() > 0 && run.peakAhead() <= 256,
             qPrintable(QString::number(run.peakAhead())));
}

void tst_FbLibraryRun::toolkitMessagesBelongToTheBook()
{
    QVERIFY(writeFile("m/a.fb2", validBook()));
    QVERIFY(writeFile("m/b.fb2", validBook()));
    FbLibraryOptions options;
    options.inputs = QStringList{"m"};
    options.json = true;
    options.jobs = 2;
    QBuffer out;
    QBuffer err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    FbLibraryRun run(options);
    // Takes the place of the real check. It captures nothing, since two workers may be in it at
    // the same time, and it carries the book's index and path over into the result.
    run.setChecker([](FbLibraryBook &&book) {
        // A decoder's complaint, twice, as a picture decoded twice gives it.
        qWarning("decoder: odd bytes in %s", qPrintable(book.path));
        qWarning("decoder: odd bytes in %s", qPrintable(book.path));
        FbLibraryResult result;
        result.index = book.index;
        result.path = book.path;
        result.status = FbLibraryResult::Valid;
        return result;
    });
    QCOMPARE(run.run(&out, &err), 0);
    const QList<QByteArray> lines = out.data().split('\n');
    // Two records and the empty piece after the last newline.
    QCOMPARE(lines.size(), 3);
    for (int i = 0; i < 2; ++i) {
        const QJsonObject object = QJsonDocument::fromJson(lines.at(i)).object();
        const QString path = object.value("path").toString();
        const QJsonArray warnings = object.value("warnings").toArray();
        // The same message twice for one book is kept once. The path in its text shows that a
        // message from one worker did not land with the book of another.
        QCOMPARE(warnings.size(), 1);
        QCOMPARE(warnings.first().toObject().value("message").toString(),
                 "decoder: odd bytes in " + path);
    }
    QVERIFY(!err.data().contains("decoder"));
    // Once the run is over, messages go where they went before.
    QTest::ignoreMessage(QtWarningMsg, "after the run");
    // QtTest fails the test if an ignored message never arrives, so this proves that its own
    // handler is back in place after the run.
    qWarning("after the run");
}

void tst_FbLibraryRun::conversionSteps_data()
{
    QTest::addColumn<int>("jobs");
    QTest::newRow("one worker") << 1;
    QTest::newRow("four workers") << 4;
}

// The steps of a conversion: the planner on the walk in its order, the workers, the step
// left to this thread on this thread, and the finisher on this thread in the walk's order,
// after the pending step of the same book.
void tst_FbLibraryRun::conversionSteps()
{
    QFETCH(int, jobs);
    const int books = 60;
    for (int i = 0; i < books; ++i)
        QVERIFY(writeFile(QStringLiteral("c/%1.fb2").arg(i, 2, 10, QLatin1Char('0')), validBook()));
    FbLibraryOptions options;
    options.inputs = QStringList{"c"};
    options.jobs = jobs;
    options.converts = true;
    QBuffer out;
    QBuffer err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    FbLibraryRun run(options);
    // Remembered here so that the callbacks can tell whether they run on the thread that called
    // run().
    QThread *const thread = QThread::currentThread();
    QStringList planned;
    // The number comes from the order of the calls: the first book walked gets "plan 1". As the
    // target ends up in the output line, a plan given to the wrong book shows there.
    run.setPlanner([&](FbLibraryBook &book) {
        planned << book.path;
        book.target = QStringLiteral("plan %1").arg(planned.size());
    });
    run.setChecker([](FbLibraryBook &&book) {
        FbLibraryResult result;
        result.index = book.index;
        result.path = book.path;
        result.status = FbLibraryResult::Valid;
        result.output = book.target;
        // Every third book is left to the calling thread, the later ones made slowly.
        result.pending = book.index % 3 == 0;
        // Books with an odd index take 2 ms longer, so four workers hand their results back out of
        // order and the finisher's order is really put to the test.
        QThread::usleep(book.index % 2 ? 2000 : 0);
        return result;
    });
    // The callbacks collect the paths that went wrong, and the lists are checked after the run: a
    // QVERIFY inside a lambda would leave only the lambda, not the test.
    QStringList pendingOn;
    QSet<qint64> pendingDone;
    run.setPendingStep([&](FbLibraryResult &result) {
        if (QThread::currentThread() != thread)
            pendingOn << result.path;
        pendingDone << result.index;
        result.output += QStringLiteral(" by the page");
    });
    QList<qint64> finished;
    QStringList finishedEarly;
    run.setFinisher([&](FbLibraryResult &result) {
        finished << result.index;
        // Catches faults in both directions: book 3 must have had its pending step before it gets
        // here, and book 4 must not have had one at all.
        if (QThread::currentThread() != thread
            || (result.index % 3 == 0) != pendingDone.contains(result.index))
            finishedEarly << result.path;
    });
    QCOMPARE(run.run(&out, &err), 0);
    QCOMPARE(planned.size(), books);
    // Sorting the paths as text gives the order of the numbers only because these are padded to
    // two digits.
    QVERIFY(std::is_sorted(planned.cbegin(), planned.cend()));
    QVERIFY2(pendingOn.isEmpty(), qPrintable(pendingOn.join(", ")));
    QVERIFY2(finishedEarly.isEmpty(), qPrintable(finishedEarly.join(", ")));
    // The number of indexes below 60 that divide by 3, rounded up because 0 is one of them: 0, 3
    // and so on to 57, which makes 20.
    QCOMPARE(pendingDone.size(), (books + 2) / 3);
    QList<qint64> inOrder;
    for (int i = 0; i < books; ++i)
        inOrder << i;
    QCOMPARE(finished, inOrder);
    const QList<QByteArray> lines = out.data().split('\n');
    // Index 0 went through the pending step, which added " by the page"; indexes 1 and 59 did not,
    // so their lines end with the plan.
    QCOMPARE(lines.at(0), QByteArray("c/00.fb2: written as plan 1 by the page"));
    QCOMPARE(lines.at(1), QByteArray("c/01.fb2: written as plan 2"));
    QCOMPARE(lines.at(books - 1), QByteArray("c/59.fb2: written as plan 60"));
    QVERIFY2(err.data().startsWith("60 books: 60 written, 0 not valid and not written, 0 failed."),
             err.data().constData());
}

// Books a conversion made wait for the calling thread, which writes them slowly here: the
// walk holds back once they hold the bytes allowed, with at most the books already taken
// by the workers or in the queue beyond.
void tst_FbLibraryRun::waitingResultsStayBounded()
{
    const int books = 40;
    for (int i = 0; i < books; ++i)
        QVERIFY(writeFile(QStringLiteral("w/%1.fb2").arg(i, 2, 10, QLatin1Char('0')), validBook()));
    const qint64 megabyte = 1024 * 1024;
    const int jobs = 2;
    FbLibraryOptions options;
    options.inputs = QStringList{"w"};
    options.jobs = jobs;
    options.converts = true;
    // Room for three results of the size made below, against 40 MB for all the books together.
    options.waitingBytes = 3 * megabyte;
    QBuffer out;
    QBuffer err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    FbLibraryRun run(options);
    run.setChecker([megabyte](FbLibraryBook &&book) {
        FbLibraryResult result;
        result.index = book.index;
        result.path = book.path;
        result.status = FbLibraryResult::Valid;
        // The size is set here and not by the book, so that the bytes waiting can be worked out
        // exactly.
        result.data = QByteArray(int(megabyte), 'x');
        return result;
    });
    qint64 written = 0;
    run.setFinisher([&](FbLibraryResult &result) {
        // Slower than the checker, which does next to nothing, so that results pile up and the
        // limit comes into play.
        QThread::usleep(3000);
        written += result.data.size();
    });
    QCOMPARE(run.run(&out, &err), 0);
    // Holding the walk back must not lose a book: all 40 MB reach the finisher.
    QCOMPARE(written, books * megabyte);
    // The budget, the book that went over it, and those of the workers and the queue.
    QVERIFY2(run.peakWaitingBytes() <= options.waitingBytes + (3 * jobs + 1) * megabyte,
             qPrintable(QString::number(run.peakWaitingBytes())));
}

void tst_FbLibraryRun::entryClaimingTooMuch()
{
    QByteArray zip = zipBytes({{"a.fb2", validBook()}, {"b.fb2", validBook()}});
    // The size the directory gives for the first entry's unpacked bytes: 3 GB.
    const int directory = zip.indexOf(QByteArray("PK\x01\x02", 4));
    QVERIFY(directory > 0);
    // The unpacked size is at offset 24 of a directory record, four bytes with the lowest first.
    // 00 00 00 C0 is 0xC0000000, or 3 * 1024^3 bytes. The packed data and the second entry stay as
    // they were.
    zip[directory + 24] = char(0);
    zip[directory + 25] = char(0);
    zip[directory + 26] = char(0);
    zip[directory + 27] = char(0xC0);
    QVERIFY(writeFile("claims.zip", zip));
    FbLibraryOptions options;
    options.inputs = QStringList{"claims.zip"};
    const RunOutput run = runLibrary(options);
    QCOMPARE(run.status, 1);
    // The book is refused for the size it claims, though its data is small, and the next entry of
    // the same archive is still checked.
    QCOMPARE(run.out,
             QByteArray("claims.zip!a.fb2: The book is larger than 200.0 MB unpacked; it is not "
                        "read.\nclaims.zip!b.fb2: valid\n"));
}

void tst_FbLibraryRun::interruptedRunGoesOnWithResume()
{
    Entries entries;
    for (int i = 0; i < 50; ++i)
        entries.append({QString("b%1.fb2").arg(i, 2, 10, QChar('0')), validBook()});
    QVERIFY(writeZip("stopped.zip", entries));
    const QString report = m_dir.filePath("stopped.jsonl");
    QFile::remove(report);
    FbLibraryOptions options;
    options.inputs = QStringList{"stopped.zip"};
    options.resume = report;
    // With one worker the books are checked in order, so no more than five can be done when the
    // sixth interrupts the run.
    options.jobs = 1;
    QBuffer out;
    QBuffer err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    FbLibraryRun run(options);
    // Ctrl+C while the sixth book is checked.
    run.setChecker([](FbLibraryBook &&book) {
        // The index counts from 0, so 5 is the sixth book.
        if (book.index == 5)
            FbLibraryRun::interrupt();
        return FbLibraryCheck::check(std::move(book));
    });
    // 128 plus 2, the number of SIGINT: the status shells give for a program stopped with Ctrl+C.
    QCOMPARE(run.run(&out, &err), 130);
    QVERIFY2(err.data().contains("Stopped after ") && err.data().contains("--resume"),
             err.data().constData());
    QString problem;
    const QStringList first = records(readFileBytes(report), &problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // An upper limit and not an exact number: how many finished records were written before the
    // stop is left open, but the interrupted book must not be among them.
    QVERIFY2(first.size() <= 5, qPrintable(first.join('\n')));

    // Run again, the book report goes on where it stopped and holds every book once.
    const RunOutput again = runLibrary(options);
    // interrupt() is static and belongs to no single run, so this also shows that the earlier
    // request does not stop a new one.
    QCOMPARE(again.status, 0);
    const QStringList all = records(readFileBytes(report), &problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(all.size(), 50);
    QCOMPARE(all.mid(0, first.size()), first);
    // The count of 50 alone would also fit a report with one book twice and another left out; the
    // set shows that they all differ.
    QCOMPARE(QSet<QString>(all.begin(), all.end()).size(), 50);
}

void tst_FbLibraryRun::damagedEntry_data()
{
    QTest::addColumn<int>("at"); // which byte of the first entry's packed data is changed
    QTest::newRow("early in the data") << 40;
    QTest::newRow("in the middle") << 400;
    // A negative value stands for the last byte of the packed data, whose place is known only once
    // the archive is made.
    QTest::newRow("the last byte") << -1;
}

void tst_FbLibraryRun::damagedEntry()
{
    QFETCH(int, at);
    // A long book, so that its packed data is long enough to damage anywhere.
    const QByteArray longBook = validBook(QByteArray("many words of a long book ").repeated(2000));
    QByteArray zip = zipBytes({{"a.fb2", longBook}, {"b.fb2", validBook()}});
    // The packed data of the first entry follows its local header and name.
    const int start = 30 + 5;
    // It ends at the data descriptor, when one is written, or at the next entry.
    const int next = zip.indexOf(QByteArray("PK\x03\x04", 4), start);
    // Searched backwards from the next entry, so that the nearest descriptor is found. Without one
    // the result is -1, which is not above start, and the data ends at the next entry.
    const int descriptor = zip.lastIndexOf(QByteArray("PK\x07\x08", 4), next);
    const int end = descriptor > start ? descriptor : next;
    // The local header has 30 fixed bytes and the name "a.fb2" 5 more, so the data starts at 35.
    // The check makes sure that offset 400 still falls inside the data and not in the next entry.
    QVERIFY(end > start + 400);
    const int place = at < 0 ? end - 1 : start + at;
    // An exclusive or with a value other than 0 changes the byte whatever it was; writing a fixed
    // value might leave it the same.
    zip[place] = char(zip.at(place) ^ 0x5A);
    QVERIFY(writeFile("damaged.zip", zip));
    FbLibraryOptions options;
    options.inputs = QStringList{"damaged.zip"};
    options.json = true;
    const RunOutput run = runLibrary(options);
    QString problem;
    // The damage costs only the entry it is in: the next one is found and checked as usual.
    QCOMPARE(records(run.out, &problem),
             (QStringList{"damaged.zip!a.fb2 unreadable", "damaged.zip!b.fb2 valid"}));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY2(run.out.contains("The entry cannot be unpacked: "), run.out.constData());
    QCOMPARE(run.status, 1);
}

void tst_FbLibraryRun::report()
{
    QVERIFY(writeZip("r.zip", {{"bad.fb2", invalidBook()}, {"good.fb2", validBook()}}));
    FbLibraryOptions options;
    options.inputs = QStringList{"r.zip", "nothing-here.fb2"};
    options.report = true;
    RunOutput run = runLibrary(options);
    QCOMPARE(run.status, 1);
    // The report's lines: severity and rule after the place.
    QVERIFY2(run.out.startsWith("r.zip!bad.fb2:")
                     && ("\n" + run.out)
                                .contains(
                                        "\nr.zip!bad.fb2:3:26: error: schema: Element 'book-title' "
                                        "is not expected here"),
             run.out.constData());
    // A file that cannot be read gets a line of the same form as a finding in a book, with "file"
    // as its rule and no line or column.
    QVERIFY2(run.out.endsWith("\nnothing-here.fb2: error: file: Cannot read file "
                              "nothing-here.fb2: No such file or directory.\n"),
             run.out.constData());
    // A valid book without findings must not show up with an error in the report's text.
    QVERIFY(!run.out.contains("good.fb2: error") && !run.out.contains(": error: file: The"));

    options.json = true;
    run = runLibrary(options);
    QString problem;
    // The report's JSON keeps the keys that records() asks for, so the same reader works for both;
    // the findings, the statistics and the file name come on top.
    QCOMPARE(records(run.out, &problem),
             (QStringList{"r.zip!bad.fb2 invalid", "r.zip!good.fb2 valid",
                          "nothing-here.fb2 unreadable"}));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    const QList<QByteArray> lines = run.out.split('\n');
    const QJsonObject good = QJsonDocument::fromJson(lines.at(1)).object();
    // The array is there for a valid book too, so a reader need not test for the key.
    QVERIFY(good.value("findings").isArray());
    QCOMPARE(good.value("statistics").toObject().value("paragraphs").toInt(), 1);
    QCOMPARE(good.value("file").toString(), QString("r.zip!good.fb2"));
    const QJsonObject missing = QJsonDocument::fromJson(lines.at(2)).object();
    QCOMPARE(missing.value("findings").toArray().first().toObject().value("rule").toString(),
             QString("file"));
}

void tst_FbLibraryRun::corpusOnAnyWorkers_data()
{
    QTest::addColumn<bool>("report");
    QTest::newRow("check") << false;
    QTest::newRow("report") << true;
}

void tst_FbLibraryRun::corpusOnAnyWorkers()
{
    FB_REQUIRE_CORPUS();
    QFETCH(bool, report);
    // The whole corpus, zipped into one archive as well: the results of several workers
    // at once are those of one, book for book.
    const QString corpus = FbTest::sharedDir() + "/corpus";
    Entries entries;
    for (const FbCorpusBook &book : FbTest::corpus())
        entries.append({book.name, readFileBytes(book.path)});
    QVERIFY(writeZip("corpus.zip", entries));
    FbLibraryOptions options;
    // The corpus goes in twice, as files and as entries of the archive, hence two lines for each
    // book below.
    options.inputs = QStringList{corpus, "corpus.zip"};
    options.json = true;
    options.report = report;
    options.jobs = 1;
    const QByteArray one = withoutTimes(runLibrary(options).out);
    options.jobs = 6;
    const QByteArray six = withoutTimes(runLibrary(options).out);
    QCOMPARE(six.count('\n'), 2 * entries.size());
    QCOMPARE(six, one);
    // The verdicts are compared once, in the row for the plain check; the report's row ends with
    // the comparison of the workers.
    if (report)
        return;
    // The check's verdict is the reference schema's.
    for (const QByteArray &line : six.split('\n')) {
        if (line.isEmpty())
            continue;
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        const QString path = object.value("path").toString();
        // Brings both forms back to the corpus name: "corpus.zip!" has 11 characters, and a loose
        // file has the directory and a slash in front.
        const QString name
                = path.startsWith("corpus.zip!") ? path.mid(11) : path.mid(corpus.size() + 1);
        // Without this a path that matches no corpus book would pass with nothing compared.
        bool found = false;
        for (const FbCorpusBook &book : FbTest::corpus()) {
            if (book.name == name) {
                found = true;
                QVERIFY2(object.value("valid").toBool() == book.schemaValid, qPrintable(path));
            }
        }
        QVERIFY2(found, qPrintable(path));
    }
}

// Runs the tests on a QCoreApplication, so no display is needed. The include after it brings in
// the moc code, which a class with Q_OBJECT needs when it is declared in a source file.
QTEST_GUILESS_MAIN(tst_FbLibraryRun)
#include "tst_fblibraryrun.moc"
