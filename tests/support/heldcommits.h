#pragma once

#include "core/storage/filecommitqueue.h"

#include <QFile>
#include <QList>
#include <condition_variable>
#include <mutex>
#include <optional>

// Holds the file queue's thread in front of each change it is about to make until released, and notes
// each one: the file it is for and the content it carries (none for a removal). While held, nothing
// handed to the queue reaches its file.
class HeldCommits
{
public:
    struct Change
    {
        QString path;
        std::optional<QByteArray> content;
    };

    HeldCommits()
    {
        FileCommitQueue::instance().setBeforeCommit([this](const QString &staged, const QString &path) {
            std::optional<QByteArray> content;
            if (!staged.isEmpty()) {
                QFile file(staged);
                content = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            }
            std::unique_lock lock(m_mutex);
            m_seen << Change{path, content};
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_released; });
        });
    }
    ~HeldCommits()
    {
        release();
        FileCommitQueue::instance().setBeforeCommit({});
    }
    HeldCommits(const HeldCommits &) = delete;
    HeldCommits &operator=(const HeldCommits &) = delete;

    // Until the thread stands in front of its first change.
    void waitForFirst()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_seen.isEmpty(); });
    }
    void release()
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }
    QList<Change> seen()
    {
        std::lock_guard lock(m_mutex);
        return m_seen;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    QList<Change> m_seen;
    bool m_released = false;
};
