#pragma once

#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// Puts staged files (PrivateFile::stage) in place on a thread of its own, so the syncs a durable write
// needs never hold up the caller. Files land in the order they were handed in; a newer file for a path
// replaces an older one still waiting, so an older content never lands after a newer one. One queue
// serves the process: it drains what is left when it goes, at exit.
class FileCommitQueue
{
public:
    static FileCommitQueue &instance();

    FileCommitQueue();
    ~FileCommitQueue();
    FileCommitQueue(const FileCommitQueue &) = delete;
    FileCommitQueue &operator=(const FileCommitQueue &) = delete;

    void submit(const QString &staged, const QString &path);
    // Waits until everything handed in so far is in place; answers whether all of it landed since the
    // last flush (a failure is also logged when it happens).
    bool flush();

    // For tests: called on the queue's thread just before each file is put in place.
    using BeforeCommit = std::function<void(const QString &staged, const QString &path)>;
    void setBeforeCommit(BeforeCommit hook);

private:
    struct Job
    {
        QString staged;
        QString path;
    };
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Job> m_pending;
    BeforeCommit m_beforeCommit;
    bool m_busy = false;
    bool m_stopping = false;
    bool m_failed = false;
    std::thread m_thread;
};
