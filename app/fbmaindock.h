#ifndef FBMAINDOCK_H
#define FBMAINDOCK_H

#include <QAction>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QStackedWidget>

class FbBookSaver;
class FbCodeEdit;
class FbEncodingDialog;
class FbHeadEdit;
class FbTextEdit;
class FbTextFrame;
class QIODevice;
class QMenu;
class QTextCodec;
class QToolBar;

// The document of one main window in its three views, stacked so that one is shown:
// the text view in its frame, the description view and the XML view. The dock switches
// between them, converting the document when the XML view is entered or left, loads
// and saves through the current view and merges the views' modification state.
//
// The window that is the dock's parent receives, by the slots' signatures, the page's
// warning/error/fatal diagnostics, the status texts of the views and the findings of
// the schema check.
class FbMainDock : public QStackedWidget
{
    Q_OBJECT

public:
    enum ViewMode { ModeText = 0, ModeHead = 1, ModeXml = 2 };

    explicit FbMainDock(QWidget *parent);
    ~FbMainDock() override;

    FbTextEdit *textEdit() const { return m_textEdit; }
    FbHeadEdit *headEdit() const { return m_headEdit; }
    FbCodeEdit *codeEdit() const { return m_codeEdit; }
    int mode() const { return m_mode; }

    // Loads a file into the current view; false when it cannot be opened, which is
    // logged as a critical message and given in `reason`. A text-view load finishes
    // later, on the reader thread; when the file turns out not to be a book,
    // loadFailed() follows.
    bool load(const QString &fileName, QString *reason = nullptr);
    // Reads an FB2 text (a new book) into the page.
    void loadText(const QString &xml);
    // Saves the document from the current view into an open device; a QSaveFile is
    // committed only when everything was written. On failure the document stays modified.
    bool save(QIODevice *device, const QString &codec);
    // The book as FB2 text, from the view in use, for an export: neither the modified
    // state nor the undo history changes. False, with the reason, while the book is
    // busy (coming in or being saved).
    bool bookXml(QString *xml, QString *reason);
    // Starts saving the document from the current view into the file, `codec` as for
    // save(), with the same bytes; the window stays responsive meanwhile. The page is
    // walked in steps and the file written on a thread of its own; until saveFinished()
    // the document takes no changes (as while a book loads), so the file holds the
    // document as it was when the save began. A zip is written when the name ends in
    // ".zip". False, with the reason, when the save cannot start.
    bool startSave(const QString &fileName, const QString &codec, QString *reason);
    bool isSaving() const;
    // Stops a save started by startSave(): the old file stays as it was, the document
    // stays modified, and saveFinished() follows with an empty error.
    void cancelSave();
    bool isModified() const;
    // Asks before a save from the XML view whose text is not well-formed XML: the caret
    // goes to the error, and the user saves anyway (true) or goes back (false). True
    // at once in the other views and for a well-formed text.
    bool confirmSave();

    // Whether `xml` is well-formed XML; if not, the 1-based line and column of the
    // first error and the parser's message.
    static bool isWellFormed(const QString &xml, int *line = nullptr, int *column = nullptr,
                             QString *message = nullptr);

    // Marks the document modified until it is saved (a recovered copy, which the
    // book's file does not hold).
    void markModified();

    void switchMode(int mode);
    void setMode(int mode);

public slots:
    // Checks the document against the schema as Save would write it from the text or
    // the description view; the findings point into that XML text.
    void check();
    // Shows the XML view (converting the document when another view is shown) with
    // the caret at a 1-based line and column of its text.
    void showXmlPosition(int line, int column);
    // Stops a book that is opening and emits loadCanceled(): a book still being read is
    // dropped and the page keeps what it had; for one already partly in the page the
    // window puts back what it had before (see loadCanceled).
    void cancelLoad();

public:
    void addModeAction(int mode, QAction *action);
    void addMenu(QMenu *menu);
    void setToolbar(QToolBar *toolbar);

    // The user's default font family (empty for the views' own fonts) for the text and
    // XML views, the text view's font size in the engine's pixels (0 for its own) and
    // the style sheet added to the text view.
    void applySettings(const QString &fontFamily, const QString &styleSheet, int pixelSize = 0);

    // The encoding the book is written in (a codec name, UTF-8 when empty): the XML
    // view's declaration names it, and a save from that view that writes another says so.
    void setBookCodec(const QString &codec) { m_bookCodec = codec; }
    QString bookCodec() const { return m_bookCodec; }

    // The file as the source of a zip saved later: its full path when it is a zip file.
    static QString archiveOf(const QString &fileName);
    // The codec that the XML declaration at the start of `xml` names; UTF-8 when it
    // names none or one the toolkit does not know.
    static QTextCodec *declaredCodec(const QString &xml);
    // The encoding name as the declaration writes it; empty when it names none.
    static QString declaredName(const QString &xml);
    // The bytes of the XML view's text for a file, in the encoding its declaration
    // names. In the encoding the save was asked for (`expected`, UTF-8 when empty),
    // characters it cannot hold become numeric character references, as the text view
    // writes them. An encoding the user named instead is taken at its word: false, with
    // the reason and the 1-based place of the first character it cannot hold. `other` tells that
    // the declaration's encoding is not the one asked for.
    static bool xmlBytes(const QString &xml, const QString &expected, QByteArray *bytes,
                         QString *reason, int *line = nullptr, int *column = nullptr,
                         bool *other = nullptr);
    // The text in that codec, characters the codec cannot represent written as numeric
    // character references.
    static QByteArray encodeXml(const QString &xml, QTextCodec *codec);

    // Whether a book is on its way into the page (see FbTextPage::isLoading()).
    bool isLoading() const;

signals:
    void modificationChanged(bool changed);
    void status(const QString &text);
    // The word count of the selection, or of the book, for the status bar.
    void words(const QString &text);
    // A book started or stopped coming in; meanwhile no view acts on the document.
    void loading(bool busy);
    // The phase of an open or a save and how far it is (-1: unknown).
    void progress(const QString &phase, int percent);
    // A save started by startSave() began or ended; meanwhile no view acts on the document.
    void saving(bool busy);
    // The save started by startSave() is over: the file holds the document and it is no
    // longer modified (`ok`), or the old file is as it was and the document stays
    // modified; `error` says why, in the device's own words where it has them (empty
    // when the save was cancelled).
    void saveFinished(bool ok, const QString &error);
    // An open was cancelled; `pageChanged` when part of the book had replaced what the
    // page held.
    void loadCanceled(bool pageChanged);
    // The file given to load() could not be read as a book; the window must not
    // write over it without asking.
    void loadFailed(const QString &fileName);

private slots:
    void textChanged(bool changed);
    void pageLoading(bool busy);
    void saveDone(bool ok, const QString &error);
    void error(int row, int col);

private:
    bool writeXml(QIODevice *device, const QString &codec);
    // The XML view's text as bytes for a save asked for in `codec`; when that cannot
    // be, the caret goes to the offending place and the reason is given.
    bool xmlSaveBytes(const QString &codec, QByteArray *bytes, QString *reason);
    // Nothing may act on the document while it loads or is saved: the views' commands,
    // the mode switches and the description view wait; `note` goes to the status bar.
    void setBusy(bool busy, const QString &note);
    // Why the document cannot be touched now (it is loading or being saved), or empty.
    QString busyReason() const;
    // The page as the XML view shows it, with the selection's ends in that text; false,
    // after saying so, when it cannot be written.
    bool pageXml(QString *text, int *anchor = nullptr, int *focus = nullptr);
    // A reading of the page failed: the message in plain words to the window's log,
    // the failed file's own text (not binary data) into the XML view, at the error.
    void readFailed(QtMsgType type, int row, int col, const QString &msg);
    void pageLoaded();
    // A book that failed when part of it was in the page: the page gets back the book a
    // window has before it opens one, while the failure is shown as for any other.
    void restorePage();
    // While the page reads a changed XML text, the text and description views show
    // the old document and take no edits, which the new one would throw away.
    void setReading(bool reading);
    void report(QtMsgType type, int row, int col, const QString &msg);
    // Puts the book's text into the XML view, decoded as the reader decodes it. When
    // its bytes are not valid in its encoding, the problem is logged (if `report`:
    // the reader has not done so) and the user is offered to read the book again in
    // another encoding; the book then goes on to the text view if `toText`.
    void showBook(const QString &fileName, QIODevice *device, bool report, bool toText);
    void reopen(const QString &fileName, const QByteArray &bytes, const QString &encoding,
                bool toText);
    void offerEncoding(const QString &fileName, const QByteArray &bytes, const QString &message,
                       int offset, const QString &failed, bool toText);

    FbTextFrame *m_textFrame;
    QMap<int, QAction *> m_modeActions;
    QList<QMenu *> m_menus;
    FbTextEdit *m_textEdit;
    FbHeadEdit *m_headEdit;
    FbCodeEdit *m_codeEdit;
    QToolBar *m_toolbar;
    bool m_modified;
    int m_mode;
    // The file last given to the reader; its text goes into the XML view when it fails
    // to parse, so that the user sees the offending place and saving keeps the file.
    QString m_pendingFile;
    // The zip file the book was last read from or saved into, whose other entries a zip
    // saved keeps; empty when the book is in no zip.
    QString m_archive;
    // The file a save in steps is writing.
    QString m_savingFile;
    // The XML view's text as the page gave it; null when the text came from elsewhere
    // (a file). Leaving the XML view with this text unchanged keeps the page as it is,
    // undo history included.
    QString m_xmlSource;
    // The page is given its book back after a failed open; nothing is announced.
    bool m_restoring = false;
    // A mode asked for while a book was coming in, taken when it is in; -1 for none.
    int m_pendingMode = -1;
    // The offer to reopen the last book in another encoding, while it is shown.
    QPointer<FbEncodingDialog> m_offer;
    // A book read as the single-byte encoding it declares whose bytes look like UTF-8:
    // once it is in, reopening it in UTF-8 is offered.
    QString m_utf8File;
    QByteArray m_utf8Bytes;
    // The save in steps, and what it saves from.
    FbBookSaver *m_saver;
    bool m_savingXml = false;
    // Said when the save from the XML view is done: the file's encoding is another.
    QString m_savedNote;
    QString m_bookCodec;
    bool m_codeReadOnly = false;
};

// The checkable menu and toolbar action that puts a dock into one view mode.
class FbModeAction : public QAction
{
    Q_OBJECT

public:
    FbModeAction(FbMainDock *dock, int mode, const QIcon &icon, const QString &text);

private slots:
    void switchMode();

private:
    FbMainDock *m_dock;
    int m_mode;
};

#endif // FBMAINDOCK_H
