/*
 * Asks for a title pattern and a start number and shows how the first titles of a run of sections
 * would change. run() is the way in: it settles the sections with targets(), shows the dialog and
 * hands the accepted values to FbTitleNumbers::apply(), which does the numbering. The dialog
 * itself only builds a preview. The pattern and the start are kept nowhere but in their input
 * fields, and a change in either one makes the preview anew.
 */
#include "fbrenumberdlg.h"

#include "fbtextedit.h"
#include "fbtextpage.h"
#include "fbtitlenumbers.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTextStream>
#include <QVBoxLayout>

namespace {

// How many sections the preview shows.
const int previewRows = 5;

// Reads one pattern from each line of the resource, leaving out blank lines and those starting
// with "#". If the resource cannot be opened the list is empty, and a pattern can still be typed
// because the box is editable.
QStringList presetPatterns()
{
    QStringList patterns;
    QFile file(QStringLiteral(":/fb2/title-patterns.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return patterns;
    QTextStream in(&file);
    // Set before the first read, since Qt 5 would otherwise decode the file with the codec of the
    // system's locale.
    in.setCodec("UTF-8");
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
            patterns << line;
    }
    return patterns;
}

} // namespace

FbRenumberDlg::FbRenumberDlg(const QList<QWebElement> &sections, QWidget *parent)
    : QDialog(parent)
    , m_sections(sections)
    , m_pattern(new QComboBox(this))
    , m_start(new QSpinBox(this))
    , m_preview(new QListWidget(this))
    , m_count(new QLabel(this))
{
    setWindowTitle(tr("Renumber Titles"));
    m_pattern->setObjectName(QStringLiteral("pattern"));
    m_pattern->setEditable(true);
    // Without this, pressing Enter in the field would add the typed text to the list of presets.
    m_pattern->setInsertPolicy(QComboBox::NoInsert);
    m_pattern->addItems(presetPatterns());
    m_pattern->setToolTip(
            tr("{n} stands for the number, {roman} and {ROMAN} for it in Roman numerals"));
    m_start->setObjectName(QStringLiteral("start"));
    m_start->setRange(0, 99999);
    m_start->setValue(1);
    m_preview->setObjectName(QStringLiteral("preview"));
    m_preview->setSelectionMode(QAbstractItemView::NoSelection);
    m_count->setText(tr("%n section(s) get numbered titles.", nullptr, m_sections.size()));

    auto *form = new QFormLayout;
    form->addRow(tr("&Pattern:"), m_pattern);
    form->addRow(QString(), new QLabel(tr("{n}: number; {roman}, {ROMAN}: Roman numerals"), this));
    form->addRow(tr("&Start at:"), m_start);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(new QLabel(tr("Preview:"), this));
    layout->addWidget(m_preview);
    layout->addWidget(m_count);
    layout->addWidget(buttons);

    connect(m_pattern, &QComboBox::editTextChanged, this, &FbRenumberDlg::updatePreview);
    connect(m_start, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &FbRenumberDlg::updatePreview);
    // A pattern of nothing but spaces counts as empty and cannot be accepted. The button box is
    // the connection's context, so the lambda is not called once the box is gone.
    connect(m_pattern, &QComboBox::editTextChanged, buttons, [this, buttons]() {
        buttons->button(QDialogButtonBox::Ok)->setEnabled(!pattern().trimmed().isEmpty());
    });
    // The fields were filled before their signals were connected, so the first preview has to be
    // asked for.
    updatePreview();
}

QString FbRenumberDlg::pattern() const
{
    return m_pattern->currentText();
}

int FbRenumberDlg::start() const
{
    return m_start->value();
}

// Read back from the list widget, so the closing "…" row is among the lines when there are more
// sections than the preview shows.
QStringList FbRenumberDlg::preview() const
{
    QStringList lines;
    for (int i = 0; i < m_preview->count(); ++i)
        lines << m_preview->item(i)->text();
    return lines;
}

void FbRenumberDlg::updatePreview()
{
    m_preview->clear();
    const int shown = qMin(previewRows, m_sections.size());
    for (int i = 0; i < shown; ++i) {
        const QWebElement &section = m_sections.at(i);
        const QString old = FbTitleNumbers::titleText(section);
        // The number follows the row: with a start of 3 the third row is formatted with 5, even if
        // a row before it is an empty section that shows no number.
        const QString now = FbTitleNumbers::canTitle(section)
                ? FbTitleNumbers::format(pattern(), start() + i)
                : tr("(empty section: no title)");
        // Both texts go into one arg() call, so a "%1" or "%2" inside an old title or the pattern
        // is not taken for a placeholder.
        m_preview->addItem(tr("%1 → %2").arg(old.isEmpty() ? tr("(no title)") : old, now));
    }
    // Six sections, for example, give five rows and this one; five sections give no such row.
    if (m_sections.size() > shown)
        m_preview->addItem(QStringLiteral("…"));
}

QList<QWebElement> FbRenumberDlg::targets(FbTextEdit *view, const QList<QWebElement> &selected)
{
    if (selected.size() >= 2)
        return selected;
    if (selected.size() == 1)
        return FbTitleNumbers::siblings(selected.first());
    return FbTitleNumbers::caretSiblings(view ? view->page() : nullptr);
}

void FbRenumberDlg::run(FbTextEdit *view, const QList<QWebElement> &selected)
{
    FbTextPage *page = view ? view->page() : nullptr;
    if (!page)
        return;
    const QList<QWebElement> sections = targets(view, selected);
    QString reason;
    if (sections.isEmpty()) {
        // There is nothing to number, so this call only serves to fill `reason` for the status
        // message.
        FbTitleNumbers::apply(page, sections, QString(), 1, &reason);
        emit page->status(reason);
        return;
    }
    FbRenumberDlg dialog(sections, view);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The values are read from the dialog's fields after it has closed, which works because the
    // dialog lives on the stack until the end of this method.
    if (!FbTitleNumbers::apply(page, sections, dialog.pattern(), dialog.start(), &reason))
        emit page->status(reason);
}
