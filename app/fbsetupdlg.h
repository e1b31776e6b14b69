#ifndef FBSETUPDLG_H
#define FBSETUPDLG_H

#include <QDialog>

namespace Ui {
class FbSetup;
}

// The application settings dialog: a default font and a style file name on the first
// tab. The choices are only offered; nothing stores or applies them yet.
class FbSetupDlg : public QDialog
{
    Q_OBJECT

public:
    explicit FbSetupDlg(QWidget *parent = nullptr);
    ~FbSetupDlg() override;

private:
    Ui::FbSetup *m_ui;
};

#endif // FBSETUPDLG_H
