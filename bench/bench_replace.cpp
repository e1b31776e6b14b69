// Replace all on a big book, in the text view and in the XML view.
//
//     bench_replace [BOOK.fb2 [ROUNDS]]   (default /tmp/big.fb2, built by
//                                          python3 ../shared/tools/make-big-book.py /tmp/big.fb2)
//
// Text view: the page's read() of the file until loadFinished is the reference. Then
// "Replace all" of a whole word (case off: "the" -> "thy") and of a letter ("e" -> "E",
// case on, a match in almost every text node), each followed by one undo of the whole
// step. XML view: setPlainText of the book's XML text (colouring included) is the
// reference; then the same two replacements and their undo.
// Every figure is the median of ROUNDS (default 3) runs, all in this one run.

#include "benchsupport.h"
#include "benchviews.h"
#include "fbcodeedit.h"
#include "fbreplacedlg.h"
#include "fbtextedit.h"
#include "fbtextpage.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QStackedWidget>
#include <QTest>
#include <QUndoStack>

#include <cstdio>

namespace {

struct Case
{
    const char *name;
    const char *find;
    const char *replacement;
    bool matchCase;
    bool wholeWords;
};

const Case cases[] = {
        {"word", "the", "thy", false, true},
        {"letter", "e", "E", true, false},
};

// Fills the dialog's fields and runs Replace all; the number of replacements and the
// time it took.
double replaceAll(FbReplaceDlg &dlg, const Case &c, int *count)
{
    dlg.findChild<QLineEdit *>(QStringLiteral("editFind"))->setText(QString::fromUtf8(c.find));
    dlg.findChild<QLineEdit *>(QStringLiteral("editReplace"))
            ->setText(QString::fromUtf8(c.replacement));
    dlg.findChild<QCheckBox *>(QStringLiteral("checkCase"))->setChecked(c.matchCase);
    dlg.findChild<QCheckBox *>(QStringLiteral("checkWords"))->setChecked(c.wholeWords);
    QElapsedTimer clock;
    clock.start();
    *count = dlg.replaceAll();
    return FbBench::msSince(clock);
}

double timed(const std::function<void()> &f)
{
    QElapsedTimer clock;
    clock.start();
    f();
    return FbBench::msSince(clock);
}

} // namespace

int main(int argc, char *argv[])
{
    FbBench::useOffscreen();
    QApplication app(argc, argv);
    const QString path = FbBench::bookArgument(argc, argv);
    const int rounds = FbBench::roundsArgument(argc, argv, 3);
    if (path.isEmpty())
        return 1;

    // The two views stacked as in a document window.
    FbBench::Views views;
    FbTextEdit *edit = views.edit;
    FbCodeEdit *code = views.code;

    const int n = int(sizeof(cases) / sizeof(cases[0]));
    QVector<double> opens, shows;
    QVector<double> textReplace[n], textUndo[n], codeReplace[n], codeUndo[n];
    int textCount[n] = {}, codeCount[n] = {};
    for (int round = 0; round < rounds; ++round) {
        views.showText();
        const double open = FbBench::readBook(edit, path);
        if (open < 0) {
            std::fprintf(stderr, "The book did not load.\n");
            return 1;
        }
        opens << open;
        QTest::qWait(200);

        for (int i = 0; i < n; ++i) {
            FbReplaceDlg dlg(edit);
            textReplace[i] << replaceAll(dlg, cases[i], &textCount[i]);
            QUndoStack *undo = edit->page()->undoStack();
            textUndo[i] << timed([undo] { undo->undo(); });
        }

        QString xml;
        int anchor = 0, focus = 0;
        if (!edit->save(&xml, anchor, focus)) {
            std::fprintf(stderr, "The page could not be written.\n");
            return 1;
        }
        code->clear();
        views.showXml();
        shows << timed([code, &xml] { code->setPlainText(xml); });
        QTest::qWait(200);
        const QString shown = code->toPlainText();

        for (int i = 0; i < n; ++i) {
            FbReplaceDlg dlg(code);
            codeReplace[i] << replaceAll(dlg, cases[i], &codeCount[i]);
            codeUndo[i] << timed([code] { code->undo(); });
            if (code->toPlainText() != shown) {
                std::fprintf(stderr, "Undo in the XML view did not restore the text.\n");
                return 1;
            }
        }
    }

    const double open = FbBench::median(opens);
    const double show = FbBench::median(shows);
    std::printf("book: %s (%.1f MB), %d rounds, medians\n", qPrintable(path),
                QFileInfo(path).size() / 1048576.0, rounds);
    std::printf("text view: open (read to loadFinished)  %8.0f ms\n", open);
    for (int i = 0; i < n; ++i) {
        const double r = FbBench::median(textReplace[i]);
        const double u = FbBench::median(textUndo[i]);
        std::printf("  replace all %-6s (%7d matches)  %8.0f ms = %.2f x open; undo %6.0f ms = "
                    "%.2f x open\n",
                    cases[i].name, textCount[i], r, open > 0 ? r / open : 0.0, u,
                    open > 0 ? u / open : 0.0);
    }
    std::printf("XML view: setPlainText with colouring   %8.0f ms\n", show);
    for (int i = 0; i < n; ++i) {
        const double r = FbBench::median(codeReplace[i]);
        const double u = FbBench::median(codeUndo[i]);
        std::printf("  replace all %-6s (%7d matches)  %8.0f ms = %.2f x setPlainText; undo "
                    "%6.0f ms = %.2f x setPlainText\n",
                    cases[i].name, codeCount[i], r, show > 0 ? r / show : 0.0, u,
                    show > 0 ? u / show : 0.0);
    }
    return 0;
}
