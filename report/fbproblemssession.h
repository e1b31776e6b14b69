#ifndef FBPROBLEMSSESSION_H
#define FBPROBLEMSSESSION_H

#include "fbreport.h"
#include "fbsavewalk.h"
#include "fbxmlwriter.h"

#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWebElement>

class FbCodeEdit;
class FbProblemsModel;
class FbTextEdit;
class FbTextElement;
class QWidget;

// The book report of one document window: runs the report over the document as Save
// would write it, on a thread of its own, and keeps the findings for the Problems panel.
// The document is written out by a walk of the page in steps of a few milliseconds,
// which starts over when the page changes meanwhile; the report runs on the thread.
// While the panel is open, edits bring a look at the paragraph with the caret at most
// once a second (a second after the first edit of a burst: its own faults, found at
// once and without writing the book out), and the whole report once the user pauses
// for three seconds; while it is not, only that report, for the word count of the
// status bar ("about" so many words until it comes). Edit > Check, a load and opening
// the panel bring the whole report at once.
// Going to a finding's place and its fixes act on the views given here; a fix is one
// undo step of the page, after which the report runs again.
class FbProblemsSession : public QObject
{
    Q_OBJECT

public:
    FbProblemsSession(FbTextEdit *text, FbCodeEdit *code);
    ~FbProblemsSession() override;

    // The session of a text view, or null.
    static FbProblemsSession *of(FbTextEdit *text);
    // The content of the Problems dock for the session of `text`.
    static QWidget *createPanel(FbTextEdit *text, QWidget *owner);

    FbProblemsModel *model() const { return m_model; }
    const FbReportResult &result() const { return m_result; }
    bool isRunning() const { return m_running > 0 || m_steps.walk; }

    // Whether the fix of the finding can be made now (a fix the program has, on the
    // text or description view's page).
    bool canFix(const FbReportFinding &finding) const;
    // Makes the fix, one undo step; false when it could not be made.
    bool fix(const FbReportFinding &finding);
    // The words of the fix's menu item: for a picture to be scaled, with its new size.
    QString fixLabel(const FbReportFinding &finding) const;
    // Fixes every finding of the rule that can be fixed, together one undo step; the
    // number fixed.
    int fixAll(const QString &rule);

    // The page element of a finding in the text or description view, or a null one.
    FbTextElement element(const FbReportFinding &finding) const;

    // The counts of the current section and of the selection of the text view.
    FbReportStatistics sectionStatistics() const;
    FbReportStatistics selectionStatistics() const;

public slots:
    // Runs the report now (after the one that runs, if any).
    void refresh();
    // Looks again at the paragraph with the caret alone; false when there is none, or no
    // report yet to update.
    bool refreshParagraph();
    // Goes to the finding's place: the XML view at its line for what the XML view shows
    // (and in the XML view for every finding), the text view at its element for the
    // bodies, the description view for the description.
    void activate(const FbReportFinding &finding);
    // The panel was shown or hidden: while it is hidden, edits run no report.
    void setPanelVisible(bool visible);

signals:
    // A report is in: the model holds its findings.
    void updated();
    // The view the finding's place is in must be shown: 0 text, 1 description, 2 XML.
    void showMode(int mode);
    // The description view must show this element of the page's description.
    void headElement(const QWebElement &element);
    // The XML view must show its text at this 1-based line and column.
    void xmlPosition(int line, int column);
    // For the status bar: the word count of the selection, or of the book.
    void words(const QString &text);

private slots:
    void documentChanged();
    void loaded();
    void checkStarted();
    void reportDone(const FbReportResult &result, int generation);
    void selectionChanged();
    void countWords();

private:
    // The walk of the page for a report, in steps that leave the window free; the book
    // goes to the report's thread when it is over.
    void startWalk();
    void walked(bool complete);
    void abandonWalk();
    void send(const QString &xml, const QVector<FbXmlWriter::Binary> &binaries = {},
              int binariesOffset = -1);
    bool inXmlView() const;
    bool fixOne(const FbReportFinding &finding);
    void generateId(FbTextElement info);
    bool fixPicture(const FbReportFinding &finding);

    FbTextEdit *m_text;
    FbCodeEdit *m_code;
    FbProblemsModel *m_model;
    FbReportResult m_result;
    QThread m_thread;
    QObject *m_worker;
    FbSaveSteps m_steps;
    QString *m_walkText = nullptr;
    QTimer m_refresh;
    QTimer m_paragraph;
    QTimer m_wordTimer;
    FbReportOptions m_options;
    int m_generation = 0;
    int m_running = 0;
    bool m_panelVisible = false;
    // Whether the document changed since the last whole report.
    bool m_stale = false;
};

#endif // FBPROBLEMSSESSION_H
