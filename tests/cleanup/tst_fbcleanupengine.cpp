/*
 * Checks the clean-up engine without a dialog or a book file, on paragraphs written as short
 * strings. The path is the same in much of it: blocks() turns table items into blocks, find()
 * gives a result of text changes and block edits, the result makes a plan for a choice, and
 * simulate() carries that plan out on strings to compare. The layer below, which merges the edits
 * of successive rules into changes of the original text, is tested alone by compose(). Further
 * tests cover choosing rules, notes, large input, emphasis and translated titles. An engine needs
 * its rules selected, and its language or dictionary set where a rule depends on them, before
 * find() is called.
 */
#include "fbcleanupengine.h"
#include "fbcleanuptext.h"

#include <QTest>
#include <QTranslator>

// The engine over small books of paragraphs. In the tables a paragraph is written as
// "kind:text" (p, v, sub, title; p when no kind is given), its text nodes separated by
// '|', a node of code in backticks; '/' between paragraphs puts the next one into
// another element. '~' stands for a no-break space.
class TestFbCleanupEngine : public QObject
{
    Q_OBJECT

private slots:
    void compose_data();
    void compose();
    void find_data();
    void find();
    void select_data();
    void select();
    void notes();
    void everyChangeIsListed();
    void choice();
    void emphasis();
    void titlesAreTranslated();
};

static QString fromTable(QString text)
{
    return text.replace(QLatin1Char('~'), QChar(0x00a0));
}

// Not a plain inverse of fromTable(): a narrow no-break space also becomes visible, as '^', so it
// cannot pass for an ordinary space in a comparison.
static QString toTable(QString text)
{
    return text.replace(QChar(0x00a0), QLatin1Char('~')).replace(QChar(0x202f), QLatin1Char('^'));
}

// "start:end:text" edits separated by ';'.
static QVector<FbCleanupRule::Edit> edits(const QString &text)
{
    // Empty input gives no edits, which lets a table row leave out the second rule. A missing or
    // empty third part gives an empty text, so "1:4:" deletes characters 1 to 3. The text itself
    // cannot contain ':' or ';', as both are separators here.
    QVector<FbCleanupRule::Edit> result;
    for (const QString &edit : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList parts = edit.split(QLatin1Char(':'));
        result << FbCleanupRule::Edit{parts.value(0).toInt(),
                                      parts.value(1).toInt(),
                                      parts.value(2),
                                      false,
                                      false,
                                      QString()};
    }
    return result;
}

// Three position systems meet in these rows: the first edits count in the original, the second
// edits count in the text the first ones left, and the expected changes count in the original
// again.
void TestFbCleanupEngine::compose_data()
{
    QTest::addColumn<QString>("original");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("changes"); // "start:end:text:rules" of the original text

    QTest::newRow("apart") << "abcdef"
                           << "0:1:X"
                           << "4:5:Y"
                           << "XbcdYf"
                           << "0:1:X:a|4:5:Y:b";
    // The first edit makes the text two characters longer, so position 5 of "XYZbcdef" is the "d"
    // at 3 of the original, and the change must be listed as 3:4.
    QTest::newRow("after a longer change") << "abcdef"
                                           << "0:1:XYZ"
                                           << "5:6:Q"
                                           << "XYZbcQef"
                                           << "0:1:XYZ:a|3:4:Q:b";
    // The second edit falls within the "XYZ" put in by the first. The original has no place for
    // the middle of it, so both become one change of 1:2 that carries both rule names.
    QTest::newRow("inside an earlier change") << "abc"
                                              << "1:2:XYZ"
                                              << "2:3:-"
                                              << "aX-Zc"
                                              << "1:2:X-Z:a,b";
    // Sharing only a border is no overlap: each edit replaces original characters of its own, so
    // both can be listed, and later left out, separately.
    QTest::newRow("touching an earlier change stays apart") << "abc"
                                                            << "1:2:X"
                                                            << "2:3:Y"
                                                            << "aXY"
                                                            << "1:2:X:a|2:3:Y:b";
    // An insertion replaces no character of its own, so at the end of an earlier change it is
    // taken into that change.
    QTest::newRow("insertion at a change's end merges") << "abc"
                                                        << "1:2:X"
                                                        << "2:2:Y"
                                                        << "aXYc"
                                                        << "1:2:XY:a,b";
    // After the insertion the text is "aXbc", and 1:2 covers only the inserted "X". The merged
    // change therefore stays an insertion at 1:1.
    QTest::newRow("change at an insertion's place merges") << "abc"
                                                           << "1:1:X"
                                                           << "1:2:Y"
                                                           << "aYbc"
                                                           << "1:1:Y:a,b";
    QTest::newRow("insertion") << "abc"
                               << "1:1:X"
                               << ""
                               << "aXbc"
                               << "1:1:X:a";
    // In "abXdef" the deletion takes out "bXd", which was "bcd" in the original. The change grows
    // to 1:4, and its empty text shows as two colons in a row.
    QTest::newRow("deleting across a change") << "abcdef"
                                              << "2:3:X"
                                              << "1:4:"
                                              << "aef"
                                              << "1:4::a,b";
    // A change whose text equals the original again is dropped, so neither rule is reported.
    QTest::newRow("edit undoing a change is none") << "abc"
                                                   << "1:2:X"
                                                   << "1:2:b"
                                                   << "abc"
                                                   << "";
    // Both first edits come from one rule in one call. The second edit spans them and the
    // characters between, so a single change 1:5 is left, with each rule named once.
    QTest::newRow("two changes merged by one edit") << "abcdef"
                                                    << "1:2:X;4:5:Y"
                                                    << "1:5:Q"
                                                    << "aQf"
                                                    << "1:5:Q:a,b";
}

void TestFbCleanupEngine::compose()
{
    QFETCH(QString, original);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, current);
    QFETCH(QString, changes);

    // The order of the two calls matters, since the second set of positions is valid only in the
    // text after the first.
    FbCleanupText text(original);
    text.apply(edits(first), QStringLiteral("a"));
    text.apply(edits(second), QStringLiteral("b"));
    QCOMPARE(text.current(), current);
    QStringList described;
    for (const FbCleanupText::Change &change : text.changes())
        described << QStringLiteral("%1:%2:%3:%4")
                             .arg(change.start)
                             .arg(change.end)
                             .arg(change.text, change.rules.join(QLatin1Char(',')));
    QCOMPARE(described.join(QLatin1Char('|')), changes);
    // Applying the listed changes to the untouched original must give the same text, which shows
    // that the list holds the whole difference.
    QCOMPARE(FbCleanupText::applied(original, text.changes()), current);
}

static QVector<FbCleanupBlock> blocks(const QStringList &items)
{
    QVector<FbCleanupBlock> result;
    int parent = 0;
    // The item is a copy, as its kind prefix is cut off below. A "/" makes no block; it only moves
    // the following items to another parent.
    for (QString item : items) {
        if (item == QLatin1String("/")) {
            ++parent;
            continue;
        }
        FbCleanupBlock block;
        static const QList<QPair<QString, FbCleanupBlock::Kind>> kinds{
                {"p:", FbCleanupBlock::Paragraph},
                {"v:", FbCleanupBlock::Verse},
                {"sub:", FbCleanupBlock::Subtitle},
                {"title:", FbCleanupBlock::Title}};
        for (const auto &kind : kinds) {
            if (item.startsWith(kind.first)) {
                block.kind = kind.second;
                item = item.mid(kind.first.size());
            }
        }
        // Empty pieces are kept, so an empty item becomes a paragraph with one empty node, and "Он
        // |шёл|" has an empty third node after the formatting.
        for (const QString &node : fromTable(item).split(QLatin1Char('|'))) {
            // The length check keeps a lone backtick from being read as both the opening and the
            // closing one. Flags are added in step with the nodes, so the same index serves both
            // lists.
            const bool code = node.size() > 1 && node.startsWith(QLatin1Char('`'))
                    && node.endsWith(QLatin1Char('`'));
            block.nodes << (code ? node.mid(1, node.size() - 2) : node);
            block.flags << (code ? FbCleanupBlock::Protected : 0);
        }
        block.parent = parent;
        block.inSection = true;
        block.startsWithText = block.endsWithText = true;
        // A block is adjacent when the one before it has the same parent. Otherwise it starts a
        // new run, and the block before it is marked as the last of its own.
        if (!result.isEmpty() && result.constLast().parent == parent) {
            block.adjacent = true;
        } else {
            block.first = true;
            if (!result.isEmpty())
                result.last().last = true;
        }
        result << block;
    }
    // No later item closes the final run, so its last block is marked here.
    if (!result.isEmpty())
        result.last().last = true;
    return result;
}

// The book after the result's plan is made: its paragraphs, with node borders and kinds
// as in the tables; a heading as "h<level>:", a change left out as "[crossing rule]".
static QStringList simulate(const FbCleanupResult &result,
                            const FbCleanupChoice &choice = FbCleanupChoice())
{
    // The steps below depend on their order: new texts go in first, as joins then move whole nodes
    // between blocks, and blocks are only marked as gone so that the plan's indexes stay valid
    // until the end.
    const FbCleanupPlan plan = result.plan(choice);
    QVector<QStringList> nodes;
    for (const FbCleanupBlock &block : result.blocks)
        nodes << block.nodes;
    QVector<QString> prefix(result.blocks.size());
    QSet<int> gone;
    for (const FbCleanupPlan::Text &text : plan.texts)
        nodes[text.block][text.node] = text.text;
    for (const FbCleanupPlan::Join &join : plan.joins) {
        // Separator i stands between a block and the next, so two separators join three blocks in
        // a row, all into the first one.
        for (int i = 0; i < join.separators.size(); ++i) {
            // The separator goes on the end of the first block's last node, as a text
            // node of its own would read.
            QStringList &first = nodes[join.block];
            const QStringList &next = nodes.at(join.block + i + 1);
            // The last node is extended next, so there has to be one.
            if (first.isEmpty())
                first << QString();
            // For "Он |шёл|" and "и думал." the separator and the second text go into the empty
            // last node, giving "Он |шёл| и думал.". The next block's further nodes follow
            // unchanged, so its own formatting borders are kept.
            first.last() += join.separators.at(i) + next.value(0);
            first += next.mid(1);
            gone.insert(join.block + i + 1);
        }
    }
    for (int block : plan.removes)
        gone.insert(block);
    // A scene break replaces the paragraph's nodes altogether, whatever marks it was written with.
    for (int block : plan.breaks) {
        nodes[block] = QStringList{QStringLiteral("* * *")};
        prefix[block] = QStringLiteral("sub:");
    }
    // Each entry pairs a block with its heading level, so level 2 on "Глава 1" reads "h2:Глава 1".
    for (const auto &heading : plan.headings)
        prefix[heading.first] = QStringLiteral("h%1:").arg(heading.second);
    QMap<int, QStringList> crossing;
    // The crossing flags run parallel to the unit's changes. A unit may cover several joined
    // paragraphs, so its notes are shown on the first of them, the one that remains after a join.
    for (const FbCleanupUnit &unit : result.units) {
        for (int c = 0; c < unit.text.changes().size(); ++c) {
            if (unit.crossing.at(c))
                crossing[unit.blocks.first()]
                        << unit.text.changes().at(c).rules.join(QLatin1Char(','));
        }
    }
    QStringList out;
    for (int i = 0; i < result.blocks.size(); ++i) {
        // Blocks joined to an earlier one or removed give no line in the output.
        if (gone.contains(i))
            continue;
        QString text = prefix.at(i) + nodes.at(i).join(QLatin1Char('|'));
        // Only verse gets its kind back from the source block. A title prints without a prefix, so
        // "title:" in the input has no counterpart in the expected list.
        if (result.blocks.at(i).kind == FbCleanupBlock::Verse)
            text = QStringLiteral("v:") + text;
        for (const QString &rule : crossing.value(i))
            text += QStringLiteral(" [crossing %1]").arg(rule);
        out << toTable(text);
    }
    return out;
}

// The expected lists describe the book after the plan is carried out, not the changes found, so a
// paragraph that is joined or removed is simply absent.
void TestFbCleanupEngine::find_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("rules");
    QTest::addColumn<QStringList>("book");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("typography in one paragraph")
            << "ru"
            << "typography,nbsp" << QStringList{"Он сказал \"да\" - и ушёл..."}
            << QStringList{"Он сказал «да»~— и~ушёл…"};
    QTest::newRow("a change inside bold stays in its node")
            << "ru"
            << "quotes" << QStringList{"Он |\"да\"| тут"} << QStringList{"Он |«да»| тут"};
    QTest::newRow("quotes around bold")
            << "en"
            << "quotes" << QStringList{"\"|bold|\""} << QStringList{"“|bold|”"};
    // The run of spaces lies on both sides of the node border, so one replacement would have to
    // touch two nodes. It is kept out of the text but still reported.
    QTest::newRow("a change across formatting is left out")
            << "ru"
            << "spaces" << QStringList{"а |  б"} << QStringList{"а |  б [crossing spaces]"};
    // The first node keeps its hyphens, quotes and dots, while the second is still cleaned. The
    // backticks are missing from the expected text because blocks() takes them off.
    QTest::newRow("code is never changed") << "ru"
                                           << "all" << QStringList{"`a--b \"c\"...`| и \"да\""}
                                           << QStringList{"a--b \"c\"...| и~«да»"};
    // Only the three dots after "now" change; the hyphen and the double hyphen inside the address
    // stay.
    QTest::newRow("web address is never changed")
            << "en"
            << "all" << QStringList{"See http://a-b.example/x--y now..."}
            << QStringList{"See http://a-b.example/x--y now…"};
    // The hyphen at the line end goes and the halves meet without a space. The third paragraph, a
    // new sentence after a full stop, is not joined.
    QTest::newRow("join with a split word")
            << "ru"
            << "ocr" << QStringList{"Большое сло-", "во тут.", "Слово."}
            << QStringList{"Большое слово тут.", "Слово."};
    QTest::newRow("join keeps formatting of both")
            << "ru"
            << "ocr" << QStringList{"Он |шёл|", "и думал."} << QStringList{"Он |шёл| и думал."};
    // The space that becomes no-break is the one the join itself puts in, so the rule must see the
    // joined text, not the two paragraphs apart.
    QTest::newRow("no-break space at the join")
            << "ru"
            << "ocr,nbsp" << QStringList{"Он пошёл в", "дом."} << QStringList{"Он пошёл в~дом."};
    // Two spaces at the end and two at the start must come out as one, not as a run with a
    // separator added.
    QTest::newRow("spaces at the join") << "ru"
                                        << "ocr,spaces" << QStringList{"Он пошёл  ", "  домой."}
                                        << QStringList{"Он пошёл домой."};
    // The second line starts in lower case, which in plain paragraphs would invite a join. Verse
    // still gets its no-break spaces.
    QTest::newRow("verse is never joined")
            << "ru"
            << "all" << QStringList{"v:Мороз и солнце", "v:и день чудесный"}
            << QStringList{"v:Мороз и~солнце", "v:и~день чудесный"};
    QTest::newRow("paragraphs of other elements are not joined")
            << "ru"
            << "ocr" << QStringList{"Он шёл", "/", "и думал."} << QStringList{"Он шёл", "и думал."};
    // Empty lines at the start and the end go, and a run of two in the middle shrinks to one.
    QTest::newRow("empty lines") << "ru"
                                 << "spaces" << QStringList{"", "а", "", "", "б", ""}
                                 << QStringList{"а", "", "б"};
    // Here the first and the last line are the same and the only one, so removing it would leave
    // nothing.
    QTest::newRow("an empty line alone stays") << "ru"
                                               << "spaces" << QStringList{""} << QStringList{""};
    QTest::newRow("scene break") << "ru"
                                 << "structure" << QStringList{"а", "***", "б"}
                                 << QStringList{"а", "sub:* * *", "б"};
    // The level depends on what else is found: under a part a chapter is level 2, while in the
    // rows below a chapter without a part is level 1.
    QTest::newRow("headings") << "ru"
                              << "structure"
                              << QStringList{"Часть 1", "Глава 1", "текст", "Глава 2", "текст"}
                              << QStringList{"h1:Часть 1", "h2:Глава 1", "текст", "h2:Глава 2",
                                             "текст"};
    // The heading divides the text, so the empty line before it ends one section and the one after
    // it starts another; both are then at an edge and go.
    QTest::newRow("empty lines at the start of a new section")
            << "ru"
            << "structure,spaces" << QStringList{"а", "", "Глава 1", "", "б"}
            << QStringList{"а", "h1:Глава 1", "б"};
    QTest::newRow("titles are no headings") << "ru"
                                            << "structure" << QStringList{"title:Глава 1", "текст"}
                                            << QStringList{"Глава 1", "текст"};
    // The second paragraph starts in lower case after a line without a full stop, so only the
    // heading keeps the two apart.
    QTest::newRow("a heading is not joined")
            << "ru"
            << "structure,ocr" << QStringList{"Глава 1", "и дальше"}
            << QStringList{"h1:Глава 1", "и дальше"};
    // Spaces and the ellipsis are cleaned in an unknown language, but quotes and the hyphen stay
    // as typed.
    QTest::newRow("unknown language: neutral rules")
            << "xx"
            << "typography,spaces" << QStringList{"\"a\"  -  b..."} << QStringList{"\"a\" - b…"};
    // The lone quote mark has no partner, so it stays plain while the dots after it are still
    // changed.
    QTest::newRow("unbalanced quotes still get the other rules")
            << "ru"
            << "typography" << QStringList{"\"да..."} << QStringList{"\"да…"};
}

void TestFbCleanupEngine::find()
{
    QFETCH(QString, language);
    QFETCH(QString, rules);
    QFETCH(QStringList, book);
    QFETCH(QStringList, expected);

    FbCleanupEngine engine;
    QVERIFY(engine.select(rules));
    engine.setLanguage(language);
    const FbCleanupResult result = engine.find(blocks(book));
    QCOMPARE(simulate(result), expected);
}

void TestFbCleanupEngine::select_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("error");

    // The default is written out in full, so a change to the engine's default rules has to be made
    // here as well.
    QTest::newRow("default") << FbCleanupEngine::defaultRules()
                             << "empty-lines,spaces,ellipsis,dashes,quotes,nbsp"
                             << "";
    QTest::newRow("one rule") << "quotes"
                              << "quotes"
                              << "";
    // A group name stands for its rules and can be mixed with single rule names in one list.
    QTest::newRow("group and rule") << "ocr,quotes"
                                    << "joins,soft-hyphens,look-alikes,letter-spacing,quotes"
                                    << "";
    QTest::newRow("upper case and spaces") << " Structure "
                                           << "scene-breaks,headings"
                                           << "";
    // One unknown name makes the whole list fail, even next to a valid group, and that name alone
    // is handed back.
    QTest::newRow("unknown name") << "typography,bogus"
                                  << ""
                                  << "bogus";
}

void TestFbCleanupEngine::select()
{
    QFETCH(QString, list);
    QFETCH(QString, selected);
    QFETCH(QString, error);

    FbCleanupEngine engine;
    QString unknown;
    // The error column doubles as the expected return value: an empty error means that select()
    // must succeed.
    QCOMPARE(engine.select(list, &unknown), error.isEmpty());
    QCOMPARE(unknown, error);
    // After a failure the selection is not compared, so the empty column in that row says nothing
    // about it.
    if (error.isEmpty()) {
        QStringList ids = engine.selected();
        QCOMPARE(ids.join(QLatin1Char(',')), selected);
    }
}

// Rules that cannot run say so; the others run.
void TestFbCleanupEngine::notes()
{
    FbCleanupEngine engine;
    QVERIFY(engine.select(QStringLiteral("all")));
    engine.setLanguage(QStringLiteral("xx"));
    // The word needs a dictionary to be made whole and the language has no tables, so two notes
    // are due, while the dots still become an ellipsis.
    const FbCleanupResult result = engine.find(blocks({"с л о в о..."}));
    const QString notes = result.notes.join(QLatin1Char('\n'));
    QVERIFY2(notes.contains(QStringLiteral("no dictionary")), qPrintable(notes));
    QVERIFY2(notes.contains(QStringLiteral("\"xx\"")), qPrintable(notes));
    QCOMPARE(simulate(result), QStringList{"с л о в о…"});

    // With a dictionary the same engine joins the letters, though the language is still unknown:
    // this rule needs only the word check. The callback accepts just this one word.
    engine.setDictionary([](const QString &word) { return word == QStringLiteral("слово"); });
    QCOMPARE(simulate(engine.find(blocks({"с л о в о..."}))), QStringList{"слово…"});
}

// Paragraphs of millions of characters and thousands of unbalanced quotes: every
// change the result makes is one of its listed changes, and the protected text stays.
void TestFbCleanupEngine::everyChangeIsListed()
{
    // Each copy adds a quote mark that opens but never closes, a double space, a hyphen between
    // spaces and three dots, so the other rules have work in each copy.
    QString big;
    for (int i = 0; i < 20000; ++i)
        big += QStringLiteral("слово \"в  кавычках - и... ");
    FbCleanupEngine engine;
    QVERIFY(engine.select(QStringLiteral("all")));
    engine.setLanguage(QStringLiteral("ru"));
    const FbCleanupResult result = engine.find(blocks({big, "`\"код\"`|  \"x\""}));
    // The two paragraphs are not joined, so each is a unit of its own and the unbalanced quotes of
    // the first cannot affect the second.
    QCOMPARE(result.units.size(), 2);
    const FbCleanupUnit &unit = result.units.first();
    // Unbalanced: no quote changes, one finding; the other rules still run.
    QCOMPARE(unit.text.findings().size(), 1);
    for (const FbCleanupText::Change &change : unit.text.changes())
        QVERIFY(!change.rules.contains(QStringLiteral("quotes")));
    // One dash per copy is the least to expect, which shows that the work does not stop part of
    // the way through a long paragraph.
    QVERIFY(result.counts.value(QStringLiteral("dashes")) >= 20000);
    // The quotes in the code node stay plain, while the node after it gets its quotes and loses
    // one of its two leading spaces.
    QCOMPARE(simulate(result).at(1), QStringLiteral("\"код\"| «x»"));
}

// Unticked rules, rows and joins are left out of the plan, and changes going with an
// unticked join with it.
void TestFbCleanupEngine::choice()
{
    FbCleanupEngine engine;
    QVERIFY(engine.select(QStringLiteral("all")));
    engine.setLanguage(QStringLiteral("ru"));
    // The search runs once, and each choice below makes its own plan from this same result. Making
    // one plan must not change what the next one sees.
    const FbCleanupResult result
            = engine.find(blocks({"\"Да\" - сказал он в", "доме...", "", "", "Тут"}));
    QCOMPARE(simulate(result), QStringList({"«Да»~— сказал он в~доме…", "", "Тут"}));

    FbCleanupChoice noQuotes;
    noQuotes.offRules << QStringLiteral("quotes");
    QCOMPARE(simulate(result, noQuotes), QStringList({"\"Да\"~— сказал он в~доме…", "", "Тут"}));

    FbCleanupChoice noJoin;
    // Block edits are switched off by their index in the result, so the join has to be looked up.
    // The size check below makes sure that exactly one was found.
    for (int e = 0; e < result.blockEdits.size(); ++e) {
        if (result.blockEdits.at(e).type == FbCleanupBlockEdit::Join)
            noJoin.offBlockEdits << e;
    }
    QCOMPARE(noJoin.offBlockEdits.size(), 1);
    // The no-break space after "в" is gone too, as it stood where the join would have put a space.
    // The other changes in both paragraphs remain.
    QCOMPARE(simulate(result, noJoin), QStringList({"«Да»~— сказал он в", "доме…", "", "Тут"}));

    FbCleanupChoice noEllipsis;
    const FbCleanupUnit &unit = result.units.first();
    for (int c = 0; c < unit.text.changes().size(); ++c) {
        // A change is named by a pair of unit index and change index within the unit; the 0 stands
        // for the first unit, the one searched here.
        if (unit.text.changes().at(c).rules.contains(QStringLiteral("ellipsis")))
            noEllipsis.offChanges << qMakePair(0, c);
    }
    QCOMPARE(noEllipsis.offChanges.size(), 1);
    // Only the dots come back, and the paragraphs are still joined.
    QCOMPARE(simulate(result, noEllipsis), QStringList({"«Да»~— сказал он в~доме...", "", "Тут"}));
}

// Letter-spaced words made whole go into an emphasis when asked: the plan says where in
// the node's new text.
void TestFbCleanupEngine::emphasis()
{
    FbCleanupEngine engine;
    QVERIFY(engine.select(QStringLiteral("letter-spacing,quotes")));
    engine.setLanguage(QStringLiteral("ru"));
    engine.setDictionary([](const QString &word) { return word == QStringLiteral("слово"); });
    // The first node needs no change, so the plan has a text only for node 1, and the wraps must
    // name that node and not the first.
    const QVector<FbCleanupBlock> book = blocks({"a|\"да\" и с л о в о и с л о в о"});
    // Without the option the words are still made whole, but no wraps are planned.
    QCOMPARE(engine.find(book).plan().wraps.size(), 0);

    engine.setLetterSpacingEmphasis(true);
    const FbCleanupPlan plan = engine.find(book).plan();
    QCOMPARE(plan.texts.size(), 1);
    QCOMPARE(plan.texts.at(0).text, QStringLiteral("«да» и слово и слово"));
    QCOMPARE(plan.wraps.size(), 2);
    QStringList words;
    for (const FbCleanupPlan::Wrap &wrap : plan.wraps) {
        QCOMPARE(wrap.block, 0);
        QCOMPARE(wrap.node, 1);
        // Wrap positions count in the new text. The first word stood at 7 to 16 with its spaces
        // and is now at 7 to 12; the second moved from 19 to 15, as the spaces before it are gone.
        // Cutting with positions of the old text would not give "слово".
        words << plan.texts.at(0).text.mid(wrap.start, wrap.end - wrap.start);
    }
    QCOMPARE(words, QStringList({"слово", "слово"}));
}

// Under the Russian catalogue every rule the dialog lists has a Russian title: a rule's
// tr() looks its texts up in the rule's own class, where the catalogue keeps them.
void TestFbCleanupEngine::titlesAreTranslated()
{
    FbCleanupEngine engine;
    QMap<QString, QString> english;
    // Read before the translator is installed, as the titles are looked up anew on each call.
    for (const auto &rule : engine.rules())
        english.insert(rule->id(), rule->title());
    // With no rules at all the comparison below would pass without checking anything.
    QVERIFY(!english.isEmpty());
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral("ru"), QStringLiteral(":ts")));
    QVERIFY(QCoreApplication::installTranslator(&translator));
    QStringList untranslated;
    for (const auto &rule : engine.rules()) {
        // A title equal to the English one counts as missing from the catalogue, so a translation
        // that happens to be spelled the same would be listed too.
        if (rule->title() == english.value(rule->id()))
            untranslated << rule->id();
    }
    // Removed before the check, because a failing check returns at once. Gathering the ids first
    // lets one failure name each rule concerned.
    QCoreApplication::removeTranslator(&translator);
    QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join(QLatin1String(", "))));
}

// No widgets are used, but the translator needs an application object, which the core one
// provides.
QTEST_GUILESS_MAIN(TestFbCleanupEngine)
#include "tst_fbcleanupengine.moc"
