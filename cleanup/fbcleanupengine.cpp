/*
 * Finds what a set of cleanup rules would change in a list of book blocks, and turns the wanted
 * part of it into a plan; the blocks passed in stay as they are. find() masks the text, lets block
 * rules claim whole blocks, then builds a unit from each block or joined run that keeps its text
 * and passes it through the text rules. plan() later takes that result with a choice and writes
 * out node texts, joins, headings and removals. Change offsets refer to a unit's original text,
 * which is what ties both halves together. Selection, language and dictionary have to be set
 * before find(), which leaves out chosen rules that cannot run with them.
 */
#include "fbcleanupengine.h"

#include "fbcleanuprules.h"
#include "fbparagraphjoiner.h"

#include <QElapsedTimer>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <QThread>

#include <cstdio>
#include <functional>
#include <thread>

// Nodes lie end to end, so a node ends where the next one starts and the last ends with the text.
// Starts 0, 5, 5 in a text of 9 characters give the ends 5, 5, 9: the middle node is empty.
int FbCleanupUnit::nodeEnd(int node) const
{
    return node + 1 < nodeStart.size() ? nodeStart.at(node + 1) : int(text.original().size());
}

// With starts 0, 4 and 9, the stretch 4..9 lies in node 1 alone, since its end is looked up as
// "before 9". An insertion at 4 goes to node 0, at its end.
void FbCleanupUnit::nodesOf(int start, int end, int *first, int *last) const
{
    // The last node starting at or before `start`; an empty stretch at a border goes
    // to the node before it, whose text it then ends.
    auto find = [&](int at, bool preferBefore) {
        // Binary search over the ascending starts. The middle is rounded up because `low = mid`
        // would otherwise repeat forever once high is low + 1.
        int low = 0, high = int(nodeStart.size()) - 1;
        while (low < high) {
            const int mid = (low + high + 1) / 2;
            if (nodeStart.at(mid) < at || (!preferBefore && nodeStart.at(mid) == at))
                low = mid;
            else
                high = mid - 1;
        }
        return low;
    };
    *first = find(start, start == end);
    *last = end > start ? find(end, true) : *first;
    if (*last < *first)
        *last = *first;
}

// Counts more than plan() does: a join's own trimming edits are added here besides the join
// itself, and so are changes that run across formatting.
int FbCleanupResult::changeCount() const
{
    int count = 0;
    for (const FbCleanupUnit &unit : units)
        count += unit.text.changes().size();
    return count + blockEdits.size();
}

// Returns new texts only for the nodes that the changes touch. The indexes must be ascending,
// since `done` only moves forward. For nodes "ab" and "cd" and a change of 1..3 into "X", node 0
// becomes "aX" and node 1 becomes "d".
QMap<int, QString> FbCleanupResult::nodeTexts(const FbCleanupUnit &unit,
                                              const QVector<int> &changes,
                                              QVector<FbCleanupPlan::Wrap> *wraps)
{
    // As a find and replace over text nodes: a change's new text goes into its first
    // node, and what it replaces is taken out of the nodes after that one.
    QMap<int, QString> result;
    const QString &original = unit.text.original();
    int node = -1;
    QString text;
    int done = 0; // of the node's original text, in `text` so far
    // Completes the open node with whatever original text follows its last change. No node is open
    // before the first change, hence the early return.
    auto finish = [&]() {
        if (node < 0)
            return;
        text += original.midRef(unit.nodeStart.at(node) + done,
                                unit.nodeEnd(node) - unit.nodeStart.at(node) - done);
        result.insert(node, text);
    };
    // Staying in the same node keeps `text` and `done`, so several changes to one node add up to
    // one new text.
    auto enter = [&](int n) {
        if (n == node)
            return;
        finish();
        node = n;
        text.clear();
        done = 0;
    };
    for (int index : changes) {
        const FbCleanupText::Change &change = unit.text.changes().at(index);
        int first, last;
        unit.nodesOf(change.start, change.end, &first, &last);
        enter(first);
        const int start = unit.nodeStart.at(first);
        text += original.midRef(start + done, change.start - start - done);
        // The emphasis by flat node (in `block`) and place in its new text.
        if (wraps && change.emphasis && !change.text.isEmpty())
            *wraps << FbCleanupPlan::Wrap{first, -1, int(text.size()),
                                          int(text.size() + change.text.size())};
        // Appended only now because the wrap above takes its start from the length of the text
        // before the change. Its -1 is a placeholder; plan() replaces it with the real node index.
        text += change.text;
        done = last == first ? change.end - start : unit.nodeEnd(first) - start;
        // Nodes wholly inside the change are used up and end with an empty text; the last one
        // keeps what lies after the change's end.
        for (int n = first + 1; n <= last; ++n) {
            enter(n);
            done = n == last ? change.end - unit.nodeStart.at(n)
                             : unit.nodeEnd(n) - unit.nodeStart.at(n);
        }
    }
    finish();
    return result;
}

// A change shaped by several rules is on only while none of them is switched off. An empty list
// counts as on.
bool FbCleanupChoice::isOn(const QStringList &rules) const
{
    for (const QString &rule : rules) {
        if (offRules.contains(rule))
            return false;
    }
    return true;
}

// A choice records only what is switched off, so an empty one means that everything is ticked.
bool FbCleanupChoice::isEmpty() const
{
    return offRules.isEmpty() && offBlockEdits.isEmpty() && offChanges.isEmpty();
}

bool FbCleanupResult::isMade(int blockEdit, const FbCleanupChoice &choice) const
{
    return !choice.offBlockEdits.contains(blockEdit)
            && choice.isOn({blockEdits.at(blockEdit).rule});
}

// A change across formatting is refused whatever the choice says. With an empty choice the owner
// needs no check, because no block edit can be off then.
bool FbCleanupResult::isMade(int unit, int change, const FbCleanupChoice &choice) const
{
    const FbCleanupUnit &u = units.at(unit);
    // Everything ticked (the command line): only what runs across formatting is left out.
    if (choice.isEmpty())
        return !u.crossing.value(change);
    const FbCleanupText::Change &c = u.text.changes().at(change);
    if (u.crossing.value(change) || choice.offChanges.contains(qMakePair(unit, change))
        || !choice.isOn(c.rules))
        return false;
    // An edit that belongs to a join follows it: unticking the join also keeps the blanks and
    // hyphens at the two ends.
    return c.owner < 0 || isMade(c.owner, choice);
}

FbCleanupPlan FbCleanupResult::plan(const FbCleanupChoice &choice) const
{
    FbCleanupPlan plan;
    for (int e = 0; e < blockEdits.size(); ++e) {
        if (!isMade(e, choice))
            continue;
        const FbCleanupBlockEdit &edit = blockEdits.at(e);
        // Joins are counted here as well, which is why edits with an owner are not counted again
        // among the units' changes below.
        ++plan.changes;
        switch (edit.type) {
        case FbCleanupBlockEdit::Remove:
            plan.removes << edit.block;
            break;
        case FbCleanupBlockEdit::SceneBreak:
            plan.breaks << edit.block;
            break;
        case FbCleanupBlockEdit::Heading:
            plan.headings << qMakePair(edit.block, edit.level);
            break;
        // A join is written out from its unit further down, where its separators are known.
        case FbCleanupBlockEdit::Join:
            break;
        }
    }
    // The units' edits, in parts on a few threads, then one part after another.
    const int threads
            = units.size() < 1024 ? 1 : std::max(1, std::min(4, QThread::idealThreadCount()));
    // Sized before the threads start, so that each of them fills only its own element and no lock
    // is needed.
    QVector<FbCleanupPlan> parts(threads);
    const auto makePart = [&](int part) {
        // This name hides the outer plan inside the lambda: what is added below goes to the part
        // and reaches the real plan in the merge at the end.
        FbCleanupPlan &plan = parts[part];
        // Contiguous ranges keep the units in order once the parts are appended. 1030 units in 4
        // parts are cut at 257, 515 and 772. The 64-bit product keeps large counts from
        // overflowing.
        const int from = int(qint64(units.size()) * part / threads);
        const int to = int(qint64(units.size()) * (part + 1) / threads);
        for (int u = from; u < to; ++u) {
            const FbCleanupUnit &unit = units.at(u);
            // Filled in ascending order, as nodeTexts() requires.
            QVector<int> made;
            for (int c = 0; c < unit.text.changes().size(); ++c) {
                if (isMade(u, c, choice)) {
                    made << c;
                    if (unit.text.changes().at(c).owner < 0)
                        ++plan.changes;
                }
            }
            QVector<FbCleanupPlan::Wrap> wraps;
            const QMap<int, QString> texts = nodeTexts(unit, made, &wraps);
            // Translates the flat node number into a block and its node. A separator has the block
            // -1 and no node in the book to carry emphasis, so its wrap is dropped.
            for (const FbCleanupPlan::Wrap &wrap : qAsConst(wraps)) {
                const int block = unit.nodeBlock.at(wrap.block);
                if (block >= 0)
                    plan.wraps << FbCleanupPlan::Wrap{block, unit.nodeIndex.at(wrap.block),
                                                      wrap.start, wrap.end};
            }
            const bool joined = unit.join >= 0 && isMade(unit.join, choice);
            FbCleanupPlan::Join join;
            join.block = unit.blocks.value(0);
            // Real nodes give texts whether or not the blocks are joined; separators matter only
            // when the join is made, and are passed over otherwise.
            for (int n = 0; n < unit.nodeBlock.size(); ++n) {
                const int block = unit.nodeBlock.at(n);
                auto text = texts.constFind(n);
                if (block >= 0) {
                    if (text != texts.constEnd())
                        plan.texts << FbCleanupPlan::Text{block, unit.nodeIndex.at(n), *text};
                } else if (joined) {
                    // Each gap adds one entry, changed or not, so the list holds one separator
                    // fewer than the unit has blocks, in their order.
                    join.separators << (text != texts.constEnd()
                                                ? *text
                                                : unit.text.original().mid(
                                                        unit.nodeStart.at(n),
                                                        unit.nodeEnd(n) - unit.nodeStart.at(n)));
                }
            }
            if (joined)
                plan.joins << join;
        }
    };
    // The calling thread does part 0 itself, so with a single part no thread is started. All
    // threads must be joined before the parts are read.
    std::vector<std::thread> pool;
    for (int part = 1; part < threads; ++part)
        pool.emplace_back(makePart, part);
    makePart(0);
    for (std::thread &thread : pool)
        thread.join();
    for (const FbCleanupPlan &part : qAsConst(parts)) {
        plan.texts += part.texts;
        plan.joins += part.joins;
        plan.wraps += part.wraps;
        plan.changes += part.changes;
    }
    return plan;
}

// Both calls walk m_rules, so the rules have to exist first; the initializer list sees to that.
FbCleanupEngine::FbCleanupEngine()
    : m_rules(FbCleanupRules::create())
{
    select(defaultRules());
    setLanguage(QString());
}

FbCleanupEngine::~FbCleanupEngine() = default;

// The pointer is borrowed: the engine keeps the rule. Null for an unknown id.
FbCleanupRule *FbCleanupEngine::rule(const QString &id) const
{
    for (const auto &rule : m_rules) {
        if (rule->id() == id)
            return rule.get();
    }
    return nullptr;
}

// The names select() accepts besides rule ids. "all" is handled there by a test of its own, which
// matches every rule.
QStringList FbCleanupEngine::groups()
{
    return {QStringLiteral("typography"), QStringLiteral("nbsp"),      QStringLiteral("spaces"),
            QStringLiteral("ocr"),        QStringLiteral("structure"), QStringLiteral("all")};
}

QString FbCleanupEngine::defaultRules()
{
    return QStringLiteral("typography,nbsp,spaces");
}

// Takes a comma-separated list of groups and rule ids; case and surrounding blanks do not matter.
// On the first unknown name it returns false with that name in `error`, and the earlier selection
// stays. An empty list selects nothing and succeeds. An item of blanks alone is not skipped by the
// split and is looked up as an empty name.
bool FbCleanupEngine::select(const QString &list, QString *error)
{
    QStringList ids;
    for (const QString &name : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString wanted = name.trimmed().toLower();
        bool matched = false;
        for (const auto &rule : m_rules) {
            if (wanted == QLatin1String("all") || rule->group() == wanted || rule->id() == wanted) {
                matched = true;
                if (!ids.contains(rule->id()))
                    ids << rule->id();
            }
        }
        if (!matched) {
            if (error)
                *error = wanted;
            return false;
        }
    }
    // In the order the rules run.
    m_selected.clear();
    for (const auto &rule : m_rules) {
        if (ids.contains(rule->id()))
            m_selected << rule->id();
    }
    return true;
}

// Passed on to the unselected rules too, so the language still holds after a later select().
void FbCleanupEngine::setLanguage(const QString &language)
{
    m_language = FbCleanupRule::baseLanguage(language);
    for (const auto &rule : m_rules)
        rule->setLanguage(m_language);
}

// Only whether there is a dictionary is remembered here: find() uses that to leave out, with a
// note, the rules that need one. The dictionary itself is handed to the rules.
void FbCleanupEngine::setDictionary(FbCleanupRule::Dictionary dictionary)
{
    m_dictionary = bool(dictionary);
    for (const auto &rule : m_rules)
        rule->setDictionary(dictionary);
}

bool FbCleanupEngine::setHeadingPattern(const QString &pattern, QString *error)
{
    bool ok = true;
    // The call stands before `&& ok` on purpose: the other way round, the first failure would keep
    // the pattern from the remaining rules.
    for (const auto &rule : m_rules)
        ok = rule->setOption(QStringLiteral("pattern"), pattern, error) && ok;
    return ok;
}

// Offered to every rule and the answers are ignored, so no rule has to be picked out here. Off is
// passed as a null string.
void FbCleanupEngine::setLetterSpacingEmphasis(bool emphasis)
{
    for (const auto &rule : m_rules)
        rule->setOption(QStringLiteral("emphasis"), emphasis ? QStringLiteral("yes") : QString(),
                        nullptr);
}

namespace {

// Whether the address pattern of masked() could match in `text`: each of its forms needs
// "://", "www.", "mailto:", an "@", or a dot followed by the ASCII letter that starts a
// file name's extension. Prose rarely has any of them, and the pattern is slow.
bool mayHoldAddress(const QString &text)
{
    // A true answer may be wrong and costs only a run of the pattern, but a wrong false would
    // leave an address open to the rules. A new form in the pattern therefore needs a matching
    // test here.
    const QChar *p = text.constData();
    const int size = text.size();
    for (int i = 0; i < size; ++i) {
        const ushort u = p[i].unicode();
        if (u == '@')
            return true;
        if (u == '.' && i + 1 < size) {
            // Setting bit 0x20 turns an ASCII capital into its small letter, so 'H' (0x48) is
            // compared as 'h' (0x68).
            const ushort next = p[i + 1].unicode() | 0x20;
            if (next >= 'a' && next <= 'z')
                return true;
            // "www." followed by anything.
            if (i >= 3 && (p[i - 1].unicode() | 0x20) == 'w' && (p[i - 2].unicode() | 0x20) == 'w'
                && (p[i - 3].unicode() | 0x20) == 'w')
                return true;
        }
        if (u == ':' && i + 2 < size && p[i + 1].unicode() == '/' && p[i + 2].unicode() == '/')
            return true;
        if (u == ':' && i >= 6
            && text.midRef(i - 6, 6).compare(QLatin1String("mailto"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

// Replaces protected text one character for one, so the result is as long as the block's text and
// offsets fit both. "see a.txt now" keeps its 13 characters, with 5 protected ones in the middle.
QString FbCleanupEngine::masked(const FbCleanupBlock &block)
{
    // Web addresses, mail addresses and file names are no prose: their hyphens, dots and
    // quotes stay as they are.
    static const QRegularExpression addresses(
            QStringLiteral("(?:[a-z][a-z0-9+.-]*://|www\\.|mailto:)\\S+|\\S+@\\S+\\.\\w+"
                           "|[\\w.-]+\\.(?:html?|php|txt|fb2|zip|jpe?g|png|gif|svg|pdf|docx?|odt|"
                           "epub|exe|xml|css|js)"
                           "\\b\\S*"),
            QRegularExpression::CaseInsensitiveOption);
    QString text;
    for (int i = 0; i < block.nodes.size(); ++i) {
        if (block.flags.value(i) & FbCleanupBlock::Protected)
            text += QString(block.nodes.at(i).size(), FbCleanupRule::protectedChar());
        else
            text += block.nodes.at(i);
    }
    // The search runs over the nodes' combined text, so an address that formatting splits into
    // several nodes is still found whole.
    if (mayHoldAddress(text)) {
        for (auto it = addresses.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            for (int i = m.capturedStart(); i < m.capturedEnd(); ++i)
                text[i] = FbCleanupRule::protectedChar();
        }
    }
    return text;
}

namespace {

// Makes the unit of blocks first .. first + count - 1 (joined by the edit `owner` when
// there are several): false for a block without text.
bool makeUnit(const QVector<FbCleanupBlock> &seen, const QStringList &texts,
              const QVector<FbCleanupBlockEdit> &blockEdits, int first, int count, int owner,
              FbCleanupUnit *out)
{
    // Two blocks "foo-" and "bar" joined as dehyphenated give the flat nodes "foo-" at 0, an empty
    // separator at 4 and "bar" at 4. The edit that removes 3..4 makes the current text "foobar",
    // while the original stays "foo-bar".
    FbCleanupUnit &unit = *out;
    const FbCleanupBlockEdit *edit = owner >= 0 ? &blockEdits.at(owner) : nullptr;
    unit.join = owner;
    QString text;
    QVector<FbCleanupRule::Edit> joinEdits;
    for (int b = first; b < first + count; ++b) {
        const FbCleanupBlock &block = seen.at(b);
        // Only a join has more than one block, so `edit` is set whenever this branch runs.
        if (b > first) {
            // The separator, and the edits that make the two ends meet.
            const int kind = edit->breaks.value(b - first - 1).kind;
            // A reference, not a copy: the trimming has to be worked out before the separator is
            // appended to the same string.
            const QString &left = text;
            int trim = left.size();
            while (trim > 0 && left.at(trim - 1).isSpace())
                --trim;
            const bool hyphen = kind == FbParagraphJoiner::Dehyphenated
                    || kind == FbParagraphJoiner::SoftHyphen;
            // A letter or digit at the end is kept even for a hyphen join; only another sign is
            // taken off.
            if (hyphen && trim > 0 && !left.at(trim - 1).isLetterOrNumber())
                --trim;
            if (trim < left.size())
                joinEdits << FbCleanupRule::Edit{trim,  int(left.size()), QString(), false,
                                                 false, QString()};
            // The separator gets a node of its own even when empty, marked by block -1 and
            // numbered by its gap, so plan() can tell it from book text.
            unit.nodeBlock << -1;
            unit.nodeIndex << b - first - 1;
            unit.nodeStart << int(text.size());
            // Records whether a change may run from the previous node into this one. At a join
            // that depends on whether the left block ends, and the right one starts, with plain
            // text; inside a block the node's flag decides.
            unit.nodeJoined << seen.at(b - 1).endsWithText;
            const QString separator
                    = kind == FbParagraphJoiner::Space ? QStringLiteral(" ") : QString();
            text += separator;
            const QString &right = texts.at(b);
            int lead = 0;
            while (lead < right.size() && right.at(lead).isSpace())
                ++lead;
            // Measured after the separator went in, so text.size() is where the right block
            // starts. Its leading blanks are removed by an edit, not left out, which keeps node
            // offsets equal to the book's.
            if (lead > 0)
                joinEdits << FbCleanupRule::Edit{
                        int(text.size()), int(text.size()) + lead, QString(), false, false,
                        QString()};
        }
        unit.blocks << b;
        for (int n = 0; n < block.nodes.size(); ++n) {
            unit.nodeBlock << b;
            unit.nodeIndex << n;
            unit.nodeStart << int(text.size());
            unit.nodeJoined << (n == 0 ? b > first && block.startsWithText
                                       : bool(block.flags.value(n)
                                              & FbCleanupBlock::JoinedToPrevious));
            text += block.nodes.at(n);
        }
    }
    // Without nodes nothing can be looked up by nodesOf(), so the caller drops the unit.
    if (unit.nodeStart.isEmpty())
        return false;
    unit.text = FbCleanupText(text);
    // Applied before any text rule runs, so the rules see the joined words. The owner ties these
    // edits to the join's tick.
    if (!joinEdits.isEmpty())
        unit.text.apply(joinEdits, edit->rule, owner);
    return true;
}

// What may be made of each change of a unit the rules changed: nothing protected is
// touched, a change across formatting is marked; the real text goes back into the unit.
void checkUnit(const QVector<FbCleanupBlock> &blocks, const QVector<FbCleanupBlockEdit> &blockEdits,
               FbCleanupUnit *out, QMap<QString, int> *counts)
{
    // Rebuilt from the unmasked blocks. Masking keeps lengths, so the changes' offsets fit this
    // text unaltered; separators exist only in the unit and are copied from there.
    FbCleanupUnit &unit = *out;
    QString original;
    for (int n = 0; n < unit.nodeBlock.size(); ++n) {
        const int block = unit.nodeBlock.at(n);
        if (block < 0)
            original += unit.text.original().midRef(unit.nodeStart.at(n),
                                                    unit.nodeEnd(n) - unit.nodeStart.at(n));
        else
            original += blocks.at(block).nodes.at(unit.nodeIndex.at(n));
    }
    // Taken out before unit.text is replaced below, which would lose the masked text and the
    // findings.
    const QString maskedText = unit.text.original();
    const QVector<FbCleanupText::Finding> findings = unit.text.findings();
    QVector<FbCleanupText::Change> kept;
    // A change is dropped when its new text holds the protected character or it replaces one. A
    // plain insertion beside protected text passes, as it covers no character.
    for (const FbCleanupText::Change &change : unit.text.changes()) {
        bool touches = change.text.contains(FbCleanupRule::protectedChar());
        for (int k = change.start; k < change.end && !touches; ++k)
            touches = maskedText.at(k) == FbCleanupRule::protectedChar();
        if (!touches)
            kept << change;
    }
    unit.text = FbCleanupText(original);
    unit.text.setChanges(kept, findings);
    // Indexed like `kept`, not like the list before filtering, because isMade() looks both up with
    // the same number.
    unit.crossing.fill(false, kept.size());
    for (int c = 0; c < kept.size(); ++c) {
        const FbCleanupText::Change &change = kept.at(c);
        int first, last;
        unit.nodesOf(change.start, change.end, &first, &last);
        // Starts after the first node, since the border before that one is not crossed. A change
        // within a single node is never marked.
        for (int n = first + 1; n <= last; ++n) {
            if (!unit.nodeJoined.at(n))
                unit.crossing[c] = true;
        }
        // A join's own edits are counted with the join.
        const QString joinRule = change.owner >= 0 ? blockEdits.at(change.owner).rule : QString();
        // A change made by two rules counts once for each, so the counts can add up to more than
        // the number of changes. Changes across formatting are counted too, although plan() leaves
        // them out.
        for (const QString &rule : change.rules) {
            if (rule != joinRule)
                ++(*counts)[rule];
        }
    }
    for (const FbCleanupText::Finding &finding : findings)
        ++(*counts)[finding.rule];
}

} // namespace

FbCleanupResult FbCleanupEngine::find(const QVector<FbCleanupBlock> &blocks)
{
    // QUILLFOLD_CLEANUP_TIMES prints the time of each rule and step on standard error.
    static const bool times = qEnvironmentVariableIsSet("QUILLFOLD_CLEANUP_TIMES");
    QElapsedTimer steps;
    steps.start();
    const auto step = [&](const char *name) {
        if (times)
            std::fprintf(stderr, "cleanup step %-11s %8.1f ms\n", name, steps.nsecsElapsed() / 1e6);
        steps.restart();
    };
    FbCleanupResult result;
    result.blocks = blocks;

    // The rules that run, with a note for each chosen one that cannot.
    QVector<FbCleanupRule *> blockRules, textRules;
    for (const auto &rule : m_rules) {
        if (!m_selected.contains(rule->id()))
            continue;
        if (!rule->supports(m_language)) {
            result.notes << FbCleanupRule::tr("%1: not known for the language \"%2\"; left out.")
                                    .arg(rule->title(), m_language);
            continue;
        }
        if (rule->needsDictionary() && !m_dictionary) {
            result.notes << FbCleanupRule::tr(
                                    "%1: no dictionary for the language \"%2\"; left out.")
                                    .arg(rule->title(), m_language);
            continue;
        }
        (rule->isBlockRule() ? blockRules : textRules) << rule.get();
    }

    // The paragraphs are shared out among a few threads for the work done on each of
    // them alone; rules only read their tables while they look at a text.
    const int threads = std::max(1, std::min(4, QThread::idealThreadCount()));
    // `work` gets a part number and must step through its own share, as part 1 of 4 takes items 1,
    // 5, 9 and so on. For short lists all parts still run, one after another on this thread;
    // skipping some would skip their items.
    const auto parallel = [threads](int count, const std::function<void(int part)> &work) {
        if (count < 256) {
            for (int part = 0; part < threads; ++part)
                work(part);
            return;
        }
        std::vector<std::thread> pool;
        for (int part = 1; part < threads; ++part)
            pool.emplace_back(work, part);
        work(0);
        for (std::thread &thread : pool)
            thread.join();
    };

    // Rules look at the masked text.
    QVector<FbCleanupBlock> seen = blocks;
    QVector<QString> maskedTexts(seen.size());
    {
        // Taking the raw pointers here makes any shared data detach once, before the threads
        // start; they then write to separate elements.
        FbCleanupBlock *own = seen.data();
        QString *out = maskedTexts.data();
        parallel(seen.size(), [&](int part) {
            for (int i = part; i < seen.size(); i += threads) {
                FbCleanupBlock &block = own[i];
                const QString text = masked(block);
                // The nodes change only where something was masked (seldom).
                if (text != block.text()) {
                    // Cuts the masked text back into nodes by their old lengths, which works
                    // because masking does not change them.
                    int at = 0;
                    for (QString &node : block.nodes) {
                        const int size = node.size();
                        node = text.mid(at, size);
                        at += size;
                    }
                }
                out[i] = text;
            }
        });
    }
    const QStringList texts = maskedTexts.toList();
    maskedTexts.clear();

    step("mask");
    QHash<FbCleanupRule *, qint64> spent;
    QElapsedTimer clock;
    clock.start();

    // Block edits: a block claimed by one is not given to another.
    QVector<int> claimed(seen.size(), -1);
    // Rules run in turn, so where two of them want the same block the earlier one gets it. An edit
    // that is partly out of range or partly claimed is refused as a whole.
    for (FbCleanupRule *rule : qAsConst(blockRules)) {
        QVector<FbCleanupBlockEdit> edits;
        const qint64 started = clock.nsecsElapsed();
        rule->findBlocks(seen, &edits);
        spent[rule] += clock.nsecsElapsed() - started;
        for (const FbCleanupBlockEdit &edit : qAsConst(edits)) {
            bool free = edit.block >= 0 && edit.block + edit.count <= seen.size();
            for (int i = edit.block; free && i < edit.block + edit.count; ++i)
                free = claimed.at(i) < 0;
            if (!free)
                continue;
            // The size before appending is the index this edit is about to get, so the claim has
            // to come before the append.
            for (int i = edit.block; i < edit.block + edit.count; ++i)
                claimed[i] = result.blockEdits.size();
            result.blockEdits << edit;
            ++result.counts[edit.rule];
            // The rules after it see the book as the edit leaves it: a heading is a title
            // that starts a new part, a scene break a subtitle.
            if (edit.type == FbCleanupBlockEdit::SceneBreak) {
                seen[edit.block].kind = FbCleanupBlock::Subtitle;
            } else if (edit.type == FbCleanupBlockEdit::Heading) {
                FbCleanupBlock &heading = seen[edit.block];
                heading.kind = FbCleanupBlock::Title;
                // Only `seen` is altered; result.blocks keeps the book's own kinds. Neighbours
                // under another parent are left alone, because the heading does not split their
                // section.
                if (edit.block > 0 && seen.at(edit.block - 1).parent == heading.parent)
                    seen[edit.block - 1].last = true;
                if (edit.block + 1 < seen.size()
                    && seen.at(edit.block + 1).parent == heading.parent)
                    seen[edit.block + 1].first = true;
            }
        }
    }

    step("blocks");
    // Every rule gets the texts of the whole book before the first findText() call, and on this
    // thread, before units are shared out.
    for (FbCleanupRule *rule : qAsConst(textRules))
        rule->prepare(texts);
    step("prepare");

    // The units: every block that keeps its text, joined ones together; where each
    // starts and which join makes it.
    struct Span
    {
        int first;
        int count;
        int owner;
    };
    QVector<Span> spans;
    for (int i = 0; i < seen.size(); ++i) {
        const int owner = claimed.at(i);
        const FbCleanupBlockEdit *edit = owner >= 0 ? &result.blockEdits.at(owner) : nullptr;
        if (edit
            && (edit->type == FbCleanupBlockEdit::Remove
                || edit->type == FbCleanupBlockEdit::SceneBreak))
            continue;
        // A heading keeps its text and is a unit of its own; it gets no owner, since that stands
        // for a join.
        const bool joined = edit && edit->type == FbCleanupBlockEdit::Join;
        const int count = joined ? edit->count : 1;
        spans << Span{i, count, joined ? owner : -1};
        // Skips the other blocks of a join; the loop adds the last step. A join of 3 blocks at 4
        // sets i to 6, and the next round looks at 7.
        i += count - 1;
    }
    step("spans");

    // Each unit on its own: made, changed by the text rules in turn, and checked.
    result.units.resize(spans.size());
    FbCleanupUnit *units = result.units.data();
    // QVector<bool> stores a separate bool for each entry, unlike std::vector<bool>, so threads
    // can set neighbouring entries without disturbing one another.
    QVector<bool> kept(spans.size(), false);
    QVector<QMap<QString, int>> partCounts(threads);
    QVector<QVector<qint64>> ruleTimes(threads, QVector<qint64>(textRules.size(), 0));
    const auto work = [&](int part) {
        QElapsedTimer own;
        own.start();
        QMap<QString, int> &counts = partCounts[part];
        for (int u = part; u < spans.size(); u += threads) {
            FbCleanupUnit &unit = units[u];
            if (!makeUnit(seen, texts, result.blockEdits, spans.at(u).first, spans.at(u).count,
                          spans.at(u).owner, &unit))
                continue;
            for (int r = 0; r < textRules.size(); ++r) {
                QVector<FbCleanupRule::Edit> edits;
                const qint64 started = times ? own.nsecsElapsed() : 0;
                // Each rule reads the text as the rules before it left it, so their order affects
                // the result.
                textRules.at(r)->findText(unit.text.current(), &edits);
                if (!edits.isEmpty())
                    unit.text.apply(edits, textRules.at(r)->id());
                if (times)
                    ruleTimes[part][r] += own.nsecsElapsed() - started;
            }
            // A join is kept even when no edit was needed, because plan() makes it from its unit.
            if (unit.text.changes().isEmpty() && unit.text.findings().isEmpty() && unit.join < 0)
                continue;
            kept[u] = true;
            checkUnit(blocks, result.blockEdits, &unit, &counts);
        }
    };
    parallel(spans.size(), work);
    // Merged only after the threads have ended; these counts are added to those the block edits
    // already left in the result.
    for (int part = 0; part < threads; ++part) {
        for (int r = 0; r < textRules.size(); ++r)
            spent[textRules.at(r)] += ruleTimes.at(part).at(r);
        for (auto it = partCounts.at(part).cbegin(); it != partCounts.at(part).cend(); ++it)
            result.counts[it.key()] += it.value();
    }
    {
        // Closes the gaps in place and keeps the order: `to` is never ahead of `u`, so no unit is
        // overwritten before it was looked at. If 0, 2 and 3 of 5 are kept, they end at 0, 1 and
        // 2. The test avoids moving a unit onto itself.
        int to = 0;
        for (int u = 0; u < result.units.size(); ++u) {
            if (!kept.at(u))
                continue;
            if (to != u)
                units[to] = std::move(units[u]);
            ++to;
        }
        result.units.resize(to);
    }
    step("results");
    if (times) {
        for (auto it = spent.cbegin(); it != spent.cend(); ++it)
            std::fprintf(stderr, "cleanup %-16s %8.1f ms\n", qPrintable(it.key()->id()),
                         it.value() / 1e6);
        std::fprintf(stderr, "cleanup %-16s %8.1f ms (the text rules' times added over threads)\n",
                     "all", clock.nsecsElapsed() / 1e6);
    }
    return result;
}
