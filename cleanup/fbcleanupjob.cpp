/*
 * Checks the options of a clean-up and runs it, each time on an engine of its own, so check() and
 * run() share no state but the options.
 */
#include "fbcleanupjob.h"

#include "fbcleanupdictionary.h"

bool FbCleanupJob::check(QString *error) const
{
    FbCleanupEngine engine;
    QString name;
    if (!engine.select(rules, &name)) {
        *error = FbCleanupRule::tr("Unknown rule or group: %1").arg(name);
        return false;
    }
    QString reason;
    if (!engine.setHeadingPattern(headingPattern, &reason)) {
        *error = FbCleanupRule::tr("Invalid heading pattern: %1").arg(reason);
        return false;
    }
    return true;
}

FbCleanupResult FbCleanupJob::run(const QVector<FbCleanupBlock> &blocks) const
{
    FbCleanupEngine engine;
    engine.select(rules);
    engine.setLanguage(language);
    engine.setHeadingPattern(headingPattern);
    engine.setLetterSpacingEmphasis(emphasis);
    // A dictionary is loaded only when a chosen rule has a use for it; joins is named here besides
    // the rules that need one.
    bool wanted = false;
    for (const QString &id : engine.selected())
        wanted = wanted || engine.rule(id)->needsDictionary() || id == QLatin1String("joins");
    if (dictionary && wanted && !language.isEmpty())
        engine.setDictionary(FbCleanupDictionary::load(language));
    return engine.find(blocks);
}
