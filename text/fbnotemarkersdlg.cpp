/*
 * Shows the plain-text markers and notes found in a book as a checkable list and turns the ticked
 * pairs into real notes. The constructor collects the paragraphs, runs the finder over their
 * markup and fills the list; accept() hands the same paragraphs, the findings and the ticks to
 * FbNotes::makeFromMarkers(). The findings are indexes and offsets into those paragraphs, so the
 * page must stay unchanged from construction until accept().
 */
#include "fbnotemarkersdlg.h"

#include "fbnotes.h"
#include "fbtextedit.h"
#include "fbtextpage.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextDocumentFragment>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Parsing the piece as HTML drops tags and resolves entities, and simplified() folds all white
// space, so the result fits one line. Spaces at the ends are lost too, which is why context() adds
// its own.
QString plain(const QString &markup)
{
    return QTextDocumentFragment::fromHtml(markup).toPlainText().simplified();
}

} // namespace

FbNoteMarkersDlg::FbNoteMarkersDlg(FbTextEdit *view)
    : QDialog(view), m_view(view), m_list(new QTreeWidget(this)), m_unpaired(new QLabel(this))
{
    setWindowTitle(tr("Make Notes from Markers"));
    m_paragraphs = FbNotes::markerParagraphs(view->page());
    QVector<FbNoteMarkers::Paragraph> paragraphs;
    // Paragraphs come in document order: those of one section stand together.
    QWebElement section;
    // The number rises whenever the parent differs from the previous paragraph's, so parents A, A,
    // B give 0, 0, 1. Starting at -1 makes the first section 0.
    int number = -1;
    for (const FbTextElement &p : qAsConst(m_paragraphs)) {
        FbNoteMarkers::Paragraph paragraph;
        paragraph.markup = p.toInnerXml();
        if (p.parent() != section) {
            section = p.parent();
            ++number;
        }
        paragraph.section = number;
        // Appended for each element without skipping, so that an index means the same paragraph
        // here and in m_paragraphs.
        paragraphs.append(paragraph);
    }
    m_found.find(paragraphs);

    auto *layout = new QVBoxLayout(this);
    m_list->setHeaderLabels({ tr("Marker"), tr("In the text"), tr("Note") });
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    for (int i = 0; i < m_found.pairs().size(); ++i) {
        const FbNoteMarkers::Pair &pair = m_found.pairs().at(i);
        const QString markup = paragraphs.at(pair.marker.paragraph).markup;
        const FbNoteMarkers::Note &note = m_found.notes().at(pair.note);
        auto *item = new QTreeWidgetItem(m_list);
        item->setText(0, plain(markup.mid(pair.marker.offset, pair.marker.length)));
        item->setText(1, context(markup, pair.marker.offset, pair.marker.length));
        // The text from note.prefix on leaves the marker out; the cut to 80 characters comes after
        // the tags are gone, so it cannot split one.
        item->setText(2, plain(paragraphs.at(note.paragraph).markup.mid(note.prefix)).left(80));
        item->setCheckState(0, Qt::Checked);
        // The row carries its pair's index, which ticked() reads back instead of relying on the
        // row number.
        item->setData(0, Qt::UserRole, i);
    }
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(new QLabel(tr("%n pairs of a marker and its note found:", nullptr,
                                    m_found.pairs().size()),
                                 this));
    layout->addWidget(m_list);
    QStringList lonely;
    for (const FbNoteMarkers::Marker &marker : m_found.unpairedMarkers()) {
        lonely.append(tr("marker %1: %2")
                              .arg(plain(paragraphs.at(marker.paragraph)
                                                 .markup.mid(marker.offset, marker.length)),
                                   context(paragraphs.at(marker.paragraph).markup, marker.offset,
                                           marker.length)));
    }
    for (int n : m_found.unpairedNotes()) {
        const FbNoteMarkers::Note &note = m_found.notes().at(n);
        lonely.append(tr("note %1 without a marker: %2")
                              .arg(note.key, plain(paragraphs.at(note.paragraph).markup).left(60)));
    }
    m_unpaired->setWordWrap(true);
    m_unpaired->setText(lonely.isEmpty() ? tr("Every marker has its note.")
                                         : tr("Left as they are:") + QLatin1Char('\n')
                                                 + lonely.mid(0, 20).join(QLatin1Char('\n')));
    layout->addWidget(m_unpaired);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("Make Notes"));
    // Unticking every row leaves the button enabled; makeFromMarkers() then gets an empty list and
    // returns 0.
    buttons->button(QDialogButtonBox::Ok)->setEnabled(!m_found.pairs().isEmpty());
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(720, 420);
}

// The markup is cut at the marker first and limited to 30 characters a side as plain text. "Some
// <i>word</i>[1] more" with offset 16 and length 3 gives "Some word [[1]] more".
QString FbNoteMarkersDlg::context(const QString &markup, int offset, int length)
{
    const QString before = plain(markup.left(offset)).right(30);
    const QString after = plain(markup.mid(offset + length)).left(30);
    return before + QStringLiteral(" [") + plain(markup.mid(offset, length)) + QStringLiteral("] ")
            + after;
}

QVector<int> FbNoteMarkersDlg::ticked() const
{
    QVector<int> result;
    for (int row = 0; row < m_list->topLevelItemCount(); ++row) {
        const QTreeWidgetItem *item = m_list->topLevelItem(row);
        if (item->checkState(0) == Qt::Checked)
            result.append(item->data(0, Qt::UserRole).toInt());
    }
    return result;
}

// The notes are made before the dialog closes, while the ticks can still be read from the list.
void FbNoteMarkersDlg::accept()
{
    m_made = FbNotes::makeFromMarkers(m_view->page(), m_paragraphs, m_found, ticked());
    QDialog::accept();
}

// A cancelled dialog leaves made() at 0, so it gives the same empty text as one that made nothing.
QString FbNoteMarkersDlg::run(FbTextEdit *view)
{
    FbNoteMarkersDlg dialog(view);
    dialog.exec();
    return dialog.made() > 0 ? QString::number(dialog.made()) : QString();
}
