#pragma once

#include "clipsscreendeps.h"
#include "discovery/clips/clipitem.h"
#include "platform/player/liveplayerhandle.h"

#include <QObject>
#include <QQmlEngine>
#include <memory>

// One clip shown full screen: its own looping player, its follow state and its like request. The
// owner (the reels tab, or the clip's own page) decides whether it is active and whether playback
// is paused; the page plays only while both say so, and hands changed copies of its clip back.
//
// A page lives for one clip and one activation: the owner makes a new one each time a clip becomes
// current, so every activation starts the clip from the beginning, with sound. A page may be
// prepared ahead (its player opened but not playing) so that it shows a picture at once.
class ClipPageModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the clips screens")
    Q_PROPERTY(ClipItem clip READ clip NOTIFY changed)
    Q_PROPERTY(bool active READ active NOTIFY changed)
    Q_PROPERTY(bool paused READ paused NOTIFY changed)
    Q_PROPERTY(LivePlayer *player READ player NOTIFY changed)
    Q_PROPERTY(bool ready READ ready NOTIFY changed)
    Q_PROPERTY(bool muted READ muted NOTIFY changed)
    Q_PROPERTY(bool following READ following NOTIFY changed)
    Q_PROPERTY(bool followBusy READ followBusy NOTIFY changed)
    Q_PROPERTY(bool likeBusy READ likeBusy NOTIFY changed)

public:
    static constexpr std::chrono::milliseconds initTimeout{18'000};
    static constexpr std::chrono::milliseconds followDelay{400};

    ClipPageModel(ClipItem clip, ClipsScreenDeps deps, QObject *parent = nullptr);
    ~ClipPageModel() override;

    const ClipItem &clip() const { return m_clip; }
    bool active() const { return m_active; }
    bool shouldPlay() const { return m_active && !m_paused; }
    bool paused() const { return m_paused; }
    LivePlayer *player() const { return m_ready ? m_player.get() : nullptr; }
    bool ready() const { return m_ready; }
    bool muted() const { return m_muted; }
    bool following() const { return m_following; }
    bool followBusy() const { return m_followBusy; }
    bool likeBusy() const { return m_likeBusy; }
    bool viewRecorded() const { return m_viewRecorded; }
    bool followLoaded() const { return m_followLoaded; }
    // The player, ready or still opening.
    LivePlayer *anyPlayer() const { return m_player.get(); }

    // The owner's view of the page. Becoming active boots the player; a pause change plays or pauses.
    void setState(bool active, bool paused);
    // The owner's copy of the clip (a like or a comment count changed it).
    void setClip(const ClipItem &clip);
    // Opens the player without playing, for a page that is next in line.
    void prepare();

    // Lets go of the player now (the page is leaving).
    void release();

    Q_INVOKABLE void toggleLike();
    Q_INVOKABLE void toggleFollow();
    Q_INVOKABLE void toggleMute();
    Q_INVOKABLE void togglePause() { Q_EMIT togglePauseRequested(); }
    Q_INVOKABLE void openProfile() { Q_EMIT openProfileRequested(m_clip); }
    // The comments sheet counted its list.
    Q_INVOKABLE void setCommentCount(int count);

Q_SIGNALS:
    void changed();
    // A changed copy of the clip for the owner's list.
    void clipChanged(const ClipItem &clip);
    void togglePauseRequested();
    void openProfileRequested(const ClipItem &clip);

private:
    QCoro::Task<> boot();
    void syncPlay();
    void disposePlayer();
    QCoro::Task<> loadFollow();
    QCoro::Task<> like();
    QCoro::Task<> follow();
    void scheduleFollow();

    ClipsScreenDeps m_deps;
    ClipItem m_clip;
    bool m_active = false;
    bool m_paused = false;
    bool m_preparing = false;

    LivePlayerHandle m_player;
    // Moves on with every player made or dropped, so a late start changes nothing.
    quint64 m_playerGen = 0;
    bool m_ready = false;
    bool m_muted = false;
    bool m_viewRecorded = false;
    bool m_following = false;
    bool m_followBusy = false;
    bool m_followLoaded = false;
    bool m_likeBusy = false;
    qint64 m_channelUserId = 0;
    std::unique_ptr<ZvOneShotTimer> m_followTimer;
};
