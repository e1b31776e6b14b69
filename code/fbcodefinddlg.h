#ifndef FBCODEFINDDLG_H
#define FBCODEFINDDLG_H

#include <QDialog>

namespace Ui {
class FbFind;
}

class FbCodeEdit;

// The Find dialog of the XML view: searches the editor's text from its cursor, up or
// down, optionally case-sensitive and for complete words only; it does not wrap.
class FbCodeFindDlg : public QDialog
{
    Q_OBJECT

public:
    explicit FbCodeFindDlg(QWidget *parent);
    ~FbCodeFindDlg() override;

public slots:
    void find();

private:
    Ui::FbFind *m_ui;
    FbCodeEdit *m_edit;
};

#endif // FBCODEFINDDLG_H
