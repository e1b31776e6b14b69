/*
 * Carries the clean-up between C++ and the script in the page. Paragraphs come in through begin()
 * and next(), which unpacks flat lists into blocks; a plan goes out flattened in FbCleanupData,
 * and apply() gets a record number back. The undo command keeps that number and asks the script to
 * swap the changed parts. Block numbers are places in the last collect, so a plan has to be
 * applied before another collect starts.
 */
#include "fbcleanuppage.h"

#include "fbcleanupengine.h"
#include "fbresources.h"
#include "fbtextpage.h"

#include <QDebug>
#include <QUndoCommand>
#include <QWebFrame>

namespace {

// A plan the page script made under the record's number: redo puts the changed copies
// in, undo the parts of the book as they were. The first redo finds it made.
class CleanupCmd : public QUndoCommand
{
public:
    CleanupCmd(FbTextPage *page, int record)
        : m_page(page)
        , m_record(record)
    { }

    void redo() override
    {
        // QUndoStack calls redo() as soon as a command is pushed, and apply() has changed the page
        // by then; swapping here as well would make the change twice.
        if (m_done) {
            m_done = false;
            return;
        }
        swap(true);
    }
    void undo() override { swap(false); }

private:
    void swap(bool forward)
    {
        if (!m_page)
            return;
        // The guard on window.fbCleanup turns a page without the script into a false result, which
        // is reported below, instead of a script error.
        const QString script
                = QStringLiteral("window.fbCleanup && fbCleanup.redo(%1, %2)")
                          .arg(m_record)
                          .arg(forward ? QStringLiteral("true") : QStringLiteral("false"));
        if (!m_page->mainFrame()->evaluateJavaScript(script).toBool())
            qWarning().noquote() << FbCleanupPage::tr(
                    "The cleaned-up text is no longer in the page.");
        emit m_page->contentsChanged();
    }

    QPointer<FbTextPage> m_page;
    int m_record;
    bool m_done = true;
};

QVariantList ints(const QVector<int> &values)
{
    QVariantList list;
    list.reserve(values.size());
    for (int value : values)
        list << value;
    return list;
}

} // namespace

FbCleanupData::FbCleanupData(const FbCleanupPlan &plan, QObject *parent)
    : QObject(parent)
{
    for (const FbCleanupPlan::Text &text : plan.texts)
        m_texts << text.block << text.node << text.text;
    // Joins vary in length, so each carries its paragraph count: block 7 with two separators
    // becomes 7, 3 and the two strings, and the reader takes count minus one strings before the
    // next join.
    for (const FbCleanupPlan::Join &join : plan.joins) {
        m_joins << join.block << join.separators.size() + 1;
        for (const QString &separator : join.separators)
            m_joins << separator;
    }
    m_removes = ints(plan.removes);
    m_breaks = ints(plan.breaks);
    for (const auto &heading : plan.headings)
        m_headings << heading.first << heading.second;
    for (const FbCleanupPlan::Wrap &wrap : plan.wraps)
        m_wraps << wrap.block << wrap.node << wrap.start << wrap.end;
}

FbCleanupPage::FbCleanupPage(FbTextPage *page, QObject *parent)
    : QObject(parent)
    , m_page(page)
{ }

QVariant FbCleanupPage::evaluate(const QString &script) const
{
    // With the page gone the result is an invalid QVariant, which callers convert to false, an
    // empty string or an empty list.
    return m_page ? m_page->mainFrame()->evaluateJavaScript(script) : QVariant();
}

bool FbCleanupPage::install()
{
    static const QString script = readScript(QStringLiteral("cleanup.js"));
    if (!evaluate(script).toBool()) {
        qWarning().noquote() << tr("The page cannot be cleaned up.");
        return false;
    }
    return true;
}

QString FbCleanupPage::language()
{
    if (!install())
        return QString();
    return evaluate(QStringLiteral("fbCleanup.language()")).toString();
}

QVector<FbCleanupBlock> FbCleanupPage::collect(Scope scope, bool description)
{
    QVector<FbCleanupBlock> blocks;
    if (begin(scope, description)) {
        // A lost page or script also makes next() return true, so the loop ends.
        while (!next(-1, &blocks)) { }
    }
    return blocks;
}

bool FbCleanupPage::begin(Scope scope, bool description)
{
    if (!install())
        return false;
    // Indexed by Scope, so the order must match the enum.
    static const char *const scopes[] = {"selection", "section", "book"};
    return evaluate(QStringLiteral("fbCleanup.begin('%1', %2)")
                            .arg(QLatin1String(scopes[scope]),
                                 description ? QStringLiteral("true") : QStringLiteral("false")))
            .isValid();
}

bool FbCleanupPage::next(int ms, QVector<FbCleanupBlock> *blocks)
{
    const QVariantList lists = evaluate(QStringLiteral("fbCleanup.next(%1)").arg(ms)).toList();
    // A page that lost the script (a new book) has nothing more to give.
    if (lists.size() != 6)
        return true;
    const int count = lists.at(4).toInt();
    const QString texts = lists.at(0).toString();
    // The parts are references into `texts`, so the joined string must stay in a named variable
    // while they are used; the lists below follow the same rule.
    const QVector<QStringRef> nodeTexts = texts.splitRef(QChar(0x0001));
    const QString nodeBlockList = lists.at(1).toString();
    const QVector<QStringRef> nodeBlocks = nodeBlockList.splitRef(QLatin1Char(','));
    const QString nodeFlagList = lists.at(2).toString();
    const QVector<QStringRef> nodeFlags = nodeFlagList.splitRef(QLatin1Char(','));
    const QString infoList = lists.at(3).toString();
    const QVector<QStringRef> info = infoList.splitRef(QLatin1Char(','), Qt::SkipEmptyParts);
    const int first = blocks->size();
    blocks->resize(first + info.size() / 4);
    for (int i = 0; i < info.size() / 4; ++i) {
        FbCleanupBlock &block = (*blocks)[first + i];
        block.kind = FbCleanupBlock::Kind(info.at(i * 4).toInt());
        block.parent = info.at(i * 4 + 1).toInt();
        block.body = info.at(i * 4 + 2).toInt();
        // One bit for each property: 41 is 32 + 8 + 1 and sets inSection, startsWithText and
        // adjacent.
        const int flags = info.at(i * 4 + 3).toInt();
        block.adjacent = flags & 1;
        block.first = flags & 2;
        block.last = flags & 4;
        block.startsWithText = flags & 8;
        block.endsWithText = flags & 16;
        block.inSection = flags & 32;
        block.notes = flags & 64;
        block.anchored = flags & 128;
    }
    // Splitting an empty string still gives one part, so only `count` tells no text nodes from a
    // single empty one. When the sizes disagree, the paragraphs stay without texts rather than get
    // wrong ones.
    if (count > 0 && nodeTexts.size() == count && nodeBlocks.size() == count
        && nodeFlags.size() == count) {
        for (int n = 0; n < count; ++n) {
            const int b = nodeBlocks.at(n).toInt();
            // Block numbers run through the whole collect, so `blocks` must be the same list in
            // every step: with 10 paragraphs held and 3 added, 10 to 12 are accepted.
            if (b < first || b >= blocks->size())
                continue;
            const int flags = nodeFlags.at(n).toInt();
            (*blocks)[b].nodes << nodeTexts.at(n).toString();
            (*blocks)[b].flags << ((flags & 1 ? FbCleanupBlock::Protected : 0)
                                   | (flags & 2 ? FbCleanupBlock::JoinedToPrevious : 0));
        }
    }
    return lists.at(5).toInt() != 0;
}

bool FbCleanupPage::show(int block)
{
    return install() && evaluate(QStringLiteral("fbCleanup.show(%1)").arg(block)).toBool();
}

bool FbCleanupPage::apply(const FbCleanupPlan &plan, const QString &name)
{
    if (!m_page || plan.isEmpty() || !install())
        return false;
    FbCleanupData data(plan);
    m_page->mainFrame()->addToJavaScriptWindowObject(QStringLiteral("fbCleanupData"), &data);
    bool ok = false;
    const int record = evaluate(QStringLiteral("fbCleanup.apply()")).toInt(&ok);
    // The object lives on this stack frame, so its name leaves the page before either return
    // destroys it.
    evaluate(QStringLiteral("delete window.fbCleanupData"));
    // An undefined result converts to 0, which would pass for a record number; `ok` tells them
    // apart.
    if (!ok || record < 0) {
        qWarning().noquote() << tr("The page did not take the cleaned-up text.");
        return false;
    }
    m_page->push(new CleanupCmd(m_page, record), name);
    // The skipped first redo emits nothing, so the change is announced here.
    emit m_page->contentsChanged();
    return true;
}
