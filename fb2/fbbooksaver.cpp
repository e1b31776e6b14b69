/*
 * Saves a book without holding up the event loop, either from the page of a web view or from bytes
 * already made. For a page, the walk runs first, then writeBinaries() writes the deferred pictures
 * in slices, and completeFile() hands over to the file's own thread; ready bytes go straight to
 * that last stage. fileWritten() then reports the outcome. release() takes down whatever a save
 * holds, and raising m_generation there turns slices still waiting in the event loop into no-ops.
 */
#include "fbbooksaver.h"

#include "fbbookfile.h"
#include "fbsavehandler.h"
#include "fbsavewalk.h"
#include "fbxmlwriter.h"
#include "fbzip.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWebView>

namespace {

// The share of the progress bar the walk of the page takes; the pictures take the rest.
const int walkShare = 95;

} // namespace

FbBookSaver::FbBookSaver(QObject *parent)
    : QObject(parent)
{ }

FbBookSaver::~FbBookSaver()
{
    release();
}

QString FbBookSaver::fileName() const
{
    return m_file ? m_file->fileName() : QString();
}

bool FbBookSaver::createFile(const QString &fileName, QString *reason)
{
    // Drops whatever an earlier save still holds, so there is one file at a time.
    release();
    m_file = new FbBookFile(fileName, this);
    m_file->setArchive(m_archive);
    if (!m_file->create()) {
        *reason = m_file->errorString();
        release();
        return false;
    }
    connect(m_file, &FbBookFile::written, this, &FbBookSaver::fileWritten);
    return true;
}

bool FbBookSaver::start(QWebView *view, const QString &fileName, const QString &codec,
                        QString *reason)
{
    if (m_running || !view || !view->page()) {
        *reason = tr("the document could not be written");
        return false;
    }
    if (!createFile(fileName, reason))
        return false;
    auto writer = new FbXmlWriter(view, m_file);
    if (!codec.isEmpty() && !writer->setCodec(codec.toLatin1())) {
        *reason = writer->errorString();
        // The writer has not been handed to m_steps yet, so release() would not reach it.
        delete writer;
        release();
        return false;
    }
    m_steps.create(view->page(), writer, m_budget, this);
    m_steps.handler->setUpdateVersion(m_updateVersion);
    if (!m_steps.handler->begin() || !m_steps.walk->start()) {
        *reason = m_steps.writer->hasError() ? m_steps.writer->errorString()
                                             : tr("the document could not be written");
        release();
        return false;
    }
    // Scales the walk's own percentage to its share of the bar, rounding down: 50 becomes 50 * 95
    // / 100 = 47.
    connect(m_steps.walk, &FbSaveWalk::progress, this,
            [this](int percent) { emit progress(percent * walkShare / 100); });
    connect(m_steps.walk, &FbSaveWalk::finished, this, &FbBookSaver::walked);
    m_running = true;
    m_longestStep = 0;
    emit progress(0);
    return true;
}

// As in the other start(), a failure here is told by the return value and the reason alone;
// finished() is not emitted.
bool FbBookSaver::start(const QByteArray &bytes, const QString &fileName, QString *reason)
{
    if (m_running) {
        *reason = tr("the document could not be written");
        return false;
    }
    if (!createFile(fileName, reason))
        return false;
    m_running = true;
    m_longestStep = 0;
    emit progress(0);
    if (m_file->write(bytes) != bytes.size()) {
        // Copied before release(), which lets go of the file that holds the text.
        const QString error = m_file->errorString();
        release();
        *reason = error;
        m_running = false;
        return false;
    }
    completeFile();
    return true;
}

void FbBookSaver::cancel()
{
    if (!m_running)
        return;
    // A file already being put in place is saved: its own signal tells the outcome.
    if (m_file && !m_file->cancel())
        return;
    m_running = false;
    release();
    emit finished(false, QString());
}

void FbBookSaver::walked(bool complete)
{
    m_longestStep = qMax(m_longestStep, m_steps.walk->longestStepMs());
    if (!complete) {
        fail(tr("the page changed while it was being saved"));
        return;
    }
    // The total against which writeBinaries() measures its progress, taken before the first
    // picture is written.
    m_binaries = m_steps.writer->deferredCount();
    const int generation = ++m_generation;
    // The first slice runs from the event loop, after the walk's signal has returned.
    QTimer::singleShot(0, this, [this, generation] { writeBinaries(generation); });
}

void FbBookSaver::writeBinaries(int generation)
{
    // A slice left over from a save that was cancelled, failed or replaced carries an old number
    // and stops here.
    if (generation != m_generation || !m_steps.writer)
        return;
    QElapsedTimer clock;
    clock.start();
    bool more = true;
    // When time runs out, the second condition is not evaluated and more keeps its true value, so
    // another slice is queued. It turns false only when writeNextBinary() returns false.
    while (clock.elapsed() < m_budget && (more = m_steps.writer->writeNextBinary())) { }
    m_longestStep = qMax(m_longestStep, clock.nsecsElapsed() / 1e6);
    if (more) {
        // Without pictures the division would be by zero. With 4 pictures and 1 still waiting, the
        // bar shows 95 + 5 * 3 / 4 = 98.
        if (m_binaries > 0)
            emit progress(walkShare
                          + (100 - walkShare) * (m_binaries - m_steps.writer->deferredCount())
                                  / m_binaries);
        QTimer::singleShot(0, this, [this, generation] { writeBinaries(generation); });
        return;
    }
    QElapsedTimer end;
    end.start();
    const bool ok = m_steps.handler->end();
    m_longestStep = qMax(m_longestStep, end.nsecsElapsed() / 1e6);
    if (!ok) {
        fail(m_steps.writer->errorString());
        return;
    }
    completeFile();
}

// Both ways of saving end here. m_running stays true, because the outcome is known only when
// fileWritten() is called.
void FbBookSaver::completeFile()
{
    // Packing a zip takes a while of its own, of which nothing tells how far it is.
    emit progress(FbZip::isZip(m_file->fileName()) ? -1 : 100);
    m_file->finish();
}

void FbBookSaver::fileWritten(bool ok, const QString &error)
{
    if (!m_running)
        return;
    // The state is cleared before finished() is emitted, so a slot connected to it can start the
    // next save at once.
    m_running = false;
    release();
    if (ok) {
        emit progress(100);
        emit finished(true, QString());
    } else {
        emit finished(false, error.isEmpty() ? tr("the document could not be written") : error);
    }
}

// Ends a save that broke off before its file was completed; as in fileWritten(), the signal comes
// last.
void FbBookSaver::fail(const QString &error)
{
    m_running = false;
    release();
    emit finished(false, error.isEmpty() ? tr("the document could not be written") : error);
}

void FbBookSaver::release()
{
    ++m_generation;
    // Called from the walk's and the file's own signals too: they go later.
    m_steps.release(this);
    if (m_file) {
        // A file not completed is thrown away; the old one stays.
        m_file->disconnect(this);
        // Does nothing for a file that has already reported its outcome. For another, the
        // disconnect above keeps its written() from being taken for the result of a later save.
        m_file->cancel();
        m_file->deleteLater();
        m_file = nullptr;
    }
}
