/*
 * Bridges the web engine's spell-checking interface to two plain function pointers kept at file
 * scope. setFunctions() stores the pair and each checker the plug-in creates reads it, so the
 * checkers hold no state of their own. While no functions are set, checking reports itself as off
 * and a checked string comes back without a mistake. Learning, suggestions and grammar are
 * answered with fixed empty results.
 */
#include "fbwebspellchecker.h"

namespace {

FbWebSpellChecker::EnabledFunction enabledFunction = nullptr;
FbWebSpellChecker::CheckFunction checkFunction = nullptr;

} // namespace

void FbWebSpellChecker::setFunctions(EnabledFunction enabled, CheckFunction check)
{
    enabledFunction = enabled;
    checkFunction = check;
}

bool FbWebSpellChecker::isContinousSpellCheckingEnabled() const
{
    return enabledFunction && enabledFunction();
}

// Switching and learning go through the program's own actions and menus.
void FbWebSpellChecker::toggleContinousSpellChecking() { }

void FbWebSpellChecker::learnWord(const QString &) { }

void FbWebSpellChecker::ignoreWordInSpellDocument(const QString &) { }

void FbWebSpellChecker::checkSpellingOfString(const QString &word, int *misspellingLocation,
                                              int *misspellingLength)
{
    // These starting values mean "nothing misspelled" and are passed on unchanged when no check
    // function is set.
    int start = -1;
    int length = 0;
    if (checkFunction)
        checkFunction(word, &start, &length);
    // Either out pointer may be null; the other value is still delivered.
    if (misspellingLocation)
        *misspellingLocation = start;
    if (misspellingLength)
        *misspellingLength = length;
}

QString FbWebSpellChecker::autoCorrectSuggestionForMisspelledWord(const QString &)
{
    return QString();
}

void FbWebSpellChecker::guessesForWord(const QString &, const QString &, QStringList &) { }

bool FbWebSpellChecker::isGrammarCheckingEnabled()
{
    return false;
}

void FbWebSpellChecker::toggleGrammarChecking() { }

void FbWebSpellChecker::checkGrammarOfString(const QString &, QList<GrammarDetail> &,
                                             int *badGrammarLocation, int *badGrammarLength)
{
    // The same "nothing found" pair as for spelling: location -1, length 0.
    if (badGrammarLocation)
        *badGrammarLocation = -1;
    if (badGrammarLength)
        *badGrammarLength = 0;
}

bool FbWebPlatformPlugin::supportsExtension(Extension extension) const
{
    return extension == SpellChecker;
}

QObject *FbWebPlatformPlugin::createExtension(Extension extension) const
{
    // The engine owns what it is given.
    return extension == SpellChecker ? new FbWebSpellChecker : nullptr;
}
