// The real app against the dev service, signed in as the channel owner: the creator dashboard opened
// from the own profile, the stream setup saved, a goal set, a live scheduled with the date and time
// pickers and listed, and the live ended; built again with ZV_OLDER_ROADS, the same on the older roads. Screenshots of the dashboard, both sheets and both pickers in
// both languages and themes, 1280 and 480 px wide, go to tests/screenshots/ for review.
#include "core/navigation/navigator.h"
#include "core/text/s.h"
#include "support/e2eapp.h"
#include "support/e2elooks.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

using QuickItems::findItem;

class TestE2eCreator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_app.startService());
        E2eApp::Start how;
        how.activate = true;
        QVERIFY(m_app.startApp(how));
        QVERIFY(m_app.signIn(QStringLiteral("sarasoltani"), QStringLiteral("zelvane-owner")));
        connect(Providers::get<Navigator>(), &Navigator::noticeChanged, this, [this] {
            if (const QString text = Providers::get<Navigator>()->notice(); !text.isEmpty())
                m_notices << text;
        });
    }
    void cleanupTestCase() { m_app.stop(); }

#ifdef ZV_OLDER_ROADS
    // A site without the mobile creator actions: the dashboard, the setup and the goal go by the older
    // endpoints, and the page says the same. Built a second time (tst_e2e_creator_older) against a dev
    // service started with ZELVANE_DEV_CREATOR_OLDER=1.
    void theOlderRoads()
    {
        QVERIFY(m_app.showLook(true, false, 1280));
        Providers::get<Navigator>()->open(Routes::CreatorDashboard);
        QQuickItem *page = m_app.waitForItem(QStringLiteral("creatorDashboardScreen"));
        QVERIFY(page);
        QObject *vm = page->property("model").value<QObject *>();
        QTRY_VERIFY_WITH_TIMEOUT(vm->property("hasDashboard").toBool(), E2eApp::patience);
        // The older reads: live from the live check, the wallet from the partner's, no goal.
        QVERIFY(vm->property("isLive").toBool());
        QCOMPARE(vm->property("balance").toString(), QStringLiteral("2600"));
        QCOMPARE(vm->property("goalTitle").toString(), QString());
        shoot(QStringLiteral("older_light-fa"));

        QVERIFY(m_app.clickShown(QStringLiteral("creatorSetup")));
        QTRY_VERIFY_WITH_TIMEOUT(m_app.shownItem(QStringLiteral("setupSheet")), E2eApp::patience);
        QVERIFY(m_app.clickShown(QStringLiteral("setupSave")));
        QTRY_VERIFY_WITH_TIMEOUT(m_notices.contains(S::setupSaved()), E2eApp::patience);

        QVERIFY(m_app.clickShown(QStringLiteral("creatorGoal")));
        QTRY_VERIFY_WITH_TIMEOUT(m_app.shownItem(QStringLiteral("goalSheet")), E2eApp::patience);
        vm->setProperty("followField", QStringLiteral("-5"));
        QVERIFY(m_app.clickShown(QStringLiteral("goalSave")));
        QTRY_COMPARE_WITH_TIMEOUT(vm->property("sheetError").toString(), S::goalTargetNegative(), E2eApp::patience);
        shoot(QStringLiteral("older_goal_refused_light-fa"));
        vm->setProperty("followField", QStringLiteral("2000"));
        QVERIFY(m_app.clickShown(QStringLiteral("goalSave")));
        QTRY_VERIFY_WITH_TIMEOUT(m_notices.contains(S::goalSaved()), E2eApp::patience);

        // Ending the live on this road too: the dashboard reads again and shows the channel offline.
        QVERIFY(m_app.showLook(false, true, 1280));
        QTRY_VERIFY_WITH_TIMEOUT(vm->property("hasDashboard").toBool() && !vm->property("loading").toBool(), E2eApp::patience);
        QVERIFY(vm->property("isLive").toBool());
        shoot(QStringLiteral("older_live_dark-en"));
        QVERIFY(m_app.clickShown(QStringLiteral("creatorEndLive")));
        QTRY_VERIFY_WITH_TIMEOUT(m_notices.contains(S::liveEnded()), E2eApp::patience);
        QTRY_VERIFY_WITH_TIMEOUT(vm->property("hasDashboard").toBool() && !vm->property("isLive").toBool(), E2eApp::patience);
        shoot(QStringLiteral("older_ended_dark-en"));
        QVERIFY(m_app.showLook(true, false, 1280));
        shoot(QStringLiteral("older_ended_light-fa"));
        QVERIFY(m_app.showLook(false, true, 1280));
    }
#else
    void theOwnersDashboard()
    {
        QVERIFY(m_app.showLook(false, true, 1280));
        Providers::get<Navigator>()->open(Routes::OwnProfile);
        QVERIFY(m_app.clickShown(QStringLiteral("ownCreatorDashboard")));
        QQuickItem *page = m_app.waitForItem(QStringLiteral("creatorDashboardScreen"));
        QVERIFY(page);
        QObject *vm = page->property("model").value<QObject *>();
        QTRY_VERIFY_WITH_TIMEOUT(vm->property("hasDashboard").toBool(), E2eApp::patience);
        QVERIFY(vm->property("isLive").toBool());
        QVERIFY(findItem(page, QStringLiteral("creatorEndLive"))->isVisible());
        shootAll(QStringLiteral("dashboard"));

        // The stream setup: the sheet, a new title, saved and shown.
        QVERIFY(m_app.clickShown(QStringLiteral("creatorSetup")));
        QTRY_VERIFY_WITH_TIMEOUT(m_app.shownItem(QStringLiteral("setupSheet")), E2eApp::patience);
        shootAll(QStringLiteral("setup_sheet"));
        vm->setProperty("setupTitle", QStringLiteral("Late night talks"));
        QVERIFY(m_app.clickShown(QStringLiteral("setupSave")));
        QTRY_VERIFY_WITH_TIMEOUT(m_notices.contains(S::setupSaved()), E2eApp::patience);
        QTRY_COMPARE_WITH_TIMEOUT(vm->property("title").toString(), QStringLiteral("Late night talks"), E2eApp::patience);

        // The goal: a new follower target.
        QVERIFY(m_app.clickShown(QStringLiteral("creatorGoal")));
        QTRY_VERIFY_WITH_TIMEOUT(m_app.shownItem(QStringLiteral("goalSheet")), E2eApp::patience);
        shootAll(QStringLiteral("goal_sheet"));
        vm->setProperty("followField", QStringLiteral("1500"));
        QVERIFY(m_app.clickShown(QStringLiteral("goalSave")));
        QTRY_VERIFY_WITH_TIMEOUT(m_notices.contains(S::goalSaved()), E2eApp::patience);
        QTRY_COMPARE_WITH_TIMEOUT(vm->property("followTarget").toString(), QStringLiteral("1500"), E2eApp::patience);

        // A live for tomorrow: the date picker (tomorrow marked), then the time picker (an hour on),
        // each taken with Enter; the live is then scheduled and listed.
        QVERIFY(m_app.clickShown(QStringLiteral("creatorSchedule")));
        QQuickItem *grid = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((grid = m_app.shownItem(QStringLiteral("datePickerGrid"))), E2eApp::patience);
        QVERIFY(grid);
        QTRY_VERIFY_WITH_TIMEOUT(grid->hasActiveFocus(), E2eApp::patience);
        shootAll(QStringLiteral("date_picker"));
        QTRY_VERIFY_WITH_TIMEOUT(grid->hasActiveFocus(), E2eApp::patience);
        // The arrows move the marked day and come back.
        QTest::keyClick(m_view.get(), Qt::Key_Down);
        QTest::keyClick(m_view.get(), Qt::Key_Up);
        QTest::keyClick(m_view.get(), Qt::Key_Return);
        QQuickItem *hours = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((hours = m_app.shownItem(QStringLiteral("timePickerHours"))), E2eApp::patience);
        QVERIFY(hours);
        QTRY_VERIFY_WITH_TIMEOUT(hours->hasActiveFocus(), E2eApp::patience);
        shootAll(QStringLiteral("time_picker"));
        QTRY_VERIFY_WITH_TIMEOUT(hours->hasActiveFocus(), E2eApp::patience);
        // The mouse wheel turns the hours a notch, the schedule sheet under the picker as it is.
        const int hour = hours->property("currentIndex").toInt();
        const QPointF at = hours->mapToScene(QPointF(hours->width() / 2, hours->height() / 2));
        QWheelEvent notch(at, m_view->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QGuiApplication::sendEvent(m_view.get(), &notch);
        QTRY_COMPARE_WITH_TIMEOUT(hours->property("currentIndex").toInt(), (hour + 1) % 24, E2eApp::patience);
        QTest::keyClick(m_view.get(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(m_notices.contains(S::scheduledLive()), E2eApp::patience);
        const QString tomorrow = QDate::currentDate().addDays(1).toString(Qt::ISODate);
        QTRY_VERIFY_WITH_TIMEOUT(scheduled(vm, tomorrow), E2eApp::patience);
        // The list at the page's foot, scrolled into view.
        QQuickItem *body = findItem(page, QStringLiteral("creatorDashboardBody"));
        body->setProperty("contentY", qMax(0.0, body->property("contentHeight").toReal() - body->height()));
        shoot(QStringLiteral("scheduled_dark-en"));
        body->setProperty("contentY", 0);

        // The go-live page: the desktop publishes no camera stream, says so, and offers nothing to press.
        QVERIFY(m_app.clickShown(QStringLiteral("creatorGoLive")));
        QQuickItem *goLive = m_app.waitForItem(QStringLiteral("goLiveScreen"));
        QVERIFY(goLive);
        QObject *goLiveVm = goLive->property("model").value<QObject *>();
        QVERIFY(goLiveVm);
        QTRY_COMPARE_WITH_TIMEOUT(goLiveVm->property("previewText").toString(), S::noCameraPublishing(), E2eApp::patience);
        QVERIFY(!goLiveVm->property("mainButtonEnabled").toBool());
        shoot(QStringLiteral("golive_dark-en"));
        QVERIFY(m_app.clickShown(QStringLiteral("appBarBack")));
        QTRY_VERIFY_WITH_TIMEOUT(!m_app.shownItem(QStringLiteral("goLiveScreen")), E2eApp::patience);

        // Ending the live.
        QVERIFY(m_app.clickShown(QStringLiteral("creatorEndLive")));
        QTRY_VERIFY_WITH_TIMEOUT(m_notices.contains(S::liveEnded()), E2eApp::patience);
        QTRY_VERIFY_WITH_TIMEOUT(vm->property("hasDashboard").toBool() && !vm->property("isLive").toBool(), E2eApp::patience);
        QVERIFY(!findItem(page, QStringLiteral("creatorEndLive"))->isVisible());
        shoot(QStringLiteral("ended_dark-en"));
    }
#endif

private:
    static bool scheduled(QObject *vm, const QString &day)
    {
        for (const QVariant &row : vm->property("schedules").toList()) {
            if (row.toMap().value("title").toString() == QLatin1String("Late night talks")
                && row.toMap().value("startsAt").toString().startsWith(day))
                return true;
        }
        return false;
    }

    void shootAll(const QString &name)
    {
        for (const E2eLooks::Look &look : E2eLooks::all) {
            QVERIFY(m_app.showLook(look.persian, look.dark, look.width));
            shoot(name + QLatin1Char('_') + QLatin1String(look.tag));
        }
        QVERIFY(m_app.showLook(false, true, 1280));
    }

    void shoot(const QString &name) { QVERIFY(m_app.shoot(QStringLiteral("creator_") + name)); }

    E2eApp m_app;
    std::unique_ptr<QQuickView> &m_view = m_app.view;
    QStringList m_notices;
};

QTEST_MAIN(TestE2eCreator)
#include "tst_e2e_creator.moc"
