#include "fbcodefinddlg.h"

#include "fbcodeedit.h"
#include "ui_fbfind.h"

FbCodeFindDlg::FbCodeFindDlg(QWidget *parent)
    : QDialog(parent)
    , m_ui(new Ui::FbFind)
    , m_edit(qobject_cast<FbCodeEdit *>(parent))
{
    m_ui->setupUi(this);
    // The XML view has no highlighting of matches; the fourth option limits the search
    // to complete words instead.
    m_ui->checkHigh->setText(tr("Complete words"));
    connect(m_ui->btnFind, &QPushButton::clicked, this, &FbCodeFindDlg::find);
}

FbCodeFindDlg::~FbCodeFindDlg()
{
    delete m_ui;
}

void FbCodeFindDlg::find()
{
    const QString text = m_ui->editText->text();
    if (text.isEmpty() || !m_edit)
        return;

    QTextDocument::FindFlags flags;
    if (m_ui->radioUp->isChecked())
        flags |= QTextDocument::FindBackward;
    if (m_ui->checkCase->isChecked())
        flags |= QTextDocument::FindCaseSensitively;
    if (m_ui->checkHigh->isChecked())
        flags |= QTextDocument::FindWholeWords;

    m_edit->find(text, flags);
}
