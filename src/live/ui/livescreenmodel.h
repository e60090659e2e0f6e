#pragma once

#include "core/async/zvstart.h"
#include "discovery/streamdetail.h"
#include "core/values/zvuser.h"
#include "core/values/streampreview.h"
#include "platform/keepawake/keepawake.h"
#include "platform/player/liveplayer.h"
#include "chat/ui/emojicatalogue.h"
#include "chat/ui/livechatcomposer.h"
#include "chat/ui/livechatlist.h"
#include "live/ui/livechannelheadermodel.h"
#include "live/liveplayback.h"
#include "live/miniplayerstate.h"
#include "live/livestartahead.h"
#include "discovery/streamsservice.h"
#include "core/errors/zverror.h"
#include "core/async/zvtimer.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <chrono>
#include <memory>
#include <optional>

// The live screen's logic: the boot that turns the opening preview into a playing stream with its
// details, what the picture area shows (loading, the failure with Retry), the player overlay's timer,
// the hand-off to the mini player, and the chat's start. Playing itself (the player, its qualities,
// stalls and step-down) is the playback's (LivePlayback). The page lays it out; this object decides.
//
// Every wait is guarded: a boot whose generation has moved on, or whose screen has gone, changes
// nothing.
class LiveScreenModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // The preview the screen is opened with; set once, before the screen starts.
    Q_PROPERTY(StreamPreview preview READ openingPreview WRITE setOpeningPreview NOTIFY changed)
    // The merged preview once the details came, the opening one until then.
    Q_PROPERTY(StreamPreview shownPreview READ shownPreview NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(ZvError error READ error NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    // A live that played has failed and starts again by itself: the error view says so (Retry stays).
    Q_PROPERTY(bool reconnecting READ reconnecting NOTIFY changed)
    Q_PROPERTY(LivePlayer *player READ player NOTIFY changed)
    Q_PROPERTY(bool playerReady READ playerReady NOTIFY changed)
    Q_PROPERTY(bool muted READ muted NOTIFY changed)
    Q_PROPERTY(bool userPaused READ userPaused NOTIFY changed)
    Q_PROPERTY(QString quality READ quality NOTIFY changed)
    Q_PROPERTY(QStringList qualityLabels READ qualityLabels NOTIFY changed)
    Q_PROPERTY(bool hasQualityChoice READ hasQualityChoice NOTIFY changed)
    Q_PROPERTY(bool controlsVisible READ controlsVisible NOTIFY changed)
    // The chat column's view-models: its rows, its input and the emoji picker's catalogue; the screen
    // starts and stops their service.
    Q_PROPERTY(LiveChatList *chatList READ chatList CONSTANT)
    Q_PROPERTY(LiveChatComposer *chatComposer READ chatComposer CONSTANT)
    Q_PROPERTY(EmojiCatalogue *chatEmojis READ chatEmojis CONSTANT)
    // The channel header under the player: follow, alerts, moderation rights and its two forms.
    Q_PROPERTY(LiveChannelHeaderModel *channel READ channelModel CONSTANT)
    // The fullscreen view shows the picture meanwhile; the screen's own surface lets go of it.
    Q_PROPERTY(bool fullscreen READ fullscreen NOTIFY changed)
    // Whether the page is the one on top (the page sets it): one live plays at a time, so a live
    // screen another page covers holds its player still, and starts none, until it is on top again.
    Q_PROPERTY(bool onTop READ onTop WRITE setOnTop NOTIFY changed)

public:
    using Clock = std::function<std::chrono::milliseconds()>;

    // What the screen waits on and plays with; tests hand in their own.
    struct Dependencies
    {
        LivePlayerFactory players;
        ZvTimerFactory timers;
        Clock now;
        // Whether the data saver is in force; by default the app's DataSaverState.
        std::function<bool()> dataSaverActive;
        // Where a player goes when the screen is left with back; by default the app's MiniPlayerState.
        std::function<MiniPlayerState *()> miniPlayer;
        // Where the player started at the tap waits for its screen; by default the app's.
        std::function<LiveStartAhead *()> startAhead;
        // Makes the screen's chat service (parented to `owner`); by default one on the app's client
        // and session. Null when there is no chat to make.
        std::function<ChatService *(QObject *owner)> chats;
        // The signed-in user, none when signed out; by default the app's AuthState.
        std::function<std::optional<ZvUser>()> viewer;
        // What the channel header works with (its viewer is the one above).
        LiveChannelHeaderModel::Dependencies channel;
    };
    static Dependencies defaultDependencies();
    // What screens made from QML get; an empty member falls back to the default.
    static void setDependenciesForQml(Dependencies dependencies);

    // The tap that opens a screen on `preview`: the player the screen's boot would start first (the
    // card's playlist) starts now, while the page is made, and waits in the start-ahead holder for
    // the boot to take it. Nothing starts when the mini player holds this channel's player or the
    // card names no playlist.
    static void startAhead(const StreamPreview &preview);
    static void startAhead(const StreamPreview &preview, Dependencies dependencies);

    static constexpr std::chrono::milliseconds controlsShowFor{3'000};
    static constexpr std::chrono::milliseconds snackBarFor{2'000};
    // The chat opens once the stream's first picture is in, so that its requests and first rows do
    // not compete with the picture; a picture slower than this does not hold it back longer.
    static constexpr std::chrono::milliseconds chatWaitsForPictureAtMost{1'500};

    explicit LiveScreenModel(QObject *parent = nullptr);
    LiveScreenModel(Dependencies dependencies, QObject *parent = nullptr);
    // The screen's removal: every pending boot and start goes stale and a usable player is parked in
    // the mini player (any other is disposed).
    ~LiveScreenModel() override;

    const StreamPreview &openingPreview() const { return m_opening; }
    void setOpeningPreview(const StreamPreview &preview);
    StreamPreview shownPreview() const { return m_preview.value_or(m_opening); }
    // The preview merged with the details, none until they came.
    const std::optional<StreamPreview> &mergedPreview() const { return m_preview; }
    bool loading() const { return m_loading; }
    ZvError error() const { return m_error; }
    bool hasError() const { return !m_error.isNull(); }
    bool reconnecting() const { return m_reconnecting; }
    LivePlayer *player() const { return m_playback.player(); }
    bool playerReady() const { return m_playback.playerReady(); }
    bool muted() const { return m_playback.muted(); }
    bool userPaused() const { return m_playback.userPaused(); }
    QString quality() const { return m_playback.quality(); }
    QStringList qualityLabels() const { return m_playback.qualityLabels(); }
    bool hasQualityChoice() const { return m_playback.hasQualityChoice(); }
    bool controlsVisible() const { return m_controlsVisible; }
    LivePlayback &playback() { return m_playback; }
    const LivePlayback &playback() const { return m_playback; }
    bool closing() const { return m_closing; }
    LiveChatList *chatList() { return &m_chatList; }
    LiveChatComposer *chatComposer() { return &m_chatComposer; }
    EmojiCatalogue *chatEmojis() { return &m_chatEmojis; }
    LiveChannelHeaderModel *channelModel() { return &m_channelModel; }
    // The screen's chat service, made and bound on first need.
    void startChatOncePictureShows(qint64 channelId);
    ChatService *ensureChat();

    // Also the error view's Retry.
    QCoro::Task<> boot();
    Q_INVOKABLE void retry() { zvStart(boot(), lcLive(), "starting the live screen again"); }

    Q_INVOKABLE void bumpControls();
    // The pointer moved over the player: the overlay shows, and hides 3 s after the last move.
    Q_INVOKABLE void pointerMoved();
    Q_INVOKABLE void togglePlayPause();
    Q_INVOKABLE void toggleMute();
    // The fullscreen view's mute: the flag and the player's volume, without the overlay.
    void setMuted(bool muted);
    bool fullscreen() const { return m_fullscreen; }
    void setFullscreen(bool on);
    bool onTop() const { return m_onTop; }
    void setOnTop(bool onTop);
    bool covered() const { return m_playback.covered(); }
    bool signedIn() const;
    // The picture-in-picture button: declined on this desktop, which the snack bar says.
    QCoro::Task<> enterPip();
    Q_INVOKABLE void pip() { zvStart(enterPip(), lcLive(), "entering picture-in-picture"); }
    // What the cast sheet copies: the shown preview's playlist, else the automatic quality's.
    Q_INVOKABLE QString castStreamUrl() const;
    // A label picked on the quality sheet.
    QCoro::Task<> pickQuality(QString label) { return m_playback.pickQuality(std::move(label)); }
    Q_INVOKABLE void choose(const QString &label)
    {
        zvStart(pickQuality(label), lcLive(), "choosing a quality");
    }
    // The back button and the system's back request: the player goes on in the mini player.
    Q_INVOKABLE void goBack();
    // A moderator changed the stream's title or category: the screen shows the new one at once.
    Q_INVOKABLE void showChangedTitle(const QString &title);
    Q_INVOKABLE void showChangedCategory(const QString &category);
    // The close button: the player stops for good, the mini player empties, then the page leaves.
    Q_INVOKABLE void closeLive();

    void classBegin() override { }
    // The start step: the boot runs once the page is complete.
    void componentComplete() override;

Q_SIGNALS:
    void changed();
    // A short notice for the page's snack bar (the chat's own notices too).
    void snackBar(const QString &text, int milliseconds);
    // The page is to leave the navigation stack.
    void leave();
    // Something needs a signed-in viewer (a chat send among them): the page opens the sign-in screen.
    void loginRequired();

private:
    LiveStartAhead *aheadHolder() const;
    // The playback's outcomes, as the picture area shows them.
    void followPlayback();
    void showControlsFor3s(bool announce);
    MiniPlayerState *mini();
    // Parks a usable player in the mini player; the screen lets go of it.
    void handoffToMini();
    static StreamPreview merge(const StreamPreview &detail, const StreamPreview &opening);
    // The header's channel profile and moderation rights for this preview.
    void loadChannel(const StreamPreview &preview);
    // Puts the playing channel first among the recently viewed profiles.
    void rememberChannel();
    // The next try of a live that played and failed, after its pause (one pending at a time). A
    // covered screen makes no try: the one due waits until the screen is on top again, and is made
    // then at once (the pauses after it go on growing).
    void scheduleReconnect();
    void stopReconnecting();
    void holdReconnect();
    void resumeReconnect();
    // Asks the service whether the channel is still live and, when it is, starts its stream again;
    // an ended live stops the tries.
    QCoro::Task<> reconnect();

    Dependencies m_deps;
    QPointer<MiniPlayerState> m_mini;
    EmojiCatalogue m_chatEmojis;
    LiveChatList m_chatList;
    LiveChatComposer m_chatComposer;
    LiveChannelHeaderModel m_channelModel;
    QPointer<ChatService> m_chat;
    StreamsService m_streams;
    StreamPreview m_opening;
    std::optional<StreamPreview> m_preview;
    bool m_shown = true;
    bool m_booted = false;
    // On top at least once: before that, the page is still coming in, not covered.
    bool m_onTop = false;
    bool m_seenOnTop = false;

    quint64 m_bootGen = 0;
    bool m_loading = true;
    ZvError m_error;

    // The screen's player and its qualities; the player goes to the mini player from here.
    LivePlayback m_playback;
    bool m_closing = false;
    // A picture played on this screen: a failure from then on is tried again by itself.
    bool m_played = false;
    bool m_reconnecting = false;
    int m_reconnectTries = 0;
    std::unique_ptr<ZvOneShotTimer> m_reconnectTimer;
    // A try is due and waits for the screen to be on top again.
    bool m_reconnectHeld = false;

    bool m_controlsVisible = true;
    bool m_fullscreen = false;
    std::unique_ptr<ZvOneShotTimer> m_controlsTimer;
    std::unique_ptr<ZvOneShotTimer> m_startTimer;
    // The chat's start while it waits for the first picture (startChatOncePictureShows).
    std::unique_ptr<ZvOneShotTimer> m_chatGate;
    QMetaObject::Connection m_chatGatePicture;
    // The display stays on while the screen is open.
    KeepAwakeHold m_awake{QStringLiteral("Watching a live stream")};
};
