/*
 * Cleans up one book by hooking into an FbResave, which reads the input and calls back one of two
 * steps: one for a book loaded into a page, one for the tree of its markup. Both steps collect the
 * paragraphs as blocks and hand them to the same function, which runs the rules, then either
 * prints the changes or has the step apply them, and ends with a table of counts. The step's
 * result goes back to the resave: 1 for a failure, 0 after a dry run, -1 otherwise.
 */
#include "fbclean.h"

#include "fbcleanupjob.h"
#include "fbcleanupmarkup.h"
#include "fbcleanuppage.h"
#include "fbresave.h"
#include "fbtextpage.h"
#include "fbzip.h"

#include <QCoreApplication>
#include <QScopedPointer>
#include <QWebView>
#include <QXmlStreamReader>

#include <cstdio>
#include <functional>

namespace {

// Uses the context of the command line's texts, not one of its own, so both share their entries in
// the catalogue.
QString tr(const char *text)
{
    return QCoreApplication::translate("FbCommandLine", text);
}

// Writes UTF-8 whatever the locale, where the function of the same name in FbBatchCommandLine uses
// the local encoding.
void printError(const QString &text)
{
    fputs((text + QLatin1Char('\n')).toUtf8().constData(), stderr);
    fflush(stderr);
}

// Where each paragraph of the bodies starts in the file, in the order of the page's
// paragraphs (p, v, subtitle, text-author and empty-line all become one): the line and
// column right after its start tag. Places in a paragraph are counted from there, so
// they are exact for a paragraph on one line without markup before the place.
QVector<QPair<qint64, qint64>> paragraphPlaces(const QString &fileName)
{
    QVector<QPair<qint64, qint64>> places;
    QString reason;
    QScopedPointer<QIODevice> device(FbZip::openBook(fileName, &reason));
    // A book that cannot be opened gives an empty list, and a dry run then counts from 0:0 instead
    // of failing.
    if (!device)
        return places;
    QXmlStreamReader xml(device.data());
    // Depth of open body elements. Paragraphs outside a body, such as those of an annotation in
    // the description, must not be counted: one extra entry would shift the place of every
    // paragraph after it.
    int bodies = 0;
    static const QStringList names{"p", "v", "subtitle", "text-author", "empty-line"};
    // Also ends at a syntax error, with the places found up to there.
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (xml.name() == QLatin1String("body"))
                ++bodies;
            else if (bodies > 0 && names.contains(xml.name().toString()))
                places << qMakePair(xml.lineNumber(), xml.columnNumber() + 1);
            break;
        case QXmlStreamReader::EndElement:
            if (xml.name() == QLatin1String("body"))
                --bodies;
            break;
        default:
            break;
        }
    }
    return places;
}

// No-break spaces are shown, as they would not be seen.
QString visible(QString text)
{
    // One character replaces one, so the length of the text does not change.
    return text.replace(QChar(0x00a0), QChar(0x2423)).replace(QChar(0x202f), QChar(0x2423));
}

// A few characters around a stretch, with the stretch replaced by `with`.
QString around(const QString &text, int start, int end, const QString &with)
{
    // Twelve characters on each side, cut off at the ends of the text. For a stretch from 5 to 7
    // in a text of 40, from is 0 and to is 19: five characters before and twelve after.
    const int from = std::max(0, start - 12);
    const int to = std::min(int(text.size()), end + 12);
    return visible(text.mid(from, start - from) + with + text.mid(end, to - end));
}

// A finished output line with the place it is sorted by, since the lines are not gathered in the
// order of the book.
struct Row
{
    int block;
    int offset;
    QString text;
};

} // namespace

FbClean::FbClean(const QString &input, const QString &output, const QString &encoding)
    : m_input(input)
    , m_output(output)
    , m_encoding(encoding)
    , m_rules(FbCleanupEngine::defaultRules())
{ }

// With a message string set, everything is collected there and nothing goes to standard error.
void FbClean::tell(const QString &text) const
{
    if (m_messages)
        *m_messages += text + QLatin1Char('\n');
    else
        printError(text);
}

int FbClean::run()
{
    FbCleanupJob job;
    job.rules = m_rules;
    QString error;
    // The job is checked before the resave is set up, so a wrong setting ends the run before the
    // book is read.
    if (!job.check(&error)) {
        tell(error);
        return 1;
    }
    // A dry run passes no output name, as it writes nothing.
    FbResave resave(m_input, m_dryRun ? QString() : m_output, m_encoding);
    if (m_fromBytes)
        resave.setInputBytes(m_inputBytes);
    resave.setOutputBytes(m_outputBytes);
    resave.setWithoutPage(m_withoutPage);
    if (m_messages)
        resave.setMessageSink(
                [this](bool, const QString &text) { tell(m_input + QLatin1String(": ") + text); });
    // The rules over the paragraphs of the book, in a page or in the tree of its markup;
    // `apply` makes the plan there.
    auto clean = [&](const QVector<FbCleanupBlock> &blocks, const QString &language,
                     const std::function<bool(const FbCleanupPlan &)> &apply) {
        // A language given by the caller goes before the one found in the book.
        job.language = m_language.isEmpty() ? language : m_language;
        const FbCleanupResult result = job.run(blocks);
        for (const QString &note : result.notes)
            tell(m_input + QLatin1String(": ") + note);

        if (m_dryRun) {
            const QVector<QPair<qint64, qint64>> places = paragraphPlaces(m_input);
            QVector<Row> rows;
            auto print = [&](int block, int offset, const QString &rule, const QString &before,
                             const QString &after) {
                // The block number is the index into the places, which is why both have to count
                // the same paragraphs. A paragraph starting at 12:4 with a change at offset 10 is
                // printed as 12:14.
                const auto place = places.value(block, qMakePair(qint64(0), qint64(0)));
                rows << Row{block, offset,
                            QStringLiteral("%1:%2:%3: %4: %5 → %6\n")
                                    .arg(m_input)
                                    .arg(place.first)
                                    .arg(place.second + offset)
                                    .arg(rule, before, after)};
            };
            for (const FbCleanupBlockEdit &edit : result.blockEdits) {
                const QString text = result.blocks.value(edit.block).text();
                QString after;
                switch (edit.type) {
                case FbCleanupBlockEdit::Remove:
                    after = tr("(removed)");
                    break;
                case FbCleanupBlockEdit::SceneBreak:
                    after = tr("subtitle \"* * *\"");
                    break;
                case FbCleanupBlockEdit::Heading:
                    after = tr("section titled \"%1\"").arg(edit.title.join(QLatin1Char(' ')));
                    break;
                case FbCleanupBlockEdit::Join:
                    // The count includes the first paragraph: with 3 joined, the text speaks of
                    // the 2 after it. The number is passed on as well, to choose the plural form.
                    after = QCoreApplication::translate("FbCommandLine",
                                                        "joined with the %n paragraph(s) after it",
                                                        nullptr, edit.count - 1);
                    break;
                }
                print(edit.block, 0, edit.rule, visible(text.left(60)), after);
            }
            for (const FbCleanupUnit &unit : result.units) {
                const QString &text = unit.text.original();
                for (int c = 0; c < unit.text.changes().size(); ++c) {
                    const FbCleanupText::Change &change = unit.text.changes().at(c);
                    int first, last;
                    unit.nodesOf(change.start, change.end, &first, &last);
                    // A node with a negative block belongs to no paragraph. A change that starts
                    // in one is listed under the nearest paragraph before it.
                    int node = first;
                    while (node > 0 && unit.nodeBlock.at(node) < 0)
                        --node;
                    const int block = unit.nodeBlock.at(node);
                    // Goes back to the paragraph's first node, because positions in a unit count
                    // from the start of the unit. If the paragraph's nodes start at 40 and 52, a
                    // change at 57 has the offset 57 - 40 = 17.
                    int blockStart = node;
                    while (blockStart > 0 && unit.nodeBlock.at(blockStart - 1) == block)
                        --blockStart;
                    QString rule = change.rules.join(QLatin1Char('+'));
                    // Such a change is still listed, with the reason it is not made.
                    if (unit.crossing.value(c))
                        rule += tr(" (left out: runs across formatting)");
                    print(block, change.start - unit.nodeStart.at(blockStart), rule,
                          around(text, change.start, change.end,
                                 text.mid(change.start, change.end - change.start)),
                          around(text, change.start, change.end, change.text));
                }
                // A finding has no replacement text, so its note stands where the new text would.
                for (const FbCleanupText::Finding &finding : unit.text.findings())
                    print(unit.blocks.value(0), finding.start, finding.rule, visible(text.left(60)),
                          finding.note);
            }
            // In the order of the book.
            std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
                // Lines at the same place count as equal and, the sort being stable, stay as
                // gathered: edits of whole paragraphs before changes inside them.
                return a.block < b.block || (a.block == b.block && a.offset < b.offset);
            });
            for (const Row &row : qAsConst(rows))
                fputs(row.text.toUtf8().constData(), stdout);
            fflush(stdout);
        } else {
            const FbCleanupPlan plan = result.plan();
            // An empty plan is not applied and is no failure; only a plan that could not be
            // carried out ends with 1.
            if (!plan.isEmpty() && !apply(plan)) {
                tell(tr("%1: the changes could not be made.").arg(m_input));
                return 1;
            }
        }

        // The table of counts.
        FbCleanupEngine engine;
        int total = 0;
        QString table;
        for (const auto &rule : engine.rules()) {
            const int count = result.counts.value(rule->id());
            // select() has to come first, as selected() reads what it chose. A selected rule that
            // changed nothing still gets its line, with 0.
            if (!engine.select(m_rules) || !engine.selected().contains(rule->id()))
                continue;
            table += QStringLiteral("%1 %2\n").arg(rule->id(), -16).arg(count, 8);
            total += count;
        }
        // Names are padded to 16 characters on the right, counts to 8 on the left, so the columns
        // line up. The last line has no line end because tell() adds it.
        table += QStringLiteral("%1 %2").arg(tr("total"), -16).arg(total, 8);
        tell(table);
        return m_dryRun ? 0 : -1;
    };
    // Both steps refer to local variables of this function, which is sound because resave.run() is
    // called before it returns.
    resave.setPageStep([&](QWebView *view) {
        auto page = qobject_cast<FbTextPage *>(view->page());
        if (!page)
            return 1;
        FbCleanupPage cleanup(page);
        return clean(
                cleanup.collect(FbCleanupPage::Book, false), cleanup.language(),
                [&](const FbCleanupPlan &plan) { return cleanup.apply(plan, tr("Clean Up")); });
    });
    // The flag is set only when a plan is applied; a dry run or an empty plan leaves it as it
    // came.
    resave.setMarkupStep([&](FbMarkupTree *tree, bool *changed) {
        FbCleanupMarkup cleanup(tree);
        return clean(cleanup.collect(false), cleanup.language(), [&](const FbCleanupPlan &plan) {
            *changed = cleanup.apply(plan);
            return *changed;
        });
    });
    const int status = resave.run();
    // Can be asked only after the run, when it is settled which of the two ways the book took.
    m_tookPage = resave.loadedPage();
    return status;
}
