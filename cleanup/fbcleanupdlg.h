#ifndef FBCLEANUPDLG_H
#define FBCLEANUPDLG_H

#include "fbcleanupengine.h"
#include "fbcleanupjob.h"

#include <QDialog>
#include <QHash>
#include <QPointer>

#include <memory>

class FbCleanupPage;
class FbTextEdit;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QThread;
class QTreeWidget;
class QTreeWidgetItem;

// Tools > Clean Up...: the rules in groups with a check box and an example each, the
// book's language (which may be switched), the scope; Find lists every change the
// ticked rules would make, without touching the book, with a count per rule (the
// sections headings would make as a tree); rows and whole rules can be unticked, a
// double click shows the place; Apply makes the ticked changes as one undo step. The
// rules, scope, heading pattern and emphasis of letter-spaced words are remembered.
//
// The paragraphs are collected from the page once; the rules run on a worker thread.
class FbCleanupDlg : public QDialog
{
    Q_OBJECT

public:
    explicit FbCleanupDlg(FbTextEdit *view);
    ~FbCleanupDlg() override;

    // Runs the dialog on the view's book (the text view's dialog runner).
    static QString run(FbTextEdit *view);

    // Finds, and when `wait` is set waits for the result (tests).
    void find(bool wait = false);
    // Makes the ticked changes; the number of rows made.
    int apply();

    QTreeWidget *rulesList() const { return m_rules; }
    QTreeWidget *changesList() const { return m_changes; }
    QComboBox *languageBox() const { return m_language; }
    QComboBox *scopeBox() const { return m_scope; }

signals:
    // A Find has listed its result.
    void found();

private:
    void fillRules();
    void collectStep(bool wait);
    QString chosenRules(bool withDisabled = false) const;
    void showResult();
    // Lists the changes of a rule's row, when it is first opened.
    void fillRule(QTreeWidgetItem *ruleItem);
    FbCleanupChoice choice() const;
    void showPlace(QTreeWidgetItem *item);
    void saveSettings() const;
    void updateButtons();

    QPointer<FbTextEdit> m_view;
    FbCleanupPage *m_page;
    QComboBox *m_language;
    QComboBox *m_scope;
    QCheckBox *m_description;
    QLineEdit *m_pattern;
    QCheckBox *m_emphasis;
    QTreeWidget *m_rules;
    QTreeWidget *m_changes;
    QLabel *m_status;
    QPushButton *m_findButton;
    QPushButton *m_applyButton;
    QThread *m_thread = nullptr;
    bool m_collecting = false;
    QVector<FbCleanupBlock> m_blocks; // collected so far
    FbCleanupJob m_job;
    std::shared_ptr<FbCleanupResult> m_pending;
    FbCleanupResult m_result;
    struct Row
    {
        int kind;
        int index; // block edit or unit
        int change; // change or finding in the unit
    };
    QHash<QString, QVector<Row>> m_rows; // by rule
    bool m_filling = false;
};

#endif // FBCLEANUPDLG_H
