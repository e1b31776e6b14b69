#include "fbheaddelegate.h"

#include "fbheaditem.h"
#include "fbheadmodel.h"

#include <QComboBox>
#include <QCompleter>
#include <QDomDocument>
#include <QFile>
#include <QLineEdit>

namespace {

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
    static const QStringList codes = loadGenres();
    return codes;
}

bool FbHeadDelegate::isGenreValue(const QModelIndex &index)
{
    if (index.column() != 1)
        return false;
    const FbHeadModel *model = qobject_cast<const FbHeadModel *>(index.model());
    FbHeadItem *item = model ? model->item(index) : nullptr;
    return item && item->name() == QLatin1String("genre");
}

QWidget *FbHeadDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    if (!isGenreValue(index))
        return QStyledItemDelegate::createEditor(parent, option, index);

    QComboBox *combo = new QComboBox(parent);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItems(genres());
    QCompleter *completer = new QCompleter(combo->model(), combo);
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
        const int row = combo->findText(code);
        if (row >= 0)
            combo->setCurrentIndex(row);
        combo->setEditText(code);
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
        model->setData(index, combo->currentText().trimmed(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}
