/*
 * Checks which paragraphs of a list are taken for headings, with what level and title, and which
 * ones mark a scene break. Each heading row holds paragraphs, preset flags and a user pattern;
 * detect() sets up a new detector from them and compares its result after describe() has turned it
 * into one string. An empty expected string thus means that no heading may be found. Scene breaks
 * go through a static function and need no detector.
 */
#include "fbheadingdetector.h"

#include <QTest>

// QTest runs a slot once for each row of the slot with the same name plus _data, so the columns
// declared there have to agree in name and type with the QFETCH calls. invalidUserPattern() has no
// table and runs once.
class TestFbHeadingDetector : public QObject
{
    Q_OBJECT

private slots:
    void detect_data();
    void detect();
    void invalidUserPattern();
    void sceneBreak_data();
    void sceneBreak();
};

// "index:level:title line/title line" for each heading, joined by '|'.
static QString describe(const QVector<FbHeadingDetector::Heading> &headings)
{
    QStringList parts;
    for (const FbHeadingDetector::Heading &heading : headings)
        parts << QStringLiteral("%1:%2:%3")
                         .arg(heading.index)
                         .arg(heading.level)
                         .arg(heading.title.join(QLatin1Char('/')));
    return parts.join(QLatin1Char('|'));
}

void TestFbHeadingDetector::detect_data()
{
    QTest::addColumn<QStringList>("paragraphs");
    QTest::addColumn<int>("presets");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected");

    const int all = FbHeadingDetector::AllPresets;
    const QString text = QStringLiteral("Он вошёл в комнату и сел у окна.");
    QTest::newRow("Глава N") << QStringList{"Глава 1", text, "Глава 2", text} << all << ""
                             << "0:1:Глава 1|2:1:Глава 2";
    // The number and the name become two title lines, shown with a slash, and the full stop
    // between them is dropped.
    QTest::newRow("ГЛАВА N with a name") << QStringList{"ГЛАВА 3. ВСТРЕЧА", text} << all << ""
                                         << "0:1:ГЛАВА 3/ВСТРЕЧА";
    QTest::newRow("Chapter N with a dash and name")
            << QStringList{"Chapter 12 — The Storm", text} << all << ""
            << "0:1:Chapter 12/The Storm";
    QTest::newRow("CHAPTER roman") << QStringList{"CHAPTER XII", text} << all << ""
                                   << "0:1:CHAPTER XII";
    // With no name after it the full stop stays part of the title, unlike in "ГЛАВА 3. ВСТРЕЧА".
    QTest::newRow("full stop after the number") << QStringList{"Глава 7.", text} << all << ""
                                                << "0:1:Глава 7.";
    // The no-break space and the space after it count as one run and become a single space; the
    // outer spaces go.
    QTest::newRow("white space inside is simplified")
            << QStringList{"  Глава\u00a0 4 ", text} << all << ""
            << "0:1:Глава 4";
    QTest::newRow("Глава первая") << QStringList{"Глава первая", text, "Глава вторая. Ночь"} << all
                                  << ""
                                  << "0:1:Глава первая|2:1:Глава вторая/Ночь";
    QTest::newRow("Chapter Twenty-One") << QStringList{"Chapter Twenty-One", text} << all << ""
                                        << "0:1:Chapter Twenty-One";
    QTest::newRow("German Kapitel") << QStringList{"Kapitel 3", text} << all << ""
                                    << "0:1:Kapitel 3";
    // Levels depend on what else is in the list: chapters alone are at level 1, but under parts
    // they move to level 2.
    QTest::newRow("Part over Chapter nests")
            << QStringList{"Часть 1", "Глава 1", text, "Глава 2", text, "Часть 2", "Глава 3", text}
            << all << ""
            << "0:1:Часть 1|1:2:Глава 1|3:2:Глава 2|5:1:Часть 2|6:2:Глава 3";
    QTest::newRow("Book over numbers alone nests")
            << QStringList{"Book One", "1", text, "2", text, "Book Two", "3", text} << all << ""
            << "0:1:Book One|1:2:1|3:2:2|5:1:Book Two|6:2:3";
    QTest::newRow("parts alone are one level")
            << QStringList{"Part 1", text, "Part 2", text} << all << ""
            << "0:1:Part 1|2:1:Part 2";
    // The epilogue goes back to level 1 although the heading before it is at level 2.
    QTest::newRow("prologue and epilogue at the outer level")
            << QStringList{"Пролог", text, "Часть 1", "Глава 1", text, "Эпилог", text} << all << ""
            << "0:1:Пролог|2:1:Часть 1|3:2:Глава 1|5:1:Эпилог";
    QTest::newRow("PROLOGUE in capitals") << QStringList{"PROLOGUE", text} << all << ""
                                          << "0:1:PROLOGUE";
    QTest::newRow("numbers alone in sequence")
            << QStringList{"1", text, "2", text, "3", text} << all << ""
            << "0:1:1|2:1:2|4:1:3";
    QTest::newRow("roman numerals alone")
            << QStringList{"I", text, "II", text, "III.", text} << all << ""
            << "0:1:I|2:1:II|4:1:III.";
    // A number alone needs a sequence: 7 and 1945 do not follow from one another, so neither
    // counts.
    QTest::newRow("stray number is no heading")
            << QStringList{text, "7", text, "1945", text} << all << ""
            << "";
    // After 1 and 2 the number 3 is awaited. 12 at index 4 is passed over without ending the
    // sequence, so 3 at index 6 is still found.
    QTest::newRow("numbers out of sequence are left")
            << QStringList{"1", text, "2", text, "12", text, "3", text} << all << ""
            << "0:1:1|2:1:2|6:1:3";
    QTest::newRow("lower-case word is no heading") << QStringList{"глава 1", text} << all << ""
                                                   << "";
    QTest::newRow("sentence starting with a heading word")
            << QStringList{"Часть 2 плана провалилась, и все разошлись.", text} << all << ""
            << "";
    // The letters m, i and x are all roman digits, and in capitals they would even make a valid
    // number, 1009.
    QTest::newRow("letters looking like roman digits") << QStringList{"Part mix", text} << all << ""
                                                       << "";
    // The paragraph has 129 characters, 9 before the run of 120. Its form is that of "ГЛАВА 3.
    // ВСТРЕЧА", so only the length rules it out.
    QTest::newRow("a long paragraph is no heading")
            << QStringList{"Глава 1. " + QString(120, QChar(0x0430)), text} << all << ""
            << "";
    // With WordNumber as the only flag a number in digits is still found, while one spelled out is
    // not.
    QTest::newRow("number words off") << QStringList{"Глава первая", text, "Глава 2", text}
                                      << int(FbHeadingDetector::WordNumber) << ""
                                      << "2:1:Глава 2";
    QTest::newRow("numbers alone off")
            << QStringList{"1", text, "2", text} << int(FbHeadingDetector::WordNumber) << ""
            << "";
    // The last paragraph has no digit after the sign, so it shows that the pattern is used as a
    // regular expression.
    QTest::newRow("user pattern") << QStringList{"§ 1", text, "§ 2", text, "§ x"} << all << "§ \\d+"
                                  << "0:1:§ 1|2:1:§ 2";
    QTest::newRow("user pattern matches whole paragraphs only")
            << QStringList{"see § 1 above", text} << all << "§ \\d+"
            << "";
    // With 0 no preset is active: "Часть 1" is plain text here, and the match of the pattern is at
    // level 1.
    QTest::newRow("user pattern nests under parts")
            << QStringList{"Часть 1", "§ 1", text} << 0 << "§ \\d+"
            << "1:1:§ 1";
}

void TestFbHeadingDetector::detect()
{
    QFETCH(QStringList, paragraphs);
    QFETCH(int, presets);
    QFETCH(QString, pattern);
    QFETCH(QString, expected);

    FbHeadingDetector detector;
    // The table keeps the flags as a plain int, so they are turned back into the flag type here.
    detector.setPresets(FbHeadingDetector::Presets(presets));
    // Most rows have an empty pattern, which must be accepted as well, or they would fail here
    // before anything is detected.
    QVERIFY(detector.setUserPattern(pattern));
    QCOMPARE(describe(detector.detect(paragraphs)), expected);
}

void TestFbHeadingDetector::invalidUserPattern()
{
    FbHeadingDetector detector;
    QString error;
    // The bracket is never closed, which makes the regular expression invalid.
    QVERIFY(!detector.setUserPattern(QStringLiteral("Глава ("), &error));
    QVERIFY(!error.isEmpty());
    // The invalid pattern is not used; the presets still are.
    QCOMPARE(describe(detector.detect({"Глава (", "Глава 1"})), QStringLiteral("1:1:Глава 1"));
}

void TestFbHeadingDetector::sceneBreak_data()
{
    QTest::addColumn<QString>("paragraph");
    QTest::addColumn<bool>("isBreak");

    // A break is a row of at least three equal marks, with or without spaces between them; the
    // rows below vary the mark, the spacing and the count.
    QTest::newRow("* * *") << "* * *" << true;
    QTest::newRow("***") << "***" << true;
    QTest::newRow("* * * *") << "* * * *" << true;
    QTest::newRow("no-break spaces") << "*\u00a0*\u00a0*" << true;
    QTest::newRow("x x x") << "x x x" << true;
    QTest::newRow("cyrillic х х х") << "х х х" << true;
    // A single character is enough here, as the asterism is already a group of three asterisks.
    QTest::newRow("asterism") << "⁂" << true;
    QTest::newRow("padded") << "   ***  " << true;
    QTest::newRow("two marks") << "**" << false;
    // Three marks are not enough when they differ; the same holds for "x y z" below.
    QTest::newRow("mixed marks") << "* x *" << false;
    QTest::newRow("text between") << "* text *" << false;
    QTest::newRow("letters") << "x y z" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("dash") << "—" << false;
}

void TestFbHeadingDetector::sceneBreak()
{
    QFETCH(QString, paragraph);
    QFETCH(bool, isBreak);
    QCOMPARE(FbHeadingDetector::isSceneBreak(paragraph), isBreak);
}

// The main function made here uses a QCoreApplication, so the test runs without a window system.
QTEST_GUILESS_MAIN(TestFbHeadingDetector)
#include "tst_fbheadingdetector.moc"
