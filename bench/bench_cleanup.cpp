// The clean-up of a big book, in the text view and on the command line.
//
//     bench_cleanup [BOOK.fb2 [ROUNDS]]   (default /tmp/big.fb2, built by
//                                          python3 ../shared/tools/make-big-book.py /tmp/big.fb2)
//
// Text view: the page's read() of the file until loadFinished is the reference. Then
// Find with every rule over the whole book in the Clean Up dialog (collecting the
// paragraphs from the page, the rules on a worker) with the longest freeze of the event
// loop meanwhile, Apply of every change found and its Undo. Command line: quillfold
// --clean --rules all and with the default rules, against --resave of the same book.
// Every figure is the median of ROUNDS (default 3) runs, all in this one run.

#include "benchsupport.h"
#include "benchviews.h"
#include "fbcleanupdlg.h"
#include "fbtextedit.h"
#include "fbtextpage.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QUndoStack>

#include <cstdio>

namespace {

// Ticks every rule of the dialog.
void tickAll(FbCleanupDlg &dialog)
{
    QTreeWidget *rules = dialog.rulesList();
    for (int g = 0; g < rules->topLevelItemCount(); ++g) {
        for (int r = 0; r < rules->topLevelItem(g)->childCount(); ++r)
            rules->topLevelItem(g)->child(r)->setCheckState(0, Qt::Checked);
    }
    dialog.scopeBox()->setCurrentIndex(dialog.scopeBox()->findData(2));
}

} // namespace

int main(int argc, char *argv[])
{
    FbBench::useOffscreen();
    QApplication app(argc, argv);
    // Settings of its own: the dialog remembers its rules.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    const QString path = FbBench::bookArgument(argc, argv);
    const int rounds = FbBench::roundsArgument(argc, argv, 3);
    if (path.isEmpty())
        return 1;

    FbBench::Views views;
    FbTextEdit *edit = views.edit;
    QVector<double> opens, finds, freezes, applies, undos;
    int changes = 0;
    for (int round = 0; round < rounds; ++round) {
        views.showText();
        const double open = FbBench::readBook(edit, path);
        if (open < 0) {
            std::fprintf(stderr, "The book did not load.\n");
            return 1;
        }
        opens << open;
        QTest::qWait(200);

        FbCleanupDlg dialog(edit);
        tickAll(dialog);
        FbBench::FreezeMeter meter;
        meter.start();
        finds << FbBench::timeUntil(&dialog, &FbCleanupDlg::found, [&] { dialog.find(); });
        freezes << meter.stop();

        QElapsedTimer clock;
        clock.start();
        changes = dialog.apply();
        applies << FbBench::msSince(clock);
        if (changes <= 0) {
            std::fprintf(stderr, "Apply made no change.\n");
            return 1;
        }
        QUndoStack *undo = edit->page()->undoStack();
        clock.restart();
        undo->undo();
        undos << FbBench::msSince(clock);
    }

    // The command line.
    const QString program = qEnvironmentVariable("FB_BINARY_DIR", QStringLiteral(FB_BINARY_DIR))
            + QStringLiteral("/app/quillfold");
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.fb2"));
    QVector<double> resaves, cleans, cleansDefault;
    for (int round = 0; round < rounds; ++round) {
        resaves << FbBench::timeProgram(program, {"--resave", path, out});
        cleans << FbBench::timeProgram(program, {"--clean", "--rules", "all", path, out});
        cleansDefault << FbBench::timeProgram(program, {"--clean", path, out});
    }

    const double open = FbBench::median(opens);
    const double resave = FbBench::median(resaves);
    auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    std::printf("book: %s (%.1f MB), %d rounds, medians\n", qPrintable(path),
                QFileInfo(path).size() / 1048576.0, rounds);
    std::printf("text view: open (read to loadFinished)   %8.0f ms\n", open);
    std::printf("  find, all rules, whole book             %8.0f ms = %.2f x open (goal 0.3)\n",
                FbBench::median(finds), ratio(FbBench::median(finds), open));
    std::printf("  longest freeze during find              %8.0f ms (goal 250)\n",
                FbBench::median(freezes));
    std::printf("  apply (%7d changes)                  %8.0f ms = %.2f x open (goal 1)\n", changes,
                FbBench::median(applies), ratio(FbBench::median(applies), open));
    std::printf("  undo                                    %8.0f ms = %.2f x open (goal 1)\n",
                FbBench::median(undos), ratio(FbBench::median(undos), open));
    std::printf("command line: --resave                    %8.0f ms\n", resave);
    std::printf("  --clean --rules all                     %8.0f ms = %.2f x resave (goal 1.5)\n",
                FbBench::median(cleans), ratio(FbBench::median(cleans), resave));
    std::printf("  --clean (typography,nbsp,spaces)        %8.0f ms = %.2f x resave\n",
                FbBench::median(cleansDefault), ratio(FbBench::median(cleansDefault), resave));
    return 0;
}
