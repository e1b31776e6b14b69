/*
 * Runs the conversion on a thread of the global pool: start() hands over the text and file name,
 * the worker reads and writes, and the watcher brings the Result back to be emitted.
 */
#include "fbepubexport.h"

#include "fbepubtree.h"
#include "fbepubwriter.h"

#include <QtConcurrent>

FbEpubExport::FbEpubExport(QObject *parent) : QObject(parent)
{
    connect(&m_watcher, &QFutureWatcher<Result>::finished, this, [this] {
        const Result result = m_watcher.result();
        emit finished(m_fileName, result.ok, result.error, result.messages);
    });
}

FbEpubExport::~FbEpubExport()
{
    m_watcher.waitForFinished();
}

bool FbEpubExport::start(const QString &fb2, const QString &fileName)
{
    // m_fileName is read when the running export ends, so a second start must not replace it.
    if (m_watcher.isRunning())
        return false;
    m_fileName = fileName;
    m_watcher.setFuture(QtConcurrent::run([fb2, fileName] {
        FbEpubTree tree;
        Result result;
        if (!tree.read(fb2)) {
            result.error = tree.errorString();
            return result;
        }
        FbEpubWriter writer;
        result.ok = writer.write(tree, fileName);
        result.error = writer.errorString();
        result.messages = writer.messages();
        return result;
    }));
    return true;
}
