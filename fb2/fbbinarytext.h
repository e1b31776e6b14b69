#ifndef FBBINARYTEXT_H
#define FBBINARYTEXT_H

#include <QString>
#include <QVector>

// The base64 text of a book's pictures, taken out of the document before it is parsed.
// The XML parser goes through character data one character at a time, and in an
// illustrated book the pictures' text is most of the document; the reader's handler
// takes it from here instead.
//
// Only the content of a `binary` child of the root that is base64 and white space alone
// is taken: it holds no markup, reference or comment, so the parser would deliver exactly
// these characters. What stays in its place is its line breaks, so that the parser's
// rows are those of the document; on the row where the text ended, columns after it
// are short by the width of its last line (see width()). A document with a type
// declaration is left as it is: its entities could hold markup that changes what the
// root's children are.
class FbBinaryText
{
public:
    // The document to parse: `document` with the binaries' text taken out.
    QString lift(const QString &document);

    // The text taken from the element number `n` (from 0) of the `binary` start tags in
    // document order (at any depth, as the parser meets them), or a null string when it
    // was left in the document. Each text is given once.
    QString take(int n);
    // The number of characters of the taken text after its last line break (all of
    // them when it has none): what columns after it on its last row are short by.
    int width(int n) const;
    // The rows the taken text spans past its first, counted as the parser counts them
    // (CR LF, a lone CR and a lone LF each end a row).
    int breaks(int n) const;
    // Whether any text was taken out of the document.
    bool lifted() const { return m_lifted; }
    // Whether every text taken out has been given back through take().
    bool allTaken() const;

private:
    QVector<QString> m_texts;
    QVector<int> m_widths;
    QVector<int> m_breaks;
    bool m_lifted = false;
};

#endif // FBBINARYTEXT_H
