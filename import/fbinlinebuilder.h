#ifndef FBINLINEBUILDER_H
#define FBINLINEBUILDER_H

#include <QDomElement>
#include <QVector>

// Fills one FB2 paragraph (p, v, subtitle, a table cell, a title's p) with text runs
// that carry styles: the runs' styles become nested strong, emphasis, strikethrough,
// sub, sup and code elements, opened and closed as the styles of the runs change,
// and white space is laid out as a reader sees it (runs of spaces made one, none at
// the ends). Characters XML cannot carry are left out.
class FbInlineBuilder
{
public:
    enum Style { Strong = 1, Emphasis = 2, Strike = 4, Sub = 8, Sup = 16, Code = 32 };

    explicit FbInlineBuilder(const QDomElement &paragraph);

    QDomElement paragraph() const { return m_root; }

    // Text with the styles given (a combination of Style).
    void addText(const QString &text, int styles = 0);
    // Text inside a link to `href`: later runs go into it until endLink().
    void beginLink(const QString &href);
    void endLink();
    // A note reference "[text]" to `id`, outside any style.
    void addNoteRef(const QString &id, const QString &text);
    // An inline picture of the binary `id`.
    void addImage(const QString &id, int styles = 0);
    // Whether nothing but white space has been added.
    bool isEmpty() const { return !m_hasContent; }
    // Takes off the trailing space.
    void finish();

    // Whether `c` can appear in an XML document.
    static bool isXmlChar(uint c);
    // `text` without the characters an XML document cannot hold (control characters,
    // lone surrogates): for attribute values and metadata that come from the source.
    static QString xmlText(const QString &text);

private:
    QDomElement base() const;
    QDomElement styled(int styles);
    void flushSpace();

    QDomElement m_root;
    QDomElement m_link;
    struct Open
    {
        int style;
        QDomElement element;
    };
    QVector<Open> m_open;
    QDomText m_lastText;
    bool m_lastSpace = true;
    bool m_hasContent = false;
    bool m_pendingSpace = false;
};

#endif // FBINLINEBUILDER_H
