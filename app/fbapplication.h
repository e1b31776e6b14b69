#ifndef FBAPPLICATION_H
#define FBAPPLICATION_H

#include <QApplication>

class QTranslator;

// The application object: sets the program's identity and translation, and turns every
// diagnostic message of the process into the logMessage signal, which each main window
// feeds into its message log.
class FbApplication : public QApplication
{
    Q_OBJECT

public:
    FbApplication(int &argc, char **argv);
    ~FbApplication() override;

    // Loads the catalogue for a locale name ("ru_RU") from ":ts", with the translator's
    // fallback to shorter names ("ru_RU" -> "ru").
    static bool loadTranslation(QTranslator *translator, const QString &localeName);
    // Loads the toolkit's own catalogue (the buttons of message boxes, file dialogs) for a
    // locale name from the toolkit's translations, with the same fallback.
    static bool loadToolkitTranslation(QTranslator *translator, const QString &localeName);

    // Keeps the GUI thread's messages (still printed to standard error) until
    // installMessageHandler, which hands them to logMessage then, so that a problem met
    // while the first windows are built reaches their logs too.
    static void holdStartupMessages();
    // Routes Qt's diagnostic messages into logMessage from now on; messages are still
    // printed to standard error as before. Safe to call more than once.
    static void installMessageHandler();
    static void removeMessageHandler();

    // A raw message as UTF-8 bytes, emitted as logMessage.
    void handleMessage(QtMsgType type, const char *message);
    void handleMessage(QtMsgType type, const QString &message);

signals:
    void logMessage(QtMsgType type, const QString &message);
};

void logMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);

Q_DECLARE_METATYPE(QtMsgType)

#endif // FBAPPLICATION_H
