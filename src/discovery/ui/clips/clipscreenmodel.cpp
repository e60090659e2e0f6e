/*
 * Finds the clip to show, either the one handed over or one fetched by id, and makes a single
 * ClipPageModel for it. The pause state lives here and not in the page: the page's requests, the
 * window's visibility and opening a profile all change m_paused, and sync() passes the result
 * down. Setting clipId or clip only stores it; open() does the work, on completion or on retry.
 */
#include "clipscreenmodel.h"

#include "clipcommentsmodel.h"
#include "core/async/lateguard.h"
#include "discovery/clips/clipsservice.h"

ClipScreenModel::ClipScreenModel(QObject *parent)
    : ClipScreenModel(ClipsScreenDeps::forQml(), parent)
{
    m_complete = false;
}

ClipScreenModel::ClipScreenModel(ClipsScreenDeps deps, QObject *parent)
    : QObject(parent)
    , m_deps(ClipsScreenDeps::completed(std::move(deps)))
{
}

ClipScreenModel::~ClipScreenModel()
{
    // The page is a child and would be deleted only later, by the QObject destructor; releasing it
    // stops its player now.
    if (m_page)
        m_page->release();
}

void ClipScreenModel::setClipId(qint64 id)
{
    if (id == m_clipId)
        return;
    m_clipId = id;
    Q_EMIT changed();
}

QVariant ClipScreenModel::clipValue() const
{
    // The page's copy comes first, as it carries the likes and comment counts changed since the
    // opening.
    if (m_page)
        return QVariant::fromValue(m_page->clip());
    return m_given ? QVariant::fromValue(*m_given) : QVariant();
}

void ClipScreenModel::setClipValue(const QVariant &clip)
{
    if (!clip.canConvert<ClipItem>())
        return;
    m_given = clip.value<ClipItem>();
    // An id already set wins. With clipId 7 and a handed-over clip 9, open() sees that they differ
    // and fetches 7.
    if (m_clipId <= 0)
        m_clipId = m_given->id();
    Q_EMIT changed();
}

void ClipScreenModel::setWindowShown(bool shown)
{
    if (shown == m_windowShown)
        return;
    m_windowShown = shown;
    // Hidden or minimised: the clip pauses and stays paused until the viewer plays it again.
    if (!shown)
        m_paused = true;
    sync();
    Q_EMIT changed();
}

void ClipScreenModel::componentComplete()
{
    m_complete = true;
    zvStart(open(), lcDiscovery(), "opening the clip");
}

void ClipScreenModel::togglePause()
{
    m_paused = !m_paused;
    sync();
    Q_EMIT changed();
}

QCoro::Task<> ClipScreenModel::open()
{
    // Keeps to one page and one request, so retry() has an effect only after a failure or a
    // missing clip.
    if (m_page || m_loading)
        co_return;
    // A clip handed over that can play is shown as it is.
    if (m_given && m_given->id() == m_clipId && !m_given->playbackUrl().isEmpty()) {
        // The view is not counted yet, so the page records it at its first play.
        showClip(*m_given, false);
        co_return;
    }
    m_loading = true;
    m_missing = false;
    m_error.clear();
    m_failure = {};
    Q_EMIT changed();
    const LateGuard guard(this);
    std::shared_ptr<ClipsService> service = m_deps.clips();
    std::optional<ClipItem> clip;
    std::exception_ptr failure;
    try {
        clip = co_await service->fetchClip(m_clipId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!guard)
        co_return;
    // Cleared before showClip(), whose changed signal then also announces the end of loading.
    m_loading = false;
    if (failure) {
        m_error = clipFailureText(failure, QStringLiteral("Could not load clips"));
        m_failure = ZvError::fromException(failure);
    } else if (!clip) {
        m_missing = true;
    } else {
        // Reading it by id counted the view already.
        showClip(*clip, true);
        co_return;
    }
    Q_EMIT changed();
}

void ClipScreenModel::showClip(const ClipItem &clip, bool viewCounted)
{
    auto *page = new ClipPageModel(clip, m_deps, this);
    if (viewCounted)
        page->markViewRecorded();
    connect(page, &ClipPageModel::togglePauseRequested, this, &ClipScreenModel::togglePause);
    connect(page, &ClipPageModel::openProfileRequested, this, &ClipScreenModel::openProfile);
    // Set before sync(), which reaches the page through m_page; that first call activates it and
    // boots its player.
    m_page = page;
    sync();
    Q_EMIT changed();
}

void ClipScreenModel::openProfile(const ClipItem &clip)
{
    // Coming back from the profile does not resume the clip; the viewer has to play it again.
    m_paused = true;
    sync();
    Q_EMIT changed();
    m_deps.rememberProfile(clip.channelUsername(), clip.channelDisplayName(), clip.channelAvatar());
    Q_EMIT profileRequested(clip.channelUsername());
}

void ClipScreenModel::sync()
{
    // The page is active from its first sync, and only the pause varies: a hidden window pauses it
    // even while m_paused is false.
    if (m_page)
        m_page->setState(true, m_paused || !m_windowShown);
}
