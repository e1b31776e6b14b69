#ifndef FBTEXTPAGE_H
#define FBTEXTPAGE_H

#include "fbtextelement.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QWebPage>

#include <functional>

class FbNetworkAccessManager;
class FbReadThread;
class FbStore;
class QIODevice;
class QUndoCommand;
class QUrl;

// The object page scripts see as the window property `logger`.
class FbTextLogger : public QObject
{
    Q_OBJECT

public:
    explicit FbTextLogger(QObject *parent = nullptr);

public slots:
    // Logs the text, in quotation marks, as a critical message.
    void trace(const QString &text);
};

// The web page that holds one document while it is edited: the editing markup in an
// editable main frame, the document's pictures served by its own network manager, and
// the undo stack on which every structural edit is pushed.
class FbTextPage : public QWebPage
{
    Q_OBJECT

public:
    explicit FbTextPage(QObject *parent = nullptr);
    ~FbTextPage() override;

    FbNetworkAccessManager *manager() const;

    // Starts the FB2 reader on an open device or on XML text; the reader owns its input.
    // When it succeeds the result arrives at html(); on failure the page is unchanged
    // and the reader's diagnostics come out as warning(), error() or fatal().
    void read(QIODevice *device);
    void read(const QString &xml);
    // Whether a book is on its way into the page: from read() until the whole book is
    // in the page (or the reader failed). Meanwhile the page is not editable, and
    // nothing may act on it as on the whole book.
    bool isLoading() const { return m_loading; }
    // Stops a book on its way in. A book still being read is dropped and the page stays
    // as it was; one already partly in the page is stopped there. Returns whether the
    // page still holds what it held before read().
    bool cancelLoading();
    // Whether the book is being saved from the page, which takes no changes meanwhile
    // (the text view drops input as while loading), so that the saved book is the page
    // as it was when the save began. Set by whoever saves.
    bool isSaving() const { return m_saving; }
    void setSaving(bool saving) { m_saving = saving; }

    // Lookups; a failed lookup gives a null element.
    FbTextElement doc() const;
    FbTextElement body() const;
    // The location string ("TAG=n,...") of the selection's anchor node; empty when
    // the page has no location script.
    QString location();
    FbTextElement element(const QString &location) const;
    FbTextElement current();

    // Pushes the command on the page's undo stack inside a macro named by `text`.
    void push(QUndoCommand *command, const QString &text = QString());

    // Books of at least this many characters come into the page in pieces while the
    // reader still reads them, shown while the rest follows (defaultPiecesFrom unless
    // set; 0: every book); so does markup of that size that came whole. Smaller books
    // are laid out at once.
    static void setPiecesFrom(int characters);
    static constexpr int defaultPiecesFrom = 256 * 1024;

    // A fresh base URL "fb2:/N/" from the process-wide load counter.
    static QUrl createUrl();
    // The editing style sheet as a data URL.
    static QUrl styleUrl();
    static QString div(const QString &tag, const QString &inner);
    static QString p(const QString &inner = QStringLiteral("<br/>"));

    // Structure edits near a given element; each one is a single undo step except
    // appendText, which is not undoable.
    FbTextElement appendSection(const QWebElement &parent);
    FbTextElement appendTitle(const QWebElement &parent);
    FbTextElement appendText(const QWebElement &parent);
    // A new section by the place of Insert > Section, for a body or a section: inside a
    // body or a section that holds no text, else right after the section. One undo
    // step; the caret goes into it. Null for any other element.
    FbTextElement insertSectionAt(const QWebElement &place);
    // Inserts a new element of the FB2 kind `tag` ("epigraph", "text-author", "p" ...)
    // at its place among the children of `container`: `html` when given, else a new
    // empty one (holding an empty paragraph where the kind holds paragraphs). One undo
    // step named `text`; the caret goes into the new element. Returns null and changes
    // nothing when FB2 allows no further element of that kind in the container or
    // `html` is not the markup of one such element.
    FbTextElement insertElement(const QWebElement &container, const QString &tag,
                                const QString &text, const QString &html = QString());
    // Wraps the selected children of the enclosing body or section into a new `tag`.
    // A section made of paragraphs in the middle of a section's text takes the text
    // before and after it into sections of their own, once the question asked (see
    // setQuestion()) is answered yes.
    void createBlock(const QString &tag);
    // Who answers the page's yes-or-no questions before an edit that does more than the
    // user chose; without one the answer is yes.
    void setQuestion(std::function<bool(const QString &)> ask) { m_ask = std::move(ask); }
    // Who answers the offer to delete the notes whose last reference an edit of the user
    // (a key, Cut, Paste over a selection) deleted (FbNoteWatch); yes deletes them in a
    // step right after the edit's own. Without one no edit is watched; with the offer
    // turned off in the settings nothing is asked. Either way the notes stay.
    void setNoteQuestion(std::function<bool(const QString &)> ask) { m_noteAsk = std::move(ask); }

    // Keys reach the engine here; those that can delete text are watched for notes.
    bool event(QEvent *event) override;
    // The same for Cut and Paste, and the engine's word deletions.
    void triggerAction(WebAction action, bool checked = false) override;

    // Whether the caret (the start of the selection) stands in code.
    bool isCode();

signals:
    void status(const QString &text);
    // A book started or stopped coming in (see isLoading()).
    void loading(bool busy);
    // How far the book has come: "Reading" (percent unknown: -1) while the reader
    // works, then "Laying out" with the percentage of the markup the engine has taken.
    void progress(const QString &phase, int percent);
    void warning(int row, int col, const QString &msg);
    void error(int row, int col, const QString &msg);
    void fatal(int row, int col, const QString &msg);
    // The reader failed (after its error or fatal) when part of its book had already
    // gone into the page: the page stopped taking it there, as cancelLoading() stops a
    // book, and no longer holds what it held before read().
    void failedInPart();

public slots:
    void html(const QString &html, FbStore *store);
    // The next piece of the markup of a book the reader is still reading: the first one
    // starts loading it into the page, the following ones go on with it, and html()
    // completes it with the store.
    void piece(const QByteArray &markup, int percent);

    void insertBody();
    void insertTitle();
    void insertAnnot();
    void insertAuthor();
    void insertEpigraph();
    void insertSubtitle();
    void insertSection();
    void insertPoem();
    void insertStanza();
    void insertDate();
    void insertText();
    void insertCite();
    // Marks the selected text as code, or, with the caret in code, makes the code
    // around the selection plain text again; one undo step.
    void toggleCode();
    void createSection();
    void deleteSection();
    void createTitle();

protected:
    bool acceptNavigationRequest(QWebFrame *frame, const QNetworkRequest &request,
                                 NavigationType type) override;

private slots:
    void loadFinished(bool ok);
    void loadProgress(int percent);
    void fixContents();
    void showStatus();

private:
    bool ask(const QString &question);
    // Runs an edit of the user, offering afterwards to delete the notes it took the last
    // references of.
    void watchNotes(const std::function<void()> &edit);
    bool installCleaner();
    bool hasCaret() const;
    void removeStyles();
    // Whether a section holds text (paragraphs, poems, cites ...) besides its heading.
    static bool holdsText(const FbTextElement &section);
    // Puts the caret into the first paragraph of a new element.
    static void placeCaret(const FbTextElement &element);
    // Inserts a block of a section's text after the one at the caret; `refusal` is
    // the status message when there is no such place.
    void insertAfter(const QString &html, const QString &text, const QString &refusal);
    void insertAfterBlock(const QString &kind, const QString &html, const QString &text);
    // The innermost element around the caret with one of these tag names.
    FbTextElement nearest(const QStringList &tags);
    void dissolveInCopy(FbTextElement &parent, int n);

    void setLoading(bool busy);
    // Ends the book still coming in, if any, and starts the load of the next: its
    // address, the engine's caches cleared, the page loading.
    QUrl beginLoad();
    // Watches a prepared reader to its end and starts it.
    void watchReader(FbReadThread *reader);
    // Whether a call came from a reader this page has given up (a call already on its
    // way when the reader was abandoned).
    bool fromAbandonedReader() const;
    // Stops the engine taking the book that is coming in (part of it is in the page).
    void stopLayingOut();
    void documentProgress(qint64 read, qint64 total);

    FbTextLogger m_logger;
    bool m_loading = false;
    std::function<bool(const QString &)> m_ask;
    std::function<bool(const QString &)> m_noteAsk;
    bool m_saving = false;
    // The book's markup has been handed to the engine; its loadFinished ends loading.
    bool m_layingOut = false;
    // The book came to the engine in pieces (a big one).
    bool m_streamed = false;
    // The reader whose pieces the engine is taking, until its html() completes them.
    QPointer<FbReadThread> m_pieceReader;
    QUrl m_pieceUrl;
    // The book in the engine came in pieces from the reader.
    bool m_fromPieces = false;
    // The reader has completed the book the engine takes in pieces.
    bool m_readComplete = false;
    // The caret has been put into the start of the book coming in pieces.
    bool m_caretEarly = false;
    // Taken back by hand when the page goes: the manager may have gone before it.
    QMetaObject::Connection m_documentProgress;
    bool m_caretPending = false;
    int m_percent = -1;
    // Counts the books handed to the engine, so that a late step of one is not taken
    // for the next.
    int m_loadNumber = 0;
};

#endif // FBTEXTPAGE_H
