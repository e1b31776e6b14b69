#ifndef BENCHVIEWS_H
#define BENCHVIEWS_H

#include <QMainWindow>
#include <QVector>

class FbCodeEdit;
class FbTextEdit;
class FbTextFrame;
class QStackedWidget;
class QWebElement;

// The editing views of a document window, shown on the benchmark's screen, for the
// benchmarks that measure the views themselves.
namespace FbBench {

// A text view in its frame and, below it in a stack as in a document window, an XML view.
struct Views
{
    QMainWindow window;
    QStackedWidget *stack;
    FbTextFrame *frame;
    FbTextEdit *edit;
    FbCodeEdit *code;

    Views();
    void showText();
    void showXml();
};

// Scrolls to the element and puts a collapsed caret at the end of its text.
void caretAtEnd(FbTextEdit *edit, QWebElement element);

// Opens the book at `path` in the view: the milliseconds from read() to the page's
// loadFinished, or -1 when the file cannot be opened or the book did not load.
double readBook(FbTextEdit *edit, const QString &path);

// Types `count` characters of a sentence into the view one by one; the time of each
// keystroke until the page has handled it.
QVector<double> typeKeys(FbTextEdit *edit, int count);

// The web engine alone loading the markup with setHtml, in a view of the same size with
// the same style sheet and pictures: the floor of an open. Milliseconds, or -1.
double loadPlain(FbTextEdit *edit, const QString &markup);

} // namespace FbBench

#endif // BENCHVIEWS_H
