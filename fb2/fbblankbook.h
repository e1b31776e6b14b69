#ifndef FBBLANKBOOK_H
#define FBBLANKBOOK_H

#include <QCoreApplication>
#include <QDate>
#include <QString>

// The book File > New starts from: a valid FB2 document with a genre, the interface
// language as its language, a document-info naming the program, the day and a fresh
// id, and placeholder texts in the interface language.
class FbBlankBook
{
    Q_DECLARE_TR_FUNCTIONS(FbBlankBook)

public:
    // The FB2 text of a new book made on `date`.
    static QString text(const QDate &date = QDate::currentDate());

    // The language code of the interface ("en", or the code the loaded catalogue gives).
    static QString language();

    // A fresh document-info id: a UUID without braces, as new and imported books get.
    static QString newId();
};

#endif // FBBLANKBOOK_H
