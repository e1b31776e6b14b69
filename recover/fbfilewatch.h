#ifndef FBFILEWATCH_H
#define FBFILEWATCH_H

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QObject>

class QWidget;

// Notices when the file of a window's book is changed or removed by another program:
// through the file system watcher, and whenever the window is activated (a watcher can
// miss a file replaced on another file system). The window is told once per change of
// the file: with no unsaved changes it is asked whether to reload, with unsaved
// changes it is warned, and the next Save asks before it writes over the newer file.
// The program's own saves are not changes: the window takes a new stamp after each.
class FbFileWatch : public QObject
{
    Q_OBJECT

public:
    explicit FbFileWatch(QWidget *window);

    // The file to watch (empty: none), stamped as it is now, as the window knows it.
    void setFile(const QString &fileName);
    QString fileName() const { return m_fileName; }
    // True when the file is no longer as last stamped.
    bool isChanged() const;
    // While the window's own save writes the file, its changes are not another
    // program's: nothing is told. The window stamps the file anew after the save.
    void setHeld(bool held) { m_held = held; }
    // Before a save over `fileName`: true when it may be written, that is, when the
    // file is unchanged or the user agrees to write over the newer file.
    bool confirmOverwrite(const QString &fileName);

public slots:
    // Compares the file with its stamp and tells the window about a change.
    void check();

signals:
    // The user chose to reload the changed file.
    void reloadRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Stamp
    {
        bool exists = false;
        qint64 size = -1;
        QDateTime modified;
        bool operator==(const Stamp &other) const
        {
            return exists == other.exists && size == other.size && modified == other.modified;
        }
    };
    static Stamp stampOf(const QString &fileName);
    void tell(bool removed);

    QWidget *m_window;
    QFileSystemWatcher m_watcher;
    QString m_fileName;
    Stamp m_stamp;
    // The state of the file the user was last told about.
    Stamp m_told;
    bool m_telling = false;
    bool m_held = false;
};

#endif // FBFILEWATCH_H
