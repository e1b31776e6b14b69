#include "fbsetupdlg.h"

#include "ui_fbsetupdlg.h"

FbSetupDlg::FbSetupDlg(QWidget *parent)
    : QDialog(parent)
    , m_ui(new Ui::FbSetup)
{
    m_ui->setupUi(this);
}

FbSetupDlg::~FbSetupDlg()
{
    delete m_ui;
}
