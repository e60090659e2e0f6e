#include "livescreenmodel.h"

#include "core/registry/fallbacks.h"
#include "discovery/continuewatchingservice.h"
#include "live/pipservice.h"

#include "core/registry/providers.h"
#include "core/net/apiclient.h"
#include "core/async/lateguard.h"
#include "core/diag/steptrace.h"
#include "design/s.h"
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
        return new ChatService(ApiClient::instance(), std::move(tokens), {}, owner);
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
    QCoro::Task<bool> ready = player->initialize(firstTryTimeout);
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
    , m_chatModel(LiveChatModel::Dependencies{.viewer = m_deps.viewer, .wallClock = {}})
    , m_channelModel([this] {
        LiveChannelHeaderModel::Dependencies channel = m_deps.channel;
        channel.viewer = m_deps.viewer;
        return channel;
    }())
{
    connect(&m_channelModel, &LiveChannelHeaderModel::loginRequired, this, &LiveScreenModel::loginRequired);
    connect(&m_channelModel, &LiveChannelHeaderModel::snackBar, this,
            [this](const QString &text) { Q_EMIT snackBar(text, int(snackBarFor.count())); });
    connect(&m_chatModel, &LiveChatModel::loginRequired, this, &LiveScreenModel::loginRequired);
    connect(&m_chatModel, &LiveChatModel::snackBar, this, &LiveScreenModel::snackBar);
}

LiveScreenModel::~LiveScreenModel()
{
    // Every pending boot and player start is stale from here on.
    ++m_bootGen;
    ++m_attachGen;
    // Gone before it booted: the player started at the tap for it goes too.
    if (!m_booted)
        if (LiveStartAhead *holder = aheadHolder())
            holder->dropFor(m_opening.username());
    handoffToMini();
    m_shown = false;
    if (PipService *pip = Providers::get<PipService>())
        pip->setActive(false);
    m_controlsTimer.reset();
    m_startTimer.reset();
    m_chatGate.reset();
    disconnect(m_chatGatePicture);
    m_stallLimit.reset();
    if (m_chat)
        m_chat->stop();
    stopListening();
    // Still here when it was not parked: the screen disposes it.
    m_player.reset();
}

ChatService *LiveScreenModel::ensureChat()
{
    if (!m_chat && m_deps.chats) {
        m_chat = m_deps.chats(this);
        m_chatModel.bind(m_chat);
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
        if (!m_shown || m_closing || m_playerReleased)
            return;
        StepTrace::mark("chat start");
        if (ChatService *chat = ensureChat())
            chat->start(channelId);
    };
    LivePlayer *player = m_player.get();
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
    if (m_closing || m_playerReleased || !mini() || !m_player.usable())
        return;
    m_playerReleased = true;
    ++m_attachGen;
    stopListening();
    LivePlayerHandle player = std::move(m_player);
    // A player the viewer paused stays paused in the bar.
    if (!player->isPlaying() && !m_userPaused)
        player->play();
    const StreamPreview shown = shownPreview();
    mini()->attachPlaying(std::move(player), m_muted, shown);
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
        boot();
    });
}

bool LiveScreenModel::dataSaverActive() const
{
    return m_deps.dataSaverActive && m_deps.dataSaverActive();
}

void LiveScreenModel::listenTo(LivePlayer *player)
{
    stopListening();
    m_listened = player;
    if (player)
        connect(player, &LivePlayer::changed, this, &LiveScreenModel::onPlayerBufferTick);
}

void LiveScreenModel::stopListening()
{
    m_stallLimit.reset();
    if (m_listened)
        disconnect(m_listened, &LivePlayer::changed, this, &LiveScreenModel::onPlayerBufferTick);
    m_listened = nullptr;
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
    auto stale = [&] { return !guard || !m_shown || m_playerReleased || m_closing; };
    StepTrace::mark("live boot");
    m_booted = true;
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
                listenTo(adopted.get());
                m_muted = parkedMuted;
                m_userPaused = !adopted->isPlaying();
                m_player = std::move(adopted);
                m_loading = false;
                m_error = {};
                Q_EMIT changed();
                if (!m_userPaused)
                    m_player->play();
            }
        }

        // The details, from the prefetch store when the card's touch already asked for them.
        const QString username = opening.username();
        QCoro::Task<StreamDetail> details = m_streams.takePrefetchedOrFetch(username);

        // A card that carries its playlist starts playing before the details arrive.
        std::optional<QCoro::Task<bool>> cardStart;
        if (!m_player.usable() && cardAddress && !cardAddress->isEmpty()) {
            m_qualities.setOwnAuto(*cardAddress);
            StepTrace::mark("card start");
            cardStart.emplace(attachPlayer(*cardAddress, std::move(ahead)));
        }
        ahead.reset();

        std::optional<StreamDetail> fetched;
        try {
            fetched.emplace(co_await std::move(details));
            StepTrace::mark("details reply");
        } catch (...) {
            // Without a picture yet, the error view says what failed (the handler below).
            if (stale() || !m_player.usable())
                throw;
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

        if (!detail.qualities().isEmpty()) {
            m_qualities.clear();
            for (const auto &[label, address] : detail.qualities())
                m_qualities.insert(label, address);
            m_hasQualityChoice = m_qualities.size() > 1;
        }
        const StreamPreview merged = merge(detail.preview(), opening);
        std::optional<QString> address = detail.hlsUrl();
        for (const std::optional<QString> &candidate : {detail.preview().hlsUrl(), cardAddress, opening.hlsUrl()})
            if (!address)
                address = candidate;

        m_preview = merged;
        m_channelModel.setPreview(merged);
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
        if (cardStart && !m_player.usable()) {
            const bool cardPlays = co_await std::move(*cardStart);
            if (stale())
                co_return;
            if (!cardPlays && !m_player.usable()) {
                m_loading = true;
                m_error = {};
                Q_EMIT changed();
            }
        }

        // From here the stream's own playlist is the automatic quality; the card's stood in for it.
        if (!m_player.usable()) {
            m_qualities.setOwnAuto(*address);
            const QString first = initialPlayUrl(*address);
            m_hasQualityChoice = m_qualities.size() > 1;
            StepTrace::mark("details start");
            co_await attachPlayer(first);
        } else if (!stale()) {
            if (m_qualities.hasOwnAuto())
                m_qualities.setOwnAuto(*address);
            applyDataSaverQualityIfNeeded();
            m_loading = false;
            m_error = {};
            m_hasQualityChoice = m_qualities.size() > 1;
            Q_EMIT changed();
        }
        if (stale())
            co_return;

        // The chat channel is the owner's user id; without one there is no chat.
        const qint64 channelId = merged.userId();
        if (channelId > 0)
            startChatOncePictureShows(channelId);
    } catch (...) {
        if (guard && m_shown) {
            m_loading = false;
            m_error = ZvError::fromCurrentException();
            Q_EMIT changed();
        }
    }
}

QCoro::Task<LivePlayerHandle> LiveScreenModel::tryInitPlayer(QString url, milliseconds timeout,
                                                             std::optional<LiveStartAhead::Start> ahead)
{
    const LateGuard guard(this);
    const LivePlayerFactory players = m_deps.players;
    // Owned by this start until it hands the player on; dropped here, it is disposed.
    LivePlayerHandle made;
    std::optional<QCoro::Task<bool>> started;
    if (ahead && ahead->player && ahead->url == url) {
        made = std::move(ahead->player);
        started.emplace(std::move(ahead->ready));
    }
    ahead.reset();
    if (!made) {
        made = LivePlayerHandle(players ? players(QUrl(url)) : nullptr);
        // Every start here is of a live stream and is played once ready: it runs meanwhile, silent.
        if (made)
            made->playAhead();
    }
    if (!made)
        co_return LivePlayerHandle();
    bool ready = false;
    try {
        QCoro::Task<bool> initializing = started ? std::move(*started) : made->initialize(timeout);
        ready = co_await std::move(initializing);
    } catch (...) {
        ready = false;
    }
    if (!ready || !made)
        co_return LivePlayerHandle();
    made->setLooping(false);
    made->setVolume(guard && m_muted ? 0.0 : 1.0);
    made->play();
    co_return std::move(made);
}

QCoro::Task<bool> LiveScreenModel::attachPlayer(QString url, std::optional<LiveStartAhead::Start> ahead)
{
    if (m_playerReleased || m_closing)
        co_return false;
    ++m_attachGen;
    const LateGuard guard(this, m_attachGen);
    auto stale = [&] { return !guard || m_playerReleased || m_closing; };
    const ZvTimerFactory timers = m_deps.timers;
    // The old player plays on until the new one is in, but its stalls no longer count. A start that
    // goes stale drops its own player, which disposes it.
    stopListening();

    QCoro::Task<LivePlayerHandle> firstTry = tryInitPlayer(url, firstTryTimeout, std::move(ahead));
    LivePlayerHandle made = co_await std::move(firstTry);
    if (stale())
        co_return false;
    if (!made) {
        co_await ZvDelay(timers, pauseBeforeSecondTry);
        if (stale())
            co_return false;
        QCoro::Task<LivePlayerHandle> secondTry = tryInitPlayer(url, secondTryTimeout);
        made = co_await std::move(secondTry);
        if (stale())
            co_return false;
    }
    if (!made) {
        const std::optional<QString> automatic = m_qualities.autoAddress();
        if (automatic && !automatic->isEmpty() && *automatic != url) {
            const QString automaticUrl = *automatic;
            QCoro::Task<LivePlayerHandle> autoTry = tryInitPlayer(automaticUrl, firstTryTimeout);
            made = co_await std::move(autoTry);
            if (stale())
                co_return false;
            if (made)
                m_quality = LiveQualities::autoLabel;
        }
    }

    if (!made) {
        if (m_shown && !stale()) {
            m_loading = false;
            // An automatic step-down whose new player failed while the old one still plays is no
            // playback failure: the viewer keeps watching, with no error over the picture.
            if (!m_downgrading || !m_player.usable())
                m_error = ZvError::text(S::playbackFailedRetry());
            m_userPaused = false;
            Q_EMIT changed();
            // The player that plays on is still the screen's: its stalls and failure count again.
            if (m_player) {
                listenTo(m_player.get());
                onPlayerBufferTick();
            }
        }
        co_return false;
    }
    if (!m_shown || stale())
        co_return false;
    StepTrace::mark("player attached");
    listenTo(made.get());
    // The old player, if any, is disposed as it leaves.
    LivePlayerHandle old = std::exchange(m_player, std::move(made));
    m_loading = false;
    m_error = {};
    m_userPaused = false;
    old.reset();
    bumpControls();
    Q_EMIT changed();
    rememberChannel();
    co_return true;
}

void LiveScreenModel::showChangedTitle(const QString &title)
{
    m_preview = shownPreview().copyWith({.title = title});
    m_channelModel.setPreview(*m_preview);
    Q_EMIT changed();
}

void LiveScreenModel::showChangedCategory(const QString &category)
{
    m_preview = shownPreview().copyWith({.category = category});
    m_channelModel.setPreview(*m_preview);
    Q_EMIT changed();
}

void LiveScreenModel::loadChannel(const StreamPreview &preview)
{
    m_channelModel.setPreview(preview);
    m_channelModel.loadChannelMeta(preview.username(), preview.userId());
    m_channelModel.loadModStatus(preview.userId());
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
    }
}

QString LiveScreenModel::initialPlayUrl(const QString &url)
{
    if (m_shown && dataSaverActive()) {
        if (const std::optional<QString> lowest = m_qualities.lowestLabel()) {
            if (const std::optional<QString> address = m_qualities.address(*lowest)) {
                m_quality = *lowest;
                return *address;
            }
        }
    }
    return m_qualities.autoAddress().value_or(url);
}

QCoro::Task<> LiveScreenModel::applyDataSaverQualityIfNeeded()
{
    if (!m_shown || m_playerReleased || m_closing || m_qualities.size() <= 1 || !dataSaverActive())
        co_return;
    const std::optional<QString> lowest = m_qualities.lowestLabel();
    if (!lowest)
        co_return;
    const std::optional<QString> address = m_qualities.address(*lowest);
    if (!address || *lowest == m_quality)
        co_return;
    m_quality = *lowest;
    Q_EMIT changed();
    const QString url = *address;
    co_await attachPlayer(url);
}

void LiveScreenModel::onPlayerBufferTick()
{
    // A player that stopped for good once it played is done: the error view offers Retry, which
    // starts a new one (the failed one goes when it is replaced or the screen closes).
    if (m_player && m_player->hasFailed()) {
        stopListening();
        if (m_shown && !m_playerReleased && !m_closing) {
            m_loading = false;
            m_error = ZvError::text(S::playbackFailedRetry());
            m_userPaused = false;
            Q_EMIT changed();
        }
        return;
    }
    // However many qualities there are, a stall that never ends is a failure.
    const bool stalled = m_player.usable() && m_player->isBuffering() && m_player->isPlaying();
    if (!stalled) {
        m_stallLimit.reset();
    } else if (!m_stallLimit) {
        QPointer<LiveScreenModel> self(this);
        m_stallLimit = m_deps.timers(stallGivesUpAfter, [self] {
            if (self)
                self->onStallPastLimit();
        });
    }
    if (!m_player.usable() || m_downgrading || m_manualQuality || m_qualities.size() <= 1)
        return;
    const bool stalling = stalled;
    const milliseconds threshold = m_shown && dataSaverActive() ? 1s : 3s;
    if (!stalling) {
        m_stalling = false;
        m_stallSince.reset();
        return;
    }
    if (!m_stalling) {
        m_stalling = true;
        m_stallSince = m_deps.now();
        return;
    }
    if (m_stallSince && m_deps.now() - *m_stallSince >= threshold)
        autoDowngradeQuality();
}

void LiveScreenModel::onStallPastLimit()
{
    if (!m_shown || m_playerReleased || m_closing || !m_player || !m_player->isBuffering())
        return;
    // The stalled player is let go: Retry starts a new one instead of keeping the frozen one.
    stopListening();
    m_player.reset();
    m_stalling = false;
    m_stallSince.reset();
    m_loading = false;
    m_error = ZvError::text(S::playbackFailedRetry());
    m_userPaused = false;
    Q_EMIT changed();
}

QCoro::Task<> LiveScreenModel::autoDowngradeQuality()
{
    if (m_downgrading || !m_shown)
        co_return;
    const milliseconds spacing = dataSaverActive() ? 10s : 20s;
    const milliseconds now = m_deps.now();
    if (m_lastAutoDowngradeAt && now - *m_lastAutoDowngradeAt < spacing)
        co_return;
    const std::optional<QString> target = m_qualities.downgradeTarget(m_quality);
    if (!target || *target == m_quality)
        co_return;
    const std::optional<QString> address = m_qualities.address(*target);
    if (!address)
        co_return;

    const LateGuard guard(this);
    const QString previous = m_quality;
    const QString label = *target;
    const QString url = *address;
    m_downgrading = true;
    m_lastAutoDowngradeAt = now;
    m_stalling = false;
    m_stallSince.reset();
    m_quality = label;
    Q_EMIT changed();
    QCoro::Task<bool> start = attachPlayer(url);
    const quint64 startGen = m_attachGen;
    const bool swapped = co_await std::move(start);
    if (!guard)
        co_return;
    m_downgrading = false;
    // Only the player of the lower quality is news; the start may have fallen back to Auto.
    if (swapped && m_quality == label) {
        if (m_shown)
            Q_EMIT snackBar(S::autoQualityLowered(label), int(snackBarFor.count()));
    } else if (!swapped && startGen == m_attachGen && m_quality == label) {
        // Nothing newer took over: the player still playing is the old quality's.
        m_quality = previous;
        Q_EMIT changed();
    }
}

QCoro::Task<> LiveScreenModel::pickQuality(QString label)
{
    if (m_qualities.size() <= 1 || !m_shown)
        co_return;
    const std::optional<QString> address = m_qualities.address(label);
    if (!address)
        co_return;
    m_manualQuality = true;
    m_quality = label;
    m_loading = true;
    m_userPaused = false;
    Q_EMIT changed();
    const QPointer<LiveScreenModel> self(this);
    const QString url = *address;
    try {
        co_await attachPlayer(url);
    } catch (...) {
        if (self && m_shown) {
            m_loading = false;
            m_error = ZvError::text(QStringLiteral("Quality switch failed"));
            Q_EMIT changed();
        }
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
    if (m_player.usable()) {
        if (m_player->isPlaying()) {
            m_player->pause();
            if (m_shown)
                m_userPaused = true;
        } else {
            m_player->play();
            m_userPaused = false;
        }
    }
    bumpControls();
}

void LiveScreenModel::toggleMute()
{
    if (!m_player)
        return;
    m_muted = !m_muted;
    m_player->setVolume(m_muted ? 0.0 : 1.0);
    bumpControls();
}

void LiveScreenModel::setMuted(bool muted)
{
    m_muted = muted;
    if (m_player)
        m_player->setVolume(m_muted ? 0.0 : 1.0);
    Q_EMIT changed();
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
    return m_qualities.address(LiveQualities::autoLabel).value_or(QString());
}

void LiveScreenModel::goBack()
{
    handoffToMini();
    Q_EMIT leave();
}

void LiveScreenModel::closeLive()
{
    m_closing = true;
    ++m_attachGen;
    stopListening();
    m_playerReleased = true;
    m_player.reset();
    if (mini())
        mini()->clear();
    Q_EMIT changed();
    Q_EMIT leave();
}
