/*
 * Plays stories one after another, with m_user and m_index as the position. A step takes
 * m_navLock, goTo moves the position, and startStory raises m_gen, drops the old player and timers
 * and frees the lock. A photo advances by a one-shot timer over m_progress; a video advances by
 * its player's ticks, with a watchdog behind them. Video work that finishes late is told apart by
 * its generation and gives up. finish closes the viewer for good and lets go of the media.
 */
#include "storyviewerstate.h"

#include "core/async/lateguard.h"
#include "core/async/zvstart.h"
#include "core/diag/zvlog.h"

#include <algorithm>

StoryViewerState::StoryViewerState(QList<StoryUserFeed> users, int userIndex, int initialIndex, Deps deps,
                                   QObject *parent)
    : QObject(parent)
    , m_users(std::move(users))
    , m_deps(std::move(deps))
{
    // A user without stories has nothing to show.
    m_users.removeIf([](const StoryUserFeed &u) { return u.stories.isEmpty(); });
    if (m_users.isEmpty()) {
        // Properties read current() and user() unchecked, so an empty viewer holds one blank story
        // and is closed from the start.
        m_users.append(StoryUserFeed{});
        m_users[0].stories.append(StoryItem{});
        m_closed = true;
        m_navLock = true;
        return;
    }
    // The user comes first, because count() in the next line depends on m_user.
    m_user = std::clamp(userIndex, 0, int(m_users.size()) - 1);
    m_index = std::clamp(initialIndex, 0, count() - 1);
}

StoryViewerState::~StoryViewerState()
{
    disposeMedia();
}

double StoryViewerState::progress() const
{
    if (!m_progress)
        return 0;
    double value = m_progress->value;
    // Adds the time since the last start to the share reached by then: 0.25 plus 1500 of 6000 ms
    // gives 0.5.
    if (m_progress->runningSince >= 0 && m_progress->durationMs > 0)
        value = m_progress->valueAtStart + double(m_deps.clock() - m_progress->runningSince) / m_progress->durationMs;
    return std::clamp(value, 0.0, 1.0);
}

void StoryViewerState::start()
{
    if (m_started || m_closed)
        return;
    m_started = true;
    startStory();
}

void StoryViewerState::startStory()
{
    ++m_gen;
    // The lock is freed only here, so a step requested from goTo's changed signal is still
    // refused.
    m_navLock = false;
    m_videoEnded = false;
    disposeMedia();
    // A new story starts held only while the comments are open (opened before the first one started).
    m_paused = m_commentsOpen;
    m_mediaReady = false;
    if (!m_shown.contains(user().userId))
        m_shown.append(user().userId);
    Q_EMIT changed();
    if (m_deps.markViewed)
        m_deps.markViewed(current().id);
    if (isVideo()) {
        zvStart(initVideo(m_gen), lcDiscovery(), "opening a story's video");
    } else {
        m_mediaReady = true;
        Q_EMIT changed();
    }
}

void StoryViewerState::disposeMedia()
{
    m_watchdog.reset();
    m_progressTimer.reset();
    m_progress.reset();
    if (m_video) {
        // Disconnected and forgotten before dispose, so that a change signalled there cannot reach
        // onVideoTick. Deletion waits for the event loop, since this can run inside the player's
        // own changed signal.
        disconnect(m_videoTick);
        StoryVideo *video = m_video;
        m_video = nullptr;
        video->dispose();
        video->deleteLater();
    }
}

void StoryViewerState::photoShown()
{
    // A redraw finds m_progress set and does not start the time again.
    if (m_closed || !m_started || m_progress)
        return;
    startImageProgress(m_gen);
}

void StoryViewerState::startImageProgress(quint64 generation)
{
    if (isVideo() || generation != m_gen)
        return;
    m_progressTimer.reset();
    m_progress = Progress{photoMs, 0, -1, 0};
    // A photo that arrives while the viewer is held waits for the release to start its time.
    if (!m_paused)
        runProgress();
    Q_EMIT changed();
}

void StoryViewerState::runProgress()
{
    if (!m_progress || m_progress->runningSince >= 0 || isVideo())
        return;
    m_progress->runningSince = m_deps.clock();
    m_progress->valueAtStart = m_progress->value;
    // Only the rest of the time is asked for: a photo stopped at 0.25 gets 4500 of its 6000 ms.
    const qint64 left = std::max<qint64>(0, qint64((1.0 - m_progress->value) * m_progress->durationMs));
    m_progressTimer = m_deps.timers(std::chrono::milliseconds(left), [this] { onPhotoDone(); });
}

void StoryViewerState::stopProgress()
{
    if (!m_progress || m_progress->runningSince < 0)
        return;
    // progress() needs runningSince, so the value is frozen before that is cleared.
    m_progress->value = progress();
    m_progress->runningSince = -1;
    m_progressTimer.reset();
}

void StoryViewerState::onPhotoDone()
{
    if (!m_progress)
        return;
    m_progress->value = 1;
    m_progress->runningSince = -1;
    if (!m_closed && !m_paused)
        next();
}

QCoro::Task<> StoryViewerState::initVideo(quint64 generation)
{
    const LateGuard guard(this, m_gen);
    StoryVideo *video = m_deps.videos ? m_deps.videos(QUrl(current().mediaUrl)) : nullptr;
    if (!video) {
        // Without a player the story is skipped rather than left standing.
        next();
        co_return;
    }
    m_video = video;
    const QPointer<StoryVideo> own(video);
    const bool ok = co_await video->initialize();
    // A story left meanwhile, or a closed viewer, released this player with it.
    if (!guard || m_closed)
        co_return;
    if (!ok || !own) {
        next();
        co_return;
    }
    video->setLooping(false);
    video->play();
    qint64 d = video->durationMs();
    // An unknown or long duration becomes the cap: 0 or 20000 gives 15000, while 9000 stays.
    if (d <= 0 || d >= videoCapMs)
        d = videoCapMs;
    m_progress = Progress{d, 0, -1, 0};
    m_videoTick = connect(video, &StoryVideo::changed, this, &StoryViewerState::onVideoTick);
    // Ends the story when no tick does. A 20 s video is cut this way, after 15400 ms, since
    // onVideoTick waits for its real end.
    setWatchdog(d + watchdogSlackMs, generation);
    // Held down while the video opened: the hold wins.
    if (m_paused) {
        video->pause();
        m_watchdog.reset();
    }
    m_mediaReady = true;
    Q_EMIT changed();
}

void StoryViewerState::setWatchdog(qint64 ms, quint64 generation)
{
    m_watchdog = m_deps.timers(std::chrono::milliseconds(ms), [this, generation] {
        if (!m_closed && !m_paused && generation == m_gen)
            next();
    });
}

void StoryViewerState::onVideoTick()
{
    if (!m_video || !m_progress || !m_video->isInitialized() || m_paused || m_videoEnded)
        return;
    const qint64 p = m_video->positionMs();
    const qint64 d = m_video->durationMs();
    if (d <= 0)
        return;
    m_progress->value = std::clamp(double(p) / double(d), 0.0, 1.0);
    // The last position reported may fall short of the duration; a 9000 ms video ends from 8920
    // on.
    if (p >= d - videoEndSlackMs) {
        m_videoEnded = true;
        disconnect(m_videoTick);
        next();
    }
}

void StoryViewerState::goTo(int userIndex, int storyIndex)
{
    m_user = userIndex;
    m_index = storyIndex;
    Q_EMIT changed();
    startStory();
}

bool StoryViewerState::takeNavLock()
{
    if (m_navLock || m_closed)
        return false;
    m_navLock = true;
    return true;
}

void StoryViewerState::next()
{
    if (!takeNavLock())
        return;
    if (m_index < count() - 1)
        goTo(m_user, m_index + 1);
    else if (m_user < userCount() - 1)
        goTo(m_user + 1, 0);
    else
        finish();
}

void StoryViewerState::previous()
{
    if (!takeNavLock())
        return;
    if (m_index > 0)
        goTo(m_user, m_index - 1);
    else if (m_user > 0)
        goTo(m_user - 1, 0);
    else
        goTo(m_user, 0); // the first story starts again
}

void StoryViewerState::nextUser()
{
    if (!takeNavLock())
        return;
    if (m_user < userCount() - 1)
        goTo(m_user + 1, 0);
    else
        finish();
}

void StoryViewerState::previousUser()
{
    if (!takeNavLock())
        return;
    // From the first user this restarts that user's first story.
    goTo(std::max(0, m_user - 1), 0);
}

void StoryViewerState::tapAt(double x, double width)
{
    if (x < 0.3 * width)
        previous();
    else
        next();
}

void StoryViewerState::pause()
{
    if (m_paused || m_closed)
        return;
    m_paused = true;
    Q_EMIT changed();
    stopProgress();
    if (m_video)
        m_video->pause();
    // Time held must not count towards the cap; resume sets a new watchdog.
    m_watchdog.reset();
}

void StoryViewerState::resume()
{
    // Open comments hold the story: only their closing lets it go on (a key released while typing a
    // comment does not).
    if (!m_paused || m_closed || m_commentsOpen)
        return;
    m_paused = false;
    Q_EMIT changed();
    if (isVideo() && m_video) {
        m_video->play();
        // Counts what was already played: paused at 6000 ms, the video has 9000 left.
        const qint64 left = videoCapMs - m_video->positionMs();
        if (left > 0)
            setWatchdog(left, m_gen);
    } else {
        runProgress();
    }
}

void StoryViewerState::toggleLike()
{
    // A missing signedIn callback counts as signed out.
    if (m_liking || m_closed || !m_deps.like || !(m_deps.signedIn && m_deps.signedIn()))
        return;
    zvStart(likeStory(m_user, current().id), lcDiscovery(), "liking a story");
}

QCoro::Task<> StoryViewerState::likeStory(int userIndex, qint64 storyId)
{
    const LateGuard guard(this);
    m_liking = true;
    Q_EMIT changed();
    try {
        // The viewer may move during this wait; m_users keeps its size after construction, so
        // userIndex still fits.
        const StoryLikeResult result = co_await m_deps.like(storyId);
        if (!guard)
            co_return;
        // The liked story, wherever the viewer has moved since.
        for (StoryItem &item : m_users[userIndex].stories) {
            if (item.id == storyId)
                item = item.copyWith(result.likeCount, result.liked);
        }
    } catch (...) {
        // The heart simply stays as it was.
        ZvLog::swallowed(lcDiscovery(), "a story's like did not go through");
    }
    if (!guard)
        co_return;
    m_liking = false;
    Q_EMIT changed();
}

void StoryViewerState::openComments()
{
    if (m_closed)
        return;
    pause();
    // While set, this keeps resume from letting the story go on; commentsClosed clears it before
    // resuming for that reason.
    m_commentsOpen = true;
    Q_EMIT commentsRequested(current().id);
}

void StoryViewerState::commentsClosed()
{
    m_commentsOpen = false;
    resume();
}

void StoryViewerState::close()
{
    if (m_closed)
        return;
    // Does not ask takeNavLock, so closing works even while a step holds the lock.
    m_navLock = true;
    finish();
}

void StoryViewerState::finish()
{
    // Set before the signals, so that a step or a second close called from them does nothing.
    m_closed = true;
    disposeMedia();
    Q_EMIT changed();
    Q_EMIT closeRequested();
}
