/*
 * Connects one document's text view and XML view to a shared speller. Edits, scrolls, resizes and
 * page loads mostly restart one timer, which ends in markVisible(); that asks a script in the page
 * for rectangles and hands them to the overlay. The XML view is marked through its highlighter,
 * which holds the session as its text marker. A new dictionary, a new personal word or an ignored
 * word is announced by changed(), which refreshes both views. Sessions are kept in a list so that
 * the web engine's checker, which knows no page, can find the one with the focus.
 */
#include "fbspellsession.h"

#include "fbactions.h"
#include "fbcodeedit.h"
#include "fbdictionaries.h"
#include "fbresources.h"
#include "fbspeller.h"
#include "fbspelloverlay.h"
#include "fbtextedit.h"
#include "fbtextelement.h"
#include "fbtextpage.h"
#include "fbwebspellchecker.h"

#include <QActionGroup>
#include <QApplication>
#include <QEvent>
#include <QLocale>
#include <QMenu>
#include <QScrollBar>
#include <QSettings>
#include <QTextBlock>
#include <QTextLayout>
#include <QWebFrame>
#include <QtPlugin>

// A static plug-in is registered only where it is imported; without this line the web engine would
// not find the checker.
Q_IMPORT_PLUGIN(FbWebPlatformPlugin)

namespace {

const char enabledKey[] = "spell/asYouType";
// After typing the marks are made again once the user pauses; the engine marks the
// typed words itself meanwhile.
const int afterEditMs = 400;
// Short, because scrolled() has already moved the existing marks with the page and only newly
// shown words lack theirs.
const int afterScrollMs = 30;
const int afterResizeMs = 120;
// Lines of the XML view marked beyond those on its screen, so that scrolling a little
// shows marks at once.
const int codeMargin = 150;

// The list doesn't own its sessions: the constructor adds each one and the destructor takes it
// out, so a pointer found here is to a living session.
QList<FbSpellSession *> &sessions()
{
    static QList<FbSpellSession *> list;
    return list;
}

// The engine's underlining of typed words needs all three: a session around the focused widget,
// checking switched on, and a dictionary loaded.
bool webEnabled()
{

    const FbSpellSession *session = FbSpellSession::of(QApplication::focusWidget());
    return session && session->isEnabled() && !session->language().isEmpty();
}

// Only the first misspelling is reported; -1 and 0 are set beforehand and stand for none on every
// early exit. The session is looked up at each call, since a plain function pointer carries no
// object.
void webCheck(const QString &text, int *start, int *length)
{
    *start = -1;
    *length = 0;
    const FbSpellSession *session = FbSpellSession::of(QApplication::focusWidget());
    if (!session || !session->isEnabled())
        return;
    const QVector<FbSpellWord> words = session->misspellings(text);
    if (!words.isEmpty()) {
        *start = words.first().start;
        *length = words.first().length;
    }
}

// Entity and character references of the XML text ("&amp;", "&#769;") are no words.
QString blankReferences(const QString &text)
{
    // Blanks are written over the reference instead of removing it, so that offsets found in the
    // result fit the original text. In "Tom &amp; Ann" positions 4 to 8 become spaces and "Ann"
    // still starts at 10. An ampersand with no semicolon after it ends the search.
    QString result = text;
    int amp = result.indexOf(QLatin1Char('&'));
    while (amp >= 0) {
        const int semicolon = result.indexOf(QLatin1Char(';'), amp);
        if (semicolon < 0)
            break;
        for (int i = amp; i <= semicolon; ++i)
            result[i] = QLatin1Char(' ');
        amp = result.indexOf(QLatin1Char('&'), semicolon);
    }
    return result;
}

} // namespace

FbSpellSession::FbSpellSession(FbTextEdit *text, FbCodeEdit *code)
    : QObject(text)
    , m_text(text)
    , m_code(code)
    , m_overlay(new FbSpellOverlay(text))
    , m_enabled(enabledSetting())
{
    // Registered before anything below can ask for marks. The two functions are the same for every
    // session, so setting them again changes nothing.
    sessions().append(this);
    FbWebSpellChecker::setFunctions(&webEnabled, &webCheck);

    // Single shot, and started anew by each schedule(), so a burst of events leads to one marking.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &FbSpellSession::markVisible);

    FbTextPage *page = text->page();
    connect(page, &QWebPage::loadFinished, this, &FbSpellSession::pageLoaded);
    // Each page load clears the script window object and the `fbspell` entry with it, so it has to
    // be put back every time; the direct call below serves the page that is already there.
    connect(page->mainFrame(), &QWebFrame::javaScriptWindowObjectCleared, this,
            &FbSpellSession::exposeScripts);
    connect(page, &QWebPage::contentsChanged, this, &FbSpellSession::contentsChanged);
    connect(page, &QWebPage::scrollRequested, this,
            [this](int dx, int dy, const QRect &) { scrolled(dx, dy); });
    connect(page->mainFrame(), &QWebFrame::contentsSizeChanged, this,
            [this]() { schedule(afterEditMs); });
    connect(text, &FbTextEdit::actionsConnected, this, &FbSpellSession::actionsConnected);
    connect(text, &FbTextEdit::contextMenuAboutToShow, this, &FbSpellSession::textMenu);
    connect(this, &FbSpellSession::changed, this, &FbSpellSession::refresh);
    text->installEventFilter(this);
    // The overlay is held by a raw pointer and may be destroyed before the session. Setting it to
    // null is what makes the null tests in markVisible(), scrolled() and contentsChanged() work.
    connect(m_overlay, &QObject::destroyed, this, [this]() { m_overlay = nullptr; });
    exposeScripts();

    if (m_code) {
        // The highlighter keeps a plain pointer to this object, which the destructor has to take
        // back.
        if (FbHighlighter *highlighter = m_code->highlighter())
            highlighter->setTextMarker(this);
        connect(m_code, &FbCodeEdit::contextMenuAboutToShow, this, &FbSpellSession::codeMenu);
        // A big book's XML is marked near the screen only; the rest as it is scrolled to.
        m_codeTimer.setSingleShot(true);
        connect(&m_codeTimer, &QTimer::timeout, this, &FbSpellSession::markCodeLines);
        // The line range is marked unknown at once, not when the timer fires, so that highlighting
        // done in between already works with the new screen.
        connect(m_code->verticalScrollBar(), &QScrollBar::valueChanged, this, [this]() {
            m_codeLinesKnown = false;
            m_codeTimer.start(afterScrollMs);
        });
        m_code->installEventFilter(this);
    }
    // The user's own language serves until pageLoaded() has read the book's. It comes last because
    // a dictionary that loads emits changed(), which runs refresh() right away. A missing one is
    // not reported here.
    useSpeller(FbDictionaries::choose(QLocale().name()), false);
}

FbSpellSession::~FbSpellSession()
{
    sessions().removeAll(this);
    // The XML view is a guarded pointer and may be gone by now, taking its highlighter with it.
    if (m_code) {
        if (FbHighlighter *highlighter = m_code->highlighter())
            highlighter->setTextMarker(nullptr);
    }
}

// Climbs from the widget through its parents and compares each with both views of every session,
// so a child of a view or a dialog parented to it finds the session too. A null widget, as when
// nothing has the focus, gives null.
FbSpellSession *FbSpellSession::of(const QWidget *widget)
{
    for (; widget; widget = widget->parentWidget()) {
        for (FbSpellSession *session : qAsConst(sessions())) {
            if (widget == session->m_text || (session->m_code && widget == session->m_code))
                return session;
        }
    }
    return nullptr;
}

// Watches both views for changes of size and for being shown, and lets the events go on. Showing
// matters because markVisible() clears the marks of a hidden text view, and refresh() passes over
// a hidden XML view.
bool FbSpellSession::eventFilter(QObject *watched, QEvent *event)
{
    // The event type first: a view being destroyed still sends events, and looking at
    // the guarded pointers to it then would treat a half-destroyed widget as a view.
    if (event->type() != QEvent::Resize && event->type() != QEvent::Show)
        return QObject::eventFilter(watched, event);
    if (watched == m_text)
        schedule(afterResizeMs);
    if (m_code && watched == m_code) {
        m_codeLinesKnown = false;
        m_codeTimer.start(afterResizeMs);
    }
    return QObject::eventFilter(watched, event);
}

// With nothing stored yet, checking is on.
bool FbSpellSession::enabledSetting()
{
    return QSettings().value(QLatin1String(enabledKey), true).toBool();
}

QString FbSpellSession::language() const
{
    return m_speller ? m_speller->code() : QString();
}

// The choice is remembered even when its dictionary can't be loaded, so pageLoaded() will try it
// again before the book's language. In that case useSpeller() gives the message and the status
// line below is left out.
void FbSpellSession::setLanguage(const QString &code)
{
    m_userLang = code;
    useSpeller(code, true);
    if (m_speller)
        emit status(tr("Spelling: %1").arg(FbDictionaries::languageName(code)));
}

// The setting is stored even if this session is already in the wanted state, since another
// document's session may have stored the opposite. Sessions that are already open keep their own
// state; the stored value is read when a session is created.
void FbSpellSession::setEnabled(bool enabled)
{
    QSettings().setValue(QLatin1String(enabledKey), enabled);
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    emit changed();
}

// Switches to the dictionary `code`, or to none if it can't be loaded; `tell` decides whether that
// failure is reported.
void FbSpellSession::useSpeller(const QString &code, bool tell)
{
    FbSpeller *speller = FbSpeller::get(code);
    // Spellers are shared, one per dictionary, so the same pointer means the same dictionary and
    // nothing needs marking again.
    if (speller != m_speller) {
        // The old speller lives on for other documents; left connected, words added to it would
        // still refresh this one.
        if (m_speller)
            disconnect(m_speller, nullptr, this, nullptr);
        m_speller = speller;
        if (speller)
            connect(speller, &FbSpeller::wordsChanged, this, &FbSpellSession::changed);
        // Also emitted when the speller has become null, which is how the marks of the former
        // dictionary get cleared.
        emit changed();
    }
    if (!speller && tell) {
        const QString message
                = tr("No spelling dictionary for the language \"%1\": spell checking is off")
                          .arg(code);
        emit status(message);
        emit warning(0, 0, message);
    }
}

// Picks the dictionary for a freshly loaded page: the user's choice first, then the book's
// language, and the system locale for a book that names none.
void FbSpellSession::pageLoaded()
{
    // The element names hold a colon, which has to be escaped in a CSS selector.
    const QString lang
            = m_text->doc()
                      .findFirst(QStringLiteral("fb\\:description fb\\:title-info fb\\:lang"))
                      .toPlainText()
                      .trimmed();
    m_bookLang = lang;
    if (!m_userLang.isEmpty()) {
        useSpeller(m_userLang, false);
    } else if (lang.isEmpty()) {
        // A book that names no language is checked in the user's own.
        useSpeller(FbDictionaries::choose(QLocale().name()), false);
    } else {
        const QString code = FbDictionaries::choose(lang);
        // The message is given once per language, not at every reload from the XML view.
        const bool tell = m_tried != lang;
        m_tried = lang;
        // When no dictionary fits, the book's own value is passed on so that the message can name
        // it: a book in "la" with nothing suitable installed is reported as "la", not as an empty
        // name.
        useSpeller(code.isEmpty() ? lang : code, tell);
    }
    // The page is new even if the dictionary stayed the same, so it needs marking in any case.
    schedule(0);
}

void FbSpellSession::exposeScripts()
{
    m_text->page()->mainFrame()->addToJavaScriptWindowObject(QStringLiteral("fbspell"), this);
}

// Loads the marking script into the page when it is not there. A page load drops the functions
// defined earlier, hence the test on each call; the script's text is read once and kept. False
// means that the functions are still missing, and callers must not go on.
bool FbSpellSession::ensureScripts()
{
    QWebFrame *frame = m_text->page()->mainFrame();
    if (frame->evaluateJavaScript(QStringLiteral("typeof fbSpellMarks === 'function'")).toBool())
        return true;
    static const QString script = readScript(QStringLiteral("spell.js"));
    frame->evaluateJavaScript(script);
    return frame->evaluateJavaScript(QStringLiteral("typeof fbSpellMarks === 'function'")).toBool();
}

// Without a dictionary no word counts as misspelled. Both the ignored words and the speller are
// asked with the lookup form, not the word as written.
bool FbSpellSession::isMisspelled(const QString &lookupWord) const
{
    return m_speller && !m_ignored.contains(lookupWord) && !m_speller->isCorrect(lookupWord);
}

// Doesn't look at whether checking is switched on; callers that draw marks test that themselves.
QVector<FbSpellWord> FbSpellSession::misspellings(const QString &text) const
{
    QVector<FbSpellWord> result;
    if (!m_speller)
        return result;
    const QVector<FbSpellWord> words = FbSpellWords::find(text);
    for (const FbSpellWord &word : words) {
        if (isMisspelled(word.word))
            result.append(word);
    }
    return result;
}

// Called from the page's script. The result is flat, start and length in turn: misspelled words at
// 0 with length 3 and at 8 with length 5 give 0, 3, 8, 5.
QVariantList FbSpellSession::misspelled(const QString &text) const
{
    QVariantList result;
    if (!m_enabled)
        return result;
    for (const FbSpellWord &word : misspellings(text))
        result << word.start << word.length;
    return result;
}

// Finds the first misspelled word that ends after `from`, so a word the position lies inside still
// counts. For a word at 4 with length 4, `from` 6 finds it and `from` 8 passes it by. Works with
// checking switched off too, as the walk through misspellings does.
QVariantList FbSpellSession::first(const QString &text, int from) const
{
    if (!m_speller)
        return QVariantList();
    const QVector<FbSpellWord> words = FbSpellWords::find(text);
    for (const FbSpellWord &word : words) {
        if (word.start + word.length > from && isMisspelled(word.word))
            return QVariantList{word.start, word.length};
    }
    return QVariantList();
}

// Gives the highlighter start and length pairs. They fit the line as written because blanking
// references keeps its length.
QVector<QPair<int, int>> FbSpellSession::marks(const QString &text)
{
    QVector<QPair<int, int>> result;
    if (!m_enabled || !m_speller)
        return result;
    const QString words = text.contains(QLatin1Char('&')) ? blankReferences(text) : text;
    for (const FbSpellWord &word : misspellings(words))
        result.append({word.start, word.length});
    return result;
}

bool FbSpellSession::marksLine(int number)
{
    if (!m_code)
        return true;
    if (!m_codeLinesKnown) {
        const QRect screen = m_code->viewport()->rect();
        m_codeFirst = m_code->cursorForPosition(screen.topLeft()).blockNumber();
        m_codeLast = m_code->cursorForPosition(screen.bottomLeft()).blockNumber();
        m_codeLinesKnown = true;
    }
    return number >= m_codeFirst - codeMargin && number <= m_codeLast + codeMargin;
}

void FbSpellSession::markCodeLines()
{
    if (!m_code || !m_code->highlighter() || !m_enabled || !m_speller)
        return;
    m_codeLinesKnown = false;
    // Called for its side effect: it finds the first and last lines of the screen anew, which the
    // loop below uses.
    marksLine(0);
    QTextBlock block = m_code->document()->findBlockByNumber(m_codeFirst);
    // Lines already marked keep their formats; only those not yet reached change.
    for (; block.isValid() && block.blockNumber() <= m_codeLast; block = block.next())
        m_code->highlighter()->rehighlightBlock(block);
}

QStringList FbSpellSession::suggestions(const QString &word) const
{
    return m_speller ? m_speller->suggestions(word, 7) : QStringList();
}

// No changed() is needed here: the speller's wordsChanged is connected to it, in this session and
// in every other one using the same dictionary.
void FbSpellSession::addToDictionary(const QString &word)
{
    if (m_speller)
        m_speller->addWord(word);
}

// The word has to be in its lookup form, as isMisspelled() compares it. It is kept in this session
// only and never stored.
void FbSpellSession::ignoreAll(const QString &word)
{
    m_ignored.insert(word);
    emit changed();
}

// Starting a running timer begins its wait again with the new delay, so the latest event decides:
// a scroll 100 ms after an edit brings the marking 30 ms after the scroll.
void FbSpellSession::schedule(int msec)
{
    m_timer.start(msec);
}

// The XML view is highlighted anew only while visible; when shown later, the event filter starts
// the marking of its lines.
void FbSpellSession::refresh()
{
    markVisible();
    if (m_code && m_code->isVisible()) {
        if (FbHighlighter *highlighter = m_code->highlighter())
            highlighter->rehighlight();
    }
}

void FbSpellSession::contentsChanged()
{
    // An edit that makes the page taller or shorter (a paragraph split or joined, a line
    // more or less) moves everything below it: the marks are drawn anew with the edit.
    const int height = m_text->page()->mainFrame()->contentsSize().height();
    // The stored height starts at -1, so the first change always counts as a new height. With no
    // marks on view there is nothing to move, and the delayed marking is enough.
    if (height != m_pageHeight) {
        m_pageHeight = height;
        if (m_overlay && !m_overlay->marks().isEmpty()) {
            markVisible();
            return;
        }
    }
    // What follows the caret on its line moves with every keystroke: those marks go at
    // once, and all come back when the user pauses.
    if (m_overlay && !m_overlay->marks().isEmpty()) {
        // The caret's rectangle is in view coordinates, as the overlay's marks are. The whole line
        // loses its marks, those before the caret included.
        const QRect caret = m_text->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        m_overlay->dropBetween(caret.top(), caret.bottom());
    }
    schedule(afterEditMs);
}

void FbSpellSession::scrolled(int dx, int dy)
{
    if (m_overlay)
        m_overlay->shift(dx, dy);
    schedule(afterScrollMs);
}

// Marks at once and cancels a marking still waiting. Whenever checking can't be done the old marks
// are removed, not left standing. The scripts are tested last, so a hidden or unchecked view never
// has them loaded for this.
void FbSpellSession::markVisible()
{
    m_timer.stop();
    if (!m_overlay)
        return;
    if (!m_enabled || !m_speller || !m_text->isVisible() || !ensureScripts()) {
        m_overlay->setMarks({});
        return;
    }
    // The page's viewport, which follows the view's size a moment after a resize.
    const QSize size = m_text->page()->viewportSize();
    const QVariantList numbers = m_text->page()
                                         ->mainFrame()
                                         ->evaluateJavaScript(QStringLiteral("fbSpellMarks(%1, %2)")
                                                                      .arg(size.width())
                                                                      .arg(size.height()))
                                         .toList();
    QVector<QRectF> rects;
    rects.reserve(numbers.size() / 4);
    // Four numbers make one rectangle: x, y, width, height. The bound drops an incomplete group at
    // the end: nine numbers give two rectangles.
    for (int i = 0; i + 3 < numbers.size(); i += 4) {
        rects.append(QRectF(numbers.at(i).toReal(), numbers.at(i + 1).toReal(),
                            numbers.at(i + 2).toReal(), numbers.at(i + 3).toReal()));
    }
    m_overlay->setMarks(rects);
}

// Needs a dictionary but not the switch for checking as you type. The first search goes on from
// the caret, the second starts over from the beginning of the book; the return value tells whether
// a word was selected.
bool FbSpellSession::nextMisspelling()
{
    if (!m_speller) {
        emit status(tr("No spelling dictionary for this document"));
        return false;
    }
    if (!ensureScripts())
        return false;
    QWebFrame *frame = m_text->page()->mainFrame();
    // Reads the selection the search has just made, so it is called only after fbSpellNext() has
    // succeeded.
    const auto word = [frame]() {
        return frame->evaluateJavaScript(QStringLiteral("document.getSelection().toString()"))
                .toString();
    };
    if (frame->evaluateJavaScript(QStringLiteral("fbSpellNext(false)")).toBool()) {
        emit status(tr("Misspelled: %1").arg(word()));
        return true;
    }
    if (frame->evaluateJavaScript(QStringLiteral("fbSpellNext(true)")).toBool()) {
        emit status(tr("Reached the end of the book; continued from the start: %1").arg(word()));
        return true;
    }
    emit status(tr("No misspellings"));
    return false;
}

void FbSpellSession::actionsConnected()
{
    if (QAction *check = m_text->act(actSpellCheck)) {
        check->setCheckable(true);
        // Set before connecting, and connected to `triggered`, which setChecked() doesn't emit, so
        // showing the state doesn't write the setting.
        check->setChecked(m_enabled);
        connect(check, &QAction::triggered, this, &FbSpellSession::setEnabled);
    }
    if (QAction *next = m_text->act(actNextMisspelling))
        connect(next, &QAction::triggered, this, &FbSpellSession::nextMisspelling);
    if (QAction *language = m_text->act(actSpellLanguage)) {
        if (!language->menu())
            language->setMenu(new QMenu(m_text));
        fillLanguageMenu(language->menu());
    }
    schedule(0);
}

void FbSpellSession::fillLanguageMenu(QMenu *menu)
{
    menu->clear();
    auto *group = new QActionGroup(menu);
    const QMap<QString, QString> installed = FbDictionaries::installed();
    // The map sorts the menu by language name. The code after the tab keeps two dictionaries apart
    // if their languages have the same name; with the name alone the second would replace the
    // first.
    QMap<QString, QString> byName;
    for (auto it = installed.cbegin(); it != installed.cend(); ++it)
        byName.insert(FbDictionaries::languageName(it.key()) + QLatin1Char('\t') + it.key(),
                      it.key());
    for (auto it = byName.cbegin(); it != byName.cend(); ++it) {
        const QString code = it.value();
        QAction *action = menu->addAction(FbDictionaries::languageName(code));
        action->setToolTip(code);
        action->setCheckable(true);
        action->setChecked(code == language());
        action->setData(code);
        group->addAction(action);
        // The code is captured by value, since the action is triggered long after the loop has
        // ended.
        connect(action, &QAction::triggered, this, [this, code]() { setLanguage(code); });
    }
    if (byName.isEmpty())
        menu->addAction(tr("No dictionaries installed"))->setEnabled(false);
}

// Puts the entries for a misspelled word ahead of `before`, in the order they are inserted:
// suggestions or a disabled placeholder, a separator, the two word actions, a separator. A null
// `before` appends them. `replace` is what differs between the two views. The actions belong to
// the menu and go with it.
void FbSpellSession::addWordActions(QMenu *menu, QAction *before, const QString &word,
                                    const std::function<void(const QString &)> &replace)
{
    const QStringList guesses = suggestions(word);
    for (const QString &guess : guesses) {
        auto *action = new QAction(guess, menu);
        QFont font = action->font();
        font.setBold(true);
        action->setFont(font);
        // Copies of the function and the word are captured; the references passed in are no longer
        // valid when the user clicks.
        connect(action, &QAction::triggered, this, [replace, guess]() { replace(guess); });
        menu->insertAction(before, action);
    }
    if (guesses.isEmpty()) {
        auto *none = new QAction(tr("(No suggestions)"), menu);
        none->setEnabled(false);
        menu->insertAction(before, none);
    }
    menu->insertSeparator(before);
    auto *add = new QAction(tr("Add to Dictionary"), menu);
    connect(add, &QAction::triggered, this, [this, word]() { addToDictionary(word); });
    menu->insertAction(before, add);
    auto *ignore = new QAction(tr("Ignore All"), menu);
    connect(ignore, &QAction::triggered, this, [this, word]() { ignoreAll(word); });
    menu->insertAction(before, ignore);
    menu->insertSeparator(before);
}

// Asks the page for the text under the mouse and the offset in it, then finds the word there with
// the same word rules as the marks. A correct word, or no word, leaves the menu as it was.
void FbSpellSession::textMenu(QMenu *menu, const QPoint &pos)
{
    if (!m_enabled || !m_speller || !ensureScripts())
        return;
    QWebFrame *frame = m_text->page()->mainFrame();
    const QVariantList at
            = frame->evaluateJavaScript(
                           QStringLiteral("fbSpellWordAt(%1, %2)").arg(pos.x()).arg(pos.y()))
                      .toList();
    if (at.size() != 2)
        return;
    const QString text = at.at(0).toString();
    const int offset = at.at(1).toInt();
    for (const FbSpellWord &word : FbSpellWords::find(text)) {
        // Both ends count as part of the word: one at 4 with length 3 answers to offsets 4 to 7.
        if (offset < word.start || offset > word.start + word.length)
            continue;
        if (!isMisspelled(word.word))
            return;
        const int start = word.start;
        const int end = word.start + word.length;
        // Null for an empty menu, in which case the entries are simply appended.
        QAction *first = menu->actions().value(0);
        addWordActions(menu, first, word.word, [this, pos, start, end](const QString &guess) {
            // Typing the word over the selected one keeps its formatting and makes one
            // step of the undo stack.
            const QString select = QStringLiteral("fbSpellSelectAt(%1, %2, %3, %4)")
                                           .arg(pos.x())
                                           .arg(pos.y())
                                           .arg(start)
                                           .arg(end);
            // The word is selected again only when a suggestion is chosen. If that fails nothing
            // is typed, as the text would otherwise go in at whatever is selected.
            if (m_text->page()->mainFrame()->evaluateJavaScript(select).toBool())
                m_text->execCommand(QStringLiteral("insertText"), guess);
        });
        return;
    }
}

// Works from the marks already drawn and doesn't check the word again, so a line the highlighter
// hasn't marked offers no entries.
void FbSpellSession::codeMenu(QMenu *menu, const QPoint &pos)
{
    if (!m_code || !m_enabled || !m_speller)
        return;
    const QTextCursor cursor = m_code->cursorForPosition(pos);
    const QTextBlock block = cursor.block();
    const int offset = cursor.positionInBlock();
    // The highlighter's own marks tell where misspelled words of the text content are.
    for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
        if (range.format.underlineStyle() != QTextCharFormat::SpellCheckUnderline)
            continue;
        if (offset < range.start || offset > range.start + range.length)
            continue;
        // The line holds the word as written, while the suggestions, the personal list and the
        // ignored words take the lookup form.
        const QString word = FbSpellWords::lookupForm(block.text().mid(range.start, range.length));
        // Turns the offset in the line into one in the document: a line starting at 1200 with a
        // mark at 15 of length 5 gives 1215 to 1220.
        const int start = block.position() + range.start;
        const int length = range.length;
        QAction *first = menu->actions().value(0);
        addWordActions(menu, first, word, [this, start, length](const QString &guess) {
            QTextCursor replace(m_code->document());
            replace.setPosition(start);
            // Keeping the anchor selects the word, so that insertText() replaces it in one undo
            // step. The editor's caret then moves behind the new word.
            replace.setPosition(start + length, QTextCursor::KeepAnchor);
            replace.insertText(guess);
            m_code->setTextCursor(replace);
        });
        return;
    }
}
