/*
 * Runs FbXmlDecoder over small byte strings built in memory and compares what it reports with
 * values worked out beforehand. Each test slot is paired with a _data slot: Qt Test calls that one
 * first to fill a table, then runs the test once per row, and QFETCH picks up the columns by name
 * and type. The helpers turn one Russian phrase into bytes of a chosen encoding, so the same text
 * serves as valid, wrongly declared or undeclared input. The last test also compares a quick check
 * of the raw bytes with the full decoding of them, so the two must agree on each row marked plain.
 */
#include "fbxmldecoder.h"

#include <QTextCodec>
#include <QtTest>

namespace {

// The text must hold only characters the codec has, because fromUnicode() puts a substitute in
// place of others and the row would then test different bytes.
QByteArray encoded(const char *codec, const QString &text)
{
    return QTextCodec::codecForName(codec)->fromUnicode(text);
}

// Writes each 16-bit unit of the string by hand, so byte order and mark are chosen independently.
// The letter U+0441 becomes 41 04 in little endian and 04 41 in big endian.
QByteArray utf16(const QString &text, bool bigEndian, bool mark)
{
    QByteArray bytes;
    if (mark)
        bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (const QChar c : text) {
        const char high = char(c.unicode() >> 8);
        const char low = char(c.unicode() & 0xff);
        // The count-and-character constructor keeps a zero byte, which the high half of '<' is; a
        // C string would end there.
        bytes += bigEndian ? QByteArray(1, high) + low : QByteArray(1, low) + high;
    }
    return bytes;
}

// 25 letters and 5 spaces: 30 bytes in windows-1251 or KOI8-R, 55 in UTF-8. The expected positions
// and the balance of high bytes in the tables depend on this phrase. A capital И would add the
// byte 0x98, which has no character in windows-1251, to the rows that read UTF-8 as that encoding.
const QString russian = QString::fromUtf8("съешь же ещё этих мягких булок");

} // namespace

// Decoding the bytes of a book: the encoding it is read in, and the place of the first
// byte that is not valid in it.
class tst_FbXmlDecoder : public QObject
{
    Q_OBJECT

private slots:
    void decode_data();
    void decode();
    void looksLikeUtf8_data();
    void looksLikeUtf8();
    void suggestedEncodings_data();
    void suggestedEncodings();
    void isPlainUtf8_data();
    void isPlainUtf8();
};

void tst_FbXmlDecoder::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("forced");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("text");
    // Row, column and byte offset of the first invalid byte; 0, 0, -1 when all is valid.
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("offset");

    const QByteArray declared = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<p>";
    QTest::newRow("valid UTF-8") << declared + russian.toUtf8() << QByteArray() << "UTF-8"
                                 << russian << 0 << 0 << -1;
    // The phrase starts with F1 FA in windows-1251. F1 opens a sequence of four bytes in UTF-8 but
    // FA cannot continue it, so the very first letter is the invalid place: row 2, and column 4
    // after "<p>".
    QTest::newRow("windows-1251 bytes declared UTF-8")
            << declared + encoded("windows-1251", russian) << QByteArray() << "UTF-8" << QString()
            << 2 << 4 << declared.size();
    QTest::newRow("the same bytes in the encoding the user picks")
            << declared + encoded("windows-1251", russian) << QByteArray("windows-1251")
            << "windows-1251" << russian << 0 << 0 << -1;
    // Columns count UTF-16 units while the offset counts bytes. "<p>" takes columns 1 to 3 and the
    // character columns 4 and 5, so FF stands in column 6, at offset 3 + 4 = 7.
    QTest::newRow("a character of four bytes takes two columns")
            << QByteArray("<p>\xF0\x9F\x98\x80\xFF") << QByteArray() << "UTF-8" << QString() << 1
            << 6 << 7;
    // The mark still counts in the offset: 3 bytes of mark and 3 of "<p>" give 6, though the
    // column is 4.
    QTest::newRow("a byte-order mark is no column")
            << QByteArray("\xEF\xBB\xBF<p>\x80") << QByteArray() << "UTF-8" << QString() << 1 << 4
            << 6;
    // Nothing is declared here, so the byte order can only be told from the bytes themselves, 3C
    // 00 for '<'.
    QTest::newRow("UTF-16 without byte-order mark")
            << utf16("<p>" + russian, false, false) << QByteArray() << "UTF-16LE" << russian << 0
            << 0 << -1;
    QTest::newRow("UTF-16 big endian with byte-order mark")
            << utf16("<p>" + russian, true, true) << QByteArray() << "UTF-16BE" << russian << 0 << 0
            << -1;
    // A declaration that can be read as single bytes disproves the UTF-16 it names.
    QTest::newRow("single bytes declaring UTF-16 are UTF-8")
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-16\"?><p>") + russian.toUtf8()
            << QByteArray() << "UTF-8" << russian << 0 << 0 << -1;
    // The name is expected in the codec's own spelling, not in the lower case of the declaration.
    QTest::newRow("declared KOI8-R")
            << QByteArray("<?xml version='1.0' encoding='koi8-r'?><p>") + encoded("KOI8-R", russian)
            << QByteArray() << "KOI8-R" << russian << 0 << 0 << -1;
}

void tst_FbXmlDecoder::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, forced);
    QFETCH(QString, encoding);
    QFETCH(QString, text);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, offset);

    // An empty column stands for no choice by the user, passed as a null codec.
    FbXmlDecoder decoder(forced.isEmpty() ? nullptr : QTextCodec::codecForName(forced));
    const bool valid = offset < 0;
    QCOMPARE(decoder.decode(bytes), valid);
    QCOMPARE(decoder.encoding(), encoding);
    QCOMPARE(decoder.problem(), valid ? FbXmlDecoder::NoProblem : FbXmlDecoder::InvalidBytes);
    QCOMPARE(decoder.row(), row);
    QCOMPARE(decoder.column(), column);
    QCOMPARE(decoder.offset(), offset);
    if (valid) {
        // Only the end is compared, since the text also holds the declaration and the tag before
        // the phrase.
        QVERIFY2(decoder.text().endsWith(text), qPrintable(decoder.text()));
        QVERIFY(decoder.message().isEmpty());
    } else {
        QVERIFY(decoder.message().contains(encoding));
        // The cast to uchar keeps a byte such as F1 at 241, printed as 0xf1; as a signed char it
        // would be negative.
        QVERIFY(decoder.message().contains(
                QStringLiteral("0x%1").arg(uchar(bytes.at(offset)), 2, 16, QLatin1Char('0')),
                Qt::CaseInsensitive));
        // The text is still there to show the place.
        QVERIFY(decoder.text().contains(QChar(QChar::ReplacementCharacter)));
    }
}

void tst_FbXmlDecoder::looksLikeUtf8_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("forced");
    // Row and column of the first Cyrillic letter in UTF-8; 0, 0 when it is not suspected.
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");

    const QByteArray cp1251 = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<p>";
    QTest::newRow("UTF-8 Cyrillic declared windows-1251")
            << cp1251 + russian.toUtf8() << QByteArray() << 2 << 4;
    // Two line breaks put the text in row 3, and "<p>ok " fills six columns, so the first letter
    // is in column 7.
    QTest::newRow("UTF-8 Cyrillic declared KOI8-R")
            << QByteArray("<?xml version='1.0' encoding='koi8-r'?>\n\n<p>ok ") + russian.toUtf8()
            << QByteArray() << 3 << 7;
    QTest::newRow("truly windows-1251")
            << cp1251 + encoded("windows-1251", russian) << QByteArray() << 0 << 0;
    QTest::newRow("UTF-8 declared UTF-8")
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><p>") + russian.toUtf8()
            << QByteArray() << 0 << 0;
    QTest::newRow("the encoding the user chose is not second-guessed")
            << cp1251 + russian.toUtf8() << QByteArray("windows-1251") << 0 << 0;
    QTest::newRow("three letters are too few")
            << cp1251 + QString::fromUtf8("Жук").toUtf8() << QByteArray() << 0 << 0;
    QTest::newRow("accented Latin letters in UTF-8 are not Cyrillic")
            << QByteArray("<?xml version=\"1.0\" encoding=\"windows-1252\"?><p>")
                    + QString::fromUtf8("café déjà vu à la crème brûlée").toUtf8()
            << QByteArray() << 0 << 0;
    // C0 never occurs in valid UTF-8 but is a letter in windows-1251, so the bytes still decode as
    // declared.
    QTest::newRow("one byte UTF-8 refuses clears the book")
            << cp1251 + russian.toUtf8() + "\xC0" << QByteArray() << 0 << 0;
    // The UTF-8 part gives 50 high bytes, the three windows-1251 copies 75 that form no UTF-8
    // sequence.
    QTest::newRow("mostly other high bytes")
            << cp1251 + russian.toUtf8() + encoded("windows-1251", russian + russian + russian)
            << QByteArray() << 0 << 0;
}

void tst_FbXmlDecoder::looksLikeUtf8()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, forced);
    QFETCH(int, row);
    QFETCH(int, column);

    FbXmlDecoder decoder(forced.isEmpty() ? nullptr : QTextCodec::codecForName(forced));
    // Read as declared all the same.
    QVERIFY(decoder.decode(bytes));
    QCOMPARE(decoder.looksLikeUtf8(), row > 0);
    QCOMPARE(decoder.utf8Row(), row);
    QCOMPARE(decoder.utf8Column(), column);
    if (row > 0) {
        QVERIFY(decoder.utf8Warning().contains(decoder.encoding()));
        // A Cyrillic letter takes two bytes in UTF-8, so two bytes from the offset must give back
        // the first letter of the phrase. A new suspected row has to begin its Cyrillic with that
        // letter too.
        QCOMPARE(QString::fromUtf8(bytes.mid(decoder.utf8Offset(), 2)), russian.left(1));
    }
}

void tst_FbXmlDecoder::suggestedEncodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("failed");
    QTest::addColumn<QStringList>("first");

    QTest::newRow("Cyrillic in windows-1251")
            << encoded("windows-1251", russian) << "UTF-8" << QStringList{"windows-1251", "KOI8-R"};
    // Both encodings turn these bytes into Cyrillic letters, but the wrong one swaps the case:
    // small с is D3 in KOI8-R, and D3 in windows-1251 is a capital У. The order of the two names
    // must therefore follow the bytes.
    QTest::newRow("Cyrillic in KOI8-R")
            << encoded("KOI8-R", russian) << "UTF-8" << QStringList{"KOI8-R", "windows-1251"};
    QTest::newRow("Latin letters with accents")
            << encoded("windows-1252", QString::fromUtf8("déjà vu, café crème")) << "UTF-8"
            << QStringList{"windows-1252", "ISO-8859-1"};
    QTest::newRow("valid UTF-8 read in another encoding")
            << russian.toUtf8() << "Shift_JIS" << QStringList{"UTF-8"};
    QTest::newRow("the encoding that failed is not offered")
            << encoded("windows-1251", russian) << "windows-1251" << QStringList{"KOI8-R"};
}

void tst_FbXmlDecoder::suggestedEncodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, failed);
    QFETCH(QStringList, first);

    QStringList names = FbXmlDecoder::suggestedEncodings(bytes, failed);
    // Only the head of the list is fixed; further names may follow. A list shorter than expected
    // fails as well.
    QCOMPARE(names.mid(0, first.size()), first);
    QVERIFY(!names.contains(failed));
    // removeDuplicates() returns how many entries it removed, and it alters the list, which is why
    // the list is not const.
    QCOMPARE(names.removeDuplicates(), 0);
}

// Bytes the parser may read as they are, and those that need the decoder and the check
// of the text to say what is wrong with them.
void tst_FbXmlDecoder::isPlainUtf8_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("plain");
    const QByteArray p = "<p>";
    QTest::newRow("ASCII") << p + "Plain text, <b>tags</b> & 'quotes'\t\r\n" << true;
    QTest::newRow("Cyrillic") << p + russian.toUtf8() << true;
    QTest::newRow("a character of four bytes") << p + "\xF0\x9F\x98\x80 x" << true;
    QTest::newRow("byte-order mark") << "\xEF\xBB\xBF" + p + "x" << true;
    QTest::newRow("DEL is a character of XML") << p + "a\x7F" << true;
    QTest::newRow("allowed references") << p + "&#160;&#x1F600;&amp;&#9;" << true;
    QTest::newRow("declared UTF-8") << "<?xml version=\"1.0\" encoding=\"utf-8\"?>" + p << true;
    // The bytes are pure ASCII, so the declaration alone makes the answer false.
    QTest::newRow("declared windows-1251")
            << "<?xml version=\"1.0\" encoding=\"windows-1251\"?>" + p << false;
    QTest::newRow("unknown encoding") << "<?xml version=\"1.0\" encoding=\"bogus\"?>" + p << false;
    QTest::newRow("UTF-16 byte-order mark") << QByteArray("\xFF\xFE<\0p\0", 6) << false;
    QTest::newRow("control character") << p + "a\x01" << false;
    // Built by count, because appending a C string would stop at the NUL and add nothing.
    QTest::newRow("NUL") << p + QByteArray(1, '\0') << false;
    QTest::newRow("U+FFFE") << p + "\xEF\xBF\xBE" << false;
    // C0 BC would decode to 3C, the code of '<', as would E0 80 BC in the next row. UTF-8 allows
    // only the shortest form.
    QTest::newRow("overlong <") << p + "\xC0\xBC" << false;
    QTest::newRow("overlong of three bytes") << p + "\xE0\x80\xBC" << false;
    QTest::newRow("surrogate in UTF-8") << p + "\xED\xA0\x80" << false;
    QTest::newRow("past U+10FFFF") << p + "\xF4\x90\x80\x80" << false;
    QTest::newRow("cut short") << p + "ab\xD0" << false;
    QTest::newRow("continuation byte alone") << p + "a\x80" << false;
    QTest::newRow("windows-1251 bytes") << p + encoded("windows-1251", russian) << false;
    QTest::newRow("reference to NUL") << p + "&#0;" << false;
    // D83D and DE00 together make U+1F600 in UTF-16, but each XML reference has to name a whole
    // character by itself.
    QTest::newRow("reference to a half of a pair") << p + "&#xD83D;&#xDE00;" << false;
    QTest::newRow("reference to U+FFFF") << p + "&#65535;" << false;
    QTest::newRow("reference past Unicode") << p + "&#x110000;" << false;
    // Past sixteen plain bytes, where the bytes are looked at sixteen at a time.
    QTest::newRow("control character after a long plain run")
            << p + QByteArray(40, 'a') + "\x1B" << false;
    // The phrase starts at offset 43 and the last run is 33 bytes long. Neither is a multiple of
    // sixteen, so bytes are left over on both sides of the phrase.
    QTest::newRow("long plain runs around Cyrillic")
            << p + QByteArray(40, 'a') + russian.toUtf8() + QByteArray(33, 'b') << true;
}

void tst_FbXmlDecoder::isPlainUtf8()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, plain);
    // Neither result can rightly be -1, so a plain row fails if the call leaves one unset.
    int size = -1;
    int bom = -1;
    QCOMPARE(FbXmlDecoder::isPlainUtf8(bytes, &size, &bom), plain);
    if (!plain)
        return;
    // What the whole way makes of them: the same text, with nothing to tell or rewrite.
    FbXmlDecoder decoder;
    QVERIFY(decoder.decode(bytes));
    QCOMPARE(decoder.encoding(), QStringLiteral("UTF-8"));
    QString text = decoder.text();
    // Starts as true so that checkText() has to clear it itself.
    bool changed = true;
    QVERIFY(FbXmlDecoder::checkText(text, &changed, nullptr, nullptr, nullptr));
    QVERIFY(!changed);
    // The size is in UTF-16 units, not bytes: the Cyrillic row has 58 bytes but 3 + 30 = 33 units.
    QCOMPARE(size, text.size());
    QCOMPARE(bom, bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0);
}

// The class with Q_OBJECT is defined in a source file, so the moc output has to be included after
// it; without that its meta-object, through which Qt Test finds the slots, would not be linked.
QTEST_MAIN(tst_FbXmlDecoder)
#include "tst_fbxmldecoder.moc"
