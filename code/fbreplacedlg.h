#ifndef FBREPLACEDLG_H
#define FBREPLACEDLG_H

#include <QDialog>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QRegularExpression;
class QRegularExpressionMatch;

// The Find & Replace dialog of both editing views. Its parent is the view it works on:
// the XML editor (FbCodeEdit), whose whole text it searches, or a web view showing an
// editing page (FbTextPage), in whose bodies it changes the text of text nodes only,
// never the markup. (The description is left to the description editor.) In the text
// view each paragraph reads as one line; a match that runs across inline formatting is
// skipped. The matching is the same in both: plain text or a regular expression, with
// or without case, optionally for whole words only, from the selection up or down
// without wrapping; empty matches do not count. "Replace all" is one undo step in
// either view.
class FbReplaceDlg : public QDialog
{
    Q_OBJECT

public:
    // The text a view offers to the dialog and the edits the dialog makes in it.
    class Target;

    explicit FbReplaceDlg(QWidget *parent);
    ~FbReplaceDlg() override;

    // The regular expression the fields ask for (the caller keeps an empty find text
    // away); an invalid one when a pattern is not a valid regular expression, whose
    // errorString() then says why. Whole words are words as the XML view's find dialog
    // sees them: a match may not have a letter or digit right before or after it. In a
    // regular expression ^ and $ stand at the start and end of each line.
    static QRegularExpression pattern(const QString &text, bool matchCase, bool wholeWords,
                                      bool regExp);
    // The replacement for one match. For a regular expression \0..\9 and $0..$9 stand
    // for the captures, \\ for a backslash, \n for a line break and \t for a tab; a
    // plain replacement is taken as it stands.
    static QString expand(const QString &replacement, const QRegularExpressionMatch &match,
                          bool regExp);

public slots:
    // Selects the next match from the selection in the chosen direction; false when
    // there is none (the selection is left as it was).
    bool findNext();
    // Replaces the selection when it is a match, then selects the next match. Returns
    // whether something was replaced.
    bool replace();
    // Replaces every match of the document as one undo step and returns their number,
    // also shown in the dialog and in the main window's status bar.
    int replaceAll();

private:
    bool valid(QRegularExpression *expression);
    bool findFrom(const QRegularExpression &expression, const QString &text, int position);
    void showMessage(const QString &text);

    QLineEdit *m_editFind;
    QLineEdit *m_editReplace;
    QCheckBox *m_checkCase;
    QCheckBox *m_checkWords;
    QCheckBox *m_checkRegExp;
    QRadioButton *m_radioUp;
    QRadioButton *m_radioDown;
    QPushButton *m_btnFind;
    QPushButton *m_btnReplace;
    QPushButton *m_btnReplaceAll;
    QPushButton *m_btnClose;
    QLabel *m_message;
    std::unique_ptr<Target> m_target;
};

#endif // FBREPLACEDLG_H
