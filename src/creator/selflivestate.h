#pragma once

#include "core/async/zvrepeatingtimer.h"
#include "core/registry/providers.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <functional>
#include <memory>
#include <optional>

class StreamsService;

// Whether the signed-in user's own channel is live now: checked when a user signs in and every
// 60 s while they stay signed in. The menu avatar draws its live ring from it.
class SelfLiveState : public QObject, public ProvidedSingleton<SelfLiveState>
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isLive READ isLive NOTIFY changed)

public:
    static constexpr std::chrono::seconds period{60};
    // Asks whether a user is live; raises on failure (read as not live).
    using LiveCheck = std::function<QCoro::Task<bool>(QString username)>;

    // Checks through its own StreamsService on the app's client.
    explicit SelfLiveState(QObject *parent);
    SelfLiveState(LiveCheck check, ZvTimerFactory timers, QObject *parent = nullptr);
    ~SelfLiveState() override;

    bool isLive() const { return m_isLive; }
    const std::optional<QString> &username() const { return m_username; }
    bool polling() const { return bool(m_timer); }

    void startPolling(const QString &username);
    void stopPolling();
    // One check of the watched user.
    QCoro::Task<> load();
    void dispose();

Q_SIGNALS:
    void changed();

private:
    LiveCheck m_check;
    ZvTimerFactory m_timers;
    std::shared_ptr<StreamsService> m_streams;
    std::unique_ptr<ZvRepeatingTimer> m_timer;
    std::optional<QString> m_username;
    bool m_isLive = false;
    // Moves on whenever the watched name changes or is forgotten: a late answer for another is dropped.
    quint64 m_generation = 0;
    // The checks asked, and the newest of them whose answer is shown.
    quint64 m_checksAsked = 0;
    quint64 m_checkShown = 0;
};
