#ifndef FBMAINWINDOW_H
#define FBMAINWINDOW_H

#include <QMainWindow>

class FbAutosaver;
class FbEpubExport;
class FbFileWatch;
class FbLogDock;
struct FbImportOptions;
class FbMainDock;
struct FbRecoveryCopy;
class QCloseEvent;
class QDragEnterEvent;
class QDropEvent;
class QMenu;
class QMimeData;
class QToolBar;
class QUrl;

// The top-level window of one document: its file (new, open, save, save as, the prompt
// to save changes on close, the recent files, books dropped on it), its title with the
// modification mark, its menus and toolbars, its status bar and its message log. The
// document itself lives in the dock.
class FbMainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // A window for the file, or for a new book when the name is empty. It has no
    // parent and deletes itself when closed.
    explicit FbMainWindow(const QString &fileName);
    ~FbMainWindow() override;

    QString fileName() const { return m_fileName; }
    bool isUntitled() const { return m_isUntitled; }
    // Why the file given at construction could not be opened; empty when it could (or
    // none was given). The window then holds a new book.
    QString openError() const { return m_openError; }
    // Tells the user, in a message box over this window, why its file could not be
    // opened; nothing when it could.
    void showOpenError();
    // The encoding Save writes the book in: the one it was read in or last saved in.
    QString codec() const { return m_codec; }
    FbAutosaver *autosaver() const { return m_autosaver; }

    // The files last opened or saved in any window, most recent first (settings store
    // key "recentFiles", at most maxRecentFiles canonical paths).
    static QStringList recentFiles();
    static const int maxRecentFiles = 10;

public slots:
    void warning(int row, int col, const QString &msg);
    void error(int row, int col, const QString &msg);
    void fatal(int row, int col, const QString &msg);
    void logMessage(QtMsgType type, const QString &message);
    void status(const QString &text);
    // The findings of a schema check, listed in the message log; activating one shows
    // its place in the XML view.
    void checkStarted();
    void checkMessage(QtMsgType type, const QString &text, int line, int column);

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    // Drops on the views open books too, before a view takes the file as content.
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void fileNew();
    void fileOpen();
    void fileImport();
    bool fileSave();
    bool fileSaveAs();
    void fileExportEpub();
    void exported(const QString &fileName, bool ok, const QString &error,
                  const QStringList &messages);
    void about();
    void textChanged(bool modified);
    void logDestroyed();
    void openSettings();
    void offerRecovery();
    void reload();
    void saved(bool ok, const QString &error);

private:
    void buildActions();
    void buildProgress();
    FbLogDock *logDock();
    void loadWindowSettings();
    void placeAfter(const FbMainWindow *previous);
    void storeWindowSettings();
    bool confirmClose();
    bool writeFile(const QString &fileName, const QString &codec);
    // Until the save in progress is over (the window stays responsive meanwhile).
    void waitForSave();
    void cannotWrite(const QString &fileName, const QString &reason);
    // The save dialog, then the write; false when cancelled or failed.
    bool saveThroughDialog();
    void setDocumentFile(const QString &fileName);
    void openFile(const QString &fileName);
    // Imports a document of another format into a window: this one when it is empty.
    void importInWindow(const QString &fileName, const FbImportOptions &options);
    // Imports into this window as a new, modified, untitled book named after the source,
    // the import's messages in the log; false, with openError(), when it fails.
    bool importBook(const QString &fileName, const FbImportOptions &options);
    void restoreCopy(const FbRecoveryCopy &copy);
    void openRecentFile(const QString &fileName);
    void openDropped(const QList<QUrl> &urls);
    static bool carriesFiles(const QMimeData *data);
    static void applySettingsToAll();
    static void rememberFile(const QString &fileName);
    static void forgetFile(const QString &fileName);
    static void storeRecentFiles(const QStringList &files);
    void updateRecentMenu();
    FbMainWindow *findWindowForFile(const QString &fileName) const;
    static QString titleSuffix();

    FbMainDock *m_dock;
    QToolBar *m_toolEdit;
    FbLogDock *m_logDock;
    QString m_fileName;
    FbEpubExport *m_export = nullptr;
    bool m_isUntitled;
    // The window's file could not be read as a book: Save goes through Save As, so
    // that the file is written over only when the user chooses it again.
    bool m_readFailed;
    QString m_openError;
    QMenu *m_recentMenu;
    QString m_codec;
    FbAutosaver *m_autosaver;
    FbFileWatch *m_watch;
    // The file the save in progress writes, and how the last save ended.
    QString m_savingFile;
    bool m_saveOk = false;
};

#endif // FBMAINWINDOW_H
