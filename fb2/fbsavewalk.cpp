#include "fbsavewalk.h"

#include "fbhtmlhandler.h"
#include "fbresources.h"
#include "fbsavehandler.h"
#include "fbxmlwriter.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWebFrame>
#include <QWebPage>

namespace {

// Numbers the walks of the program, so each has a global of its own in its page.
int walkCounter = 0;

} // namespace

FbSaveWalk::FbSaveWalk(QWebPage *page, FbHtmlHandler *handler, QObject *parent)
    : QObject(parent)
    , m_page(page)
    , m_handler(handler)
    , m_name(QStringLiteral("fbSaveWalk%1").arg(++walkCounter))
{ }

FbSaveWalk::~FbSaveWalk()
{
    stop();
}

bool FbSaveWalk::start()
{
    stop();
    QWebFrame *frame = m_page ? m_page->mainFrame() : nullptr;
    if (!frame || !m_handler)
        return false;
    const QString script = readScript(QStringLiteral("export.js"));
    if (script.isEmpty()) {
        qCritical("The page walk script export.js is missing; nothing was saved.");
        return false;
    }
    // The walk takes the handler as the page sees it now; a later walk may expose its
    // own handler under the same name.
    frame->addToJavaScriptWindowObject(QStringLiteral("fbWalkHandler"), m_handler);
    const QVariant made = frame->evaluateJavaScript(
            script
            + QStringLiteral("\nwindow.%1 = fbExportWalk(fbWalkHandler); true;").arg(m_name));
    if (!made.toBool())
        return false;
    m_running = true;
    m_percent = 0;
    schedule();
    return true;
}

void FbSaveWalk::stop()
{
    if (!m_running)
        return;
    m_running = false;
    ++m_generation;
    dropScript();
}

void FbSaveWalk::schedule()
{
    const int generation = m_generation;
    QTimer::singleShot(0, this, [this, generation] { step(generation); });
}

void FbSaveWalk::step(int generation)
{
    if (generation != m_generation || !m_running)
        return;
    QWebFrame *frame = m_page ? m_page->mainFrame() : nullptr;
    if (!frame) {
        m_running = false;
        emit finished(false);
        return;
    }
    QElapsedTimer clock;
    clock.start();
    // 101 once the walk is over; -1 when the page no longer holds it (it was replaced).
    const QVariant result = frame->evaluateJavaScript(
            QStringLiteral("(function(w){return w ? (w.step(%2) ? 101 : w.percent()) : -1;})"
                           "(window.%1)")
                    .arg(m_name)
                    .arg(m_budget));
    m_longestStep = qMax(m_longestStep, clock.nsecsElapsed() / 1e6);
    if (generation != m_generation)
        return; // stopped by what the handler did meanwhile
    bool ok = false;
    const int value = result.toInt(&ok);
    if (!ok || value < 0) {
        m_running = false;
        emit finished(false);
        return;
    }
    if (value > 100) {
        m_running = false;
        m_percent = 100;
        dropScript();
        emit progress(100);
        emit finished(true);
        return;
    }
    if (value != m_percent) {
        m_percent = value;
        emit progress(value);
    }
    schedule();
}

void FbSaveWalk::dropScript()
{
    // The walk holds nodes of the document; they are let go with it.
    if (QWebFrame *frame = m_page ? m_page->mainFrame() : nullptr)
        frame->evaluateJavaScript(QStringLiteral("delete window.%1;").arg(m_name));
}

void FbSaveSteps::create(QWebPage *page, FbXmlWriter *writer, int budget, QObject *owner)
{
    this->writer = writer;
    writer->setBinariesDeferred(true);
    handler = new FbSaveHandler(writer);
    walk = new FbSaveWalk(page, handler, owner);
    walk->setBudget(budget);
}

void FbSaveSteps::release(QObject *owner)
{
    if (walk) {
        walk->stop();
        walk->disconnect(owner);
        walk->deleteLater();
        walk = nullptr;
    }
    delete handler;
    handler = nullptr;
    delete writer;
    writer = nullptr;
}
