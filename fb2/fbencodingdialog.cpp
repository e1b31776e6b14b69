/*
 * Lets the user judge an encoding by its effect: a short piece of the raw bytes is cut out once,
 * and each choice in the list decodes that piece afresh. The list is built from codec names, which
 * serve unchanged as the text shown, the key for finding the codec and the result handed to the
 * caller.
 */
#include "fbencodingdialog.h"

#include "fbsavedialog.h"
#include "fbxmldecoder.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTextCodec>
#include <QVBoxLayout>

namespace {

// A few lines of the book around `offset`, whole lines as far as they go.
QByteArray sample(const QByteArray &data, int offset)
{
    const int at = qBound(0, offset, data.size());
    int start = data.lastIndexOf('\n', at - 1) + 1;
    // Limits the piece when lines are long. For offset 1000 inside one line of 5000 bytes, start
    // becomes 700 and the end is cut at 1600; with a line break at 950, start is 951.
    start = qMax(start, at - 300);
    int end = at;
    for (int lines = 0; end < data.size() && lines < 6 && end - at < 600; ++lines) {
        const int next = data.indexOf('\n', end);
        end = next < 0 ? data.size() : next + 1;
    }
    return data.mid(start, qMin(end, at + 600) - start);
}

} // namespace

FbEncodingDialog::FbEncodingDialog(QWidget *parent, const QString &fileName, const QString &message,
                                   const QByteArray &data, int offset, const QString &failed)
    : QDialog(parent)
    , m_sample(sample(data, offset))
    , m_label(new QLabel(this))
    , m_combo(new QComboBox(this))
    , m_preview(new QPlainTextEdit(this))
{
    setWindowTitle(tr("Reopen in Another Encoding"));
    m_label->setWordWrap(true);
    // The message may quote markup from the book, which a label would otherwise be free to render
    // as rich text.
    m_label->setTextFormat(Qt::PlainText);
    // One arg() call with all three texts replaces the markers in a single pass, so a "%2" in a
    // file name stays as it is.
    m_label->setText(tr("The book %1 cannot be read as %2:\n%3\n\nChoose the encoding it is "
                        "written in to read it again.")
                             .arg(QFileInfo(fileName).fileName(), failed, message));
    m_combo->addItems(encodings(data, failed));
    m_preview->setReadOnly(true);
    m_preview->setLineWrapMode(QPlainTextEdit::NoWrap);

    auto form = new QFormLayout;
    form->addRow(tr("&Encoding:"), m_combo);
    auto buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    QPushButton *reopen = buttons->addButton(tr("&Reopen"), QDialogButtonBox::AcceptRole);
    reopen->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addLayout(form);
    layout->addWidget(m_preview);
    layout->addWidget(buttons);

    // Connected after the list is filled, so filling it does not trigger a preview; the call below
    // shows the first entry, which is the one selected.
    connect(m_combo, &QComboBox::currentTextChanged, this, &FbEncodingDialog::showPreview);
    showPreview();
    resize(560, 360);
}

QString FbEncodingDialog::encoding() const
{
    return m_combo->currentText();
}

void FbEncodingDialog::showPreview()
{
    QTextCodec *codec = QTextCodec::codecForName(encoding().toLatin1());
    m_preview->setPlainText(codec ? codec->toUnicode(m_sample) : QString());
}

QStringList FbEncodingDialog::encodings(const QByteArray &data, const QString &failed)
{
    QStringList result = FbXmlDecoder::suggestedEncodings(data, failed);
    // Codecs are compared by MIB number because one codec can go by several names. Every suggested
    // name must be known to QTextCodec, since the codec found is used without a test.
    QSet<int> seen;
    for (const QString &name : qAsConst(result))
        seen.insert(QTextCodec::codecForName(name.toLatin1())->mibEnum());
    // An unknown `failed` has no codec and therefore nothing to leave out.
    if (QTextCodec *codec = QTextCodec::codecForName(failed.toLatin1()))
        seen.insert(codec->mibEnum());
    QList<QByteArray> names;
    for (int mib : QTextCodec::availableMibs()) {
        QTextCodec *codec = QTextCodec::codecForMib(mib);
        if (codec && !seen.contains(codec->mibEnum()))
            names.append(codec->name());
    }
    result += FbSaveDialog::sortedCodecNames(names);
    return result;
}
