/*
 * Checks spelling in a text view and an XML view that share one session: which words are
 * underlined, what the context menus offer, how the walk to the next misspelling moves, and that
 * none of this changes the book. Tests of the text view load a book through read() or readFile(),
 * which wait for the load and the layout, and mostly call markVisible() before they look at the
 * overlay. The rectangles of the overlay then serve as the points where a context menu is asked
 * for. In the XML view the underlines are read from the layout of the text blocks instead.
 * Settings are shared by the whole run, so init() clears them before a test, and main() sends them
 * to a temporary folder before the application starts.
 */
#include "fbactions.h"
#include "fbcodeedit.h"
#include "fbdictionaries.h"
#include "fbhighlighter.h"
#include "fbspeller.h"
#include "fbspelloverlay.h"
#include "fbspellsession.h"
#include "fbtestsupport.h"
#include "fbtextedit.h"
#include "fbtextelement.h"
#include "fbtextpage.h"

#include <QApplication>
#include <QBuffer>
#include <QMenu>
#include <QPluginLoader>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QUndoStack>
#include <QWebFrame>
#include <QtWebKit/qwebkitplatformplugin.h>

#include <algorithm>
#include <memory>

namespace {

// A text view and an XML view of one document with its spell checking, as a window
// holds them.
struct Views
{
    Views()
        : text(nullptr, nullptr)
        , session(new FbSpellSession(&text, &code))
    {
        // The marks belong to the part of the page on the screen, so the view gets a size and is
        // shown before a book is loaded. laidOut() later compares the page with this size.
        text.resize(800, 600);
        text.show();
    }
    FbTextEdit text;
    FbCodeEdit code;
    // Declared last because members are built in the order of declaration: both views must exist
    // when the session receives their addresses.
    FbSpellSession *session;
};

// The book title holds two misspelled words on purpose. If the description were checked, the
// counts of the tests below would be too high. Both arguments go in with one arg() call, so a
// percent sign followed by a digit in the section is not taken for a place to fill.
QString book(const QString &lang, const QString &section)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                          "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\" "
                          "xmlns:l=\"http://www.w3.org/1999/xlink\"><description><title-info>"
                          "<book-title>Wrnog titel</book-title><lang>%1</lang></title-info>"
                          "</description><body><section>%2</section></body></FictionBook>")
            .arg(lang, section);
}

// The view lays its page out a moment after a resize; the marks follow the page.
bool laidOut(FbTextEdit &view)
{
    // Polls with the event loop running for up to five seconds and returns false if the sizes
    // still differ, which fails the QVERIFY of the caller.
    return QTest::qWaitFor([&view] { return view.page()->viewportSize() == view.size(); }, 5000);
}

bool read(FbTextEdit &view, const QString &fb2)
{
    // The wait counts a signal that arrives while it is waiting, so this relies on the page
    // finishing its load from the event loop, after read() on the page has returned.
    QSignalSpy loaded(view.page(), &QWebPage::loadFinished);
    view.page()->read(fb2);
    return loaded.wait(10000) && laidOut(view);
}

bool readFile(FbTextEdit &view, const QString &path)
{
    QFile *file = new QFile(path);
    if (!file->open(QIODevice::ReadOnly))
        return false;
    QSignalSpy loaded(view.page(), &QWebPage::loadFinished);
    view.page()->read(file);
    return loaded.wait(20000) && laidOut(view);
}

// A failed save returns a short text instead of an empty array. Two failures would still compare
// equal, so a caller that compares two results must also check the size, as savesTheSame() does.
QByteArray saved(FbTextEdit &view)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    return view.save(&buffer) ? buffer.data() : QByteArray("save failed");
}

// The selection comes back as plain text, so a word that runs over several elements reads as one
// string.
QString selected(FbTextEdit &view)
{
    return view.page()
            ->mainFrame()
            ->evaluateJavaScript("document.getSelection().toString()")
            .toString();
}

} // namespace

// The argument must be a string literal, because it is joined to the literals around it. QSKIP
// returns from the function it stands in, so the macro belongs directly in a test function and not
// in a helper. The do-while makes it a single statement, which the if and else without braces in
// marks() need.
#define FB_REQUIRE_DICTIONARY(code) \
    do { \
        if (!FbSpeller::get(QStringLiteral(code))) \
            QSKIP("The Hunspell dictionary " code " is not installed."); \
    } while (false)

class TestFbSpellSession : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void marks_data();
    void marks();
    void checkingOff();
    void marksMoveWithTheEdit_data();
    void marksMoveWithTheEdit();
    void typedWords_data();
    void typedWords();
    void noDictionary();
    void userLanguage();
    void suggestionInBold();
    void wordActions_data();
    void wordActions();
    void nextMisspelling();
    void nextMisspellingVisitsTheMarks_data();
    void nextMisspellingVisitsTheMarks();
    void editActions();
    void xmlView_data();
    void xmlView();
    void xmlViewMenu();
    void xmlViewScrolled();
    void savesTheSame_data();
    void savesTheSame();
};

void TestFbSpellSession::init()
{
    // Qt Test calls this before each row of data too. A test that fails while checking is switched
    // off would otherwise leave the setting off for those after it.
    QSettings().clear();
}

void TestFbSpellSession::marks_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("section");
    QTest::addColumn<int>("count");

    QTest::newRow("plain misspelling") << "en"
                                       << "<p>This is a smple text.</p>" << 1;
    QTest::newRow("inside bold") << "en"
                                 << "<p>A <strong>wrnog</strong> word.</p>" << 1;
    // Joined over the tags, the first word is wrnog and gives one mark, while house is right and
    // gives none. Checking the pieces one by one would judge fragments such as hou instead.
    QTest::newRow("a word split over formatting is one word")
            << "en"
            << "<p>A wr<emphasis>nog</emphasis> word, a hou<strong>se</strong>.</p>" << 1;
    QTest::newRow("code is not checked") << "en"
                                         << "<p>Run <code>grpe -rn</code> now.</p>" << 0;
    QTest::newRow("link text is checked, its target is not")
            << "en"
            << "<p>See <a l:href=\"#nte_wrnog\">the nte</a>.</p>" << 1;
    QTest::newRow("numbers and words with digits")
            << "en"
            << "<p>Take the 2nd exit past B12 in 1984.</p>" << 0;
    // The paragraph is right, so a mark here could only come from the misspelled title that book()
    // puts into the description.
    QTest::newRow("the description is not checked") << "en"
                                                    << "<p>All good here.</p>" << 0;
    QTest::newRow("titles and subtitles")
            << "en"
            << "<title><p>Chaptr one</p></title><subtitle>Subtitel</subtitle><p>Fine.</p>" << 2;
    // The two marks are for the first two words. Both spellings of the third, with and without the
    // dots, are accepted, and so is the last word with a combining stress accent (U+0301) after
    // its final letter.
    QTest::newRow("russian book") << "ru"
                                  << QString::fromUtf8("<p>Превед медвед, ёлка и елка, "
                                                       "молоко\u0301.</p>")
                                  << 2;
    // The tag is written with a hyphen while the dictionary is named en_US, so the session has to
    // match one to the other.
    QTest::newRow("full language tag") << "en-US"
                                       << "<p>A smple text.</p>" << 1;
}

void TestFbSpellSession::marks()
{
    QFETCH(QString, lang);
    QFETCH(QString, section);
    QFETCH(int, count);
    if (lang == QLatin1String("ru"))
        FB_REQUIRE_DICTIONARY("ru_RU");
    else
        FB_REQUIRE_DICTIONARY("en_US");

    Views views;
    QVERIFY(read(views.text, book(lang, section)));
    views.session->markVisible();
    const QVector<QRectF> marks = views.session->overlay()->marks();
    QCOMPARE(marks.size(), count);
    // Marks are in the coordinates of the view, not of the whole page. Other tests rely on that
    // when they use the centre of a mark as the point of a context menu.
    for (const QRectF &mark : marks)
        QVERIFY(views.text.rect().contains(mark.center().toPoint()));
}

void TestFbSpellSession::marksMoveWithTheEdit_data()
{
    QTest::addColumn<QString>("command"); // run at the end of the first paragraph
    QTest::addColumn<int>("lines"); // how many lines the mark below moves down
    QTest::newRow("a paragraph split off") << "insertParagraph" << 1;
    QTest::newRow("two paragraphs split off") << "insertParagraph;insertParagraph" << 2;
    // A negative number means up: deleting forward at the end of the first paragraph pulls the
    // second one into its line.
    QTest::newRow("the paragraph joined to the next") << "forwardDelete" << -1;
}

// The underline of a word below an edit that moves the lines is where the word is as
// soon as the edit is made, not only once the user pauses.
void TestFbSpellSession::marksMoveWithTheEdit()
{
    QFETCH(QString, command);
    QFETCH(int, lines);
    FB_REQUIRE_DICTIONARY("en_US");
    Views views;
    // The book has a single misspelling, in the last paragraph, so the one mark before the edit
    // and the one after it belong to the same word.
    QVERIFY(read(views.text, book("en", "<p>First line,</p><p>Good</p><p>A smple word.</p>")));
    views.session->markVisible();
    QCOMPARE(views.session->overlay()->marks().size(), 1);
    const QRectF before = views.session->overlay()->marks().constFirst();
    // The script puts the caret at the end of the first paragraph's text. The four backslashes of
    // the selector become two in the script and one in the selector itself, where it escapes the
    // colon of the element name.
    QWebFrame *frame = views.text.page()->mainFrame();
    QVERIFY(frame->evaluateJavaScript(
                         QStringLiteral("(function () { var t = "
                                        "document.querySelector('fb\\\\:section p').firstChild;"
                                        "  var s = window.getSelection(); s.collapse(t, t.length); "
                                        "return true; })()"))
                    .toBool());
    // The steps run one after the other from where the last left the caret, so two insertParagraph
    // commands make two new lines.
    for (const QString &step : command.split(QLatin1Char(';')))
        frame->evaluateJavaScript(
                QStringLiteral("document.execCommand('%1', false, null)").arg(step));
    // No pause: the marks are those of the page as it is now.
    QCOMPARE(views.session->overlay()->marks().size(), 1);
    const QRectF after = views.session->overlay()->marks().constFirst();
    // The expected distance is measured in heights of the mark, with a fifth allowed for rounding
    // and line spacing. For a mark 20 high, two lines down must move it by 32 or more, and one
    // line up must give -16 or less.
    const qreal moved = after.top() - before.top();
    QVERIFY2(lines > 0 ? moved >= lines * before.height() * 0.8
                       : moved <= lines * before.height() * 0.8,
             qPrintable(
                     QStringLiteral("moved by %1, a line is %2").arg(moved).arg(before.height())));
}

void TestFbSpellSession::checkingOff()
{
    FB_REQUIRE_DICTIONARY("en_US");
    Views views;
    QVERIFY(read(views.text, book("en", "<p>A smple text.</p>")));
    views.session->markVisible();
    QCOMPARE(views.session->overlay()->marks().size(), 1);

    // Switching off has to empty the overlay at once, and switching on below has to fill it again;
    // neither is followed by a call of markVisible().
    views.session->setEnabled(false);
    QCOMPARE(views.session->overlay()->marks().size(), 0);
    // Remembered for the next window.
    QVERIFY(!FbSpellSession::enabledSetting());
    // A session built while the setting is off has to start switched off.
    Views next;
    QVERIFY(!next.session->isEnabled());
    views.session->setEnabled(true);
    QCOMPARE(views.session->overlay()->marks().size(), 1);
    QVERIFY(FbSpellSession::enabledSetting());
}

// The last two columns are what the checker must report: the position and length of the first
// misspelled word, or -1 and 0 when there is nothing to report.
void TestFbSpellSession::typedWords_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("focused");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");

    QTest::newRow("a misspelled word") << "wrnog" << true << 0 << 5;
    // The characters before the word are "a fine " with its trailing space, seven in all, so it
    // starts at 7. The second misspelling in the string is not reported.
    QTest::newRow("the first misspelled word of a stretch")
            << "a fine wrnog smple" << true << 7 << 5;
    QTest::newRow("a right word") << "house" << true << -1 << 0;
    QTest::newRow("a number") << "1984" << true << -1 << 0;
    QTest::newRow("no view of a document has the focus") << "wrnog" << false << -1 << 0;
}

void TestFbSpellSession::typedWords()
{
    QFETCH(QString, typed);
    QFETCH(bool, focused);
    QFETCH(int, start);
    QFETCH(int, length);
    FB_REQUIRE_DICTIONARY("en_US");

    // The web engine finds the checker among the program's static plug-ins.
    QWebKitPlatformPlugin *plugin = nullptr;
    // The plug-in is linked into the program, so it is looked up among the static instances by its
    // interface and not by a file name.
    for (QObject *instance : QPluginLoader::staticInstances()) {
        if (auto *candidate = qobject_cast<QWebKitPlatformPlugin *>(instance))
            plugin = candidate;
    }
    QVERIFY(plugin);
    QVERIFY(plugin->supportsExtension(QWebKitPlatformPlugin::SpellChecker));
    QVERIFY(!plugin->supportsExtension(QWebKitPlatformPlugin::MultipleSelections));
    // The extension is a new object that the caller owns; the smart pointer deletes it also when a
    // check below returns early.
    std::unique_ptr<QObject> extension(
            plugin->createExtension(QWebKitPlatformPlugin::SpellChecker));
    auto *checker = qobject_cast<QWebSpellChecker *>(extension.get());
    QVERIFY(checker);

    // It answers for the document whose view has the keyboard focus.
    Views views;
    QVERIFY(read(views.text, book("en", "<p>Text.</p>")));
    // A window that belongs to no document. When it has the focus, the checker has no session to
    // ask and must call even a misspelled word fine.
    QWidget elsewhere;
    elsewhere.setFocusPolicy(Qt::StrongFocus);
    QWidget *target = focused ? static_cast<QWidget *>(&views.text) : &elsewhere;
    target->show();
    target->activateWindow();
    // A widget gets the keyboard focus only in the active window, so the activation is waited for
    // first and the focus after it. Without both waits the checker could be asked too early.
    QVERIFY(QTest::qWaitForWindowActive(target));
    target->setFocus();
    QTRY_VERIFY(target->hasFocus());
    QCOMPARE(checker->isContinousSpellCheckingEnabled(), focused);
    // Starting at 99, a value no row expects, shows that the checker writes both results itself,
    // also when it finds nothing.
    int location = 99;
    int size = 99;
    checker->checkSpellingOfString(typed, &location, &size);
    QCOMPARE(location, start);
    QCOMPARE(size, length);
    if (focused) {
        // The focus stays on the view here, so the change in the answer comes from the session's
        // own switch.
        views.session->setEnabled(false);
        QVERIFY(!checker->isContinousSpellCheckingEnabled());
        views.session->setEnabled(true);
    }
}

// Needs no installed dictionary, because the language code xx is meant to have none. The user is
// told once, and the marks and the walk must then do nothing instead of failing.
void TestFbSpellSession::noDictionary()
{
    Views views;
    QSignalSpy warnings(views.session, &FbSpellSession::warning);
    QSignalSpy statuses(views.session, &FbSpellSession::status);
    const QString before = book("xx", "<p>Nothing to chck.</p>");
    QVERIFY(read(views.text, before));
    QCOMPARE(warnings.size(), 1);
    QVERIFY(warnings.first().at(2).toString().contains(QLatin1String("\"xx\"")));
    QCOMPARE(statuses.size(), 1);
    // An empty language is how the session shows that it has no dictionary in use.
    QVERIFY(views.session->language().isEmpty());
    views.session->markVisible();
    QVERIFY(views.session->overlay()->marks().isEmpty());
    QVERIFY(!views.session->nextMisspelling());
    // The document is left alone; a reload (as from the XML view) says nothing again.
    QVERIFY(!views.text.isModified());
    QVERIFY(read(views.text, before));
    QCOMPARE(warnings.size(), 1);
}

void TestFbSpellSession::userLanguage()
{
    FB_REQUIRE_DICTIONARY("en_US");
    FB_REQUIRE_DICTIONARY("ru_RU");
    Views views;
    QVERIFY(read(views.text, book("ru", QString::fromUtf8("<p>Молоко and milk.</p>"))));
    QCOMPARE(views.session->language(), QStringLiteral("ru_RU"));
    views.session->markVisible();
    // The Russian dictionary rejects the two English words. With the English one chosen below,
    // only the Russian word is left, hence one mark.
    QCOMPARE(views.session->overlay()->marks().size(), 2);
    // From here on the user's choice outranks the language written in the book, which still says
    // ru.
    views.session->setLanguage(QStringLiteral("en_US"));
    QCOMPARE(views.session->language(), QStringLiteral("en_US"));
    views.session->markVisible();
    QCOMPARE(views.session->overlay()->marks().size(), 1);
    // The choice holds when the page is loaded again from the XML view.
    QVERIFY(read(views.text, book("ru", QString::fromUtf8("<p>Молоко and milk.</p>"))));
    QCOMPARE(views.session->language(), QStringLiteral("en_US"));
}

void TestFbSpellSession::suggestionInBold()
{
    FB_REQUIRE_DICTIONARY("en_US");
    Views views;
    QVERIFY(read(views.text, book("en", "<p>A <strong>wrnog</strong> word.</p>")));
    views.session->markVisible();
    QCOMPARE(views.session->overlay()->marks().size(), 1);
    // Taken before the menu is filled and used as the place of the click; the session has to find
    // the word from this point alone.
    const QPoint at = views.session->overlay()->marks().first().center().toPoint();

    QMenu menu;
    // Stands in for the entries the view itself puts into the menu before the signal is emitted.
    QAction *cut = menu.addAction(QStringLiteral("Cut"));
    // The signal is emitted by hand on a menu that is never opened, so the test does not block on
    // a popup and can trigger the entries directly.
    emit views.text.contextMenuAboutToShow(&menu, at);
    QStringList texts;
    QAction *wrong = nullptr;
    for (QAction *action : menu.actions()) {
        texts << action->text();
        if (action->text() == QLatin1String("wrong"))
            wrong = action;
    }
    QVERIFY2(wrong, qPrintable(texts.join(", ")));
    // Keeps the menu short whatever the dictionary suggests: 13 entries at most, with Cut among
    // them.
    QVERIFY(texts.size() <= 7 + 5 + 1);
    // The view's own entries stay, after the spelling ones.
    QCOMPARE(menu.actions().last(), cut);

    QUndoStack *stack = views.text.page()->undoStack();
    const int steps = stack->count();
    wrong->trigger();
    // The page shows strong as a b element. The new word must be inside it and the paragraph
    // around it unchanged, so a correction that dropped the bold or left stray letters would fail
    // here.
    const QWebElement bold = views.text.body().findFirst(QStringLiteral("b"));
    QCOMPARE(bold.toPlainText(), QStringLiteral("wrong"));
    QCOMPARE(bold.parent().toPlainText(), QStringLiteral("A wrong word."));
    QCOMPARE(stack->count(), steps + 1);
    QVERIFY(views.text.isModified());
    // The correction was a single step on the undo stack, so one Undo brings back the old word and
    // also the unmodified state.
    views.text.page()->triggerAction(QWebPage::Undo);
    QCOMPARE(views.text.body().findFirst(QStringLiteral("b")).toPlainText(),
             QStringLiteral("wrnog"));
    QVERIFY(!views.text.isModified());
}

// Each row has a made-up word of its own. An added word goes into the personal word list, which
// init() does not clear, so a word used again in a later row could start without marks.
void TestFbSpellSession::wordActions_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("otherDocuments");

    QTest::newRow("Add to Dictionary: every document") << "Add to Dictionary"
                                                       << "Zorblax" << true;
    QTest::newRow("Ignore All: this document only") << "Ignore All"
                                                    << "Quaxle" << false;
}

void TestFbSpellSession::wordActions()
{
    QFETCH(QString, action);
    QFETCH(QString, word);
    QFETCH(bool, otherDocuments);
    FB_REQUIRE_DICTIONARY("en_US");
    // The word appears twice, so there are two marks, and one action on the first of them has to
    // clear both.
    const QString fb2 = book("en", QStringLiteral("<p>%1 said: %1.</p>").arg(word));
    Views views;
    // A second open window with the same book tells the two actions apart: an added word loses its
    // marks there as well, an ignored one keeps both.
    Views other;
    QVERIFY(read(views.text, fb2));
    QVERIFY(read(other.text, fb2));
    views.session->markVisible();
    QCOMPARE(views.session->overlay()->marks().size(), 2);

    QMenu menu;
    emit views.text.contextMenuAboutToShow(
            &menu, views.session->overlay()->marks().first().center().toPoint());
    QAction *chosen = nullptr;
    for (QAction *a : menu.actions()) {
        if (a->text() == action)
            chosen = a;
    }
    QVERIFY(chosen);
    chosen->trigger();
    QCOMPARE(views.session->overlay()->marks().size(), 0);
    QVERIFY(!views.text.isModified());
    // The other session is asked to mark again, because the action was made in the first window
    // and its overlay has to be brought up to date.
    other.session->markVisible();
    QCOMPARE(other.session->overlay()->marks().size(), otherDocuments ? 0 : 2);
}

void TestFbSpellSession::nextMisspelling()
{
    FB_REQUIRE_DICTIONARY("en_US");
    Views views;
    QVERIFY(read(views.text,
                 book("en",
                      "<p>First smple line.</p><p>Good line.</p>"
                      "<p>Another <emphasis>wrnog</emphasis> one.</p>")));
    // Created after the load, so the messages counted below come from the walk and not from
    // opening the book.
    QSignalSpy statuses(views.session, &FbSpellSession::status);
    QVERIFY(views.session->nextMisspelling());
    QCOMPARE(selected(views.text), QStringLiteral("smple"));
    QVERIFY(views.session->nextMisspelling());
    QCOMPARE(selected(views.text), QStringLiteral("wrnog"));
    QCOMPARE(statuses.size(), 2);
    // The word start in the message is the sign that the walk went round to the top. The next test
    // uses the same sign to end its loop.
    QVERIFY(!statuses.last().at(0).toString().contains(QLatin1String("start")));
    // Past the last one it starts again at the top of the book, and says so.
    QVERIFY(views.session->nextMisspelling());
    QCOMPARE(selected(views.text), QStringLiteral("smple"));
    QCOMPARE(statuses.size(), 3);
    QVERIFY(statuses.last().at(0).toString().contains(QLatin1String("start")));
    // With both words ignored nothing is left to find: the call returns false and says so, instead
    // of going round the book without end.
    views.session->ignoreAll(QStringLiteral("smple"));
    views.session->ignoreAll(QStringLiteral("wrnog"));
    QVERIFY(!views.session->nextMisspelling());
    QCOMPARE(statuses.last().at(0).toString(), QStringLiteral("No misspellings"));
    QVERIFY(!views.text.isModified());
}

// The rows name no expected words. The test compares the walk with the underlines, so a row only
// has to supply awkward joints in the text and a place to start. In the last row the offset 11 is
// the length of "Wrnog titel", which puts the caret at the end of the title.
void TestFbSpellSession::nextMisspellingVisitsTheMarks_data()
{
    QTest::addColumn<QString>("path"); // in the corpus; empty for `section`
    QTest::addColumn<QString>("section");
    // The caret goes before the first match of this, or into its text at "@offset".
    QTest::addColumn<QString>("start");
    QTest::newRow("The Golden Spears, from the top")
            << "coolreader/FB2 The Golden Spears - Edmund Leamy.fb2"
            << ""
            << "fb\\:body p";
    QTest::newRow("words beside formatting, links and notes")
            << ""
            << "<p>Frist <strong>wrnog</strong>s and <a l:href=\"#n1\" type=\"note\">1</a>nte, "
               "<emphasis>tpyo</emphasis><a l:href=\"#n1\">[2]</a> lsat.</p>"
               "<p>Secnod paragarph with <code>grpe</code> cdoe.</p>"
            << "fb\\:body p";
    // The caret lands in the second paragraph, directly before the i element, with one misspelling
    // behind it and one ahead. The walk must go on to the one ahead.
    QTest::newRow("from a caret between two elements")
            << ""
            << "<p>Good text.</p><p>Frist <strong>wrnog</strong> <emphasis>good</emphasis> one "
               "smple.</p>"
            << "fb\\:body p + p i";
    // The description is hidden and not checked: the body's words are all due.
    QTest::newRow("from the end of the book's title in the description")
            << ""
            << "<p>Frist wrnog and smple words in the first paragraph, a lsat one.</p>"
               "<p>Secnod paragarph.</p>"
            << "fb\\:title-info fb\\:book-title@11";
}

// From the caret on, F7 selects the words underlined on the screen, one by one, in
// order, and none that is not underlined.
void TestFbSpellSession::nextMisspellingVisitsTheMarks()
{
    QFETCH(QString, path);
    QFETCH(QString, section);
    QFETCH(QString, start);
    FB_REQUIRE_DICTIONARY("en_US");
    Views views;
    if (path.isEmpty()) {
        QVERIFY(read(views.text, book("en", section)));
    } else {
        FB_REQUIRE_CORPUS();
        QVERIFY(readFile(views.text, FbTest::sharedDir() + QLatin1String("/corpus/") + path));
    }
    // Without an offset the caret is set in the parent, at the index of the element among its
    // children, so it stands between nodes and not inside a text. An offset is counted in the
    // first child of the element. The script returns false when the selector finds nothing, and
    // the test then fails here.
    QWebFrame *frame = views.text.page()->mainFrame();
    // The caret at the start of the element, the page scrolled to the top.
    QVERIFY(frame->evaluateJavaScript(
                         QStringLiteral("(function () { var e = document.querySelector(%1);"
                                        "  if (!e) return false;"
                                        "  var s = window.getSelection(); s.removeAllRanges();"
                                        "  if (%2 >= 0) s.collapse(e.firstChild, %2); else"
                                        "  s.collapse(e.parentNode, Array.prototype.indexOf"
                                        "    .call(e.parentNode.childNodes, e));"
                                        "  window.scrollTo(0, 0); return true; })()")
                                 .arg(FbTextEdit::quote(start.section(QLatin1Char('@'), 0, 0)))
                                 .arg(start.contains(QLatin1Char('@'))
                                              ? start.section(QLatin1Char('@'), 1).toInt()
                                              : -1))
                    .toBool());
    // Before each F7, the underlines of the screen after the selection: F7 must select
    // the first of them; with none after it on the screen, a word further on.
    const auto selection = [frame]() {
        // Returns five numbers: left and top of the first rectangle of the selection, right and
        // top of the last, and the scroll position. A selection over several elements or lines has
        // several rectangles. A caret may have none, and then the bounding rectangle serves as
        // both first and last.
        const QVariantList box
                = frame->evaluateJavaScript(
                               QStringLiteral("(function () { var s = window"
                                              ".getSelection(); var r = s.getRangeAt(0);"
                                              " var q = r.getClientRects();"
                                              " var e = q.length ? q[q.length - 1]"
                                              " : r.getBoundingClientRect();"
                                              " var f = q.length ? q[0] : e;"
                                              " return [f.left, f.top, e.right, e.top,"
                                              " window.scrollY]; })()"))
                          .toList();
        return box;
    };
    // Reading order. Tops that differ by no more than 2 pixels count as one line and are ordered
    // by their left edge: 100 and 101.5 are the same line, 100 and 120 are not. Bold or italic
    // words can sit slightly higher or lower than their neighbours.
    const auto before = [](const QRectF &a, qreal left, qreal top) {
        return qAbs(a.top() - top) > 2 ? a.top() < top : a.left() < left;
    };
    QSignalSpy statuses(views.session, &FbSpellSession::status);
    QStringList visited;
    // The limit ends the walk in a long book after 60 words; a short one leaves the loop earlier,
    // when the walk goes round to the start.
    for (int step = 0; step < 60; ++step) {
        // The last F7 may have scrolled the page, so the marks are made anew for what the screen
        // shows now. They must be taken before the next F7, as that may scroll again.
        views.session->markVisible();
        const QVariantList was = selection();
        QCOMPARE(was.size(), 5);
        // The end of the selection (the caret at first): marks after it are due.
        const qreal endRight = step == 0 ? was.at(0).toDouble() : was.at(2).toDouble();
        const qreal endTop = step == 0 ? was.at(1).toDouble() : was.at(3).toDouble();
        QVector<QRectF> due;
        for (const QRectF &mark : views.session->overlay()->marks()) {
            // One pixel is allowed for rounding. With the selection ending at 100, a mark on the
            // same line that begins at 99.5 is still due, while one that begins at 98 is already
            // behind.
            if (!before(mark, endRight - 1, endTop))
                due << mark;
        }
        // The overlay promises no order, so the marks due are put into reading order before the
        // first is taken as the expected word.
        std::sort(due.begin(), due.end(), [&before](const QRectF &a, const QRectF &b) {
            return before(a, b.left(), b.top());
        });
        QVERIFY(views.session->nextMisspelling());
        const QString text = selected(views.text);
        // The walk has gone round to the top, where the word selected is no longer after the old
        // position, so comparing it with the marks would mean nothing.
        if (statuses.last().at(0).toString().contains(QLatin1String("start")))
            break;
        const QVariantList now = selection();
        QCOMPARE(now.size(), 5);
        // The marks were taken before F7 and the new selection is measured after it. Adding the
        // distance scrolled brings both to the same coordinates: if the page moved down by 300 and
        // the word is now at 150, it was at 450 on the old screen.
        const qreal scrolled = now.at(4).toDouble() - was.at(4).toDouble();
        const QPointF word(now.at(0).toDouble(), now.at(1).toDouble() + scrolled);
        if (due.isEmpty()) {
            // Further on than the screen showed.
            QVERIFY2(word.y() > endTop, qPrintable(text));
        } else {
            // The selection and the underline are measured in different ways, so they may differ
            // by just under 2 pixels across and 3 down.
            const QRectF &mark = due.constFirst();
            QVERIFY2(qAbs(word.x() - mark.left()) < 2 && qAbs(word.y() - mark.top()) < 3,
                     qPrintable(QStringLiteral("F7 number %1 selected \"%2\" at %3,%4; the next "
                                               "underline is at %5,%6 (after %7)")
                                        .arg(step + 1)
                                        .arg(text)
                                        .arg(word.x())
                                        .arg(word.y())
                                        .arg(mark.left())
                                        .arg(mark.top())
                                        .arg(visited.join(QLatin1String(", ")))));
        }
        visited << text;
    }
    // If the very first F7 went round to the start, the loop would end without a single
    // comparison; this makes that a failure.
    QVERIFY(!visited.isEmpty());
    QVERIFY(!views.text.isModified());
}

void TestFbSpellSession::editActions()
{
    FB_REQUIRE_DICTIONARY("en_US");
    Views views;
    QAction check(QStringLiteral("Check Spelling as You Type"), nullptr);
    check.setCheckable(true);
    QAction next(QStringLiteral("Next Misspelling"), nullptr);
    QAction language(QStringLiteral("Spelling Language"), nullptr);
    QMenu languages;
    language.setMenu(&languages);
    // The view gets the actions of a window first and connectActions() then sets their state and
    // fills the language menu. The checks below therefore come after that call.
    views.text.setAction(actSpellCheck, &check);
    views.text.setAction(actNextMisspelling, &next);
    views.text.setAction(actSpellLanguage, &language);
    QVERIFY(read(views.text, book("en", "<p>A smple text.</p>")));
    views.text.connectActions(nullptr);
    QVERIFY(check.isEnabled());
    QVERIFY(check.isChecked());

    // Every installed dictionary by its language's name, the one in use checked.
    QStringList codes;
    QString checked;
    for (QAction *action : languages.actions()) {
        codes << action->data().toString();
        if (action->isChecked())
            checked = action->data().toString();
        QCOMPARE(action->text(), FbDictionaries::languageName(action->data().toString()));
    }
    // Only the set of languages is compared, not the order in which the menu lists them.
    std::sort(codes.begin(), codes.end());
    QCOMPARE(codes, FbDictionaries::installed().keys());
    QCOMPARE(checked, QStringLiteral("en_US"));

    // Goes through the action and not the session, so this also shows that the connection to the
    // walk works.
    next.trigger();
    QCOMPARE(selected(views.text), QStringLiteral("smple"));

    // The user's choice is kept in the settings; leaving the text mode unchecks the
    // action without changing the choice.
    check.trigger();
    QVERIFY(!views.session->isEnabled());
    QVERIFY(!FbSpellSession::enabledSetting());
    check.trigger();
    QVERIFY(views.session->isEnabled());
    // Unchecking the action here looks the same to the action as a click by the user, so the
    // setting is read afterwards to show that the choice was not overwritten.
    views.text.disconnectActions();
    QVERIFY(!check.isChecked());
    QVERIFY(FbSpellSession::enabledSetting());
    views.text.connectActions(nullptr);
    QVERIFY(check.isChecked());

    // A machine without the Russian dictionary leaves out just this part; a skip would also hide
    // the result of the checks above.
    if (FbSpeller::get(QStringLiteral("ru_RU"))) {
        QSignalSpy statuses(views.session, &FbSpellSession::status);
        for (QAction *action : languages.actions()) {
            if (action->data().toString() == QLatin1String("ru_RU"))
                action->trigger();
        }
        QCOMPARE(views.session->language(), QStringLiteral("ru_RU"));
        QCOMPARE(statuses.size(), 1);
    }
    views.text.disconnectActions();
}

// The expected marks are written as the number of the text block, counted from 0, a colon and the
// word. An empty string means no marks at all.
void TestFbSpellSession::xmlView_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("marked");

    QTest::newRow("text, not the attribute value") << "<p class=\"wrnog\">a wrnog word</p>"
                                                   << "0:wrnog";
    QTest::newRow("not element or attribute names") << "<wrnog smple=\"x\">fine</wrnog>"
                                                    << "";
    QTest::newRow("not comments") << "<p>fine</p><!-- wrnog smple -->"
                                  << "";
    // The comment has to be remembered from one line to the next: the second line, block 1,
    // carries no sign of its own that it is still inside. The same word in block 2 is marked.
    QTest::newRow("comment over lines") << "<!-- wrnog\nsmple -->\n<p>smple</p>"
                                        << "2:smple";
    // The image data fills blocks 1 and 2 and the closing tag is block 3, so the paragraph is
    // block 4. Letters in the data that look like words must stay unmarked.
    QTest::newRow("not binary content over lines")
            << "<binary id=\"a\" content-type=\"image/png\">\niVBORwrnogAAA\nsmpleQQ\n</binary>"
               "\n<p>smple</p>"
            << "4:smple";
    QTest::newRow("entities are no words") << "<p>fish &amp; chips &#x301; smple</p>"
                                           << "0:smple";
    // The tag begins in block 0 and ends in block 1, so the attribute there must still be known as
    // markup and only the link text after it is checked.
    QTest::newRow("attributes over lines") << "<a\nl:href=\"#wrnog\">a nte</a>"
                                           << "1:nte";
}

void TestFbSpellSession::xmlView()
{
    QFETCH(QString, xml);
    QFETCH(QString, marked);
    FB_REQUIRE_DICTIONARY("en_US");
    Views views;
    // No book is loaded in the text view that could give a language, so it is chosen by hand, and
    // before the text is set.
    views.session->setLanguage(QStringLiteral("en_US"));
    views.code.setPlainText(xml);
    QStringList found;
    for (QTextBlock block = views.code.document()->begin(); block.isValid(); block = block.next()) {
        // The underlines are extra formats of the layout, which is where a syntax highlighter puts
        // them, and not formats of the document. They are read directly after setPlainText(), with
        // no wait in between.
        for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
            if (range.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
                found << QStringLiteral("%1:%2")
                                 .arg(block.blockNumber())
                                 .arg(block.text().mid(range.start, range.length));
        }
    }
    QCOMPARE(found.join(QLatin1Char('|')), marked);
}

void TestFbSpellSession::xmlViewMenu()
{
    FB_REQUIRE_DICTIONARY("en_US");
    Views views;
    views.session->setLanguage(QStringLiteral("en_US"));
    views.code.resize(600, 400);
    views.code.show();
    views.code.setPlainText(QStringLiteral("<p class=\"x\">a wrnog word</p>"));
    QTextCursor cursor(views.code.document());
    // The opening tag has 13 characters and "a wr" adds 4, so the cursor is at 17, in the middle
    // of the misspelled word. The menu has to find the whole word around it.
    cursor.setPosition(QStringLiteral("<p class=\"x\">a wr").size());
    const QPoint at = views.code.cursorRect(cursor).center();
    QMenu menu;
    emit views.code.contextMenuAboutToShow(&menu, at);
    QAction *wrong = nullptr;
    for (QAction *a : menu.actions()) {
        if (a->text() == QLatin1String("wrong"))
            wrong = a;
    }
    QVERIFY(wrong);
    wrong->trigger();
    QCOMPARE(views.code.toPlainText(), QStringLiteral("<p class=\"x\">a wrong word</p>"));
    views.code.undo();
    QCOMPARE(views.code.toPlainText(), QStringLiteral("<p class=\"x\">a wrnog word</p>"));

    // On markup there is nothing to suggest.
    QMenu plain;
    // Position 3 is just before the attribute name, inside the tag.
    cursor.setPosition(3);
    emit views.code.contextMenuAboutToShow(&plain, views.code.cursorRect(cursor).center());
    QVERIFY(plain.actions().isEmpty());
}

// The words of a line of the XML view that carry the spelling underline.
static QStringList underlined(const QTextBlock &block)
{
    QStringList words;
    for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
        if (range.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
            words << block.text().mid(range.start, range.length);
    }
    return words;
}

void TestFbSpellSession::xmlViewScrolled()
{
    FB_REQUIRE_DICTIONARY("en_US");
    Views views;
    views.session->setLanguage(QStringLiteral("en_US"));
    views.code.resize(600, 400);
    views.code.show();
    QVERIFY(QTest::qWaitForWindowExposed(&views.code));
    QStringList lines;
    for (int i = 0; i < 5000; ++i)
        lines << QStringLiteral("<p>line %1 is fine</p>").arg(i);
    lines[0] = QStringLiteral("<p>the frist line</p>");
    lines[4000] = QStringLiteral("<p>a far lnie</p>");
    views.code.setPlainText(lines.join(QLatin1Char('\n')));
    QCOMPARE(underlined(views.code.document()->findBlockByNumber(0)), QStringList{"frist"});

    // A line far down is marked by the time the user has scrolled to it.
    const QTextBlock far = views.code.document()->findBlockByNumber(4000);
    QTextCursor cursor(far);
    // Moving the cursor and centring it scrolls the view the way a user would get there; nothing
    // here asks the session to mark.
    views.code.setTextCursor(cursor);
    views.code.centerCursor();
    // Marking after a scroll may come a moment later, so the comparison is repeated until it holds
    // or the time runs out.
    QTRY_COMPARE(underlined(views.code.document()->findBlockByNumber(4000)), QStringList{"lnie"});
    // Underlining must not count as an edit. Otherwise scrolling alone would make the document
    // look changed or give the user undo steps that do nothing.
    QCOMPARE(views.code.document()->isModified(), false);
    QCOMPARE(views.code.document()->availableUndoSteps(), 0);
}

// The second column is the dictionary the session has to choose from the language in the book, and
// without it the row is skipped.
void TestFbSpellSession::savesTheSame_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("code");
    const QString dir = FbTest::sharedDir() + QLatin1String("/corpus/");
    QTest::newRow("english book") << dir + "fictionbook-java/test.fb2"
                                  << "en_US";
    QTest::newRow("russian book") << dir + "crengine-ng/example.fb2"
                                  << "ru_RU";
    QTest::newRow("russian manual") << dir + "coolreader/cr3-manual-ru.fb2"
                                    << "ru_RU";
}

void TestFbSpellSession::savesTheSame()
{
    QFETCH(QString, path);
    QFETCH(QString, code);
    FB_REQUIRE_CORPUS();
    // The dictionary is a variable here, so FB_REQUIRE_DICTIONARY, which needs a literal, cannot
    // be used.
    if (!FbSpeller::get(code))
        QSKIP(qPrintable(QStringLiteral("The Hunspell dictionary %1 is not installed.").arg(code)));

    // Without spell checking at all, and with it marking, walking and offering.
    FbTextEdit plain(nullptr, nullptr);
    plain.resize(800, 600);
    plain.show();
    QVERIFY(readFile(plain, path));
    Views views;
    QVERIFY(readFile(views.text, path));
    QCOMPARE(views.session->language(), code);
    // From here to the second markVisible() the test uses what might touch the page: marks, a menu
    // filled at a word, two steps of the walk. No entry of the menu is triggered, so no change is
    // wanted.
    views.session->markVisible();
    QVERIFY(!views.session->overlay()->marks().isEmpty());
    QMenu menu;
    emit views.text.contextMenuAboutToShow(
            &menu, views.session->overlay()->marks().first().center().toPoint());
    QVERIFY(menu.actions().size() > 2);
    QVERIFY(views.session->nextMisspelling());
    QVERIFY(views.session->nextMisspelling());
    views.session->markVisible();

    // First the page itself is compared with the one that had no session, then the undo steps,
    // then the saved bytes. A wrapper element left around a word would already show in the first.
    QCOMPARE(views.text.doc().toOuterXml(), plain.doc().toOuterXml());
    QCOMPARE(views.text.page()->undoStack()->count(), plain.page()->undoStack()->count());
    QCOMPARE(views.text.isModified(), false);
    const QByteArray checked = saved(views.text);
    // Rules out the short text that saved() returns on failure; two failed saves would pass the
    // comparison below.
    QVERIFY(checked.size() > 1000);
    QCOMPARE(checked, saved(plain));
}

int main(int argc, char **argv)
{
    // Settings and personal word lists go to folders of this run, never to the user's.
    QTemporaryDir config;
    QTemporaryDir data;
    // Both variables are set before the application object exists and before the first QSettings,
    // so no path is worked out from the user's real folders. The temporary folders are declared
    // before the application and so are removed after it is gone.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    QApplication app(argc, argv);
    // QSettings without arguments, as init() uses it, builds its file name from these two names.
    app.setOrganizationName(QStringLiteral("Tarnwell"));
    app.setApplicationName(QStringLiteral("Quillfold"));
    TestFbSpellSession test;
    // The result is the exit code of the program: 0 when no test failed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fbspellsession.moc"
