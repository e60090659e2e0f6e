/*
 * Builds the story viewer's state once QML has set the page's properties, and reports the shown
 * users when the page goes. The feeds are unpacked from whatever form QML carried them in, then
 * passed on with timers, a clock, a video factory and the service's calls.
 */
#include "storyviewermodel.h"

#include "discovery/stories/storiesstripstate.h"
#include "discovery/stories/storybackend.h"
#include "discovery/stories/storyevents.h"
#include "core/registry/providers.h"
#include "platform/player/qtstoryvideo.h"

#include <QElapsedTimer>
#include <QJSValue>

namespace {

struct QmlClock
{
    ZvTimerFactory timers;
    std::function<qint64()> clock;
};

QmlClock &qmlClock()
{
    static QmlClock given;
    return given;
}

// The users as handed over: the strip's list itself, or the list after QML has carried it (a list of
// wrapped users, maybe still a script value).
QList<StoryUserFeed> usersOf(const QVariant &feeds)
{
    // A list that still has its C++ type is returned whole; otherwise a script value is unwrapped
    // first and entries of another type are dropped.
    if (feeds.metaType() == QMetaType::fromType<QList<StoryUserFeed>>())
        return feeds.value<QList<StoryUserFeed>>();
    const QVariant plain = feeds.metaType() == QMetaType::fromType<QJSValue>() ? feeds.value<QJSValue>().toVariant() : feeds;
    QList<StoryUserFeed> users;
    if (!plain.canConvert<QVariantList>())
        return users;
    for (const QVariant &user : plain.toList()) {
        if (user.metaType() == QMetaType::fromType<StoryUserFeed>())
            users << user.value<StoryUserFeed>();
    }
    return users;
}

} // namespace

void StoryViewerModel::setClockForQml(ZvTimerFactory timers, std::function<qint64()> clock)
{
    // Reaches only viewers completed afterwards, since each copies the functions into its state.
    qmlClock() = {std::move(timers), std::move(clock)};
}

StoryViewerModel::StoryViewerModel(QObject *parent)
    : QObject(parent)
{
}

StoryViewerModel::~StoryViewerModel()
{
    StoryEvents *events = Providers::get<StoryEvents>();
    // The state is a child object, deleted only after this body by the QObject destructor, so it
    // can still be read here.
    if (m_state && events)
        Q_EMIT events->viewerClosed(m_state->shownUserIds());
}

void StoryViewerModel::setFeeds(const QVariant &feeds)
{
    m_feeds = feeds;
    Q_EMIT stateChanged();
}

void StoryViewerModel::componentComplete()
{
    const StoryBackend backend = StoryBackend::live();
    // Shared by all viewers and started by the first, so the default clock counts milliseconds
    // from that moment.
    static QElapsedTimer monotonic;
    if (!monotonic.isValid())
        monotonic.start();
    StoryViewerState::Deps deps;
    // Timers and clock fall back separately, so one can be replaced without the other.
    deps.timers = qmlClock().timers ? qmlClock().timers : zvQtTimerFactory();
    deps.clock = qmlClock().clock ? qmlClock().clock : std::function<qint64()>([] { return monotonic.elapsed(); });
    deps.videos = QtStoryVideo::factory();
    deps.markViewed = backend.markViewed;
    deps.like = backend.like;
    deps.signedIn = [backend] { return backend.signedIn(); };
    // Made here because the feeds and start index are set by now; feeds assigned later do not
    // reach this state.
    m_state = new StoryViewerState(usersOf(m_feeds), m_userIndex, 0, std::move(deps), this);
    Q_EMIT stateChanged();
}
