#include "appcontext.h"

#include "processappcontext.h"

#include <atomic>

namespace {
std::atomic<AppContext *> installedContext{nullptr};
} // namespace

AppContext *AppContext::install(AppContext *context)
{
    return installedContext.exchange(context);
}

AppContext &zvApp()
{
    if (AppContext *context = installedContext.load())
        return *context;
    static ProcessAppContext process;
    return process;
}
