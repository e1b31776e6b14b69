/*
 * Tests the settings dialog as a user meets it: its widgets and their order, the values it shows
 * for what is stored, and what OK and Cancel leave in QSettings. The usual path is to write keys
 * into empty settings, build a dialog, change a widget, accept, and read the keys back, for some
 * options also through the static readers of FbAutosaver, FbNoteWatch and FbSaveHandler. QSettings
 * is the state the tests share, so init() empties it and main() first points it at a temporary
 * folder. Widgets are found by object name, which makes those names part of what is tested.
 */
#include "fbautosaver.h"
#include "fbnotewatch.h"
#include "fbsavehandler.h"
#include "fbsetupdlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFontInfo>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

namespace {

// The string has to match the object name in the form; the "font" row of form_data() fails when it
// does not.
QFontComboBox *fontBox(FbSetupDlg &dlg)
{
    return dlg.findChild<QFontComboBox *>(QStringLiteral("fontComboBox"));
}

QComboBox *styleBox(FbSetupDlg &dlg)
{
    return dlg.findChild<QComboBox *>(QStringLiteral("comboBox"));
}

// A family of the font list other than `family`, or empty when there is none.
QString otherFamily(QFontComboBox *box, const QString &family)
{
    // Goes through the list in its own order and takes the first different name. Tests that need a
    // second family skip themselves when the result is empty.
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemText(i) != family)
            return box->itemText(i);
    }
    return QString();
}

} // namespace

class TestFbSetupDlg : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void form_data();
    void form();
    void layout();
    void buttons_data();
    void buttons();
    void storedValuesShown_data();
    void storedValuesShown();
    void closing_data();
    void closing();
    void untouchedFontIsNotStored_data();
    void untouchedFontIsNotStored();
    void autosaveInterval_data();
    void autosaveInterval();
    void checkOptions_data();
    void checkOptions();
    void titleIsTranslated();
    void textViewFont_data();
    void textViewFont();
};

// Pairs of object name and class. Other tests look up several of these objects by the same names,
// so renaming one in the form means changing it here and there.
void TestFbSetupDlg::form_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::newRow("layout") << "verticalLayout"
                            << "QVBoxLayout";
    QTest::newRow("tabs") << "tabWidget"
                          << "QTabWidget";
    QTest::newRow("first tab") << "tab"
                               << "QWidget";
    QTest::newRow("form of the first tab") << "formLayout"
                                           << "QFormLayout";
    QTest::newRow("font label") << "label"
                                << "QLabel";
    QTest::newRow("font") << "fontComboBox"
                          << "QFontComboBox";
    QTest::newRow("style label") << "label_2"
                                 << "QLabel";
    QTest::newRow("style") << "comboBox"
                           << "QComboBox";
    QTest::newRow("buttons") << "buttonBox"
                             << "QDialogButtonBox";
}

void TestFbSetupDlg::form()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    FbSetupDlg dlg;
    // A search for plain QObject finds layouts as well as widgets, at any depth. The class name
    // compared is the object's own, so a subclass with its own meta-object does not pass for its
    // base.
    QObject *object = dlg.findChild<QObject *>(name);
    QVERIFY2(object, qPrintable(name));
    QCOMPARE(QString::fromLatin1(object->metaObject()->className()), className);
}

void TestFbSetupDlg::layout()
{
    FbSetupDlg dlg;
    QCOMPARE(dlg.objectName(), QStringLiteral("FbSetup"));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Settings"));
    QCOMPARE(dlg.size(), QSize(400, 300));
    auto tabs = dlg.findChild<QTabWidget *>(QStringLiteral("tabWidget"));
    // One page of settings, named for what it holds; no empty placeholder tab.
    QCOMPARE(tabs->count(), 1);
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(tabs->tabText(0), QStringLiteral("General"));
    QVERIFY(!dlg.findChild<QWidget *>(QStringLiteral("tab_2")));
    auto form = dlg.findChild<QFormLayout *>(QStringLiteral("formLayout"));
    // Rows 0 to 5 are font, font size, style file, autosave and the two check boxes. The checks
    // below go by row number, so a row inserted in the middle shifts those after it.
    QCOMPARE(form->rowCount(), 6);
    auto label = qobject_cast<QLabel *>(form->itemAt(0, QFormLayout::LabelRole)->widget());
    QCOMPARE(label->text(), QStringLiteral("Default font:"));
    QVERIFY(qobject_cast<QFontComboBox *>(form->itemAt(0, QFormLayout::FieldRole)->widget()));
    label = qobject_cast<QLabel *>(form->itemAt(1, QFormLayout::LabelRole)->widget());
    QCOMPARE(label->text(), QStringLiteral("Font si&ze:"));
    auto size = qobject_cast<QSpinBox *>(form->itemAt(1, QFormLayout::FieldRole)->widget());
    QVERIFY(size);
    // The ampersand in the label makes Alt+Z a shortcut that moves the focus to the label's buddy;
    // without a buddy it would lead nowhere.
    QCOMPARE(label->buddy(), size);
    QCOMPARE(size->suffix(), QStringLiteral(" pt"));
    label = qobject_cast<QLabel *>(form->itemAt(2, QFormLayout::LabelRole)->widget());
    QCOMPARE(label->text(), QStringLiteral("Style file name:"));
    auto style = qobject_cast<QComboBox *>(form->itemAt(2, QFormLayout::FieldRole)->widget());
    QVERIFY(style);
    QVERIFY(style->isEditable());
    QCOMPARE(style->count(), 0);
    label = qobject_cast<QLabel *>(form->itemAt(3, QFormLayout::LabelRole)->widget());
    QCOMPARE(label->text(), QStringLiteral("&Autosave every:"));
    auto autosave = qobject_cast<QSpinBox *>(form->itemAt(3, QFormLayout::FieldRole)->widget());
    QVERIFY(autosave);
    QCOMPARE(label->buddy(), autosave);
    // QSpinBox shows its special text in place of the minimum value, so "Off" stands for 0 only as
    // long as the minimum is 0.
    QCOMPARE(autosave->minimum(), 0);
    QCOMPARE(autosave->specialValueText(), QStringLiteral("Off"));
    // A check box carries its own text and takes both columns, so it is looked up under the
    // spanning role and not as a label or field.
    auto version = qobject_cast<QCheckBox *>(form->itemAt(4, QFormLayout::SpanningRole)->widget());
    QVERIFY(version);
    QCOMPARE(version->text(), QStringLiteral("Update document &version and history on save"));
    auto note = qobject_cast<QCheckBox *>(form->itemAt(5, QFormLayout::SpanningRole)->widget());
    QVERIFY(note);
    QCOMPARE(note->text(),
             QStringLiteral("Offer to delete a &note when its last reference is deleted"));
    auto box = dlg.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    QCOMPARE(box->orientation(), Qt::Horizontal);
    QCOMPARE(box->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // Index 0 and 1 of the outer layout: the tabs come before the buttons.
    QCOMPARE(dlg.layout()->indexOf(tabs), 0);
    QCOMPARE(dlg.layout()->indexOf(box), 1);
}

void TestFbSetupDlg::buttons_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("result");
    QTest::newRow("OK accepts") << int(QDialogButtonBox::Ok) << int(QDialog::Accepted);
    QTest::newRow("Cancel rejects") << int(QDialogButtonBox::Cancel) << int(QDialog::Rejected);
}

void TestFbSetupDlg::buttons()
{
    QFETCH(int, button);
    QFETCH(int, result);
    FbSetupDlg dlg;
    // -1 is neither Accepted nor Rejected. A new dialog's result is 0, the same as Rejected, so
    // without this the Cancel row could not tell a rejected dialog from an untouched one.
    dlg.setResult(-1);
    dlg.show();
    auto box = dlg.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    // Clicks the real button instead of calling accept() or reject(), so the connections between
    // the button box and the dialog are tested too.
    QTest::mouseClick(box->button(QDialogButtonBox::StandardButton(button)), Qt::LeftButton);
    QCOMPARE(dlg.result(), result);
    QVERIFY(!dlg.isVisible());
}

// Qt Test calls this before each data row as well as before each plain test, so a row sees only
// the keys it stores itself.
void TestFbSetupDlg::init()
{
    QSettings().clear();
}

void TestFbSetupDlg::textViewFont_data()
{
    QTest::addColumn<int>("stored"); // points; 0 for none
    QTest::addColumn<int>("chosen"); // set in the dialog before OK; 0 for untouched
    QTest::newRow("nothing stored: the view's own font and size, nothing stored on OK") << 0 << 0;
    QTest::newRow("a size chosen is stored") << 0 << 19;
    QTest::newRow("a stored size is shown and kept") << 14 << 0;
}

// With no font stored the dialog shows the font the text view really uses (the family
// the editing style's serif stands for) and its size; a size chosen is stored.
void TestFbSetupDlg::textViewFont()
{
    QFETCH(int, stored);
    QFETCH(int, chosen);
    if (stored)
        QSettings().setValue(QStringLiteral("fontSize"), stored);
    FbSetupDlg dlg;
    // QFontInfo turns the requested family into the installed one Qt really uses, which is the
    // name the font box can show.
    QCOMPARE(fontBox(dlg)->currentFont().family(),
             QFontInfo(QFont(FbSetupDlg::textViewFamily())).family());
    auto size = dlg.findChild<QSpinBox *>(QStringLiteral("fontSizeSpinBox"));
    QVERIFY(size);
    QCOMPARE(size->value(), stored ? stored : FbSetupDlg::textViewPointSize());
    if (chosen)
        size->setValue(chosen);
    dlg.accept();
    QSettings settings;
    // The font box was not touched, so its key must stay absent even when the size is stored.
    QVERIFY(!settings.contains(QStringLiteral("font")));
    // A missing key reads as 0 here. The rows thus expect 0 (nothing stored, nothing chosen), 19
    // (chosen) and 14 (stored and kept).
    QCOMPARE(settings.value(QStringLiteral("fontSize"), 0).toInt(), chosen ? chosen : stored);
}

void TestFbSetupDlg::storedValuesShown_data()
{
    // A row says only whether a font is stored. Which one depends on the fonts installed, so the
    // test picks it.
    QTest::addColumn<bool>("storeFont");
    QTest::addColumn<QString>("style");
    QTest::newRow("nothing stored: the lists' defaults, no style") << false << QString();
    QTest::newRow("a stored font and style file are shown") << true << "/books/night.css";
    QTest::newRow("a stored font alone") << true << QString();
}

void TestFbSetupDlg::storedValuesShown()
{
    QFETCH(bool, storeFont);
    QFETCH(QString, style);
    // The probe dialog is built while the settings are still empty, so its family is the default
    // one, and the stored family is chosen to differ from it. If both were the same, the test
    // could not tell a stored font from the default.
    QString defaultFamily;
    QString storedFamily;
    {
        FbSetupDlg probe;
        defaultFamily = fontBox(probe)->currentFont().family();
        storedFamily = otherFamily(fontBox(probe), defaultFamily);
    }
    if (storeFont && storedFamily.isEmpty())
        QSKIP("Only one font family is installed.");
    QSettings settings;
    if (storeFont)
        settings.setValue(QStringLiteral("font"), QFont(storedFamily));
    if (!style.isEmpty())
        settings.setValue(QStringLiteral("style"), style);
    settings.sync();

    FbSetupDlg dlg;
    QCOMPARE(fontBox(dlg)->currentFont().family(), storeFont ? storedFamily : defaultFamily);
    QCOMPARE(styleBox(dlg)->currentText(), style);
}

void TestFbSetupDlg::closing_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("stored");
    QTest::newRow("OK stores font and style") << int(QDialogButtonBox::Ok) << true;
    QTest::newRow("Cancel stores nothing") << int(QDialogButtonBox::Cancel) << false;
}

void TestFbSetupDlg::closing()
{
    QFETCH(int, button);
    QFETCH(bool, stored);
    // Kept outside the block, since it is compared with the settings after the dialog is gone.
    QString family;
    {
        FbSetupDlg dlg;
        dlg.show();
        // A family other than the one shown, so that setting it really changes the box.
        family = otherFamily(fontBox(dlg), fontBox(dlg)->currentFont().family());
        if (family.isEmpty())
            QSKIP("Only one font family is installed.");
        fontBox(dlg)->setCurrentFont(QFont(family));
        // The blanks around the path are deliberate: two before and one after, and the stored
        // value must have none of them.
        styleBox(dlg)->setEditText(QStringLiteral("  /home/reader/book.css "));
        QTest::mouseClick(dlg.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))
                                  ->button(QDialogButtonBox::StandardButton(button)),
                          Qt::LeftButton);
    }
    QSettings settings;
    // After Cancel neither key may exist at all, whatever its value; init() removed both
    // beforehand.
    QCOMPARE(settings.contains(QStringLiteral("font")), stored);
    QCOMPARE(settings.contains(QStringLiteral("style")), stored);
    if (stored) {
        QCOMPARE(settings.value(QStringLiteral("font")).value<QFont>().family(), family);
        QCOMPARE(settings.value(QStringLiteral("style")).toString(),
                 QStringLiteral("/home/reader/book.css"));
    }
    // What the next dialog shows is what was stored.
    FbSetupDlg again;
    QCOMPARE(styleBox(again)->currentText(),
             stored ? QStringLiteral("/home/reader/book.css") : QString());
    // One comparison serves both rows: after OK the new dialog shows the chosen family, after
    // Cancel it must show a different one.
    QCOMPARE(fontBox(again)->currentFont().family() == family, stored);
}

// Accepting the dialog without choosing a font keeps what was there: the views' own fonts
// (the XML view its fixed-pitch one), or a stored family the font list cannot show,
// instead of whatever the list showed.
void TestFbSetupDlg::untouchedFontIsNotStored_data()
{
    QTest::addColumn<QString>("stored");
    QTest::newRow("no font stored") << QString();
    // This has to remain a name that no system has installed, or the font list could show it and
    // the row would lose its point.
    QTest::newRow("a stored family that is not installed") << "Quillfold Missing Family";
}

void TestFbSetupDlg::untouchedFontIsNotStored()
{
    QFETCH(QString, stored);
    if (!stored.isEmpty())
        QSettings().setValue(QStringLiteral("font"), QFont(stored));
    FbSetupDlg dlg;
    // Changing the style gives OK something to store, which shows that saving one value does not
    // bring the font along.
    styleBox(dlg)->setEditText(QStringLiteral("a.css"));
    dlg.accept();
    QSettings settings;
    // The key is there afterwards only if it was there before, and then it still holds the family
    // that was stored.
    QCOMPARE(settings.contains(QStringLiteral("font")), !stored.isEmpty());
    if (!stored.isEmpty())
        QCOMPARE(settings.value(QStringLiteral("font")).value<QFont>().family(), stored);
    QCOMPARE(settings.value(QStringLiteral("style")).toString(), QStringLiteral("a.css"));
}

void TestFbSetupDlg::autosaveInterval_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("chosen");
    // An invalid QVariant means that no key is written. Text that is no number and a negative
    // number are both shown as the default of 2, while a stored 0 is a real value and stays 0.
    QTest::newRow("nothing stored: every 2 minutes") << QVariant() << 2 << 10;
    QTest::newRow("a stored interval") << QVariant(5) << 5 << 1;
    QTest::newRow("stored off, shown as Off") << QVariant(0) << 0 << 3;
    QTest::newRow("turned off") << QVariant(4) << 4 << 0;
    QTest::newRow("a stored value that is no number") << QVariant(QStringLiteral("soon")) << 2 << 2;
    QTest::newRow("a negative stored value") << QVariant(-3) << 2 << 2;
}

void TestFbSetupDlg::autosaveInterval()
{
    QFETCH(QVariant, stored);
    QFETCH(int, shown);
    QFETCH(int, chosen);
    // isValid() separates "nothing stored" from a stored 0, which has to reach the settings.
    if (stored.isValid())
        QSettings().setValue(QStringLiteral("autosave"), stored);
    FbSetupDlg dlg;
    auto spin = dlg.findChild<QSpinBox *>(QStringLiteral("autosaveSpinBox"));
    QCOMPARE(spin->value(), shown);
    if (shown == 0)
        QCOMPARE(spin->text(), QStringLiteral("Off"));
    spin->setValue(chosen);
    dlg.accept();
    QCOMPARE(QSettings().value(QStringLiteral("autosave")).toInt(), chosen);
    // Read once more through the autosaver's own function, so the dialog and the autosaver must
    // agree on the key and its meaning, including 0 for off.
    QCOMPARE(FbAutosaver::configuredMinutes(), chosen);
}

void TestFbSetupDlg::checkOptions_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("chosen");
    // Both options run through the same four cases, which makes eight rows. A further check box
    // needs an entry here and a reader in checkOptions().
    const struct
    {
        const char *name;
        const char *box;
        const char *key;
    } options[] = {{"version", "versionCheckBox", FbSaveHandler::updateVersionKey},
                   {"note", "noteCheckBox", FbNoteWatch::offerKey}};
    for (const auto &option : options) {
        const QString box = QLatin1String(option.box);
        const QString key = QLatin1String(option.key);
        // The columns after the key are stored, shown and chosen: with nothing stored the box is
        // checked, and it is left checked.
        QTest::addRow("%s: nothing stored: on", option.name)
                << box << key << QVariant() << true << true;
        QTest::addRow("%s: turned off", option.name) << box << key << QVariant() << true << false;
        QTest::addRow("%s: stored off, turned on", option.name)
                << box << key << QVariant(false) << false << true;
        // Accepting with the box still unchecked must not fall back to the default, which is on.
        QTest::addRow("%s: stored off, kept", option.name)
                << box << key << QVariant(false) << false << false;
    }
}

void TestFbSetupDlg::checkOptions()
{
    QFETCH(QString, box);
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(bool, shown);
    QFETCH(bool, chosen);
    if (stored.isValid())
        QSettings().setValue(key, stored);
    FbSetupDlg dlg;
    auto check = dlg.findChild<QCheckBox *>(box);
    QVERIFY(check);
    QCOMPARE(check->isChecked(), shown);
    check->setChecked(chosen);
    dlg.accept();
    // The key decides which class is asked, so the result is what that class reads and not just
    // the raw setting.
    const bool configured = key == QLatin1String(FbNoteWatch::offerKey)
            ? FbNoteWatch::offerConfigured()
            : FbSaveHandler::updateVersionConfigured();
    QCOMPARE(configured, chosen);
}

void TestFbSetupDlg::titleIsTranslated()
{
    QTranslator translator;
    // Loads the translation from the resources; if it is not built into the test, the check fails
    // here and not at the title.
    QVERIFY(translator.load(QStringLiteral("ru"), QStringLiteral(":ts")));
    QCoreApplication::installTranslator(&translator);
    FbSetupDlg dlg;
    // The title was set while the dialog was built and is compared afterwards. The translator is
    // removed before the comparison because a failing QCOMPARE returns at once and would leave it
    // installed.
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Настройки"));
}

int main(int argc, char **argv)
{
    // The settings go to a folder of this run, never to the user's own.
    QTemporaryDir config;
    // Set before the application and the first QSettings, since Qt looks up the settings folder
    // from this variable on Unix systems. The folder object is declared first and so is removed
    // last.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QApplication app(argc, argv);
    // A QSettings built without arguments takes its location from these two names, so they are set
    // before the first test runs.
    QCoreApplication::setOrganizationName(QStringLiteral("Tarnwell"));
    QCoreApplication::setApplicationName(QStringLiteral("Quillfold"));
    TestFbSetupDlg test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_fbsetupdlg.moc"
