#include "fbapplication.h"

#include <QLocale>
#include <QTranslator>

namespace {

QtMessageHandler previousHandler = nullptr;
bool handlerInstalled = false;

// A message raised while a message is being routed (say, by a slot of a main window
// that runs in the same thread) must not route itself again.
thread_local bool routing = false;

} // namespace

void logMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (previousHandler)
        previousHandler(type, context, message);
    if (routing)
        return;
    routing = true;
    if (FbApplication *app = qobject_cast<FbApplication *>(QCoreApplication::instance()))
        app->handleMessage(type, message);
    routing = false;
}

FbApplication::FbApplication(int &argc, char **argv)
    : QApplication(argc, argv)
    , m_translator(new QTranslator(this))
{
    // Messages raised on the reader thread reach the windows through queued connections.
    qRegisterMetaType<QtMsgType>("QtMsgType");

    setApplicationName(QStringLiteral("Quillfold"));
    setOrganizationName(QStringLiteral("Tarnwell"));
    setApplicationVersion(QStringLiteral("0.0.8"));

    // Installed even when nothing was found, which leaves the English source texts.
    loadTranslation(m_translator, QLocale::system().name());
    installTranslator(m_translator);
}

FbApplication::~FbApplication()
{
    removeMessageHandler();
}

bool FbApplication::loadTranslation(QTranslator *translator, const QString &localeName)
{
    return translator->load(localeName, QStringLiteral(":ts"));
}

void FbApplication::installMessageHandler()
{
    if (handlerInstalled)
        return;
    previousHandler = qInstallMessageHandler(logMessageHandler);
    handlerInstalled = true;
}

void FbApplication::removeMessageHandler()
{
    if (!handlerInstalled)
        return;
    qInstallMessageHandler(previousHandler);
    previousHandler = nullptr;
    handlerInstalled = false;
}

void FbApplication::handleMessage(QtMsgType type, const char *message)
{
    emit logMessage(type, QString::fromUtf8(message));
}

void FbApplication::handleMessage(QtMsgType type, const QString &message)
{
    emit logMessage(type, message);
}
