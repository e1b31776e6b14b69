#ifndef FBSETUPDLG_H
#define FBSETUPDLG_H

#include <QDialog>

namespace Ui {
class FbSetup;
}

// The application settings dialog: the default font of the text and XML views, a
// style sheet file for the text view and the minutes between two recovery copies. It shows what the
// settings store holds; OK stores the choices, Cancel leaves the store as it was.
class FbSetupDlg : public QDialog
{
    Q_OBJECT

public:
    explicit FbSetupDlg(QWidget *parent = nullptr);
    ~FbSetupDlg() override;

    // The settings store keys: the default font (a QFont; absent until the user chooses
    // one, so the views keep their own fonts) and the style file name (a QString).
    static const char fontKey[];
    static const char styleKey[];

public slots:
    void accept() override;

private:
    Ui::FbSetup *m_ui;
    // The family the font list showed when the dialog opened. Accepting it unchanged
    // stores nothing: without a stored font the XML view keeps its fixed-pitch one, and a
    // stored family that is not installed (the list shows another) is kept.
    QString m_shownFamily;
};

#endif // FBSETUPDLG_H
