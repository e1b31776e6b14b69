#ifndef FBTESTLIBRARY_H
#define FBTESTLIBRARY_H

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QString>

// Small libraries for the library tests, written at test time: books, zips of books
// written with QuaZip, and zips inside zips.
namespace FbTestLibrary {

using Entries = QList<QPair<QString, QByteArray>>;

// A book the FB2 schema accepts; `word` makes books of it differ.
inline QByteArray validBook(const QByteArray &word = "Text")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\">\n"
           "<description><title-info><genre>prose_classic</genre><author><first-name>A"
           "</first-name><last-name>B</last-name></author><book-title>T</book-title>"
           "<lang>en</lang></title-info><document-info><author><nickname>n</nickname>"
           "</author><date>2026</date><id>z1</id><version>1.0</version></document-info>"
           "</description>\n<body><section><p>"
            + word + "</p></section></body>\n</FictionBook>\n";
}

// Well-formed, but the title-info lacks its genre (an error on line 3).
inline QByteArray invalidBook()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\">\n"
           "<description><title-info><book-title>T</book-title></title-info></description>\n"
           "<body><section><p>Text</p></section></body>\n</FictionBook>\n";
}

// Valid, but with a link inside a link, which only a page writes as the window does.
inline QByteArray pageBook(const QByteArray &word = "Text")
{
    QByteArray book = validBook(word);
    book.replace("<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\">",
                 "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\" "
                 "xmlns:l=\"http://www.w3.org/1999/xlink\">");
    book.replace("<p>" + word + "</p>",
                 "<p>" + word + " <a l:href=\"#x\">outer <a l:href=\"#y\">inner</a> after</a></p>");
    return book;
}

// Not well-formed: a paragraph is never closed.
inline QByteArray brokenBook()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\">\n"
           "<body><section><p>Text</section></body>\n</FictionBook>\n";
}

// Well-formed, but with more attributes on one element than any real book has.
inline QByteArray overLimitsBook()
{
    QByteArray attributes;
    for (int i = 0; i < 1500; ++i)
        attributes += " a" + QByteArray::number(i) + "=\"1\"";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<FictionBook><body><section><p" + attributes
            + ">x</p></section></body></FictionBook>\n";
}

// Declared UTF-8, with a byte that is not valid in UTF-8 on line 3.
inline QByteArray undecodableBook()
{
    QByteArray book = validBook("Caf\xc1 au lait");
    return book;
}

inline bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

inline QByteArray readFileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An archive holding the entries in the order given.
inline QByteArray zipBytes(const Entries &entries)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdCreate))
        return QByteArray();
    for (const auto &entry : entries) {
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(entry.first)))
            return QByteArray();
        file.write(entry.second);
        file.close();
    }
    zip.close();
    return zip.getZipError() == UNZ_OK ? bytes : QByteArray();
}

inline bool writeZip(const QString &path, const Entries &entries)
{
    const QByteArray bytes = zipBytes(entries);
    return !bytes.isEmpty() && writeFile(path, bytes);
}

} // namespace FbTestLibrary

#endif // FBTESTLIBRARY_H
