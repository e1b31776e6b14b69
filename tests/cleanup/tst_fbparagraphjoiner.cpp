/*
 * Checks how paragraphs that are really lines of a wrapped text are joined again, and how the wrap
 * width of such a text is found. join() and quotedDialogue() run a joiner and compare its groups
 * as one string from describe(). A paragraph joined to nothing is in no group, so an empty
 * expected string means that all were left apart. wrapWidth() tests a static function that gives 0
 * where no width can be told. All three use the lines of wrappedLines().
 */
#include "fbparagraphjoiner.h"

#include <QTest>

class TestFbParagraphJoiner : public QObject
{
    Q_OBJECT

private slots:
    void join_data();
    void join();
    void quotedDialogue();
    void wrapWidth_data();
    void wrapWidth();
};

// "first..last=text" for each group, with " ?word" for each hyphen left for review;
// groups joined by '|'.
static QString describe(const QVector<FbParagraphJoiner::Join> &joins)
{
    QStringList parts;
    // The last index is worked out from the count: first 4 and count 4 give "4..7".
    for (const FbParagraphJoiner::Join &join : joins) {
        QString part = QStringLiteral("%1..%2=%3")
                               .arg(join.first)
                               .arg(join.first + join.count - 1)
                               .arg(join.text);
        for (const FbParagraphJoiner::Break &line : join.breaks) {
            // Only a break marked for review is shown. A hyphen that was dropped or kept with
            // certainty can be seen in the joined text alone.
            if (line.review)
                part += QStringLiteral(" ?") + line.word;
        }
        parts << part;
    }
    return parts.join(QLatin1Char('|'));
}

// Lines of a text wrapped at 40 characters, each taken for a paragraph: four paragraphs
// and a line of dialogue after a full line ending a sentence.
static QStringList wrappedLines()
{
    // The longest lines have exactly 40 characters. "his slow walk along the river." has 30 and is
    // clearly short, which is what ends the first paragraph. The text has 13 lines, so lines added
    // after it start at index 13; changing the number of lines here shifts the indexes expected in
    // quotedDialogue().
    return {QStringLiteral("The old man had lived in the village for"),
            QStringLiteral("many years, and all of us knew it well."),
            QStringLiteral("Everybody knew him by his grey coat and"),
            QStringLiteral("his slow walk along the river."),
            QStringLiteral("- Where did he come from? Nobody could"),
            QStringLiteral("remember when he had come, nor where"),
            QStringLiteral("from, but the children liked him because"),
            QStringLiteral("he told stories."),
            QStringLiteral("- He never asked for anything in return,"),
            QStringLiteral("- said the woman."),
            QStringLiteral("It was a quiet evening in the village of"),
            QStringLiteral("the hills, and nobody spoke of it again."),
            QStringLiteral("- Good night, - he said.")};
}

void TestFbParagraphJoiner::join_data()
{
    QTest::addColumn<QStringList>("paragraphs");
    QTest::addColumn<QStringList>("dictionary");
    QTest::addColumn<QString>("expected");

    const QStringList none;
    QTest::newRow("lower-case continuation") << QStringList{"Он шёл по дороге", "и думал о своём."}
                                             << none << "0..1=Он шёл по дороге и думал о своём.";
    QTest::newRow("comma at the end")
            << QStringList{"Он шёл,", "а она стояла."} << none << "0..1=Он шёл, а она стояла.";
    QTest::newRow("sentence end before a capital stays")
            << QStringList{"Он шёл.", "Она стояла."} << none << "";
    // The closing quotation mark after the exclamation mark does not hide the end of the sentence,
    // so even a lower-case start is not joined.
    QTest::newRow("sentence end before lower case stays")
            << QStringList{"Он сказал: «Иди!»", "и ушёл."} << none << "";
    // The full stop of "e." before the capital F closes the group at index 2; "F g." stays alone
    // and is not listed.
    QTest::newRow("three lines make one")
            << QStringList{"a b", "c d", "e.", "F g."} << none << "0..2=a b c d e.";
    QTest::newRow("white space at the join is one space")
            << QStringList{"one  ", "  two"} << none << "0..1=one two";
    // No dictionary word is given: "слово" is known because it stands whole in the third
    // paragraph, so the hyphen is dropped.
    QTest::newRow("split word known to the book")
            << QStringList{"Большое сло-", "во было сказано.", "Это слово знали все."} << none
            << "0..1=Большое слово было сказано.";
    QTest::newRow("split word known to the dictionary")
            << QStringList{"An ex-", "ample of it."} << QStringList{"example"}
            << "0..1=An example of it.";
    // The lookup in join() is case-sensitive, so this row passes only if the joiner asks for
    // "Moscow" and not for "moscow".
    QTest::newRow("dictionary asked with the word's case")
            << QStringList{"Mos-", "cow is far."} << QStringList{"Moscow"} << "0..1=Moscow is far.";
    // Neither "словцо" nor "сло-вцо" is known. The lines are joined all the same, but the hyphen
    // stays and the word is marked.
    QTest::newRow("unknown split keeps the hyphen for review")
            << QStringList{"Странное сло-", "вцо тут."} << none
            << "0..1=Странное сло-вцо тут. ?сло-вцо";
    // The book has the compound only with a capital, "Кто-то", and it still counts for "кто-то".
    QTest::newRow("known compound keeps the hyphen")
            << QStringList{"Пришёл кто-", "то чужой.", "Кто-то всегда приходит."} << none
            << "0..1=Пришёл кто-то чужой.";
    QTest::newRow("compound known to the dictionary")
            << QStringList{"a well-", "known fact"} << QStringList{"well-known"}
            << "0..1=a well-known fact";
    // A soft hyphen can only be a place to split a word, so it goes without asking a dictionary
    // and without a mark for review.
    QTest::newRow("soft hyphen removed")
            << QStringList{"боль\u00ad", "шой дом"} << none << "0..1=большой дом";
    QTest::newRow("hyphen before a capital is no split")
            << QStringList{"Жан-", "Поль пришёл."} << none << "";
    // The space before the hyphen makes it a dash, and it holds the lines apart even though the
    // next one starts in lower case.
    QTest::newRow("dash after a space is no split")
            << QStringList{"Он сказал -", "нет."} << none << "";
    QTest::newRow("empty paragraph separates")
            << QStringList{"слово", "", "и дальше"} << none << "";
    // Without a check for scene breaks "x x x" would look like a lower-case continuation of the
    // line before.
    QTest::newRow("scene break never joined")
            << QStringList{"слово", "x x x", "и дальше"} << none << "";
    QTest::newRow("short lines of verse stay")
            << QStringList{"Мороз и солнце; день чудесный!", "Ещё ты дремлешь, друг прелестный —",
                           "Пора, красавица, проснись:"}
            << none << "";
    QTest::newRow("hard-wrapped text")
            << wrappedLines() << none
            << "0..3=The old man had lived in the village for many years, and all of us knew "
               "it well. Everybody knew him by his grey coat and his slow walk along the river.|"
               "4..7=- Where did he come from? Nobody could remember when he had come, nor "
               "where from, but the children liked him because he told stories.|"
               "8..9=- He never asked for anything in return, - said the woman.|"
               "10..11=It was a quiet evening in the village of the hills, and nobody spoke of "
               "it again.";
}

void TestFbParagraphJoiner::join()
{
    QFETCH(QStringList, paragraphs);
    QFETCH(QStringList, dictionary);
    QFETCH(QString, expected);

    FbParagraphJoiner joiner;
    // The lambda refers to the local list, which lives longer than the joiner declared after it.
    joiner.setDictionary([&](const QString &word) { return dictionary.contains(word); });
    QCOMPARE(describe(joiner.join(paragraphs)), expected);
}

// Where dialogue is in quotation marks, a full line ending a speech ends its paragraph.
void TestFbParagraphJoiner::quotedDialogue()
{
    QStringList lines = wrappedLines();
    // A full line ending a sentence inside quotation marks, before a capital.
    lines << QStringLiteral("\"Come in and sit down by the fire,\" said")
          << QStringLiteral("the old man, \"we will talk about it.\"")
          << QStringLiteral("Then they sat down by the fire together.");
    FbParagraphJoiner joiner;
    const QString joined = describe(joiner.join(lines));
    QVERIFY2(joined.endsWith(QStringLiteral("13..15=\"Come in and sit down by the fire,\" said "
                                            "the old man, \"we will talk about it.\" Then "
                                            "they sat down by the fire together.")),
             qPrintable(joined));
    joiner.setQuotedDialogue(true);
    const QString apart = describe(joiner.join(lines));
    QVERIFY2(apart.endsWith(QStringLiteral("13..14=\"Come in and sit down by the fire,\" said "
                                           "the old man, \"we will talk about it.\"")),
             qPrintable(apart));
}

void TestFbParagraphJoiner::wrapWidth_data()
{
    QTest::addColumn<QStringList>("paragraphs");
    QTest::addColumn<int>("width");

    QTest::newRow("wrapped at 40") << wrappedLines() << 40;
    // The same kind of lines, but four are too few to tell a width. mid() gives a QList<QString>,
    // so it is converted to the type of the column.
    QTest::newRow("too few lines") << QStringList(wrappedLines().mid(0, 4)) << 0;
    QStringList natural;
    // The lengths go 10, 47, 84 and so on up to 306, then start again at 43, so they do not gather
    // below a common limit.
    for (int i = 0; i < 12; ++i)
        natural << QString(10 + i * 37 % 300, QLatin1Char('a'));
    QTest::newRow("paragraphs of any length") << natural << 0;
    QStringList dialogue;
    // These 24 lines are more than the 13 wrapped ones, so their number is not what gives 0. They
    // have only two lengths, 5 and 19, and the longer one must not be taken for a wrap width.
    for (int i = 0; i < 12; ++i)
        dialogue << QStringLiteral("— Да.") << QStringLiteral("— Нет, — сказал он.");
    QTest::newRow("short dialogue lines") << dialogue << 0;
}

void TestFbParagraphJoiner::wrapWidth()
{
    QFETCH(QStringList, paragraphs);
    QFETCH(int, width);
    QCOMPARE(FbParagraphJoiner::wrapWidth(paragraphs), width);
}

// No widgets are used, so a QCoreApplication is enough to run the slots.
QTEST_GUILESS_MAIN(TestFbParagraphJoiner)
#include "tst_fbparagraphjoiner.moc"
