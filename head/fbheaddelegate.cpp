#include "fbheaddelegate.h"

#include "fbgenres.h"
#include "fbheaditem.h"
#include "fbheadmodel.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QDomDocument>
#include <QFile>
#include <QLineEdit>
#include <QScrollBar>
#include <QStandardItemModel>

namespace {

// Collects the value attribute of every xs:enumeration element, whichever type it belongs to, then
// drops repeats and sorts. A file that cannot be opened or parsed gives an empty list.
QStringList loadGenres()
{
    QStringList codes;
    QFile file(QStringLiteral(":/fb2/FictionBookGenres.xsd"));
    QDomDocument doc;
    if (!file.open(QIODevice::ReadOnly) || !doc.setContent(&file))
        return codes;
    const QDomNodeList values = doc.elementsByTagName(QStringLiteral("xs:enumeration"));
    for (int i = 0; i < values.size(); ++i)
        codes.append(values.at(i).toElement().attribute(QStringLiteral("value")));
    codes.removeDuplicates();
    codes.sort();
    return codes;
}

} // namespace

FbHeadDelegate::FbHeadDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{ }

QStringList FbHeadDelegate::genres()
{
    // Loaded on the first call and kept, including an empty result after a failed load.
    static const QStringList codes = loadGenres();
    return codes;
}

bool FbHeadDelegate::isGenreValue(const QModelIndex &index)
{
    if (index.column() != 1)
        return false;
    // The cast needs the tree's own model: an index from a proxy model gives null here and is
    // treated as an ordinary cell.
    const FbHeadModel *model = qobject_cast<const FbHeadModel *>(index.model());
    FbHeadItem *item = model ? model->item(index) : nullptr;
    return item && item->name() == QLatin1String("genre");
}

namespace {

const int codeRole = Qt::UserRole;

// "Name (code)", the way the list shows a genre.
QString entryText(const QString &name, const QString &code)
{
    return QStringLiteral("%1 (%2)").arg(name, code);
}

// The code an entered text stands for: the code of a list entry, or the text itself.
QString codeOf(const QComboBox *combo, const QString &text)
{
    // findText() matches the whole text and its case by default. With an entry "Name (abc)", that
    // exact text gives "abc", while "abc" alone matches no entry and is returned as it is.
    // Headings carry no code, so a heading's text also comes back unchanged.
    const int row = combo->findText(text);
    if (row >= 0 && !combo->itemData(row, codeRole).toString().isEmpty())
        return combo->itemData(row, codeRole).toString();
    return text;
}

} // namespace

QWidget *FbHeadDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    if (!isGenreValue(index))
        return QStyledItemDelegate::createEditor(parent, option, index);

    // The genres by group, each by its name and code; the group titles are headings
    // that cannot be chosen.
    QComboBox *combo = new QComboBox(parent);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMaxVisibleItems(20);
    QStandardItemModel *list = new QStandardItemModel(combo);
    QStringList entries;
    const FbGenres::Language language = FbGenres::currentLanguage();
    for (const FbGenres::Group &group : FbGenres::groups()) {
        QStandardItem *heading = new QStandardItem(group.names[language]);
        QFont font = heading->font();
        font.setBold(true);
        heading->setFont(font);
        heading->setFlags(Qt::ItemIsEnabled);
        list->appendRow(heading);
        for (const FbGenres::Genre &genre : group.genres) {
            const QString text = entryText(genre.names[language], genre.code);
            QStandardItem *item = new QStandardItem(QStringLiteral("    ") + text);
            item->setData(genre.code, codeRole);
            item->setData(text, Qt::EditRole);
            item->setToolTip(group.names[language]);
            list->appendRow(item);
            entries.append(text);
        }
    }
    combo->setModel(list);
    // The list as wide as its longest entry, so that the codes show in full.
    combo->view()->setTextElideMode(Qt::ElideNone);
    combo->view()->setMinimumWidth(combo->view()->sizeHintForColumn(0)
                                   + combo->view()->verticalScrollBar()->sizeHint().width()
                                   + 2 * combo->view()->frameWidth());
    // Typing finds genres by any part of their name or code.
    QCompleter *completer = new QCompleter(entries, combo);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    combo->setCompleter(completer);
    return combo;
}

void FbHeadDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (QComboBox *combo = qobject_cast<QComboBox *>(editor)) {
        const QString code = index.data(Qt::EditRole).toString();
        // The search goes by the code in codeRole, so it does not depend on the language of the
        // names.
        const int row = combo->findData(code, codeRole);
        if (row >= 0)
            combo->setCurrentIndex(row);
        // A code the list does not know is shown as it stands.
        combo->setEditText(row >= 0 ? combo->itemData(row, Qt::EditRole).toString() : code);
        // Typing replaces the code, as in the other in-place editors.
        combo->lineEdit()->selectAll();
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void FbHeadDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                  const QModelIndex &index) const
{
    if (QComboBox *combo = qobject_cast<QComboBox *>(editor)) {
        // Spaces around the typed text are cut before the lookup, as they would prevent an exact
        // match.
        model->setData(index, codeOf(combo, combo->currentText().trimmed()), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

void FbHeadDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (!isGenreValue(index))
        return;
    // The tree shows a known genre by name beside its code.
    const QString code = index.data().toString();
    // Changes just the painted text; the model still holds the bare code, which copying and
    // searching in the tree read.
    const QString name = FbGenres::name(code);
    if (!name.isEmpty())
        option->text = entryText(name, code);
}
