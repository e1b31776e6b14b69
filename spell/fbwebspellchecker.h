#ifndef FBWEBSPELLCHECKER_H
#define FBWEBSPELLCHECKER_H

#include <QtWebKit/qwebkitplatformplugin.h>

// The web engine's checker of the words the user types. The engine asks it while a
// page is edited and draws its own underline under what it reports, outside the
// document. The engine does not say which page it checks; the program's checking
// answers for the view that has the keyboard focus, through the two functions set here.
//
// The engine's library does not export the type information of these classes, so this
// folder's engine side is built without it and must not use it.
class FbWebSpellChecker : public QWebSpellChecker
{
public:
    using EnabledFunction = bool (*)();
    // The first misspelled word of the text: its start and length, or -1 and 0.
    using CheckFunction = void (*)(const QString &text, int *start, int *length);
    static void setFunctions(EnabledFunction enabled, CheckFunction check);

    bool isContinousSpellCheckingEnabled() const override;
    void toggleContinousSpellChecking() override;
    void learnWord(const QString &word) override;
    void ignoreWordInSpellDocument(const QString &word) override;
    void checkSpellingOfString(const QString &word, int *misspellingLocation,
                               int *misspellingLength) override;
    QString autoCorrectSuggestionForMisspelledWord(const QString &word) override;
    void guessesForWord(const QString &word, const QString &context, QStringList &guesses) override;
    bool isGrammarCheckingEnabled() override;
    void toggleGrammarChecking() override;
    void checkGrammarOfString(const QString &text, QList<GrammarDetail> &details,
                              int *badGrammarLocation, int *badGrammarLength) override;
};

// Offers the checker to the web engine, which looks for a platform plug-in among the
// program's static plug-ins.
class FbWebPlatformPlugin : public QObject, public QWebKitPlatformPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.WebKit.PlatformPlugin/1.9")
    Q_INTERFACES(QWebKitPlatformPlugin)

public:
    bool supportsExtension(Extension extension) const override;
    QObject *createExtension(Extension extension) const override;
};

#endif // FBWEBSPELLCHECKER_H
