/*
 * Finds the Hunspell dictionaries on the system and picks one for a book's language. searchPaths()
 * gives the folders in order of preference, installed() turns them into a map of codes to files,
 * and choose() matches a language tag against such codes. Nothing but the replaced folder list is
 * remembered: every call of installed() reads the folders anew.
 */
#include "fbdictionaries.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace {

QStringList &customPaths()
{
    static QStringList paths;
    return paths;
}

} // namespace

QStringList FbDictionaries::searchPaths()
{
    if (!customPaths().isEmpty())
        return customPaths();
    QStringList paths;
    const QString env = QString::fromLocal8Bit(qgetenv("DICPATH"));
    for (const QString &path : env.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        paths.append(path);
    paths << QStringLiteral("/usr/share/hunspell") << QStringLiteral("/usr/local/share/hunspell")
          << QStringLiteral("/usr/share/myspell") << QStringLiteral("/usr/share/myspell/dicts");
    return paths;
}

void FbDictionaries::setSearchPaths(const QStringList &paths)
{
    customPaths() = paths;
}

QMap<QString, QString> FbDictionaries::installed()
{
    QMap<QString, QString> result;
    for (const QString &path : searchPaths()) {
        const QDir dir(path);
        const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.dic")}, QDir::Files);
        for (const QFileInfo &file : files) {
            // A code found in an earlier folder is kept. A .dic without its .aff is not entered,
            // so it does not hide a complete pair in a later folder.
            const QString code = file.completeBaseName();
            // Hyphenation patterns share the folder on some systems.
            if (code.startsWith(QLatin1String("hyph_")) || result.contains(code))
                continue;
            if (QFileInfo::exists(dir.filePath(code + QLatin1String(".aff"))))
                result.insert(code, file.absoluteFilePath());
        }
    }
    return result;
}

QString FbDictionaries::choose(const QString &lang, const QStringList &codes)
{
    QString tag = lang.trimmed();
    tag.replace(QLatin1Char('-'), QLatin1Char('_'));
    const QStringList parts = tag.split(QLatin1Char('_'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return QString();
    const QString language = parts.first().toLower();
    // A script subtag (sr-Latn-RS) stands between language and region.
    QString region;
    // For "sr-Latn-RS" the parts are "sr", "Latn" and "RS": "Latn" has four letters and is passed
    // over, and the region becomes "RS".
    for (int i = 1; i < parts.size(); ++i) {
        if (parts.at(i).size() == 2 || parts.at(i).size() == 3) {
            region = parts.at(i).toUpper();
            break;
        }
    }

    // Compared in lower case, while the code is returned as it was spelled in `codes`, because
    // installed() is keyed by that spelling.
    QMap<QString, QString> byLower;
    for (const QString &code : codes)
        byLower.insert(code.toLower(), code);
    const auto exact = [&byLower](const QString &code) { return byLower.value(code.toLower()); };

    if (!region.isEmpty()) {
        const QString found = exact(language + QLatin1Char('_') + region);
        if (!found.isEmpty())
            return found;
    }
    // The language's home country (ru_RU, de_DE), the usual default of English, and the
    // dictionary named by the language alone.
    for (const QString &code :
         {language + QLatin1Char('_') + language.toUpper(),
          language == QLatin1String("en") ? QStringLiteral("en_US") : QString(), language}) {
        if (code.isEmpty())
            continue;
        const QString found = exact(code);
        if (!found.isEmpty())
            return found;
    }
    // Last resort, any region of the language: the map is sorted, so for "de" with just de_CH and
    // de_AT at hand the answer is de_AT.
    for (auto it = byLower.cbegin(); it != byLower.cend(); ++it) {
        if (it.key().startsWith(language + QLatin1Char('_')))
            return it.value();
    }
    return QString();
}

QString FbDictionaries::languageName(const QString &code)
{
    // QLocale falls back to the C locale for a code it does not know; the bare code is shown then.
    const QLocale locale(code);
    if (locale.language() == QLocale::C)
        return code;
    QString name = locale.nativeLanguageName();
    if (!name.isEmpty())
        name[0] = name.at(0).toUpper();
    const QString country = locale.nativeCountryName();
    // QLocale supplies a country even for a bare language, so it is shown only when the code names
    // a region.
    if (code.contains(QLatin1Char('_')) && !country.isEmpty())
        name += QStringLiteral(" (%1)").arg(country);
    return name;
}
