#ifndef FBEPUBEXPORT_H
#define FBEPUBEXPORT_H

#include <QFutureWatcher>
#include <QObject>
#include <QStringList>

// One export of a book to an EPUB file, run on a worker thread so that the window stays
// free; finished() tells the outcome on the thread that started it.
class FbEpubExport : public QObject
{
    Q_OBJECT

public:
    struct Result
    {
        bool ok = false;
        QString error;
        QStringList messages;
    };

    explicit FbEpubExport(QObject *parent = nullptr);
    // Waits for an export still running: the file is never left half written.
    ~FbEpubExport() override;

    // Starts converting the book's FB2 text into `fileName`; false when an export is
    // still running.
    bool start(const QString &fb2, const QString &fileName);
    bool isRunning() const { return m_watcher.isRunning(); }

signals:
    void finished(const QString &fileName, bool ok, const QString &error,
                  const QStringList &messages);

private:
    QFutureWatcher<Result> m_watcher;
    QString m_fileName;
};

#endif // FBEPUBEXPORT_H
