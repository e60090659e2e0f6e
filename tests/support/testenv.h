#pragma once

#include <QString>
#include <QTemporaryDir>

// A clean world for one test: private data, documents and temp directories of its own, the secret
// store on files, fresh preferences, and the site address pointed at `siteUrl`.
class TestEnv
{
public:
    explicit TestEnv(const QString &siteUrl = QString());
    ~TestEnv();

    QString root() const { return m_dir.path(); }
    QString privateData() const { return m_dir.path() + QStringLiteral("/data"); }
    QString documents() const { return m_dir.path() + QStringLiteral("/documents"); }
    QString temp() const { return m_dir.path() + QStringLiteral("/tmp"); }

    // Points the app at other directories (an empty one counts as missing).
    void setDirs(const QString &privateData, const QString &documents, const QString &temp);
    // As a new start sees it: every file written is in place, preferences read again from disk.
    void restart();
    // Ends every request still on its way (a signed-in root's heartbeats, polls and live checks), as
    // the program does when it quits, and lets their callers run to their end: a coroutine left
    // waiting on a request nobody answers stays suspended for good, which the sanitizer reports as a
    // leak. Call it before the root and the service go.
    static void endRequests();

private:
    QTemporaryDir m_dir;
    QString m_previousSite;
};

// Runs `task` to completion on the current thread's event loop and returns its result.
#include <QCoroTask>
#include <QEventLoop>
#include <exception>
#include <optional>

template<typename T>
T runSync(QCoro::Task<T> task)
{
    QEventLoop loop;
    std::optional<T> result;
    std::exception_ptr error;
    auto wrapper = [&]() -> QCoro::Task<> {
        try {
            result.emplace(co_await std::move(task));
        } catch (...) {
            error = std::current_exception();
        }
        loop.quit();
    };
    auto running = wrapper();
    if (!result && !error)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    return std::move(*result);
}

inline void runSync(QCoro::Task<> task)
{
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    auto wrapper = [&]() -> QCoro::Task<> {
        try {
            co_await std::move(task);
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = wrapper();
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
}
