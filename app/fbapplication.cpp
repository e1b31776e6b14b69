#include "fbapplication.h"

#include "fbprogram.h"

#include <QThread>

namespace {

QtMessageHandler previousHandler = nullptr;
bool handlerInstalled = false;
bool holding = false;

// Messages of the GUI thread raised while the first windows are built, before there
// is a log to show them in (an unreadable book named on the command line, say).
QList<QPair<QtMsgType, QString>> &heldMessages()
{
    static QList<QPair<QtMsgType, QString>> messages;
    return messages;
}

void holdingHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (previousHandler)
        previousHandler(type, context, message);
    const QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread())
        heldMessages().append(qMakePair(type, message));
}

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
{
    // Messages raised on the reader thread reach the windows through queued connections.
    qRegisterMetaType<QtMsgType>("QtMsgType");
    FbProgram::setUp(this);
}

FbApplication::~FbApplication()
{
    removeMessageHandler();
}

bool FbApplication::loadTranslation(QTranslator *translator, const QString &localeName)
{
    return FbProgram::loadTranslation(translator, localeName);
}

bool FbApplication::loadToolkitTranslation(QTranslator *translator, const QString &localeName)
{
    return FbProgram::loadToolkitTranslation(translator, localeName);
}

void FbApplication::holdStartupMessages()
{
    if (handlerInstalled || holding)
        return;
    previousHandler = qInstallMessageHandler(holdingHandler);
    holding = true;
}

void FbApplication::installMessageHandler()
{
    if (handlerInstalled)
        return;
    if (holding)
        qInstallMessageHandler(logMessageHandler);
    else
        previousHandler = qInstallMessageHandler(logMessageHandler);
    holding = false;
    handlerInstalled = true;
    const QList<QPair<QtMsgType, QString>> held = heldMessages();
    heldMessages().clear();
    if (FbApplication *app = qobject_cast<FbApplication *>(QCoreApplication::instance())) {
        for (const auto &message : held)
            app->handleMessage(message.first, message.second);
    }
}

void FbApplication::removeMessageHandler()
{
    if (!handlerInstalled && !holding)
        return;
    qInstallMessageHandler(previousHandler);
    previousHandler = nullptr;
    handlerInstalled = false;
    holding = false;
    heldMessages().clear();
}

void FbApplication::handleMessage(QtMsgType type, const char *message)
{
    emit logMessage(type, QString::fromUtf8(message));
}

void FbApplication::handleMessage(QtMsgType type, const QString &message)
{
    emit logMessage(type, message);
}
