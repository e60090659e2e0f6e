#include "zelvaneapp.h"

#include "core/config/appconfig.h"
#include "core/navigation/navigator.h"
#include "live/ui/livepages.h"
#include "session/ui/sessionpages.h"
#include "core/net/apiclient.h"
#include "session/authservice.h"
#include "session/authstate.h"
#include "core/settings/datasaverstate.h"
#include "core/settings/glassstylestate.h"
#include "core/settings/localestate.h"
#include "live/miniplayerstate.h"
#include "shell/navscrollstate.h"
#include "shell/shelltabcontroller.h"
#include "core/settings/themestate.h"
#include "core/banner/zvinappbannercontroller.h"

#include <QQuickView>

namespace {
QPointer<ZelvaneApp> &current()
{
    static QPointer<ZelvaneApp> root;
    return root;
}
} // namespace

ZelvaneApp::ZelvaneApp(QObject *parent)
    : QObject(parent)
    , m_banner(new ZvInAppBannerController(this))
{
    current() = this;
}

ZelvaneApp::~ZelvaneApp()
{
    // A pending hide must not fire into a half-gone app.
    m_banner->dispose();
    // The state objects go in the reverse order of their making.
    for (auto it = m_order.rbegin(); it != m_order.rend(); ++it)
        delete *it;
}

ZelvaneApp *ZelvaneApp::instance()
{
    return current();
}

ZelvaneApp *ZelvaneApp::create(QQmlEngine *, QJSEngine *)
{
    ZelvaneApp *root = instance();
    if (root)
        QJSEngine::setObjectOwnership(root, QJSEngine::CppOwnership);
    return root;
}

void ZelvaneApp::provide(QObject *object)
{
    const QMetaObject *type = object->metaObject();
    if (m_provided.contains(type))
        return; // made once, never replaced
    m_provided.insert(type, object);
    m_order << object;
}

QObject *ZelvaneApp::providedObject(const QMetaObject *type)
{
    ZelvaneApp *root = instance();
    return root ? root->m_provided.value(type) : nullptr;
}

void ZelvaneApp::start(QQuickView *view)
{
    if (m_started)
        return;
    m_started = true;
    // The app-wide state objects, each made once, in the app's start-up order; the others join
    // here in their places as their features land.
    provide(new AuthState(std::make_unique<AuthService>(ApiClient::instance())));
    provide(new ThemeState);
    provide(new LocaleState);
    provide(new NavScrollState);
    provide(new ShellTabController);
    provide(new GlassStyleState);
    provide(new MiniPlayerState);
    provide(new DataSaverState);
    provide(new Navigator);

    // Each feature puts its own pages on the routes; the menu's tab entries reach the shell's tabs.
    auto *navigator = provided<Navigator>();
    registerLivePages(*navigator);
    registerSessionPages(*navigator);
    connect(navigator, &Navigator::tabRequested, provided<ShellTabController>(), &ShellTabController::go);

    // Their saved values load behind the first screen; until then each shows its start value.
    provided<AuthState>()->bootstrap();
    provided<ThemeState>()->load();
    provided<LocaleState>()->load();
    provided<GlassStyleState>()->load();
    provided<DataSaverState>()->load();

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
