#pragma once

#include "core/registry/providers.h"
#include "core/values/streampreview.h"
#include "platform/player/liveplayer.h"
#include "platform/player/liveplayerhandle.h"
#include "core/async/zvtimer.h"

#include <QCoroTask>
#include <functional>
#include <memory>

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <optional>

// The live player parked above the tab bar after its live screen was left with back. A player has one
// owner at a time, its handle: the live screen holds it while open, this object while parked; the
// handle moves between them, and whoever drops it disposes the player.
//
// Changes are announced a moment later, never in the middle of the call: the live screen parks its
// player during its own removal, when nothing should rebuild yet.
//
// A parked player that stops for good (its stream broke) is started again by itself, after pauses
// that grow (LiveReconnect), while the bar shows: each try asks the service whether the channel is
// still live; an ended live empties the bar.
class MiniPlayerState : public QObject, public ProvidedSingleton<MiniPlayerState>
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool hasPreview READ hasPreview NOTIFY changed)
    Q_PROPERTY(StreamPreview preview READ previewOrEmpty NOTIFY changed)
    Q_PROPERTY(LivePlayer *controller READ controller NOTIFY changed)
    // The parked player when it can play, else null.
    Q_PROPERTY(LivePlayer *safeController READ safeController NOTIFY changed)
    Q_PROPERTY(bool muted READ muted NOTIFY changed)
    // The parked stream broke and is being started again.
    Q_PROPERTY(bool reconnecting READ reconnecting NOTIFY changed)

public:
    // How a parked player that stopped is started again; without it (tests of other things) it
    // stays stopped.
    struct Recovery
    {
        LivePlayerFactory players;
        ZvTimerFactory timers;
        // The channel's playlist while it is live, none once it is offline; raises when the service
        // could not be asked.
        std::function<QCoro::Task<std::optional<QString>>(QString username)> livePlaylist;
    };

    explicit MiniPlayerState(QObject *parent);
    ~MiniPlayerState() override;

    bool hasPreview() const { return m_preview.has_value(); }
    const std::optional<StreamPreview> &preview() const { return m_preview; }
    StreamPreview previewOrEmpty() const { return m_preview.value_or(StreamPreview()); }
    LivePlayer *controller() const { return m_controller.get(); }
    LivePlayer *safeController() const;
    bool muted() const { return m_muted; }
    bool reconnecting() const { return m_reconnecting; }
    void setRecovery(Recovery recovery) { m_recovery = std::move(recovery); }

    // Parks a playing player; one parked before is disposed.
    void attachPlaying(LivePlayerHandle player, bool muted, const StreamPreview &preview);
    // Hands the parked player to a live screen opening `username`. A different channel's player is
    // disposed and an empty handle comes back.
    LivePlayerHandle adoptForLive(const QString &username);
    // Whether adoptForLive(username) would hand a player back.
    bool handsBackFor(const QString &username) const;
    // Whether two user names name the same channel (case and blanks aside).
    static bool sameChannel(const QString &a, const QString &b);
    Q_INVOKABLE void clear();
    Q_INVOKABLE void togglePlayPause();

Q_SIGNALS:
    void changed();

private:
    void notifyLater();
    // Watches the parked player for a stop for good.
    void watchParked();
    void scheduleTry();
    void stopTrying();
    QCoro::Task<> tryAgain();
    // Whether a live screen of `username` may not have the parked player: it is another channel's.
    bool parkedForAnother(const QString &username) const;

    std::optional<StreamPreview> m_preview;
    LivePlayerHandle m_controller;
    bool m_muted = false;
    bool m_notifyPending = false;

    Recovery m_recovery;
    QMetaObject::Connection m_watch;
    bool m_reconnecting = false;
    int m_failedTries = 0;
    // Moves on whenever the parked player changes hands: a try under an older one is dropped.
    quint64 m_tryGen = 0;
    std::unique_ptr<ZvOneShotTimer> m_retry;
};
