/*
 * Builds the Save As dialog with an encoding list added below its own controls. The constructor
 * collects the codec names, passes them through sortedCodecNames and fills the combo box, which
 * then holds the only record of the choice. setCodec reorders that list and codec reads its
 * current entry, so setCodec belongs before the dialog is shown.
 */
#include "fbsavedialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QMap>
#include <QTextCodec>

FbSaveDialog::FbSaveDialog(QWidget *parent, const QString &caption, const QString &directory,
                           const QString &filter)
    : QFileDialog(parent, caption, directory, filter)
{
    QList<QByteArray> names;
    for (int mib : QTextCodec::availableMibs()) {
        // A listed MIB may still yield no codec, hence the null check before name().
        if (QTextCodec *codec = QTextCodec::codecForMib(mib))
            names.append(codec->name());
    }

    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptSave);
    setOption(QFileDialog::DontConfirmOverwrite, false);
    setDefaultSuffix(QStringLiteral("fb2"));
    const QString zipped = tr("Zipped fiction book files (*.fb2.zip)");
    setNameFilters({tr("Fiction book files (*.fb2)"), zipped, tr("Any files (*.*)")});
    // A name typed without a suffix gets the suffix of the chosen kind of file.
    connect(this, &QFileDialog::filterSelected, this, [this, zipped](const QString &filter) {
        // The signal delivers the translated filter text, so it is compared with the very string
        // put in the filter list.
        setDefaultSuffix(filter == zipped ? QStringLiteral("fb2.zip") : QStringLiteral("fb2"));
    });

    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("encoding"));
    m_combo->addItems(sortedCodecNames(names));
    m_combo->setCurrentIndex(0);

    m_label = new QLabel(tr("&Encoding"), this);
    m_label->setBuddy(m_combo);

    // The toolkit's dialog lays its controls out in a grid; the extra row goes
    // below them.
    if (auto grid = qobject_cast<QGridLayout *>(layout())) {
        // Read once before anything is added: placing the label enlarges the grid, and a second
        // rowCount() would put the combo box a row lower.
        const int row = grid->rowCount();
        grid->addWidget(m_label, row, 0);
        grid->addWidget(m_combo, row, 1);
    } else if (layout()) {
        layout()->addWidget(m_label);
        layout()->addWidget(m_combo);
    }
}

QStringList FbSaveDialog::sortedCodecNames(const QList<QByteArray> &names)
{
    QMap<QString, QString> sorted;
    for (const QByteArray &name : names) {
        const QString text = QString::fromLatin1(name);
        const QString upper = text.toUpper();
        QChar group = QLatin1Char('4');
        if (upper.startsWith(QLatin1String("UTF-8")))
            group = QLatin1Char('1');
        else if (upper.startsWith(QLatin1String("KOI8")))
            group = QLatin1Char('2');
        else if (upper.startsWith(QLatin1String("WINDOWS")))
            group = QLatin1Char('3');
        // The group digit leads the key, so the map's own ordering does the grouping: KOI8-R
        // becomes 2KOI8-R and precedes 3WINDOWS-1251. An equal key replaces the earlier value, so
        // the last spelling wins.
        sorted.insert(group + upper, text);
    }
    return sorted.values();
}

QString FbSaveDialog::fileName() const
{
    const QStringList files = selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

QString FbSaveDialog::codec() const
{
    return m_combo->currentText();
}

void FbSaveDialog::setCodec(const QString &name)
{
    // Codec objects are compared, not names, so an alias such as latin1 finds the ISO-8859-1
    // entry.
    QTextCodec *wanted = QTextCodec::codecForName(name.toLatin1());
    if (!wanted)
        return;
    for (int i = 0; i < m_combo->count(); ++i) {
        if (QTextCodec::codecForName(m_combo->itemText(i).toLatin1()) != wanted)
            continue;
        const QString text = m_combo->itemText(i);
        // Moving the entry shifts the indexes, which is harmless because the loop ends here.
        m_combo->removeItem(i);
        m_combo->insertItem(0, text);
        m_combo->setCurrentIndex(0);
        return;
    }
}
