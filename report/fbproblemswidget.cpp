/*
 * Shows a session's findings as a tree on one tab and the book's statistics as a table on another,
 * and turns clicks on the tree into calls on the session. The widget keeps no findings of its own:
 * the tree views the session's model, and the slots read the model or the session's result afresh.
 * A new report comes in two steps whose order matters: before the model resets, the open groups
 * are noted by rule; once the session signals the update, they are opened again and the summary is
 * rewritten. The table is filled only while its tab is the current one.
 */
#include "fbproblemswidget.h"

#include "fbproblemsmodel.h"
#include "fbproblemssession.h"
#include "fbreportcatalogue.h"

#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QTableWidget>
#include <QTreeView>
#include <QVBoxLayout>

FbProblemsWidget::FbProblemsWidget(FbProblemsSession *session, QWidget *parent)
    : QTabWidget(parent)
    , m_session(session)
    , m_tree(new QTreeView(this))
    , m_summary(new QLabel(this))
    , m_statistics(new QTableWidget(this))
{
    auto problems = new QWidget(this);
    auto layout = new QVBoxLayout(problems);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_summary);
    layout->addWidget(m_tree);
    // setModel() does not make the view the owner of the model, so the model has to live for as
    // long as the tree shows it.
    m_tree->setModel(session->model());
    m_tree->setUniformRowHeights(true);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // The first column takes the spare width. A tree view's header stretches its last section by
    // default, which has to be turned off for the other columns to keep their own widths.
    m_tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_tree->header()->setStretchLastSection(false);
    addTab(problems, tr("Problems"));

    // Labels and figures are matched by position alone: updateStatistics() lists its nine values
    // in this same order, so a row added or moved here must be added or moved there too.
    const QStringList rows = {tr("Words"),
                              tr("Characters with spaces"),
                              tr("Characters without spaces"),
                              tr("Author's sheets"),
                              tr("Paragraphs"),
                              tr("Sections"),
                              tr("Pictures"),
                              tr("Picture bytes"),
                              tr("Notes")};
    m_statistics->setRowCount(rows.size());
    m_statistics->setColumnCount(3);
    m_statistics->setVerticalHeaderLabels(rows);
    m_statistics->setHorizontalHeaderLabels({tr("Book"), tr("Section"), tr("Selection")});
    m_statistics->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_statistics->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    addTab(m_statistics, tr("Statistics"));

    connect(m_tree, &QTreeView::doubleClicked, this, &FbProblemsWidget::activated);
    connect(m_tree, &QTreeView::activated, this, &FbProblemsWidget::activated);
    connect(m_tree, &QWidget::customContextMenuRequested, this, &FbProblemsWidget::contextMenu);
    // The reset throws away which rows are expanded, so this signal is the last moment at which
    // the open groups can still be read from the tree.
    connect(session->model(), &QAbstractItemModel::modelAboutToBeReset, this,
            &FbProblemsWidget::aboutToUpdate);
    connect(session, &FbProblemsSession::updated, this, &FbProblemsWidget::updated);
    connect(this, &QTabWidget::currentChanged, this, &FbProblemsWidget::updateStatistics);
    connect(session, &FbProblemsSession::words, this, [this] {
        if (currentWidget() == m_statistics)
            updateStatistics();
    });
    m_summary->setText(tr("The book is being looked at…"));
    // A report finished before the connections above were made has sent its signal already, so its
    // findings are shown by a direct call.
    if (!session->isRunning() && !session->model()->findings().isEmpty())
        updated();
}

QSize FbProblemsWidget::sizeHint() const
{
    return QSize(360, 240);
}

void FbProblemsWidget::activated(const QModelIndex &index)
{
    if (const FbReportFinding *finding = m_session->model()->finding(index))
        m_session->activate(*finding);
}

void FbProblemsWidget::contextMenu(const QPoint &pos)
{
    const QModelIndex index = m_tree->indexAt(pos);
    if (!index.isValid())
        return;
    FbProblemsModel *model = m_session->model();
    // Read from the index and not from the finding, so that a group's row, which has no finding,
    // still offers "Fix all of this kind".
    const QString rule = index.data(FbProblemsModel::RuleRole).toString();
    const FbReportFinding *finding = model->finding(index);
    // A copy, because menu.exec() runs an event loop in which a new report can replace the model's
    // findings and leave the pointer dangling. The lambdas below capture this copy by value.
    const FbReportFinding chosen = finding ? *finding : FbReportFinding();

    bool anyFix = false;
    QString fixKey;
    // One finding that can be fixed is enough to enable the entry for the whole rule, and its fix
    // key supplies the tooltip, so the search stops at the first.
    for (const FbReportFinding &f : model->findings()) {
        if (f.rule == rule && m_session->canFix(f)) {
            anyFix = true;
            fixKey = f.fix;
            break;
        }
    }
    QMenu menu(this);
    menu.setToolTipsVisible(true);
    if (finding) {
        QAction *go = menu.addAction(tr("Go to"));
        connect(go, &QAction::triggered, this, [this, chosen] { m_session->activate(chosen); });
        QAction *fix = menu.addAction(tr("Fix"));
        fix->setEnabled(m_session->canFix(chosen));
        if (!chosen.fix.isEmpty())
            fix->setToolTip(m_session->fixLabel(chosen));
        connect(fix, &QAction::triggered, this, [this, chosen] { m_session->fix(chosen); });
    }
    QAction *all = menu.addAction(tr("Fix all of this kind"));
    all->setEnabled(anyFix);
    if (!fixKey.isEmpty())
        all->setToolTip(FbReportCatalogue::instance().fixLabel(fixKey));
    connect(all, &QAction::triggered, this, [this, rule] {
        if (confirmFixAll(rule))
            m_session->fixAll(rule);
    });
    // The tree reports the position in its viewport's coordinates, so it is the viewport that maps
    // it to the screen. exec() returns after the chosen action's lambda has run, which is why the
    // menu can live on the stack.
    menu.exec(m_tree->viewport()->mapToGlobal(pos));
}

bool FbProblemsWidget::confirmFixAll(const QString &rule)
{
    // What takes text out of the book is listed before it goes.
    if (rule != QLatin1String("unreferenced-note"))
        return true;
    QStringList listed;
    int count = 0;
    for (const FbReportFinding &f : m_session->model()->findings()) {
        if (f.rule != rule || !m_session->canFix(f))
            continue;
        if (++count <= 15)
            listed.append(f.message);
    }
    // Counting goes on after the list has stopped at fifteen. With 20 notes that can be fixed,
    // count is 20 and listed holds 15 messages, so the last line reads "and 5 more"; with 15 or
    // fewer there is no such line.
    if (count > listed.size())
        listed.append(tr("and %1 more").arg(count - listed.size()));
    // Only Yes lets the removal go on; closing the box in another way counts as a refusal.
    return QMessageBox::question(this, tr("Remove notes"),
                                 tr("These notes, which no link leads to, will be removed "
                                    "(Undo brings them back):\n\n%1")
                                         .arg(listed.join(QLatin1Char('\n'))))
            == QMessageBox::Yes;
}

void FbProblemsWidget::aboutToUpdate()
{
    // The groups open before a new report stay open after it.
    m_expanded.clear();
    FbProblemsModel *model = m_session->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        // Groups are remembered by their rule and not by index, since an index is invalid after
        // the reset while updated() can look the rule up again.
        const QModelIndex group = model->index(row, 0);
        if (m_tree->isExpanded(group))
            m_expanded.append(group.data(FbProblemsModel::RuleRole).toString());
    }
}

void FbProblemsWidget::updated()
{
    FbProblemsModel *model = m_session->model();
    for (const QString &rule : qAsConst(m_expanded))
        m_tree->expand(model->groupIndex(rule));
    const FbReportResult &result = m_session->result();
    m_summary->setText(result.findings.isEmpty()
                               ? tr("No problems found.")
                               : tr("%1 errors, %2 warnings, %3 hints")
                                         .arg(result.count(FbReportFinding::Error))
                                         .arg(result.count(FbReportFinding::Warning))
                                         .arg(result.count(FbReportFinding::Hint)));
    updateStatistics();
}

// Called on a change of tab, on the session's words signal and after each new report. Leaving
// early while the table is hidden loses nothing, because showing its tab calls this again.
void FbProblemsWidget::updateStatistics()
{
    if (currentWidget() != m_statistics)
        return;
    const QLocale locale;
    // The order is that of the column headers: book, section, selection.
    const FbReportStatistics columns[]
            = {m_session->result().statistics, m_session->sectionStatistics(),
               m_session->selectionStatistics()};
    for (int column = 0; column < 3; ++column) {
        const FbReportStatistics &s = columns[column];
        // Picture bytes and notes are shown for the whole book alone; the other two columns get an
        // empty text in those rows.
        const QStringList values = {locale.toString(s.words),
                                    locale.toString(s.characters),
                                    locale.toString(s.charactersWithoutSpaces),
                                    locale.toString(s.sheets(), 'f', 2),
                                    locale.toString(s.paragraphs),
                                    locale.toString(s.sections),
                                    locale.toString(s.pictures),
                                    column == 0 ? locale.toString(s.pictureBytes) : QString(),
                                    column == 0 ? locale.toString(s.notes) : QString()};
        for (int row = 0; row < values.size(); ++row) {
            // The cells are empty until the first filling, which creates the items and hands them
            // to the table; later fillings change only their text.
            QTableWidgetItem *item = m_statistics->item(row, column);
            if (!item) {
                item = new QTableWidgetItem;
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                m_statistics->setItem(row, column, item);
            }
            item->setText(values.at(row));
        }
    }
}
