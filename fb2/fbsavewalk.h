#ifndef FBSAVEWALK_H
#define FBSAVEWALK_H

#include <QObject>
#include <QPointer>
#include <QString>

class FbHtmlHandler;
class FbSaveHandler;
class FbXmlWriter;
class QWebPage;

// The export walk of a page (export.js) in steps of a few milliseconds, with the event
// loop running in between, so that saving a big book never holds up the window. Each
// step reports the next nodes to the handler; progress() tells how far the walk has come
// and finished() that it is over. Between two steps the page must not change: a caller
// either keeps it from changing or stops the walk when it does.
//
// Several walks of one page may run at once; each keeps its state in the page under a
// name of its own.
class FbSaveWalk : public QObject
{
    Q_OBJECT

public:
    FbSaveWalk(QWebPage *page, FbHtmlHandler *handler, QObject *parent = nullptr);
    // Stops a walk still running; the handler hears nothing more.
    ~FbSaveWalk() override;

    // The longest time one step may hold the event loop, in milliseconds (10 unless set).
    void setBudget(int ms) { m_budget = qMax(0, ms); }
    // Starts the walk; its first step comes in the next turn of the event loop. False
    // when the page has no main frame or the walk script cannot run.
    bool start();
    // Ends the walk where it is; finished() does not follow.
    void stop();
    bool isRunning() const { return m_running; }
    // How much of the page has been reported, 0 to 100.
    int percent() const { return m_percent; }
    // The longest time one step held the event loop, in milliseconds.
    double longestStepMs() const { return m_longestStep; }

signals:
    void progress(int percent);
    // `complete` when the whole page was reported; false when the walk broke off (the
    // page was replaced, or its script failed).
    void finished(bool complete);

private:
    void schedule();
    void step(int generation);
    void dropScript();

    QPointer<QWebPage> m_page;
    FbHtmlHandler *m_handler;
    // The page's global that holds this walk.
    QString m_name;
    int m_budget = 10;
    bool m_running = false;
    int m_generation = 0;
    int m_percent = 0;
    double m_longestStep = 0;
};

// A save in steps: the writer, the save handler writing through it and the walk that
// feeds the handler, made and let go together. The pictures are deferred: the walk
// writes the text, and the owner writes them afterwards.
struct FbSaveSteps
{
    FbXmlWriter *writer = nullptr;
    FbSaveHandler *handler = nullptr;
    FbSaveWalk *walk = nullptr;

    // Takes `writer`, and makes the handler and a walk of `page` for it, a child of
    // `owner` stepping at most `budget` ms; nothing is started.
    void create(QWebPage *page, FbXmlWriter *writer, int budget, QObject *owner);
    // Stops the walk and lets it go, cut off from `owner` (later: this may run inside the
    // walk's own signals); the handler and the writer go at once.
    void release(QObject *owner);
};

#endif // FBSAVEWALK_H
