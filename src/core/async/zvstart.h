#pragma once

#include "core/diag/zvlog.h"

#include <QCoroTask>
#include <utility>

namespace ZvStart {

// Awaits the task to its end; a failure that escapes it is logged, never rethrown.
template<typename T>
QCoro::Task<> runToEnd(QCoro::Task<T> task, const QLoggingCategory &category, const char *what)
{
    try {
        co_await std::move(task);
    } catch (...) {
        ZvLog::swallowed(category, what, QtWarningMsg);
    }
}

} // namespace ZvStart

// Starts a task nobody waits for, as a button or a timer does: it runs on by itself once it first
// waits, and the caller has control back. A failure that escapes it would otherwise go with the task,
// unseen; here it is logged at warning on `category` as "<what>: <the failure's text>". `what` is a
// text that lives as long as the program (a literal).
//
//     Q_INVOKABLE void refresh() { zvStart(reload(), lcDiscovery(), "reloading the home screen"); }
template<typename T>
void zvStart(QCoro::Task<T> task, const QLoggingCategory &category, const char *what)
{
    // The returned task may go at once: the coroutine then ends itself when it finishes.
    ZvStart::runToEnd(std::move(task), category, what);
}
