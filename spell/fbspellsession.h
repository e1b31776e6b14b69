#ifndef FBSPELLSESSION_H
#define FBSPELLSESSION_H

#include "fbhighlighter.h"
#include "fbspellwords.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QVariantList>

#include <functional>

class FbCodeEdit;
class FbSpellOverlay;
class FbSpeller;
class FbTextEdit;
class QMenu;
class QPoint;

// Spell checking of one document, in its text view and its XML view: the dictionary
// (chosen from the book's language or by the user), the words ignored in this
// document, the underlines, the suggestions of the context menus and the walk from
// misspelling to misspelling. Nothing of it is ever written into the page: the marks
// are drawn over the view, and the web engine keeps its own marks of typed words.
class FbSpellSession : public QObject, public FbHighlighter::TextMarker
{
    Q_OBJECT

public:
    // Spell checking for the document of a text view and its XML view (may be null);
    // the session belongs to the text view.
    FbSpellSession(FbTextEdit *text, FbCodeEdit *code);
    ~FbSpellSession() override;

    // The session of the text view that holds `widget` (or a dialog of it); null if none.
    static FbSpellSession *of(const QWidget *widget);

    // The dictionary code in use; empty when checking has no dictionary.
    QString language() const;
    // The user's choice of dictionary for this document; it holds over the book's lang.
    void setLanguage(const QString &code);
    // The dictionary the book's lang asks for ("" when its lang is empty).
    QString bookLanguage() const { return m_bookLang; }

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    // "Check Spelling as You Type" as remembered in the settings store.
    static bool enabledSetting();

    bool isMisspelled(const QString &lookupWord) const;
    // The misspelled words of a text.
    QVector<FbSpellWord> misspellings(const QString &text) const;
    QStringList suggestions(const QString &word) const;
    void addToDictionary(const QString &word);
    void ignoreAll(const QString &word);

    FbSpellOverlay *overlay() const { return m_overlay; }

    QVector<QPair<int, int>> marks(const QString &text) override;
    bool marksLine(int number) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // Script side of the text view (the page's window object `fbspell`).
    Q_INVOKABLE QVariantList misspelled(const QString &text) const;
    Q_INVOKABLE QVariantList first(const QString &text, int from) const;

public slots:
    // Marks the misspelled words of the visible part of the text view now.
    void markVisible();
    // Selects the next misspelled word after the caret; wraps at the end of the book.
    bool nextMisspelling();

signals:
    void status(const QString &text);
    void warning(int row, int col, const QString &msg);
    // The dictionary, the personal list or the ignored words changed.
    void changed();

private slots:
    void pageLoaded();
    void exposeScripts();
    void contentsChanged();
    void scrolled(int dx, int dy);
    void actionsConnected();
    void textMenu(QMenu *menu, const QPoint &pos);
    void codeMenu(QMenu *menu, const QPoint &pos);
    void refresh();
    void markCodeLines();

private:
    void useSpeller(const QString &code, bool tell);
    void schedule(int msec);
    void fillLanguageMenu(QMenu *menu);
    void addWordActions(QMenu *menu, QAction *before, const QString &word,
                        const std::function<void(const QString &)> &replace);
    bool ensureScripts();

    FbTextEdit *m_text;
    QPointer<FbCodeEdit> m_code;
    FbSpellOverlay *m_overlay;
    QPointer<FbSpeller> m_speller;
    QString m_userLang;
    QString m_bookLang;
    QString m_tried;
    QSet<QString> m_ignored;
    bool m_enabled;
    QTimer m_timer;
    // The lines of the XML view on its screen, found again after it scrolled.
    QTimer m_codeTimer;
    int m_codeFirst = 0;
    int m_codeLast = 0;
    bool m_codeLinesKnown = false;
    // The height of the page at its last change.
    int m_pageHeight = -1;
};

#endif // FBSPELLSESSION_H
