/*
 * Parses a tab-separated resource into genre groups and answers lookups by genre code. groups()
 * reads the table on first use and keeps it; positions() then indexes that list by code as pairs
 * of group and row numbers. name() and groupName() find the pair and read the text from the list,
 * so the pairs rely on the list staying unchanged once built.
 */
#include "fbgenres.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QTextStream>

namespace {

QList<FbGenres::Group> readTable()
{
    QList<FbGenres::Group> groups;
    QFile file(QStringLiteral(":/fb2/genres.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return groups;
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    while (!stream.atEnd()) {
        const QString line = stream.readLine();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // The fields are a key or code, the English name and the Russian name; a line with more or
        // fewer is dropped whole.
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() != 3)
            continue;
        if (fields.at(0).startsWith(QLatin1Char('['))) {
            FbGenres::Group group;
            // Strips both brackets: "[abc]" becomes "abc]" and then "abc".
            group.key = fields.at(0).mid(1).chopped(1);
            group.names[0] = fields.at(1);
            group.names[1] = fields.at(2);
            groups.append(group);
        } else if (!groups.isEmpty()) {
            // A genre joins the latest heading above it, so genre lines before the first heading
            // are dropped.
            FbGenres::Genre genre;
            genre.code = fields.at(0);
            genre.names[0] = fields.at(1);
            genre.names[1] = fields.at(2);
            groups.last().genres.append(genre);
        }
    }
    return groups;
}

// Group and row of every code.
const QHash<QString, QPair<int, int>> &positions()
{
    // insert() replaces an earlier entry, so a code listed twice is found at its last place.
    static const QHash<QString, QPair<int, int>> table = [] {
        QHash<QString, QPair<int, int>> result;
        const QList<FbGenres::Group> &all = FbGenres::groups();
        for (int g = 0; g < all.size(); ++g) {
            for (int i = 0; i < all.at(g).genres.size(); ++i)
                result.insert(all.at(g).genres.at(i).code, qMakePair(g, i));
        }
        return result;
    }();
    return table;
}

} // namespace

const QList<FbGenres::Group> &FbGenres::groups()
{
    static const QList<Group> table = readTable();
    return table;
}

QStringList FbGenres::codes()
{
    QStringList result;
    for (const Group &group : groups()) {
        for (const Genre &genre : group.genres)
            result.append(genre.code);
    }
    return result;
}

FbGenres::Language FbGenres::currentLanguage()
{
    // The Russian translation answers this with its own language.
    const QString code = QCoreApplication::translate("FbGenres", "en",
                                                     "The language of the genre names: en or ru");
    return code == QLatin1String("ru") ? Russian : English;
}

QString FbGenres::name(const QString &code, Language language)
{
    const auto it = positions().constFind(code);
    if (it == positions().constEnd())
        return QString();
    // The language doubles as the array index, so the enum values must match the order of names.
    return groups().at(it->first).genres.at(it->second).names[language];
}

QString FbGenres::groupName(const QString &code, Language language)
{
    const auto it = positions().constFind(code);
    if (it == positions().constEnd())
        return QString();
    return groups().at(it->first).names[language];
}
