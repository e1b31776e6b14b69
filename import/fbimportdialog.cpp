/*
 * Reads the source into memory once and runs an outline-only import on those bytes at each change
 * of a choice, so the preview comes from the same code as the import itself. The constructor loads
 * the file, decides whether it is a plain text, builds the widgets for that case and fills them
 * through refresh(). options() turns the state of the widgets into import options, for the preview
 * as for the caller. The pattern, encoding and sample widgets stay null for a structured document,
 * so code shared by both cases tests them first.
 */
#include "fbimportdialog.h"

#include "fbencodingguess.h"
#include "fbimporter.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Encodings plain texts come in, most likely first.
const char *const encodings[]
        = {"UTF-8",      "windows-1251", "KOI8-R",   "IBM866",   "windows-1252", "ISO-8859-1",
           "ISO-8859-5", "KOI8-U",       "UTF-16LE", "UTF-16BE", "windows-1250", "ISO-8859-2"};

} // namespace

FbImportDialog::FbImportDialog(const QString &fileName, QWidget *parent)
    : QDialog(parent)
    , m_fileName(fileName)
{
    setWindowTitle(tr("Import %1").arg(QFileInfo(fileName).fileName()));
    QFile file(fileName);
    if (!QFileInfo(fileName).isFile() || !file.open(QIODevice::ReadOnly)) {
        m_error = tr("Cannot read file %1: %2.").arg(fileName, file.errorString());
    } else if (file.size() > FbImporter::maxSourceSize) {
        m_error = tr("The file %1 is too large to import.").arg(fileName);
    } else {
        m_data = file.readAll();
        m_readable = true;
    }
    // For an unreadable file m_data is empty and the name alone decides: a locked notes.txt still
    // gets the widgets of a text.
    m_text = FbImporter::formatOf(fileName, m_data) == FbImporter::Text;
    // Has to come before refresh(), which uses the rule box, the tree, the summary and the timer
    // made here.
    build();
    if (m_readable)
        refresh();
}

void FbImportDialog::build()
{
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    layout->addLayout(form);
    m_rule = new QComboBox(this);
    if (m_text) {
        // The values go out through options() as the heading rule; "re:" is a prefix that the
        // typed pattern is appended to. The titles are only marked for translation here and
        // translated as the items are added.
        const struct
        {
            const char *value;
            const char *title;
        } rules[] = {{"auto", QT_TR_NOOP("Every kind of chapter heading")},
                     {"chapter", QT_TR_NOOP("A heading word with a number (Chapter 5)")},
                     {"roman", QT_TR_NOOP("Roman numerals alone on a line")},
                     {"numbers", QT_TR_NOOP("Numbers alone on a line")},
                     {"named", QT_TR_NOOP("Prologue, epilogue and the like")},
                     {"none", QT_TR_NOOP("No headings")},
                     {"re:", QT_TR_NOOP("A regular expression")}};
        for (const auto &rule : rules)
            m_rule->addItem(tr(rule.title), QLatin1String(rule.value));
        m_pattern = new QLineEdit(this);
        m_pattern->setPlaceholderText(tr("The pattern a whole heading line matches"));
        m_pattern->setEnabled(false);
        form->addRow(tr("&Headings:"), m_rule);
        form->addRow(tr("&Pattern:"), m_pattern);
        connect(m_pattern, &QLineEdit::textChanged, this, &FbImportDialog::scheduleRefresh);
        m_encoding = new QComboBox(this);
        const QString detected = FbEncodingGuess::detect(m_data);
        for (const char *name : encodings)
            m_encoding->addItem(QLatin1String(name));
        // setCurrentText() on a box that is not editable selects an existing item only, so a
        // detected name outside the list is added first.
        if (m_encoding->findText(detected) < 0)
            m_encoding->addItem(detected);
        m_encoding->setCurrentText(detected);
        form->addRow(tr("&Encoding:"), m_encoding);
        // Connected after the detected name is set: a signal during the setup would call refresh()
        // while m_tree and m_timer are still null.
        connect(m_encoding, &QComboBox::currentTextChanged, this, &FbImportDialog::refresh);
        m_sample = new QPlainTextEdit(this);
        m_sample->setReadOnly(true);
        m_sample->setMaximumHeight(120);
        layout->addWidget(m_sample);
    } else {
        // The item data is what FbImporter::run() parses: "3" keeps levels 1 to 3, "none" becomes
        // level 0 and the empty rule keeps every level.
        m_rule->addItem(tr("Headings of every level"), QString());
        for (int level = 1; level <= 6; ++level)
            m_rule->addItem(tr("Headings of levels 1 to %1").arg(level), QString::number(level));
        m_rule->addItem(tr("No sections"), QStringLiteral("none"));
        form->addRow(tr("&Sections from:"), m_rule);
    }
    // Connected once the items are in, since adding the first one changes the index. The pattern
    // counts for the "re:" rule alone, so its field is enabled just for that one.
    connect(m_rule, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] {
        if (m_pattern)
            m_pattern->setEnabled(m_rule->currentData().toString() == QLatin1String("re:"));
        refresh();
    });
    m_tree = new QTreeWidget(this);
    m_tree->setColumnCount(2);
    m_tree->setHeaderLabels({tr("Section"), tr("Paragraphs")});
    layout->addWidget(m_tree, 1);
    m_summary = new QLabel(this);
    m_summary->setWordWrap(true);
    layout->addWidget(m_summary);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("&Import"));
    buttons->button(QDialogButtonBox::Ok)->setEnabled(m_readable);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // refresh() returns early for an unreadable file, so this reason stays in view.
    if (!m_readable)
        m_summary->setText(m_error);
    // Typing a pattern runs the import once the typing pauses.
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(150);
    connect(m_timer, &QTimer::timeout, this, &FbImportDialog::refresh);
    resize(560, 520);
}

void FbImportDialog::scheduleRefresh()
{
    // Starting a running timer begins its 150 ms anew: three letters typed 100 ms apart give one
    // refresh, 150 ms after the last.
    m_timer->start();
}

FbImportOptions FbImportDialog::options() const
{
    FbImportOptions options;
    options.fileName = m_fileName;
    QString rule = m_rule->currentData().toString();
    // A typed ^Part \d+$ gives the rule "re:^Part \d+$".
    if (rule == QLatin1String("re:") && m_pattern)
        rule += m_pattern->text();
    options.headings = rule;
    if (m_encoding)
        options.encoding = m_encoding->currentText();
    return options;
}

void FbImportDialog::refresh()
{
    // A change of rule or encoding comes here directly; a pattern still waiting on the timer is
    // taken in by this run, and would otherwise cause a second, identical one.
    m_timer->stop();
    if (!m_readable)
        return;
    const FbImportOptions chosen = options();
    if (m_sample) {
        QString text;
        // The first 4096 bytes are enough for the sample and spare decoding the whole text twice.
        if (FbEncodingGuess::decode(m_data.left(4096), chosen.encoding, &text))
            m_sample->setPlainText(text);
    }
    // The import gets its own reference to the bytes, so m_data is still whole for the next
    // refresh.
    const FbImporter::Result result = FbImporter::importData(m_data, chosen, true);
    m_tree->clear();
    // The tree is already cleared, so a failed import shows the error with no sections of an
    // earlier choice beside it.
    if (!result.ok) {
        m_summary->setText(result.error);
        return;
    }
    // Holds the chain of nodes above the next item, with depths counted from 1. Cutting it to
    // depth - 1 entries leaves the parent last: after depths 1, 2 and 3, another item of depth 2
    // cuts the chain to one node and goes under the first.
    QVector<QTreeWidgetItem *> parents;
    for (const FbBookBuilder::OutlineItem &item : result.outline) {
        parents.resize(qMin(parents.size(), item.depth - 1));
        QTreeWidgetItem *node = parents.isEmpty() ? new QTreeWidgetItem(m_tree)
                                                  : new QTreeWidgetItem(parents.last());
        node->setText(0, item.title.isEmpty() ? tr("(untitled)") : item.title);
        node->setText(1, QString::number(item.paragraphs));
        while (parents.size() < item.depth - 1)
            parents.append(node);
        parents.append(node);
    }
    m_tree->expandAll();
    m_tree->resizeColumnToContents(0);
    QString summary = tr("Heading rule: %1.").arg(result.rule);
    if (!result.encoding.isEmpty())
        summary += QLatin1Char(' ') + tr("Encoding: %1.").arg(result.encoding);
    summary += QLatin1Char(' ') + tr("%n section(s).", nullptr, result.outline.size());
    m_summary->setText(summary);
}

QStringList FbImportDialog::outline() const
{
    QStringList lines;
    // A std::function because a lambda cannot call itself by name. An item one level down, titled
    // Notes with 4 paragraphs, gives "  Notes (4)".
    std::function<void(QTreeWidgetItem *, int)> walk = [&](QTreeWidgetItem *item, int depth) {
        lines << QString(depth * 2, QLatin1Char(' ')) + item->text(0) + QStringLiteral(" (")
                        + item->text(1) + QLatin1Char(')');
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), depth + 1);
    };
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        walk(m_tree->topLevelItem(i), 0);
    return lines;
}
