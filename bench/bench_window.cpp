// Typing speed in a whole program window on a big book, with and without the side panels.
//
//     bench_window [BOOK.fb2 [KEYS]]   (default /tmp/big.fb2, built by
//                                       python3 ../shared/tools/make-big-book.py /tmp/big.fb2)
//
// The book is opened in a main window as the program opens it, so every action of the
// window is bound and follows the caret. KEYS keystrokes (default 300) are typed into a
// paragraph in the middle of the book twice: with the Contents, Pictures and Footnotes
// panels open, and again after closing them. Each keystroke is timed until the page has
// handled it. Then the panels are opened again and the time the contents panel needs
// for its deferred refresh after the typing is measured.

#include "benchsupport.h"
#include "benchviews.h"
#include "fbactions.h"
#include "fbmaindock.h"
#include "fbmainwindow.h"
#include "fbtextedit.h"
#include "fbtextelement.h"
#include "fbtextpage.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QWebElementCollection>
#include <QWebFrame>
#include <QWebPage>

#include <cstdio>

namespace {

// Puts the caret at the end of the paragraph and types `count` characters, one by one.
QVector<double> type(FbTextEdit *edit, const QWebElement &paragraph, int count)
{
    edit->setFocus();
    FbBench::caretAtEnd(edit, paragraph);
    QTest::qWait(300);
    return FbBench::typeKeys(edit, count);
}

void setPanels(FbTextEdit *edit, bool open)
{
    for (int key : {actContents, actPictures, actFootnotes}) {
        QAction *action = edit->act(key);
        if (action && action->isChecked() != open)
            action->trigger();
    }
    QTest::qWait(1500); // the contents panel's first fill
}

void report(const char *label, const QVector<double> &times)
{
    std::printf("%-22s median %.2f ms, p95 %.2f ms, max %.2f ms\n", label, FbBench::median(times),
                FbBench::percentile(times, 0.95), FbBench::percentile(times, 1.0));
}

} // namespace

int main(int argc, char *argv[])
{
    FbBench::useOffscreen();
    QApplication app(argc, argv);
    const QString path = FbBench::bookArgument(argc, argv);
    const int keys = FbBench::roundsArgument(argc, argv, 300);
    if (path.isEmpty())
        return 1;

    QElapsedTimer clock;
    clock.start();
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
    const double openMs = FbBench::msSince(clock);
    const QWebElementCollection paragraphs = edit->body().findAll(QStringLiteral("fb\\:section p"));
    std::printf("book: %s (%.1f MB, %d paragraphs), opened in a window in %.0f ms\n",
                qPrintable(path), QFileInfo(path).size() / 1048576.0, paragraphs.count(), openMs);

    setPanels(edit, true);
    const QVector<double> withPanels = type(edit, paragraphs.at(paragraphs.count() / 2), keys);
    setPanels(edit, false);
    const QVector<double> without = type(edit, paragraphs.at(paragraphs.count() / 3), keys);

    // The contents panel refreshes 1000 ms after the last change; time that refresh (the
    // tree's update and the caret follow-up) as its timer would run it.
    setPanels(edit, true);
    type(edit, paragraphs.at(paragraphs.count() / 4), 1);
    double refreshMs = -1;
    for (QAbstractItemView *tree : window->findChildren<QAbstractItemView *>()) {
        if (tree->metaObject()->className() != QByteArray("FbTreeView"))
            continue;
        QElapsedTimer refresh;
        refresh.start();
        QMetaObject::invokeMethod(tree, "updateTree", Qt::DirectConnection);
        refreshMs = FbBench::msSince(refresh);
    }

    report("keystroke, panels open", withPanels);
    report("keystroke, no panels", without);
    std::printf("ratio of medians, panels open / no panels: %.2f (goal <= 8 ms either way)\n",
                FbBench::median(without) > 0
                        ? FbBench::median(withPanels) / FbBench::median(without)
                        : 0.0);
    if (refreshMs >= 0)
        std::printf("contents panel refresh after typing: %.1f ms (goal <= 50)\n", refreshMs);
    else
        std::printf("contents panel refresh after typing: no pending refresh found\n");
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    delete window;
    return 0;
}
