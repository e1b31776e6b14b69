#ifndef FBRESAVE_H
#define FBRESAVE_H

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

class FbMarkupWalk;
class FbStore;
class QWebView;

// The batch command --resave IN OUT: reads a book and writes it as FB2, byte for byte
// as opening it in a window and saving it does, without a window.
//
// The reader's markup is written straight from the markup (FbMarkupWalk) when the page
// the web engine would build from it is known to be that markup; any other book is
// loaded into a text page first and saved from it, as the window does. The environment
// variable QUILLFOLD_RESAVE_PAGE makes every book take the page's way, and
// QUILLFOLD_RESAVE_TIMES prints the time of each step on standard error.
class FbResave : public QObject
{
    Q_OBJECT

public:
    FbResave(const QString &input, const QString &output, const QString &encoding);
    ~FbResave() override;

    // With `force`, characters a comment cannot hold in the chosen encoding are written
    // as references (literal text there) instead of refusing the book.
    void setForce(bool force) { m_force = force; }
    // Reads the book from these bytes instead of the file `input`, which then only names
    // it in messages (an entry of an archive, say). Call before run().
    void setInputBytes(const QByteArray &book);
    // Writes the FB2 bytes into `book` instead of the file `output`. Call before run().
    void setOutputBytes(QByteArray *book) { m_outputBytes = book; }

    // Problems go to `sink` (a warning, or an error the run fails with; the text without
    // the book's name) instead of being printed on standard error.
    using MessageSink = std::function<void(bool warning, const QString &text)>;
    void setMessageSink(const MessageSink &sink) { m_sink = sink; }
    // A book that needs a page is then not written: run() returns NeedsPage. Such a
    // run builds no page and no widget, and may run on any thread.
    void setWithoutPage(bool withoutPage) { m_withoutPage = withoutPage; }
    static constexpr int NeedsPage = -2;

    // Reads, converts and writes; the exit status (problems are printed).
    int run();

    // A step on the loaded page before it is written (the clean-up): every book then
    // takes the page's way. The step returns -1 to have the page written, or the exit
    // status to end with, writing nothing.
    using PageStep = std::function<int(QWebView *view)>;
    void setPageStep(PageStep step) { m_step = std::move(step); }

public slots:
    // The reader's result (connected by signature by the reader).
    void html(const QString &html, FbStore *store);

signals:
    // The reader's problems, with row, column and message.
    void warning(int row, int col, const QString &msg);
    void error(int row, int col, const QString &msg);
    void fatal(int row, int col, const QString &msg);

private:
    bool read();
    // Loads the markup into a page of `view`, which takes the store.
    bool loadPage(QWebView *view);
    // Writes the page of `view`, or else the markup through `walk`: the exit status, or
    // notPlain (nothing written) when the walk finds the markup not plain.
    static constexpr int notPlain = -1;
    int write(QWebView *view, const FbMarkupWalk *walk);
    int writeBytes(QWebView *view, const FbMarkupWalk *walk);
    void mark(const char *phase);
    // A problem, to the sink or printed after the book's name (`named`).
    void tell(bool warning, const QString &text, bool named = true);

    QString m_input;
    QString m_output;
    QByteArray m_inputBytes;
    bool m_fromBytes = false;
    QByteArray *m_outputBytes = nullptr;
    QString m_encoding;
    QString m_html;
    FbStore *m_store = nullptr;
    bool m_failed = false;
    bool m_force = false;
    PageStep m_step;
    MessageSink m_sink;
    bool m_withoutPage = false;
    bool m_times;
    qint64 m_started;
    qint64 m_last = 0;
};

#endif // FBRESAVE_H
