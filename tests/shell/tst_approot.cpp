/*
 * Runs the application's start-up against a local fake service and checks what it leaves behind: a
 * loaded root item, an image provider and loader, and state objects that C++ and QML reach as the
 * same instances. The first test goes through appMain with a view and then takes the banner
 * through splash, language switch and hiding. The others build a ZelvaneApp on the stack to check
 * ownership, lookup by type and the splash flag. The instance and the provided objects are
 * process-wide, so a test removes its root before the next one makes its own.
 */
#include "shell/ui/zelvaneapp.h"
#include "shell/ui/appmain.h"
#include "shell/ui/imagecache/networkimageprovider.h"
#include "core/registry/platformregistry.h"
#include "support/fakeservice.h"
#include "support/testenv.h"
#include "core/settings/datasaverstate.h"
#include "core/settings/glassstylestate.h"
#include "core/settings/localestate.h"
#include "shell/navscrollstate.h"
#include "core/navigation/shelltabcontroller.h"
#include "core/settings/themestate.h"
#include "core/banner/zvinappbannercontroller.h"
#include "core/text/s.h"
#include "account/livealertsswitch.h"
#include "care/livenotificationservice.h"
#include "discovery/stories/storyevents.h"
#include "live/pipservice.h"
#include "session/localcacheservice.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

// Stands in for an app-wide state object.
class ProbeState : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
};

// Never provided by a test, so looking it up exercises the answer for an unknown type.
class OtherState : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
};

class TestAppRoot : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void entryPointBindsTheEngineAndShowsTheRoot()
    {
        // The environment needs the service's address, so the service comes first. Destruction
        // runs backwards: the view goes before both.
        FakeService site;
        TestEnv env(site.baseUrl());
        QQuickView view;
        runSync(zelvane::appMain(&view));

        QVERIFY(view.rootObject());
        QCOMPARE(view.rootObject()->objectName(), QStringLiteral("appView"));
        QVERIFY(view.engine()->imageProvider(QStringLiteral("net")));
        auto *loader = PlatformRegistry::instance().find<NetworkImageLoader>(QStringLiteral("image_loader"));
        QVERIFY(loader);
        QCOMPARE(loader->cache().maxImages(), 80);
        QCOMPARE(loader->cache().maxBytes(), qint64(41'943'040));
        // The start-up talks to nobody yet: the client only opened its jar and token.
        QVERIFY(site.requests().isEmpty());

        // Screens reach the root's own objects by their type, never copies of them.
        QQmlComponent probe(view.engine());
        probe.setData("import QtQml\nimport Zelvane.Core\nimport Zelvane\nQtObject {\n"
                      "property var root: ZelvaneApp\n property var theme: ThemeState\n"
                      "property var locale: LocaleState\n property var nav: NavScrollState\n"
                      "property var tabs: ShellTabController\n property var glass: GlassStyleState\n"
                      "property var saver: DataSaverState }",
                      QUrl());
        // create() hands the object to the caller. A name QML cannot resolve leaves its property
        // undefined, which then fails in same().
        std::unique_ptr<QObject> seen(probe.create());
        QVERIFY2(seen, qPrintable(probe.errorString()));
        // Compares identity, not content. The null check matters because a missing property and a
        // missing provider would otherwise count as equal.
        auto same = [&](const char *name, QObject *expected) {
            return seen->property(name).value<QObject *>() == expected && expected != nullptr;
        };
        QVERIFY(same("root", ZelvaneApp::instance()));
        QVERIFY(same("theme", Providers::get<ThemeState>()));
        QVERIFY(same("locale", Providers::get<LocaleState>()));
        QVERIFY(same("nav", Providers::get<NavScrollState>()));
        QVERIFY(same("tabs", Providers::get<ShellTabController>()));
        QVERIFY(same("glass", Providers::get<GlassStyleState>()));
        QVERIFY(same("saver", Providers::get<DataSaverState>()));
        // Those only C++ finds are there too: without them caching, story news, picture-in-picture
        // and the notify-me switch would be silently off.
        QVERIFY(Providers::get<LocalCacheService>());
        QVERIFY(Providers::get<StoryEvents>());
        QVERIFY(Providers::get<PipService>());
        QVERIFY(Providers::get<LiveAlertsSwitch>());
        // Compared with the service rather than with a fixed value, so the check holds whichever
        // way the setting starts.
        QCOMPARE(Providers::get<LiveAlertsSwitch>()->enabled(), Providers::get<LiveNotificationService>()->enabled());

        // The root's banner drops over the navigation stack, whichever page it shows.
        auto *host = view.rootObject()->findChild<QQuickItem *>(QStringLiteral("bannerHost"));
        auto *stack = view.rootObject()->findChild<QQuickItem *>(QStringLiteral("rootNavigation"));
        QVERIFY(host && stack);
        QVERIFY(host->isAncestorOf(stack));
        // The loader's active property tells whether a card exists, and reading it by name needs
        // no knowledge of the card's type.
        auto *card = host->findChild<QObject *>(QStringLiteral("bannerCardLoader"));
        QVERIFY(card);
        QVERIFY(!card->property("active").toBool());
        // A banner waits while the splash shows, and drops once it is gone.
        ZelvaneApp::instance()->banner()->show(QStringLiteral("sara is live"), QStringLiteral("Night talk"));
        QVERIFY(!card->property("active").toBool());
        ZelvaneApp::instance()->markSplashDone();
        QVERIFY(card->property("active").toBool());
        ZelvaneApp::instance()->banner()->hide();
        QVERIFY(!card->property("active").toBool());

        // A shown banner's action label follows a language switch.
        auto *locale = Providers::get<LocaleState>();
        // Sets the starting language explicitly, so that the English text below does not depend on
        // what was in force before.
        locale->setPersianNow(false);
        ZelvaneApp::instance()->banner()->show(
            ZvBannerData(
                QStringLiteral("sara is live"), {}, [] { return S::watchLive(); }, [] {}));
        // The loader's card of now (the one of the banner before waits for its deletion).
        auto *shown = card->property("item").value<QQuickItem *>();
        QVERIFY(shown);
        auto *action = shown->findChild<QQuickItem *>(QStringLiteral("bannerAction"));
        QVERIFY(action && action->isVisible());
        QCOMPARE(action->property("text").toString(), QStringLiteral("Watch live"));
        // The banner is not shown again: the same action item is read after the switch, so its
        // text has to change in place.
        locale->setPersianNow(true);
        QCOMPARE(action->property("text").toString(), QStringLiteral("تماشای لایو"));
        locale->setPersianNow(false);
        QCOMPARE(action->property("text").toString(), QStringLiteral("Watch live"));
        ZelvaneApp::instance()->banner()->hide();
        // The root that appMain made outlives that call. It is deleted here so that the following
        // tests can build theirs.
        delete ZelvaneApp::instance();
    }

    void removalDisposesTheBanner()
    {
        // QPointer turns null when its object is destroyed, so the last check never touches freed
        // memory.
        QPointer<ZvInAppBannerController> banner;
        {
            ZelvaneApp root(nullptr);
            banner = root.banner();
            banner->show(QStringLiteral("live"));
            // The timer has to be running when the scope ends, or the test would not cover removal
            // with a hide still pending.
            QVERIFY(banner->hideTimerRunning());
        }
        // Owned by the root: it goes with it, its pending hide cancelled first.
        QVERIFY(banner.isNull());
    }

    void stateObjectsAreMadeOnceAndProvidedByType()
    {
        ZelvaneApp root(nullptr);
        auto *first = new ProbeState;
        auto *second = new ProbeState;
        root.provide(first);
        root.provide(second); // never replaced
        // The refused object stays with the caller, so the test frees it; the first one is left
        // alone.
        delete second;
        QCOMPARE(Providers::get<ProbeState>(), first);
        QCOMPARE(Providers::get<OtherState>(), nullptr);
    }

    void qmlSeesTheSameObjectAndNeverOwnsIt()
    {
        ZelvaneApp root(nullptr);
        auto *probe = new ProbeState;
        probe->setObjectName(QStringLiteral("the one"));
        // Since provide() keeps an earlier object of the same type, this works only if the
        // ProbeState of the test before went away with its root.
        root.provide(probe);
        // By default the engine owns what a singleton callback returns and deletes it at its own
        // end. lendToQml has to prevent that, which the checks after the inner scope prove.
        qmlRegisterSingletonType<ProbeState>("ZelvaneTest", 1, 0, "ProbeState", [](QQmlEngine *, QJSEngine *) {
            return Providers::lendToQml<ProbeState>();
        });
        {
            QQmlEngine engine;
            QQmlComponent component(&engine);
            component.setData("import QtQml\nimport ZelvaneTest\nQtObject { objectName: ProbeState.objectName }", QUrl());
            std::unique_ptr<QObject> object(component.create());
            QVERIFY2(object, qPrintable(component.errorString()));
            QCOMPARE(object->objectName(), QStringLiteral("the one"));
        }
        // The engine is gone; the root's object lives on.
        QCOMPARE(Providers::get<ProbeState>(), probe);
        QCOMPARE(probe->objectName(), QStringLiteral("the one"));
    }

    void splashIsDoneOnce()
    {
        ZelvaneApp root(nullptr);
        // The spy is connected before the first call, so two calls with one recorded signal show
        // that the second did nothing.
        QSignalSpy spy(&root, &ZelvaneApp::splashDoneChanged);
        QVERIFY(!root.splashDone());
        root.markSplashDone();
        root.markSplashDone();
        QVERIFY(root.splashDone());
        QCOMPARE(spy.count(), 1);
    }
};

QTEST_MAIN(TestAppRoot)
#include "tst_approot.moc"
