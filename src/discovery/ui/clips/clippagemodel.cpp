/*
 * Runs one clip's player and sends its like and follow requests. Both activation and prepare() go
 * through boot(), which opens the player and leaves playing or pausing to syncPlay(). Dropping the
 * player moves m_playerGen on, so a boot still waiting for it ends without effect. Coroutines
 * check their guard after a wait before they touch the page again.
 */
#include "clippagemodel.h"

#include "core/async/lateguard.h"
#include "core/async/zvstart.h"
#include "core/diag/zvlog.h"
#include "discovery/clips/clipsservice.h"

ClipPageModel::ClipPageModel(ClipItem clip, ClipsScreenDeps deps, QObject *parent)
    : QObject(parent)
    , m_deps(ClipsScreenDeps::completed(std::move(deps)))
    , m_clip(std::move(clip))
{
}

ClipPageModel::~ClipPageModel()
{
    disposePlayer();
}

void ClipPageModel::setState(bool active, bool paused)
{
    const bool wasActive = m_active;
    // Both old values are taken before the fields change, to tell an activation from a mere pause
    // change. Going from (true, true) to (true, false) turns shouldPlay() from false to true and
    // only calls syncPlay(); boot() is for a page that was inactive.
    const bool couldPlay = shouldPlay();
    m_active = active;
    m_paused = paused;
    if (active && !wasActive)
        zvStart(boot(), lcDiscovery(), "opening a clip");
    else if (!active && wasActive)
        disposePlayer();
    else if (shouldPlay() != couldPlay)
        syncPlay();
    Q_EMIT changed();
}

void ClipPageModel::setClip(const ClipItem &clip)
{
    if (clip.id() != m_clip.id())
        return; // a page lives for one clip
    // clipChanged is not sent here: the copy came from the owner, who would only get it back.
    m_clip = clip;
    Q_EMIT changed();
}

void ClipPageModel::prepare()
{
    if (m_player || m_active)
        return;
    // Lets boot() keep a player that opened while the page is not active; without it the check
    // after the wait would dispose it.
    m_preparing = true;
    zvStart(boot(), lcDiscovery(), "preparing a clip");
}

QCoro::Task<> ClipPageModel::boot()
{
    // A ready player, as after prepare(), only needs to start. One still opening is left to the
    // boot() that made it, which reads m_active when its wait ends.
    if (m_player) {
        if (m_ready) {
            syncPlay();
            if (m_active)
                scheduleFollow();
        }
        co_return;
    }
    LivePlayer *made = m_deps.players ? m_deps.players(QUrl(m_clip.playbackUrl())) : nullptr;
    if (!made)
        co_return;
    // The handle takes the player before the wait, so disposePlayer() can drop it while it is
    // still opening.
    m_player = LivePlayerHandle(made);
    // Say this boot holds generation 1: disposePlayer() makes it 2 and the next boot 3, so the
    // first one finds its guard false and leaves the newer player alone.
    const LateGuard guard(this, ++m_playerGen);
    QPointer<LivePlayer> player = made;
    bool ok = false;
    try {
        ok = co_await made->initialize(initTimeout);
    } catch (...) {
        ZvLog::swallowed(lcPlayer(), "a clip's player did not start");
        ok = false;
    }
    if (!guard)
        co_return; // the handle that held it has disposed it
    if (!player || !ok || !(m_active || m_preparing)) {
        // Failed, or the page was left meanwhile: it keeps its poster.
        disposePlayer();
        Q_EMIT changed();
        co_return;
    }
    made->setLooping(true);
    made->setVolume(m_muted ? 0 : 1);
    // Must come before syncPlay(), which does nothing until the player is ready. It also makes
    // player() hand the player to the view.
    m_ready = true;
    Q_EMIT changed();
    syncPlay();
    if (m_active)
        scheduleFollow();
}

void ClipPageModel::scheduleFollow()
{
    // One read at a time is scheduled, and none after a successful one. A failed read leaves
    // m_followLoaded false, so follow() tries again.
    if (m_followLoaded || m_followTimer)
        return;
    const QPointer<ClipPageModel> self = this;
    m_followTimer = m_deps.timers(followDelay, [self] {
        if (self)
            zvStart(self->loadFollow(), lcDiscovery(), "reading whether the clip's channel is followed");
    });
}

void ClipPageModel::syncPlay()
{
    if (!m_ready || !m_player)
        return;
    if (shouldPlay()) {
        m_player->play();
        if (!m_viewRecorded) {
            // Set before the request goes out, so pausing and playing again does not count a
            // second view. A prepared page gets here only once it is active.
            m_viewRecorded = true;
            // The coroutine below takes its values as parameters, which live in its frame;
            // captures would be lost with the temporary lambda.
            std::shared_ptr<ClipsService> service = m_deps.clips();
            // Kept alive by the running request itself.
            zvStart([](std::shared_ptr<ClipsService> s, qint64 id) -> QCoro::Task<> { co_await s->recordView(id); }(service, m_clip.id()),
                    lcDiscovery(), "recording a clip's view");
        }
    } else {
        m_player->pause();
    }
}

void ClipPageModel::disposePlayer()
{
    ++m_playerGen;
    m_ready = false;
    m_preparing = false;
    if (m_player)
        m_player->pause();
    m_player.reset();
}

QCoro::Task<> ClipPageModel::loadFollow()
{
    m_followTimer.reset();
    if (m_followLoaded)
        co_return;
    const LateGuard guard(this);
    std::optional<ClipChannelFollow> profile;
    try {
        profile = co_await m_deps.fetchFollow(m_clip.channelUsername());
    } catch (...) {
        ZvLog::swallowed(lcDiscovery(), "whether the clip's channel is followed is unknown");
        co_return;
    }
    if (!guard || !profile)
        co_return;
    m_following = profile->following;
    m_channelUserId = profile->userId;
    m_followLoaded = true;
    Q_EMIT changed();
}

void ClipPageModel::toggleLike()
{
    zvStart(like(), lcDiscovery(), "liking a clip");
}

QCoro::Task<> ClipPageModel::like()
{
    if (m_likeBusy)
        co_return;
    const LateGuard guard(this);
    if (!m_deps.signedIn()) {
        const bool in = co_await m_deps.signIn();
        if (!guard || !in)
            co_return;
        // Another tap may have started a like while this one waited for the sign-in.
        if (m_likeBusy)
            co_return;
    }
    m_likeBusy = true;
    Q_EMIT changed();
    const ClipItem before = m_clip;
    const bool liking = !before.liked();
    // The new state is shown before the server answers: 10 likes become 11 at once, then 14 if the
    // server says 14, or 10 again if the request fails. Taking a like back from 0 stays at 0.
    const qint64 count = liking ? before.likeCount() + 1 : qMax<qint64>(0, before.likeCount() - 1);
    m_clip = before.copyWith({.likeCount = count, .liked = liking});
    Q_EMIT changed();
    Q_EMIT clipChanged(m_clip);
    std::shared_ptr<ClipsService> service = m_deps.clips();
    std::optional<ClipLikeResult> result;
    try {
        result = co_await service->toggleLike(before.id());
    } catch (...) {
        ZvLog::swallowed(lcDiscovery(), "a clip's like did not go through");
    }
    if (!guard)
        co_return;
    m_clip = result ? before.copyWith({.likeCount = result->likeCount, .liked = result->liked}) : before;
    m_likeBusy = false;
    Q_EMIT changed();
    Q_EMIT clipChanged(m_clip);
}

void ClipPageModel::toggleFollow()
{
    zvStart(follow(), lcDiscovery(), "following from a clip");
}

QCoro::Task<> ClipPageModel::follow()
{
    const LateGuard guard(this);
    if (!m_deps.signedIn()) {
        const bool in = co_await m_deps.signIn();
        if (!guard || !in)
            co_return;
        // Only the state is read again; the viewer taps once more to follow.
        m_followLoaded = false;
        co_await loadFollow();
        co_return;
    }
    if (!m_followLoaded) {
        co_await loadFollow();
        if (!guard)
            co_return;
    }
    // The id stays 0 until a read succeeds, so a failed loadFollow() ends here. The busy test
    // comes after the waits, to stop a second tap that waited alongside the first.
    if (m_channelUserId <= 0 || m_followBusy)
        co_return;
    m_followBusy = true;
    Q_EMIT changed();
    bool ok = false;
    try {
        ok = co_await m_deps.setFollow(m_channelUserId, !m_following);
    } catch (...) {
        ZvLog::swallowed(lcDiscovery(), "following a clip's channel did not go through");
        ok = false;
    }
    if (!guard)
        co_return;
    // Unlike a like, the follow state turns only once the request has succeeded.
    if (ok)
        m_following = !m_following;
    m_followBusy = false;
    Q_EMIT changed();
}

void ClipPageModel::release()
{
    // Cleared so that a later setState(true, ...) counts as a new activation and boots a new
    // player.
    m_active = false;
    disposePlayer();
    Q_EMIT changed();
}

void ClipPageModel::toggleMute()
{
    m_muted = !m_muted;
    // Also reaches a player that is still opening; boot() sets the volume from m_muted again when
    // it is ready.
    if (m_player)
        m_player->setVolume(m_muted ? 0 : 1);
    Q_EMIT changed();
}

void ClipPageModel::setCommentCount(int count)
{
    m_clip = m_clip.copyWith({.commentCount = count});
    Q_EMIT changed();
    Q_EMIT clipChanged(m_clip);
}
