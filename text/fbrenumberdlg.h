#ifndef FBRENUMBERDLG_H
#define FBRENUMBERDLG_H

#include <QDialog>
#include <QList>
#include <QWebElement>

class FbTextEdit;
class QComboBox;
class QLabel;
class QListWidget;
class QSpinBox;

// Format > Renumber Titles...: a pattern and a start number for the titles of a run of
// sections, with the first titles as they are and as they would become.
class FbRenumberDlg : public QDialog
{
    Q_OBJECT

public:
    explicit FbRenumberDlg(const QList<QWebElement> &sections, QWidget *parent = nullptr);

    QString pattern() const;
    int start() const;
    // The preview's lines: "old title → new title" for the first sections.
    QStringList preview() const;

    // The sections to number: `selected` when it holds two or more; otherwise the
    // sections beside the one selected, or beside the caret's section.
    static QList<QWebElement> targets(FbTextEdit *view, const QList<QWebElement> &selected);
    // Asks for the pattern and numbers the titles of the targets as one undo step; a
    // status message tells why when there is nothing to number.
    static void run(FbTextEdit *view, const QList<QWebElement> &selected);

private:
    void updatePreview();

    QList<QWebElement> m_sections;
    QComboBox *m_pattern;
    QSpinBox *m_start;
    QListWidget *m_preview;
    QLabel *m_count;
};

#endif // FBRENUMBERDLG_H
