#include "fbtextfinddlg.h"

#include "ui_fbfind.h"

#include <QWebPage>
#include <QWebView>

FbTextFindDlg::FbTextFindDlg(QWidget *parent)
    : QDialog(parent)
    , m_ui(new Ui::FbFind)
    , m_view(qobject_cast<QWebView *>(parent))
{
    m_ui->setupUi(this);
    // The page marks every occurrence anyway, so the option is not offered.
    m_ui->checkHigh->hide();
    connect(m_ui->btnFind, &QPushButton::clicked, this, &FbTextFindDlg::find);
}

FbTextFindDlg::~FbTextFindDlg()
{
    // Searching for nothing with highlighting removes the marks of the last search.
    if (m_view)
        m_view->findText(QString(), QWebPage::HighlightAllOccurrences);
    delete m_ui;
}

void FbTextFindDlg::find()
{
    const QString text = m_ui->editText->text();
    if (text.isEmpty() || !m_view)
        return;

    QWebPage::FindFlags flags = QWebPage::FindWrapsAroundDocument;
    if (m_ui->radioUp->isChecked())
        flags |= QWebPage::FindBackward;
    if (m_ui->checkCase->isChecked())
        flags |= QWebPage::FindCaseSensitively;

    m_view->findText(text, flags);
    m_view->findText(text, flags | QWebPage::HighlightAllOccurrences);
}
