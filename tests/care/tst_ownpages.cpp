/*
 * Starts the app's root object against a fake site and tests the models behind the settings,
 * download, profile and support pages. init() brings up the site, the environment and then the
 * root, which registers the state objects that the tests fetch through Providers. A test scripts
 * the replies it needs, calls a page model and waits with runSync() or QTRY, then compares the
 * model's state, its signals and the requests the site recorded. A scripted reply must be in place
 * before the call that asks for it.
 */
#include "account/ui/ownprofilescreenmodel.h"
#include "care/livenotificationservice.h"
#include "care/ui/apkinstallservice.h"
#include "care/ui/appupdatescreenmodel.h"
#include "care/ui/settingsscreenmodel.h"
#include "care/ui/supportscreenmodel.h"
#include "core/net/apiclient.h"
#include "core/registry/providers.h"
#include "core/settings/datasaverstate.h"
#include "core/settings/glassstylestate.h"
#include "core/settings/localestate.h"
#include "core/settings/preferencekeys.h"
#include "core/settings/themestate.h"
#include "core/storage/preferences.h"
#include "core/text/s.h"
#include "design/views/zvlinks.h"
#include "session/authstate.h"
#include "shell/ui/zelvaneapp.h"
#include "support/fakeservice.h"
#include "support/testenv.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QVariantMap>

// Lets a whole scripted reply be a data column, as assistantBubbles_data() uses it.
Q_DECLARE_METATYPE(ScriptedReply)

// The user's own pages over the app's real state objects (made by the root), against the fake site.
class TestOwnPages : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeService> m_site;
    // Holds the settings made from the site's address, so it is built after the site and taken
    // down before it.
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<ZelvaneApp> m_root;
    QStringList m_opened;

    // Looked up again on each call, because every test has a new root. Valid only between init()
    // and cleanup().
    AuthState &auth() { return *Providers::get<AuthState>(); }

    // Puts the user straight into the state object and sends no sign-in form. A failed QVERIFY
    // here leaves this helper alone; the calling test goes on and fails at its own checks.
    void signIn()
    {
        runSync(auth().applyUser(ZvUser(1001, QStringLiteral("sara_dev"), QStringLiteral("Sara"))));
        QVERIFY(auth().signedIn());
    }

    // The mobile actions share one path and differ in the query, so the action is what tells them
    // apart. The list starts with the app's own start-up requests.
    QList<RecordedRequest> mobileCalls(const QString &action) const
    {
        QList<RecordedRequest> out;
        for (const RecordedRequest &r : m_site->requests()) {
            if (r.path == QLatin1String("/api/mobile.php") && r.queryValue(QStringLiteral("action")) == action)
                out << r;
        }
        return out;
    }

    // The page gets its real dependencies except for the one that opens an address outside the
    // app; that one notes the address and reports success.
    std::unique_ptr<SettingsScreenModel> settings()
    {
        SettingsScreenModel::Dependencies deps = SettingsScreenModel::defaultDependencies();
        deps.openExternal = [this](const QString &url) {
            m_opened << url;
            return true;
        };
        return std::make_unique<SettingsScreenModel>(deps);
    }

private Q_SLOTS:
    // The order matters: the environment needs the site's address, and the handler has to stand
    // before the root starts, because starting sends the first requests.
    void init()
    {
        m_site = std::make_unique<FakeService>();
        m_env = std::make_unique<TestEnv>(m_site->baseUrl());
        m_site->on("*", QStringLiteral("/api/mobile.php"), [](const RecordedRequest &r) {
            // Start-up asks for a token with this action; every other mobile action gets a plain
            // success until a test scripts its own.
            if (r.queryValue(QStringLiteral("action")) == QLatin1String("bootstrap"))
                return ScriptedReply::json({{"success", true}, {"csrf_token", "tok"}});
            return ScriptedReply::json({{"success", true}});
        });
        m_root = std::make_unique<ZelvaneApp>(nullptr);
        m_root->start(nullptr);
        // Waits until start-up has settled the session, so that a user a test puts in afterwards
        // does not run into it.
        QTRY_VERIFY(!auth().loading());
        m_opened.clear();
    }

    void cleanup()
    {
        // The polls a sign-in starts may still wait on a service that is gone.
        TestEnv::endRequests();
        m_root.reset();
        // Ends what is still open once the root has gone, while the environment and the site are
        // there to be taken down after it.
        TestEnv::endRequests();
        m_env.reset();
        m_site.reset();
    }

    // Each choice reaches its state object at once, and through it the preferences.
    void choicesReachTheStatesAndThePreferences()
    {
        auto page = settings();
        page->setDarkMode(false);
        // Compared at once, with no waiting: the theme and the language must have changed by the
        // time the setter returns. The glass and data-saver choices further down may take a turn
        // of the event loop and are waited for.
        QCOMPARE(Providers::get<ThemeState>()->mode(), ThemeState::Mode::Light);
        QCOMPARE(Preferences::instance().getString(PreferenceKeys::themeMode.name), std::optional<QString>(QStringLiteral("light")));
        QVERIFY(!SettingsScreenModel::darkModeOn());
        page->setDarkMode(true);
        QCOMPARE(Providers::get<ThemeState>()->mode(), ThemeState::Mode::Dark);
        QCOMPARE(Preferences::instance().getString(PreferenceKeys::themeMode.name), std::optional<QString>(QStringLiteral("dark")));

        page->setPersian(true);
        QVERIFY(Providers::get<LocaleState>()->isPersian());
        // The texts follow the same switch as the state object, so the two cannot show different
        // languages.
        QVERIFY(S::persianNow());
        QCOMPARE(Preferences::instance().getString(PreferenceKeys::locale.name), std::optional<QString>(QStringLiteral("fa")));
        page->setPersian(false);
        QVERIFY(!S::persianNow());

        page->setGlassIntensity(0.7);
        QTRY_COMPARE(Providers::get<GlassStyleState>()->intensity(), 0.7);
        // Doubles inside std::optional are compared exactly, so 0.7 has to come back from the
        // preferences unchanged.
        QTRY_COMPARE(Preferences::instance().getDouble(PreferenceKeys::glassIntensity.name), std::optional<double>(0.7));

        page->setDataSaver(true);
        QTRY_VERIFY(Providers::get<DataSaverState>()->enabled());
        QTRY_COMPARE(Preferences::instance().getBool(PreferenceKeys::dataSaver.name), std::optional<bool>(true));
        page->setAutoOnCellular(false);
        QTRY_VERIFY(!Providers::get<DataSaverState>()->autoOnCellular());

        LiveNotificationService *live = Providers::get<LiveNotificationService>();
        page->setQuietHours(true);
        QVERIFY(live->quietHoursEnabled());
        // The range is given as start hour and minute, then end hour and minute. It reaches the
        // service the app itself polls with, not a copy owned by the page.
        page->setQuietRange(23, 30, 7, 15);
        QCOMPARE(live->quietStartHour(), 23);
        QCOMPARE(live->quietStartMinute(), 30);
        QCOMPARE(live->quietEndHour(), 7);
        QCOMPARE(live->quietEndMinute(), 15);
    }

    // A "system" mode shows the switch on; the page only ever sets light or dark.
    void systemModeShowsDark()
    {
        runSync(Providers::get<ThemeState>()->setMode(ThemeState::Mode::System));
        QVERIFY(SettingsScreenModel::darkModeOn());
    }

    void percentages_data()
    {
        QTest::addColumn<double>("intensity");
        QTest::addColumn<QString>("text");
        QTest::newRow("0.35") << 0.35 << "35%";
        QTest::newRow("0.4") << 0.4 << "40%";
        // 0.005 is half a percent and goes up to 1%; cutting the fraction off would show 0%.
        QTest::newRow("0.005 rounds up") << 0.005 << "1%";
        QTest::newRow("0") << 0.0 << "0%";
        QTest::newRow("1") << 1.0 << "100%";
    }

    void percentages()
    {
        QFETCH(double, intensity);
        QFETCH(QString, text);
        QCOMPARE(SettingsScreenModel::percent(intensity), text);
    }

    // Switched on, the follow-live alerts are asked for even signed out; a refusal is not shown.
    void liveAlertsFollowTheLocalSwitch()
    {
        // Scripted after init(), so start-up got its token and the refusal meets what the page
        // asks from here on.
        m_site->on("*", QStringLiteral("/api/mobile.php"), ScriptedReply::json({{"success", false}, {"error", "Sign in first"}}, 401));
        auto page = settings();
        QSignalSpy snacks(page.get(), &SettingsScreenModel::snack);
        runSync(page->liveAlerts(true));
        QVERIFY(Providers::get<LiveNotificationService>()->enabled());
        // The request goes out once with an empty body, and its 401 does not turn the local switch
        // back off.
        QCOMPARE(mobileCalls(QStringLiteral("enable_follow_live_alerts")).size(), 1);
        QCOMPARE(mobileCalls(QStringLiteral("enable_follow_live_alerts"))[0].json(), QJsonObject());
        runSync(page->liveAlerts(false));
        QVERIFY(!Providers::get<LiveNotificationService>()->enabled());
        // Still one: switching off is a local matter and sends nothing.
        QCOMPARE(mobileCalls(QStringLiteral("enable_follow_live_alerts")).size(), 1);
        // One snack per switch, both about the switch itself; the service's "Sign in first" is not
        // among them.
        QCOMPARE(snacks.count(), 2);
        QCOMPARE(snacks[0][0].toString(), S::liveNotifsOn());
        QCOMPARE(snacks[1][0].toString(), S::liveNotifsOff());
    }

    void openSiteHandsTheOriginOver()
    {
        // The page is a temporary and gone at the end of this statement, so the address has to be
        // handed over within the call.
        settings()->openSite();
        QCOMPARE(m_opened, QStringList{m_site->baseUrl()});
    }

    // The download buttons open what was published, a package address too; nothing published opens
    // the site's package; the publish panel offers that address to start with.
    void downloadAddresses_data()
    {
        QTest::addColumn<QString>("published");
        QTest::addColumn<QString>("opened"); // after the site's origin when it starts with "/"
        // Two spaces count as nothing published, so the site's own package is opened.
        QTest::newRow("nothing") << "  "
                                 << "/downloads/zelvane.apk";
        // The spaces around the address and the "#x" after it are dropped before it is opened.
        QTest::newRow("a package") << " https://cdn.example/zelvane-0.8.apk#x "
                                   << "https://cdn.example/zelvane-0.8.apk";
        QTest::newRow("a page") << "https://zelvane.example/downloads"
                                << "https://zelvane.example/downloads";
    }

    void downloadAddresses()
    {
        QFETCH(QString, published);
        QFETCH(QString, opened);
        // Data functions run before init(), when there is no site to ask for its address, so the
        // row gives the path and the origin is put in front here.
        if (opened.startsWith(QLatin1Char('/')))
            opened.prepend(m_site->baseUrl());
        ZvLinks::setOpener([this](const QUrl &url) {
            m_opened << url.toString();
            return true;
        });
        // The opener is shared by the whole program and refers to this test, so it is taken out
        // again even when a check below returns early.
        const auto noOpener = qScopeGuard([] { ZvLinks::setOpener({}); });
        // An empty text is the answer when the opener took the address.
        QCOMPARE(ApkInstallService::openWebsiteApk(published), QString());
        QCOMPARE(m_opened, QStringList{opened});
        // A new panel with nothing typed in, so its field shows the starting address.
        AppUpdateScreenModel panel;
        QCOMPARE(panel.property("urlField").toString(), m_site->baseUrl() + QStringLiteral("/downloads/zelvane.apk"));
    }

    void signOutEndsTheSessionEvenWhenTheServiceIsDown_data()
    {
        QTest::addColumn<QString>("from");
        QTest::newRow("own profile") << "profile";
        QTest::newRow("settings: sign out") << "settings";
        QTest::newRow("settings: clear the session") << "clear";
    }

    void signOutEndsTheSessionEvenWhenTheServiceIsDown()
    {
        QFETCH(QString, from);
        // Signed in while the site still answers; the site is taken away only after that.
        signIn();
        // Nothing answers any more.
        m_site.reset();
        if (from == QLatin1String("profile")) {
            OwnProfileScreenModel page;
            runSync(page.signOutAndWait());
        } else {
            auto page = settings();
            QSignalSpy snacks(page.get(), &SettingsScreenModel::snack);
            runSync(from == QLatin1String("clear") ? page->clearSessionAndWait() : page->signOutAndWait());
            // Exactly one snack, the one for success: the request that failed on the way adds none
            // of its own.
            QCOMPARE(snacks.count(), 1);
            QCOMPARE(snacks[0][0].toString(), from == QLatin1String("clear") ? S::sessionCleared() : S::signedOut());
        }
        // The local session ends without waiting for the service's consent; otherwise a user
        // without a connection could not sign out.
        QVERIFY(!auth().signedIn());
    }

    // The sign-in record has no counts: the page shows the public profile's, and only for the user
    // they belong to (after a switch of account, the new user's record until theirs are read).
    void countsComeFromThePublicProfile()
    {
        // Knows the profile of sara_dev alone. Any other action or name gets a failure in the body
        // with an ordinary HTTP status, so the model has to look at the success field.
        m_site->on("*", QStringLiteral("/api/mobile.php"), [](const RecordedRequest &r) {
            const QString action = r.queryValue(QStringLiteral("action"));
            if (action == QLatin1String("bootstrap"))
                return ScriptedReply::json({{"success", true}, {"csrf_token", "tok"}});
            if (action == QLatin1String("profile") && r.queryValue(QStringLiteral("username")) == QLatin1String("sara_dev"))
                return ScriptedReply::json({{"success", true},
                                            {"user", QJsonObject{{"id", 1001}, {"username", "sara_dev"}, {"follower_count", 341}, {"total_views", 9020}}}});
            return ScriptedReply::json({{"success", false}, {"error", "User not found"}});
        });
        signIn();
        OwnProfileScreenModel page;
        QSignalSpy counts(&page, &OwnProfileScreenModel::countsChanged);
        // The user from signIn() carries no counts, so the page starts at zero until readCounts()
        // has run.
        QCOMPARE(page.followerCount(), 0);
        runSync(page.readCounts());
        QCOMPARE(page.followerCount(), 341);
        QCOMPARE(page.totalViews(), 9020);
        QVERIFY(!counts.isEmpty());

        runSync(auth().applyUser(ZvUser(1002, QStringLiteral("reza"), QStringLiteral("Reza"))));
        // No read has happened for the new user yet. The 341 read for the first one must vanish
        // with the switch and not wait for the next read.
        QCOMPARE(page.followerCount(), 0);
        QCOMPARE(page.totalViews(), 0);
        // A profile that does not load leaves the record's counts.
        runSync(page.readCounts());
        QCOMPARE(page.followerCount(), 0);
    }

    void countLabels_data()
    {
        QTest::addColumn<bool>("persian");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("followers");
        QTest::addColumn<QString>("views");
        // The English words stay the same for 12 and for none; the label carries the word without
        // the number.
        QTest::newRow("English") << false << qint64(12) << "followers"
                                 << "views";
        QTest::newRow("English, none") << false << qint64(0) << "followers"
                                       << "views";
        QTest::newRow("Persian") << true << qint64(1500) << "فالوور"
                                 << "بازدید";
    }

    void countLabels()
    {
        QFETCH(bool, persian);
        QFETCH(qint64, count);
        QFETCH(QString, followers);
        QFETCH(QString, views);
        // The labels take the language that is set at the time of the call, so it has to be
        // switched before they are asked for.
        runSync(Providers::get<LocaleState>()->setPersian(persian));
        QCOMPARE(OwnProfileScreenModel::followersLabel(count), followers);
        QCOMPARE(OwnProfileScreenModel::viewsLabel(count), views);
        runSync(Providers::get<LocaleState>()->setPersian(false));
    }

    // ---- Support ---------------------------------------------------------------------------------

    void supportSignedOutSendsNothing()
    {
        SupportScreenModel page;
        QSignalSpy login(&page, &SupportScreenModel::loginRequired);
        // Ends without a request, without staying in the loading state and without asking for a
        // sign-in.
        runSync(page.reload());
        QVERIFY(!page.loading());
        QVERIFY(page.tickets().isEmpty());
        QVERIFY(!page.askAssistant(QStringLiteral("Help")));
        QVERIFY(!page.mayCreate());
        // One from askAssistant() and one from mayCreate(). Both were things the user tried to do,
        // while a mere reload asks for nothing.
        QCOMPARE(login.count(), 2);
        QVERIFY(page.bubbles().isEmpty());
        // Looks through every recorded request, so a support call made by any of the three steps
        // above would fail the test.
        for (const RecordedRequest &r : m_site->requests())
            QVERIFY2(r.path != QLatin1String("/api/support.php"), qPrintable(r.path));
    }

    void supportListAndItsFailures()
    {
        signIn();
        m_site->on("GET", QStringLiteral("/api/support.php"),
                   ScriptedReply::json({{"tickets", QJsonArray{QJsonObject{{"id", 5}, {"subject", "Badge"}}}}}));
        SupportScreenModel page;
        runSync(page.reload());
        QCOMPARE(page.tickets().size(), 1);
        // Read as a property, the way the page's QML gets its rows.
        const QVariantMap row = page.property("tickets").toList().value(0).toMap();
        QCOMPARE(row.value("subtitle").toString(), QStringLiteral("other · open"));

        m_site->on("GET", QStringLiteral("/api/support.php"), ScriptedReply::json({{"success", false}}, 401));
        runSync(page.reload());
        // The 401 brings no error text, so the model supplies its own words.
        QCOMPARE(page.error(), QStringLiteral("Sign in required"));
        QVERIFY(!page.loading());
        // The last list stays behind the error.
        QCOMPARE(page.tickets().size(), 1);
    }

    void assistantBubbles_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("answer");
        // The link ends before the angle bracket. The ampersand is escaped both in the target and
        // in the visible text, and the rest of the answer is escaped after the link is closed.
        QTest::newRow("an answer with a link") << ScriptedReply::json({{"answer", "See https://help.test/a?x=1&y=<2>"}})
                                               << "See <a href=\"https://help.test/a?x=1&amp;y=\">https://help.test/a?x=1&amp;y=</a>&lt;2&gt;";
        // Tags are escaped, and a javascript address is left as plain text and not made into a
        // link.
        QTest::newRow("markup stays text") << ScriptedReply::json({{"answer", "<b>hi</b> javascript:alert(1)"}})
                                           << "&lt;b&gt;hi&lt;/b&gt; javascript:alert(1)";
        // The groups of a number stay in their order inside a right-to-left line; a lone number or a
        // date needs nothing.
        QTest::newRow("a phone number in groups") << ScriptedReply::json({{"answer", "تماس: ۰۲۱ ۹۱۰۰ ۱۲۳۴ یا +98 912-123-4567"}})
                                                  << QStringLiteral("تماس: \u2066۰۲۱ ۹۱۰۰ ۱۲۳۴\u2069 یا \u2066+98 912-123-4567\u2069");
        QTest::newRow("a short number") << ScriptedReply::json({{"answer", "Ticket 12 34 and 09121234567"}})
                                        << "Ticket 12 34 and 09121234567";
        // An answer of nothing but spaces is treated like a missing one.
        QTest::newRow("spaces only") << ScriptedReply::json({{"answer", "   "}}) << S::assistantNoAnswer();
        QTest::newRow("nothing") << ScriptedReply::json({{"success", true}}) << S::assistantNoAnswer();
        // An empty expectation stands for "some text, whichever": the test below then checks only
        // that the refusal shows something.
        QTest::newRow("a refusal") << ScriptedReply::json({{"error", "x"}}, 503) << "";
    }

    void assistantBubbles()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, answer);
        signIn();
        m_site->on("POST", QStringLiteral("/api/support.php"), reply);
        SupportScreenModel page;
        // Waits for the answer, so both bubbles are there when they are read.
        runSync(page.ask(QStringLiteral("How do I <stream>?")));
        const QVariantList bubbles = page.property("bubbles").toList();
        QCOMPARE(bubbles.size(), 2);
        QCOMPARE(bubbles[0].toMap().value("fromUser").toBool(), true);
        // The user's own question is escaped as well, since it is shown through the same markup
        // field.
        QCOMPARE(bubbles[0].toMap().value("markup").toString(), QStringLiteral("How do I &lt;stream&gt;?"));
        QCOMPARE(bubbles[1].toMap().value("fromUser").toBool(), false);
        // A refusal still fills the second bubble, so the question is not left standing without a
        // reply.
        if (answer.isEmpty())
            QVERIFY(!bubbles[1].toMap().value("markup").toString().isEmpty());
        else
            QCOMPARE(bubbles[1].toMap().value("markup").toString(), answer);
    }

    // Questions asked one after another, answered in the other order: each answer stands under its
    // own question.
    void assistantAnswersFollowTheirQuestions()
    {
        signIn();
        m_site->on("POST", QStringLiteral("/api/support.php"), [](const RecordedRequest &r) {
            const QString question = r.json().value("question").toString();
            // Each answer repeats its question, which makes a mix-up visible, and is held until
            // the test releases it.
            return ScriptedReply::held(ScriptedReply::json({{"answer", QStringLiteral("About ") + question}}));
        });
        SupportScreenModel page;
        QVERIFY(page.askAssistant(QStringLiteral("fees")));
        // The first request must have arrived before the second is asked; that fixes "fees" as
        // held reply 0 and "badges" as 1.
        QTRY_COMPARE(m_site->heldRequests().size(), 1);
        QVERIFY(page.askAssistant(QStringLiteral("badges")));
        QTRY_COMPARE(m_site->heldRequests().size(), 2);
        // The later question is answered first. Three bubbles then stand: two questions and one
        // answer.
        QVERIFY(m_site->release(1));
        QTRY_COMPARE(page.bubbles().size(), 3);
        QVERIFY(m_site->release(0));
        QTRY_COMPARE(page.bubbles().size(), 4);
        QStringList texts;
        for (const SupportScreenModel::Bubble &b : page.bubbles())
            texts << b.text;
        // The late answer to "fees" is put in between, not added at the end where it would seem to
        // belong to "badges".
        QCOMPARE(texts, (QStringList{"fees", "About fees", "badges", "About badges"}));
    }

    // A new ticket: the texts trimmed as they are, a snack, and the list loaded again. Only a ticket
    // the service took closes the sheet.
    void createTicketThenReload()
    {
        signIn();
        m_site->on("POST", QStringLiteral("/api/support.php"), ScriptedReply::json({{"success", true}}));
        m_site->on("GET", QStringLiteral("/api/support.php"), ScriptedReply::json({{"tickets", QJsonArray{QJsonObject{{"id", 9}}}}}));
        SupportScreenModel page;
        QSignalSpy snacks(&page, &SupportScreenModel::snack);
        QSignalSpy created(&page, &SupportScreenModel::created);
        // "  Refund " goes out as "Refund", and the empty message goes out as an empty text; the
        // model leaves the judgement to the service.
        runSync(page.createTicket(QStringLiteral("financial"), QStringLiteral("  Refund "), QString()));
        QCOMPARE(created.count(), 1);
        QVERIFY(!page.creating());
        QCOMPARE(snacks.count(), 1);
        QCOMPARE(snacks[0][0].toString(), S::ticketCreated());
        // The list may still be loading when createTicket() has ended, so its new row is waited
        // for.
        QTRY_COMPARE(page.tickets().size(), 1);
        bool found = false;
        for (const RecordedRequest &r : m_site->requests()) {
            if (r.queryValue(QStringLiteral("action")) == QLatin1String("create")) {
                found = true;
                QCOMPARE(r.json().value("subject").toString(), QStringLiteral("Refund"));
                QCOMPARE(r.json().value("message").toString(), QString());
                QCOMPARE(r.json().value("category").toString(), QStringLiteral("financial"));
            }
        }
        // Without this the test would pass with no request sent, since the checks on the body run
        // only inside the loop.
        QVERIFY(found);

        m_site->on("POST", QStringLiteral("/api/support.php"), ScriptedReply::json({{"success", false}, {"error", "Subject required"}}, 422));
        runSync(page.createTicket(QStringLiteral("other"), QString(), QString()));
        QCOMPARE(snacks.count(), 2);
        QCOMPARE(snacks[1][0].toString(), QStringLiteral("Subject required"));
        // Still the one from before: the refusal shows a snack and leaves the sheet open with what
        // was typed.
        QCOMPARE(created.count(), 1);
        QVERIFY(!page.creating());

        // On a Persian screen the service's English is no answer the user reads: ours stands in;
        // its Persian is shown as it is.
        runSync(Providers::get<LocaleState>()->setPersian(true));
        // Set right after the switch, so English comes back even when a check below fails and
        // returns early.
        const auto english = qScopeGuard([] { runSync(Providers::get<LocaleState>()->setPersian(false)); });
        runSync(page.createTicket(QStringLiteral("other"), QString(), QString()));
        QCOMPARE(snacks.last()[0].toString(), S::text(S::Text::somethingWentWrong, true));
        const QString persian = QStringLiteral("موضوع و پیام لازم است");
        m_site->on("POST", QStringLiteral("/api/support.php"), ScriptedReply::json({{"success", false}, {"error", persian}}, 422));
        runSync(page.createTicket(QStringLiteral("other"), QString(), QString()));
        QCOMPARE(snacks.last()[0].toString(), persian);
    }

    // A submit while a ticket is on its way sends no second ticket.
    void oneNewTicketAtATime()
    {
        signIn();
        m_site->on("POST", QStringLiteral("/api/support.php"), ScriptedReply::held(ScriptedReply::json({{"success", true}})));
        m_site->on("GET", QStringLiteral("/api/support.php"), ScriptedReply::json({{"tickets", QJsonArray{}}}));
        SupportScreenModel page;
        QSignalSpy created(&page, &SupportScreenModel::created);
        QSignalSpy held(m_site.get(), &FakeService::replyHeld);
        // Runs up to the held reply and then waits, so creating() is already true on the next
        // line.
        auto first = page.createTicket(QStringLiteral("other"), QStringLiteral("Refund"), QStringLiteral("Please"));
        QVERIFY(page.creating());
        // Ends by itself while the first is still held. Had it sent a ticket of its own, it would
        // be waiting on a held reply too.
        runSync(page.createTicket(QStringLiteral("other"), QStringLiteral("Refund"), QStringLiteral("Please")));
        QVERIFY(held.wait());
        // Released only once the site holds a reply; before that there would be nothing to let go.
        QVERIFY(m_site->release());
        runSync(std::move(first));
        QCOMPARE(created.count(), 1);
        QVERIFY(!page.creating());
        qsizetype creates = 0;
        for (const RecordedRequest &r : m_site->requests())
            creates += r.queryValue(QStringLiteral("action")) == QLatin1String("create") ? 1 : 0;
        // Counted over the requests, because the created signal alone would not reveal a second
        // ticket on the wire.
        QCOMPARE(creates, 1);
    }

    // After a reply the thread loads again and the field empties; a failed reply keeps the text.
    void threadReplies()
    {
        signIn();
        m_site->on("GET", QStringLiteral("/api/support.php"),
                   ScriptedReply::json({{"messages", QJsonArray{QJsonObject{{"message", "Hi"}, {"is_staff", 1}}}}}));
        m_site->on("POST", QStringLiteral("/api/support.php"), ScriptedReply::json({{"success", true}}));
        SupportThreadModel thread;
        // Setting the ticket starts loading its thread, with no separate call. The site sends
        // is_staff as the number 1, which has to read as true.
        thread.setTicket({{"id", 5}, {"subject", "Badge"}});
        QTRY_VERIFY(!thread.loading());
        QCOMPARE(thread.messages().size(), 1);
        QVERIFY(thread.messages()[0].isStaff);

        QSignalSpy sent(&thread, &SupportThreadModel::sent);
        QSignalSpy snacks(&thread, &SupportThreadModel::snack);
        // A reply of spaces is turned down without a snack; the single one counted at the end
        // belongs to the failed reply.
        QVERIFY(!runSync(thread.send(QStringLiteral("   "))));
        QVERIFY(runSync(thread.send(QStringLiteral(" Thanks "))));
        QCOMPARE(sent.count(), 1);
        QVERIFY(!thread.sending());
        // send() ends after the thread has been loaded again, so neither flag may still be up.
        QVERIFY(!thread.loading());

        m_site->on("POST", QStringLiteral("/api/support.php"), ScriptedReply::json({{"success", false}}, 403));
        QVERIFY(!runSync(thread.send(QStringLiteral("Again"))));
        // The field is emptied on sent, so a failed reply must not raise it. The 403 brings no
        // error text, and the model's own words are shown.
        QCOMPARE(sent.count(), 1);
        QCOMPARE(snacks.count(), 1);
        QCOMPARE(snacks[0][0].toString(), QStringLiteral("Reply failed"));
        QVERIFY(!thread.sending());
    }
};

QTEST_MAIN(TestOwnPages)
#include "tst_ownpages.moc"
