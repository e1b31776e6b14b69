// Refreshing the contents tree of a big book.
//
//     bench_tree [BOOK.fb2 [ROUNDS]]   (default /tmp/big.fb2, built by
//                                       python3 ../shared/tools/make-big-book.py /tmp/big.fb2)
//
// Full refresh: a new model over the open book and its first update(), which makes every
// row. Keystroke: one character typed into a paragraph in the middle of the book (and,
// separately, into a title, which changes the texts of two rows), then the update() that
// the panel runs after it; only the update is timed. Each is measured ROUNDS times
// (default 5 for the full refresh, 10 times as many keystrokes); medians are reported
// against the goal of 50 ms for the refresh after a keystroke.

#include "benchsupport.h"
#include "benchviews.h"
#include "fbtextedit.h"
#include "fbtextpage.h"
#include "fbtreemodel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLayout>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTest>
#include <QWebElementCollection>
#include <QWebFrame>

#include <cstdio>

namespace {

int rows(const QAbstractItemModel &model, const QModelIndex &parent = QModelIndex())
{
    int count = model.rowCount(parent);
    for (int row = 0; row < model.rowCount(parent); ++row)
        count += rows(model, model.index(row, 0, parent));
    return count;
}

// Types one character at a time into the element and times the refresh after each.
QVector<double> typeAndRefresh(FbTextEdit *edit, FbTreeModel &model, const QWebElement &element,
                               int count, int *changedRows)
{
    FbBench::caretAtEnd(edit, element);
    QTest::qWait(100);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QVector<double> times;
    for (int i = 0; i < count; ++i) {
        QTest::keyClicks(edit, QStringLiteral("x"));
        QCoreApplication::processEvents();
        QElapsedTimer clock;
        clock.start();
        model.update();
        times << FbBench::msSince(clock);
    }
    *changedRows = count ? int(changed.count()) / count : 0;
    return times;
}

} // namespace

int main(int argc, char *argv[])
{
    FbBench::useOffscreen();
    QApplication app(argc, argv);
    const QString path = FbBench::bookArgument(argc, argv);
    const int rounds = FbBench::roundsArgument(argc, argv, 5);
    if (path.isEmpty())
        return 1;

    FbBench::Views views;
    FbTextEdit *edit = views.edit;
    if (FbBench::readBook(edit, path) < 0) {
        std::fprintf(stderr, "The book did not load.\n");
        return 1;
    }
    QTest::qWait(300);
    edit->setFocus();

    QVector<double> full;
    int total = 0;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        FbTreeModel model(edit);
        model.update();
        full << FbBench::msSince(clock);
        total = rows(model);
    }

    const QWebElementCollection paragraphs
            = edit->body().findAll(QStringLiteral("fb\\:section > p"));
    if (paragraphs.count() == 0) {
        std::fprintf(stderr, "The book has no section paragraph.\n");
        return 1;
    }
    // A book without titles gets one, in the middle section, so there is a title to type in.
    QWebElementCollection titles = edit->body().findAll(QStringLiteral("fb\\:title > p"));
    if (titles.count() == 0) {
        const QWebElementCollection sections = edit->body().findAll(QStringLiteral("fb\\:section"));
        edit->page()->appendTitle(sections.at(sections.count() / 2));
        titles = edit->body().findAll(QStringLiteral("fb\\:title > p"));
    }
    FbTreeModel model(edit);
    model.update();
    int textChanged = 0;
    int titleChanged = 0;
    const QVector<double> text = typeAndRefresh(edit, model, paragraphs.at(paragraphs.count() / 2),
                                                rounds * 10, &textChanged);
    const QVector<double> title = typeAndRefresh(edit, model, titles.at(titles.count() / 2),
                                                 rounds * 10, &titleChanged);

    const double goal = 50;
    std::printf("book: %s (%.1f MB, %d paragraphs, %d rows in the tree)\n", qPrintable(path),
                QFileInfo(path).size() / 1048576.0, paragraphs.count(), total);
    std::printf("full refresh (new model + update): median %.1f ms over %d rounds\n",
                FbBench::median(full), rounds);
    std::printf("refresh after a keystroke in a paragraph: median %.2f ms, p95 %.2f ms, max %.2f "
                "ms; median / goal %.0f ms = %.2f (%d rows changed)\n",
                FbBench::median(text), FbBench::percentile(text, 0.95),
                FbBench::percentile(text, 1.0), goal, FbBench::median(text) / goal, textChanged);
    std::printf("refresh after a keystroke in a title: median %.2f ms, p95 %.2f ms, max %.2f ms; "
                "median / goal %.0f ms = %.2f (%d rows changed)\n",
                FbBench::median(title), FbBench::percentile(title, 0.95),
                FbBench::percentile(title, 1.0), goal, FbBench::median(title) / goal, titleChanged);
    return 0;
}
