#ifndef FBDICTIONARIES_H
#define FBDICTIONARIES_H

#include <QMap>
#include <QString>
#include <QStringList>

// The Hunspell dictionaries installed on the system: a pair of files NAME.aff and
// NAME.dic in one of the search folders (DICPATH first, then the system's Hunspell
// folders), named by their language code such as ru_RU or en_GB.
class FbDictionaries
{
public:
    static QStringList searchPaths();
    // Replaces the folders searched (tests); an empty list restores the default.
    static void setSearchPaths(const QStringList &paths);

    // Dictionary code to the path of its .dic file, the first folder winning.
    static QMap<QString, QString> installed();

    // The dictionary for an FB2 lang value ("ru", "en", "pt-BR", "ru_RU") among
    // `codes`; empty when none fits.
    static QString choose(const QString &lang, const QStringList &codes);
    static QString choose(const QString &lang) { return choose(lang, installed().keys()); }

    // The name a user knows the dictionary's language by, in that language.
    static QString languageName(const QString &code);
};

#endif // FBDICTIONARIES_H
