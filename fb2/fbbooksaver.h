#ifndef FBBOOKSAVER_H
#define FBBOOKSAVER_H

#include "fbsavewalk.h"

#include <QObject>
#include <QPointer>
#include <QString>

class FbBookFile;
class QWebView;

// Saves a book into a file without holding up the window: the page of a text view is
// walked in steps (FbSaveWalk), its pictures are written one step after another, and the
// file is written and put in place on a thread of its own (FbBookFile). The bytes are
// exactly those that FbTextEdit::save() writes into a device. The page must not change
// until finished() has come.
//
// Typical use:
//     auto saver = new FbBookSaver(this);
//     connect(saver, &FbBookSaver::finished, this, &Window::saved);
//     if (!saver->start(view, fileName, codec, &reason))
//         tell(reason);
class FbBookSaver : public QObject
{
    Q_OBJECT

public:
    explicit FbBookSaver(QObject *parent = nullptr);
    // A save still running is stopped; its file is thrown away, the old one stays.
    ~FbBookSaver() override;

    // The longest time one step may hold the event loop, in milliseconds (10 unless set).
    void setBudget(int ms) { m_budget = qMax(0, ms); }
    // Whether a save of an edited page keeps the book's version and history
    // (FbSaveHandler::setUpdateVersion); off unless set.
    void setUpdateVersion(bool update) { m_updateVersion = update; }

    // Starts writing the view's page as FB2 in the encoding `codec` (empty: UTF-8).
    // False, with the reason, when the file cannot be made, the encoding is unknown or
    // the page cannot be walked; finished() then does not follow.
    bool start(QWebView *view, const QString &fileName, const QString &codec, QString *reason);
    // Starts writing bytes that are ready (the text of the XML view, encoded).
    bool start(const QByteArray &bytes, const QString &fileName, QString *reason);

    // The zip the book was read from: a zip written by the next start() keeps its other
    // entries and the name of its book (FbZip::packBookLike). Empty for none.
    void setArchive(const QString &source) { m_archive = source; }

    bool isRunning() const { return m_running; }
    // Stops the save: the file is thrown away and the old one stays. finished() follows
    // with `ok` false and an empty error.
    void cancel();
    QString fileName() const;
    // The longest time one step held the event loop, in milliseconds.
    double longestStepMs() const { return m_longestStep; }

signals:
    // How far the save has come, 0 to 100; -1 while a zip is packed.
    void progress(int percent);
    // The file is in place (`ok`), or not: `error` is the device's or the writer's reason,
    // empty only for a save that was cancelled.
    void finished(bool ok, const QString &error);

private:
    bool createFile(const QString &fileName, QString *reason);
    void walked(bool complete);
    void writeBinaries(int generation);
    void completeFile();
    void fileWritten(bool ok, const QString &error);
    void fail(const QString &error);
    void release();

    int m_budget = 10;
    bool m_updateVersion = false;
    bool m_running = false;
    int m_generation = 0;
    int m_binaries = 0;
    double m_longestStep = 0;
    FbBookFile *m_file = nullptr;
    QString m_archive;
    FbSaveSteps m_steps;
};

#endif // FBBOOKSAVER_H
