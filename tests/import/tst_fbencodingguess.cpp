/*
 * Feeds byte samples to the encoding guess and compares the codec name it returns, first for texts
 * with a byte order mark and then for texts that can be told only by their content.
 */
#include "fbencodingguess.h"

#include <QTest>
#include <QTextCodec>

class TestFbEncodingGuess : public QObject
{
    Q_OBJECT

private slots:
    void detect_data();
    void detect();
};

void TestFbEncodingGuess::detect_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    const QString russian = QStringLiteral(
            "Москва — столица России, город федерального значения, административный центр "
            "Центрального федерального округа и центр Московской области.");
    // Encodes the same sentence each time, so only the byte values can tell the Cyrillic encodings
    // apart.
    auto in = [&russian](const char *codec) {
        return QTextCodec::codecForName(codec)->fromUnicode(russian);
    };
    QTest::newRow("utf-8 with a mark") << QByteArray("\xEF\xBB\xBFtext") << "UTF-8";
    // The length is given because the text holds zero bytes, at which QByteArray would otherwise
    // stop.
    QTest::newRow("utf-16le mark") << QByteArray("\xFF\xFEt\0e\0", 6) << "UTF-16LE";
    QTest::newRow("utf-16be mark") << QByteArray("\xFE\xFF\0t\0e", 6) << "UTF-16BE";
    // This mark begins with the two bytes of the UTF-16LE one, so the longer mark must win.
    QTest::newRow("utf-32le mark") << QByteArray("\xFF\xFE\0\0t\0\0\0", 8) << "UTF-32LE";
    QTest::newRow("utf-32be mark") << QByteArray("\0\0\xFE\xFF\0\0\0t", 8) << "UTF-32BE";
    // Plain ASCII is also valid UTF-8.
    QTest::newRow("plain ascii") << QByteArray("just words\n") << "UTF-8";
    QTest::newRow("utf-8 russian") << russian.toUtf8() << "UTF-8";
    QTest::newRow("windows-1251") << in("windows-1251") << "windows-1251";
    QTest::newRow("koi8-r") << in("KOI8-R") << "KOI8-R";
    QTest::newRow("cp866") << in("IBM866") << "IBM866";
    QTest::newRow("western text")
            << QTextCodec::codecForName("windows-1252")
                       ->fromUnicode(
                               QStringLiteral("Café crème, déjà vu, naïve façade über alles."))
            << "windows-1252";
}

void TestFbEncodingGuess::detect()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QCOMPARE(FbEncodingGuess::detect(bytes), expected);
}

QTEST_GUILESS_MAIN(TestFbEncodingGuess)
#include "tst_fbencodingguess.moc"
