#include "storyviewermodel.h"

#include "discovery/stories/storiesstripstate.h"
#include "discovery/stories/storybackend.h"
#include "discovery/stories/storyevents.h"
#include "platform/player/qtstoryvideo.h"

#include <QElapsedTimer>

StoryViewerModel::StoryViewerModel(QObject *parent)
    : QObject(parent)
{
}

StoryViewerModel::~StoryViewerModel()
{
    if (m_state)
        Q_EMIT StoryEvents::instance().viewerClosed(m_state->shownUserIds());
}

void StoryViewerModel::setFeeds(const QVariant &feeds)
{
    m_feeds = feeds;
    Q_EMIT stateChanged();
}

void StoryViewerModel::componentComplete()
{
    const StoryBackend backend = StoryBackend::live();
    static QElapsedTimer monotonic;
    if (!monotonic.isValid())
        monotonic.start();
    StoryViewerState::Deps deps;
    deps.timers = zvQtTimerFactory();
    deps.clock = [] { return monotonic.elapsed(); };
    deps.videos = QtStoryVideo::factory();
    deps.markViewed = backend.markViewed;
    deps.like = backend.like;
    deps.signedIn = [backend] { return backend.signedIn(); };
    m_state = new StoryViewerState(m_feeds.value<QList<StoryUserFeed>>(), m_userIndex, 0, std::move(deps), this);
    Q_EMIT stateChanged();
}
