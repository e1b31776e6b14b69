#include "fbautosaver.h"

#include "fbrecoverywriter.h"
#include "fbresources.h"
#include "fbsavehandler.h"
#include "fbsavewalk.h"
#include "fbtextedit.h"
#include "fbtextpage.h"
#include "fbxmlwriter.h"

#include <QDir>
#include <QLockFile>
#include <QSettings>
#include <QUndoStack>
#include <QWebFrame>

namespace {

// Set once the recovery folder failed; the failure is reported once for the run.
bool recoveryFailed = false;

} // namespace

const char FbAutosaver::intervalKey[] = "autosave";

int FbAutosaver::configuredMinutes()
{
    const QVariant value = QSettings().value(QLatin1String(intervalKey), defaultMinutes);
    bool ok = false;
    const int minutes = value.toInt(&ok);
    return ok && minutes >= 0 ? minutes : defaultMinutes;
}

bool FbAutosaver::isDisabled()
{
    return recoveryFailed;
}

FbAutosaver::FbAutosaver(FbTextEdit *text, QObject *parent)
    : QObject(parent)
    , m_text(text)
    , m_interval(defaultMinutes * 60000)
    , m_worker(new FbRecoveryWriter)
{
    qRegisterMetaType<FbRecoveryJob>();
    m_pause.setSingleShot(true);
    connect(&m_pause, &QTimer::timeout, this, &FbAutosaver::pauseOver);

    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(m_worker, &FbRecoveryWriter::written, this, &FbAutosaver::written);
    m_thread.setObjectName(QStringLiteral("recovery copies"));
    m_thread.start(QThread::LowPriority);

    if (FbTextPage *page = text ? text->page() : nullptr) {
        // Typing shows as a change of the contents, the structure commands of the page
        // as steps of its undo stack.
        connect(page, &QWebPage::contentsChanged, this, &FbAutosaver::documentChanged);
        connect(page->undoStack(), &QUndoStack::indexChanged, this, &FbAutosaver::documentChanged);
        // A new text for the page (a load, the XML view left) ends any walk of the old one.
        connect(page, &QWebPage::loadStarted, this, &FbAutosaver::abandon);
    }
}

FbAutosaver::~FbAutosaver()
{
    abandon();
    // A copy being written is finished first, so that it can be removed with the rest.
    m_thread.quit();
    m_thread.wait();
    FbRecoveryStore::remove(m_copy);
}

void FbAutosaver::setDocument(const QString &original, const QString &codec)
{
    m_original = original;
    m_codec = codec;
}

void FbAutosaver::setInterval(int ms)
{
    m_interval = qMax(0, ms);
    if (m_interval == 0) {
        abandon();
        m_pause.stop();
    } else if (m_modified && m_changed) {
        m_pause.start(m_pauseDelay);
    }
}

void FbAutosaver::adopt(const FbRecoveryCopy &copy)
{
    dropCopy();
    m_copy = copy;
    m_sinceCopy.start();
    m_changed = false;
}

QString FbAutosaver::copyPath() const
{
    return m_copy.isNull() ? QString() : m_copy.bookPath();
}

bool FbAutosaver::isBusy() const
{
    return m_steps.handler || m_pending;
}

void FbAutosaver::setModified(bool modified)
{
    if (modified == m_modified)
        return;
    m_modified = modified;
    if (!modified) {
        // Saved, or undone back to the saved state: the file holds the document.
        removeCopy();
        return;
    }
    if (m_copy.isNull())
        documentChanged();
}

void FbAutosaver::documentChanged()
{
    if (m_steps.handler) {
        abandon();
        emit copyAbandoned();
    }
    m_changed = true;
    if (m_modified && m_interval > 0 && !recoveryFailed)
        m_pause.start(m_pauseDelay);
}

void FbAutosaver::pauseOver()
{
    if (!m_modified || !m_changed || m_interval <= 0 || recoveryFailed)
        return;
    // Nor while the window saves the book: the save walks the page already.
    FbTextPage *page = m_text ? m_text->page() : nullptr;
    if (isBusy() || (page && page->isSaving())) {
        m_pause.start(m_pauseDelay);
        return;
    }
    if (m_sinceCopy.isValid() && m_sinceCopy.elapsed() < m_interval) {
        m_pause.start(int(m_interval - m_sinceCopy.elapsed()));
        return;
    }
    writeNow();
}

bool FbAutosaver::ensureCopy()
{
    if (!m_copy.isNull())
        return true;
    QString error;
    if (!FbRecoveryStore::ensureFolder(&error)) {
        fail(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(FbRecoveryStore::folder()),
                                          error));
        return false;
    }
    for (int attempt = 0; attempt < 3 && m_copy.isNull(); ++attempt) {
        const QString id = FbRecoveryStore::newId();
        if (auto lock = FbRecoveryStore::claim(id)) {
            m_copy.id = id;
            m_copy.lock = lock;
        }
    }
    if (m_copy.isNull()) {
        fail(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(FbRecoveryStore::folder()),
                                          tr("no lock can be made there")));
        return false;
    }
    return true;
}

void FbAutosaver::writeNow()
{
    if (!m_modified || recoveryFailed || isBusy() || !ensureCopy())
        return;
    m_pause.stop();
    m_changed = false;
    const QString xml = m_xmlSource ? m_xmlSource() : QString();
    if (!xml.isNull()) {
        FbRecoveryJob job;
        job.text = xml;
        job.fromXml = true;
        send(job);
        return;
    }
    FbTextPage *page = m_text ? m_text->page() : nullptr;
    if (!page || !page->mainFrame())
        return;
    m_walkText = new QString;
    m_steps.create(page, new FbXmlWriter(m_text, m_walkText), m_budget, this);
    connect(m_steps.walk, &FbSaveWalk::finished, this, &FbAutosaver::walked);
    // The copy leaves the page as it is: the program and date of the document
    // information are for Save to refresh.
    if (!m_steps.handler->begin(false) || !m_steps.walk->start())
        abandon();
}

void FbAutosaver::walked(bool complete)
{
    m_longestStep = qMax(m_longestStep, m_steps.walk->longestStepMs());
    if (complete) {
        finishWalk();
        return;
    }
    // The page was replaced, or its script failed: this walk cannot go on.
    abandon();
    emit copyAbandoned();
    m_changed = true;
    m_pause.start(m_pauseDelay);
}

void FbAutosaver::finishWalk()
{
    const bool ok = m_steps.handler->end();
    FbRecoveryJob job;
    job.text = *m_walkText;
    job.binaries = m_steps.writer->deferredBinaries();
    job.binariesOffset = m_steps.writer->binariesOffset();
    abandon();
    if (ok)
        send(job);
}

void FbAutosaver::abandon()
{
    // Called from the walk's own signal too: it goes later.
    m_steps.release(this);
    delete m_walkText;
    m_walkText = nullptr;
}

void FbAutosaver::send(FbRecoveryJob &job)
{
    m_copy.original = m_original;
    m_copy.codec = m_codec;
    m_copy.time = QDateTime::currentDateTime();
    job.serial = ++m_serial;
    job.bookPath = m_copy.bookPath();
    job.metaPath = m_copy.metaPath();
    job.meta = FbRecoveryStore::describe(m_copy);
    m_pending = job.serial;
    FbRecoveryWriter *worker = m_worker;
    QMetaObject::invokeMethod(
            worker, [worker, job] { worker->write(job); }, Qt::QueuedConnection);
}

void FbAutosaver::written(int serial, const QString &error)
{
    if (serial != m_pending)
        return;
    m_pending = 0;
    if (!error.isEmpty()) {
        fail(error);
        return;
    }
    m_sinceCopy.start();
    if (m_removeWhenWritten) {
        m_removeWhenWritten = false;
        dropCopy();
        return;
    }
    emit copyWritten(m_copy.bookPath());
    // Changes made while the copy was being written go into the next one.
    if (m_changed && m_modified)
        pauseOver();
}

void FbAutosaver::removeCopy()
{
    abandon();
    m_pause.stop();
    m_changed = false;
    m_sinceCopy.invalidate();
    if (m_pending) {
        m_removeWhenWritten = true;
        return;
    }
    dropCopy();
}

void FbAutosaver::dropCopy()
{
    FbRecoveryStore::remove(m_copy);
    m_copy = FbRecoveryCopy();
}

void FbAutosaver::fail(const QString &error)
{
    m_pause.stop();
    dropCopy();
    if (recoveryFailed)
        return;
    recoveryFailed = true;
    qCritical("%s",
              qUtf8Printable(tr("Recovery copies cannot be written (%1). Autosave is off "
                                "until Quillfold is started again.")
                                     .arg(error)));
}
