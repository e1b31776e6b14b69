/*
 * Feeds small texts, written as one string per paragraph, to the marker finder and compares what
 * it reports with a short written form of the pairs. Each data row gives the paragraphs, the
 * expected pairs and how many markers and notes stay alone. The test turns the rows into finder
 * input, writes each pair in the same short form, and also follows the reported offsets back into
 * the markup. The finder gets nothing but markup strings and section numbers, so no page has to be
 * loaded.
 */
#include "fbnotemarkers.h"

#include <QtTest>

class TestFbNoteMarkers : public QObject
{
    Q_OBJECT

private slots:
    void find_data();
    void find();
};

namespace {

// "S|markup" per paragraph: S the section's number.
QVector<FbNoteMarkers::Paragraph> paragraphs(const QStringList &rows)
{
    QVector<FbNoteMarkers::Paragraph> result;
    for (const QString &row : rows) {
        FbNoteMarkers::Paragraph p;
        // Field 0 ends at the first bar and the next call takes everything from field 1 on, so a
        // further bar would stay in the markup: "0|a|b" gives section 0 and "a|b".
        p.section = row.section(QLatin1Char('|'), 0, 0).toInt();
        p.markup = row.section(QLatin1Char('|'), 1);
        result.append(p);
    }
    return result;
}

} // namespace

void TestFbNoteMarkers::find_data()
{
    QTest::addColumn<QStringList>("rows");
    // "marker paragraph:key>note paragraph+count", in the order of the markers.
    QTest::addColumn<QStringList>("pairs");
    QTest::addColumn<int>("lonelyMarkers");
    QTest::addColumn<int>("lonelyNotes");

    QTest::newRow("brackets, notes at the section's end")
            << QStringList { "0|One[1] and two[2].", "0|More text.", "0|[1] First note.", "0|[2] Second note." }
            << QStringList { "0:1>2+1", "0:2>3+1" } << 0 << 0;
    QTest::newRow("a note running over two paragraphs")
            << QStringList { "0|See{1}.", "0|{1} Note,", "0|continued." }
            << QStringList { "0:1>1+2" } << 0 << 0;
    // Superscript digits are reported as the plain key 12, and two asterisks form one key of their
    // own, not two single ones.
    QTest::newRow("superscripts and asterisks")
            << QStringList { "0|Word¹² and word*, then word**.", "0|¹² Sup note.", "0|* Star.", "0|** Two stars." }
            << QStringList { "0:12>1+1", "0:*>2+1", "0:**>3+1" } << 0 << 0;
    QTest::newRow("notes of the book's end serve every chapter")
            << QStringList { "0|Chapter one[1].", "1|Chapter two[2].", "2|[1] A.", "2|[2] B." }
            << QStringList { "0:1>2+1", "1:2>3+1" } << 0 << 0;
    QTest::newRow("nearest list first: a number used again in the next chapter")
            << QStringList { "0|a*", "0|* first", "1|b*", "1|* second" }
            << QStringList { "0:*>1+1", "2:*>3+1" } << 0 << 0;
    QTest::newRow("a missing note and an extra one")
            << QStringList { "0|x[1] y[3]", "0|[1] one", "0|[2] two" }
            << QStringList { "0:1>1+1" } << 1 << 1;
    // The list items still count as two lonely notes; it is the missing markers that keep them
    // from being paired.
    QTest::newRow("numbered list without markers pairs nothing")
            << QStringList { "0|Steps:", "0|1. Open.", "0|2. Close." } << QStringList {} << 0 << 2;
    // The row of stars is not even counted as a lonely note, so the only thing left over is the
    // marker after "Text".
    QTest::newRow("scene break is no note")
            << QStringList { "0|Text*", "0|* * *", "0|More." } << QStringList {} << 1 << 0;
    QTest::newRow("marker inside a tag is not looked at")
            << QStringList { "0|<a href=\"#x[1]\">link</a> text[1]", "0|[1] note" }
            << QStringList { "0:1>1+1" } << 0 << 0;
    QTest::newRow("notes must come after the marker")
            << QStringList { "0|[1] early", "1|late[1]" } << QStringList {} << 1 << 1;
    QTest::newRow("marker in formatting, note with formatting")
            << QStringList { "0|<strong>bold[1]</strong>", "0|<emphasis>[1] styled</emphasis>" }
            << QStringList { "0:1>1+1" } << 0 << 0;
}

void TestFbNoteMarkers::find()
{
    QFETCH(QStringList, rows);
    QFETCH(QStringList, pairs);
    QFETCH(int, lonelyMarkers);
    QFETCH(int, lonelyNotes);
    const QVector<FbNoteMarkers::Paragraph> input = paragraphs(rows);
    FbNoteMarkers finder;
    finder.find(input);
    QStringList found;
    for (const FbNoteMarkers::Pair &pair : finder.pairs()) {
        const FbNoteMarkers::Note &note = finder.notes().at(pair.note);
        // "0:1>2+1" reads: marker with key 1 in paragraph 0, note starting in paragraph 2 and one
        // paragraph long.
        found << QStringLiteral("%1:%2>%3+%4")
                         .arg(pair.marker.paragraph)
                         .arg(pair.marker.key)
                         .arg(note.paragraph)
                         .arg(note.count);
        // The places point at the marker in the markup, and at the note's text after it.
        const QString marker = input.at(pair.marker.paragraph).markup.mid(pair.marker.offset, pair.marker.length);
        // The key has plain digits where the markup may have superscripts, so a superscript one or
        // two is accepted in place of the key's first character.
        QVERIFY2(marker.contains(pair.marker.key.left(1)) || marker.contains(QChar(0x00B9))
                         || marker.contains(QChar(0x00B2)),
                 qPrintable(marker));
        const QString rest = input.at(note.paragraph).markup.mid(note.prefix);
        QVERIFY2(!rest.isEmpty() && !rest.at(0).isSpace(), qPrintable(rest));
    }
    QCOMPARE(found, pairs);
    QCOMPARE(finder.unpairedMarkers().size(), lonelyMarkers);
    QCOMPARE(finder.unpairedNotes().size(), lonelyNotes);
}

QTEST_MAIN(TestFbNoteMarkers)
#include "tst_fbnotemarkers.moc"
