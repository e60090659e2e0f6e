#include "miniplayerstate.h"

#include <QMetaObject>

namespace {
QString channelKey(const QString &username)
{
    return username.trimmed().toLower();
}
} // namespace

MiniPlayerState::MiniPlayerState(QObject *parent)
    : QObject(parent)
{
}

// The parked player, if any, goes with its handle.
MiniPlayerState::~MiniPlayerState() = default;

LivePlayer *MiniPlayerState::safeController() const
{
    return m_controller.usable() ? m_controller.get() : nullptr;
}

void MiniPlayerState::notifyLater()
{
    if (m_notifyPending)
        return;
    m_notifyPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_notifyPending = false;
            Q_EMIT changed();
        },
        Qt::QueuedConnection);
}

void MiniPlayerState::attachPlaying(LivePlayerHandle player, bool muted, const StreamPreview &preview)
{
    // Taken out first, so the state is whole again before the old player is disposed.
    LivePlayerHandle old = std::exchange(m_controller, std::move(player));
    m_preview = preview;
    m_muted = muted;
    notifyLater();
}

bool MiniPlayerState::sameChannel(const QString &a, const QString &b)
{
    return channelKey(a) == channelKey(b);
}

bool MiniPlayerState::parkedForAnother(const QString &username) const
{
    const QString wanted = channelKey(username);
    const QString parked = m_preview ? channelKey(m_preview->username()) : QString();
    return !wanted.isEmpty() && !parked.isEmpty() && wanted != parked;
}

bool MiniPlayerState::handsBackFor(const QString &username) const
{
    return m_controller.usable() && !parkedForAnother(username);
}

LivePlayerHandle MiniPlayerState::adoptForLive(const QString &username)
{
    if (parkedForAnother(username)) {
        clear();
        return {};
    }
    if (m_controller.usable()) {
        m_preview.reset();
        notifyLater();
        return std::exchange(m_controller, {});
    }
    if (m_preview)
        clear();
    return {};
}

void MiniPlayerState::clear()
{
    LivePlayerHandle player = std::exchange(m_controller, {});
    m_preview.reset();
    m_muted = false;
    notifyLater();
}

void MiniPlayerState::togglePlayPause()
{
    LivePlayer *player = safeController();
    if (!player)
        return;
    if (player->isPlaying())
        player->pause();
    else
        player->play();
    notifyLater();
}
