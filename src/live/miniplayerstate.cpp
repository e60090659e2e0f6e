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

MiniPlayerState::~MiniPlayerState()
{
    safeDispose(m_controller);
}

LivePlayer *MiniPlayerState::safeController() const
{
    return m_controller && m_controller->isInitialized() ? m_controller.data() : nullptr;
}

void MiniPlayerState::safeDispose(LivePlayer *player)
{
    if (!player)
        return;
    player->dispose();
    player->deleteLater();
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

void MiniPlayerState::attachPlaying(LivePlayer *player, bool muted, const StreamPreview &preview)
{
    if (m_controller && m_controller != player) {
        LivePlayer *old = m_controller;
        m_controller = nullptr;
        safeDispose(old);
    }
    m_preview = preview;
    m_controller = player;
    m_muted = muted;
    notifyLater();
}

LivePlayer *MiniPlayerState::adoptForLive(const QString &username)
{
    const QString wanted = channelKey(username);
    const QString parked = m_preview ? channelKey(m_preview->username()) : QString();
    if (!wanted.isEmpty() && !parked.isEmpty() && wanted != parked) {
        clear();
        return nullptr;
    }
    if (LivePlayer *player = safeController()) {
        m_preview.reset();
        m_controller = nullptr;
        notifyLater();
        return player;
    }
    if (m_preview)
        clear();
    return nullptr;
}

void MiniPlayerState::clear()
{
    LivePlayer *player = m_controller;
    m_preview.reset();
    m_controller = nullptr;
    m_muted = false;
    notifyLater();
    safeDispose(player);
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
