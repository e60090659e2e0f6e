#pragma once

#include "storybackend.h"
#include "storyseencache.h"
#include "core/async/zvstart.h"
#include "core/async/zvtimer.h"

#include <QObject>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QVariantList>
#include <optional>

class Preferences;

// The home screen's first row: the users with stories, led by the own "Your story" bubble when the
// service allows posting. Rings are blue for unseen stories, grey otherwise, with the seen cache
// covering the service's lag. Loads once when made, quietly 900 ms after the viewer closes, and
// again after a story went up.
class StoriesStripState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    // Placeholders: a load runs and nothing has been loaded yet.
    Q_PROPERTY(bool showPlaceholders READ showPlaceholders NOTIFY changed)
    // False when there is nothing to show: the row then takes no space.
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    // Each: label, avatarName, avatarUrl, highlighted, isAdd, user (the feed's index, -1 for the own bubble).
    Q_PROPERTY(QVariantList bubbles READ bubbles NOTIFY changed)

public:
    static constexpr int reloadAfterViewerMs = 900;

    explicit StoriesStripState(QObject *parent = nullptr);
    StoriesStripState(StoryBackend backend, Preferences &store, StorySeenCache::Clock clock, ZvTimerFactory timers,
                      QObject *parent = nullptr);

    bool loading() const { return m_loading; }
    bool showPlaceholders() const { return m_loading && !m_payload; }
    bool shown() const;
    QVariantList bubbles() const;
    const std::optional<StoriesPayload> &payload() const { return m_payload; }
    const StorySeenCache &seenCache() const { return m_seen; }

    QCoro::Task<> load(bool quiet = false);
    // The page's retry and pull: the feed again, whether the last load came or failed.
    Q_INVOKABLE void reload() { zvStart(load(), lcDiscovery(), "reloading the stories"); }
    // A tap on bubble `i` of bubbles().
    Q_INVOKABLE void tap(int i);
    // The viewer closed after showing these users.
    void viewerClosed(const QList<qint64> &userIds);
    // Someone signed in or out: the row is the new session's (its own bubble among all), loaded anew.
    void sessionChanged();

    void classBegin() override { }
    void componentComplete() override;
    // What componentComplete starts: the seen cache, then the feed.
    void boot();

Q_SIGNALS:
    void changed();
    // The viewer on `feeds` (a QList<StoryUserFeed>), starting with user `userIndex`.
    void openViewer(const QVariant &feeds, int userIndex);
    void openCompose();
    void signInNeeded();
    // A story of ours went up (the compose screen has closed by now).
    void storyPosted();

private:
    QCoro::Task<> reloadLater();

    StoryBackend m_backend;
    StorySeenCache m_seen;
    ZvTimerFactory m_timers;
    std::optional<StoriesPayload> m_payload;
    bool m_loading = true;
    bool m_booted = false;
    // Whose row was asked for last (0: signed out), and the loads asked: only the newest one's answer
    // is applied, so a load of the session left never lands over the new one's.
    qint64 m_loadedFor = 0;
    quint64 m_loadGeneration = 0;
};
Q_DECLARE_METATYPE(QList<StoryUserFeed>)
