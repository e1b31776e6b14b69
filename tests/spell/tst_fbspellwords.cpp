/*
 * Checks how text is split into words, how a language tag is matched to a dictionary code, and how
 * spellers judge, suggest and remember words. The first two work on fixed data; tests that ask a
 * real speller skip themselves when its Hunspell dictionary is absent. FbSpeller::get hands out
 * the spellers, and the personal list test deletes one to force a fresh read from disk. main must
 * redirect XDG_DATA_HOME before the tests run, since that test overwrites the list file.
 */
#include "fbdictionaries.h"
#include "fbspeller.h"
#include "fbspellwords.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Skips the current test, saying so, when a Hunspell dictionary is not installed.
#define FB_REQUIRE_DICTIONARY(code) \
    do { \
        if (!FbSpeller::get(QStringLiteral(code))) \
            QSKIP("The Hunspell dictionary " code " is not installed."); \
    } while (false)

// Qt Test runs the private slots in the order of declaration and feeds a slot from the one named
// the same plus _data. personalListPersists stands last, so the words it adds to the en_US speller
// reach no other test.
class TestFbSpellWords : public QObject
{
    Q_OBJECT

private slots:
    void words_data();
    void words();
    void choose_data();
    void choose();
    void installedDictionaries();
    void accepts_data();
    void accepts();
    void suggestions();
    void personalListPersists();
};

// "start:length:lookup form" for every word, joined with '|'.
static QString describe(const QVector<FbSpellWord> &words)
{
    QStringList parts;
    // The word goes in with the last arg() call, so a percent sign in it cannot be taken for a
    // placeholder.
    for (const FbSpellWord &word : words)
        parts << QStringLiteral("%1:%2:%3").arg(word.start).arg(word.length).arg(word.word);
    return parts.join(QLatin1Char('|'));
}

// Start and length count characters of the original text, while the third part is the form to look
// up, so the length can exceed that of the form.
void TestFbSpellWords::words_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain words") << "Two words."
                                 << "0:3:Two|4:5:words";
    QTest::newRow("ascii apostrophe inside") << "don't stop"
                                             << "0:5:don't|6:4:stop";
    QTest::newRow("typographic apostrophe inside")
            << QString::fromUtf8("it’s") << QString::fromUtf8("0:4:it’s");
    QTest::newRow("quotes around are no part") << "'quoted'"
                                               << "1:6:quoted";
    QTest::newRow("inner hyphen joins") << "a well-known fact"
                                        << "0:1:a|2:10:well-known|13:4:fact";
    QTest::newRow("russian inner hyphen") << QString::fromUtf8("кто-нибудь пришёл")
                                          << QString::fromUtf8("0:10:кто-нибудь|11:6:пришёл");
    QTest::newRow("hyphen at the edges") << "-word- x"
                                         << "1:4:word|7:1:x";
    QTest::newRow("dash between words")
            << QString::fromUtf8("day — night") << QString::fromUtf8("0:3:day|6:5:night");
    QTest::newRow("spaced hyphen separates") << "day - night"
                                             << "0:3:day|6:5:night";
    // Six letters and the combining accent give a length of 7. The blank is at 7, so the second
    // word starts at 8 and covers five letters and an accent, 6 in all.
    QTest::newRow("stress mark is ignored for the lookup")
            << QString::fromUtf8("молоко\u0301 за\u0301мок")
            << QString::fromUtf8("0:7:молоко|8:6:замок");
    QTest::newRow("soft hyphen is ignored for the lookup")
            << QString::fromUtf8("pro\u00ADgram") << "0:8:program";
    // A digit drops the whole token: neither "nd" nor "B" comes out as a word. "2nd " and "B12 "
    // take four characters each, so "year" starts at 8.
    QTest::newRow("numbers and words with digits") << "2nd B12 year 1984 3.14"
                                                   << "8:4:year";
    QTest::newRow("mixed scripts stay one word")
            << QString::fromUtf8("пpивет") // the second letter is a Latin p
            << QString::fromUtf8("0:6:пpивет");
    QTest::newRow("yo") << QString::fromUtf8("ёлка Ёж") << QString::fromUtf8("0:4:ёлка|5:2:Ёж");
    QTest::newRow("punctuation only") << "... !! -- ?"
                                      << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestFbSpellWords::words()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(describe(FbSpellWords::find(text)), expected);
}

void TestFbSpellWords::choose_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("expected");

    // The order matters: de_AT stands before de_DE and en_AU before en_US, so taking the first
    // entry of the right language would fail the rows for plain de and en.
    const QStringList common{"de_AT", "de_DE", "en_AU", "en_GB", "en_US",
                             "pt_BR", "pt_PT", "ru_RU", "uk_UA"};
    QTest::newRow("ru takes ru_RU") << "ru" << common << "ru_RU";
    QTest::newRow("en takes en_US") << "en" << common << "en_US";
    QTest::newRow("en without en_US takes another en")
            << "en" << QStringList{"en_GB", "ru_RU"} << "en_GB";
    QTest::newRow("full tag pt-BR") << "pt-BR" << common << "pt_BR";
    QTest::newRow("full tag pt_PT") << "pt_PT" << common << "pt_PT";
    QTest::newRow("case and blanks") << " EN-gb " << common << "en_GB";
    QTest::newRow("language's own country first") << "de" << common << "de_DE";
    QTest::newRow("language with no country of its name") << "uk" << common << "uk_UA";
    QTest::newRow("region not installed falls back") << "en-NZ" << common << "en_US";
    QTest::newRow("script subtag is skipped") << "sr-Latn-RS" << QStringList{"sr_RS"} << "sr_RS";
    QTest::newRow("dictionary named by the language") << "eo" << QStringList{"eo", "en_US"} << "eo";
    QTest::newRow("no dictionary for the language") << "fr" << common << "";
    QTest::newRow("empty lang") << "" << common << "";
    QTest::newRow("nothing installed") << "ru" << QStringList() << "";
}

void TestFbSpellWords::choose()
{
    QFETCH(QString, lang);
    QFETCH(QStringList, installed);
    QFETCH(QString, expected);
    QCOMPARE(FbDictionaries::choose(lang, installed), expected);
}

void TestFbSpellWords::installedDictionaries()
{
    // A folder of its own: a pair of files is a dictionary, a lone .dic or hyphenation
    // patterns are not.
    QTemporaryDir dir;
    // The files stay empty, so their names alone must decide. zz_ZZ lacks its .aff, while the
    // hyph_ pair has both halves and must still be left out.
    for (const char *name :
         {"xx_YY.aff", "xx_YY.dic", "zz_ZZ.dic", "hyph_xx_YY.dic", "hyph_xx_YY.aff"}) {
        QFile file(dir.filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    FbDictionaries::setSearchPaths({dir.path()});
    const QStringList codes = FbDictionaries::installed().keys();
    // Reset before the comparison, because a failing QCOMPARE returns at once and would leave the
    // temporary folder set for the tests that follow.
    FbDictionaries::setSearchPaths({});
    QCOMPARE(codes, QStringList{"xx_YY"});
}

void TestFbSpellWords::accepts_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("correct");

    QTest::newRow("en: a word") << "en_US"
                                << "house" << true;
    QTest::newRow("en: capitalised at a sentence start") << "en_US"
                                                         << "House" << true;
    QTest::newRow("en: a typo") << "en_US"
                                << "hosue" << false;
    QTest::newRow("en: apostrophe") << "en_US"
                                    << "don't" << true;
    QTest::newRow("en: typographic apostrophe") << "en_US" << QString::fromUtf8("don’t") << true;
    QTest::newRow("en: inner hyphen") << "en_US"
                                      << "well-known" << true;
    QTest::newRow("ru: a word") << "ru_RU" << QString::fromUtf8("молоко") << true;
    QTest::newRow("ru: a typo") << "ru_RU" << QString::fromUtf8("малако") << false;
    QTest::newRow("ru: written with yo") << "ru_RU" << QString::fromUtf8("ёлка") << true;
    // Both spellings must pass, yet a yo does not excuse another mistake, as the row with a
    // doubled last letter shows.
    QTest::newRow("ru: the same with ye") << "ru_RU" << QString::fromUtf8("елка") << true;
    QTest::newRow("ru: yo capital") << "ru_RU" << QString::fromUtf8("Ёлка") << true;
    QTest::newRow("ru: yo in a wrong word") << "ru_RU" << QString::fromUtf8("ёлкаа") << false;
    QTest::newRow("ru: latin letter inside") << "ru_RU" << QString::fromUtf8("мoлоко") << false;
}

void TestFbSpellWords::accepts()
{
    QFETCH(QString, code);
    QFETCH(QString, word);
    QFETCH(bool, correct);
    FbSpeller *speller = FbSpeller::get(code);
    // FB_REQUIRE_DICTIONARY needs a string literal, so a code read from a row is checked by hand.
    // This skips one row, not the others.
    if (!speller)
        QSKIP(qPrintable(QStringLiteral("The Hunspell dictionary %1 is not installed.").arg(code)));
    QCOMPARE(speller->isCorrect(word), correct);
    // The cached answer is the same.
    QCOMPARE(speller->isCorrect(word), correct);
}

void TestFbSpellWords::suggestions()
{
    FB_REQUIRE_DICTIONARY("en_US");
    const QStringList guesses = FbSpeller::get(QStringLiteral("en_US"))->suggestions("hosue");
    // No limit is passed to the first call, so this checks the default one; the last check passes
    // 2.
    QVERIFY(guesses.size() <= 7);
    QVERIFY2(guesses.contains(QStringLiteral("house")), qPrintable(guesses.join(", ")));
    QVERIFY(FbSpeller::get(QStringLiteral("en_US"))->suggestions("hosue", 2).size() <= 2);
}

void TestFbSpellWords::personalListPersists()
{
    FB_REQUIRE_DICTIONARY("en_US");
    const QString word = QStringLiteral("Quillfoldish");
    FbSpeller *speller = FbSpeller::get(QStringLiteral("en_US"));
    // Asking before the word is added means that the true answer further down also has to replace
    // an earlier refusal.
    QVERIFY(!speller->isCorrect(word));
    const QString path = FbSpeller::personalPath(QStringLiteral("en_US"));
    // Checked before the file is opened with WriteOnly, which empties it: the path must lie inside
    // the temporary folder that main set.
    QVERIFY2(path.startsWith(QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"))), qPrintable(path));

    // Words another run added meanwhile are kept.
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    {
        // The speller already exists when this file is written, so addWord has to take in the
        // file's words before saving. The block closes the file, which flushes it in time.
        QFile other(path);
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("Otherword\n");
    }
    speller->addWord(word);
    QVERIFY(speller->isCorrect(word));
    QVERIFY(speller->isCorrect(QStringLiteral("Otherword")));

    // A new run reads the list again.
    delete speller;
    // With the old speller deleted, this one must learn both words from the file.
    FbSpeller *again = FbSpeller::get(QStringLiteral("en_US"));
    QVERIFY(again);
    QVERIFY(again->isCorrect(word));
    QCOMPARE(again->personalWords(), (QStringList{"Otherword", word}));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The exact bytes count: one word per line, a newline after the last, and no word twice.
    QCOMPARE(file.readAll(), QByteArray("Otherword\nQuillfoldish\n"));
}

int main(int argc, char **argv)
{
    // The personal word lists go to a folder of this run, never to the user's own.
    QTemporaryDir data;
    // Set before the application object and the tests exist, so that no path is worked out from
    // the old value. data is declared first and so destroyed last, which keeps the folder until
    // the tests are done.
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    QCoreApplication app(argc, argv);
    app.setOrganizationName(QStringLiteral("Tarnwell"));
    app.setApplicationName(QStringLiteral("Quillfold"));
    TestFbSpellWords test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fbspellwords.moc"
