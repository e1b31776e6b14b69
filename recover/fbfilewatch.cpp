/*
 * Tells the user when another program changes or removes the open file. setFile() takes a stamp of
 * the file as the baseline; file and folder notifications and the activation of the window all
 * lead to check(), which compares a fresh stamp with it and lets tell() show the message.
 * confirmOverwrite() uses the same baseline before a save. setFile() has to be called again after
 * the program's own write, or that write counts as a foreign change.
 */
#include "fbfilewatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

FbFileWatch::FbFileWatch(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &FbFileWatch::check);
    // A file replaced by renaming (as most programs save) leaves the watch on the old
    // one; the folder's change shows the new one.
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &FbFileWatch::check);
    window->installEventFilter(this);
}

FbFileWatch::Stamp FbFileWatch::stampOf(const QString &fileName)
{
    Stamp stamp;
    const QFileInfo info(fileName);
    stamp.exists = info.exists();
    if (stamp.exists) {
        stamp.size = info.size();
        stamp.modified = info.lastModified();
    }
    return stamp;
}

void FbFileWatch::setFile(const QString &fileName)
{
    // QFileSystemWatcher prints a warning when asked to remove an empty list.
    if (!m_watcher.files().isEmpty())
        m_watcher.removePaths(m_watcher.files());
    if (!m_watcher.directories().isEmpty())
        m_watcher.removePaths(m_watcher.directories());
    m_fileName = fileName;
    m_stamp = stampOf(fileName);
    m_told = m_stamp;
    if (fileName.isEmpty() || !m_stamp.exists)
        return;
    m_watcher.addPath(fileName);
    m_watcher.addPath(QFileInfo(fileName).absolutePath());
}

// Measured against the baseline, not m_told: a change the user has seen but not reloaded still
// counts, so saving asks about it.
bool FbFileWatch::isChanged() const
{
    return !m_fileName.isEmpty() && !(stampOf(m_fileName) == m_stamp);
}

bool FbFileWatch::eventFilter(QObject *watched, QEvent *event)
{
    // Queued so that the activation is fully handled before check() may open a modal message box.
    if (watched == m_window && event->type() == QEvent::WindowActivate)
        QTimer::singleShot(0, this, &FbFileWatch::check);
    return QObject::eventFilter(watched, event);
}

void FbFileWatch::check()
{
    // m_telling keeps out the checks that arrive while a message box runs its event loop.
    if (m_fileName.isEmpty() || m_telling || m_held)
        return;
    const Stamp now = stampOf(m_fileName);
    // The watch goes with a file that was replaced; the new one is watched again.
    if (now.exists && !m_watcher.files().contains(m_fileName))
        m_watcher.addPath(m_fileName);
    // m_told stops the same state from being reported again, for instance when closing the message
    // box activates the window; a further change gives a new stamp and a new message.
    if (now == m_stamp || now == m_told)
        return;
    m_told = now;
    tell(!now.exists);
}

void FbFileWatch::tell(bool removed)
{
    m_telling = true;
    const QString name = QDir::toNativeSeparators(m_fileName);
    const QString title = QCoreApplication::applicationName();
    if (m_window->isWindowModified()) {
        QMessageBox::warning(m_window, title,
                             (removed ? tr("The file %1 has been removed by another program.")
                                      : tr("The file %1 has been changed by another program."))
                                             .arg(name)
                                     + QLatin1Char(' ')
                                     + tr("Your unsaved changes are kept; Save will ask before "
                                          "it writes over the file."));
    } else if (removed) {
        QMessageBox::warning(m_window, title,
                             tr("The file %1 has been removed by another program.").arg(name)
                                     + QLatin1Char(' ')
                                     + tr("The book stays open; Save writes it again."));
    } else {
        const QMessageBox::StandardButton answer = QMessageBox::question(
                m_window, title,
                tr("The file %1 has been changed by another program. Reload it?").arg(name),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        if (answer == QMessageBox::Yes) {
            // Cleared before the signal, so that checks are not held back while the reload runs.
            m_telling = false;
            emit reloadRequested();
            return;
        }
    }
    m_telling = false;
}

bool FbFileWatch::confirmOverwrite(const QString &fileName)
{
    // Saving to another file needs no question here; absolute paths are compared so that a
    // relative and a full name of one file match.
    if (m_fileName.isEmpty() || fileName.isEmpty()
        || QFileInfo(fileName).absoluteFilePath() != QFileInfo(m_fileName).absoluteFilePath()
        || !isChanged())
        return true;
    // A removed file leaves nothing to write over.
    const bool removed = !QFileInfo::exists(m_fileName);
    if (removed)
        return true;
    const QMessageBox::StandardButton answer = QMessageBox::warning(
            m_window, QCoreApplication::applicationName(),
            tr("The file %1 has been changed by another program since it was opened or saved. "
               "Write this document over it?")
                    .arg(QDir::toNativeSeparators(m_fileName)),
            QMessageBox::Save | QMessageBox::Cancel, QMessageBox::Cancel);
    return answer == QMessageBox::Save;
}
