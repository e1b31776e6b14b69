#ifndef FBAUTOSAVER_H
#define FBAUTOSAVER_H

#include "fbrecoverystore.h"
#include "fbsavewalk.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <functional>

class FbRecoveryWriter;
class FbTextEdit;
struct FbRecoveryJob;

// Keeps a recovery copy of one document while it has unsaved changes. Once the user
// has paused for a few seconds, and no sooner than the interval after the previous
// copy, the page is written as FB2 by the writer of Save, with its pictures, into the
// recovery folder, never into the book's own file.
//
// The walk of the page stays on the GUI thread, but in steps of a few milliseconds
// with the event loop running in between; a change of the document between two steps
// drops the walk. Encoding the pictures and the text and writing the files happen on a
// thread of the autosaver's own. A copy that is being written when the document is
// saved is removed as soon as it is complete.
//
// The copy is removed when the document is saved (it is no longer modified) and when
// the autosaver goes with its window: closing a window discards or has saved its
// changes. Only a program that stops without closing its windows leaves copies behind.
class FbAutosaver : public QObject
{
    Q_OBJECT

public:
    // The settings store key of the interval in minutes (0: no copies); default 2.
    static const char intervalKey[];
    static const int defaultMinutes = 2;
    static int configuredMinutes();

    FbAutosaver(FbTextEdit *text, QObject *parent);
    ~FbAutosaver() override;

    // The text of the XML view while it is the current view, else a null string; the
    // copy is then that text.
    void setXmlSource(const std::function<QString()> &source) { m_xmlSource = source; }
    // The book's file (empty while untitled) and encoding, kept with the copy.
    void setDocument(const QString &original, const QString &codec);
    // Milliseconds: the least time between two copies (0 turns autosave off), the pause
    // after the last change, and the longest step of the walk.
    void setInterval(int ms);
    void setPauseDelay(int ms) { m_pauseDelay = ms; }
    void setStepBudget(int ms) { m_budget = ms; }
    int interval() const { return m_interval; }

    // Continues a recovered copy: its lock passes to this autosaver, and the next
    // copies of the document replace it.
    void adopt(const FbRecoveryCopy &copy);
    // The file of the current copy; empty when there is none.
    QString copyPath() const;
    bool isBusy() const;
    // The longest time one step of the walk held the GUI thread, in milliseconds.
    double longestStepMs() const { return m_longestStep; }

    // True after the recovery folder could not be written: autosave is off for the run.
    static bool isDisabled();

public slots:
    void setModified(bool modified);
    void documentChanged();
    // Starts a copy now, whatever the timers say, when the document has unsaved changes.
    void writeNow();
    void removeCopy();

signals:
    void copyWritten(const QString &path);
    void copyAbandoned();

private:
    void pauseOver();
    void walked(bool complete);
    void abandon();
    void finishWalk();
    void send(FbRecoveryJob &job);
    void written(int serial, const QString &error);
    bool ensureCopy();
    void fail(const QString &error);
    void dropCopy();

    QPointer<FbTextEdit> m_text;
    std::function<QString()> m_xmlSource;
    FbRecoveryCopy m_copy;
    QString m_original;
    QString m_codec;

    QTimer m_pause;
    QElapsedTimer m_sinceCopy;
    int m_interval;
    int m_pauseDelay = 3000;
    int m_budget = 10;
    bool m_modified = false;
    // Changes that no copy started since holds.
    bool m_changed = false;

    // The walk in progress: its text, writer and handler.
    QString *m_walkText = nullptr;
    FbSaveSteps m_steps;
    double m_longestStep = 0;

    QThread m_thread;
    FbRecoveryWriter *m_worker;
    int m_serial = 0;
    int m_pending = 0;
    bool m_removeWhenWritten = false;
};

#endif // FBAUTOSAVER_H
