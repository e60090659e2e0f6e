#pragma once

#include "core/async/zvrepeatingtimer.h"
#include "core/async/zvtimer.h"
#include "platform/player/liveplayer.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// The live screen's report of watch time to the prize wheel: every 90 s from the screen's opening it
// tells the service how many seconds its player really played since the last report (at most 90),
// counting only while the screen is shown, the picture moves (not while it waits for data) and a user
// is signed in, and only for that user: a sign-out, or another account, ends the count at once.
// Nothing is reported for an interval without any playing; a failed report is dropped.
//
//     LiveWatchTick { player: model.player; shown: page.NavigatorPage.isTop }
class LiveWatchTick : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // The screen's player; its playing time counts while it exists, is initialised and plays.
    Q_PROPERTY(LivePlayer *player READ player WRITE setPlayer NOTIFY playerChanged)
    // The screen is the one the viewer sees.
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)

public:
    using Clock = std::function<std::chrono::milliseconds()>;

    struct Dependencies
    {
        ZvTimerFactory timers;
        // A monotonic clock.
        Clock now;
        // The signed-in user's id; none while signed out.
        std::function<std::optional<qint64>()> viewer;
        // Sends one report; by default the wheel service's watch tick on the app's session.
        std::function<QCoro::Task<>(qint64 seconds)> report;
        // Calls `changed` (with `context` alive) whenever the session may have changed; by default on
        // every change of the app's AuthState.
        std::function<QMetaObject::Connection(QObject *context, std::function<void()> changed)> watchViewer;
    };
    static Dependencies defaultDependencies();
    // What ticks made from QML get; an empty member falls back to the default.
    static void setDependenciesForQml(Dependencies dependencies);

    static constexpr std::chrono::seconds period{90};

    explicit LiveWatchTick(QObject *parent = nullptr);
    LiveWatchTick(Dependencies dependencies, QObject *parent = nullptr);
    ~LiveWatchTick() override;

    LivePlayer *player() const { return m_player; }
    void setPlayer(LivePlayer *player);
    bool shown() const { return m_shown; }
    void setShown(bool shown);

    // The first report comes one period after this.
    void start();

    void classBegin() override { }
    void componentComplete() override { start(); }

Q_SIGNALS:
    void playerChanged();
    void shownChanged();

private:
    // Closes the run of playing that was counting and opens a new one when watching counts now.
    void sample();
    void tick();

    Dependencies m_deps;
    QPointer<LivePlayer> m_player;
    QMetaObject::Connection m_playerChanges;
    QMetaObject::Connection m_viewerChanges;
    bool m_shown = true;
    std::unique_ptr<ZvRepeatingTimer> m_timer;
    // Played since the last report, for m_viewer; and since when the current run counts.
    std::chrono::milliseconds m_watched{0};
    std::optional<std::chrono::milliseconds> m_since;
    std::optional<qint64> m_viewer;
};
