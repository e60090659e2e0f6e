/*
 * Stages new content on the caller's thread and lets one worker thread put it in place. A write or
 * a removal leaves a job in m_pending; the worker moves the front job to m_current, drops the lock
 * for the slow disk work and takes it again to record the result. One mutex guards the jobs and
 * the flags, m_wake tells the worker of work, and m_idle tells flush() that none is left.
 */
#include "filecommitqueue.h"

#include "core/diag/zvlog.h"
#include "privatefile.h"

#include <QCoreApplication>
#include <QDebug>
#include <algorithm>

FileCommitQueue &FileCommitQueue::instance()
{
    static FileCommitQueue queue;
    return queue;
}

// The thread starts in the initializer list and uses the other members at once, so m_thread must
// stay the last member declared.
FileCommitQueue::FileCommitQueue()
    : m_thread([this] { run(); })
{
}

// The worker leaves its loop only when nothing is pending, so the join lasts until the jobs still
// waiting have been made.
FileCommitQueue::~FileCommitQueue()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void FileCommitQueue::flushAtQuit()
{
    static QCoreApplication *registeredFor = nullptr;
    if (QCoreApplication::instance() && registeredFor != QCoreApplication::instance()) {
        // What was written while the application ran lands before its object goes.
        qAddPostRoutine([] { FileCommitQueue::instance().flush(); });
        registeredFor = QCoreApplication::instance();
    }
}

bool FileCommitQueue::write(const QString &path, const QByteArray &content)
{
    const std::optional<QString> staged = PrivateFile::stage(path, content);
    if (!staged)
        return false;
    flushAtQuit();
    QString superseded;
    {
        std::lock_guard lock(m_mutex);
        const auto waiting = std::find_if(m_pending.begin(), m_pending.end(),
                                          [&](const Job &job) { return job.path == path; });
        // The newer content takes over the waiting job's place in the line: with A and B waiting,
        // another write of A leaves A (new), B. A job already in m_current is not touched; the new
        // one queues behind it.
        if (waiting != m_pending.end()) {
            superseded = waiting->staged;
            waiting->staged = *staged;
            waiting->content = content;
        } else {
            m_pending.push_back({path, *staged, content});
        }
    }
    m_wake.notify_one();
    // No job names the replaced temporary file any more, so it is deleted here, outside the lock.
    // The name is empty when the replaced job was a removal.
    if (!superseded.isEmpty())
        PrivateFile::discard(superseded);
    return true;
}

bool FileCommitQueue::remove(const QString &path)
{
    QString superseded;
    {
        std::lock_guard lock(m_mutex);
        const auto waiting = std::find_if(m_pending.begin(), m_pending.end(),
                                          [&](const Job &job) { return job.path == path; });
        if (waiting != m_pending.end()) {
            // The job stays, turned into a removal by its empty staged name, because an older file
            // may already stand at the path.
            superseded = std::exchange(waiting->staged, QString());
            waiting->content.clear();
        } else if (m_busy && m_current.path == path) {
            // The file is being put in place: it goes once it is.
            m_pending.push_back({path, QString(), QByteArray()});
        } else {
            // Nothing would bring it back: an unlink needs no sync to wait for.
            return PrivateFile::remove(path);
        }
    }
    flushAtQuit();
    m_wake.notify_one();
    if (!superseded.isEmpty())
        PrivateFile::discard(superseded);
    return true;
}

const FileCommitQueue::Job *FileCommitQueue::newest(const QString &path) const
{
    // A waiting job is newer than the one being made, so it is looked for first.
    const auto waiting = std::find_if(m_pending.cbegin(), m_pending.cend(),
                                      [&](const Job &job) { return job.path == path; });
    if (waiting != m_pending.cend())
        return &*waiting;
    return m_busy && m_current.path == path ? &m_current : nullptr;
}

std::optional<QByteArray> FileCommitQueue::read(const QString &path) const
{
    {
        std::lock_guard lock(m_mutex);
        if (const Job *job = newest(path))
            return job->staged.isEmpty() ? std::nullopt : std::optional<QByteArray>(job->content);
    }
    return PrivateFile::read(path);
}

bool FileCommitQueue::flush()
{
    std::unique_lock lock(m_mutex);
    // This must not be called from the BeforeCommit hook: m_busy is set while the hook runs, so
    // the worker would wait for itself.
    m_idle.wait(lock, [this] { return m_pending.empty() && !m_busy; });
    const bool ok = !m_failed;
    // A failure is reported by one flush and then forgotten.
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
        m_current = std::move(m_pending.front());
        m_pending.pop_front();
        m_busy = true;
        // The worker uses its own copy without the lock, while m_current lets read() and remove()
        // see what is under way.
        const Job job = m_current;
        const BeforeCommit hook = m_beforeCommit;
        lock.unlock();
        if (hook)
            hook(job.staged, job.path);
        const bool ok = job.staged.isEmpty() ? PrivateFile::remove(job.path) : PrivateFile::commit(job.staged, job.path);
        if (!ok && job.staged.isEmpty())
            qCWarning(lcStorage, "Could not remove %s", qPrintable(job.path));
        else if (!ok)
            qCWarning(lcStorage, "Could not put %s in place", qPrintable(job.path));
        lock.lock();
        m_failed = m_failed || !ok;
        m_busy = false;
        m_current = Job();
        if (m_pending.empty())
            m_idle.notify_all();
    }
}
