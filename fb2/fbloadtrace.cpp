/*
 * Prints each step's time as the distance from a movable origin on one clock that keeps running.
 * Until the first start() that clock is invalid, and mark() prints nothing.
 */
#include "fbloadtrace.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <cstdio>

namespace {

QElapsedTimer &traceClock()
{
    static QElapsedTimer timer;
    return timer;
}

std::atomic<long long> s_origin{0};

} // namespace

bool FbLoadTrace::enabled()
{
    // The environment is read once; changing the variable later has no effect.
    static const bool on = [] {
        const QByteArray value = qgetenv("QUILLFOLD_TRACE_LOAD");
        return !value.isEmpty() && value != "0";
    }();
    return on;
}

void FbLoadTrace::start(const char *step)
{
    if (!enabled())
        return;
    // Only the first open starts the clock. Later ones move just the origin, which is atomic
    // because marks may come from other threads.
    static const bool started = [] {
        traceClock().start();
        return true;
    }();
    Q_UNUSED(started)
    s_origin = traceClock().nsecsElapsed();
    mark(step);
}

void FbLoadTrace::mark(const char *step, long long count)
{
    if (!enabled() || !traceClock().isValid())
        return;
    const double ms = (traceClock().nsecsElapsed() - s_origin) / 1e6;
    const bool gui = QCoreApplication::instance()
            && QThread::currentThread() == QCoreApplication::instance()->thread();
    if (count >= 0)
        std::fprintf(stderr, "load %9.1f ms %s %s (%lld)\n", ms, gui ? "gui" : "bg ", step, count);
    else
        std::fprintf(stderr, "load %9.1f ms %s %s\n", ms, gui ? "gui" : "bg ", step);
}
