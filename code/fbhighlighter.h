#ifndef FBHIGHLIGHTER_H
#define FBHIGHLIGHTER_H

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

// Colours FB2 XML text line by line with a small hand-written scanner. Only two facts
// pass from one line to the next: the line ended inside a comment (line state 0), or
// inside a tag after its name, where attributes continue (line state 1).
class FbHighlighter : public QSyntaxHighlighter
{
public:
    explicit FbHighlighter(QObject *parent);

protected:
    void highlightBlock(const QString &text) override;

private:
    int nameStep(const QString &text, int pos);
    void paint(int start, int count, const QTextCharFormat &format);
    void flush();

    QTextCharFormat m_markupFormat;
    QTextCharFormat m_elementFormat;
    QTextCharFormat m_commentFormat;
    QTextCharFormat m_attributeFormat;
    QTextCharFormat m_valueFormat;
    QTextCharFormat m_nestedFormat;
    QTextCharFormat m_textFormat;
    int m_state = 0;

    // Adjacent characters painted alike are handed to the toolkit as one run.
    int m_runStart = 0;
    int m_runLength = 0;
    const QTextCharFormat *m_runFormat = nullptr;
};

#endif // FBHIGHLIGHTER_H
