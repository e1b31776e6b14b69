#ifndef FBBOOKINFO_H
#define FBBOOKINFO_H

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

class FbImportLog;
class QDomDocument;
class QDomElement;

// What a source says about the book (title, people, language, dates, identifiers,
// series, subjects), gathered by each reader from its own metadata and written as the
// FB2 description. Parts the source does not give get the placeholders of a new book
// and a warning each.
class FbBookInfo
{
    Q_DECLARE_TR_FUNCTIONS(FbBookInfo)

public:
    struct Person
    {
        QString first;
        QString middle;
        QString last;
        QString nickname;
    };

    // "First Middle Last" split into its parts; `fileAs` ("Last, First Middle"), when
    // given, tells which part is the last name.
    static Person person(const QString &name, const QString &fileAs = QString());

    QString title;
    QList<Person> authors;
    QList<Person> translators;
    QString lang;
    QString date; // as the source gives it; a year or an ISO date goes to `value`
    QString isbn;
    QString publisher;
    QStringList annotation; // paragraphs
    QString sequence;
    QString sequenceNumber;
    QStringList subjects; // genre codes or names, or keywords
    QString coverId; // a binary's id
    QString sourceName; // the source file, for the warnings

    // The language of a text from its letters: "ru" for Cyrillic, "en" for Latin and
    // so on; empty when no script stands out.
    static QString languageOfText(const QString &text);

    // The description element; `bodyText` is a sample of the book's text for the
    // language when the source gives none.
    QDomElement description(QDomDocument &doc, FbImportLog &log, const QString &bodyText) const;
};

#endif // FBBOOKINFO_H
