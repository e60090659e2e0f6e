#include "filecommitqueue.h"

#include "privatefile.h"

#include <QDebug>
#include <algorithm>

FileCommitQueue &FileCommitQueue::instance()
{
    static FileCommitQueue queue;
    return queue;
}

FileCommitQueue::FileCommitQueue()
    : m_thread([this] { run(); })
{
}

FileCommitQueue::~FileCommitQueue()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void FileCommitQueue::submit(const QString &staged, const QString &path)
{
    QString superseded;
    {
        std::lock_guard lock(m_mutex);
        const auto waiting = std::find_if(m_pending.begin(), m_pending.end(),
                                          [&](const Job &job) { return job.path == path; });
        if (waiting != m_pending.end()) {
            superseded = waiting->staged;
            waiting->staged = staged;
        } else {
            m_pending.push_back({staged, path});
        }
    }
    m_wake.notify_one();
    if (!superseded.isEmpty())
        PrivateFile::discard(superseded);
}

bool FileCommitQueue::flush()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_pending.empty() && !m_busy; });
    const bool ok = !m_failed;
    m_failed = false;
    return ok;
}

void FileCommitQueue::setBeforeCommit(BeforeCommit hook)
{
    std::lock_guard lock(m_mutex);
    m_beforeCommit = std::move(hook);
}

void FileCommitQueue::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_pending.empty(); });
        if (m_pending.empty())
            return; // stopping, and nothing is left to put in place
        const Job job = m_pending.front();
        m_pending.pop_front();
        m_busy = true;
        const BeforeCommit hook = m_beforeCommit;
        lock.unlock();
        if (hook)
            hook(job.staged, job.path);
        const bool ok = PrivateFile::commit(job.staged, job.path);
        if (!ok)
            qWarning("Could not put %s in place", qPrintable(job.path));
        lock.lock();
        m_failed = m_failed || !ok;
        m_busy = false;
        if (m_pending.empty())
            m_idle.notify_all();
    }
}
