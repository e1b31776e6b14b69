/*
 * Runs the cleanup rules that edit the text of one paragraph against tables of language, text and
 * expected result. check() gets a rule by its id, sets language and dictionary, lets run() apply
 * the edits it finds and compares the outcome in the notation of the tables. Rows whose text
 * equals the result are as important as the others: they fix what a rule must leave alone.
 * twiceChangesNothing() then runs each text rule on its own output, and supports() asks which
 * languages a rule knows.
 */
#include "fbcleanuprule.h"
#include "fbcleanuprules.h"

#include <QTest>

#include <memory>

// The rules that change the text of one paragraph, each with its own table. In the
// tables '~' stands for a no-break space and '^' for a narrow no-break space, on both
// sides; a paragraph left alone with a finding reads "[finding]" after its text.
class TestFbTextRules : public QObject
{
    Q_OBJECT

private slots:
    void quotes_data();
    // The string has to be the id() of a rule; with any other makeRule() returns null and check()
    // fails at once.
    void quotes() { check(QStringLiteral("quotes")); }
    void dashes_data();
    void dashes() { check(QStringLiteral("dashes")); }
    void ellipsis_data();
    void ellipsis() { check(QStringLiteral("ellipsis")); }
    void nbsp_data();
    void nbsp() { check(QStringLiteral("nbsp")); }
    void spaces_data();
    void spaces() { check(QStringLiteral("spaces")); }
    void softHyphens_data();
    void softHyphens() { check(QStringLiteral("soft-hyphens")); }
    void lookAlikes_data();
    void lookAlikes() { check(QStringLiteral("look-alikes")); }
    void letterSpacing_data();
    void letterSpacing() { check(QStringLiteral("letter-spacing")); }
    void twiceChangesNothing_data();
    void twiceChangesNothing();
    void supports_data();
    void supports();

private:
    // Kept out of the slots section, since QTest calls private slots as tests. It does the work of
    // the slots above and reads the row that is current when they call it.
    void check(const QString &id);
};

// Takes a copy, as replace() changes the string in place. The two signs are always converted, so a
// row cannot contain a real tilde or caret.
static QString fromTable(QString text)
{
    return text.replace(QLatin1Char('~'), QChar(0x00a0)).replace(QLatin1Char('^'), QChar(0x202f));
}

// The reverse of fromTable(). It keeps the special spaces visible when a comparison fails and the
// texts are printed.
static QString toTable(QString text)
{
    return text.replace(QChar(0x00a0), QLatin1Char('~')).replace(QChar(0x202f), QLatin1Char('^'));
}

// Creates the whole set of rules and keeps one. The caller owns it, and the others are destroyed
// with the container when the loop ends.
static std::unique_ptr<FbCleanupRule> makeRule(const QString &id)
{
    for (auto &rule : FbCleanupRules::create()) {
        if (rule->id() == id)
            return std::move(rule);
    }
    // An unknown id gives null, which check() tests before using the rule.
    return nullptr;
}

// The text with the rule's edits made, checking that they are in order and apart.
static QString run(const FbCleanupRule &rule, const QString &text, bool *ordered)
{
    QVector<FbCleanupRule::Edit> edits;
    rule.findText(text, &edits);
    QString result;
    // Where the part of the text already copied ends. Edits give positions in the original text,
    // so the result is built beside it and no position has to be shifted after a replacement.
    int done = 0;
    bool finding = false;
    *ordered = true;
    for (const FbCleanupRule::Edit &edit : edits) {
        // A finding only reports something and changes nothing, so its position is not checked and
        // no text is replaced.
        if (edit.finding) {
            finding = true;
            continue;
        }
        // An edit may start where the last one ended, and start may equal end for a pure
        // insertion. Starting before done would mean an overlap or a wrong order.
        if (edit.start < done || edit.end < edit.start || edit.end > text.size())
            *ordered = false;
        // Copies the untouched text before the edit, then the replacement. For "Да , нет" an edit
        // from 2 to 3 with no text copies "Да", skips the space and leaves done at 3, at the
        // comma.
        result += text.midRef(done, edit.start - done) + edit.text;
        done = edit.end;
    }
    result += text.midRef(done);
    // The suffix is added once, however many findings there are.
    return finding ? result + QStringLiteral(" [finding]") : result;
}

// The columns that check() fetches by name. Each table calls this first, and its rows must give
// their values in this order.
static void columns()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
}

void TestFbTextRules::check(const QString &id)
{
    QFETCH(QString, language);
    QFETCH(QString, text);
    QFETCH(QString, expected);

    std::unique_ptr<FbCleanupRule> rule = makeRule(id);
    QVERIFY(rule);
    // Set before the text is looked at, because the same text gives different results by language.
    rule->setLanguage(language);
    // A small dictionary for the rules that want one.
    const QStringList words{"слово", "word", "внимание"};
    // The list is in lower case, so the word asked for is lowered too; this is how "Внимание" is
    // found.
    rule->setDictionary([&](const QString &word) { return words.contains(word.toLower()); });
    bool ordered = false;
    // The text is compared before the order of the edits, so a wrong result is shown as text
    // first.
    QCOMPARE(toTable(run(*rule, fromTable(text), &ordered)), expected);
    QVERIFY2(ordered, "edits overlap or are out of order");
}

void TestFbTextRules::quotes_data()
{
    columns();
    QTest::newRow("ru straight") << "ru"
                                 << "Он сказал \"да\"."
                                 << "Он сказал «да».";
    // The straight mark is the same for all four places. The second one comes while the first is
    // still open, so it opens an inner pair, which has marks of its own.
    QTest::newRow("ru nested") << "ru"
                               << "\"Книга \"Война и мир\" тут\""
                               << "«Книга „Война и мир“ тут»";
    // The mark “ opens the first word and closes the second, so its role cannot be read from the
    // character alone. Both pairs are outer ones and get the same marks.
    QTest::newRow("ru mixed curly") << "ru"
                                    << "“Слово” и „другое“"
                                    << "«Слово» и «другое»";
    QTest::newRow("ru apostrophe") << "ru"
                                   << "д'Артаньян"
                                   << "д’Артаньян";
    // In Russian only an apostrophe between letters is changed, as in "д'Артаньян"; these two each
    // have a space on one side. The English row below changes both.
    QTest::newRow("ru rock 'n' roll stays") << "ru"
                                            << "rock 'n' roll"
                                            << "rock 'n' roll";
    QTest::newRow("uk quotes and apostrophe") << "uk"
                                              << "\"П'ять\""
                                              << "«П’ять»";
    QTest::newRow("be quotes") << "be"
                               << "\"Так\""
                               << "«Так»";
    QTest::newRow("en straight") << "en"
                                 << "He said \"yes\"."
                                 << "He said “yes”.";
    QTest::newRow("en nested") << "en"
                               << "\"a \"b\" c\""
                               << "“a ‘b’ c”";
    // In English a straight single mark may be a quotation mark or an apostrophe. Here two of them
    // enclose a word and become a pair.
    QTest::newRow("en single quotes") << "en"
                                      << "She said 'no' twice."
                                      << "She said ‘no’ twice.";
    QTest::newRow("en apostrophes") << "en"
                                    << "don't stop, it's fine"
                                    << "don’t stop, it’s fine";
    // This looks like a quoted letter, but both marks stand for left-out letters, so both become
    // apostrophes and no opening mark is used.
    QTest::newRow("en rock 'n' roll") << "en"
                                      << "rock 'n' roll"
                                      << "rock ’n’ roll";
    // A mark after a word with no opening one before it is an apostrophe, although it stands where
    // a closing quotation mark would.
    QTest::newRow("en plural possessive") << "en"
                                          << "the dogs' bones"
                                          << "the dogs’ bones";
    QTest::newRow("de") << "de"
                        << "\"Ja \"nein\" ja\""
                        << "„Ja ‚nein‘ ja“";
    // French puts a no-break space inside each mark. The next two rows show that an existing one
    // is not doubled and that an ordinary space is replaced.
    QTest::newRow("fr spaces inside") << "fr"
                                      << "Il dit \"oui\"."
                                      << "Il dit «~oui~».";
    QTest::newRow("fr keeps its spaces") << "fr"
                                         << "«~oui~»"
                                         << "«~oui~»";
    QTest::newRow("fr one space inside") << "fr"
                                         << "« oui »"
                                         << "«~oui~»";
    QTest::newRow("quotes at the edges") << "ru"
                                         << "\"Да\""
                                         << "«Да»";
    // No space comes before the mark, so the dash has to count as a place where a quotation can
    // open.
    QTest::newRow("after a dash") << "ru"
                                  << "—\"Да\", — сказал"
                                  << "—«Да», — сказал";
    // One mark has no partner, so the rule cannot tell where the quotation ends. It leaves the
    // text as it is and reports a finding.
    QTest::newRow("unbalanced left alone") << "ru"
                                           << "Он сказал \"да и ушёл."
                                           << "Он сказал \"да и ушёл. [finding]";
    // Only the quotation marks are given up when they do not pair; the apostrophe is still
    // corrected.
    QTest::newRow("unbalanced keeps apostrophes") << "en"
                                                  << "don't \"go"
                                                  << "don’t \"go [finding]";
    QTest::newRow("closing without opening") << "ru"
                                             << "5\" дюймов"
                                             << "5\" дюймов [finding]";
    // The characters U+FFFC hold the place of content the rule is not to see. They must stay in
    // the result, so that positions in the text still fit.
    QTest::newRow("quotes inside code are not seen") << "ru"
                                                     << "код \uFFFC\uFFFC\uFFFC и \"слово\""
                                                     << "код \uFFFC\uFFFC\uFFFC и «слово»";
    QTest::newRow("already right") << "ru"
                                   << "«Книга „Война“»"
                                   << "«Книга „Война“»";
    // With no table for the language there are no quotation marks to choose, but an apostrophe
    // between letters is the same everywhere.
    QTest::newRow("unknown language: apostrophes only") << "xx"
                                                        << "\"it's\""
                                                        << "\"it’s\"";
}

void TestFbTextRules::dashes_data()
{
    columns();
    QTest::newRow("uk spaced hyphen") << "uk"
                                      << "Київ - столиця"
                                      << "Київ~— столиця";
    QTest::newRow("be spaced hyphen") << "be"
                                      << "Мінск - сталіца"
                                      << "Мінск~— сталіца";
    QTest::newRow("fr spaced hyphen") << "fr"
                                      << "Paris - capitale"
                                      << "Paris~— capitale";
    // The space before the dash becomes a no-break one, so that a line cannot start with the dash;
    // the space after it stays ordinary.
    QTest::newRow("ru spaced hyphen") << "ru"
                                      << "Москва - столица"
                                      << "Москва~— столица";
    QTest::newRow("ru spaced en dash") << "ru"
                                       << "Москва – столица"
                                       << "Москва~— столица";
    // At the start of a paragraph the no-break space goes after the dash, to hold it to the
    // speech. The second dash is an ordinary one inside the text and has it before.
    QTest::newRow("ru dialogue") << "ru"
                                 << "- Привет, - сказал он."
                                 << "—~Привет,~— сказал он.";
    QTest::newRow("ru dialogue em dash") << "ru"
                                         << "— Да."
                                         << "—~Да.";
    QTest::newRow("ru double hyphen") << "ru"
                                      << "слово--слово"
                                      << "слово~— слово";
    // English closes the dash up, so both spaces are part of the edit and disappear. German below
    // keeps them and takes the shorter dash.
    QTest::newRow("en spaced hyphen") << "en"
                                      << "word - word"
                                      << "word—word";
    QTest::newRow("en double hyphen") << "en"
                                      << "word--word"
                                      << "word—word";
    QTest::newRow("de spaced en") << "de"
                                  << "Wort - Wort"
                                  << "Wort – Wort";
    QTest::newRow("range") << "ru"
                           << "в 1941-1945 годах"
                           << "в 1941–1945 годах";
    QTest::newRow("short range") << "en"
                                 << "pages 10-12"
                                 << "pages 10–12";
    // Digits on both sides make this a range, which comes before the Russian rule for a spaced
    // hyphen: shorter dash, no spaces.
    QTest::newRow("spaced range") << "ru"
                                  << "1941 - 1945"
                                  << "1941–1945";
    QTest::newRow("compound ru stays") << "ru"
                                       << "кто-то"
                                       << "кто-то";
    QTest::newRow("compound en stays") << "en"
                                       << "well-known"
                                       << "well-known";
    // A range needs a number on each side, and here one side is a letter.
    QTest::newRow("ordinal stays") << "ru"
                                   << "1-й"
                                   << "1-й";
    // It stands where a dialogue dash would, but no space follows, so it is a minus.
    QTest::newRow("minus stays") << "ru"
                                 << "-5 °C"
                                 << "-5 °C";
    QTest::newRow("minus in text stays") << "ru"
                                         << "было -5 °C"
                                         << "было -5 °C";
    // 123-45 alone would be a range. The second hyphen in the same chain of digits shows that it
    // is not; the date below is kept in the same way.
    QTest::newRow("phone number stays") << "ru"
                                        << "тел. 123-45-67"
                                        << "тел. 123-45-67";
    QTest::newRow("en double hyphen before a quote") << "en"
                                                     << "said she--\"No"
                                                     << "said she—\"No";
    // Only the hyphens are replaced and the space after them stays, while "word - word" loses both
    // of its spaces.
    QTest::newRow("en double hyphen before a space") << "en"
                                                     << "you see-- But"
                                                     << "you see— But";
    // Between numbers even the double hyphen gives a range dash, not the spaced dash that it gives
    // between words.
    QTest::newRow("ru double hyphen between numbers") << "ru"
                                                      << "1629--1676"
                                                      << "1629–1676";
    // A hyphen after the last letter of a paragraph joins nothing, so it is taken for a dash.
    // Russian adds the no-break space before it.
    QTest::newRow("en speech broken off") << "en"
                                          << "and then-"
                                          << "and then—";
    QTest::newRow("ru speech broken off") << "ru"
                                          << "и тогда-"
                                          << "и тогда~—";
    // The narrow space makes 62 and 209 one number, so "209-1" must not be seen as a range by
    // itself.
    QTest::newRow("grouped number stays") << "ru"
                                          << "62^209-1"
                                          << "62^209-1";
    QTest::newRow("date stays") << "en"
                                << "on 2020-01-05"
                                << "on 2020-01-05";
    // Two hyphens between placeholders belong to the masked text, so they are not a dash, although
    // the same hyphens between words would be.
    QTest::newRow("masked address stays") << "en"
                                          << "see \uFFFC\uFFFC--\uFFFC\uFFFC"
                                          << "see \uFFFC\uFFFC--\uFFFC\uFFFC";
    QTest::newRow("already right ru") << "ru"
                                      << "Москва~— столица"
                                      << "Москва~— столица";
    QTest::newRow("unknown language: ranges only") << "xx"
                                                   << "a - b 1-2"
                                                   << "a - b 1–2";
}

void TestFbTextRules::ellipsis_data()
{
    columns();
    QTest::newRow("three dots") << "ru"
                                << "Ну..."
                                << "Ну…";
    QTest::newRow("in the middle") << "en"
                                   << "Wait... what"
                                   << "Wait… what";
    // The dots may have spaces between them; the edit covers the dots and those spaces, while the
    // space before "what" stays.
    QTest::newRow("spaced dots") << "en"
                                 << "Wait. . . what"
                                 << "Wait… what";
    // Only two dots follow the question mark, which is the usual Russian form, so there is nothing
    // to replace.
    QTest::newRow("question stays") << "ru"
                                    << "Да?.."
                                    << "Да?..";
    QTest::newRow("exclamation stays") << "ru"
                                       << "Да!.."
                                       << "Да!..";
    // The rule wants exactly three dots. Replacing three of the four would leave a stray one
    // behind the new sign.
    QTest::newRow("four dots stay") << "ru"
                                    << "Да...."
                                    << "Да....";
    QTest::newRow("two dots stay") << "ru"
                                   << "Да.."
                                   << "Да..";
}

void TestFbTextRules::nbsp_data()
{
    columns();
    // Each language has its own short words: "Я" is not bound here, while the Russian row below
    // binds it.
    QTest::newRow("uk short words") << "uk"
                                    << "Я пішов у дім і сад"
                                    << "Я пішов у~дім і~сад";
    QTest::newRow("be short words") << "be"
                                    << "Я пайшоў у дом"
                                    << "Я пайшоў у~дом";
    QTest::newRow("de units") << "de"
                              << "5 kg Mehl"
                              << "5~kg Mehl";
    QTest::newRow("fr short word") << "fr"
                                   << "à Paris"
                                   << "à~Paris";
    QTest::newRow("ru short words") << "ru"
                                    << "Я пошёл в дом и на улицу"
                                    << "Я~пошёл в~дом и~на~улицу";
    QTest::newRow("ru capital short word") << "ru"
                                           << "В доме"
                                           << "В~доме";
    // A bracket or quotation mark may stand before the short word. Only the spaces after the word
    // are replaced, three of them by one, so the double space before "в" stays. The last "в" has
    // nothing to be bound to.
    QTest::newRow("ru short words at the edges") << "ru"
                                                 << "(в доме) и «в лес» в 1812 и «дом»  в   саду в"
                                                 << "(в~доме) и~«в~лес» в~1812 и~«дом»  в~саду в";
    // The letters are those of short words, but each is part of something longer or is followed by
    // a full stop or a bracket instead of a word.
    QTest::newRow("ru short word after a hyphen, digit or apostrophe stays")
            << "ru"
            << "из-за угла, 5в дом, д'в дом, с. дом, в ) дом"
            << "из-за угла, 5в дом, д'в дом, с. дом, в ) дом";
    // An initial is one capital alone: the А of "ЖА." follows a letter. After "Б." comes a
    // lower-case word, so it is not bound as an initial either. Only the short word "и" is.
    QTest::newRow("ru initial after a letter stays") << "ru"
                                                     << "ЖА. Б. и ОН. Да"
                                                     << "ЖА. Б. и~ОН. Да";
    QTest::newRow("ru short word inside a word stays") << "ru"
                                                       << "ввод данных"
                                                       << "ввод данных";
    QTest::newRow("ru before dash") << "ru"
                                    << "Москва — столица"
                                    << "Москва~— столица";
    QTest::newRow("ru initials") << "ru"
                                 << "поэт А. С. Пушкин"
                                 << "поэт А.~С.~Пушкин";
    // Both kinds of binding meet here: the units are held to their numbers, and each "и" to the
    // number after it.
    QTest::newRow("ru units") << "ru"
                              << "5 кг и 20 % и 1812 г."
                              << "5~кг и~20~% и~1812~г.";
    // The word starts with the same letter as the unit "г", so the unit has to be compared as a
    // whole word.
    QTest::newRow("ru unit must be a word") << "ru"
                                            << "5 гостей"
                                            << "5 гостей";
    QTest::newRow("ru number sign") << "ru"
                                    << "дом № 5"
                                    << "дом №~5";
    // These have the form of initials but are in lower case, so their spaces stay ordinary.
    QTest::newRow("ru т. е. stays") << "ru"
                                    << "т. е. так"
                                    << "т. е. так";
    QTest::newRow("ru number groups") << "ru"
                                      << "10 000 человек"
                                      << "10^000 человек";
    // Groups of three are counted from the right, so the seven digits give 1, 234 and 567.
    QTest::newRow("ru long number") << "ru"
                                    << "1234567 звёзд"
                                    << "1^234^567 звёзд";
    // Four digits are not grouped, as they may be a year.
    QTest::newRow("ru year stays") << "ru"
                                   << "1945"
                                   << "1945";
    // Five digits alone would be split, but with a hyphen and a further number after them they are
    // part of a designation.
    QTest::newRow("standard number stays") << "ru"
                                           << "EN 62209-1:2006"
                                           << "EN 62209-1:2006";
    QTest::newRow("time stays") << "ru"
                                << "в 12:30"
                                << "в~12:30";
    QTest::newRow("minus and degrees stay") << "ru"
                                            << "-5 °C"
                                            << "-5 °C";
    QTest::newRow("en units") << "en"
                              << "5 kg"
                              << "5~kg";
    // The short word is bound as in Russian, but the next rows show that the space before a dash
    // and the groups of digits are not touched in English.
    QTest::newRow("en short words") << "en"
                                    << "a cat"
                                    << "a~cat";
    QTest::newRow("en no dash space") << "en"
                                      << "word — word"
                                      << "word — word";
    QTest::newRow("en no number groups") << "en"
                                         << "10000 men"
                                         << "10000 men";
    QTest::newRow("already right") << "ru"
                                   << "в~доме"
                                   << "в~доме";
}

void TestFbTextRules::spaces_data()
{
    columns();
    QTest::newRow("runs of spaces") << "ru"
                                    << "а  б   в"
                                    << "а б в";
    QTest::newRow("tab") << "ru"
                         << "а\tб"
                         << "а б";
    // A run with a no-break space in it becomes one no-break space, so that cleaning up does not
    // undo a binding made on purpose.
    QTest::newRow("run with a no-break space") << "ru"
                                               << "а ~ б"
                                               << "а~б";
    QTest::newRow("before punctuation") << "ru"
                                        << "Да , нет . Так ; и : вот ! Что ?"
                                        << "Да, нет. Так; и: вот! Что?";
    QTest::newRow("brackets") << "ru"
                              << "( да ) [ нет ]"
                              << "(да) [нет]";
    QTest::newRow("paragraph edges") << "ru"
                                     << "  да  "
                                     << "да";
    QTest::newRow("т. е. stays") << "ru"
                                 << "т. е."
                                 << "т. е.";
    // French sets a space before these two signs, so it is kept. The comma in the next row has no
    // such exception.
    QTest::newRow("fr keeps the space before ! ?") << "fr"
                                                   << "Oui ! Non ?"
                                                   << "Oui ! Non ?";
    QTest::newRow("fr no space before a comma") << "fr"
                                                << "Oui , non"
                                                << "Oui, non";
    // The narrow space is not part of what this rule tidies, so it does not undo the groups made
    // by the rule tested in nbsp().
    QTest::newRow("narrow space of a number stays") << "ru"
                                                    << "10^000"
                                                    << "10^000";
}

void TestFbTextRules::softHyphens_data()
{
    columns();
    QTest::newRow("inside a word") << "ru"
                                   << "сло\u00adво"
                                   << "слово";
    // Two in a row are both removed. The escape takes exactly four digits, so the "a" of "ation"
    // after it is a letter of the word.
    QTest::newRow("several") << "en"
                             << "hy\u00adphen\u00ad\u00adation"
                             << "hyphenation";
    QTest::newRow("none") << "en"
                          << "word"
                          << "word";
}

void TestFbTextRules::lookAlikes_data()
{
    columns();
    // The letters "к" and "в" have no Latin twin, so the word must be Cyrillic, and the Latin
    // letters in it are replaced.
    QTest::newRow("latin o in a cyrillic word") << "ru"
                                                << "Mocквa"
                                                << "Москва";
    QTest::newRow("cyrillic in a latin word") << "en"
                                              << "Lоndоn"
                                              << "London";
    // Each letter here has a twin in the other script, so the word alone does not decide and the
    // language of the book does: Cyrillic here, Latin in the next row.
    QTest::newRow("look-alikes only, cyrillic book") << "ru"
                                                     << "Bсе"
                                                     << "Все";
    QTest::newRow("look-alikes only, latin book") << "en"
                                                  << "Bеc"
                                                  << "Bec";
    // All letters have Cyrillic twins, but the word is in one script already, and only a mixture
    // is corrected.
    QTest::newRow("a latin word alone stays latin") << "ru"
                                                    << "Bee"
                                                    << "Bee";
    QTest::newRow("roman numeral stays") << "ru"
                                         << "глава XIV"
                                         << "глава XIV";
    // "L" has no Cyrillic twin and "ж" no Latin one, so neither script fits the whole word. It is
    // left without even a finding.
    QTest::newRow("both scripts left alone") << "ru"
                                             << "Lжизнь"
                                             << "Lжизнь";
    QTest::newRow("pure words stay") << "ru"
                                     << "Москва London"
                                     << "Москва London";
}

void TestFbTextRules::letterSpacing_data()
{
    columns();
    // The word is put together because check() has it in its dictionary; a new row needs its word
    // in that list.
    QTest::newRow("spaced word") << "ru"
                                 << "это с л о в о тут"
                                 << "это слово тут";
    QTest::newRow("spaced with capitals") << "ru"
                                          << "В н и м а н и е!"
                                          << "Внимание!";
    // All 13 letters form one run of single letters. The rule has to find the two known words in
    // it and leave the three short words beside them apart.
    QTest::newRow("single-letter words beside it") << "ru"
                                                   << "и с л о в о и с л о в о в"
                                                   << "и слово и слово в";
    // Four single letters in a row, but no known word among them, so this is taken for ordinary
    // short words.
    QTest::newRow("not a word") << "ru"
                                << "а и в к"
                                << "а и в к";
    QTest::newRow("three letters are too few") << "en"
                                               << "w o r"
                                               << "w o r";
    QTest::newRow("a single-letter word beside it stays") << "en"
                                                          << "a w o r d"
                                                          << "a word";
}

void TestFbTextRules::twiceChangesNothing_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");
    // The rows mix marks, spaces, dashes, dots and numbers so that many rules have something to
    // change. The texts are used as written, without fromTable().
    QTest::newRow("ru") << "ru"
                        << "- Он сказал \"да\" , и \"ушёл\" в 1941-1945... А. С. Пушкин 10000 кг";
    QTest::newRow("en") << "en"
                        << "\"a 'b' c\" - don't... rock 'n' roll 5 kg";
    QTest::newRow("fr") << "fr"
                        << "Il dit \"oui\" - et \"non\" !";
    QTest::newRow("de") << "de"
                        << "\"Ja \"nein\"\" - so";
}

// Each text rule, run on its own output, finds nothing more.
void TestFbTextRules::twiceChangesNothing()
{
    QFETCH(QString, language);
    QFETCH(QString, text);
    // Each rule starts from the original text, so this is about one rule repeated and not about
    // rules undoing each other. No dictionary is set here, unlike in check().
    for (auto &rule : FbCleanupRules::create()) {
        if (rule->isBlockRule())
            continue;
        rule->setLanguage(language);
        bool ordered = false;
        const QString once = run(*rule, text, &ordered);
        QVector<FbCleanupRule::Edit> edits;
        rule->findText(once, &edits);
        // Findings are in the list as well, so a text with unpaired quotation marks would fail
        // even though nothing in it changes. The message names the rule and shows the special
        // spaces.
        QVERIFY2(edits.isEmpty(), qPrintable(rule->id() + QStringLiteral(": ") + toTable(once)));
    }
}

void TestFbTextRules::supports_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("known");
    QTest::newRow("ru") << "ru" << true;
    QTest::newRow("region ignored") << "en-GB" << true;
    // The code is that of the Ukrainian language, compared without regard to case.
    QTest::newRow("upper case") << "UK" << true;
    QTest::newRow("be") << "be" << true;
    QTest::newRow("de") << "de" << true;
    QTest::newRow("fr") << "fr" << true;
    QTest::newRow("unknown") << "xx" << false;
    QTest::newRow("no language") << "" << false;
}

// The language tables say which languages have typography of their own.
void TestFbTextRules::supports()
{
    QFETCH(QString, language);
    QFETCH(bool, known);
    // These three rules depend on the language tables, so they must all give the same answer for a
    // language.
    for (const QString &id :
         {QStringLiteral("quotes"), QStringLiteral("dashes"), QStringLiteral("nbsp")}) {
        std::unique_ptr<FbCleanupRule> rule = makeRule(id);
        QCOMPARE(rule->supports(language), known);
    }
    // Tidying spaces needs no table of its own, so this rule accepts each row, also those the
    // others refuse.
    QVERIFY(makeRule(QStringLiteral("spaces"))->supports(language));
}

// The rules work on plain strings, so no window system is needed to run them.
QTEST_GUILESS_MAIN(TestFbTextRules)
#include "tst_fbtextrules.moc"
