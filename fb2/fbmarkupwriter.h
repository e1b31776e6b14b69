#ifndef FBMARKUPWRITER_H
#define FBMARKUPWRITER_H

#include <QString>
#include <QVector>

// Writes the editing markup of a book into a string: the members of QXmlStreamWriter the
// reader uses, with the same output, automatic formatting and escaping included. Qt's
// writer makes a string of its own for every piece of punctuation and indentation it
// writes, which made it most of the cost of the markup; this one appends to the string
// and nothing else.
//
// Escaping, as Qt's writer escapes: "<", ">", "&" and the quotation mark become
// references, in attribute values tab, LF and CR too; characters XML does not allow
// (controls but tab, LF and CR, U+FFFE, U+FFFF) are left out.
class FbMarkupWriter
{
public:
    explicit FbMarkupWriter(QString *out);

    void setAutoFormatting(bool on) { m_autoFormatting = on; }
    bool autoFormatting() const { return m_autoFormatting; }
    // Spaces of indentation per level under automatic formatting (4 at first).
    void setAutoFormattingIndent(int spaces);

    void writeStartElement(const QString &qualifiedName);
    void writeEmptyElement(const QString &qualifiedName);
    void writeAttribute(const QString &qualifiedName, const QString &value);
    void writeCharacters(const QString &text);
    void writeComment(const QString &text);
    // Writes `text` as it stands (on lines of its own under automatic formatting).
    void writeDTD(const QString &text);
    void writeEndElement();

    // Appends `text` escaped as character data or as an attribute value.
    static void appendEscaped(QString &out, const QString &text, bool attribute);

private:
    // Ends a start tag still open; returns whether anything was written since the last
    // tag, and records whether content is written now.
    bool finishStartElement(bool contents = true);
    void indent(int level);

    QString &m_out;
    QVector<QString> m_tags;
    QString m_indent;
    bool m_autoFormatting = false;
    bool m_inStartElement = false;
    bool m_inEmptyElement = false;
    bool m_lastWasStartElement = false;
    bool m_wroteSomething = false;
};

#endif // FBMARKUPWRITER_H
