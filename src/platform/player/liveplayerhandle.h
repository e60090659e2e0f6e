#pragma once

#include "liveplayer.h"

#include <QPointer>
#include <utility>

// The one owner of a live player. The player moves from the live screen to the mini player and back
// by moving its handle; whichever handle holds it when it is dropped (or reset, or assigned over)
// disposes it. A handle never shares: there is no copy, and a moved-from handle is empty.
class LivePlayerHandle
{
public:
    LivePlayerHandle() = default;
    // Takes `player` over; it must not belong to anyone else.
    explicit LivePlayerHandle(LivePlayer *player)
        : m_player(player)
    {
    }
    ~LivePlayerHandle() { reset(); }

    LivePlayerHandle(const LivePlayerHandle &) = delete;
    LivePlayerHandle &operator=(const LivePlayerHandle &) = delete;
    LivePlayerHandle(LivePlayerHandle &&other) noexcept
        : m_player(std::exchange(other.m_player, nullptr))
    {
    }
    LivePlayerHandle &operator=(LivePlayerHandle &&other) noexcept
    {
        if (this != &other) {
            // Taken first: disposing may run code that looks at this handle.
            LivePlayer *dropped = std::exchange(m_player, std::exchange(other.m_player, nullptr));
            dispose(dropped);
        }
        return *this;
    }

    LivePlayer *get() const { return m_player; }
    LivePlayer *operator->() const { return m_player; }
    explicit operator bool() const { return !m_player.isNull(); }
    // Exists and can play.
    bool usable() const { return m_player && m_player->isInitialized() && !m_player->hasFailed(); }

    // Disposes the player now; the handle is empty afterwards.
    void reset() { dispose(std::exchange(m_player, nullptr)); }

private:
    static void dispose(LivePlayer *player)
    {
        if (!player)
            return;
        player->dispose();
        player->deleteLater();
    }

    // Guarded: a player deleted under the handle (it should not be) is not deleted twice.
    QPointer<LivePlayer> m_player;
};
