// Saving speed on a big book.
//
//     bench_save [BOOK.fb2 [ROUNDS]]   (default /tmp/big.fb2, built by
//                                       python3 ../shared/tools/make-big-book.py /tmp/big.fb2)
//
// One run, in one process: the book is opened in a text view on the screen (read() until
// the page is whole), then saved ROUNDS times (default 3) in both ways the program saves:
// at once (the walk and the writer into memory, as the XML view and --resave do), which
// holds the event loop for all its time, and as the window's Save does, in steps with the
// file written on a thread of its own (FbBookSaver). A 5 ms timer measures its own
// lateness meanwhile: the longest freeze of the window (goal: 250 ms or less). The two
// saves must write the same bytes. Then the whole batch resave of the program,
// `quillfold --resave BOOK OUT`, is timed next to `pandoc -f fb2 -t fb2` on the same file
// (pandoc is only needed here: apt-get install pandoc).

#include "benchsupport.h"
#include "benchviews.h"
#include "fbbooksaver.h"
#include "fbsavehandler.h"
#include "fbtextedit.h"
#include "fbtextpage.h"
#include "fbxmlwriter.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

struct Round
{
    double onceMs = -1;
    double onceFreeze = -1;
    double stepsMs = -1;
    double stepsFreeze = -1;
    double longestStep = -1;
    double oncePeak = -1;
    double stepsPeak = -1;
    bool same = false;
};

// Both saves of the open book, each with the freeze meter running.
Round saveBoth(FbTextEdit *edit, const QString &file)
{
    Round round;
    FbBench::FreezeMeter meter;
    QBuffer once;
    once.open(QIODevice::WriteOnly);
    bool saved = false;
    meter.start();
    QTimer::singleShot(0, [&] {
        QElapsedTimer clock;
        clock.start();
        FbXmlWriter writer(edit, &once);
        FbSaveHandler handler(&writer);
        saved = handler.save();
        round.onceMs = FbBench::msSince(clock);
    });
    while (round.onceMs < 0)
        QTest::qWait(20);
    QTest::qWait(50);
    round.onceFreeze = meter.stop();
    round.oncePeak = meter.peakMb();
    if (!saved)
        return round;

    FbBookSaver saver;
    bool ok = false;
    bool over = false;
    QObject::connect(&saver, &FbBookSaver::finished, [&](bool success, const QString &error) {
        ok = success;
        over = true;
        if (!success)
            fprintf(stderr, "the save in steps failed: %s\n", qPrintable(error));
    });
    QString reason;
    QElapsedTimer clock;
    meter.start();
    clock.start();
    if (!saver.start(edit, file, QString(), &reason)) {
        fprintf(stderr, "the save in steps cannot start: %s\n", qPrintable(reason));
        meter.stop();
        return round;
    }
    while (!over)
        QTest::qWait(1);
    round.stepsMs = FbBench::msSince(clock);
    QTest::qWait(50);
    round.stepsFreeze = meter.stop();
    round.stepsPeak = meter.peakMb();
    round.longestStep = saver.longestStepMs();
    QFile written(file);
    round.same = ok && written.open(QIODevice::ReadOnly) && written.readAll() == once.data();
    return round;
}

QString range(const QVector<double> &values)
{
    if (values.isEmpty())
        return QStringLiteral("-");
    const double low = *std::min_element(values.begin(), values.end());
    const double high = *std::max_element(values.begin(), values.end());
    return low == high ? QString::number(low, 'f', 0)
                       : QStringLiteral("%1-%2").arg(low, 0, 'f', 0).arg(high, 0, 'f', 0);
}

} // namespace

int main(int argc, char **argv)
{
    FbBench::useOffscreen();
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString path = args.size() > 1 ? args.at(1) : QStringLiteral("/tmp/big.fb2");
    if (!QFileInfo(path).isFile()) {
        fprintf(stderr, "%s not found; build it with python3 ../shared/tools/make-big-book.py %s\n",
                qPrintable(path), qPrintable(path));
        return 1;
    }
    printf("book: %s (%.1f MB)\n", qPrintable(path), QFileInfo(path).size() / 1e6);

    const int rounds = FbBench::roundsArgument(argc, argv, 3);
    FbBench::Views views;
    const double openMs = FbBench::readBook(views.edit, path);
    while (openMs >= 0 && views.edit->page()->isLoading())
        QTest::qWait(20);
    if (openMs < 0) {
        fprintf(stderr, "the book could not be opened\n");
        return 1;
    }
    printf("open (read until loaded):    %8.0f ms\n", openMs);
    QTemporaryDir saves;
    QVector<double> onceMs, onceFreeze, stepsMs, stepsFreeze, longestStep, oncePeak, stepsPeak;
    const double loadedMb = FbBench::residentBytes() / 1048576.0;
    bool same = true;
    for (int i = 0; i < rounds; ++i) {
        const Round round = saveBoth(views.edit, saves.filePath(QStringLiteral("book.fb2")));
        if (round.onceMs < 0 || round.stepsMs < 0) {
            fprintf(stderr, "the book could not be saved\n");
            return 1;
        }
        onceMs << round.onceMs;
        onceFreeze << round.onceFreeze;
        stepsMs << round.stepsMs;
        stepsFreeze << round.stepsFreeze;
        longestStep << round.longestStep;
        oncePeak << round.oncePeak;
        stepsPeak << round.stepsPeak;
        same = same && round.same;
    }
    printf("save at once:                %8s ms, longest freeze %s ms\n", qPrintable(range(onceMs)),
           qPrintable(range(onceFreeze)));
    printf("save in steps (the window):  %8s ms, longest freeze %s ms, longest step %s ms\n",
           qPrintable(range(stepsMs)), qPrintable(range(stepsFreeze)),
           qPrintable(range(longestStep)));
    printf("resident size: loaded %.0f MB; peak while saving at once %s MB, in steps %s MB\n",
           loadedMb, qPrintable(range(oncePeak)), qPrintable(range(stepsPeak)));
    printf("in steps / at once:          %8.2f   (median times)\n",
           FbBench::median(stepsMs) / FbBench::median(onceMs));
    printf("save at once / open:         %8.2f   (goal <= 0.5)\n",
           FbBench::median(onceMs) / openMs);
    printf("same bytes both ways:        %8s\n", same ? "yes" : "NO");

    QTemporaryDir dir;
    const QString quillfold = QStringLiteral(FB_BINARY_DIR "/app/quillfold");
    const QString pandoc = QStandardPaths::findExecutable(QStringLiteral("pandoc"));
    double resaveMs = -1;
    if (QFileInfo(quillfold).isExecutable()) {
        resaveMs = FbBench::timeProgram(
                quillfold,
                {QStringLiteral("--resave"), path, dir.filePath(QStringLiteral("quillfold.fb2"))},
                nullptr, true);
        printf("quillfold --resave:       %8.0f ms\n", resaveMs);
    } else {
        printf("quillfold --resave:       not built (%s)\n", qPrintable(quillfold));
    }
    if (!pandoc.isEmpty()) {
        const double pandocMs = FbBench::timeProgram(
                pandoc,
                {QStringLiteral("-f"), QStringLiteral("fb2"), QStringLiteral("-t"),
                 QStringLiteral("fb2"), QStringLiteral("-o"),
                 dir.filePath(QStringLiteral("pandoc.fb2")), path},
                nullptr, true);
        printf("pandoc -f fb2 -t fb2:     %8.0f ms\n", pandocMs);
        if (resaveMs > 0 && pandocMs > 0)
            printf("resave / pandoc:          %8.2f\n", resaveMs / pandocMs);
    } else {
        printf("pandoc -f fb2 -t fb2:     pandoc is not installed (apt-get install pandoc)\n");
    }
    return 0;
}
