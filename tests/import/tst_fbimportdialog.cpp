/*
 * Drives the import dialog through its own widgets, as a user would, and checks the outline of
 * sections, the sample text and the options it gives back. A new dialog is opened for each row, on
 * a small file written into one shared temporary directory or on a file that is not there. Combo
 * boxes are found by position: the heading rule comes first and the encoding second, so a box put
 * before them breaks the tests.
 */
#include "fbimportdialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>

class TestFbImportDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void textRules_data();
    void textRules();
    void encodingChangesText();
    void htmlLevels_data();
    void htmlLevels();
    void unreadable();

private:
    QString write(const QString &name, const QByteArray &data);
    QTemporaryDir m_dir;
};

void TestFbImportDialog::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

// Gives the path of the new file, or an empty string when it cannot be opened. The file is closed
// as it goes out of scope, so its bytes are written out before a dialog reads them.
QString TestFbImportDialog::write(const QString &name, const QByteArray &data)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(data);
    return path;
}

void TestFbImportDialog::textRules_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("outline");
    // The number in brackets counts the paragraphs under a heading, not the heading itself. The
    // fixture has six: "auto" takes the two chapter lines as headings and leaves the note and
    // "Introduction" in front, hence 2, 1 and 1.
    QTest::newRow("every kind") << "auto" << QString()
                                << QStringList{"(untitled) (2)", "Chapter 1 (1)", "Chapter 2 (1)"};
    QTest::newRow("none") << "none" << QString() << QStringList{"(untitled) (6)"};
    QTest::newRow("regular expression")
            << "re:"
            << "Intro.*" << QStringList{"(untitled) (1)", "Introduction (4)"};
}

void TestFbImportDialog::textRules()
{
    QFETCH(QString, rule);
    QFETCH(QString, pattern);
    QFETCH(QStringList, outline);
    const QString path
            = write("rules.txt",
                    "A note first.\n\nIntroduction\n\nChapter 1\n\nOne.\n\nChapter 2\n\nTwo.\n");
    FbImportDialog dialog(path);
    QVERIFY(dialog.isReadable());
    auto *combo = dialog.findChildren<QComboBox *>().value(0);
    QVERIFY(combo);
    // The entry is chosen by its data, not its label. That data starts the rule in the options:
    // "re:" and "Intro.*" give "re:Intro.*" in the last check.
    combo->setCurrentIndex(combo->findData(rule));
    if (!pattern.isEmpty())
        dialog.findChild<QLineEdit *>()->setText(pattern);
    dialog.refresh();
    QCOMPARE(dialog.outline(), outline);
    QCOMPARE(dialog.options().headings, rule + pattern);
}

void TestFbImportDialog::encodingChangesText()
{
    const QString russian = QStringLiteral("Глава первая\n\nЖили-были дед да баба.\n");
    const QString path
            = write("koi8.txt", QTextCodec::codecForName("KOI8-R")->fromUnicode(russian));
    FbImportDialog dialog(path);
    auto *encoding = dialog.findChildren<QComboBox *>().value(1);
    QVERIFY(encoding);
    QCOMPARE(encoding->currentText(), QStringLiteral("KOI8-R"));
    dialog.refresh();
    auto *sample = dialog.findChild<QPlainTextEdit *>();
    QVERIFY(sample->toPlainText().contains(QStringLiteral("Жили-были")));
    // No refresh() follows: the change alone has to redraw the sample, where the same bytes now
    // read as other letters.
    encoding->setCurrentText(QStringLiteral("windows-1251"));
    QVERIFY(!sample->toPlainText().contains(QStringLiteral("Жили-были")));
    QCOMPARE(dialog.options().encoding, QStringLiteral("windows-1251"));
}

void TestFbImportDialog::htmlLevels_data()
{
    QTest::addColumn<QString>("levels");
    QTest::addColumn<QStringList>("outline");
    QTest::newRow("every level") << QString() << QStringList{"A (1)", "  B (1)", "    C (1)"};
    // With level 1 alone the section holds a, B, b, C and c, five paragraphs; without sections A
    // counts as well, which makes six.
    QTest::newRow("one level, deeper headings as subtitles") << "1" << QStringList{"A (5)"};
    QTest::newRow("no sections") << "none" << QStringList{"(untitled) (6)"};
}

void TestFbImportDialog::htmlLevels()
{
    QFETCH(QString, levels);
    QFETCH(QStringList, outline);
    const QString path = write("levels.html",
                               "<html><body><h1>A</h1><p>a</p><h2>B</h2><p>b</p>"
                               "<h3>C</h3><p>c</p></body></html>");
    FbImportDialog dialog(path);
    auto *combo = dialog.findChild<QComboBox *>();
    combo->setCurrentIndex(combo->findData(levels));
    // A rule chosen shows its tree at once.
    QCOMPARE(dialog.outline(), outline);
}

void TestFbImportDialog::unreadable()
{
    FbImportDialog dialog(m_dir.filePath("missing.txt"));
    QVERIFY(!dialog.isReadable());
    QVERIFY(dialog.error().contains("Cannot read file"));
}

QTEST_MAIN(TestFbImportDialog)
#include "tst_fbimportdialog.moc"
