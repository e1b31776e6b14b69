// The cost of the side panels that follow the text while the user types, on a big book.
//
//     bench_panels [BOOK.fb2 [ROUNDS]]   (default /tmp/big.fb2)
//
// Typing: 300 keystrokes into a paragraph in the middle of the book with no panel, then
// with the Footnotes panel open (it looks at the page's links at most once a second and
// rebuilds its list only when they changed), alternately ROUNDS times (default 3); the
// medians of the keystroke times are compared. Also the time of one look at the links
// and of one rebuild of the list.

#include "benchsupport.h"
#include "benchviews.h"
#include "fbnoteswidget.h"
#include "fbresources.h"
#include "fbtextedit.h"
#include "fbtextelement.h"
#include "fbtextpage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWebElementCollection>
#include <QWebFrame>
#include <QWebPage>

#include <cstdio>
#include <memory>

int main(int argc, char *argv[])
{
    FbBench::useOffscreen();
    QApplication app(argc, argv);
    const QString path = FbBench::bookArgument(argc, argv);
    const int rounds = FbBench::roundsArgument(argc, argv, 3);
    if (path.isEmpty())
        return 1;

    FbBench::Views views;
    FbTextEdit *edit = views.edit;
    if (FbBench::readBook(edit, path) < 0) {
        std::fprintf(stderr, "The book did not load.\n");
        return 1;
    }
    QTest::qWait(300);
    const QWebElementCollection paragraphs = edit->body().findAll(QStringLiteral("fb\\:section p"));
    if (paragraphs.count() == 0) {
        std::fprintf(stderr, "The book has no paragraph.\n");
        return 1;
    }
    QWebElement middle = paragraphs.at(paragraphs.count() / 2);
    edit->setFocus();

    QVector<double> plain;
    QVector<double> panel;
    int looks = 0;
    for (int round = 0; round < rounds; ++round) {
        FbBench::caretAtEnd(edit, middle);
        QTest::qWait(300);
        plain += FbBench::typeKeys(edit, 300);
        QTest::qWait(1200);

        std::unique_ptr<FbNotesWidget> notes(new FbNotesWidget(edit));
        QTimer *refresh = notes->findChild<QTimer *>(QStringLiteral("linksRefresh"));
        QSignalSpy looked(refresh, &QTimer::timeout);
        FbBench::caretAtEnd(edit, middle);
        QTest::qWait(300);
        panel += FbBench::typeKeys(edit, 300);
        QTest::qWait(1200);
        looks += looked.count();
    }

    // One look at the links and one rebuild of the list, each the median of 5.
    const QString script = readScript(QStringLiteral("links_key.js"));
    QVector<double> lookTimes;
    QVector<double> rebuildTimes;
    FbNotesWidget notes(edit);
    int links = 0;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer clock;
        clock.start();
        const QString key = edit->page()->mainFrame()->evaluateJavaScript(script).toString();
        lookTimes << FbBench::msSince(clock);
        links = key.section(QChar(2), 0, 0).toInt();
        clock.start();
        notes.loadFinished();
        rebuildTimes << FbBench::msSince(clock);
    }

    const double without = FbBench::median(plain);
    const double with = FbBench::median(panel);
    std::printf("book: %s (%.1f MB, %d paragraphs, %d links), %d rounds\n", qPrintable(path),
                QFileInfo(path).size() / 1048576.0, paragraphs.count(), links, rounds);
    std::printf("keystroke without panels: median %.2f ms, p95 %.2f ms\n", without,
                FbBench::percentile(plain, 0.95));
    std::printf("keystroke with the Footnotes panel: median %.2f ms, p95 %.2f ms, max %.2f ms;"
                " ratio of medians %.2f; %d looks at the links while typing\n",
                with, FbBench::percentile(panel, 0.95), FbBench::percentile(panel, 1.0),
                without > 0 ? with / without : 0.0, looks);
    std::printf("one look at the links %.1f ms (%.1f keystrokes), one rebuild of the list "
                "%.1f ms (medians)\n",
                FbBench::median(lookTimes),
                without > 0 ? FbBench::median(lookTimes) / without : 0.0,
                FbBench::median(rebuildTimes));
    return 0;
}
