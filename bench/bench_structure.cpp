// Speed of the structure edits of the text page on a big book.
//
//     bench_structure [BOOK.fb2 [ROUNDS]]   (default /tmp/big.fb2, built by
//                                            python3 ../shared/tools/make-big-book.py /tmp/big.fb2)
//
// Two edits, each followed by undo and redo, every step timed until the engine has laid
// the page out again:
//  - "Create section" over three chapters in the middle of the body;
//  - "Remove section" of one chapter inside a part that holds all chapters and a paragraph
//    (made first, untimed).
// The page wraps and dissolves blocks where they stand. The reference does the same
// edits by replacing the enclosing element with an edited copy (clone, change the copy,
// swap, one replace command), which makes the engine lay out the whole copy anew.
// Medians over ROUNDS (default 2) and the ratio page / reference are printed.

#include "benchsupport.h"
#include "fbresources.h"
#include "fbtextcommands.h"
#include "fbtextelement.h"
#include "fbtextpage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QUndoStack>
#include <QWebElementCollection>
#include <QWebFrame>
#include <QWebView>

#include <cstdio>
#include <functional>

namespace {

// Runs one step and waits for the layout it causes.
double timed(FbTextPage *page, const std::function<void()> &step)
{
    QElapsedTimer clock;
    clock.start();
    step();
    page->mainFrame()->evaluateJavaScript(QStringLiteral("document.body.offsetHeight"));
    return FbBench::msSince(clock);
}

bool load(QWebView &view, FbTextPage *page, const QString &path)
{
    QFile *file = FbBench::openBook(path);
    if (!file || FbBench::timeUntil(page, &QWebPage::loadFinished, [&] { page->read(file); }) < 0)
        return false;
    view.repaint();
    return true;
}

// Selects from the start of chapter `from` to the start of chapter `to` of the body.
void selectChapters(FbTextPage *page, int from, int to)
{
    page->mainFrame()->evaluateJavaScript(
            QStringLiteral("var s = document.querySelectorAll('fb\\\\:body > fb\\\\:section');"
                           "var r = document.createRange(); r.setStart(s[%1], 0);"
                           "r.setEnd(s[%2], 0); getSelection().removeAllRanges();"
                           "getSelection().addRange(r);")
                    .arg(from)
                    .arg(to));
}

// The caret into the first paragraph of chapter `n` of the part made by the wrap.
void caretInChapter(FbTextPage *page, int n)
{
    page->mainFrame()->evaluateJavaScript(
            QStringLiteral("var s = document.querySelectorAll('fb\\\\:body > fb\\\\:section > "
                           "fb\\\\:section')[%1].querySelector('p');"
                           "var r = document.createRange(); r.setStart(s.firstChild || s, 0);"
                           "getSelection().removeAllRanges(); getSelection().addRange(r);")
                    .arg(n));
}

struct Steps
{
    QVector<double> edit, undo, redo;
};

void undoRedo(FbTextPage *page, Steps &steps)
{
    steps.undo << timed(page, [page] { page->undoStack()->undo(); });
    steps.redo << timed(page, [page] { page->undoStack()->redo(); });
}

// The reference: replace `owner` by a copy changed by `change`.
void replaceByCopy(FbTextPage *page, FbTextElement owner,
                   const std::function<void(FbTextElement &)> &change, const QString &text)
{
    FbTextElement copy = owner.clone();
    owner.appendOutside(copy);
    owner.takeFromDocument();
    change(copy);
    page->push(new FbReplaceCmd(owner, copy), text);
}

void print(const char *name, const Steps &page, const Steps &reference)
{
    const double ops[3][2] = {{FbBench::median(page.edit), FbBench::median(reference.edit)},
                              {FbBench::median(page.undo), FbBench::median(reference.undo)},
                              {FbBench::median(page.redo), FbBench::median(reference.redo)}};
    const char *labels[3] = {"edit", "undo", "redo"};
    for (int i = 0; i < 3; ++i)
        std::printf("%-16s %-5s  page %8.1f ms   copy reference %8.1f ms   ratio %.3f\n", name,
                    labels[i], ops[i][0], ops[i][1], ops[i][1] > 0 ? ops[i][0] / ops[i][1] : 0.0);
}

} // namespace

int main(int argc, char *argv[])
{
    FbBench::useOffscreen();
    QApplication app(argc, argv);
    const QString path = FbBench::bookArgument(argc, argv);
    const int rounds = FbBench::roundsArgument(argc, argv, 2);
    if (path.isEmpty())
        return 1;

    Steps wrap, wrapRef, dissolve, dissolveRef;
    int chapters = 0;
    for (int round = 0; round < rounds; ++round) {
        for (bool reference : {false, true}) {
            QWebView view;
            auto page = new FbTextPage(&view);
            view.setPage(page);
            view.resize(1000, 800);
            view.show();
            if (!load(view, page, path)) {
                std::fprintf(stderr, "The book did not load.\n");
                return 1;
            }
            chapters = page->doc().findAll(QStringLiteral("fb\\:body > fb\\:section")).count();
            if (chapters < 3) {
                std::fprintf(stderr, "The book has fewer than three chapters.\n");
                return 1;
            }
            FbTextElement body = page->doc().findFirst(QStringLiteral("fb\\:body"));
            const int middle = chapters / 2 - 1;
            selectChapters(page, middle, middle + 2);
            if (!reference) {
                wrap.edit << timed(page, [page] { page->createSection(); });
                undoRedo(page, wrap);
            } else {
                const int first = body.findFirst(QStringLiteral("fb\\:section")).index();
                const QString range
                        = QStringLiteral("%1,%2").arg(first + middle).arg(first + middle + 2);
                wrapRef.edit << timed(page, [&] {
                    replaceByCopy(
                            page, body,
                            [&](FbTextElement &copy) {
                                copy.evaluateJavaScript(
                                        readScript(QStringLiteral("section_new.js"))
                                        + QStringLiteral(";f(this,'fb:section',%1)").arg(range));
                            },
                            QStringLiteral("Create <section>"));
                });
                undoRedo(page, wrapRef);
            }
            page->undoStack()->undo();

            // A part holding every chapter, then one chapter in it dissolved.
            selectChapters(page, 0, chapters - 1);
            page->createSection();
            // Dissolving a chapter among chapters would put text beside sections, which
            // the page refuses in a valid book; a paragraph after the chapters makes the
            // part one that is not valid already, so the edit is done and timed.
            page->appendText(page->doc().findFirst(QStringLiteral("fb\\:body > fb\\:section")));
            caretInChapter(page, chapters / 2);
            if (!reference) {
                dissolve.edit << timed(page, [page] { page->deleteSection(); });
                undoRedo(page, dissolve);
                continue;
            }
            FbTextElement part = page->doc().findFirst(QStringLiteral("fb\\:body > fb\\:section"));
            const int n = chapters / 2;
            dissolveRef.edit << timed(page, [&] {
                replaceByCopy(
                        page, part,
                        [n](FbTextElement &copy) {
                            FbTextElement inner = copy.child(n);
                            inner.setOuterXml(inner.toInnerXml());
                        },
                        QStringLiteral("Remove section"));
            });
            undoRedo(page, dissolveRef);
        }
    }

    std::printf("book: %s (%.1f MB, %d chapters), %d rounds, medians\n", qPrintable(path),
                QFileInfo(path).size() / 1048576.0, chapters, rounds);
    print("create section", wrap, wrapRef);
    print("remove section", dissolve, dissolveRef);
    return 0;
}
