/*
 * Checks a file save dialog in two ways: a static function that orders codec names is fed tables
 * of rows, and one dialog object is driven through its widgets without being shown. Qt Test calls
 * the private slots, and a slot ending in _data supplies the rows for the slot of the same name.
 * In setup() the steps share that one dialog, so later checks depend on the directory and file
 * type left by earlier ones.
 */
#include "fbsavedialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

class tst_FbSaveDialog : public QObject
{
    Q_OBJECT

private slots:
    void sortedCodecNames_data();
    void sortedCodecNames();
    void setup();
};

void tst_FbSaveDialog::sortedCodecNames_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("sorted");

    // Within a group names are in alphabetical order: KOI8-R before KOI8-U, and ISO-8859-1 before
    // UTF-16 in the last group.
    QTest::newRow("UTF-8 first, KOI8, windows, the rest; UTF-16 is among the rest")
            << QStringList{"UTF-16", "ISO-8859-1", "windows-1251", "KOI8-U", "UTF-8", "KOI8-R"}
            << QStringList{"UTF-8", "KOI8-R", "KOI8-U", "windows-1251", "ISO-8859-1", "UTF-16"};
    // A plain comparison would put Big5 first, since 'B' (0x42) is below 'a' (0x61); in upper case
    // ASCII comes before BIG5.
    QTest::newRow("groups compare in upper case")
            << QStringList{"koi8-u", "Windows-1250", "WINDOWS-1252", "utf-8", "Big5", "ascii"}
            << QStringList{"utf-8", "koi8-u", "Windows-1250", "WINDOWS-1252", "ascii", "Big5"};
    // The later spelling is the one that stays.
    QTest::newRow("names equal in upper case collapse")
            << QStringList{"UTF-8", "utf-8"} << QStringList{"utf-8"};
    QTest::newRow("prefix decides, not the whole name")
            << QStringList{"UTF-8-EXTRA", "WINDOWSX", "KOI8"}
            << QStringList{"UTF-8-EXTRA", "KOI8", "WINDOWSX"};
}

void tst_FbSaveDialog::sortedCodecNames()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, sorted);
    QList<QByteArray> bytes;
    for (const QString &name : names)
        bytes.append(name.toLatin1());
    QCOMPARE(FbSaveDialog::sortedCodecNames(bytes), sorted);
}

void tst_FbSaveDialog::setup()
{
    FbSaveDialog dialog(nullptr, "Save As...");
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Save As..."));
    QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptSave);
    // The label, combo box and layout looked up below belong to Qt's own widget dialog; a platform
    // dialog would not offer them.
    QVERIFY(dialog.testOption(QFileDialog::DontUseNativeDialog));
    QVERIFY(!dialog.testOption(QFileDialog::DontConfirmOverwrite));
    QCOMPARE(dialog.defaultSuffix(), QStringLiteral("fb2"));
    QCOMPARE(dialog.nameFilters(),
             QStringList({"Fiction book files (*.fb2)", "Zipped fiction book files (*.fb2.zip)",
                          "Any files (*.*)"}));

    // The combo box is reached through the label's buddy, because the dialog holds other combo
    // boxes too, such as the file type list.
    QLabel *label = nullptr;
    for (QLabel *candidate : dialog.findChildren<QLabel *>()) {
        if (candidate->text() == QLatin1String("&Encoding"))
            label = candidate;
    }
    QVERIFY(label);
    auto combo = qobject_cast<QComboBox *>(label->buddy());
    QVERIFY(combo);
    QVERIFY(combo->count() > 1);
    QCOMPARE(combo->currentIndex(), 0);
    QVERIFY(combo->currentText().toUpper().startsWith("UTF-8"));
    QCOMPARE(dialog.codec(), combo->currentText());
    // Every entry names a codec the toolkit knows.
    for (int i = 0; i < combo->count(); ++i)
        QVERIFY2(QTextCodec::codecForName(combo->itemText(i).toLatin1()),
                 qPrintable(combo->itemText(i)));
    combo->setCurrentIndex(combo->findText("KOI8-R"));
    QCOMPARE(dialog.codec(), QStringLiteral("KOI8-R"));

    // The extra row is part of the dialog's layout.
    QVERIFY(dialog.layout()->indexOf(combo) >= 0);
    QVERIFY(dialog.layout()->indexOf(label) >= 0);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    dialog.setDirectory(dir.path());
    dialog.selectFile(dir.filePath("book.fb2"));
    QCOMPARE(dialog.fileName(), dir.filePath("book.fb2"));
    // A name typed without a suffix gets the book suffix.
    dialog.selectFile("story");
    QCOMPARE(dialog.fileName(), dir.filePath("story.fb2"));

    // Choosing the zipped kind in the dialog's type list makes such names zips, and
    // going back makes them plain books again.
    auto types = dialog.findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    QVERIFY(types);
    // setCurrentIndex() just sets the start; the change itself is a key press, because QComboBox
    // emits activated() for a user's choice and not for a call from code.
    types->setCurrentIndex(0);
    QTest::keyClick(types, Qt::Key_Down);
    QCOMPARE(types->currentIndex(), 1);
    QCOMPARE(dialog.defaultSuffix(), QStringLiteral("fb2.zip"));
    dialog.selectFile("story");
    QCOMPARE(dialog.fileName(), dir.filePath("story.fb2.zip"));
    QTest::keyClick(types, Qt::Key_Up);
    QCOMPARE(types->currentIndex(), 0);
    dialog.selectFile("story");
    QCOMPARE(dialog.fileName(), dir.filePath("story.fb2"));
}

QTEST_MAIN(tst_FbSaveDialog)
#include "tst_fbsavedialog.moc"
