#include "zelvaneapp.h"

#include "chat/chatprefsstate.h"
#include "core/async/zvstart.h"
#include "core/banner/zvinappbannercontroller.h"
#include "core/config/appconfig.h"
#include "core/navigation/navigator.h"
#include "account/followstate.h"
#include "account/ui/accountpages.h"
#include "discovery/continuewatchingservice.h"
#include "discovery/ui/discoverypages.h"
#include "live/ui/livepages.h"
#include "session/ui/sessionpages.h"
#include "discovery/ui/stories/storypages.h"
#include "discovery/stories/storyevents.h"
#include "core/net/apiclient.h"
#include "core/settings/datasaverstate.h"
#include "core/settings/glassstylestate.h"
#include "core/settings/localestate.h"
#include "core/settings/themestate.h"
#include "core/text/s.h"
#include "live/miniplayerstate.h"
#include "live/livestartahead.h"
#include "live/pipservice.h"
#include "session/authservice.h"
#include "session/authstate.h"
#include "session/localcacheservice.h"
#include "shell/navscrollstate.h"
#include "core/navigation/shelltabcontroller.h"
#include "care/apppresenceservice.h"
#include "care/caredialogs.h"
#include "care/livenotificationalerts.h"
#include "care/livenotificationservice.h"
#include "care/updatenoticestate.h"
#include "care/ui/carepages.h"
#include "creator/ui/creatorpages.h"
#include "core/registry/platformregistry.h"
#include "creator/selflivestate.h"
#include "discovery/streamsservice.h"
#include "platform/deeplinks/deeplinksource.h"
#include "platform/player/qtliveplayer.h"
#include "platform/notifications/desktopnotifications.h"
#include "shell/applife.h"
#include "shell/applifecycle.h"

#include <QQuickView>

namespace {

// The parked live's playlist from its details while its channel is live; none once it is offline.
QCoro::Task<std::optional<QString>> livePlaylistOf(QString username)
{
    StreamsService streams;
    QCoro::Task<StreamDetail> asking = streams.fetchStream(username);
    const StreamDetail detail = co_await std::move(asking);
    if (!detail.isLive())
        co_return std::nullopt;
    co_return detail.hlsUrl() ? detail.hlsUrl() : detail.preview().hlsUrl();
}

} // namespace

ZelvaneApp::ZelvaneApp(QObject *parent)
    : QObject(parent)
    , m_banner(new ZvInAppBannerController(this))
{
    AppContext::install(&m_context);
    Providers::provide(this);
    // The one text table, shared with all C++; the root lends it to QML, it does not own it.
    Providers::provide(S::instance());
    // A shown banner's action label is a text of the table: it follows the language.
    connect(S::instance(), &S::languageChanged, m_banner, &ZvInAppBannerController::textsChanged);
}

ZelvaneApp::~ZelvaneApp()
{
    // The background life goes first: its timers, link subscription and session listener end, the
    // live polling stops and the own-live state is disposed, before any state object goes.
    delete m_lifecycle;
    delete m_life;
    // A pending hide must not fire into a half-gone app.
    m_banner->dispose();
    // The state objects go in the reverse order of their making, each withdrawn first so that none
    // is found half-gone.
    for (auto it = m_order.rbegin(); it != m_order.rend(); ++it) {
        Providers::withdraw(*it);
        delete *it;
    }
    Providers::withdraw(S::instance());
    Providers::withdraw(this);
    AppContext::withdraw(&m_context);
}

ZelvaneApp *ZelvaneApp::instance()
{
    return Providers::get<ZelvaneApp>();
}

void ZelvaneApp::adopt(QObject *object, bool provided)
{
    if (!provided || m_order.contains(object))
        return; // made once, never replaced
    m_order << object;
}

void ZelvaneApp::start(QQuickView *view)
{
    if (m_started)
        return;
    m_started = true;
    // The app-wide state objects, each made once, in the app's start-up order; the others join
    // here in their places as their features land.
    ApiClient &client = ApiClient::instance();
    provide(new LocalCacheService(nullptr));
    provide(new AuthState(std::make_unique<AuthService>(client)));
    provide(new ThemeState(nullptr));
    provide(new LocaleState(nullptr));
    provide(new NavScrollState(nullptr));
    provide(new ShellTabController(nullptr));
    provide(new LiveNotificationService(
        client, PlatformRegistry::instance().find<DesktopNotifications>()));
    // The live screen's notify-me switch is the live notifications' own.
    provide<LiveAlertsSwitch>(new LiveNotificationAlerts(Providers::get<LiveNotificationService>()));
    provide(new UpdateNoticeState(nullptr));
    provide(new GlassStyleState(nullptr));
    // The heartbeat's service is the root's own: no screen finds it.
    m_presence = std::make_unique<AppPresenceService>(client);
    auto *mini = new MiniPlayerState(nullptr);
    mini->setRecovery({.players = [](const QUrl &url) -> LivePlayer * { return makeQtLivePlayer(url); },
                       .timers = zvQtTimerFactory(),
                       .livePlaylist = livePlaylistOf});
    provide(mini);
    provide(new PipService(nullptr));
    provide(new LiveStartAhead());
    provide(new DataSaverState(nullptr));
    provide(new SelfLiveState(nullptr));
    provide(new CareDialogs(nullptr));
    provide(new ContinueWatchingService(nullptr));
    Providers::get<ContinueWatchingService>()->watchSession(Providers::get<AuthState>());
    provide(new Navigator(nullptr));
    provide(new FollowState(FollowState::Request()));
    Providers::get<FollowState>()->watchSession(Providers::get<AuthState>());
    provide(new ChatPrefsState(nullptr));
    provide(new StoryEvents(nullptr));

    // Each feature puts its own pages on the routes; the menu's tab entries reach the shell's tabs.
    auto *navigator = Providers::get<Navigator>();
    registerLivePages(*navigator);
    registerSessionPages(*navigator);
    registerAccountPages(*navigator);
    registerDiscoveryPages(*navigator);
    registerStoryPages(*navigator);
    registerCarePages(*navigator);
    registerCreatorPages(*navigator);
    connect(navigator, &Navigator::tabRequested, Providers::get<ShellTabController>(), &ShellTabController::go);

    // The saved values load behind the first screen (until then each shows its start value); the
    // polls, the heartbeat and the links start once they have.
    auto *auth = Providers::get<AuthState>();
    AppLife::Parts parts;
    parts.loads = {
        {QStringLiteral("session"), [auth] { return auth->bootstrap(); }},
        {QStringLiteral("theme"), [] { return Providers::get<ThemeState>()->load(); }},
        {QStringLiteral("locale"), [] { return Providers::get<LocaleState>()->load(); }},
        {QStringLiteral("update badges"), []() -> QCoro::Task<> { Providers::get<UpdateNoticeState>()->load(); co_return; }},
        {QStringLiteral("glass"), [] { return Providers::get<GlassStyleState>()->load(); }},
        {QStringLiteral("data saver"), [] { return Providers::get<DataSaverState>()->load(); }},
        {QStringLiteral("continue watching"), []() -> QCoro::Task<> { Providers::get<ContinueWatchingService>()->load(); co_return; }},
        {QStringLiteral("chat preferences"), []() -> QCoro::Task<> { Providers::get<ChatPrefsState>()->load(); co_return; }},
        {QStringLiteral("notifications"), [] { return Providers::get<LiveNotificationService>()->init(); }},
        {QStringLiteral("push"), [] { return OneSignalPushService::init(); }},
    };
    parts.session = [auth] {
        if (!auth->signedIn())
            return AppLife::Session{};
        return AppLife::Session{true, auth->user()->id(), auth->user()->username()};
    };
    AppPresenceService *presence = m_presence.get();
    parts.heartbeat = [presence](qint64 userId) {
        zvStart(presence->heartbeat(userId), lcApp(), "telling the service the app is open");
    };
    parts.prefetchStream = [](const QString &username) { StreamsService(ApiClient::instance()).prefetchStream(username); };
    QPointer<ZelvaneApp> self(this);
    parts.mounted = [self] { return self && self->m_mounted; };
    parts.watchLiveLabel = [] { return S::watchLive(); };
    parts.notifs = Providers::get<LiveNotificationService>();
    parts.selfLive = Providers::get<SelfLiveState>();
    parts.updateNotice = Providers::get<UpdateNoticeState>();
    parts.dialogs = Providers::get<CareDialogs>();
    parts.links = PlatformRegistry::instance().find<DeepLinkSource>();
    parts.navigator = navigator;
    parts.tabs = Providers::get<ShellTabController>();
    parts.banner = m_banner;
    parts.siteUrl = AppConfig::siteUrl();
    m_life = new AppLife(std::move(parts), this);
    connect(auth, &AuthState::changed, m_life, &AppLife::onAuthChanged);
    // The user is told once that the session and settings last for this run only.
    connect(auth, &AuthState::notKeptForNextStart, navigator, [navigator] { navigator->showNotice(S::sessionNotKept()); });
    m_lifecycle = new AppLifecycle(view, this);
    connect(m_lifecycle, &AppLifecycle::event, m_life, &AppLife::handleLifecycle);
    zvStart(m_life->boot(), lcApp(), "booting the app");

    if (view) {
        view->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Zelvane/Main.qml")));
        m_mounted = view->status() == QQuickView::Ready;
    }
}

QString ZelvaneApp::version()
{
    return QString::fromLatin1(AppConfig::version);
}

void ZelvaneApp::markSplashDone()
{
    if (m_splashDone)
        return;
    m_splashDone = true;
    Q_EMIT splashDoneChanged();
    if (m_life) {
        m_life->shellShown();
        zvStart(m_life->checkAppUpdate(), lcApp(), "checking for an app update");
    }
}
