#ifndef FBREADTHREAD_H
#define FBREADTHREAD_H

#include <QThread>

class FbReadHandler;
class FbStore;
class QIODevice;

// Reads one FB2 document into the editing markup and a store of its binaries on a
// worker thread. The store lives on the main thread; binaries reach it through
// queued signals, and html() follows them, so the receiver gets a full store.
//
// Lifetime: the thread object is a child of the page that started it and deletes
// itself (with its store, unless the page took it) through the event loop once run()
// has returned. A page that goes away while its reader still runs must call
// abandon(this) first (a page that forgets is detached from its destroyed() signal
// all the same): the reader is disconnected from the page, loses its parent, is
// asked to stop at the next element, and then deletes itself; the page neither
// waits for it nor destroys a running thread.
class FbReadThread : public QThread
{
    Q_OBJECT

public:
    // Starts a reader for `page`, which must have the slot html(QString,FbStore*)
    // and the signals warning, error and fatal (int,int,QString). Exactly one of
    // `source` (the text of a document; a null string when not given) and `device` is
    // given; the reader owns the device. Parse problems come out of
    // the page's signals with row, column and message; nothing arrives at html() on
    // failure. Nothing of the book is lost without a word: a file whose XML declaration
    // names an encoding that no codec provides, one whose bytes are not valid in its
    // encoding, and a document holding characters XML does not allow are refused with
    // a fatal error at the place (FbXmlDecoder), rather than read with those
    // characters replaced or dropped.
    //
    // Reading while the page loads: when `piecesFrom` is not negative and the decoded
    // text of the book has at least that many characters, and `page` has the slot
    // piece(QByteArray,int), the markup also goes to that slot while it is written, in
    // pieces of UTF-8 that follow one another (see piece()); html() still comes at the
    // end with all of it and the full store. A read that fails after some pieces have
    // gone sends no html(): the page learns of it from the diagnostics and from the
    // thread's finished() with no html() before it.
    static FbReadThread *execute(QObject *page, const QString &source, QIODevice *device,
                                 int piecesFrom = -1);
    // The same reader, connected but not started: the caller connects to its finished()
    // and then starts it. A book that fails at once may end its reader before a
    // connection made after execute() returns.
    static FbReadThread *prepare(QObject *page, const QString &source, QIODevice *device,
                                 int piecesFrom = -1);
    // Detaches every reader started for `page` (see above), but `keep`.
    static void abandon(QObject *page, FbReadThread *keep = nullptr);

    FbReadThread(QObject *parent, const QString &source, QIODevice *device);
    ~FbReadThread() override;

    // The first piece holds at least this many characters of markup (the page's head
    // and the start of the book), every later one at least laterPiece.
    static constexpr int firstPiece = 16 * 1024;
    static constexpr int laterPiece = 96 * 1024;

signals:
    void html(const QString &html, FbStore *store);
    // The next part of the markup as UTF-8, cut after an element has ended, with how
    // much of the book's text has been read (percent, below 100). The pieces together
    // are the UTF-8 of the markup that html() brings.
    void piece(const QByteArray &markup, int percent);
    void warning(int row, int col, const QString &msg);
    void error(int row, int col, const QString &msg);
    void fatal(int row, int col, const QString &msg);

protected:
    void run() override;

private:
    class PieceHandler;

    bool parse();
    // Sends what has been written since the last piece; `last` at the end of the markup.
    void sendPiece(bool last);

    QIODevice *m_device;
    QString m_source;
    FbStore *m_store;
    QString m_html;
    int m_piecesFrom = -1;
    // Pieces are sent for this book.
    bool m_inPieces = false;
    // Characters of m_html already sent, and of the book's text in all.
    int m_sent = 0;
    int m_textSize = 0;
};

#endif // FBREADTHREAD_H
