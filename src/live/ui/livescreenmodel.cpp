#include "livescreenmodel.h"

#include "core/app/appcontext.h"
#include "core/diag/zvlog.h"
#include "core/registry/fallbacks.h"
#include "discovery/continuewatchingservice.h"
#include "live/livereconnect.h"
#include "live/pipservice.h"

#include "core/registry/providers.h"
#include "core/net/apiclient.h"
#include "core/async/lateguard.h"
#include "core/diag/steptrace.h"
#include "core/text/s.h"
#include "core/settings/datasaverstate.h"

#include "platform/player/qtliveplayer.h"
#include "session/authservice.h"
#include "chat/chatservice.h"
#include "chat/chattokens.h"
#include "session/authstate.h"
#include "session/localcacheservice.h"

#include <QElapsedTimer>

using namespace std::chrono_literals;
using std::chrono::milliseconds;

namespace {

// The live screen whose page is on top now, if one is; and every live screen there is, the newest
// last (pages open over the ones before them).
const LiveScreenModel *screenOnTop = nullptr;
QList<const LiveScreenModel *> &liveScreens()
{
    static QList<const LiveScreenModel *> screens;
    return screens;
}

LiveScreenModel::Dependencies &qmlDependencies()
{
    static LiveScreenModel::Dependencies dependencies;
    return dependencies;
}

LiveScreenModel::Dependencies completed(LiveScreenModel::Dependencies given)
{
    using D = LiveScreenModel::Dependencies;
    return withFallbacks(std::move(given), LiveScreenModel::defaultDependencies(), &D::players, &D::timers, &D::now, &D::dataSaverActive, &D::miniPlayer, &D::startAhead, &D::chats, &D::viewer);
}

bool blank(const QString &text)
{
    return text.trimmed().isEmpty();
}

} // namespace

LiveScreenModel::Dependencies LiveScreenModel::defaultDependencies()
{
    Dependencies dependencies;
    dependencies.players = [](const QUrl &url) -> LivePlayer * { return makeQtLivePlayer(url); };
    dependencies.timers = zvQtTimerFactory();
    dependencies.now = [] {
        static QElapsedTimer monotonic = [] {
            QElapsedTimer timer;
            timer.start();
            return timer;
        }();
        return milliseconds(monotonic.elapsed());
    };
    dependencies.miniPlayer = [] { return Providers::get<MiniPlayerState>(); };
    dependencies.startAhead = [] { return Providers::get<LiveStartAhead>(); };
    dependencies.viewer = []() -> std::optional<ZvUser> {
        const AuthState *auth = Providers::get<AuthState>();
        return auth ? auth->user() : std::nullopt;
    };
    dependencies.chats = [](QObject *owner) -> ChatService * {
        AuthState *auth = Providers::get<AuthState>();
        if (!auth)
            return nullptr;
        // The app's sign-in service outlives every screen; the adapter is shared with the sends.
        auto tokens = std::make_shared<ChatTokensOf<AuthService>>(auth->authService());
        return new ChatService(zvApp().client(), std::move(tokens), {}, owner);
    };
    dependencies.dataSaverActive = [] {
        const DataSaverState *saver = Providers::get<DataSaverState>();
        return saver && saver->inForce();
    };
    return dependencies;
}

void LiveScreenModel::setDependenciesForQml(Dependencies dependencies)
{
    qmlDependencies() = std::move(dependencies);
}

void LiveScreenModel::startAhead(const StreamPreview &preview)
{
    startAhead(preview, qmlDependencies());
}

void LiveScreenModel::startAhead(const StreamPreview &preview, Dependencies dependencies)
{
    const Dependencies deps = completed(std::move(dependencies));
    LiveStartAhead *holder = deps.startAhead ? deps.startAhead() : nullptr;
    if (!holder)
        return;
    // Whatever waited for an earlier tap is not this screen's.
    holder->drop();
    const std::optional<QString> card = preview.hlsUrl();
    if (!card || card->isEmpty() || !deps.players)
        return;
    // The boot takes the parked player back instead.
    if (MiniPlayerState *parked = deps.miniPlayer ? deps.miniPlayer() : nullptr; parked && parked->handsBackFor(preview.username()))
        return;
    LivePlayerHandle player(deps.players(QUrl(*card)));
    if (!player)
        return;
    StepTrace::mark("start ahead");
    // Live: it runs from its source on, silent and unseen until the boot plays it.
    player->playAhead();
    QCoro::Task<bool> ready = player->initialize(LivePlayback::firstTryTimeout);
    holder->hold({.username = preview.username(), .url = *card, .player = std::move(player), .ready = std::move(ready)});
}

LiveStartAhead *LiveScreenModel::aheadHolder() const
{
    return m_deps.startAhead ? m_deps.startAhead() : nullptr;
}

LiveScreenModel::LiveScreenModel(QObject *parent)
    : LiveScreenModel(qmlDependencies(), parent)
{
}

LiveScreenModel::LiveScreenModel(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(completed(std::move(dependencies)))
    , m_chatEmojis(EmojiCatalogue::Dependencies{.viewer = m_deps.viewer, .emojis = {}})
    , m_chatList(LiveChatList::Dependencies{.viewer = m_deps.viewer, .emojis = &m_chatEmojis})
    , m_chatComposer(m_chatList, LiveChatComposer::Dependencies{.viewer = m_deps.viewer, .wallClock = {}})
    , m_channelModel([this] {
        LiveChannelHeaderModel::Dependencies channel = m_deps.channel;
        channel.viewer = m_deps.viewer;
        return channel;
    }())
    , m_playback({.players = m_deps.players, .timers = m_deps.timers, .now = m_deps.now, .dataSaverActive = m_deps.dataSaverActive})
{
    liveScreens().append(this);
    connect(&m_channelModel, &LiveChannelHeaderModel::loginRequired, this, &LiveScreenModel::loginRequired);
    connect(&m_channelModel, &LiveChannelHeaderModel::subscriberEmojisWanted, &m_chatEmojis, &EmojiCatalogue::loadSubscriberPacks);
    connect(&m_channelModel, &LiveChannelHeaderModel::snackBar, this,
            [this](const QString &text) { Q_EMIT snackBar(text, int(snackBarFor.count())); });
    connect(&m_chatComposer, &LiveChatComposer::loginRequired, this, &LiveScreenModel::loginRequired);
    connect(&m_chatComposer, &LiveChatComposer::snackBar, this, &LiveScreenModel::snackBar);
    // A title changed by a typed "/title" shows at once, here and in the mini player, and is said.
    connect(&m_chatComposer, &LiveChatComposer::commandSent, this, [this](const QString &command, const QString &argument) {
        if (command != QLatin1String("/title") || argument.isEmpty())
            return;
        showChangedTitle(argument);
        Q_EMIT snackBar(S::titleUpdated(), int(snackBarFor.count()));
    });
    connect(&m_chatList, &LiveChatList::snackBar, this, &LiveScreenModel::snackBar);
    followPlayback();
}

void LiveScreenModel::followPlayback()
{
    connect(&m_playback, &LivePlayback::changed, this, &LiveScreenModel::changed);
    connect(&m_playback, &LivePlayback::pickStarted, this, [this] {
        m_loading = true;
        Q_EMIT changed();
    });
    connect(&m_playback, &LivePlayback::started, this, [this] {
        m_loading = false;
        m_error = {};
        m_played = true;
        stopReconnecting();
        bumpControls();
        rememberChannel();
    });
    connect(&m_playback, &LivePlayback::failed, this, [this] {
        m_loading = false;
        // A live that played here and has nothing playing now comes back by itself when its stream
        // does. (A quality pick that failed while the picture plays on is only told.)
        if (m_played && !m_playback.playerReady()) {
            scheduleReconnect();
            return;
        }
        m_error = ZvError::text(S::playbackFailedRetry());
        Q_EMIT changed();
    });
    connect(&m_playback, &LivePlayback::stepDownFailed, this, [this] {
        m_loading = false;
        Q_EMIT changed();
    });
    connect(&m_playback, &LivePlayback::steppedDown, this,
            [this](const QString &label) { Q_EMIT snackBar(S::autoQualityLowered(label), int(snackBarFor.count())); });
}

LiveScreenModel::~LiveScreenModel()
{
    // Every pending boot is stale from here on.
    ++m_bootGen;
    // Gone before it booted: the player started at the tap for it goes too.
    if (!m_booted)
        if (LiveStartAhead *holder = aheadHolder())
            holder->dropFor(m_opening.username());
    if (screenOnTop == this)
        screenOnTop = nullptr;
    // One live plays at a time: a screen removed while another live screen is the page on top, or
    // with a live opened over it still there (pages closed together), leaves the mini player to that
    // one, and its player goes.
    const bool anotherGoesOn = (screenOnTop && screenOnTop != this) || liveScreens().constLast() != this;
    if (!anotherGoesOn)
        handoffToMini();
    liveScreens().removeAll(this);
    m_shown = false;
    if (PipService *pip = Providers::get<PipService>())
        pip->setActive(false);
    m_controlsTimer.reset();
    m_startTimer.reset();
    m_reconnectTimer.reset();
    m_chatGate.reset();
    disconnect(m_chatGatePicture);
    if (m_chat)
        zvStart(m_chat->stop(), lcLive(), "stopping the chat");
    // Still here when it was not parked: the screen disposes it.
    m_playback.end();
}

ChatService *LiveScreenModel::ensureChat()
{
    if (!m_chat && m_deps.chats) {
        m_chat = m_deps.chats(this);
        m_chatEmojis.bind(m_chat);
        m_chatList.bind(m_chat);
    }
    return m_chat;
}

void LiveScreenModel::startChatOncePictureShows(qint64 channelId)
{
    m_chatGate.reset();
    disconnect(m_chatGatePicture);
    auto start = [this, channelId] {
        m_chatGate.reset();
        disconnect(m_chatGatePicture);
        if (!m_shown || m_closing || m_playback.ended())
            return;
        StepTrace::mark("chat start");
        if (ChatService *chat = ensureChat())
            zvStart(chat->start(channelId), lcLive(), "starting the chat");
    };
    LivePlayer *player = m_playback.player();
    if (!player || player->aspectRatio() > 0) {
        start();
        return;
    }
    m_chatGatePicture = connect(player, &LivePlayer::changed, this, [player, start] {
        if (player->aspectRatio() > 0)
            start();
    });
    m_chatGate = m_deps.timers(chatWaitsForPictureAtMost, start);
}

MiniPlayerState *LiveScreenModel::mini()
{
    if (!m_mini && m_deps.miniPlayer)
        m_mini = m_deps.miniPlayer();
    return m_mini;
}

void LiveScreenModel::handoffToMini()
{
    if (m_closing || m_playback.ended() || !mini() || !m_playback.playerReady())
        return;
    const bool muted = m_playback.muted();
    LivePlayerHandle player = m_playback.handOff();
    const StreamPreview shown = shownPreview();
    mini()->attachPlaying(std::move(player), muted, shown);
    Q_EMIT changed();
}

void LiveScreenModel::setOnTop(bool onTop)
{
    if (onTop == m_onTop)
        return;
    m_onTop = onTop;
    if (onTop)
        screenOnTop = this;
    else if (screenOnTop == this)
        screenOnTop = nullptr;
    if (!m_seenOnTop) {
        m_seenOnTop = onTop;
        Q_EMIT changed();
        return;
    }
    m_playback.setCovered(!onTop);
    if (onTop)
        resumeReconnect();
    else
        holdReconnect();
    // On top again, this screen is the one that plays: a player parked meanwhile (by the live closed
    // over this one) goes, as it does when a live screen opens.
    if (onTop && mini() && mini()->hasPreview())
        mini()->clear();
    Q_EMIT changed();
}

void LiveScreenModel::setOpeningPreview(const StreamPreview &preview)
{
    m_opening = preview;
    Q_EMIT changed();
}

void LiveScreenModel::componentComplete()
{
    if (PipService *pip = Providers::get<PipService>())
        pip->setActive(true);
    StepTrace::mark("live screen complete");
    // The first frame of the page is already on its way; the boot runs right after it.
    m_startTimer = m_deps.timers(0ms, [this] {
        if (!m_shown)
            return;
        // Every opening counts as watched, before anything loads.
        if (auto *recent = Providers::get<ContinueWatchingService>())
            recent->remember(m_opening);
        zvStart(boot(), lcLive(), "starting the live screen");
    });
}

StreamPreview LiveScreenModel::merge(const StreamPreview &detail, const StreamPreview &opening)
{
    StreamPreview::Changes changes;
    changes.title = detail.title() == QLatin1String("Live Stream") && !blank(opening.title()) ? opening.title() : detail.title();
    changes.category = detail.category() == QLatin1String("Live") && !blank(opening.category()) ? opening.category() : detail.category();
    changes.categoryImageUrl = detail.categoryImageUrl() ? detail.categoryImageUrl() : opening.categoryImageUrl();
    changes.displayName = detail.displayName() ? detail.displayName() : opening.displayName();
    changes.thumbnailUrl = detail.thumbnailUrl() ? detail.thumbnailUrl() : opening.thumbnailUrl();
    changes.avatarUrl = detail.avatarUrl() ? detail.avatarUrl() : opening.avatarUrl();
    changes.viewerCount = detail.viewerCount() >= 1 ? detail.viewerCount() : opening.viewerCount();
    changes.userId = detail.userId() >= 1 ? detail.userId() : opening.userId();
    changes.isVerified = detail.isVerified() || opening.isVerified();
    changes.isPartner = detail.isPartner() || opening.isPartner();
    return detail.copyWith(changes);
}

QCoro::Task<> LiveScreenModel::boot()
{
    ++m_bootGen;
    const LateGuard guard(this, m_bootGen);
    auto stale = [&] { return !guard || !m_shown || m_playback.ended(); };
    StepTrace::mark("live boot");
    m_booted = true;
    stopReconnecting();
    m_loading = true;
    m_error = {};
    Q_EMIT changed();

    try {
        const StreamPreview opening = m_opening;
        const std::optional<QString> cardAddress = opening.hlsUrl();
        // The card's start, when it began at the tap; left unused, it is disposed with this frame.
        LiveStartAhead *holder = aheadHolder();
        std::optional<LiveStartAhead::Start> ahead = holder ? holder->take(opening.username()) : std::nullopt;
        m_preview = opening;
        loadChannel(opening);

        // The mini player's player of this channel comes back without a new start.
        if (MiniPlayerState *parked = mini()) {
            const bool parkedMuted = parked->muted();
            LivePlayerHandle adopted = parked->adoptForLive(opening.username());
            if (adopted.usable()) {
                m_playback.adopt(std::move(adopted), parkedMuted);
                m_played = true;
                m_loading = false;
                m_error = {};
                Q_EMIT changed();
            }
        }

        // The details, from the prefetch store when the card's touch already asked for them.
        const QString username = opening.username();
        QCoro::Task<StreamDetail> details = m_streams.takePrefetchedOrFetch(username);

        // A card that carries its playlist starts playing before the details arrive.
        std::optional<QCoro::Task<bool>> cardStart;
        if (!m_playback.playerReady() && cardAddress && !cardAddress->isEmpty()) {
            StepTrace::mark("card start");
            cardStart.emplace(m_playback.playStandIn(*cardAddress, std::move(ahead)));
        }
        ahead.reset();

        std::optional<StreamDetail> fetched;
        try {
            fetched.emplace(co_await std::move(details));
            StepTrace::mark("details reply");
        } catch (...) {
            // Without a picture yet, the error view says what failed (the handler below).
            if (stale() || !m_playback.playerReady())
                throw;
            ZvLog::swallowed(lcLive(), "the stream's details did not load; the picture plays on");
        }
        if (stale())
            co_return;
        if (!fetched) {
            // The stream already plays from the card's or the mini player's playlist: the details would
            // only have added the qualities. Watching goes on with no error over the picture, and the
            // chat opens on the channel the card named.
            m_loading = false;
            m_error = {};
            Q_EMIT changed();
            if (opening.userId() > 0)
                startChatOncePictureShows(opening.userId());
            co_return;
        }
        const StreamDetail &detail = *fetched;

        m_playback.setQualities(detail.qualities());
        const StreamPreview merged = merge(detail.preview(), opening);
        std::optional<QString> address = detail.hlsUrl();
        for (const std::optional<QString> &candidate : {detail.preview().hlsUrl(), cardAddress, opening.hlsUrl()})
            if (!address)
                address = candidate;

        m_preview = merged;
        m_channelModel.setPreview(merged);
        // The opening (a link, a notice) may have lacked the avatar the watched list shows.
        if (auto *recent = Providers::get<ContinueWatchingService>())
            recent->fillIn(merged);
        if (merged.userId() > 0)
            loadChannel(merged);
        bumpControls();
        Q_EMIT changed();

        if (!address || address->isEmpty()) {
            m_loading = false;
            m_error = ZvError::text(merged.isZelvane() ? S::streamOffline() : S::openOnWeb());
            Q_EMIT changed();
            co_return;
        }

        // The card's start still runs: it plays the same stream, most often by another address, and
        // its first picture comes sooner than a second player's would. It is waited for; only when
        // it failed does the stream start again on the details' playlist.
        if (cardStart && !m_playback.playerReady()) {
            const bool cardPlays = co_await std::move(*cardStart);
            if (stale())
                co_return;
            if (!cardPlays && !m_playback.playerReady()) {
                m_loading = true;
                m_error = {};
                Q_EMIT changed();
            }
        }

        // From here the stream's own playlist is the automatic quality; the card's stood in for it.
        if (!m_playback.playerReady()) {
            StepTrace::mark("details start");
            co_await m_playback.playStream(*address);
        } else if (!stale()) {
            m_playback.takeStreamAddress(*address);
            m_loading = false;
            m_error = {};
            Q_EMIT changed();
        }
        if (stale())
            co_return;

        // The chat channel is the owner's user id; without one there is no chat.
        const qint64 channelId = merged.userId();
        if (channelId > 0)
            startChatOncePictureShows(channelId);
    } catch (...) {
        if (guard && m_shown && m_played && !m_closing && !m_playback.ended()) {
            // A Retry of a live that played, while the service is still away: tried again by itself.
            ZvLog::swallowed(lcLive(), "the live's start again failed; it is tried again by itself");
            m_loading = false;
            scheduleReconnect();
        } else if (guard && m_shown) {
            m_loading = false;
            m_error = ZvError::fromCurrentException();
            Q_EMIT changed();
        }
    }
}

void LiveScreenModel::scheduleReconnect()
{
    if (!m_shown || m_closing || m_playback.ended())
        return;
    m_reconnecting = true;
    m_error = ZvError::text(S::liveReconnecting());
    Q_EMIT changed();
    if (m_reconnectTimer || m_reconnectHeld)
        return;
    // A try while another page covers the screen would start a second player beside the one on top.
    if (covered()) {
        m_reconnectHeld = true;
        return;
    }
    const std::chrono::milliseconds pause = LiveReconnect::pauseBefore(m_reconnectTries++);
    m_reconnectTimer = m_deps.timers(pause, [this] {
        m_reconnectTimer.reset();
        zvStart(reconnect(), lcLive(), "reconnecting the live screen");
    });
}

void LiveScreenModel::stopReconnecting()
{
    m_reconnectTimer.reset();
    m_reconnectHeld = false;
    m_reconnectTries = 0;
    if (!m_reconnecting)
        return;
    m_reconnecting = false;
    Q_EMIT changed();
}

void LiveScreenModel::holdReconnect()
{
    if (!m_reconnectTimer)
        return;
    m_reconnectTimer.reset();
    m_reconnectHeld = true;
}

void LiveScreenModel::resumeReconnect()
{
    if (!m_reconnectHeld)
        return;
    m_reconnectHeld = false;
    zvStart(reconnect(), lcLive(), "reconnecting the live screen");
}

QCoro::Task<> LiveScreenModel::reconnect()
{
    ++m_bootGen;
    const LateGuard guard(this, m_bootGen);
    auto stale = [&] { return !guard || !m_shown || m_closing || m_playback.ended(); };
    if (stale())
        co_return;
    StepTrace::mark("live reconnect");
    const StreamPreview shown = shownPreview();
    try {
        QCoro::Task<StreamDetail> details = m_streams.fetchStream(shown.username());
        const StreamDetail detail = co_await std::move(details);
        if (stale())
            co_return;
        const std::optional<QString> address = detail.hlsUrl() ? detail.hlsUrl() : detail.preview().hlsUrl();
        // Covered while the service was asked: the player starts once the screen is on top again.
        if (covered() && detail.isLive() && address && !address->isEmpty()) {
            m_reconnectHeld = true;
            co_return;
        }
        if (!detail.isLive() || !address || address->isEmpty()) {
            // The live has ended: nothing to come back to.
            stopReconnecting();
            m_error = ZvError::text(shown.isZelvane() ? S::streamOffline() : S::openOnWeb());
            Q_EMIT changed();
            co_return;
        }
        m_playback.setQualities(detail.qualities());
        // Its outcome comes as the playback's started or failed.
        co_await m_playback.replay(*address);
    } catch (...) {
        if (stale())
            co_return;
        ZvLog::swallowed(lcLive(), "the live's details did not load for a try again; the next one follows");
        scheduleReconnect();
    }
}

void LiveScreenModel::showChangedTitle(const QString &title)
{
    m_preview = shownPreview().copyWith({.title = title});
    m_channelModel.setPreview(*m_preview);
    Q_EMIT changed();
}

void LiveScreenModel::showChangedCategory(const QString &category)
{
    // The old category's picture would still show in place of the new name.
    m_preview = shownPreview().copyWith({.category = category, .categoryImageUrl = QString()});
    m_channelModel.setPreview(*m_preview);
    Q_EMIT changed();
}

void LiveScreenModel::loadChannel(const StreamPreview &preview)
{
    m_channelModel.setPreview(preview);
    zvStart(m_channelModel.loadChannelMeta(preview.username(), preview.userId()),
            lcLive(), "loading the channel's details");
    zvStart(m_channelModel.loadModStatus(preview.userId()),
            lcLive(), "reading the viewer's moderator status");
}

void LiveScreenModel::rememberChannel()
{
    const StreamPreview shown = shownPreview();
    try {
        if (LocalCacheService *cache = LocalCacheService::forApp())
            cache->rememberProfile(
                shown.username(), shown.displayName(), shown.avatarUrl(),
                {.userId = shown.userId(), .isPartner = shown.isPartner(), .isVerified = shown.isVerified(), .isLive = true});
    } catch (...) {
        // A recent-profiles list that could not be written is no playback failure.
        ZvLog::swallowed(lcLive(), "a watched channel could not be remembered", QtWarningMsg);
    }
}

void LiveScreenModel::bumpControls()
{
    showControlsFor3s(true);
}

void LiveScreenModel::pointerMoved()
{
    // Many moves a second: only a change of visibility is news.
    showControlsFor3s(!m_controlsVisible);
}

void LiveScreenModel::showControlsFor3s(bool announce)
{
    m_controlsVisible = true;
    QPointer<LiveScreenModel> self(this);
    m_controlsTimer = m_deps.timers(controlsShowFor, [self] {
        if (!self || !self->m_shown)
            return;
        self->m_controlsVisible = false;
        Q_EMIT self->changed();
    });
    if (announce)
        Q_EMIT changed();
}

void LiveScreenModel::togglePlayPause()
{
    m_playback.togglePlayPause();
    bumpControls();
}

void LiveScreenModel::toggleMute()
{
    if (!m_playback.player())
        return;
    m_playback.setMuted(!m_playback.muted());
    bumpControls();
}

void LiveScreenModel::setMuted(bool muted)
{
    m_playback.setMuted(muted);
}

void LiveScreenModel::setFullscreen(bool on)
{
    if (m_fullscreen == on)
        return;
    m_fullscreen = on;
    Q_EMIT changed();
}

bool LiveScreenModel::signedIn() const
{
    return m_deps.viewer && m_deps.viewer().has_value();
}

QCoro::Task<> LiveScreenModel::enterPip()
{
    const LateGuard guard(this);
    bool entered = false;
    if (PipService *pip = Providers::get<PipService>())
        entered = co_await pip->enter();
    if (!guard || !m_shown)
        co_return;
    if (!entered)
        Q_EMIT snackBar(S::pipUnavailable(), int(snackBarFor.count()));
    bumpControls();
}

QString LiveScreenModel::castStreamUrl() const
{
    const std::optional<QString> hls = shownPreview().hlsUrl();
    if (hls && !hls->trimmed().isEmpty())
        return *hls;
    return m_playback.qualities().address(LiveQualities::autoLabel).value_or(QString());
}

void LiveScreenModel::goBack()
{
    handoffToMini();
    Q_EMIT leave();
}

void LiveScreenModel::closeLive()
{
    m_closing = true;
    stopReconnecting();
    m_playback.end();
    if (mini())
        mini()->clear();
    Q_EMIT changed();
    Q_EMIT leave();
}
