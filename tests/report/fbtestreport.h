/*
 * Builds a complete FictionBook text in memory and turns it into a faulty one by plain text
 * replacement, so a test states just the piece it changes. The edits run in list order on the
 * growing text, so a later pair can match what an earlier one inserted. The tests use fragments of
 * this exact text as search strings, line breaks included, so rewording the book or moving a line
 * can stop their edits from applying.
 */
#ifndef FBTESTREPORT_H
#define FBTESTREPORT_H

#include "fbtestsupport.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPair>
#include <QString>

// A small book with nothing for the report to find, and the edits that give it one fault.
namespace FbTestReport {

using Edits = QList<QPair<QString, QString>>;

// Its parts refer to each other: the cover names the binary and the link names the note. Dropping
// one side alone creates a fault.
inline QString cleanBook()
{
    const QString png = QString::fromLatin1(FbTest::pngImage(4, 4).toBase64());
    return QStringLiteral(
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\" "
                   "xmlns:l=\"http://www.w3.org/1999/xlink\">\n"
                   "<description>\n"
                   "<title-info>\n"
                   "<genre>prose_classic</genre>\n"
                   "<author><first-name>Анна</first-name><last-name>Петрова</last-name></author>\n"
                   "<book-title>Чистая книга</book-title>\n"
                   "<annotation><p>О книге.</p></annotation>\n"
                   "<coverpage><image l:href=\"#cover.png\"/></coverpage>\n"
                   "<lang>ru</lang>\n"
                   "</title-info>\n"
                   "<document-info>\n"
                   "<author><nickname>maker</nickname></author>\n"
                   "<date>2020</date>\n"
                   "<id>clean-1</id>\n"
                   "<version>1.0</version>\n"
                   "</document-info>\n"
                   "</description>\n"
                   "<body>\n"
                   "<section id=\"s1\">\n"
                   "<title><p>Глава первая</p></title>\n"
                   "<p>Текст со сноской<a l:href=\"#n1\" type=\"note\">1</a>.</p>\n"
                   "<p>Второй абзац (со скобками) и «кавычками».</p>\n"
                   "</section>\n"
                   "</body>\n"
                   "<body name=\"notes\">\n"
                   "<section id=\"n1\"><title><p>1</p></title><p>Сноска.</p></section>\n"
                   "</body>\n"
                   "<binary id=\"cover.png\" content-type=\"image/png\">%1</binary>\n"
                   "</FictionBook>\n")
            .arg(png);
}

// The clean book with the edits made; each must apply, or the result is empty.
inline QString edited(const Edits &edits)
{
    // Starts from the finished book, so a '%' in an edit never meets arg().
    QString book = cleanBook();
    for (const auto &edit : edits) {
        if (!book.contains(edit.first))
            return QString();
        // Replaces all occurrences, so a search text has to be long enough to occur once.
        book.replace(edit.first, edit.second);
    }
    return book;
}

} // namespace FbTestReport

#endif // FBTESTREPORT_H
