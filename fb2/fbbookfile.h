#ifndef FBBOOKFILE_H
#define FBBOOKFILE_H

#include <QIODevice>
#include <QString>

// The file a book is saved into, written on a thread of its own, so that neither a slow
// disk nor packing a zip holds up the window. What is written into this device is
// queued for that thread; finish() writes the rest, packs the book into a zip when the
// file name asks for one and puts the file in place (through FbOutputFile: a failed
// save leaves the old file as it was); written() then tells the outcome with the
// device's own error text.
class FbBookFile : public QIODevice
{
    Q_OBJECT

public:
    explicit FbBookFile(const QString &fileName, QObject *parent = nullptr);
    // Waits for the thread; a file that was not finished is thrown away.
    ~FbBookFile() override;

    QString fileName() const { return m_fileName; }
    // The zip the book was read from, whose other entries a zip written here keeps
    // (see FbZip::packBookLike); set before create().
    void setArchive(const QString &source) { m_archive = source; }
    // Makes the file (beside the old one) and opens this device for writing; false, with
    // errorString(), when the file cannot be made.
    bool create();
    // No more data: the file is completed on its thread, then written() follows.
    void finish();
    // Throws the file away; the old one stays. written() follows with `ok` false.
    void cancel();
    // Whether written() has been emitted.
    bool isDone() const { return m_done; }

    bool isSequential() const override { return true; }

signals:
    void written(bool ok, const QString &error);

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    class Worker;
    void workerDone();

    QString m_fileName;
    QString m_archive;
    Worker *m_worker = nullptr;
    bool m_done = false;
};

#endif // FBBOOKFILE_H
