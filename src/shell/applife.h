#pragma once

#include "core/async/zvrepeatingtimer.h"
#include "shell/applifecycle.h"
#include "shell/deeplinkrouter.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

class ApiClient;
class CareDialogs;
class DeepLinkSource;
class LiveNotificationService;
class Navigator;
class SelfLiveState;
class ShellTabController;
class UpdateNoticeState;
class ZvInAppBannerController;

// The app's life behind its screens: the boot that loads the saved state, the reaction to sign-in and
// sign-out, the lifecycle, the presence heartbeat, links into the app, notification taps, live
// toasts and the update check after the splash. The app root makes one over its state objects.
class AppLife : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::seconds heartbeatPeriod{45};

    struct Session
    {
        bool signedIn = false;
        qint64 userId = 0;
        QString username;
    };

    // One of the boot's loads. A load that fails is logged and leaves the others and the rest of the
    // boot running.
    struct Load
    {
        QString name;
        std::function<QCoro::Task<>()> run;
    };

    struct Parts
    {
        QList<Load> loads;
        std::function<Session()> session;
        std::function<void(qint64 userId)> heartbeat; // one beat, not awaited
        std::function<void(const QString &username)> prefetchStream;
        std::function<bool()> mounted;
        // The banner's action label in the language of the moment, read each time the card shows it.
        std::function<QString()> watchLiveLabel;
        QPointer<LiveNotificationService> notifs;
        QPointer<SelfLiveState> selfLive;
        QPointer<UpdateNoticeState> updateNotice;
        QPointer<CareDialogs> dialogs;
        QPointer<DeepLinkSource> links;
        QPointer<Navigator> navigator;
        QPointer<ShellTabController> tabs;
        QPointer<ZvInAppBannerController> banner;
        QString siteUrl;
        ApiClient *client = nullptr; // the app's client when none is given
        ZvTimerFactory timers = zvQtTimerFactory();
    };

    explicit AppLife(Parts parts, QObject *parent = nullptr);
    ~AppLife() override;

    // Runs once: the loads together, then the callbacks, the session listener, the release poll, the
    // heartbeat, and the links once the shell shows too.
    QCoro::Task<> boot();
    bool booted() const { return m_booted; }
    QStringList failedLoads() const { return m_failedLoads; }

    // Called on every change the session announces (the root connects it).
    void onAuthChanged();
    // Lifecycle events before the boot has finished change nothing: the boot starts everything.
    void handleLifecycle(AppLifecycle::Event event);
    void startHeartbeat();
    bool heartbeatRunning() const { return bool(m_heartbeatTimer); }

    // The shell has taken the splash's place. Links wait for it: the splash goes with every page
    // over it, so a page a link opened over the splash would be gone at once.
    void shellShown();
    bool linksOpen() const { return m_linksStarted; }

    void handleIncomingUri(const QString &link);
    void openLiveUsername(const QString &username);
    void onNotificationTap(const QString &payload);
    void onLiveToast(const QString &title, const QString &message, const QString &username);

    // Once the splash is done: the unseen notes, the badges, the notice and the update dialog.
    QCoro::Task<> checkAppUpdate();

Q_SIGNALS:
    void bootFinished();

private:
    void run(const DeepLinkAction &action);
    void beat();
    bool mounted() const;
    QCoro::Task<> initLinks();

    Parts m_parts;
    std::unique_ptr<ZvRepeatingTimer> m_heartbeatTimer;
    QMetaObject::Connection m_linkSub;
    QStringList m_failedLoads;
    bool m_bootStarted = false;
    bool m_booted = false;
    bool m_updateChecked = false;
    bool m_shellShown = false;
    bool m_linksStarted = false;
};
