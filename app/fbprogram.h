#ifndef FBPROGRAM_H
#define FBPROGRAM_H

#include <QByteArray>
#include <QString>

class QCoreApplication;
class QTranslator;

// What the two executables of the program share: its identity and catalogues, set up
// on whichever application object the process has, and where the full program lies.
//
// `quillfold` is the lean entry: it runs the batch commands that need neither a page nor
// a window with Qt Core alone and hands every other command line, unchanged, to
// `quillfold-gui` beside it, which holds the editor and the web engine.
class FbProgram
{
public:
    // Names the program (application and organisation name, version) and installs the
    // user's catalogue, with the toolkit's when the program has one for that language.
    static void setUp(QCoreApplication *app);

    // Loads the catalogue for a locale name ("ru_RU") from ":ts", with the translator's
    // fallback to shorter names ("ru_RU" -> "ru").
    static bool loadTranslation(QTranslator *translator, const QString &localeName);
    // Loads the toolkit's own catalogue (the buttons of message boxes, file dialogs) for a
    // locale name from the toolkit's translations, with the same fallback.
    static bool loadToolkitTranslation(QTranslator *translator, const QString &localeName);

    // The full program's file: `quillfold-gui` in the folder of the running executable
    // (its real file, symbolic links resolved), never looked up on PATH. Usable before any
    // application object exists; empty when the executable's own path is unknown.
    static QByteArray fullProgram(const char *argv0);
};

#endif // FBPROGRAM_H
