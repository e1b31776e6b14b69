#include "fbnotes.h"
#include "fbtestpage.h"
#include "fbtestsupport.h"
#include "fbtextedit.h"
#include "fbtextpage.h"
#include "fbtreeview.h"

#include <QBuffer>
#include <QMainWindow>
#include <QUndoStack>
#include <QtTest>

#include <functional>

using namespace FbTestPage;

// Every Insert and Format command, applied at the paragraphs, titles, verses, epigraphs,
// cites, subtitles, authors and notes of the schema-valid books of the corpus, leaves
// the saved book valid for the reference schema, or changes nothing; one undo takes
// the book back to what it was.
class TestFbTextValidity : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void commands_data();
    void commands();

private:
    FbReferenceSchema m_schema;
};

namespace {

// Where the commands are tried: the first and the last element of each kind in the
// bodies.
const QList<QPair<const char *, const char *>> &sites()
{
    static const QList<QPair<const char *, const char *>> list = {
            {"section text", "fb\\:section > p:not([fb\\:class])"},
            {"section title", "fb\\:section > fb\\:title > p"},
            {"body title", "fb\\:body > fb\\:title > p"},
            {"verse", "fb\\:stanza > p"},
            {"poem title", "fb\\:poem > fb\\:title > p"},
            {"epigraph", "fb\\:epigraph > p"},
            {"cite", "fb\\:cite > p"},
            {"subtitle", "p[fb\\:class=subtitle]"},
            {"text author", "p[fb\\:class=text-author]"},
            {"annotation", "fb\\:section > fb\\:annotation > p"},
            {"note", "fb\\:body[name=notes] fb\\:section > p"},
            {"section end", "fb\\:body:not([name]) fb\\:section > p:last-child"},
            {"section start", "fb\\:section > :first-child:not(fb\\:title) p"},
            {"section middle",
             "fb\\:section > p:not([fb\\:class]):not(:first-child):not(:last-child)"},
    };
    return list;
}

// How a command is given the place: a caret inside the text, a few characters
// selected, or the whole block selected.
enum Selection { Caret, Word, Block };

struct Command
{
    const char *name;
    Selection selection;
    // A page slot; or, when `action` is set, a web action of the page; or, for the
    // commands the view runs after a dialog, what the dialog's answer makes.
    QWebPage::WebAction action;
    std::function<void(FbTextEdit *)> run;
};

// A command of the Contents panel on the row of the caret, as the panel follows it.
std::function<void(FbTextEdit *)> contents(const char *slot)
{
    return [slot](FbTextEdit *edit) {
        auto *tree = edit->findChild<FbTreeView *>();
        if (!tree)
            tree = new FbTreeView(edit, edit);
        QVERIFY(QMetaObject::invokeMethod(tree, "updateTree", Qt::DirectConnection));
        QVERIFY(QMetaObject::invokeMethod(tree, slot, Qt::DirectConnection));
    };
}

const QList<Command> &allCommands()
{
    const QWebPage::WebAction none = QWebPage::NoWebAction;
    static const QList<Command> list = {
            {"insertBody", Caret, none},
            {"insertSection", Caret, none},
            {"insertTitle", Caret, none},
            {"insertEpigraph", Caret, none},
            {"insertAnnot", Caret, none},
            {"insertSubtitle", Caret, none},
            {"insertCite", Caret, none},
            {"insertPoem", Caret, none},
            {"insertStanza", Caret, none},
            {"insertAuthor", Caret, none},
            {"insertDate", Caret, none},
            {"insertText", Caret, none},
            {"createSection", Block, none},
            {"createTitle", Block, none},
            {"deleteSection", Caret, none},
            {"toggleCode", Word, none},
            {"bold", Word, QWebPage::ToggleBold},
            {"italic", Word, QWebPage::ToggleItalic},
            {"strikethrough", Word, QWebPage::ToggleStrikethrough},
            {"subscript", Word, QWebPage::ToggleSubscript},
            {"superscript", Word, QWebPage::ToggleSuperscript},
            {"clear format", Word, QWebPage::RemoveFormat},
            {"paragraph", Caret, QWebPage::InsertParagraphSeparator},
            {"hyperlink", Word, none,
             [](FbTextEdit *edit) {
                 edit->execCommand(QStringLiteral("CreateLink"),
                                   QStringLiteral("http://example.org/a?b=1&c=\"2\""));
             }},
            {"picture", Caret, none,
             [](FbTextEdit *edit) {
                 // A picture of the book's own, as the picture dialog offers them.
                 const QString source = edit->doc().findFirst("img").attribute("src");
                 if (!source.isEmpty())
                     edit->execCommand(QStringLiteral("insertImage"), source);
             }},
            {"footnote", Word, none,
             [](FbTextEdit *edit) {
                 FbNotes::insert(edit->page(), QString(), QStringLiteral("1"), QWebElement());
             }},
            {"Contents: add section", Caret, none, contents("insertSection")},
            {"Contents: title", Caret, none, contents("insertTitle")},
            {"Contents: epigraph", Caret, none, contents("insertEpigraph")},
            {"Contents: annotation", Caret, none, contents("insertAnnot")},
            {"Contents: stanza", Caret, none, contents("insertStanza")},
            {"Contents: author", Caret, none, contents("insertAuthor")},
            {"Contents: date", Caret, none, contents("insertDate")},
            {"Contents: simple text", Caret, none, contents("insertText")},
    };
    return list;
}

// Places the selection in the first piece of text of the first (or last) element
// `selector` finds in the bodies, one with text where there is one; false when the
// book has no such element.
bool select(FbTextPage &page, const QString &selector, bool last, Selection selection)
{
    const QString script
            = QStringLiteral(
                      "(function () {"
                      "  var all = document.querySelectorAll('body > fb\\\\:body ' + %1);"
                      "  if (!all.length) return false;"
                      "  var full = Array.prototype.filter.call(all, function (x) {"
                      "    return /\\S/.test(x.textContent); });"
                      "  var list = full.length ? full : all;"
                      "  var e = list[%3 ? list.length - 1 : 0];"
                      "  var walker = document.createTreeWalker(e, NodeFilter.SHOW_TEXT, null, "
                      "false);"
                      "  var t = walker.nextNode();"
                      "  while (t && !/\\S/.test(t.data)) t = walker.nextNode();"
                      "  var r = document.createRange();"
                      "  if (%2 === 2 || !t) {"
                      "    r.selectNodeContents(e);"
                      "  } else {"
                      "    var start = t.data.search(/\\S/);"
                      "    r.setStart(t, start + (%2 === 0 ? 1 : 0));"
                      "    r.setEnd(t, %2 === 0 ? start + 1 : Math.min(t.length, start + 3));"
                      "  }"
                      "  var s = window.getSelection(); s.removeAllRanges(); s.addRange(r);"
                      "  return true;"
                      "})()")
                      .arg(FbTextEdit::quote(selector))
                      .arg(int(selection))
                      .arg(last ? 1 : 0);
    return page.mainFrame()->evaluateJavaScript(script).toBool();
}

// The bodies of the book as markup; saving rewrites parts of the description.
QString bodies(FbTextPage &page)
{
    QString result;
    for (const QWebElement &e : page.body().findAll(QStringLiteral("body > fb\\:body")))
        result += e.toOuterXml();
    return result;
}

} // namespace

void TestFbTextValidity::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    FB_REQUIRE_REFERENCE_SCHEMA();
    QVERIFY2(m_schema.load(FbTest::referenceSchemaDir() + "/FictionBook2.1.xsd"),
             qPrintable(m_schema.messages.join('\n')));
}

void TestFbTextValidity::commands_data()
{
    QTest::addColumn<QString>("path");
    for (const FbCorpusBook &book : FbTest::corpus()) {
        if (book.schemaValid)
            QTest::newRow(qPrintable(book.name)) << book.path;
    }
}

void TestFbTextValidity::commands()
{
    FB_REQUIRE_CORPUS();
    FB_REQUIRE_REFERENCE_SCHEMA();
    QFETCH(QString, path);

    QMainWindow window;
    FbTextEdit *edit = new FbTextEdit(&window, &window);
    window.setCentralWidget(edit);
    window.resize(800, 600);
    FbTextPage &page = *edit->page();
    // Create Section asks before it makes the text around the selection sections: yes.
    page.setQuestion([](const QString &) { return true; });
    QSignalSpy loaded(&page, &QWebPage::loadFinished);
    page.read(FbTest::readBuffer(FbTest::readFile(path)));
    QVERIFY(loaded.wait(60000));

    const auto save = [edit]() {
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        return edit->save(&buffer) ? data : QByteArray();
    };
    QStringList messages;
    const QByteArray original = save();
    QVERIFY2(FbTest::validate(m_schema, original, QUrl(), &messages),
             qPrintable("saved unchanged: " + messages.join('\n')));

    QStringList faults;
    int tried = 0;
    QSet<QString> changed;
    for (int n = 0; n < sites().size() * 2; ++n) {
        const auto &site = sites().at(n / 2);
        const bool last = n % 2;
        for (const Command &command : allCommands()) {
            if (!select(page, QLatin1String(site.second), last, command.selection))
                break;
            const QString what = QStringLiteral("%1 at the %2 %3")
                                         .arg(command.name, last ? "last" : "first", site.first);
            QUndoStack *stack = page.undoStack();
            const QString before = bodies(page);
            const int index = stack->index();
            if (command.run)
                command.run(edit);
            else if (command.action != QWebPage::NoWebAction)
                page.triggerAction(command.action);
            else
                QVERIFY2(QMetaObject::invokeMethod(&page, command.name, Qt::DirectConnection),
                         command.name);
            if (stack->index() == index) {
                if (bodies(page) != before)
                    faults << what + ": changed the book without an undo step";
                continue;
            }
            ++tried;
            changed.insert(QLatin1String(command.name));
            const QByteArray data = save();
            if (data.isEmpty())
                faults << what + ": not saved";
            else if (!FbTest::validate(m_schema, data, QUrl(), &messages))
                faults << what + ": " + messages.value(0);
            while (stack->index() > index && stack->canUndo())
                stack->undo();
            if (bodies(page) != before) {
                faults << what + ": undo does not give back the book";
                QSignalSpy again(&page, &QWebPage::loadFinished);
                page.read(FbTest::readBuffer(FbTest::readFile(path)));
                QVERIFY(again.wait(60000));
            }
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    QVERIFY(tried > 0);
    // The commands that have a place in any paragraph of text were all tried.
    for (const char *name : {"insertSection", "insertText", "bold", "italic", "hyperlink",
                             "footnote", "toggleCode", "paragraph"})
        QVERIFY2(changed.contains(QLatin1String(name)), name);
}

QTEST_MAIN(TestFbTextValidity)
#include "tst_fbtextvalidity.moc"
