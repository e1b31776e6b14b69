#ifndef FBSETUPDLG_H
#define FBSETUPDLG_H

#include <QDialog>

namespace Ui {
class FbSetup;
}

// The application settings dialog: the default font of the text and XML views and the
// size of the text view's, a style sheet file for the text view, the minutes between
// two recovery copies, whether saves keep the version and history and whether deleting a
// note's last reference offers to delete the note. It shows what the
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
    // The size of the text view's font in points (an int; absent until the user
    // chooses one).
    static const char fontSizeKey[];

    // What the text view shows when no font is stored: the family its style's serif
    // stands for, and the engine's default size in points.
    static QString textViewFamily();
    static int textViewPointSize();
    // The stored size in points, or 0 for the view's own.
    static int storedPointSize();
    // Points as the engine's pixels; 0 stays 0.
    static int pixelSize(int points);

public slots:
    void accept() override;

private:
    Ui::FbSetup *m_ui;
    // The family the font list showed when the dialog opened. Accepting it unchanged
    // stores nothing: without a stored font the XML view keeps its fixed-pitch one, and a
    // stored family that is not installed (the list shows another) is kept.
    QString m_shownFamily;
    int m_shownSize = 0;
};

#endif // FBSETUPDLG_H
