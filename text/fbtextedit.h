#ifndef FBTEXTEDIT_H
#define FBTEXTEDIT_H

#include "fbtextbase.h"

#include <QMap>
#include <QPoint>
#include <QPointer>

class FbDockWidget;
class FbNoteView;
class FbStore;
class FbTextElement;
class FbTextPage;
class QAction;
class QDockWidget;
class QIODevice;
class QMainWindow;
class QMenu;
class QMouseEvent;
class QToolBar;

// The text view of a document: it owns the document's page, binds the main window's
// actions while the document is shown as text, opens the side panels as docks of the
// main window, inserts pictures, links and notes, previews footnotes under the mouse
// and reports the document's modified state.
class FbTextEdit : public FbTextBase
{
    Q_OBJECT

public:
    // Makes the content of a side panel (contents, pictures, footnotes, problems) for a view and
    // its main window. The panels live in libraries that build on this one, so they
    // are registered here by their own code instead of being created by name.
    using PanelFactory = QWidget *(*)(FbTextEdit *view, QWidget *owner);
    static void setPanelFactory(int key, PanelFactory factory);
    // Runs the modal dialog of a command (actImage, actNote, actBookAnnot) for a view, with
    // the view as the dialog's parent. For actImage it returns the name of the chosen
    // picture in the document's store, empty when the dialog was cancelled.
    using DialogRunner = QString (*)(FbTextEdit *view);
    static void setDialogRunner(int key, DialogRunner runner);

    FbTextEdit(QWidget *parent, QObject *owner);
    ~FbTextEdit() override;

    FbTextPage *page() const;
    FbStore *store() const;
    FbTextElement doc() const;
    FbTextElement body() const;

    QAction *act(int key) const;
    void setAction(int key, QAction *action);
    void connectActions(QToolBar *tool);
    void disconnectActions();
    // Disables every action of the view until connectActions() runs again (while a
    // book is coming in), leaving the panels as they are.
    void disableActions();

    // Whether the document changed since it was loaded or last saved: the undo stack is
    // away from its clean state. (The web page's own flag only tells whether there is
    // something to undo, which stays true after a save.)
    bool isModified() const;

    // Writes the book into `device`; with `updateVersion` an edited book's version and
    // history are kept up to date (FbSaveHandler::setUpdateVersion).
    bool save(QIODevice *device, const QString &codec = QString(), bool updateVersion = false);
    // The text of the XML view; its declaration names `codec` (UTF-8 when empty or
    // unknown), the encoding the file is to be written in.
    bool save(QString *text, int &anchor, int &focus, const QString &codec = QString());

    FbNoteView *noteView();
    // The content of the side panel of that key (actContents ...) while it is shown;
    // null otherwise.
    QWidget *panel(int key) const;

    // Runs the insert-picture dialog and returns the name of the chosen picture in the
    // document's store; empty when it was cancelled or the program has no such dialog.
    QString choosePicture();

    // Runs document.execCommand(command, false, value) in the page; the value reaches
    // the page exactly as given, whatever characters it holds.
    void execCommand(const QString &command, const QString &value);

    // The text as a JavaScript string literal (in double quotation marks) that can be
    // put into any script, or into a script element, without ending early.
    static QString quote(const QString &text);

    // The user's settings for this view: a default font family (empty for the page's
    // own) for text the book gives no font, and a style sheet added after the
    // program's editing style. Both come as a user style sheet, which the book's own
    // styles override.
    void applySettings(const QString &fontFamily, const QString &styleSheet, int pixelSize = 0);

signals:
    void modificationChanged(bool changed);
    // The view has bound the registered actions; tools of their own bind theirs now.
    void actionsConnected();
    // The context menu at `pos` (view coordinates) is built and about to be shown;
    // tools may put their own entries into it.
    void contextMenuAboutToShow(QMenu *menu, const QPoint &pos);

public slots:
    void viewContents(bool show);
    void viewPictures(bool show);
    void viewFootnotes(bool show);
    void viewProblems(bool show);
    void viewInspector(bool show);
    void insertImage();
    void insertNote();
    void insertLink();
    void editAnnotation();
    void cleanUp();
    void editCover();
    void makeNotesFromMarkers();
    void splitSection();
    void mergeSection();
    void renumberTitles();
    void find();
    void replace();

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    // While a book is coming in, the user can read, scroll and move the caret, but no
    // input reaches the page that would change it.
    bool event(QEvent *event) override;

private slots:
    void linkHovered(const QString &link, const QString &title, const QString &textContent);
    void contextMenu(const QPoint &pos);
    void cleanChanged(bool clean);
    void treeDestroyed();
    void imgsDestroyed();
    void noteDestroyed();
    void problemsDestroyed();
    void focusText();
    void zoomIn();
    void zoomOut();
    void zoomReset();

private:
    void viewPanel(FbDockWidget *&dock, int key, const QString &title, Qt::DockWidgetArea area,
                   void (FbTextEdit::*destroyedSlot)(), bool show);
    void closePanel(FbDockWidget *&dock, int key);
    void uncheck(int key);

    QMainWindow *m_owner;
    FbNoteView *m_noteView;
    // Not owned; the main window may delete its actions before this view when it closes.
    QMap<int, QPointer<QAction>> m_actions;
    FbDockWidget *m_dockTree;
    FbDockWidget *m_dockNote;
    FbDockWidget *m_dockImgs;
    FbDockWidget *m_dockProblems;
    QDockWidget *m_dockInsp;
    QPoint m_point;
};

#endif // FBTEXTEDIT_H
