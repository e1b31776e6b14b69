// Spell checking on a big book, in one run.
//
//     bench_spell [BOOK.fb2 [ROUNDS]]   (default /tmp/big.fb2, built by
//                                        python3 ../shared/tools/make-big-book.py /tmp/big.fb2)
//
// Keystrokes into a paragraph in the middle of the book with checking off and on, in
// alternating blocks of 100 (ROUNDS blocks of each, default 3): median and 95th
// percentile. Marking the visible screen after a jump to a place in the middle of the
// book (20 jumps): median and maximum. "Next Misspelling" from the start of the book with
// every misspelled word of it ignored, so that it walks the whole book (to the end, then
// from the start up to the caret) before it says "No misspellings", next to the time
// the book took to open. Filling the XML view with the book, checking off and on.

#include "benchsupport.h"
#include "benchviews.h"
#include "fbcodeedit.h"
#include "fbspelloverlay.h"
#include "fbspellsession.h"
#include "fbtextedit.h"
#include "fbtextelement.h"
#include "fbtextpage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QWebElementCollection>
#include <QWebFrame>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Settings and word lists of this run only.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(config.path()));
    FbBench::useOffscreen();
    QApplication app(argc, argv);
    app.setOrganizationName(QStringLiteral("Tarnwell"));
    app.setApplicationName(QStringLiteral("Quillfold"));
    const QString path = FbBench::bookArgument(argc, argv);
    const int rounds = FbBench::roundsArgument(argc, argv, 3);
    if (path.isEmpty())
        return 1;

    FbBench::Views views;
    FbTextEdit *edit = views.edit;
    auto *session = new FbSpellSession(edit, views.code);
    const double openMs = FbBench::readBook(edit, path);
    QTest::qWait(300);
    if (openMs < 0 || session->language().isEmpty()) {
        std::fprintf(stderr, "The book did not load, or no dictionary for its language.\n");
        return 1;
    }

    // Jumps: the marks of the screen at 20 places around the middle of the book.
    QWebFrame *frame = edit->page()->mainFrame();
    const int height = frame->contentsSize().height();
    QVector<double> jumps;
    int marks = 0;
    for (int i = 0; i < 20; ++i) {
        frame->setScrollPosition(QPoint(0, height / 2 + (i - 10) * height / 200));
        QCoreApplication::processEvents();
        QElapsedTimer clock;
        clock.start();
        session->markVisible();
        jumps << FbBench::msSince(clock);
        marks += session->overlay()->marks().size();
    }

    // Typing with checking off and on.
    const QWebElementCollection paragraphs = edit->body().findAll(QStringLiteral("fb\\:section p"));
    QWebElement middle = paragraphs.at(paragraphs.count() / 2);
    edit->setFocus();
    FbBench::caretAtEnd(edit, middle);
    QTest::qWait(300);
    QVector<double> off;
    QVector<double> on;
    for (int round = 0; round < rounds; ++round) {
        session->setEnabled(false);
        off += FbBench::typeKeys(edit, 100);
        session->setEnabled(true);
        session->markVisible();
        on += FbBench::typeKeys(edit, 100);
    }

    // The whole book without a misspelling in it.
    const QVector<FbSpellWord> wrong = session->misspellings(edit->body().toPlainText());
    QSet<QString> words;
    for (const FbSpellWord &word : wrong)
        words.insert(word.word);
    for (const QString &word : qAsConst(words))
        session->ignoreAll(word);
    frame->evaluateJavaScript(QStringLiteral("document.getSelection().collapse(document.body, 0)"));
    QElapsedTimer clock;
    clock.start();
    const bool found = session->nextMisspelling();
    const double walkMs = FbBench::msSince(clock);

    // The XML view filled with the book, its highlighter marking with checking off and on.
    QString xml;
    int anchor = 0;
    int focus = 0;
    edit->save(&xml, anchor, focus);
    QVector<double> xmlOff;
    QVector<double> xmlOn;
    for (int round = 0; round < 2; ++round) {
        for (bool enabled : {false, true}) {
            session->setEnabled(enabled);
            views.code->clear();
            QElapsedTimer fill;
            fill.start();
            views.code->setPlainText(xml);
            (enabled ? xmlOn : xmlOff) << FbBench::msSince(fill);
        }
    }
    session->setEnabled(true);

    std::printf("book: %s (%.1f MB, %d paragraphs), dictionary %s\n", qPrintable(path),
                QFileInfo(path).size() / 1048576.0, paragraphs.count(),
                qPrintable(session->language()));
    const double offP95 = FbBench::percentile(off, 0.95);
    const double onP95 = FbBench::percentile(on, 0.95);
    std::printf("keystroke, checking off: median %.2f ms, p95 %.2f ms (%d keys)\n",
                FbBench::median(off), offP95, int(off.size()));
    std::printf("keystroke, checking on:  median %.2f ms, p95 %.2f ms (goal <= 16); "
                "p95 ratio on/off %.2f (goal <= 1.2)\n",
                FbBench::median(on), onP95, offP95 > 0 ? onP95 / offP95 : 0.0);
    std::printf("marking the screen after a jump: median %.1f ms, max %.1f ms (goal <= 50), "
                "%d marks in 20 screens\n",
                FbBench::median(jumps), FbBench::percentile(jumps, 1.0), marks);
    std::printf("XML view filled and highlighted: checking off %.0f ms, on %.0f ms; ratio %.2f\n",
                FbBench::median(xmlOff), FbBench::median(xmlOn),
                FbBench::median(xmlOff) > 0 ? FbBench::median(xmlOn) / FbBench::median(xmlOff)
                                            : 0.0);
    std::printf("Next Misspelling over the whole book (%d distinct words ignored first): "
                "%.0f ms%s, open %.0f ms; ratio %.2f (goal <= 1.0)\n",
                int(words.size()), walkMs, found ? " [found one]" : "", openMs,
                openMs > 0 ? walkMs / openMs : 0.0);
    return 0;
}
