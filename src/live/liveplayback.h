#pragma once

#include "core/async/zvtimer.h"
#include "live/livequalities.h"
#include "live/livereconnect.h"
#include "live/livestartahead.h"
#include "platform/player/liveplayer.h"
#include "platform/player/liveplayerhandle.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// The playing side of a live screen: its player (started with a second try and then the automatic
// quality's playlist as fallbacks), the stream's qualities and the viewer's pick among them, mute and
// pause, and the watch over the player: a stall steps the quality down by itself, a stall past its
// limit or a player that stopped for good is a failure.
//
// What it comes to is told by signals; the screen shows it. A start whose generation has moved on,
// or whose playback has gone, changes nothing (the player it made is disposed).
class LivePlayback : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<std::chrono::milliseconds()>;

    struct Dependencies
    {
        LivePlayerFactory players;
        ZvTimerFactory timers;
        Clock now;
        // Whether the data saver is in force: it starts at the lowest quality and steps down sooner.
        std::function<bool()> dataSaverActive;
    };

    static constexpr std::chrono::milliseconds firstTryTimeout{18'000};
    static constexpr std::chrono::milliseconds secondTryTimeout{22'000};
    static constexpr std::chrono::milliseconds pauseBeforeSecondTry{350};
    // A stream that stalls this long (the bound a start gets to find its data) has stopped: the
    // viewer gets the failure and Retry rather than a frozen picture.
    static constexpr std::chrono::milliseconds stallGivesUpAfter{18'000};
    // The one try of a start again after a failure (replay).
    static constexpr std::chrono::milliseconds replayTryTimeout = LiveReconnect::tryTimeout;

    explicit LivePlayback(Dependencies dependencies, QObject *parent = nullptr);
    // Every pending start goes stale; the player still held is disposed.
    ~LivePlayback() override;

    LivePlayer *player() const { return m_player.get(); }
    bool playerReady() const { return m_player.usable(); }
    bool muted() const { return m_muted; }
    bool userPaused() const { return m_userPaused; }
    QString quality() const { return m_quality; }
    QStringList qualityLabels() const { return m_qualities.labels(); }
    bool hasQualityChoice() const { return m_hasQualityChoice; }
    const LiveQualities &qualities() const { return m_qualities; }
    // Handed on or stopped for good: no player starts any more.
    bool ended() const { return m_ended; }

    // The stream's labels from its details, in their order (none keeps the ones there are).
    void setQualities(const QList<std::pair<QString, QString>> &labels);
    // A card's playlist stands in for the stream's own as the automatic quality, and plays.
    // `ahead`, when it is this address's start from the tap, is taken over as the first try.
    QCoro::Task<bool> playStandIn(QString address, std::optional<LiveStartAhead::Start> ahead = std::nullopt);
    // The stream's own playlist is the automatic quality: it plays, or its lowest quality with the data saver.
    QCoro::Task<bool> playStream(QString address);
    // The stream's own playlist, learnt while a player already plays: the automatic quality from here
    // where a stand-in was it, and with the data saver the lowest quality takes over.
    void takeStreamAddress(const QString &address);
    // The mini player's player of this channel comes back, with its mute; paused when it was.
    void adopt(LivePlayerHandle player, bool muted);

    // The stream starts again after playing and failing, on `address` (its own playlist as the
    // details give it now): the quality that played, while it is still offered, else the first play's.
    // One try, no fallbacks: whoever asked tries again later.
    QCoro::Task<bool> replay(QString address);

    // Starts a player on `url` and swaps it in; completes when the start is settled, never raises.
    // True when this start's player is the one playing now. `oneTry`: no second try and no fallback.
    QCoro::Task<bool> attachPlayer(QString url, std::optional<LiveStartAhead::Start> ahead = std::nullopt,
                                   bool oneTry = false);
    // A label picked on the quality sheet: stalls no longer step down from here.
    QCoro::Task<> pickQuality(QString label);

    void togglePlayPause();
    // Another page covers the screen: its player holds still (no sound from a live nobody sees) and
    // a player that starts meanwhile waits too. Uncovered, it plays again unless the viewer paused it.
    void setCovered(bool covered);
    bool covered() const { return m_covered; }
    // The flag and the player's volume; a new player starts with it.
    void setMuted(bool muted);

    // The player leaves for the mini player, playing unless the viewer paused it; the owner tells
    // who watches. Nothing starts afterwards.
    LivePlayerHandle handOff();
    // The player stops for good and nothing starts afterwards; the owner tells who watches.
    void end();

Q_SIGNALS:
    void changed();
    // A quality the viewer picked is starting: the screen waits for it.
    void pickStarted();
    // A new player plays.
    void started();
    // Nothing plays, or the start the viewer waits for failed: a start that found no player, a player
    // that stopped for good, a stall past its limit. Retry starts afresh.
    void failed();
    // A start failed while a step-down ran and the player before it plays on: no failure to show.
    void stepDownFailed();
    // Stalls took the quality down to `label` by themselves.
    void steppedDown(const QString &label);

private:
    // An empty handle when the player did not become ready.
    QCoro::Task<LivePlayerHandle> tryInitPlayer(QString url, std::chrono::milliseconds timeout,
                                                std::optional<LiveStartAhead::Start> ahead = std::nullopt);
    QString initialPlayUrl(const QString &url);
    QCoro::Task<> applyDataSaverQualityIfNeeded();
    QCoro::Task<> autoDowngradeQuality();
    void onPlayerBufferTick();
    void onStallPastLimit();
    void listenTo(LivePlayer *player);
    void stopListening();
    bool dataSaverActive() const;

    Dependencies m_deps;
    // It goes to the mini player by moving this handle.
    LivePlayerHandle m_player;
    QPointer<LivePlayer> m_listened;
    quint64 m_attachGen = 0;
    bool m_muted = false;
    bool m_userPaused = false;
    bool m_covered = false;
    bool m_ended = false;

    LiveQualities m_qualities;
    QString m_quality = LiveQualities::autoLabel;
    bool m_hasQualityChoice = false;
    bool m_manualQuality = false;
    bool m_downgrading = false;
    std::optional<std::chrono::milliseconds> m_lastAutoDowngradeAt;
    bool m_stalling = false;
    std::optional<std::chrono::milliseconds> m_stallSince;
    // Runs while the current player stalls; when it fires the stall has lasted too long.
    std::unique_ptr<ZvOneShotTimer> m_stallLimit;
};
