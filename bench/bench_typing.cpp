// Opening and typing speed of the text view on a big book.
//
//     bench_typing [BOOK.fb2 [ROUNDS]]   (default /tmp/big.fb2, built by
//                                         python3 ../shared/tools/make-big-book.py /tmp/big.fb2)
//
// Opening: the time from read() to the page's loadFinished, next to the time the web
// engine alone needs to load the same editing markup with setHtml (the floor: same
// markup, size, style sheet and pictures). Both are measured ROUNDS times (default 3),
// alternately, each time in a new view as when a book opens in a new window, and the
// medians are compared, since a shared machine makes single figures noisy. Typing: 300 keystrokes
// into a paragraph in the middle of the book, each timed until the page has handled the change;
// median and 95th percentile; then 300 Backspaces the same way, watched for note references,
// and 300 unwatched.

#include "benchsupport.h"
#include "benchviews.h"
#include "fbnetworkaccessmanager.h"
#include "fbreadthread.h"
#include "fbstore.h"
#include "fbtextedit.h"
#include "fbtextelement.h"
#include "fbtextpage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLayout>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTest>
#include <QWebElementCollection>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>

#include <cstdio>

namespace {

struct Open
{
    double totalMs = -1;
    double readerMs = 0;
    QString markup;
};

// One open of the book in the view: read() until loadFinished.
Open openBook(FbTextEdit *edit, const QString &path)
{
    Open result;
    QFile *file = FbBench::openBook(path);
    if (!file)
        return result;
    QElapsedTimer clock;
    result.totalMs = FbBench::timeUntil(edit->page(), &QWebPage::loadFinished, [&] {
        clock.start();
        edit->page()->read(file);
        // The reader runs for a long time on a big book; it is still busy when this
        // connection is made. The markup is kept for the floor.
        if (FbReadThread *reader = edit->page()->findChild<FbReadThread *>()) {
            QObject::connect(
                    reader, &FbReadThread::html, reader,
                    [&](const QString &html) {
                        result.readerMs = FbBench::msSince(clock);
                        result.markup = html;
                    },
                    Qt::DirectConnection);
        }
    });
    QTest::qWait(300);
    return result;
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

    QVector<double> opens;
    QVector<double> readers;
    QVector<double> floors;
    QScopedPointer<FbBench::Views> window;
    for (int round = 0; round < rounds; ++round) {
        window.reset(new FbBench::Views);
        const Open open = openBook(window->edit, path);
        if (open.totalMs < 0 || open.markup.isEmpty()) {
            std::fprintf(stderr, "The book did not load.\n");
            return 1;
        }
        opens << open.totalMs;
        readers << open.readerMs;
        floors << FbBench::loadPlain(window->edit, open.markup);
        std::printf("round %d: open %.0f ms (reader %.0f ms), floor %.0f ms\n", round + 1,
                    opens.last(), readers.last(), floors.last());
        if (round + 1 < rounds)
            window.reset();
        QTest::qWait(200);
    }
    FbTextEdit *edit = window->edit;

    // Typing: the caret at the end of a paragraph in the middle of the book.
    const QWebElementCollection paragraphs = edit->body().findAll(QStringLiteral("fb\\:section p"));
    if (paragraphs.count() == 0) {
        std::fprintf(stderr, "The book has no paragraph.\n");
        return 1;
    }
    QWebElement middle = paragraphs.at(paragraphs.count() / 2);
    edit->setFocus();
    FbBench::caretAtEnd(edit, middle);
    QTest::qWait(300);

    const QString text = QStringLiteral("The quick brown fox jumps over the lazy dog. ");
    QSignalSpy changes(edit->page(), &QWebPage::contentsChanged);
    const QVector<double> times = FbBench::typeKeys(edit, 300);
    const bool typed = middle.toPlainText().contains(text.left(20));
    const int typingChanges = changes.count();
    // Deleting what was typed (and as much again), one Backspace at a time: watched for
    // the note references each one may take out, and then, for comparison, unwatched.
    FbBench::typeKeys(edit, 300);
    const auto backspaces = [edit]() {
        QVector<double> result;
        QElapsedTimer clock;
        for (int i = 0; i < 300; ++i) {
            clock.restart();
            QTest::keyClick(edit, Qt::Key_Backspace);
            QCoreApplication::processEvents();
            result << FbBench::msSince(clock);
        }
        return result;
    };
    const QVector<double> deletes = backspaces();
    edit->page()->setNoteQuestion(nullptr);
    const QVector<double> unwatched = backspaces();

    const double open = FbBench::median(opens);
    const double floor = FbBench::median(floors);
    std::printf("book: %s (%.1f MB, %d paragraphs), %d rounds\n", qPrintable(path),
                QFileInfo(path).size() / 1048576.0, paragraphs.count(), rounds);
    std::printf("open: read() to loadFinished %.0f ms (reader %.0f ms), setHtml of the same "
                "markup %.0f ms (medians); ratio %.2f (goal <= 1.30)\n",
                open, FbBench::median(readers), floor, floor > 0 ? open / floor : 0.0);
    std::printf("keystroke: median %.2f ms (goal <= 8), p95 %.2f ms (goal <= 16), max %.2f ms%s\n",
                FbBench::median(times), FbBench::percentile(times, 0.95),
                FbBench::percentile(times, 1.0),
                typed ? "" : "  [the typed text did not arrive in the paragraph]");
    std::printf("           %d change notifications handled by the page while typing\n",
                typingChanges);
    std::printf("backspace: median %.2f ms, p95 %.2f ms; unwatched median %.2f ms, p95 %.2f ms; "
                "median ratio %.2f\n",
                FbBench::median(deletes), FbBench::percentile(deletes, 0.95),
                FbBench::median(unwatched), FbBench::percentile(unwatched, 0.95),
                FbBench::median(unwatched) > 0
                        ? FbBench::median(deletes) / FbBench::median(unwatched)
                        : 0.0);
    return 0;
}
