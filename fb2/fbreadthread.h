#ifndef FBREADTHREAD_H
#define FBREADTHREAD_H

#include <QThread>

class FbStore;
class QIODevice;
class QXmlInputSource;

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
    // `source` and `device` is given; the reader owns it. Parse problems come out of
    // the page's signals with row, column and message; nothing arrives at html() on
    // failure. Nothing of the book is lost without a word: a file whose XML declaration
    // names an encoding that no codec provides, one whose bytes are not valid in its
    // encoding, and a document holding characters XML does not allow are refused with
    // a fatal error at the place (FbXmlDecoder), rather than read with those
    // characters replaced or dropped.
    static void execute(QObject *page, QXmlInputSource *source, QIODevice *device);
    // Detaches every reader started for `page` (see above).
    static void abandon(QObject *page);

    FbReadThread(QObject *parent, QXmlInputSource *source, QIODevice *device);
    ~FbReadThread() override;

signals:
    void html(const QString &html, FbStore *store);
    void warning(int row, int col, const QString &msg);
    void error(int row, int col, const QString &msg);
    void fatal(int row, int col, const QString &msg);

protected:
    void run() override;

private:
    bool parse();

    QIODevice *m_device;
    QXmlInputSource *m_source;
    FbStore *m_store;
    QString m_html;
};

#endif // FBREADTHREAD_H
