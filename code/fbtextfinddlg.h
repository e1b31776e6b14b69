#ifndef FBTEXTFINDDLG_H
#define FBTEXTFINDDLG_H

#include <QDialog>

namespace Ui {
class FbFind;
}

class QWebView;

// The Find dialog of the text view: searches the web page, wrapping around the
// document, and marks every occurrence until the dialog is closed.
class FbTextFindDlg : public QDialog
{
    Q_OBJECT

public:
    explicit FbTextFindDlg(QWidget *parent);
    ~FbTextFindDlg() override;

public slots:
    void find();

private:
    Ui::FbFind *m_ui;
    QWebView *m_view;
};

#endif // FBTEXTFINDDLG_H
