/*
 * Lets the user choose clean-up rules, lists the changes they would make to the book and applies
 * the ticked ones. find() takes a snapshot of the options, collectStep() gathers the paragraphs
 * from the page in slices on the dialog's thread, and a worker thread runs the rules over them.
 * Its finished signal brings the result back to the dialog's thread, where showResult() makes one
 * row per rule and fillRule() adds the rows below when a rule is opened. apply() turns the ticks
 * into a plan for the page. While m_collecting or m_thread is set, neither a search nor an apply
 * starts.
 */
#include "fbcleanupdlg.h"

#include "fbcleanupjob.h"
#include "fbcleanuppage.h"
#include "fbtextedit.h"
#include "fbtextpage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

enum Role {
    KindRole = Qt::UserRole, // what a row of the changes is
    IndexRole, // the block edit, or the unit of a change
    ChangeRole, // the change in its unit
    BlockRole, // the paragraph to show
    RuleRole // the rule's id
};
// RuleRow is 0, which is also what toInt() gives for an item without a KindRole, so the rows below
// a rule need their KindRole set before a handler sees them.
enum Kind { RuleRow, BlockEditRow, ChangeRow, FindingRow };

// No-break spaces are shown, as they would not be seen.
QString visible(QString text)
{
    return text.replace(QChar(0x00a0), QChar(0x2423)).replace(QChar(0x202f), QChar(0x2423));
}

// The text around a change with the change marked: "…before [old → new] after…";
// inside the brackets spaces show as "·", so that a space taken out is seen.
QString marked(const QString &text, int start, int end, const QString &with)
{
    // At most 25 characters of context on either side, with an ellipsis only where text was cut: a
    // change at 40 to 42 in 100 characters shows from 15 to 67, with both ellipses.
    const int from = std::max(0, start - 25);
    const int to = std::min(int(text.size()), end + 25);
    auto shown
            = [](QString part) { return visible(part).replace(QLatin1Char(' '), QChar(0x00b7)); };
    return visible((from > 0 ? QStringLiteral("…") : QString()) + text.mid(from, start - from))
            + QStringLiteral(" [") + shown(text.mid(start, end - start)) + QStringLiteral(" → ")
            + shown(with) + QStringLiteral("] ")
            + visible(text.mid(end, to - end)
                      + (to < text.size() ? QStringLiteral("…") : QString()));
}

QString groupTitle(const QString &group)
{
    if (group == QLatin1String("typography"))
        return FbCleanupDlg::tr("Typography");
    if (group == QLatin1String("ocr"))
        return FbCleanupDlg::tr("OCR repairs");
    if (group == QLatin1String("structure"))
        return FbCleanupDlg::tr("Structure");
    return FbCleanupDlg::tr("Spaces");
}

} // namespace

FbCleanupDlg::FbCleanupDlg(FbTextEdit *view)
    : QDialog(view)
    , m_view(view)
    , m_page(new FbCleanupPage(view->page(), this))
{
    setWindowTitle(tr("Clean Up"));
    resize(900, 600);

    m_language = new QComboBox(this);
    const QString bookLanguage = FbCleanupRule::baseLanguage(m_page->language());
    QStringList codes{"ru", "uk", "be", "en", "de", "fr"};
    if (!bookLanguage.isEmpty() && !codes.contains(bookLanguage))
        codes << bookLanguage;
    for (const QString &code : codes)
        m_language->addItem(QStringLiteral("%1 (%2)").arg(QLocale(code).nativeLanguageName(), code),
                            code);
    m_language->addItem(tr("None: language-neutral rules only"), QString());
    // findData() gives -1 when nothing matches, and the first entry is then taken. An empty book
    // language matches the entry without a code, added last.
    m_language->setCurrentIndex(std::max(0, m_language->findData(bookLanguage)));

    m_scope = new QComboBox(this);
    m_scope->addItem(tr("The selection"), FbCleanupPage::Selection);
    m_scope->addItem(tr("The current section"), FbCleanupPage::Section);
    m_scope->addItem(tr("The whole book"), FbCleanupPage::Book);
    m_description = new QCheckBox(tr("The annotation and history too"), this);
    m_pattern = new QLineEdit(this);
    m_pattern->setPlaceholderText(tr("A regular expression of your own, e.g. ^§ \\d+$"));
    m_emphasis = new QCheckBox(tr("Letter-spaced words made whole go into &emphasis"), this);

    m_rules = new QTreeWidget(this);
    m_rules->setHeaderLabels({tr("Rule"), tr("Example")});
    m_rules->setRootIsDecorated(true);
    m_changes = new QTreeWidget(this);
    m_changes->setHeaderLabels({tr("Rule"), tr("Change"), tr("Place")});
    m_changes->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_status = new QLabel(this);
    m_status->setWordWrap(true);

    auto form = new QFormLayout;
    form->addRow(tr("&Language:"), m_language);
    auto scopeRow = new QHBoxLayout;
    scopeRow->addWidget(m_scope);
    scopeRow->addWidget(m_description);
    auto scopeLabel = new QLabel(tr("&Scope:"), this);
    scopeLabel->setBuddy(m_scope);
    form->addRow(scopeLabel, scopeRow);
    form->addRow(tr("&Heading pattern:"), m_pattern);
    form->addRow(QString(), m_emphasis);

    auto splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(m_rules);
    splitter->addWidget(m_changes);

    auto buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    m_findButton = buttons->addButton(tr("&Find"), QDialogButtonBox::ActionRole);
    m_applyButton = buttons->addButton(tr("&Apply"), QDialogButtonBox::ApplyRole);
    m_findButton->setDefault(true);

    auto layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(splitter, 1);
    layout->addWidget(m_status);
    layout->addWidget(buttons);

    QSettings settings;
    settings.beginGroup(QStringLiteral("cleanup"));
    // A stored scope that matches no entry falls back to the first one, the selection.
    m_scope->setCurrentIndex(
            std::max(0, m_scope->findData(settings.value(QStringLiteral("scope"), 2).toInt())));
    m_description->setChecked(settings.value(QStringLiteral("description"), false).toBool());
    m_pattern->setText(settings.value(QStringLiteral("pattern")).toString());
    m_emphasis->setChecked(settings.value(QStringLiteral("emphasis"), false).toBool());
    fillRules();
    const QStringList ticked = settings.value(QStringLiteral("rules")).toStringList();
    // A missing key means that nothing was saved yet and the defaults stay. A saved empty list is
    // different: it unticks every rule.
    if (settings.contains(QStringLiteral("rules"))) {
        for (int g = 0; g < m_rules->topLevelItemCount(); ++g) {
            QTreeWidgetItem *group = m_rules->topLevelItem(g);
            for (int r = 0; r < group->childCount(); ++r) {
                QTreeWidgetItem *rule = group->child(r);
                rule->setCheckState(0,
                                    ticked.contains(rule->data(0, RuleRole).toString())
                                            ? Qt::Checked
                                            : Qt::Unchecked);
            }
        }
    }

    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_findButton, &QPushButton::clicked, this, [this] { find(); });
    connect(m_applyButton, &QPushButton::clicked, this, [this] { apply(); });
    // Connected only now: the entries added and the index set above would otherwise have called
    // fillRules() before the rule tree existed.
    connect(m_language, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this] { fillRules(); });
    connect(m_changes, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *item) {
        if (item->data(0, KindRole).toInt() == RuleRow)
            fillRule(item);
    });
    connect(m_changes, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *item) { showPlace(item); });
    connect(m_changes, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item) {
        // Unticking a rule unticks its rows; ticking it ticks them again.
        if (m_filling || item->data(0, KindRole).toInt() != RuleRow)
            return;
        // setCheckState() below emits itemChanged again for each row it changes; the flag makes
        // those calls return at once. Rows not listed yet need nothing here, as fillRule() gives
        // them the rule's state.
        m_filling = true;
        for (int i = 0; i < item->childCount(); ++i) {
            QTreeWidgetItem *child = item->child(i);
            if (child->flags() & Qt::ItemIsUserCheckable)
                child->setCheckState(0, item->checkState(0));
        }
        m_filling = false;
    });
    updateButtons();
}

FbCleanupDlg::~FbCleanupDlg()
{
    // The worker writes into the dialog's result: it ends before the dialog does.
    if (m_thread)
        m_thread->wait();
    // Keeps options changed without an Apply. The widgets it reads still exist, as child widgets
    // are deleted by the base class after this body.
    saveSettings();
}

QString FbCleanupDlg::run(FbTextEdit *view)
{
    if (!view || !view->page())
        return QString();
    FbCleanupDlg dialog(view);
    dialog.exec();
    return QString();
}

void FbCleanupDlg::fillRules()
{
    // Keeps what was ticked across a change of language.
    QHash<QString, bool> ticked;
    // Read before the tree is cleared, by rule id; the map is empty on the first call, and the
    // defaults then decide.
    for (int g = 0; g < m_rules->topLevelItemCount(); ++g) {
        QTreeWidgetItem *group = m_rules->topLevelItem(g);
        for (int r = 0; r < group->childCount(); ++r)
            ticked.insert(group->child(r)->data(0, RuleRole).toString(),
                          group->child(r)->checkState(0) == Qt::Checked);
    }
    m_rules->clear();
    FbCleanupEngine engine;
    engine.setLanguage(m_language->currentData().toString());
    const QStringList defaults = [&] {
        engine.select(FbCleanupEngine::defaultRules());
        return engine.selected();
    }();
    // The groups in the order a book maker thinks of them.
    QHash<QString, QTreeWidgetItem *> groups;
    for (const char *group : {"typography", "spaces", "ocr", "structure"}) {
        const QString title = groupTitle(QLatin1String(group));
        auto item = new QTreeWidgetItem(m_rules, {title});
        item->setFirstColumnSpanned(true);
        item->setExpanded(true);
        groups.insert(title, item);
    }
    for (const auto &rule : engine.rules()) {
        const QString title = groupTitle(rule->group());
        QTreeWidgetItem *group = groups.value(title);
        if (!group) {
            group = new QTreeWidgetItem(m_rules, {title});
            group->setFirstColumnSpanned(true);
            group->setExpanded(true);
            groups.insert(title, group);
        }
        auto item = new QTreeWidgetItem(group, {rule->title(), rule->example()});
        item->setData(0, RuleRole, rule->id());
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // A tick from before the language change wins over the default; the default is used for a
        // rule that was not in the tree.
        const bool on = ticked.value(rule->id(), defaults.contains(rule->id()));
        item->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
        // Greyed out but with its tick kept: chosenRules() leaves it out of a search and puts it
        // in the saved settings.
        if (!rule->supports(engine.language())) {
            item->setDisabled(true);
            item->setToolTip(0, tr("Not known for this language"));
        }
    }
    m_rules->resizeColumnToContents(0);
}

// Joins the ids of the ticked rules with commas, in tree order. Without withDisabled the rules
// greyed out for the language are dropped, as a search needs; saveSettings() passes true. The
// result is empty when nothing is ticked.
QString FbCleanupDlg::chosenRules(bool withDisabled) const
{
    QStringList ids;
    for (int g = 0; g < m_rules->topLevelItemCount(); ++g) {
        QTreeWidgetItem *group = m_rules->topLevelItem(g);
        for (int r = 0; r < group->childCount(); ++r) {
            if (group->child(r)->checkState(0) == Qt::Checked
                && (withDisabled || !group->child(r)->isDisabled()))
                ids << group->child(r)->data(0, RuleRole).toString();
        }
    }
    return ids.join(QLatin1Char(','));
}

void FbCleanupDlg::find(bool wait)
{
    if (m_thread || m_collecting || !m_view)
        return;
    // The job copies the options now, so changing a tick, the language or the pattern while the
    // paragraphs are gathered has no effect on this search.
    FbCleanupJob job;
    job.rules = chosenRules();
    job.language = m_language->currentData().toString();
    job.headingPattern = m_pattern->text();
    job.emphasis = m_emphasis->isChecked();
    QString error;
    if (job.rules.isEmpty()) {
        m_status->setText(tr("No rule is ticked."));
        return;
    }
    if (!job.check(&error)) {
        m_status->setText(error);
        return;
    }
    const auto scope = FbCleanupPage::Scope(m_scope->currentData().toInt());
    m_collecting = true;
    m_blocks.clear();
    m_status->setText(tr("Finding…"));
    m_changes->clear();
    updateButtons();
    if (!m_page->begin(scope, m_description->isChecked())) {
        m_collecting = false;
        m_status->setText(tr("The page cannot be cleaned up."));
        updateButtons();
        return;
    }
    m_job = job;
    collectStep(wait);
}

void FbCleanupDlg::collectStep(bool wait)
{
    // The paragraphs come from the page in steps short enough for the window to stay
    // responsive; then the rules run on a worker.
    while (!m_page->next(wait ? -1 : 10, &m_blocks)) {
        if (!wait) {
            // A zero timer lets waiting window events run before the next slice. With the dialog
            // as context object the call is dropped if the dialog is gone.
            QTimer::singleShot(0, this, [this] { collectStep(false); });
            return;
        }
    }
    m_collecting = false;
    // The worker writes into an object of its own, held by both sides, and m_result is replaced
    // only on the dialog's thread; the rows can therefore read m_result without a lock.
    m_pending = std::make_shared<FbCleanupResult>();
    auto pending = m_pending;
    const FbCleanupJob job = m_job;
    const QVector<FbCleanupBlock> blocks = std::move(m_blocks);
    m_blocks.clear();
    m_thread = QThread::create([job, blocks, pending] { *pending = job.run(blocks); });
    // The signal comes from the worker thread; with the dialog as context the handler is queued to
    // the dialog's thread, where widgets may be touched. m_thread is set to null before
    // updateButtons(), which would otherwise see a running search.
    connect(m_thread, &QThread::finished, this, [this] {
        m_thread->deleteLater();
        m_thread = nullptr;
        m_result = *m_pending;
        m_pending.reset();
        showResult();
        updateButtons();
        emit found();
    });
    m_thread->start();
    updateButtons();
    if (wait) {
        // No event loop runs here, so the queued finished handler would stay in the queue. Sending
        // the dialog's posted events calls it now, and the result is shown before find(true)
        // returns.
        m_thread->wait();
        QCoreApplication::sendPostedEvents(this);
    }
}

void FbCleanupDlg::showResult()
{
    // One row per rule with its count; a rule's changes are listed when it is opened,
    // so that a book of a hundred thousand changes is listed at once.
    m_filling = true;
    m_changes->clear();
    m_rows.clear();
    // m_rows maps a rule id to its rows. In a Row the index is the block edit or the unit; the
    // last number is the change or finding in that unit, -1 for a block edit.
    for (int e = 0; e < m_result.blockEdits.size(); ++e)
        m_rows[m_result.blockEdits.at(e).rule] << Row{BlockEditRow, e, -1};
    for (int u = 0; u < m_result.units.size(); ++u) {
        const FbCleanupUnit &unit = m_result.units.at(u);
        for (int c = 0; c < unit.text.changes().size(); ++c) {
            const FbCleanupText::Change &change = unit.text.changes().at(c);
            // A join's own edits are part of its row.
            if (change.owner >= 0 && change.rules.size() == 1)
                continue;
            // A change several rules made is listed once, under the first of them; fillRule()
            // names the others in the first column. An owned change gets here only when a second
            // rule had a part in it.
            m_rows[change.rules.first()] << Row{ChangeRow, u, c};
        }
        for (int f = 0; f < unit.text.findings().size(); ++f)
            m_rows[unit.text.findings().at(f).rule] << Row{FindingRow, u, f};
    }
    FbCleanupEngine engine;
    for (const auto &rule : engine.rules()) {
        if (!m_rows.contains(rule->id()))
            continue;
        auto item = new QTreeWidgetItem(m_changes,
                                        {QStringLiteral("%1 (%2)")
                                                 .arg(rule->title())
                                                 .arg(m_result.counts.value(rule->id()))});
        item->setData(0, KindRole, RuleRow);
        item->setData(0, RuleRole, rule->id());
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Checked);
        item->setFirstColumnSpanned(true);
        // The row has no children yet, so without this it would show no arrow to open it with, and
        // its changes could not be reached that way.
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    m_changes->resizeColumnToContents(0);
    m_filling = false;

    QStringList status;
    status << tr("%n change(s) found.", nullptr, m_result.changeCount());
    status += m_result.notes;
    m_status->setText(status.join(QLatin1Char('\n')));
}

void FbCleanupDlg::fillRule(QTreeWidgetItem *ruleItem)
{
    const QString id = ruleItem->data(0, RuleRole).toString();
    // Rows are made once: opening the rule a second time keeps them with their ticks.
    if (ruleItem->childCount() > 0 || !m_rows.contains(id))
        return;
    m_filling = true;
    const Qt::CheckState state = ruleItem->checkState(0);
    // Blocks count from 0, the user sees them from 1: block 0 is ¶ 1.
    auto place = [](int block) { return FbCleanupDlg::tr("¶ %1").arg(block + 1); };
    // Headings as the tree of the sections they make.
    QTreeWidgetItem *outer = nullptr;
    QList<QTreeWidgetItem *> items;
    for (const Row &row : m_rows.value(id)) {
        QTreeWidgetItem *item = nullptr;
        if (row.kind == BlockEditRow) {
            const FbCleanupBlockEdit &edit = m_result.blockEdits.at(row.index);
            const QString text = visible(m_result.blocks.value(edit.block).text().left(80));
            QString what;
            switch (edit.type) {
            case FbCleanupBlockEdit::Remove:
                what = tr("empty line removed");
                break;
            case FbCleanupBlockEdit::SceneBreak:
                what = tr("%1 → subtitle * * *").arg(text);
                break;
            case FbCleanupBlockEdit::Join: {
                const QString next = visible(m_result.blocks.value(edit.block + 1).text().left(40));
                what = tr("…%1 ¶ %2… → joined (%n paragraphs)", nullptr, edit.count)
                               .arg(text.right(40), next);
                if (edit.review)
                    what += tr("; hyphen kept, please check: %1").arg(edit.breaks.value(0).word);
                break;
            }
            case FbCleanupBlockEdit::Heading:
                what = tr("section «%1»").arg(text);
                break;
            }
            // outer is the last heading of level 1, and deeper ones hang directly under it: levels
            // 1, 2, 3, 1, 2 make one row with two children and one row with one. A deeper heading
            // before the first level 1 stays under the rule.
            QTreeWidgetItem *parent = ruleItem;
            if (edit.type == FbCleanupBlockEdit::Heading && edit.level > 1 && outer)
                parent = outer;
            // Top rows are made without a parent and added together at the end, which spares the
            // tree an update for each of many thousand rows.
            item = new QTreeWidgetItem(parent == ruleItem ? nullptr : parent,
                                       {QString(), what, place(edit.block)});
            item->setData(0, BlockRole, edit.block);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(0, state);
            if (edit.review)
                item->setForeground(1, Qt::darkRed);
            if (edit.type == FbCleanupBlockEdit::Heading && edit.level == 1)
                outer = item;
            // A nested heading already belongs to outer and must not go into items as well; its
            // roles are set here because continue skips the common code below.
            if (parent != ruleItem) {
                item->setData(0, KindRole, row.kind);
                item->setData(0, IndexRole, row.index);
                continue;
            }
        } else {
            const FbCleanupUnit &unit = m_result.units.at(row.index);
            const QString &text = unit.text.original();
            if (row.kind == ChangeRow) {
                const FbCleanupText::Change &change = unit.text.changes().at(row.change);
                int first, last;
                unit.nodesOf(change.start, change.end, &first, &last);
                // A node with a negative nodeBlock belongs to no paragraph, so the place is taken
                // from the nearest node before it that has one: with nodeBlock 4, -1, 5 a change
                // in the middle node shows ¶ 5.
                int node = first;
                while (node > 0 && unit.nodeBlock.at(node) < 0)
                    --node;
                const int block = unit.nodeBlock.value(node);
                const QString what = marked(text, change.start, change.end, change.text);
                item = new QTreeWidgetItem(
                        {change.rules.mid(1).join(QStringLiteral(", ")), what, place(block)});
                item->setData(0, BlockRole, block);
                if (unit.crossing.value(row.change)) {
                    // Left out: it would move an inline boundary.
                    item->setText(1, tr("left out, runs across formatting: %1").arg(what));
                    item->setDisabled(true);
                } else {
                    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                    item->setCheckState(0, state);
                }
            } else {
                // A finding is a remark without a change: choice() passes over it, and its place
                // is the first paragraph of the unit.
                const FbCleanupText::Finding &finding = unit.text.findings().at(row.change);
                item = new QTreeWidgetItem(
                        {QString(), finding.note + QLatin1Char(' ') + visible(text.left(80)),
                         place(unit.blocks.value(0))});
                item->setData(0, BlockRole, unit.blocks.value(0));
                item->setForeground(1, Qt::darkRed);
            }
        }
        item->setData(0, KindRole, row.kind);
        item->setData(0, IndexRole, row.index);
        item->setData(0, ChangeRole, row.change);
        items << item;
    }
    ruleItem->addChildren(items);
    m_changes->resizeColumnToContents(0);
    // setExpanded() has an effect only on items already in a tree, so it has to follow
    // addChildren().
    for (QTreeWidgetItem *item : qAsConst(items)) {
        if (item->childCount() > 0)
            item->setExpanded(true);
    }
    m_filling = false;
}

// Walks the rows and collects what is unticked rather than what is ticked, so rules that were
// never opened need no rows: a ticked one adds nothing to the choice, an unticked one adds its id
// to offRules. A nested heading is judged by its own tick, not its parent's.
FbCleanupChoice FbCleanupDlg::choice() const
{
    FbCleanupChoice result;
    std::function<void(QTreeWidgetItem *)> visit = [&](QTreeWidgetItem *item) {
        const bool off
                = (item->flags() & Qt::ItemIsUserCheckable) && item->checkState(0) != Qt::Checked;
        switch (item->data(0, KindRole).toInt()) {
        case RuleRow:
            if (off)
                result.offRules.insert(item->data(0, RuleRole).toString());
            break;
        case BlockEditRow:
            if (off)
                result.offBlockEdits.insert(item->data(0, IndexRole).toInt());
            break;
        case ChangeRow:
            if (off)
                result.offChanges.insert(qMakePair(item->data(0, IndexRole).toInt(),
                                                   item->data(0, ChangeRole).toInt()));
            break;
        default:
            break;
        }
        for (int i = 0; i < item->childCount(); ++i)
            visit(item->child(i));
    };
    for (int i = 0; i < m_changes->topLevelItemCount(); ++i)
        visit(m_changes->topLevelItem(i));
    return result;
}

int FbCleanupDlg::apply()
{
    if (m_thread || m_collecting || m_result.changeCount() == 0)
        return 0;
    const FbCleanupPlan plan = m_result.plan(choice());
    if (plan.isEmpty()) {
        m_status->setText(tr("Nothing is ticked."));
        return 0;
    }
    // The page refuses a plan when the book is no longer as it was at Find; the list and the
    // result are then left as they are, and nothing is counted as made.
    if (!m_page->apply(plan, tr("Clean Up"))) {
        m_status->setText(tr("The changes could not be made: the book changed since Find. "
                             "Find again."));
        return 0;
    }
    // The result describes the text before the change, so it is dropped: changeCount() is then 0,
    // which keeps Apply off until the next Find and stops the same plan from being made twice.
    m_result = FbCleanupResult();
    m_rows.clear();
    m_changes->clear();
    m_status->setText(
            tr("%n change(s) made as one step; Undo takes them back.", nullptr, plan.changes));
    updateButtons();
    saveSettings();
    return plan.changes;
}

void FbCleanupDlg::showPlace(QTreeWidgetItem *item)
{
    if (!item || item->data(0, KindRole).toInt() == RuleRow)
        return;
    m_page->show(item->data(0, BlockRole).toInt());
}

void FbCleanupDlg::saveSettings() const
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("cleanup"));
    // Rules the language leaves out keep their tick for books in other languages.
    settings.setValue(QStringLiteral("rules"),
                      chosenRules(true).split(QLatin1Char(','), Qt::SkipEmptyParts));
    settings.setValue(QStringLiteral("scope"), m_scope->currentData().toInt());
    settings.setValue(QStringLiteral("description"), m_description->isChecked());
    settings.setValue(QStringLiteral("pattern"), m_pattern->text());
    settings.setValue(QStringLiteral("emphasis"), m_emphasis->isChecked());
}

void FbCleanupDlg::updateButtons()
{
    // The search is busy first through m_collecting, then through m_thread; collectStep() sets the
    // thread before it calls here, so the buttons do not come on in between.
    const bool busy = m_thread || m_collecting;
    m_findButton->setEnabled(!busy);
    m_applyButton->setEnabled(!busy && m_result.changeCount() > 0);
}
