#ifndef FBGENRES_H
#define FBGENRES_H

#include <QList>
#include <QString>
#include <QStringList>

// The FB2 genres by group, with readable names in English and Russian, from the
// program's own table ":/fb2/genres.txt". Names are given in the interface language:
// Russian when the Russian translation is installed, English otherwise.
class FbGenres
{
public:
    struct Genre
    {
        QString code;
        QString names[2]; // English, Russian
    };
    struct Group
    {
        QString key;
        QString names[2];
        QList<Genre> genres;
    };

    enum Language { English = 0, Russian = 1 };

    // The table, read once; empty when the resource cannot be read.
    static const QList<Group> &groups();
    // Every code of the table, in table order.
    static QStringList codes();
    // The language the interface speaks.
    static Language currentLanguage();
    // The readable name of a code in the language; empty for a code not in the table.
    static QString name(const QString &code, Language language = currentLanguage());
    // The name of the code's group in the language; empty for an unknown code.
    static QString groupName(const QString &code, Language language = currentLanguage());
};

#endif // FBGENRES_H
