#ifndef FBPROGRAM_H
#define FBPROGRAM_H

#include <QByteArray>
#include <QString>

class QCoreApplication;
class QTranslator;

// What the batch and the full program share: the program's identity and catalogues,
// set up on whichever application object the process has, and where the full program
// lies.
//
// `quillfold` (on the C library alone) starts `quillfold-batch` for the batch commands
// that need neither a page nor a window, which runs them on Qt Core and hands any other
// command line, unchanged, to `quillfold-gui` beside it, the editor with the web engine;
// every other command line goes to `quillfold-gui` at once.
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
