#ifndef FBIMPORTDIALOG_H
#define FBIMPORTDIALOG_H

#include "fbimportreader.h"

#include <QByteArray>
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTimer;
class QTreeWidget;

// The Import dialog: before a document becomes a book it shows the sections the import
// finds, as a tree with each section's count of paragraphs, and the heading rule; for a
// plain text also its encoding and its first lines in it. Changing the rule (the heading
// levels of a structured document; a pattern or a regular expression for a text) or
// the encoding shows the new tree; Import takes the choice.
class FbImportDialog : public QDialog
{
    Q_OBJECT

public:
    FbImportDialog(const QString &fileName, QWidget *parent = nullptr);

    // False when the file cannot be read (the reason in error()).
    bool isReadable() const { return m_readable; }
    QString error() const { return m_error; }

    FbImportOptions options() const;

    // The tree shown, for tests: one line per section, indented by depth, "title (N)".
    QStringList outline() const;

public slots:
    // Runs the import with the current choice and shows its outline.
    void refresh();

private:
    void build();
    void scheduleRefresh();

    QString m_fileName;
    QByteArray m_data;
    bool m_readable = false;
    bool m_text = false;
    QString m_error;
    QComboBox *m_rule = nullptr;
    QLineEdit *m_pattern = nullptr;
    QComboBox *m_encoding = nullptr;
    QPlainTextEdit *m_sample = nullptr;
    QTreeWidget *m_tree = nullptr;
    QLabel *m_summary = nullptr;
    QTimer *m_timer = nullptr;
};

#endif // FBIMPORTDIALOG_H
