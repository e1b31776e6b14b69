/*
 * Gives rules their defaults, which support every language and find no edits, so a rule overrides
 * just the search it does. Language codes are reduced to their base before they form a table key.
 */
#include "fbcleanuprule.h"

#include "fbcleanuptable.h"

namespace {
const QString languagesTable = QStringLiteral(":/cleanup/languages.txt");
}

FbCleanupRule::~FbCleanupRule() = default;

bool FbCleanupRule::supports(const QString &language) const
{
    Q_UNUSED(language)
    return true;
}

void FbCleanupRule::setLanguage(const QString &language)
{
    m_language = baseLanguage(language);
}

void FbCleanupRule::findText(const QString &text, QVector<Edit> *edits) const
{
    Q_UNUSED(text)
    Q_UNUSED(edits)
}

void FbCleanupRule::findBlocks(const QVector<FbCleanupBlock> &blocks,
                               QVector<FbCleanupBlockEdit> *edits) const
{
    Q_UNUSED(blocks)
    Q_UNUSED(edits)
}

QString FbCleanupRule::baseLanguage(const QString &code)
{
    // " en_GB " gives "en": the part before the first hyphen or underscore, in lower case.
    return code.trimmed().section(QRegExp(QStringLiteral("[-_]")), 0, 0).toLower();
}

QStringList FbCleanupRule::table(const QString &language, const QString &key)
{
    return FbCleanupTable::values(languagesTable, baseLanguage(language) + QLatin1Char('.') + key,
                                  QStringLiteral("default.") + key);
}

bool FbCleanupRule::tableFlag(const QString &language, const QString &key)
{
    // A key missing under both names yields an empty string here, hence false.
    return table(language, key).value(0) == QLatin1String("yes");
}
