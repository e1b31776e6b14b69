#ifndef FBHIGHLIGHTER_H
#define FBHIGHLIGHTER_H

#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QVector>

// Colours FB2 XML text line by line with a small hand-written scanner. Only two facts
// pass from one line to the next: the line ended inside a comment (line state 0), or
// inside a tag after its name, where attributes continue (line state 1).
class FbHighlighter : public QSyntaxHighlighter
{
public:
    // Marks stretches of the text content of a line (not markup, comments or binary
    // content) with the spelling underline; the stretches are given as start and length
    // within the text handed over.
    class TextMarker
    {
    public:
        virtual ~TextMarker() = default;
        virtual QVector<QPair<int, int>> marks(const QString &text) = 0;
        // Whether the line with this number is marked now; lines far from the screen
        // may be left until they come near it.
        virtual bool marksLine(int number) { return number >= 0; }
    };

    explicit FbHighlighter(QObject *parent);

    void setTextMarker(TextMarker *marker);

protected:
    void highlightBlock(const QString &text) override;

private:
    int nameStep(const QString &text, int pos);
    void paint(int start, int count, const QTextCharFormat &format);
    void flush();
    void setLineState(int state);
    void markText(const QString &text);

    QTextCharFormat m_markupFormat;
    QTextCharFormat m_elementFormat;
    QTextCharFormat m_commentFormat;
    QTextCharFormat m_attributeFormat;
    QTextCharFormat m_valueFormat;
    QTextCharFormat m_nestedFormat;
    QTextCharFormat m_textFormat;
    int m_state = 0;
    TextMarker *m_marker = nullptr;
    QTextCharFormat m_spellFormat;
    // Whether the scan stands inside a binary element, whose base64 text is no prose.
    bool m_inBinary = false;
    QVector<QPair<int, int>> m_textRuns;

    // Adjacent characters painted alike are handed to the toolkit as one run.
    int m_runStart = 0;
    int m_runLength = 0;
    const QTextCharFormat *m_runFormat = nullptr;
};

#endif // FBHIGHLIGHTER_H
