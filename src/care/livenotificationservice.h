#pragma once

#include "core/async/zvrepeatingtimer.h"
#include "core/registry/providers.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QSet>
#include <QTime>
#include <functional>
#include <optional>
#include <memory>
#include <optional>

class ApiClient;
class DesktopNotifications;
struct DesktopNotification;
template<typename T>
struct PreferenceKey;

// Live toasts (a followed channel went live) and release notices: polls the service while live
// alerts are on, hands each new toast to the app (the in-app banner) and, outside quiet hours, to the
// desktop's notification area; passes a tapped notice's payload back. Keeps the live-alert switch
// and the quiet hours.
class LiveNotificationService : public QObject, public ProvidedSingleton<LiveNotificationService>
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool initialized READ initialized NOTIFY changed)
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
    Q_PROPERTY(bool quietHoursEnabled READ quietHoursEnabled NOTIFY changed)
    Q_PROPERTY(int quietStartHour READ quietStartHour NOTIFY changed)
    Q_PROPERTY(int quietStartMinute READ quietStartMinute NOTIFY changed)
    Q_PROPERTY(int quietEndHour READ quietEndHour NOTIFY changed)
    Q_PROPERTY(int quietEndMinute READ quietEndMinute NOTIFY changed)
    Q_PROPERTY(QString quietRangeLabel READ quietRangeLabel NOTIFY changed)

public:
    static constexpr std::chrono::seconds livePeriod{30};
    static constexpr std::chrono::seconds updatePeriod{600};
    static constexpr int storedIdsLimit = 200;
    // How many other channels a cycle's one desktop notice names.
    static constexpr int namesInNotice = 3;

    using LiveToastHandler = std::function<void(const QString &title, const QString &message, const QString &username)>;
    using TapHandler = std::function<void(const QString &payload)>;
    using LocalTime = std::function<QTime()>;

    // `plugin` is the desktop's notification area (may be null: notices then fail to show).
    LiveNotificationService(ApiClient &client, DesktopNotifications *plugin, QObject *parent = nullptr,
                            ZvTimerFactory timers = zvQtTimerFactory(), LocalTime now = {});
    ~LiveNotificationService() override;

    // Set by the app root after its loads.
    LiveToastHandler onLiveToast;
    TapHandler onNotificationTap;

    // Reads the settings, then sets up the notification area; raises when that fails (the settings
    // are read either way). Runs once.
    QCoro::Task<> init();
    bool initialized() const { return m_initialized; }

    bool enabled() const { return m_enabled; }
    bool quietHoursEnabled() const { return m_quietEnabled; }
    int quietStartHour() const { return m_startH; }
    int quietStartMinute() const { return m_startM; }
    int quietEndHour() const { return m_endH; }
    int quietEndMinute() const { return m_endM; }
    QString quietRangeLabel() const;
    bool isQuietNow() const;
    static bool isQuietAt(QTime time, bool enabled, int startMinutes, int endMinutes);

    Q_INVOKABLE void setEnabled(bool on);
    Q_INVOKABLE void setQuietHoursEnabled(bool on);
    Q_INVOKABLE void setQuietRange(int startHour, int startMinute, int endHour, int endMinute);

    void startPolling();
    void stopPolling();
    bool polling() const { return bool(m_liveTimer); }
    void startUpdatePolling();
    bool updatePolling() const { return bool(m_updateTimer); }

    // Shows the notice of a release's broadcast once: `broadcast` is the release's broadcast number
    // (its broadcast id, else its version code), so a new broadcast of the same build is told again.
    // Answers whether the desktop has been told of it (now or before; raises when the desktop refused it).
    QCoro::Task<bool> showUpdateAvailable(int versionCode, std::optional<qint64> broadcast = std::nullopt);

    // The notice ids and payloads.
    static int liveNotificationId(qint64 toastId);
    static int updateNotificationId(int versionCode);
    static QString livePayload(const QString &username);
    static QString updatePayload(int versionCode);

    struct Toast
    {
        qint64 id = 0;
        QString title;
        QString username;
        QString message;
    };
    // Throws JsonReader::TypeError for a key of the wrong kind.
    static Toast readToast(const QJsonObject &toast);

    // One poll of each kind, as the timers run them.
    QCoro::Task<> poll();
    QCoro::Task<> pollUpdate();

    const QSet<qint64> &shownIds() const { return m_shownIds; }
    // The desktop notice of a cycle's new toasts: the first one's, naming the others.
    static DesktopNotification liveNotice(const QList<Toast> &toasts);

Q_SIGNALS:
    void changed();

private:
    void onTapped(const QString &payload);
    void persistShown();
    QCoro::Task<> markRead(qint64 id);
    void store(const PreferenceKey<qint64> &key, qint64 value);

    ApiClient &m_client;
    QPointer<DesktopNotifications> m_plugin;
    ZvTimerFactory m_timers;
    LocalTime m_now;
    QSet<qint64> m_shownIds;
    std::unique_ptr<ZvRepeatingTimer> m_liveTimer;
    std::unique_ptr<ZvRepeatingTimer> m_updateTimer;
    bool m_initialized = false;
    bool m_initStarted = false;
    bool m_enabled = true;
    bool m_quietEnabled = false;
    int m_startH = 23, m_startM = 0, m_endH = 8, m_endM = 0;
    qint64 m_lastUpdateNotifiedCode = 0;
    // The broadcast whose notice is on its way to the desktop, and the last one told; 0 when none.
    qint64 m_updateNoticeShowing = 0;
    qint64 m_updateNoticeTold = 0;
};
