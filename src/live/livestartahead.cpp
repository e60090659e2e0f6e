/*
 * Keeps one started player in a slot, with a timer that empties it, until its screen takes the
 * start or it is dropped; the slot and its timer are cleared together, so an old timer cannot drop
 * a newer start.
 */
#include "livestartahead.h"

#include "live/miniplayerstate.h"

LiveStartAhead::LiveStartAhead(ZvTimerFactory timers, QObject *parent)
    : QObject(parent)
    , m_timers(timers ? std::move(timers) : zvQtTimerFactory())
{
}

LiveStartAhead::~LiveStartAhead()
{
    drop();
}

void LiveStartAhead::hold(Start start)
{
    drop();
    m_held.emplace(std::move(start));
    m_bound = m_timers(heldAtMost, [this] { drop(); });
}

std::optional<LiveStartAhead::Start> LiveStartAhead::take(const QString &username)
{
    if (!m_held)
        return std::nullopt;
    // Stopped before the names are compared, as the start leaves the slot whether they match or
    // not.
    m_bound.reset();
    std::optional<Start> taken = std::exchange(m_held, std::nullopt);
    if (!MiniPlayerState::sameChannel(taken->username, username))
        return std::nullopt; // disposed as it goes
    return taken;
}

void LiveStartAhead::dropFor(const QString &username)
{
    if (m_held && MiniPlayerState::sameChannel(m_held->username, username))
        drop();
}

void LiveStartAhead::drop()
{
    m_bound.reset();
    // Taken out first: disposing may run code that looks here.
    std::optional<Start> dropped = std::exchange(m_held, std::nullopt);
}
