// The app's background life against the dev service: the changelog and the update offer over the
// shell, the Home tab's dot, the live ring of a signed-in streamer, a live toast as a banner and as a
// desktop notice (on a notification server of the test's own) whose tap opens the live, and a
// zelvane: link given to a second start of the real program opening in the first. Screenshots go to
// tests/screenshots/ for review; the checks stand on their own.
#include "care/caredialogs.h"
#include "care/livenotificationservice.h"
#include "care/updatenoticestate.h"
#include "core/navigation/navigator.h"
#include "core/registry/platformregistry.h"
#include "core/settings/localestate.h"
#include "core/settings/themestate.h"
#include "core/storage/preferences.h"
#include "creator/selflivestate.h"
#include "platform/deeplinks/deeplinksource.h"
#include "platform/notifications/freedesktopnotifications.h"
#include "session/authstate.h"
#include "shell/ui/appmain.h"
#include "shell/ui/zelvaneapp.h"
#include "support/e2eapp.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDir>
#include <QProcessEnvironment>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantMap>

class NotificationServer : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QStringList summaries;
    QStringList bodies;
    QList<QVariantMap> hints;
    uint next = 500;

    qsizetype count(const QString &summary) const { return summaries.count(summary); }

public Q_SLOTS:
    QStringList GetCapabilities() { return {"body", "actions", "body-markup"}; }
    uint Notify(const QString &, uint replaces, const QString &, const QString &summary, const QString &body,
                const QStringList &, const QVariantMap &hintsOfNotice, int)
    {
        summaries << summary;
        bodies << body;
        hints << hintsOfNotice;
        return replaces != 0 ? replaces : ++next;
    }
};

class TestE2eCare : public QObject
{
    Q_OBJECT

    E2eApp m_app;
    DevServiceProcess &m_service = m_app.service;
    std::unique_ptr<QQuickView> &m_view = m_app.view;
    NotificationServer m_server;
    QDBusConnection m_serverBus{QString()};

    QQuickItem *find(const QString &name) const
    {
        return findIn(m_view->contentItem(), name);
    }
    static QQuickItem *findIn(QQuickItem *under, const QString &name) { return QuickItems::findItem(under, name); }

    // The popup item a dialog's control sits in.
    QQuickItem *popupOf(const QString &control) const
    {
        QQuickItem *item = control.isEmpty() ? nullptr : find(control);
        while (item && item->parentItem() && !item->parentItem()->inherits("QQuickOverlay"))
            item = item->parentItem();
        return item;
    }

    // The card of the dialog a control sits in can be read: where its glass does not blur (as here, at
    // a pixel ratio of 1), an opaque card lies beneath it.
    void readable(const QString &control)
    {
        QQuickItem *popup = popupOf(control);
        QVERIFY(popup);
        QQuickItem *backing = findIn(popup, QStringLiteral("careDialogBacking"));
        QVERIFY2(backing, "no card beneath the glass");
        QVERIFY(backing->isVisible());
        QVERIFY(backing->opacity() > 0.9);
        QCOMPARE(backing->size(), popup->size());
    }

    // A pushed page has slid in (the stack's transition has ended) and the banner is gone.
    void settled(const QString &page)
    {
        QVERIFY(m_app.waitForStacksAtRest());
        QTRY_VERIFY_WITH_TIMEOUT(qFuzzyIsNull(find(page)->mapToScene(QPointF(0, 0)).x()), E2eApp::patience);
        QTRY_VERIFY_WITH_TIMEOUT(!ZelvaneApp::instance()->banner()->shown(), E2eApp::patience);
    }

    void shoot(const QString &name)
    {
        QVERIFY(m_view->grabWindow().save(QStringLiteral(ZV_SCREENSHOT_DIR "/e2e_care_%1.png").arg(name)));
    }

    // Both languages, both themes, wide and narrow.
    void shootLooks(const QString &name, const QString &settledOn = {})
    {
        struct Look
        {
            const char *tag;
            bool persian;
            ThemeState::Mode mode;
            int width;
        };
        for (const Look &look : {Look{"dark-en", false, ThemeState::Mode::Dark, 1280},
                                 Look{"light-fa", true, ThemeState::Mode::Light, 1280},
                                 Look{"dark-fa-480", true, ThemeState::Mode::Dark, 480},
                                 Look{"light-en-480", false, ThemeState::Mode::Light, 480}}) {
            QVERIFY2(m_app.showLook(look.persian, look.mode == ThemeState::Mode::Dark, look.width), "the window never took the width");
            // A dialog's entrance (fade and growth) has ended before the picture.
            if (QQuickItem *popup = popupOf(settledOn))
                QTRY_VERIFY(qFuzzyCompare(popup->opacity(), 1.0) && qFuzzyCompare(popup->scale(), 1.0));
            shoot(name + QLatin1Char('_') + QLatin1String(look.tag));
        }
        QVERIFY2(m_app.showLook(false, true, 1280), "the window never took the width");
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_serverBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "notification-server");
        QVERIFY2(m_serverBus.isConnected(), "needs a session bus (run under dbus-run-session)");
        QVERIFY(m_serverBus.registerService("org.freedesktop.Notifications"));
        QVERIFY(m_serverBus.registerObject("/org/freedesktop/Notifications", &m_server, QDBusConnection::ExportAllSlots));

        qputenv("ZELVANE_DEV_TOAST_SECONDS", "2");
        qputenv("ZELVANE_DEV_RELEASE_CODE", "39");
        // The first start of this build: its release notes unread.
        QVERIFY(m_app.startService({}, false));
        PlatformRegistry::instance().registerLayer(DesktopNotifications::registryKey,
                                                   std::make_unique<FreedesktopNotifications>());
        PlatformRegistry::instance().registerLayer(DeepLinkSource::registryKey, std::make_unique<DeepLinkSource>());
    }

    void cleanupTestCase()
    {
        m_app.stop();
    }

    void firstStartShowsTheNotesThenTheUpdate()
    {
        QVERIFY(m_app.startApp());

        auto *dialogs = Providers::get<CareDialogs>();
        QTRY_COMPARE_WITH_TIMEOUT(dialogs->shown(), QStringLiteral("changelog"), 8000);
        QCOMPARE(dialogs->entries().size(), 25);
        QTRY_VERIFY(find("changelogGotIt"));
        readable(QStringLiteral("changelogGotIt"));
        shootLooks("changelog", "changelogGotIt");
        QQuickItem *gotIt = find("changelogGotIt");
        QVERIFY(gotIt);
        QMetaObject::invokeMethod(gotIt, "clicked");

        QTRY_COMPARE_WITH_TIMEOUT(dialogs->shown(), QStringLiteral("update"), 8000);
        QTRY_VERIFY(find("updateNow"));
        QCOMPARE(find("updateVersionPill")->property("text").toString(), QStringLiteral("v0.7.13"));
        QVERIFY(find("updateCancel")->isVisible());
        readable(QStringLiteral("updateNow"));
        shootLooks("update", "updateNow");
        QMetaObject::invokeMethod(find("updateCancel"), "clicked");
        QTRY_COMPARE(dialogs->shown(), QString());
        QTRY_VERIFY(!find("updateNow"));

        // The Home tab's dot stays while the update is waiting.
        QVERIFY(Providers::get<UpdateNoticeState>()->youBadge());
        QTRY_VERIFY(find("homeBadge0") && find("homeBadge0")->isVisible());
        shootLooks("homedot");
        // The update's desktop notice went out once (the start-up check and the release poll both
        // ask by now), with normal urgency.
        const QString update = QStringLiteral("نسخه جدید اومده");
        QTRY_VERIFY(m_server.summaries.contains(update));
        QCOMPARE(m_server.count(update), 1);
        QCOMPARE(m_server.hints.at(m_server.summaries.indexOf(update)).value(QStringLiteral("urgency")).toInt(), 1);
    }

    void aSignedInStreamerGetsTheRingAndLiveToasts()
    {
        // The ring's pictures first, with the live alerts off so that no banner lies over the app bar.
        auto *alerts = Providers::get<LiveNotificationService>();
        auto *banner = ZelvaneApp::instance()->banner();
        alerts->setEnabled(false);
        auto *auth = Providers::get<AuthState>();
        QVERIFY(runSync(auth->login(QStringLiteral("admin_dev"), QStringLiteral("zelvane-admin"))));
        QTRY_VERIFY_WITH_TIMEOUT(Providers::get<SelfLiveState>()->isLive(), 8000);
        QTRY_VERIFY(find("liveRing") && find("liveRing")->isVisible());
        banner->hide();
        shootLooks("livering");
        QVERIFY(!banner->shown());

        // A followed channel goes live: the banner and the desktop notice.
        alerts->setEnabled(true);
        QTRY_VERIFY_WITH_TIMEOUT(banner->shown(), 10000);
        QVERIFY(!banner->banner()->actionLabel().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(m_server.summaries.size() >= 2, 10000);
        // The cycle offered several toasts (the service keeps three unread): each has its banner, and
        // the desktop one notice for them all, no burst.
        QTRY_VERIFY_WITH_TIMEOUT(Preferences::instance().getStringList(QStringLiteral("zv_live_shown_ids")).value_or(QStringList()).size() >= 2,
                                 10000);
        QCOMPARE(m_server.summaries.size() - m_server.count(QStringLiteral("نسخه جدید اومده")), 1);
        QVERIFY(m_server.bodies.last().contains(QStringLiteral("\n+ ")));
        QTRY_VERIFY(find("bannerCard") || find("bannerCardLoader"));
        shootLooks("toast");

        // While a sheet is up the banner waits (it would lie over the sheet), and shows again after.
        QQmlComponent sheetComponent(m_view->engine());
        sheetComponent.setData("import QtQuick.Controls\nPopup { modal: true; dim: true; width: 300; height: 200 }", QUrl());
        std::unique_ptr<QObject> sheet(sheetComponent.create());
        QVERIFY2(sheet, qPrintable(sheetComponent.errorString()));
        sheet->setProperty("parent", QVariant::fromValue(m_view->contentItem()));
        QVERIFY(QMetaObject::invokeMethod(sheet.get(), "open"));
        QTRY_VERIFY(sheet->property("opened").toBool());
        QTRY_VERIFY(!find("bannerCard"));
        QVERIFY(banner->shown());
        QVERIFY(QMetaObject::invokeMethod(sheet.get(), "close"));
        QTRY_VERIFY(find("bannerCard"));
        // Open again for the tap below: what the notice opens goes on top, the sheet closes first.
        QVERIFY(QMetaObject::invokeMethod(sheet.get(), "open"));
        QTRY_VERIFY(sheet->property("opened").toBool());

        // Its tap (the server's default action) opens that live.
        auto *navigator = Providers::get<Navigator>();
        QCOMPARE(navigator->depth(), 0);
        QDBusMessage tap = QDBusMessage::createSignal("/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                                                      "ActionInvoked");
        tap.setArguments({m_server.next, QStringLiteral("default")});
        QVERIFY(m_serverBus.send(tap));
        QTRY_COMPARE_WITH_TIMEOUT(navigator->depth(), 1, 8000);
        QTRY_VERIFY(find("liveScreen"));
        QTRY_VERIFY(!sheet->property("visible").toBool());
        navigator->popToShell();
        QTRY_COMPARE(navigator->depth(), 0);
    }

    // The administrator's pages: the app updates page with its publish panel, and the app insights.
    void theAdministratorSeesUpdatesAndInsights()
    {
        // No more banners over the pages' pictures.
        Providers::get<LiveNotificationService>()->setEnabled(false);
        ZelvaneApp::instance()->banner()->hide();
        auto *navigator = Providers::get<Navigator>();
        QVERIFY(navigator->open(Routes::AppUpdate));
        QTRY_VERIFY_WITH_TIMEOUT(find("appUpdateStatus") && find("appUpdateStatus")->isVisible(), 8000);
        settled("appUpdateScreen");
        QVERIFY(find("appUpdateScreen")->property("model").value<QObject *>()->property("isAdmin").toBool());
        // The closed publish panel holds its header in its middle, none of it cut off.
        QQuickItem *panel = find("publishPanel");
        QQuickItem *header = find("publishHeader");
        QVERIFY(panel && header && panel->isVisible());
        QCOMPARE(header->mapToItem(panel, QPointF(0, header->height() / 2)).y(), panel->height() / 2);
        shootLooks("updatescreen");
        navigator->popToShell();
        QTRY_VERIFY(!find("appUpdateScreen"));

        QVERIFY(navigator->open(Routes::AppStatus));
        QTRY_VERIFY_WITH_TIMEOUT(find("appStatusTiles") && find("appStatusTiles")->isVisible(), 8000);
        settled("appStatusScreen");
        QVERIFY(find("appStatusError") && !find("appStatusError")->isVisible());
        QCOMPARE(find("appStatusValue_statusTotalInstalls")->property("text").toString(), QStringLiteral("4821"));
        QVERIFY(find("appStatusRow_catOther"));
        QVERIFY(find("appStatusRow_latestVersion"));
        shootLooks("appstatus");
        navigator->popToShell();
        QTRY_VERIFY(!find("appStatusScreen"));
    }

    // The real program: a link given to a second start opens in the first, which keeps running.
    void aSecondStartHandsItsLinkToTheFirst()
    {
        QTemporaryDir home;
        const QString runtime = home.path() + "/runtime";
        QVERIFY(QDir().mkpath(runtime));
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.insert("XDG_RUNTIME_DIR", runtime);
        env.insert("XDG_DATA_HOME", home.path() + "/data");
        env.insert("XDG_CONFIG_HOME", home.path() + "/config");
        env.insert("XDG_CACHE_HOME", home.path() + "/cache");
        env.insert("QT_LOGGING_RULES", "zelvane.navigation.debug=true");
        // Its log to its standard error even when that is no terminal (not to the journal).
        env.insert("QT_FORCE_STDERR_LOGGING", "1");
        env.insert("ZELVANE_SECRET_BACKEND", "file");
        const QStringList site{"--site-url", m_service.siteUrl, "--chat-url", m_service.chatUrl};

        QProcess first;
        first.setProcessEnvironment(env);
        first.setProcessChannelMode(QProcess::MergedChannels);
        first.start(QStringLiteral(ZV_PROGRAM), site);
        QVERIFY(first.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(runtime + "/zelvane/instance"), 20000);

        QProcess second;
        second.setProcessEnvironment(env);
        second.start(QStringLiteral(ZV_PROGRAM), site + QStringList{"zelvane:mehdi_tar/live"});
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitCode(), 0);

        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT((said += first.readAll()).contains("open Live"), 20000);
        QCOMPARE(first.state(), QProcess::Running);
        first.terminate();
        QVERIFY(first.waitForFinished(10000));
    }
};

QTEST_MAIN(TestE2eCare)
#include "tst_e2e_care.moc"
