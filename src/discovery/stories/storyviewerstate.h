#pragma once

#include "storycomment.h"
#include "storyuserfeed.h"
#include "core/async/zvtimer.h"
#include "platform/player/storyvideo.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <functional>
#include <memory>

// The story viewer's logic: which user and story are shown, the story's progress and timers, pause
// and resume, view marks, likes, and the steps between stories and between users. A photo shows for
// 6 s from the moment it is first drawn; a video for its own length, at most 15 s. Time, the video
// player and the service's calls come in from outside, so tests drive all of it by hand.
class StoryViewerState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the viewer's model")
    Q_PROPERTY(int userIndex READ userIndex NOTIFY changed)
    Q_PROPERTY(int index READ index NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(bool paused READ paused NOTIFY changed)
    Q_PROPERTY(bool mediaReady READ mediaReady NOTIFY changed)
    Q_PROPERTY(bool liking READ liking NOTIFY changed)
    Q_PROPERTY(bool closed READ closed NOTIFY changed)
    Q_PROPERTY(bool isVideo READ isVideo NOTIFY changed)
    Q_PROPERTY(QString mediaUrl READ mediaUrl NOTIFY changed)
    Q_PROPERTY(bool liked READ liked NOTIFY changed)
    Q_PROPERTY(int likeCount READ likeCount NOTIFY changed)
    Q_PROPERTY(qint64 storyId READ storyId NOTIFY changed)
    Q_PROPERTY(QString userLabel READ userLabel NOTIFY changed)
    Q_PROPERTY(QString userDisplayName READ userDisplayName NOTIFY changed)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY changed)
    Q_PROPERTY(StoryVideo *video READ video NOTIFY changed)

public:
    struct Deps
    {
        ZvTimerFactory timers;
        // Monotonic milliseconds.
        std::function<qint64()> clock;
        StoryVideoFactory videos;
        std::function<void(qint64 storyId)> markViewed;
        std::function<QCoro::Task<StoryLikeResult>(qint64 storyId)> like;
        std::function<bool()> signedIn;
    };

    static constexpr qint64 photoMs = 6000;
    static constexpr qint64 videoCapMs = 15000;
    static constexpr qint64 watchdogSlackMs = 400;
    static constexpr qint64 videoEndSlackMs = 80;

    // `users` each have at least one story; the viewer starts on story `initialIndex` of user `userIndex`.
    StoryViewerState(QList<StoryUserFeed> users, int userIndex, int initialIndex, Deps deps, QObject *parent = nullptr);
    ~StoryViewerState() override;

    int userIndex() const { return m_user; }
    int index() const { return m_index; }
    int count() const { return int(m_users[m_user].stories.size()); }
    int userCount() const { return int(m_users.size()); }
    bool paused() const { return m_paused; }
    bool mediaReady() const { return m_mediaReady; }
    bool liking() const { return m_liking; }
    bool closed() const { return m_closed; }
    const StoryItem &current() const { return m_users[m_user].stories[m_index]; }
    const StoryUserFeed &user() const { return m_users[m_user]; }
    const QList<StoryUserFeed> &users() const { return m_users; }
    bool isVideo() const { return current().isVideo(); }
    QString mediaUrl() const { return current().mediaUrl; }
    bool liked() const { return current().liked; }
    int likeCount() const { return int(current().likeCount); }
    qint64 storyId() const { return current().id; }
    QString userLabel() const { return user().label(); }
    QString userDisplayName() const { return user().displayName; }
    QString avatarUrl() const { return user().avatarUrl.value_or(QString()); }
    StoryVideo *video() const { return m_video; }
    // Whether the current story has its progress, and whether that runs.
    bool hasProgress() const { return m_progress.has_value(); }
    bool progressRunning() const { return m_progress && m_progress->runningSince >= 0; }
    // The users whose stories were shown, in the order they were first shown.
    const QList<qint64> &shownUserIds() const { return m_shown; }

    // 0 .. 1, the current story's progress now.
    Q_INVOKABLE double progress() const;

    // The first start, once the viewer is on screen.
    Q_INVOKABLE void start();
    // The photo has been drawn (again): its progress starts if it has none.
    Q_INVOKABLE void photoShown();
    Q_INVOKABLE void next();
    Q_INVOKABLE void previous();
    // A click at `x` in a viewer `width` wide: the left 30 % goes back, the rest forward, in either
    // writing direction.
    Q_INVOKABLE void tapAt(double x, double width);
    Q_INVOKABLE void nextUser();
    Q_INVOKABLE void previousUser();
    Q_INVOKABLE void pause();
    Q_INVOKABLE void resume();
    Q_INVOKABLE void toggleLike();
    // Pauses, and the page shows the comments of the current story; the story stays paused until
    // commentsClosed resumes it.
    Q_INVOKABLE void openComments();
    Q_INVOKABLE void commentsClosed();
    Q_INVOKABLE void close();

Q_SIGNALS:
    void changed();
    void commentsRequested(qint64 storyId);
    void closeRequested();

private:
    struct Progress
    {
        qint64 durationMs = 0;
        double value = 0;
        // Since when it runs (monotonic ms), -1 while stopped. Video progress never runs by itself.
        qint64 runningSince = -1;
        double valueAtStart = 0;
    };

    void startStory();
    void disposeMedia();
    void startImageProgress(quint64 generation);
    void runProgress();
    void stopProgress();
    void onPhotoDone();
    void onVideoTick();
    QCoro::Task<> initVideo(quint64 generation);
    QCoro::Task<> likeStory(int user, qint64 storyId);
    void setWatchdog(qint64 ms, quint64 generation);
    // Takes the lock for one step through the stories; false while a step is under way or once closed.
    bool takeNavLock();
    // Moves to story `index` of user `user` (the lock is taken by the caller).
    void goTo(int user, int index);
    void finish();

    QList<StoryUserFeed> m_users;
    int m_user = 0;
    int m_index = 0;
    Deps m_deps;
    std::optional<Progress> m_progress;
    std::unique_ptr<ZvOneShotTimer> m_progressTimer;
    QPointer<StoryVideo> m_video;
    QMetaObject::Connection m_videoTick;
    std::unique_ptr<ZvOneShotTimer> m_watchdog;
    bool m_paused = false;
    bool m_commentsOpen = false;
    bool m_mediaReady = false;
    bool m_navLock = false;
    bool m_videoEnded = false;
    bool m_liking = false;
    bool m_started = false;
    bool m_closed = false;
    quint64 m_gen = 0;
    QList<qint64> m_shown;
};
