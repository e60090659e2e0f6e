/*
 * Keeps a mutex-guarded stack of installed contexts and mirrors its top in an atomic, so zvApp()
 * picks the current one without locking.
 */
#include "appcontext.h"

#include "processappcontext.h"

#include <QMutex>
#include <QMutexLocker>
#include <algorithm>
#include <atomic>
#include <vector>

namespace {
QMutex installing;
// Every context installed and not yet withdrawn, the newest last; `newest` is its last, read without
// the lock.
std::vector<AppContext *> installedContexts;
std::atomic<AppContext *> newest{nullptr};
} // namespace

void AppContext::install(AppContext *context)
{
    const QMutexLocker lock(&installing);
    installedContexts.push_back(context);
    newest = context;
}

void AppContext::withdraw(AppContext *context)
{
    const QMutexLocker lock(&installing);
    const auto found = std::find(installedContexts.rbegin(), installedContexts.rend(), context);
    if (found == installedContexts.rend())
        return;
    // base() points one element past its reverse iterator, hence next(): for the last of three, it
    // gives index 2, not 3.
    installedContexts.erase(std::next(found).base());
    newest = installedContexts.empty() ? nullptr : installedContexts.back();
}

AppContext &zvApp()
{
    if (AppContext *context = newest.load())
        return *context;
    // Built on the first call that finds nothing installed.
    static ProcessAppContext process;
    return process;
}
