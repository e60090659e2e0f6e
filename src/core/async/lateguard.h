#pragma once

#include <QObject>
#include <QPointer>

// Taken by a coroutine member before its first co_await: tells afterwards whether the result may
// still be applied, i.e. the owner still exists and (when given) its generation has not moved on.
//
//     const LateGuard guard(this, m_generation);
//     auto page = co_await service.fetch();
//     if (!guard) co_return;
class LateGuard
{
public:
    explicit LateGuard(const QObject *owner)
        : m_owner(owner)
    {
    }

    LateGuard(const QObject *owner, const quint64 &generation)
        : m_owner(owner)
        , m_generation(&generation)
        , m_taken(generation)
    {
    }

    // A generation must be a member that outlives the guard, of exactly this type: anything else
    // would bind to a temporary.
    template<typename T>
    LateGuard(const QObject *owner, const T &generation) = delete;
    LateGuard(const QObject *owner, const quint64 &&generation) = delete;

    bool alive() const
    {
        // The generation lives inside the owner: read it only while the owner exists.
        return !m_owner.isNull() && (m_generation == nullptr || *m_generation == m_taken);
    }

    explicit operator bool() const { return alive(); }

private:
    QPointer<const QObject> m_owner;
    const quint64 *m_generation = nullptr;
    quint64 m_taken = 0;
};
