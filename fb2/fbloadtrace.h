#ifndef FBLOADTRACE_H
#define FBLOADTRACE_H

// Timestamps of the steps of opening a book, written to the standard error output when
// the environment variable QUILLFOLD_TRACE_LOAD is set (to anything but "0"): the
// milliseconds since the last open started, the thread and the step. They show where
// the time of an open goes and which step keeps the event loop waiting. Without the
// variable every call costs one test of a flag.
class FbLoadTrace
{
public:
    static bool enabled();
    // Restarts the clock (an open begins) and notes `step`.
    static void start(const char *step);
    // Notes a step; `count` (characters, bytes, nodes), when not negative, is printed
    // after it.
    static void mark(const char *step, long long count = -1);
};

#endif // FBLOADTRACE_H
