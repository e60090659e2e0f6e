#include "zelvaneapp.h"

#include "chat/chatprefsstate.h"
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
#include "core/net/apiclient.h"
#include "core/settings/datasaverstate.h"
#include "core/settings/glassstylestate.h"
#include "core/settings/localestate.h"
#include "core/settings/themestate.h"
#include "design/s.h"
#include "live/miniplayerstate.h"
#include "session/authservice.h"
#include "session/authstate.h"
#include "shell/navscrollstate.h"
#include "shell/shelltabcontroller.h"

#include <QQuickView>

ZelvaneApp::ZelvaneApp(QObject *parent)
    : QObject(parent)
    , m_banner(new ZvInAppBannerController(this))
{
    Providers::provide(this);
    // The one text table, shared with all C++; the root lends it to QML, it does not own it.
    Providers::provide(S::instance());
}

ZelvaneApp::~ZelvaneApp()
{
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
    provide(new AuthState(std::make_unique<AuthService>(ApiClient::instance())));
    provide(new ThemeState(nullptr));
    provide(new LocaleState(nullptr));
    provide(new NavScrollState(nullptr));
    provide(new ShellTabController(nullptr));
    provide(new GlassStyleState(nullptr));
    provide(new MiniPlayerState(nullptr));
    provide(new DataSaverState(nullptr));
    provide(new ContinueWatchingService(nullptr));
    provide(new Navigator(nullptr));
    provide(new FollowState(FollowState::Request()));
    Providers::get<FollowState>()->watchSession(Providers::get<AuthState>());
    provide(new ChatPrefsState(nullptr));

    // Each feature puts its own pages on the routes; the menu's tab entries reach the shell's tabs.
    auto *navigator = Providers::get<Navigator>();
    registerLivePages(*navigator);
    registerSessionPages(*navigator);
    registerAccountPages(*navigator);
    registerDiscoveryPages(*navigator);
    registerStoryPages(*navigator);
    connect(navigator, &Navigator::tabRequested, Providers::get<ShellTabController>(), &ShellTabController::go);

    // Their saved values load behind the first screen; until then each shows its start value.
    Providers::get<AuthState>()->bootstrap();
    Providers::get<ThemeState>()->load();
    Providers::get<LocaleState>()->load();
    Providers::get<GlassStyleState>()->load();
    Providers::get<DataSaverState>()->load();
    Providers::get<ContinueWatchingService>()->load();
    Providers::get<ChatPrefsState>()->load();

    if (view)
        view->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Zelvane/Main.qml")));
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
}
