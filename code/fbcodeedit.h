#ifndef FBCODEEDIT_H
#define FBCODEEDIT_H

#include <QMap>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QWidget>

class FbHighlighter;
class QAction;
class QContextMenuEvent;
class QMenu;
class QIODevice;
class QPaintEvent;
class QResizeEvent;
class QToolBar;

// The XML view of a document: a plain-text editor with a line-number gutter, a
// highlight of the current line, XML colouring, schema validation, find and zoom.
// While the XML mode is shown it serves the main window's shared edit actions.
class FbCodeEdit : public QPlainTextEdit
{
    Q_OBJECT

public:
    // The gutter at the left of the editor; the editor does its painting.
    class LineNumberArea : public QWidget
    {
    public:
        explicit LineNumberArea(FbCodeEdit *editor);
        QSize sizeHint() const override;

    protected:
        void paintEvent(QPaintEvent *event) override;

    private:
        FbCodeEdit *m_codeEditor;
    };

    explicit FbCodeEdit(QWidget *parent = nullptr);

    // Replaces the text with the decoded content of the device (encoding taken from the
    // byte-order mark or the XML declaration, UTF-8 otherwise) and deletes the device.
    bool load(QIODevice *device);

    // The whole text exactly as it stands, line breaks as line feeds. Unlike
    // toPlainText() it keeps no-break spaces and every other character as typed.
    QString text() const;
    // Replaces the text. The view's lines are paragraphs of its document, whose
    // separator is U+2029: a U+2029 of the text itself stands in the view as U+FFFF (a
    // character no XML document holds), one character for one so that places stay
    // where they are, and text() gives it back.
    void setPlainText(const QString &text);
    static constexpr ushort paragraphStandIn = 0xffff;

    bool find(const QString &exp, QTextDocument::FindFlags options = QTextDocument::FindFlags());

    // Puts the cursor at a 1-based line and column, marks the line as erroneous and
    // takes the keyboard focus.
    void gotoPosition(int line, int column);

    QAction *act(int key) const;
    void setAction(int key, QAction *action);

    void connectActions(QToolBar *tool);
    void disconnectActions();

    int lineNumberAreaWidth();
    void lineNumberAreaPaintEvent(QPaintEvent *event);

    void setZoomRatio(double ratio);
    FbHighlighter *highlighter() const { return m_highlighter; }
    // The user's font family for the text (empty for the editor's own fixed-pitch
    // font); the size still follows the zoom.
    void applyFont(const QString &family);

    // Checks `xml` against the FB2 schema and reports every finding through
    // checkMessage() and a summary through status(). With `here`, the text is this
    // editor's own and the caret goes to the first error.
    void check(const QString &xml, bool here);

signals:
    void status(const QString &text);
    // The context menu at `pos` (viewport coordinates) is built and about to be shown;
    // tools may put their own entries into it.
    void contextMenuAboutToShow(QMenu *menu, const QPoint &pos);
    // A check begins: the findings of the previous one are out of date.
    void checkStarted();
    // One finding of a check; line and column (1-based) point into the XML text that
    // was checked, or are 0 for a finding without a place.
    void checkMessage(QtMsgType type, const QString &text, int line, int column);

public slots:
    void clipboardDataChanged();

private slots:
    void updateLineNumberAreaWidth(int newBlockCount);
    void highlightCurrentLine();
    void updateLineNumberArea(const QRect &rect, int dy);

public slots:
    void find();
    void replace();
    void validate();
    void zoomIn();
    void zoomOut();
    void zoomReset();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    LineNumberArea *m_lineNumberArea;
    QMap<int, QAction *> m_actions;
    double m_zoomRatio;
    FbHighlighter *m_highlighter;
};

#endif // FBCODEEDIT_H
