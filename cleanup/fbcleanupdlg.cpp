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
enum Kind { RuleRow, BlockEditRow, ChangeRow, FindingRow };

// No-break spaces are shown, as they would not be seen.
QString visible(QString text)
{
    return text.replace(QChar(0x00a0), QChar(0x2423)).replace(QChar(0x202f), QChar(0x2423));
}

// The text around a change with the change marked: "…before [old → new] after…".
QString marked(const QString &text, int start, int end, const QString &with)
{
    const int from = std::max(0, start - 25);
    const int to = std::min(int(text.size()), end + 25);
    return visible((from > 0 ? QStringLiteral("…") : QString()) + text.mid(from, start - from)
                   + QStringLiteral(" [") + text.mid(start, end - start) + QStringLiteral(" → ")
                   + with + QStringLiteral("] ") + text.mid(end, to - end)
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
    m_language->setCurrentIndex(std::max(0, m_language->findData(bookLanguage)));

    m_scope = new QComboBox(this);
    m_scope->addItem(tr("The selection"), FbCleanupPage::Selection);
    m_scope->addItem(tr("The current section"), FbCleanupPage::Section);
    m_scope->addItem(tr("The whole book"), FbCleanupPage::Book);
    m_description = new QCheckBox(tr("The annotation and history too"), this);
    m_pattern = new QLineEdit(this);
    m_pattern->setPlaceholderText(tr("A regular expression of your own, e.g. ^§ \\d+$"));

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
    form->addRow(tr("&Scope:"), scopeRow);
    form->addRow(tr("&Heading pattern:"), m_pattern);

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
    m_scope->setCurrentIndex(
            std::max(0, m_scope->findData(settings.value(QStringLiteral("scope"), 2).toInt())));
    m_description->setChecked(settings.value(QStringLiteral("description"), false).toBool());
    m_pattern->setText(settings.value(QStringLiteral("pattern")).toString());
    fillRules();
    const QStringList ticked = settings.value(QStringLiteral("rules")).toStringList();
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
    connect(m_language, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this] { fillRules(); });
    connect(m_changes, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *item) { showPlace(item); });
    connect(m_changes, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item) {
        // Unticking a rule unticks its rows; ticking it ticks them again.
        if (m_filling || item->data(0, KindRole).toInt() != RuleRow)
            return;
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
    QHash<QString, QTreeWidgetItem *> groups;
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
        const bool on = ticked.value(rule->id(), defaults.contains(rule->id()));
        item->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
        if (!rule->supports(engine.language())) {
            item->setDisabled(true);
            item->setToolTip(0, tr("Not known for this language"));
        }
    }
    m_rules->resizeColumnToContents(0);
}

QString FbCleanupDlg::chosenRules() const
{
    QStringList ids;
    for (int g = 0; g < m_rules->topLevelItemCount(); ++g) {
        QTreeWidgetItem *group = m_rules->topLevelItem(g);
        for (int r = 0; r < group->childCount(); ++r) {
            if (group->child(r)->checkState(0) == Qt::Checked && !group->child(r)->isDisabled())
                ids << group->child(r)->data(0, RuleRole).toString();
        }
    }
    return ids.join(QLatin1Char(','));
}

void FbCleanupDlg::find(bool wait)
{
    if (m_thread || !m_view)
        return;
    FbCleanupJob job;
    job.rules = chosenRules();
    job.language = m_language->currentData().toString();
    job.headingPattern = m_pattern->text();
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
    const QVector<FbCleanupBlock> blocks = m_page->collect(scope, m_description->isChecked());
    m_pending = std::make_shared<FbCleanupResult>();
    auto pending = m_pending;
    m_thread = QThread::create([job, blocks, pending] { *pending = job.run(blocks); });
    connect(m_thread, &QThread::finished, this, [this] {
        m_thread->deleteLater();
        m_thread = nullptr;
        m_result = *m_pending;
        m_pending.reset();
        showResult();
        updateButtons();
        emit found();
    });
    m_status->setText(tr("Finding…"));
    m_changes->clear();
    m_thread->start();
    updateButtons();
    if (wait) {
        m_thread->wait();
        QCoreApplication::sendPostedEvents(this);
    }
}

void FbCleanupDlg::showResult()
{
    m_filling = true;
    m_changes->clear();
    FbCleanupEngine engine;
    QHash<QString, QTreeWidgetItem *> rules;
    auto ruleItem = [&](const QString &id) {
        QTreeWidgetItem *item = rules.value(id);
        if (!item) {
            const FbCleanupRule *rule = engine.rule(id);
            item = new QTreeWidgetItem(m_changes, {rule ? rule->title() : id});
            item->setData(0, KindRole, RuleRow);
            item->setData(0, RuleRole, id);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(0, Qt::Checked);
            item->setFirstColumnSpanned(true);
            rules.insert(id, item);
        }
        return item;
    };
    auto place = [](int block) { return FbCleanupDlg::tr("¶ %1").arg(block + 1); };

    // Block edits; headings as the tree of the sections they make.
    QTreeWidgetItem *outer = nullptr;
    for (int e = 0; e < m_result.blockEdits.size(); ++e) {
        const FbCleanupBlockEdit &edit = m_result.blockEdits.at(e);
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
        QTreeWidgetItem *parent = ruleItem(edit.rule);
        if (edit.type == FbCleanupBlockEdit::Heading) {
            if (edit.level > 1 && outer)
                parent = outer;
        }
        auto item = new QTreeWidgetItem(parent, {QString(), what, place(edit.block)});
        item->setData(0, KindRole, BlockEditRow);
        item->setData(0, IndexRole, e);
        item->setData(0, BlockRole, edit.block);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Checked);
        if (edit.review)
            item->setForeground(1, Qt::darkRed);
        if (edit.type == FbCleanupBlockEdit::Heading) {
            if (edit.level == 1)
                outer = item;
            item->setExpanded(true);
        }
    }

    for (int u = 0; u < m_result.units.size(); ++u) {
        const FbCleanupUnit &unit = m_result.units.at(u);
        const QString &text = unit.text.original();
        for (int c = 0; c < unit.text.changes().size(); ++c) {
            const FbCleanupText::Change &change = unit.text.changes().at(c);
            // A join's own edits are part of its row.
            if (change.owner >= 0 && change.rules.size() == 1)
                continue;
            int first, last;
            unit.nodesOf(change.start, change.end, &first, &last);
            int node = first;
            while (node > 0 && unit.nodeBlock.at(node) < 0)
                --node;
            const int block = unit.nodeBlock.value(node);
            QString what = marked(text, change.start, change.end, change.text);
            auto item = new QTreeWidgetItem(
                    ruleItem(change.rules.first()),
                    {change.rules.mid(1).join(QStringLiteral(", ")), what, place(block)});
            item->setData(0, KindRole, ChangeRow);
            item->setData(0, IndexRole, u);
            item->setData(0, ChangeRole, c);
            item->setData(0, BlockRole, block);
            if (unit.crossing.value(c)) {
                // Left out: it would move an inline boundary.
                item->setText(1, tr("left out, runs across formatting: %1").arg(what));
                item->setDisabled(true);
            } else {
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setCheckState(0, Qt::Checked);
            }
        }
        for (const FbCleanupText::Finding &finding : unit.text.findings()) {
            auto item = new QTreeWidgetItem(
                    ruleItem(finding.rule),
                    {QString(), finding.note + QStringLiteral(" ") + visible(text.left(80)),
                     place(unit.blocks.value(0))});
            item->setData(0, KindRole, FindingRow);
            item->setData(0, BlockRole, unit.blocks.value(0));
            item->setForeground(1, Qt::darkRed);
        }
    }
    for (QTreeWidgetItem *item : qAsConst(rules)) {
        const QString id = item->data(0, RuleRole).toString();
        item->setText(0,
                      QStringLiteral("%1 (%2)").arg(item->text(0)).arg(m_result.counts.value(id)));
    }
    m_changes->resizeColumnToContents(0);
    m_filling = false;

    QStringList status;
    status << tr("%n change(s) found.", nullptr, m_result.changeCount());
    status += m_result.notes;
    m_status->setText(status.join(QLatin1Char('\n')));
}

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
    if (m_thread || m_result.changeCount() == 0)
        return 0;
    const FbCleanupPlan plan = m_result.plan(choice());
    if (plan.isEmpty()) {
        m_status->setText(tr("Nothing is ticked."));
        return 0;
    }
    if (!m_page->apply(plan, tr("Clean Up"))) {
        m_status->setText(tr("The changes could not be made: the book changed since Find. "
                             "Find again."));
        return 0;
    }
    m_result = FbCleanupResult();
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
    settings.setValue(QStringLiteral("rules"),
                      chosenRules().split(QLatin1Char(','), Qt::SkipEmptyParts));
    settings.setValue(QStringLiteral("scope"), m_scope->currentData().toInt());
    settings.setValue(QStringLiteral("description"), m_description->isChecked());
    settings.setValue(QStringLiteral("pattern"), m_pattern->text());
}

void FbCleanupDlg::updateButtons()
{
    m_findButton->setEnabled(!m_thread);
    m_applyButton->setEnabled(!m_thread && m_result.changeCount() > 0);
}
