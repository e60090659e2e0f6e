/*
 * A timer on the main thread stamps the time into an atomic every 250 ms, and a detached thread
 * compares that stamp with the clock once a second. When the stamp is older than the limit, the
 * thread has gdb print the stacks and then ends.
 */
#include "support/stallwatch.h"

#include <QCoreApplication>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <unistd.h>

namespace {

std::atomic<long long> g_lastTurn{0};

long long nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

void StallWatch::startFromEnvironment()
{
    static bool started = false;
    const int limitSeconds = qEnvironmentVariableIntValue("ZELVANE_STALL_DUMP_SECONDS");
    // `started` stays false on this way out, so a call made before the application exists does not
    // spoil a later one.
    if (started || limitSeconds <= 0 || !QCoreApplication::instance())
        return;
    started = true;
    // Stamped before the thread starts, as the initial 0 could read as a long stall.
    g_lastTurn = nowMs();
    auto *beat = new QTimer(QCoreApplication::instance());
    QObject::connect(beat, &QTimer::timeout, [] { g_lastTurn = nowMs(); });
    beat->start(250);
    const long long limitMs = limitSeconds * 1000LL;
    const int pid = int(getpid());
    std::thread([limitMs, pid] {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            const long long quiet = nowMs() - g_lastTurn;
            if (quiet < limitMs)
                continue;
            std::fprintf(stderr, "\n==== the main thread has not turned its event loop for %lld s; stacks:\n",
                         quiet / 1000);
            std::fflush(stderr);
            char command[160];
            // The order of the redirections counts: gdb's output goes to the present stderr first,
            // then its own errors are dropped.
            std::snprintf(command, sizeof command,
                          "gdb -p %d -batch -nx -ex 'thread apply all bt 30' 1>&2 2>/dev/null </dev/null", pid);
            if (std::system(command) != 0)
                std::fprintf(stderr, "==== (gdb could not attach)\n");
            std::fprintf(stderr, "==== end of stacks\n");
            std::fflush(stderr);
            return;
        }
    }).detach();
}
