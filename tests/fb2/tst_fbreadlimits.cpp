/*
 * Holds a checker of FB2 documents against its limits on word length, attribute count, name length
 * and inline elements in a paragraph, with generated documents that keep a limit or just break it.
 * A table gives each document with the place and message expected. The decoded text is checked
 * first, then the same text as UTF-8 bytes with and without a byte-order mark, and the byte
 * results are compared with those of the text. No state passes from one row to the next.
 */
#include "fbreadlimits.h"

#include <QtTest>

namespace {

QString repeated(const QString &piece, int times)
{
    return piece.repeated(times);
}

const QString word = QStringLiteral("The text runs on for more than 100000 characters");

} // namespace

// The limits on a document's shape, looked at in its decoded text and in its UTF-8 bytes
// as they stand: both must refuse the same documents at the same places.
class tst_FbReadLimits : public QObject
{
    Q_OBJECT

private slots:
    void check_data();
    void check();
};

void tst_FbReadLimits::check_data()
{
    QTest::addColumn<QString>("text");
    // 0, 0 and no message when every limit is kept.
    QTest::addColumn<int>("row");
    // Rows and columns count from 1, so the first character after "<p>" stands in column 4.
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("message");

    const QString x = QStringLiteral("x");
    const QString cyrillic = QString::fromUtf8("ёжик ");
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");

    QTest::newRow("a small book") << QStringLiteral("<FictionBook><body><p>Some <emphasis>text"
                                                    "</emphasis>.</p></body></FictionBook>")
                                  << 0 << 0 << QString();
    QTest::newRow("a word at the limit") << "<p>" + repeated(x, 100000) + "</p>" << 0 << 0
                                         << QString();
    QTest::newRow("a word over the limit") << "<p>" + repeated(x, 100001) + "</p>" << 1 << 4
                                           << word;
    // The column counts characters, not bytes: 3 for the tag and 5 for the Cyrillic word and its
    // space put the long word at 9, though those 5 take 9 bytes in UTF-8.
    QTest::newRow("after Cyrillic letters on the line")
            << "<p>" + cyrillic + repeated(x, 100001) + "</p>" << 1 << 9 << word;
    // An emoji is two UTF-16 units, as in the decoded text's columns.
    QTest::newRow("after an emoji on the line")
            << "<p>" + emoji + " " + repeated(x, 100001) + "</p>" << 1 << 7 << word;
    QTest::newRow("an emoji ends a word at the limit")
            << "<p>" + repeated(x, 99998) + emoji + "</p>" << 0 << 0 << QString();
    // 99999 letters and the two units of the emoji make 100001, one past the limit; the row before
    // stops at exactly 100000.
    QTest::newRow("an emoji takes a word over the limit")
            << "<p>" + repeated(x, 99999) + emoji + "</p>" << 1 << 4 << word;
    QTest::newRow("on a later line")
            << "<p>\n" + cyrillic + "\n" + repeated(x, 100001) + "</p>" << 3 << 1 << word;
    // Neither part is too long alone, but together they make 120000. The place is where the word
    // began, before the inline tag.
    QTest::newRow("a word goes on across inline elements")
            << "<p>" + repeated(x, 60000) + "<emphasis>" + repeated(x, 60000) + "</emphasis></p>"
            << 1 << 4 << word;
    QTest::newRow("also under a prefix and in capitals")
            << "<p>ab " + repeated(x, 60000) + "<fb:STRONG>" + repeated(x, 60000)
                       + "</fb:STRONG></p>"
            << 1 << 7 << word;
    QTest::newRow("a block element ends a word")
            << "<p>" + repeated(x, 60000) + "</p><p>" + repeated(x, 60000) + "</p>" << 0 << 0
            << QString();
    QTest::newRow("many words") << "<p>" + repeated(QStringLiteral("word "), 60000) + "</p>" << 0
                                << 0 << QString();
    // 60000 times 5 characters after the 3 of the tag end at 300003, so the long word starts at
    // 300004.
    QTest::newRow("a word after many words")
            << "<p>" + repeated(QStringLiteral("word "), 60000) + repeated(x, 100001) + "</p>"
            << 1 << 300004 << word;
    QTest::newRow("pictures are no words")
            << "<binary id=\"a\">" + repeated(QStringLiteral("QUJD"), 50000) + "</binary>" << 0
            << 0 << QString();
    QTest::newRow("a word in a CDATA section")
            << "<p><![CDATA[" + repeated(x, 100001) + "]]></p>" << 1 << 13 << word;
    QTest::newRow("comments are no words")
            << "<p><!--" + repeated(x, 200000) + "--></p>" << 0 << 0 << QString();
    // Each attribute takes 5 characters. After "<p" and 1000 of them comes the space at 5003, and
    // the name of attribute 1001 at 5004.
    QTest::newRow("too many attributes")
            << "<p" + repeated(QStringLiteral(" a=\"\""), 1001) + "/>" << 1 << 5004
            << QStringLiteral("An element has more than 1000 attributes.");
    QTest::newRow("as many attributes as allowed")
            << "<p" + repeated(QStringLiteral(" a=\"\""), 1000) + "/>" << 0 << 0 << QString();
    QTest::newRow("a name too long") << "<p>" + cyrillic + "<" + repeated(x, 1001) + "/></p>" << 1
                                     << 10 << QStringLiteral("A name is longer than 1000");
    // The first 5000 elements end at column 3 + 20000, and the next one is reported at its "<", in
    // 20004.
    QTest::newRow("too many inline elements")
            << "<p>" + repeated(QStringLiteral("<a/>"), 5001) + "</p>" << 1 << 20004
            << QStringLiteral("A paragraph holds more than 5000 elements");
    // 6000 elements in all, yet 3000 in each paragraph: the count starts again with a new
    // paragraph.
    QTest::newRow("inline elements in several paragraphs")
            << repeated("<p>" + repeated(QStringLiteral("<a/>"), 3000) + "</p>", 2) << 0 << 0
            << QString();
}

void tst_FbReadLimits::check()
{
    QFETCH(QString, text);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, message);
    const bool kept = message.isEmpty();

    int textRow = 0;
    int textColumn = 0;
    QString textMessage;
    QCOMPARE(FbReadLimits::check(text, &textRow, &textColumn, &textMessage), kept);
    // The table gives just the start of a message. An empty one matches whatever comes back, which
    // suits the rows that keep the limits.
    QVERIFY2(textMessage.startsWith(message), qPrintable(textMessage));
    if (!kept) {
        QCOMPARE(textRow, row);
        QCOMPARE(textColumn, column);
    }

    // The same text as UTF-8 bytes, without and with a byte-order mark before it.
    const QByteArray utf8 = text.toUtf8();
    for (const QByteArray &mark : {QByteArray(), QByteArray("\xEF\xBB\xBF")}) {
        int byteRow = 0;
        int byteColumn = 0;
        QString byteMessage;
        // The size of the mark is passed as the place where the text begins, so the mark must not
        // shift the columns: they have to equal those found in the decoded text.
        QCOMPARE(FbReadLimits::checkUtf8(mark + utf8, mark.size(), &byteRow, &byteColumn,
                                         &byteMessage),
                 kept);
        QCOMPARE(byteMessage, textMessage);
        QCOMPARE(byteRow, textRow);
        QCOMPARE(byteColumn, textColumn);
    }
}

QTEST_APPLESS_MAIN(tst_FbReadLimits)
#include "tst_fbreadlimits.moc"
