#ifndef FBNOTEMARKERSDLG_H
#define FBNOTEMARKERSDLG_H

#include "fbnotemarkers.h"
#include "fbtextelement.h"

#include <QDialog>
#include <QVector>

class FbTextEdit;
class QLabel;
class QTreeWidget;

// Tools > Make Notes from Markers...: the markers of the book's text paired with the
// notes written after them, listed for review, each pair ticked; OK makes real notes of
// the ticked pairs in one undo step. Markers without a note and notes without a marker
// are named below the list and left as they are.
class FbNoteMarkersDlg : public QDialog
{
    Q_OBJECT

public:
    explicit FbNoteMarkersDlg(FbTextEdit *view);

    // Runs the dialog for the view; the number of notes made, as text ("" when none).
    static QString run(FbTextEdit *view);

    QTreeWidget *list() const { return m_list; }
    // The pairs ticked in the list, as indexes into the finder's pairs.
    QVector<int> ticked() const;
    int made() const { return m_made; }

public slots:
    void accept() override;

private:
    // A few words of the paragraph around a place of its markup, as plain text.
    static QString context(const QString &markup, int offset, int length);

    FbTextEdit *m_view;
    QVector<FbTextElement> m_paragraphs;
    FbNoteMarkers m_found;
    QTreeWidget *m_list;
    QLabel *m_unpaired;
    int m_made = 0;
};

#endif // FBNOTEMARKERSDLG_H
