/*
 * Checks the dialogs and cell editors used on a book's description: choosing a new element's name,
 * filling in an author, changing one value and picking a genre. The dialog tests build a dialog
 * without showing it, change its child widgets and read the result back through the dialog's own
 * methods. The editor tests load a small HTML page with fb: elements, put a model over it and let
 * the delegate create, fill and read back an editor. The genre tests hold the delegate's codes,
 * the table of names and the reference schema against one another.
 */
#include "fbauthordlg.h"
#include "fbgenres.h"
#include "fbheaddelegate.h"
#include "fbheaditem.h"
#include "fbheadmodel.h"
#include "fbnodedlg.h"
#include "fbnodeeditdlg.h"
#include "fbschemaelement.h"
#include "fbtestsupport.h"

#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDomDocument>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QTranslator>
#include <QWebFrame>
#include <QWebPage>
#include <QtTest>

namespace {

// Descends from the schema's root to the title-info element, whose children are the names allowed
// in most of these tests.
FbSchemaElement titleInfo()
{
    return FbSchemaElement().element("description").element("title-info");
}

// Recognises the documentation label by its word wrap, the first such label winning. A second
// wrapped label in the dialog could be picked by mistake. Returns null if there is none.
QLabel *infoLabel(const QDialog &dlg)
{
    const QList<QLabel *> labels = dlg.findChildren<QLabel *>();
    for (QLabel *label : labels) {
        if (label->wordWrap())
            return label;
    }
    return nullptr;
}

// Only for dialogs that contain a button box, since the lookup is used without a check.
QPushButton *okButton(const QDialog &dlg)
{
    return dlg.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
}

} // namespace

class TestFbHeadDialogs : public QObject
{
    Q_OBJECT

private slots:
    void nodeDlgOpensOnFirstName();
    void nodeDlgEmptyList();
    void nodeDlgTyping_data();
    void nodeDlgTyping();
    void authorDlg_data();
    void authorDlg();
    void nodeEditDlg();
    void genreCodes();
    void genreNames_data();
    void genreNames();
    void genreEditor_data();
    void genreEditor();
    void otherEditors();
};

void TestFbHeadDialogs::nodeDlgOpensOnFirstName()
{
    QStringList list;
    // The names come in the order the schema lists them, and the dialog must keep it: genre first,
    // sequence last.
    titleInfo().childNames(list);
    FbNodeDlg dlg(nullptr, titleInfo(), list);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Insert tag"));

    QComboBox *combo = dlg.findChild<QComboBox *>();
    QVERIFY(combo && combo->isEditable());
    QCOMPARE(combo->count(), list.size());
    QCOMPARE(combo->itemText(list.size() - 1), QStringLiteral("sequence"));
    // The first name is already chosen when the dialog opens, so OK can be pressed without
    // touching the list.
    QCOMPARE(dlg.currentText(), QStringLiteral("genre"));

    QLabel *info = infoLabel(dlg);
    QVERIFY(info);
    const QString genreDoc = titleInfo().element("genre").documentation();
    // Without this, two empty texts would compare equal and the next check would prove nothing.
    QVERIFY(!genreDoc.isEmpty());
    QCOMPARE(info->text(), genreDoc);
    QVERIFY(okButton(dlg)->isEnabled());

    // Picking another entry follows with its documentation.
    combo->setCurrentIndex(list.indexOf("book-title"));
    QCOMPARE(info->text(), titleInfo().element("book-title").documentation());
}

void TestFbHeadDialogs::nodeDlgEmptyList()
{
    FbNodeDlg dlg(nullptr, FbSchemaElement(), QStringList());
    QCOMPARE(dlg.currentText(), QString());
    QVERIFY(!okButton(dlg)->isEnabled());
    // Called directly, this bypasses the disabled button, so the dialog itself has to refuse an
    // empty name.
    dlg.accept();
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
}

void TestFbHeadDialogs::nodeDlgTyping_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("documentationOf"); // lookup under title-info; "" for a message

    // The one row that is accepted; its last column names the element whose documentation must
    // appear.
    QTest::newRow("known name") << "lang" << true << "lang";
    // A well-formed XML name, refused only because title-info has no such child.
    QTest::newRow("name the schema does not allow here") << "x-note" << false << "";
    // The schema does know this name, but under author; what counts is whether it may stand
    // directly in title-info.
    QTest::newRow("name of another element refused") << "first-name" << false << "";
    QTest::newRow("space refused") << "book title" << false << "";
    QTest::newRow("angle brackets refused") << "<b>x</b>" << false << "";
    QTest::newRow("quote refused") << "a\"b" << false << "";
    // The name after the prefix would be allowed here, so the row shows that the text is compared
    // whole and not cut at the colon.
    QTest::newRow("prefix refused") << "fb:genre" << false << "";
}

void TestFbHeadDialogs::nodeDlgTyping()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QFETCH(QString, documentationOf);

    QStringList list;
    titleInfo().childNames(list);
    FbNodeDlg dlg(nullptr, titleInfo(), list);
    QComboBox *combo = dlg.findChild<QComboBox *>();
    QLabel *info = infoLabel(dlg);
    // Stands in for typing: the text changes without an entry being picked, and the label and
    // button have to follow it.
    combo->setEditText(typed);
    // The text is returned exactly as typed, even when it is refused.
    QCOMPARE(dlg.currentText(), typed);
    QCOMPARE(okButton(dlg)->isEnabled(), accepted);

    if (accepted) {
        QCOMPARE(info->text(), titleInfo().element(documentationOf).documentation());
    } else {
        // The refusal names what was typed, shown as text and never as markup.
        QCOMPARE(info->textFormat(), Qt::PlainText);
        QVERIFY(info->text().contains(typed));
        // A refused name must bring its own message and not fall back on the documentation of
        // title-info.
        QVERIFY(info->text() != titleInfo().documentation());
    }

    // Pressing OK and calling accept() must agree, so the same flag is expected for the button and
    // for the result.
    dlg.accept();
    QCOMPARE(dlg.result(), int(accepted ? QDialog::Accepted : QDialog::Rejected));
}

void TestFbHeadDialogs::authorDlg_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("labels");
    // An empty locale means that no translator is loaded, so the source texts appear. The labels
    // are listed in form row order, matching the field names in authorDlg().
    QTest::newRow("English") << QString() << "Author"
                             << QStringList{"Last name", "First name", "Middle name",
                                            "Nickname",  "Home page",  "E-mail"};
    QTest::newRow("Russian") << "ru_RU" << QStringLiteral("Автор")
                             << QStringList{QStringLiteral("Фамилия"),
                                            QStringLiteral("Имя"),
                                            QStringLiteral("Отчество"),
                                            QStringLiteral("Псевдоним"),
                                            QStringLiteral("Домашняя страница"),
                                            QStringLiteral("Эл. почта")};
}

void TestFbHeadDialogs::authorDlg()
{
    QFETCH(QString, locale);
    QFETCH(QString, title);
    QFETCH(QStringList, labels);
    QTranslator translator;
    if (!locale.isEmpty()) {
        // QTranslator shortens the name at the underscore when it finds no exact match, so "ru_RU"
        // can be served by a file for "ru".
        QVERIFY(translator.load(locale, QStringLiteral(":ts")));
        QVERIFY(QCoreApplication::installTranslator(&translator));
    }
    FbAuthorDlg dlg;
    // The dialog took its texts while it was being built. Removing the translator straight away
    // means that a failed check further down cannot leave it installed for other tests; if none
    // was installed, the call does nothing.
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(dlg.windowTitle(), title);
    QFormLayout *form = dlg.findChild<QFormLayout *>();
    QVERIFY(form);

    // These object names are also the keys of values() and setValues(), so renaming a field
    // changes what callers must pass.
    const QStringList names{"last-name", "first-name", "middle-name",
                            "nickname",  "home-page",  "email"};
    // Label and field are taken from the same form row, which ties each caption to the right
    // input.
    for (int row = 0; row < labels.size(); ++row) {
        auto label = qobject_cast<QLabel *>(form->itemAt(row, QFormLayout::LabelRole)->widget());
        auto edit = qobject_cast<QLineEdit *>(form->itemAt(row, QFormLayout::FieldRole)->widget());
        QVERIFY(label && edit);
        QCOMPARE(label->text(), labels.at(row));
        QCOMPARE(edit->objectName(), names.at(row));
        QVERIFY(edit->minimumWidth() >= 200);
    }

    QMap<QString, QString> values{{"first-name", "Ann"}, {"email", "a@b.c"}};
    dlg.setValues(values);
    QCOMPARE(dlg.findChild<QLineEdit *>("first-name")->text(), QStringLiteral("Ann"));
    dlg.findChild<QLineEdit *>("last-name")->setText("Lee");
    QMap<QString, QString> expected = values;
    expected.insert("last-name", "Lee");
    // values() reports all six fields, the blank ones as empty strings. With Ann, Lee and the
    // e-mail filled in, the other three must still be present as keys.
    for (const QString &name : names) {
        if (!expected.contains(name))
            expected.insert(name, QString());
    }
    QCOMPARE(dlg.values(), expected);

    // Filling again clears what the new values do not name.
    dlg.setValues({{"nickname", "Z"}});
    // "Ann" came from the earlier call and is not named in the new values, so it must be gone.
    QCOMPARE(dlg.values().value("first-name"), QString());
    QCOMPARE(dlg.values().value("nickname"), QStringLiteral("Z"));
}

void TestFbHeadDialogs::nodeEditDlg()
{
    // A null web element offers no text to start from, so the value begins empty.
    FbNodeEditDlg dlg(nullptr, titleInfo().element("book-title"), QWebElement());
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Modify tag"));
    QCOMPARE(dlg.value(), QString());
    dlg.setValue("Stars");
    // Read from the line edit as well as from value(), so that the setter is seen to reach the
    // widget.
    QCOMPARE(dlg.findChild<QLineEdit *>()->text(), QStringLiteral("Stars"));
    QCOMPARE(dlg.value(), QStringLiteral("Stars"));
}

void TestFbHeadDialogs::genreCodes()
{
    const QStringList codes = FbHeadDelegate::genres();
    QVERIFY(codes.contains("sf_space"));
    QVERIFY(codes.contains("unrecognised"));
    QStringList sorted = codes;
    sorted.sort();
    // Callers get the codes sorted already; genreNames() relies on this when it compares them with
    // its own sorted list.
    QCOMPARE(codes, sorted);
    // A set drops repeats, so equal sizes mean that no code occurs twice.
    QCOMPARE(QSet<QString>(codes.begin(), codes.end()).size(), codes.size());

    // The same codes as the reference genre schema.
    FB_REQUIRE_REFERENCE_SCHEMA();
    const QString dir = FbTest::referenceSchemaDir();
    QDomDocument doc;
    QVERIFY(doc.setContent(FbTest::readFile(dir + "/FictionBookGenres.xsd")));
    QStringList reference;
    // The document was parsed without namespace handling, so elements are matched by their tag as
    // written, prefix included.
    const QDomNodeList values = doc.elementsByTagName("xs:enumeration");
    for (int i = 0; i < values.size(); ++i)
        reference.append(values.at(i).toElement().attribute("value"));
    // The schema has an order of its own, so it is sorted like the codes. Equal lists then mean
    // that no code is absent and none is extra.
    reference.sort();
    QCOMPARE(codes, reference);
}

void TestFbHeadDialogs::genreNames_data()
{
    QTest::addColumn<int>("language");
    // The enum value travels through the data table as an int, and genreNames() casts it back.
    QTest::newRow("English") << int(FbGenres::English);
    QTest::newRow("Russian") << int(FbGenres::Russian);
}

void TestFbHeadDialogs::genreNames()
{
    QFETCH(int, language);
    const auto lang = FbGenres::Language(language);

    // One name for every code of the genre schema, and no name for anything else.
    QStringList codes = FbGenres::codes();
    codes.sort();
    // Ties the table of names to the delegate's list: a code added to one of them only fails here.
    QCOMPARE(codes, FbHeadDelegate::genres());

    // Filled across all groups, so a name that is repeated in a different group is caught too.
    QSet<QString> names;
    for (const FbGenres::Group &group : FbGenres::groups()) {
        QVERIFY2(!group.names[lang].isEmpty(), qPrintable(group.key));
        QVERIFY2(!group.genres.isEmpty(), qPrintable(group.key));
        for (const FbGenres::Genre &genre : group.genres) {
            const QString name = genre.names[lang];
            QVERIFY2(!name.isEmpty(), qPrintable(genre.code));
            // Looking up by code must give the same texts as walking the table, for the genre and
            // for its group.
            QCOMPARE(FbGenres::name(genre.code, lang), name);
            QCOMPARE(FbGenres::groupName(genre.code, lang), group.names[lang]);
            // Each name tells one genre from the others.
            QVERIFY2(!names.contains(name), qPrintable(name));
            names.insert(name);
            // A Russian name is written in Cyrillic, an English one is not.
            const bool cyrillic = name.contains(QRegularExpression("[\\x{0400}-\\x{04FF}]"));
            QVERIFY2(cyrillic == (lang == FbGenres::Russian), qPrintable(name));
        }
    }
    // A code outside the table gives an empty name, which is how genreEditor() decides whether to
    // expect a name beside the code.
    QCOMPARE(FbGenres::name(QStringLiteral("prose_contemporary"), lang), QString());
}

void TestFbHeadDialogs::genreEditor_data()
{
    QTest::addColumn<bool>("russian"); // the interface speaks Russian
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");

    // The text has the form "name (code)", and only the code may be stored.
    QTest::newRow("name from the list") << false << "Humorous science fiction (sf_humor)"
                                        << "sf_humor";
    QTest::newRow("Russian name from the list") << true << "Юмористическая фантастика (sf_humor)"
                                                << "sf_humor";
    QTest::newRow("code typed") << false << "sf_humor"
                                << "sf_humor";
    // Codes from outside the table are allowed: the editor must store them unchanged and not clear
    // them or swap in a known one.
    QTest::newRow("code not in the list is kept") << false << "my_own_genre"
                                                  << "my_own_genre";
}

void TestFbHeadDialogs::genreEditor()
{
    QFETCH(bool, russian);
    QFETCH(QString, typed);
    QFETCH(QString, stored);

    QTranslator translator;
    if (russian) {
        QVERIFY(translator.load(QStringLiteral("ru"), QStringLiteral(":ts")));
        QCoreApplication::installTranslator(&translator);
    }
    // The language follows the installed translator, so this must be checked after installing it
    // and before any editor is made.
    QCOMPARE(FbGenres::currentLanguage(), russian ? FbGenres::Russian : FbGenres::English);

    QWebPage page;
    // Imitates a loaded book: the description is a tree of fb: elements in the page's body. The
    // second genre is one the table does not know.
    page.mainFrame()->setHtml(
            "<html><body><fb:description><fb:title-info><fb:genre>sf_space</fb:genre>"
            "<fb:genre>prose_contemporary</fb:genre></fb:title-info></fb:description>"
            "</body></html>");
    FbHeadModel model(&page);
    // The inner index is the description and the outer one its first child, title-info.
    const QModelIndex titleIndex = model.index(0, 0, model.index(0, 0));
    // Row 0 is the first genre, and column 1 is the cell with its value.
    const QModelIndex genre = model.index(0, 1, titleIndex);
    QCOMPARE(genre.data().toString(), QStringLiteral("sf_space"));

    FbHeadDelegate delegate;
    // Parent of the editor, so that the widget is deleted along with it at the end of the test.
    QWidget parent;
    QWidget *editor = delegate.createEditor(&parent, QStyleOptionViewItem(), genre);
    QComboBox *combo = qobject_cast<QComboBox *>(editor);
    QVERIFY(combo);
    QVERIFY(combo->isEditable());
    // Every genre under its group's heading, which cannot be picked.
    QCOMPARE(combo->count(), FbGenres::codes().size() + FbGenres::groups().size());
    const auto *list = qobject_cast<QStandardItemModel *>(combo->model());
    QVERIFY(list);
    // The names are indexed by language, 0 for English and 1 for Russian.
    QCOMPARE(list->item(0)->text(), FbGenres::groups().first().names[russian ? 1 : 0]);
    // Headings share the list with the genres, so they have to be made unselectable one by one.
    QVERIFY(!(list->item(0)->flags() & Qt::ItemIsSelectable));
    QVERIFY(combo->completer());

    // The model holds only "sf_space"; filling the editor is what turns it into the name with the
    // code in brackets.
    delegate.setEditorData(editor, genre);
    const QString shown = russian ? QStringLiteral("Космическая фантастика (sf_space)")
                                  : QStringLiteral("Space fiction (sf_space)");
    QCOMPARE(combo->currentText(), shown);
    // Typing replaces the old genre instead of extending it.
    QCOMPARE(combo->lineEdit()->selectedText(), shown);
    // Searching by a part of the name offers the genre.
    combo->completer()->setCompletionPrefix(russian ? QStringLiteral("космич")
                                                    : QStringLiteral("space fic"));
    // The typed part is in lower case while the name starts with a capital, so completion has to
    // ignore case.
    QCOMPARE(combo->completer()->currentCompletion(), shown);

    combo->setEditText(typed);
    // Takes the text out of the editor, reduces it to a code and writes it to the cell.
    delegate.setModelData(editor, &model, genre);
    QCOMPARE(genre.data().toString(), stored);
    // The page itself must have changed, not just the model's answer. The colon is escaped because
    // a CSS selector would otherwise read it as the start of a pseudo-class.
    QCOMPARE(page.mainFrame()->findFirstElement("fb\\:genre").toPlainText(), stored);

    // A code the table does not know is shown, and kept, as it stands.
    const QModelIndex unknown = model.index(1, 1, titleIndex);
    // The same editor is filled a second time, so nothing from the first genre may remain in it.
    delegate.setEditorData(editor, unknown);
    QCOMPARE(combo->currentText(), QStringLiteral("prose_contemporary"));
    // Saving without a change must be harmless: the unknown code goes through the editor and comes
    // back the same.
    delegate.setModelData(editor, &model, unknown);
    QCOMPARE(unknown.data().toString(), QStringLiteral("prose_contemporary"));

    // The tree shows a known genre by its name beside the code.
    QStyleOptionViewItem option;
    // By now the cell holds the edited genre. With "sf_humor" stored, the name and code are
    // expected together; with "my_own_genre" there is no name, so the bare code is.
    delegate.initStyleOption(&option, genre);
    QCOMPARE(option.text,
             FbGenres::name(stored).isEmpty()
                     ? stored
                     : QStringLiteral("%1 (%2)").arg(FbGenres::name(stored), stored));
    // The following row may expect English, so the translator must not outlast this one.
    QCoreApplication::removeTranslator(&translator);
}

void TestFbHeadDialogs::otherEditors()
{
    QWebPage page;
    // The genre has a match of 5, which gives its column 2 something to edit, and lang serves as a
    // value that is no genre.
    page.mainFrame()->setHtml(
            "<html><body><fb:description><fb:title-info><fb:genre match=\"5\">sf</fb:genre>"
            "<fb:lang>en</fb:lang></fb:title-info></fb:description></body></html>");
    FbHeadModel model(&page);
    const QModelIndex titleIndex = model.index(0, 0, model.index(0, 0));
    FbHeadDelegate delegate;
    QWidget parent;
    // The genre's match and other values are edited as plain text.
    QVERIFY(!qobject_cast<QComboBox *>(
            delegate.createEditor(&parent, QStyleOptionViewItem(), model.index(0, 2, titleIndex))));
    // Row 1, column 1 is the language: the genre list must depend on the element as well as on the
    // column.
    QVERIFY(!qobject_cast<QComboBox *>(
            delegate.createEditor(&parent, QStyleOptionViewItem(), model.index(1, 1, titleIndex))));
}

QTEST_MAIN(TestFbHeadDialogs)
#include "tst_fbheaddialogs.moc"
