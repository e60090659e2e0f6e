#pragma once

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

// Puts private files in place on a thread of its own, so the syncs a durable write needs never hold up
// the caller. A write is staged to a private temporary file at once (PrivateFile::stage) and synced and
// renamed over its file later; a removal waits its turn the same way. Files change in the order they
// were handed in; a newer change for a path replaces an older one still waiting, so an older content
// never lands after a newer one. Reads through the queue see the newest change at once. One queue
// serves the process: it drains what is left when the application ends, and when it goes.
class FileCommitQueue
{
public:
    static FileCommitQueue &instance();

    FileCommitQueue();
    ~FileCommitQueue();
    FileCommitQueue(const FileCommitQueue &) = delete;
    FileCommitQueue &operator=(const FileCommitQueue &) = delete;

    // Stages `content` for `path` (mode 0600, its folder made private) and queues it; false, with
    // nothing queued, when it can't be staged.
    bool write(const QString &path, const QByteArray &content);
    // Removes `path` after what waits for it, or at once when nothing does; false when it is there
    // and could not be removed at once.
    bool remove(const QString &path);
    // What `path` holds once the queue has drained: the newest content waiting for it, none when its
    // removal waits, else the file's own.
    std::optional<QByteArray> read(const QString &path) const;

    // Waits until everything handed in so far is in place; answers whether all of it landed since the
    // last flush (a failure is also logged when it happens).
    bool flush();

    // For tests: called on the queue's thread just before each change is made (`staged` is empty for
    // a removal).
    using BeforeCommit = std::function<void(const QString &staged, const QString &path)>;
    void setBeforeCommit(BeforeCommit hook);

private:
    struct Job
    {
        QString path;
        QString staged; // empty: the file goes
        QByteArray content;
    };
    void run();
    void flushAtQuit();
    // The newest change for `path` not yet made, or null. Under the lock.
    const Job *newest(const QString &path) const;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Job> m_pending;
    // The change the thread is making (while busy).
    Job m_current;
    BeforeCommit m_beforeCommit;
    bool m_busy = false;
    bool m_stopping = false;
    bool m_failed = false;
    std::thread m_thread;
};
