// The real app against the dev service (a spin there needs one second of watching, and wins the
// Tier 1 sub): a signed-in viewer watches a live until its watch time opens the spin, spins the wheel
// from the home's app bar, sees it stop on the prize the service chose, claims the sub prize for a
// channel and reads the winners of the day, the week and the month. Screenshots of the wheel at rest,
// turning and after, in both languages and themes at 1280 and 480 px, go to tests/screenshots/.
#include "account/accountsession.h"
#include "account/wheel/wheelservice.h"
#include "core/navigation/navigator.h"
#include "core/net/apiclient.h"
#include "core/net/apiexception.h"
#include "core/settings/localestate.h"
#include "core/settings/themestate.h"
#include "core/text/s.h"
#include "live/livewatchtick.h"
#include "session/authstate.h"
#include "support/e2eapp.h"
#include "support/e2elooks.h"

#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <numbers>

using QuickItems::findItem;
using namespace std::chrono_literals;

namespace {

constexpr double pi = std::numbers::pi;
// What the dev service's switches give every spin (ZELVANE_DEV_WHEEL_PRIZE) among its 8 prizes.
constexpr int wonPrize = 2;
constexpr int prizeCount = 8;

// The watch ticks of this run: a tick every 3 s instead of every 90 s, so a minute of watching
// is not needed to see the road; what they report is still what the player played.
qint64 reportedSeconds = 0;

using E2eLooks::Look;
constexpr const auto &looks = E2eLooks::all;

} // namespace

class TestE2eWheel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_app.startService());
        E2eApp::Start how;
        how.beforeShow = [] {
            LiveWatchTick::Dependencies ticks;
            ticks.timers = [](std::chrono::milliseconds delay, std::function<void()> fire) {
                return zvQtTimerFactory()(delay / 30, std::move(fire));
            };
            ticks.report = [](qint64 seconds) -> QCoro::Task<> {
                co_await LiveWatchTick::defaultDependencies().report(seconds);
                reportedSeconds += seconds;
            };
            LiveWatchTick::setDependenciesForQml(std::move(ticks));
        };
        QVERIFY(m_app.startApp(how));
        QVERIFY(m_app.signIn(QStringLiteral("sara_dev"), QStringLiteral("zelvane-sara")));
    }
    void cleanupTestCase() { m_app.stop(); }
    void init()
    {
        // A warning of the wheel's own QML (a TypeError, a binding loop) is a fault.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Zelvane/Account/wheel/")));
    }
    void cleanup()
    {
        if (QTest::currentTestFailed())
            m_app.backToShell();
    }

    void watchUntilTheSpinOpensThenSpinAndClaim()
    {
        m_app.showLook(false, true, 1280);
        // From the home's app bar: nothing watched yet, no spin.
        QVERIFY(m_app.clickShown(QStringLiteral("actionWheel")));
        QQuickItem *page = m_app.waitForItem(QStringLiteral("wheelScreen"));
        QVERIFY(page);
        QObject *vm = model(page);
        QTRY_VERIFY_WITH_TIMEOUT(page->property("contentShown").toBool(), E2eApp::patience);
        QVERIFY(!vm->property("canSpin").toBool());
        QCOMPARE(vm->property("spinButtonText").toString(), S::needMoreWatch());
        QCOMPARE(vm->property("percentText").toString(), QStringLiteral("0%"));
        QCOMPARE(vm->property("segments").toInt(), prizeCount);
        QVERIFY(!findItem(page, QStringLiteral("wheelSpinButton"))->isEnabled());
        for (const Look &look : looks) {
            QVERIFY(m_app.showLook(look.persian, look.dark, look.width));
            shoot(QStringLiteral("rest_") + QLatin1String(look.tag));
        }
        m_app.showLook(false, true, 1280);
        Providers::get<Navigator>()->popToShell();

        // A live plays until its watch time has reached the service.
        QQuickItem *card = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((card = findItem(m_view->rootObject(), QStringLiteral("streamCard"))) && card->width() > 0, E2eApp::patience);
        QVERIFY(m_app.click(card, QPointF(card->width() / 2, card->height() / 3)));
        QQuickItem *live = m_app.waitForItem(QStringLiteral("liveScreen"));
        QVERIFY(live);
        QObject *liveModel = model(live);
        QTRY_VERIFY_WITH_TIMEOUT(liveModel->property("playerReady").toBool() && !liveModel->property("userPaused").toBool(), E2eApp::patience);
        QTRY_VERIFY_WITH_TIMEOUT(reportedSeconds >= 1, E2eApp::patience);
        QMetaObject::invokeMethod(liveModel, "goBack");
        QTRY_VERIFY_WITH_TIMEOUT(findItem(m_view->rootObject(), QStringLiteral("liveScreen")) == nullptr, E2eApp::patience);

        // The spin is open now.
        QVERIFY(m_app.clickShown(QStringLiteral("actionWheel")));
        page = m_app.waitForItem(QStringLiteral("wheelScreen"));
        QVERIFY(page);
        vm = model(page);
        QTRY_VERIFY_WITH_TIMEOUT(vm->property("canSpin").toBool(), E2eApp::patience);
        QCOMPARE(vm->property("percentText").toString(), QStringLiteral("100%"));
        QCOMPARE(vm->property("hubText").toString(), S::wheelSpin());
        shoot(QStringLiteral("open_dark-en"));

        spinAndShoot(page, QStringLiteral("dark-en"));
        QTRY_COMPARE_WITH_TIMEOUT(Providers::get<Navigator>()->notice(), S::wheelWon(QStringLiteral("Tier 1 sub")), E2eApp::patience);
        QTRY_VERIFY_WITH_TIMEOUT(!vm->property("loading").toBool() && vm->property("pendingSub").toBool(), E2eApp::patience);
        QCOMPARE(vm->property("spinButtonText").toString(), S::alreadySpun());
        QCOMPARE(vm->property("wonText").toString(), S::wheelWon(QStringLiteral("Tier 1 sub")));
        QVERIFY(!vm->property("spinEnabled").toBool());
        // Once a day: the service refuses another spin.
        try {
            runSync(WheelService(ApiClient::instance(), *AccountSession::auth()).spin(QString()));
            QFAIL("a second spin went through");
        } catch (const ApiException &e) {
            QCOMPARE(e.error(), QStringLiteral("You already spun today"));
        }
        // The winners of the day start with this spin.
        QTRY_VERIFY_WITH_TIMEOUT(!vm->property("winnersLoading").toBool(), E2eApp::patience);
        QCOMPARE(vm->property("winners").toList().value(0).toMap().value("user").toString(), QStringLiteral("sara_dev"));

        // The sub prize for a channel, typed into its field as the app writes names, with "@".
        QQuickItem *field = findItem(page, QStringLiteral("wheelStreamerField"));
        QVERIFY(field && field->isVisible());
        // Its hint is the same word in both languages.
        QCOMPARE(field->property("placeholderText").toString(), QStringLiteral("username"));
        QVERIFY(clickInWindow(field));
        for (const char c : QByteArrayLiteral("@sarasoltani"))
            QTest::keyClick(m_view.get(), c);
        QCOMPARE(vm->property("streamerUsername").toString(), QStringLiteral("@sarasoltani"));
        shoot(QStringLiteral("claim_dark-en"));
        QVERIFY(clickInWindow(findItem(page, QStringLiteral("wheelClaim"))));
        QTRY_COMPARE_WITH_TIMEOUT(Providers::get<Navigator>()->notice(), S::wheelClaimed(), E2eApp::patience);
        QTRY_VERIFY_WITH_TIMEOUT(!vm->property("pendingSub").toBool(), E2eApp::patience);

        // The week's winners hold the day's and more; the month shows its first 30.
        const int today = int(vm->property("winners").toList().size());
        QVERIFY(clickInWindow(findItem(page, QStringLiteral("wheelPeriod_week"))));
        QTRY_VERIFY_WITH_TIMEOUT(vm->property("period").toString() == QLatin1String("week") && !vm->property("winnersLoading").toBool(), E2eApp::patience);
        QVERIFY(vm->property("winners").toList().size() > today);
        QVERIFY(clickInWindow(findItem(page, QStringLiteral("wheelPeriod_month"))));
        QTRY_VERIFY_WITH_TIMEOUT(vm->property("period").toString() == QLatin1String("month") && !vm->property("winnersLoading").toBool(), E2eApp::patience);
        QCOMPARE(vm->property("winners").toList().size(), 30);
        QTRY_VERIFY_WITH_TIMEOUT(findItem(page, QStringLiteral("wheelWinnerTime")) != nullptr, E2eApp::patience);
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{1,2}/\\d{1,2} \\d\\d:\\d\\d$"))
                    .match(findItem(page, QStringLiteral("wheelWinnerTime"))->property("text").toString())
                    .hasMatch());
        QVERIFY(clickInWindow(findItem(page, QStringLiteral("wheelPeriod_day"))));
        QTRY_VERIFY_WITH_TIMEOUT(vm->property("period").toString() == QLatin1String("day") && !vm->property("winnersLoading").toBool(), E2eApp::patience);

        // Opened again, the wheel stands where the spin stopped, beside the prize it names.
        {
            const double stopped = std::fmod(vm->property("angle").toDouble(), 2 * pi);
            Providers::get<Navigator>()->popToShell();
            QVERIFY(m_app.clickShown(QStringLiteral("actionWheel")));
            page = m_app.waitForItem(QStringLiteral("wheelScreen"));
            QVERIFY(page);
            vm = model(page);
            QTRY_VERIFY_WITH_TIMEOUT(page->property("contentShown").toBool(), E2eApp::patience);
            QCOMPARE(vm->property("wonText").toString(), S::wheelWon(QStringLiteral("Tier 1 sub")));
            QObject *disc = page->property("disc").value<QObject *>();
            QVERIFY(disc);
            QVERIFY(std::abs(disc->property("turn").toDouble() - stopped) < 1e-9);
            shoot(QStringLiteral("reopened_dark-en"));
        }

        QObject *body = findItem(page, QStringLiteral("wheelBody"));
        body->setProperty("contentY", 0);
        for (const Look &look : looks) {
            QVERIFY(m_app.showLook(look.persian, look.dark, look.width));
            shoot(QStringLiteral("after_") + QLatin1String(look.tag));
        }
        // Scrolled down to the winners, once in each language.
        for (const bool persian : {false, true}) {
            QVERIFY(m_app.showLook(persian, !persian, 1280));
            body->setProperty("contentY", qMax(0.0, body->property("contentHeight").toDouble() - body->property("height").toDouble()));
            shoot(QStringLiteral("winners_") + (persian ? QStringLiteral("light-fa") : QStringLiteral("dark-en")));
            body->setProperty("contentY", 0);
        }
        m_app.showLook(false, true, 1280);
        Providers::get<Navigator>()->popToShell();
    }

    // The turn in the other looks, by the other sample accounts (one spin a day each).
    void theTurnInOtherLooks_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("look");
        QTest::newRow("light-fa") << "amir_dev"
                                  << "zelvane-amir" << 3;
        QTest::newRow("dark-fa-480") << "sarasoltani"
                                     << "zelvane-owner" << 6;
        QTest::newRow("light-en-480") << "admin_dev"
                                      << "zelvane-admin" << 5;
    }

    void theTurnInOtherLooks()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(int, look);
        QVERIFY(m_app.signIn(user, password));
        // Watched elsewhere today.
        AuthService *auth = AccountSession::auth();
        QVERIFY(auth);
        runSync(WheelService(ApiClient::instance(), *auth).watchTick(30));
        QVERIFY(m_app.showLook(looks[look].persian, looks[look].dark, looks[look].width));
        Providers::get<Navigator>()->open(Routes::Wheel);
        QQuickItem *page = m_app.waitForItem(QStringLiteral("wheelScreen"));
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(model(page)->property("canSpin").toBool(), E2eApp::patience);
        spinAndShoot(page, QLatin1String(looks[look].tag));
        Providers::get<Navigator>()->popToShell();
        m_app.showLook(false, true, 1280);
    }

private:
    static QObject *model(QQuickItem *page) { return page->property("model").value<QObject *>(); }

    // A click on an item of the wheel page, scrolled into the window as a user would (a panel that
    // just showed or hid moves what is below it on the next frame, so this waits until it is there).
    bool clickInWindow(QQuickItem *item)
    {
        QQuickItem *body = item ? QuickItems::lastItem(m_view->rootObject(), QStringLiteral("wheelBody")) : nullptr;
        if (!body)
            return false;
        const bool inside = QTest::qWaitFor([&] {
            const QPointF top = item->mapToScene(QPointF(0, 0));
            const QPointF bottom = item->mapToScene(QPointF(item->width(), item->height()));
            if (item->isVisible() && top.y() >= 70 && bottom.y() <= m_view->height())
                return true;
            // Bring it to the middle of the window.
            const double contentY = body->property("contentY").toDouble() + (top.y() + bottom.y()) / 2 - m_view->height() / 2.0;
            const double most = body->property("contentHeight").toDouble() - body->height();
            body->setProperty("contentY", std::clamp(contentY, 0.0, std::max(0.0, most)));
            return false;
        },
                                            E2eApp::patience);
        return inside && m_app.click(item);
    }

    // Spins from the hub: a picture while the wheel turns, then it rests with the won segment's middle
    // under the pointer, where the service said.
    void spinAndShoot(QQuickItem *page, const QString &tag)
    {
        QObject *vm = model(page);
        QObject *disc = page->property("disc").value<QObject *>();
        QVERIFY(disc);
        const double from = vm->property("angle").toDouble();
        QSignalSpy turns(vm, SIGNAL(spinStarted(double, double)));
        QVERIFY(m_app.click(findItem(page, QStringLiteral("wheelHub"))));
        QVERIFY(turns.wait(E2eApp::patience));
        const double to = turns[0][1].toDouble();
        // Part way round: past the first turn, short of the stop.
        QTRY_VERIFY_WITH_TIMEOUT(disc->property("turn").toDouble() > from + 2 * pi, E2eApp::patience);
        QVERIFY(vm->property("spinning").toBool());
        QVERIFY(m_view->grabWindow().save(QStringLiteral(ZV_SCREENSHOT_DIR "/e2e_wheel_spinning_%1.png").arg(tag)));
        QVERIFY(disc->property("turn").toDouble() < to);
        QTRY_VERIFY_WITH_TIMEOUT(!vm->property("spinning").toBool(), E2eApp::patience);
        QCOMPARE(vm->property("angle").toDouble(), to);
        QTRY_COMPARE_WITH_TIMEOUT(disc->property("turn").toDouble(), to, E2eApp::patience);
        const double seg = 2 * pi / prizeCount;
        QVERIFY(std::abs(std::fmod(to, 2 * pi) - (2 * pi - wonPrize * seg - seg / 2)) < 1e-9);
        // Today's wheel loads again (the page shows its skeleton meanwhile), still resting there.
        QTRY_VERIFY_WITH_TIMEOUT(page->property("contentShown").toBool(), E2eApp::patience);
        QCOMPARE(disc->property("turn").toDouble(), to);
        shoot(QStringLiteral("stopped_") + tag);
    }

    void shoot(const QString &name) { QVERIFY(m_app.shoot(QStringLiteral("wheel_") + name)); }

    E2eApp m_app;
    std::unique_ptr<QQuickView> &m_view = m_app.view;
};

QTEST_MAIN(TestE2eWheel)
#include "tst_e2e_wheel.moc"
