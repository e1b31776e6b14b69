// Saving a big book from the XML view of a program window, as the window's Save does: the
// check that the text is well-formed, then the save itself, until the file is in place.
//
//     bench_xmlsave [BOOK.fb2 [ROUNDS]]   (default /tmp/big.fb2, built by
//                                          python3 ../shared/tools/make-big-book.py /tmp/big.fb2)
//
// The book is opened in a main window and shown in the XML view, where one character is
// typed so that the text is the user's. Each round (default 3) times the check and the
// save with a 5 ms timer measuring its own lateness: the longest freeze of the window
// (goal: 250 ms or less), next to the time of the whole save.

#include "benchsupport.h"
#include "benchviews.h"
#include "fbcodeedit.h"
#include "fbmaindock.h"
#include "fbmainwindow.h"
#include "fbtextedit.h"
#include "fbtextelement.h"
#include "fbtextpage.h"

#include <QApplication>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

int main(int argc, char *argv[])
{
    FbBench::useOffscreen();
    QApplication app(argc, argv);
    const QString path = FbBench::bookArgument(argc, argv);
    const int rounds = FbBench::roundsArgument(argc, argv, 3);
    if (path.isEmpty())
        return 1;

    auto *window = new FbMainWindow(path);
    window->resize(1200, 900);
    window->show();
    auto *dock = window->findChild<FbMainDock *>();
    FbTextEdit *edit = dock ? dock->textEdit() : nullptr;
    if (!edit) {
        std::fprintf(stderr, "The window has no text view.\n");
        return 1;
    }
    QSignalSpy loaded(edit, &QWebView::loadFinished);
    while (edit->body().findAll(QStringLiteral("fb\\:section p")).count() < 10) {
        if (!loaded.wait(60000)) {
            std::fprintf(stderr, "The book did not load.\n");
            return 1;
        }
    }
    dock->switchMode(FbMainDock::ModeXml);
    FbCodeEdit *code = dock->codeEdit();
    QTest::qWait(200);
    QTextCursor cursor = code->textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("\n"));
    std::printf("book: %s (%.1f MB) in the XML view, %d characters\n", qPrintable(path),
                QFileInfo(path).size() / 1048576.0, code->document()->characterCount());

    QTemporaryDir dir;
    QVector<double> freezes;
    QVector<double> times;
    for (int i = 0; i < rounds; ++i) {
        const QString out = dir.filePath(QStringLiteral("saved%1.fb2").arg(i));
        QSignalSpy finished(dock, &FbMainDock::saveFinished);
        FbBench::FreezeMeter meter;
        meter.start();
        QString reason;
        bool ok = dock->confirmSave() && dock->startSave(out, QString(), &reason);
        if (ok && finished.isEmpty())
            ok = finished.wait(120000);
        const double ms = meter.elapsedMs();
        const double freeze = meter.stop();
        if (!ok || finished.isEmpty() || !finished.first().at(0).toBool()) {
            std::fprintf(stderr, "The save failed: %s\n", qPrintable(reason));
            return 1;
        }
        freezes.append(freeze);
        times.append(ms);
        std::printf("round %d: saved %.1f MB in %.0f ms, longest freeze %.0f ms\n", i + 1,
                    QFileInfo(out).size() / 1048576.0, ms, freeze);
    }
    std::printf("median: save %.0f ms, longest freeze %.0f ms (goal <= 250 ms)\n",
                FbBench::median(times), FbBench::median(freezes));
    delete window;
    return 0;
}
